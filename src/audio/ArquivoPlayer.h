#pragma once

// The audio file of a song, material, program item, vignette or filler as the station's playout
// system sees it: where it lies (the folder and the stored name, tried with the usual audio
// extensions), how long it is, and how it is played. Adapters derive from it when their system
// keeps its own audio library (metadata, items to remove). The data module that asked the
// adapter for it (TIntegracaoFactory::CriarArquivoPlayer) owns it and refills it before each use.
//
//   auto player = GetIntegracaoFactory().CriarArquivoPlayer();
//   player->SetID(arquivo); player->SetPath(caminho);
//   player->SetPlayerRemoto(params.GetParamValue("PlayerRemoto").toBool());
//   const std::int64_t frames = player->ObterDuracao();

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TAudioStream;
class TField;

class TArquivoPlayer
{
public:
    TArquivoPlayer();
    virtual ~TArquivoPlayer();
    TArquivoPlayer(const TArquivoPlayer &) = delete;
    TArquivoPlayer &operator=(const TArquivoPlayer &) = delete;

    // The extensions tried after the stored name, in this order: TMidia::ExtensoesAudio.
    static const QStringList &ExtensoesAudio();

    const QString &ID() const { return m_id; }
    void SetID(const QString &id) { m_id = id; }
    const QString &Path() const { return m_path; }
    void SetPath(const QString &path) { m_path = path; }
    // The resolved full path; empty when nothing is found or when remote.
    QString FileName() const { return GetFileName(); }

    const QString &NomeDescricao() const { return m_nomeDescricao; }
    void SetNomeDescricao(const QString &valor);
    const QString &ArtistaCliente() const { return m_artistaCliente; }
    void SetArtistaCliente(const QString &valor);
    const QString &Categoria() const { return m_categoria; }
    void SetCategoria(const QString &valor) { m_categoria = valor; }
    // Frames.
    std::int64_t Introducao() const { return m_introducao; }
    void SetIntroducao(std::int64_t frames) { m_introducao = frames; }
    std::int64_t EOM() const { return m_eom; }
    void SetEOM(std::int64_t frames);
    // This workstation cannot reach the audio files: nothing is resolved, measured or played.
    bool PlayerRemoto() const { return m_playerRemoto; }
    void SetPlayerRemoto(bool remoto) { m_playerRemoto = remoto; }
    // The metadata changed since it was loaded; an adapter's writer clears it.
    bool PrecisaAtualizarAutomacao() const { return m_precisaAtualizarAutomacao; }
    void SetPrecisaAtualizarAutomacao(bool valor) { m_precisaAtualizarAutomacao = valor; }

    // The length of the file in frames; 0 when remote or when it cannot be measured.
    virtual std::int64_t ObterDuracao() const;
    virtual QString GetFileName() const;
    virtual void GravarMetadataAutomacao() {}
    virtual void Desconectar() {}
    // False when remote; a validation error met while resolving goes to the refusal notice
    // (DefinirAvisoRecusa) and gives false.
    virtual bool ArquivoExiste() const;
    virtual void CarregarMetadataAutomacao() {}
    virtual void ExcluirItemAutomacao() {}

    // Plays FileName: with the operating system's player (every caller asks for it) or in this
    // process. Raises EValidationError "Arquivo de mídia não encontrado." when nothing is
    // resolved, and "Não foi possível reproduzir o arquivo %s.\r\n" with the reason otherwise.
    void Play(bool utilizarPlayerSistemaOperacional = true);
    // Stops and frees the in-process stream.
    void Stop();
    // Writes ObterDuracao into the integer field when it is above zero.
    void ConfigurarTempoAudio(TField &campo) const;
    // When not remote and the metadata changed: GravarMetadataAutomacao; any failure comes back
    // as EExpectedError with the same message.
    void AtualizarMetadataAutomacao();

    // How a file name refused while resolving reaches the user. The program's start-up fills it
    // with its error box; without it the refusal is logged as a warning. Returns the previous one.
    using TAvisoRecusa = std::function<void(const QString &mensagem)>;
    static TAvisoRecusa DefinirAvisoRecusa(TAvisoRecusa aviso);

protected:
    // The candidate with each audio extension appended, then with its own extension replaced by
    // it, in the order of ExtensoesAudio; the first file that exists, else empty.
    virtual QString IncluirExtensoes(const QString &candidato) const;

private:
    QString m_id;
    QString m_path;
    QString m_nomeDescricao;
    QString m_artistaCliente;
    QString m_categoria;
    std::int64_t m_introducao = 0;
    std::int64_t m_eom = 0;
    bool m_playerRemoto = false;
    bool m_precisaAtualizarAutomacao = false;
    std::unique_ptr<TAudioStream> m_stream;
};
