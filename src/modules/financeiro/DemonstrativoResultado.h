#pragma once

// "Demonstrativo de Resultado" (right 79): the settled amounts of every company the user may
// work in over a range of years, in a pivot: companies, years and months across, the type
// ("Receitas" or "Despesas") and the category group down, the sub-group to drag in. Transfers
// are left out by the server.
//
//   TDmDemonstrativoResultado dm;
//   dm.AbrirDemonstrativo(2025, 2026);

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaPivot.h"

class QSpinBox;

class TDmDemonstrativoResultado : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmDemonstrativoResultado(QObject *owner = nullptr);

    TQueryDataSet *cdsLancamentos = nullptr;

    void AbrirDemonstrativo(int AnoInicio, int AnoFim);
};

class TFormDemonstrativoResultado : public TFormBaseConsultaPivot
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormDemonstrativoResultado(QWidget *parent = nullptr);

    QSpinBox *EditAnoInicio = nullptr;
    QSpinBox *EditAnoFim = nullptr;
    TDmDemonstrativoResultado *Dm() const { return m_dm; }

    void FiltroPadrao() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

private:
    TDmDemonstrativoResultado *m_dm = nullptr;
};

// The screen "TFormDemonstrativoResultado" of the finance main window.
void RegistrarDemonstrativoResultado();
