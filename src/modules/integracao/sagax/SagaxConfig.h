#pragma once

// The "Sagax (Etere)" settings page: the Etere folders and file id, and the Sagax streaming
// service and tape block.

#include "../FrameConfigParametros.h"

class TFrameSagaxConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameSagaxConfig(QWidget *owner = nullptr);
};
