/*
 * Collects aired items from InfoAudio's daily logs, whose file names carry the date while the
 * lines carry just the time. CarregarRegistros works out which days to fetch, looks for those
 * files in the configured folders and passes the ones found to the base class's LerArquivos.
 * LerArquivo then has the static Carregar combine the day from the name with the time and code of
 * the lines, and reports what was refused.
 */
#include "InfoAudioImportacao.h"

#include "playout/MapeamentoCaminhos.h"

#include "InfoAudioExportacao.h"

#include "../AdaptadoresTexto.h"
#include "../RadioExp.h"

#include "core/Logging.h"

#include <QDir>

QDate TInfoAudioImportacaoCarregador::DiaDoArquivo(const QString &nome)
{
    // The first six characters are read as day, month and two-digit year: "050324.log" gives 5
    // March 2024. The year is placed in 2000 to 2099. An impossible date such as "310224" yields
    // an invalid QDate, which Carregar treats like an unreadable name.
    const QString base = QFileInfo(nome).fileName();
    bool okD = false, okM = false, okA = false;
    const int d = base.mid(0, 2).toInt(&okD);
    const int m = base.mid(2, 2).toInt(&okM);
    const int a = base.mid(4, 2).toInt(&okA);
    if (base.size() < 6 || !okD || !okM || !okA)
        return {};
    return QDate(2000 + a, m, d);
}

void TInfoAudioImportacaoCarregador::Carregar(const QByteArray &conteudo, const QString &nome,
                                              std::vector<std::pair<QString, TDateTime>> &registros,
                                              QStringList *recusas)
{
    const QDate dia = DiaDoArquivo(nome);
    if (!dia.isValid()) {
        const QString aviso =
            QStringLiteral("Arquivo \"%1\" inválido, não é possível extrair a data do mesmo para importação dos "
                           "logs de irradiação do InforAudio.")
                .arg(nome);
        TLog::Instance().LogWarning(aviso);
        if (recusas)
            recusas->append(aviso);
        return;
    }
    const QList<QByteArray> linhas = conteudo.split('\n');
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        // Latin-1 maps one byte to one character, so the column positions below hold for accented
        // text too.
        const QString linha = QString::fromLatin1(linhas[n]).remove(QLatin1Char('\r'));
        if (!linha.startsWith(QLatin1String("MOVED")))
            continue;
        // In "MOVED 08:15:30 004567" the time starts at index 6 and the code at index 15. The code
        // stays text, so its leading zeros are kept.
        const QTime hora = QTime::fromString(linha.mid(6, 8), QStringLiteral("HH:mm:ss"));
        const QString codigo = linha.mid(15, 6).trimmed();
        if (!hora.isValid() || codigo.isEmpty()) {
            const QString aviso = QStringLiteral("InfoAudio: linha %1 de %2 ignorada: %3").arg(n + 1).arg(nome, linha);
            TLog::Instance().LogWarning(aviso);
            if (recusas)
                recusas->append(aviso);
            continue;
        }
        registros.emplace_back(codigo, TDateTime::compose(dia, hora));
    }
}

TInfoAudioImportacao::TInfoAudioImportacao()
    : TInfoAudioImportacao(TRadioExp::Parametro(InfoAudioParametros::LogIrradiacao).toString().split(QLatin1Char(',')))
{}

TInfoAudioImportacao::TInfoAudioImportacao(const QStringList &pastas)
    : TImportaIrradiacaoLogs(pastas, {QStringLiteral("*.log")}), FPastaImportar(pastas)
{}

QList<QDate> TInfoAudioImportacao::DiasImportar(const QDate &hoje)
{
    // On a Monday the window covers Sunday, Saturday and Friday; on other days just the day
    // before. On Monday 4 March 2024 the logs of 3, 2 and 1 March are looked for.
    if (hoje.dayOfWeek() == Qt::Monday)
        return {hoje.addDays(-1), hoje.addDays(-2), hoje.addDays(-3)};
    return {hoje.addDays(-1)};
}

void TInfoAudioImportacao::LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros)
{
    QStringList recusas;
    TInfoAudioImportacaoCarregador::Carregar(LerBytes(caminho), QFileInfo(caminho).fileName(), registros, &recusas);
    // The log stays and is read at every run of its window: its refusals are said once.
    for (const QString &r : std::as_const(recusas))
        AvisarArquivo(caminho, r);
}

void TInfoAudioImportacao::CarregarRegistros()
{
    FListaArquivos.clear();
    const QList<QDate> dias = DiasImportar(Hoje());
    for (const QString &pasta :
         TMapeamentoCaminhos::PastasDoParametro(FPastaImportar, InfoAudioParametros::LogIrradiacao))
        for (const QDate &dia : dias) {
            const QString caminho =
                QDir(pasta).filePath(dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".log"));
            // A folder without a log for one of the days is passed over silently and does not
            // count as an error.
            if (QFileInfo(caminho).isFile())
                FListaArquivos << caminho;
        }
    // The list of candidates is replaced by what LerArquivos returns.
    FListaArquivos = LerArquivos(FListaArquivos);
}

void TInfoAudioImportacao::MoverArquivosProcessados()
{
    // The logs stay in InfoAudio's folders: every run within the look-back window reads them
    // again, and the server stores a repeated record once.
    FListaArquivos.clear();
}
