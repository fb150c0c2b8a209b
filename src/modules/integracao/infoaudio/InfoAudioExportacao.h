#pragma once

// The InfoAudio adapters: "InfoAudio" (its library a Firebird database) and "InfoAudio 9" (its
// library on SQL Server). Both export the day as two fixed-layout text files, the music file
// (setting "InfoAudioArquivoMusical", 'ddmmyy".MUS"') and the commercial file
// ("InfoAudioArquivoComercial", 'ddmmyy".CML"'), identify audio by InfoAudio's numeric event
// code and import songs from InfoAudio's database. A block line is the block's time and the
// slot letters "A" to "P", each of "A" to "O" followed by a code of five digits; "P" stays empty
// and a block of more items goes on in a further line of the same time:
//
//   == I N F O A U D I O ==
//   88:88ABCDEFGHIJKLMNOP
//   08:00A00123B04567CDEFGHIJKLMNOP
//   88:88ABCDEFGHIJKLMNOP
//   =======================

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <cstdint>

class TProgramacao;

namespace InfoAudioParametros {
inline const QString Banco = QStringLiteral("InfoAudioBanco");
inline const QString Usuario = QStringLiteral("InfoAudioUsuario");
inline const QString Senha = QStringLiteral("InfoAudioSenha");
inline const QString LogIrradiacao = QStringLiteral("InfoAudioLogIrradiacao");
inline const QString Banco9 = QStringLiteral("InfoAudio9Banco");
inline const QString ArquivoMusical = QStringLiteral("InfoAudioArquivoMusical");
inline const QString ArquivoComercial = QStringLiteral("InfoAudioArquivoComercial");
} // namespace InfoAudioParametros

class TInfoAudioExportacaoGerador : public TExportacaoGeradorBase
{
public:
    explicit TInfoAudioExportacaoGerador(const TProgramacao &prog) : FProg(prog) {}

    static inline const QString Cabecalho = QStringLiteral("== I N F O A U D I O ==");
    static inline const QString Modelo = QStringLiteral("88:88ABCDEFGHIJKLMNOP");
    static inline const QString Rodape = QStringLiteral("=======================");

    void GerarMusical(QStringList &resultado);
    void GerarComercial(QStringList &resultado);

    void IniciarLinha(std::int64_t horario);
    // A code "-----" is written as it is, a whole number as five digits; anything else is
    // logged ("Arquivo inválido ") and leaves its letter empty. An empty code adds nothing.
    void AdicionarCodigo(const QString &codigo);
    void FinalizarLinha();

private:
    void cabecalho();
    void rodape();

    const TProgramacao &FProg;
    QStringList *FResultado = nullptr;
    QString FLinha;
    std::int64_t FHorario = 0;
    QChar FMarcador = QLatin1Char('A');
};

class TInfoAudioExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TInfoAudioExportacao(QObject *owner = nullptr);

    void LerParametros() override;

    QString FormatoMusical;
    QString FormatoComercial;
    QStringList FPlaylistMusical;
    QStringList FPlaylistComercial;

protected:
    void DoExecutar() override;
};

class TInfoAudioFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdInfoAudio = QStringLiteral("{0672793C-C141-4B8C-9B90-F02E0246DC73}");
    QString ID() const override { return IdInfoAudio; }
    QString NomeSistema() const override { return QStringLiteral("InfoAudio"); }
    bool ArmazenarCaminhoArquivos() const override { return false; }
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override;
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TInfoAudioExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    QString DisplayLabelCampoArquivo() const override { return QStringLiteral("Código"); }
    const QMetaObject *FormClassImportacaoMusica() const override;
    const QMetaObject *FrameClassConfig() const override;
};

// InfoAudio 9: the same files and codes; its library on SQL Server, no log import.
class TInfoAudio9Factory : public TInfoAudioFactory
{
public:
    static inline const QString IdInfoAudio9 = QStringLiteral("{77CC5BC2-2367-404E-9899-D510465D9EED}");
    QString ID() const override { return IdInfoAudio9; }
    QString NomeSistema() const override { return QStringLiteral("InfoAudio 9"); }
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override { return nullptr; }
    const QMetaObject *FormClassImportacaoMusica() const override;
    const QMetaObject *FrameClassConfig() const override;
};

// The two adapters and their seven settings (once). The Firebird password and the SQL Server
// connection string are secret settings.
void RegistrarInfoAudio();
