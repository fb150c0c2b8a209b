#pragma once

// The features of the commercial module's registers, registered with the module manager so that
// the commercial main window lists them: programs, formats and announcers (the latter reached
// through lookups, not the menu). RegistrarModulosComercial is called once at start-up.
//
//   RegistrarModulosComercial();
//   GetModuleManager().GetModule<TProgramaModule>().Editar(programaId);

#include "ui/forms/EntityModule.h"

class TProgramaModule : public TEntityModule
{
    Q_OBJECT

public:
    TProgramaModule();
};

class TFormatoModule : public TEntityModule
{
    Q_OBJECT

public:
    TFormatoModule();
};

class TLocutorModule : public TEntityModule
{
    Q_OBJECT

public:
    TLocutorModule();
};

void RegistrarModulosComercial();

namespace ComercialModuloIDs {
inline const QString Programas = QStringLiteral("{8CF6D469-489A-41E3-B981-22CF6233079B}");
inline const QString Formatos = QStringLiteral("{818B29BD-3348-41D9-B71C-F047C26BE90D}");
inline const QString Locutores = QStringLiteral("{5BBBC16D-D685-4FF9-96FC-4AA487EECAA2}");
} // namespace ComercialModuloIDs
