#pragma once

// The audio of a schedule item as Orbenta Automação knows it: the item's code (ID) looked up in
// the audio library, which gives the length, the file on the library server (as a network
// path) and the metadata the song form writes back. The player connects when asked and
// disconnects after each question; one that cannot connect stays remote for its life.
//
//   auto player = GetIntegracaoFactory().CriarArquivoPlayer();
//   player->SetID("0001");
//   player->ObterDuracao();        // frames, from DURACAO in milliseconds

#include "audio/ArquivoPlayer.h"

#include <memory>

class TDmArquivo;

class TOrbentaAutomacaoArquivoPlayer : public TArquivoPlayer
{
public:
    TOrbentaAutomacaoArquivoPlayer();
    ~TOrbentaAutomacaoArquivoPlayer() override;

    std::int64_t ObterDuracao() const override;
    QString GetFileName() const override;
    void GravarMetadataAutomacao() override;
    void Desconectar() override;
    // The code is in the library (false when remote, for a command code or a blank code);
    // EValidationError when it is not.
    bool Localizar() const;
    // The library's data module (tests look at what it read).
    TDmArquivo &DmArquivo() const { return *FDmArquivo; }

private:
    void conectar() const;

    std::unique_ptr<TDmArquivo> FDmArquivo;
    mutable QString m_servidor;
    mutable bool m_falhou = false;
};
