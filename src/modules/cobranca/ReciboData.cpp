/*
 * Declares the receipts data set with its rules and composes a new receipt from a finance entry.
 * The data module's constructor sets the fields, the defaults of a new record and the calculated
 * amount in words; stamping a print or a cancellation posts and applies the current record, and
 * takes the value back when the server refuses it. The emitter gathers the payer, the signer and
 * the reference text first and appends the record last, leaving it unposted for the caller.
 * Executar needs the entry current in cdsLanc and cdsRecibos already open.
 */
#include "ReciboData.h"

#include "TagTemplate.h"

#include "comercial/ContratoData.h"
#include "comercial/DmClientes.h"
#include "financeiro/FinanceiroData.h"

#include "core/Abort.h"
#include "core/CNPJCPFUtils.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "report/ReportFunctions.h"

#include "base/Exceptions.h"

#include <QDate>

namespace {

using T = TFieldType;

const QString Quebra = QStringLiteral("\r\n");

// The default date-time text: the short date, with the time only when it is not midnight.
QString reciboDataHora(const TField &f)
{
    // A null date gives an empty text, so in Referente its tag counts as empty.
    if (f.IsNull())
        return QString();
    const TDateTime dt = f.AsDateTime();
    const QDate dia = dt.date();
    const QTime hora = dt.time();
    QString texto = dia.toString(QStringLiteral("dd/MM/yyyy"));
    // 5 March 2024 at midnight gives "05/03/2024"; the same day at 14:30 gives "05/03/2024
    // 14:30:00".
    if (hora.isValid() && hora != QTime(0, 0))
        texto += u' ' + hora.toString(QStringLiteral("HH:mm:ss"));
    return texto;
}

} // namespace

// ---- data module ------------------------------------------------------------------------------

QString TReciboDM::TextoNumero(const TVariant &numero, bool cancelado)
{
    // A receipt the server has not numbered yet has a null NUMERO and shows no digits, rather than
    // a "0" that would look like a real number. Number 7 gives "7", or "(C) 7" once cancelled.
    const QString texto = numero.isNullOrUnassigned() ? QString() : QString::number(numero.toInt());
    return cancelado ? QStringLiteral("(C) ") + texto : texto;
}

QString TReciboDM::ValorPorExtenso(const TCurrency &valor)
{
    return TReportFunctions::ValorPorExtenso(valor);
}

TReciboDM::TReciboDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ReciboDM"));
    cdsRecibos = &AddDataSet(QStringLiteral("cdsRecibos"), QStringLiteral("dspRecibos"));
    TQueryDataSet &r = *cdsRecibos;
    NovoCampo(r, "ID", T::ftFixedChar, 38, "ID").SetVisible(false);
    // Never written by the client (the server ignores it); the form shows it read-only.
    NovoCampo(r, "NUMERO", T::ftInteger, 0, "Número");
    NovoCampo(r, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetRequired(true).SetTag(15);
    NovoCampo(r, "SACADO", T::ftString, 500, "Sacado").SetRequired(true);
    NovoCampo(r, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    // Worked out on the client by OnCalcFields below from VALOR.
    NovoCampo(r, "VALOR_POR_EXTENSO", T::ftString, 250, "Valor por Extenso", TFieldKind::fkInternalCalc);
    NovoCampo(r, "REFERENTE", T::ftMemo, 0, "Referente").SetRequired(true);
    NovoCampo(r, "EMPRESA", T::ftFixedChar, 38, "Empresa").SetRequired(true).SetVisible(false);
    NovoCampo(r, "FINANCEIRO_ID", T::ftFixedChar, 38, "Lançamento").SetVisible(false);
    NovoCampo(r, "CANCELADO_EM", T::ftTimeStamp, 0, "Cancelado em").SetVisible(false);
    NovoCampo(r, "CANCELADO_POR", T::ftFixedChar, 38, "Cancelado por").SetVisible(false);
    NovoCampo(r, "IMPRESSO_EM", T::ftTimeStamp, 0, "Impresso em");
    NovoCampo(r, "ASSINATURA", T::ftString, 150, "Assinatura").SetRequired(true);
    r.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    r.SetPKField(QStringLiteral("ID"));
    // Keyed by the constraint's name, so the text must stay tied to UNQ_RECIBOS_EMPRESA_NUMERO: a
    // number is unique within its company, not across companies.
    r.AddErrorMessage(QStringLiteral("UNQ_RECIBOS_EMPRESA_NUMERO"), QStringLiteral("Número de recibo já utilizado."));
    // EMISSAO starts as today at midnight, with no time of day. The consult filters up to midnight
    // of its last day, so a receipt issued on that day with this default is still listed.
    r.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "EMISSAO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
        CampoDe(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
    };
    // A null amount gives an empty text instead of going through the conversion, which takes a
    // currency value and could not tell null from zero.
    r.OnCalcFields = [](TDataSet &d) {
        const TField &valor = CampoDe(d, "VALOR");
        CampoDe(d, "VALOR_POR_EXTENSO").SetAsString(valor.IsNull() ? QString() : ValorPorExtenso(valor.AsCurrency()));
    };
    // Reads CANCELADO_EM from the data set's current record, so the mark is right only for that
    // record; the consult's grid builds the text of each row from the row's own values.
    CampoDe(r, "NUMERO").OnGetText = [](const TField &f) {
        return TextoNumero(f.Value(), !CampoDe(*f.DataSet(), "CANCELADO_EM").IsNull());
    };
    std::vector<TField *> campos;
    for (const char *c : {"NUMERO", "EMISSAO", "SACADO", "VALOR", "IMPRESSO_EM", "CANCELADO_EM"})
        campos.push_back(&CampoDe(r, c));
    r.CreateView(QStringLiteral("Padrão"), campos, true).AddSummaries({&CampoDe(r, "VALOR")}, TSummaryKind::skSum);
    SetDataSet(cdsRecibos);
}

void TReciboDM::LerNumeroDoServidor()
{
    TQueryDataSet &r = *cdsRecibos;
    // Only a stored receipt without a number and with nothing pending goes on. Pending changes
    // must stop it, because the merge at the end would mark them as stored without having sent
    // them.
    if (!r.Active() || r.IsEmpty() || !CampoDe(r, "NUMERO").IsNull() || r.ChangeCount() > 0)
        return;
    // A second data module does the reading, so the record and position in cdsRecibos stay as the
    // form has them.
    TReciboDM lido;
    TQueryDataSet &l = *lido.cdsRecibos;
    if (!l.TryGetRecordByPK(CampoDe(r, "ID").Value()))
        return;
    for (const char *c : {"NUMERO", "CANCELADO_POR"}) {
        r.Edit();
        CampoDe(r, c).SetValue(CampoDe(l, c).Value());
        r.Post();
    }
    // The two copied values came from the server and must not go back to it. Merging leaves no
    // change pending; without it the form would look modified right after a save.
    r.MergeChangeLog();
}

void TReciboDM::GravarDataImpressao()
{
    TQueryDataSet &r = *cdsRecibos;
    // The first print's moment is kept: printing again changes nothing and makes no call to the
    // server.
    if (!CampoDe(r, "IMPRESSO_EM").IsNull())
        return;
    r.Edit();
    CampoDe(r, "IMPRESSO_EM").SetAsDateTime(TDateTime::now());
    r.Post();
    // The date is already posted locally when the server refuses it. If it stayed, the test above
    // would take the receipt as printed and the next attempt would skip the stamp.
    if (r.ApplyUpdates(0) > 0) {
        r.Edit();
        CampoDe(r, "IMPRESSO_EM").Clear();
        r.Post();
        r.Edit();
        // Leaves by exception, so a caller that stamps before printing never reaches its report.
        Abort();
    }
}

void TReciboDM::MarcarReciboComoCancelado()
{
    TQueryDataSet &r = *cdsRecibos;
    if (GetParamManager().GetParamValue(QStringLiteral("PermitirExcluirRecibos")).toBool()) {
        r.Delete();
        if (r.ApplyUpdates(0) > 0) {
            // Brings the deleted receipt back into the local data set, since the server still has
            // it.
            r.CancelUpdates();
            Abort();
        }
        return;
    }
    // Guards the cancel path only, keeping the moment of the first cancellation.
    if (!CampoDe(r, "CANCELADO_EM").IsNull())
        return;
    r.Edit();
    CampoDe(r, "CANCELADO_EM").SetAsDateTime(TDateTime::now());
    r.Post();
    // Same undo as for the print date: a refused CANCELADO_EM left in place would show the receipt
    // as cancelled and block another attempt.
    if (r.ApplyUpdates(0) > 0) {
        r.Edit();
        CampoDe(r, "CANCELADO_EM").Clear();
        r.Post();
        r.Edit();
        Abort();
    }
}

// ---- emitter ----------------------------------------------------------------------------------

QString ReciboAtualDoLancamento(const QString &lancamentoId)
{
    if (lancamentoId.isEmpty())
        return QString();
    // A data module of its own asks the server again, so the answer does not depend on how old the
    // caller's list is.
    TDmFinanceiro lido;
    if (!lido.cdsLanc->TryGetRecordByPK(TVariant(lancamentoId)))
        return QString();
    return CampoDe(*lido.cdsLanc, "RECIBO").AsString().trimmed();
}

QString PessoaDaEmpresa()
{
    try {
        // Only a validation error is replaced by the fuller message; other exceptions pass through
        // unchanged.
        return GetDmEmpresa().PessoaID();
    } catch (const EValidationError &) {
        throw EValidationError(QStringLiteral("Empresa não tem pessoa associada! |O administrador escolhe a pessoa da "
                                              "empresa (a razão social, o endereço e o CNPJ que os documentos levam) "
                                              "em \"orbenta -admin\", Cadastros > Empresas, campo \"Pessoa:\"."));
    }
}

TReciboEmissor::TReciboEmissor() = default;

TReciboEmissor::~TReciboEmissor()
{
    // The clone is made on demand without a parent, so the emitter alone owns it; deleting null is
    // harmless when no person was looked up. The header only forward-declares TClienteDM, so the
    // delete has to be here, where the type is complete.
    delete FPessoa;
}

// Finds a person first among the records already loaded and only then by key on the server. Both
// blocks share the one data set returned, and the next call may move it, so read its fields before
// locating somebody else.
TDataSet &TReciboEmissor::localizar(const QString &pessoaId)
{
    if (!FPessoa)
        FPessoa = GetLookup().Clonar<TClienteDM>(nullptr);
    TQueryDataSet &c = *FPessoa->cdsClientes;
    const QString id = pessoaId.trimmed();
    if (!(c.Active() && c.LocateRecordByPk(id)) && !c.TryGetRecordByPK(TVariant(id)))
        throw EValidationError(QStringLiteral("Registro não encontrado: %1").arg(id));
    return c;
}

QString TReciboEmissor::BlocoSacado(const QString &pessoaId)
{
    TDataSet &c = localizar(pessoaId);
    const auto texto = [&c](const char *campo) { return CampoDe(c, campo).AsString(); };
    QString bloco = QStringLiteral("Razão Social: ") + texto("RAZAOSOCIAL") + Quebra + QStringLiteral("Endereço: ")
                    + texto("ENDERECO_COMPLETO");
    // The separator is added together with the value, so a null BAIRRO or CEP leaves no dangling "
    // - " behind.
    if (!CampoDe(c, "BAIRRO").IsNull())
        bloco += QStringLiteral(" - ") + texto("BAIRRO");
    bloco += Quebra + QStringLiteral("Cidade: ") + texto("CIDADE_NOME") + QStringLiteral(", ") + texto("UF");
    if (!CampoDe(c, "CEP").IsNull())
        bloco += QStringLiteral(" - CEP ") + texto("CEP");
    bloco += Quebra + QStringLiteral("CNPJ/CPF: ") + TCNPJCPFUtils::FormatarComMascara(texto("CGC_CPF")) + Quebra
             + QStringLiteral("IE/RG: ") + texto("INSCEST_RG") + Quebra + QStringLiteral("Fone: ") + texto("FONE");
    return bloco;
}

QString TReciboEmissor::BlocoAssinatura(const QString &pessoaId)
{
    // Three lines: NOMEFANTASIA, RAZAOSOCIAL and CGC_CPF, the last as the register holds it.
    TDataSet &c = localizar(pessoaId);
    return CampoDe(c, "NOMEFANTASIA").AsString() + Quebra + CampoDe(c, "RAZAOSOCIAL").AsString() + Quebra
           + CampoDe(c, "CGC_CPF").AsString();
}

QString TReciboEmissor::Referente(const QString &modelo, const TDataSet &l, const QString &descricaoContrato)
{
    // Without a contract, {DESCRICAO_CONTRATO} and {EMPRESA} are emptied even if the entry has
    // values for them, so template lines that use them drop out. With the template lines
    // "Contrato: {DESCRICAO_CONTRATO}" and "NF {NF}", an entry with NF 12 and no contract keeps
    // just "NF 12".
    const bool temContrato = !CampoDe(l, "CONTRATO").AsString().trimmed().isEmpty();
    const TField &nf = CampoDe(l, "NF_NUMERO");
    const TTagTemplate::TTags tags{
        {QStringLiteral("{CONTRATO}"), CampoDe(l, "CONTRATO_NUMERO").AsString()},
        {QStringLiteral("{DESCRICAO}"), CampoDe(l, "DESCRICAO").AsString()},
        {QStringLiteral("{VENCTO}"), reciboDataHora(CampoDe(l, "VENCIMENTO"))},
        {QStringLiteral("{NF}"), nf.IsNull() ? QString() : QString::number(nf.AsInteger())},
        {QStringLiteral("{DESCRICAO_CONTRATO}"), temContrato ? descricaoContrato : QString()},
        {QStringLiteral("{EMPRESA}"), temContrato ? CampoDe(l, "EMPRESA_FATURAMENTO").AsString() : QString()},
    };
    return TTagTemplate::TextoSemRemovidas(TTagTemplate::Preencher(modelo, tags, TTagTemplate::tvSemCaracteres));
}

void TReciboEmissor::Executar(TDmFinanceiro &Financeiro, TReciboDM &Recibo)
{
    TQueryDataSet &l = *Financeiro.cdsLanc;
    TQueryDataSet &r = *Recibo.cdsRecibos;
    // An entry has at most one receipt. Callers look for an existing one before coming here, as
    // EmitirReciboDoLancamento does.
    ORBENTA_ASSERT(CampoDe(l, "RECIBO").IsNull() || CampoDe(l, "RECIBO").AsString().trimmed().isEmpty());
    const QString movimento = CampoDe(l, "MOVIMENTO").AsString().trimmed();
    ORBENTA_ASSERT(movimento == u"C" || movimento == u"D");

    // The blocks first: a person that is missing stops the receipt before anything is added.
    const QString cliente = CampoDe(l, "CLIENTE").AsString().trimmed();
    const QString empresa = PessoaDaEmpresa();
    QString sacado, assinatura;
    // For "C" the entry's client pays and the company signs; for "D" the company pays and the
    // client signs. An entry without a client leaves that side's block empty, while the company's
    // side is always needed.
    if (movimento == u"C") {
        if (!cliente.isEmpty())
            sacado = BlocoSacado(cliente);
        assinatura = BlocoAssinatura(empresa);
    } else {
        sacado = BlocoSacado(empresa);
        if (!cliente.isEmpty())
            assinatura = BlocoAssinatura(cliente);
    }
    QString descricaoContrato;
    const QString contrato = CampoDe(l, "CONTRATO").AsString().trimmed();
    if (!contrato.isEmpty()) {
        TContratoDM contratos;
        // A contract that is not found does not stop the receipt: its description stays empty, as
        // if there were none.
        if (contratos.cdsContratos->TryGetRecordByPK(TVariant(contrato)))
            descricaoContrato = CampoDe(*contratos.cdsContratos, "DESCRICAO").AsString();
    }
    const QString referente =
        Referente(GetParamManager().GetParamValue(QStringLiteral("DESCRICAO_RECIBO")).toString(), l, descricaoContrato);

    // Appending fires OnNewRecord, which sets EMISSAO and EMPRESA; the fields below complete the
    // record, and nothing here posts it.
    r.Append();
    CampoDe(r, "FINANCEIRO_ID").SetValue(CampoDe(l, "CODIGO").Value());
    CampoDe(r, "VALOR").SetValue(CampoDe(l, "VALORFINAL").Value());
    // Empty texts are not written, so these required fields stay null and still have to be filled
    // in by the user.
    if (!referente.isEmpty())
        CampoDe(r, "REFERENTE").SetAsString(referente);
    if (!sacado.isEmpty())
        CampoDe(r, "SACADO").SetAsString(sacado);
    if (!assinatura.isEmpty())
        CampoDe(r, "ASSINATURA").SetAsString(assinatura);
}
