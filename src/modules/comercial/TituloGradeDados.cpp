/*
 * Moves one title's slots between a dataset and a plain vector, matching rows by slot ID. Both
 * directions first narrow the set to the title through the same filter, and that filter is still
 * on when they return. Writing goes in two passes: the first walks the stored rows, deleting or
 * updating them and noting the IDs found, and the second appends the slots whose ID was not met.
 */
#include "TituloGradeDados.h"

#include "data/QueryDataSet.h"

#include "base/DateTime.h"

#include <QHash>

namespace {

// Seconds are dropped, so a stored 08:30:45 reads as 510 and equals a window typed as 08:30.
int tgdMinutos(const TField &f)
{
    const QTime t = f.AsDateTime().toDateTime().time();
    return t.hour() * 60 + t.minute();
}

// Expects 0 to 1439: 1439 becomes 23:59. A negative value, the grid's missing time, would not make
// a valid QTime.
TDateTime tgdHora(int minutos)
{
    return TDateTime::fromTime(QTime(minutos / 60, minutos % 60));
}

// The rows of the title, whatever filter the caller left on the set.
template <class F> void tgdParaCadaLinha(TQueryDataSet &p, const QString &tituloID, F &&f)
{
    // Despite its name, this calls f just once; the callback does its own walk over the rows.
    p.SetFiltered(false);
    p.SetFilter(p.FieldByName(QStringLiteral("TITULO_ID")), fcEqual, TVariant(tituloID));
    p.SetFiltered(true);
    f();
}

} // namespace

std::vector<TSlotTitulo> LerSlotsDoTitulo(TQueryDataSet &p, const QString &tituloID)
{
    std::vector<TSlotTitulo> linhas;
    tgdParaCadaLinha(p, tituloID, [&] {
        for (p.First(); !p.Eof(); p.Next()) {
            TSlotTitulo s;
            s.ID = p.FieldByName(QStringLiteral("TITULO_PROGRAMACAO_ID")).AsString();
            s.Data = p.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
            s.ProgramaID = p.FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
            s.HoraInicio = tgdMinutos(p.FieldByName(QStringLiteral("HORA_INICIO")));
            s.HoraFim = tgdMinutos(p.FieldByName(QStringLiteral("HORA_FIM")));
            s.Quantidade = p.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger();
            linhas.push_back(s);
        }
    });
    return linhas;
}

void GravarSlotsDoTitulo(TQueryDataSet &p, const QString &tituloID, const std::vector<TSlotTitulo> &linhas)
{
    QHash<QString, const TSlotTitulo *> porId;
    for (const TSlotTitulo &s : linhas)
        porId.insert(s.ID, &s);
    QSet<QString> existentes;
    tgdParaCadaLinha(p, tituloID, [&] {
        p.First();
        while (!p.Eof()) {
            const QString id = p.FieldByName(QStringLiteral("TITULO_PROGRAMACAO_ID")).AsString();
            const TSlotTitulo *s = porId.value(id);
            if (!s) {
                // No Next() after the deletion: the loop relies on the cursor already standing on
                // the following row, and another step would skip it.
                p.Delete();
                continue;
            }
            existentes.insert(id);
            // Only the quantity is compared, because the grid's save never changes the day,
            // program or window of an existing slot; a different key gets a new ID. Unchanged rows
            // are not put in edit mode.
            if (p.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger() != s->Quantidade) {
                p.Edit();
                p.FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(s->Quantidade);
                p.Post();
            }
            p.Next();
        }
    });
    for (const TSlotTitulo &s : linhas) {
        if (existentes.contains(s.ID))
            continue;
        p.Append();
        p.FieldByName(QStringLiteral("TITULO_PROGRAMACAO_ID")).SetAsString(s.ID);
        p.FieldByName(QStringLiteral("TITULO_ID")).SetAsString(tituloID);
        p.FieldByName(QStringLiteral("PROGRAMA_ID")).SetAsString(s.ProgramaID);
        p.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(s.Data));
        p.FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(tgdHora(s.HoraInicio));
        p.FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(tgdHora(s.HoraFim));
        p.FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(s.Quantidade);
        p.Post();
    }
}
