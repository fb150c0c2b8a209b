#pragma once

// RA OnAir's settings page and its song import from RA OnAir's music database ("disco.mdb",
// setting "RAOnAir_BancoMusicas"): tables "Musica" (Musica, Ano, ArquivoAudio, Interprete as the
// performer's code) and "Interprete" (Codigo, Interprete), joined on the code.

#include "../FrameConfigParametros.h"
#include "../ImportacaoMusicasPlayer.h"

#include "data/DataSet.h"

class TTabelaAccess;

class TFrameConfigRAOnAir : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigRAOnAir(QWidget *owner = nullptr);
};

class TFormRAOnAirImportacaoMusicas : public TFormImportacaoMusicasPlayer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormRAOnAirImportacaoMusicas(QWidget *owner = nullptr);

    // The songs with their performer's name (songs whose performer is not listed are left out,
    // as an inner join does): columns Musica, Interprete, Ano, ArquivoAudio.
    static void Juntar(const TTabelaAccess &musicas, const TTabelaAccess &interpretes, TDataSet &destino);

    TDataSet Biblioteca;

protected:
    QString ArquivoAtual() override;
    TDataSet *DataSetPlayer() override { return &Biblioteca; }
    void CarregarMusicasPlayer() override;
    void PreencherMusica() override;
};
