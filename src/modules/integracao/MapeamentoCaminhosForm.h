#pragma once

// "Pastas desta estação": where this workstation finds the Windows shares and drives the
// playout settings name (a line per prefix and local folder). The table is kept in this
// workstation's settings only; what the settings and the playlists hold is not changed.

#include "ui/forms/BaseDialog.h"

class QPushButton;
class QTableWidget;

class TFormMapeamentoCaminhos : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMapeamentoCaminhos(QWidget *owner = nullptr);

    void Adicionar();
    void Remover();

    QTableWidget *Tabela = nullptr;
    QPushButton *ButtonAdicionar = nullptr;
    QPushButton *ButtonRemover = nullptr;

protected:
    // Rows with one side empty are refused ("Informe as duas pastas da linha %1.").
    void Confirmar() override;
};

// The button "Pastas desta estação..." every playout settings page carries (whatever system is
// chosen, since every one names Windows folders); it opens the table above.
QPushButton *CriarBotaoPastasEstacao(QWidget *pai);
