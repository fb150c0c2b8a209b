/*
 * Lets the user pick one folder or edit a comma-separated list of them. The button's click reaches
 * Procurar, which opens either the folder dialog or TFolderListForm, depending on the list flag,
 * and writes a confirmed choice back through SetPath. The line edit holds the only copy of the
 * path, so typing, SetPath and the dialogs all report through its textChanged as pathChanged. Two
 * replaceable functions, shared by the whole process, stand in for the modal dialogs when set.
 */
#include "DirectoryEdit.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use, so it exists whenever a setter or a click reaches
// it, whatever the start order. It starts empty, which means the real dialog is shown.
TcxDirectoryEdit::TDialogoPasta &directoryEditDialogo()
{
    static TcxDirectoryEdit::TDialogoPasta dialogo;
    return dialogo;
}

TFolderListForm::TExecucao &folderListExecucao()
{
    static TFolderListForm::TExecucao execucao;
    return execucao;
}

} // namespace

TcxDirectoryEdit::TcxDirectoryEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_botao(new QToolButton(this))
{
    auto *lo = new QHBoxLayout(this);
    lo->setContentsMargins(0, 0, 0, 0);
    lo->setSpacing(2);
    lo->addWidget(m_edit, 1);
    lo->addWidget(m_botao);
    m_botao->setText(QStringLiteral("..."));
    m_botao->setObjectName(QStringLiteral("ButtonProcurar"));
    // Focus given to the composite goes to the line edit, so setFocus() lands where the text is.
    setFocusProxy(m_edit);
    connect(m_botao, &QToolButton::clicked, this, [this] { Procurar(); });
    connect(m_edit, &QLineEdit::textChanged, this, &TcxDirectoryEdit::pathChanged);
}

void TcxDirectoryEdit::SetDirectoryList(bool lista)
{
    // Read-only stops typing only; setText still works, so SetPath and the list dialog can go on
    // changing the text.
    m_directoryList = lista;
    if (lista)
        m_edit->setReadOnly(true);
}

QString TcxDirectoryEdit::Path() const
{
    return m_edit->text();
}

void TcxDirectoryEdit::SetPath(const QString &path)
{
    m_edit->setText(path);
}

void TcxDirectoryEdit::Procurar()
{
    if (m_directoryList) {
        QString pastas = Path();
        if (TFolderListForm::Executar(pastas, this))
            SetPath(pastas);
        return;
    }
    const auto &dialogo = directoryEditDialogo();
    const QString escolhida =
        dialogo ? dialogo(this, m_caption, Path())
                : QFileDialog::getExistingDirectory(this, m_caption, Path(), QFileDialog::ShowDirsOnly);
    // An empty answer means cancel, so the current path stays.
    if (!escolhida.isEmpty())
        SetPath(escolhida);
}

TcxDirectoryEdit::TDialogoPasta TcxDirectoryEdit::SetDialogoPasta(TDialogoPasta dialogo)
{
    // Answers the previous function, so a test can put it back afterwards.
    return std::exchange(directoryEditDialogo(), std::move(dialogo));
}

TFolderListForm::TFolderListForm(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FolderListForm"));
    setWindowTitle(QStringLiteral("Pastas"));
    ListaPastas = new QListWidget(TabDetalhes);
    ListaPastas->setObjectName(QStringLiteral("ListaPastas"));
    ListaPastas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EditPasta = new QLineEdit(TabDetalhes);
    EditPasta->setObjectName(QStringLiteral("EditPasta"));
    ButtonAdicionar = new QPushButton(QStringLiteral("Adicionar"), TabDetalhes);
    ButtonAdicionar->setObjectName(QStringLiteral("ButtonAdicionar"));
    ButtonRemover = new QPushButton(QStringLiteral("Remover"), TabDetalhes);
    ButtonRemover->setObjectName(QStringLiteral("ButtonRemover"));
    auto *linha = new QHBoxLayout;
    linha->addWidget(EditPasta, 1);
    linha->addWidget(ButtonAdicionar);
    linha->addWidget(ButtonRemover);
    LayoutDetalhes->addRow(ListaPastas);
    LayoutDetalhes->addRow(linha);
    connect(ListaPastas, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { EditPasta->setText(item->text()); });
    connect(ButtonAdicionar, &QPushButton::clicked, this, [this] { Adicionar(); });
    connect(ButtonRemover, &QPushButton::clicked, this, [this] { Remover(); });
    resize(480, 320);
}

void TFolderListForm::SetPastas(const QString &pastas)
{
    // Empty pieces are dropped and blanks kept: "a,,b c" gives the entries "a" and "b c", which
    // Pastas() joins as "a,b c".
    ListaPastas->clear();
    // A folder may hold spaces; only the commas separate.
    for (const QString &p : pastas.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ListaPastas->addItem(p);
}

QString TFolderListForm::Pastas() const
{
    QStringList lista;
    for (int i = 0; i < ListaPastas->count(); ++i)
        lista.append(ListaPastas->item(i)->text());
    return lista.join(QLatin1Char(','));
}

void TFolderListForm::Adicionar()
{
    if (EditPasta->text().trimmed().isEmpty())
        return;
    ListaPastas->addItem(EditPasta->text());
}

void TFolderListForm::Remover()
{
    // Deleting a QListWidgetItem also takes it out of the list, so the loop runs over the copy
    // selectedItems() returned and not over the live list.
    const QList<QListWidgetItem *> selecionados = ListaPastas->selectedItems();
    for (QListWidgetItem *item : selecionados)
        delete item;
}

bool TFolderListForm::Executar(QString &pastas, QWidget *owner)
{
    TFolderListForm form(owner);
    form.SetPastas(pastas);
    // Subtracting the form's own centre from the centre of the usable screen area gives the
    // top-left corner that centres it.
    if (QScreen *tela = form.screen())
        form.move(tela->availableGeometry().center() - form.rect().center());
    const auto &execucao = folderListExecucao();
    const int resultado = execucao ? execucao(form) : form.exec();
    if (resultado != mrOk)
        return false;
    pastas = form.Pastas();
    return true;
}

TFolderListForm::TExecucao TFolderListForm::SetExecucao(TExecucao execucao)
{
    return std::exchange(folderListExecucao(), std::move(execucao));
}
