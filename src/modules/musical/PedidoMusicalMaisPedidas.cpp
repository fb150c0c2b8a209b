/*
 * Prepares a data set for the song ranking in the constructor and fills it in Abrir, which can be
 * called again with another quantity. The parameters are created once, and Abrir finds them by
 * name, so the names must match in both places.
 */
#include "PedidoMusicalMaisPedidas.h"

#include "core/ParamManager.h"

#include <QScopeGuard>

#include <algorithm>

TDmPedidoMusicalMaisPedidas::TDmPedidoMusicalMaisPedidas(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPedidoMusicalMaisPedidas"));
    cdsMaisPedidas = &AddDataSet(QStringLiteral("cdsMaisPedidas"), QStringLiteral("dspPedidoMusicalMaisPedidas"));
    TQueryDataSet &ds = *cdsMaisPedidas;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 250).SetDisplayLabel(QStringLiteral("Intérprete"));
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("PEDIDOS"), TFieldType::ftInteger)
        .SetDisplayLabel(QStringLiteral("Pedidos"))
        .SetVisible(false);
    ds.Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA_ID"));
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PQUANTIDADE_PEDIDOS"));
    SetDataSet(cdsMaisPedidas);
}

// A negative quantity is raised to 0, which stands for all the songs: Abrir(-5) asks for the same
// list as Abrir(0).
void TDmPedidoMusicalMaisPedidas::Abrir(int quantidade)
{
    TQueryDataSet &ds = *cdsMaisPedidas;
    ds.DisableControls();
    // Gives the controls back when the method leaves, also when Open throws.
    const auto fim = qScopeGuard([&ds] { ds.EnableControls(); });
    ds.Close();
    ds.Params().ParamByName(QStringLiteral("PEMPRESA_ID")).SetValue(TVariant(GetParamManager().CompanyID()));
    // The server gives them in order and keeps the first ones.
    ds.Params().ParamByName(QStringLiteral("PQUANTIDADE_PEDIDOS")).SetValue(TVariant(std::max(quantidade, 0)));
    ds.Open();
    ds.First();
}
