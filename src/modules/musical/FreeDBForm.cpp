/*
 * Looks up the disc in the drive, lets the user choose among several matches, and shows the result
 * for correction. Executar drives it all: the lookup fills the caller's entry, calling back to the
 * selection dialog when there is more than one match, and the editing form then works on that same
 * entry. The form copies the entry into its widgets and writes it back only on OK. Callers should
 * use the entry only when Executar returns true.
 */
#include "FreeDBForm.h"

#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TCDDBMultipleMatchesForm::TCDDBMultipleMatchesForm(const QStringList &titulos, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TCDDBMultipleMatchesForm"));
    setWindowTitle(QStringLiteral("Mais de um encontrado"));
    auto *lo = new QVBoxLayout(this);
    lo->addWidget(new QLabel(QStringLiteral("Selecione o CD correto (se algum for):"), this));
    MatchesList = new QListWidget(this);
    MatchesList->setObjectName(QStringLiteral("MatchesList"));
    MatchesList->addItems(titulos);
    lo->addWidget(MatchesList, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addWidget(ButtonOK);
    botoes->addWidget(cancelar);
    lo->addLayout(botoes);
    ButtonOK->setEnabled(false);
    // The list takes a current row of its own when it gains focus, without selecting it: only a
    // row the user selected enables OK, so a disc is never confirmed that nobody chose.
    connect(MatchesList, &QListWidget::itemSelectionChanged, this,
            [this] { ButtonOK->setEnabled(!MatchesList->selectedItems().isEmpty()); });
    // A double click accepts directly, without passing through the OK button; Escolher checks the
    // selection again for that reason.
    connect(MatchesList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

int TCDDBMultipleMatchesForm::Escolher(const QStringList &titulos)
{
    TCDDBMultipleMatchesForm f(titulos, QApplication::activeWindow());
    if (f.exec() != QDialog::Accepted)
        return -1;
    const QList<QListWidgetItem *> escolhidos = f.MatchesList->selectedItems();
    // The list is filled in the order of `titulos` and not sorted, so the row is also the index in
    // it. 0 is a valid choice; only -1 means none.
    return escolhidos.isEmpty() ? -1 : f.MatchesList->row(escolhidos.first());
}

// The entry is held by reference and must outlive the form. Until OK is pressed it is only read.
TFormFreeDB::TFormFreeDB(TCDDBEntry &entry, QWidget *owner) : TFormOvbExecOkCancel(owner), m_entry(entry)
{
    setObjectName(QStringLiteral("TFormFreeDB"));
    setWindowTitle(QStringLiteral("Consulta FreeDB"));
    // The base form's own layout must be a QVBoxLayout: the fields and the table are inserted at
    // its top, above what the base has placed there.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    auto *campos = new QFormLayout;
    EditInterprete = new QLineEdit(entry.ArtistTitle, this);
    EditInterprete->setObjectName(QStringLiteral("EditInterprete"));
    EditTitulo = new QLineEdit(entry.CDTitle, this);
    EditTitulo->setObjectName(QStringLiteral("EditTitulo"));
    campos->addRow(QStringLiteral("Intérprete:"), EditInterprete);
    campos->addRow(QStringLiteral("Título:"), EditTitulo);
    sgFaixas = new QTableWidget(int(entry.Tracks.size()), 3, this);
    sgFaixas->setObjectName(QStringLiteral("sgFaixas"));
    sgFaixas->setHorizontalHeaderLabels({QString(), QStringLiteral("Nome"), QStringLiteral("Intérprete")});
    sgFaixas->verticalHeader()->hide();
    sgFaixas->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < entry.Tracks.size(); ++i) {
        auto *numero = new QTableWidgetItem(QString::number(i + 1));
        // The number is only a label and confirmar does not read it back, so it cannot be edited.
        numero->setFlags(numero->flags() & ~Qt::ItemIsEditable);
        sgFaixas->setItem(i, 0, numero);
        sgFaixas->setItem(i, 1, new QTableWidgetItem(entry.Tracks[i]));
        // A track with no performer in the list gets the disc's: with 3 tracks and 1 performer,
        // rows 2 and 3 show ArtistTitle. A performer that is present but empty stays empty.
        sgFaixas->setItem(i, 2, new QTableWidgetItem(entry.Artists.value(i, entry.ArtistTitle)));
    }
    sgFaixas->resizeColumnsToContents();
    layout->insertLayout(0, campos);
    layout->insertWidget(1, sgFaixas, 1);
    // Removes the connections from OK to this form made so far, so that confirmar alone handles
    // the click. It has to come before the next connect, which has the same sender and receiver
    // and would be removed too.
    disconnect(ButtonOK, nullptr, this, nullptr);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { confirmar(); });
    resize(560, 420);
}

void TFormFreeDB::confirmar()
{
    // Trimmed before being cut, so leading blanks do not use up the width.
    m_entry.ArtistTitle = EditInterprete->text().trimmed().left(50);
    m_entry.CDTitle = EditTitulo->text().trimmed().left(50);
    m_entry.Tracks.clear();
    m_entry.Artists.clear();
    // Both lists are rebuilt from the rows, one entry each per row. They end up equally long and
    // matched by index, even if the entry came with fewer performers than tracks.
    for (int i = 0; i < sgFaixas->rowCount(); ++i) {
        const auto texto = [this, i](int c) {
            // A cell may have no item; it counts as empty text, which keeps the two lists aligned.
            return sgFaixas->item(i, c) ? sgFaixas->item(i, c)->text().trimmed() : QString();
        };
        m_entry.Tracks << texto(1).left(100);
        m_entry.Artists << texto(2).left(250);
    }
    done(mrOk);
}

QString TFormFreeDB::MensagemErroConexao()
{
    return QStringLiteral(
        "Não foi possível conectar ao servidor! \nVerifique sua conexão com a Internet e tente novamente!\n"
        "Se sua conexão estiver funcionando, o problema pode ser no servidor FreeDB, então tente mais tarde!");
}

bool TFormFreeDB::Executar(TCDDBEntry &entry, ICDDrive &drive, TCDDBConnect conexao)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts as an error, and the catch below sets the same value: a lookup that throws ends in
    // the connection message instead of reaching the caller.
    TFreeDBResult r = fdbError;
    try {
        r = conexao.GetInfoForCurrentCD(drive, entry, [](const QStringList &titulos) {
            // The wait cursor is lifted while the user chooses and put back afterwards, so the
            // restore after the lookup finds exactly one to remove.
            QApplication::restoreOverrideCursor();
            const int escolha = TCDDBMultipleMatchesForm::Escolher(titulos);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return escolha;
        });
    } catch (...) {
        r = fdbError;
    }
    QApplication::restoreOverrideCursor();
    switch (r) {
    case fdbFound: {
        TFormFreeDB f(entry, QApplication::activeWindow());
        // The form is a local variable and is destroyed at the end of this block, so it must not
        // also delete itself on closing.
        f.SetDestruirAoFechar(false);
        return f.exec() == mrOk;
    }
    case fdbNotFound: MostrarInformacao(QStringLiteral("CD não encontrado no FreeDB!")); break;
    case fdbError: MostrarErro(MensagemErroConexao()); break;
    // Returns false without a message, unlike the two failures above.
    case fdbFoundIncorret: break;
    }
    return false;
}
