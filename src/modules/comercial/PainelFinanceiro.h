#pragma once

// "Painel Financeiro" (right 65 at the main windows): four panels over a period and the ticked
// companies, each a data grid and its charts: sales per contract per month, per contact, per
// product, and the month's result (expenses, revenue, result, margin; in the finance module
// always, elsewhere only with right 82). The data reload every 60 seconds while the server link
// is up (the connection messages stop and start the timer) and on every change of the period or
// the companies, never two reloads at once; a failing reload shows its message once. A double
// click on a grid enlarges its panel and back; "Imprimir" prints the grid that had the focus.
//
//   TFormPainelFinanceiro painel;
//   painel.AbrirDados();

#include "core/CustomDM.h"
#include "ui/forms/BaseForm.h"

#include <QDate>
#include <QStringList>

#include <functional>

class QAction;
class QChartView;
class QGroupBox;
class QTabWidget;
class QTimer;
class TCheckComboBox;
class TComboEmpresasVendas;
class TContratoDM;
class TDmFinanceiro;
class TGridView;
class TPeriodoFrame;
class TProdutoDM;
class TQueryDataSet;

class TDmVendasPorContato : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVendasPorContato(QObject *owner = nullptr);
    TQueryDataSet *cdsVendasPorContato = nullptr;
    void Abrir(const QDate &DataInicio, const QDate &DataFim, const QStringList &Empresas);
};

class TFormPainelFinanceiro : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormPainelFinanceiro(QWidget *owner = nullptr);
    ~TFormPainelFinanceiro() override;

    TPeriodoFrame *PeriodoFrame = nullptr;
    TCheckComboBox *ComboEmpresas = nullptr;
    TComboEmpresasVendas *Empresas = nullptr;
    QTimer *Timer = nullptr;
    QAction *ActionImprimir = nullptr;
    // The panels in their order: contracts, contacts, products, result.
    QList<QGroupBox *> Paineis;
    QList<TGridView *> Grades;
    QList<QTabWidget *> Abas;

    TContratoDM *Contratos() const { return m_contratos; }
    TProdutoDM *Produtos() const { return m_produtos; }
    TDmVendasPorContato *VendasPorContato() const { return m_vendasPorContato; }
    TDmFinanceiro *Resultado() const { return m_resultado; }
    bool UsuarioTemDireitoDeConsultarPainelResultado() const { return m_direitoResultado; }
    bool Recarregando() const { return m_lock; }
    bool GraphZoom() const { return m_zoom; }

    // One reload: dropped while another runs; the timer stopped for its duration and started
    // again whatever happens.
    void AbrirDados();
    void AtivarRequisicoes(QObject *sender);
    void DesativarRequisicoes(QObject *sender);
    // A double click on a panel's grid: only that panel, or all four again.
    void AlternarZoom(QGroupBox *painel);
    // The print title of the focused grid: panel, " - ", tab, then companies and period.
    QString TituloImpressao() const;
    void ActionImprimirExecute();

    // Runs inside each reload, after the locks are taken (tests look at the lock there).
    std::function<void()> AoRecarregar;

    // In its tab the dashboard has no dialog to cancel: Esc would only hide it and leave the tab
    // empty, so it does nothing there.
    void reject() override;

protected:
    void DoAfterShow() override;

private:
    void carregarGraficos();
    void aoMudarFiltro();
    TContratoDM *m_contratos = nullptr;
    TProdutoDM *m_produtos = nullptr;
    TDmVendasPorContato *m_vendasPorContato = nullptr;
    TDmFinanceiro *m_resultado = nullptr;
    QList<QList<QPair<QChartView *, QStringList>>> m_graficos; // per panel: chart, its fields
    QList<QString> m_categorias; // per panel: the category field
    TGridView *m_gridComFoco = nullptr;
    bool m_lock = false;
    bool m_zoom = false;
    bool m_direitoResultado = false;
    bool m_exibido = false;
    bool m_mostrandoErro = false;
};

// The screen "TFormPainelFinanceiro" of the finance and the commercial main windows.
void RegistrarPainelFinanceiro();
