/*
 * Shows a list of text lines in a read-only modal window. The static LogResultado builds the
 * window on the stack, fills it and hands it to the function stored by SetExibir or, without one,
 * to exec(), so the window is gone when the call returns.
 */
#include "LogResultado.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<void(TFormLogResultado &)> &logResultadoExibir()
{
    static std::function<void(TFormLogResultado &)> exibir;
    return exibir;
}

} // namespace

TFormLogResultado::TFormLogResultado(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormLogResultado"));
    setWindowTitle(QStringLiteral("Log de Resultado"));
    setModal(true);
    MemoResultado = new QPlainTextEdit(this);
    MemoResultado->setObjectName(QStringLiteral("MemoResultado"));
    MemoResultado->setReadOnly(true);
    MemoResultado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, a long log line stays on one row and scrolls sideways.
    MemoResultado->setLineWrapMode(QPlainTextEdit::NoWrap);
    ButtonFechar = new QPushButton(QStringLiteral("Fechar"), this);
    ButtonFechar->setObjectName(QStringLiteral("ButtonFechar"));
    connect(ButtonFechar, &QPushButton::clicked, this, &QDialog::accept);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ButtonFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MemoResultado);
    layout->addLayout(botoes);
    resize(720, 440);
}

// The function stays in force for later calls; an empty one brings exec() back.
void TFormLogResultado::SetExibir(std::function<void(TFormLogResultado &)> exibir)
{
    logResultadoExibir() = std::move(exibir);
}

void TFormLogResultado::LogResultado(const QString &Caption, const QStringList &Log, QWidget *parent)
{
    TFormLogResultado form(parent);
    form.setWindowTitle(Caption);
    form.MemoResultado->setPlainText(Log.join(u'\n'));
    if (logResultadoExibir())
        logResultadoExibir()(form);
    else
        form.exec();
}
