// The products' and price lists' screens of ClienteForms.h: a product with its items, an
// item, a price list with its prices, a price, and their consults.

#include "ClienteForms.h"
#include "ClienteFormsApoio.h"
#include "ClienteReportData.h"
#include "DmItemPrograma.h"

#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/LancMan.h"
#include "ComercialEdicao.h"

#include "ClienteModulos.h"
#include "ComercialModulos.h"
#include "DmCadastrosCliente.h"
#include "DmClientes.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "EtiquetaReport.h"
#include "PessoaFrame.h"

#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "data/DataSetModel.h"
#include "ui/CursorEspera.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/Pergunta.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ClienteFormsApoio;

// ---- products ----

TFormProdutoMan::TFormProdutoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormProdutoMan"));
    setWindowTitle(QStringLiteral("Produto"));
    QWidget *d = cxTabSheetDetalhes;
    EditNome = ComercialLineEdit(d, "EditNome");
    MemoDescricao = new QPlainTextEdit(d);
    MemoDescricao->setObjectName(QStringLiteral("MemoDescricao"));
    MemoDescricao->setMaximumHeight(70);
    ComboFaturadoPor = new QComboBox(d);
    ComboFaturadoPor->setObjectName(QStringLiteral("ComboFaturadoPor"));
    CheckAtivo = new QCheckBox(QStringLiteral("Ativo"), d);
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    LabelTotalSegundos = new QLabel(d);
    LabelTotalSegundos->setObjectName(QStringLiteral("LabelTotalSegundos"));
    LabelTotalSegundos->setToolTip(QStringLiteral("Soma dos tempos de todos os itens do produto. Em segundos."));
    // The three action members are set by this call, so it must come before the connects that use
    // them.
    auto *barra = clienteBarra(d, ActionNovoItem, ActionEditarItem, ActionExcluirItem, QStringLiteral("&Novo"));
    barra->setWindowTitle(QStringLiteral("Items"));
    GridItens = clienteGrid(d, "GridItens");
    LayoutDetalhes->addRow(QStringLiteral("No&me:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("&Descrição:"), MemoDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Faturado por:"), ComboFaturadoPor);
    LayoutDetalhes->addRow(CheckAtivo);
    LayoutDetalhes->addRow(QStringLiteral("Total Segundos:"), LabelTotalSegundos);
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(GridItens);
    connect(ActionNovoItem, &QAction::triggered, this, &TFormProdutoMan::NovoItem);
    connect(ActionEditarItem, &QAction::triggered, this, &TFormProdutoMan::EditarItem);
    connect(ActionExcluirItem, &QAction::triggered, this, &TFormProdutoMan::ExcluirItem);
    // A double click calls EditarItem directly and does not look at whether the action is enabled,
    // so EditarItem tests for a row itself.
    connect(GridItens, &QTableView::doubleClicked, this, &TFormProdutoMan::EditarItem);
    resize(560, 520);
}

// Gives null while the form has no data module or one of another type, which is why each caller
// tests the result. Nothing is cached, so a replaced module is picked up by the next call.
TProdutoDM *TFormProdutoMan::dm() const
{
    return qobject_cast<TProdutoDM *>(DataModule());
}

void TFormProdutoMan::SetDataModule(TCustomDM *value)
{
    // The base takes the module first: dm() and the bindings below read what it has set up.
    TFormBaseEditDx::SetDataModule(value);
    TProdutoDM *produto = dm();
    if (!produto)
        return;
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TMemoBinding(MemoDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    // The companies come from the shared company module, not from the product, so this combo needs
    // nothing loaded by TProdutoDM.
    TDmEmpresa &empresas = GetDmEmpresa();
    new TLookupComboBinding(ComboFaturadoPor, DataSource, QStringLiteral("FATURADO_POR"), empresas.cdsEmpresas,
                            QStringLiteral("CODIGO"), QStringLiteral("NOME"));
    // The grid is the parent of the model and deletes it with itself. The field list sets both the
    // columns and their order.
    m_modeloItens = new TDataSetModel(produto->cdsProdutosItem, GridItens);
    m_modeloItens->setFields(produto->cdsProdutosItem->FieldList(QStringLiteral("QUANTIDADE;FORMATO;PROGRAMA")));
    GridItens->setModel(m_modeloItens);
    // setModel gives the grid a new selection model, so this connect has to come after it; made
    // earlier, it would listen to the wrong object or to none.
    connect(GridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        // Grid rows count from 0 and records from 1, so row 0 is record 1. Editing and deleting
        // work on the current record of the data set, and without this step they could hit a row
        // other than the one selected. An invalid index leaves the record alone but still updates
        // the buttons.
        if (i.isValid() && dm())
            dm()->cdsProdutosItem->SetRecNo(i.row() + 1);
        atualizar();
    });
    // Any change in the product record updates the total of seconds and the buttons, since the
    // label has no binding of its own.
    connect(produto->cdsProdutos, &TDataSet::recordChanged, this, [this] { atualizar(); });
}

void TFormProdutoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TProdutoDM *produto = dm();
    // A product still being inserted has no stored items to read; for it NovoItem loads the item
    // set later, once the product is saved.
    if (produto && produto->cdsProdutos->State() != TDataSetState::dsInsert)
        ExecutarNaTela([produto] { produto->CarregarItens(); });
    atualizar();
}

// Sets the three actions and the total from the current state, so it has to run after whatever
// adds, removes or selects an item. In read-only mode with a row selected, editing stays enabled
// so that the item can be opened, while creating and deleting are off.
void TFormProdutoMan::atualizar()
{
    TProdutoDM *produto = dm();
    const bool linha = produto && clienteTemLinha(produto->cdsProdutosItem);
    ActionNovoItem->setEnabled(!SomenteLeitura());
    ActionEditarItem->setEnabled(linha);
    ActionExcluirItem->setEnabled(linha && !SomenteLeitura());
    // The field is read only from an open data set; with a closed one the label keeps its last
    // text.
    if (produto && produto->cdsProdutos->Active())
        LabelTotalSegundos->setText(produto->cdsProdutos->FieldByName(QStringLiteral("TEMPO")).DisplayText());
}

// Works in a fixed order: save the product, open its items, edit the new one, apply, refresh the
// buttons. The product goes first because an item belongs to a stored product, and if that save
// does not succeed nothing is done to the items.
void TFormProdutoMan::NovoItem()
{
    TProdutoDM *produto = dm();
    if (!produto || !clienteSalvarMestre(*this, *produto, *produto->cdsProdutos))
        return;
    // FormShow leaves the items unread for a product opened in insert, so its first item finds the
    // set closed.
    if (!produto->cdsProdutosItem->Active())
        produto->CarregarItens();
    clienteEditarDetalhe<TFormProdutoItem>(this, produto, *produto->cdsProdutosItem, true);
    ExecutarNaTela([produto] { produto->ApplyUpdates(0); });
    clienteEmEdicao(*produto->cdsProdutos);
    atualizar();
}

void TFormProdutoMan::EditarItem()
{
    TProdutoDM *produto = dm();
    if (!produto || !clienteTemLinha(produto->cdsProdutosItem))
        return;
    // The last argument tells the two uses apart: true for a new item, false for the current one,
    // which the grid's selection has already set.
    clienteEditarDetalhe<TFormProdutoItem>(this, produto, *produto->cdsProdutosItem, false);
    atualizar();
}

void TFormProdutoMan::ExcluirItem()
{
    TProdutoDM *produto = dm();
    // The tests run from left to right, so the question is asked only when there is a row to
    // delete.
    if (!produto || !clienteTemLinha(produto->cdsProdutosItem) || !ClientesPerguntaExclusao()(this))
        return;
    // Deletion and apply share one step: if Delete throws, ApplyUpdates is not reached.
    ExecutarNaTela([&] {
        produto->cdsProdutosItem->Delete();
        produto->ApplyUpdates(0);
    });
    // The deleted item may have been the last, and then editing and deleting must be turned off.
    atualizar();
}

TFormProdutoItem::TFormProdutoItem(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormProdutoItem"));
    setWindowTitle(QStringLiteral("Itens de Produto"));
    MostrarExcluirRestaurar = false;
    EditQuantidade = new QSpinBox(cxTabSheetDetalhes);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    // A new QSpinBox stops at 99, so a stored quantity of 500 would be cut to 99; the range also
    // rules out 0 and negative quantities.
    EditQuantidade->setRange(1, 100000);
    FrameFormato = clienteFrameLookup(cxTabSheetDetalhes, "FrameFormato");
    FramePrograma = clienteFrameLookup(cxTabSheetDetalhes, "FramePrograma");
    LayoutDetalhes->addRow(QStringLiteral("Quantidade:"), EditQuantidade);
    LayoutDetalhes->addRow(QStringLiteral("Formato:"), FrameFormato);
    LayoutDetalhes->addRow(QStringLiteral("Programa:"), FramePrograma);
    resize(440, 220);
}

void TFormProdutoItem::SetDataModule(TCustomDM *value)
{
    // The form receives the whole product module, the same one the product form uses, and turns to
    // the item set inside it. Another kind of module leaves the fields unbound.
    TFormBaseEditDx::SetDataModule(value);
    auto *produto = qobject_cast<TProdutoDM *>(value);
    if (!produto)
        return;
    // The item set is chosen before the spin box is bound, because that binding works through
    // DataSource.
    SetDataSet(produto->cdsProdutosItem);
    new TSpinBinding(EditQuantidade, DataSource, QStringLiteral("QUANTIDADE"));
    TQueryDataSet &i = *produto->cdsProdutosItem;
    // The frames are tied to the key fields, FORMATO_ID and PROGRAMA_ID. The grid shows the name
    // fields instead, which is why the names are copied separately below.
    clienteLigarFrame(FrameFormato, ComercialModuloIDs::Formatos, &i.FieldByName(QStringLiteral("FORMATO_ID")));
    clienteLigarFrame(FramePrograma, ComercialModuloIDs::Programas, &i.FieldByName(QStringLiteral("PROGRAMA_ID")));
    // The names the grid shows follow the choices.
    const auto nome = [](TFrameLookupV2 *frame, TField &campo) {
        // Choosing a format named "X" changes FORMATO_ID through the frame and puts "X" into
        // FORMATO here; without the copy the grid row would keep the old name beside the new key.
        // The field is held by reference, so the item set must outlive the frame.
        QObject::connect(frame->Combo, &TLookupComboBox::valorAlterado, frame, [frame, &campo](const TVariant &) {
            TDataSet *ds = campo.DataSet();
            // The name is written only as part of an edit under way; a change of the combo at any
            // other time leaves the record alone.
            if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
                campo.SetAsString(frame->Combo->currentText());
        });
    };
    nome(FrameFormato, i.FieldByName(QStringLiteral("FORMATO")));
    nome(FramePrograma, i.FieldByName(QStringLiteral("PROGRAMA")));
}

TFormProdutoCon::TFormProdutoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormProdutoCon"));
    setWindowTitle(QStringLiteral("Produtos"));
    // The consult makes a module of its own, so it has a data set to search even if SetDataModule
    // is not called.
    m_dm = new TProdutoDM(this);
    // The consult is its own editor: creating and editing arrive at the Novo and Editar below.
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsProdutos);
}

void TFormProdutoCon::SetDataModule(TCustomDM *value)
{
    // A module of another type, or null, is not taken over: m_dm stays as it is, and the base
    // receives m_dm, not the argument. One that is accepted replaces the consult's own module for
    // later edits as well.
    if (auto *dm = qobject_cast<TProdutoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

// The data set passed in is not used; the form works on m_dm, whose product set the consult shows.
// The flag true asks for a new record, false in Editar for the current one.
bool TFormProdutoCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormProdutoMan>(this, m_dm, true);
}

bool TFormProdutoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormProdutoMan>(this, m_dm, false);
}

// ---- price lists ----

TFormTabelaPrecosMan::TFormTabelaPrecosMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormTabelaPrecosMan"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    EditNome = ComercialLineEdit(cxTabSheetDetalhes, "EditNome");
    CheckAtiva = new QCheckBox(QStringLiteral("Ativa"), cxTabSheetDetalhes);
    CheckAtiva->setObjectName(QStringLiteral("CheckAtiva"));
    // As in the product form, this call sets the actions that are connected further down.
    auto *barra =
        clienteBarra(cxTabSheetDetalhes, ActionNovoItem, ActionEditarItem, ActionExcluirItem, QStringLiteral("Novo"));
    barra->setWindowTitle(QStringLiteral("TabelaPrecos"));
    GridItens = clienteGrid(cxTabSheetDetalhes, "GridItens");
    LayoutDetalhes->addRow(QStringLiteral("&Nome:"), EditNome);
    LayoutDetalhes->addRow(CheckAtiva);
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(GridItens);
    connect(ActionNovoItem, &QAction::triggered, this, &TFormTabelaPrecosMan::NovoItem);
    connect(ActionEditarItem, &QAction::triggered, this, &TFormTabelaPrecosMan::EditarItem);
    connect(ActionExcluirItem, &QAction::triggered, this, &TFormTabelaPrecosMan::ExcluirItem);
    connect(GridItens, &QTableView::doubleClicked, this, &TFormTabelaPrecosMan::EditarItem);
    resize(520, 460);
}

// Null without a price list module, as in TFormProdutoMan; the slots rely on that to do nothing.
TTabelaPrecoDM *TFormTabelaPrecosMan::dm() const
{
    return qobject_cast<TTabelaPrecoDM *>(DataModule());
}

void TFormTabelaPrecosMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TTabelaPrecoDM *tabela = dm();
    if (!tabela)
        return;
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TCheckBinding(CheckAtiva, DataSource, QStringLiteral("ATIVA"));
    // The prices live in a module of their own behind Itens(), while the items of a product are a
    // set inside the product module. Loading, editing and applying below therefore go through
    // Itens().
    TQueryDataSet &itens = *tabela->Itens()->cds;
    m_modeloItens = new TDataSetModel(&itens, GridItens);
    m_modeloItens->setFields(itens.FieldList(QStringLiteral("PRODUTO;PRECO")));
    GridItens->setModel(m_modeloItens);
    // Connected after setModel, which replaces the selection model.
    connect(GridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        // Row 2 of the grid is record 3: the data set counts from 1. This keeps the price to be
        // edited or deleted the same as the one selected.
        if (i.isValid() && dm())
            dm()->Itens()->cds->SetRecNo(i.row() + 1);
        atualizar();
    });
}

void TFormTabelaPrecosMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TTabelaPrecoDM *tabela = dm();
    // The prices are read only for a list that is already stored; one in insert gets its set
    // opened by NovoItem after the first save.
    if (tabela && tabela->cdsTabelaPreco->State() != TDataSetState::dsInsert)
        ExecutarNaTela([tabela] { tabela->cdsTabelaPreco->FetchDetail(*tabela->Itens()->cds); });
    atualizar();
}

// Runs when the form is shown, when the selection moves and after a price is added or deleted.
// Without a module or a row, editing and deleting are off; a read-only form can still open a price
// but neither add nor delete one.
void TFormTabelaPrecosMan::atualizar()
{
    const bool linha = dm() && clienteTemLinha(dm()->Itens()->cds);
    ActionNovoItem->setEnabled(!SomenteLeitura());
    ActionEditarItem->setEnabled(linha);
    ActionExcluirItem->setEnabled(linha && !SomenteLeitura());
}

void TFormTabelaPrecosMan::NovoItem()
{
    TTabelaPrecoDM *tabela = dm();
    // The list is saved before its first price, since a price belongs to a stored list; if the
    // save does not go through, the price form does not open.
    if (!tabela || !clienteSalvarMestre(*this, *tabela, *tabela->cdsTabelaPreco))
        return;
    TQueryDataSet &itens = *tabela->Itens()->cds;
    // This is the case of a list created in this form, whose prices FormShow did not fetch.
    if (!itens.Active())
        tabela->cdsTabelaPreco->FetchDetail(itens);
    // The price form gets the Itens() module, not the list's: its SetDataModule accepts only a
    // TDmTabelaPrecoItem and would leave its fields unbound with any other.
    clienteEditarDetalhe<TFormTabelaPrecoItemMan>(this, tabela->Itens(), itens, true);
    atualizar();
}

void TFormTabelaPrecosMan::EditarItem()
{
    TTabelaPrecoDM *tabela = dm();
    // The row test is repeated here because the double click arrives without going through the
    // action.
    if (tabela && clienteTemLinha(tabela->Itens()->cds))
        clienteEditarDetalhe<TFormTabelaPrecoItemMan>(this, tabela->Itens(), *tabela->Itens()->cds, false);
}

void TFormTabelaPrecosMan::ExcluirItem()
{
    TTabelaPrecoDM *tabela = dm();
    // No question is asked when no price is selected, as the row test comes before it.
    if (!tabela || !clienteTemLinha(tabela->Itens()->cds) || !ClientesPerguntaExclusao()(this))
        return;
    ExecutarNaTela([&] {
        // Deletes the current record, the one the selection moved to, and applies the price set
        // alone, leaving the list's own record out of it.
        tabela->Itens()->cds->Delete();
        tabela->Itens()->cds->ApplyUpdates(0);
    });
    atualizar();
}

TFormTabelaPrecoItemMan::TFormTabelaPrecoItemMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormTabelaPrecoItemMan"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    MostrarExcluirRestaurar = false;
    FrameProduto = clienteFrameLookup(cxTabSheetDetalhes, "FrameProduto");
    EditPreco = new QDoubleSpinBox(cxTabSheetDetalhes);
    EditPreco->setObjectName(QStringLiteral("EditPreco"));
    LayoutDetalhes->addRow(QStringLiteral("Produto:"), FrameProduto);
    LayoutDetalhes->addRow(QStringLiteral("Preço:"), EditPreco);
    resize(440, 200);
}

void TFormTabelaPrecoItemMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // The item module was already set in the base; the cast only decides whether there are price
    // fields to bind.
    auto *itens = qobject_cast<TDmTabelaPrecoItem *>(value);
    if (!itens)
        return;
    // The frame works on the key, PRODUTO_ID, while the grid of the list shows PRODUTO; the
    // connect below keeps the two in step.
    clienteLigarFrame(FrameProduto, ClienteModuloIDs::Produtos, &itens->cds->FieldByName(QStringLiteral("PRODUTO_ID")));
    new TCurrencyBinding(EditPreco, DataSource, QStringLiteral("PRECO"));
    TField &nome = itens->cds->FieldByName(QStringLiteral("PRODUTO"));
    // Copies the chosen product's name into the price record, so the grid shows it without reading
    // the prices again. It does so only while the record is in edit or insert. The field is
    // captured by reference and must live as long as this form.
    connect(FrameProduto->Combo, &TLookupComboBox::valorAlterado, this, [this, &nome](const TVariant &) {
        TDataSet *ds = nome.DataSet();
        if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
            nome.SetAsString(FrameProduto->Combo->currentText());
    });
}

TFormTabelaPrecosCon::TFormTabelaPrecosCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormTabelaPrecosCon"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    // As with the products, the consult starts with its own module and searches as soon as it is
    // shown.
    m_dm = new TTabelaPrecoDM(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsTabelaPreco);
}

void TFormTabelaPrecosCon::SetDataModule(TCustomDM *value)
{
    // Only a price list module replaces the current one, so m_dm is never null when Novo or Editar
    // uses it.
    if (auto *dm = qobject_cast<TTabelaPrecoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

// Edits through m_dm and ignores the argument; the result of the edit goes back to the caller
// unchanged.
bool TFormTabelaPrecosCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormTabelaPrecosMan>(this, m_dm, true);
}

bool TFormTabelaPrecosCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormTabelaPrecosMan>(this, m_dm, false);
}
