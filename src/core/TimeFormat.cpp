/*
 * Converts between frame counts and times or texts, resting on two process-wide settings, the rate
 * and the drop-frame switch. A conversion takes a Taxa, which reads the rate once and derives the
 * minute, the hour and the digit width from it, then splits the count by division and remainder.
 * The time code and "mm:ss" texts shift the count for drop-frame before splitting it, and
 * TimeCodeToFrames shifts back after parsing; the HoraMinuto texts show the count unshifted. A
 * count carries no record of its rate, so the rate must be set before counts are made or read.
 */
#include "TimeFormat.h"

#include "base/Exceptions.h"

#include <QStringList>

#include <atomic>

namespace {

std::atomic<std::int64_t> g_rate{1};
std::atomic<bool> g_dropFrame{false};

// |value|, defined for the smallest value too.
std::uint64_t absoluto(std::int64_t value)
{
    // Negating in unsigned arithmetic is well defined for the smallest 64-bit value, whose
    // positive twin does not fit the signed type.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// "%.Nd": at least `digits` digits, the sign in front of them.
QString numero(std::int64_t value, int digits = 2)
{
    // The padding applies to the magnitude alone, so -5 becomes "-05" and the sign takes none of
    // the width.
    const QString text =
        QStringLiteral("%1").arg(static_cast<qulonglong>(absoluto(value)), digits, 10, QLatin1Char('0'));
    return value < 0 ? u'-' + text : text;
}

std::int64_t inteiro(const QString &parte)
{
    bool ok = false;
    // An empty part fails here too, so "1::3" raises instead of counting the gap as 0.
    const std::int64_t value = parte.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    return value;
}

std::int64_t somaSegura(std::int64_t total, std::int64_t parte, std::int64_t peso, const QString &texto)
{
    std::int64_t produto = 0;
    // The builtins report overflow instead of wrapping, so a huge typed number raises and never
    // becomes a wrong count. The whole text goes into the message, not just the part.
    if (__builtin_mul_overflow(parte, peso, &produto) || __builtin_add_overflow(total, produto, &total))
        throw EConvertError(QStringLiteral("'%1' excede o limite de tempo").arg(texto));
    return total;
}

} // namespace

// One snapshot of the rate, so that a conversion never mixes two rates set by another thread.
struct TTimeFormat::Taxa
{
    // Relaxed order is enough because no other data is published together with the rate. The
    // drop-frame switch is not part of this snapshot; it is loaded where it is used.
    std::int64_t segundo = g_rate.load(std::memory_order_relaxed);
    std::int64_t minuto() const { return segundo * 60; }
    std::int64_t hora() const { return segundo * 3600; }

    // Trunc(log10(rate - 1)) + 1, counted on the integer.
    int digitos() const
    {
        if (segundo <= 1)
            return 0;
        int n = 0;
        // Starts from the largest frame number: at rate 30, 29 takes two passes, while at rate 10,
        // 9 takes one.
        for (std::int64_t v = segundo - 1; v > 0; v /= 10)
            ++n;
        return n;
    }
    QString sufixoFrames(std::int64_t f) const
    {
        // The sign is dropped because the text in front already carries it: at rate 25, -30 frames
        // give ".05". At rate 1 there are no frames to show and the suffix is empty.
        return segundo > 1 ? u'.' + numero(static_cast<std::int64_t>(absoluto(f % segundo)), digitos()) : QString();
    }
    // Drop-frame time code skips two frame numbers at each started minute but every tenth one.
    std::int64_t ajustarParaExibir(std::int64_t f) const
    {
        // At rate 30 a minute is 1800 frames: count 1800 becomes 1802, shown as one minute and
        // frame 02, and count 18000 gains 20 and loses 2, giving 18018.
        return g_dropFrame.load() ? f + 2 * (f / minuto()) - 2 * (f / (10 * minuto())) : f;
    }
    std::int64_t ajustarLido(std::int64_t f) const
    {
        // The same correction with the signs turned round: at rate 30, 1802 as read goes back to
        // 1800, and 18018 to 18000.
        return g_dropFrame.load() ? f + 2 * (f / (10 * minuto())) - 2 * (f / minuto()) : f;
    }
    // Hours, minutes and seconds of |f|.
    void partes(std::int64_t f, std::int64_t &h, std::int64_t &m, std::int64_t &s) const
    {
        // Works on the magnitude, so the parts are never negative and the caller has to add the
        // sign.
        const std::uint64_t a = absoluto(f);
        const auto fs = static_cast<std::uint64_t>(segundo);
        h = static_cast<std::int64_t>(a / (fs * 3600));
        m = static_cast<std::int64_t>(a % (fs * 3600) / (fs * 60));
        s = static_cast<std::int64_t>(a % (fs * 60) / fs);
    }
    QString hms(std::int64_t f) const
    {
        std::int64_t h = 0, m = 0, s = 0;
        partes(f, h, m, s);
        // The sign comes from the count, not from a part: at rate 25, -10 frames have all three
        // parts at 0 and still need the "-".
        return (f < 0 ? QStringLiteral("-") : QString()) + numero(h) + u':' + numero(m) + u':' + numero(s);
    }
    // Whole hours are cut off first, so at rate 25 a count of 91500 (01:01:00) shows "01:00".
    QString mmss(std::int64_t f) const { return numero(f % hora() / minuto()) + u':' + numero(f % minuto() / segundo); }
};

void TTimeFormat::DefinirUnidadesPorSegundo(int rate)
{
    if (rate < 1)
        throw EValidationError(QStringLiteral("Unidades por segundo inválidas: %1.").arg(rate));
    // Storing the rate is enough: minute, hour, day and digit count are worked out from it on each
    // request, so none of them can go stale.
    g_rate.store(rate);
}

void TTimeFormat::SetDropFrame(bool dropFrame)
{
    g_dropFrame.store(dropFrame);
}

std::int64_t TTimeFormat::FramesPorSegundo()
{
    return Taxa().segundo;
}
std::int64_t TTimeFormat::FramesPorMinuto()
{
    return Taxa().minuto();
}
std::int64_t TTimeFormat::FramesPorHora()
{
    return Taxa().hora();
}
std::int64_t TTimeFormat::FramesPorDia()
{
    return Taxa().segundo * 86400;
}
int TTimeFormat::DigitosFrame()
{
    return Taxa().digitos();
}
bool TTimeFormat::DropFrame()
{
    return g_dropFrame.load();
}

std::int64_t TTimeFormat::DateTimeToFrames(TDateTime t)
{
    return DateTimeToFrames(t.time());
}

std::int64_t TTimeFormat::DateTimeToFrames(const QTime &t)
{
    const Taxa taxa;
    return t.hour() * taxa.hora() + t.minute() * taxa.minuto() + t.second() * taxa.segundo;
}

std::int64_t TTimeFormat::ExtractHora(std::int64_t f)
{
    // Not wrapped at a day, so a long duration can give 24 or more. Division truncates towards
    // zero and the remainder keeps the sign, so a negative count gives zero or negative parts in
    // this group.
    return f / Taxa().hora();
}
std::int64_t TTimeFormat::ExtractMinuto(std::int64_t f)
{
    const Taxa t;
    return f % t.hora() / t.minuto();
}
std::int64_t TTimeFormat::ExtractSegundo(std::int64_t f)
{
    const Taxa t;
    return f % t.minuto() / t.segundo;
}
std::int64_t TTimeFormat::ExtractFrames(std::int64_t f)
{
    return f % Taxa().segundo;
}

TDateTime TTimeFormat::FramesToDateTime(std::int64_t f)
{
    const Taxa taxa;
    // Testing whole hours also keeps the milliseconds below within one day.
    if (f < 0 || f / taxa.hora() >= 24)
        throw EConvertError(QStringLiteral("Hora inválida: %1 frames").arg(f));
    // Dividing first drops the odd frames: at rate 25, 26 frames give 1000 ms.
    return TDateTime::fromDaysAndMs(0, f / taxa.segundo * 1000);
}

std::int64_t TTimeFormat::FramesToSeconds(std::int64_t f)
{
    return f / Taxa().segundo;
}

std::int64_t TTimeFormat::MilisecondsToFrames(std::int64_t ms)
{
    // Split at whole seconds so that ms × rate cannot overflow.
    const std::int64_t rate = Taxa().segundo;
    // At rate 25, 1500 ms give 25 for the whole second plus 500 * 25 / 1000 = 12, so 37 frames.
    return ms / 1000 * rate + ms % 1000 * rate / 1000;
}

QString TTimeFormat::FramesToStringMMSS(std::int64_t f)
{
    const Taxa taxa;
    return taxa.mmss(taxa.ajustarParaExibir(f));
}

QString TTimeFormat::FramesToStringMMSSF(std::int64_t f)
{
    const Taxa taxa;
    // Both halves of the text must use the same shifted count, or the frame number would not
    // belong to the second shown.
    const std::int64_t a = taxa.ajustarParaExibir(f);
    return taxa.mmss(a) + taxa.sufixoFrames(a);
}

QString TTimeFormat::FramesToTimeCode(std::int64_t f)
{
    const Taxa taxa;
    const std::int64_t a = taxa.ajustarParaExibir(f);
    return taxa.hms(a) + taxa.sufixoFrames(a);
}

QString TTimeFormat::HoraMinutoComPontos(std::int64_t f)
{
    // Takes its limits from FramesToDateTime: a negative count or one of a day or more raises
    // EConvertError instead of giving a text.
    return FramesToDateTime(f).time().toString(QStringLiteral("HH:mm"));
}

QString TTimeFormat::HoraMinutoSemPontos(std::int64_t f)
{
    return FramesToDateTime(f).time().toString(QStringLiteral("HHmm"));
}

QString TTimeFormat::HoraMinutoSegundoComPontos(std::int64_t f)
{
    // Unlike the two above, this accepts negative counts and goes past 24 hours.
    return Taxa().hms(f);
}

QString TTimeFormat::HoraMinutoSegundoComPontosReduzido(std::int64_t f)
{
    // The sign goes once in front, as in the full text, not on every part.
    std::int64_t h = 0, m = 0, s = 0;
    Taxa().partes(f, h, m, s);
    const QString sinal = f < 0 ? QStringLiteral("-") : QString();
    // The leading part is not padded: 65 seconds give "1:05" and 3665 seconds give "1:01:05".
    if (h == 0)
        return sinal + QString::number(m) + u':' + numero(s);
    return sinal + QString::number(h) + u':' + numero(m) + u':' + numero(s);
}

QString TTimeFormat::HoraMinutoSegundoFrameComPontosReduzido(std::int64_t f)
{
    return HoraMinutoSegundoComPontosReduzido(f) + Taxa().sufixoFrames(f);
}

QString TTimeFormat::HoraMinutoSegundoFramesComPontos(std::int64_t f)
{
    const Taxa taxa;
    return taxa.hms(f) + taxa.sufixoFrames(f);
}

QString TTimeFormat::IntegerToString(std::optional<std::int64_t> frames)
{
    if (!frames)
        return {};
    return *frames < FramesPorHora() ? FramesToStringMMSSF(*frames) : FramesToTimeCode(*frames);
}

std::int64_t TTimeFormat::StringToFrames(const QString &texto)
{
    const Taxa taxa;
    const QString limpo = texto.trimmed();
    const int ponto = limpo.indexOf(u'.');
    // What follows the dot is a frame number, not a decimal fraction: at rate 25, "1.5" is one
    // second and 5 frames, 30 in all.
    const std::int64_t frames = ponto < 0 ? 0 : inteiro(limpo.mid(ponto + 1));
    const QStringList partes = (ponto < 0 ? limpo : limpo.left(ponto)).split(u':');
    // Read from the right: seconds, minutes, hours; anything further left is ignored.
    const std::int64_t pesos[] = {taxa.segundo, taxa.minuto(), taxa.hora()};
    // At rate 25, "1:02:03.04" starts at 4, adds 3 * 25 for 79, then 2 * 1500 for 3079, then 1 *
    // 90000 for 93079.
    std::int64_t total = frames;
    for (int i = 0; i < 3 && i < partes.size(); ++i)
        total = somaSegura(total, inteiro(partes[partes.size() - 1 - i]), pesos[i], texto);
    return total;
}

std::int64_t TTimeFormat::TimeCodeToFrames(const QString &texto)
{
    // The text is first read as if no numbers were skipped, then corrected: at rate 30 with
    // drop-frame on, "1:00.02" reads as 1802 and returns 1800.
    return Taxa().ajustarLido(StringToFrames(texto));
}
