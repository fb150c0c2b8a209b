#pragma once

// TTempo is a small mutable hour-minute-second value with a strict text parser, used by the
// playout integration. It reads "hh", "hhmm", "hh:mm", "hhmmss" and "hh:mm:ss" (hour 0-23,
// minutes and seconds 0-59); any other text raises EConvertError "String '...' inválida!".
//
//   TTempo t(QStringLiteral("08:30"));
//   t.IncSegundo(90);
//   t.AsStringHHMMSSComPontos();   // "08:31:30"

#include "base/DateTime.h"

#include <QString>

class TTempo
{
public:
    TTempo() = default;
    explicit TTempo(const QString &hora);
    explicit TTempo(TDateTime hora);

    int Hora() const { return m_hora; }
    int Minuto() const { return m_minuto; }
    int Segundo() const { return m_segundo; }
    bool Modificado() const { return m_modificado; }

    // Each setter marks the value modified when it changes a part; a negative part is a
    // programming error. Seconds of 60 or more are carried into the minutes (and no further).
    void SetHora(int hora);
    void SetMinuto(int minuto);
    void SetSegundo(int segundo);
    void SetModificado(bool modificado = true) { m_modificado = modificado; }

    void Assign(const TTempo &origem);
    void Clear();

    int ToSeconds() const { return m_hora * 3600 + m_minuto * 60 + m_segundo; }
    // Adds seconds, carrying into minutes and then into hours (hours are not bounded).
    void IncSegundo(int segundos);
    // Takes whole hours, minutes and seconds off part by part; a part with nothing to borrow
    // from stops at 0.
    void DecSegundo(int segundos);

    // The time of day; 23:59:59 once the value reaches a day.
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime valor);

    QString AsStringHHMMComPontos() const; // "hh:mm"
    QString AsStringHHMMSemPontos() const; // "hhmm"
    QString AsStringHHMMSSComPontos() const; // "hh:mm:ss"
    QString ToStringMMSSComPontos() const; // "mm:ss"

private:
    void Ler(const QString &texto);

    int m_hora = 0;
    int m_minuto = 0;
    int m_segundo = 0;
    bool m_modificado = false;
};
