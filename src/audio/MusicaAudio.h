#pragma once

// What the song edit form's audio frame needs of the song catalogue's data module: the song
// record (fields ARQUIVO, CAMINHO, GRAVADA, OBS_GRAVACAO) and the song's own operations. The
// music module's data module implements it; the frame (TFrameAudioMan, made by the adapter's
// CriarFrameAudioMan) finds it on the module given to it.

#include <QString>

class TDataSet;

class IMusicaAudio
{
public:
    virtual ~IMusicaAudio() = default;
    // The current song.
    virtual TDataSet &DataSetMusica() = 0;
    // Plays the current song's audio file.
    virtual void Reproduzir() = 0;
    // A file name for the current song when it has none yet.
    virtual QString NomeSugerido() = 0;
    // Asks the recording studio for the song's audio (GRAVADA becomes "2") and withdraws it.
    virtual void SolicitarGravacaoMusica() = 0;
    virtual void CancelarGravacaoMusica() = 0;
};
