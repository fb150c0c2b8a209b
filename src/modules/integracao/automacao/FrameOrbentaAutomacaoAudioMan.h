#pragma once

// The "Áudio" tab of the song form for Orbenta Automação: the general audio frame with the
// song's EOM (end of message, a time code over the EOM field in frames), which the playout
// system's library receives when the song is saved.

#include "../FrameAudioMan.h"

class QLineEdit;

class TFrameOrbentaAutomacaoAudioMan : public TFrameAudioMan
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameOrbentaAutomacaoAudioMan(QWidget *owner = nullptr);

    void SetDataModule(QObject *dataModule) override;

    QLineEdit *EditEOM = nullptr;

private:
    TDataSource *m_fonteEOM = nullptr;
};
