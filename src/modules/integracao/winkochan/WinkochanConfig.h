#pragma once

// The Winkochan settings page: what is exported and where, the audio folders as the player
// sees them, the log folder and the folders to listen to the audio from.

#include "../FrameConfigParametros.h"

class TFrameWinkochanConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameWinkochanConfig(QWidget *owner = nullptr);
};
