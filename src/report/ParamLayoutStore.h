#pragma once

// The user's report layouts kept as blob settings of the parameter manager. Every report that
// allows its own layout registers its setting ("LayoutContrato", "LayoutRecibo" ...) at
// start-up; the blob holds the layout's XML. Who may change a shared layout is the screen's
// decision: a predicate answers it (by default everyone may, as the settings themselves allow).
//
//   TParamLayoutStore store(GetParamManager());
//   TDmReciboReport recibo(&store);

#include "CustomReport.h"

#include <functional>

class TParamManager;

class TParamLayoutStore : public IReportLayoutStore
{
public:
    explicit TParamLayoutStore(TParamManager &manager, std::function<bool()> podeGravar = {});

    QByteArray LerLayout(const QString &nomeParametro) override;
    void GravarLayout(const QString &nomeParametro, const QByteArray &blob) override;
    bool PodeGravarLayout() override;

private:
    TParamManager &m_manager;
    std::function<bool()> m_podeGravar;
};
