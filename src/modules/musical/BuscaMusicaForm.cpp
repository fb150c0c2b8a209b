/*
 * Shows a song search and, below it, a grid of days and hours with the plays of the focused song.
 * Pesquisar copies the widgets into the data module, runs it and calls linhaMudou, which enables
 * the actions and passes the focused song to the grid frame. The frame numbers its requests, runs
 * them on its own thread pool and draws, on the main thread, only an answer whose number is still
 * the newest. The form is one instance reused between openings, and a company switch discards it.
 */
#include "BuscaMusicaForm.h"

#include "MusicalParametros.h"
#include "BuscaMusica.h"
#include "DmCadastrosMusica.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicalServidor.h"

#include "core/LookupData.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "rpc/RpcMessage.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QGridLayout>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcGradeExecucao, "orbenta.musical.grade")

namespace {

// A pool apart from Qt's global one, so AguardarConsultas waits for the grid's queries and not for
// unrelated work.
QThreadPool &gradePool()
{
    static QThreadPool pool;
    return pool;
}

// The query set by SetConsulta. While it is empty, consultar builds the real one over the
// session's channel.
TFrameGradeExecucao::TConsulta &gradeConsulta()
{
    static TFrameGradeExecucao::TConsulta consulta;
    return consulta;
}

// A QPointer turns null by itself when the form is deleted, so Instancia can tell that a new one
// is needed.
QPointer<TFormBuscMusicaMusical> &buscaInstancia()
{
    static QPointer<TFormBuscMusicaMusical> instancia;
    return instancia;
}

} // namespace

// What a worker shares with its frame: the newest request's number, and the frame itself,
// which only the main thread reads and its destructor clears.
struct TFrameGradeExecucao::TEstado
{
    // Atomic because workers compare their number with it while the main thread raises it. It also
    // rises in Limpar and in the destructor, where no new request follows, just to make running
    // ones outdated.
    std::atomic<quint64> ultima{0};
    TFrameGradeExecucao *frame = nullptr;
};

TFrameGradeExecucao::TFrameGradeExecucao(QWidget *parent) : QWidget(parent), m_estado(std::make_shared<TEstado>())
{
    setObjectName(QStringLiteral("TFrameGradeExecucao"));
    m_estado->frame = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Column 0 holds the day, columns 1 to 24 the hours 0 to 23, and column 25 the legend. Row 0
    // is the heading, which is why the table's own headers are hidden.
    StringGrid = new QTableWidget(1, 26, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    // Small cells: 24 hours must fit beside the day.
    QFont fonte = StringGrid->font();
    // Four fifths of the normal size, but at least 6 points. A font set in pixels reports -1 here
    // and so gets 6 as well.
    fonte.setPointSizeF(qMax(6.0, fonte.pointSizeF() * 0.8));
    StringGrid->setFont(fonte);
    StringGrid->horizontalHeader()->setMinimumSectionSize(20);
    StringGrid->horizontalHeader()->setDefaultSectionSize(22);
    StringGrid->verticalHeader()->setDefaultSectionSize(18);
    StringGrid->setTextElideMode(Qt::ElideNone);
    StringGrid->setColumnWidth(0, 72);
    StringGrid->setColumnWidth(25, 250);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    PanelConfigurar = new QWidget(this);
    PanelConfigurar->setObjectName(QStringLiteral("PanelConfigurar"));
    auto *lc = new QHBoxLayout(PanelConfigurar);
    lc->addWidget(new QLabel(QStringLiteral("Configuração da Grade de Execução"), PanelConfigurar));
    EditDiasTras = new QSpinBox(PanelConfigurar);
    EditDiasTras->setObjectName(QStringLiteral("EditDiasTras"));
    EditDiasFrente = new QSpinBox(PanelConfigurar);
    EditDiasFrente->setObjectName(QStringLiteral("EditDiasFrente"));
    for (QSpinBox *s : {EditDiasTras, EditDiasFrente})
        s->setRange(0, 60);
    lc->addWidget(new QLabel(QStringLiteral("Dias para trás:"), PanelConfigurar));
    lc->addWidget(EditDiasTras);
    lc->addWidget(new QLabel(QStringLiteral("Dias para frente:"), PanelConfigurar));
    lc->addWidget(EditDiasFrente);
    auto *ok = new QPushButton(QStringLiteral("OK"), PanelConfigurar);
    lc->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &TFrameGradeExecucao::FecharConfiguracao);
    PanelConfigurar->hide();
    layout->addWidget(PanelConfigurar);
    layout->addWidget(StringGrid);
    MenuContexto = new QMenu(this);
    MenuContexto->addAction(QStringLiteral("Configurar"), this, &TFrameGradeExecucao::Configurar);
    MenuContexto->addSeparator();
    MenuContexto->addAction(QStringLiteral("Fechar"), this, &QWidget::hide);
    connect(StringGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { MenuContexto->popup(StringGrid->viewport()->mapToGlobal(p)); });
    // First and last hour of the range that desenhar shades grey. They are read once, when the
    // frame is made.
    m_inicioLista = MusicalParametros::Inteiro("InicioLista", 7);
    m_fimLista = MusicalParametros::Inteiro("FimLista", 18);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this,
                                               &TFrameGradeExecucao::requisicoesAtivadas);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this,
                                               &TFrameGradeExecucao::requisicoesDesativadas);
    // Draws the heading and the legend before the first query; the empty request has no valid
    // date, so there are no day rows.
    desenhar({}, {});
}

TFrameGradeExecucao::~TFrameGradeExecucao()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    // A worker still running finds no frame and keeps its result to itself.
    m_estado->frame = nullptr;
    // A worker that still holds the state sees a newer number and stops before it queues a
    // drawing.
    m_estado->ultima.fetch_add(1);
}

void TFrameGradeExecucao::LerLayout(TIniFile &ini, QAction &alternar, QSplitter &splitter)
{
    const bool visivel = ini.readBool(QStringLiteral("Layout"), QStringLiteral("GradeExecucaoVisivel"), true);
    const int altura = ini.readInteger(QStringLiteral("Layout"), QStringLiteral("AlturaGradeExecucao"), 213);
    // In the search form this fires toggled when the state changes, which already shows or hides
    // the frame. The next line covers the case where the action had that state before.
    alternar.setChecked(visivel);
    setVisible(visivel);
    splitter.setSizes({400, altura});
}

// Saves the action's state and not isVisible, which is false whenever the window itself is closed,
// as it can be when the form's destructor saves the layout.
void TFrameGradeExecucao::GravarLayout(TIniFile &ini, const QAction &alternar) const
{
    ini.writeBool(QStringLiteral("Layout"), QStringLiteral("GradeExecucaoVisivel"), alternar.isChecked());
    ini.writeInteger(QStringLiteral("Layout"), QStringLiteral("AlturaGradeExecucao"), height());
}

void TFrameGradeExecucao::SetConsulta(TConsulta consulta)
{
    gradeConsulta() = std::move(consulta);
}

// Two steps are needed: waiting ends the workers, but their drawings are only queued for the main
// thread, and sendPostedEvents delivers them. Call it on the main thread.
void TFrameGradeExecucao::AguardarConsultas()
{
    gradePool().waitForDone();
    QCoreApplication::sendPostedEvents();
}

void TFrameGradeExecucao::requisicoesAtivadas(QObject *)
{
    m_requisicoesAtivas = true;
}

void TFrameGradeExecucao::requisicoesDesativadas(QObject *)
{
    // consultar tests this flag before it starts a query; one that is already running goes on.
    m_requisicoesAtivas = false;
}

void TFrameGradeExecucao::Atualizar(int hora, const QString &codigo, const QString &interprete, const QDate &dia)
{
    // Both the song and its performer are part of the request, so a row lacking either one starts
    // no query.
    if (codigo.isEmpty() || interprete.isEmpty())
        return;
    TGradeExecucaoPedido pedido{codigo,
                                interprete,
                                dia,
                                hora,
                                MusicalParametros::Inteiro("GradeExecucaoDiasTras", 3),
                                MusicalParametros::Inteiro("GradeExecucaoDiasFrente", 3)};
    // linhaMudou may report the same row several times; an equal request is not sent again. The
    // day counts are part of the request, and Limpar resets m_temPedido so that the same song can
    // be asked for afresh.
    if (m_temPedido && pedido == m_pedido)
        return;
    m_pedido = pedido;
    m_temPedido = true;
    consultar();
}

// Starts the query for m_pedido on a worker. What the worker needs is copied here on the main
// thread, so it does not touch the frame's members.
void TFrameGradeExecucao::consultar()
{
    if (!m_requisicoesAtivas || !m_temPedido)
        return;
    // fetch_add returns the old value, so 1 is added to get this request's own number: with 4
    // stored, the request is number 5 and number 4 becomes outdated.
    const quint64 numero = m_estado->ultima.fetch_add(1) + 1;
    // A weak pointer lets the state die with the frame while a query is still running.
    const std::weak_ptr<TEstado> estado = m_estado;
    const TGradeExecucaoPedido pedido = m_pedido;
    TConsulta consulta = gradeConsulta();
    if (!consulta) {
        // The worker's own message (same client id) over the session's channel.
        const TMusicalServidor::TCanal canal = TMusicalServidor::Canal();
        // Held by shared_ptr because the function is copied into the pool's task, and the copies
        // must use the same message.
        auto mensagem = std::make_shared<TRpcMessage>(canal.message->copy());
        TRpcChannel *canalCompartilhado = canal.channel;
        consulta = [mensagem, canalCompartilhado](const TGradeExecucaoPedido &p) {
            return TGradeExecucaoDM::Abrir(*mensagem, *canalCompartilhado, p);
        };
    }
    // Queries may overlap and finish in a different order; the number decides which one is drawn.
    // The drawing is posted to qApp, which belongs to the main thread and outlives the frame, so
    // the worker needs no pointer to the frame.
    gradePool().start([estado, numero, pedido, consulta] {
        std::vector<TExecucaoMusica> execucoes;
        try {
            execucoes = consulta(pedido);
        } catch (const std::exception &e) {
            // The grid keeps what it shows.
            qCWarning(lcGradeExecucao, "execution grid query failed: %s", e.what());
            return;
        }
        {
            // An early check that spares queueing an outdated result. The block ends before the
            // post, so the worker does not hold the state any longer than the check takes.
            const auto vivo = estado.lock();
            if (!vivo || vivo->ultima.load() != numero)
                return;
        }
        // Drawn on the main thread, and only while this is still the newest request of a
        // frame that exists.
        QMetaObject::invokeMethod(
            qApp,
            [estado, numero, pedido, execucoes = std::move(execucoes)] {
                // Checked again because time passes between posting and running: if the user moved
                // to another row meanwhile, request 5 finds 6 here and is dropped. The frame
                // pointer is read on the main thread, where the destructor clears it, so it cannot
                // vanish during the drawing.
                const auto vivo = estado.lock();
                if (vivo && vivo->frame && vivo->ultima.load() == numero)
                    vivo->frame->desenhar(pedido, execucoes);
            },
            Qt::QueuedConnection);
    });
}

void TFrameGradeExecucao::Limpar()
{
    m_temPedido = false;
    // Without this, an answer still on its way would fill the cells again after they were cleared.
    m_estado->ultima.fetch_add(1);
    // Starts at row 1 and stops at column 24, so the heading, the day labels and the legend
    // remain.
    for (int r = 1; r < StringGrid->rowCount(); ++r)
        for (int c = 1; c <= 24; ++c)
            if (QTableWidgetItem *item = StringGrid->item(r, c)) {
                item->setText(QString());
                item->setBackground(QBrush());
            }
    StringGrid->viewport()->update();
}

// Rebuilds the whole table from a request and its plays. Items are made anew each time, since
// clearContents deletes the old ones.
void TFrameGradeExecucao::desenhar(const TGradeExecucaoPedido &pedido, const std::vector<TExecucaoMusica> &execucoes)
{
    m_grade = pedido.data.isValid() ? TGradeExecucao::Montar(pedido, execucoes) : TGradeExecucao{};
    const int linhas = int(m_grade.linhas.size()) + 1;
    StringGrid->clearContents();
    // One row more than the days, for the heading, and at least five, so that column 25 has room
    // for five legend lines even without data.
    StringGrid->setRowCount(qMax(linhas, 5));
    // The table takes ownership of the item; the returned pointer is for further formatting.
    const auto celula = [this](int r, int c, const QString &texto) {
        auto *item = new QTableWidgetItem(texto);
        StringGrid->setItem(r, c, item);
        return item;
    };
    // Column c stands for hour c - 1, so the headings run from 0 in column 1 to 23 in column 24.
    for (int c = 1; c <= 24; ++c)
        celula(0, c, QString::number(c - 1))->setTextAlignment(Qt::AlignCenter);
    StringGrid->setColumnWidth(0, 72);
    StringGrid->setColumnWidth(25, 250);
    // The row of the programmed day is recognised by its label, so this text must come from the
    // same function that labels the rows.
    const QString rotuloDoDia = TGradeExecucao::RotuloData(pedido.data);
    for (int i = 0; i < int(m_grade.linhas.size()); ++i) {
        const TGradeExecucao::TLinha &linha = m_grade.linhas[std::size_t(i)];
        const int r = i + 1;
        celula(r, 0, linha.rotulo);
        const bool diaDaProgramacao = linha.rotulo == rotuloDoDia;
        for (int c = 1; c <= 24; ++c) {
            // The colour is chosen in order of weight: a mark in the cell first, then the
            // programmed day, then the shaded hours, and last the normal background.
            const QChar marca = linha.horas[std::size_t(c - 1)];
            QColor fundo;
            QColor texto = Qt::black;
            if (marca == u'M') {
                fundo = Qt::red;
                texto = Qt::white;
            } else if (marca == u'I') {
                fundo = Qt::blue;
                texto = Qt::white;
            } else if (marca == u'+') {
                fundo = Qt::yellow;
            } else if (diaDaProgramacao) {
                fundo = QColor(203, 253, 200);
            } else if (c >= m_inicioLista + 1 && c <= m_fimLista + 1) {
                // The hours are shifted by the day column: with 7 and 18, columns 8 to 19 are
                // shaded, which are the hours 7 to 18.
                fundo = QColor(230, 230, 230);
            } else {
                fundo = palette().color(QPalette::Base);
            }
            // The letters stay in the cells for the program; the user reads the colours.
            QTableWidgetItem *item = celula(r, c, marca == u' ' ? QString() : QString(marca));
            item->setBackground(fundo);
            item->setForeground(marca == u' ' ? texto : fundo);
            // Marks the hour being programmed: for hour 14 it is column 15. The "@" replaces the
            // letter and gets the readable colour, white on red or blue and black elsewhere, while
            // the background still tells what was there.
            if (diaDaProgramacao && c - 1 == pedido.hora) {
                item->setText(QStringLiteral("@"));
                item->setForeground(texto);
            }
        }
    }
    // Written after the day rows, from row 0 down, because clearContents removed the legend with
    // everything else.
    const QStringList &legenda = TGradeExecucao::Legenda();
    for (int i = 0; i < legenda.size(); ++i)
        celula(i, 25, legenda[i]);
    ++m_desenhos;
    emit desenhada();
}

// Opens the panel inside the frame with the stored day counts; the table stays usable and nothing
// is saved until OK.
void TFrameGradeExecucao::Configurar()
{
    EditDiasTras->setValue(MusicalParametros::Inteiro("GradeExecucaoDiasTras", 3));
    EditDiasFrente->setValue(MusicalParametros::Inteiro("GradeExecucaoDiasFrente", 3));
    PanelConfigurar->show();
    EditDiasTras->setFocus();
}

void TFrameGradeExecucao::FecharConfiguracao()
{
    ExecutarNaTela([this] {
        TParamManager &p = GetParamManager();
        p.SetParamValue(QStringLiteral("GradeExecucaoDiasTras"), EditDiasTras->value());
        p.SetParamValue(QStringLiteral("GradeExecucaoDiasFrente"), EditDiasFrente->value());
    });
    PanelConfigurar->hide();
    // Repeats the current request with the new day counts. They are changed in m_pedido itself, so
    // a later Atualizar for the same row, reading the same counts from the parameters, finds an
    // equal request and does not query twice.
    if (m_temPedido) {
        m_pedido.diasTras = EditDiasTras->value();
        m_pedido.diasFrente = EditDiasFrente->value();
        consultar();
    }
}

// ---- the song search ----

TFormBuscMusicaMusical::TFormBuscMusicaMusical(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormBuscMusicaMusical"));
    setWindowTitle(QStringLiteral("Busca Música"));
    m_busca = new TDmBuscaMusicaMusicalDataClient(this);
    // AplicarPerfil moves the current record of this set, so the form works on a clone of its own.
    m_perfis = GetLookup().Clonar<TDMPerfilMusical>(this);
    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    EditPesquisar = new QLineEdit(this);
    EditPesquisar->setObjectName(QStringLiteral("EditPesquisar"));
    ComboBoxCampos = new QComboBox(this);
    ComboBoxCampos->setObjectName(QStringLiteral("ComboBoxCampos"));
    // The order must match TTipoDePesquisa, because Pesquisar casts the index to it.
    ComboBoxCampos->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Intérprete"), QStringLiteral("Nome")});
    ButtonPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    ButtonPesquisar->setObjectName(QStringLiteral("ButtonPesquisar"));
    ButtonPesquisar->setToolTip(QStringLiteral("Executar Pesquisa"));
    ButtonPesquisar->setShortcut(QKeySequence(Qt::Key_F5));
    ButtonSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    ButtonSelecionar->setObjectName(QStringLiteral("ButtonSelecionar"));
    ButtonFiltro = new QPushButton(QStringLiteral("&Filtro"), this);
    ButtonFiltro->setObjectName(QStringLiteral("ButtonFiltro"));
    auto *rotulo = new QLabel(QStringLiteral("Pes&quisar:"), this);
    rotulo->setBuddy(EditPesquisar);
    auto *em = new QLabel(QStringLiteral("e&m"), this);
    em->setBuddy(ComboBoxCampos);
    topo->addWidget(rotulo);
    topo->addWidget(EditPesquisar, 1);
    topo->addWidget(em);
    topo->addWidget(ComboBoxCampos);
    topo->addWidget(ButtonPesquisar);
    topo->addWidget(ButtonSelecionar);
    topo->addWidget(ButtonFiltro);
    layout->addLayout(topo);

    PanelFiltro = new QWidget(this);
    PanelFiltro->setObjectName(QStringLiteral("PanelFiltro"));
    auto *filtro = new QGridLayout(PanelFiltro);
    TLookup &l = GetLookup();
    const auto lookup = [this](const char *nome, TQueryDataSet &lista) {
        auto *combo = new TLookupComboBox(PanelFiltro);
        combo->setObjectName(QString::fromLatin1(nome));
        TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
        return combo;
    };
    m_perfis->OpenLookups();
    ComboPerfil = lookup("ComboPerfil", *m_perfis->cdsPerfilMusica);
    ComboGrupo = lookup("ComboGrupo", *l.Obter<TDMGrupoMusical>()->cdsGrupoMusical);
    ComboEstilo = lookup("ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = lookup("ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboGravadora = lookup("ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    const auto combo = [this](const char *nome, bool anos) {
        auto *c = new QComboBox(PanelFiltro);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItem(QStringLiteral("[ Todos ]"));
        if (anos)
            for (int ano = QDate::currentDate().year(); ano >= 1950; --ano)
                c->addItem(QString::number(ano));
        else
            for (int r = 1; r <= 9; ++r)
                c->addItem(QString::number(r));
        return c;
    };
    ComboRitmoInicio = combo("ComboRitmoInicio", false);
    ComboRitmoFim = combo("ComboRitmoFim", false);
    ComboAnoInicio = combo("ComboAnoInicio", true);
    ComboAnoFim = combo("ComboAnoFim", true);
    CheckProgramaveis = new QCheckBox(QStringLiteral("Progr&amáveis"), PanelFiltro);
    CheckProgramaveis->setObjectName(QStringLiteral("CheckProgramaveis"));
    CheckProgramaveis->setToolTip(QStringLiteral("Somente músicas programáveis"));
    CheckGravadas = new QCheckBox(QStringLiteral("Gra&vadas"), PanelFiltro);
    CheckGravadas->setObjectName(QStringLiteral("CheckGravadas"));
    EditDias = new QSpinBox(PanelFiltro);
    EditDias->setObjectName(QStringLiteral("EditDias"));
    EditDias->setRange(0, 9999);
    const auto linha = [this, filtro](int r, int c, const QString &texto, QWidget *w) {
        auto *label = new QLabel(texto, PanelFiltro);
        label->setBuddy(w);
        filtro->addWidget(label, r, c);
        filtro->addWidget(w, r, c + 1);
    };
    linha(0, 0, QStringLiteral("&Perfil:"), ComboPerfil);
    linha(0, 2, QStringLiteral("G&rupo:"), ComboGrupo);
    linha(1, 0, QStringLiteral("&Estilo:"), ComboEstilo);
    linha(1, 2, QStringLiteral("&Origem:"), ComboOrigem);
    linha(2, 0, QStringLiteral("&Gravadora:"), ComboGravadora);
    auto *ritmos = new QHBoxLayout;
    ritmos->addWidget(ComboRitmoInicio);
    ritmos->addWidget(ComboRitmoFim);
    auto *anos = new QHBoxLayout;
    anos->addWidget(ComboAnoInicio);
    anos->addWidget(ComboAnoFim);
    auto *rotuloRitmos = new QLabel(QStringLiteral("&Ritmos:"), PanelFiltro);
    rotuloRitmos->setBuddy(ComboRitmoInicio);
    filtro->addWidget(rotuloRitmos, 2, 2);
    filtro->addLayout(ritmos, 2, 3);
    auto *rotuloAnos = new QLabel(QStringLiteral("&Anos:"), PanelFiltro);
    rotuloAnos->setBuddy(ComboAnoInicio);
    filtro->addWidget(rotuloAnos, 3, 0);
    filtro->addLayout(anos, 3, 1);
    filtro->addWidget(CheckProgramaveis, 3, 2);
    filtro->addWidget(CheckGravadas, 3, 3);
    auto *dias = new QHBoxLayout;
    dias->addWidget(new QLabel(QStringLiteral("Última execução há mais de"), PanelFiltro));
    dias->addWidget(EditDias);
    dias->addWidget(new QLabel(QStringLiteral("dias"), PanelFiltro));
    dias->addStretch();
    filtro->addLayout(dias, 4, 0, 1, 4);
    PanelFiltro->hide();
    layout->addWidget(PanelFiltro);

    Splitter = new QSplitter(Qt::Vertical, this);
    Grid = new TGridView(Splitter);
    Grid->setObjectName(QStringLiteral("GridBusca"));
    Grid->SetDataSet(m_busca->cdsBuscarMusica);
    Grid->Controller().CriarColunasDosCampos(Grid->objectName());
    TMusicaGridViewStyles::Aplicar(*Grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
    GradeExecucao = new TFrameGradeExecucao(Splitter);
    Splitter->addWidget(Grid);
    Splitter->addWidget(GradeExecucao);
    layout->addWidget(Splitter, 1);

    connect(ButtonPesquisar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Pesquisar(); }); });
    connect(EditPesquisar, &QLineEdit::returnPressed, this, [this] { ExecutarNaTela([this] { Pesquisar(); }); });
    // Closes with mrOk only when a row with a song is focused, because Executar takes the code
    // from the focused row after the dialog ends. The double click below follows the same rule.
    connect(ButtonSelecionar, &QPushButton::clicked, this, [this] {
        if (!CodigoFocado().isEmpty())
            done(mrOk);
    });
    connect(ButtonFiltro, &QPushButton::clicked, this, &TFormBuscMusicaMusical::AlternarFiltro);
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) {
        if (!CodigoFocado().isEmpty())
            done(mrOk);
    });
    connect(Grid, &TGridView::focusedRecordChanged, this, &TFormBuscMusicaMusical::linhaMudou);
    // The order matters: criarAcoes connects to Grid, so Grid must exist, and lerLayout uses
    // ActionGradeExecucao. Restoring a changed state also triggers alternarGradeExecucao, which
    // needs the grid and the frame.
    criarAcoes();
    lerLayout();
    // A cleared combo reports a null value, as when AlternarFiltro empties it; that must not apply
    // a profile.
    connect(ComboPerfil, &TLookupComboBox::valorAlterado, this, [this](const TVariant &v) {
        if (!v.isNullOrUnassigned())
            ExecutarNaTela([this, v] { AplicarPerfil(v.toString()); });
    });
    // One form per company: a company switch releases it (the next Executar makes a new one).
    TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &TFormBuscMusicaMusical::empresaAlterada);
    resize(820, 620);
}

// The layout is saved here while the child widgets still exist; QWidget deletes them after this
// body has run.
TFormBuscMusicaMusical::~TFormBuscMusicaMusical()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    gravarLayout();
}

void TFormBuscMusicaMusical::criarAcoes()
{
    const auto acao = [this](const QString &texto, const QKeySequence &atalho, const char *nome) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        // The shortcuts work only while the focus is in this form, so Ctrl+R and Ctrl+G stay free
        // for other windows. This needs the action to be added to the form, as the next line does.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ActionSelecionar = acao(QStringLiteral("Selecionar"), QKeySequence(), "ActionSelecionar");
    // Goes through the button, so both share one handler; click does nothing while the button is
    // disabled.
    connect(ActionSelecionar, &QAction::triggered, ButtonSelecionar, &QPushButton::click);
    ActionReproduzir = acao(QStringLiteral("Reproduzir"), QKeySequence(Qt::CTRL | Qt::Key_R), "ActionReproduzir");
    connect(ActionReproduzir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { reproduzir(); }); });
    ActionReproduzirAutomaticamente =
        acao(QStringLiteral("Reproduzir Automaticamente"), QKeySequence(), "ActionReproduzirAutomaticamente");
    ActionReproduzirAutomaticamente->setCheckable(true);
    ActionGradeExecucao =
        acao(QStringLiteral("Grade de Execução"), QKeySequence(Qt::CTRL | Qt::Key_G), "ActionGradeExecucao");
    ActionGradeExecucao->setCheckable(true);
    // Checked before the signal is connected, so the default state does not run
    // alternarGradeExecucao.
    ActionGradeExecucao->setChecked(true);
    connect(ActionGradeExecucao, &QAction::toggled, this, &TFormBuscMusicaMusical::alternarGradeExecucao);
    ActionAbrirCadastroMusica =
        acao(QStringLiteral("Abrir Cadastro da Música"), QKeySequence(), "ActionAbrirCadastroMusica");
    connect(ActionAbrirCadastroMusica, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { abrirCadastroMusica(); }); });
    MenuContexto = new QMenu(this);
    MenuContexto->addAction(ActionSelecionar);
    MenuContexto->addSeparator();
    MenuContexto->addAction(ActionAbrirCadastroMusica);
    MenuContexto->addSeparator();
    MenuContexto->addActions({ActionReproduzir, ActionReproduzirAutomaticamente});
    MenuContexto->addSeparator();
    MenuContexto->addAction(ActionGradeExecucao);
    connect(Grid, &TGridView::rowsContextMenu, this, [this](const QPoint &onde) { MenuContexto->popup(onde); });
}

// Plays the focused song; linhaMudou calls it as well when automatic playing is on.
void TFormBuscMusicaMusical::reproduzir()
{
    const QString codigo = CodigoFocado();
    if (codigo.isEmpty())
        return;
    // The data module is made at the first play and then kept, with the form as its owner.
    if (!m_musica)
        m_musica = new TMusicaDM(this);
    m_musica->Reproduzir(codigo);
}

void TFormBuscMusicaMusical::abrirCadastroMusica()
{
    const QString codigo = CodigoFocado();
    if (codigo.isEmpty())
        return;
    auto form = std::make_unique<TFormMusicaMan>(this, false);
    // When the editor reports no change to keep, the result and the focused row stay as they are.
    if (!form->Editar(codigo))
        return;
    // The search again, on the same song.
    Pesquisar();
    // Pesquisar has put the focus on the first row, so the edited song is looked up again by its
    // code. If the edit took it out of the filter, no row matches and the first one stays focused.
    TQueryDataSet &ds = *m_busca->cdsBuscarMusica;
    const TField &campo = ds.FieldByName(QStringLiteral("CODIGO"));
    for (int r = 0; r < ds.RecordCount(); ++r)
        if (ds.ValueAt(r, campo).toString() == codigo) {
            Grid->SetFocusedRecord(r);
            break;
        }
}

// Showing the frame asks for the focused row at once, because linhaMudou skips a hidden frame and
// its content may be of another song. Hiding it drops the request and outdates a running query.
void TFormBuscMusicaMusical::alternarGradeExecucao(bool visivel)
{
    GradeExecucao->setVisible(visivel);
    if (visivel)
        linhaMudou();
    else
        GradeExecucao->Limpar();
}

void TFormBuscMusicaMusical::lerLayout()
{
    GradeExecucao->LerLayout(GetIni(), *ActionGradeExecucao, *Splitter);
}

// The destructor calls this, and an exception leaving a destructor ends the program, so EError is
// caught here.
void TFormBuscMusicaMusical::gravarLayout()
{
    // A settings file that cannot be written loses the layout, nothing else.
    try {
        GradeExecucao->GravarLayout(GetIni(), *ActionGradeExecucao);
    } catch (const EError &) {
    }
}

void TFormBuscMusicaMusical::empresaAlterada(QObject *)
{
    // The pointer is cleared right away because deleteLater deletes only when control returns to
    // the event loop; an Instancia call before that must not get the form of the old company. The
    // comparison leaves the pointer alone if it already names another form.
    if (buscaInstancia() == this)
        buscaInstancia().clear();
    deleteLater();
}

// Makes the form at first use, or again after Liberar or a company switch. It has no parent, so it
// does not die with the window that opened it.
TFormBuscMusicaMusical *TFormBuscMusicaMusical::Instancia()
{
    if (!buscaInstancia())
        buscaInstancia() = new TFormBuscMusicaMusical(nullptr);
    return buscaInstancia();
}

void TFormBuscMusicaMusical::Liberar()
{
    // Deleting null does nothing, so this may be called with no form made; the QPointer resets
    // itself.
    delete buscaInstancia().data();
}

// The hour and date go into members because linhaMudou needs them for the execution grid while the
// dialog is open. Codigo is emptied first, so a cancelled search leaves no earlier code in it.
bool TFormBuscMusicaMusical::Executar(int HoraProgramacao, QString &Codigo, const QDate &DataProgramacao)
{
    TFormBuscMusicaMusical *form = Instancia();
    form->m_hora = HoraProgramacao;
    form->m_data = DataProgramacao;
    Codigo.clear();
    if (form->exec() != mrOk)
        return false;
    // The form outlives exec, so the focused row can still be read here. The result is false if no
    // song is focused.
    Codigo = form->CodigoFocado();
    return !Codigo.isEmpty();
}

bool TFormBuscMusicaMusical::Executar(int HoraProgramacao, const QString &Perfil, QString &Codigo,
                                      const QDate &DataProgramacao)
{
    TFormBuscMusicaMusical *form = Instancia();
    // The profile only waits here; DoAfterShow applies it once the window is shown, so its search
    // and a possible message appear over the open dialog.
    form->m_perfil = Perfil;
    form->EditPesquisar->clear();
    return Executar(HoraProgramacao, Codigo, DataProgramacao);
}

void TFormBuscMusicaMusical::DoAfterShow()
{
    if (!m_perfil.isEmpty()) {
        // A copy, because AplicarPerfil clears m_perfil.
        const QString perfil = m_perfil;
        ExecutarNaTela([this, perfil] { AplicarPerfil(perfil); });
    }
    EditPesquisar->setFocus();
    EditPesquisar->selectAll();
}

// Copies the widgets into the search object, runs it and brings the window in line with the
// result. FSepararMusicasOuvintes is not set here, since the search object reads it from the
// parameters itself.
void TFormBuscMusicaMusical::Pesquisar()
{
    TDmBuscaMusicaMusicalDataClient &b = *m_busca;
    // A null choice becomes an empty string, which the search then sends as null, that is, no
    // filter.
    const auto chave = [](const TLookupComboBox *c) {
        const TVariant v = c->Valor();
        return v.isNullOrUnassigned() ? QString() : v.toString();
    };
    const auto numero = [](const QComboBox *c) { return c->currentIndex() <= 0 ? 0 : c->currentText().toInt(); };
    b.FConteudoDigitado = EditPesquisar->text();
    b.FTipoDePesquisa = TTipoDePesquisa(qMax(0, ComboBoxCampos->currentIndex()));
    b.FEstiloID = chave(ComboEstilo);
    b.FOrigemID = chave(ComboOrigem);
    b.FGravadoraID = chave(ComboGravadora);
    b.FGrupoID = chave(ComboGrupo);
    b.FAnoInicio = numero(ComboAnoInicio);
    b.FAnoFim = numero(ComboAnoFim);
    b.FRitmoInicio = numero(ComboRitmoInicio);
    b.FRitmoFim = numero(ComboRitmoFim);
    b.FUltimaExecucaoEmDias = EditDias->value();
    b.FProgramavel = CheckProgramaveis->isChecked();
    b.FGravada = CheckGravadas->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on leaving the method, also when the search raises.
    const auto restaurar = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    b.Executar();
    Grid->FocarPrimeiraLinha();
    // Called directly, so the buttons and the execution grid follow the new result even if the
    // focused row number is the same as before.
    linhaMudou();
}

// Turns a stored profile into filter settings and searches with them. An unknown code changes
// nothing, and a profile based on a work list raises before a widget is touched. The record label,
// the schedulable box and the number of days are not taken from the profile.
void TFormBuscMusicaMusical::AplicarPerfil(const QString &perfil)
{
    TQueryDataSet &p = *m_perfis->cdsPerfilMusica;
    if (!p.Locate(QStringLiteral("CODIGO"), TVariant(perfil)))
        return;
    if (p.FieldByName(QStringLiteral("LISTA_TRABALHO")).AsString() == u"1")
        throw EValidationError(QStringLiteral(
            "As músicas deste perfil dependem de uma lista de trabalho que só está disponível durante a geração."));
    // A null field gives a null value, which resets the combo, so no filter of an earlier profile
    // remains in these three.
    const auto valor = [&p](const char *campo) {
        const TField &f = p.FieldByName(QString::fromLatin1(campo));
        return f.IsNull() ? TVariant::null() : f.Value();
    };
    ComboGrupo->SetValor(valor("GRUPO"));
    ComboEstilo->SetValor(valor("ESTILO"));
    ComboOrigem->SetValor(valor("ORIGEM"));
    const auto escolher = [](QComboBox *c, const QString &texto) {
        const int i = texto.isEmpty() || texto == u"0" ? 0 : c->findText(texto);
        c->setCurrentIndex(i < 0 ? 0 : i);
    };
    escolher(ComboAnoInicio, p.FieldByName(QStringLiteral("ANOINI")).AsString());
    escolher(ComboAnoFim, p.FieldByName(QStringLiteral("ANOFIM")).AsString());
    escolher(ComboRitmoInicio, p.FieldByName(QStringLiteral("RITMOINI")).AsString());
    escolher(ComboRitmoFim, p.FieldByName(QStringLiteral("RITMOFIM")).AsString());
    CheckGravadas->setChecked(p.FieldByName(QStringLiteral("GRAVADAS")).AsString() == u"1");
    // Applied once: without clearing it, the next opening without a profile would apply this one
    // again.
    m_perfil.clear();
    Pesquisar();
}

void TFormBuscMusicaMusical::AlternarFiltro()
{
    // isHidden tells the panel's own state, whereas isVisible also depends on the window being
    // shown.
    PanelFiltro->setVisible(PanelFiltro->isHidden());
    if (PanelFiltro->isHidden()) {
        for (TLookupComboBox *c : {ComboEstilo, ComboOrigem, ComboPerfil, ComboGravadora})
            c->Limpar();
        CheckProgramaveis->setChecked(false);
    }
}

QString TFormBuscMusicaMusical::CodigoFocado() const
{
    TQueryDataSet &ds = *m_busca->cdsBuscarMusica;
    const int record = Grid->FocusedRecord();
    // Before the first search the data set is closed, and after a new one the grid may still name
    // a row beyond the end. Both give an empty code, which callers treat as no song.
    if (!ds.Active() || record < 0 || record >= ds.RecordCount())
        return QString();
    return ds.ValueAt(record, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
}

// Brings everything that depends on the focused row up to date: buttons and actions first, then
// automatic playing, then the execution grid. It runs on the grid's signal, after a search and
// when the execution grid is shown again.
void TFormBuscMusicaMusical::linhaMudou()
{
    TQueryDataSet &ds = *m_busca->cdsBuscarMusica;
    const int record = Grid->FocusedRecord();
    const bool focada = record >= 0 && ds.Active() && record < ds.RecordCount();
    ButtonSelecionar->setEnabled(focada);
    // The grid's signal is connected before criarAcoes runs, so the actions can still be null
    // here.
    for (QAction *a : {ActionSelecionar, ActionReproduzir, ActionAbrirCadastroMusica})
        if (a)
            a->setEnabled(focada);
    if (!focada)
        return;
    if (ActionReproduzirAutomaticamente && ActionReproduzirAutomaticamente->isChecked())
        ExecutarNaTela([this] { reproduzir(); });
    // No query is made for a hidden frame; alternarGradeExecucao calls this method again when the
    // frame is shown.
    if (GradeExecucao->isHidden())
        return;
    // Without a valid programming date the grid is centred on today. Repeated calls for one row
    // cost nothing, as the frame ignores an equal request.
    GradeExecucao->Atualizar(m_hora, ds.ValueAt(record, ds.FieldByName(QStringLiteral("CODIGO"))).toString(),
                             ds.ValueAt(record, ds.FieldByName(QStringLiteral("INTERPRETE"))).toString(),
                             m_data.isValid() ? m_data : QDate::currentDate());
}
