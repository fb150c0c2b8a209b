/*
 * Start-up wiring of the commercial module: it declares settings, registers features, ties the
 * main window's actions to screens and registers the billing lookups. RegistrarContratosComercial
 * is the outer entry point and runs RegistrarTelasComercial first. Inside that, the settings come
 * first, then the features of each screen group, and registrarTelasPrincipal last, because it
 * looks up features that the earlier calls have put in the module manager. The main window's
 * actions are stored as functions under a screen name and run later, when the window asks for that
 * name.
 */
#include "ContratosModulo.h"

#include "ListaBreakTelas.h"

#include "ProgComercialTelas.h"
#include "ProgComercialSemBreak.h"
#include "ContratoConsultas.h"
#include "ContratoDialogos.h"
#include "ContratoTelasModulos.h"
#include "ComercialForms.h"
#include "ComercialModulos.h"
#include "OcupacaoTelas.h"
#include "VinhetaCalhauForms.h"

#include "EmpresaCategoriaData.h"
#include "MaterialData.h"
#include "MaterialForms.h"

#include "core/CoreSettings.h"
#include "core/ModuleManager.h"
#include "ui/main/PrincModulos.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "ui/forms/PerguntaForm.h"

#include <QCoreApplication>

const QList<TSettingDeclaration> &DeclaracoesContratos()
{
    using S = TSettingScope;
    // Shortens the table below: a setting is stored remotely and scoped to the company unless an
    // entry passes another scope, as three of them do.
    const auto c = [](const char *nome, const QVariant &padrao, S escopo = S::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    // Built on the first call and kept for the life of the process, so callers may hold on to the
    // returned reference.
    static const QList<TSettingDeclaration> lista = {
        c("SegundosParaPrecoMedio", 1),
        c("VendasConsolidadasCustom", false, S::Installation),
        c("ContratoValidarVrProdVencto", true),
        c("UtilizarGravacao", true),
        c("PREFIXO_ARQUIVOS", QString()),
        c("BloquearGravacaoTempoMaior", false),
        c("BloquearMaterialDuplicado", true, S::Installation),
    };
    return lista;
}

namespace {

// The screens the commercial main window's own actions open ("Imprimir...", "Verificar
// Irradiação...", the "Consultas" menu). Their features stay registered for the rights and the
// other windows, out of this window's menus, so no screen is listed twice.
void registrarTelasPrincipal()
{
    // This screen opens through its own static Executar and ignores the window it is given, unlike
    // the table below, where the window opens the form from its class.
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaImprimir,
                                 [](TBaseMainForm &) { TFormProgComImprimir::Executar(); });
    const std::pair<QString, const QMetaObject *> telas[] = {
        {TFormPrincipal::TelaConferir, &TFormVerificarIrradiacao::staticMetaObject},
        {TFormPrincipal::TelaTitulosProgramados, &TFormTitulosProgramados::staticMetaObject},
        {QStringLiteral("TFormTempoVendido"), &TFormTempoVendido::staticMetaObject},
        {QStringLiteral("TFormOcupacaoComercial"), &TFormOcupacaoComercial::staticMetaObject},
        {QStringLiteral("TFormOcupacaoRamo"), &TFormOcupacaoRamo::staticMetaObject},
        {QStringLiteral("TFormOcupacaoTituloCon"), &TFormOcupacaoTituloCon::staticMetaObject},
        {QStringLiteral("TFormOcupacaoPorCliente"), &TFormOcupacaoPorCliente::staticMetaObject},
        {QStringLiteral("TFormClienteSituacaoCon"), &TFormClienteSituacaoCon::staticMetaObject},
        {QStringLiteral("TFormRessarcimentoHorarioPolitico"), &TFormRessarcimentoHorarioPolitico::staticMetaObject},
        {QStringLiteral("TFormVendasConsolidadas"), &TFormVendasConsolidadas::staticMetaObject},
        {TFormPrincipal::TelaLocutores, &TFormLocutorCon::staticMetaObject},
        {QStringLiteral("TFormContratoCon"), &TFormContratoCon::staticMetaObject},
    };
    // The class pointer is captured by value, because the table is gone by the time the window
    // runs the function. The meta-objects it points to are static and outlive it.
    for (const auto &[nome, classe] : telas)
        TBaseMainForm::RegistrarTela(nome, [classe](TBaseMainForm &principal) { principal.AbrirForm(classe); });
    // The city and branch registers open as their features do (the features' edit rights).
    for (const auto &[nome, id] : {std::pair{TFormPrincipal::TelaCidades, ComercialModuloIDs::Cidades},
                                   std::pair{TFormPrincipal::TelaRamos, ComercialModuloIDs::Ramos}})
        TBaseMainForm::RegistrarTela(nome, [id](TBaseMainForm &principal) {
            // The feature is looked up when the action runs, not now. If the ID is unknown or
            // belongs to a module that is not visual, the cast gives null and nothing opens.
            if (auto *modulo = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(id)))
                principal.AbrirModulo(*modulo);
        });
    TModuleManager &m = GetModuleManager();
    // Takes these features out of the menus without removing them. An ID that is not registered
    // yet is passed over silently, so this must stay after the registration calls in
    // RegistrarTelasComercial. ContratoTelasIDs::Contratos is not in the list, so its entry is
    // left as it was.
    for (const QString &id :
         {ContratoTelasIDs::ImprimirProgCom, ContratoTelasIDs::TitulosProgramados, ContratoTelasIDs::VendasConsolidadas,
          OcupacaoTelasIDs::OcupacaoComercial, OcupacaoTelasIDs::OcupacaoRamo, OcupacaoTelasIDs::OcupacaoTitulo,
          OcupacaoTelasIDs::VerificarIrradiacao, OcupacaoTelasIDs::TempoVendido, OcupacaoTelasIDs::ClienteSituacao,
          OcupacaoTelasIDs::OcupacaoPorCliente, OcupacaoTelasIDs::RessarcimentoHorarioPolitico})
        if (TModule *modulo = m.FindModule(id))
            modulo->InMenu = false;
}

} // namespace

void RegistrarTelasComercial()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesContratos());
    RegistrarTelasContratos();
    ProgComercialTelas::Registrar();
    RegistrarTelasListaBreak();
    RegistrarProgComercialSemBreak();
    RegistrarMateriais();
    RegistrarConsultasOcupacao();
    RegistrarVinhetasCalhaus();
    registrarTelasPrincipal();
}

void RegistrarContratosComercial()
{
    RegistrarTelasComercial();
    for (const QMetaObject *classe :
         {&TDmEmpresaCategoria::staticMetaObject, &TDmEmpresaCategoriaLookup::staticMetaObject,
          &TDmEmpresaFaturamentoDisponivel::staticMetaObject, &TDmEmpresaFaturamentoDisponivelLookup::staticMetaObject})
        GetLookup().Registrar(*classe);
    // The static pointer keeps a repeated call from creating a second question object.
    // QCoreApplication must exist by now, since its instance is passed as the last argument.
    static TMaterialConfirmacaoRemocaoEmpresa *confirmacao = nullptr;
    if (!confirmacao)
        confirmacao = new TMaterialConfirmacaoRemocaoEmpresa(
            [](const QString &texto) {
                return TFormPergunta::Perguntar(texto, QString(), QStringLiteral("Remover Material"), mtWarning);
            },
            QCoreApplication::instance());
}
