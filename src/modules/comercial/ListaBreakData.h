#pragma once

// The break lists of the commercial schedule: each list holds break times ("hhnn") with their
// maximum time in frames and whether they are network breaks. A weekday's schedule takes its
// breaks from the list its setting names ("BREAKS_DOM" ... "BREAKS_SAB"). A new list may be
// copied from the current one: the server copies its breaks.
//
//   TDmListaBreak dm;
//   dm.cdsListasBreaks->Open();
//   dm.CarregarBreaks(listaId);
//   dm.InserirBreak(10 * TTimeFormat::FramesPorHora(), 120 * TTimeFormat::FramesPorSegundo(), false);
//   dm.ApplyUpdates();

#include "ProgComAmbiente.h"

#include "core/CustomDM.h"

class TDmListaBreak : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmListaBreak(QObject *owner = nullptr);
    // The settings (the weekdays' lists) come from `ambiente`.
    TDmListaBreak(const TProgComAmbiente &ambiente, QObject *owner);

    TQueryDataSet *cdsListasBreaks = nullptr;
    TQueryDataSet *cdsBreaksLista = nullptr;

    // The settings of the seven weekdays, Sunday first.
    static const QStringList &ParametrosDiasSemana();

    void CarregarBreaks(const QString &listaID);
    // A new list with that description copied from the current one, stored at once.
    void CopiarLista(const QString &descricao);
    // A break at `horario` frames ("hhnn") in the current list, unless it has that time; posted,
    // not applied.
    void InserirBreak(std::int64_t horario, std::int64_t tempo, bool breakRede);

private:
    void montar();
    void validarBreak(TDataSet &ds);
    bool horaCadastrada(const QString &lista, const QString &hora);

    TProgComAmbiente m_ambiente;
};
