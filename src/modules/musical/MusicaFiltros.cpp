/*
 * Turns the consult's filter values into conditions on the song data set, and writes one set of
 * values into many songs. The filters leave the data set for the caller to open; the group goes
 * through the parameter PGRUPO, set to null when no group is chosen so that an earlier one does
 * not linger. The multiple edit keeps the song changes pending during its loop and saves them
 * together at the end, while group links are saved song by song.
 */
#include "MusicaFiltros.h"

#include "MusicaDM.h"

#include <QScopeGuard>

#include <functional>

namespace {

void filtroSimNao(TFiltrosMusica::TSimNao valor, const std::function<void(bool)> &condicao)
{
    if (valor != TFiltrosMusica::Todos)
        condicao(valor == TFiltrosMusica::Sim);
}

} // namespace

void AplicarFiltrosMusica(TMusicaDM &dm, const TFiltrosMusica &f)
{
    TQueryDataSet &ds = *dm.cdsMusica;
    const auto igual = [&ds](const char *campo, const QString &valor) {
        if (!valor.isEmpty())
            ds.AddCondition(QString::fromLatin1(campo), qcEqual, TVariant(valor), false);
    };
    // Unset adds no condition, while a value of false adds one for "0".
    if (f.cadastradasOuvintes)
        ds.AddCondition(QStringLiteral("CADASTRO_OUVINTES"), qcEqual, TVariant(*f.cadastradasOuvintes ? "1" : "0"),
                        false);
    if (!f.anoInicio.isEmpty())
        ds.AddCondition(QStringLiteral("ANO"), qcMajorOrEqual, TVariant(f.anoInicio), false);
    if (!f.anoFim.isEmpty())
        ds.AddCondition(QStringLiteral("ANO"), qcLessOrEqual, TVariant(f.anoFim), false);
    // Zero means no limit, and either end works alone: 3 and 0 give RITMO >= 3 with no upper
    // bound.
    if (f.ritmoInicio > 0)
        ds.AddCondition(QStringLiteral("RITMO"), qcMajorOrEqual, TVariant(f.ritmoInicio), false);
    if (f.ritmoFim > 0)
        ds.AddCondition(QStringLiteral("RITMO"), qcLessOrEqual, TVariant(f.ritmoFim), false);
    igual("GRAVADORA", f.gravadora);
    // The songs of a group: the server's named filter.
    ds.Params()
        .ParamByName(QStringLiteral("PGRUPO"))
        .SetValue(f.grupo.isEmpty() ? TVariant::null() : TVariant(f.grupo));
    igual("ESTILO", f.estilo);
    igual("ORIGEM", f.origem);
    filtroSimNao(f.programaveis, [&ds](bool sim) {
        ds.AddCondition(QStringLiteral("DISPONIVEL"), sim ? qcEqual : qcNotEqual, TVariant("1"), false);
    });
    // The two cases are exact opposites: "Sim" needs both tests to hold, "Não" accepts either. The
    // group keeps that OR apart from the other filters.
    filtroSimNao(f.gravadas, [&ds](bool sim) {
        ds.StartGroupConditions();
        if (sim) {
            ds.AddCondition(QStringLiteral("ARQUIVO"), qcIsNotNull);
            ds.AddCondition(QStringLiteral("ARQUIVO"), qcNotEqual, TVariant(QString(QLatin1String(""))), false);
        } else {
            ds.DefaultOperator = qoOR;
            ds.AddCondition(QStringLiteral("ARQUIVO"), qcIsNull);
            ds.AddCondition(QStringLiteral("ARQUIVO"), qcEqual, TVariant(QString(QLatin1String(""))), false);
            // Back to AND before the active or deleted conditions are added below.
            ds.DefaultOperator = qoAND;
        }
        ds.EndGroupConditions();
    });
    if (f.excluidas)
        dm.AdicionarCondicoesMusicasExcluidas();
    else
        dm.AdicionarCondicoesMusicasAtivas();
}

int EditarMusicas(TMusicaDM &dm, const QStringList &codigos, const TMusicaParam &param)
{
    TQueryDataSet &ds = *dm.cdsMusica;
    const bool validava = dm.FAtualizarAutomacao;
    dm.FAtualizarAutomacao = false;
    // Restores the caller's setting on the way out, an exception included.
    const auto restaurar = qScopeGuard([&dm, validava] { dm.FAtualizarAutomacao = validava; });
    // The loop moves the current record, so the starting song is remembered and located again at
    // the end.
    const QString atual = ds.FieldByName(QStringLiteral("CODIGO")).AsString();
    int erros = 0;
    for (const QString &codigo : codigos) {
        // A key that is not among the loaded songs is skipped and not counted as an error.
        if (!ds.Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
            continue;
        ds.Edit();
        param.AdicionarParametros(&dm);
        ds.Post();
        if (!param.AlteraGrupos())
            continue;
        dm.AbrirGrupos();
        if (param.RemoverGruposMusicais)
            while (dm.cdsGruposMusica->RecordCount() > 0) {
                dm.cdsGruposMusica->First();
                dm.cdsGruposMusica->Delete();
            }
        dm.AdicionarGruposMusicas(param.GruposMusicais);
        // The links of each song are saved before the next song's are read.
        if (dm.cdsGruposMusica->ApplyUpdates(0) > 0) {
            dm.cdsGruposMusica->CancelUpdates();
            ++erros;
        }
    }
    const int recusadas = ds.ApplyUpdates(0);
    if (recusadas > 0)
        ds.CancelUpdates();
    erros += recusadas;
    if (!atual.isEmpty())
        ds.Locate(QStringLiteral("CODIGO"), TVariant(atual));
    return erros;
}
