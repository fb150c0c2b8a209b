/*
 * Two small modal questions built on the program's base dialogs: one asks for a time, the other
 * for a confirmation together with a quantity. The static functions create the form, fill it, run
 * it and read the answer before the form is destroyed. A cancelled time comes back as an empty
 * string, while a refused quantity returns false.
 */
#include "TituloDialogos.h"

#include "ui/MessageBoxes.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// ---- time prompt ----

TFormSelecHorario::TFormSelecHorario(bool completo, QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormSelecHorario"));
    setWindowTitle(QStringLiteral("Horário"));
    EditHorario = new QLineEdit(TabDetalhes);
    EditHorario->setObjectName(QStringLiteral("EditHorario"));
    // In a Qt mask each 9 requires a digit, which restricts the characters but not the range:
    // 29:75 fits the mask. The underscore marks an empty position.
    EditHorario->setInputMask(completo ? QStringLiteral("99:99:99;_") : QStringLiteral("99:99;_"));
    LayoutDetalhes->addRow(QStringLiteral("Informe o horário:"), EditHorario);
}

void TFormSelecHorario::FormShow()
{
    TFormBaseDialog::FormShow();
    EditHorario->setFocus();
    // Selects the first character, so typing starts at the first digit and overwrites the initial
    // value.
    EditHorario->setSelection(0, 1);
}

namespace {

// Sets the text after the constructor has set the mask, so the initial value is fitted to it:
// "08:30" for the short form, "08:30:00" for the complete one.
QString selecHorarioExecutar(bool completo, const QString &inicial)
{
    TFormSelecHorario form(completo);
    form.EditHorario->setText(inicial);
    return form.exec() == mrOk ? form.EditHorario->text() : QString();
}

} // namespace

QString TFormSelecHorario::Executar(const QString &ValorInicial)
{
    return selecHorarioExecutar(false, ValorInicial);
}

QString TFormSelecHorario::ExecutarCompleto(const QString &ValorInicial)
{
    return selecHorarioExecutar(true, ValorInicial);
}

// ---- quantity question ----

TFormPerguntaQuantidade::TFormPerguntaQuantidade(QWidget *owner) : TFormPergunta(owner)
{
    setObjectName(QStringLiteral("TFormPerguntaQuantidade"));
    auto *linha = new QHBoxLayout;
    LabelQuantidade = new QLabel(this);
    LabelQuantidade->setObjectName(QStringLiteral("LabelQuantidade"));
    EditQuantidade = new QSpinBox(this);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    EditQuantidade->setMaximum(100000);
    LabelQuantidade->setBuddy(EditQuantidade);
    linha->addWidget(LabelQuantidade);
    linha->addWidget(EditQuantidade);
    linha->addStretch();
    // Below the question, above the buttons.
    if (auto *raiz = qobject_cast<QBoxLayout *>(layout()))
        raiz->insertLayout(1, linha);
}

void TFormPerguntaQuantidade::Preparar(const QString &TextoPergunta, const QString &TextoQuantidade,
                                       const QString &TextoBotaoSim, int Quantidade)
{
    TFormPergunta::Preparar(TextoPergunta, QString(), TextoBotaoSim, mtConfirmation);
    CheckBoxNaoPerguntar->hide();
    LabelQuantidade->setText(TextoQuantidade);
    // The starting quantity is also the minimum, so the user can keep or raise it: a start of 5
    // allows 5 to 100000. A start above the maximum makes setMinimum raise the maximum as well.
    EditQuantidade->setMinimum(Quantidade);
    EditQuantidade->setValue(Quantidade);
}

// Quantidade is both input and output: it gives the starting value and is overwritten only when
// the answer is yes.
bool TFormPerguntaQuantidade::Perguntar(const QString &TextoPergunta, const QString &TextoQuantidade,
                                        const QString &TextoBotaoSim, int &Quantidade)
{
    TFormPerguntaQuantidade form(ObterJanelaAtiva());
    form.Preparar(TextoPergunta, TextoQuantidade, TextoBotaoSim, Quantidade);
    if (form.exec() != mrYes)
        return false;
    Quantidade = form.EditQuantidade->value();
    return true;
}
