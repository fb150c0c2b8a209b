/*
 * Rebuilds a data set's conditions and parameters from the screen's filters and then reopens it,
 * rolling both back if a filter throws. AplicarPesquisaTexto adds typed text on top of the
 * conditions already there.
 */
#include "PesquisaConsulta.h"

#include "data/QueryDataSet.h"

void ExecutarPesquisa(TQueryDataSet &dataSet, IEtapasPesquisa &etapas)
{
    etapas.AntesDePesquisar();
    // Copies, because the data set's own values are cleared before the filters run.
    const QString where = dataSet.Where();
    const TParams params = dataSet.Params();
    try {
        dataSet.ClearConditions();
        dataSet.ClearParams();
        etapas.AplicarFiltros();
    } catch (...) {
        // Drops whatever the filters added before they threw; the saved text then goes back as a
        // single condition.
        dataSet.ClearConditions();
        if (!where.isEmpty())
            dataSet.AddCondition(where);
        dataSet.Params() = params;
        throw;
    }
    // A search that cannot reach the server leaves the rows of the last one on the screen.
    dataSet.ReabrirOuManter([&etapas] { etapas.AbrirDataSet(); });
    etapas.AposAbrir();
    etapas.AposPesquisar();
}

void AplicarPesquisaTexto(TQueryDataSet &dataSet, const QString &texto, const QString &campo, QObject *controle,
                          int limiteTodos)
{
    const QString text = texto.trimmed();
    if (text.isEmpty())
        return;
    if (campo.isEmpty()) {
        // The trimmed length counts: with the default limit, 100 characters pass and 101 are
        // refused.
        if (text.size() > limiteTodos)
            throw EValidationError(QStringLiteral("O texto a ser pesquisado é muito longo."), controle);
        // AddConditionForAllFields starts over; the conditions of the other filters stay.
        const QString before = dataSet.Where();
        dataSet.AddConditionForAllFields(text);
        const QString all = dataSet.Where();
        dataSet.ClearConditions();
        if (!before.isEmpty())
            dataSet.AddCondition(before);
        if (!all.isEmpty())
            dataSet.AddCondition(all);
        return;
    }
    dataSet.AddCondition(campo, qcAuto, TVariant(text));
}
