#pragma once

// "Choques": asks whether a song goes into a slot despite its conflicts, showing the song and
// its conflicts in the shared conflicts table; "&Sim" (default) and "&Não", the keys S and N answering as well.
//
//   if (TFormConfirmaChoque::Confirmar(interprete, nome, choques.Choques())) ...

#include "ProgMusChoques.h"

#include <QDialog>

class TFrameChoques;

class TFormConfirmaChoque : public QDialog
{
    Q_OBJECT
public:
    TFormConfirmaChoque(const QString &interprete, const QString &nome, const std::vector<TChoque> &choques,
                        QWidget *parent = nullptr);
    static bool Confirmar(const QString &interprete, const QString &nome, const std::vector<TChoque> &choques);

    // The conflicts, one coloured row each.
    TFrameChoques *FrameChoques = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
