/*
 * Builds the playlist by pairing each scheduled entry with its content record. GerarPlaylist reads
 * the records into the generator, whose three overrides look up an insertion, a programme item or
 * a song and pass a match to escrever, which adds the line and moves the position on. Entries
 * without a match go to naoEncontrado. LogarValidacao adds the content checks after the base ones.
 */
#include "SagaxPlayboxExportacao.h"

#include "comercial/ProgramacaoBO.h"

#include "core/Logging.h"

void TSagaxPlayboxExportacaoGerador::naoEncontrado(const QString &texto)
{
    TLog::Instance().LogDebug(texto);
    EscreverLog(texto);
}

void TSagaxPlayboxExportacaoGerador::escrever(std::int64_t &posicao, const TSagaxConteudoExportacao &c,
                                              const QString &nome)
{
    // This only reports: the line is added below whatever the situation is. Case is ignored, and
    // the name stands in for an empty code in the message.
    if (c.Situacao.compare(QStringLiteral("Disponível"), Qt::CaseInsensitive) != 0)
        EscreverLog(QStringLiteral("Conteúdo %1: %2").arg(c.Codigo.isEmpty() ? nome : c.Codigo, c.Situacao));
    AdicionarLinha(posicao, c.Codigo, nome);
    // The content's duration decides where the next line starts: from 1000, a duration of 300
    // leads to 1300. An entry without content never gets here, so it leaves no gap.
    posicao += c.Duracao;
}

void TSagaxPlayboxExportacaoGerador::AdicionarInsercao(std::int64_t &posicao, const TInsercao &ins)
{
    if (const TSagaxConteudoExportacao *c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::ID, ins.MaterialID))
        escrever(posicao, *c, ins.MaterialDescricao);
    else
        naoEncontrado(QStringLiteral("Material não encontrado %1 - %2 - %3")
                          .arg(ins.MaterialID, ins.ClienteNome, ins.MaterialDescricao));
}

void TSagaxPlayboxExportacaoGerador::AdicionarItemPrograma(std::int64_t &posicao, const TItemPrograma &item)
{
    // Programme items match on the content code held in Arquivo, while insertions and songs match
    // on the content ID.
    if (const TSagaxConteudoExportacao *c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::Codigo, item.Arquivo))
        escrever(posicao, *c, item.Descricao);
    else
        naoEncontrado(QStringLiteral("Item de Programa não encontrado %1 - %2 - %3")
                          .arg(item.Programa, item.Descricao, item.Arquivo));
}

void TSagaxPlayboxExportacaoGerador::AdicionarMusica(std::int64_t &posicao, const TMusica &musica)
{
    if (const TSagaxConteudoExportacao *c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::ID, musica.FID))
        escrever(posicao, *c, musica.FNome);
    else
        naoEncontrado(
            QStringLiteral("Música não encontrada %1 - %2 - %3").arg(musica.FID, musica.FInterprete, musica.FNome));
}

TSagaxPlayboxExportacao::TSagaxPlayboxExportacao(QObject *owner) : TPlayboxExportacaoBase(owner)
{
    setObjectName(QStringLiteral("SagaxPlayboxExportacao"));
    FSagax = new TSagaxDM(this);
    CarregarConteudo = [this](const QDate &dia) { FSagax->CarregarConteudoParaExportacao(dia); };
}

void TSagaxPlayboxExportacao::LogarValidacao()
{
    TPlayboxExportacaoBase::LogarValidacao();
    SagaxValidarExportacao(*this, FValidador, *FSagax, CarregarConteudo);
}

void TSagaxPlayboxExportacao::GerarPlaylist()
{
    EscreverLog(QStringLiteral("Gerando playlist..."));
    TSagaxPlayboxExportacaoGerador gerador;
    PrepararGerador(gerador);
    // Must be filled before Gerar, because the overrides search only this list; if it were empty,
    // every entry would be reported as not found.
    gerador.Conteudos = TSagaxEtereGerador::Ler(*FSagax->cdsSagaxExportacao);
    gerador.Gerar(*Prog(), FProgramacao);
}

TFrameSagaxPlayboxConfig::TFrameSagaxPlayboxConfig(QWidget *owner) : TFramePlayboxConfig(owner)
{
    setObjectName(QStringLiteral("FrameSagaxPlayboxConfig"));
    QFormLayout *sagax = Grupo(QStringLiteral("Sagax"));
    Texto(sagax, QStringLiteral("URL WebService Streaming:"), QStringLiteral("SAGAX_STREAMING_WS"));
    Marcar(sagax, QStringLiteral("Bloquear exportação quando existirem conteúdos em LTO"),
           QStringLiteral("Sagax_BloquearExportacaoLTO"));
}
