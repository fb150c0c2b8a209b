#pragma once

// The current company's most requested songs (listener requests), most requests first: what the
// song picker shows first when a song is chosen for a listener.
//
//   TDmPedidoMusicalMaisPedidas dm;
//   dm.Abrir(500);          // cdsMaisPedidas: CODIGO, INTERPRETE, NOME, PEDIDOS

#include "core/CustomDM.h"

class TDmPedidoMusicalMaisPedidas : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPedidoMusicalMaisPedidas(QObject *owner = nullptr);
    TQueryDataSet *cdsMaisPedidas = nullptr;

    // Opens the list with at most `quantidade` songs (0: all of them).
    void Abrir(int quantidade);
};
