#pragma once

// The Playbox adapter: the day as one tab-separated playlist "yyyymmdd.txt" (Windows-1252,
// CR LF), each line the running position from midnight, the item's name and its media path,
// and the import of Playbox's tab-separated broadcast logs ("*.log").
//
//   "00:00:00\tCanção\tD:\Midia\0001.mxf"
//
// The position is the sum of the durations written before the line, so the first line of a day
// is at 00:00:00 whatever the hour of its item.

#include "../ImportaIrradiacaoLista.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <cstdint>

class TInsercao;
class TItemPrograma;
class TMusica;
class TProgramacao;

class TPlayboxExportacaoGerador : public TExportacaoGeradorBase
{
public:
    // An empty folder gives a single backslash; a missing final separator is added.
    void SetCaminhoDoVideo(const QString &caminho);
    const QString &CaminhoDoVideo() const { return FCaminhoDoVideo; }
    // "." is put in front when missing; empty stays empty.
    void SetExtensaoDoVideo(const QString &extensao);
    const QString &ExtensaoDoVideo() const { return FExtensaoDoVideo; }
    bool ExportarComercial = false;
    bool ExportarMusical = false;

    void Gerar(const TProgramacao &prog, QStringList &resultado);

protected:
    virtual void AdicionarInsercao(std::int64_t &posicao, const TInsercao &ins);
    virtual void AdicionarItemPrograma(std::int64_t &posicao, const TItemPrograma &item);
    virtual void AdicionarMusica(std::int64_t &posicao, const TMusica &musica);
    void AdicionarLinha(std::int64_t posicao, const QString &arquivo, const QString &nome);

private:
    QString FCaminhoDoVideo = QStringLiteral("\\");
    QString FExtensaoDoVideo;
    QStringList *FResultado = nullptr;
};

class TPlayboxExportacaoBase : public TRadioExp
{
    Q_OBJECT

public:
    explicit TPlayboxExportacaoBase(QObject *owner = nullptr);
    // The Playbox settings in place of the shared destination folders and export choices.
    void LerParametros() override;
    QStringList FProgramacao;
    static QString NomeArquivo(const QDate &dia);

protected:
    void DoExecutar() override;
    virtual void GerarPlaylist() = 0;
    // The generator with the run's choices and the media folder and extension of the settings.
    void PrepararGerador(TPlayboxExportacaoGerador &gerador);
};

class TPlayboxExportacao : public TPlayboxExportacaoBase
{
    Q_OBJECT

public:
    using TPlayboxExportacaoBase::TPlayboxExportacaoBase;

protected:
    void GerarPlaylist() override;
};

// Playbox's broadcast log: tab-separated lines "dd/mm/yyyy", "hh:mm:ss", (unused), media path;
// blank lines are skipped.
class TPlayboxImportacao : public TImportaIrradiacaoLista
{
public:
    // The folders of the settings "Playbox_CaminhoImpIrradiacao" and "Playbox_CaminhoMoverIrradiacao".
    TPlayboxImportacao();
    TPlayboxImportacao(QString pastaImportar, QString pastaMover);

    // The records of one log; raises EValidationError naming the file and the line.
    static TRegistros Ler(const QByteArray &bytes, const QString &nome);
    // The same, appending to `registros` as it reads: the records before a bad line stay.
    static void Ler(const QByteArray &bytes, const QString &nome, TRegistros &registros);

protected:
    void LerArquivo(const QString &caminho, TRegistros &registros) override;
};

class TPlayboxFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdPlaybox = QStringLiteral("{E8E9EBA7-8508-425D-B5DE-5026390891DB}");
    QString ID() const override { return IdPlaybox; }
    QString NomeSistema() const override { return QStringLiteral("Playbox"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TPlayboxExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TPlayboxImportacao>();
    }
    const QMetaObject *FrameClassConfig() const override;
    bool ArmazenarCaminhoArquivos() const override { return false; }
};

// The adapter's settings and its registration (once at start-up).
void RegistrarPlaybox();
