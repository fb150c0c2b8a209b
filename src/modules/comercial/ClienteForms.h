#pragma once

// The screens of the persons register, the sales contacts, the products and the price lists:
// the edit forms (a person with its billing address, additional data and contact people; a
// contact person; a sales contact with its targets; a target; a product with its items; an
// item; a price list with its prices; a price), and the consults that open them. The persons'
// screens are in ClienteForms.cpp, the sales contacts' in ContatoForms.cpp, the products' and
// price lists' in ProdutoForms.cpp; their rules are in the data modules (DmClientes.h).
//
//   auto *form = new TFormClienteMan(nullptr);
//   form->SetDataModule(dmCliente);
//   form->Novo(true);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolBar;
class TClienteDM;
class TContatoDM;
class TDataSetModel;
class TFrameLookupV2;
class TFramePessoa;
class TLookupComboBox;
class TPeriodoFrame;
class TProdutoDM;
class TTabelaPrecoDM;

// A person: "Detalhes", "Cobrança", "Informações Adicionais", "Contatos", the history and
// "Sagax" (only when the station's playout system is Sagax).
class TFormClienteMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormClienteMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditCodigo = nullptr;
    QLabel *LabelCodigo = nullptr;
    QLabel *LabelAutonumeracao = nullptr;
    QLineEdit *EditNomeFantasia = nullptr;
    QLineEdit *EditRazaoSocial = nullptr;
    QLineEdit *EditCep = nullptr;
    QPushButton *ButtonBuscarCep = nullptr;
    QLineEdit *EditEndereco = nullptr;
    QLineEdit *EditNumero = nullptr;
    QLineEdit *EditComplemento = nullptr;
    QLineEdit *EditBairro = nullptr;
    TFrameLookupV2 *FrameCidade = nullptr;
    QLineEdit *EditFone = nullptr;
    QLineEdit *EditFax = nullptr;
    QLineEdit *EditCnpjCpf = nullptr;
    QLineEdit *EditIeRg = nullptr;
    QLineEdit *EditInscricaoMunicipal = nullptr;
    TFrameLookupV2 *FrameSituacao = nullptr;
    QCheckBox *CheckAgencia = nullptr;
    QCheckBox *CheckCliente = nullptr;
    QLabel *LabelCadastradoEm = nullptr;
    QLabel *LabelCadastradoPor = nullptr;

    QWidget *TabCobranca = nullptr;
    QAction *ActionCopiarEndereco = nullptr;
    QLineEdit *EditCepCobranca = nullptr;
    QPushButton *ButtonBuscarCepCobranca = nullptr;
    QLineEdit *EditEnderecoCobranca = nullptr;
    QLineEdit *EditNumeroCobranca = nullptr;
    QLineEdit *EditComplementoCobranca = nullptr;
    QLineEdit *EditBairroCobranca = nullptr;
    TFrameLookupV2 *FrameCidadeCobranca = nullptr;
    TFrameLookupV2 *FrameTipoCliente = nullptr;
    // The client's default account and payment method of his receivables.
    TFrameLookupV2 *FrameConta = nullptr;
    TFrameLookupV2 *FrameFormaPagamento = nullptr;

    QWidget *TabInformacoes = nullptr;
    QLineEdit *EditSite = nullptr;
    QDateTimeEdit *EditNascimento = nullptr;
    QPlainTextEdit *MemoObs = nullptr;
    QSpinBox *EditCor = nullptr;
    TFrameLookupV2 *FrameRamo = nullptr;
    TFrameLookupV2 *FrameRamo2 = nullptr;
    TFrameLookupV2 *FrameRamo3 = nullptr;
    TFrameLookupV2 *FrameContato = nullptr;
    QPlainTextEdit *MemoEmails = nullptr;

    QWidget *TabContatos = nullptr;
    QAction *ActionNovoContato = nullptr;
    QAction *ActionEditarContato = nullptr;
    QAction *ActionExcluirContato = nullptr;
    QTableView *GridContatos = nullptr;
    QComboBox *ComboAosCuidados = nullptr;

    QWidget *TabSagax = nullptr;
    QLineEdit *EditAbreviacaoSagax = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void PrepararGravacao() override;

    void BuscarCep(bool cobranca);
    void NovoContato();
    void EditarContato();
    void ExcluirContato();

    // "OK" saves the person only in the commercial, finance and administration modules.
    static bool PodeGravarNoModulo(int modulo);
    // Whether the code is typed by the user ("ClientePermitirInformarCodigo").
    static bool PermitirInformarCodigo();

protected:
    void FormShow() override;

private:
    TClienteDM *dm() const;
    void atualizarAcoesContato();
    void recarregarAosCuidados();
    TDataSetModel *m_modeloContatos = nullptr;
};

// A contact person of a person.
class TFormCadContato : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCadContato(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QLineEdit *EditCargo = nullptr;
    QLineEdit *EditCpf = nullptr;
    QLineEdit *EditTelefone = nullptr;
    QLineEdit *EditCelular = nullptr;
    QLineEdit *EditRg = nullptr;
    QLineEdit *EditAnivDia = nullptr;
    QLineEdit *EditAnivMes = nullptr;
    QLineEdit *EditEmail = nullptr;
    QPlainTextEdit *MemoObs = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

class TFormClienteCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormClienteCon(QWidget *parent = nullptr);
    // The feature's data module, when it gives one, becomes the consult's own.
    void SetDataModule(TCustomDM *value) override;
    TClienteDM *DmCliente() const { return m_dm; }

    TLookupComboBox *ComboContato = nullptr;
    TLookupComboBox *ComboSituacao = nullptr;
    QComboBox *ComboTipo = nullptr;
    TLookupComboBox *ComboCidade = nullptr;
    TLookupComboBox *ComboRamo = nullptr;
    QCheckBox *CheckContratosAtivos = nullptr;
    TPeriodoFrame *FrameAniversario = nullptr;
    // The print menu (on "Imprimir"'s arrow): the persons with their contacts and the mailing labels.
    QMenu *MenuImprimir = nullptr;
    QAction *ActionResumidoContatos = nullptr;
    QAction *ActionEtiquetas = nullptr;
    // Previews the persons of the module with their contacts under the title; the report's
    // preview by default, replaced by tests.
    std::function<void(TClienteDM &dm, const QString &titulo, QWidget *parent)> ImprimirResumido;
    // Prints the labels of the rows it is given (the grid's rows); the labels' sheet chooser
    // and preview by default, replaced by tests.
    std::function<void(TDataSet &clientes, QWidget *parent)> ImprimirEtiquetas;
    // "Gerar Lançamentos" (finance module): one entry like the one typed in for each selected
    // person, applied together.
    QAction *ActionGerarLancamentos = nullptr;
    void GerarLancamentos();

    void AplicarFiltros() override;
    void LimparFiltros() override;
    // "Etiquetas": the labels of every row the grid shows, its own filter applied.
    void Etiquetas();
    // "Resumido com contatos": asks the title (a cancel ends it), then prints the selected rows.
    void ResumidoComContatos();
    void AposAbrir() override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    void prepararRodape();
    void garantirRodape();
    void atualizarImpressao();
    TClienteDM *m_dm = nullptr;
    TContatoDM *m_contatos = nullptr;
};

// A sales contact: the person, commission and targets.
class TFormContatoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContatoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TFramePessoa *FramePessoa = nullptr;
    QComboBox *ComboTipoComissao = nullptr;
    QDoubleSpinBox *EditComissao = nullptr;
    QCheckBox *CheckAtivo = nullptr;
    QWidget *TabMetas = nullptr;
    QAction *ActionNovaMeta = nullptr;
    QAction *ActionEditarMeta = nullptr;
    QAction *ActionExcluirMeta = nullptr;
    QTableView *GridMetas = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void NovaMeta();
    void EditarMeta();
    void ExcluirMeta();

protected:
    void FormShow() override;

private:
    TContatoDM *dm() const;
    void atualizarAcoesMeta();
    TDataSetModel *m_modeloMetas = nullptr;
};

class TFormContatoMetaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContatoMetaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QComboBox *ComboMes = nullptr;
    QSpinBox *EditAno = nullptr;
    QDoubleSpinBox *EditMeta = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

class TFormContatoCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContatoCon(QWidget *parent = nullptr);
    // The feature's data module, when it gives one, becomes the consult's own.
    void SetDataModule(TCustomDM *value) override;
    TContatoDM *DmContato() const { return m_dm; }
    // An inactive contact is painted as a cancelled row.
    bool RegistroCancelado(int record) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TContatoDM *m_dm = nullptr;
};

class TFormProdutoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProdutoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QPlainTextEdit *MemoDescricao = nullptr;
    QComboBox *ComboFaturadoPor = nullptr;
    QCheckBox *CheckAtivo = nullptr;
    QLabel *LabelTotalSegundos = nullptr;
    QAction *ActionNovoItem = nullptr;
    QAction *ActionEditarItem = nullptr;
    QAction *ActionExcluirItem = nullptr;
    QTableView *GridItens = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void NovoItem();
    void EditarItem();
    void ExcluirItem();

protected:
    void FormShow() override;

private:
    TProdutoDM *dm() const;
    void atualizar();
    TDataSetModel *m_modeloItens = nullptr;
};

class TFormProdutoItem : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProdutoItem(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QSpinBox *EditQuantidade = nullptr;
    TFrameLookupV2 *FrameFormato = nullptr;
    TFrameLookupV2 *FramePrograma = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

class TFormProdutoCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProdutoCon(QWidget *parent = nullptr);
    // The feature's data module, when it gives one, becomes the consult's own.
    void SetDataModule(TCustomDM *value) override;
    TProdutoDM *DmProduto() const { return m_dm; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TProdutoDM *m_dm = nullptr;
};

class TFormTabelaPrecosMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTabelaPrecosMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QCheckBox *CheckAtiva = nullptr;
    QAction *ActionNovoItem = nullptr;
    QAction *ActionEditarItem = nullptr;
    QAction *ActionExcluirItem = nullptr;
    QTableView *GridItens = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void NovoItem();
    void EditarItem();
    void ExcluirItem();

protected:
    void FormShow() override;

private:
    TTabelaPrecoDM *dm() const;
    void atualizar();
    TDataSetModel *m_modeloItens = nullptr;
};

class TFormTabelaPrecoItemMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTabelaPrecoItemMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TFrameLookupV2 *FrameProduto = nullptr;
    QDoubleSpinBox *EditPreco = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

class TFormTabelaPrecosCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTabelaPrecosCon(QWidget *parent = nullptr);
    // The feature's data module, when it gives one, becomes the consult's own.
    void SetDataModule(TCustomDM *value) override;
    TTabelaPrecoDM *DmTabelaPreco() const { return m_dm; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TTabelaPrecoDM *m_dm = nullptr;
};

// The question before a contact, target or item is deleted; replaced by tests.
std::function<bool(QWidget *parent)> &ClientesPerguntaExclusao();
