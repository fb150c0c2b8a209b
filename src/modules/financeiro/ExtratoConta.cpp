/*
 * Shows the statement of one account over a period and lets the user close or reopen a day's cash
 * or open the entry behind a line. The filters feed the data module, which runs the query with the
 * account and the two dates; the grid paints the rows. FECHADO tells the two kinds of line apart:
 * filled on a day line, blank on an entry line, and the painting, clicks and repositioning all
 * rest on that. Closing and reopening act on the dataset's current record, so the clicked row must
 * be made current first. The data module remembers the last account and period it opened, so it
 * can repeat the query after a change.
 */
#include "ExtratoConta.h"

#include "ContaData.h"
#include "FinanceiroData.h"
#include "LancMan.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/Pergunta.h"
#include "ui/grid/GridModel.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace {

// Returns a reference to the one callback shared by every statement screen, so assigning to the
// result replaces the form that opens entries. The default loads the entry by its key and fails
// with a message if it is gone.
TFormExtratoContaCon::TEditarLancamento &extEditarLancamento()
{
    static TFormExtratoContaCon::TEditarLancamento editar = [](QWidget *parent, const QString &codigo) {
        TDmFinanceiro dm;
        dm.cdsLanc->GetRecordByPK(TVariant(codigo));
        if (dm.cdsLanc->IsEmpty())
            throw EValidationError(QStringLiteral("Lançamento não encontrado."));
        // Declared after dm, so the form is destroyed before the data module it points to.
        auto *form = new TFormLancMan(parent, false);
        std::unique_ptr<TFormLancMan> dono(form);
        form->SetDataModule(&dm);
        return form->Editar(true);
    };
    return editar;
}

// Checks the right against the current company. Nothing is returned, so only an exception from the
// check can stop the caller.
void extExigir(int direito)
{
    GetAutorizacao().CheckPermission(QString::number(direito), GetParamManager().CompanyID());
}

// Tells whether a grid column shows the given field; an index out of range or a column without a
// field counts as no.
bool extCampoDaColuna(const TGridDataController &c, int coluna, const char *campo)
{
    return coluna >= 0 && coluna < c.ColumnCount() && c.Column(coluna).field
           && c.Column(coluna).field->FieldName() == QLatin1String(campo);
}

// Reads by record index and leaves the dataset's current record alone, so it can be called while
// painting. The trim matters because a fixed-width blank must count as empty: "1" is a day line, "
// " is an entry line.
bool extLinhaDoDia(const TDataSet &ds, int record)
{
    return !ds.ValueAt(record, ds.FieldByName(QStringLiteral("FECHADO"))).toString().trimmed().isEmpty();
}

// "Fechado" of a day line is a check box; on entry lines it stays empty text.
class TExtratoDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills in the text and the other options first; the changes below would be
        // overwritten if they came earlier.
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *model = qobject_cast<const TGridModel *>(index.model());
        const TGridDataController *c = model ? model->Controller() : nullptr;
        const int record = model ? model->RecordOf(index) : -1;
        if (!c || !c->DataSet() || record < 0 || !extCampoDaColuna(*c, index.column(), "FECHADO")
            || !extLinhaDoDia(*c->DataSet(), record))
            return;
        const TDataSet &ds = *c->DataSet();
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState =
            ds.ValueAt(record, ds.FieldByName(QStringLiteral("FECHADO"))).toString() == QLatin1String("1")
                ? Qt::Checked
                : Qt::Unchecked;
        // Without this the raw FECHADO value would be drawn beside the check box.
        option->text.clear();
    }
};

} // namespace

// ---- data module ----------------------------------------------------------------------------

TDmExtratoConta::TDmExtratoConta(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmExtratoConta"));
    cdsExtratoConta = &AddDataSet(QStringLiteral("cdsExtratoConta"), QStringLiteral("dspExtratoConta"));
    TQueryDataSet &ds = *cdsExtratoConta;
    using T = TFieldType;
    NovoCampo(ds, "FECHADO", T::ftFixedChar, 1, "Fechado");
    NovoCampo(ds, "DATA", T::ftTimeStamp, 0, "Data").SetTag(15);
    // Hidden from the user but still needed: it is the key used to open the entry and to find the
    // line again after a reload.
    NovoCampo(ds, "FINANCEIRO_ID", T::ftFixedChar, 38, "Lançamento").SetVisible(false);
    NovoCampo(ds, "NUMERO", T::ftString, 10, "Número");
    NovoCampo(ds, "DOCUMENTO", T::ftString, 10, "Documento");
    NovoCampo(ds, "NUMERO_BOLETO", T::ftInteger, 0, "Boleto");
    NovoCampo(ds, "NUMERO_CHEQUE", T::ftString, 10, "Cheque");
    NovoCampo(ds, "PESSOA_NOME", T::ftString, 50, "Pessoa");
    NovoCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(ds, "VALOR", T::ftCurrency, 0, "Valor");
    // Creates a named column layout from field names, in the order given; the last argument marks
    // the layout that is active at first.
    const auto visao = [&ds](const char *nome, std::initializer_list<const char *> campos, bool ativa) {
        std::vector<TField *> fs;
        for (const char *campo : campos)
            fs.push_back(&CampoDe(ds, campo));
        ds.CreateView(QString::fromUtf8(nome), fs, ativa);
    };
    visao("Padrão", {"FECHADO", "DATA", "PESSOA_NOME", "DESCRICAO", "VALOR"}, true);
    visao("Detalhada",
          {"FECHADO", "DATA", "NUMERO", "NUMERO_CHEQUE", "NUMERO_BOLETO", "DOCUMENTO", "PESSOA_NOME", "DESCRICAO",
           "VALOR"},
          false);
    // Abrir fills these parameters by name before each query, so the names must stay the same in
    // both places.
    ds.Params().CreateParam(T::ftFixedChar, QStringLiteral("PCONTA_ID"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA_INICIO"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA_FIM"));
    SetDataSet(cdsExtratoConta);
}

// Runs the query for one account and period. The account and dates are stored only once the query
// has opened, so reabrir always repeats one that worked. Controls are enabled again on failure
// too, otherwise the grid would stay frozen.
void TDmExtratoConta::Abrir(const QString &ContaID, const QDate &DataInicio, const QDate &DataFim)
{
    TQueryDataSet &ds = *cdsExtratoConta;
    ds.DisableControls();
    try {
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PCONTA_ID")).SetValue(TVariant(ContaID));
        ds.Params().ParamByName(QStringLiteral("PDATA_INICIO")).SetValue(TVariant(TDateTime::fromDate(DataInicio)));
        ds.Params().ParamByName(QStringLiteral("PDATA_FIM")).SetValue(TVariant(TDateTime::fromDate(DataFim)));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
    FContaID = ContaID;
    m_inicio = DataInicio;
    m_fim = DataFim;
}

void TDmExtratoConta::reabrir()
{
    // Back on the same line: a day line by its day (entries added meanwhile move it down), an
    // entry line by its entry.
    TQueryDataSet &ds = *cdsExtratoConta;
    // The current line's identity is read before Abrir, which replaces the rows.
    const bool dia = ds.Active() && !ds.IsEmpty() && !CampoVazio(ds, "FECHADO");
    const QDate data = ds.Active() && !ds.IsEmpty() ? CampoDe(ds, "DATA").AsDateTime().toDateTime().date() : QDate();
    const QString lancamento = ds.Active() && !ds.IsEmpty() ? CampoDe(ds, "FINANCEIRO_ID").AsString() : QString();
    Abrir(FContaID, m_inicio, m_fim);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // The date alone is not enough for a day line, because the day's entries carry dates as
        // well; FECHADO must also be filled.
        if (dia ? !CampoVazio(ds, "FECHADO") && CampoDe(ds, "DATA").AsDateTime().toDateTime().date() == data
                : CampoDe(ds, "FINANCEIRO_ID").AsString() == lancamento)
            return;
    }
    // The line is no longer in the statement, so the first one becomes current.
    // AtualizarSituacaoConta has to allow for this jump.
    ds.First();
}

void TDmExtratoConta::FecharCaixa()
{
    extExigir(56);
    AtualizarSituacaoConta(taFechamento);
}

void TDmExtratoConta::ReabrirCaixa()
{
    extExigir(57);
    AtualizarSituacaoConta(taAbertura);
}

// Closes or reopens the day of the current record, which the caller must have placed on a day
// line. With the 10th current, closing stores the 10th as the account's closing date and reopening
// stores the 9th.
void TDmExtratoConta::AtualizarSituacaoConta(TTipoAtualizacao TipoAtualizacao)
{
    Q_ASSERT(!FContaID.isEmpty());
    if (FContaID.isEmpty())
        throw EError(QStringLiteral("Nenhuma conta aberta no extrato."));
    TQueryDataSet &ds = *cdsExtratoConta;
    const QDate dia = CampoDe(ds, "DATA").AsDateTime().toDateTime().date();
    TDmConta contas;
    if (TipoAtualizacao == taFechamento) {
        // The balance the user has seen is kept before the reload, to be compared with the fresh
        // one.
        const TCurrency visto = CampoDe(ds, "VALOR").AsCurrency();
        reabrir();
        // The day is compared as well as the balance: if the day line has gone, reabrir lands on
        // the first line, whose amount could match by chance. On a mismatch nothing is stored and
        // the grid already shows the new figures.
        if (CampoDe(ds, "VALOR").AsCurrency() != visto || CampoDe(ds, "DATA").AsDateTime().toDateTime().date() != dia)
            throw EValidationError(QStringLiteral("O saldo da conta foi alterado durante a conferência |Por favor "
                                                  "confira novamente os dados antes de fechar o caixa."));
        contas.AtualizarDataFechamento(FContaID, TDateTime::fromDate(dia));
    } else {
        contas.AtualizarDataFechamento(FContaID, TDateTime::fromDate(dia.addDays(-1)));
    }
    // Reloads so the day lines show their new closed state, staying on the same day.
    reabrir();
}

// ---- consult ---------------------------------------------------------------------------------

void TFormExtratoContaCon::SetEditarLancamento(TEditarLancamento editar)
{
    extEditarLancamento() = std::move(editar);
}

TFormExtratoContaCon::TFormExtratoContaCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    // Checked before any control or data module is created, so a user without the right never gets
    // a screen.
    extExigir(75);
    setObjectName(QStringLiteral("TFormExtratoContaCon"));
    setWindowTitle(QStringLiteral("Extrato"));
    m_dm = new TDmExtratoConta(this);
    m_contas = new TDmContaEmpresa(this);

    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosExtrato"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Conta:"), filtros));
    ComboConta = new QComboBox(filtros);
    ComboConta->setObjectName(QStringLiteral("ComboConta"));
    ComboConta->setMinimumWidth(200);
    lf->addWidget(ComboConta);
    lf->addWidget(new QLabel(QStringLiteral("Período"), filtros));
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    lf->addWidget(PeriodoFrame);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);

    ActionAbrirLancamento = new QAction(QStringLiteral("Abrir Lançamento"), this);
    ActionAbrirLancamento->setObjectName(QStringLiteral("ActionAbrirLancamento"));
    BarraDireita->addAction(ActionAbrirLancamento);
    connect(ActionAbrirLancamento, &QAction::triggered, this,
            [this] { executar([this] { ActionAbrirLancamentoExecute(); }); });
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) {
        // A double click does not go through the action, so its enabled state has to be tested
        // here.
        if (ActionAbrirLancamento->isEnabled())
            executar([this] { ActionAbrirLancamentoExecute(); });
    });
    connect(Grid, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoes(); });
    connect(&Grid->View(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const TGridDataController &c = Grid->Controller();
        const int record = Grid->Model().RecordOf(index);
        if (record < 0 || index.column() >= c.ColumnCount() || !c.Column(index.column()).field)
            return;
        const QString campo = c.Column(index.column()).field->FieldName();
        executar([this, record, campo] { CelulaClicada(record, campo); });
    });
    // A day line only makes sense after the entries it sums up, and sorting by a column would
    // separate them.
    Grid->SetSortingAllowed(false);
    SetDataSet(m_dm->cdsExtratoConta);
    // The view does not take ownership of its delegate, so Grid is made its parent and frees it.
    Grid->View().setItemDelegate(new TExtratoDelegate(Grid));
    // Day lines in bold, bold red below zero; on entry lines only a negative amount in red.
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        const TQueryDataSet &ds = *m_dm->cdsExtratoConta;
        if (record < 0 || record >= ds.RecordCount())
            return {};
        const bool dia = extLinhaDoDia(ds, record);
        const bool negativo = ds.ValueAt(record, ds.FieldByName(QStringLiteral("VALOR"))).toDouble() < 0;
        if (role == Qt::FontRole && dia) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::ForegroundRole && negativo && (dia || extCampoDaColuna(Grid->Controller(), column, "VALOR")))
            return QBrush(Qt::red);
        return {};
    };
    atualizarAcoes();
}

// Refills the combo with the current company's accounts and keeps the chosen one if it is still
// listed.
void TFormExtratoContaCon::preencherContas()
{
    m_contas->FiltrarContaPorEmpresa(GetParamManager().CompanyID());
    if (!m_contas->cdsContaLookup->Active())
        m_contas->OpenLookups();
    TDataSet &ds = *m_contas->cdsContaLookup;
    // Read before clear(), which drops the selection.
    const QVariant atual = ComboConta->currentData();
    ComboConta->clear();
    // The blank item stands for no account; AplicarFiltros refuses it.
    ComboConta->addItem(QString(), QString());
    for (int i = 0; i < ds.RecordCount(); ++i)
        ComboConta->addItem(ds.ValueAt(i, ds.FieldByName(QStringLiteral("DESCRICAO"))).toString(),
                            ds.ValueAt(i, ds.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed());
    const int indice = ComboConta->findData(atual);
    // findData gives -1 when the account is no longer listed; the blank item is chosen then.
    ComboConta->setCurrentIndex(indice < 0 ? 0 : indice);
}

void TFormExtratoContaCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    preencherContas();
    const QDate hoje = QDate::currentDate();
    // The period runs from the first of the month to today: on 17 March, from 1 to 17 March.
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    PeriodoFrame->SetDataFim(hoje);
}

void TFormExtratoContaCon::OrdenacaoPadrao()
{
    // The server's order: the days ascending, each day's entries before its day line.
}

void TFormExtratoContaCon::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    // AbrirDataSet passes the account code on without testing it, so a blank choice has to be
    // stopped here.
    if (ComboConta->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Selecione a conta!"), ComboConta);
    PeriodoFrame->Validar(false);
}

void TFormExtratoContaCon::AbrirDataSet()
{
    m_dm->Abrir(ComboConta->currentData().toString(), PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
    atualizarAcoes();
}

QString TFormExtratoContaCon::GetTituloRelatorio()
{
    // The period text brings its own " - " before the dates.
    return QStringLiteral("%1 - %2").arg(windowTitle(), ComboConta->currentText() + PeriodoFrame->PeriodoPorExtenso());
}

// Opening an entry needs a current line with an entry key. The open and empty tests come first so
// the field is read only when there is a row.
void TFormExtratoContaCon::atualizarAcoes()
{
    TQueryDataSet &ds = *m_dm->cdsExtratoConta;
    ActionAbrirLancamento->setEnabled(ds.Active() && !ds.IsEmpty() && !CampoVazio(ds, "FINANCEIRO_ID"));
}

// Asks for confirmation, then reopens a closed day or closes an open one. Clicks on other columns
// or on entry lines are ignored.
void TFormExtratoContaCon::CelulaClicada(int record, const QString &campo)
{
    TQueryDataSet &ds = *m_dm->cdsExtratoConta;
    if (campo != QLatin1String("FECHADO") || !ds.Active() || record < 0 || record >= ds.RecordCount()
        || !extLinhaDoDia(ds, record))
        return;
    // Grid records count from 0 and RecNo from 1, so record 0 becomes RecNo 1. The data module
    // works on the current record, so this must come before either operation.
    ds.SetRecNo(record + 1);
    if (CampoDe(ds, "FECHADO").AsString() == QLatin1String("1")) {
        if (TPergunta::Perguntar(QStringLiteral("Confirma reabrir o caixa deste dia?"), QStringLiteral("Reabrir Caixa"),
                                 QStringLiteral("Cancelar"), TPergunta::ipPergunta, TPergunta::bpNao, {}, {}))
            ExecutarComCursorEspera([this] { m_dm->ReabrirCaixa(); });
    } else if (TPergunta::Perguntar(QStringLiteral("Confirma fechar o caixa deste dia?"),
                                    QStringLiteral("Fechar Caixa"), QStringLiteral("Cancelar"), TPergunta::ipPergunta,
                                    TPergunta::bpNao, {}, {})) {
        ExecutarComCursorEspera([this] { m_dm->FecharCaixa(); });
        // Reached only when the closing succeeded; a refusal or a changed balance leaves by
        // exception before it.
        GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("Caixa Fechado"));
    }
    atualizarAcoes();
}

void TFormExtratoContaCon::ActionAbrirLancamentoExecute()
{
    TQueryDataSet &ds = *m_dm->cdsExtratoConta;
    // Tested again because this method is public and can be called without the action.
    if (!ds.Active() || ds.IsEmpty() || CampoVazio(ds, "FINANCEIRO_ID"))
        return;
    // Reloads only after a save. The account comes from the open statement, since the combo may
    // have been changed without a new search.
    if (extEditarLancamento()(this, CampoDe(ds, "FINANCEIRO_ID").AsString().trimmed()))
        m_dm->Abrir(m_dm->ContaID(), PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
    atualizarAcoes();
}

// Registers a factory under the screen's name; each call builds a new form, so the right is
// checked at every opening.
void RegistrarExtratoConta()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormExtratoContaCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormExtratoContaCon); });
}
