/*
 * Shows a message as a balloon above a control, or in a message box when the control cannot take
 * the focus. Mostrar first brings the control's page to the front, then fills, sizes and places
 * one shared label and starts the timer that hides it. The label and the timer live in a single
 * static state, so a second message reuses both. The code works on widgets and therefore belongs
 * to the GUI thread, with the application object already created.
 */
#include "HintUtils.h"

#include "MessageForm.h"

#include "base/Exceptions.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>
#include <QWidget>

namespace {

struct THintState
{
    // QPointer turns null by itself when Qt deletes the object, so the next use makes a new one
    // instead of touching freed memory.
    QPointer<QLabel> balao;
    QPointer<QTimer> timer;
};

THintState &estado()
{
    static THintState s;
    return s;
}

// Escaping comes first, because the other order would also escape the inserted tags. "a<b" and a
// line break followed by "c" become "a&lt;b<br>c".
QString htmlEscapado(const QString &s)
{
    return s.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

void mostrarEmCaixa(const QString &mensagem, THintUtils::TIconeHint icone)
{
    // The first bar splits the message: "Cadastro|Nome|x" gives the title "Cadastro" and the text
    // "Nome|x". Icons without a box of their own leave the switch and reach the throw at the end.
    const qsizetype barra = mensagem.indexOf(u'|');
    if (barra >= 0) {
        const QString titulo = mensagem.left(barra).trimmed();
        const QString texto = mensagem.mid(barra + 1).trimmed();
        switch (icone) {
        case THintUtils::ihInformacao: TFormMensagem::Informacao(titulo, texto); return;
        case THintUtils::ihAviso: TFormMensagem::Aviso(titulo, texto); return;
        case THintUtils::ihErro: TFormMensagem::Erro(titulo, texto); return;
        default: break;
        }
    } else {
        switch (icone) {
        case THintUtils::ihInformacao: MostrarInformacao(mensagem); return;
        case THintUtils::ihAviso: MostrarAlerta(mensagem); return;
        case THintUtils::ihErro: ::MostrarErro(mensagem); return;
        default: break;
        }
    }
    throw EError(QStringLiteral("Suporte a este ícone não implementado."));
}

} // namespace

QTimer *THintUtils::Timer()
{
    THintState &s = estado();
    if (!s.timer) {
        // The application is the parent and frees the timer. Single shot makes it fire once per
        // start.
        s.timer = new QTimer(qApp);
        s.timer->setSingleShot(true);
        QObject::connect(s.timer, &QTimer::timeout, [] { Esconder(); });
    }
    return s.timer;
}

QLabel *THintUtils::BalaoAtual()
{
    QLabel *b = estado().balao;
    // The label stays allocated after hiding, so visibility decides whether a balloon counts as
    // current.
    return b && b->isVisible() ? b : nullptr;
}

void THintUtils::Esconder()
{
    if (QLabel *b = estado().balao)
        b->hide();
    // Stopping the timer keeps an old countdown from running on after an early hide.
    if (QTimer *t = estado().timer)
        t->stop();
}

void THintUtils::TrazerAoControle(QWidget *AControl)
{
    for (QWidget *w = AControl; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget *pai = w->parentWidget();
        if (!pai)
            break;
        // A tab widget keeps its pages in an inner stacked widget. Switching through the tab
        // widget keeps the tab bar in step, and a disabled tab is left alone.
        if (auto *pilha = qobject_cast<QStackedWidget *>(pai)) {
            if (auto *abas = qobject_cast<QTabWidget *>(pilha->parentWidget())) {
                const int i = abas->indexOf(w);
                if (i >= 0 && abas->isTabEnabled(i))
                    abas->setCurrentIndex(i);
            } else {
                pilha->setCurrentWidget(w);
            }
        } else if (auto *caixa =
                       qobject_cast<QToolBox *>(pai->parentWidget() ? pai->parentWidget()->parentWidget() : nullptr)) {
            // A tool box wraps each page in a scroll area, so the way up from the page is
            // viewport, scroll area, tool box.
            const int i = caixa->indexOf(w);
            if (i >= 0)
                caixa->setCurrentIndex(i);
        }
    }
}

QString THintUtils::RotuloNaTela(const QWidget *AControl)
{
    auto limpo = [](QString texto) {
        texto.remove(u'&');
        texto = texto.trimmed();
        if (texto.endsWith(u':'))
            texto.chop(1);
        // The second trim handles a space before the colon: "&Nome :" ends as "Nome".
        return texto.trimmed();
    };
    // The control itself, then the frame it sits in (a lookup frame's combo).
    for (const QWidget *w = AControl; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *pai = w->parentWidget();
        if (!pai)
            break;
        // The form row is tried before the buddy labels, and a label that is blank after cleaning
        // does not count. labelForField takes a non-const widget, hence the cast.
        if (auto *form = qobject_cast<QFormLayout *>(pai->layout()))
            if (auto *rotulo = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(w))))
                if (!limpo(rotulo->text()).isEmpty())
                    return limpo(rotulo->text());
        for (const QLabel *rotulo : w->window()->findChildren<QLabel *>())
            if (rotulo->buddy() == w && !limpo(rotulo->text()).isEmpty())
                return limpo(rotulo->text());
        // Ends the search after the direct parent, so the label of a larger container is not taken
        // for the control's own.
        if (w != AControl)
            break;
    }
    return {};
}

void THintUtils::Mostrar(QWidget *AControl, const QString &Titulo, const QString &Mensagem, TIconeHint Icone)
{
    // Pages must be switched before the test below, because a control on a hidden page is not
    // visible and would get the box.
    if (AControl && AControl->window()->isVisible())
        TrazerAoControle(AControl);
    const bool podeFocar =
        AControl && AControl->isVisible() && AControl->isEnabled() && AControl->focusPolicy() != Qt::NoFocus;
    if (!podeFocar) {
        // Titulo is not passed on here; the box takes a title from the part of the message before
        // a bar.
        mostrarEmCaixa(Mensagem, Icone);
        return;
    }
    THintState &s = estado();
    if (!s.balao) {
        s.balao = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        s.balao->setObjectName(QStringLiteral("BalaoHint"));
        s.balao->setAttribute(Qt::WA_ShowWithoutActivating);
        s.balao->setWordWrap(true);
        s.balao->setMaximumWidth(360);
        s.balao->setStyleSheet(QStringLiteral("QLabel#BalaoHint { background: #ffffe1; color: black; border: 1px solid "
                                              "#767676; border-radius: 6px; padding: 6px; }"));
        // The label has no parent to free it, so it is deleted when the application quits.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s.balao.data(), &QObject::deleteLater);
    }
    // The icon is the style's own picture: a symbol character drew as a box where the font
    // lacks it.
    auto *icone = s.balao->findChild<QLabel *>(QStringLiteral("IconeHint"));
    if (!icone) {
        icone = new QLabel(s.balao);
        icone->setObjectName(QStringLiteral("IconeHint"));
        icone->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
    }
    const int lado = s.balao->fontMetrics().height();
    const QStyle::StandardPixmap figura = Icone == ihErro    ? QStyle::SP_MessageBoxCritical
                                          : Icone == ihAviso ? QStyle::SP_MessageBoxWarning
                                                             : QStyle::SP_MessageBoxInformation;
    icone->setPixmap(s.balao->style()->standardIcon(figura).pixmap(lado, lado));
    icone->setFixedSize(lado, lado);
    icone->move(7, 7); // inside the border and the padding
    // Leaves room for the icon left of the text. With a font 16 pixels high the icon spans 7 to 23
    // and the margin is 20.
    s.balao->setContentsMargins(lado + 4, 0, 0, 0);
    // Both texts are escaped, so markup in them shows as typed. The two-argument arg fills both
    // places in one pass, so a "%2" inside the title stays as it is.
    s.balao->setText(QStringLiteral("<b>%1</b><br>%2").arg(htmlEscapado(Titulo), htmlEscapado(Mensagem)));
    // The label's text is now HTML, so the properties keep the title and message as they were
    // given.
    s.balao->setProperty("titulo", Titulo);
    s.balao->setProperty("mensagem", Mensagem);
    s.balao->setProperty("icone", int(Icone));
    // The size must be final before the move, which subtracts the height: a control top at 300 and
    // a balloon 60 high give 240.
    s.balao->adjustSize();
    // The callout points from its bottom left corner at the middle of the control's top edge.
    const QPoint alvo = AControl->mapToGlobal(QPoint(AControl->width() / 2, 0));
    s.balao->move(alvo.x(), alvo.y() - s.balao->height());
    s.balao->show();
    // Starting a running timer begins it again, so a replacing message gets its full time. Twenty
    // characters stay 2500 ms.
    Timer()->start(DuracaoMs(Mensagem));
    AControl->setFocus();
}

void THintUtils::MostrarAviso(QWidget *AControl, const QString &Mensagem)
{
    Mostrar(AControl, QStringLiteral("Aviso"), Mensagem, ihInformacao);
}

void THintUtils::MostrarInformacao(QWidget *AControl, const QString &Mensagem)
{
    Mostrar(AControl, QStringLiteral("Informação"), Mensagem, ihInformacao);
}

void THintUtils::MostrarErro(QWidget *AControl, const QString &Mensagem)
{
    Mostrar(AControl, QStringLiteral("Atenção"), Mensagem, ihErro);
}
