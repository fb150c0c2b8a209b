#pragma once

// The newsroom's features, listed by its window ("&Cadastros" and the tool bar): the texts
// consult "Textos" and the events register "Eventos". The texts consult is also the screen the
// window opens on its first show and after each company switch (TelaTextos).
//
//   RegistrarCadastrosJornalismo();

#include "ui/forms/EntityModule.h"

namespace JornalismoModuloIDs {
inline const QString Textos = QStringLiteral("{4C1B7E2A-9D53-4F08-A6E1-3B72C58D0F16}");
inline const QString Eventos = QStringLiteral("{8E5F2A93-1C64-4B7D-9F30-D6A1B84E2C57}");
} // namespace JornalismoModuloIDs

namespace JornalismoTelas {
inline const QString TelaTextos = QStringLiteral("TFormJornalismoCon");
} // namespace JornalismoTelas

class TJornalismoConModule : public TEntityModule
{
    Q_OBJECT
public:
    TJornalismoConModule();
};

class TEventoConModule : public TEntityModule
{
    Q_OBJECT
public:
    TEventoConModule();
};

void RegistrarCadastrosJornalismo();
