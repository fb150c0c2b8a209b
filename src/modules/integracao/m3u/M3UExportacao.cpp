#include "M3UExportacao.h"

#include "comercial/ProgramacaoBO.h"

TM3UExportacao::TM3UExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("M3UExportacao"));
}

QString TM3UExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".m3u");
}

QStringList TM3UExportacao::Playlist(const TProgramacao &prog, bool musical, bool comercial,
                                     const QString &caminhoMusicas, const QString &caminhoItens,
                                     const QString &caminhoComerciais)
{
    const QString musicas = ComDelimitador(caminhoMusicas);
    const QString itens = ComDelimitador(caminhoItens);
    const QString comerciais = ComDelimitador(caminhoComerciais);
    QStringList linhas{QStringLiteral("#EXTM3U")};
    const auto entrada = [&linhas](const QString &titulo, const QString &caminho) {
        linhas << QStringLiteral("#EXTINF:0,") + titulo << caminho;
    };
    for (const TItemMus *item : prog.Items()) {
        if (musical) {
            // A song or program item without a file is left out (the run reports it): a bare
            // folder in a playlist is no file at all.
            if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
                if (!m->FArquivo.trimmed().isEmpty())
                    entrada(m->FInterprete + QStringLiteral(" - ") + m->FNome, musicas + m->FArquivo.trimmed());
                continue;
            }
            if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
                if (!p->Arquivo.trimmed().isEmpty())
                    entrada(p->Programa + QStringLiteral(" - ") + p->Descricao, itens + p->Arquivo.trimmed());
                continue;
            }
        }
        if (comercial)
            if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item))
                for (const TInsercao *ins : bk->Insercoes())
                    if (!ins->Arquivo.trimmed().isEmpty())
                        entrada(ins->ClienteNome + QStringLiteral(" - ")
                                    + (ins->Titulo.isEmpty() ? ins->MaterialDescricao : ins->Titulo),
                                comerciais + ins->Arquivo.trimmed());
    }
    return linhas;
}

void TM3UExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome = NomeArquivo(Prog()->Data());
    arquivo->Conteudo =
        Playlist(*Prog(), ExportarMusical, ExportarComercial, FCaminhoMusicas, FCaminhoItens, FCaminhoComerciais);
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    SalvarArquivos();
}

#include "moc_M3UExportacao.cpp"
