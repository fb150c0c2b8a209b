#pragma once

// The AudioVAULT settings page: the playlist's name and options, the history databases and the
// catalogue database (its connection string a secret setting). The merge option is shown only
// for the adapter that merges.

#include "../FrameConfigParametros.h"

class TFrameAudioVaultConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameAudioVaultConfig(QWidget *owner = nullptr);
};
