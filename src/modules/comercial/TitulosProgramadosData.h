#pragma once

// TTitulosProgramadosDM is the data of "Títulos Programados": for a date, every title of the
// company with programming or insertions that day (contracted, programmed, fillers, total,
// insertions without material) and, in a second data set, the insertions of those titles.
// Filtrar narrows the titles on the loaded rows by a text and by a wrong quantity.
//
//   TTitulosProgramadosDM dm;
//   dm.Consultar(hoje, false);
//   dm.Filtrar(QStringLiteral("padaria"), true);   // titles or clients holding it, wrong quantities

#include "core/CustomDM.h"

#include "base/DateTime.h"

class TTitulosProgramadosDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTitulosProgramadosDM(QObject *owner = nullptr);

    TQueryDataSet *cdsTitulosProgramados = nullptr;
    TQueryDataSet *cdsInsercoesTitulosProgramados = nullptr;

    // The titles of the day ("dspTitulosProgramadosSemMaterial" with SemMaterial) and their
    // insertions, indexed by TITULO_ID.
    void Consultar(const QDate &Data, bool SemMaterial);
    void Filtrar(const QString &Texto, bool QuantidadeErrada);
    // The filter text Filtrar sets: the trimmed text wrapped in % at each end that lacks one,
    // quoted, on TITULO or CLIENTE; with QuantidadeErrada, CONTRATADAS <> PROGRAMADAS.
    static QString MontarFiltro(const QString &Texto, bool QuantidadeErrada);
};
