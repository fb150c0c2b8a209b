#pragma once

// "Log Automação": the broadcast log of Orbenta Automação as the server stored it (machine,
// time, code, action, channel), searched by free text and a period of two date-times.

#include "ui/consulta/BaseConsultaGrid.h"

#include <memory>

class QDateTimeEdit;

class TFormAutomacaoLogCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormAutomacaoLogCon(QWidget *parent = nullptr);
    ~TFormAutomacaoLogCon() override;

    TQueryDataSet *cdsLog = nullptr;
    QDateTimeEdit *EditInicio = nullptr;
    QDateTimeEdit *EditFim = nullptr;

    // ">" "Reproduzido" ...; "P" "Playlist" ...; any other value as it is.
    static QString TextoAcao(const QString &acao);
    static QString TextoCanal(const QString &canal);

    void AntesDePesquisar() override;
    void AplicarFiltros() override;
    void LimparFiltros() override;

private:
    std::unique_ptr<TQueryDataSet> m_log;
};
