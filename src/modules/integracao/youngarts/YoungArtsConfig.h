#pragma once

// The YoungArts settings page: the folders of the commercial list and the folders to listen to
// the audio from.

#include "../FrameConfigParametros.h"

class TFrameYoungArtsConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameYoungArtsConfig(QWidget *owner = nullptr);
};
