#pragma once

// The audio file of an item through AudioVAULT's catalogue ("AV_AVAirMDB", an Access file): the
// row of table FILES with FILETYPE 1 and FILE equal to the item's code gives "Path", reached on
// the audio server "AV_ServidorAudio" as \\server\path without colons. The catalogue is read
// per look-up and closed at once.

#include "audio/ArquivoPlayer.h"

class TAudioVaultArquivoPlayer : public TArquivoPlayer
{
public:
    TAudioVaultArquivoPlayer();
    TAudioVaultArquivoPlayer(QString conexao, QString servidor);

    // Empty for a remote workstation or a code the catalogue does not have. EValidationError
    // when the catalogue has no "Path" column; EExpectedError "Erro ao conectar AudioVAULT (...)"
    // with the connection string masked when the catalogue cannot be read.
    QString GetFileName() const override;

private:
    QString m_conexao;
    QString m_servidor;
};
