#pragma once

// The AudioVAULT adapters: "AudioVAULT (EVR)" writes one pipe-separated event file a day,
// "AudioVAULT (Scheduler)" one file of 80-column lines and, with "AV_PermitirMerge", replaces only
// the part of today still to come in the file already in place. Both walk the day the same way
// (TAudioVaultGerador) with a running clock, then pull back every event that would start after
// the synchronism that follows it.

#include "AudioVaultEventos.h"

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <functional>
#include <memory>

class TProgramacao;
class TBreakCom;
class TInsercao;

// The walk of the day both generators share; each turns the items into its own events.
class TAudioVaultGerador
{
public:
    virtual ~TAudioVaultGerador() = default;
    bool ExportarMusical = true;
    bool ExportarComercial = true;
    bool UpdBreak = false; // "AV_UPD_BREAK"

protected:
    void Percorrer(const TProgramacao &programacao);
    TRelogioAudioVault FRelogio;
    QDate FData;

    virtual void Inicio() = 0;
    virtual void Musica(const QString &arquivo, const QString &nome, const QString &interprete, std::int64_t tempo,
                        std::int64_t introducao) = 0;
    virtual void Break(std::int64_t horarioMs) = 0;
    virtual void Insercao(const TInsercao &ins) = 0;
    virtual void ItemPrograma(const QString &programa, const QString &descricao, const QString &arquivo,
                              std::int64_t tempo) = 0;
    virtual void Comentario(const QString &texto) = 0;
    virtual void Sincronismo(std::int64_t horarioMs, bool exato) = 0;
    virtual void Locucao(const QString &arquivo) = 0;
    virtual void Comando(const QStringList &partes, std::int64_t horarioMs) = 0;

private:
    void PercorrerBreak(const TBreakCom &bk);
};

class TAudioVaultGeradorEVR : public TAudioVaultGerador
{
public:
    // Always starts from an empty list.
    void Gerar(const TProgramacao &programacao, QStringList &resultado);

protected:
    void Inicio() override;
    void Musica(const QString &arquivo, const QString &nome, const QString &interprete, std::int64_t tempo,
                std::int64_t introducao) override;
    void Break(std::int64_t horarioMs) override;
    void Insercao(const TInsercao &ins) override;
    void ItemPrograma(const QString &programa, const QString &descricao, const QString &arquivo,
                      std::int64_t tempo) override;
    void Comentario(const QString &texto) override;
    void Sincronismo(std::int64_t horarioMs, bool exato) override;
    void Locucao(const QString &arquivo) override;
    void Comando(const QStringList &partes, std::int64_t horarioMs) override;

private:
    void Adicionar(const QString &comando, const QString &descricao, const QString &arquivo = {},
                   std::int64_t tempoFrames = 0);
    std::vector<std::unique_ptr<TEventoEVR>> m_eventos;
};

class TAudioVaultGeradorScheduler : public TAudioVaultGerador
{
public:
    // The server's moment of the run; zero: no merge.
    TDateTime Referencia;
    // Keeps what `resultado` holds when merging (PrepararMergeScheduler).
    void Gerar(const TProgramacao &programacao, QStringList &resultado);

protected:
    void Inicio() override;
    void Musica(const QString &arquivo, const QString &nome, const QString &interprete, std::int64_t tempo,
                std::int64_t introducao) override;
    void Break(std::int64_t horarioMs) override;
    void Insercao(const TInsercao &ins) override;
    void ItemPrograma(const QString &programa, const QString &descricao, const QString &arquivo,
                      std::int64_t tempo) override;
    void Comentario(const QString &texto) override;
    void Sincronismo(std::int64_t horarioMs, bool exato) override;
    void Locucao(const QString &arquivo) override;
    void Comando(const QStringList &partes, std::int64_t horarioMs) override;

private:
    TEventoScheduler &Adicionar(QChar tipo, const QString &midia, std::int64_t tempoFrames = 0);
    std::vector<std::unique_ptr<TEventoScheduler>> m_eventos;
};

class TAudioVaultExportacaoEVR : public TRadioExp
{
    Q_OBJECT

public:
    explicit TAudioVaultExportacaoEVR(QObject *owner = nullptr);
    QString FFormatoNomeArquivo; // "AVS_FORMATO"
    QStringList FPlaylist;

protected:
    void DoExecutar() override;
};

class TAudioVaultExportacaoScheduler : public TRadioExp
{
    Q_OBJECT

public:
    explicit TAudioVaultExportacaoScheduler(QObject *owner = nullptr);
    QString FFormatoNomeArquivo; // "AVS_FORMATO"
    bool FPermitirMerge = false; // "AV_PermitirMerge"
    QStringList FPlaylist;
    // The server's clock; replaced by tests.
    std::function<TDateTime()> DataHoraServidor;

    // The text before the extension formatted with the day, the extension kept.
    static QString NomeArquivo(const QString &formato, const QDate &dia);

protected:
    void DoExecutar() override;
};

// What both AudioVAULT adapters share. The longest name the validator accepts follows the kind
// of item being validated: 8 for commercials, 13 for songs and program items (and for a
// validator asked for without a kind).
class TAudioVaultFactoryBase : public TIntegracaoFactory
{
public:
    static constexpr int TamanhoComercial = 8;
    static constexpr int TamanhoMusica = 13;

    bool ArmazenarCaminhoArquivos() const override { return false; }
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    bool SincronismoRelogioAproximado() const override { return true; }
    bool SincronismoRelogioExato() const override { return true; }
    bool ManterHistoricoExportacao() const override { return true; }
    void ValidarComercial(const QString &nomeArquivo) const override;
    void ValidarMusica(const QString &nomeArquivo) const override;
    void ValidarItensDeProgramas(const QString &nomeArquivo) const override;
    const QMetaObject *FrameClassConfig() const override;
    const QMetaObject *FormClassImportacaoMusica() const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override;
    // "Comandos AudioVault" (TAudioVaultComandosEspeciais).
    void AdicionarComandosEspecificos(QMenu &menuInserir,
                                      std::function<void(const QString &comando)> inserir) const override;

    // The validator for names of that maximum length.
    static std::unique_ptr<TValidadorArquivo> Validador(int tamanhoMaximo);

private:
    void ValidarComTamanho(const QString &nomeArquivo, int tamanhoMaximo) const;
};

class TAudioVaultFactoryEVR : public TAudioVaultFactoryBase
{
public:
    static inline const QString IdEVR = QStringLiteral("{013D035B-97A9-4EAB-9B01-86F0AB61B35E}");
    QString ID() const override { return IdEVR; }
    QString NomeSistema() const override { return QStringLiteral("AudioVAULT (EVR)"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TAudioVaultExportacaoEVR(owner); }
};

class TAudioVaultFactoryScheduler : public TAudioVaultFactoryBase
{
public:
    static inline const QString IdScheduler = QStringLiteral("{118D4881-AE0E-419C-A4FF-2B157E80070F}");
    QString ID() const override { return IdScheduler; }
    QString NomeSistema() const override { return QStringLiteral("AudioVAULT (Scheduler)"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TAudioVaultExportacaoScheduler(owner); }
    bool RealizarMergeDuranteExportacao() const override { return true; }
};

// Registers both adapters and their company settings (once, however often it runs).
void RegistrarAudioVault();
