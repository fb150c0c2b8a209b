#pragma once

// The sources of the studio temperature. A provider reads the temperature once, in whole degrees
// Celsius, from the address it was made with; -99 stands for no value, whatever went wrong. Each
// source registers itself in TTemperaturaManager under a fixed ID, which the company's setting
// "TemperaturaProvider" names exactly (letter case and braces included).
//
//   const TProviderRegistrado *p = TTemperaturaManager::Instance().ProviderPorID(id);
//   if (p) temperatura = p->Classe.Criar(url)->Temperatura();

#include <QString>

#include <functional>
#include <memory>
#include <vector>

inline constexpr int TemperaturaNenhuma = -99;

class TTemperaturaProvider
{
public:
    explicit TTemperaturaProvider(QString url) : FURL(std::move(url)) {}
    virtual ~TTemperaturaProvider() = default;

    // The current temperature in degrees Celsius, or -99; never raises.
    virtual int Temperatura() = 0;

    // Fahrenheit to Celsius, truncated toward zero: 72 gives 22, 0 gives -17.
    static int FahrenheitParaCelsius(int fahrenheit);

protected:
    QString FURL;
};

// What the registry keeps of a provider's class: how to make one, and whether it offers a city
// search, with the search itself, which the settings dialog's "Consultar Cidade" runs: it
// answers the address found for the city (empty: nothing found or the user gave up).
struct TClasseProvider
{
    std::function<std::unique_ptr<TTemperaturaProvider>(const QString &url)> Criar;
    bool PesquisarCidade = false;
    std::function<QString()> OnPesquisaCidade;
};

struct TProviderRegistrado
{
    TClasseProvider Classe;
    QString ID;
    QString Nome;
};

class TTemperaturaManager
{
public:
    // The program's registry, made on first use.
    static TTemperaturaManager &Instance();

    // Appends an entry (a second registration of an ID replaces the class of the first, so a
    // later start-up in the same process keeps one entry per source).
    void RegistrarProvider(TClasseProvider classe, const QString &id, const QString &nome);
    // The first entry whose ID equals `id` exactly, or null.
    const TProviderRegistrado *ProviderPorID(const QString &id) const;
    // In registration order.
    const std::vector<TProviderRegistrado> &Providers() const { return m_providers; }

private:
    TTemperaturaManager() = default;
    std::vector<TProviderRegistrado> m_providers;
};
