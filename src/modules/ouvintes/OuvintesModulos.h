#pragma once

// The listener desk's feature modules, registered at start-up with the module registry (and
// the data modules with the lookup registry) and listed by the listener module's window
// ("&Cadastros"): listeners, cities, zones, praças, neighbourhoods and banned phones.
//
//   RegistrarCadastrosOuvintes();

#include "ui/forms/EntityModule.h"

namespace OuvintesModuloIDs {
inline const QString Ouvintes = QStringLiteral("{98480116-F8AA-4C5D-A94D-72F0614C747B}");
inline const QString Cidades = QStringLiteral("{A2E4E368-00EA-43B8-BD84-5B0727200ECF}");
inline const QString Zonas = QStringLiteral("{C5F6E651-9E2C-40B1-8C9E-236C005B57E5}");
inline const QString Pracas = QStringLiteral("{C6DAFA4D-0B26-4238-9EFA-45E9D026D18F}");
inline const QString Bairros = QStringLiteral("{6658F531-2006-4BD0-8D2A-64C12E9F5200}");
inline const QString Banidos = QStringLiteral("{29E885B7-D4E5-4129-AA27-8B3F75240A25}");
} // namespace OuvintesModuloIDs

class TOuvinteConModule : public TEntityModule
{
    Q_OBJECT
public:
    TOuvinteConModule();
};

class TCidadeModule : public TEntityModule
{
    Q_OBJECT
public:
    TCidadeModule();
};

class TZonaModule : public TEntityModule
{
    Q_OBJECT
public:
    TZonaModule();
};

class TPracaModule : public TEntityModule
{
    Q_OBJECT
public:
    TPracaModule();
};

class TBairroConModule : public TEntityModule
{
    Q_OBJECT
public:
    TBairroConModule();
};

class TBanidoModule : public TEntityModule
{
    Q_OBJECT
public:
    TBanidoModule();
};

void RegistrarCadastrosOuvintes();
