#pragma once

// "Quem está logado": the sessions open on the server (user, module, computer), searched when
// shown and refreshed every 5000 ms while remote requests are on.
//
//   auto *form = new TFormLogados(parent);
//   form->show();

#include "ui/consulta/BaseConsultaGrid.h"

#include <memory>

class QTimer;

class TFormLogados : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLogados(QWidget *parent = nullptr);
    ~TFormLogados() override;

    TQueryDataSet *cdsLogados = nullptr;
    QTimer *Timer = nullptr;

    void RequisicoesAtivadas(QObject *sender);
    void RequisicoesDesativadas(QObject *sender);

private:
    void atualizar();
    std::unique_ptr<TQueryDataSet> m_logados;
};
