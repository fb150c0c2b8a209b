#pragma once

// "Lançamentos por Centros de Custo" (right 85): each entry's share of a cost centre over a
// period by due or settlement date and the ticked companies, grouped by cost centre with the
// count and the sum of each group; "Abrir Lançamento" (or a double click) opens the entry.
//
//   TDmCentroCustoRelatorioData dm;
//   dm.Abrir(QStringLiteral("VENCIMENTO"), inicio, fim, {empresaId});

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaGrid.h"

#include <functional>

class QComboBox;
class TCheckComboBox;
class TComboEmpresasVendas;
class TPeriodoFrame;

class TDmCentroCustoRelatorioData : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCentroCustoRelatorioData(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // CampoData: "VENCIMENTO" or "LIQUIDADO".
    void Abrir(const QString &CampoData, const QDate &DataInicio, const QDate &DataFim, const QStringList &Empresas);
};

class TFormCentroCustoRelatorioCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCentroCustoRelatorioCon(QWidget *parent = nullptr);

    QComboBox *ComboData = nullptr;
    TPeriodoFrame *PeriodoFrame = nullptr;
    TCheckComboBox *ComboEmpresas = nullptr;
    TComboEmpresasVendas *Empresas = nullptr;
    QAction *ActionAbrirLancamento = nullptr;
    TDmCentroCustoRelatorioData *Dm() const { return m_dm; }

    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;
    void ActionAbrirLancamentoExecute();

    // The entry form on an entry; true when it was saved (tests answer it).
    using TEditarLancamento = std::function<bool(QWidget *parent, const QString &codigo)>;
    static void SetEditarLancamento(TEditarLancamento editar);

private:
    TDmCentroCustoRelatorioData *m_dm = nullptr;
};

// The screen "TFormCentroCustoRelatorioCon" of the finance main window.
void RegistrarCentroCustoRelatorio();
