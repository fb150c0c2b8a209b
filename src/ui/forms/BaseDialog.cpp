/*
 * Builds a dialog with a page area above an OK/Cancelar row and decides when it may close. OK runs
 * the virtual Confirmar under ExecutarNaTela and ends with mrOk only if that succeeds, while
 * Cancelar ends at once without running it.
 */
#include "BaseDialog.h"

#include "TratamentoExcecao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormBaseDialog::TFormBaseDialog(QWidget *owner) : TFormBase(owner)
{
    auto *raiz = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // One page shows no tabs; a dialog that adds pages shows them, or they could not be reached.
    PageControl->setTabBarAutoHide(true);
    TabDetalhes = new QWidget(PageControl);
    TabDetalhes->setObjectName(QStringLiteral("TabDetalhes"));
    LayoutDetalhes = new QFormLayout(TabDetalhes);
    PageControl->addTab(TabDetalhes, QStringLiteral("Detalhes"));
    raiz->addWidget(PageControl, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ActionOK"));
    ButtonOK->setDefault(true);
    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ActionCancelar"));
    // Without auto-default, Enter goes to OK even while the focus is on this button.
    ButtonCancelar->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormBaseDialog::ActionOKExecute);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormBaseDialog::ActionCancelarExecute);
    botoes->addWidget(ButtonOK);
    botoes->addWidget(ButtonCancelar);
    raiz->addLayout(botoes);
}

// An override that does not call this one loses the focus move before its own checks.
void TFormBaseDialog::Confirmar()
{
    SelecionarProximoControle();
}

void TFormBaseDialog::ActionOKExecute()
{
    if (ExecutarNaTela([this] { Confirmar(); }))
        done(mrOk);
}

void TFormBaseDialog::FormShow()
{
    TFormBase::FormShow();
    // With a single page the tab bar is hidden, so the tab widget must not be a stop in the Tab
    // order. It is decided on showing, when the descendants' pages have been added.
    PageControl->setFocusPolicy(PageControl->count() > 1 ? Qt::TabFocus : Qt::NoFocus);
}

#include "moc_BaseDialog.cpp"
