#pragma once

// The features of the commercial module's registers, registered with the module manager so that
// the commercial main window lists them: programs, formats and announcers (the latter reached
// through lookups, not the menu), and the cities, branches, client situations and kinds. RegistrarCadastrosComercial is called once at start-up.
//
//   RegistrarCadastrosComercial();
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

// The small registers behind the clients; cities and branches are reached through lookups.
class TCidadeComercialModule : public TEntityModule
{
    Q_OBJECT

public:
    TCidadeComercialModule();
};

class TRamoModule : public TEntityModule
{
    Q_OBJECT

public:
    TRamoModule();
};

class TSituacaoClienteModule : public TEntityModule
{
    Q_OBJECT

public:
    TSituacaoClienteModule();
};

class TTipoClienteModule : public TEntityModule
{
    Q_OBJECT

public:
    TTipoClienteModule();
};

void RegistrarCadastrosComercial();
// The registers a person's form picks from (cities, branches, client situations and kinds),
// for the modules that edit persons without the commercial registers (finance); once.
void RegistrarCadastrosDaPessoa();

namespace ComercialModuloIDs {
inline const QString Programas = QStringLiteral("{8CF6D469-489A-41E3-B981-22CF6233079B}");
inline const QString Formatos = QStringLiteral("{818B29BD-3348-41D9-B71C-F047C26BE90D}");
inline const QString Locutores = QStringLiteral("{5BBBC16D-D685-4FF9-96FC-4AA487EECAA2}");
inline const QString Cidades = QStringLiteral("{14DFA923-B1F7-480A-9951-DBC473C380D4}");
inline const QString Ramos = QStringLiteral("{960080EF-8830-4D62-A443-3B3EBC78EAA5}");
inline const QString SituacoesCliente = QStringLiteral("{484F2FAE-D7AB-450A-88FD-E675B6631354}");
inline const QString TiposCliente = QStringLiteral("{E6F3BFAB-51DC-4733-A68E-9ADE108DC9A0}");
} // namespace ComercialModuloIDs
