/*
 * Asks for one line of text in a modal dialog. The three public calls differ in the mask and the
 * password flag they hand to executar, which builds the dialog, prepares it, runs it and copies
 * the answer back.
 */
#include "InputForm.h"

#include "ui/MessageBoxes.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFormInput::TFormInput(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormInput"));
    setWindowTitle(QStringLiteral("Título"));
    LayoutItemEdit = new QLabel(QStringLiteral("Texto:"), TabDetalhes);
    Edit = new QLineEdit(TabDetalhes);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMinimumWidth(260);
    LayoutItemEdit->setBuddy(Edit);
    LayoutDetalhes->setRowWrapPolicy(QFormLayout::WrapAllRows);
    LayoutDetalhes->addRow(LayoutItemEdit, Edit);
}

void TFormInput::Preparar(const QString &Titulo, const QString &Texto, const QString &Mascara, bool senha)
{
    setWindowTitle(Titulo);
    LayoutItemEdit->setText(Texto);
    // The validator refuses keystrokes that can no longer lead to a match of the whole text, and
    // Enter is ignored while the match is incomplete. The edit owns it.
    if (!Mascara.isEmpty())
        Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(Mascara), Edit));
    if (senha)
        Edit->setEchoMode(QLineEdit::Password);
}

void TFormInput::DoAfterShow()
{
    // Focus is set after showing, since the visibility test would fail earlier.
    if (Edit->isEnabled() && Edit->isVisible())
        Edit->setFocus();
}

bool TFormInput::executar(const QString &titulo, const QString &texto, const QString &mascara, bool senha,
                          QString &retorno)
{
    TFormInput form(ObterJanelaAtiva());
    form.Preparar(titulo, texto, mascara, senha);
    // The caller's value is the proposed answer ("1" for a count), all selected to be typed over;
    // a password is always typed.
    if (!senha) {
        form.Edit->setText(retorno);
        form.Edit->selectAll();
    }
    // Retorno is written after this test alone, so a caller's value survives any other way of
    // closing.
    if (form.exec() != mrOk)
        return false;
    retorno = form.Edit->text();
    return true;
}

bool TFormInput::Text(const QString &Titulo, const QString &Texto, QString &Retorno)
{
    return executar(Titulo, Texto, {}, false, Retorno);
}

bool TFormInput::Masked(const QString &Titulo, const QString &Texto, const QString &Mascara, QString &Retorno)
{
    return executar(Titulo, Texto, Mascara, false, Retorno);
}

bool TFormInput::Password(const QString &Titulo, const QString &Texto, QString &Retorno)
{
    return executar(Titulo, Texto, {}, true, Retorno);
}

#include "moc_InputForm.cpp"
