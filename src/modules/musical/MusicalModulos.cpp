/*
 * Describes nine music screens as modules and registers them with the module manager. Each
 * constructor fills in an ID, menu texts and the static meta-objects of the form or data classes,
 * so it names those classes rather than creating them. RegistrarCadastrosMusical first drops the
 * shared song pickers, then declares parameters, sets up the importers and calls the other
 * registration functions. It adds the nine modules last, and only while the songs module is absent
 * from the manager.
 */
#include "MusicalModulos.h"
#include "ProgMusJanela.h"

#include "BuscaMusicaForm.h"
#include "CDDB.h"
#include "CadastrosMusicaForms.h"
#include "MusicaisConsultas.h"
#include "DmCadastrosMusica.h"
#include "MusicaDM.h"
#include "ImportacaoPastaForm.h"
#include "MusicaForms.h"
#include "MusicalTelasModulos.h"
#include "ProgMusGerarForm.h"

#include "core/CoreSettings.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"
#include "integracao/ImportacaoMusicasPlayer.h"

namespace {

// Stores the address of dataModule, so a caller must pass a meta-object that outlives the module,
// as the staticMetaObject members do. The texts are decoded as UTF-8, which keeps accents such as
// those in "Horas de Execução". Constructors call this first and then set what differs, so their
// later assignments win.
void musicalModulo(TEntityModule &m, const QString &id, const char *menu, const char *caption,
                   const QMetaObject &dataModule)
{
    m.ID = id;
    m.MenuCategory = QString::fromUtf8(menu);
    m.MenuCaption = QString::fromUtf8(caption);
    m.DataModuleClass = &dataModule;
    // The registries are short lists: shown at once.
    m.PesquisarOnShow = true;
}

} // namespace

TEstiloModule::TEstiloModule()
{
    musicalModulo(*this, MusicalModuloIDs::Estilos, "&Cadastros", "Estilos", TDmEstilo::staticMetaObject);
}

TOrigemModule::TOrigemModule()
{
    musicalModulo(*this, MusicalModuloIDs::Origens, "&Cadastros", "Origens", TDmOrigem::staticMetaObject);
}

TGravadoraModule::TGravadoraModule()
{
    musicalModulo(*this, MusicalModuloIDs::Gravadoras, "&Cadastros", "Gravadoras", TDmGravadora::staticMetaObject);
}

TCategCDsModule::TCategCDsModule()
{
    musicalModulo(*this, MusicalModuloIDs::CategoriasCD, "&Cadastros", "Categorias de CDs",
                  TDMCategCD::staticMetaObject);
}

THorasExecModule::THorasExecModule()
{
    musicalModulo(*this, MusicalModuloIDs::HorasExecucao, "&Cadastros", "Horas de Execução",
                  THorasExecDM::staticMetaObject);
    // Reached from the song form's "Horas de Execução:" frame only.
    InMenu = false;
    ManFormClass = &TFormHorasExecMan::staticMetaObject;
}

TGrupoMusicalModule::TGrupoMusicalModule()
{
    musicalModulo(*this, MusicalModuloIDs::GruposMusicais, "Musical", "Grupos Musicais",
                  TDMGrupoMusical::staticMetaObject);
    FormClass = &TFormGrupoMusical::staticMetaObject;
}

TPerfilMusicaModule::TPerfilMusicaModule()
{
    musicalModulo(*this, MusicalModuloIDs::PerfisMusicais, "Musical", "Perfis Musicais",
                  TDMPerfilMusical::staticMetaObject);
    FormClass = &TFormPerfilMusicaCon::staticMetaObject;
    ManFormClass = &TFormPerfilMusicaMan::staticMetaObject;
    InToolbar = true;
}

// Fills its fields directly instead of through musicalModulo, so PesquisarOnShow keeps whatever
// the base class gave it.
TMusicaConModule::TMusicaConModule()
{
    ID = MusicalModuloIDs::Musicas;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Músicas");
    FormClass = &TFormMusicaCon::staticMetaObject;
    ManFormClass = &TFormMusicaMan::staticMetaObject;
    DataModuleClass = &TMusicaDM::staticMetaObject;
    InToolbar = true;
}

TGrupoInterpreteConModule::TGrupoInterpreteConModule()
{
    ID = MusicalModuloIDs::GruposInterprete;
    MenuCategory = QStringLiteral("Musical");
    MenuCaption = QStringLiteral("Grupos de Intérprete");
    FormClass = &TFormGrupoInterpreteCon::staticMetaObject;
}

void RegistrarCadastrosMusical()
{
    // The song pickers the screens share belong to one session: a new session (a login in the
    // same process) builds its own over its own data.
    TFormPesquisaMusica::Liberar();
    TFormBuscMusicaMusical::Liberar();
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesCatalogoMusical());
    RegistrarDeclaracoes(GetParamManager(), CDDB::Declaracoes());
    GetIntegracaoManager().DefinirFormImportacaoMusicaPadrao(&TFormImportacaoMusicasPasta::staticMetaObject);
    // The playout library's songs are imported into the catalogue; importing writes nothing back
    // to the playout system.
    TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo([](QObject *owner) -> std::unique_ptr<TCustomDM> {
        auto dm = std::make_unique<TMusicaDM>(owner);
        // Switched off here, on the concrete type, because the caller receives the object only as
        // a TCustomDM.
        dm->FAtualizarAutomacao = false;
        return dm;
    });
    RegistrarLookupsMusical();
    RegistrarTelasMusical();
    RegistrarGeracaoMusical();
    RegistrarTelasProgramacaoMusical();
    RegistrarConsultasMusicais();
    TModuleManager &m = GetModuleManager();
    // The songs ID stands for all nine modules. On a repeated call everything above runs again,
    // but this return comes before the `new` expressions, so no second set is allocated or
    // registered.
    if (m.FindModule(MusicalModuloIDs::Musicas))
        return;
    for (TModule *modulo : std::initializer_list<TModule *>{
             new TMusicaConModule, new TEstiloModule, new TOrigemModule, new TGravadoraModule, new TCategCDsModule,
             new THorasExecModule, new TGrupoMusicalModule, new TPerfilMusicaModule, new TGrupoInterpreteConModule}) {
        // The menu settings and the right are put on the module before the manager receives it.
        DefinirModulosMenu(*modulo, {1});
        // The songs consult needs "Musical - Cadastro de Músicas".
        if (modulo->ID == MusicalModuloIDs::Musicas)
            DefinirDireitoMenu(*modulo, 24);
        m.RegisterModule(modulo);
    }
}
