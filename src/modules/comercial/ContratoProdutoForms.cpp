/*
 * Builds and runs two screens over the product rows of a contract: the entry of one row, and a
 * dialog that puts one percentage of discount on the whole contract. The row form binds its
 * widgets to the contract's product dataset and chains its own change handlers onto the price list
 * and product fields; a change of either looks the price up and writes it to the row, and the
 * dataset's signals then refresh the computed labels. Those handlers capture the form, so they
 * must be taken off the dataset before it dies. The dialog keeps percentage and final value in
 * step while the user types, and applies only the percentage.
 */
#include "ContratoProdutoForms.h"

#include "ClienteModulos.h"
#include "ContratoData.h"
#include "ContratoProdutoDesconto.h"
#include "ContratoRegras.h"
#include "DmClientes.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

namespace {

// The range is what stops negative quantities from being typed; the spin box also clamps to 500000
// whatever is set on it.
QSpinBox *produtoQuantidade(QWidget *parent, const char *nome)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(nome));
    spin->setRange(0, 500000);
    return spin;
}

QDoubleSpinBox *produtoDinheiro(QWidget *parent, const char *nome)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(nome));
    spin->setRange(0, 1e12);
    spin->setDecimals(2);
    spin->setMinimumWidth(140);
    return spin;
}

// A null field shows as 0,00, so the label is never blank.
QString produtoMoeda(const TField &f)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(f.IsNull() ? 0.0 : f.AsCurrency().toDouble(), 'f', 2);
}

// A number typed with a comma or a point; nothing when empty or not a number.
std::optional<double> produtoNumero(const QString &texto)
{
    // The percent sign is dropped because valorFinalAlterado writes one into the same field that
    // is later read back here, so "12,50%" must parse as 12.5.
    QString t = texto.trimmed();
    t.remove(u'%');
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Brazilian reading goes first, so a point in a thousands position is a separator: "1.234,56"
    // gives 1234.56 and "1.234" gives 1234. A text it rejects, such as "12.5" with its misplaced
    // separator, is tried again below with the point as decimal mark and gives 12.5.
    const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
    if (ok)
        return v;
    const double c = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(c) : std::nullopt;
}

QString produtoTexto(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

// The caption "Semana:" answers a click.
class TProdutoRotuloClicavel : public QObject
{
public:
    // The label becomes the parent, so the filter is deleted with it and callers need not keep a
    // pointer.
    TProdutoRotuloClicavel(QLabel *rotulo, std::function<void()> clique) : QObject(rotulo), m_clique(std::move(clique))
    {
        rotulo->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Acts on the release of whichever mouse button, without checking where the pointer is.
        if (e->type() == QEvent::MouseButtonRelease)
            m_clique();
        // The event is not consumed, so the label still handles it as usual.
        return false;
    }

private:
    std::function<void()> m_clique;
};

} // namespace

// ---- product row ----

TFormContratoProdutoMan::TFormContratoProdutoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContratoProdutoMan"));
    setWindowTitle(QStringLiteral("Produtos"));
    MostrarExcluirRestaurar = false;
    // Only widgets are made here; fields, bindings and handlers wait for SetDataModule, since no
    // dataset is known yet.
    QWidget *d = cxTabSheetDetalhes;
    FrameTabela = new TFrameLookupV2(d);
    FrameTabela->setObjectName(QStringLiteral("FrameTabela"));
    ComboProduto = new QComboBox(d);
    ComboProduto->setObjectName(QStringLiteral("ComboProduto"));
    ComboProduto->setMinimumWidth(260);
    LabelPrecoTabela = new QLabel(d);
    LabelPrecoTabela->setObjectName(QStringLiteral("LabelPrecoTabela"));
    EditPrecoUnitario = produtoDinheiro(d, "EditPrecoUnitario");
    EditQuantidadeVendida = produtoQuantidade(d, "EditQuantidadeVendida");
    EditQuantidadeBonificada = produtoQuantidade(d, "EditQuantidadeBonificada");
    EditQuantidadeCompensada = produtoQuantidade(d, "EditQuantidadeCompensada");
    EditPrecoTotal = produtoDinheiro(d, "EditPrecoTotal");
    // The week controls share one container so that FormShow can hide them as a single layout row,
    // reaching it through the parent of EditSemanaInicio. Moving that spin box elsewhere would
    // hide the wrong widget.
    auto *semanas = new QWidget(d);
    semanas->setObjectName(QStringLiteral("GrupoSemanas"));
    auto *linhaSemanas = new QHBoxLayout(semanas);
    linhaSemanas->setContentsMargins(0, 0, 0, 0);
    LabelSemana = new QLabel(QStringLiteral("Semana:"), semanas);
    LabelSemana->setObjectName(QStringLiteral("LabelSemana"));
    EditSemanaInicio = produtoQuantidade(semanas, "EditSemanaInicio");
    LabelAte = new QLabel(QStringLiteral("até"), semanas);
    EditSemanaFim = produtoQuantidade(semanas, "EditSemanaFim");
    CheckPremiere = new QCheckBox(QStringLiteral("Première"), semanas);
    CheckPremiere->setObjectName(QStringLiteral("CheckPremiere"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelSemana, EditSemanaInicio, LabelAte, EditSemanaFim, CheckPremiere})
        linhaSemanas->addWidget(w);
    linhaSemanas->addStretch();
    // The form starts with a single week; AlternarSemanas reads the hidden state set here to
    // decide which way to switch.
    LabelAte->hide();
    EditSemanaFim->hide();
    LabelTotalVendido = new QLabel(d);
    LabelTotalVendido->setObjectName(QStringLiteral("LabelTotalVendido"));
    LabelTotalBonificado = new QLabel(d);
    LabelTotalBonificado->setObjectName(QStringLiteral("LabelTotalBonificado"));
    LabelDesconto = new QLabel(d);
    LabelDesconto->setObjectName(QStringLiteral("LabelDesconto"));
    LayoutDetalhes->addRow(QStringLiteral("Lista de Preço:"), FrameTabela);
    LayoutDetalhes->addRow(QStringLiteral("Produto:"), ComboProduto);
    LayoutDetalhes->addRow(QStringLiteral("Preço Tabela:"), LabelPrecoTabela);
    LayoutDetalhes->addRow(QStringLiteral("Preço Unitário:"), EditPrecoUnitario);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade Vendida:"), EditQuantidadeVendida);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade Bonificada:"), EditQuantidadeBonificada);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade Compensada:"), EditQuantidadeCompensada);
    LayoutDetalhes->addRow(QStringLiteral("Preço Total:"), EditPrecoTotal);
    LayoutDetalhes->addRow(semanas);
    LayoutDetalhes->addRow(QStringLiteral("Total Vendido:"), LabelTotalVendido);
    LayoutDetalhes->addRow(QStringLiteral("Total Bonificado:"), LabelTotalBonificado);
    LayoutDetalhes->addRow(QStringLiteral("Desconto:"), LabelDesconto);
    // The doubled ampersand prints one "&", while the single one makes C the keyboard shortcut.
    ButtonOkCopia = new QPushButton(QStringLiteral("OK && &Cópia"), this);
    ButtonOkCopia->setObjectName(QStringLiteral("ButtonOkCopia"));
    LayoutRodape->insertWidget(0, ButtonOkCopia);
    connect(ButtonOkCopia, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { OkECopia(); }); });
    new TProdutoRotuloClicavel(LabelSemana, [this] { AlternarSemanas(); });
    resize(480, 520);
}

TFormContratoProdutoMan::~TFormContratoProdutoMan()
{
    // The dataset belongs to the data module and can outlive this form; handlers left on it would
    // call into a destroyed object.
    restaurarHandlers();
}

// Puts back the handlers that were on the two fields before this form chained its own. A null
// m_contratoDosHandlers means none are installed, which makes a repeated call harmless.
void TFormContratoProdutoMan::restaurarHandlers()
{
    if (!m_contratoDosHandlers)
        return;
    TQueryDataSet &p = *m_contratoDosHandlers->cdsContratosProdutos;
    p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).OnChange = m_anteriorTabela;
    p.FieldByName(QStringLiteral("PRODUTO_ID")).OnChange = m_anteriorProduto;
    m_contratoDosHandlers = nullptr;
}

void TFormContratoProdutoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // With a data module of another type m_contrato becomes null, and the other methods return
    // early on that.
    m_contrato = qobject_cast<TContratoDM *>(value);
    if (!m_contrato)
        return;
    TQueryDataSet &p = *m_contrato->cdsContratosProdutos;
    // The form edits the product row, not the contract record, so the dataset is set to the
    // products one.
    SetDataSet(&p);
    // Created once and kept for later calls; as a child of the form it is deleted with it.
    if (!FTabelaPrecoItem) {
        FTabelaPrecoItem = new TDmTabelaPrecoItem(this);
        FTabelaPrecoItem->OpenLookups();
    }
    if (TModule *m = GetModuleManager().FindModule(ClienteModuloIDs::TabelasPreco)) {
        FrameTabela->SetEntityModuleClass(*m->metaObject());
        FrameTabela->SetDataBinding(&p.FieldByName(QStringLiteral("TABELA_PRECO_ID")));
        // The list edited through the frame ("..." > "Editar") may have new items.
        FrameTabela->OnAfterEdit = [this](TFrameLookupV2 *) { ExecutarNaTela([this] { TabelaEscolhida(); }); };
    } else {
        // Without the price list module there is nothing to look up or bind, so the list cannot be
        // changed here.
        FrameTabela->setEnabled(false);
    }
    // FormShow and TabelaEscolhida find this binding again by searching the children of
    // ComboProduto.
    new TLookupComboBinding(ComboProduto, DataSource, QStringLiteral("PRODUTO_ID"), FTabelaPrecoItem->cds,
                            QStringLiteral("PRODUTO_ID"), QStringLiteral("PRODUTO"));
    new TCurrencyBinding(EditPrecoUnitario, DataSource, QStringLiteral("PRECO_UNITARIO"));
    new TCurrencyBinding(EditPrecoTotal, DataSource, QStringLiteral("PRECO_TOTAL"));
    new TSpinBinding(EditQuantidadeVendida, DataSource, QStringLiteral("QUANTIDADE_VENDIDA"));
    new TSpinBinding(EditQuantidadeBonificada, DataSource, QStringLiteral("QUANTIDADE_BONIFICADA"));
    new TSpinBinding(EditQuantidadeCompensada, DataSource, QStringLiteral("QUANTIDADE_COMPENSADA"));
    new TSpinBinding(EditSemanaInicio, DataSource, QStringLiteral("SEMANA_INICIO"));
    new TSpinBinding(EditSemanaFim, DataSource, QStringLiteral("SEMANA_FIM"));
    new TCheckBinding(CheckPremiere, DataSource, QStringLiteral("PREMIERE"));
    // Must come before the handlers are saved below. On a second call for the same contract the
    // fields still hold this form's lambdas; saving those as the previous ones would run the
    // form's reaction twice and leave them on the dataset after the destructor.
    restaurarHandlers();
    m_contratoDosHandlers = m_contrato;
    m_anteriorTabela = p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).OnChange;
    m_anteriorProduto = p.FieldByName(QStringLiteral("PRODUTO_ID")).OnChange;
    // The earlier handler runs first, so whatever it does to the row is done before the price is
    // looked up. It is captured by copy, which keeps the chain independent of later changes to the
    // member.
    p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).OnChange = [this, anterior = m_anteriorTabela](TField &f) {
        if (anterior)
            anterior(f);
        TabelaEscolhida();
    };
    p.FieldByName(QStringLiteral("PRODUTO_ID")).OnChange = [this, anterior = m_anteriorProduto](TField &f) {
        if (anterior)
            anterior(f);
        ProdutoEscolhido();
    };
    // The labels show computed values and have no binding, so they are redrawn on a change in the
    // record and on a move to another one.
    connect(&p, &TDataSet::recordChanged, this, [this](TField *) { atualizarRotulos(); });
    connect(&p, &TDataSet::scrolled, this, [this] { atualizarRotulos(); });
}

void TFormContratoProdutoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!m_contrato)
        return;
    TQueryDataSet &p = *m_contrato->cdsContratosProdutos;
    const QString tabela = p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString();
    // Filter before reloading the combo, or it would be filled from the items of a list used
    // earlier.
    FTabelaPrecoItem->FiltrarItens(tabela);
    if (auto *b = ComboProduto->findChild<TLookupComboBinding *>())
        b->RecarregarLista();
    // The weeks and première belong to the consolidated sales per week.
    const bool semanas = p.FieldByName(QStringLiteral("SEMANA_INICIO")).Visible();
    // Hides the container, and with it both week fields and the première box.
    LayoutDetalhes->setRowVisible(EditSemanaInicio->parentWidget(), semanas);
    if (semanas)
        LabelSemana->setCursor(Qt::PointingHandCursor);
    atualizarRotulos();
}

void TFormContratoProdutoMan::AlternarSemanas()
{
    // isHidden tells whether the widget itself was hidden; isVisible would also be false while a
    // parent is not shown. Only the display switches: a SEMANA_FIM already entered stays in the
    // row when its field is hidden.
    const bool mostrar = EditSemanaFim->isHidden();
    LabelAte->setVisible(mostrar);
    EditSemanaFim->setVisible(mostrar);
    LabelSemana->setText(mostrar ? QStringLiteral("Semanas:") : QStringLiteral("Semana:"));
}

// Finds added products by comparing the list's items before and after a reload. With A and B
// loaded before and A, B and C after, only C is left and it becomes the row's product. Merely
// switching to a list whose items were already loaded leaves nothing new, and the current product
// is just priced again.
void TFormContratoProdutoMan::TabelaEscolhida()
{
    if (!m_contrato || !FTabelaPrecoItem)
        return;
    TQueryDataSet &p = *m_contrato->cdsContratosProdutos;
    // The items are read anew: a list or a product made or changed through the list's frame
    // since the form opened is in them at once, and the one product so added is chosen.
    const QString tabela = p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString();
    TQueryDataSet &itens = *FTabelaPrecoItem->cds;
    // Tests the list on each row itself; both sides are trimmed so that padded keys still match.
    const auto produtosDaLista = [&] {
        QStringList ids;
        const TField &t = itens.FieldByName(QStringLiteral("TABELA_PRECO_ID"));
        const TField &produto = itens.FieldByName(QStringLiteral("PRODUTO_ID"));
        for (int r = 0; r < itens.RecordCount(); ++r)
            if (itens.ValueAt(r, t).toString().trimmed() == tabela.trimmed())
                ids << itens.ValueAt(r, produto).toString().trimmed();
        return ids;
    };
    FTabelaPrecoItem->FiltrarItens(tabela);
    // Has to be taken before the dataset closes, and under the same filter as the second reading,
    // or old items would look new.
    const QStringList antes = produtosDaLista();
    itens.Close();
    itens.Open();
    FTabelaPrecoItem->FiltrarItens(tabela);
    QStringList novos = produtosDaLista();
    for (const QString &id : antes)
        novos.removeAll(id);
    if (auto *b = ComboProduto->findChild<TLookupComboBinding *>())
        b->RecarregarLista();
    // Two or more new products leave the choice to the user. The row must be in edit or insert
    // state to be written, and a product already chosen is skipped because setting it again would
    // change nothing.
    if (novos.size() == 1 && (p.State() == TDataSetState::dsEdit || p.State() == TDataSetState::dsInsert)
        && p.FieldByName(QStringLiteral("PRODUTO_ID")).AsString().trimmed() != novos.front()) {
        // Its change handler reads the price.
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(novos.front());
        return;
    }
    // The product field did not change, so its handler has not run, yet the price may differ in
    // the new or edited list.
    ProdutoEscolhido();
}

void TFormContratoProdutoMan::ProdutoEscolhido()
{
    if (!m_contrato || !FTabelaPrecoItem)
        return;
    TQueryDataSet &p = *m_contrato->cdsContratosProdutos;
    // A row that is only being browsed keeps its stored prices.
    if (p.State() != TDataSetState::dsEdit && p.State() != TDataSetState::dsInsert)
        return;
    // The chosen product's item in the chosen list; another list's product counts as none.
    TCurrency preco;
    // With no product, or no item for it in the chosen list, preco keeps its default value and is
    // still written below, so the price of the former product does not linger.
    const QString produto = p.FieldByName(QStringLiteral("PRODUTO_ID")).AsString().trimmed();
    TQueryDataSet &itens = *FTabelaPrecoItem->cds;
    if (!produto.isEmpty())
        for (int r = 0; r < itens.RecordCount(); ++r)
            if (itens.ValueAt(r, itens.FieldByName(QStringLiteral("PRODUTO_ID"))).toString().trimmed() == produto
                && itens.ValueAt(r, itens.FieldByName(QStringLiteral("TABELA_PRECO_ID"))).toString().trimmed()
                       == p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString().trimmed()) {
                preco = itens.ValueAt(r, itens.FieldByName(QStringLiteral("PRECO"))).toCurrency();
                break;
            }
    // The list price first: the price coupling then keeps the unit price and the total right.
    p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(preco);
    // This replaces a unit price typed by hand, also when only the list was changed or edited.
    p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(preco);
}

void TFormContratoProdutoMan::atualizarRotulos()
{
    // Signals can arrive while the dataset is closed, when there is no row to read.
    if (!m_contrato || !m_contrato->cdsContratosProdutos->Active())
        return;
    TQueryDataSet &p = *m_contrato->cdsContratosProdutos;
    LabelPrecoTabela->setText(produtoMoeda(p.FieldByName(QStringLiteral("PRECO_TABELA"))));
    const TCurrency tabela = p.FieldByName(QStringLiteral("PRECO_TABELA")).AsCurrency();
    const qint64 vendida = p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).AsInteger();
    const qint64 bonificada = p.FieldByName(QStringLiteral("QUANTIDADE_BONIFICADA")).AsInteger();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Both totals use the list price, not the unit price: 30 sold at a list price of 12,50 show
    // 375,00 even if the unit price is 10,00.
    LabelTotalVendido->setText(br.toString((tabela * vendida).toDouble(), 'f', 2));
    LabelTotalBonificado->setText(br.toString((tabela * bonificada).toDouble(), 'f', 2));
    const std::optional<TCurrency> desconto =
        ContratoRegras::DescontoProduto(p.FieldByName(QStringLiteral("PRECO_UNITARIO")).AsCurrency(), tabela);
    // When the rule yields no discount, 0,00% is shown.
    LabelDesconto->setText(br.toString(desconto ? desconto->toDouble() : 0.0, 'f', 2) + u'%');
}

void TFormContratoProdutoMan::OkECopia()
{
    if (!m_contrato)
        return;
    // Saving comes first: if it throws, no copy is made and the row stays as the user left it.
    Gravar();
    m_contrato->DuplicarProduto();
    atualizarRotulos();
    ComboProduto->setFocus();
}

// ---- discount ----

TFormContratoProdutoDescontoDialog::TFormContratoProdutoDescontoDialog(TContratoDM &contrato, QWidget *owner)
    : TFormBaseDialog(owner), m_contrato(contrato)
{
    setObjectName(QStringLiteral("TFormContratoProdutoDescontoDialog"));
    setWindowTitle(QStringLiteral("Aplicar Desconto"));
    EditDesconto = new QLineEdit(TabDetalhes);
    EditDesconto->setObjectName(QStringLiteral("EditDesconto"));
    EditDesconto->setPlaceholderText(QStringLiteral("0,00%"));
    EditValorFinal = new QLineEdit(TabDetalhes);
    EditValorFinal->setObjectName(QStringLiteral("EditValorFinal"));
    LayoutDetalhes->addRow(QStringLiteral("Desconto:"), EditDesconto);
    LayoutDetalhes->addRow(QStringLiteral("Valor Final:"), EditValorFinal);
    // Starts from the contract's current value, while the percentage is left empty and must be
    // filled, directly or through the final value.
    EditValorFinal->setText(
        produtoTexto(contrato.cdsContratos->FieldByName(QStringLiteral("VALOR")).AsCurrency().toDouble()));
    // textEdited fires for typing but not for setText, so each field can write the other without
    // starting a loop; m_escrevendo guards the same thing.
    connect(EditDesconto, &QLineEdit::textEdited, this, [this] { descontoAlterado(); });
    connect(EditValorFinal, &QLineEdit::textEdited, this, [this] { valorFinalAlterado(); });
}

void TFormContratoProdutoDescontoDialog::descontoAlterado()
{
    if (m_escrevendo)
        return;
    m_escrevendo = true;
    // The base is the list value rather than the current value, in line with AplicarDesconto,
    // which also starts from list prices. A discount given earlier is therefore not compounded.
    const TCurrency tabela = m_contrato.cdsContratos->FieldByName(QStringLiteral("VALOR_TABELA")).AsCurrency();
    EditValorFinal->setText(
        produtoTexto(ContratoRegras::ValorFinalDoDesconto(tabela, produtoNumero(EditDesconto->text())).toDouble()));
    m_escrevendo = false;
}

void TFormContratoProdutoDescontoDialog::valorFinalAlterado()
{
    if (m_escrevendo)
        return;
    m_escrevendo = true;
    const TCurrency tabela = m_contrato.cdsContratos->FieldByName(QStringLiteral("VALOR_TABELA")).AsCurrency();
    const std::optional<double> final = produtoNumero(EditValorFinal->text());
    // Confirmar reads the percentage back from this text, so its two decimals are the precision
    // applied: 33,333 is used as 33,33.
    EditDesconto->setText(produtoTexto(ContratoRegras::DescontoDoValorFinal(
                              tabela, final ? std::optional<TCurrency>(TCurrency::fromDouble(*final)) : std::nullopt))
                          + u'%');
    m_escrevendo = false;
}

void TFormContratoProdutoDescontoDialog::Confirmar()
{
    // Only the percentage is read; a typed final value counts through the percentage it produced.
    // The check throws before a product row is touched.
    const std::optional<double> desconto = produtoNumero(EditDesconto->text());
    if (!desconto)
        throw EValidationError(QStringLiteral("Informe o percentual do desconto."), EditDesconto);
    TContratoProdutoDesconto(m_contrato).AplicarDesconto(*desconto);
}

// Returns a reference to the one stored function, so a caller can assign another in place of the
// message box, for instance in a test.
std::function<void(const QString &)> &TFormContratoProdutoDescontoDialog::Informar()
{
    static std::function<void(const QString &)> informar = [](const QString &texto) { MostrarInformacao(texto); };
    return informar;
}

bool TFormContratoProdutoDescontoDialog::Abrir(TContratoDM &AContrato, QWidget *owner)
{
    TFormContratoProdutoDescontoDialog dialogo(AContrato, owner);
    // Any result but mrOk ends here without a message, and the caller learns from false that the
    // discount was not confirmed.
    if (dialogo.exec() != mrOk)
        return false;
    Informar()(QStringLiteral("Desconto aplicado com sucesso!"));
    return true;
}
