/*
 * Provides the invoice screens: a filtered list that prints, mails and cancels, an edit form for
 * one invoice with its services and due dates, and a dialog of tag examples. The data lives in
 * TNotaFiscalDM: the list creates its own, while the edit form receives one through SetDataModule,
 * which binds the widgets and so has to run before the form is shown. An invoice for a contract is
 * first filled by TNotaFiscalEmissor and only then handed to the edit form.
 * RegistrarModulosNotaFiscal connects the financial entries screen to these forms and registers
 * the modules that the lookups and the main window find by ID.
 */
#include "NotaFiscalForms.h"

#include "CodigoQR.h"
#include "NFSCExportacao.h"
#include "ConfigFinanceiro.h"

#include "FaturamentoPorEmail.h"
#include "NotaFiscalData.h"
#include "NotaFiscalReport.h"

#include "comercial/ContratoMan.h"
#include "comercial/EtiquetaReport.h"
#include "financeiro/LancCon.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/DataSetModel.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridUtils.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The module IDs are lookup keys, so each has to stay the same wherever it is used. IdNotaFiscal
// also tells RegistrarModulosNotaFiscal whether registration has already happened, and IdCFOP is
// handed out by IdModuloCFOP.
const QString IdNotaFiscal = QStringLiteral("{C9554AFF-376D-4390-9A8C-39822ACAE052}");
const QString IdCFOP = QStringLiteral("{962E3DE5-AB43-4979-BAD3-7A738AC67E21}");

// Ties the list form, the edit form and the data module together through their meta-objects, so
// the module manager can create them without knowing the classes.
class TNotaFiscalModule : public TEntityModule
{
    Q_OBJECT
public:
    TNotaFiscalModule()
    {
        ID = IdNotaFiscal;
        MenuCategory = QStringLiteral("&Financeiro");
        MenuCaption = QStringLiteral("Nota Fiscal");
        InMenu = false;
        FormClass = &TFormNotaFiscalCon::staticMetaObject;
        ManFormClass = &TFormNotaFiscalMan::staticMetaObject;
        DataModuleClass = &TNotaFiscalDM::staticMetaObject;
    }
};

// Names only a data module and no form classes of its own. The edit form's CFOP lookup reaches it
// through IdCFOP.
class TCFOPModule : public TEntityModule
{
    Q_OBJECT
public:
    TCFOPModule()
    {
        ID = IdCFOP;
        MenuCategory = QStringLiteral("Cadastros");
        MenuCaption = QStringLiteral("CFOP");
        InMenu = false;
        DataModuleClass = &TDmCFOP::staticMetaObject;
    }
};

// Takes a const dataset but returns a writable field, so the same helper serves the reads in const
// methods and the SetAsString calls on new rows.
TField &nfcF(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// Finds a module's ID by the exact class name in its meta-object, which spares this code the
// declaration of that class. The first match wins, and an unregistered class gives a null string,
// so a caller that cannot count on the registration has to test what FindModule returns.
QString nfcModuloPorClasse(const char *classe)
{
    TModuleManager &m = GetModuleManager();
    for (int i = 0; i < m.ModuleCount(); ++i)
        if (qstrcmp(m.Modules(i).metaObject()->className(), classe) == 0)
            return m.Modules(i).ID;
    return QString();
}

QTableView *nfcGrade(QWidget *parent, const char *nome, TDataSet *ds, const std::vector<TField *> &campos)
{
    auto *grade = new QTableView(parent);
    grade->setObjectName(QString::fromLatin1(nome));
    auto *modelo = new TDataSetModel(ds, grade);
    modelo->setFields(campos);
    grade->setModel(modelo);
    grade->horizontalHeader()->setStretchLastSection(false);
    grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    return grade;
}

} // namespace

// ---- consult ----------------------------------------------------------------------------------

TFormNotaFiscalCon::TFormNotaFiscalCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    // The permission is checked for the current company before the data module and the filter
    // widgets are created.
    GetAutorizacao().CheckPermission(QString::number(NotaFiscalDireitos::NotasFiscais), GetParamManager().CompanyID());
    setObjectName(QStringLiteral("TFormNotaFiscalCon"));
    setWindowTitle(QStringLiteral("Notas Fiscais"));
    m_dm = new TNotaFiscalDM(this);
    ManFormClass = &TFormNotaFiscalMan::staticMetaObject;
    SetDataModule(m_dm);
    // Read once per form: a change of the parameter shows in the footer total only after the list
    // is opened again.
    m_ignorarCanceladas = GetParamManager().GetParamValue(QStringLiteral("NF_IgnorarCanceladaSomatorio")).toBool();

    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotulo = new QLabel(QStringLiteral("Situação:"), LayoutControlFiltros);
    rotulo->setBuddy(ComboSituacao);
    LayoutFiltros->insertWidget(0, rotulo);
    LayoutFiltros->insertWidget(1, ComboSituacao);
    LayoutFiltros->insertWidget(2, Periodo);
    // The modes as the server holds them now, not as this program read them at login.
    m_dm->AtualizarModos();
    // Needs the modes refreshed just above, because ModoNFSC decides whether the list gets four or
    // six situations.
    preencherSituacoes();

    // Creates an action on the tool bar, named so that findChild can locate it. One with a
    // shortcut is also added to the form itself, because Qt fires a shortcut only for an action
    // that belongs to a widget within its context.
    const auto acao = [this](const QString &texto, const char *nome, QKeySequence atalho = {}) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        if (!atalho.isEmpty()) {
            a->setShortcut(atalho);
            // Limits the key to the moments when the focus is inside this form, so F5, F6 or F9
            // pressed in another form of the same window does not act on this list.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        BarraFerramentas->addAction(a);
        return a;
    };
    BarraFerramentas->addSeparator();
    ActionImprimir = acao(QStringLiteral("Imprimir Nota Fiscal"), "ActionImprimir");
    ActionEnviarEmail =
        acao(QStringLiteral("Enviar Nota Fiscal e Boletos por e-mail"), "ActionEnviarEmail", QKeySequence(Qt::Key_F9));
    ActionEtiquetas = acao(QStringLiteral("Etiquetas"), "ActionEtiquetas");
    ActionCancelar = acao(QStringLiteral("Cancelar Nota Fiscal"), "ActionCancelar");
    ActionAbrirContrato = acao(QStringLiteral("Abrir Contrato"), "ActionAbrirContrato", QKeySequence(Qt::Key_F6));
    ActionAbrirCliente = acao(QStringLiteral("Abrir Cliente"), "ActionAbrirCliente", QKeySequence(Qt::Key_F5));
    ActionExemploTags = acao(QStringLiteral("Exemplo TAGs"), "ActionExemploTags");
    ActionExemploTags->setToolTip(QStringLiteral("Exemplo de Preenchimento de TAGs"));
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->View().addActions({ActionEnviarEmail, ActionAbrirContrato, ActionAbrirCliente, ActionImprimir});
    // Invoices are cancelled, never deleted: the numbering is the tax authority's.
    ActionExcluir->setVisible(false);

    // Has to come before the loop below: whatever it puts on the tool bar is then copied to the
    // context menu too.
    InstalarAcoesNFSC(*this);

    // A narrow window folds the tool bar's tail into its overflow button, which is easy to miss:
    // the grid's context menu offers every action of the bar as well (a hidden one stays out of it).
    auto *separador = new QAction(this);
    separador->setSeparator(true);
    Grid->View().addAction(separador);
    // A snapshot of what the context menu already holds. The four actions added by hand above are
    // also on the bar and would otherwise be considered twice.
    const QList<QAction *> noMenu = Grid->View().actions();
    for (QAction *a : BarraFerramentas->actions()) {
        if (a->isSeparator() || noMenu.contains(a))
            continue;
        // The export button is a widget on the bar, so its menu goes in as a submenu instead.
        // Other embedded widgets are skipped, since they have no use as a menu entry.
        if (BarraFerramentas->widgetForAction(a) == BotaoExportar)
            Grid->View().addAction(MenuExportar->menuAction());
        else if (!qobject_cast<QWidgetAction *>(a))
            Grid->View().addAction(a);
    }

    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    connect(ActionEnviarEmail, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            TFaturamentoPorEmailEmissor().Executar(m_dm);
            Grid->Controller().Refresh();
        });
    });
    connect(ActionEtiquetas, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { TClienteEtiqueta::ImprimirNotasFiscais(*m_dm->cdsNF, this); }); });
    connect(ActionCancelar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { CancelarNotaFiscal(); }); });
    connect(ActionAbrirCliente, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            auto *modulo =
                qobject_cast<TEntityModule *>(GetModuleManager().FindModule(nfcModuloPorClasse("TClienteModule")));
            // Editar's result decides the refresh: the list is read again only after an edit that
            // reports success, so that changed client data shows in the rows.
            if (modulo && modulo->Editar(nfcF(*m_dm->cdsNF, "CLIENTE").AsString().trimmed()))
                m_dm->cdsNF->Refresh();
        });
    });
    connect(ActionAbrirContrato, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            if ((new TFormContratoMan(this))->Editar(nfcF(*m_dm->cdsNF, "CONTRATO_ID").AsString().trimmed()))
                m_dm->cdsNF->Refresh();
        });
    });
    connect(ActionExemploTags, &QAction::triggered, this,
            [this] { TFormExemploPreenchimentoTags::Abrir(ttItensNotaFiscal, this); });
    // The enabled actions depend on the current row, so they are worked out again on a move to
    // another row, on a change of the data and on a change of the dataset's state, which includes
    // opening and closing.
    connect(m_dm->cdsNF, &TDataSet::scrolled, this, [this] { AtualizarAcoes(); });
    connect(m_dm->cdsNF, &TDataSet::dataSetChanged, this, [this] { AtualizarAcoes(); });
    connect(m_dm->cdsNF, &TDataSet::stateChanged, this, [this] { AtualizarAcoes(); });
    // Replaces the footer text only for VALORTOTAL and only when cancelled invoices are to be
    // ignored; in the other cases it supplies no text. The total comes from TotalRodape and is
    // formatted like the column's own values.
    Grid->Controller().TextoSumarioTela = [this](int column, const TVariant &) -> std::optional<QString> {
        const TGridColumn &c = Grid->Controller().Column(column);
        if (!m_ignorarCanceladas || !c.field || c.field->FieldName() != u"VALORTOTAL")
            return std::nullopt;
        return TGridDataController::FormatValue(*c.field, TVariant(TotalRodape()));
    };
    // A cancelled invoice's number reads "(C) 5" in every row, not only in the current one.
    Grid->Controller().TextoCelulaTela = [this](int record, int column) -> std::optional<QString> {
        const TGridColumn &c = Grid->Controller().Column(column);
        if (!c.field || c.field->FieldName() != u"NUMERO")
            return std::nullopt;
        const TQueryDataSet &n = *m_dm->cdsNF;
        return TNotaFiscalDM::TextoNumero(n.ValueAt(record, *c.field),
                                          !n.ValueAt(record, nfcF(n, "CANCELADA_EM")).isNullOrUnassigned());
    };
    AtualizarAcoes();
}

// The order of the entries is a contract: the combo's index is compared directly with the ns
// constants in AplicarFiltros. New situations therefore need matching positions in both. Refilling
// puts the selection back on "[ Todas ]", so a caller that wants to keep the choice has to restore
// it.
void TFormNotaFiscalCon::preencherSituacoes()
{
    ComboSituacao->clear();
    ComboSituacao->addItems({QStringLiteral("[ Todas ]"), QStringLiteral("Não Impressa"), QStringLiteral("Impressa"),
                             QStringLiteral("Cancelada")});
    if (m_dm->ModoNFSC())
        ComboSituacao->addItems({QStringLiteral("Não Exportada"), QStringLiteral("Exportada")});
    ComboSituacao->setMaxVisibleItems(ComboSituacao->count());
    ComboSituacao->setCurrentIndex(0);
}

// Brings the combo and the NFSC actions in line with the company's current mode. It runs from
// AplicarFiltros only when AtualizarModos reports a change.
void TFormNotaFiscalCon::AplicarModo()
{
    const bool nfsc = m_dm->ModoNFSC();
    // "Não Exportada" sits at index 4, so a list of 4 entries lacks the NFSC situations and one of
    // 6 has them. The list is rebuilt only when that differs from the mode, which leaves the
    // user's selection alone otherwise.
    if ((ComboSituacao->count() > nsNaoExportada) != nfsc) {
        const int atual = ComboSituacao->currentIndex();
        preencherSituacoes();
        // Index 2 (Impressa) survives a switch in either direction. Index 5 (Exportada) does not
        // fit the 4 entries left when NFSC is turned off, so the selection stays on "[ Todas ]".
        if (atual < ComboSituacao->count())
            ComboSituacao->setCurrentIndex(atual);
    }
    // The two actions are found by object name among the form's children, so renaming them breaks
    // this without a compile error. A name that is not found is skipped.
    for (const char *nome : {"ActionExportarNFSC", "ActionSubstituirNFSC"})
        if (auto *a = findChild<QAction *>(QString::fromLatin1(nome)))
            a->setVisible(nfsc);
}

void TFormNotaFiscalCon::DoAfterShow()
{
    // AbrirPorContrato has already opened the dataset for one contract. Both flags are cleared
    // before the base class runs, so that the default filter and search do not replace that
    // result.
    if (m_porContrato) {
        PesquisarOnShow = false;
        FiltroPadraoOnShow = false;
    }
    TFormBaseConsultaCadastro::DoAfterShow();
}

void TFormNotaFiscalCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    // Covers the whole current month, for example 01/02 to 29/02 in a leap year. That range also
    // passes the whole-month check in AplicarFiltros, so the user can pick any situation without
    // touching the dates.
    Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    ComboSituacao->setCurrentIndex(0);
}

QString TFormNotaFiscalCon::GetTituloRelatorio()
{
    return windowTitle() + u' ' + Periodo->PeriodoPorExtenso();
}

void TFormNotaFiscalCon::AplicarFiltros()
{
    // A company switched to or from NFSC meanwhile shows its situations and actions at once.
    if (m_dm->AtualizarModos())
        AplicarModo();
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &n = *m_dm->cdsNF;
    const int situacao = ComboSituacao->currentIndex();
    // Keeps the situation the search was made with, since the combo can be changed afterwards
    // without a new search.
    m_situacaoPesquisa = situacao;
    TField &emissao = nfcF(n, "DATAEMISSAO");
    if (!Periodo->InicioVazio())
        n.AddCondition(emissao, qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())));
    if (!Periodo->FimVazio())
        n.AddCondition(emissao, qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())));
    // "[ Todas ]", or a combo with no selection (index -1), needs no further condition and accepts
    // any period, because the whole-month check comes only after this return.
    if (situacao <= nsTodas)
        return;
    // This situation puts no condition on CANCELADA_EM, so an invoice cancelled before it was
    // printed is still listed here. The printed situation below does leave the cancelled ones out.
    if (situacao == nsNaoImpressa)
        n.AddCondition(nfcF(n, "IMPRESSA_GERADA_EM"), qcIsNull);
    else if (situacao == nsImpressa) {
        n.AddCondition(nfcF(n, "CANCELADA_EM"), qcIsNull);
        n.AddCondition(nfcF(n, "IMPRESSA_GERADA_EM"), qcIsNotNull);
    }
    if (situacao == nsCancelada)
        n.AddCondition(nfcF(n, "CANCELADA_EM"), qcIsNotNull);
    // Every situation but "[ Todas ]" counts whole months.
    if (!Periodo->InicioVazio() && Periodo->DataInicio().day() != 1)
        throw EValidationError(QStringLiteral("Informe o primeiro dia do mês"), Periodo->EditInicio);
    // An open end of the period is accepted; only a date that was filled in is checked. In
    // February 2024 the last day is 29, so an end date of 28/02/2024 is refused and the period
    // field is named in the error.
    if (!Periodo->FimVazio() && Periodo->DataFim().day() != Periodo->DataFim().daysInMonth())
        throw EValidationError(QStringLiteral("Informe último dia do mês"), Periodo->EditFim);
    // The export conditions are added last, after the period has passed the checks above, so a
    // refused period never gets as far as these conditions.
    if (situacao == nsNaoExportada)
        m_dm->AdicionarCondicoesSituacaoNaoExportadaParaNFSC();
    else if (situacao == nsExportada)
        m_dm->AdicionarCondicoesSituacaoExportadaParaNFSC();
}

// Looks at the given row of the grid, not at the current record, so it can be asked about each row
// without moving the cursor.
bool TFormNotaFiscalCon::RegistroCancelado(int record)
{
    TQueryDataSet &n = *m_dm->cdsNF;
    return !n.ValueAt(record, nfcF(n, "CANCELADA_EM")).isNullOrUnassigned();
}

// Adds up the loaded rows by index, without moving the current record and so without setting off
// the scrolled signal. A closed dataset gives zero and a null amount is skipped. With rows of 100,
// 50 (cancelled) and 30, the total is 130 when cancelled invoices are ignored and 180 otherwise.
TCurrency TFormNotaFiscalCon::TotalRodape() const
{
    TQueryDataSet &n = *m_dm->cdsNF;
    TCurrency total;
    if (!n.Active())
        return total;
    const TField &valor = nfcF(n, "VALORTOTAL"), &cancelada = nfcF(n, "CANCELADA_EM");
    for (int r = 0; r < n.RecordCount(); ++r)
        if (!m_ignorarCanceladas || n.ValueAt(r, cancelada).isNullOrUnassigned()) {
            const TVariant v = n.ValueAt(r, valor);
            if (!v.isNullOrUnassigned())
                total += v.toCurrency();
        }
    return total;
}

// Decides which actions suit the current row. The cancelled flag is read only if there is a row,
// as a closed or empty dataset has no invoice to look at. Cancelling is offered once per invoice,
// and opening the contract only when the invoice has one.
void TFormNotaFiscalCon::AtualizarAcoes()
{
    TQueryDataSet &n = *m_dm->cdsNF;
    const bool linha = n.Active() && !n.IsEmpty();
    const bool cancelada = linha && !nfcF(n, "CANCELADA_EM").IsNull();
    ActionEtiquetas->setEnabled(linha);
    ActionEnviarEmail->setEnabled(linha);
    ActionAbrirCliente->setEnabled(linha);
    ActionImprimir->setEnabled(linha);
    ActionCancelar->setEnabled(linha && !cancelada);
    ActionAbrirContrato->setEnabled(linha && !nfcF(n, "CONTRATO_ID").AsString().trimmed().isEmpty());
}

void TFormNotaFiscalCon::Imprimir()
{
    // Runs the print for the selected rows of the grid. The refresh that follows reads back what
    // printing stored in them.
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [this] { m_dm->ImprimirTodasNF(); });
    Grid->Controller().Refresh();
}

// Cancels the current invoice after a confirmation. For an authorised NFCom it also collects a
// justification first; giving up in either dialog returns before anything is changed.
void TFormNotaFiscalCon::CancelarNotaFiscal()
{
    TQueryDataSet &n = *m_dm->cdsNF;
    if (n.IsEmpty())
        return;
    if (!Confirmar(QStringLiteral("Confirma o cancelamento da nota fiscal %1?").arg(nfcF(n, "NUMERO").AsInteger())))
        return;
    // An authorised NFCom is cancelled at the authority, which asks for the reason.
    QString justificativa;
    // Asks again until the length is acceptable. The text typed so far stays in the variable, so
    // the user can correct it instead of starting over.
    if (m_dm->NFComJaAutorizada())
        for (;;) {
            if (!TFormInput::Text(QStringLiteral("Cancelamento da NFCom"),
                                  QStringLiteral("Justificativa do cancelamento (de 15 a 255 caracteres):"),
                                  justificativa))
                return;
            // Counted with outer blanks removed and inner runs reduced to one, so padding does not
            // help: "  erro   no valor " counts as 13 characters and is refused.
            const qsizetype tamanho = justificativa.simplified().size();
            if (tamanho >= 15 && tamanho <= 255)
                break;
            MostrarErro(QStringLiteral("Informe a justificativa do cancelamento da NFCom, de 15 a 255 caracteres."));
        }
    // For an invoice that is not an authorised NFCom the justification is still empty here.
    m_dm->CancelarNF(justificativa);
    Grid->Controller().Refresh();
    AtualizarAcoes();
}

void TFormNotaFiscalCon::AbrirPorContrato(const QString &AContratoID)
{
    // The ID must not be blank: the condition below would otherwise not select the invoices of one
    // contract. The hook in RegistrarModulosNotaFiscal turns an empty ID away with a message
    // before it gets here.
    ORBENTA_ASSERT(!AContratoID.trimmed().isEmpty());
    TFormNotaFiscalCon form;
    TQueryDataSet &n = *form.m_dm->cdsNF;
    // The dataset is opened directly, without AplicarFiltros, so neither the period nor the
    // situation limits the contract's invoices.
    n.Close();
    n.ClearConditions();
    n.AddCondition(nfcF(n, "CONTRATO_ID"), qcEqual, TVariant(AContratoID.trimmed()));
    n.Open();
    // Has to be set before show, because DoAfterShow reads it to hold back the default search.
    form.m_porContrato = true;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    // Keeps the call waiting until the window is closed, as a modal dialog would. The form is a
    // local object, so returning earlier would destroy it while still on screen. WaitForMoreEvents
    // lets the loop sleep between events.
    while (form.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---- edit form --------------------------------------------------------------------------------

std::function<bool(const QString &)> &TFormNotaFiscalMan::PerguntaContraApresentacao()
{
    // One shared function, returned by reference: assigning to it replaces the question for every
    // edit form from then on. The default asks in a confirmation box.
    static std::function<bool(const QString &)> pergunta = [](const QString &texto) { return Confirmar(texto); };
    return pergunta;
}

// Only creates and lays out the widgets, without touching any data. The bindings follow in
// SetDataModule, and FormShow decides what is visible for the invoice at hand.
TFormNotaFiscalMan::TFormNotaFiscalMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormNotaFiscalMan"));
    setWindowTitle(QStringLiteral("Nota Fiscal"));
    QWidget *p = cxTabSheetDetalhes;
    EditNumero = new QLineEdit(p);
    EditNumero->setObjectName(QStringLiteral("EditNumero"));
    auto *data = new QDateEdit(p);
    data->setObjectName(QStringLiteral("EditDataEmissao"));
    data->setCalendarPopup(true);
    data->setMinimumWidth(120);
    EditDataEmissao = data;
    EditSerie = new QLineEdit(p);
    EditSerie->setObjectName(QStringLiteral("EditSerie"));
    EditSerie->setReadOnly(true);
    FrameCliente = new TFrameLookupV2(p);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    FrameCliente->setMinimumWidth(240);
    EditClienteNome = new QLineEdit(p);
    EditClienteNome->setObjectName(QStringLiteral("EditClienteNome"));
    EditClienteNome->setReadOnly(true);
    EditClienteNome->setMinimumWidth(300);
    FrameCFOP = new TFrameLookupV2(p);
    FrameCFOP->setObjectName(QStringLiteral("FrameCFOP"));
    FrameCFOP->setMinimumWidth(240);
    EditChave = new QLineEdit(p);
    EditChave->setObjectName(QStringLiteral("EditChave"));
    EditChave->setReadOnly(true);
    // An NFCom key has 44 digits: all of them show.
    EditChave->setMinimumWidth(EditChave->fontMetrics().horizontalAdvance(QString(46, u'0')) + 16);
    LabelChave = new QLabel(QStringLiteral("Chave:"), p);
    LabelStatusNFCom = new QLabel(p);
    LabelStatusNFCom->setObjectName(QStringLiteral("LabelStatusNFCom"));
    LabelStatusNFCom->setWordWrap(true);
    LabelStatusNFCom->hide();
    LabelProtocoloNFCom = new QLabel(p);
    LabelProtocoloNFCom->setObjectName(QStringLiteral("LabelProtocoloNFCom"));
    LabelProtocoloNFCom->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelProtocoloNFCom->hide();
    LabelQRCodeNFCom = new QLabel(p);
    LabelQRCodeNFCom->setObjectName(QStringLiteral("LabelQRCodeNFCom"));
    LabelQRCodeNFCom->hide();
    auto *numeros = new QHBoxLayout;
    numeros->addWidget(EditNumero);
    numeros->addWidget(new QLabel(QStringLiteral("Série:"), p));
    numeros->addWidget(EditSerie);
    numeros->addWidget(new QLabel(QStringLiteral("Emissão:"), p));
    numeros->addWidget(EditDataEmissao);
    LayoutDetalhes->addRow(QStringLiteral("Número:"), numeros);
    auto *cliente = new QHBoxLayout;
    cliente->addWidget(FrameCliente);
    cliente->addWidget(EditClienteNome);
    LayoutDetalhes->addRow(QStringLiteral("Cliente:"), cliente);
    LayoutDetalhes->addRow(QStringLiteral("CFOP:"), FrameCFOP);
    LayoutDetalhes->addRow(LabelChave, EditChave);
    LayoutDetalhes->addRow(LabelStatusNFCom);
    LayoutDetalhes->addRow(LabelProtocoloNFCom);
    LayoutDetalhes->addRow(LabelQRCodeNFCom);

    // Besides returning the tool bar, it stores the add and delete actions in the members passed
    // by reference. SetDataModule connects those members later, so both bars must be created here
    // in the constructor.
    const auto barra = [this](QWidget *pai, QAction *&mais, QAction *&menos, const char *nome) {
        auto *t = new QToolBar(pai);
        t->setObjectName(QString::fromLatin1(nome));
        mais = t->addAction(QStringLiteral("Adicionar"));
        menos = t->addAction(QStringLiteral("Excluir"));
        return t;
    };
    auto *servicos = new QGroupBox(QStringLiteral("Serviços"), p);
    auto *ls = new QVBoxLayout(servicos);
    ls->addWidget(barra(servicos, ActionAdicionarItem, ActionExcluirItem, "BarraItens"));
    GridItens = new QTableView(servicos);
    ls->addWidget(GridItens);
    auto *faturas = new QGroupBox(QStringLiteral("Faturas"), p);
    auto *lf = new QVBoxLayout(faturas);
    lf->addWidget(barra(faturas, ActionAdicionarVencimento, ActionExcluirVencimento, "BarraVencimentos"));
    GridVencimentos = new QTableView(faturas);
    lf->addWidget(GridVencimentos);
    LayoutDetalhes->addRow(servicos);
    LayoutDetalhes->addRow(faturas);

    auto *rodape = new QToolBar(this);
    rodape->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionImprimir = rodape->addAction(QStringLiteral("&Imprimir"));
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    // A tool button shows the text without its '&': the Alt key of the caption is set by hand.
    ActionImprimir->setShortcut(QKeySequence::mnemonic(ActionImprimir->text()));
    ActionImprimir->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionImprimir);
    ActionConfigurar = rodape->addAction(QStringLiteral("Configurar"));
    ActionConfigurar->setObjectName(QStringLiteral("ActionConfigurar"));
    LayoutDetalhes->addRow(rodape);
    connect(ActionImprimir, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            // Saves pending edits first, so the print works on the stored invoice. If saving
            // throws, nothing is printed and the guard below is not yet in place. Once it is, the
            // key, the lock and the unchanged state are updated whether the print succeeds or
            // throws.
            GravarEContinuar();
            // A refused NFCom shows the authority's reason here too. What the print stored (its
            // stamp, the authority's answer) is applied already: nothing is left to discard.
            const auto depois = qScopeGuard([this] {
                atualizarChave();
                travarSeEmitida();
                ConsiderarSemAlteracoes();
            });
            if (TNotaFiscalDM *nf = dm())
                nf->ImprimirNF();
        });
    });
    connect(ActionConfigurar, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            TDmNotaFiscalReport report;
            report.SetNF(dm());
            report.Editar(this);
        });
    });
    resize(760, 640);
}

TNotaFiscalDM *TFormNotaFiscalMan::dm() const
{
    // Null while no data module is set, or when the one set is of another class; the callers that
    // can run in that state test for it.
    return qobject_cast<TNotaFiscalDM *>(DataModule());
}

// Binds the widgets to the invoice. Each call creates new bindings and connections and the lambdas
// keep the pointer, so it is meant to run once per form, with a data module that lives as long as
// the form's actions do.
void TFormNotaFiscalMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TNotaFiscalDM *nf = dm();
    if (!nf)
        return;
    // Fetches the items and due dates only if they are not open yet. Details already open, such as
    // those TNotaFiscalEmissor filled for a new invoice, are left as they are.
    if (!nf->cdsItens->Active())
        nf->cdsNF->FetchDetails();
    new TEditBinding(EditNumero, DataSource, QStringLiteral("NUMERO"));
    new TDateBinding(qobject_cast<QDateEdit *>(EditDataEmissao), DataSource, QStringLiteral("DATAEMISSAO"));
    new TEditBinding(EditSerie, DataSource, QStringLiteral("SERIE"));
    new TEditBinding(EditClienteNome, DataSource, QStringLiteral("RAZAOSOCIAL"));
    // The client and CFOP modules have to be registered by now, because their meta-objects are
    // read straight from the search result.
    FrameCliente->SetEntityModuleClass(
        *GetModuleManager().FindModule(nfcModuloPorClasse("TClienteModule"))->metaObject());
    FrameCliente->SetDataBinding(&nfcF(*nf->cdsNF, "CLIENTE"));
    FrameCFOP->SetEntityModuleClass(*GetModuleManager().FindModule(IdCFOP)->metaObject());
    FrameCFOP->SetDataBinding(&nfcF(*nf->cdsNF, "CFOP_ID"));
    GridItens->setModel(new TDataSetModel(nf->cdsItens, GridItens));
    static_cast<TDataSetModel *>(GridItens->model())
        ->setFields({&nfcF(*nf->cdsItens, "DESCRICAO"), &nfcF(*nf->cdsItens, "VALOR")});
    nfcF(*nf->cdsItens, "DESCRICAO").SetDisplayLabel(QStringLiteral("Serviço"));
    GridItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridVencimentos->setModel(new TDataSetModel(nf->cdsVencimentos, GridVencimentos));
    static_cast<TDataSetModel *>(GridVencimentos->model())
        ->setFields({&nfcF(*nf->cdsVencimentos, "DATA"), &nfcF(*nf->cdsVencimentos, "VALOR")});
    // The row gets its own key and a starting description and is posted at once, so it does not
    // stay in insert state. The amount is left for the user to fill in.
    connect(ActionAdicionarItem, &QAction::triggered, this, [this, nf] {
        ExecutarNaTela([nf] {
            TQueryDataSet &i = *nf->cdsItens;
            i.Append();
            nfcF(i, "CODIGO").SetAsString(Guid::create());
            nfcF(i, "DESCRICAO").SetAsString(QStringLiteral("Serviço"));
            i.Post();
        });
    });
    connect(ActionExcluirItem, &QAction::triggered, this, [this, nf] {
        ExecutarNaTela([nf] {
            if (!nf->cdsItens->IsEmpty())
                nf->cdsItens->Delete();
        });
    });
    // A new due date starts with today. If the user clears it, Validar later asks whether the
    // instalment is payable on presentation.
    connect(ActionAdicionarVencimento, &QAction::triggered, this, [this, nf] {
        ExecutarNaTela([nf] {
            TQueryDataSet &v = *nf->cdsVencimentos;
            v.Append();
            nfcF(v, "NF_VENCIMENTO_ID").SetAsString(Guid::create());
            nfcF(v, "DATA").SetAsDateTime(TDateTime::today());
            v.Post();
        });
    });
    connect(ActionExcluirVencimento, &QAction::triggered, this, [this, nf] {
        ExecutarNaTela([nf] {
            if (!nf->cdsVencimentos->IsEmpty())
                nf->cdsVencimentos->Delete();
        });
    });
}

void TFormNotaFiscalMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TNotaFiscalDM *nf = dm();
    if (!nf)
        return;
    // An invoice that comes from a contract keeps the contract's client, shown as a read-only name
    // instead of the lookup, and offers no button to add due dates.
    const bool contrato = !nfcF(*nf->cdsNF, "CONTRATO_ID").AsString().trimmed().isEmpty();
    ActionAdicionarVencimento->setVisible(!contrato);
    FrameCliente->setVisible(!contrato);
    EditClienteNome->setVisible(contrato);
    atualizarChave();
    // Comes last, after the form is set up, so an issued or cancelled invoice opens already
    // locked.
    travarSeEmitida();
}

// Locks the form once the NFCom is authorised or the invoice is cancelled. It works in one
// direction only: no path here enables the controls again. It runs when the form is shown and
// after each print, since printing may be what gets the authorisation.
void TFormNotaFiscalMan::travarSeEmitida()
{
    TNotaFiscalDM *nf = dm();
    if (!nf || nf->cdsNF->IsEmpty())
        return;
    const bool emitida = nf->NFComJaAutorizada() || !nfcF(*nf->cdsNF, "CANCELADA_EM").IsNull();
    if (!emitida)
        return;
    // This covers the editors bound through DataSource. The lookup frames are bound to their
    // fields and the grids to the detail datasets, so they are closed separately below, together
    // with the actions that add and delete rows.
    DataSource->SetSomenteLeitura(true);
    for (QWidget *w : std::initializer_list<QWidget *>{FrameCliente, FrameCFOP, EditDataEmissao, EditNumero})
        w->setEnabled(false);
    for (QAction *a : {ActionAdicionarItem, ActionExcluirItem, ActionAdicionarVencimento, ActionExcluirVencimento})
        a->setEnabled(false);
    for (QTableView *g : {GridItens, GridVencimentos})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Shows what the authority returned for the invoice: key, status, protocols and QR code. Parts
// without data are hidden, so an invoice without electronic data shows none of these rows. It only
// reads the dataset and can be called again whenever the stored data changes.
void TFormNotaFiscalMan::atualizarChave()
{
    TNotaFiscalDM *nf = dm();
    if (!nf)
        return;
    const TDataSet &n = *nf->cdsNF;
    const QString nfcom = nfcF(n, "NFCOM_CHAVE").AsString().trimmed();
    // The NFCom key takes precedence over CUSTOM_CHAVE. The row is shown only if there is an NFCom
    // key or an NFSC_MD5 value, so CUSTOM_CHAVE alone does not make it appear.
    EditChave->setText(nfcom.isEmpty() ? nfcF(n, "CUSTOM_CHAVE").AsString() : nfcom);
    const bool chave = !nfcF(n, "NFSC_MD5").IsNull() || !nfcom.isEmpty();
    EditChave->setVisible(chave);
    LabelChave->setVisible(chave);
    // A cancellation the authority registered is the NFCom's status from then on.
    const bool nfcomCancelada = !nfcF(n, "NFCOM_CANCELAMENTO_PROTOCOLO").AsString().trimmed().isEmpty();
    const QString status = nfcomCancelada ? QStringLiteral("Cancelamento de NFCom homologado")
                                          : nfcF(n, "NFCOM_STATUS_DESCRICAO").AsString();
    LabelStatusNFCom->setVisible(!status.isEmpty());
    LabelStatusNFCom->setText(status);
    // Compares in upper case on a stem without accents, so "Rejeição: ..." and "NFCom rejeitada"
    // both turn red. Other texts get an empty style, which clears the red left by an earlier
    // status.
    LabelStatusNFCom->setStyleSheet(status.toUpper().contains(QStringLiteral("REJEI")) ? QStringLiteral("color: red;")
                                                                                       : QString());
    // The authority's protocols: of the authorisation and, once it registered it, of the
    // cancellation.
    const auto quando = [&n](const char *campo) {
        const TField &f = nfcF(n, campo);
        // A missing date gives an empty suffix, so the protocol number is still shown alone. With
        // a date the suffix reads like " - 05/03/2024 14:07:09".
        return f.IsNull() ? QString()
                          : QStringLiteral(" - ")
                                + f.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    };
    QStringList protocolos;
    const QString autorizacao = nfcF(n, "NFCOM_PROTOCOLO").AsString().trimmed();
    if (!autorizacao.isEmpty())
        protocolos << QStringLiteral("Protocolo de autorização: ") + autorizacao + quando("NFCOM_DATA_AUTORIZACAO");
    const QString cancelamento = nfcF(n, "NFCOM_CANCELAMENTO_PROTOCOLO").AsString().trimmed();
    if (!cancelamento.isEmpty())
        protocolos << QStringLiteral("Cancelamento homologado, protocolo: ") + cancelamento
                          + quando("NFCOM_CANCELAMENTO_DATA");
    LabelProtocoloNFCom->setText(protocolos.join(u'\n'));
    LabelProtocoloNFCom->setVisible(!protocolos.isEmpty());
    // The QR code of an authorised NFCom, as the auxiliary document prints it (4 pixels a module).
    const QString qr = autorizacao.isEmpty() ? QString() : nfcF(n, "NFCOM_QRCODE").AsString().trimmed();
    const QImage imagem = qr.isEmpty() ? QImage() : CodigoQR(qr);
    // Enlarges by a whole factor without smoothing, which keeps the edges of the modules sharp for
    // a scanner: an image of 33 by 33 becomes 132 by 132. Without an image the pixmap is cleared
    // and the label hidden.
    LabelQRCodeNFCom->setPixmap(imagem.isNull() ? QPixmap()
                                                : QPixmap::fromImage(imagem.scaled(
                                                    imagem.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)));
    LabelQRCodeNFCom->setToolTip(qr);
    LabelQRCodeNFCom->setVisible(!imagem.isNull());
}

// Checks the invoice before it is saved, and needs a data module to be set. At least one due date
// and one item are required; each error names the grid concerned.
void TFormNotaFiscalMan::Validar()
{
    TNotaFiscalDM *nf = dm();
    // A row still being edited is posted first, so the checks below see what the user typed last.
    for (TQueryDataSet *d : {nf->cdsItens, nf->cdsVencimentos})
        if (d->State() != TDataSetState::dsBrowse)
            d->Post();
    if (nf->cdsVencimentos->IsEmpty())
        throw EValidationError(QStringLiteral("Você precisa cadastrar as faturas!"), GridVencimentos);
    if (nf->cdsItens->IsEmpty())
        throw EValidationError(QStringLiteral("Você precisa cadastrar itens na nota!"), GridItens);
    TQueryDataSet &v = *nf->cdsVencimentos;
    // Asks once for each due date without a date, counting from 1: if the second of three rows has
    // none, the question is about "parcela 2". Answering no aborts at that point, and the
    // remaining rows are not asked about.
    for (int r = 0; r < v.RecordCount(); ++r)
        if (v.ValueAt(r, nfcF(v, "DATA")).isNullOrUnassigned()
            && !PerguntaContraApresentacao()(
                QStringLiteral("A parcela %1 está sem vencimento. É contra apresentação?").arg(r + 1)))
            Abort();
}

// ---- example texts ----------------------------------------------------------------------------

TFormExemploPreenchimentoTags::TFormExemploPreenchimentoTags(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormExemploPreenchimentoTags"));
    setWindowTitle(QStringLiteral("Exemplo de Preenchimento de TAGs"));
    auto *l = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    l->addWidget(Memo);
    // The Close button has the reject role in Qt, so its click arrives as rejected and not as
    // accepted.
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(botoes);
    resize(560, 300);
}

void TFormExemploPreenchimentoTags::Abrir(TTipoTags tipo, QWidget *parent)
{
    TFormExemploPreenchimentoTags dialogo(parent);
    dialogo.Memo->setPlainText(ExemploPreenchimentoTags(tipo));
    dialogo.exec();
}

// ---- registration -----------------------------------------------------------------------------

bool EmitirNotaFiscalDoContrato(const QString &contrato, QWidget *parent)
{
    auto *nf = new TNotaFiscalDM;
    auto *form = new TFormNotaFiscalMan(parent);
    // From here on the form owns the data module, so both are destroyed together.
    nf->setParent(form);
    // Fills the invoice before the form sees it: SetDataModule then finds the details open and
    // does not fetch them from the database.
    TNotaFiscalEmissor().Executar(contrato, nf);
    form->SetDataModule(nf);
    return form->Editar(true);
}

QString IdModuloCFOP()
{
    return IdCFOP;
}

void RegistrarModulosNotaFiscal()
{
    RegistrarParametrosNotaFiscal();
    RegistrarConfigFinanceiro();
    // The NFCom send's success, in the information box.
    TNotaFiscalDM::SetAviso([](const QString &texto) { MostrarInformacao(texto); });
    // Plain functions are handed to the financial entries screen, so it can issue, list and mail
    // invoices without depending on these forms.
    TFormLancamentosCon::SetEmitirNF(EmitirNotaFiscalDoContrato);
    TFormLancamentosCon::SetConsultarNF([](const QString &contrato, QWidget *) {
        if (contrato.isEmpty())
            throw EValidationError(QStringLiteral("O lançamento não pertence a um contrato."));
        TFormNotaFiscalCon::AbrirPorContrato(contrato);
    });
    TFormLancamentosCon::SetEnviarNFPorEmail(
        [](const QString &nf, QWidget *) { TFaturamentoPorEmailEmissor().Executar(nf); });
    TModuleManager &m = GetModuleManager();
    // A repeated call renews the parameters and hooks above but stops here, so the modules, the
    // lookup and the screens are registered just once.
    if (m.FindModule(IdNotaFiscal))
        return;
    auto *notas = new TNotaFiscalModule;
    auto *cfop = new TCFOPModule;
    DefinirModulosMenu(*notas, {7});
    DefinirModulosMenu(*cfop, {7});
    m.RegisterModule(notas);
    m.RegisterModule(cfop);
    GetLookup().Registrar(TDmCFOP::staticMetaObject);
    // Only the recipe is stored. The form is created when the main window opens the screen, which
    // is also when its constructor checks the permission.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormNotaFiscalCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormNotaFiscalCon); });
    // The module is looked up when the screen is opened, not now, and nothing happens if it is not
    // found or is not a visual module.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormCFOPCon"), [](TBaseMainForm &principal) {
        if (auto *modulo = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(IdCFOP)))
            principal.AbrirModulo(*modulo);
    });
}

#include "NotaFiscalForms.moc"
