/*
 * Stores and deletes listeners' messages through one shared data module and draws them as cards in
 * the frames registered in mensagemFrames. Inserir applies a new row and asks the frames to
 * refresh; a frame also refreshes when created, when its timer fires and when automatic updating
 * is switched on. AtualizarMensagens reads the rows and has the registered frames rebuild their
 * cards with montarCartoes. The frames share the data set's current record but keep their own
 * selected index, where card `i` stands for record `i + 1`, so a frame must position the record
 * before acting on it.
 */
#include "MensagemOuvinte.h"

#include "core/Analytics.h"
#include "core/DataSetRoutines.h"
#include "core/NotificationService.h"
#include "data/CamposDataSet.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Guid.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

using F = TFieldType;

// A static inside a function is built on first call, which leaves nothing to depend on the
// initialisation order between source files.
std::unique_ptr<TDmMensagemOuvinte> &mensagemInstancia()
{
    static std::unique_ptr<TDmMensagemOuvinte> dm;
    return dm;
}

// The connection the instance was made on; another one (a new session) makes a new instance.
IDataSetProvider *&mensagemProvider()
{
    static IDataSetProvider *provider = nullptr;
    return provider;
}

// Every frame follows the one data set: a change seen by one is redrawn by all.
QList<TFrameMensagemOuvinteCon *> &mensagemFrames()
{
    static QList<TFrameMensagemOuvinteCon *> frames;
    return frames;
}

} // namespace

// The listener's name, phone and place are read-only columns: Inserir leaves them unset and they
// come with the next read. LOCAL is not read at all but calculated from CIDADE, BAIRRO and ZONA.
TDmMensagemOuvinte::TDmMensagemOuvinte(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmMensagemOuvinte"));
    cdsMensagens = &AddDataSet(QStringLiteral("cdsMensagens"), QStringLiteral("dspMensagens"));
    TQueryDataSet &m = *cdsMensagens;
    NovoCampo(m, "CODIGO", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(m, "MENSAGEM", F::ftMemo, 0, "Mensagem").SetRequired(true);
    NovoCampo(m, "CADASTRADO_EM", F::ftTimeStamp, 0, "Horário");
    NovoCampo(m, "EMPRESA", F::ftFixedChar, 38, "Empresa").SetVisible(false);
    NovoCampo(m, "OUVINTE_ID", F::ftFixedChar, 38, "Ouvinte").SetRequired(true).SetVisible(false);
    NovoCampo(m, "NOME", F::ftString, 50, "Ouvinte").SetReadOnly(true);
    NovoCampo(m, "TELEFONE", F::ftString, 20, "Telefone").SetReadOnly(true);
    NovoCampo(m, "CIDADE", F::ftString, 50, "Cidade").SetReadOnly(true);
    NovoCampo(m, "BAIRRO", F::ftString, 20, "Bairro").SetReadOnly(true);
    NovoCampo(m, "ZONA", F::ftString, 30, "Zona").SetReadOnly(true);
    NovoCampo(m, "LOCAL", F::ftString, 300, "Local", TFieldKind::fkCalculated);
    m.Params().CreateParam(F::ftString, QStringLiteral("PEMPRESA"));
    m.SetPKField(QStringLiteral("CODIGO"));
    m.SetIndexFieldNames(QStringLiteral("CADASTRADO_EM"));
    m.OnCalcFields = [](TDataSet &d) {
        const TField &zona = CampoDe(d, "ZONA");
        CampoDe(d, "LOCAL")
            .SetAsString(FormatarLocal(CampoDe(d, "CIDADE").AsString(), CampoDe(d, "BAIRRO").AsString(),
                                       zona.IsNull() ? QString() : zona.AsString()));
    };
    SetDataSet(cdsMensagens);
}

QString TDmMensagemOuvinte::FormatarLocal(const QString &cidade, const QString &bairro, const QString &zona)
{
    // Both values go in with one `arg` call, so a "%2" inside the city's name is not taken for a
    // placeholder. An empty neighbourhood keeps the separator: "Campinas - ".
    QString local = QStringLiteral("%1 - %2").arg(cidade, bairro);
    if (!zona.isEmpty())
        local = QStringLiteral("%1 (%2)").arg(local, zona);
    return local;
}

// Works whether or not the messages have been read. An empty argument leaves its field unset, and
// both the message and the listener are required fields.
void TDmMensagemOuvinte::Inserir(const QString &mensagem, const QString &ouvinteId)
{
    TQueryDataSet &m = *cdsMensagens;
    // Writing needs no rows, so a closed data set is opened empty instead of reading the messages.
    // AtualizarMensagens recognises this state by OpenedEmpty and closes it before reading.
    if (!m.Active())
        m.OpenEmpty();
    m.Append();
    CampoDe(m, "CADASTRADO_EM").SetAsDateTime(TDateTime::fromDateTime(QDateTime::currentDateTime()));
    if (!ouvinteId.isEmpty())
        CampoDe(m, "OUVINTE_ID").SetAsString(ouvinteId);
    if (!mensagem.isEmpty())
        CampoDe(m, "MENSAGEM").SetAsString(mensagem);
    CampoDe(m, "CODIGO").SetAsString(Guid::create());
    try {
        m.Post();
    } catch (...) {
        // A failed post would leave the half-made row pending in the shared data set. Cancel drops
        // it, and the caller still gets the exception.
        m.Cancel();
        throw;
    }
    m.ApplyUpdates(0);
    GetAnalytics().TrackEvent(QStringLiteral("Ouvintes"), QStringLiteral("Mensagem Enviada"));
    for (TFrameMensagemOuvinteCon *f : mensagemFrames())
        f->AtualizarMensagens();
}

// Deletes whatever record is current, so the caller positions it first. With the data set closed
// or empty it does nothing.
void TDmMensagemOuvinte::Excluir()
{
    TQueryDataSet &m = *cdsMensagens;
    if (!m.Active() || m.IsEmpty())
        return;
    m.Delete();
    m.ApplyUpdates(0);
}

// The module is replaced when the default provider differs from the one it was made on. A
// reference or data set pointer kept from an earlier call would then dangle, which is why the code
// here asks again each time.
TDmMensagemOuvinte &GetDmMensagemOuvinte()
{
    std::unique_ptr<TDmMensagemOuvinte> &dm = mensagemInstancia();
    if (dm && mensagemProvider() != TCustomDM::DefaultProvider())
        dm.reset();
    if (!dm) {
        dm = std::make_unique<TDmMensagemOuvinte>();
        mensagemProvider() = TCustomDM::DefaultProvider();
    }
    return *dm;
}

// The remembered provider may stay as it is: with no instance left, the next GetDmMensagemOuvinte
// makes one and records the provider again.
void LiberarDmMensagemOuvinte()
{
    mensagemInstancia().reset();
}

// Builds the toolbar and the card area, connects the events, then registers the frame and loads
// the messages. The registration has to come before the first load.
TFrameMensagemOuvinteCon::TFrameMensagemOuvinteCon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrameMensagemOuvinteCon"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ActionExcluir = ToolBar->addAction(QStringLiteral("E&xcluir"));
    ActionExcluir->setObjectName(QStringLiteral("ActionExcluir"));
    ActionAtualizarAutomaticamente = ToolBar->addAction(QStringLiteral("Atualizar Automaticamente"));
    ActionAtualizarAutomaticamente->setObjectName(QStringLiteral("ActionAtualizarAutomaticamente"));
    ActionAtualizarAutomaticamente->setCheckable(true);
    // Checked before `toggled` is connected, so construction does not run the handler below.
    ActionAtualizarAutomaticamente->setChecked(true);
    l->addWidget(ToolBar);
    Cartoes = new QScrollArea(this);
    Cartoes->setObjectName(QStringLiteral("cxGridMensagemCardView"));
    Cartoes->setWidgetResizable(true);
    Cartoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_conteudo = new QWidget(Cartoes);
    m_layout = new QVBoxLayout(m_conteudo);
    m_layout->setContentsMargins(7, 7, 7, 7);
    // The stretch stays the last layout item and pushes the cards to the top; montarCartoes
    // inserts before it.
    m_layout->addStretch();
    Cartoes->setWidget(m_conteudo);
    l->addWidget(Cartoes, 1);
    m_fonte = QFont(QStringLiteral("Tahoma"));
    Timer = new QTimer(this);
    Timer->setInterval(60000);
    connect(Timer, &QTimer::timeout, this, [this] { ExecutarNaTela([this] { AtualizarMensagens(); }); });
    connect(ActionExcluir, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            TDmMensagemOuvinte &dm = GetDmMensagemOuvinte();
            // Another frame may have moved the shared record since this card was selected, so it
            // is set again from this frame's own index; card 2 is record 3.
            if (m_atual >= 0 && dm.cdsMensagens->Active())
                dm.cdsMensagens->SetRecNo(m_atual + 1);
            dm.Excluir();
            // The deleted card's index no longer means the same message. With -1, montarCartoes
            // selects the first card left, if there is one.
            m_atual = -1;
            for (TFrameMensagemOuvinteCon *f : mensagemFrames())
                f->montarCartoes();
        });
    });
    // Switching on refreshes at once rather than leaving old cards up for the first minute.
    connect(ActionAtualizarAutomaticamente, &QAction::toggled, this, [this](bool ligado) {
        if (!ligado) {
            Timer->stop();
            return;
        }
        Timer->start();
        ExecutarNaTela([this] { AtualizarMensagens(); });
    });
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this,
                                               &TFrameMensagemOuvinteCon::RequisicoesAtivadas);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this,
                                               &TFrameMensagemOuvinteCon::RequisicoesDesativadas);
    // AtualizarMensagens draws the registered frames, so without this line first the new frame
    // would stay empty until a later refresh.
    mensagemFrames().append(this);
    ExecutarNaTela([this] { AtualizarMensagens(); });
    Timer->start();
}

// Both registries hold plain pointers to this frame. Leaving them here keeps a notification or
// another frame's refresh from calling a destroyed object.
TFrameMensagemOuvinteCon::~TFrameMensagemOuvinteCon()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    mensagemFrames().removeAll(this);
}

void TFrameMensagemOuvinteCon::RequisicoesAtivadas(QObject *)
{
    RetomarAtualizacao();
}

void TFrameMensagemOuvinteCon::RequisicoesDesativadas(QObject *)
{
    PararAtualizacao();
}

void TFrameMensagemOuvinteCon::PararAtualizacao()
{
    Timer->stop();
}

void TFrameMensagemOuvinteCon::RetomarAtualizacao()
{
    Timer->start();
}

// One read serves all the registered frames, as they show the same data set.
void TFrameMensagemOuvinteCon::AtualizarMensagens()
{
    TQueryDataSet &m = *GetDmMensagemOuvinte().cdsMensagens;
    // A data set opened empty for a new message reads the messages anew.
    if (m.Active() && m.OpenedEmpty())
        m.Close();
    AbrirOuAtualizar(m);
    for (TFrameMensagemOuvinteCon *f : mensagemFrames())
        f->montarCartoes();
}

// Rebuilds the cards from the rows already loaded, without reading from the server itself. It
// walks the shared data set from the first row to the last, so it saves the current record and
// restores it afterwards. A closed data set leaves the frame with no cards.
void TFrameMensagemOuvinteCon::montarCartoes()
{
    for (QWidget *c : m_cartoes)
        delete c;
    m_cartoes.clear();
    TQueryDataSet &m = *GetDmMensagemOuvinte().cdsMensagens;
    if (m.Active()) {
        const int atual = m.RecNo();
        QFont negrito = m_fonte;
        negrito.setBold(true);
        QFont regular = m_fonte;
        regular.setBold(false);
        // The smaller text is two points below the chosen font, so 9 gives 7. A font of 2 points
        // or less, or one sized in pixels, for which Qt reports -1, keeps its size.
        if (regular.pointSize() > 2)
            regular.setPointSize(regular.pointSize() - 2);
        m.First();
        while (!m.Eof()) {
            auto *cartao = new QFrame(m_conteudo);
            cartao->setObjectName(QStringLiteral("CartaoMensagem"));
            cartao->setFrameShape(QFrame::StyledPanel);
            cartao->setStyleSheet(QStringLiteral("QFrame#CartaoMensagem { border: 1px solid silver; }"));
            auto *cl = new QVBoxLayout(cartao);
            const auto rotulo = [cartao, cl](const QString &texto, const QFont &fonte, const char *nome) {
                auto *lb = new QLabel(texto, cartao);
                lb->setObjectName(QString::fromLatin1(nome));
                lb->setFont(fonte);
                cl->addWidget(lb);
                return lb;
            };
            rotulo(CampoDe(m, "NOME").AsString(), negrito, "LabelNome");
            rotulo(CampoDe(m, "LOCAL").AsString(), regular, "LabelLocal");
            const TField &em = CampoDe(m, "CADASTRADO_EM");
            rotulo(em.IsNull() ? QString()
                               : em.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                   regular, "LabelHorario");
            auto *texto = new QPlainTextEdit(CampoDe(m, "MENSAGEM").AsString(), cartao);
            texto->setObjectName(QStringLiteral("MemoMensagem"));
            texto->setReadOnly(true);
            texto->setFont(negrito);
            texto->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            texto->setMaximumHeight(90);
            // The card keeps its own height: a growing memo would stretch it down the frame.
            texto->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
            // Clicks on the text reach the memo's viewport and not the memo or the card, so the
            // filter has to sit there as well.
            texto->viewport()->installEventFilter(this);
            cl->addWidget(texto);
            cartao->installEventFilter(this);
            // Index `count() - 1` is just before the stretch, which keeps the cards in row order.
            m_layout->insertWidget(m_layout->count() - 1, cartao);
            m_cartoes << cartao;
            m.Next();
        }
        // The row count may have shrunk since the position was saved: position 5 with 4 rows left
        // becomes 4.
        if (atual > 0 && !m.IsEmpty())
            m.SetRecNo(std::min(atual, m.RecordCount()));
        // An index past the last card is dropped, and the call below then falls back to the first
        // card.
        if (m_atual >= m_cartoes.size())
            m_atual = -1;
    }
    SelecionarCartao(m_atual < 0 && !m_cartoes.isEmpty() ? 0 : m_atual);
    // New cards have no width yet, so this follows each rebuild.
    ajustarLarguras();
}

// Marks the card and moves the shared record to it. An index of -1 clears the mark and leaves the
// record where it is; an index beyond the rows does not move it either.
void TFrameMensagemOuvinteCon::SelecionarCartao(int indice)
{
    m_atual = indice;
    for (int i = 0; i < m_cartoes.size(); ++i)
        m_cartoes[i]->setStyleSheet(
            i == indice ? QStringLiteral("QFrame#CartaoMensagem { border: 2px solid palette(highlight); }")
                        : QStringLiteral("QFrame#CartaoMensagem { border: 1px solid silver; }"));
    TQueryDataSet &m = *GetDmMensagemOuvinte().cdsMensagens;
    if (indice >= 0 && m.Active() && indice < m.RecordCount())
        m.SetRecNo(indice + 1);
    atualizarAcoes();
}

// Finds the card that was pressed, or that contains the pressed viewport, and selects it. The
// event is passed on, so text in the memo can still be selected. SelecionarCartao must not rebuild
// the cards, because this runs inside an event of one of them.
bool TFrameMensagemOuvinteCon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < m_cartoes.size(); ++i)
            if (watched == m_cartoes[i] || m_cartoes[i]->isAncestorOf(qobject_cast<QWidget *>(watched))) {
                SelecionarCartao(i);
                break;
            }
    return QWidget::eventFilter(watched, event);
}

void TFrameMensagemOuvinteCon::atualizarAcoes()
{
    const TQueryDataSet &m = *GetDmMensagemOuvinte().cdsMensagens;
    ActionExcluir->setEnabled(m.Active() && !m.IsEmpty());
}

// Fonts are given to the labels and memos when they are made, so a new font needs the cards
// rebuilt.
void TFrameMensagemOuvinteCon::SetFonte(const QFont &fonte)
{
    m_fonte = fonte;
    montarCartoes();
}

void TFrameMensagemOuvinteCon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ajustarLarguras();
}

// The width has a floor of 100: a frame of 420 gives 388, one of 120 gives 100 and not 88.
void TFrameMensagemOuvinteCon::ajustarLarguras()
{
    // Each card as wide as the frame less 32 pixels.
    for (QWidget *c : m_cartoes)
        c->setFixedWidth(std::max(100, width() - 32));
}

TFormMensagensOuvintes::TFormMensagensOuvintes(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("TFormMensagensOuvintes"));
    setWindowTitle(QStringLiteral("Mensagens dos Ouvintes"));
    auto *l = new QVBoxLayout(this);
    Frame = new TFrameMensagemOuvinteCon(this);
    l->addWidget(Frame);
    resize(420, 560);
}
