#pragma once

// TDmVendasConsolidadasData is the data of "Vendas Consolidadas": every sold product row of
// the company's contracts, or, where the station sells by weeks ("VendasConsolidadasCustom"),
// the product rows of one sales week with their distribution over its seven days (Friday
// first) and the balance of sold against distributed insertions.
//
//   TDmVendasConsolidadasData dm;                 // reads the setting
//   dm.DefinirSemana(37);                         // week mode: SEMANA_INICIO/FIM, first day
//   dm.DataSet()->Open();

#include "core/CustomDM.h"

#include <QDate>

class TTarvinSemanaUtils
{
public:
    TTarvinSemanaUtils() = delete;
    // The Friday a sales week starts on: week 1 is the week of 6 May 2005.
    static QDate InicioSemana(int Semana);
};

class TDmVendasConsolidadasData : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVendasConsolidadasData(QObject *owner = nullptr);
    // The mode given instead of the setting (tests, the consult of one mode).
    TDmVendasConsolidadasData(bool customizado, QObject *owner);

    TQueryDataSet *cdsVendasConsolidadas = nullptr;
    TQueryDataSet *cdsVendasConsolidadasCustom = nullptr;

    bool Customizado() const { return FDataSetCustomizado; }
    void DefinirSemana(int Semana);

    // The calculated fields of both modes, from the row's own values.
    static double DescontoPercentual(const TCurrency &precoUnitario, const TCurrency &precoTabela);

private:
    void criar();
    bool FDataSetCustomizado = false;
};
