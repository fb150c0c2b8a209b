#pragma once

// The start-up of an adapter: its company settings (on the server, not enciphered) registered
// once, then one instance of its factory under its ID.
//
//   RegistrarAdaptador<TMeuFactory>({{"Meu_Caminho", QString()}, {"Meu_Exportar", false}});
//   const QString caminho = ParametroAdaptador("Meu_Caminho").toString();

#include "ui/main/IntegracaoFactory.h"

#include "core/ParamManager.h"

#include <initializer_list>
#include <memory>
#include <utility>

// A company setting of an adapter; invalid when it is not registered.
inline QVariant ParametroAdaptador(const char *nome)
{
    const TParamManager &m = GetParamManager();
    const QString chave = QString::fromLatin1(nome);
    return m.HasParam(chave) ? m.GetParamValue(chave) : QVariant();
}

template <class TFactory>
void RegistrarAdaptador(std::initializer_list<std::pair<const char *, QVariant>> parametros)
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
