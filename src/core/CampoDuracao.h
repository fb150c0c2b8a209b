#pragma once

// Integer fields that hold a duration (a song's length, a material's time, a break's size) are
// marked once in their data module, so every screen shows and takes them the same way: edit
// forms and grids show a time code ("00:03:30", with frames above one unit per second) or, in
// the reduced form, minutes and seconds under one hour ("03:30"); what the user types is read
// as a duration, never as a bare number of seconds.
//
//   MarcarDuracao(ds.FieldByName("TEMPO"));                             // frames, "hh:mm:ss"
//   MarcarDuracao(ds.FieldByName("TEMPO"), TFormatoDuracao::fdReduzido); // "mm:ss" under 1 h

#include <QString>

#include <cstdint>
#include <optional>

class TField;

enum class TFormatoDuracao : std::uint8_t { fdTimeCode, fdReduzido };

// Shows, types and flags the field as a duration in frames of the company's frame clock.
void MarcarDuracao(TField &campo, TFormatoDuracao formato = TFormatoDuracao::fdTimeCode);
bool CampoDuracao(const TField &campo);

// The text of a duration in frames; empty for none.
QString DuracaoComoTexto(std::optional<std::int64_t> frames, TFormatoDuracao formato);

// A typed duration in frames. With separators it is read from the right as seconds, minutes and
// hours ("3:30", "1:02:03", "00:00:30.12" with frames); digits alone are read the same way in
// pairs from the right ("30" is 30 s, "330" is 3 min 30 s, "000200" is 2 min). Minutes and
// seconds after the first pair must be below 60. Raises EConvertError on anything else.
std::int64_t DuracaoDigitada(const QString &texto);
