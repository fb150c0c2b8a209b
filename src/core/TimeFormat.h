#pragma once

// Schedule durations and times of day are integer frame counts at the company's
// "UnidadesPorSegundo" units per second. TTimeFormat holds that rate (process-wide, safe to read
// from any thread) and converts frame counts to and from times, milliseconds and the texts the
// user sees, including drop-frame time code. All counts are 64-bit.
//
//   TTimeFormat::DefinirUnidadesPorSegundo(25);
//   TTimeFormat::StringToFrames(QStringLiteral("1:02:03.04"));   // 93079
//   TTimeFormat::HoraMinutoSegundoComPontos(-25);                 // "-00:00:01"

#include "base/DateTime.h"

#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class TTimeFormat
{
public:
    TTimeFormat() = delete;

    // Sets the rate (at least 1; anything else raises EValidationError) and with it the frames
    // per minute, hour and day and the digits of a frame number.
    static void DefinirUnidadesPorSegundo(int rate);
    static void SetDropFrame(bool dropFrame);

    static std::int64_t FramesPorSegundo();
    static std::int64_t FramesPorMinuto();
    static std::int64_t FramesPorHora();
    static std::int64_t FramesPorDia();
    // Decimal digits of the largest frame number: 0 at rate 1, 2 at 25, 1 at 10, 2 at 100.
    static int DigitosFrame();
    static bool DropFrame();

    // The time of day in frames (milliseconds ignored).
    static std::int64_t DateTimeToFrames(TDateTime t);
    static std::int64_t DateTimeToFrames(const QTime &t);
    static std::int64_t ExtractHora(std::int64_t f);
    static std::int64_t ExtractMinuto(std::int64_t f);
    static std::int64_t ExtractSegundo(std::int64_t f);
    static std::int64_t ExtractFrames(std::int64_t f);
    // The time of day of the count; a negative count or one of 24 hours or more raises
    // EConvertError.
    static TDateTime FramesToDateTime(std::int64_t f);
    static std::int64_t FramesToSeconds(std::int64_t f);
    // ms × rate / 1000, truncated towards zero, without overflow at any rate.
    static std::int64_t MilisecondsToFrames(std::int64_t ms);

    static QString FramesToStringMMSS(std::int64_t f);
    static QString FramesToStringMMSSF(std::int64_t f);
    static QString FramesToTimeCode(std::int64_t f);
    static QString HoraMinutoComPontos(std::int64_t f);
    static QString HoraMinutoSemPontos(std::int64_t f);
    static QString HoraMinutoSegundoComPontos(std::int64_t f);
    static QString HoraMinutoSegundoComPontosReduzido(std::int64_t f);
    static QString HoraMinutoSegundoFrameComPontosReduzido(std::int64_t f);
    static QString HoraMinutoSegundoFramesComPontos(std::int64_t f);
    // Text of a field holding frames: empty for null, "mm:ss.ff" below one hour, time code after.
    static QString IntegerToString(std::optional<std::int64_t> frames);

    // "[[h:]m:]s[.f]" to frames; a part that is not an integer raises EConvertError.
    static std::int64_t StringToFrames(const QString &texto);
    static std::int64_t TimeCodeToFrames(const QString &texto);

private:
    struct Taxa;
};
