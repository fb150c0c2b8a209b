/*
 * Provides the edit and list screens for bank accounts, account categories and cost centres. The
 * edit forms share one pattern: the constructor only creates and arranges widgets, SetDataModule
 * then binds them to dataset fields, and Validar, where overridden, can stop a save. The list
 * forms own the data module and pass it to the edit form they open, so both work on the same
 * datasets and the same current record. Small table models adapt the raw values for display, and
 * the bank homologation run is plugged in from outside through a shared callback holder.
 */
#include "FinanceiroCadastrosForms.h"

#include "CategContaData.h"
#include "CentroCustoData.h"
#include "ContaData.h"

#include "core/Abort.h"
#include "core/SeamRegistry.h"
#include "data/DataSetModel.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These three helpers create a named widget owned by parent but add it to no layout; the
// constructors do that in the order the rows should appear. largura is a minimum, so the layout
// may still widen the field.
QLineEdit *finEdit(QWidget *parent, const char *nome, int largura = 240)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMinimumWidth(largura);
    return e;
}

QSpinBox *finSpin(QWidget *parent, const char *nome, int minimo, int maximo)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(minimo, maximo);
    return s;
}

QComboBox *finCombo(QWidget *parent, const char *nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// The companies of an account: "Disponível" as a check box, the company's name read only. The
// grid has no header, so the check box carries its caption.
class TFinContaEmpresaModel : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    // The stored text "1" means ticked and anything else, an empty value included, means unticked.
    // The raw value is fetched from the base class because this override hides it: the caption
    // replaces it for display, and the edit role gives nothing.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (disponivel(index)) {
            if (role == Qt::CheckStateRole)
                return TDataSetModel::data(index, Qt::EditRole).toString() == u"1" ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QStringLiteral("Disponível");
            if (role == Qt::EditRole)
                return QVariant();
        }
        return TDataSetModel::data(index, role);
    }
    // The availability column can be ticked but not typed into; the remaining columns are read
    // only.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags fl = TDataSetModel::flags(index);
        if (disponivel(index))
            fl = (fl & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        else
            fl &= ~Qt::ItemIsEditable;
        return fl;
    }
    // A click on the check box arrives here with the check state role and is stored as text
    // through the base class's edit role. Only Qt::Checked gives "1", so a partial state would be
    // stored as "0".
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (disponivel(index) && role == Qt::CheckStateRole) {
            const bool ok = TDataSetModel::setData(
                index, value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"), Qt::EditRole);
            // Tells the view to repaint the box, since the value was written under another role
            // than the one that was clicked.
            if (ok)
                emit dataChanged(index, index);
            return ok;
        }
        return TDataSetModel::setData(index, value, role);
    }

private:
    // The column is found by its header text and not by its position, so the field's display label
    // has to stay exactly "Disponível". SetDataModule relies on the same label to place the
    // column.
    bool disponivel(const QModelIndex &index) const
    {
        return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Disponível");
    }
};

// The category grid: group rows in bold.
class TFinCategoriaModel : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    // A row whose subgroup is 0 is the group itself and is shown in bold; 10/0 is bold while 10/1
    // is not. An empty subgroup also converts to 0 and is therefore bold.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole) {
            const int sub = TDataSetModel::data(this->index(index.row(), colunaSubGrupo()), Qt::EditRole).toInt();
            if (sub == 0) {
                QFont f;
                f.setBold(true);
                return f;
            }
        }
        return TDataSetModel::data(index, role);
    }

private:
    // Searches the model's own columns, so it still finds "Subgrupo" although FormShow hides that
    // column in the view.
    int colunaSubGrupo() const
    {
        for (int c = 0; c < columnCount(); ++c)
            if (headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Subgrupo"))
                return c;
        return 0;
    }
};

} // namespace

// ---- bank accounts ------------------------------------------------------------------------------

namespace {

// Holds the callbacks shared by the account forms. As a local static it is created on first use,
// so code running during program start can set or query it regardless of the order in which source
// files are initialised.
TFormContaMan::THomologacao &contaHomologacao()
{
    static TFormContaMan::THomologacao h;
    return h;
}

// The bank homologation run is brought by the billing documents at start-up.
const TSeamDeclaration seamHomologacao(QStringLiteral("TFormContaMan::SetHomologacao"),
                                       [] { return bool(contaHomologacao().executar); }, {7});

} // namespace

// Creates the fields without data; values arrive once SetDataModule has bound them. The
// homologation button starts hidden, and FormShow decides whether it appears.
TFormContaMan::TFormContaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContaMan"));
    setWindowTitle(QStringLiteral("Manutenção de Conta"));
    QWidget *p = cxTabSheetDetalhes;
    EditDescricao = finEdit(p, "EditDescricao");
    EditCodigoBanco = finEdit(p, "EditCodigoBanco", 60);
    ComboLayout = finCombo(p, "ComboLayout");
    EditAgencia = finEdit(p, "EditAgencia", 100);
    EditConta = finEdit(p, "EditConta", 100);
    EditDigito = finEdit(p, "EditDigito", 30);
    EditCarteira = finEdit(p, "EditCarteira", 100);
    EditVariacaoCarteira = finEdit(p, "EditVariacaoCarteira", 100);
    EditCodigoCedente = finEdit(p, "EditCodigoCedente", 160);
    EditCodigoTransmissao = finEdit(p, "EditCodigoTransmissao", 160);
    EditNomeCedente = finEdit(p, "EditNomeCedente");
    EditCNPJ = finEdit(p, "EditCNPJ", 160);
    ComboEmissaoBoleto = finCombo(p, "ComboEmissaoBoleto");
    // The user sees who issues the slip but cannot change it here; the field is still bound in
    // SetDataModule.
    ComboEmissaoBoleto->setEnabled(false);
    ComboTipoCobranca = finCombo(p, "ComboTipoCobranca");
    EditDiasProtesto = finSpin(p, "EditDiasProtesto", 0, 999);
    EditDiasProtesto->setToolTip(QStringLiteral("Zero para não protestar"));
    EditUltimaRemessa = finSpin(p, "EditUltimaRemessa", 0, 9999999);
    CheckPermuta = new QCheckBox(QStringLiteral("Permuta"), p);
    CheckPermuta->setObjectName(QStringLiteral("CheckPermuta"));
    CheckSemConfirmacaoRegistro = new QCheckBox(QStringLiteral("Emissão de Boleto Sem Confirmação de Registro"), p);
    CheckSemConfirmacaoRegistro->setObjectName(QStringLiteral("CheckSemConfirmacaoRegistro"));
    auto *contabilidade = new QGroupBox(QStringLiteral("Contabilidade"), p);
    auto *lc = new QFormLayout(contabilidade);
    EditContaContabil = finEdit(contabilidade, "EditContaContabil", 120);
    lc->addRow(QStringLiteral("Conta Contábil:"), EditContaContabil);
    ButtonHomologar = new QPushButton(QStringLiteral("Homologar"), p);
    ButtonHomologar->setObjectName(QStringLiteral("ButtonHomologar"));
    ButtonHomologar->setToolTip(QStringLiteral("Cria lançamentos para homologação."));
    // The bank homologation slips belong to the billing documents (SetHomologacao).
    ButtonHomologar->setVisible(false);
    // The callback and the data module are tested again at the click, because the holder is shared
    // and can be replaced after the button was shown. The success message is reached only if the
    // callback returns without throwing.
    connect(ButtonHomologar, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            if (!contaHomologacao().executar || !dm())
                return;
            contaHomologacao().executar(*dm());
            MostrarInformacao(QStringLiteral("Lançamentos criado com sucesso!"));
        });
    });
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Código:"), EditCodigoBanco);
    LayoutDetalhes->addRow(QStringLiteral("Layout:"), ComboLayout);
    LayoutDetalhes->addRow(QStringLiteral("Agência:"), EditAgencia);
    LayoutDetalhes->addRow(QStringLiteral("Conta:"), EditConta);
    LayoutDetalhes->addRow(QStringLiteral("Dígito:"), EditDigito);
    LayoutDetalhes->addRow(QStringLiteral("Carteira:"), EditCarteira);
    LayoutDetalhes->addRow(QStringLiteral("Variação Carteira:"), EditVariacaoCarteira);
    LayoutDetalhes->addRow(QStringLiteral("Código Cedente:"), EditCodigoCedente);
    LayoutDetalhes->addRow(QStringLiteral("Código Transmissão:"), EditCodigoTransmissao);
    LayoutDetalhes->addRow(QStringLiteral("Nome Cedente:"), EditNomeCedente);
    LayoutDetalhes->addRow(QStringLiteral("CNPJ/CPF:"), EditCNPJ);
    LayoutDetalhes->addRow(QStringLiteral("Boleto:"), ComboEmissaoBoleto);
    LayoutDetalhes->addRow(QStringLiteral("Tipo de Cobrança:"), ComboTipoCobranca);
    LayoutDetalhes->addRow(QStringLiteral("Protesto Automático em (dias):"), EditDiasProtesto);
    LayoutDetalhes->addRow(QStringLiteral("Último número remessa:"), EditUltimaRemessa);
    LayoutDetalhes->addRow(CheckPermuta);
    LayoutDetalhes->addRow(CheckSemConfirmacaoRegistro);
    LayoutDetalhes->addRow(contabilidade);
    LayoutDetalhes->addRow(ButtonHomologar);
    TabEmpresas = new QWidget(PageControl);
    TabEmpresas->setObjectName(QStringLiteral("TabEmpresas"));
    auto *le = new QVBoxLayout(TabEmpresas);
    GridEmpresas = new QTableView(TabEmpresas);
    GridEmpresas->setObjectName(QStringLiteral("GridEmpresas"));
    GridEmpresas->verticalHeader()->hide();
    GridEmpresas->horizontalHeader()->hide();
    le->addWidget(GridEmpresas);
    PageControl->addTab(TabEmpresas, QStringLiteral("Empresas"));
    resize(520, 640);
}

// Gives null when no data module is set or when it is of another type, which is why the callers
// test the result before using it.
TDmConta *TFormContaMan::dm() const
{
    return qobject_cast<TDmConta *>(DataModule());
}

// Builds the question asked by Validar. The empty entries become blank lines once the list is
// joined, and each arg applies only to the literal just before it: dias = 5 gives "a mais de 5
// dias", and rotuloDias names the field to set to zero.
QString TFormContaMan::TextoConfirmacaoProtesto(int dias, const QString &rotuloDias)
{
    return QStringList{
        QStringLiteral("Confirmar protesto automático na cobrança registrada?"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Importante:"),
        QString(),
        QStringLiteral(" - Títulos atrasados a mais de %1 dias em relação ao vencimento serão protestados de "
                       "forma automática pelo banco.")
            .arg(dias),
        QStringLiteral(" - Haverá cobrança adicional para cada título protestado em cartório, consulte seu "
                       "gerente para mais informações."),
        QString(),
        QStringLiteral("Para desativar o protesto automático, mantenha o campo \"%1\" com o valor Zero.")
            .arg(rotuloDias)}
        .join(QStringLiteral("\r\n"));
}

// The base class runs first because the bindings use its DataSource. Each call creates a new set
// of bindings and a new grid model, so calling it repeatedly on one form would pile them up.
void TFormContaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TEditBinding(EditCodigoBanco, DataSource, QStringLiteral("CODIGOBANCO"));
    // In the combo lists the first text is the value stored in the field and the second is what
    // the user reads: 240 is stored and CNAB-240 is shown.
    new TImageComboBinding(ComboLayout, DataSource, QStringLiteral("LAYOUT_CNAB"),
                           {{QStringLiteral("400"), QStringLiteral("CNAB-400"), QString()},
                            {QStringLiteral("240"), QStringLiteral("CNAB-240"), QString()}});
    new TEditBinding(EditAgencia, DataSource, QStringLiteral("AGENCIA"));
    new TEditBinding(EditConta, DataSource, QStringLiteral("CONTA"));
    new TEditBinding(EditDigito, DataSource, QStringLiteral("DIGITOCONTA"));
    new TEditBinding(EditCarteira, DataSource, QStringLiteral("CARTEIRA"));
    new TEditBinding(EditVariacaoCarteira, DataSource, QStringLiteral("VARIACAO_CARTEIRA"));
    new TEditBinding(EditCodigoCedente, DataSource, QStringLiteral("CEDENTE_CODIGO"));
    new TEditBinding(EditCodigoTransmissao, DataSource, QStringLiteral("CEDENTE_CODIGO_TRANSMISSAO"));
    new TEditBinding(EditNomeCedente, DataSource, QStringLiteral("NOMECEDENTE"));
    new TEditBinding(EditCNPJ, DataSource, QStringLiteral("CEDENTE_CNPJ"));
    new TImageComboBinding(ComboEmissaoBoleto, DataSource, QStringLiteral("EMISSAO_BOLETO"),
                           {{QStringLiteral("B"), QStringLiteral("Emissão pelo Banco"), QString()},
                            {QStringLiteral("C"), QStringLiteral("Emissão pelo Cliente"), QString()}});
    new TImageComboBinding(ComboTipoCobranca, DataSource, QStringLiteral("TIPO_COBRANCA"),
                           {{QStringLiteral("C"), QStringLiteral("Com Registro"), QString()},
                            {QStringLiteral("S"), QStringLiteral("Sem Registro"), QString()}});
    new TSpinBinding(EditDiasProtesto, DataSource, QStringLiteral("DIAS_PROTESTO"));
    new TSpinBinding(EditUltimaRemessa, DataSource, QStringLiteral("ULTIMONUMEROREMESSA"));
    new TCheckBinding(CheckPermuta, DataSource, QStringLiteral("PERMUTA"));
    new TCheckBinding(CheckSemConfirmacaoRegistro, DataSource,
                      QStringLiteral("PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO"));
    new TEditBinding(EditContaContabil, DataSource, QStringLiteral("CONTABIL_CONTA"));
    if (TDmConta *conta = dm()) {
        // The grid is the model's parent and so owns it. Changes made through the model go to
        // cdsContaPorEmpresa, whose change count AplicarAtualizacoes checks later.
        auto *modelo = new TFinContaEmpresaModel(conta->cdsContaPorEmpresa, GridEmpresas);
        GridEmpresas->setModel(modelo);
        // "Disponível" first, then the company, as the availability reads.
        QHeaderView *cabecalho = GridEmpresas->horizontalHeader();
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Disponível")) {
                // moveSection takes visual positions while setSectionResizeMode takes the model's
                // column number, hence the conversion. If the column is number 2, it moves from
                // place 2 to place 0 on screen and is still column 2 in the model, so the loop can
                // go on counting. The header is hidden but still governs order and widths.
                cabecalho->moveSection(cabecalho->visualIndex(c), 0);
                cabecalho->setSectionResizeMode(c, QHeaderView::ResizeToContents);
            } else {
                cabecalho->setSectionResizeMode(c, QHeaderView::Stretch);
            }
    }
}

// Replaces the callbacks for all account forms. A form already on screen keeps its button as it is
// until its next FormShow, although a click uses the new callback.
void TFormContaMan::SetHomologacao(THomologacao homologacao)
{
    contaHomologacao() = std::move(homologacao);
}

// Adapts the form to the record being shown, after the base class has done its part. Without a
// TDmConta there is nothing to adapt.
void TFormContaMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDmConta *conta = dm();
    if (!conta)
        return;
    const THomologacao &h = contaHomologacao();
    // Both callbacks are tested before disponivel is called with the bank code. The code is read
    // from the dataset at this moment, so editing it afterwards does not change the button until
    // the form is shown again.
    ButtonHomologar->setVisible(
        h.disponivel && h.executar
        && h.disponivel(conta->cdsContas->FieldByName(QStringLiteral("CODIGOBANCO")).AsString()));
    // An account still being inserted has not been stored, so its company tab is hidden and no
    // company rows are loaded. For a stored account the rows are opened by its CODIGO.
    const bool armazenada = conta->cdsContas->State() != TDataSetState::dsInsert;
    PageControl->setTabVisible(PageControl->indexOf(TabEmpresas), armazenada);
    if (armazenada)
        conta->AbrirContasPorEmpresa(conta->cdsContas->FieldByName(QStringLiteral("CODIGO")).AsString());
    GridEmpresas->setEnabled(!SomenteLeitura());
}

// Asks for confirmation when a save would turn on automatic protest. The question appears only for
// more than zero days and collection type "C", registered: 5 days with type "S" passes silently,
// and so does 0 days with type "C".
void TFormContaMan::Validar()
{
    TFormBaseEditDx::Validar();
    TDmConta *conta = dm();
    if (!conta)
        return;
    TDataSet &c = *conta->cdsContas;
    const int dias = EditDiasProtesto->value();
    if (dias > 0 && c.FieldByName(QStringLiteral("TIPO_COBRANCA")).AsString() == u"C"
        && !Confirmar(TextoConfirmacaoProtesto(dias, c.FieldByName(QStringLiteral("DIAS_PROTESTO")).DisplayLabel())))
        Abort();
}

// Chooses how to save. With no pending change among the companies, the base class does the usual
// work; otherwise the data module applies its updates itself and success means zero errors.
bool TFormContaMan::AplicarAtualizacoes()
{
    TDmConta *conta = dm();
    // Active is tested before ChangeCount because the company dataset may never have been opened,
    // as for a new account.
    if (!conta || !conta->cdsContaPorEmpresa->Active() || conta->cdsContaPorEmpresa->ChangeCount() == 0)
        return TFormBaseEditDx::AplicarAtualizacoes();
    if (conta->ApplyUpdates(0) == 0)
        return true;
    // The account's own message comes first, then the one from the companies, then a general text,
    // so the user is never shown an empty error.
    QString mensagem = conta->cdsContas->ReconcileMessage;
    if (mensagem.isEmpty())
        mensagem = conta->cdsContaPorEmpresa->ReconcileMessage;
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Não foi possível gravar as alterações.");
    // The error is handed to the screen's handler as an object and not thrown, so the method can
    // still return false to report that the save failed.
    TratarExcecaoDaTela(EValidationError(mensagem));
    return false;
}

// The form acts as its own Editor, which is why it implements Novo and Editar. The SetDataModule
// call runs this class's override even inside the constructor, and so sets m_dm.
TFormContaCon::TFormContaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormContaCon"));
    setWindowTitle(QStringLiteral("Contas"));
    Editor = this;
    PesquisarOnShow = true;
    SetDataModule(new TDmConta(this));
}

// Keeps a typed pointer for Novo and Editar. A module of another type still reaches the base class
// but leaves m_dm unchanged.
void TFormContaCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDmConta *>(value))
        m_dm = dm;
}

// The dataset parameter is not needed because the edit form works through m_dm. The last argument
// is what tells a new account, true, from editing the current one, false.
bool TFormContaCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContaMan>(this, m_dm, true);
}

bool TFormContaCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContaMan>(this, m_dm, false);
}

// ---- categories -------------------------------------------------------------------------------

TFormCategContaMan::TFormCategContaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCategContaMan"));
    setWindowTitle(QStringLiteral("Categoria"));
    QWidget *p = cxTabSheetDetalhes;
    // Both spin boxes accept 0. For the subgroup this is a real value that marks a group; for the
    // group Validar rejects it.
    EditGrupo = finSpin(p, "EditGrupo", 0, 32767);
    EditSubGrupo = finSpin(p, "EditSubGrupo", 0, 32767);
    EditDescricao = finEdit(p, "EditDescricao");
    ComboTipo = finCombo(p, "ComboTipo");
    auto *contabilidade = new QGroupBox(QStringLiteral("Contabilidade"), p);
    auto *lc = new QFormLayout(contabilidade);
    EditContaContabil = finEdit(contabilidade, "EditContaContabil", 120);
    EditHistoricoPadrao = finEdit(contabilidade, "EditHistoricoPadrao", 120);
    lc->addRow(QStringLiteral("Conta Contábil:"), EditContaContabil);
    lc->addRow(QStringLiteral("Histórico Padrão:"), EditHistoricoPadrao);
    LayoutDetalhes->addRow(QStringLiteral("&Grupo:"), EditGrupo);
    LayoutDetalhes->addRow(QStringLiteral("&Subgrupo:"), EditSubGrupo);
    LayoutDetalhes->addRow(QStringLiteral("&Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("&Tipo:"), ComboTipo);
    LayoutDetalhes->addRow(contabilidade);
    resize(420, 320);
}

void TFormCategContaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TSpinBinding(EditGrupo, DataSource, QStringLiteral("GRUPO"));
    new TSpinBinding(EditSubGrupo, DataSource, QStringLiteral("SUBGRUPO"));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TImageComboBinding(ComboTipo, DataSource, QStringLiteral("TIPO"),
                           {{QStringLiteral("R"), QStringLiteral("Receita"), QString()},
                            {QStringLiteral("D"), QStringLiteral("Despesa"), QString()},
                            {QStringLiteral("T"), QStringLiteral("Transferência"), QString()}});
    new TEditBinding(EditContaContabil, DataSource, QStringLiteral("CONTABIL_CONTA"));
    new TEditBinding(EditHistoricoPadrao, DataSource, QStringLiteral("CONTABIL_HISTORICO"));
}

// The focus is set before the throw, so the user is already in the field to correct when the
// message appears.
void TFormCategContaMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (EditGrupo->value() <= 0) {
        EditGrupo->setFocus();
        throw EValidationError(QStringLiteral("Grupo deve ser maior que zero!"));
    }
}

// Builds the toolbar and a grid that selects a single whole row, which keeps the idea of one
// current category. Editing in the cells is off, so a double click opens the edit form instead.
// The dataset is not opened until FormShow.
TFormCategContaCon::TFormCategContaCon(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormCategContaCon"));
    setWindowTitle(QStringLiteral("Categorias de Contas"));
    m_dm = new TCategContaDM(this);
    auto *layout = new QVBoxLayout(this);
    auto *barra = new QHBoxLayout;
    // Creates a button and appends it to the bar, so the order of the calls is the order on
    // screen.
    const auto botao = [this, barra](const QString &texto, const char *nome) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        barra->addWidget(b);
        return b;
    };
    ButtonNovoGrupo = botao(QStringLiteral("Novo &grupo"), "ButtonNovoGrupo");
    ButtonNovoSubGrupo = botao(QStringLiteral("&Novo sub-grupo"), "ButtonNovoSubGrupo");
    ButtonEditar = botao(QStringLiteral("&Editar"), "ButtonEditar");
    ButtonExcluir = botao(QStringLiteral("E&xcluir"), "ButtonExcluir");
    barra->addStretch();
    layout->addLayout(barra);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid);
    connect(ButtonNovoGrupo, &QPushButton::clicked, this, [this] { NovoGrupo(); });
    connect(ButtonNovoSubGrupo, &QPushButton::clicked, this, [this] { NovoSubGrupo(); });
    connect(ButtonEditar, &QPushButton::clicked, this, [this] { EditarAtual(); });
    connect(ButtonExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { EditarAtual(); });
    resize(640, 480);
}

// Can run more than once: the dataset is opened only if closed, and the model, hidden columns and
// selection signal are set up only the first time.
void TFormCategContaCon::FormShow()
{
    TFormBase::FormShow();
    TQueryDataSet &c = *m_dm->cdsCategorias;
    if (!c.Active())
        c.Open();
    if (!m_modelo) {
        m_modelo = new TFinCategoriaModel(&c, Grid);
        Grid->setModel(m_modelo);
        for (int col = 0; col < m_modelo->columnCount(); ++col) {
            const QString rotulo = m_modelo->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            // Group and subgroup are hidden in the view alone; the model still needs the subgroup
            // to choose the bold rows.
            Grid->setColumnHidden(col, rotulo == QStringLiteral("Grupo") || rotulo == QStringLiteral("Subgrupo"));
        }
        Grid->horizontalHeader()->setStretchLastSection(true);
        // This has to follow setModel, which gives the grid a new selection model.
        connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
            if (i.isValid())
                m_dm->cdsCategorias->SetRecNo(i.row() + 1);
            atualizarAcoes();
        });
    }
    atualizarAcoes();
}

// Must be called after anything that changes the rows or the current record. The field is read
// only when a record exists, and a subgroup can be created only under a group number above zero.
void TFormCategContaCon::atualizarAcoes()
{
    const TQueryDataSet &c = *m_dm->cdsCategorias;
    const bool linha = c.Active() && !c.IsEmpty();
    ButtonEditar->setEnabled(linha);
    ButtonExcluir->setEnabled(linha);
    ButtonNovoSubGrupo->setEnabled(linha && c.FieldByName(QStringLiteral("GRUPO")).AsInteger() > 0);
}

// Common path for the three ways of opening the edit form. grupoFixo and subGrupoFixo lock the
// matching number so that it cannot be changed. The result says whether the edit form reported
// success.
bool TFormCategContaCon::editar(bool novo, bool grupoFixo, bool subGrupoFixo)
{
    auto *form = new TFormCategContaMan(this);
    form->SetDataModule(m_dm);
    form->EditGrupo->setEnabled(!grupoFixo);
    form->EditSubGrupo->setEnabled(!subGrupoFixo);
    // A new group starts here; a new sub-group was inserted already (with its group).
    const bool ok = novo ? form->Novo(true) : form->Editar(m_dm->cdsCategorias, true);
    atualizarAcoes();
    return ok;
}

// The user types the group number while the subgroup is locked.
void TFormCategContaCon::NovoGrupo()
{
    editar(true, false, true);
}

// The data module inserts the record first, so the form is opened for editing and not for a new
// record. Here the group is locked and the subgroup number is free.
void TFormCategContaCon::NovoSubGrupo()
{
    m_dm->NovoSubGrupo();
    editar(false, true, false);
}

void TFormCategContaCon::EditarAtual()
{
    if (m_dm->cdsCategorias->IsEmpty())
        return;
    editar(false, false, false);
}

// Deletes after confirmation and saves at once. With subgroup 0 the current row is a group and the
// data module handles the deletion; otherwise only the current row is deleted.
void TFormCategContaCon::Excluir()
{
    TQueryDataSet &c = *m_dm->cdsCategorias;
    if (c.IsEmpty() || !Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    try {
        if (c.FieldByName(QStringLiteral("SUBGRUPO")).AsInteger() == 0)
            m_dm->ExcluirSubGrupos();
        else
            c.Delete();
        // A count above zero means that the server refused something, so the pending deletions are
        // undone and the rows return to the grid.
        if (m_dm->ApplyUpdates(0) > 0)
            c.CancelUpdates();
    } catch (...) {
        // Undoes the deletions and refreshes the buttons before passing the same exception on,
        // since the refresh at the end of the method is not reached in this case.
        c.CancelUpdates();
        atualizarAcoes();
        throw;
    }
    atualizarAcoes();
}

// ---- cost centres -------------------------------------------------------------------------------

TFormCentroCustoMan::TFormCentroCustoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCentroCustoMan"));
    setWindowTitle(QStringLiteral("Centro de Custo"));
    EditDescricao = finEdit(cxTabSheetDetalhes, "EditDescricao");
    auto *contabilidade = new QGroupBox(QStringLiteral("Contabilidade"), cxTabSheetDetalhes);
    auto *lc = new QFormLayout(contabilidade);
    EditCodigoIntegracao = finEdit(contabilidade, "EditCodigoIntegracao", 120);
    lc->addRow(QStringLiteral("Código de Integração:"), EditCodigoIntegracao);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(contabilidade);
    resize(420, 220);
}

// The base class goes first here too, as the bindings depend on its DataSource; the integration
// code is kept in CONTABIL_CODIGO_INTEGRACAO.
void TFormCentroCustoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TEditBinding(EditCodigoIntegracao, DataSource, QStringLiteral("CONTABIL_CODIGO_INTEGRACAO"));
}
