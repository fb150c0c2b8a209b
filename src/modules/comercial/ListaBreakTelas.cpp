/*
 * Shows the break lists in a dialog and edits one list at a time in a separate form, both working
 * on the same TDmListaBreak. The dialog opens the lists, keeps the grid row and the current record
 * together, and offers a list per weekday. The edit form loads the current list's breaks when
 * shown, fills or changes them in bulk, and stores them after the list itself. Nearly every
 * command ends by refreshing what depends on the data: the footer in the form, the combos and
 * actions in the dialog. Commands raise validation errors, and their actions run them inside
 * ExecutarNaTela.
 */
#include "ListaBreakTelas.h"

#include "GerarHorariosForm.h"
#include "ListaBreakData.h"
#include "ListaBreakRegras.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/DataSetModel.h"
#include "data/QueryDataSet.h"
#include "report/PrintControlWrapper.h"
#include "report/ReportPreview.h"
#include "report/TabelaReport.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"
#include "ui/main/PrincModulos.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Builds a read-only grid that selects whole rows. The model is set here, which also creates the
// selection model that listaBreakSeguirGrid connects to, so this has to be called first.
QTableView *listaBreakGrid(QWidget *parent, const char *nome, TDataSetModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(nome));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setModel(model);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The grid's current row becomes the data set's current record.
void listaBreakSeguirGrid(QTableView *grid, TDataSet &ds, QObject *contexto, const std::function<void()> &depois)
{
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, contexto,
                     [&ds, depois](const QModelIndex &atual) {
                         // Rows count from 0 and records from 1, so row 0 is record 1. The bound
                         // check ignores a row the data set no longer has, and a closed data set
                         // is left alone.
                         if (atual.isValid() && ds.Active() && atual.row() < ds.RecordCount())
                             ds.SetRecNo(atual.row() + 1);
                         // Runs even when no row is current, so that the actions can be disabled
                         // once the grid is empty.
                         if (depois)
                             depois();
                     });
}

QLineEdit *listaBreakHora(QWidget *parent, const char *nome, const QString &inicial)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    // The mask accepts digits only and keeps the colon in the text, which the range comparison
    // later drops.
    edit->setInputMask(QStringLiteral("99:99;_"));
    edit->setText(inicial);
    edit->setMaximumWidth(80);
    return edit;
}

// The breaks as the list's staff read them: "hh:mm", the duration, "Local" or "Rede".
class TListaBreakModel : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    // Changes only the displayed text; other roles get the base value. The column numbers rely on
    // the field order given in SetDataModule: time, duration, type.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = TDataSetModel::data(index, role);
        if (role != Qt::DisplayRole)
            return v;
        // "0830" is shown as "08:30"; a value of another length is shown as it is.
        if (index.column() == 0 && v.toString().size() == 4)
            return v.toString().insert(2, u':');
        if (index.column() == 2)
            return v.toString() == QLatin1String("1") ? QStringLiteral("Rede") : QStringLiteral("Local");
        return v;
    }

    // Replaces the field labels with titles for the three columns; anything else falls back to the
    // base.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titulos = {QStringLiteral("Horário"), QStringLiteral("Tempo"), QStringLiteral("Tipo")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titulos.size())
            return titulos.at(section);
        return TDataSetModel::headerData(section, orientation, role);
    }
};

} // namespace

// ---- the edit form of one list ----

TFormListaBreakMan::TFormListaBreakMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormListaBreakMan"));
    setWindowTitle(QStringLiteral("Lista de Breaks"));
    setMinimumSize(600, 600);
    EditDescricao = new QLineEdit(cxTabSheetDetalhes);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);

    auto *horarios = new QWidget(cxTabSheetDetalhes);
    auto *h = new QVBoxLayout(horarios);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Horários"), horarios));
    GridBreaks = new QTableView(horarios);
    GridBreaks->setObjectName(QStringLiteral("GridBreaks"));
    h->addWidget(GridBreaks);
    LabelRodape = new QLabel(horarios);
    LabelRodape->setObjectName(QStringLiteral("LabelRodape"));
    h->addWidget(LabelRodape);
    LayoutDetalhes->addRow(horarios);

    PagePreenchimento = new QTabWidget(cxTabSheetDetalhes);
    PagePreenchimento->setObjectName(QStringLiteral("PagePreenchimento"));
    auto *criar = new QWidget(PagePreenchimento);
    auto *c = new QVBoxLayout(criar);
    FrameGerador = new TFrameGeradorHorarios(criar);
    c->addWidget(FrameGerador);
    auto *linhaCriar = new QFormLayout;
    EditTempo = new QLineEdit(criar);
    EditTempo->setObjectName(QStringLiteral("EditTempo"));
    linhaCriar->addRow(QStringLiteral("Tempo:"), EditTempo);
    c->addLayout(linhaCriar);
    // Each bulk change is an action with a button that triggers it, so both ways in share one
    // handler.
    ActionCriarBreaks = new QAction(QStringLiteral("Criar Breaks"), this);
    ActionCriarBreaks->setObjectName(QStringLiteral("ActionCriarBreaks"));
    auto *botaoCriar = new QPushButton(ActionCriarBreaks->text(), criar);
    botaoCriar->setObjectName(QStringLiteral("ButtonCriarBreaks"));
    c->addWidget(botaoCriar);
    PagePreenchimento->addTab(criar, QStringLiteral("Criar Breaks"));

    auto *alterar = new QWidget(PagePreenchimento);
    auto *a = new QFormLayout(alterar);
    MaskEditInicio = listaBreakHora(alterar, "MaskEditInicio", QStringLiteral("00:00"));
    MaskEditFim = listaBreakHora(alterar, "MaskEditFim", QStringLiteral("23:59"));
    EditTempoBreak = new QLineEdit(alterar);
    EditTempoBreak->setObjectName(QStringLiteral("EditTempoBreak"));
    a->addRow(QStringLiteral("Hora Início:"), MaskEditInicio);
    a->addRow(QStringLiteral("Hora Fim:"), MaskEditFim);
    a->addRow(QStringLiteral("Tempo:"), EditTempoBreak);
    ActionAlterarBreaks = new QAction(QStringLiteral("Alterar Tempo"), this);
    ActionAlterarBreaks->setObjectName(QStringLiteral("ActionAlterarBreaks"));
    auto *botaoAlterar = new QPushButton(ActionAlterarBreaks->text(), alterar);
    botaoAlterar->setObjectName(QStringLiteral("ButtonAlterarBreaks"));
    a->addRow(botaoAlterar);
    PagePreenchimento->addTab(alterar, QStringLiteral("Alterar Tempos"));
    LayoutDetalhes->addRow(QStringLiteral("Preenchimento Rápido"), PagePreenchimento);

    connect(ActionCriarBreaks, &QAction::triggered, this, [this] { ExecutarNaTela([this] { CriarBreaks(); }); });
    connect(ActionAlterarBreaks, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AlterarTempo(); }); });
    ActionImprimir = new QAction(QStringLiteral("&Imprimir"), this);
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    ActionImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Action and button both start disabled, because enabledChanged is emitted only on a change
    // and would not correct a button that began differently. AtualizarRodape enables the action
    // once there are breaks to print.
    ActionImprimir->setEnabled(false);
    addAction(ActionImprimir);
    ButtonImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    ButtonImprimir->setObjectName(QStringLiteral("ButtonImprimir"));
    ButtonImprimir->setEnabled(false);
    LayoutRodape->insertWidget(0, ButtonImprimir);
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    connect(ActionImprimir, &QAction::enabledChanged, ButtonImprimir, &QPushButton::setEnabled);
    connect(ButtonImprimir, &QPushButton::clicked, ActionImprimir, &QAction::trigger);
    connect(botaoCriar, &QPushButton::clicked, ActionCriarBreaks, &QAction::trigger);
    connect(botaoAlterar, &QPushButton::clicked, ActionAlterarBreaks, &QAction::trigger);
    resize(640, 640);
}

// Binds the form to the lists' data module, and has to come before the form is shown. A module of
// another type leaves m_dm null and the grid without a model.
void TFormListaBreakMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmListaBreak *>(value);
    if (!m_dm)
        return;
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    TQueryDataSet &b = *m_dm->cdsBreaksLista;
    m_model = new TListaBreakModel(&b, this);
    // This order is what TListaBreakModel expects in its column tests and titles.
    m_model->setFields({&b.FieldByName(QStringLiteral("HORA")), &b.FieldByName(QStringLiteral("CONTRATO")),
                        &b.FieldByName(QStringLiteral("REDE"))});
    GridBreaks->setModel(m_model);
    GridBreaks->verticalHeader()->hide();
    GridBreaks->horizontalHeader()->setStretchLastSection(true);
    for (int coluna : {0, 1})
        GridBreaks->horizontalHeader()->resizeSection(coluna, 120);
    // A model reset means the rows may have changed, so the count and total are worked out again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { AtualizarRodape(); });
}

// Loads the breaks of the list that is current at this moment, so the dialog's cursor has to be on
// the right list before the form opens. The quick fill tabs return to the first one.
void TFormListaBreakMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    PagePreenchimento->setCurrentIndex(0);
    if (m_dm)
        m_dm->CarregarBreaks(m_dm->cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString());
    AtualizarRodape();
}

// Stores the list first and its breaks second, since the breaks refer to the list's code. If the
// base fails, the breaks are not sent and stay pending.
bool TFormListaBreakMan::AplicarAtualizacoes()
{
    if (!TFormBaseEditDx::AplicarAtualizacoes())
        return false;
    TQueryDataSet &b = *m_dm->cdsBreaksLista;
    // Closed breaks have nothing to store; otherwise zero errors from ApplyUpdates means success.
    if (!b.Active() || b.ApplyUpdates(0) == 0)
        return true;
    // The error is shown here and not thrown, and the false result tells the caller that the save
    // did not finish. The server's message is preferred when there is one.
    TratarExcecaoDaTela(EValidationError(
        b.ReconcileMessage.isEmpty() ? QStringLiteral("Não foi possível gravar os breaks.") : b.ReconcileMessage));
    return false;
}

// Adds a local break of the typed duration at each time the generator frame gives. Times the list
// already has are skipped by InserirBreak, so running it twice with the same times adds nothing
// the second time.
void TFormListaBreakMan::CriarBreaks()
{
    if (EditTempo->text().trimmed().isEmpty())
        throw EValidationError(TextoSemTempoCriar, EditTempo);
    TQueryDataSet &b = *m_dm->cdsBreaksLista;
    // Its destructor runs on leaving the method, also when an exception cuts the batch short, so
    // the generator is cleared and the footer counts the breaks that did get in. The footer is
    // left alone while a record is still being inserted or edited, because counting moves the
    // cursor.
    struct Restaurar
    {
        TFormListaBreakMan *f;
        ~Restaurar()
        {
            f->FrameGerador->LimparControles();
            if (f->m_dm->cdsBreaksLista->State() == TDataSetState::dsBrowse)
                f->AtualizarRodape();
        }
    } restaurar{this};
    const std::vector<int> horarios = FrameGerador->Horarios();
    const std::int64_t tempo = TTimeFormat::StringToFrames(EditTempo->text());
    // The generator gives minutes of the day: 510 times the frames of a minute is 08:30, stored as
    // "0830".
    for (int minuto : horarios)
        m_dm->InserirBreak(minuto * TTimeFormat::FramesPorMinuto(), tempo, false);
    if (b.Active() && !b.IsEmpty())
        b.First();
    AtualizarRodape();
}

// Changes the duration of the breaks in the typed range through ListaBreakRegras and then
// refreshes the total. The blank duration is tested here as well, so that the error can carry the
// field it concerns.
void TFormListaBreakMan::AlterarTempo()
{
    if (EditTempoBreak->text().trimmed().isEmpty())
        throw EValidationError(ListaBreakRegras::TextoSemTempo, EditTempoBreak);
    try {
        ListaBreakRegras::AlterarTempo(*m_dm->cdsBreaksLista, MaskEditInicio->text(), MaskEditFim->text(),
                                       EditTempoBreak->text());
    } catch (const EValidationError &e) {
        // The rules know no controls, so the range error is recognised by its text and raised
        // again with the start field attached. Other validation errors pass unchanged.
        if (QString::fromUtf8(e.what()) == ListaBreakRegras::TextoFaixa)
            throw EValidationError(ListaBreakRegras::TextoFaixa, MaskEditInicio);
        throw;
    }
    AtualizarRodape();
}

// Counts the loaded breaks and adds up their durations in frames, formatting the sum only at the
// end. Without a data module or with closed breaks it shows zero and disables printing.
void TFormListaBreakMan::AtualizarRodape()
{
    int quantos = 0;
    std::int64_t soma = 0;
    if (m_dm && m_dm->cdsBreaksLista->Active()) {
        TQueryDataSet &b = *m_dm->cdsBreaksLista;
        quantos = b.RecordCount();
        for (int i = 1; i <= quantos; ++i) {
            // Walking the records moves the cursor, which is why the loop is followed by a return
            // to the first one. Callers should not rely on the current break after this method.
            b.SetRecNo(i);
            soma += b.FieldByName(QStringLiteral("CONTRATO")).AsInteger();
        }
        if (quantos > 0)
            b.First();
    }
    LabelRodape->setText(
        QStringLiteral("%1 horário(s)    Tempo: %2").arg(quantos).arg(TTimeFormat::HoraMinutoSegundoComPontos(soma)));
    ActionImprimir->setEnabled(quantos > 0);
}

// Builds the report from the model's display texts, so times and types print as formatted on
// screen, and the column widths follow the grid's. Without a model the table has no columns and no
// rows.
TPreparedReport TFormListaBreakMan::PrepararImpressao() const
{
    // What the grid shows, column by column.
    TTabelaImpressa tabela;
    QStringList cabecalho;
    const int colunas = m_model ? m_model->columnCount() : 0;
    for (int c = 0; c < colunas; ++c) {
        cabecalho << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        tabela.larguras << GridBreaks->columnWidth(c);
    }
    tabela.cabecalho.append(TTabelaLinha::textos(tlCabecalho, cabecalho));
    for (int r = 0; m_model && r < m_model->rowCount(); ++r) {
        QStringList linha;
        for (int c = 0; c < colunas; ++c)
            linha << m_model->data(m_model->index(r, c), Qt::DisplayRole).toString();
        tabela.linhas.append(TTabelaLinha::textos(tlDados, linha));
    }
    TConfiguracaoPagina pagina;
    pagina.titulo = QStringLiteral("Lista de Breaks - ") + EditDescricao->text();
    pagina.empresa = TPrintControlWrapper::NomeEmpresaAtual();
    return TTabelaReport::Preparar(tabela, pagina);
}

// Prepares the report and hands it to Visualizar when that is set, or else opens the preview over
// this form. The enabled test keeps a direct call from printing an empty list.
void TFormListaBreakMan::Imprimir()
{
    if (!ActionImprimir->isEnabled())
        return;
    const TPreparedReport report = PrepararImpressao();
    if (Visualizar)
        Visualizar(report);
    else
        TReportPreview::Executar(report, nullptr, this);
}

// ---- the dialog of the lists ----

TFormListaBreakCon::TFormListaBreakCon(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormListaBreakCon"));
    setWindowTitle(QStringLiteral("Listas de Breaks"));
    // The dialog owns the data module, and the edit form borrows it.
    FDm = new TDmListaBreak(this);
    TQueryDataSet &l = *FDm->cdsListasBreaks;
    // Opened before the grid, the combos and the actions are set up, as they all read its records.
    l.Open();

    auto *barra = new QToolBar(TabDetalhes);
    barra->setObjectName(QStringLiteral("BarraAcoes"));
    // Makes a toolbar action that calls the given member function. The pointer is captured by
    // value because the action fires long after this lambda's arguments are gone.
    const auto acao = [&](const char *nome, const QString &texto, void (TFormListaBreakCon::*efeito)()) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        barra->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, efeito] { ExecutarNaTela([this, efeito] { (this->*efeito)(); }); });
        return a;
    };
    ActionNovo = acao("ActionNovo", QStringLiteral("Novo"), &TFormListaBreakCon::Novo);
    ActionEditar = acao("ActionEditar", QStringLiteral("Editar"), &TFormListaBreakCon::Editar);
    ActionExcluir = acao("ActionExcluir", QStringLiteral("Excluir"), &TFormListaBreakCon::Excluir);
    ActionCopiar = acao("ActionCopiar", QStringLiteral("Copiar"), &TFormListaBreakCon::Copiar);
    LayoutDetalhes->addRow(barra);
    m_model = new TDataSetModel(&l, this);
    m_model->setFields({&l.FieldByName(QStringLiteral("DESCRICAO"))});
    Grid = listaBreakGrid(TabDetalhes, "Grid", m_model);
    // Several rows can be selected, but the commands work on the data set's current record, which
    // follows the grid's current row.
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LayoutDetalhes->addRow(Grid);
    listaBreakSeguirGrid(Grid, l, this, [this] { AtualizarAcoes(); });
    // A double click goes through the action, so it does nothing while editing is disabled.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { ActionEditar->trigger(); });
    PageControl->setTabText(0, QStringLiteral("Detalhes"));

    auto *dias = new QWidget(PageControl);
    dias->setObjectName(QStringLiteral("TabDias"));
    auto *d = new QFormLayout(dias);
    const QStringList rotulos = {QStringLiteral("Domingo:"), QStringLiteral("Segunda:"), QStringLiteral("Terça:"),
                                 QStringLiteral("Quarta:"),  QStringLiteral("Quinta:"),  QStringLiteral("Sexta:"),
                                 QStringLiteral("Sábado:")};
    // Position i means the same weekday in the labels, the setting names and CombosDias, starting
    // with Sunday at 0.
    for (int i = 0; i < 7; ++i) {
        auto *combo = new QComboBox(dias);
        combo->setObjectName(QStringLiteral("Combo") + TDmListaBreak::ParametrosDiasSemana().at(i));
        combo->setMaxVisibleItems(16);
        combo->setMinimumWidth(260);
        d->addRow(rotulos.at(i), combo);
        CombosDias.push_back(combo);
    }
    PageControl->addTab(dias, QStringLiteral("Distribuição por dia da semana"));
    // The items have to exist before the stored choices can be found among them.
    PreencherCombos();
    // The stored choice of each weekday.
    TParamManager &p = GetParamManager();
    for (int i = 0; i < 7; ++i) {
        const QString nome = TDmListaBreak::ParametrosDiasSemana().at(i);
        const QString atual = p.HasParam(nome) ? p.GetParamValue(nome).toString() : QString();
        // A code that is not among the lists gives index -1, which leaves the weekday blank.
        CombosDias[static_cast<std::size_t>(i)]->setCurrentIndex(
            CombosDias[static_cast<std::size_t>(i)]->findData(atual));
    }
    AtualizarAcoes();
    resize(460, 480);
}

// Opens on the lists tab with the first row selected, so the commands have a list to work on.
void TFormListaBreakCon::FormShow()
{
    TFormBaseDialog::FormShow();
    PageControl->setCurrentIndex(0);
    if (m_model->rowCount() > 0)
        Grid->selectRow(0);
}

// Rebuilds the weekday combos from the lists and keeps each choice. Called after every command
// that may add, rename or remove a list.
void TFormListaBreakCon::PreencherCombos()
{
    TQueryDataSet &l = *FDm->cdsListasBreaks;
    QList<QPair<QString, QString>> listas;
    // Reading the lists moves the shared cursor, so the position is saved and put back; an empty
    // data set has no position to restore.
    const int atual = l.RecNo();
    for (int i = 1; i <= l.RecordCount(); ++i) {
        l.SetRecNo(i);
        listas.append({l.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                       l.FieldByName(QStringLiteral("CODIGO")).AsString()});
    }
    if (atual > 0)
        l.SetRecNo(atual);
    std::sort(listas.begin(), listas.end(),
              [](const auto &x, const auto &y) { return x.first.localeAwareCompare(y.first) < 0; });
    for (QComboBox *combo : CombosDias) {
        // The choice is kept by code, not by position or text, so it survives a rename or a new
        // sort order. If its list is gone, the combo becomes blank.
        const QString escolhida = combo->currentData().toString();
        combo->clear();
        for (const auto &[descricao, codigo] : listas)
            combo->addItem(descricao, codigo);
        combo->setCurrentIndex(combo->findData(escolhida));
    }
}

// Editing, deleting and copying need a current list; creating one does not, so ActionNovo is not
// touched.
void TFormListaBreakCon::AtualizarAcoes()
{
    const TQueryDataSet &l = *FDm->cdsListasBreaks;
    const bool temRegistro = l.Active() && !l.IsEmpty();
    for (QAction *a : {ActionEditar, ActionExcluir, ActionCopiar})
        a->setEnabled(temRegistro);
}

void TFormListaBreakCon::abrirEdicao(bool novo)
{
    // No owner: the edit form is a window of its own over the dialog's data module.
    auto *form = new TFormListaBreakMan(nullptr);
    form->SetDataModule(FDm);
    // Both calls work on the dialog's own data set: a new list is appended to it, and an edit
    // takes the record the grid points to.
    novo ? form->Novo(true) : form->Editar(true);
    PreencherCombos();
    AtualizarAcoes();
}

void TFormListaBreakCon::Novo()
{
    abrirEdicao(true);
}

void TFormListaBreakCon::Editar()
{
    if (ActionEditar->isEnabled())
        abrirEdicao(false);
}

void TFormListaBreakCon::Excluir()
{
    // The question is asked only if the action is enabled. The leading :: picks the global message
    // box, since this class has a Confirmar of its own.
    if (!ActionExcluir->isEnabled() || !::Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    // Only the current list goes, however many rows are selected.
    TQueryDataSet &l = *FDm->cdsListasBreaks;
    l.Delete();
    // The deletion is sent at once and does not wait for the dialog to be confirmed.
    l.ApplyUpdates(0);
    PreencherCombos();
    AtualizarAcoes();
}

// Asks for a description and copies the current list under it. Cancelling the question changes
// nothing, and a blank description is refused by CopiarLista. The combos are refilled so that the
// copy can be chosen for a weekday.
void TFormListaBreakCon::Copiar()
{
    QString descricao;
    if (!ActionCopiar->isEnabled()
        || !TFormInput::Text(QStringLiteral("Copiar Lista"), QStringLiteral("Entre com a descrição:"), descricao))
        return;
    FDm->CopiarLista(descricao);
    PreencherCombos();
    AtualizarAcoes();
}

// Writes the weekday choices to the settings, which happens only here; changes to the lists
// themselves were stored by their own commands. The base runs first, so an exception there leaves
// the settings untouched.
void TFormListaBreakCon::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // A weekday left empty keeps its setting.
    TParamManager &p = GetParamManager();
    for (int i = 0; i < 7; ++i) {
        const QString codigo = CombosDias[static_cast<std::size_t>(i)]->currentData().toString();
        if (!codigo.isEmpty())
            p.SetParamValue(TDmListaBreak::ParametrosDiasSemana().at(i), codigo);
    }
}

// Registers the function that opens the lists' screen. Each opening builds a new dialog, with its
// own data module and freshly read lists, and destroys it when exec returns.
void RegistrarTelasListaBreak()
{
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaListasBreak, [](TBaseMainForm &principal) {
        TFormListaBreakCon dialogo(&principal);
        dialogo.exec();
    });
}
