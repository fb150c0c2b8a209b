/*
 * Turns durations between frames and text, and attaches that conversion to integer fields.
 * MarcarDuracao installs the callbacks: reading and grid display go through DuracaoComoTexto,
 * typing goes through DuracaoDigitada. The latter splits the text into parts, checks them, and
 * passes a normalized time code to TTimeFormat for the arithmetic. The field's display attributes
 * carry the mark that CampoDuracao reads back.
 */
#include "CampoDuracao.h"

#include "DataSetAttributes.h"
#include "TimeFormat.h"

#include "base/Exceptions.h"
#include "data/Field.h"

#include <QStringList>

#include <algorithm>

namespace {

EConvertError duracaoInvalida(const QString &texto)
{
    return EConvertError(QStringLiteral("'%1' não é uma duração válida").arg(texto));
}

bool somenteDigitos(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString DuracaoComoTexto(std::optional<std::int64_t> frames, TFormatoDuracao formato)
{
    if (!frames)
        return {};
    return formato == TFormatoDuracao::fdReduzido ? TTimeFormat::IntegerToString(frames)
                                                  : TTimeFormat::FramesToTimeCode(*frames);
}

std::int64_t DuracaoDigitada(const QString &texto)
{
    const QString limpo = texto.trimmed();
    const int ponto = limpo.indexOf(u'.');
    const QString frames = ponto < 0 ? QString() : limpo.mid(ponto + 1);
    const QString corpo = ponto < 0 ? limpo : limpo.left(ponto);
    // The parts are kept leftmost first. "330" has no colon, so fim = 3 yields "30" and fim = 1
    // yields "3", giving 3:30; one or two digits stay a single part.
    QStringList partes;
    if (corpo.contains(u':')) {
        partes = corpo.split(u':');
    } else if (somenteDigitos(corpo) && corpo.size() > 2) {
        // Digits typed without separators, as into a "hh:mm:ss" mask: pairs from the right.
        for (int fim = int(corpo.size()); fim > 0; fim -= 2)
            partes.prepend(corpo.mid(std::max(0, fim - 2), fim - std::max(0, fim - 2)));
    } else {
        partes = {corpo};
    }
    // A point must be followed by digits, so "30." is refused.
    if (partes.size() > 3 || (ponto >= 0 && !somenteDigitos(frames)))
        throw duracaoInvalida(texto);
    for (int i = 0; i < partes.size(); ++i) {
        // This also rejects empty parts, as in "1::20" or a blank text.
        if (!somenteDigitos(partes[i]))
            throw duracaoInvalida(texto);
        // The leftmost part may run over ("90" seconds, "90:00" minutes); the others may not.
        if (i > 0 && partes[i].toInt() >= 60)
            throw duracaoInvalida(texto);
    }
    QString normalizado = partes.join(u':');
    if (ponto >= 0)
        normalizado += u'.' + frames;
    return TTimeFormat::TimeCodeToFrames(normalizado);
}

void MarcarDuracao(TField &campo, TFormatoDuracao formato)
{
    // Null becomes nullopt and thus an empty text, which keeps it distinct from a duration of
    // zero.
    campo.OnGetText = [formato](const TField &f) {
        return DuracaoComoTexto(f.IsNull() ? std::nullopt : std::optional<std::int64_t>(f.AsInteger()), formato);
    };
    // What the grids show for every row.
    campo.OnGetValueText = [formato](const TVariant &v) {
        return DuracaoComoTexto(v.isNullOrUnassigned() ? std::nullopt : std::optional<std::int64_t>(v.toInt()),
                                formato);
    };
    campo.OnSetText = [](TField &f, const QString &texto) {
        // Blank input means null and is handled first, because DuracaoDigitada would reject it.
        if (texto.trimmed().isEmpty()) {
            f.Clear();
            return;
        }
        try {
            f.SetAsInteger(DuracaoDigitada(texto));
        } catch (const EConvertError &) {
            // The conversion error becomes a validation error that names the field by its label.
            throw EValidationError(
                QStringLiteral("\"%1\" não é um valor válido para \"%2\".").arg(texto.trimmed(), f.DisplayLabel()));
        }
    };
    // The attributes are read, changed and written back so that the field's other display settings
    // survive.
    TFieldDisplay d = FieldDisplay(campo);
    d.duracao = true;
    SetFieldDisplay(campo, d);
}

bool CampoDuracao(const TField &campo)
{
    return FieldDisplay(campo).duracao;
}
