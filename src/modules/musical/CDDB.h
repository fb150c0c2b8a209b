#pragma once

// Audio CDs: disc positions (TOC, 75 frames a second), the drive behind ICDDrive, the CDDB
// disc id, and the CD database client (the CDDB protocol over HTTP, "cmd=...&hello=...&proto=4"
// posted to <server>/~cddb/cddb.cgi). The server's address is the setting "FREEDB_SERVIDOR";
// replies are cut at TCDDBConnect::MaxResposta bytes.
//
//   TCDDBEntry cd;
//   TCDDBConnect cddb;
//   if (cddb.GetInfoForCurrentCD(drive, cd, escolher) == fdbFound) ... cd.Tracks ...

#include "core/SettingDeclaration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct TOC
{
    std::uint32_t min = 0;
    std::uint32_t sec = 0;
    std::uint32_t frames = 0;

    std::uint32_t ToFrames() const { return min * 4500 + sec * 75 + frames; }
    static TOC FromFrames(std::uint32_t f) { return TOC{f / 4500, (f / 75) % 60, f % 75}; }
};
// "m:ss"; the frames are not shown.
QString TOCToString(const TOC &t);

// The CD drive as the CD screens use it: readiness, tracks and their positions.
class ICDDrive
{
public:
    virtual ~ICDDrive() = default;
    // Never raises; false without a readable disc.
    virtual bool Ready() = 0;
    // The operations below raise EError with the drive's message when the disc cannot be read.
    virtual int TotalTrackCount() = 0;
    virtual TOC TrackPosition(int track) = 0; // 1-based
    virtual TOC TrackLength(int track) = 0;
    virtual void Eject() = 0;
};

namespace CDDB {
// "FREEDB_SERVIDOR": the CD database's base address (company setting).
const QList<TSettingDeclaration> &Declaracoes();
// The disc length in seconds: lead-out (last track's position + its length + 1 frame) minus
// track 1's position, both in whole seconds.
int TotalCDLength(ICDDrive &drive);
std::uint32_t DiscId(ICDDrive &drive);
QString DiscIdHex(ICDDrive &drive); // "%08x"
// "cddb+query+<id>+<tracks>+<offset>...+<seconds>".
QString ComandoQuery(ICDDrive &drive);
// The request body of one command.
QString Corpo(const QString &cmd, const QString &usuario, const QString &host, const QString &cliente,
              const QString &versao);
// The reply's status: its first three characters as a number, 0 when they are not.
int Status(const QStringList &resposta);
// Skips `indice` words (each time cutting up to and including the first space); the rest of
// the line when `linhaInteira`, else the next word.
QString ItemDaResposta(const QString &linha, int indice, bool linhaInteira = false);

// A CD label's number: at least `tamanho` digits, zero-padded, one space after each digit,
// trimmed; the format's first "%n%" replaced by it, else it is appended.
QString TextoNumero(int numero, int tamanho);
QString TextoEtiqueta(const QString &formato, int numero, int tamanho);
} // namespace CDDB

class TCDDBEntry
{
public:
    QString CDID;
    QString CDTitle;
    QString ArtistTitle;
    QString Genre;
    QStringList Tracks;
    QStringList Artists;

    void FillFromCDInfo(ICDDrive &drive);
    // Fills the entry from the reply of a "read": the category of line 0, DTITLE, TTITLEn.
    void PreencherDaLeitura(const QStringList &resposta);
};

enum TFreeDBResult { fdbFound, fdbFoundIncorret, fdbNotFound, fdbError };

class TCDDBConnect
{
public:
    static constexpr qint64 MaxResposta = 256 * 1024;
    static constexpr int TimeoutMs = 15000;

    QString UserName = QStringLiteral("Unknown");
    QString HostName = QStringLiteral("Unknown");
    QString ClientName = QStringLiteral("Unknown");
    QString ClientVersion = QStringLiteral("1.0");
    QString Server; // base address, e.g. "http://gnudb.gnudb.org"

    // The CD database client of the look-up dialog, its server from the settings.
    static TCDDBConnect DoPrograma();

    std::function<void(const QString &)> OnSendData;
    std::function<void(const QString &)> OnReceiveData;

    // One request; the reply lines (empty on failure, LastError left as it was).
    QStringList SendCommand(const QString &cmd);
    int LastError() const { return m_lastError; }

    // Several discs matched: the titles to choose from; answers the chosen index, -1 for none.
    using TEscolha = std::function<int(const QStringList &titulos)>;
    TFreeDBResult GetInfoForCurrentCD(ICDDrive &drive, TCDDBEntry &entry, const TEscolha &escolher);

private:
    int m_lastError = 0;
};
