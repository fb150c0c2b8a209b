/*
 * Keeps the cheque records and issues one cheque for a group of payable entries. TDmCheque defines
 * the data set and its events: defaults for a new record, proposals when account or payee changes,
 * and the checks before a post. TChequeEmissor works in two steps that share its state:
 * PrepararEmissaoDeCheque gathers the entries and leaves a new cheque in insertion for the user to
 * complete, then AtribuirChequeAosLancamentos links the entries to it and saves both together.
 * Both modules must stay alive between the steps, since the issuer holds pointers to them.
 */
#include "ChequeData.h"

#include "comercial/DmClientes.h"
#include "financeiro/FinanceiroData.h"

#include "core/Abort.h"
#include "core/ApplyUpdates.h"
#include "core/Logging.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "report/ReportFunctions.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDate>

namespace {

using T = TFieldType;

// The fields an issued check keeps; the others (clearing, cancellation, the looked-up names)
// may change.
const char *const CamposLivres[] = {"COMPENSADO", "CANCELADO", "CONTA_DESC", "RAZAOSOCIAL", "VALOR_POR_EXTENSO"};

// Used by validar to let these fields change on a cheque already issued. The comparison is exact,
// so the names must be written as the fields are.
bool chqLivre(const QString &campo)
{
    for (const char *c : CamposLivres)
        if (campo == QLatin1String(c))
            return true;
    return false;
}

} // namespace

// Marks a cancelled cheque for display: "123" becomes "123 (C)".
QString TDmCheque::TextoNumero(const QString &numero, bool cancelado)
{
    return cancelado ? numero + QStringLiteral(" (C)") : numero;
}

TDmCheque::TDmCheque(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmCheque"));
    cdsCheques = &AddDataSet(QStringLiteral("cdsCheques"), QStringLiteral("dspCheques"));
    TQueryDataSet &c = *cdsCheques;
    NovoCampo(c, "ID", T::ftFixedChar, 38, "ID").SetRequired(true).SetVisible(false);
    NovoCampo(c, "CONTA_ID", T::ftFixedChar, 38, "Conta").SetRequired(true).SetVisible(false);
    NovoCampo(c, "FAVORECIDO_ID", T::ftFixedChar, 38, "Favorecido").SetVisible(false);
    NovoCampo(c, "NUMERO", T::ftString, 10, "Número").SetRequired(true);
    NovoCampo(c, "CONTA_DESC", T::ftString, 30, "Conta");
    NovoCampo(c, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(c, "RAZAOSOCIAL", T::ftString, 50, "Favorecido");
    NovoCampo(c, "NOMINAL", T::ftString, 50, "Nominal");
    NovoCampo(c, "DATA", T::ftTimeStamp, 0, "Data").SetRequired(true).SetTag(15);
    NovoCampo(c, "VALOR", T::ftFloat, 0, "Valor").SetRequired(true);
    NovoCampo(c, "VALOR_POR_EXTENSO", T::ftString, 250, "Valor por Extenso", TFieldKind::fkInternalCalc);
    NovoCampo(c, "ASSINATURA", T::ftString, 30, "Assinatura").SetRequired(true);
    NovoCampo(c, "OBSERVACAO", T::ftMemo, 0, "Observações");
    NovoCampo(c, "CADASTRO", T::ftTimeStamp, 0, "Data de Cadastro");
    NovoCampo(c, "CIDADE", T::ftString, 30, "Cidade").SetRequired(true);
    NovoCampo(c, "COMPENSADO", T::ftTimeStamp, 0, "Compensado").SetTag(15);
    NovoCampo(c, "CANCELADO", T::ftFixedChar, 1, "Cancelado").SetRequired(true).SetTag(10);
    c.SetPKField(QStringLiteral("ID"));
    c.AddErrorMessage(QStringLiteral("UNQ_CHEQUES_CONTA_NUMERO"),
                      QStringLiteral("Número do cheque já utilizado nesta conta"));
    // Signature and city are proposed from the last cheque posted in this module, which AfterPost
    // remembers; until one is posted they stay blank for the user to fill. CANCELADO must start as
    // "0" because the field is required and validar locks a cheque by that value.
    c.OnNewRecord = [this](TDataSet &d) {
        CampoDe(d, "ID").SetAsString(Guid::create());
        CampoDe(d, "DATA").SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
        CampoDe(d, "CADASTRO").SetAsDateTime(TDateTime::now());
        if (!FAssinatura.isEmpty())
            CampoDe(d, "ASSINATURA").SetAsString(FAssinatura);
        if (!FCidade.isEmpty())
            CampoDe(d, "CIDADE").SetAsString(FCidade);
        CampoDe(d, "CANCELADO").SetAsString(QStringLiteral("0"));
    };
    c.OnCalcFields = [](TDataSet &d) {
        const TField &v = CampoDe(d, "VALOR");
        // A null value gives an empty text rather than the words for zero.
        CampoDe(d, "VALOR_POR_EXTENSO")
            .SetAsString(v.IsNull() ? QString()
                                    : TReportFunctions::ValorPorExtenso(TCurrency::fromDouble(v.AsFloat())));
    };
    c.BeforePost = [this](TDataSet &d) { validar(d); };
    c.AfterPost = [this](TDataSet &d) {
        FAssinatura = CampoDe(d, "ASSINATURA").AsString();
        FCidade = CampoDe(d, "CIDADE").AsString();
    };
    // The mark is added to the shown text and never stored, so NUMERO keeps the plain number that
    // is copied to the entries.
    CampoDe(c, "NUMERO").OnGetText = [](const TField &f) {
        return TextoNumero(f.AsString(), CampoDe(*f.DataSet(), "CANCELADO").AsString() == u"1");
    };
    // These two handlers also run when code sets the fields, and PrepararEmissaoDeCheque relies on
    // that to have a number proposed.
    CampoDe(c, "CONTA_ID").OnChange = [this](TField &) { contaAlterada(); };
    CampoDe(c, "FAVORECIDO_ID").OnChange = [this](TField &) { favorecidoAlterado(); };
    std::vector<TField *> grade;
    for (const char *n : {"NUMERO", "DATA", "CONTA_DESC", "RAZAOSOCIAL", "DESCRICAO", "VALOR", "COMPENSADO"})
        grade.push_back(&CampoDe(c, n));
    c.CreateView(QStringLiteral("Padrão"), grade, true).AddSummaries({&CampoDe(c, "VALOR")}, TSummaryKind::skSum);

    cdsProximoNumeroCheque =
        &AddDataSet(QStringLiteral("cdsProximoNumeroCheque"), QStringLiteral("dspProximoNumeroCheque"));
    cdsProximoNumeroCheque->AddField(QStringLiteral("PROXIMO_NUMERO"), T::ftInteger);
    cdsProximoNumeroCheque->Params().CreateParam(T::ftString, QStringLiteral("CONTA_ID"));
    SetDataSet(cdsCheques);
}

TDmCheque::~TDmCheque() = default;

// Proposes the account's next cheque number, during insertion only, so changing the account of an
// existing cheque does not renumber it.
void TDmCheque::contaAlterada()
{
    TQueryDataSet &c = *cdsCheques;
    const TField &conta = CampoDe(c, "CONTA_ID");
    if (c.State() != TDataSetState::dsInsert || conta.IsNull())
        return;
    QString numero;
    try {
        TQueryDataSet &p = *cdsProximoNumeroCheque;
        // Closed first so that the query runs again with the new account instead of keeping the
        // previous account's answer.
        p.Close();
        p.Params().ParamByName(QStringLiteral("CONTA_ID")).SetValue(TVariant(conta.AsString().trimmed()));
        p.Open();
        if (!p.IsEmpty() && !CampoDe(p, "PROXIMO_NUMERO").IsNull())
            numero = QString::number(CampoDe(p, "PROXIMO_NUMERO").AsInteger());
        p.Close();
    } catch (const EError &e) {
        // A failed lookup is logged and not raised: the user can still type the number.
        TLog::Instance().LogException(QStringLiteral("Não foi possível obter o próximo número do cheque"), e);
    }
    // Also runs when nothing was found, clearing a number proposed for another account.
    CampoDe(c, "NUMERO").SetAsString(numero);
}

void TDmCheque::favorecidoAlterado()
{
    // The payee's legal name, shown and proposed as the name the check is made out to.
    TQueryDataSet &c = *cdsCheques;
    const QString id = CampoDe(c, "FAVORECIDO_ID").AsString().trimmed();
    QString razao;
    if (!id.isEmpty()) {
        // The clients module is created on first need and kept, so rows already loaded are
        // searched before a record is fetched.
        if (!m_pessoas)
            m_pessoas.reset(GetLookup().Clonar<TClienteDM>(nullptr));
        TQueryDataSet &p = *m_pessoas->cdsClientes;
        if ((p.Active() && p.LocateRecordByPk(id)) || p.TryGetRecordByPK(TVariant(id)))
            razao = CampoDe(p, "RAZAOSOCIAL").AsString().left(50);
    }
    // With no payee, or one that is not found, both names are cleared, so the cheque does not keep
    // the name of the payee chosen before.
    CampoDe(c, "RAZAOSOCIAL").SetAsString(razao);
    CampoDe(c, "NOMINAL").SetAsString(razao);
}

// Runs before every post and throws to refuse it. A payee or a description is enough, which lets a
// cheque for several payees go out with a description alone.
void TDmCheque::validar(TDataSet &d)
{
    if (CampoVazio(d, "FAVORECIDO_ID") && CampoVazio(d, "DESCRICAO"))
        throw EValidationError(QStringLiteral("Especifique um favorecido ou uma descrição!"));
    if (CampoDe(d, "VALOR").IsNull() || CampoDe(d, "VALOR").AsFloat() <= 0)
        throw EValidationError(QStringLiteral("Valor deve ser maior que zero!"));
    // Locks an issued cheque while CANCELADO is "0": changing VALOR from 100 to 120 is refused,
    // while filling COMPENSADO passes. The current value of CANCELADO decides, so an edit that
    // sets it to "1" is not compared field by field.
    if (CampoDe(d, "CANCELADO").AsString() == u"0" && d.State() == TDataSetState::dsEdit)
        for (int i = 0; i < d.FieldCount(); ++i) {
            const TField &f = d.Fields(i);
            if (f.FieldKind() != TFieldKind::fkData || chqLivre(f.FieldName()))
                continue;
            // An unassigned old value means there is nothing to compare with, so the field is
            // passed over.
            const TVariant antes = f.OldValue();
            if (!antes.isUnassigned() && antes != f.Value())
                throw EValidationError(QStringLiteral("Não é permitido alterar cheque já emitido. Para alterar é "
                                                      "necessário cancelar o cheque."));
        }
}

// ---- issue from entries -----------------------------------------------------------------------

std::function<bool(const QString &)> &TChequeEmissor::Pergunta()
{
    static std::function<bool(const QString &)> pergunta = [](const QString &texto) { return Confirmar(texto); };
    return pergunta;
}

// Expects at least one entry with a cheque. One of one and one of several have their own wording;
// from two on the count goes into the text, so 3 gives "3 lançamentos já possuem...".
QString TChequeEmissor::FormatarPergunta(int jaEmitidos, int selecionados)
{
    if (jaEmitidos == 1)
        return selecionados == 1
                   ? QStringLiteral("Este lançamento já possui cheque emitido. Se você emitir outro cheque, o anterior "
                                    "será desvinculado do lançamento. Confirma?")
                   : QStringLiteral("Um dos lançamentos já possui cheque emitido. Se você emitir outro cheque, o "
                                    "anterior será desvinculado do lançamento. Confirma?");
    return QStringLiteral("%1 lançamentos já possuem cheque emitido. Se você emitir outro cheque, os anteriores serão "
                          "desvinculados dos lançamentos. Confirma?")
        .arg(jaEmitidos);
}

// Collects the codes and counts the entries that already have a cheque. A single receivable ("C")
// rejects the whole selection, and the user's row is restored before the exception leaves.
void TChequeEmissor::AdicionarLancamentos()
{
    TQueryDataSet &l = *FDMFinanceiro->cdsLanc;
    const TBookmark marca = l.GetBookmark();
    for (l.First(); !l.Eof(); l.Next()) {
        if (CampoDe(l, "MOVIMENTO").AsString().trimmed() == u"C") {
            if (l.BookmarkValid(marca))
                l.GotoBookmark(marca);
            throw EValidationError(QStringLiteral("Não é permitido emitir cheque para contas a receber."));
        }
        if (!CampoDe(l, "CHEQUE_NUMERO").IsNull())
            ++FChequeJaEmitido;
        FLancamentos << CampoDe(l, "CODIGO").AsString().trimmed();
    }
    if (l.BookmarkValid(marca))
        l.GotoBookmark(marca);
}

bool TChequeEmissor::PrepararEmissaoDeCheque(TDmCheque &DMCheque, TDmFinanceiro &DMFinanceiro)
{
    FDMCheque = &DMCheque;
    FDMFinanceiro = &DMFinanceiro;
    // The issuer can be used again, so what an earlier or interrupted preparation gathered is
    // dropped first.
    FLancamentos.clear();
    FChequeJaEmitido = 0;
    TQueryDataSet &l = *DMFinanceiro.cdsLanc;
    if (!l.Active() || l.IsEmpty())
        throw EValidationError(QStringLiteral("Selecione o(s) lançamento(s) para emissão de cheque"));
    // Runs before the cheque data set is touched, so a refused selection leaves no half-filled
    // cheque behind.
    AdicionarLancamentos();

    TCurrency total;
    QString favorecido;
    QString nominal;
    bool mesmoFavorecido = true;
    const TBookmark marca = l.GetBookmark();
    for (l.First(); !l.Eof(); l.Next()) {
        // Summed as money, not floating point, so cents add up exactly: 100.00 and 50.50 give
        // 150.50.
        total += CampoDe(l, "VALORFINAL").AsCurrency();
        const QString cliente = CampoDe(l, "CLIENTE").AsString().trimmed();
        // The first row supplies the payee the others are compared with; one different client is
        // enough to leave the cheque's payee blank.
        if (l.RecNo() == 1) {
            favorecido = cliente;
            nominal = CampoDe(l, "RAZAOSOCIAL").AsString();
        } else if (cliente != favorecido)
            mesmoFavorecido = false;
    }
    // The position matters here beyond courtesy: date, description and account of the cheque are
    // read below from the current entry.
    if (l.BookmarkValid(marca))
        l.GotoBookmark(marca);

    TQueryDataSet &c = *DMCheque.cdsCheques;
    if (!c.Active())
        c.OpenEmpty();
    c.Append();
    CampoDe(c, "DATA").SetValue(CampoDe(l, "VENCIMENTO").Value());
    CampoDe(c, "DESCRICAO").SetValue(CampoDe(l, "DESCRICAO").Value());
    // Setting the account triggers contaAlterada, which proposes the number; the record must
    // already be in insertion for that.
    CampoDe(c, "CONTA_ID").SetValue(CampoDe(l, "CONTA").Value());
    CampoDe(c, "VALOR").SetAsFloat(total.toDouble());
    if (mesmoFavorecido && !favorecido.isEmpty()) {
        // Must come before the two names: its change event fills them from the client record, and
        // the entry's own name then replaces them.
        CampoDe(c, "FAVORECIDO_ID").SetAsString(favorecido);
        CampoDe(c, "RAZAOSOCIAL").SetAsString(nominal);
        CampoDe(c, "NOMINAL").SetAsString(nominal);
    }
    // Asked after the cheque is filled, so a refusal has to cancel the insertion. On true the
    // record is still unposted, for the form to complete.
    if (FChequeJaEmitido > 0 && !Pergunta()(FormatarPergunta(FChequeJaEmitido, int(FLancamentos.size())))) {
        c.Cancel();
        return false;
    }
    return true;
}

bool TChequeEmissor::AtribuirChequeAosLancamentos()
{
    ORBENTA_ASSERT(FDMCheque && FDMFinanceiro && !FLancamentos.isEmpty());
    TQueryDataSet &c = *FDMCheque->cdsCheques;
    TQueryDataSet &l = *FDMFinanceiro->cdsLanc;
    // Settles a pending edit of the cheque, so the ID, number and account copied to the entries
    // are final.
    c.CheckBrowseMode();
    const TField &compensado = CampoDe(c, "COMPENSADO");
    try {
        for (const QString &codigo : FLancamentos) {
            if (!l.LocateRecordByPk(codigo))
                throw EValidationError(QStringLiteral("Registro não encontrado."));
            l.Edit();
            CampoDe(l, "CHEQUE_ID").SetValue(CampoDe(c, "ID").Value());
            CampoDe(l, "CHEQUE_NUMERO").SetValue(CampoDe(c, "NUMERO").Value());
            CampoDe(l, "CONTA").SetValue(CampoDe(c, "CONTA_ID").Value());
            // The entry counts as settled on the cheque's clearing date, or today while it has not
            // cleared.
            CampoDe(l, "LIQUIDADO")
                .SetValue(compensado.IsNull() ? TVariant(TDateTime::fromDate(QDate::currentDate()))
                                              : compensado.Value());
            l.Post();
        }
    } catch (...) {
        // Cancel drops the entry being edited and CancelUpdates the ones already changed, so a
        // failure midway leaves no entry linked.
        l.Cancel();
        l.CancelUpdates();
        throw;
    }
    // The check first, then the entries that point to it, in one call.
    const QList<TQueryDataSet *> conjuntos{&c, &l};
    int erros = 0;
    try {
        // A configured client connection is used when there is one; otherwise the updates go
        // through the cheque data set's own provider. Either way no errors are tolerated.
        if (TQueryDataSet::Services().clientConnection) {
            IClientConnection *conexao = TQueryDataSet::Services().clientConnection();
            ORBENTA_ASSERT(conexao);
            erros = conexao->ApplyCDS(conjuntos, 0);
        } else {
            TProviderConnection conexao(*c.Provider());
            erros = conexao.ApplyCDS(conjuntos, 0);
        }
    } catch (...) {
        // The check stays pending in its form; the entries lose the links they were given.
        l.CancelUpdates();
        throw;
    }
    // Errors reported by count undo the links as an exception does, but the caller is told by
    // false.
    if (erros > 0) {
        l.CancelUpdates();
        return false;
    }
    return true;
}
