#include "M3UExportacao.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/MapeamentoCaminhos.h"

#include "base/Win1252Codec.h"

namespace {

bool m3uSeparador(QChar c)
{
    return c == u'/' || c == u'\\';
}

// A folder as "/" separated text without a trailing separator, for comparing.
QString m3uPastaComparavel(const QString &pasta)
{
    QString p = TMapeamentoCaminhos::CaminhoLocal(pasta.trimmed());
    p.replace(u'\\', u'/');
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

TM3UExportacao::TM3UExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("M3UExportacao"));
}

QString TM3UExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".m3u");
}

QString TM3UExportacao::CaminhoArquivo(const QString &pasta, const QString &caminhoArquivo, const QString &arquivo)
{
    const QString base = ComDelimitador(pasta);
    // The playout machine's separator: the folder's own, "\\" for a Windows path.
    const QChar separador =
        base.contains(u'\\') || TMapeamentoCaminhos::CaminhoWindows(base) || !base.contains(u'/') ? u'\\' : u'/';
    QString subpasta;
    // A file kept in a sub-folder of the music folder (a folder tree imported as it is) keeps
    // it: both folders compared as this workstation reaches them (the share mapping).
    const QString doArquivo = m3uPastaComparavel(caminhoArquivo);
    const QString raiz = m3uPastaComparavel(pasta);
    if (!doArquivo.isEmpty() && !raiz.isEmpty() && doArquivo.size() > raiz.size()
        && doArquivo.startsWith(raiz, Qt::CaseInsensitive) && (raiz.endsWith(u'/') || doArquivo[raiz.size()] == u'/'))
        subpasta = doArquivo.mid(raiz.size()) + u'/';
    QString resto = subpasta + arquivo.trimmed();
    while (!resto.isEmpty() && m3uSeparador(resto.front()))
        resto.remove(0, 1);
    for (QChar &c : resto)
        if (m3uSeparador(c))
            c = separador;
    // Names read from a Linux or macOS disk may come decomposed ("c" + combining cedilla), which
    // the playlist's code page cannot hold: composed, they are the letters the player reads.
    return (base + resto).normalized(QString::NormalizationForm_C);
}

QStringList TM3UExportacao::Playlist(const TProgramacao &prog, bool musical, bool comercial,
                                     const QString &caminhoMusicas, const QString &caminhoItens,
                                     const QString &caminhoComerciais, QStringList *avisos)
{
    QStringList linhas{QStringLiteral("#EXTM3U")};
    const auto entrada = [&linhas, avisos](const QString &titulo, const QString &caminho) {
        // A path the code page cannot hold would name no file on the player's disk: it is left
        // out and said.
        if (!TWin1252Codec::canEncode(caminho)) {
            if (avisos)
                *avisos << QStringLiteral("Arquivo não incluído na playlist (caracteres que o arquivo M3U não "
                                          "representa): %1")
                               .arg(caminho);
            return;
        }
        linhas << QStringLiteral("#EXTINF:0,") + titulo.normalized(QString::NormalizationForm_C) << caminho;
    };
    for (const TItemMus *item : prog.Items()) {
        if (musical) {
            // A song or program item without a file is left out (the run reports it): a bare
            // folder in a playlist is no file at all.
            if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
                if (!m->FArquivo.trimmed().isEmpty())
                    entrada(m->FInterprete + QStringLiteral(" - ") + m->FNome,
                            CaminhoArquivo(caminhoMusicas, m->FCaminho, m->FArquivo));
                continue;
            }
            if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
                if (!p->Arquivo.trimmed().isEmpty())
                    entrada(p->Programa + QStringLiteral(" - ") + p->Descricao,
                            CaminhoArquivo(caminhoItens, p->Caminho, p->Arquivo));
                continue;
            }
        }
        if (comercial)
            if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item))
                for (const TInsercao *ins : bk->Insercoes())
                    if (!ins->Arquivo.trimmed().isEmpty())
                        entrada(ins->ClienteNome + QStringLiteral(" - ")
                                    + (ins->Titulo.isEmpty() ? ins->MaterialDescricao : ins->Titulo),
                                CaminhoArquivo(caminhoComerciais, QString(), ins->Arquivo));
    }
    return linhas;
}

void TM3UExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome = NomeArquivo(Prog()->Data());
    QStringList avisos;
    arquivo->Conteudo = Playlist(*Prog(), ExportarMusical, ExportarComercial, FCaminhoMusicas, FCaminhoItens,
                                 FCaminhoComerciais, &avisos);
    for (const QString &aviso : std::as_const(avisos))
        EscreverLog(aviso);
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    SalvarArquivos();
}

#include "moc_M3UExportacao.cpp"
