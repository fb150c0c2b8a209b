#pragma once

// "Choques": asks whether a song goes into a slot despite its conflicts, showing the song and
// each conflict; "&Sim" (default) and "&Não", the keys S and N answering as well.
//
//   if (TFormConfirmaChoque::Confirmar(interprete, nome, choques.Choques())) ...

#include "ProgMusChoques.h"

#include <QDialog>

class QListWidget;

class TFormConfirmaChoque : public QDialog
{
    Q_OBJECT
public:
    TFormConfirmaChoque(const QString &interprete, const QString &nome, const std::vector<TChoque> &choques, QWidget *parent = nullptr);
    static bool Confirmar(const QString &interprete, const QString &nome, const std::vector<TChoque> &choques);

    QListWidget *ListaChoques = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
