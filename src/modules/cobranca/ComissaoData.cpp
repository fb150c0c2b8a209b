/*
 * Opens the commission rows of a period and turns a set of them into one payable entry. A family
 * table gives each data module its provider, field names and captions, so one constructor and one
 * generator serve them all; contacts differ by a second link field, chosen from the current row.
 * The generator works on two data sets at once: Criar checks the commissions, appends the entry
 * and writes its code into each row's link, all still in client memory, and then either Salvar
 * sends both sets or Cancelar drops both. SetComissao has to come before any of these.
 */
#include "ComissaoData.h"

#include "financeiro/FinanceiroData.h"

#include "core/Analytics.h"
#include "core/ApplyUpdates.h"
#include "core/NevraLib.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace {

using T = TFieldType;

// The values are matched to TFamiliaComissao by position and all are plain strings, so two swapped
// ones compile and fail only when a field is looked up. This family is keyed by ID, which is why
// the constructor adds CODIGO to it separately.
const TFamiliaComissao FamiliaContato{
    "cdsComissao",  "dspComissaoContato", "ID",      "VR_COMISSAO", "PERC_COMISSAO", "CONTATO_ID",
    "CONTATO_NOME", "COMISSAO_CONTATO",   "Contato", "% Comissão",  "Valor Comissão"};
// The beneficiary's name is AGENCIA_RAZAO_BENEF because the constructor also gives the non-contact
// families an AGENCIA_RAZAO column; the same name here would define that field twice.
const TFamiliaComissao FamiliaAgencia{
    "cdsComissaoAgencia",  "dspComissaoAgencia", "CODIGO",  "VALOR_AGENCIA", "PERC_AGENCIA", "AGENCIA_ID",
    "AGENCIA_RAZAO_BENEF", "COMISSAO_AGENCIA",   "Agência", "% Agência",     "Valor Agência"};
const TFamiliaComissao FamiliaGerente{
    "cdsComissaoGerente", "dspComissaoGerente", "CODIGO",  "VR_COMISSAO", "PERC_COMISSAO", "GERENTE_ID",
    "GERENTE_NOME",       "COMISSAO_GERENTE",   "Gerente", "% Comissão",  "Valor Comissão"};
const TFamiliaComissao FamiliaRepresentante{"cdsComissaoRepresentante", "dspComissaoRepresentante", "CODIGO",
                                            "VALOR_REPRESENTANTE",      "PERC_REPRESENTANTE",       "REPRESENTANTE_ID",
                                            "REPRESENTANTE_RAZAO",      "COMISSAO_REPRESENTANTE",   "Representante",
                                            "% Representante",          "Valor Representante"};

// Compares the text of the provider name, so renaming the provider in FamiliaContato without
// changing it here would drop the contact-only fields from the data set.
bool comContato(const TFamiliaComissao &f)
{
    return qstrcmp(f.provider, "dspComissaoContato") == 0;
}

} // namespace

TDmComissaoBase::TDmComissaoBase(const TFamiliaComissao &familia, QObject *owner) : TCustomDM(owner), m_familia(familia)
{
    // Cuts the "cds" prefix and puts "Dm" in its place: "cdsComissaoAgencia" gives
    // "DmComissaoAgencia".
    setObjectName(QString::fromLatin1(familia.dataSet).mid(3).prepend(QStringLiteral("Dm")));
    cdsComissao = &AddDataSet(QString::fromLatin1(familia.dataSet), QString::fromLatin1(familia.provider));
    TQueryDataSet &c = *cdsComissao;
    const bool contato = comContato(familia);
    NovoCampo(c, familia.chave, T::ftString, 40, familia.chave).SetVisible(false);
    if (contato)
        NovoCampo(c, "CODIGO", T::ftFixedChar, 38, "CODIGO").SetVisible(false);
    NovoCampo(c, familia.beneficiario, T::ftFixedChar, 38, familia.beneficiario).SetVisible(false);
    NovoCampo(c, familia.nome, T::ftString, 100, familia.rotuloNome);
    if (contato) {
        NovoCampo(c, "CONTATO_PESSOA_ID", T::ftFixedChar, 38, "CONTATO_PESSOA_ID").SetVisible(false);
        NovoCampo(c, "ORIGEM_CONTATO", T::ftInteger, 0, "ORIGEM_CONTATO").SetVisible(false);
    }
    NovoCampo(c, "CLIENTE_RAZAO", T::ftString, 100, "Razão Social");
    NovoCampo(c, "CLIENTE_NOME", T::ftString, 100, "Nome Fantasia");
    if (!contato)
        NovoCampo(c, "AGENCIA_RAZAO", T::ftString, 100, "Agência");
    NovoCampo(c, "VALOR_BRUTO", T::ftCurrency, 0, "Valor Bruto");
    NovoCampo(c, "DESCONTO_AGENCIA", T::ftCurrency, 0, "Desconto Agência");
    if (contato)
        NovoCampo(c, "OUTROS_DESCONTOS", T::ftCurrency, 0, "Outros Descontos");
    NovoCampo(c, "VALOR_LIQUIDO", T::ftCurrency, 0, "Valor Líquido");
    NovoCampo(c, familia.percentual, T::ftFloat, 0, familia.rotuloPercentual);
    NovoCampo(c, familia.valor, T::ftCurrency, 0, familia.rotuloValor);
    NovoCampo(c, familia.vinculo, T::ftFixedChar, 38, familia.vinculo).SetVisible(false);
    if (contato)
        NovoCampo(c, "COMISSAO_CONTATO2", T::ftFixedChar, 38, "COMISSAO_CONTATO2").SetVisible(false);
    NovoCampo(c, "CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID").SetVisible(false);
    NovoCampo(c, "CONTRATO", T::ftString, 20, "Contrato");
    NovoCampo(c, "PI", T::ftString, 30, "PI");
    NovoCampo(c, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento").SetTag(15);
    NovoCampo(c, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidado").SetTag(15);
    NovoCampo(c, "DESCRICAO", T::ftString, 100, "Descrição");
    NovoCampo(c, "PAGTO_DATA", T::ftTimeStamp, 0, "Pagamento Comissão").SetTag(15);
    // Calculated on the client by OnCalcFields below, not delivered by the provider.
    NovoCampo(c, "SITUACAO", T::ftString, 30, "Situação", TFieldKind::fkInternalCalc);
    c.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA_INICIO"));
    c.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA_FIM"));
    c.SetPKField(QString::fromLatin1(familia.chave));
    // A missing percentage shows as blank rather than as zero; 12.5 shows as "12.50".
    CampoDe(c, familia.percentual).OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : QString::number(v.toDouble(), 'f', 2);
    };
    // CampoVinculo is virtual and is called when a row is calculated, after construction, so the
    // contact family's override decides which link the status is based on.
    c.OnCalcFields = [this](TDataSet &d) {
        CampoDe(d, "SITUACAO")
            .SetAsString(StatusComissaoTexto(CampoDe(d, "PAGTO_DATA"), d.FieldByName(CampoVinculo())));
    };
    std::vector<TField *> padrao;
    for (const char *n : {m_familia.nome, "CLIENTE_RAZAO", "LIQUIDADO", "VALOR_LIQUIDO", m_familia.percentual,
                          m_familia.valor, "SITUACAO", "PAGTO_DATA"})
        padrao.push_back(&CampoDe(c, n));
    c.CreateView(QStringLiteral("Padrão"), padrao, true)
        .AddSummaries({&CampoDe(c, m_familia.valor)}, TSummaryKind::skSum);
    SetDataSet(cdsComissao);
}

// The end date comes before the start date; both are QDate, so the compiler will not notice a
// swap. The set is closed before its parameters change, and the controls are enabled again on
// failure too, or the grid would stay frozen.
void TDmComissaoBase::Abrir(const QDate &DataFim, const QDate &DataInicio)
{
    TQueryDataSet &c = *cdsComissao;
    c.DisableControls();
    try {
        c.Close();
        c.Params().ParamByName(QStringLiteral("PDATA_INICIO")).SetValue(TVariant(TDateTime::fromDate(DataInicio)));
        c.Params().ParamByName(QStringLiteral("PDATA_FIM")).SetValue(TVariant(TDateTime::fromDate(DataFim)));
        // Runs after the period is set and before the open, so a subclass can still add or change
        // parameters for this query.
        prepararParametros();
        c.Open();
    } catch (...) {
        c.EnableControls();
        throw;
    }
    c.EnableControls();
}

QString TDmComissaoBase::ObterLancamentoIDPagamentoDeComissao() const
{
    // Trimmed because the link is a fixed-length field, where blanks alone also mean that there is
    // no entry.
    const QString id = cdsComissao->FieldByName(CampoVinculo()).AsString().trimmed();
    if (id.isEmpty())
        throw EValidationError(QStringLiteral("Essa comissão ainda não tem lançamento gerado!"));
    return id;
}

// ---- families ---------------------------------------------------------------------------------

TDmComissaoContato::TDmComissaoContato(QObject *owner) : TDmComissaoBase(FamiliaContato, owner)
{
    cdsComissao->Params().CreateParam(T::ftFixedChar, QStringLiteral("PCONTATO"));
}

// Hides the base Abrir instead of overriding it, so the contact can be given only through the
// concrete type. A blank id clears the parameter to null rather than sending an empty string.
void TDmComissaoContato::Abrir(const QString &ContatoID, const QDate &DataFim, const QDate &DataInicio)
{
    TParam &contato = cdsComissao->Params().ParamByName(QStringLiteral("PCONTATO"));
    if (ContatoID.trimmed().isEmpty())
        contato.Clear();
    else
        contato.SetValue(TVariant(ContatoID.trimmed()));
    TDmComissaoBase::Abrir(DataFim, DataInicio);
}

bool TDmComissaoContato::IsContatoPrincipal() const
{
    return CampoDe(*cdsComissao, "ORIGEM_CONTATO").AsInteger() == 1;
}

// The answer belongs to the current row: with ORIGEM_CONTATO equal to 1 it is COMISSAO_CONTATO,
// with any other value COMISSAO_CONTATO2. Move the cursor to the row before asking.
QString TDmComissaoContato::CampoVinculo() const
{
    return IsContatoPrincipal() ? QStringLiteral("COMISSAO_CONTATO") : QStringLiteral("COMISSAO_CONTATO2");
}

TDmComissaoAgencia::TDmComissaoAgencia(QObject *owner) : TDmComissaoBase(FamiliaAgencia, owner) {}

TDMComissaoGerente::TDMComissaoGerente(QObject *owner) : TDmComissaoBase(FamiliaGerente, owner) {}

TDmComissaoRepresentante::TDmComissaoRepresentante(QObject *owner) : TDmComissaoBase(FamiliaRepresentante, owner) {}

// ---- generator --------------------------------------------------------------------------------

QString TComissaoGeradorLancamentoBase::GetPessoaID() const
{
    return CampoDe(*FComissao->cdsComissao, FComissao->Familia().beneficiario).AsString().trimmed();
}

// The payable is made out to the contact's CONTATO_PESSOA_ID, while Criar still tells
// beneficiaries apart by CONTATO_ID.
QString TComissaoContatoGeradorLancamento::GetPessoaID() const
{
    return CampoDe(*FComissao->cdsComissao, "CONTATO_PESSOA_ID").AsString().trimmed();
}

bool TComissaoGeradorLancamentoBase::LancamentoJaGerado() const
{
    return !FComissao->cdsComissao->FieldByName(FComissao->CampoVinculo()).AsString().trimmed().isEmpty();
}

void TComissaoGeradorLancamentoBase::VincularLancamento(const QString &lancamento)
{
    FComissao->cdsComissao->FieldByName(FComissao->CampoVinculo()).SetAsString(lancamento);
}

// "Pagamento de Comissão de Agência" is logged as "Comissão de Agência Gerada".
void TComissaoGeradorLancamentoBase::RegistrarEventoDeUso() const
{
    GetAnalytics().TrackEvent(
        QStringLiteral("Financeiro"),
        GetDescricaoLancamento().replace(QStringLiteral("Pagamento de "), QString()).append(QStringLiteral(" Gerada")));
}

// Works in three passes: gather keys and total, check each row, then link each row. The finance
// data set is not touched until the checks have passed, so a refusal leaves no entry and no link
// behind.
void TComissaoGeradorLancamentoBase::Criar()
{
    ORBENTA_ASSERT(FFinanceiro && FComissao);
    TQueryDataSet &c = *FComissao->cdsComissao;
    const TFamiliaComissao &f = FComissao->Familia();
    // The keys are gathered up front so that the later passes can find each row by key and do not
    // depend on the cursor while rows are being edited.
    QStringList chaves;
    TCurrency total;
    if (c.Active())
        for (c.First(); !c.Eof(); c.Next()) {
            chaves << CampoDe(c, f.chave).AsString().trimmed();
            total += CampoDe(c, f.valor).AsCurrency();
        }
    chaves.removeDuplicates();
    std::sort(chaves.begin(), chaves.end());
    QString beneficiario;
    bool algum = false;
    for (const QString &chave : chaves) {
        if (!c.LocateRecordByPk(chave))
            continue;
        if (LancamentoJaGerado())
            throw EValidationError(QStringLiteral("Selecione apenas comissões sem lançamento gerado!"));
        const QString id = CampoDe(c, f.beneficiario).AsString().trimmed();
        // A separate flag marks the first row because the id itself may be blank; a blank
        // beneficiary is compared like any other.
        if (!algum) {
            beneficiario = id;
            algum = true;
        } else if (id != beneficiario)
            throw EValidationError(
                QStringLiteral("Não é permitido gerar lançamento para %1 diferentes!").arg(GetNomeComissionados()));
    }
    // Reached when the data set is closed or has no rows.
    if (!algum)
        throw EValidationError(QStringLiteral("Selecione um registro!"));

    TQueryDataSet &l = *FFinanceiro->cdsLanc;
    l.Close();
    l.OpenEmpty();
    l.Append();
    CampoDe(l, "MOVIMENTO").SetAsString(QStringLiteral("D"));
    // One entry pays all the rows: commissions of 100.00 and 50.00 give a payable of 150.00.
    CampoDe(l, "VALOR").SetAsCurrency(total);
    CampoDe(l, "DESCRICAO").SetAsString(GetDescricaoLancamento());
    // Reads the row on which the check pass left the cursor; any of them will do, since all share
    // one beneficiary.
    CampoDe(l, "CLIENTE").SetAsString(GetPessoaID());
    // Proposed for the form, where the user sets the day the commission is paid.
    if (CampoDe(l, "VENCIMENTO").IsNull())
        CampoDe(l, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
    // The links need the entry's code before the server has seen the entry, so it must already be
    // filled in once the row is appended.
    const QString codigo = CampoDe(l, "CODIGO").AsString().trimmed();
    ORBENTA_ASSERT(!codigo.isEmpty());
    for (const QString &chave : chaves) {
        if (!c.LocateRecordByPk(chave))
            continue;
        // The row has to be current and in edit state first, because VincularLancamento picks the
        // link field by row and writes straight to it. The entry itself is left unposted for the
        // form to edit.
        c.Edit();
        VincularLancamento(codigo);
        c.Post();
    }
}

// Has three outcomes: true when saved, an exception when the call fails or the server gives a
// reason, and false when it refuses without one. In the last two cases both data sets have lost
// their pending changes, so a retry starts again from Criar.
bool TComissaoGeradorLancamentoBase::Salvar()
{
    TQueryDataSet &c = *FComissao->cdsComissao;
    TQueryDataSet &l = *FFinanceiro->cdsLanc;
    // Settles an entry row still being edited, so that it is part of the pending changes sent
    // below.
    l.CheckBrowseMode();
    // The payable first, then the rows that point to it, in one call.
    const QList<TQueryDataSet *> conjuntos{&l, &c};
    int erros = 0;
    try {
        // Without a configured client connection, the commission data set's own provider applies
        // both sets.
        if (TQueryDataSet::Services().clientConnection) {
            IClientConnection *conexao = TQueryDataSet::Services().clientConnection();
            ORBENTA_ASSERT(conexao);
            erros = conexao->ApplyCDS(conjuntos, 0);
        } else {
            TProviderConnection conexao(*c.Provider());
            erros = conexao.ApplyCDS(conjuntos, 0);
        }
    } catch (...) {
        l.CancelUpdates();
        c.CancelUpdates();
        throw;
    }
    if (erros > 0) {
        // The server's reason reaches the user; nothing of the entry or the links stays.
        const QString motivo = !l.ReconcileMessage.isEmpty() ? l.ReconcileMessage : c.ReconcileMessage;
        l.CancelUpdates();
        c.CancelUpdates();
        if (!motivo.isEmpty())
            throw EValidationError(motivo);
        return false;
    }
    // Read again so that the rows show what the server now holds; the usage event is recorded only
    // after a successful save.
    c.ReOpen();
    RegistrarEventoDeUso();
    return true;
}

// Cancel ends the edit in progress and CancelUpdates then discards what was already posted
// locally. The links were posted by Criar, so for the commissions the second step is enough.
void TComissaoGeradorLancamentoBase::Cancelar()
{
    FFinanceiro->cdsLanc->Cancel();
    FFinanceiro->cdsLanc->CancelUpdates();
    FComissao->cdsComissao->CancelUpdates();
}
