/*
 * Holds an hour, a minute and a second with a modified flag, and converts them to and from text
 * and date-time values. Both parsing constructors end in Ler, which checks the whole text before
 * it stores a part through the setters. The setters raise the flag when a part changes, while
 * IncSegundo and DecSegundo work on the fields directly with their own carry and borrow.
 */
#include "Tempo.h"

#include "base/Exceptions.h"

#include <QTime>

#include <algorithm>

namespace {

QString doisDigitos(int valor)
{
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

bool parte(const QString &texto, int inicio, int maximo, int &valor)
{
    bool ok = false;
    valor = texto.mid(inicio, 2).toInt(&ok);
    return ok && valor >= 0 && valor <= maximo;
}

} // namespace

TTempo::TTempo(const QString &hora)
{
    Ler(hora.trimmed());
}

TTempo::TTempo(TDateTime hora)
{
    // Six digits without separators take the "hhmmss" branch of Ler; milliseconds are dropped
    // here.
    Ler(hora.time().toString(QStringLiteral("HHmmss")));
}

void TTempo::Ler(const QString &texto)
{
    // By length: "hh", "hhmm", "hh:mm", "hhmmss", "hh:mm:ss"; the character between parts is free.
    const int n = static_cast<int>(texto.size());
    // -1 marks a part the text did not give; its setter is then skipped and the field keeps its 0.
    int hora = 0, minuto = -1, segundo = -1;
    bool valido = parte(texto, 0, 23, hora);
    // The minutes are the last two characters: from index 2 in "0830", from index 3 in "08:30".
    if (valido && (n == 4 || n == 5))
        valido = parte(texto, n - 2, 59, minuto);
    else if (valido && n == 6)
        valido = parte(texto, 2, 59, minuto) && parte(texto, 4, 59, segundo);
    else if (valido && n == 8)
        valido = parte(texto, 3, 59, minuto) && parte(texto, 6, 59, segundo);
    else if (n > 2)
        valido = false;
    if (!valido) {
        QString citado = texto;
        citado.replace(u'\'', QStringLiteral("''"));
        throw EConvertError(QStringLiteral("String '%1' inválida!").arg(citado));
    }
    // Reached only when every part has passed, so a rejected text stores nothing. A text of zeros
    // leaves the flag down, because the fields already hold 0.
    SetHora(hora);
    if (minuto >= 0)
        SetMinuto(minuto);
    if (segundo >= 0)
        SetSegundo(segundo);
}

void TTempo::SetHora(int hora)
{
    ORBENTA_ASSERT(hora >= 0);
    if (hora != m_hora) {
        m_hora = hora;
        m_modificado = true;
    }
}

void TTempo::SetMinuto(int minuto)
{
    ORBENTA_ASSERT(minuto >= 0);
    if (minuto != m_minuto) {
        m_minuto = minuto;
        m_modificado = true;
    }
}

void TTempo::SetSegundo(int segundo)
{
    ORBENTA_ASSERT(segundo >= 0);
    if (segundo != m_segundo) {
        m_segundo = segundo;
        m_modificado = true;
    }
    // With 5 minutes held, 130 seconds end as 7 minutes and 10 seconds, one minute per pass.
    while (m_segundo >= 60) {
        SetMinuto(m_minuto + 1);
        m_segundo -= 60;
    }
}

void TTempo::Assign(const TTempo &origem)
{
    // Going through the setters raises the flag only if a part differs; the source's own flag is
    // not taken over.
    SetHora(origem.m_hora);
    SetMinuto(origem.m_minuto);
    SetSegundo(origem.m_segundo);
}

void TTempo::Clear()
{
    m_hora = m_minuto = m_segundo = 0;
    m_modificado = false;
}

void TTempo::IncSegundo(int segundos)
{
    ORBENTA_ASSERT_MSG(segundos >= 0, QStringLiteral("IncSegundo de %1 segundos: use DecSegundo").arg(segundos));
    // Seconds must carry before minutes: 00:59:50 plus 90 gives 140 seconds, so 20 stay and 2
    // carry; 61 minutes then leave 1 and carry an hour, giving 01:01:20.
    m_segundo += segundos;
    m_minuto += m_segundo / 60;
    m_segundo %= 60;
    m_hora += m_minuto / 60;
    m_minuto %= 60;
    ORBENTA_ASSERT(m_segundo < 60 && m_minuto < 60);
}

void TTempo::DecSegundo(int segundos)
{
    ORBENTA_ASSERT(segundos >= 0);
    const int horas = segundos / 3600;
    const int minutos = segundos % 3600 / 60;
    const int segs = segundos % 60;

    m_hora = std::max(0, m_hora - horas);
    m_minuto -= minutos;
    // Taking 15 minutes from 01:10:05 leaves -5 minutes, so an hour is borrowed and the result is
    // 00:55:05.
    if (m_minuto < 0) {
        if (m_hora > 0) {
            --m_hora;
            m_minuto += 60;
        } else {
            m_minuto = 0;
        }
    }
    m_segundo -= segs;
    if (m_segundo < 0) {
        if (m_minuto > 0) {
            --m_minuto;
            m_segundo += 60;
        } else {
            m_segundo = 0;
        }
    }
}

TDateTime TTempo::AsDateTime() const
{
    const int total = ToSeconds();
    // SetMinuto has no upper bound, so 23 hours with 60 minutes reaches a day through the total
    // alone.
    if (m_hora >= 24 || total >= 86400)
        return TDateTime::fromTime(QTime(23, 59, 59));
    return TDateTime::fromDaysAndMs(0, static_cast<std::int64_t>(total) * 1000);
}

void TTempo::SetAsDateTime(TDateTime valor)
{
    const QTime t = valor.time();
    SetHora(t.hour());
    SetMinuto(t.minute());
    SetSegundo(t.second());
}

QString TTempo::AsStringHHMMComPontos() const
{
    return doisDigitos(m_hora) + u':' + doisDigitos(m_minuto);
}

QString TTempo::AsStringHHMMSemPontos() const
{
    return doisDigitos(m_hora) + doisDigitos(m_minuto);
}

QString TTempo::AsStringHHMMSSComPontos() const
{
    return doisDigitos(m_hora) + u':' + doisDigitos(m_minuto) + u':' + doisDigitos(m_segundo);
}

QString TTempo::ToStringMMSSComPontos() const
{
    return doisDigitos(m_minuto) + u':' + doisDigitos(m_segundo);
}
