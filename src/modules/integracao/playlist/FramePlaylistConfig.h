#pragma once

// The Playlist Digital settings page: where the map and the grid go and how they are named, the
// extension of the commercial audio files, the folders of the broadcast logs and those for
// listening to audio.

#include "../FrameConfigParametros.h"

class TFramePlaylistConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFramePlaylistConfig(QWidget *owner = nullptr);
};
