#pragma once

// The "Sagax (Playbox)" adapter: the Playbox playlist in which every item is named by the code
// of its Sagax content and lasts the content's duration; items without content are reported
// and left out, a content not yet available is reported and still written, and contents on tape
// stop the export while the block setting is on. Playbox's logs are read as the Playbox
// adapter reads them; the editors' content hooks are the Sagax (Etere) adapter's.

#include "SagaxExportacao.h"

#include "../playbox/FramePlayboxConfig.h"
#include "../playbox/PlayboxExportacao.h"

class TSagaxPlayboxExportacaoGerador : public TPlayboxExportacaoGerador
{
public:
    std::vector<TSagaxConteudoExportacao> Conteudos;

protected:
    void AdicionarInsercao(std::int64_t &posicao, const TInsercao &ins) override;
    void AdicionarItemPrograma(std::int64_t &posicao, const TItemPrograma &item) override;
    void AdicionarMusica(std::int64_t &posicao, const TMusica &musica) override;

private:
    void escrever(std::int64_t &posicao, const TSagaxConteudoExportacao &c, const QString &nome);
    void naoEncontrado(const QString &texto);
};

class TSagaxPlayboxExportacao : public TPlayboxExportacaoBase
{
    Q_OBJECT

public:
    explicit TSagaxPlayboxExportacao(QObject *owner = nullptr);
    void LogarValidacao() override;

    TSagaxDM *FSagax = nullptr; // owned (a child)
    TSagaxExportacaoValidador FValidador;
    std::function<void(const QDate &)> CarregarConteudo;

protected:
    void GerarPlaylist() override;
};

class TFrameSagaxPlayboxConfig : public TFramePlayboxConfig
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameSagaxPlayboxConfig(QWidget *owner = nullptr);
};

class TSagaxPlayboxFactory : public TSagaxFactory
{
public:
    QString ID() const override { return SagaxIds::Playbox; }
    QString NomeSistema() const override { return QStringLiteral("Sagax (Playbox)"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TSagaxPlayboxExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TPlayboxImportacao>();
    }
    const QMetaObject *FrameClassConfig() const override { return &TFrameSagaxPlayboxConfig::staticMetaObject; }
};
