/*
 * Builds an insertion from the current row of a material data set and places it in a break. The
 * steps run in a fixed order: check the row, check the contract's balance, create the object, then
 * hand it to the break. The balance check also leaves the programme in m_programaID, which the
 * creation step reads, so the two cannot be swapped. Refusals come as exceptions before the break
 * is changed.
 */
#include "InsercaoManual.h"

#include "BreakCom.h"
#include "DmPrograma.h"
#include "Insercao.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/DataSet.h"

#include "base/Exceptions.h"

#include <memory>

namespace {

QString campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome)).AsString();
}

// The materials' query names no programme; a row that has one gives it.
QString campoOpcional(const TDataSet &ds, const char *nome)
{
    const TField *f = ds.FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

} // namespace

TCriadorInsercaoManual::TCriadorInsercaoManual()
{
    TParamManager &p = GetParamManager();
    EmpresaID = p.CompanyID();
    const QString semBreaks = QStringLiteral("ProgramacaoComercialSemBreaks");
    // HasParam comes first, so a station without the parameter counts as one with breaks.
    ProgramacaoSemBreaks = p.HasParam(semBreaks) && p.GetParamValue(semBreaks).toBool();
    // Captures nothing and opens a programme module of its own on each call. A caller may replace
    // or empty the function; validarSaldo tests it before use.
    ObterPrograma = [](const TBreakCom &bk) {
        TDmPrograma programas;
        programas.OpenLookups();
        return programas.ObterPrograma(TTimeFormat::FramesToDateTime(bk.Horario()), TDateTime::fromDate(bk.Data()));
    };
}

void TCriadorInsercaoManual::validarMaterial(const TDataSet &material) const
{
    if (campo(material, "TITULO_ID").isEmpty())
        throw EValidationError(QStringLiteral("Não é possível adicionar um material sem vínculo direto a um título."));
    if (campo(material, "TITULO_EMPRESA_ID") != EmpresaID)
        throw EValidationError(
            QStringLiteral("Não é possível adicionar um material sem vínculo a um contrato nesta empresa."));
}

// Leaves the programme found in m_programaID for criarInsercao.
void TCriadorInsercaoManual::validarSaldo(const TDataSet &material, const TBreakCom &bk)
{
    // Cleared before the early return, so a programme found for an earlier break cannot reach this
    // insertion.
    m_programaID.clear();
    if (ProgramacaoSemBreaks)
        return;
    if (ObterPrograma)
        m_programaID = ObterPrograma(bk);
    // No result is read here, so a refusal can stop the insertion only by an exception.
    bk.VerificarSaldoInsercoesDisponivel(campo(material, "CONTRATO_ID"), m_programaID, campo(material, "FORMATO_ID"));
}

// Gives a raw pointer that the caller must take over at once. Tipo stays at its default,
// tiContrato.
TInsercao *TCriadorInsercaoManual::criarInsercao(const TDataSet &m) const
{
    auto *i = new TInsercao;
    i->MaterialDescricao = campo(m, "DESCRICAO");
    i->MaterialID = campo(m, "CODIGO");
    i->TituloID = campo(m, "TITULO_ID");
    i->Titulo = campo(m, "TITULO");
    i->Tempo = m.FieldByName(QStringLiteral("TEMPO")).AsInteger();
    i->Arquivo = campo(m, "ARQUIVO");
    i->Locutor().SetCodigo(campo(m, "LOCUTOR"));
    i->Locutor().SetNome(campo(m, "LOCUTOR_NOME"));
    i->NumContrato = campo(m, "CONTRATO");
    i->ContratoID = campo(m, "CONTRATO_ID");
    i->ClienteNome = campo(m, "CLIENTE");
    i->RamoID = campo(m, "RAMO_ID");
    i->RamoDescricao = campo(m, "RAMO_DESCRICAO");
    i->FormatoID = campo(m, "FORMATO_ID");
    // The programme airing at the break wins over the row's own. The row's is used when the
    // station has no breaks or no programme was found.
    i->ProgramaID = m_programaID.isEmpty() ? campoOpcional(m, "PROGRAMA_ID") : m_programaID;
    i->ProgramaNome = campoOpcional(m, "PROGRAMA");
    i->Fixo = true;
    i->Determinado = true;
    i->TituloDisponivelParaCalhau = false;
    return i;
}

TInsercao *TCriadorInsercaoManual::AdicionarMaterialNoBreak(const TDataSet &material, TBreakCom &bk,
                                                            TInsercao *selecionada)
{
    validarMaterial(material);
    validarSaldo(material, bk);
    // The pointer owns the insertion until the break has accepted it, so an exception from the
    // break does not leak it.
    std::unique_ptr<TInsercao> ins(criarInsercao(material));
    // The index is -1 both when nothing is selected and when the selection is not in this break;
    // in both cases Horario becomes 0.
    const int indice = selecionada ? bk.Insercoes().IndexOf(selecionada) : -1;
    ins->Horario = selecionada && indice >= 0 ? selecionada->Previsao : 0;
    bk.AdicionarNovaInsercao(ins.get(), indice);
    return ins.release();
}
