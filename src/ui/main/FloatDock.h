#pragma once

// A small floating window that shows one of the announcer's frames outside the tab control:
// the announcer's cards ("Fichas"), the newsroom texts ("Jornalismo") or the listeners'
// messages ("Mensagens"). Each click on a "Flutuante" button opens a new window; the frames
// are registered by their class names by the desks that bring them, and each is made with a
// Q_INVOKABLE (QWidget *parent) constructor.
//
//   TFormFloatDock::RegistrarFrame(TFrameFichaLocutorCon::staticMetaObject);
//   TFormFloatDock::Criar()->AbrirFichas();

#include "ui/forms/BaseForm.h"

class TFormFloatDock : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFloatDock(QWidget *owner = nullptr);

    // A new window owned by the application (freed when closed, or at the end at the latest).
    static TFormFloatDock *Criar();

    static void RegistrarFrame(const QMetaObject &frameClass);
    static void RemoverFrames();

    // Each one: caption, the frame made and placed in the window, the window shown (not modal).
    // When the desk of that frame is not there, the user is told "A janela "<caption>" não está
    // disponível neste programa.", the window is left as it was (a window still empty goes) and
    // the answer is false.
    bool AbrirFichas();
    bool AbrirJornalismo();
    bool AbrirMensagens();

    QWidget *Frame() const { return m_frame; }

private:
    bool abrir(const QString &caption, const char *frameClass);
    QWidget *m_frame = nullptr;
};
