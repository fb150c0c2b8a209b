/*
 * Tests a time of day against weekly program slots by comparing milliseconds since midnight. A
 * slot test first checks the date's weekday and then the two ends. Both the membership check and
 * the search for the program on air are built on that test, and nothing is kept between calls.
 */
#include "ProgramaRegras.h"

namespace TProgramaRegras {

static int programaRegrasMs(const QTime &t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

bool DiaDaSemana(const QString &diasSemana, const QDate &dia)
{
    if (!dia.isValid())
        return false;
    // Qt numbers Monday 1 to Sunday 7, so the remainder moves only Sunday, to 0. With "0111110" a
    // Wednesday reads index 3, a '1'; a string too short for the day gives false.
    const int indice = dia.dayOfWeek() % 7; // Sunday 0
    return indice < diasSemana.size() && diasSemana.at(indice) == u'1';
}

bool HorarioNoSlot(const THorarioPrograma &slot, const QTime &horario, const QDate &data)
{
    const int ms = programaRegrasMs(horario);
    return DiaDaSemana(slot.DiasSemana, data) && programaRegrasMs(slot.HoraInicio) <= ms
           && ms <= programaRegrasMs(slot.HoraFim);
}

bool HorarioDentroDoPrograma(const std::vector<THorarioPrograma> &horarios, const QString &programaId,
                             const QTime &horario, const QDate &data)
{
    bool temSlots = false;
    for (const THorarioPrograma &slot : horarios) {
        if (programaId.isEmpty() || slot.ProgramaID != programaId)
            continue;
        // Set even when this slot misses the time: a program that has slots is judged by them
        // alone.
        temSlots = true;
        if (HorarioNoSlot(slot, horario, data))
            return true;
    }
    if (temSlots)
        return false;
    // A time outside every program is inside the program that does not exist.
    for (const THorarioPrograma &slot : horarios)
        if (HorarioNoSlot(slot, horario, data))
            return false;
    return true;
}

QString ObterPrograma(const std::vector<TProgramaInfo> &programas, const QTime &horario, const QDate &data)
{
    QString resultado;
    // Minutes in a day: 00:00 to 23:59 lasts 1439, so any matching slot can replace it. At 08:30,
    // 08:00-12:00 (240) then loses to 08:00-09:00 (60).
    qint64 menorDuracao = 1440;
    for (const TProgramaInfo &p : programas) {
        if (p.Modulo != u"C" || p.Ativo != u"1" || !HorarioNoSlot(p.Horario, horario, data))
            continue;
        const qint64 duracao = (programaRegrasMs(p.Horario.HoraFim) - programaRegrasMs(p.Horario.HoraInicio)) / 60000;
        if (duracao <= menorDuracao) {
            menorDuracao = duracao;
            resultado = p.Horario.ProgramaID;
        }
    }
    return resultado;
}

} // namespace TProgramaRegras
