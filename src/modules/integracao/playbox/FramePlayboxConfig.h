#pragma once

// The Playbox settings page: what is exported and where to, the media folder and extension as
// Playbox sees them, and where its broadcast logs are read from and moved to.

#include "../FrameConfigParametros.h"

class TFramePlayboxConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFramePlayboxConfig(QWidget *owner = nullptr);
};
