#pragma once

// The progress on the program's task-bar button, through the desktop's launcher entry
// (com.canonical.Unity.LauncherEntry, which Plasma's task manager, Dash to Dock and Plank listen
// to): an "Update" signal with "progress" from 0 to 1 and "progress-visible". Without a session
// bus nothing is sent and nothing fails.
//
//   TBarraTarefasProgresso barra;        // hides the progress again when it goes
//   barra.SetProgresso(40);

#include <QString>

class QDBusMessage;

class TBarraTarefasProgresso
{
public:
    // `desktopId`: the program's desktop entry ("orbenta.desktop" unless the application names one).
    explicit TBarraTarefasProgresso(QString desktopId = {});
    ~TBarraTarefasProgresso();
    TBarraTarefasProgresso(const TBarraTarefasProgresso &) = delete;
    TBarraTarefasProgresso &operator=(const TBarraTarefasProgresso &) = delete;

    // 0 to 100; shows the progress.
    void SetProgresso(int percent);
    void Ocultar();
    // Whether a session bus is there to send to.
    bool Disponivel() const;

    // The signal for `percent` (shown or hidden) of the desktop entry.
    static QDBusMessage Mensagem(const QString &desktopId, int percent, bool visivel);

private:
    void enviar(int percent, bool visivel);

    QString m_desktopId;
    bool m_visivel = false;
};
