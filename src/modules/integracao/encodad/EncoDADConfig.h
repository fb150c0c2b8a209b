#pragma once

// The Enco DAD settings page: what is exported and where, and where the play logs are read from
// and moved to.

#include "../FrameConfigParametros.h"

class TFrameEncoDADConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameEncoDADConfig(QWidget *owner = nullptr);
};
