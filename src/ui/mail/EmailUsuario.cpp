/*
 * Prompts for an e-mail address when the one emailAtual returns does not pass EmailsValidos, and
 * hands the trimmed answer to gravar. The form is modal and shuts the ways out other than OK:
 * Cancel is hidden, close events are ignored and Esc is swallowed. Its Confirmar explains and
 * aborts on empty input before checking the address.
 */
#include "EmailUsuario.h"

#include "core/Abort.h"
#include "core/EmailAddress.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TFormInputEmailUsuario::TextoExplicacao = QStringLiteral(
    "Seu cadastro no Orbenta não possui um e-mail cadastrado. Com ele avisaremos quando houver novidades no sistema, "
    "além de uma série de outras coisas legais que estamos preparando.");

TFormInputEmailUsuario::TFormInputEmailUsuario(QWidget *owner) : TFormInput(owner)
{
    setObjectName(QStringLiteral("FormInputEmailUsuario"));
    // CustomizeWindowHint drops the default title-bar buttons; the title hint then brings back the
    // title without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ButtonCancelar->hide();
    LinkPorQue = new QLabel(QStringLiteral("<a href=\"#\">Por que precisamos do seu e-mail?</a>"), TabDetalhes);
    LinkPorQue->setObjectName(QStringLiteral("LinkPorQue"));
    LinkPorQue->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LinkPorQue, &QLabel::linkActivated, this, [] { MostrarInformacao(TextoExplicacao); });
    LayoutDetalhes->addRow(LinkPorQue);
}

void TFormInputEmailUsuario::Confirmar()
{
    if (Edit->text().trimmed().isEmpty()) {
        MostrarInformacao(TextoExplicacao);
        Edit->setFocus();
        Abort();
    }
    // Checks the same trimmed form of the text that CadastrarEmailUsuario passes on, and does so
    // before the base class confirms.
    ValidarEmail(Edit->text().trimmed());
    TFormInput::Confirmar();
}

void TFormInputEmailUsuario::closeEvent(QCloseEvent *event)
{
    // Only OK leaves the prompt.
    if (result() != mrOk)
        event->ignore();
}

void TFormInputEmailUsuario::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event here ends its handling, so it reaches neither the base dialog nor a
    // parent widget.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        return;
    }
    TFormInput::keyPressEvent(event);
}

void TEmailUsuario::CadastrarEmailUsuario(const std::function<QString()> &emailAtual,
                                          const std::function<void(const QString &)> &gravar)
{
    if (EmailsValidos(emailAtual()))
        return;
    TFormInputEmailUsuario form(ObterJanelaAtiva());
    form.Preparar(QStringLiteral("Precisamos do seu e-mail"), QStringLiteral("Informe seu e-mail:"), {}, false);
    if (form.exec() != mrOk)
        return;
    try {
        gravar(form.Edit->text().trimmed());
    } catch (const EError &e) {
        // EError alone is handled here; an exception of another type goes on to the caller.
        MostrarErro(e.message());
    }
}

#include "moc_EmailUsuario.cpp"
