#pragma once

// The features of the administration module, registered with the module manager so that the
// main windows build their menus from them: users, groups, companies, the logged-in users and
// the general configuration. RegistrarModulosAdmin is called once at start-up.
//
//   RegistrarModulosAdmin();
//   GetModuleManager().GetModule<TUsuariosModule>().FormClass   // TFormUsuarioCon

#include "ui/forms/EntityModule.h"

class TUsuariosModule : public TVisualModule
{
    Q_OBJECT

public:
    TUsuariosModule();
};

class TGruposUsuarioModule : public TVisualModule
{
    Q_OBJECT

public:
    TGruposUsuarioModule();
};

// The companies register: the companies data module and the company edit form.
class TEmpresaModule : public TEntityModule
{
    Q_OBJECT

public:
    TEmpresaModule();
};

class TLogadosModule : public TVisualModule
{
    Q_OBJECT

public:
    TLogadosModule();
};

class TConfigGeralModule : public TVisualModule
{
    Q_OBJECT

public:
    TConfigGeralModule();
};

// The consult of the companies register, editing through TEmpresaModule's edit form.
void RegistrarModulosAdmin();

namespace AdminModuloIDs {
inline const QString Usuarios = QStringLiteral("{1168BE06-D21C-445B-A020-9D9A939D2F8E}");
inline const QString Grupos = QStringLiteral("{6F1A2C3B-8E4D-4B7A-9C21-3D5E7F9A1B20}");
inline const QString Empresas = QStringLiteral("{422BD486-03CD-4F7E-867B-F719201C6314}");
inline const QString Logados = QStringLiteral("{9B3E5D71-2C4A-4F86-A1D3-6E8F0B2C4D57}");
inline const QString ConfigGeral = QStringLiteral("{D7E07B67-5799-404E-8FD8-8F43CE7DA43D}");
} // namespace AdminModuloIDs
