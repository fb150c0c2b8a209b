#pragma once

// The KL Áudio settings page: what is exported and where to, the satellite commands, the
// folders for listening to audio and those of the broadcast logs.

#include "../FrameConfigParametros.h"

class TFrameConfigKLAudio : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigKLAudio(QWidget *owner = nullptr);
};
