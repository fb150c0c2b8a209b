#pragma once

// The screens of the finance registers: the bank account's edit form ("Manutenção de Conta",
// with its companies on the tab "Empresas" of a stored account and the question about automatic
// protest on registered billing) and consult ("Contas"); the category tree ("Categorias de
// Contas", groups in bold, new group, new sub-group, edit, delete a group with its sub-groups)
// with its edit form ("Categoria"); the cost centre's edit form ("Centro de Custo").
//
//   auto *form = new TFormContaMan(nullptr);
//   form->SetDataModule(dmConta);
//   form->Novo(true);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TCategContaDM;
class TDataSetModel;
class TDmConta;

class TFormContaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditCodigoBanco = nullptr;
    QComboBox *ComboLayout = nullptr;
    QLineEdit *EditAgencia = nullptr;
    QLineEdit *EditConta = nullptr;
    QLineEdit *EditDigito = nullptr;
    QLineEdit *EditCarteira = nullptr;
    QLineEdit *EditVariacaoCarteira = nullptr;
    QLineEdit *EditCodigoCedente = nullptr;
    QLineEdit *EditCodigoTransmissao = nullptr;
    QLineEdit *EditNomeCedente = nullptr;
    QLineEdit *EditCNPJ = nullptr;
    QComboBox *ComboEmissaoBoleto = nullptr;
    QComboBox *ComboTipoCobranca = nullptr;
    QSpinBox *EditDiasProtesto = nullptr;
    QSpinBox *EditUltimaRemessa = nullptr;
    QCheckBox *CheckPermuta = nullptr;
    QCheckBox *CheckSemConfirmacaoRegistro = nullptr;
    QLineEdit *EditContaContabil = nullptr;
    QWidget *TabEmpresas = nullptr;
    QTableView *GridEmpresas = nullptr;
    QPushButton *ButtonHomologar = nullptr;

    void SetDataModule(TCustomDM *value) override;

    // The question asked before automatic protest on registered billing is saved.
    static QString TextoConfirmacaoProtesto(int dias, const QString &rotuloDias);

    // The bank homologation slips ("Homologar"), brought by the billing documents at start-up:
    // whether the account's bank offers them, and the run over the form's accounts module.
    struct THomologacao
    {
        std::function<bool(const QString &codigoBanco)> disponivel;
        std::function<void(TDmConta &conta)> executar;
    };
    static void SetHomologacao(THomologacao homologacao);

protected:
    void FormShow() override;
    void Validar() override;
    // The account and the companies it serves go to the server together.
    bool AplicarAtualizacoes() override;

private:
    TDmConta *dm() const;
};

class TFormContaCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContaCon(QWidget *parent = nullptr);
    TDmConta *DmConta() const { return m_dm; }
    void SetDataModule(TCustomDM *value) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmConta *m_dm = nullptr;
};

class TFormCategContaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCategContaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QSpinBox *EditGrupo = nullptr;
    QSpinBox *EditSubGrupo = nullptr;
    QLineEdit *EditDescricao = nullptr;
    QComboBox *ComboTipo = nullptr;
    QLineEdit *EditContaContabil = nullptr;
    QLineEdit *EditHistoricoPadrao = nullptr;

    void SetDataModule(TCustomDM *value) override;

protected:
    void Validar() override;
};

// The category tree: groups and their sub-groups in number order, group rows in bold.
class TFormCategContaCon : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCategContaCon(QWidget *owner = nullptr);

    QTableView *Grid = nullptr;
    QPushButton *ButtonNovoGrupo = nullptr;
    QPushButton *ButtonNovoSubGrupo = nullptr;
    QPushButton *ButtonEditar = nullptr;
    QPushButton *ButtonExcluir = nullptr;
    TCategContaDM *DmCategorias() const { return m_dm; }

    void NovoGrupo();
    void NovoSubGrupo();
    void EditarAtual();
    void Excluir();

protected:
    void FormShow() override;

private:
    void atualizarAcoes();
    bool editar(bool novo, bool grupoFixo, bool subGrupoFixo);
    TCategContaDM *m_dm = nullptr;
    TDataSetModel *m_modelo = nullptr;
};

class TFormCentroCustoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCentroCustoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditCodigoIntegracao = nullptr;

    void SetDataModule(TCustomDM *value) override;
};
