/*
 * Asks for a date and a partial amount and hands them back only once both pass the check. Executar
 * sets the entry's value and runs the dialog; a click on OK goes through Confirmar, which gives
 * the editors' contents to Verificar and closes the dialog only on an empty message.
 */
#include "LiquidacaoParcial.h"

#include "ui/controles/EditData.h"
#include "ui/forms/HintUtils.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormLiquidacaoParcial::TFormLiquidacaoParcial(QWidget *owner) : TFormOvbExecOkCancel(owner)
{
    setObjectName(QStringLiteral("TFormLiquidacaoParcial"));
    setWindowTitle(QStringLiteral("Liquidação Parcial"));
    auto *conteudo = new QWidget(this);
    auto *f = new QFormLayout(conteudo);
    EditData = new TEditData(conteudo);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->SetData(QDate::currentDate());
    EditValor = new QDoubleSpinBox(conteudo);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    // Negative amounts cannot be entered, but zero can, so Verificar still has to refuse it.
    EditValor->setRange(0, 1e12);
    EditValor->setDecimals(2);
    auto *rotuloData = new QLabel(QStringLiteral("&Data:"), conteudo);
    rotuloData->setBuddy(EditData);
    auto *rotuloValor = new QLabel(QStringLiteral("&Valor:"), conteudo);
    rotuloValor->setBuddy(EditValor);
    f->addRow(rotuloData, EditData);
    f->addRow(rotuloValor, EditValor);
    if (auto *v = qobject_cast<QBoxLayout *>(layout()))
        v->insertWidget(0, conteudo);
    // OK checks before closing.
    disconnect(ButtonOK, &QPushButton::clicked, nullptr, nullptr);
    // The earlier connections of the click were dropped above, so done(mrOk) runs only after
    // Confirmar agrees.
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        if (Confirmar())
            done(mrOk);
    });
    resize(280, 140);
}

QString TFormLiquidacaoParcial::Verificar(const QDate &data, TCurrency valor, TCurrency valorTitulo)
{
    if (!data.isValid())
        return QStringLiteral("Data inválida!");
    if (valor <= TCurrency())
        return QStringLiteral("Valor inválido!");
    // An equal amount is refused too: for an entry of 100.00, 99.99 passes and 100.00 does not.
    if (valor >= valorTitulo)
        return QStringLiteral("O valor deve ser menor que o valor do título!");
    return {};
}

bool TFormLiquidacaoParcial::Confirmar()
{
    const TCurrency valor = TCurrency::fromDouble(EditValor->value());
    const QString erro = Verificar(EditData->Data(), valor, FValorTitulo);
    if (erro.isEmpty())
        return true;
    // The editor is picked by comparing the message text, so this literal must stay identical to
    // the one in Verificar.
    THintUtils::MostrarAviso(erro == u"Data inválida!" ? static_cast<QWidget *>(EditData) : EditValor, erro);
    return false;
}

bool TFormLiquidacaoParcial::Executar(QDate &Data, TCurrency &ValorPago, TCurrency ValorTitulo, QWidget *parent)
{
    TFormLiquidacaoParcial dialogo(parent);
    // Must be set before exec, because Confirmar compares the amount against it.
    dialogo.FValorTitulo = ValorTitulo;
    if (dialogo.exec() != mrOk)
        return false;
    // On any other result the caller's variables stay untouched.
    Data = dialogo.EditData->Data();
    ValorPago = TCurrency::fromDouble(dialogo.EditValor->value());
    return true;
}
