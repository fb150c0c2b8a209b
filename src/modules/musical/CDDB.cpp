/*
 * Turns a disc's track positions into its CDDB id and looks that id up in a CD database.
 * GetInfoForCurrentCD drives the work: it builds a query from the drive, sends it, settles on one
 * category and id from the reply, then sends a read whose lines PreencherDaLeitura turns into
 * titles and artists. Both requests go through SendCommand, which blocks its caller until the HTTP
 * reply is complete. The id, the offsets and the length are read from the drive again by each
 * function that needs them, so the disc must stay in during a look-up. The label functions at the
 * end of the namespace use neither drive nor network.
 */
#include "CDDB.h"

#include "base/Exceptions.h"
#include "core/ParamManager.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

QString TOCToString(const TOC &t)
{
    // Seconds are padded to two digits and minutes are not: 3 min 5 s gives "3:05".
    return QStringLiteral("%1:%2").arg(t.min).arg(t.sec, 2, 10, QLatin1Char('0'));
}

namespace CDDB {

namespace {
// Sum of the decimal digits, taken from the right: 185 gives 5 + 8 + 1 = 14, and 0 gives 0.
int cddbSomaDigitos(std::uint32_t n)
{
    int soma = 0;
    for (; n > 0; n /= 10)
        soma += int(n % 10);
    return soma;
}
} // namespace

const QList<TSettingDeclaration> &Declaracoes()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<TSettingDeclaration> lista = {
        TSettingDeclaration{QStringLiteral("FREEDB_SERVIDOR"), QStringLiteral("http://gnudb.gnudb.org"),
                            TSettingStorage::Remote, TSettingScope::Company, false}};
    return lista;
}

int TotalCDLength(ICDDrive &drive)
{
    // Needs at least one track, as tracks 1 and `ultima` are both read. TrackLength stops one
    // frame short of the next start, so the added frame restores the lead-out. Each end is cut to
    // whole seconds before the subtraction: a start at 0:02 and 74 frames with a lead-out at 0:10
    // gives 8, though the frames between them make just over 7 seconds.
    const int ultima = drive.TotalTrackCount();
    const TOC leadOut =
        TOC::FromFrames(drive.TrackPosition(ultima).ToFrames() + drive.TrackLength(ultima).ToFrames() + 1);
    const TOC primeira = drive.TrackPosition(1);
    return int(leadOut.min * 60 + leadOut.sec) - int(primeira.min * 60 + primeira.sec);
}

// Packs three numbers: the digit sums of the track starts modulo 255 in the top byte, the length
// in seconds in the middle 16 bits, the track count in the low byte. Tracks at 0:02 and 3:05 give
// 2 + 14 = 16 (0x10); with a length of 400 s (0x190) and 2 tracks the id is 0x10019002.
std::uint32_t DiscId(ICDDrive &drive)
{
    const int faixas = drive.TotalTrackCount();
    int n = 0;
    for (int i = 1; i <= faixas; ++i) {
        const TOC p = drive.TrackPosition(i);
        n += cddbSomaDigitos(p.min * 60 + p.sec);
    }
    const auto t = std::uint32_t(TotalCDLength(drive));
    return (std::uint32_t(n % 255) << 24) | (t << 8) | std::uint32_t(faixas);
}

QString DiscIdHex(ICDDrive &drive)
{
    // The padding matters: a checksum below 16 would otherwise give fewer than 8 digits, which
    // GetInfoForCurrentCD refuses before it sends the read.
    return QStringLiteral("%1").arg(DiscId(drive), 8, 16, QLatin1Char('0'));
}

QString ComandoQuery(ICDDrive &drive)
{
    const int faixas = drive.TotalTrackCount();
    // Offsets are in frames but the length is in seconds. Two tracks at 0:02 and 3:05 on a 400 s
    // disc give "cddb+query+10019002+2+150+13875+400".
    QString cmd = QStringLiteral("cddb+query+") + DiscIdHex(drive) + u'+' + QString::number(faixas);
    for (int i = 1; i <= faixas; ++i)
        cmd += u'+' + QString::number(drive.TrackPosition(i).ToFrames());
    return cmd + u'+' + QString::number(TotalCDLength(drive));
}

QString Corpo(const QString &cmd, const QString &usuario, const QString &host, const QString &cliente,
              const QString &versao)
{
    // The greeting's parts are our own settings; they are encoded so that none can add fields.
    const auto enc = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    // `cmd` goes in unencoded because its plus signs are the form encoding of spaces; a caller
    // must put nothing in it that would need encoding.
    return QStringLiteral("cmd=") + cmd + QStringLiteral("&hello=") + enc(usuario) + u'+' + enc(host) + u'+'
           + enc(cliente) + u'+' + enc(versao) + QStringLiteral("&proto=4");
}

int Status(const QStringList &resposta)
{
    // SendCommand answers an empty list on failure; the 0 given here matches no status its callers
    // test for.
    if (resposta.isEmpty())
        return 0;
    bool ok = false;
    const int s = resposta.first().left(3).toInt(&ok);
    return ok ? s : 0;
}

QString ItemDaResposta(const QString &linha, int indice, bool linhaInteira)
{
    // In "200 rock 10019002 Artist / Title" index 1 gives "rock". An index past the last word
    // gives an empty string, and two spaces in a row count as an empty word between them.
    QString resto = linha;
    for (int i = 0; i < indice; ++i) {
        const qsizetype p = resto.indexOf(u' ');
        resto = p < 0 ? QString() : resto.mid(p + 1);
    }
    if (linhaInteira)
        return resto;
    const qsizetype p = resto.indexOf(u' ');
    return p < 0 ? resto : resto.left(p);
}

QString TextoNumero(int numero, int tamanho)
{
    // 7 with size 3 becomes "007" and then "0 0 7"; 12345 with size 3 keeps its five digits. The
    // size is held at 0 or more because arg() reads a negative width as left alignment.
    const QString digitos = QStringLiteral("%1").arg(numero, std::max(tamanho, 0), 10, QLatin1Char('0'));
    QString out;
    for (const QChar c : digitos) {
        out += c;
        out += u' ';
    }
    return out.trimmed();
}

QString TextoEtiqueta(const QString &formato, int numero, int tamanho)
{
    const QString n = TextoNumero(numero, tamanho);
    const qsizetype p = formato.indexOf(QStringLiteral("%n%"));
    // No space is put in when the number is appended: "CD" with 7 and size 3 gives "CD0 0 7",
    // while "CD %n%" gives "CD 0 0 7".
    if (p < 0)
        return formato + n;
    QString out = formato;
    return out.replace(p, 3, n);
}

} // namespace CDDB

void TCDDBEntry::FillFromCDInfo(ICDDrive &drive)
{
    // Comes first so that a drive error leaves the entry as it was. Genre is not touched, and
    // Artists stays empty, so a reader must fall back on ArtistTitle.
    CDID = CDDB::DiscIdHex(drive);
    CDTitle = ArtistTitle = QStringLiteral("Unknown");
    Tracks.clear();
    Artists.clear();
    const int faixas = drive.TotalTrackCount();
    for (int i = 1; i <= faixas; ++i)
        Tracks << QStringLiteral("Track %1").arg(i);
}

namespace {
// The value of the reply's line "KEY=value"; a key repeated on several lines is continued.
QString cddbValor(const QStringList &resposta, const QString &chave, bool *achou = nullptr)
{
    // The equals sign is part of the match; without it "TTITLE1" would also collect the lines of
    // "TTITLE10".
    const QString prefixo = chave + u'=';
    QString valor;
    bool encontrado = false;
    for (const QString &linha : resposta) {
        if (linha.startsWith(prefixo)) {
            // Pieces are joined with nothing between them, as a long value may be split in the
            // middle of a word.
            valor += linha.mid(prefixo.size());
            encontrado = true;
        }
    }
    if (achou)
        *achou = encontrado;
    return valor;
}
} // namespace

void TCDDBEntry::PreencherDaLeitura(const QStringList &resposta)
{
    Genre = resposta.isEmpty() ? QString() : CDDB::ItemDaResposta(resposta.first(), 1);
    const QString dtitle = cddbValor(resposta, QStringLiteral("DTITLE"));
    // The first slash parts artist from title and later ones stay in the title. Without a slash
    // the same text serves as both. CDID is left for the caller to set.
    const qsizetype barra = dtitle.indexOf(u'/');
    if (barra < 0) {
        CDTitle = ArtistTitle = dtitle;
    } else {
        ArtistTitle = dtitle.left(barra).trimmed();
        CDTitle = dtitle.mid(barra + 1).trimmed();
    }
    Tracks.clear();
    Artists.clear();
    // Titles are numbered from 0, and the first one absent or empty ends the list. Both branches
    // append to Tracks and Artists, so the two lists keep the same length and index.
    for (int i = 0;; ++i) {
        const QString valor = cddbValor(resposta, QStringLiteral("TTITLE%1").arg(i));
        if (valor.isEmpty())
            break;
        const qsizetype b = valor.indexOf(u'/');
        if (b < 0) {
            Tracks << valor;
            Artists << ArtistTitle;
        } else {
            Artists << valor.left(b).trimmed();
            Tracks << valor.mid(b + 1).trimmed();
        }
    }
}

TCDDBConnect TCDDBConnect::DoPrograma()
{
    TCDDBConnect c;
    c.UserName = QStringLiteral("musical");
    c.ClientName = QStringLiteral("orbenta");
    TParamManager &p = GetParamManager();
    const QString chave = QStringLiteral("FREEDB_SERVIDOR");
    // The fallback repeats the default in Declaracoes, so change the two together.
    c.Server = p.HasParam(chave) ? p.GetParamValue(chave).toString() : QStringLiteral("http://gnudb.gnudb.org");
    return c;
}

QStringList TCDDBConnect::SendCommand(const QString &cmd)
{
    const QString corpo = CDDB::Corpo(cmd, UserName, HostName, ClientName, ClientVersion);
    if (OnSendData)
        OnSendData(corpo);
    // Leaves exactly one slash before the path, whether the setting ends with none or several.
    QString base = Server.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/~cddb/cddb.cgi"));
    // Other schemes, such as file, are turned away before a request is made.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};

    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    pedido.setTransferTimeout(TimeoutMs);
    QNetworkReply *resposta = rede.post(pedido, corpo.toUtf8());
    QByteArray dados;
    bool grandeDemais = false;
    // Declared after `dados` and used as the context of both connections: it is destroyed first,
    // which cuts the lambda off before the variables it refers to are gone.
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::readyRead, &laco, [&] {
        dados += resposta->readAll();
        // Checked as data arrives, so an oversized reply is stopped early; abort() also makes the
        // reply emit finished, which ends the loop below.
        if (dados.size() > MaxResposta) {
            grandeDemais = true;
            resposta->abort();
        }
    });
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply that had already finished would never wake the loop. User input is held back during
    // the wait, so no click can start a second request, while timers and network events still run.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (!grandeDemais)
        dados += resposta->readAll();
    const bool falhou = grandeDemais || resposta->error() != QNetworkReply::NoError;
    resposta->deleteLater();
    const QString texto = QString::fromUtf8(dados);
    // Called before the failure test, so the listener also sees what arrived of a failed reply.
    if (OnReceiveData)
        OnReceiveData(texto);
    if (falhou)
        return {};
    QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r?\n")));
    // A body ending in a line break splits into an empty last item, which is not a reply line.
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    bool ok = false;
    const int status = linhas.isEmpty() ? 0 : linhas.first().left(3).toInt(&ok);
    m_lastError = ok ? status : 0;
    return linhas;
}

TFreeDBResult TCDDBConnect::GetInfoForCurrentCD(ICDDrive &drive, TCDDBEntry &entry, const TEscolha &escolher)
{
    // Words of a reply go back into the next request: a category is letters, an id 8 hex digits.
    static const QRegularExpression categoria(QStringLiteral("^[A-Za-z]{1,32}$"));
    static const QRegularExpression discId(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    try {
        const QString id = CDDB::DiscIdHex(drive);
        QStringList resposta = SendCommand(CDDB::ComandoQuery(drive));
        const int status = CDDB::Status(resposta);
        QString cat;
        // An exact match is read under the disc's own id; a choice from the list replaces it with
        // that line's id.
        QString idLeitura = id;
        if (status == 200) {
            cat = CDDB::ItemDaResposta(resposta.first(), 1);
        } else if (status == 202) {
            return fdbNotFound;
        } else if (status == 210 || status == 211) {
            QStringList linhas;
            // Lines have the form "category id title" and a lone dot ends them. A single line is
            // taken without asking; with two or more, a missing `escolher` counts as no choice.
            for (int i = 1; i < resposta.size() && resposta[i] != QLatin1String("."); ++i)
                linhas << resposta[i];
            if (linhas.isEmpty())
                return fdbError;
            int escolhida = 0;
            if (linhas.size() >= 2) {
                QStringList titulos;
                for (const QString &l : linhas)
                    titulos << CDDB::ItemDaResposta(l, 2, true);
                escolhida = escolher ? escolher(titulos) : -1;
                if (escolhida < 0 || escolhida >= linhas.size())
                    return fdbFoundIncorret;
            }
            cat = CDDB::ItemDaResposta(linhas[escolhida], 0);
            idLeitura = CDDB::ItemDaResposta(linhas[escolhida], 1);
        } else {
            return fdbError;
        }
        if (!categoria.match(cat).hasMatch() || !discId.match(idLeitura).hasMatch())
            return fdbError;
        resposta = SendCommand(QStringLiteral("cddb+read+") + cat + u'+' + idLeitura);
        if (CDDB::Status(resposta) == 210 && !resposta.isEmpty()) {
            entry.PreencherDaLeitura(resposta);
            // The entry keeps the id of the disc in the drive, even when the chosen match was
            // stored under another. `entry` is written only once the read has succeeded.
            entry.CDID = id;
            return fdbFound;
        }
    } catch (const std::exception &) {
    }
    return fdbError;
}
