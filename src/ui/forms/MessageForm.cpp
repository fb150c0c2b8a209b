/*
 * Builds and runs a message dialog with an icon, a title, a text and an OK button. The static
 * calls choose an icon id and go through exibir, which prepares the texts before running the
 * dialog. That order matters because FormShow takes the window size from the finished contents.
 */
#include "MessageForm.h"

#include "ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Ids without a case of their own, idiAsterisk among them, give the information picture.
QStyle::StandardPixmap PixmapDoIconeSistema(int idi)
{
    switch (idi) {
    case TFormMensagem::idiHand: return QStyle::SP_MessageBoxCritical;
    case TFormMensagem::idiQuestion: return QStyle::SP_MessageBoxQuestion;
    case TFormMensagem::idiExclamation: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

TFormMensagem::TFormMensagem(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("FormMensagem"));
    setWindowTitle(QStringLiteral("Atenção"));
    setAutoFillBackground(true);
    // The message sits on the field colour of the skin (white in a light one), its text in the
    // skin's text colour: a fixed white under a dark skin's light text read as nothing.
    QPalette p = palette();
    // Window and WindowText are the roles plain labels draw with, so changing them on the dialog's
    // palette reaches its children too.
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    p.setColor(QPalette::WindowText, p.color(QPalette::Text));
    setPalette(p);

    auto *raiz = new QVBoxLayout(this);
    m_layoutMensagem = new QWidget(this);
    auto *linha = new QHBoxLayout(m_layoutMensagem);
    m_imagem = new QLabel(m_layoutMensagem);
    m_imagem->setAlignment(Qt::AlignTop);
    linha->addWidget(m_imagem);
    auto *textos = new QVBoxLayout;
    LabelTitulo = new QLabel(m_layoutMensagem);
    QFont fonte = LabelTitulo->font();
    // A size in pixels stays the same whatever the point size of the application font.
    fonte.setPixelSize(16);
    LabelTitulo->setFont(fonte);
    // Uses a palette role rather than a fixed colour, so the title follows the skin.
    LabelTitulo->setForegroundRole(QPalette::Highlight);
    LabelMensagem = new QLabel(m_layoutMensagem);
    LabelMensagem->setWordWrap(true);
    textos->addWidget(LabelTitulo);
    textos->addWidget(LabelMensagem);
    // The stretch of 1 gives spare width to the texts and leaves the icon at its own width.
    linha->addLayout(textos, 1);
    raiz->addWidget(m_layoutMensagem);

    m_rodape = new QWidget(this);
    auto *botoes = new QHBoxLayout(m_rodape);
    botoes->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), m_rodape);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    botoes->addWidget(ButtonOK);
    raiz->addWidget(m_rodape);
}

void TFormMensagem::Preparar(const QString &Titulo, const QString &Mensagem, TIconeSistema Icone)
{
    m_icone = Icone;
    LabelTitulo->setText(Titulo);
    LabelMensagem->setText(Mensagem);
    m_imagem->setPixmap(style()->standardIcon(PixmapDoIconeSistema(Icone)).pixmap(32, 32));
}

void TFormMensagem::FormShow()
{
    TFormBase::FormShow();
    // Measured here because the texts are known by now. A message area of 300 by 80 with a footer
    // 30 high gives a window of 320 by 160; the extra 20 and 50 leave room for margins and
    // spacing.
    const QSize ocupado = m_layoutMensagem->sizeHint();
    resize(ocupado.width() + 20, ocupado.height() + m_rodape->sizeHint().height() + 50);
}

void TFormMensagem::exibir(const QString &titulo, const QString &mensagem, TIconeSistema icone)
{
    // The dialog lives on the stack and exec blocks, so the caller continues once the message has
    // been closed.
    TFormMensagem form(ObterJanelaAtiva());
    form.Preparar(titulo, mensagem, icone);
    form.exec();
}

void TFormMensagem::Aviso(const QString &Titulo, const QString &Mensagem)
{
    exibir(Titulo, Mensagem, idiAsterisk);
}

void TFormMensagem::Erro(const QString &Titulo, const QString &Mensagem)
{
    exibir(Titulo, Mensagem, idiHand);
}

void TFormMensagem::Informacao(const QString &Titulo, const QString &Mensagem)
{
    exibir(Titulo, Mensagem, idiExclamation);
}

#include "moc_MessageForm.cpp"
