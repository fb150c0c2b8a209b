#pragma once

// The Millenium settings page: the folders that receive the day's file.

#include "../FrameConfigParametros.h"

class TFrameMilleniumConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameMilleniumConfig(QWidget *owner = nullptr);
};
