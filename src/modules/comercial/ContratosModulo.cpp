#include "ContratosModulo.h"

#include "ListaBreakTelas.h"

#include "ProgComercialTelas.h"
#include "ProgComercialSemBreak.h"
#include "ContratoTelasModulos.h"
#include "OcupacaoTelas.h"
#include "VinhetaCalhauForms.h"

#include "EmpresaCategoriaData.h"
#include "MaterialData.h"
#include "MaterialForms.h"

#include "core/CoreSettings.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "ui/forms/PerguntaForm.h"

#include <QCoreApplication>

const QList<TSettingDeclaration> &DeclaracoesContratos()
{
    using S = TSettingScope;
    const auto c = [](const char *nome, const QVariant &padrao, S escopo = S::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    static const QList<TSettingDeclaration> lista = {
        c("SegundosParaPrecoMedio", 1),          c("VendasConsolidadasCustom", false, S::Installation),
        c("ContratoValidarVrProdVencto", true),  c("UtilizarGravacao", true),
        c("PREFIXO_ARQUIVOS", QString()),        c("BloquearGravacaoTempoMaior", false),
        c("BloquearMaterialDuplicado", true, S::Installation),
    };
    return lista;
}

void RegistrarContratosComercial()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesContratos());
    RegistrarTelasContratos();
    ProgComercialTelas::Registrar();
    RegistrarTelasListaBreak();
    RegistrarProgComercialSemBreak();
    RegistrarMateriais();
    RegistrarConsultasOcupacao();
    RegistrarVinhetasCalhaus();
    for (const QMetaObject *classe :
         {&TDmEmpresaCategoria::staticMetaObject, &TDmEmpresaCategoriaLookup::staticMetaObject,
          &TDmEmpresaFaturamentoDisponivel::staticMetaObject, &TDmEmpresaFaturamentoDisponivelLookup::staticMetaObject})
        GetLookup().Registrar(*classe);
    static TMaterialConfirmacaoRemocaoEmpresa *confirmacao = nullptr;
    if (!confirmacao)
        confirmacao = new TMaterialConfirmacaoRemocaoEmpresa(
            [](const QString &texto) {
                return TFormPergunta::Perguntar(texto, QString(), QStringLiteral("Remover Material"), mtWarning);
            },
            QCoreApplication::instance());
}
