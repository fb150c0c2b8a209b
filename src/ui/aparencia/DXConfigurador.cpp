/*
 * Walks a form's object tree and adjusts each widget by its type, then lets TIconesTema fill in
 * missing action icons. Date editors get an extra action inside their line edit, and a dynamic
 * property on the editor records that, which is what makes repeated runs harmless.
 */
#include "DXConfigurador.h"

#include "IconesTema.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const PropHoje = "orbentaBotaoHoje";

void dxTransparente(QWidget *w)
{
    w->setAutoFillBackground(false);
}

void dxMemo(QAbstractScrollArea *memo)
{
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace

void TDXConfigurador::AdicionarBotaoHoje(QDateEdit *editor)
{
    if (!editor || editor->property(PropHoje).toBool())
        return;
    // The editor's own line edit is its child; the button sits at its trailing edge.
    auto *linha = editor->findChild<QLineEdit *>();
    // Returns before the mark is set, so a later call can still add the button.
    if (!linha)
        return;
    editor->setProperty(PropHoje, true);
    auto *hoje = new QAction(TIconesTema::Icone(QStringLiteral("go-jump-today")), QStringLiteral("Hoje"), editor);
    hoje->setObjectName(QStringLiteral("ActionHoje"));
    hoje->setToolTip(QStringLiteral("Hoje"));
    // The button can be clicked on a read-only editor too, so the handler checks the state itself.
    // With the editor as context, the connection ends when the editor is destroyed.
    QObject::connect(hoje, &QAction::triggered, editor, [editor] {
        if (!editor->isReadOnly() && editor->isEnabled())
            editor->setDate(QDate::currentDate());
    });
    linha->addAction(hoje, QLineEdit::TrailingPosition);
    // The editor's width counted only its text: the button took the end of the date
    // ("01/12/2"). It is as wide as its text and the button.
    int botao = editor->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, editor);
    // The icon size is only a fallback; the tool button that QLineEdit made for this action gives
    // the real width.
    for (const QToolButton *b : linha->findChildren<QToolButton *>())
        if (b->defaultAction() == hoje)
            botao = b->sizeHint().width();
    botao += 8;
    // A size hint of 100 and a button of 22 give 100 + 22 + 8 = 130, but a minimum already set to
    // 150 is kept.
    editor->setMinimumWidth(std::max(editor->minimumWidth(), editor->sizeHint().width() + botao));
}

void TDXConfigurador::Configurar(QObject *raiz)
{
    if (!raiz)
        return;
    QList<QObject *> objetos = raiz->findChildren<QObject *>();
    // findChildren leaves out the root itself, which may be one of the widgets to adjust.
    objetos.prepend(raiz);
    for (QObject *o : std::as_const(objetos)) {
        if (auto *label = qobject_cast<QLabel *>(o))
            dxTransparente(label);
        else if (qobject_cast<QCheckBox *>(o) || qobject_cast<QRadioButton *>(o))
            dxTransparente(static_cast<QWidget *>(o));
        else if (auto *plano = qobject_cast<QPlainTextEdit *>(o))
            dxMemo(plano);
        else if (auto *rico = qobject_cast<QTextEdit *>(o))
            dxMemo(rico);
        else if (auto *data = qobject_cast<QDateEdit *>(o))
            AdicionarBotaoHoje(data);
    }
    TIconesTema::AplicarIcones(raiz);
}
