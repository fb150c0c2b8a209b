#pragma once

// The music module's report and CD screens as features of the module manager: "ECAD" (the
// music-rights report, menu "Programação"), "CDs" (menu "&Cadastros") and the CD number
// labels (menu "F&erramentas", modal). RegistrarTelasMusical is called by
// RegistrarCadastrosMusical.

#include "core/ModuleManager.h"

class TECADConModule : public TVisualModule
{
    Q_OBJECT

public:
    TECADConModule();
};

class TCDConModule : public TVisualModule
{
    Q_OBJECT

public:
    TCDConModule();
};

class TEtiquetaCDModule : public TVisualModule
{
    Q_OBJECT

public:
    TEtiquetaCDModule();
};

void RegistrarTelasMusical();

namespace MusicalModuloIDs {
inline const QString ECAD = QStringLiteral("{8B7E3C21-5A44-4F1B-9E0D-2C6A7F13B9D5}");
inline const QString CDs = QStringLiteral("{4F0D1985-E38F-4774-89FC-EA488A3A2C42}");
inline const QString EtiquetaCD = QStringLiteral("{D0DF5A9B-32BF-4659-9C60-89B0D8FE2834}");
} // namespace MusicalModuloIDs
