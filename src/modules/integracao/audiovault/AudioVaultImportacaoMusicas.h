#pragma once

// The songs of AudioVAULT's catalogue (table FILES of the Access file of "AV_AVAirMDB") into
// the song catalogue: the rows of the category typed ("MUS" unless told) whose client and
// description are filled and whose file code has at most 13 characters. The catalogue is read
// whole through the reader, so nothing stays open while the songs go to the server.

#include "../ImportacaoMusicasPlayer.h"

#include "data/DataSet.h"

class QLineEdit;

class TFormAudioVaultImportacaoMusicas : public TFormImportacaoMusicasPlayer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormAudioVaultImportacaoMusicas(QWidget *owner = nullptr);
    ~TFormAudioVaultImportacaoMusicas() override;

    QLineEdit *EditCategoria = nullptr;
    // The catalogue's connection string, taken from "AV_AVAirMDB" at creation.
    QString FConexao;
    // The catalogue's rows of this run (FILE, CLIENTID, DESCRIPTION, AUDIOLENGTH, INTRO).
    TDataSet FDataSet;

protected:
    QString ArquivoAtual() override;
    TDataSet *DataSetPlayer() override { return &FDataSet; }
    void CarregarMusicasPlayer() override;
    void PreencherMusica() override;
    void FinalizarImportacao() override;
};
