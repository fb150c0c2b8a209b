#pragma once

// The Floripa SpotWare settings page: what is exported and where, the folders to watch the
// videos from, and the folders of the exhibition logs.

#include "../FrameConfigParametros.h"

class TFrameConfigFloripaSpotWare : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigFloripaSpotWare(QWidget *owner = nullptr);
};
