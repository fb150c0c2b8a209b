/*
 * Walks the picked material codes and links them one by one to the contract's current title,
 * putting a question to the caller through a callback when the client differs or the link already
 * exists. A refusal skips only that material, and the loop goes on.
 */
#include "IncluirMateriaisNoTitulo.h"

#include "ContratoData.h"
#include "MaterialData.h"

#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"

void TIncluirMateriaisNoTitulo::Adicionar(const QStringList &escolhidos)
{
    // Both callbacks are demanded up front, even if no question would arise, so a missing one
    // stops the call before anything is linked.
    if (!OnConfirmarOutroCliente)
        throw EError(QStringLiteral("Não implementado o método OnConfirmarOutroCliente"));
    if (!OnAdicionaMaterialDuplicado)
        throw EError(QStringLiteral("Não implementado o método OnAdicionaMaterialDuplicado"));
    TQueryDataSet &textos = *FMaterialExistente.cdsTextos;
    TQueryDataSet &titulo = *FContratoDM.cdsTituloMateriais;
    if (!titulo.Active())
        FContratoDM.cdsTitulos->FetchDetail(titulo);
    const QString clienteContrato =
        FContratoDM.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed();
    for (const QString &codigo : escolhidos) {
        // Locate also leaves textos on the material's row, from which the fields below are read; a
        // code without a row is skipped silently.
        if (!textos.Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
            continue;
        const TMaterialEscolhido m{codigo, textos.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                                   textos.FieldByName(QStringLiteral("CLIENTE_ID")).AsString().trimmed(),
                                   textos.FieldByName(QStringLiteral("CLIENTE")).AsString()};
        if (m.clienteId != clienteContrato) {
            bool confirmar = true;
            OnConfirmarOutroCliente(m, confirmar);
            if (!confirmar)
                continue;
        }
        bool jaLigado = false;
        const TField &materialId = titulo.FieldByName(QStringLiteral("MATERIAL_ID"));
        for (int r = 0; r < titulo.RecordCount() && !jaLigado; ++r)
            jaLigado = titulo.ValueAt(r, materialId).toString().trimmed() == codigo.trimmed();
        if (jaLigado) {
            bool confirmar = true;
            // The callback edits a copy that starts at the current quantity, so a refusal changes
            // nothing. An accepted answer of 3 applies to this material and those after it, until
            // another duplicate is confirmed.
            int quantidade = FQuantidadeMateriais;
            OnAdicionaMaterialDuplicado(m, confirmar, quantidade);
            if (!confirmar)
                continue;
            FQuantidadeMateriais = quantidade;
        }
        FContratoDM.AdicionarUnicoMaterialAoTitulo(textos, FQuantidadeMateriais);
    }
}

TIncluirMateriaisNoTitulo::TIncluirMateriaisNoTitulo(TDmMaterial &MaterialExistente, TContratoDM &Contrato)
    : FMaterialExistente(MaterialExistente), FContratoDM(Contrato)
{}
