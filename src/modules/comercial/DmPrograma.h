#pragma once

// The programs of the company (the station's shows) with their days and hours, and the two
// time rules over them: whether a time falls inside a program and which commercial program
// holds a time. Commercial and music programs share the register, told apart by MODULO.
//
//   TDmPrograma dm;
//   dm.cdsProgramas->Open();
//   dm.ObterPrograma(TDateTime::fromTime(QTime(8, 30)), segunda);   // the program's id or ""

#include "core/CustomDM.h"

#include "base/DateTime.h"

class TDmPrograma : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPrograma(QObject *owner = nullptr);

    TQueryDataSet *cdsProgramas = nullptr;
    TQueryDataSet *cdsHorariosGeral = nullptr;

    bool HorarioDentroDoPrograma(const QString &programaId, TDateTime horario, TDateTime data);
    QString ObterPrograma(TDateTime horario, TDateTime data);

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

    // The module code the running module reads and writes programs of: "M" in the music module,
    // "C" in the commercial, finance and administration modules, empty elsewhere.
    static QString ModuloDoPrograma(int moduloAtual);
    // The four checks of a commercial program before it is saved (EValidationError).
    static void ValidarProgramaComercial(TDataSet &ds);
    // "0111110" as a person reads it: "Seg, Ter, Qua, Qui, Sex"; all seven days "Todos".
    static QString DiasPorExtenso(const QString &dias);
};

// The lookup copy: a combo preset listing the programs by name.
class TDmProgramaLookup : public TDmPrograma
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmProgramaLookup(QObject *owner = nullptr);
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};
