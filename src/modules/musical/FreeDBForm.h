#pragma once

// "Consulta FreeDB": the disc in the drive looked up in the CD database and shown for
// correction (performer, title, one row a track with title and performer); "Mais de um
// encontrado" lets the user pick one of several matching discs. OK writes the corrections back
// into the entry, cut to the catalogue's widths (CD performer and title 50, song title 100,
// song performer 250).
//
//   TCDDBEntry cd;
//   if (TFormFreeDB::Executar(cd, drive)) ... cd.Tracks ...

#include "CDDB.h"

#include "ui/forms/OvbExecForm.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTableWidget;

class TCDDBMultipleMatchesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCDDBMultipleMatchesForm(const QStringList &titulos, QWidget *owner = nullptr);
    QListWidget *MatchesList = nullptr;
    QPushButton *ButtonOK = nullptr;

    // The chosen index, -1 when cancelled.
    static int Escolher(const QStringList &titulos);
};

class TFormFreeDB : public TFormOvbExecOkCancel
{
    Q_OBJECT

public:
    explicit TFormFreeDB(TCDDBEntry &entry, QWidget *owner = nullptr);

    QLineEdit *EditInterprete = nullptr;
    QLineEdit *EditTitulo = nullptr;
    QTableWidget *sgFaixas = nullptr;

    // Looks the disc up and shows it; true when found and confirmed. The failures are told in
    // a message box ("CD não encontrado no FreeDB!", the connection error).
    static bool Executar(TCDDBEntry &entry, ICDDrive &drive, TCDDBConnect conexao = TCDDBConnect::DoPrograma());

    static QString MensagemErroConexao();

private:
    void confirmar();
    TCDDBEntry &m_entry;
};
