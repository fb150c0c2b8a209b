// The title form's manual page (one day's breaks, placed and removed by hand), its deletion of
// insertions and its forecast of the scheduled ones: the rest of TFormTituloMan (ProgTituloForms.cpp).

#include "ProgTituloForms.h"

#include "ComercialDireitos.h"
#include "ComercialModulos.h"
#include "ComercialTypes.h"
#include "ContratoData.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "BreakCom.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgManualTitulo.h"
#include "ProgTitulo.h"
#include "ProgTituloConfig.h"
#include "RodizioMateriais.h"

#include "ui/ProgressoDX.h"
#include "SaldoInsercoes.h"
#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"
#include "TituloGrade.h"
#include "TituloGradeDados.h"
#include "TituloMateriais.h"
#include "TituloPreencherGrades.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"
#include "data/Field.h"

#include "core/Logging.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- manual page --------------------------------------------------------------------------

void TFormTituloMan::montarPaginaManual()
{
    // Builds the tab and wires it. The four buttons and the double clicks work on m_manual, the
    // loaded day, which does not exist until CarregarDiaManual has run; the handlers they call
    // return early while it is null.
    TabManual = new QWidget(PageControl);
    TabManual->setObjectName(QStringLiteral("TabManual"));
    auto *l = new QVBoxLayout(TabManual);
    auto *topo = new QHBoxLayout;
    EditDataManual = new QDateEdit(QDate::currentDate(), TabManual);
    EditDataManual->setObjectName(QStringLiteral("EditDataManual"));
    EditDataManual->setCalendarPopup(true);
    EditDataManual->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditDataManual->setMinimumWidth(130);
    LabelDiaSemana = new QLabel(TabManual);
    CheckIgnorarTempo = new QCheckBox(QStringLiteral("Ignorar te&mpo"), TabManual);
    CheckIgnorarRamo = new QCheckBox(QStringLiteral("Ignorar &ramo"), TabManual);
    // Set before the signals are connected below, so this initial tick does not trigger a listing.
    CheckIgnorarRamo->setChecked(true);
    // The captions' mnemonics move the focus to their editors.
    const auto rotulo = [this](const QString &texto, QWidget *editor) {
        auto *r = new QLabel(texto, TabManual);
        r->setBuddy(editor);
        return r;
    };
    topo->addWidget(rotulo(QStringLiteral("&Data:"), EditDataManual));
    topo->addWidget(EditDataManual);
    topo->addWidget(LabelDiaSemana);
    topo->addStretch();
    topo->addWidget(CheckIgnorarTempo);
    topo->addWidget(CheckIgnorarRamo);
    ListDisponiveis = new QListWidget(TabManual);
    ListDisponiveis->setObjectName(QStringLiteral("ListDisponiveis"));
    ListSelecionados = new QListWidget(TabManual);
    ListSelecionados->setObjectName(QStringLiteral("ListSelecionados"));
    const auto botao = [this](const char *texto, const char *nome) {
        auto *b = new QPushButton(QString::fromUtf8(texto), TabManual);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    ButtonIncluir = botao("Incluir", "ButtonIncluir");
    ButtonIncluirTodos = botao("Incluir Todos", "ButtonIncluirTodos");
    ButtonExcluir = botao("Excluir", "ButtonExcluir");
    ButtonExcluirTodos = botao("Excluir Todos", "ButtonExcluirTodos");
    auto *meio = new QVBoxLayout;
    meio->addStretch();
    for (QPushButton *b : {ButtonIncluir, ButtonIncluirTodos, ButtonExcluir, ButtonExcluirTodos})
        meio->addWidget(b);
    meio->addStretch();
    auto *listas = new QHBoxLayout;
    auto *esq = new QVBoxLayout;
    esq->addWidget(rotulo(QStringLiteral("Di&sponíveis"), ListDisponiveis));
    esq->addWidget(ListDisponiveis);
    LabelQtdDisponiveis = new QLabel(QStringLiteral("0 bloco(s)"), TabManual);
    LabelQtdDisponiveis->setObjectName(QStringLiteral("LabelQtdDisponiveis"));
    esq->addWidget(LabelQtdDisponiveis);
    auto *dir = new QVBoxLayout;
    dir->addWidget(rotulo(QStringLiteral("&Selecionados"), ListSelecionados));
    dir->addWidget(ListSelecionados);
    LabelQtdSelecionados = new QLabel(QStringLiteral("0 bloco(s)"), TabManual);
    LabelQtdSelecionados->setObjectName(QStringLiteral("LabelQtdSelecionados"));
    dir->addWidget(LabelQtdSelecionados);
    listas->addLayout(esq);
    listas->addLayout(meio);
    listas->addLayout(dir);
    l->addLayout(topo);
    l->addLayout(listas);
    PageControl->insertTab(PageControl->indexOf(cxTabSheetDetalhes) + 1, TabManual, QStringLiteral("Manual"));
    // Turns a member function into a slot without arguments. Qt lets a slot take fewer arguments
    // than its signal, so the new date is dropped here and CarregarDiaManual reads it from the
    // editor.
    const auto naTela = [this](auto f) { return [this, f] { ExecutarNaTela([this, f] { (this->*f)(); }); }; };
    connect(EditDataManual, &QDateEdit::dateChanged, this, naTela(&TFormTituloMan::CarregarDiaManual));
    // The two filters only list the loaded day again. They do not reload it, so insertions not
    // saved yet are kept.
    connect(CheckIgnorarTempo, &QCheckBox::toggled, this, [this] { listarManual(); });
    connect(CheckIgnorarRamo, &QCheckBox::toggled, this, [this] { listarManual(); });
    connect(ButtonIncluir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { IncluirManual(false); }); });
    connect(ButtonIncluirTodos, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { IncluirManual(true); }); });
    connect(ButtonExcluir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { ExcluirManual(false); }); });
    connect(ButtonExcluirTodos, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ExcluirManual(true); }); });
    connect(ListDisponiveis, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ExecutarNaTela([this, item] { IncluirNoBreak(ListDisponiveis->row(item)); });
    });
    connect(ListSelecionados, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        ExecutarNaTela([this, item] {
            const int i = ListSelecionados->row(item);
            // The row number doubles as an index into m_selecionados, which listarManual fills in
            // the same order as the list. The removal stays pending in m_manual until the next
            // SalvarDiaManual, unlike the one made by the button.
            if (i >= 0 && std::size_t(i) < m_selecionados.size()) {
                m_manual->Excluir({m_selecionados[std::size_t(i)]});
                listarManual();
            }
        });
    });
    // Each switch to this tab reloads the day, and CarregarDiaManual stores pending changes before
    // doing so.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControl->widget(i) == TabManual)
            ExecutarNaTela([this] { CarregarDiaManual(); });
    });
}

void TFormTituloMan::CarregarDiaManual()
{
    // Has to come first: m_manual and FProgManual are replaced below, and changes not saved by
    // then would be lost with them.
    SalvarDiaManual();
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    TQueryDataSet &c = *FContratoDM->cdsContratos;
    const QDate dia = EditDataManual->date().isValid() ? EditDataManual->date() : QDate::currentDate();
    // Lists and pointer vectors are emptied together, because a list row is used as an index into
    // its vector.
    ListDisponiveis->clear();
    ListSelecionados->clear();
    m_disponiveis.clear();
    m_selecionados.clear();
    // Both ends of the contract count as valid days, since only dates strictly before DATAI or
    // after DATAF are refused.
    if (dia < c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date()
        || dia > c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date())
        throw EValidationError(QStringLiteral("Data fora do período do contrato!"), EditDataManual);
    // A new title is stored first, so its insertions have its id.
    if (t.State() == TDataSetState::dsInsert)
        SalvarAlteracoes();
    // Filled only after the possible save above, so that CODIGO is the stored title's.
    TTituloManual titulo;
    const auto s = [&t](const char *campo) { return t.FieldByName(QString::fromLatin1(campo)).AsString(); };
    titulo.TituloID = s("CODIGO");
    titulo.ContratoID = s("CONTRATO");
    titulo.FormatoID = s("FORMATO_ID");
    titulo.RamoID = s("RAMO_ID");
    titulo.Ramo2ID = s("RAMO2_ID");
    titulo.Ramo3ID = s("RAMO3_ID");
    titulo.ProgramacaoRetroativa = ProgTituloParametroAtivo("ProgramarComDataRetroativa");
    // When the format is not found, Tempo keeps the default from its type.
    if (FormatoDM->cdsFormato->Locate(QStringLiteral("ID"), TVariant(titulo.FormatoID)))
        titulo.Tempo = FormatoDM->cdsFormato->FieldByName(QStringLiteral("TEMPO")).AsInteger();
    // The order matters. The new m_manual replaces the old one before the day that one worked on
    // is replaced, then FProgComData fills the new day, and only then does m_manual read it.
    m_manual = std::make_unique<TProgManualTitulo>(titulo, ProgManualAmbienteDoPrograma(titulo.ContratoID));
    // Created on first use and kept for the following days, while FProgManual is made anew for
    // each day.
    if (!FProgComData)
        FProgComData = std::make_unique<TProgComData>();
    FProgManual = std::make_unique<TProgCom>(dia, TProgComAmbiente::DoPrograma());
    FProgComData->Carregar(*FProgManual);
    m_manual->Carregar(*FProgManual);
    LabelDiaSemana->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dia, QStringLiteral("dddd")));
    listarManual();
}

void TFormTituloMan::listarManual()
{
    // Rebuilds both lists from m_manual, so ticks and the current row are lost. Callers must
    // collect the chosen breaks before calling it.
    ListDisponiveis->clear();
    ListSelecionados->clear();
    const auto contar = [this] {
        LabelQtdDisponiveis->setText(QStringLiteral("%1 bloco(s)").arg(ListDisponiveis->count()));
        LabelQtdSelecionados->setText(QStringLiteral("%1 bloco(s)").arg(ListSelecionados->count()));
    };
    // With no day loaded the lists stay empty and the captions go back to zero blocks.
    if (!m_manual) {
        contar();
        return;
    }
    m_disponiveis = m_manual->Disponiveis(CheckIgnorarTempo->isChecked(), CheckIgnorarRamo->isChecked());
    m_selecionados = m_manual->Selecionados();
    // Keeps the rule the other methods depend on: row i of a list shows element i of its vector.
    // Sorting or filtering the widgets on their own would make them act on the wrong break.
    for (auto [lista, breaks] :
         {std::pair{ListDisponiveis, &m_disponiveis}, std::pair{ListSelecionados, &m_selecionados}})
        for (TBreakCom *bk : *breaks) {
            auto *item = new QListWidgetItem(TProgManualTitulo::TextoBreak(*bk), lista);
            // The explicit check state is needed as well as the flag, because Qt draws no check
            // box for an item that has no state.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    contar();
}

std::vector<TBreakCom *> TFormTituloMan::breaksDaLista(QListWidget *lista, bool todos) const
{
    // Any list other than ListDisponiveis is taken to be the selected one. The result keeps the
    // list's order, and the second loop condition stops at the shorter of list and vector.
    const std::vector<TBreakCom *> &breaks = lista == ListDisponiveis ? m_disponiveis : m_selecionados;
    std::vector<TBreakCom *> r;
    for (int i = 0; i < lista->count() && std::size_t(i) < breaks.size(); ++i) {
        const QListWidgetItem *item = lista->item(i);
        if (todos || item->checkState() == Qt::Checked)
            r.push_back(breaks[std::size_t(i)]);
    }
    return r;
}

void TFormTituloMan::IncluirManual(bool todos)
{
    if (!m_manual)
        return;
    // "Incluir" ticks the focused row as well.
    if (!todos && ListDisponiveis->currentItem())
        ListDisponiveis->currentItem()->setCheckState(Qt::Checked);
    // The breaks are picked by position and tick, so this has to happen before listarManual clears
    // both.
    m_manual->Incluir(breaksDaLista(ListDisponiveis, todos));
    listarManual();
    // The buttons save at once; a double click leaves its change pending until the next save of
    // the day.
    SalvarDiaManual();
}

void TFormTituloMan::IncluirNoBreak(int linha)
{
    // The row may be -1 when the item is no longer in the list, so both ends are checked before
    // indexing.
    if (!m_manual || linha < 0 || std::size_t(linha) >= m_disponiveis.size())
        return;
    // The same balance check as "Incluir"; saved with the day later.
    m_manual->Incluir({m_disponiveis[std::size_t(linha)]});
    listarManual();
}

void TFormTituloMan::ExcluirManual(bool todos)
{
    if (!m_manual)
        return;
    std::vector<TBreakCom *> breaks = breaksDaLista(ListSelecionados, todos);
    // Removing all leaves the read-only breaks out beforehand. Breaks ticked one by one go to
    // Excluir as they are, read-only or not.
    if (todos)
        std::erase_if(breaks, [](TBreakCom *bk) { return bk->SomenteLeitura(); });
    // Excluir may throw after some breaks are already out. The lists are then redrawn and the
    // changes made so far saved before the error goes on to the caller, so screen and stored day
    // agree.
    try {
        m_manual->Excluir(breaks);
    } catch (...) {
        listarManual();
        SalvarDiaManual();
        throw;
    }
    listarManual();
    SalvarDiaManual();
}

void TFormTituloMan::SalvarDiaManual()
{
    // Cheap to call at any time: it does nothing without a loaded day or without changes.
    // CarregarDiaManual creates FProgComData before FProgManual, so testing the latter covers
    // both.
    if (!m_manual || !m_manual->Alterado() || !FProgManual)
        return;
    ExecutarComCursorEspera([this] { FProgComData->Salvar(*FProgManual); });
    // Marked only after the save, so an exception passing out of it leaves the day pending and the
    // next call tries again.
    m_manual->MarcarSalvo();
    FContratoDM->MarcarRodizioTitulo();
}

// ---- deleting insertions and the forecast -------------------------------------------------

namespace {

// The title's scheduled insertions: the day as "dd/mm/yyyy ddd", the time as "hh:nn".
class TTituloManPrevisaoModelo : public TDataSetModel
{
public:
    TTituloManPrevisaoModelo(TDataSet *ds, QObject *parent) : TDataSetModel(ds, parent)
    {
        // A field the dataset lacks is left out, which shifts the columns after it. That is why
        // data() goes by field name and not by column number.
        std::vector<TField *> lista;
        for (const char *c : {"DATA", "HORA", "MATERIAL_DESCRICAO", "FORMATO_DESCRICAO"})
            if (TField *f = ds->FindField(QString::fromLatin1(c)))
                lista.push_back(f);
        setFields(lista);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const TField *f = fieldAt(index.column());
            const QString nome = f ? f->FieldName() : QString();
            if (nome == QStringLiteral("DATA") || nome == QStringLiteral("HORA")) {
                // Asks the base for the edit value, a real date and time, rather than its display
                // text. For 05/03/2024 14:30 the DATA column shows "05/03/2024" with the short
                // weekday, and HORA shows "14:30".
                const QDateTime dt = TDataSetModel::data(index, Qt::EditRole).toDateTime();
                if (!dt.isValid())
                    return QString();
                return nome == QStringLiteral("DATA") ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                            .toString(dt.date(), QStringLiteral("dd/MM/yyyy ddd"))
                                                      : dt.time().toString(QStringLiteral("HH:mm"));
            }
        }
        // Other fields and other roles, such as alignment, stay with the base model.
        return TDataSetModel::data(index, role);
    }
};

} // namespace

void TFormTituloMan::AbrirPrevisao()
{
    if (!FContratoDM)
        return;
    const QString titulo = FContratoDM->cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
    ExecutarComCursorEspera([&] {
        FContratoDM->AbrirPrevisaoDeIrradiacaoPorTitulo(titulo);
        // Sorting by the combined date and time gives chronological order across days, which HORA
        // alone would not.
        FContratoDM->cdsPrevisaoDeIrradiacao->SetIndexFieldNames(QStringLiteral("DATAHORA"));
    });
    // The model is created once, after the dataset has been opened, because its constructor looks
    // the fields up there. Later calls only reopen the data; creating it again would also repeat
    // the three connections. The grid is its parent and deletes it.
    if (!GridPrevisao->model()) {
        GridPrevisao->setModel(new TTituloManPrevisaoModelo(FContratoDM->cdsPrevisaoDeIrradiacao, GridPrevisao));
        connect(GridPrevisao->model(), &QAbstractItemModel::modelReset, this, [this] { atualizarRodapePrevisao(); });
        connect(GridPrevisao->model(), &QAbstractItemModel::rowsInserted, this, [this] { atualizarRodapePrevisao(); });
        connect(GridPrevisao->model(), &QAbstractItemModel::rowsRemoved, this, [this] { atualizarRodapePrevisao(); });
    }
    GridPrevisao->resizeColumnToContents(0);
    // The explicit update is needed on the first opening, when the rows were loaded before the
    // signals were connected.
    atualizarRodapePrevisao();
}

void TFormTituloMan::atualizarRodapePrevisao()
{
    const int n = GridPrevisao->model() ? GridPrevisao->model()->rowCount() : 0;
    LabelPrevisao->setText(QStringLiteral("%1 registros").arg(n));
}

void TFormTituloMan::montarPaginaHorarios()
{
    // Builds the page with neither radio button chosen, so the delete button and the period stay
    // disabled until the user picks what to delete.
    TabHorarios = new QWidget(PageControl);
    TabHorarios->setObjectName(QStringLiteral("TabHorarios"));
    auto *l = new QVBoxLayout(TabHorarios);
    rbExcluirTodas = new QRadioButton(QStringLiteral("Excluir &TODAS as inserções"), TabHorarios);
    rbExcluirTodas->setObjectName(QStringLiteral("rbExcluirTodas"));
    rbExcluirPeriodo = new QRadioButton(QStringLiteral("Excluir no &período de:"), TabHorarios);
    rbExcluirPeriodo->setObjectName(QStringLiteral("rbExcluirPeriodo"));
    PeriodoExclusao = new TPeriodoFrame(TabHorarios);
    PeriodoExclusao->setObjectName(QStringLiteral("PeriodoExclusao"));
    PeriodoExclusao->setEnabled(false);
    ButtonExcluirInsercoes = new QPushButton(QStringLiteral("E&xcluir Inserções"), TabHorarios);
    ButtonExcluirInsercoes->setObjectName(QStringLiteral("ButtonExcluirInsercoes"));
    ButtonExcluirInsercoes->setEnabled(false);
    auto *linha = new QHBoxLayout;
    linha->addWidget(rbExcluirPeriodo);
    linha->addWidget(PeriodoExclusao);
    linha->addStretch();
    linha->addWidget(ButtonExcluirInsercoes);
    GridPrevisao = new QTableView(TabHorarios);
    GridPrevisao->setObjectName(QStringLiteral("GridPrevisao"));
    GridPrevisao->verticalHeader()->hide();
    GridPrevisao->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPrevisao->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPrevisao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPrevisao->horizontalHeader()->setStretchLastSection(true);
    LabelPrevisao = new QLabel(QStringLiteral("0 registros"), TabHorarios);
    LabelPrevisao->setObjectName(QStringLiteral("LabelPrevisao"));
    auto *grupo = new QGroupBox(TabHorarios);
    auto *lg = new QVBoxLayout(grupo);
    // The two radio buttons need the same parent, since Qt makes them exclude each other only
    // among siblings. Moving just one would allow both to be checked.
    rbExcluirTodas->setParent(grupo);
    rbExcluirPeriodo->setParent(grupo);
    PeriodoExclusao->setParent(grupo);
    ButtonExcluirInsercoes->setParent(grupo);
    lg->addWidget(rbExcluirTodas);
    lg->addLayout(linha);
    l->addWidget(grupo);
    l->addWidget(GridPrevisao, 1);
    l->addWidget(LabelPrevisao);
    // Goes after the manual page when that exists, otherwise right after the details page, so the
    // tab order depends on which page is built first.
    PageControl->insertTab(PageControl->indexOf(TabManual ? TabManual : cxTabSheetDetalhes) + 1, TabHorarios,
                           QStringLiteral("Horários"));
    // Connected to both buttons and reads their state rather than the signal's argument, so it
    // gives the same result whichever of the two reports first.
    const auto escolha = [this] {
        ButtonExcluirInsercoes->setEnabled(rbExcluirTodas->isChecked() || rbExcluirPeriodo->isChecked());
        PeriodoExclusao->setEnabled(rbExcluirPeriodo->isChecked());
    };
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        // The visibility test keeps tab changes made while the form is still hidden from querying
        // the forecast.
        if (PageControl->currentWidget() == TabHorarios && isVisible())
            ExecutarNaTela([this] { AbrirPrevisao(); });
    });
    connect(rbExcluirTodas, &QRadioButton::toggled, this, escolha);
    connect(rbExcluirPeriodo, &QRadioButton::toggled, this, escolha);
    connect(ButtonExcluirInsercoes, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            // The right is demanded before the question, so a user without it is not asked to
            // confirm something that would then be refused.
            ComercialExigirDireito(TituloDireitos::ProgramarContratos);
            if (Confirmar(QStringLiteral("Confirma exclusão das inserções?")))
                ExcluirInsercoes();
        });
    });
}

void TFormTituloMan::ExcluirInsercoes()
{
    // Checked again here so that the rule also holds for a caller that does not come through the
    // button.
    ComercialExigirDireito(TituloDireitos::ProgramarContratos);
    const QString titulo = FContratoDM->cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
    // Whatever is not "all" is handled as a period, even with neither option checked; the disabled
    // button is what keeps that case from getting here.
    if (rbExcluirTodas->isChecked()) {
        ExecutarComCursorEspera([&] { ServicoComercial()->ExcluirInsercoes(titulo); });
        TNotificationService::Instance().SendMessage(MsgProgramacaoTitulosAlterada);
    } else {
        const QDate hoje = QDate::currentDate();
        const QDate inicio = PeriodoExclusao->DataInicio(), fim = PeriodoExclusao->DataFim();
        // The period's own validation comes before the comparison with today.
        PeriodoExclusao->Validar(false);
        // Today itself is allowed. With today the 10th, 10 to 15 is accepted, while 9 to 15 is
        // refused as a whole and not cut down to the days still open.
        if (inicio < hoje || fim < hoje) {
            MostrarInformacao(QStringLiteral("Você não pode excluir inserções no passado!"));
            return;
        }
        ExecutarComCursorEspera([&] {
            ServicoComercial()->ExcluirInsercoesPorPeriodo(titulo, TDateTime::fromDate(inicio),
                                                           TDateTime::fromDate(fim));
        });
        // Only the period branch runs the rotation here; deleting everything sends the
        // schedule-changed message instead.
        ExecutarRodizio();
    }
    MostrarInformacao(QStringLiteral("Inserções excluídas com sucesso!"));
    // Reloads the forecast so the grid and its count no longer show the deleted insertions. The
    // refusal above returns before this point, since nothing changed.
    AbrirPrevisao();
}
