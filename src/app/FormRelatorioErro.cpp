/*
 * Shows a crash report and returns what the user chose to do next. The constructor copies the
 * report's text and title, so the window, the clipboard, the saved file and the full-text view all
 * work from the same copy. The send, restart, close and OK buttons record a choice through
 * escolher and end the dialog; save, view and details leave it open. Acting on the choice is left
 * to the caller of Executar. The free function at the end paints the program's windows into one
 * picture and needs no report window.
 */
#include "FormRelatorioErro.h"

#include "core/CrashReport.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

TFormRelatorioErro::TFormRelatorioErro(const TCrashReport &report, bool podeEnviar, QWidget *parent)
    : QDialog(parent), m_texto(report.Text()), m_titulo(report.appName)
{
    setObjectName(QStringLiteral("FormRelatorioErro"));
    setWindowTitle(report.appName);
    auto *icone = new QLabel(this);
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    auto *mensagem = new QLabel(report.shownMessage, this);
    mensagem->setObjectName(QStringLiteral("LabelMensagem"));
    mensagem->setWordWrap(true);
    mensagem->setMinimumWidth(420);
    mensagem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *topo = new QHBoxLayout;
    topo->addWidget(icone, 0, Qt::AlignTop);
    topo->addWidget(mensagem, 1);

    const auto botao = [this](const QString &texto, const char *nome) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // Buttons in a QDialog are auto-default unless told otherwise, and the focused one would
        // then take Enter. With this off, Enter in the dialog stays with ButtonOk, the default.
        b->setAutoDefault(false);
        return b;
    };
    ButtonEnviar = botao(CrashTexts::Enviar, "ButtonEnviar");
    ButtonEnviar->setVisible(podeEnviar);
    ButtonSalvar = botao(CrashTexts::Salvar, "ButtonSalvar");
    ButtonExibir = botao(CrashTexts::Exibir, "ButtonExibir");
    ButtonReiniciar = botao(CrashTexts::Reiniciar, "ButtonReiniciar");
    ButtonFechar = botao(CrashTexts::Fechar, "ButtonFechar");
    ButtonOk = botao(CrashTexts::Ok, "ButtonOk");
    ButtonOk->setDefault(true);
    ButtonDetalhes = botao(CrashTexts::Detalhes, "ButtonDetalhes");
    ButtonDetalhes->setCheckable(true);

    MemoDetalhes = new QPlainTextEdit(m_texto, this);
    MemoDetalhes->setObjectName(QStringLiteral("MemoDetalhes"));
    MemoDetalhes->setReadOnly(true);
    MemoDetalhes->setMinimumHeight(180);
    MemoDetalhes->hide();

    auto *acoes = new QHBoxLayout;
    acoes->addWidget(ButtonEnviar);
    acoes->addWidget(ButtonSalvar);
    acoes->addWidget(ButtonExibir);
    acoes->addStretch(1);
    auto *saida = new QHBoxLayout;
    saida->addWidget(ButtonDetalhes);
    saida->addStretch(1);
    saida->addWidget(ButtonReiniciar);
    saida->addWidget(ButtonFechar);
    saida->addWidget(ButtonOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(acoes);
    layout->addWidget(MemoDetalhes, 1);
    layout->addLayout(saida);

    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { escolher(Escolha::Enviar); });
    connect(ButtonReiniciar, &QPushButton::clicked, this, [this] { escolher(Escolha::Reiniciar); });
    connect(ButtonFechar, &QPushButton::clicked, this, [this] { escolher(Escolha::Fechar); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { escolher(Escolha::Ok); });
    connect(ButtonSalvar, &QPushButton::clicked, this, &TFormRelatorioErro::salvar);
    connect(ButtonExibir, &QPushButton::clicked, this, &TFormRelatorioErro::exibir);
    connect(ButtonDetalhes, &QPushButton::toggled, this, [this](bool on) {
        MemoDetalhes->setVisible(on);
        // The window grows to make room for the report and shrinks back when it is hidden.
        adjustSize();
    });
}

// Returns a reference to one function object kept for the whole run, so assigning to the result
// replaces the file question for every later save.
std::function<QString(QWidget *)> &TFormRelatorioErro::PerguntarArquivo()
{
    static std::function<QString(QWidget *)> f = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, CrashTexts::Salvar, CrashTexts::ArquivoRelatorio,
                                            QStringLiteral("Texto (*.txt)"));
    };
    return f;
}

// Closing the window by Esc or its title bar does not pass through escolher, so the choice is then
// still the initial Ok.
TFormRelatorioErro::Escolha TFormRelatorioErro::Executar()
{
    exec();
    return m_escolha;
}

void TFormRelatorioErro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The report goes to the clipboard too, for a user who pastes it into a support call.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_texto);
}

void TFormRelatorioErro::escolher(Escolha escolha)
{
    m_escolha = escolha;
    accept();
}

void TFormRelatorioErro::salvar()
{
    const QString path = PerguntarArquivo()(this);
    // An empty path means the user gave up the file dialog; nothing is written and no message
    // appears.
    if (path.isEmpty())
        return;
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failure at
    // any of the three steps leaves an earlier file of that name as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_texto.toUtf8()) < 0 || !f.commit())
        MostrarErro(QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString()));
}

void TFormRelatorioErro::exibir()
{
    // Lives on the stack: exec blocks until it is closed, and its children go with it.
    QDialog janela(this);
    janela.setObjectName(QStringLiteral("FormExibirRelatorio"));
    janela.setWindowTitle(m_titulo);
    auto *texto = new QPlainTextEdit(m_texto, &janela);
    texto->setReadOnly(true);
    auto *fechar = new QPushButton(CrashTexts::Ok, &janela);
    connect(fechar, &QPushButton::clicked, &janela, &QDialog::accept);
    auto *layout = new QVBoxLayout(&janela);
    layout->addWidget(texto);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    janela.resize(640, 480);
    janela.exec();
}

QByteArray CapturarJanelasDoPrograma()
{
    // Widgets may be touched on the main thread only, and without an application object there are
    // none to paint.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return {};
    QList<QWidget *> janelas;
    QRect area;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized() && w->width() > 0 && w->height() > 0) {
            janelas << w;
            // Grows to the smallest rectangle, in screen coordinates, that holds the frames of all
            // windows taken.
            area |= w->frameGeometry();
        }
    }
    if (janelas.isEmpty() || area.isEmpty())
        return {};
    QImage imagem(area.size(), QImage::Format_RGB32);
    imagem.fill(Qt::darkGray);
    QPainter painter(&imagem);
    // Moves each window from screen to picture coordinates: with the area starting at (100, 50), a
    // window whose contents start at (308, 230) is painted at (208, 180). The area counts window
    // frames but grab paints only the contents, so frames stay dark gray, like the gaps between
    // windows. Where windows overlap, the later one in the list covers the earlier.
    for (QWidget *w : janelas)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    // Painting must be finished before the image is read for the conversion.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Reduces the picture to a palette of at most 256 colours, which keeps the PNG smaller.
    imagem.convertToFormat(QImage::Format_Indexed8).save(&buffer, "PNG");
    return png;
}
