#pragma once

// The TV.PLAY settings page: what is exported and where, and the log folders.

#include "../FrameConfigParametros.h"

class TFrameConfigTVPlay : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigTVPlay(QWidget *owner = nullptr);
};
