#pragma once

// Read-only finance consults over a period, with the figures computed by the server:
// - "Fluxo de Caixa" (right 78): a row per day with the day's expenses, revenue, result and
//   balance, "Previsto" (every entry) or "Realizado" (settled ones), of one account or of all;
//   a day opens the entries consult on that day by due date or by movement date.
// - "Sintética por Categoria" (right 77): the settled amounts of the current company by
//   category group and sub-group with their shares, closed by the totals the client adds:
//   "Total de Crédito", "Total de Débitos", "Saldo" and "Débito sobre Crédito".
// - "Clientes de Maior Valor" (right 70): the clients ranked by their receivables due in the
//   period, of one contact or of all.
//
//   TDmSinteticoPorCategoria dm;
//   dm.Abrir(inicio, fim);
//   dm.TotalCredito();   // the revenue groups' sum

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaGrid.h"

#include "base/Currency.h"

#include <QDate>

class QComboBox;
class QRadioButton;
class TDmContaEmpresa;
class TPeriodoFrame;

class TDmFluxoCaixa : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFluxoCaixa(QObject *owner = nullptr);

    TQueryDataSet *cdsFluxo = nullptr;

    // Liquidado: only settled entries ("Realizado"); an empty Conta is every account.
    void Abrir(const QDate &DataInicio, const QDate &DataFinal, bool Liquidado, const QString &Conta);
};

class TFormFluxoCaixa : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFluxoCaixa(QWidget *parent = nullptr);

    TPeriodoFrame *PeriodoFrame = nullptr;
    QRadioButton *RadioPrevisto = nullptr;
    QRadioButton *RadioRealizado = nullptr;
    QComboBox *ComboConta = nullptr;
    QAction *ActionAbrirPorVencimento = nullptr;
    QAction *ActionAbrirPorMovimentacao = nullptr;
    TDmFluxoCaixa *Dm() const { return m_dm; }

    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;

    // The entries consult on the row's day, by due date or by movement date (tests answer it).
    using TAbrirLancamentos = std::function<void(bool porVencimento, const QString &conta, const QDate &dia)>;
    static void SetAbrirLancamentos(TAbrirLancamentos abrir);

private:
    void abrirLancamentos(bool porVencimento);
    void atualizarAcoes();
    TDmFluxoCaixa *m_dm = nullptr;
    TDmContaEmpresa *m_contas = nullptr;
};

class TDmSinteticoPorCategoria : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSinteticoPorCategoria(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    void Abrir(const QDate &DataInicio, const QDate &DataFim);
    TCurrency TotalCredito() const { return FTotalCredito; }
    TCurrency TotalDebito() const { return FTotalDebito; }
    TCurrency Saldo() const { return FSaldo; }
    TCurrency DebitoSobreCredito() const { return FDebitoSobreCredito; }
    // Rows the client added after the server's: the empty line and the four totals.
    static bool LinhaDeTotal(const TDataSet &ds, int record);
    // "Grupo" as shown: the group alone on a group row, "3.2" on a sub-group row, empty on the
    // total rows.
    static QString TextoGrupo(const TVariant &grupo, const TVariant &subgrupo);

private:
    void CalcularResumo();
    void AdicionarTotais();
    TCurrency FTotalCredito;
    TCurrency FTotalDebito;
    TCurrency FSaldo;
    TCurrency FDebitoSobreCredito;
};

class TFormSinteticoPorCategoriaCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSinteticoPorCategoriaCon(QWidget *parent = nullptr);

    TPeriodoFrame *PeriodoFrame = nullptr;
    TDmSinteticoPorCategoria *Dm() const { return m_dm; }

    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;

private:
    TDmSinteticoPorCategoria *m_dm = nullptr;
};

class TDmClientesMaiorValor : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmClientesMaiorValor(QObject *owner = nullptr);

    TQueryDataSet *cdsClientesMaiorValor = nullptr;
    TQueryDataSet *cdsContatos = nullptr; // the contacts to choose from

    // An empty Contato is every contact.
    void AbrirClientesMaiorValor(const QDate &DataInicio, const QDate &DataFim, const QString &Contato);
};

class TFormClientesMaiorValor : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormClientesMaiorValor(QWidget *parent = nullptr);

    TPeriodoFrame *PeriodoFrame = nullptr;
    QComboBox *ComboContato = nullptr;
    TDmClientesMaiorValor *Dm() const { return m_dm; }

    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;

private:
    TDmClientesMaiorValor *m_dm = nullptr;
};

// The screens "TFormFluxoCaixa", "TFormSinteticoPorCategoriaCon" and "TFormClientesMaiorValor"
// of the finance main window.
void RegistrarConsultasPeriodo();
