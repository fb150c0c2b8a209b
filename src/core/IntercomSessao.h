#pragma once

// Registers the logged user with the customer-messaging service at every company switch
// (MsgEmpresaAlterada): the user's and the company's rows are read on the main thread, the
// payload built from plain values and handed to the background send. Nothing is built or sent
// (the installation id is not even made) while neither workspace has credentials.
//
//   TIntercomSessao intercom(GetParamManager());  // lives as long as the session

#include "CoreSettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class TParamManager;
struct TIntercomConfig;

class TIntercomSessao : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(const QByteArray &json, const TIntercomConfig &config)>;

    explicit TIntercomSessao(TParamManager &params, QObject *parent = nullptr);
    ~TIntercomSessao() override;

    // For tests: where the payload goes instead of the service.
    void SetSender(Sender sender) { m_sender = std::move(sender); }

    void EmpresaTrocada(QObject *sender);
    void RegistrarUsuario(const QString &usuarioId, const QString &empresaId);

private:
    TParamManager &m_params;
    Sender m_sender;
};
