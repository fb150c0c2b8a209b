#pragma once

// The sales of the station's contacts, over the ticked companies:
// - "Vendas Resumidas" (right 68): a row per contact for a month with the target, the amount
//   sold, what is left and the shares reached, by the instalments' due date or the contracts'
//   date; "Exibir Detalhes" (or a double click) opens the detailed consult of the row's contact
//   and month, already searched.
// - "Vendas Detalhadas" (right 69): the contract instalments of one contact in a period with
//   their commissions, discounts and net value.
//
//   TFormVendasDetalhada::Abrir(contatoId, 3, 2024, 1, {empresaId});   // March 2024, by contract date

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/controles/CheckComboBox.h"

#include <QHash>

#include <functional>

class QComboBox;
class QSpinBox;
class TPeriodoFrame;

// The companies the user may access, ticked for a consult over several of them.
class TComboEmpresasVendas : public TCheckComboHelper
{
    Q_OBJECT

public:
    explicit TComboEmpresasVendas(TCheckComboBox *combo) : TCheckComboHelper(combo) {}
    void PreencherFiltroPadrao() override; // the current company only

protected:
    void CarregarCodigos() override;
    void MensagemValidacao(QString &texto) const override
    {
        texto = QStringLiteral("Selecionar uma ou mais empresas.");
    }
    void DescricaoDoCodigo(const QString &codigo, QString &descricao) override;

private:
    QHash<QString, QString> m_nomes;
};

class TDmVendasResumida : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVendasResumida(QObject *owner = nullptr);

    TQueryDataSet *cdsVendasResumida = nullptr;

    void AbrirPorVencimento(int Ano, int Mes, const QStringList &Empresas);
    void AbrirPorEmissao(int Ano, int Mes, const QStringList &Empresas);

private:
    void abrir(int Ano, int Mes, const QStringList &Empresas, const QString &campo);
};

class TDmVendasDetalhado : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVendasDetalhado(QObject *owner = nullptr);

    TQueryDataSet *cdsVendasDetalhadas = nullptr;
    TQueryDataSet *cdsContatos = nullptr; // the contacts to choose from

    // CampoData: "VENCIMENTO" or "CONTRATO_EMISSAO".
    void Abrir(const QDate &DataInicio, const QDate &DataFim, const QString &ContatoID, const QString &CampoData,
               const QStringList &Empresas);
};

class TFormVendasResumida : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormVendasResumida(QWidget *parent = nullptr);

    QComboBox *ComboMes = nullptr;
    QSpinBox *EditAno = nullptr;
    QComboBox *ComboData = nullptr;
    TCheckComboBox *ComboEmpresas = nullptr;
    TComboEmpresasVendas *Empresas = nullptr;
    QAction *ActionExibirDetalhes = nullptr;
    TDmVendasResumida *Dm() const { return m_dm; }

    void AbrirDataSet() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;
    void ActionExibirDetalhesExecute();

private:
    void atualizarAcoes();
    TDmVendasResumida *m_dm = nullptr;
};

class TFormVendasDetalhada : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormVendasDetalhada(QWidget *parent = nullptr);

    QComboBox *ComboData = nullptr;
    TPeriodoFrame *PeriodoFrame = nullptr;
    QComboBox *ComboContato = nullptr;
    TCheckComboBox *ComboEmpresas = nullptr;
    TComboEmpresasVendas *Empresas = nullptr;
    TDmVendasDetalhado *Dm() const { return m_dm; }

    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;

    // The summary's drill-down: the contact's month, by the same date, the same companies, the
    // form searched on show and shown modally.
    static void Abrir(const QString &ContatoID, int Mes, int Ano, int ComboDataIdx, const QStringList &Empresas);
    // How the drill-down shows the prepared form (tests look at it instead of a modal loop).
    using TExibir = std::function<void(TFormVendasDetalhada &form)>;
    static void SetExibir(TExibir exibir);
    // The contract form on a double click (the commercial module's); true when it was saved.
    using TAbrirContrato = std::function<bool(const QString &contrato, QWidget *parent)>;
    static void SetAbrirContrato(TAbrirContrato abrir);
    void AbrirContratoDaLinha();

private:
    TDmVendasDetalhado *m_dm = nullptr;
};

// The screens "TFormVendasResumida" and "TFormVendasDetalhada" of the finance main window.
void RegistrarVendasConsultas();
