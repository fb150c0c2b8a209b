/*
 * Drives one generation run at a time from a form: a click gathers the fields into the run's
 * parameters, checks them and hands them to a worker, whose lines and result come back through
 * queued signals. The shared state is m_geracao, set from a successful start until concluido takes
 * the result; Programando(), both button handlers and the refusals to close go by it. At the end
 * concluido gives the buttons back, fills the result tab when a list was used and may open the
 * period's first day through a callback set from outside.
 */
#include "ProgMusGerarForm.h"

#include "MusicalParametros.h"
#include "ProgMusDialogos.h"

#include "core/SeamRegistry.h"

#include "MusicalServidor.h"
#include "ProgMusFonte.h"
#include "ProgMusGeracaoThread.h"

#include "core/CustomDM.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "remote/NevraLibraryProxies.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The callback sits in a function-local static, built at the first call, so the static seam
// declaration below and any start-up code that sets it cannot meet it unconstructed.
std::function<void(const QDate &)> &progMusGerarAbrir()
{
    static std::function<void(const QDate &)> abrir;
    return abrir;
}

} // namespace

// "Abrir" of the generator opens the day in the music module's main window.
static const TSeamDeclaration seamAbrirProgMusical(QStringLiteral("TFormProgMusGerar::DefinirAbrirProgramacao"),
                                                   [] { return bool(progMusGerarAbrir()); }, {1});

// One callback serves all windows of this class. An empty function takes it away, and the next
// concluido then leaves ButtonAbrir off.
void TFormProgMusGerar::DefinirAbrirProgramacao(std::function<void(const QDate &)> abrir)
{
    progMusGerarAbrir() = std::move(abrir);
}

TFormProgMusGerar::TFormProgMusGerar(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("FormProgMusGerar"));
    setWindowTitle(QStringLiteral("Gerar Programação"));
    auto *raiz = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    raiz->addLayout(form);

    auto *periodo = new QHBoxLayout;
    // Both ends start at tomorrow, so the untouched form asks for a one-day period.
    EditDataInicio = new QDateEdit(QDate::currentDate().addDays(1), this);
    EditDataInicio->setObjectName(QStringLiteral("EditDataInicio"));
    EditDataFim = new QDateEdit(QDate::currentDate().addDays(1), this);
    EditDataFim->setObjectName(QStringLiteral("EditDataFim"));
    for (QDateEdit *e : {EditDataInicio, EditDataFim}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    periodo->addWidget(EditDataInicio);
    periodo->addWidget(new QLabel(QStringLiteral("até"), this));
    periodo->addWidget(EditDataFim);
    form->addRow(QStringLiteral("Período:"), periodo);

    auto *horas = new QHBoxLayout;
    // ButtonGerarClick takes the index of each of these hour combos as the hour itself, so their
    // items must start at hour 0 and go up one by one.
    ComboHoraInicio = ProgMusComboHoras(this, "ComboHoraInicio", 0);
    ComboHoraFim = ProgMusComboHoras(this, "ComboHoraFim", 23);
    horas->addWidget(ComboHoraInicio);
    horas->addWidget(new QLabel(QStringLiteral("até"), this));
    horas->addWidget(ComboHoraFim);
    horas->addStretch();
    form->addRow(QStringLiteral("Faixa Horária:"), horas);

    ComboLista = new QComboBox(this);
    ComboLista->setObjectName(QStringLiteral("ComboLista"));
    form->addRow(QStringLiteral("Lista de Trabalho:"), ComboLista);
    auto *lista = new QHBoxLayout;
    // The 7 and 18 match the defaults of inicioLista and fimLista in TProgMusGeracaoParametros.
    ComboInicioLista = ProgMusComboHoras(this, "ComboInicioLista", MusicalParametros::Inteiro("InicioLista", 7));
    ComboFimLista = ProgMusComboHoras(this, "ComboFimLista", MusicalParametros::Inteiro("FimLista", 18));
    lista->addWidget(ComboInicioLista);
    lista->addWidget(new QLabel(QStringLiteral("até"), this));
    lista->addWidget(ComboFimLista);
    lista->addStretch();
    form->addRow(QStringLiteral("Horário da Lista:"), lista);
    CheckApenasLista = new QCheckBox(QStringLiteral("Programar Apenas a Lista"), this);
    CheckApenasLista->setObjectName(QStringLiteral("CheckApenasLista"));
    CheckApenasLista->setEnabled(false);
    form->addRow(QString(), CheckApenasLista);

    PageControl = new QTabWidget(this);
    ListaProgresso = new QListWidget(this);
    ListaProgresso->setObjectName(QStringLiteral("ListaProgresso"));
    // A long run lists hundreds of thousands of lines: every line is one text high.
    ListaProgresso->setUniformItemSizes(true);
    PageControl->addTab(ListaProgresso, QStringLiteral("Progresso"));
    GradeResultado = new QTreeWidget(this);
    GradeResultado->setObjectName(QStringLiteral("GradeResultado"));
    GradeResultado->setHeaderLabels(
        {QStringLiteral("Música"), QStringLiteral("Hora"), QStringLiteral("Posição"), QStringLiteral("Motivo")});
    // Its tab shows after a run that used a work list.
    GradeResultado->hide();
    raiz->addWidget(PageControl, 1);

    auto *botoes = new QHBoxLayout;
    CheckAbrirConcluir = new QCheckBox(QStringLiteral("&Abrir ao concluir"), this);
    CheckAbrirConcluir->setObjectName(QStringLiteral("CheckAbrirConcluir"));
    // The tick carries over between windows: it is read here and written back in the destructor.
    CheckAbrirConcluir->setChecked(
        GetIni().readBool(QStringLiteral("Layout"), QStringLiteral("AbrirProgramacao"), false));
    ButtonAbrir = new QPushButton(QStringLiteral("A&brir Programação"), this);
    ButtonAbrir->setObjectName(QStringLiteral("ButtonAbrir"));
    ButtonAbrir->setEnabled(false);
    ButtonGerar = new QPushButton(QStringLiteral("&Gerar"), this);
    ButtonGerar->setObjectName(QStringLiteral("ButtonGerar"));
    ButtonGerar->setDefault(true);
    // A button of its own, in its own place: a second click on "Cancelar" never lands on a
    // "Gerar" that the ended run gave back, and it stays off from the click to the run's end.
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    ButtonCancelar->setEnabled(false);
    botoes->addWidget(CheckAbrirConcluir);
    botoes->addStretch();
    botoes->addWidget(ButtonAbrir);
    botoes->addWidget(ButtonGerar);
    botoes->addWidget(ButtonCancelar);
    raiz->addLayout(botoes);
    resize(640, 480);

    connect(ButtonGerar, &QPushButton::clicked, this, &TFormProgMusGerar::ButtonGerarClick);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormProgMusGerar::ButtonCancelarClick);
    // Index 0 is the blank entry that carregarListas adds first, so only a higher index is a real
    // list.
    connect(ComboLista, &QComboBox::currentIndexChanged, this, [this](int i) { CheckApenasLista->setEnabled(i > 0); });
    connect(ButtonAbrir, &QPushButton::clicked, this, [this] {
        // The callback is tested again at the click because it may have been taken away since the
        // button went on. The day opened is the start of the last run, not what the date field
        // shows now.
        if (progMusGerarAbrir())
            progMusGerarAbrir()(m_dataInicio);
    });
    // Goes last because it fills ComboLista and, on failure, writes to ListaProgresso, so both
    // must exist by now.
    carregarListas();
}

TFormProgMusGerar::~TFormProgMusGerar()
{
    // The catch is needed because an exception that leaves a destructor ends the program.
    try {
        GetIni().writeBool(QStringLiteral("Layout"), QStringLiteral("AbrirProgramacao"),
                           CheckAbrirConcluir->isChecked());
    } catch (const EError &) {
        // A settings file that cannot be written costs the tick box only.
    }
}

// Fills ComboLista and m_listas in step, so that one index finds both the description and the id.
// The blank first pair means "no list" and is there even when the query fails; the error then
// shows as a progress line and the form can still generate without a list.
void TFormProgMusGerar::carregarListas()
{
    ComboLista->addItem(QString());
    m_listas << QString();
    try {
        TQueryDataSet ds;
        ds.SetProvider(TCustomDM::DefaultProvider());
        ds.SetProviderName(QStringLiteral("dspListas"));
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ComboLista->addItem(ds.FieldByName(QStringLiteral("DESCRICAO")).AsString());
            m_listas << ds.FieldByName(QStringLiteral("CODIGO")).AsString();
        }
    } catch (const EError &e) {
        ListaProgresso->addItem(e.message());
    }
}

void TFormProgMusGerar::ButtonCancelarClick()
{
    if (!Programando())
        return;
    // The worker stops within a fraction of a second and ends its lines with
    // "Programação interrompida!"; until then neither button takes a click.
    ButtonCancelar->setEnabled(false);
    // This is only a request: m_geracao, and with it Programando(), stays set until concluido
    // receives the result, so closing is still refused meanwhile.
    m_geracao->Cancelar();
}

// Each early return leaves m_geracao empty and the buttons as they were. The progress and result
// lists are cleared only after the checks have passed, so a start that fails later than that
// leaves them blank.
void TFormProgMusGerar::ButtonGerarClick()
{
    if (Programando())
        return;
    TProgMusGeracaoParametros p;
    p.inicio = EditDataInicio->date();
    p.fim = EditDataFim->date();
    p.horaInicio = ComboHoraInicio->currentIndex();
    p.horaFim = ComboHoraFim->currentIndex();
    p.inicioLista = ComboInicioLista->currentIndex();
    p.fimLista = ComboFimLista->currentIndex();
    // value() gives an empty string for an index out of range, so a combo with nothing selected
    // counts as no list.
    const QString lista = m_listas.value(ComboLista->currentIndex());
    p.usarLista = !lista.isEmpty();
    // Going back to the blank list disables the box but keeps its tick, so the tick counts only
    // while the box is enabled.
    p.apenasLista = CheckApenasLista->isEnabled() && CheckApenasLista->isChecked();
    // A seed given through DefinirSemente is not used up: each later run of this window starts
    // from it again until it is changed.
    p.semente = m_semente ? *m_semente : QRandomGenerator::global()->generate();
    const bool retroativa = MusicalParametros::Ligado("ProgramacaoMusicalRetroativa");
    const QString erro = TProgMusGerador::Validar(p, retroativa, QDate::currentDate());
    // The field to focus is told from the message's text: one that begins with "Faixa" goes to the
    // start hour, any other to the start date. Rewording the messages of Validar can therefore
    // move the focus.
    if (!erro.isEmpty()) {
        MostrarErro(erro);
        (erro.startsWith(u"Faixa") ? static_cast<QWidget *>(ComboHoraInicio) : EditDataInicio)->setFocus();
        return;
    }
    // With generation hours 8 to 23 and list hours 7 to 18, hour 7 is not covered, so the user is
    // asked first. A "yes" leaves p as it is, with usarLista still true.
    if (p.usarLista && !TProgMusGerador::ProgramarLista(p)
        && !Confirmar(QStringLiteral(
            "Você especificou uma faixa horária menor que a da lista de trabalho. A lista não será utilizada. "
            "Confirma programação?")))
        return;
    // Asked before the notification and the clearing, so that a run already going on elsewhere
    // leaves the editors and this window's lists untouched. Iniciar() below can still refuse.
    if (TProgMusGeracaoThread::EmAndamento()) {
        MostrarErro(TProgMusGeracaoThread::MensagemEmAndamento);
        return;
    }
    // The open model editors save now: the worker's days are created from the models as edited.
    TNotificationService::Instance().SendMessage(this, MsgProgramacaoMusicalCriada);
    ListaProgresso->clear();
    GradeResultado->clear();
    PageControl->setCurrentIndex(0);
    // The catalogue is read and the days generated and saved on a worker: the window answers
    // meanwhile, and its lines and result come back on the window's thread.
    std::unique_ptr<TProgMusGeracaoThread> geracao;
    try {
        geracao = std::make_unique<TProgMusGeracaoThread>(lista, p);
    } catch (const EError &ex) {
        MostrarErro(ex.message());
        return;
    }
    // Both connections are made before Iniciar() so that no early line or result is lost. Being
    // queued, the slots run from the window's event loop after this handler has returned, so
    // concluido finds m_geracao already set.
    connect(geracao.get(), &TProgMusGeracaoThread::Progresso, this, &TFormProgMusGerar::adicionarLinhas,
            Qt::QueuedConnection);
    connect(geracao.get(), &TProgMusGeracaoThread::Concluido, this, &TFormProgMusGerar::concluido,
            Qt::QueuedConnection);
    // On a refusal the local pointer deletes the worker on return, and its connections go with it.
    if (!geracao->Iniciar()) {
        MostrarErro(TProgMusGeracaoThread::MensagemEmAndamento);
        return;
    }
    m_geracao = std::move(geracao);
    // Kept apart from the date field, which the user can change while the run goes on.
    m_dataInicio = p.inicio;
    ButtonAbrir->setEnabled(false);
    ButtonGerar->setEnabled(false);
    ButtonCancelar->setEnabled(true);
    // Enter now cancels instead of generating; concluido gives the default back to ButtonGerar.
    ButtonCancelar->setDefault(true);
}

void TFormProgMusGerar::adicionarLinhas(const QStringList &linhas)
{
    // One insertion per batch, and the last line current once.
    ListaProgresso->addItems(linhas);
    ListaProgresso->setCurrentRow(ListaProgresso->count() - 1);
}

void TFormProgMusGerar::concluido(const TProgMusResultadoGeracao &r)
{
    // Whatever the outcome, the window is ready for the next run (the worker ends right after
    // its result).
    if (m_geracao) {
        // The worker must have ended before it is deleted. It is released from the pointer and
        // deleted later, from the event loop, rather than while its own signal is being handled;
        // the release also makes Programando() false again.
        m_geracao->wait();
        m_geracao.release()->deleteLater();
    }
    m_resultado = r;
    ButtonCancelar->setEnabled(false);
    ButtonGerar->setEnabled(true);
    ButtonGerar->setDefault(true);
    if (r.listaUsada)
        mostrarResultado();
    // The server is asked whether the first day exists because a failed or cancelled run may not
    // have stored it, while an earlier one may have. A failed call counts as "does not exist".
    bool existe = false;
    try {
        const TMusicalServidor::TCanal canal = TMusicalServidor::Canal();
        existe = CoMusicalService::Create(*canal.message, *canal.channel)
                     ->ExisteProgMusical(TDateTime::fromDate(m_dataInicio), GetParamManager().CompanyID());
    } catch (const EError &) {
        existe = false;
    }
    ButtonAbrir->setEnabled(existe && bool(progMusGerarAbrir()));
    if (!r.erro.isEmpty()) {
        MostrarErro(r.erro);
        return;
    }
    // The enabled button stands for both conditions tested above, so the callback is not empty
    // here. A run that did no day opens nothing, even when the first day already existed.
    if (r.dias > 0 && CheckAbrirConcluir->isChecked() && ButtonAbrir->isEnabled())
        progMusGerarAbrir()(m_dataInicio);
}

void TFormProgMusGerar::mostrarResultado()
{
    GradeResultado->clear();
    // The key holds the song's id and not its name, so two songs of the same name on one day stay
    // in separate groups.
    std::map<std::pair<QDate, QString>, QTreeWidgetItem *> grupos;
    // Grouped by day and song, by hour and position inside a group.
    std::vector<TProgMusResultadoLista> linhas = m_resultado.lista;
    // Only hour and position are compared, and the stable sort keeps repeated attempts at one slot
    // in the order they were made. Groups appear in the order of their first sorted line: a song
    // tried at hour 7 on the second day comes before one first tried at hour 8 on the first day.
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto &a, const auto &b) {
        return std::tie(a.hora, a.posicao) < std::tie(b.hora, b.posicao);
    });
    for (const TProgMusResultadoLista &l : linhas) {
        // The reference points into the map: a new key starts as null, and the item assigned
        // through it is what the next line of the same day and song finds.
        QTreeWidgetItem *&g = grupos[{l.data, l.musicaId}];
        if (!g) {
            g = new QTreeWidgetItem(GradeResultado,
                                    {l.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + l.musica});
            g->setFirstColumnSpanned(true);
        }
        new QTreeWidgetItem(g, {QString(), QString::number(l.hora), QString::number(l.posicao), l.motivo});
    }
    // A missing song that has attempts already shows its reasons in its group. One without any
    // gets a single top-level line saying that no slot was found.
    for (const TMusicaNaoProgramada &f : m_resultado.faltantes)
        if (!grupos.count({f.Data, f.MusicaID}))
            new QTreeWidgetItem(GradeResultado,
                                {f.Data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + f.Musica,
                                 QString(), QString(),
                                 QStringLiteral("Nenhum espaço foi encontrado para tentar programar esta música!")});
    GradeResultado->collapseAll();
    // The tab is added at the first run that used a list and stays from then on; later runs refill
    // the same tree.
    if (PageControl->indexOf(GradeResultado) < 0)
        PageControl->addTab(GradeResultado, QStringLiteral("Resultado Lista"));
    PageControl->setCurrentWidget(GradeResultado);
}

// Esc reaches a dialog through reject() and not through closeEvent, so both have to refuse during
// a run.
void TFormProgMusGerar::reject()
{
    if (!Programando())
        TFormBase::reject();
}

void TFormProgMusGerar::closeEvent(QCloseEvent *event)
{
    // This window owns the running worker through m_geracao, so it has to outlive the run.
    if (Programando()) {
        event->ignore();
        return;
    }
    TFormBase::closeEvent(event);
}

TGerarProgMusicalModule::TGerarProgMusicalModule()
{
    ID = IdGerarProgMusical;
    // The music main window's "Programação" > "Gerar" and its tool bar button.
    MenuCategory = QStringLiteral("Programação");
    MenuCaption = QStringLiteral("Gerar");
    MenuShortcut = QStringLiteral("Ctrl+G");
    MenuHint = QStringLiteral("Gerar programação automática");
    InToolbar = true;
    // In a tab of the work area: the main window stays usable while a run goes on.
    Modal = false;
    // The module holds the form's meta-object, not a form; the form's constructor is Q_INVOKABLE
    // so that an instance can be made through it.
    FormClass = &TFormProgMusGerar::staticMetaObject;
}

// Can be called again without harm to the menu: the lookup by id keeps a second module from being
// registered.
void RegistrarGeracaoMusical()
{
    TModuleManager &m = GetModuleManager();
    if (!m.FindModule(IdGerarProgMusical))
        m.RegisterModule(new TGerarProgMusicalModule);
}
