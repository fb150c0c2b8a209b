#pragma once

// The start-up of an adapter: its company settings (on the server, not enciphered) registered
// once, then one instance of its factory under its ID.
//
//   RegistrarAdaptador<TMeuFactory>({{"Meu_Caminho", QString()}, {"Meu_Exportar", false}});

#include "ui/main/IntegracaoFactory.h"

#include "core/ParamManager.h"

#include <initializer_list>
#include <memory>
#include <utility>

template <class TFactory> void RegistrarAdaptador(std::initializer_list<std::pair<const char *, QVariant>> parametros)
{
    TParamManager &m = GetParamManager();
    for (const auto &[nome, padrao] : parametros)
        if (!m.HasParam(QString::fromLatin1(nome)))
            m.RegisterParam(QString::fromLatin1(nome), padrao, ssCompany, psRemote);
    auto factory = std::make_unique<TFactory>();
    TIntegracaoManager &manager = GetIntegracaoManager();
    if (!manager.Localizar(factory->ID()))
        manager.RegisterFactory(std::move(factory));
}
