/*
 * Gives one new duration to the breaks inside a time range, comparing times as plain numbers and
 * checking the input before the first edit.
 */
#include "ListaBreakRegras.h"

#include "core/TimeFormat.h"
#include "data/DataSet.h"
#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"

namespace {

// Drops the colon and leading zeros: "08:30" becomes 830, and text without digits becomes 0.
int listaBreakDigitos(const QString &texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
    return d.toInt();
}

} // namespace

int ListaBreakRegras::AlterarTempo(TDataSet &breaks, const QString &inicio, const QString &fim, const QString &tempo)
{
    if (tempo.trimmed().isEmpty())
        throw EValidationError(TextoSemTempo);
    const int de = listaBreakDigitos(inicio);
    const int ate = listaBreakDigitos(fim);
    if (de > ate)
        throw EValidationError(TextoFaixa);
    const std::int64_t frames = TTimeFormat::StringToFrames(tempo);
    int alterados = 0;
    TDataSetHelper::ForEach(breaks, [&] {
        const int hora = listaBreakDigitos(breaks.FieldByName(QStringLiteral("HORA")).AsString());
        if (hora < de || hora > ate)
            return;
        // HORA is not touched, so the data set's own check on posting sees no moved time and the
        // order by time holds during the walk.
        breaks.Edit();
        breaks.FieldByName(QStringLiteral("CONTRATO")).SetAsInteger(frames);
        breaks.Post();
        ++alterados;
    });
    return alterados;
}
