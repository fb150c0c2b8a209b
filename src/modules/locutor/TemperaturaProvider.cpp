/*
 * Converts Fahrenheit readings and keeps the program's list of temperature sources, searched by
 * exact ID.
 */
#include "TemperaturaProvider.h"

#include <cmath>

int TTemperaturaProvider::FahrenheitParaCelsius(int fahrenheit)
{
    // Dividing by 9.0 keeps the fraction: 72 gives 22.2, then 22, while integer division would
    // give 20.
    return int(std::trunc((fahrenheit - 32) / 9.0 * 5));
}

TTemperaturaManager &TTemperaturaManager::Instance()
{
    // Made once, on the main thread, by the start-up's registration.
    static TTemperaturaManager manager;
    return manager;
}

void TTemperaturaManager::RegistrarProvider(TClasseProvider classe, const QString &id, const QString &nome)
{
    for (TProviderRegistrado &p : m_providers)
        if (p.ID == id) {
            p.Classe = std::move(classe);
            p.Nome = nome;
            return;
        }
    m_providers.push_back({std::move(classe), id, nome});
}

const TProviderRegistrado *TTemperaturaManager::ProviderPorID(const QString &id) const
{
    // The pointer leads into the vector, so registering a new ID may invalidate it.
    for (const TProviderRegistrado &p : m_providers)
        if (p.ID == id)
            return &p;
    return nullptr;
}
