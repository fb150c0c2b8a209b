#pragma once

// The music module's registries and song screens as features of the module manager, so that
// the music main window lists them ("Cadastros", "Musical") and the lookup frames of the song,
// CD and profile forms search, create and edit through them. RegistrarCadastrosMusical is
// called once at start-up of the music module.
//
//   RegistrarCadastrosMusical();
//   GetModuleManager().GetModule<TEstiloModule>().Novo(nullptr);

#include "ui/forms/EntityModule.h"

class TEstiloModule : public TEntityModule
{
    Q_OBJECT

public:
    TEstiloModule();
};

class TOrigemModule : public TEntityModule
{
    Q_OBJECT

public:
    TOrigemModule();
};

class TGravadoraModule : public TEntityModule
{
    Q_OBJECT

public:
    TGravadoraModule();
};

class TCategCDsModule : public TEntityModule
{
    Q_OBJECT

public:
    TCategCDsModule();
};

class THorasExecModule : public TEntityModule
{
    Q_OBJECT

public:
    THorasExecModule();
};

class TGrupoMusicalModule : public TEntityModule
{
    Q_OBJECT

public:
    TGrupoMusicalModule();
};

class TPerfilMusicaModule : public TEntityModule
{
    Q_OBJECT

public:
    TPerfilMusicaModule();
};

class TMusicaConModule : public TEntityModule
{
    Q_OBJECT

public:
    TMusicaConModule();
};

class TGrupoInterpreteConModule : public TVisualModule
{
    Q_OBJECT

public:
    TGrupoInterpreteConModule();
};

void RegistrarCadastrosMusical();

namespace MusicalModuloIDs {
inline const QString Estilos = QStringLiteral("{5027FC12-D730-4D95-B5C2-9361B89CF06F}");
inline const QString Origens = QStringLiteral("{928513BC-3069-480A-A8CB-54D03AA72F68}");
inline const QString Gravadoras = QStringLiteral("{C7293817-53AE-4E0E-8328-D5661994D8FC}");
inline const QString CategoriasCD = QStringLiteral("{181D59E1-4A21-4126-9AED-C52CFA3FB19C}");
inline const QString HorasExecucao = QStringLiteral("{DA3FDEA0-3743-445D-A976-51669F106A13}");
inline const QString GruposMusicais = QStringLiteral("{47E50A79-7956-417A-A927-12BAB89D32F6}");
inline const QString PerfisMusicais = QStringLiteral("{4C428051-5ECB-4124-A189-900BC9622C7D}");
inline const QString GruposInterprete = QStringLiteral("{D0544BF1-2AF1-462A-9210-A514246B061A}");
inline const QString Musicas = QStringLiteral("{EE482E3A-D475-42F1-8481-57A5F1F0FD6D}");
} // namespace MusicalModuloIDs
