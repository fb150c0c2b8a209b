/*
 * Lists the finance entries by filter and starts the work done on them. The constructor builds
 * data module, filters, grid and actions; FiltroPadrao loads the lists and defaults,
 * AplicarFiltros turns the filters into conditions on cdsLanc, and AtualizarAcoesLancamento
 * follows the current row to enable the actions. Slips, bank files, invoices, receipts, checks,
 * letters and the contract form are reached through callbacks shared by the whole program, which
 * other units install with the static Set methods. The AbrirPor methods run a separate modal
 * consult for one day.
 */
#include "LancCon.h"

#include "CategContaData.h"
#include "ContaData.h"
#include "FinanceiroData.h"
#include "FormaDePagamentoData.h"
#include "LancMan.h"
#include "LiquidacaoParcial.h"
#include "TransferenciaEntreContas.h"

#include "core/Analytics.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/SeamRegistry.h"
#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The buddy makes the letter after "&" in the label move the focus to the filter; a label without
// "&" gets no such key.
QLabel *lancConRotulo(QWidget *parent, const QString &texto, QWidget *buddy)
{
    auto *l = new QLabel(texto, parent);
    l->setBuddy(buddy);
    return l;
}

QComboBox *lancConCombo(QWidget *parent, const char *nome, int largura = 150)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMinimumWidth(largura);
    return c;
}

// A fixed list with an empty first item: text and key of every row of the data set.
void lancConPreencher(QComboBox &combo, TDataSet &ds, const QString &chave, const QString &texto)
{
    // The chosen key is read before clear() drops it, so that a refill keeps the user's choice. If
    // the key is no longer in the list, findData gives -1 and the empty first item is taken. Keys
    // are stored trimmed, so a search for one must use trimmed text too.
    const QVariant atual = combo.currentData();
    combo.clear();
    combo.addItem(QString(), QString());
    for (int i = 0; i < ds.RecordCount(); ++i)
        combo.addItem(ds.ValueAt(i, ds.FieldByName(texto)).toString(),
                      ds.ValueAt(i, ds.FieldByName(chave)).toString().trimmed());
    const int indice = combo.findData(atual);
    combo.setCurrentIndex(indice < 0 ? 0 : indice);
}

// The callback lives in a function static, created on first use, so other static objects may reach
// it during start-up whatever the order in which units are initialised. There is one per program,
// not one per screen; the accessors below work the same way.
TFormLancamentosCon::TEmitirCobranca &lancConEmitirCobranca()
{
    static TFormLancamentosCon::TEmitirCobranca emitir;
    return emitir;
}

TFormLancamentosCon::TGerarRemessa &lancConGerarRemessa()
{
    static TFormLancamentosCon::TGerarRemessa gerar;
    return gerar;
}

TFormLancamentosCon::TAbrirContrato &lancConAbrirContrato()
{
    static TFormLancamentosCon::TAbrirContrato abrir;
    return abrir;
}

TFormLancamentosCon::TProcessarRetorno &lancConProcessarRetorno()
{
    static TFormLancamentosCon::TProcessarRetorno processar;
    return processar;
}

TFormLancamentosCon::TEmitirNF &lancConEmitirNF()
{
    static TFormLancamentosCon::TEmitirNF emitir;
    return emitir;
}

TFormLancamentosCon::TEmitirRecibo &lancConEmitirRecibo()
{
    static TFormLancamentosCon::TEmitirRecibo emitir;
    return emitir;
}

TFormLancamentosCon::TEmitirCheque &lancConEmitirCheque()
{
    static TFormLancamentosCon::TEmitirCheque emitir;
    return emitir;
}

TFormLancamentosCon::TEmitirCartaCobranca &lancConEmitirCarta()
{
    static TFormLancamentosCon::TEmitirCartaCobranca emitir;
    return emitir;
}

// A lambda is handed over instead of a bool, because at static initialisation the callback is
// normally not installed yet; asking through the lambda gives the state at the time of the
// question.
const TSeamDeclaration seamEmitirCarta(QStringLiteral("TFormLancamentosCon::SetEmitirCartaCobranca"),
                                       [] { return bool(lancConEmitirCarta()); }, {7});

const TSeamDeclaration seamEmitirCheque(QStringLiteral("TFormLancamentosCon::SetEmitirCheque"),
                                        [] { return bool(lancConEmitirCheque()); }, {7});

const TSeamDeclaration seamEmitirRecibo(QStringLiteral("TFormLancamentosCon::SetEmitirRecibo"),
                                        [] { return bool(lancConEmitirRecibo()); }, {7});

const TSeamDeclaration seamEmitirNF(QStringLiteral("TFormLancamentosCon::SetEmitirNF"),
                                    [] { return bool(lancConEmitirNF()); }, {7});

TFormLancamentosCon::TAcaoNF &lancConConsultarNF()
{
    static TFormLancamentosCon::TAcaoNF consultar;
    return consultar;
}

TFormLancamentosCon::TAcaoNF &lancConEnviarNFPorEmail()
{
    static TFormLancamentosCon::TAcaoNF enviar;
    return enviar;
}

const TSeamDeclaration seamConsultarNF(QStringLiteral("TFormLancamentosCon::SetConsultarNF"),
                                       [] { return bool(lancConConsultarNF()); }, {7});
const TSeamDeclaration seamEnviarNFPorEmail(QStringLiteral("TFormLancamentosCon::SetEnviarNFPorEmail"),
                                            [] { return bool(lancConEnviarNFPorEmail()); }, {7});

// The slip issue is brought by the billing documents, the contract form by the commercial screens.
const TSeamDeclaration seamEmitirCobranca(QStringLiteral("TFormLancamentosCon::SetEmitirCobranca"),
                                          [] { return bool(lancConEmitirCobranca()); }, {7});
const TSeamDeclaration seamProcessarRetorno(QStringLiteral("TFormLancamentosCon::SetProcessarRetorno"),
                                            [] { return bool(lancConProcessarRetorno()); }, {7});
const TSeamDeclaration seamGerarRemessa(QStringLiteral("TFormLancamentosCon::SetGerarRemessa"),
                                        [] { return bool(lancConGerarRemessa()); }, {7});
const TSeamDeclaration seamAbrirContrato(QStringLiteral("TFormLancamentosCon::SetAbrirContrato"),
                                         [] { return bool(lancConAbrirContrato()); }, {7});

} // namespace

// Replaces the callback for every screen, open ones included. Passing an empty one takes the
// function away again: EmitirBoletoCarne then returns without doing anything, while its two
// actions stay visible.
void TFormLancamentosCon::SetEmitirCobranca(TEmitirCobranca emitir)
{
    lancConEmitirCobranca() = std::move(emitir);
}

void TFormLancamentosCon::SetProcessarRetorno(TProcessarRetorno processar)
{
    lancConProcessarRetorno() = std::move(processar);
}

void TFormLancamentosCon::SetGerarRemessa(TGerarRemessa gerar)
{
    lancConGerarRemessa() = std::move(gerar);
}

void TFormLancamentosCon::SetEmitirNF(TEmitirNF emitir)
{
    lancConEmitirNF() = std::move(emitir);
}

void TFormLancamentosCon::SetEmitirCheque(TEmitirCheque emitir)
{
    lancConEmitirCheque() = std::move(emitir);
}

void TFormLancamentosCon::SetEmitirCartaCobranca(TEmitirCartaCobranca emitir)
{
    lancConEmitirCarta() = std::move(emitir);
}

void TFormLancamentosCon::SetEmitirRecibo(TEmitirRecibo emitir)
{
    lancConEmitirRecibo() = std::move(emitir);
}

// Visibility of the action depends on this callback, but the setter notifies nobody: an open
// screen shows the change at its next AtualizarAcoesLancamento. It is therefore best installed
// before the first screen opens.
void TFormLancamentosCon::SetConsultarNF(TAcaoNF consultar)
{
    lancConConsultarNF() = std::move(consultar);
}

void TFormLancamentosCon::SetEnviarNFPorEmail(TAcaoNF enviar)
{
    lancConEnviarNFPorEmail() = std::move(enviar);
}

void TFormLancamentosCon::SetAbrirContrato(TAbrirContrato abrir)
{
    lancConAbrirContrato() = std::move(abrir);
}

// Each item carries its TField pointer as a void pointer, without ownership, so the combo must not
// be read after the data set is gone. The text is the field's display label, and other methods
// find an item by that label; two fields with the same label could not be told apart.
void PreencherComboCampos(QComboBox &combo, const QList<TField *> &campos)
{
    ORBENTA_ASSERT_MSG(!campos.isEmpty(), QStringLiteral("PreencherComboCampos sem campos"));
    combo.clear();
    for (TField *f : campos)
        combo.addItem(f->DisplayLabel(), QVariant::fromValue(static_cast<void *>(f)));
    combo.setEditable(false);
    combo.setCurrentIndex(0);
}

TField *CampoSelecionado(const QComboBox &combo)
{
    ORBENTA_ASSERT_MSG(combo.count() > 0, QStringLiteral("CampoSelecionado sem itens"));
    // With no current item the index is -1, and the first field is used instead.
    return static_cast<TField *>(combo.itemData(std::max(0, combo.currentIndex())).value<void *>());
}

TFormLancamentosCon::TFormLancamentosCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    // The right is asked for before this constructor creates its data module or controls.
    FinanceiroExigirDireito(FinanceiroDireitos::Lancamentos);
    setObjectName(QStringLiteral("TFormLancamentosCon"));
    setWindowTitle(QStringLiteral("Lançamentos"));
    // The form is its own editor: new and edit requests come to Novo and Editar below, which open
    // TFormLancMan.
    Editor = this;
    ManFormClass = &TFormLancMan::staticMetaObject;
    m_dm = new TDmFinanceiro(this);
    TQueryDataSet &l = *m_dm->cdsLanc;
    // Entries are deleted by their flag (right 18), never removed; "Excluído" lists them.
    l.SetExcluidoField(&l.FieldByName(QStringLiteral("EXCLUIDO")));
    l.PermissaoExclusaoID = QString::number(FinanceiroDireitos::ExcluirLancamentos);
    for (const char *campo : {"EMISSAO", "MOVIMENTO", "VALORFINAL", "CHEQUE_NUMERO"})
        l.FieldByName(QString::fromLatin1(campo)).SetVisible(true);
    // Every view shows the four columns of this screen and the footer.
    for (const char *nome : {"Contas a Receber", "Contas a Pagar", "Padrão"}) {
        // The view names go through UTF-8 because "Padrão" has an accented letter; fromLatin1
        // would garble it and the view would not be found. The field names are plain ASCII.
        TQueryDataSetView &v = l.GetViewByName(QString::fromUtf8(nome));
        for (const char *campo : {"EMISSAO", "MOVIMENTO", "VALORFINAL", "CHEQUE_NUMERO"}) {
            TField *f = &l.FieldByName(QString::fromLatin1(campo));
            // A view may already hold one of the four fields; the search keeps it from being added
            // a second time.
            if (std::find(v.Fields().begin(), v.Fields().end(), f) == v.Fields().end())
                v.Add(f);
        }
        v.AddSummaries({&l.FieldByName(QStringLiteral("EMISSAO"))}, TSummaryKind::skCount);
        v.SetSummaryFormat(&l.FieldByName(QStringLiteral("EMISSAO")), QStringLiteral("%1 registro(s)"));
        // This sum is what the groups show; in the footer configurarGrade puts the balance in its
        // place.
        v.AddSummaries({&l.FieldByName(QStringLiteral("VALORFINAL"))}, TSummaryKind::skSum);
    }
    // The three lookup modules are children of the form and are destroyed with it. They serve only
    // to fill the filter combos.
    m_contas = new TDmContaEmpresa(this);
    m_categorias = new TCategContaDM(this);
    m_formas = new TDmFormaDePagamento(this);

    QWidget *p = LayoutControlFiltros;
    ComboConta = lancConCombo(p, "ComboConta");
    ComboCateg = lancConCombo(p, "ComboCateg");
    ComboFormaDePagamento = lancConCombo(p, "ComboFormaDePagamento");
    ComboData = lancConCombo(p, "ComboData", 110);
    EditInicio = new TEditData(p);
    EditInicio->setObjectName(QStringLiteral("EditInicio"));
    EditFim = new TEditData(p);
    EditFim->setObjectName(QStringLiteral("EditFim"));
    ComboMovimento = lancConCombo(p, "ComboMovimento", 130);
    ComboMovimento->addItem(QStringLiteral("[ Todos ]"), QString());
    ComboMovimento->addItem(QStringLiteral("Contas a Pagar"), QStringLiteral("D"));
    ComboMovimento->addItem(QStringLiteral("Contas a Receber"), QStringLiteral("C"));
    ComboSituacao = lancConCombo(p, "ComboSituacao", 150);
    // The rows are used as TSituacaoLancamento values, by casting the current index, so the order
    // of Situacoes() has to match the enum.
    ComboSituacao->addItems(TLancamentosFiltro::Situacoes());
    // VENCIMENTO comes first because index 0 is the default of FiltroPadrao. The combos are filled
    // before their signals are connected below, so filling does not run the handlers.
    PreencherComboCampos(
        *ComboData, {&l.FieldByName(QStringLiteral("VENCIMENTO")), &l.FieldByName(QStringLiteral("LIQUIDADO")),
                     &l.FieldByName(QStringLiteral("MOVIMENTACAO")), &l.FieldByName(QStringLiteral("EMISSAO")),
                     &l.FieldByName(QStringLiteral("NF_EMISSAO")), &l.FieldByName(QStringLiteral("RECIBO_EMISSAO"))});
    // Two rows of filters: in one the consult was wider than the screen and took the main
    // window with it.
    auto *grade = new QGridLayout();
    grade->setContentsMargins(0, 0, 0, 0);
    LayoutFiltros->insertLayout(0, grade);
    LayoutFiltros->insertStretch(1, 1);
    int i = 0;
    const auto filtro = [p, grade, &i](const QString &rotulo, QWidget *w) {
        // Four filters to a row, each taking a label column and a control column. "Data Início" is
        // the sixth, i = 5: row 5 / 4 = 1, label in column (5 % 4) * 2 = 2, control in column 3.
        const int linha = i / 4, coluna = (i % 4) * 2;
        grade->addWidget(lancConRotulo(p, rotulo, w), linha, coluna);
        grade->addWidget(w, linha, coluna + 1);
        ++i;
    };
    // A long account or category name would otherwise widen the combo, and with it the window; now
    // the width asked for is that of 16 characters.
    for (QComboBox *c : {ComboConta, ComboCateg, ComboFormaDePagamento}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(16);
    }
    for (TEditData *e : {EditInicio, EditFim})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    filtro(QStringLiteral("&Conta:"), ComboConta);
    filtro(QStringLiteral("Ca&tegoria:"), ComboCateg);
    filtro(QStringLiteral("Forma de &Pagamento:"), ComboFormaDePagamento);
    filtro(QStringLiteral("Movimento:"), ComboMovimento);
    filtro(QStringLiteral("&Data:"), ComboData);
    filtro(QStringLiteral("Data &Início:"), EditInicio);
    filtro(QStringLiteral("Data &Fim:"), EditFim);
    filtro(QStringLiteral("&Situação:"), ComboSituacao);
    connect(ComboSituacao, &QComboBox::currentIndexChanged, this, [this] { situacaoAlterada(); });
    connect(ComboData, &QComboBox::currentIndexChanged, this, [this] { dataAlterada(); });

    SetDataModule(m_dm);
    configurarGrade();

    const auto acao = [this](const QString &texto, const char *nome) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    ActionLiquidacaoParcial = acao(QStringLiteral("Liquidação Parcial"), "ActionLiquidacaoParcial");
    ActionAbrirPessoa = acao(QStringLiteral("Abrir Pessoa"), "ActionAbrirPessoa");
    ActionAbrirPessoa->setShortcut(QKeySequence(Qt::Key_F5));
    ActionAbrirPessoa->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActionAbrirPessoa);
    // The shortcut works only while the focus is inside this form, so two open consults do not
    // compete for the same key. The action must also be added to the form; otherwise a shortcut
    // with this context would have no widget to work in.
    const auto atalho = [this](QAction *a, Qt::Key tecla) {
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    };
    ActionAbrirContrato = acao(QStringLiteral("Abrir Contrato"), "ActionAbrirContrato");
    atalho(ActionAbrirContrato, Qt::Key_F6);
    ActionEmitirBoletos = acao(QStringLiteral("Emitir Boletos"), "ActionEmitirBoletos");
    atalho(ActionEmitirBoletos, Qt::Key_F11);
    ActionEmitirCarnes = acao(QStringLiteral("Emitir Carnês"), "ActionEmitirCarnes");
    atalho(ActionEmitirCarnes, Qt::Key_F7);
    ActionTransferencia = acao(QStringLiteral("Transferência entre Contas"), "ActionTransferencia");
    ActionProcessarRetorno = acao(QStringLiteral("Processar Retorno"), "ActionProcessarRetorno");
    connect(ActionProcessarRetorno, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ProcessarRetorno(); }); });
    BarraFerramentas->addAction(ActionProcessarRetorno);
    ActionGerarRemessa = acao(QStringLiteral("Gerar Remessa"), "ActionGerarRemessa");
    connect(ActionGerarRemessa, &QAction::triggered, this, [this] { ExecutarNaTela([this] { GerarRemessa(); }); });
    ActionEmitirNF = acao(QStringLiteral("Emitir NF"), "ActionEmitirNF");
    connect(ActionEmitirNF, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            const QString contrato = m_dm->cdsLanc->FieldByName(QStringLiteral("CONTRATO")).AsString().trimmed();
            // The callback is tested before it is called, since an empty one cannot be called. Its
            // result decides the reload: false leaves the grid and the current row as they are.
            if (lancConEmitirNF() && lancConEmitirNF()(contrato, this))
                m_dm->cdsLanc->ReOpen();
        });
    });
    ActionEmitirRecibo = acao(QStringLiteral("Emitir Recibo"), "ActionEmitirRecibo");
    connect(ActionEmitirRecibo, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            if (lancConEmitirRecibo() && lancConEmitirRecibo()(*m_dm, this) && m_dm->cdsLanc->CanRefresh())
                m_dm->cdsLanc->ReOpen();
        });
    });
    ActionEmitirCheque = acao(QStringLiteral("Emitir Cheque"), "ActionEmitirCheque");
    connect(ActionEmitirCheque, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            bool gravado = false;
            // The reload waits until the walk over the selected rows has ended; reopening inside
            // the lambda would replace the rows being walked.
            GridUtils::ExecutarNasLinhasSelecionadas(
                *Grid, true, [&] { gravado = lancConEmitirCheque() && lancConEmitirCheque()(*m_dm, this); });
            if (gravado && m_dm->cdsLanc->CanRefresh())
                m_dm->cdsLanc->ReOpen();
        });
    });
    ActionEmitirCartaCobranca = acao(QStringLiteral("Emitir Carta de Cobrança"), "ActionEmitirCartaCobranca");
    connect(ActionEmitirCartaCobranca, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            // Tested once before the walk; without a callback the selected rows are not visited at
            // all.
            if (lancConEmitirCarta())
                GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [&] { lancConEmitirCarta()(*m_dm, this); });
        });
    });
    ActionConsultarNF = acao(QStringLiteral("Consultar NF"), "ActionConsultarNF");
    connect(ActionConsultarNF, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            if (lancConConsultarNF())
                lancConConsultarNF()(m_dm->cdsLanc->FieldByName(QStringLiteral("CONTRATO")).AsString().trimmed(), this);
        });
    });
    ActionEnviarNFPorEmail = acao(QStringLiteral("Enviar NF e boletos por e-mail"), "ActionEnviarNFPorEmail");
    // This callback has the same type as the one of "Consultar NF" but receives the NF_ID, where
    // the other gets the CONTRATO. The compiler would not notice if the two were swapped.
    connect(ActionEnviarNFPorEmail, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            if (lancConEnviarNFPorEmail())
                lancConEnviarNFPorEmail()(m_dm->cdsLanc->FieldByName(QStringLiteral("NF_ID")).AsString().trimmed(),
                                          this);
        });
    });
    connect(ActionLiquidacaoParcial, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { LiquidacaoParcial(); }); });
    connect(ActionAbrirPessoa, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirPessoa(); }); });
    connect(ActionTransferencia, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Transferencia(); }); });
    connect(ActionAbrirContrato, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirContrato(); }); });
    connect(ActionEmitirBoletos, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EmitirBoletoCarne(0); }); });
    connect(ActionEmitirCarnes, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EmitirBoletoCarne(1); }); });
    BarraFerramentas->addAction(ActionGerarRemessa);
    // New entries: the drop-down of "Novo" holds the transfer.
    if (auto *botao = qobject_cast<QToolButton *>(BarraFerramentas->widgetForAction(ActionNovo))) {
        auto *menu = new QMenu(botao);
        menu->setObjectName(QStringLiteral("MenuNovo"));
        menu->addAction(ActionTransferencia);
        botao->setMenu(menu);
        // A click on the button itself still creates an entry; only its arrow opens the menu.
        botao->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        // Without a tool button for ActionNovo there is nowhere to hang the menu, so the transfer
        // gets a place of its own on the bar.
        BarraFerramentas->addAction(ActionTransferencia);
    }
    // The grid's pop-up menu, in its groups.
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    // The pop-up menu is built from the view's own actions in the order they were added, so
    // separators are actions too and the sequence of calls below is the layout of the menu.
    const auto separador = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        Grid->View().addAction(s);
    };
    Grid->View().addActions({ActionEmitirBoletos, ActionEmitirCarnes, ActionEmitirNF, ActionEmitirRecibo,
                             ActionEmitirCheque, ActionEmitirCartaCobranca});
    separador();
    Grid->View().addAction(ActionEnviarNFPorEmail);
    separador();
    Grid->View().addAction(ActionLiquidacaoParcial);
    separador();
    Grid->View().addActions({ActionAbrirContrato, ActionAbrirPessoa});
    separador();
    Grid->View().addAction(ActionConsultarNF);
    // The enabled state depends on the current row, so it is worked out again when the grid
    // resets, when the cursor moves and when the data changes. Dropping one of the three would
    // leave actions that belong to another row.
    connect(&Grid->Controller(), &TGridDataController::reset, this, [this] { AtualizarAcoesLancamento(); });
    connect(m_dm->cdsLanc, &TDataSet::scrolled, this, [this] { AtualizarAcoesLancamento(); });
    connect(m_dm->cdsLanc, &TDataSet::dataSetChanged, this, [this] { AtualizarAcoesLancamento(); });
    // The question is held in a replaceable member, so it can be answered without the dialog. The
    // day and the amount come back through the references, "titulo" is the entry's value, and
    // false means cancelled.
    PerguntarLiquidacaoParcial = [this](QDate &dia, TCurrency &valor, TCurrency titulo) {
        return TFormLiquidacaoParcial::Executar(dia, valor, titulo, this);
    };
    // No search has run yet, so this call disables the actions that need a row and hides those
    // whose callback is not installed.
    AtualizarAcoesLancamento();
    resize(1000, 600);
}

void TFormLancamentosCon::configurarGrade()
{
    TGridDataController &c = Grid->Controller();
    c.SetKeyFieldNames(QStringLiteral("CODIGO"));
    // Receivables minus payables in the footer; the groups keep their plain sums.
    c.TextoSumarioTela = [this](int column, const TVariant &) -> std::optional<QString> {
        const TGridColumn &col = Grid->Controller().Column(column);
        // Returning nullopt leaves the other columns, the record count among them, with their
        // normal text.
        if (!col.field || col.field->FieldName() != u"VALORFINAL")
            return std::nullopt;
        return FormatarSaldo(SaldoRodape());
    };
    // A payable's final value in the shared red.
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        const TGridDataController &g = Grid->Controller();
        const TGridColumn &col = g.Column(column);
        if (!col.field || col.field->FieldName() != u"VALORFINAL")
            return {};
        const int mov = g.IndexOfField(QStringLiteral("MOVIMENTO"));
        // An entry with MOVIMENTO "D" is a payable. When the grid has no such column, IndexOfField
        // gives a negative index and the cell keeps its usual colour, as it does for the empty
        // QVariant returned below.
        if (mov >= 0 && g.Value(record, mov).toString().trimmed() == u"D")
            return QBrush(Qt::red);
        return {};
    };
}

// Adds up the rows the grid controller holds rather than asking the server, so the footer speaks
// of what is listed. A receivable of 100.00 and a payable of 30.00 give 70.00. If either column is
// absent the balance is zero, and an entry without a final value counts as zero.
TCurrency TFormLancamentosCon::SaldoRodape() const
{
    const TGridDataController &g = Grid->Controller();
    const int mov = g.IndexOfField(QStringLiteral("MOVIMENTO"));
    const int valor = g.IndexOfField(QStringLiteral("VALORFINAL"));
    if (mov < 0 || valor < 0)
        return {};
    QList<QPair<QString, TCurrency>> linhas;
    linhas.reserve(qsizetype(g.Records().size()));
    for (int record : g.Records()) {
        const TVariant v = g.Value(record, valor);
        linhas.append({g.Value(record, mov).toString(), v.isNullOrUnassigned() ? TCurrency() : v.toCurrency()});
    }
    return TLancamentosFiltro::Saldo(linhas);
}

QString TFormLancamentosCon::FormatarSaldo(TCurrency valor)
{
    return FinanceiroTextoMoeda(TVariant(valor));
}

void TFormLancamentosCon::preencherListas()
{
    // The three lists share one guarded block: an error while loading the accounts also leaves the
    // categories and payment methods unfilled.
    ExecutarNaTela([this] {
        // The company filter is set before the account lookup is opened for the first time. Sets
        // already open are not opened again; the combos are just refilled from them.
        m_contas->FiltrarContaPorEmpresa(GetParamManager().CompanyID());
        if (!m_contas->cdsContaLookup->Active())
            m_contas->OpenLookups();
        lancConPreencher(*ComboConta, *m_contas->cdsContaLookup, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
        if (!m_categorias->cdsCategorias->Active())
            m_categorias->OpenLookups();
        lancConPreencher(*ComboCateg, *m_categorias->cdsCategorias, QStringLiteral("CODIGO"),
                         QStringLiteral("DESCRICAO"));
        if (!m_formas->cds->Active())
            m_formas->OpenLookups();
        lancConPreencher(*ComboFormaDePagamento, *m_formas->cds, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    });
}

void TFormLancamentosCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    // Must come before the resets below, because the refill restores the previous choice of each
    // list.
    preencherListas();
    ComboConta->setCurrentIndex(0);
    ComboCateg->setCurrentIndex(0);
    ComboFormaDePagamento->setCurrentIndex(0);
    ComboData->setCurrentIndex(0);
    ComboMovimento->setCurrentIndex(0);
    ComboSituacao->setCurrentIndex(slTodas);
    const QDate hoje = QDate::currentDate();
    EditInicio->SetData(QDate(hoje.year(), hoje.month(), 1));
    // One month on and one day back gives the last day of the month: in February 2024, 01/02
    // becomes 01/03 and then 29/02.
    EditFim->SetData(QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1));
    // Called directly because a combo that already had its default index sends no signal.
    atualizarMovimento();
}

void TFormLancamentosCon::situacaoAlterada()
{
    // Settled entries are searched by settlement date, so the date field follows the situation.
    // Leaving this situation does not bring the earlier date field back.
    if (ComboSituacao->currentIndex() == slLiquidados)
        ComboData->setCurrentIndex(
            ComboData->findText(m_dm->cdsLanc->FieldByName(QStringLiteral("LIQUIDADO")).DisplayLabel()));
    atualizarMovimento();
}

void TFormLancamentosCon::dataAlterada()
{
    atualizarMovimento();
}

// Searches by invoice date, and the situations named by MovimentoTravado, are for receivables
// only: the movement is set to "C" and the combo disabled. Releasing the lock enables the combo
// but leaves "Contas a Receber" selected until the user or FiltroPadrao changes it.
void TFormLancamentosCon::atualizarMovimento()
{
    // The count is checked first because CampoSelecionado asserts on an empty combo.
    const bool nf = ComboData->count() > 0 && ::CampoSelecionado(*ComboData)->FieldName() == u"NF_EMISSAO";
    const bool travado =
        nf || TLancamentosFiltro::MovimentoTravado(TSituacaoLancamento(std::max(0, ComboSituacao->currentIndex())));
    if (travado)
        ComboMovimento->setCurrentIndex(ComboMovimento->findData(QStringLiteral("C")));
    ComboMovimento->setEnabled(!travado);
}

void TFormLancamentosCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *DataSet();
    const TSituacaoLancamento situacao = TSituacaoLancamento(std::max(0, ComboSituacao->currentIndex()));
    const QString conta = ComboConta->currentData().toString();
    QList<TCondicaoLancamento> condicoes;
    // The conditions of the situation are built before this method adds any of its own, so a
    // refusal does not leave them half applied. The rule knows no controls, hence the second
    // throw: it carries the same message together with ComboConta, the filter to be corrected.
    try {
        condicoes = TLancamentosFiltro::Condicoes(situacao, QDate::currentDate(), !conta.isEmpty());
    } catch (const EValidationError &e) {
        throw EValidationError(e.message(), ComboConta);
    }
    // Applied to every search, so entries of another company are not listed.
    ds.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
    const QString campoData = ::CampoSelecionado(*ComboData)->FieldName();
    // Either end may be left empty, which leaves the period open on that side; the limits
    // themselves are included.
    if (!EditInicio->Vazio())
        ds.AddCondition(campoData, qcMajorOrEqual, TVariant(TDateTime::fromDate(EditInicio->Data())), false);
    if (!EditFim->Vazio())
        ds.AddCondition(campoData, qcLessOrEqual, TVariant(TDateTime::fromDate(EditFim->Data())), false);
    if (!conta.isEmpty())
        ds.AddCondition(QStringLiteral("CONTA"), qcEqual, TVariant(conta), false);
    const QString forma = ComboFormaDePagamento->currentData().toString();
    if (!forma.isEmpty())
        ds.AddCondition(QStringLiteral("TIPO"), qcEqual, TVariant(forma), false);
    const QString movimento = ComboMovimento->currentData().toString();
    if (movimento == u"C" || movimento == u"D")
        ds.AddCondition(QStringLiteral("MOVIMENTO"), qcEqual, TVariant(movimento), false);
    for (const TCondicaoLancamento &c : condicoes) {
        // The tests for null take no value, so they use the short form of AddCondition.
        if (c.condicao == qcIsNull || c.condicao == qcIsNotNull)
            ds.AddCondition(c.campo, c.condicao);
        else
            ds.AddCondition(c.campo, c.condicao, c.valor, false);
    }
    const QString categoria = ComboCateg->currentData().toString();
    if (!categoria.isEmpty())
        ds.AddCondition(QStringLiteral("CATEGORIA"), qcEqual, TVariant(categoria), false);
    // Remembers what was searched, which may differ from what the combos show later. GerarRemessa
    // relies on the situation kept here. Being last, these lines are not reached when a filter is
    // refused, and the values of the previous search remain.
    FContaAtiva = conta;
    FSituacaoAtiva = situacao;
}

void TFormLancamentosCon::AposAbrir()
{
    TFormBaseConsultaCadastro::AposAbrir();
    AtualizarAcoesLancamento();
}

void TFormLancamentosCon::AtualizarAcoesLancamento()
{
    TQueryDataSet &l = *m_dm->cdsLanc;
    // Stands in front of each field read below, so nothing is read from a closed or empty set.
    const bool linha = l.Active() && !l.IsEmpty();
    // An entry counts as open while it has no settlement date.
    const bool aberto = linha && l.FieldByName(QStringLiteral("LIQUIDADO")).IsNull();
    const bool excluido = linha && l.FieldByName(QStringLiteral("EXCLUIDO")).AsString() == u"1";
    ActionLiquidacaoParcial->setEnabled(aberto && !excluido);
    ActionAbrirPessoa->setEnabled(linha && !l.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed().isEmpty());
    ActionAbrirContrato->setEnabled(linha && !l.FieldByName(QStringLiteral("CONTRATO")).AsString().trimmed().isEmpty());
    const bool receber = linha && l.FieldByName(QStringLiteral("MOVIMENTO")).AsString().trimmed() == u"C";
    ActionEmitirBoletos->setEnabled(receber && aberto && !excluido);
    // Copies the state just set for the slips, so this line has to stay after it.
    ActionEmitirCarnes->setEnabled(ActionEmitirBoletos->isEnabled());
    ActionEmitirRecibo->setVisible(bool(lancConEmitirRecibo()));
    ActionEmitirCheque->setVisible(bool(lancConEmitirCheque()));
    ActionEmitirCheque->setEnabled(linha && !excluido);
    ActionEmitirRecibo->setEnabled(linha && !excluido);
    ActionEmitirCartaCobranca->setVisible(bool(lancConEmitirCarta()));
    ActionEmitirCartaCobranca->setEnabled(receber && !excluido);
    const bool comNF = linha && !l.FieldByName(QStringLiteral("NF_ID")).IsNull();
    ActionConsultarNF->setVisible(bool(lancConConsultarNF()));
    ActionConsultarNF->setEnabled(comNF);
    ActionEnviarNFPorEmail->setVisible(bool(lancConEnviarNFPorEmail()));
    ActionEnviarNFPorEmail->setEnabled(comNF);
    ActionEmitirNF->setVisible(bool(lancConEmitirNF()));
    // Asks for an open receivable, not deleted, with a contract and no invoice yet. With MOVIMENTO
    // "C", LIQUIDADO, EXCLUIDO and NF_ID null and CONTRATO filled, issuing is enabled and
    // consulting is not; once NF_ID is filled the two change places. The contract test reuses the
    // action's state, which must therefore be set earlier in this method.
    ActionEmitirNF->setEnabled(receber && aberto && !excluido && ActionAbrirContrato->isEnabled()
                               && l.FieldByName(QStringLiteral("NF_ID")).IsNull());
}

// The data set passed in is not used: the edit form works on m_dm, the module behind this grid.
// The last argument separates a new entry (true) from the current one (false, in Editar).
bool TFormLancamentosCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormLancMan>(this, m_dm, true);
}

bool TFormLancamentosCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormLancMan>(this, m_dm, false);
}

void TFormLancamentosCon::LiquidacaoParcial()
{
    TQueryDataSet &l = *m_dm->cdsLanc;
    if (!l.Active() || l.IsEmpty())
        return;
    // A partial settlement needs an account; the check comes before the question, so the user does
    // not type a day and an amount in vain.
    if (l.FieldByName(QStringLiteral("CONTA")).AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
    QDate dia;
    TCurrency pago;
    // Cancelling returns before anything is written. The amount offered is VALOR, not VALORFINAL.
    if (!PerguntarLiquidacaoParcial
        || !PerguntarLiquidacaoParcial(dia, pago, l.FieldByName(QStringLiteral("VALOR")).AsCurrency()))
        return;
    m_dm->LiquidacaoParcial(pago, dia);
    // The search is run again, so the list is loaded anew after the settlement.
    if (l.CanRefresh())
        Pesquisar();
}

void TFormLancamentosCon::AbrirPessoa()
{
    TQueryDataSet &l = *m_dm->cdsLanc;
    const QString cliente =
        l.Active() && !l.IsEmpty() ? l.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed() : QString();
    if (cliente.isEmpty())
        return;
    TModuleManager &m = GetModuleManager();
    // The client module is looked up by class name, which spares this unit from depending on it.
    // The price is that renaming TClienteModule would still compile but leave F5 without effect.
    // If no such module is registered, nothing happens.
    for (int i = 0; i < m.ModuleCount(); ++i)
        if (qstrcmp(m.Modules(i).metaObject()->className(), "TClienteModule") == 0)
            if (auto *modulo = qobject_cast<TEntityModule *>(&m.Modules(i))) {
                modulo->Editar(cliente);
                return;
            }
}

void TFormLancamentosCon::AbrirContrato()
{
    // The contract number is copied out of the row first, and it is empty on a closed or empty
    // set, so the callback is never called without a contract.
    TQueryDataSet &l = *m_dm->cdsLanc;
    const QString contrato =
        l.Active() && !l.IsEmpty() ? l.FieldByName(QStringLiteral("CONTRATO")).AsString().trimmed() : QString();
    if (contrato.isEmpty() || !lancConAbrirContrato())
        return;
    lancConAbrirContrato()(contrato, this);
    // The contract form saves its instalments itself (a renegotiation among them).
    if (l.CanRefresh())
        Pesquisar();
}

// Needs no current row, unlike the row actions: a return file can be processed before any search.
// For the same reason the list is reloaded only if one was open.
void TFormLancamentosCon::ProcessarRetorno()
{
    if (!lancConProcessarRetorno())
        return;
    lancConProcessarRetorno()(*m_dm, this);
    // The entries the return settled, as they are now.
    if (m_dm->cdsLanc->Active())
        Pesquisar();
}

// "tipo" is 0 for slips and 1 for payment books, as connected in the constructor, and is passed on
// to the callback unchanged. The callback runs through the selected rows of the grid under the
// wait cursor.
void TFormLancamentosCon::EmitirBoletoCarne(int tipo)
{
    TQueryDataSet &l = *m_dm->cdsLanc;
    if (!l.Active() || l.IsEmpty() || !lancConEmitirCobranca())
        return;
    ExecutarComCursorEspera([&] {
        GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [&] { lancConEmitirCobranca()(*m_dm, tipo, this); });
    });
    AtualizarAcoesLancamento();
}

void TFormLancamentosCon::GerarRemessa()
{
    // Tests the situation of the last search, not the combo: choosing "Gerar Remessa" without
    // searching again would otherwise send entries listed under another filter. The error carries
    // ComboSituacao and is raised even when the list is empty.
    if (FSituacaoAtiva != slGerarRemessa)
        throw EValidationError(QStringLiteral("Você precisa pesquisar usando a opção \"Gerar Remessa\""),
                               ComboSituacao);
    TQueryDataSet &l = *m_dm->cdsLanc;
    if (!l.Active() || l.IsEmpty() || !lancConGerarRemessa())
        return;
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, false, [&] { lancConGerarRemessa()(*m_dm, this); });
    AtualizarAcoesLancamento();
}

void TFormLancamentosCon::Transferencia()
{
    // Written into this screen's module, so the pair shows in the grid at once.
    TFormTransferenciaEntreContas::Executar(*m_dm, this);
    AtualizarAcoesLancamento();
}

// Opens a consult of its own, independent of any screen already open, and returns when it is
// closed. "campo" must be one of the fields offered in ComboData, because the item is found by
// that field's label.
void TFormLancamentosCon::abrirPorData(const QString &conta, const QDate &dia, const char *campo, const QString &evento)
{
    TFormLancamentosCon consulta(nullptr);
    // The defaults come first, since they fill the combos and reset the filters changed below.
    consulta.FiltroPadrao();
    consulta.EditInicio->SetData(dia);
    consulta.EditFim->SetData(dia);
    if (!conta.isEmpty()) {
        const int i = consulta.ComboConta->findData(conta.trimmed());
        // An account not found in the list leaves the filter empty, so the entries of the day are
        // shown for all accounts.
        if (i >= 0)
            consulta.ComboConta->setCurrentIndex(i);
    }
    consulta.ComboData->setCurrentIndex(
        consulta.ComboData->findText(consulta.m_dm->cdsLanc->FieldByName(QString::fromLatin1(campo)).DisplayLabel()));
    consulta.PesquisarOnShow = true;
    // The defaults must not be applied again on showing, or they would replace the day with the
    // current month just before the search that PesquisarOnShow asks for.
    consulta.FiltroPadraoOnShow = false;
    consulta.ExecutarModal();
    // Recorded after the dialog has closed, and only when the caller names an event;
    // AbrirPorMovimentacao passes none.
    if (!evento.isEmpty())
        GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), evento);
}

void TFormLancamentosCon::AbrirPorVencimento(const QString &Conta, const QDate &Data)
{
    abrirPorData(Conta, Data, "VENCIMENTO", QStringLiteral("Lançamentos por Vencimento Consultado"));
}

void TFormLancamentosCon::AbrirPorMovimentacao(const QString &Conta, const QDate &Data)
{
    abrirPorData(Conta, Data, "MOVIMENTACAO", QString());
}

void TFormLancamentosCon::AbrirPorLiquidacao(const QString &Conta, const QDate &Data)
{
    abrirPorData(Conta, Data, "LIQUIDADO", QStringLiteral("Lançamentos por Liquidação Consultado"));
}
