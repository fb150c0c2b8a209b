#include "PedidoMusicalMaisPedidas.h"

#include <QScopeGuard>

TDmPedidoMusicalMaisPedidas::TDmPedidoMusicalMaisPedidas(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPedidoMusicalMaisPedidas"));
    cdsMaisPedidas = &AddDataSet(QStringLiteral("cdsMaisPedidas"), QStringLiteral("dspMusicasMaisPedidas"));
    TQueryDataSet &ds = *cdsMaisPedidas;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 250).SetDisplayLabel(QStringLiteral("Intérprete"));
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("PEDIDOS"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Pedidos"));
    SetDataSet(cdsMaisPedidas);
}

void TDmPedidoMusicalMaisPedidas::Abrir(int quantidade)
{
    TQueryDataSet &ds = *cdsMaisPedidas;
    ds.DisableControls();
    const auto fim = qScopeGuard([&ds] { ds.EnableControls(); });
    ds.Close();
    ds.Open();
    // The server gives them in order; the list keeps the first ones.
    while (ds.RecordCount() > std::max(quantidade, 0)) {
        ds.Last();
        ds.Delete();
    }
    ds.MergeChangeLog();
    ds.First();
}
