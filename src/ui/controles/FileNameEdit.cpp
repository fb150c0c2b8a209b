/*
 * Joins a line edit and a browse button into one editor whose only value is the line edit's text.
 * Typing, SetText and a chosen name all change that text, so each is announced through the same
 * forwarded textChanged. Procurar works out a starting folder and calls a replaceable dialog
 * function shared by all editors of the program.
 */
#include "FileNameEdit.h"

#include "ui/aparencia/IconesTema.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

namespace {

TcxFileNameEdit::TDialogo &dialogoArquivo()
{
    // Being a function-local static, the dialog is created on first use and can be replaced
    // through the returned reference.
    static TcxFileNameEdit::TDialogo f = [](QWidget *parent, const QString &titulo, const QString &inicio,
                                            const QString &filtro, TcxFileNameEdit::TModo modo) {
        switch (modo) {
        case TcxFileNameEdit::mdPasta: return QFileDialog::getExistingDirectory(parent, titulo, inicio);
        case TcxFileNameEdit::mdSalvar: return QFileDialog::getSaveFileName(parent, titulo, inicio, filtro);
        case TcxFileNameEdit::mdAbrir: break;
        }
        return QFileDialog::getOpenFileName(parent, titulo, inicio, filtro);
    };
    return f;
}

} // namespace

TcxFileNameEdit::TcxFileNameEdit(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_botao = new QToolButton(this);
    m_botao->setObjectName(QStringLiteral("BotaoProcurar"));
    m_botao->setIcon(TIconesTema::Icone(QStringLiteral("document-open")));
    m_botao->setText(QStringLiteral("..."));
    m_botao->setToolTip(QStringLiteral("Procurar"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_botao);
    // Focus given to the composite goes on to the line edit, so the user can type at once.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &TcxFileNameEdit::textChanged);
    connect(m_botao, &QToolButton::clicked, this, &TcxFileNameEdit::Procurar);
}

QString TcxFileNameEdit::Text() const
{
    return m_edit->text();
}

void TcxFileNameEdit::SetText(const QString &texto)
{
    m_edit->setText(texto);
}

void TcxFileNameEdit::SetReadOnly(bool value)
{
    m_edit->setReadOnly(value);
    m_botao->setEnabled(!value);
}

void TcxFileNameEdit::Procurar()
{
    // Procurar is public, so disabling the button is not enough to protect a read-only editor.
    if (m_edit->isReadOnly())
        return;
    // The dialog starts where the current name points (its folder for a file).
    QString inicio = m_edit->text().trimmed();
    // For a file "/dados/base.fdb" the dialog starts in "/dados"; in folder mode the name already
    // is the starting folder and stays whole.
    if (!inicio.isEmpty() && m_modo != mdPasta)
        inicio = QFileInfo(inicio).absolutePath();
    if (inicio.isEmpty())
        inicio = m_pastaInicial;
    const QString escolhido = dialogoArquivo()(this, m_titulo, inicio, m_filtro, m_modo);
    // An empty answer means the dialog was cancelled, and the current name stays.
    if (!escolhido.isEmpty())
        m_edit->setText(escolhido);
}

TcxFileNameEdit::TDialogo TcxFileNameEdit::SetDialogo(TDialogo dialogo)
{
    // The previous dialog is handed back so that the caller can restore it.
    TDialogo anterior = dialogoArquivo();
    dialogoArquivo() = std::move(dialogo);
    return anterior;
}

#include "moc_FileNameEdit.cpp"
