/*
 * Holds the musical consultation screens, the data modules behind them and their entries in the
 * menu. The totals form maps each tab to one query of TDmTotais and reopens that query from its
 * filters when the form shows, the tab changes or the user recalculates; it works for the editor
 * passed to Executar and can hand a song back to it. The two grid consultations fill in steps
 * supplied to TFormBaseConsultaGrid: default filters, checks and query opening. A separate frame
 * paints a list of conflicts into a table. RegistrarConsultasMusicais makes the screens reachable
 * through the module manager.
 */
#include "MusicaisConsultas.h"

#include "ListaTrabalhoForms.h"
#include "ProgMusImpressaoForm.h"

#include "BuscaMusicaForm.h"
#include "ItemProgramaArquivoCon.h"
#include "ListaTrabalhoDM.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicalModulos.h"
#include "ProgMusData.h"
#include "ProgMusDialogos.h"
#include "ProgMusStyles.h"
#include "TotaisRegras.h"

#include "report/ReportLayout.h"
#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/BaseMain.h"

#include "base/IniFile.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/Field.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QTimeEdit>
#include <QHash>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace {

using T = TFieldType;

// Adds one field for each tuple of name, type, size and label. A null label makes a hidden field:
// it stays readable by code, as MUSICA_ID must be, but is not marked for display.
void totaisCampos(TQueryDataSet &ds,
                  std::initializer_list<std::tuple<const char *, TFieldType, int, const char *>> campos)
{
    for (const auto &[nome, tipo, tamanho, rotulo] : campos) {
        TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
        // Labels hold accented text and so are read as UTF-8; a hidden field falls back to its own
        // name as label.
        f.SetDisplayLabel(rotulo ? QString::fromUtf8(rotulo) : QString::fromLatin1(nome));
        f.SetVisible(rotulo != nullptr);
    }
}

// Clears before creating, so it can run again on the same data set, as it does at construction and
// before every opening. PLISTA exists only when `lista` is true, and whoever assigns the values
// must follow the same condition.
void totaisParametros(TQueryDataSet &ds, bool lista)
{
    ds.Params().Clear();
    ds.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATAINI"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATAFIM"));
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PHORAINI"));
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PHORAFIM"));
    if (lista)
        ds.Params().CreateParam(T::ftString, QStringLiteral("PLISTA"));
}

// The one totals form, shared by all callers. QPointer turns null by itself when the form is
// destroyed, so Executar can tell that it must build another.
QPointer<TFormTotais> totaisInstancia;

} // namespace

// ---- totals -------------------------------------------------------------------------------

TDmTotais::TDmTotais(QObject *owner) : TCustomDM(owner)
{
    cdsLista = &AddDataSet(QStringLiteral("cdsLista"), QStringLiteral("dspTotaisLista"));
    // QTDE_LISTA and QTDE_EXECUCAO are compared to colour the row, and the hidden MUSICA_ID is
    // what the form passes on when a song is inserted or its executions are shown.
    totaisCampos(*cdsLista, {{"INTERPRETE", T::ftString, 250, "Intérprete"},
                             {"NOME", T::ftString, 100, "Nome"},
                             {"DATA_INICIO", T::ftTimeStamp, 0, "Data Início"},
                             {"DATA_FIM", T::ftTimeStamp, 0, "Data Fim"},
                             {"QTDE_LISTA", T::ftInteger, 0, "Lista"},
                             {"QTDE_EXECUCAO", T::ftInteger, 0, "Execuções"},
                             {"MUSICA_ID", T::ftFixedChar, 38, nullptr}});
    totaisParametros(*cdsLista, true);
    cdsForaLista = &AddDataSet(QStringLiteral("cdsForaLista"), QStringLiteral("dspTotaisForaLista"));
    cdsMusicas = &AddDataSet(QStringLiteral("cdsMusicas"), QStringLiteral("dspTotaisMusica"));
    // Both sets have the same columns; only cdsForaLista also takes the list parameter, because
    // cdsMusicas counts without regard to a list.
    for (TQueryDataSet *ds : {cdsForaLista, cdsMusicas}) {
        totaisCampos(*ds, {{"MUSICA_ID", T::ftFixedChar, 38, nullptr},
                           {"INTERPRETE", T::ftString, 250, "Intérprete"},
                           {"NOME", T::ftString, 100, "Nome"},
                           {"EXECUCOES", T::ftInteger, 0, "Execuções"}});
        totaisParametros(*ds, ds == cdsForaLista);
    }
    const auto porAtributo = [this](const char *nome, const char *provider, const char *campo, TFieldType tipo,
                                    int tamanho, const char *rotulo) {
        TQueryDataSet *ds = &AddDataSet(QString::fromLatin1(nome), QString::fromLatin1(provider));
        totaisCampos(*ds, {{campo, tipo, tamanho, rotulo}, {"TOTAL", T::ftInteger, 0, "Total"}});
        totaisParametros(*ds, false);
        ds->SetIndexFieldNames(QString::fromLatin1(campo));
        return ds;
    };
    cdsGravadoras = porAtributo("cdsGravadoras", "dspTotaisGravadora", "NOME", T::ftString, 30, "Gravadora");
    cdsEstilos = porAtributo("cdsEstilos", "dspTotaisEstilo", "DESCRICAO", T::ftString, 30, "Estilo");
    cdsOrigens = porAtributo("cdsOrigens", "dspTotaisOrigem", "DESCRICAO", T::ftString, 30, "Origem");
    cdsRitmo = porAtributo("cdsRitmo", "dspTotaisRitmo", "RITMO", T::ftSmallint, 0, "Ritmo");
    cdsAnos = porAtributo("cdsAnos", "dspTotaisAno", "ANO", T::ftString, 4, "Ano");
    for (TQueryDataSet *ds : {cdsLista, cdsForaLista, cdsMusicas})
        ds->SetIndexFieldNames(QStringLiteral("INTERPRETE"));
    SetDataSet(cdsLista);
}

// The order is a contract with TFormTotais, which uses the position as tab number, grid number and
// index of the title. The two sets that need a list must stay at positions 0 and 1, since
// CarregarAbaAtiva tests for exactly those.
std::vector<TQueryDataSet *> TDmTotais::Todos() const
{
    return {cdsLista, cdsForaLista, cdsMusicas, cdsGravadoras, cdsEstilos, cdsOrigens, cdsRitmo, cdsAnos};
}

// Reopens one of this module's own sets with new filters: close, rebuild the parameters, assign
// them, open. Dates and hours travel as separate parameters, so the hour range is not folded into
// the two dates. `lista` is ignored by the sets that take no list.
void TDmTotais::Abrir(TQueryDataSet &ds, const QDate &inicio, const QDate &fim, int horaInicio, int horaFim,
                      const QString &lista)
{
    ds.DisableControls();
    try {
        ds.Close();
        // The set is recognised by its address, so a copy or a set of another module instance
        // would be treated as one without a list.
        const bool comLista = &ds == cdsLista || &ds == cdsForaLista;
        totaisParametros(ds, comLista);
        ds.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
        ds.Params().ParamByName(QStringLiteral("PDATAINI")).SetValue(TVariant(TDateTime::fromDate(inicio)));
        ds.Params().ParamByName(QStringLiteral("PDATAFIM")).SetValue(TVariant(TDateTime::fromDate(fim)));
        ds.Params().ParamByName(QStringLiteral("PHORAINI")).SetValue(TVariant(std::int64_t(horaInicio)));
        ds.Params().ParamByName(QStringLiteral("PHORAFIM")).SetValue(TVariant(std::int64_t(horaFim)));
        if (comLista)
            ds.Params().ParamByName(QStringLiteral("PLISTA")).SetValue(TVariant(lista));
        ds.Open();
    } catch (...) {
        // Controls must be enabled again on failure too, or the grid would stay cut off from its
        // set. The error then goes on to the caller, and the set has already been closed, so the
        // earlier figures are gone.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// Creates the filters, one grid per data set and the links between them. No totals are queried
// here; the first load waits for FormShow. `dia` fills both ends of the period, so the form starts
// on a single day.
TFormTotais::TFormTotais(QWidget *owner, const QDate &dia) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormTotais"));
    setWindowTitle(QStringLiteral("Totais"));
    m_totais = new TDmTotais(this);
    m_listas = new TListaTrabalhoDM(this);
    auto *layout = new QVBoxLayout(this);
    auto *filtros = new QHBoxLayout;
    DataInicio = new TEditData(this);
    DataInicio->setObjectName(QStringLiteral("DataInicio"));
    DataFim = new TEditData(this);
    DataFim->setObjectName(QStringLiteral("DataFim"));
    DataInicio->SetData(dia);
    DataFim->SetData(dia);
    ComboListas = new TLookupComboBox(this);
    ComboListas->setObjectName(QStringLiteral("ComboListas"));
    ComboListas->setMinimumWidth(180);
    // The position in each hour combo is used as the hour itself when the query runs, so the
    // entries must stay in order from 0. The starting values 0 and 23 cover the whole day.
    ComboHoraInicio = ProgMusComboHoras(this, "ComboHoraInicio", 0);
    ComboHoraFim = ProgMusComboHoras(this, "ComboHoraFim", 23);
    CheckFaixaLista = new QCheckBox(QStringLiteral("Faixa da &Lista"), this);
    CheckFaixaLista->setObjectName(QStringLiteral("CheckFaixaLista"));
    BotaoRecalcular = new QPushButton(QStringLiteral("&Recalcular"), this);
    BotaoRecalcular->setObjectName(QStringLiteral("BotaoRecalcular"));
    filtros->addWidget(new QLabel(QStringLiteral("Período"), this));
    filtros->addWidget(DataInicio);
    filtros->addWidget(new QLabel(QStringLiteral("a"), this));
    filtros->addWidget(DataFim);
    filtros->addWidget(new QLabel(QStringLiteral("Lista de Trabalho"), this));
    filtros->addWidget(ComboListas);
    filtros->addWidget(new QLabel(QStringLiteral("Faixa Horária"), this));
    filtros->addWidget(ComboHoraInicio);
    filtros->addWidget(ComboHoraFim);
    filtros->addWidget(CheckFaixaLista);
    filtros->addWidget(BotaoRecalcular);
    filtros->addStretch();
    layout->addLayout(filtros);
    Abas = new QTabWidget(this);
    Abas->setObjectName(QStringLiteral("Abas"));
    layout->addWidget(Abas);
    const char *titulos[] = {"Lista", "Fora Lista", "Geral", "Gravadoras", "Estilos", "Origens", "Ritmos", "Anos"};
    // Must hold as many sets as there are titles above: the loop runs over the sets and indexes
    // the titles with the same number.
    const std::vector<TQueryDataSet *> sets = m_totais->Todos();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // Created without a parent; the splitter or the tab widget takes ownership when the grid
        // is added to it.
        auto *grid = new TGridView;
        grid->setObjectName(QStringLiteral("Grid%1").arg(i));
        grid->SetDataSet(sets[i]);
        grid->Controller().CriarColunasDosCampos(grid->objectName(), grid->fontMetrics().horizontalAdvance(u'0'));
        grid->AplicarColunas();
        grid->View().setSelectionMode(QAbstractItemView::ExtendedSelection);
        Grids.push_back(grid);
        // The first tab alone is a composed page: a toolbar with the insert action, and below it
        // the list grid over the execution grid, which shows details of the focused song.
        if (i == 0) {
            auto *pagina = new QWidget;
            auto *v = new QVBoxLayout(pagina);
            auto *barra = new QToolBar(pagina);
            ActionInserirNaProgramacao = barra->addAction(QStringLiteral("Inserir na Programação"));
            ActionInserirNaProgramacao->setToolTip(
                QStringLiteral("Insere música selecionada na posição atual da programação"));
            v->addWidget(barra);
            auto *divisor = new QSplitter(Qt::Vertical, pagina);
            divisor->addWidget(grid);
            GradeExecucao = new TFrameGradeExecucao(divisor);
            divisor->addWidget(GradeExecucao);
            v->addWidget(divisor);
            Abas->addTab(pagina, QString::fromLatin1(titulos[i]));
        } else {
            Abas->addTab(grid, QString::fromUtf8(titulos[i]));
        }
    }
    // A list song in red below its target, blue above it.
    TGridView *lista = Grids[0];
    // Called for each cell and role the view asks about. The column is ignored, so the whole row
    // takes one colour, and any role but the text colour gets an empty answer, which leaves the
    // default. Values are read by the record being painted, not by the focused one.
    lista->Model().EstiloCelula = [this](int record, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        TQueryDataSet &ds = *m_totais->cdsLista;
        const std::int64_t exec = ds.ValueAt(record, ds.FieldByName(QStringLiteral("QTDE_EXECUCAO"))).toInt();
        const std::int64_t alvo = ds.ValueAt(record, ds.FieldByName(QStringLiteral("QTDE_LISTA"))).toInt();
        return QBrush(QColor::fromRgba(TotaisRegras::CorLinhaLista(exec, alvo)));
    };
    // Feeds the execution grid with the focused song and the editor's hour and date. The form can
    // exist before it has an editor, and a negative record means no row is focused; in both cases
    // the execution grid is left as it is.
    connect(lista, &TGridView::focusedRecordChanged, this, [this](int record) {
        if (!m_editor || record < 0)
            return;
        TQueryDataSet &ds = *m_totais->cdsLista;
        GradeExecucao->Atualizar(
            m_editor->Hora(), ds.ValueAt(record, ds.FieldByName(QStringLiteral("MUSICA_ID"))).toString(),
            ds.ValueAt(record, ds.FieldByName(QStringLiteral("INTERPRETE"))).toString(), m_editor->Data());
    });
    connect(lista, &TGridView::recordDoubleClicked, this, [this](int) { InserirNaProgramacao(); });
    connect(ActionInserirNaProgramacao, &QAction::triggered, this, &TFormTotais::InserirNaProgramacao);
    // CarregarAbaAtiva throws when a list is needed and none is chosen, so slots call it through
    // ExecutarNaTela instead of directly.
    connect(BotaoRecalcular, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { CarregarAbaAtiva(); }); });
    connect(CheckFaixaLista, &QCheckBox::clicked, this, &TFormTotais::FaixaDaListaClicada);
    // A tab change while the form is hidden runs no query; FormShow loads whatever tab is active
    // once it appears.
    connect(Abas, &QTabWidget::currentChanged, this, [this] {
        if (isVisible())
            ExecutarNaTela([this] { CarregarAbaAtiva(); });
    });
    Abas->setCurrentIndex(0);
    // The tabs from "Geral" on work without a list, so a failure to open the lists must not keep
    // the form from being built.
    try {
        m_listas->cdsListas->Open();
        TConfiguradorLookupComboBox::Executar(*ComboListas, *m_listas->cdsListas);
        ComboListas->SetKeyFieldNames(QStringLiteral("CODIGO"));
    } catch (const std::exception &) {
        // Without the lists the list tabs ask for one.
    }
    atualizarAcoes();
}

TFormTotais::~TFormTotais() = default;

TFormTotais *TFormTotais::Instancia()
{
    return totaisInstancia.data();
}

// Shows the shared form modally for `editor`, which must not be null. The editor's day is used
// only when the form is first built; a later call finds the period, hours and list as the user
// left them.
void TFormTotais::Executar(IEditorProgramacaoMusical *editor)
{
    Q_ASSERT(editor);
    if (!totaisInstancia) {
        totaisInstancia = new TFormTotais(editor->Janela(), editor->Data());
        totaisInstancia->hide();
    }
    // The editor must be in place before exec(), because the insert action and the execution grid
    // both depend on it, and it may differ from the one of the previous call.
    totaisInstancia->m_editor = editor;
    totaisInstancia->atualizarAcoes();
    totaisInstancia->exec();
}

// Reads the active tab again on each showing, so a reused form does not keep the figures of its
// last use.
void TFormTotais::FormShow()
{
    TFormBase::FormShow();
    ExecutarNaTela([this] { CarregarAbaAtiva(); });
}

void TFormTotais::keyPressEvent(QKeyEvent *event)
{
    // Only the plain key closes the form; Escape with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    TFormBase::keyPressEvent(event);
}

void TFormTotais::CarregarAbaAtiva()
{
    const int aba = Abas->currentIndex();
    const std::vector<TQueryDataSet *> sets = m_totais->Todos();
    if (aba < 0 || aba >= int(sets.size()))
        return;
    // A combo with no choice gives an empty text, which the next test treats as no list.
    const QString lista = ComboListas->Valor().isNullOrUnassigned() ? QString() : ComboListas->Valor().toString();
    // Only tabs 0 and 1 query by list. The combo goes along with the error as the control it
    // concerns.
    if (aba <= 1 && lista.isEmpty())
        throw EValidationError(QStringLiteral("Selecione a lista!"), ComboListas);
    ExecutarComCursorEspera([&] {
        m_totais->Abrir(*sets[std::size_t(aba)], DataInicio->Data(), DataFim->Data(), ComboHoraInicio->currentIndex(),
                        ComboHoraFim->currentIndex(), lista);
    });
}

// Both ticking and clearing the box set the hours from InicioLista and FimLista; clearing it only
// lets the user change them again. Nothing is queried here, so the new range takes effect at the
// next load.
void TFormTotais::FaixaDaListaClicada()
{
    TParamManager &p = GetParamManager();
    const auto hora = [&p](const char *nome, int padrao) {
        const QString n = QString::fromLatin1(nome);
        // A missing parameter gives the default, and a stored value is forced into the combo's
        // range: 24 becomes 23 and -1 becomes 0.
        return std::clamp(p.HasParam(n) ? p.GetParamValue(n).toInt() : padrao, 0, 23);
    };
    ComboHoraInicio->setCurrentIndex(hora("InicioLista", 0));
    ComboHoraFim->setCurrentIndex(hora("FimLista", 23));
    ComboHoraInicio->setEnabled(!CheckFaixaLista->isChecked());
    ComboHoraFim->setEnabled(!CheckFaixaLista->isChecked());
}

// Hands the focused list song to the editor and closes the form. It does nothing without a focused
// row or with the set closed.
void TFormTotais::InserirNaProgramacao()
{
    TQueryDataSet &ds = *m_totais->cdsLista;
    const int record = Grids[0]->FocusedRecord();
    if (record < 0 || !ds.Active())
        return;
    // The id is copied before accept(), so what follows no longer depends on the grid or its set.
    const QString musica = ds.ValueAt(record, ds.FieldByName(QStringLiteral("MUSICA_ID"))).toString();
    accept();
    // Tested again although the action is disabled for a read-only editor, because a double click
    // on the grid arrives here without passing through the action.
    if (m_editor && !m_editor->SomenteLeitura())
        m_editor->InserirMusica(musica);
}

// Runs at the end of the constructor, when there is no editor and the action is therefore
// disabled, and again for each editor passed to Executar.
void TFormTotais::atualizarAcoes()
{
    ActionInserirNaProgramacao->setEnabled(m_editor && !m_editor->SomenteLeitura());
}

// ---- songs without audio -------------------------------------------------------------------

TDmMusicasSemAudio::TDmMusicasSemAudio(QObject *owner) : TCustomDM(owner)
{
    cdsMusicasSemAudio = &AddDataSet(QStringLiteral("cdsMusicasSemAudio"), QStringLiteral("ProviderMusicasSemAudio"));
    // Both ids are hidden. CODIGO is the one AbrirRegistro passes on to open the song's record.
    totaisCampos(*cdsMusicasSemAudio, {{"ID", T::ftFixedChar, 38, nullptr},
                                       {"DATA", T::ftTimeStamp, 0, "Data"},
                                       {"HORA", T::ftSmallint, 0, "Hora"},
                                       {"NOME", T::ftString, 50, "Nome"},
                                       {"INTERPRETE", T::ftString, 50, "Intérprete"},
                                       {"CODIGOCD", T::ftString, 10, "Código CD"},
                                       {"FAIXACD", T::ftString, 5, "Faixa CD"},
                                       {"CODIGO", T::ftFixedChar, 38, nullptr}});
    // The second letter picks the type: "PEMPRESA" has E and becomes a string, while "PDATAINI"
    // and "PDATAFIM" have D and become timestamps. A new parameter whose name starts with "PE"
    // would be taken for a string as well.
    for (const char *p : {"PEMPRESA", "PDATAINI", "PDATAFIM"})
        cdsMusicasSemAudio->Params().CreateParam(p[1] == 'E' ? T::ftString : T::ftTimeStamp, QString::fromLatin1(p));
    SetDataSet(cdsMusicasSemAudio);
}

// Puts a period in front of the inherited filters and hides the inherited search group. The action
// that opens a song is offered in the toolbar, in the grid's context menu and by double click, all
// leading to AbrirRegistro.
TFormNaoGravadas::TFormNaoGravadas(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormNaoGravadas"));
    setWindowTitle(QStringLiteral("Músicas Sem Áudio"));
    m_dm = new TDmMusicasSemAudio(this);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotulo = new QLabel(QStringLiteral("&Período:"), LayoutControlFiltros);
    rotulo->setBuddy(Periodo->EditInicio);
    LayoutFiltros->insertWidget(0, rotulo);
    LayoutFiltros->insertWidget(1, Periodo);
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsMusicasSemAudio);
    ActionAbrirCadastro = BarraFerramentas->addAction(QStringLiteral("Abrir Cadastro da Música"));
    Grid->View().addAction(ActionAbrirCadastro);
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionAbrirCadastro, &QAction::triggered, this, [this] { executar([this] { AbrirRegistro(); }); });
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) { executar([this] { AbrirRegistro(); }); });
    // Stays disabled until AposAbrir finds at least one row.
    ActionAbrirCadastro->setEnabled(false);
}

void TFormNaoGravadas::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
}

// Only checks the period and stores the parameters; the query itself runs in AbrirDataSet, so this
// step has to come before it.
void TFormNaoGravadas::AplicarFiltros()
{
    Periodo->Validar(false);
    TQueryDataSet &ds = *m_dm->cdsMusicasSemAudio;
    ds.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    ds.Params().ParamByName(QStringLiteral("PDATAINI")).SetValue(TVariant(TDateTime::fromDate(Periodo->DataInicio())));
    ds.Params().ParamByName(QStringLiteral("PDATAFIM")).SetValue(TVariant(TDateTime::fromDate(Periodo->DataFim())));
}

void TFormNaoGravadas::AbrirDataSet()
{
    TQueryDataSet &ds = *m_dm->cdsMusicasSemAudio;
    // Open alone would not fetch again on a set that is already open, so it is closed first to
    // make the new parameters count.
    ds.Close();
    ds.Open();
}

void TFormNaoGravadas::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    // Evaluated after each search, so a search that finds nothing disables the action again.
    ActionAbrirCadastro->setEnabled(m_dm->cdsMusicasSemAudio->Active() && !m_dm->cdsMusicasSemAudio->IsEmpty());
}

QString TFormNaoGravadas::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

void TFormNaoGravadas::AbrirRegistro()
{
    TQueryDataSet &ds = *m_dm->cdsMusicasSemAudio;
    if (!ds.Active() || ds.IsEmpty())
        return;
    // The cast gives null both when the songs module is not registered and when it is no entity
    // module; the call then ends without doing anything.
    auto *modulo = dynamic_cast<TEntityModule *>(GetModuleManager().FindModule(MusicalModuloIDs::Musicas));
    // The search is repeated only when Editar returns true, so otherwise the user keeps the rows
    // already on screen.
    if (modulo && modulo->Editar(ds.FieldByName(QStringLiteral("CODIGO")).AsString()))
        Pesquisar();
}

// ---- rejected songs -----------------------------------------------------------------------

TFormMusicasRejeitadas::TFormMusicasRejeitadas(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormMusicasRejeitadas"));
    setWindowTitle(QStringLiteral("Músicas Rejeitadas"));
    // The form owns its own TMusicaDM and uses just its set of rejected songs, so opening that set
    // here does not disturb a song being edited elsewhere.
    m_dm = new TMusicaDM(this);
    m_dm->FAtualizarAutomacao = false;
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotulo = new QLabel(QStringLiteral("&Período:"), LayoutControlFiltros);
    rotulo->setBuddy(Periodo->EditInicio);
    Horario = new THorarioFrame(LayoutControlFiltros);
    Horario->setObjectName(QStringLiteral("Horario"));
    auto *rotuloHorario = new QLabel(QStringLiteral("&Horário:"), LayoutControlFiltros);
    rotuloHorario->setBuddy(Horario->EditInicio);
    LayoutFiltros->insertWidget(0, rotulo);
    LayoutFiltros->insertWidget(1, Periodo);
    LayoutFiltros->insertWidget(2, rotuloHorario);
    LayoutFiltros->insertWidget(3, Horario);
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsMusicasRejeitadas);
}

// Starts with today from 00:00:00 to 23:59:59, so a first search covers the current day.
void TFormMusicasRejeitadas::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
    Horario->SetHoraInicio(QTime(0, 0));
    Horario->SetHoraFim(QTime(23, 59, 59));
}

// Stores nothing, unlike the same step of TFormNaoGravadas: period and time are read from the
// controls when AbrirDataSet runs.
void TFormMusicasRejeitadas::AplicarFiltros()
{
    Periodo->Validar(false);
    Horario->Validar();
}

void TFormMusicasRejeitadas::AbrirDataSet()
{
    // An empty time edit stands for the whole day on its side.
    const QTime inicio = Horario->InicioVazio() ? QTime(0, 0) : Horario->HoraInicio();
    // The end includes the milliseconds, so that an entry within the last second of the day still
    // falls inside.
    const QTime fim = Horario->FimVazio() ? QTime(23, 59, 59, 999) : Horario->HoraFim();
    // Date and time are joined into two moments. Days 1 to 3 with 08:00 and 10:00 mean one span
    // from day 1 at 08:00 to day 3 at 10:00, not two hours on each day.
    m_dm->AbrirMusicasRejeitadas(TDateTime::compose(Periodo->DataInicio(), inicio),
                                 TDateTime::compose(Periodo->DataFim(), fim));
}

QString TFormMusicasRejeitadas::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- conflicts table ----------------------------------------------------------------------

TFrameChoques::TFrameChoques(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrameChoques"));
    // Starts with no rows; MostrarChoques sets the row count. Column 0 keeps the numeric conflict
    // type and is hidden below, since the row's colour already shows it.
    Tabela = new QTableWidget(0, 4, this);
    Tabela->setObjectName(QStringLiteral("Tabela"));
    Tabela->setHorizontalHeaderLabels(
        {QStringLiteral("Tipo"), QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Descrição")});
    Tabela->setColumnHidden(0, true);
    Tabela->verticalHeader()->hide();
    Tabela->horizontalHeader()->setStretchLastSection(true);
    Tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tabela);
}

// Replaces the whole content with one row per conflict, in the order given. An empty vector leaves
// an empty table.
void TFrameChoques::MostrarChoques(const std::vector<TChoque> &Choques)
{
    Tabela->setRowCount(int(Choques.size()));
    int r = 0;
    for (const TChoque &c : Choques) {
        // Colour depends on the conflict type alone and is applied to every cell of the row.
        const QColor fundo = QColor::fromRgba(TotaisRegras::CorChoque(c.Tipo));
        const QString textos[] = {QString::number(int(c.Tipo)), QLocale().toString(c.Data.date(), QLocale::ShortFormat),
                                  QStringLiteral("%1").arg(c.Hora, 2, 10, QLatin1Char('0')),
                                  TotaisRegras::TextoChoque(c)};
        for (int col = 0; col < 4; ++col) {
            // The table takes ownership of each item and deletes the one it replaces, so repeated
            // calls need no clean-up.
            auto *item = new QTableWidgetItem(textos[col]);
            item->setBackground(fundo);
            // Text is fixed to black because the background is fixed too; a light text colour from
            // a dark desktop theme could be unreadable on it.
            item->setForeground(QColor(Qt::black));
            Tabela->setItem(r, col, item);
        }
        ++r;
    }
}

// ---- registration -------------------------------------------------------------------------

namespace {

// Describes the print entry of the programming menu. All its settings are made in the constructor,
// so an instance can be registered as soon as it is created.
class TImprimirProgramacaoModule : public TVisualModule
{
public:
    TImprimirProgramacaoModule()
    {
        ID = MusicaisConsultasIDs::ImprimirProgramacao;
        MenuCategory = QStringLiteral("Programação");
        MenuCaption = QStringLiteral("Imprimir");
        MenuShortcut = QStringLiteral("Ctrl+P");
        MenuHint = QStringLiteral("Imprimir programação");
        FormClass = &TFormImpressaoProgramacaoMusical::staticMetaObject;
        Modal = true;
    }
};

} // namespace

// Creates four modules, registers those whose ID is still free and then registers the programme
// file item. The classes are given as meta objects, so no form or data module is built at this
// point.
void RegistrarConsultasMusicais()
{
    TModuleManager &m = GetModuleManager();
    auto *semAudio = new TVisualModule;
    semAudio->ID = MusicaisConsultasIDs::MusicasSemAudio;
    semAudio->MenuCategory = QStringLiteral("Consultas");
    semAudio->MenuCaption = QStringLiteral("Músicas sem Áudio");
    semAudio->FormClass = &TFormNaoGravadas::staticMetaObject;
    auto *listas = new TEntityModule;
    listas->ID = MusicaisConsultasIDs::ListasTrabalho;
    listas->MenuCategory = QStringLiteral("Cadastros");
    listas->MenuCaption = QStringLiteral("Listas de Trabalho");
    listas->DataModuleClass = &TListaTrabalhoDM::staticMetaObject;
    listas->ManFormClass = &TFormListaTrabalhoMan::staticMetaObject;
    listas->InToolbar = true;
    auto *rejeitadas = new TVisualModule;
    rejeitadas->ID = MusicaisConsultasIDs::MusicasRejeitadas;
    rejeitadas->MenuCategory = QStringLiteral("Consultas");
    rejeitadas->MenuCaption = QStringLiteral("Músicas Rejeitadas");
    rejeitadas->FormClass = &TFormMusicasRejeitadas::staticMetaObject;
    for (TModule *modulo :
         std::initializer_list<TModule *>{semAudio, listas, new TImprimirProgramacaoModule, rejeitadas}) {
        // An ID already present wins: the new object is deleted and the registered one stays,
        // which lets a repeated call leave these four entries as they are.
        if (m.FindModule(modulo->ID)) {
            delete modulo;
            continue;
        }
        // The menu modules are set before registration, so the manager receives a finished entry.
        DefinirModulosMenu(*modulo, {1});
        m.RegisterModule(modulo);
    }
    RegistrarItemDeProgramaArquivo();
}
