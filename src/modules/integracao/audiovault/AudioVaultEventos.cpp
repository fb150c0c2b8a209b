/*
 * Lays out AudioVAULT playlist events as fixed-width lines, merges a day's events with the
 * playlist in place, and reads AudioVAULT's catalogue and play history. Events take their start
 * from a running clock and AjustarSincronismos then corrects it, so Linha() must come last: the
 * printed time and the EVR's unique id both use the corrected value. Catalogue tables from Access
 * files and from SQL Server share one small list in memory, under a mutex. History rows go into a
 * list the caller owns, where a later row can cancel an earlier play.
 */
#include "modules/integracao/audiovault/AudioVaultEventos.h"
#include "modules/integracao/infoaudio/InfoAudioPlayer.h"

#include "base/Exceptions.h"
#include "core/Logging.h"
#include "core/TimeFormat.h"
#include "playout/AccessBanco.h"
#include "playout/AutomacaoUtils.h"
#include "playout/CamposFixos.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlRecord>
#include "playout/MapeamentoCaminhos.h"
#include "remote/NevraLibrary.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace {

// Left-aligned, padded with blanks or cut, line breaks and controls cleaned.
QString CampoAV(const QString &texto, int largura)
{
    return TCamposFixos::Campo(TCamposFixos::LimparTexto(texto), largura);
}

} // namespace

// Precision is one minute, so events that start in the same minute get the same id.
QString TAudioVaultUtils::ObterUniqueID(TDateTime momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    return QStringLiteral("%1%2%3%4%5")
        .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(LetraMes(d))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

TAudioVaultUtils::TNomeHistorico TAudioVaultUtils::DataDoNomeHistorico(const QString &arquivo, QDate &data)
{
    const QString nome = QFileInfo(arquivo).completeBaseName();
    data = QDate();
    if (nome.size() != 6 && nome.size() != 8)
        return TNomeHistorico::SemData;
    // isDigit() also accepts the digits of other scripts, so the second test limits the name to
    // ASCII.
    for (const QChar c : nome)
        if (!c.isDigit() || c.unicode() > 127)
            return TNomeHistorico::Invalido;
    // "240510" gives 2000 + 24 with the month at index 2; "20240510" gives 2024 with the month at
    // index 4. Both are 10 May 2024.
    const int ano = nome.size() == 6 ? 2000 + nome.left(2).toInt() : nome.left(4).toInt();
    const int resto = int(nome.size()) - 4;
    data = QDate(ano, nome.mid(resto, 2).toInt(), nome.mid(resto + 2, 2).toInt());
    return data.isValid() ? TNomeHistorico::Valido : TNomeHistorico::Invalido;
}

QString TAudioVaultUtils::CaminhoUNC(const QString &servidor, const QString &caminho)
{
    return QStringLiteral("\\\\") + servidor + QLatin1Char('\\') + QString(caminho).remove(QLatin1Char(':'));
}

namespace {
// The catalogue tables read, with the state of their file: a look-up reads the file again only
// when AudioVAULT changed it.
struct TCatalogoLido
{
    QString Chave;
    qint64 Tamanho = -1;
    qint64 Alterado = 0;
    TTabelaAccess Tabela;
};
QMutex &catalogoMutex()
{
    static QMutex m;
    return m;
}
// Hold catalogoMutex() for as long as the reference is used. New entries go to the end, so the
// first one is the oldest read.
QList<TCatalogoLido> &catalogosLidos()
{
    static QList<TCatalogoLido> lidos;
    return lidos;
}
} // namespace

bool TAudioVaultUtils::ConexaoSqlServer(const QString &conexao)
{
    const QString c = conexao.toLower();
    return c.contains(QLatin1String("sqloledb")) || c.contains(QLatin1String("sqlncli"))
           || c.contains(QLatin1String("msoledbsql")) || c.contains(QLatin1String("initial catalog"));
}

namespace {
// There is no file state to compare here, so age decides: Alterado holds the moment of the read,
// and an entry serves for less than 60000 ms. The "sql|" prefix keeps these keys apart from the
// file paths in the same list.
TTabelaAccess lerCatalogoSqlServer(const QString &conexao, const QString &tabela)
{
    const QString chave = QStringLiteral("sql|") + conexao + u'|' + tabela.toLower();
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    {
        // The lock is released before the query, so a slow server does not hold up other look-ups.
        // Two threads that both miss will both query, and the later one replaces the entry.
        QMutexLocker lock(&catalogoMutex());
        for (const TCatalogoLido &l : std::as_const(catalogosLidos()))
            if (l.Chave == chave && agora - l.Alterado < 60000)
                return l.Tabela;
    }
    TConexaoInfoAudio9 banco(conexao);
    banco.Sistema = QStringLiteral("AudioVAULT");
    // The table is one of the catalogue's own names, never a user's text.
    const QList<QSqlRecord> linhas = banco.Consultar(QStringLiteral("SELECT * FROM %1").arg(tabela));
    TTabelaAccess t;
    // Column names come from the first row, so a table without rows comes back without columns
    // too.
    if (!linhas.isEmpty())
        for (int c = 0; c < linhas.first().count(); ++c) {
            t.Colunas << linhas.first().fieldName(c);
            t.Tipos << 10;
        }
    for (const QSqlRecord &r : linhas) {
        QVariantList valores;
        // NULL becomes an invalid QVariant and so stays distinct from an empty text.
        for (int c = 0; c < r.count(); ++c)
            valores << (r.isNull(c) ? QVariant() : QVariant(r.value(c).toString()));
        t.Valores << valores;
    }
    QMutexLocker lock(&catalogoMutex());
    QList<TCatalogoLido> &lidos = catalogosLidos();
    // Removing the old entry of this key first means another table is pushed out only when four
    // others are held.
    lidos.removeIf([&chave](const TCatalogoLido &l) { return l.Chave == chave; });
    if (lidos.size() >= 4)
        lidos.removeFirst();
    lidos.append({chave, 0, agora, t});
    return t;
}
} // namespace

TTabelaAccess TAudioVaultUtils::LerCatalogo(const QString &conexao, const QString &tabela)
{
    // Its error names AudioVAULT and hides the password already.
    if (ConexaoSqlServer(conexao))
        return lerCatalogoSqlServer(conexao, tabela);
    try {
        const QString arquivo = TMapeamentoCaminhos::CaminhoLocal(TAccessBanco::ArquivoDaConexao(conexao));
        const QFileInfo info(arquivo);
        const QString chave = info.absoluteFilePath() + u'|' + tabela.toLower();
        // Size and date are taken before the read: if the file changes meanwhile, the entry
        // carries the old state and the next look-up reads again. A missing file gets -1, which
        // the look-up below refuses.
        const qint64 tamanho = info.exists() ? info.size() : -1;
        const qint64 alterado = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
        {
            QMutexLocker lock(&catalogoMutex());
            for (const TCatalogoLido &l : std::as_const(catalogosLidos()))
                if (l.Chave == chave && l.Tamanho == tamanho && l.Alterado == alterado && tamanho >= 0)
                    return l.Tabela;
        }
        TTabelaAccess lida = TAccessBanco::LerTabela(arquivo, tabela);
        QMutexLocker lock(&catalogoMutex());
        QList<TCatalogoLido> &lidos = catalogosLidos();
        lidos.removeIf([&chave](const TCatalogoLido &l) { return l.Chave == chave; });
        // A few catalogues at most (a station has one AudioVAULT).
        if (lidos.size() >= 4)
            lidos.removeFirst();
        lidos.append({chave, tamanho, alterado, lida});
        return lida;
    } catch (const EError &e) {
        const QString mensagem = QStringLiteral("Erro ao conectar AudioVAULT (%1): %2")
                                     .arg(TAccessBanco::MascararConexao(conexao), e.message());
        TLog::Instance().LogError(mensagem);
        throw EExpectedError(mensagem);
    }
}

// The part below a second is cut: 3723999 ms gives 3723 s and "01:02:03". Hours do not wrap at 24.
QString TAudioVaultUtils::HoraMinutoSegundo(std::int64_t ms)
{
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TEventoEVR::UniqueID() const
{
    return TAudioVaultUtils::ObterUniqueID(TDateTime::fromDaysAndMs(Data.datePart().days(), HorarioMs));
}

QString TEventoEVR::Linha() const
{
    using TAudioVaultUtils::HoraMinutoSegundo;
    return Comando + QLatin1Char('|') + HoraMinutoSegundo(HorarioMs) + QLatin1Char('|') + CampoAV(Descricao, 52)
           + QLatin1Char('|') + HoraMinutoSegundo(TempoSegundos * 1000) + QStringLiteral("| 0|") + CampoAV(Arquivo, 13)
           + QLatin1Char('|') + QStringLiteral("   0|   0|00|00:00:00|00:00:00:00|00:00:00:00|  0|      |")
           + QString(40, QLatin1Char(' ')) + QStringLiteral("|   |") + UniqueID();
}

// The widths add up to 1 + 8 + 5, then 17 for the file with the id or the media, then 20 + 20 + 5
// + 2 + 1 + 1. Changing one shifts every column after it.
QString TEventoScheduler::Linha() const
{
    // Minutes and seconds are printed for media such as "UPD" and "CMD"; otherwise the five
    // columns stay blank.
    const bool comMinSeg = !Midia.isEmpty() && Midia != QLatin1String("LMS");
    QString linha = QString(TipoEvento) + TAudioVaultUtils::HoraMinutoSegundo(HorarioMs)
                    + CampoAV(comMinSeg ? MinSegCmd : QString(), 5);
    if (TipoEvento == QLatin1Char('$'))
        linha += CampoAV(Arquivo, 8) + CampoAV(UniqueId(), 9);
    else
        linha += CampoAV(Arquivo, 13) + CampoAV(Midia, 4);
    linha += CampoAV(Titulo, 20) + CampoAV(ClienteInterprete, 20)
             + CampoAV(TTimeFormat::FramesToStringMMSS(TempoFrames), 5)
             + CampoAV(Introducao == 0 ? QString() : QString::number(Introducao), 2) + CampoAV(Finalizacao, 1)
             + CampoAV(QString(Acao), 1);
    return linha;
}

void TRelogioAudioVault::Posicionar(TEventoAudioVault &evento)
{
    evento.HorarioMs = m_ms;
    // A negative duration counts as zero, so an event cannot move the clock back. At 23:59:00, an
    // event of 120 seconds leaves the clock at 23:59:59.
    Definir(m_ms + std::max<std::int64_t>(evento.TempoSegundos, 0) * 1000);
}

// With events at 10:00:00 and 10:05:00 before a synchronism at 10:02:00, the second moves to
// 10:01:59 and the first stays. Several overrunning events can land on that same second.
// Synchronisms themselves are not moved.
void AjustarSincronismos(const std::vector<TEventoAudioVault *> &eventos)
{
    std::int64_t limite = 24 * 3600 * 1000 - 1;
    for (auto it = eventos.rbegin(); it != eventos.rend(); ++it) {
        TEventoAudioVault &e = **it;
        if (e.Sincronismo())
            limite = e.HorarioMs;
        else if (e.HorarioMs > limite)
            e.HorarioMs = std::max<std::int64_t>(limite - 1000, 0);
    }
}

namespace {

std::int64_t SegundoDoDia(TDateTime momento)
{
    return momento.msOfDay() / 1000;
}

std::int64_t SegundoDaLinhaScheduler(const QString &linha)
{
    const QTime t = QTime::fromString(linha.mid(1, 8), QStringLiteral("hh:mm:ss"));
    if (!t.isValid())
        throw EConvertError(QStringLiteral("'%1' não é um horário válido").arg(linha.mid(1, 8)));
    return t.msecsSinceStartOfDay() / 1000;
}

} // namespace

bool PrepararMergeScheduler(QStringList &linhas, const QDate &data, TDateTime referencia)
{
    const bool merge = !linhas.isEmpty() && referencia.value() != 0.0 && data == referencia.date();
    if (!merge) {
        linhas.clear();
        return false;
    }
    const std::int64_t agora = SegundoDoDia(referencia);
    // Removal stops at the first line, from the end, that is not later than the reference; the
    // lines before it are not examined. At 14:30:00, a line of 14:30:10 goes and one of 14:30:00
    // stays.
    while (linhas.size() > 1 && SegundoDaLinhaScheduler(linhas.last()) > agora)
        linhas.removeLast();
    return true;
}

// Strictly later, to match PrepararMergeScheduler, which keeps old lines up to and including the
// reference's second. With "not earlier", a new event could be written beside an old line of that
// same second.
bool EventoEntraNoMerge(bool merge, std::int64_t horarioMs, TDateTime referencia)
{
    return !merge || horarioMs / 1000 > SegundoDoDia(referencia);
}

int TAudioVaultImportacaoCarregador::Carregar(const TTabelaAccess &mdb, QList<TRegistroIrradiacao> &registros) const
{
    // The plays of each file (lower case), oldest first, over everything gathered so far, so a
    // cut-short row finds its play without walking the whole list.
    QHash<QString, QList<qsizetype>> porArquivo;
    for (qsizetype i = 0; i < registros.size(); ++i)
        porArquivo[registros.at(i).Arquivo.toLower()].append(i);
    // Runs parallel to registros and must grow with it. Cancelled plays are only marked, because
    // erasing them here would shift the indices held in porArquivo.
    std::vector<bool> removido(size_t(registros.size()), false);

    for (int linha = 0; linha < mdb.Linhas(); ++linha) {
        const QString arquivo = mdb.Texto(linha, QStringLiteral("File"));
        if (arquivo.trimmed().isEmpty())
            continue;
        const QString erro = mdb.Texto(linha, QStringLiteral("Error"));
        if (erro.contains(QLatin1String("%W.E")))
            continue;
        TDateTime tocado = mdb.DataHora(linha, QStringLiteral("Played"));
        // Converted before the "K" test, so that plays and cut-short rows are compared on the same
        // clock.
        if (ConverterUTCParaGMT) {
            const QDateTime utc(tocado.date(), tocado.time(), Qt::UTC);
            tocado = TDateTime::fromDateTime(utc.toLocalTime());
        }
        if (erro == QLatin1String("K")) {
            if (ImportarItensTocadosParcialmente)
                continue;
            const qint64 duracao = mdb.Inteiro(linha, QStringLiteral("Duration"));
            const QList<qsizetype> &indices = porArquivo.value(arquivo.trimmed().toLower());
            // The play gathered last is tried first, and one already cancelled is passed over, so
            // two cut-short rows can cancel two plays.
            for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
                if (removido[size_t(*it)])
                    continue;
                // The difference in days becomes milliseconds. A play at 10:00:00 and a "K" row at
                // 10:01:30 are 90000 apart: a Duration of 180000 cancels the play, one of 60000
                // does not.
                const std::int64_t distancia = std::llabs(
                    std::llround((registros.at(*it).DataHora.value() - tocado.value()) * TDateTime::MsPerDay));
                if (distancia < duracao) {
                    removido[size_t(*it)] = true;
                    break;
                }
            }
            continue;
        }
        const QString acao = mdb.Texto(linha, QStringLiteral("Action"));
        if (acao != QLatin1String("PLY") && acao != QLatin1String("Play"))
            continue;
        TRegistroIrradiacao r;
        r.Arquivo = arquivo.trimmed();
        r.DataHora = tocado;
        // Must come before the append, while size() is still the index the new record will get.
        porArquivo[r.Arquivo.toLower()].append(registros.size());
        registros.append(r);
        removido.push_back(false);
    }
    QList<TRegistroIrradiacao> mantidos;
    mantidos.reserve(registros.size());
    for (qsizetype i = 0; i < registros.size(); ++i)
        if (!removido[size_t(i)])
            mantidos.append(registros.at(i));
    registros = std::move(mantidos);
    // Skipped rows count too, so this is not the number of records added.
    return mdb.Linhas();
}
