/*
 * Keeps the prizes with their stock movements, and the list of listeners who won them. In
 * `TDMPremio` the movements are a detail of the prize, and the prize's quantity is derived: each
 * posted or deleted movement sums them again into the master row. `TDmPremiado` lists recent
 * winners of the current company and changes one field, the delivery status, applying it to the
 * server at once and then reloading. Both read the company when they need it, through one helper,
 * so they follow the company in use.
 */
#include "PremioData.h"

#include "core/DataSetHelpers.h"
#include "core/ParamManager.h"
#include "core/TelefoneUtils.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDateTime>

namespace {

using F = TFieldType;

QString premioEmpresa()
{
    return GetParamManager().CompanyID();
}

} // namespace

// Turns the stored status code into the text shown. An unknown code comes back unchanged, so it
// stays visible in the grid instead of turning blank.
QString TTextoPremios::Situacao(const QString &entregue)
{
    if (entregue == u"0")
        return QStringLiteral("Não entregue");
    if (entregue == u"1")
        return QStringLiteral("Entregue");
    if (entregue == u"2")
        return QStringLiteral("Vencido");
    if (entregue == u"3")
        return QStringLiteral("Cancelado");
    return entregue;
}

// Only builds the question; nothing is deleted here.
QString TTextoPremios::ConfirmacaoAtualizarEstoque(int dias)
{
    return QStringLiteral("Este procedimento exclui os prêmios que não foram retirados em %1 dia(s). Confirma?")
        .arg(dias);
}

// Sets up prizes and movements as master and detail, with the events that keep the quantity in
// step. Nothing is opened here.
TDMPremio::TDMPremio(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMPremio"));
    cdsPremio = &AddDataSet(QStringLiteral("cdsPremio"), QStringLiteral("dspPremio"));
    TQueryDataSet &p = *cdsPremio;
    NovoCampo(p, "IDPREMIO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(p, "DESCRICAO", F::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(p, "QUANTIDADE", F::ftInteger, 0, "Quantidade");
    NovoCampo(p, "ESTOQUEMINIMO", F::ftSmallint, 0, "Estoque Mínimo");
    NovoCampo(p, "DIASSEMGANHAR", F::ftSmallint, 0, "Dias Sem Ganhar").SetRequired(true);
    NovoCampo(p, "EMPRESA", F::ftString, 38, "Empresa").SetVisible(false);
    NovoCampo(p, "LIBERADO", F::ftFixedChar, 1, "Disponível").SetRequired(true).SetTag(10);
    p.SetPKField(QStringLiteral("IDPREMIO"));
    p.CreateView(QStringLiteral("Padrão"), p.FieldList(QStringLiteral("DESCRICAO;QUANTIDADE;ESTOQUEMINIMO;LIBERADO")),
                 true);
    // The key is created on the client, so movements can be linked to a new prize before it has
    // been stored. A new prize starts available, with no stock.
    p.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "IDPREMIO").SetAsString(Guid::create());
        CampoDe(d, "QUANTIDADE").SetAsInteger(0);
        CampoDe(d, "ESTOQUEMINIMO").SetAsInteger(0);
        CampoDe(d, "DIASSEMGANHAR").SetAsInteger(0);
        CampoDe(d, "LIBERADO").SetAsString(QStringLiteral("1"));
        CampoDe(d, "EMPRESA").SetAsString(premioEmpresa());
    };
    // Runs before each post of a prize; raising here stops the post. Zero is accepted in both
    // fields, and the quantity is not checked because it comes from the movements.
    p.BeforePost = [](TDataSet &d) {
        if (CampoDe(d, "ESTOQUEMINIMO").AsInteger() < 0)
            throw EValidationError(QStringLiteral("Não é permitido estoque mínimo menor que zero."));
        if (CampoDe(d, "DIASSEMGANHAR").AsInteger() < 0)
            throw EValidationError(QStringLiteral("Não é permitido dias sem ganhar menor que zero."));
    };

    cdsMovPremio = &AddDataSet(QStringLiteral("cdsMovPremio"), QStringLiteral("dspMovPremio"));
    TQueryDataSet &m = *cdsMovPremio;
    NovoCampo(m, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(m, "IDPREMIO", F::ftString, 38, "Prêmio").SetVisible(false).SetRequired(true);
    NovoCampo(m, "DESCRICAO", F::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(m, "DATA", F::ftTimeStamp, 0, "Data").SetRequired(true);
    NovoCampo(m, "QUANTIDADE", F::ftSmallint, 0, "Quantidade").SetRequired(true);
    NovoCampo(m, "CUSTOUNITARIO", F::ftCurrency, 0, "Custo Unitario");
    NovoCampo(m, "SORTEADO_ID", F::ftString, 38, "Sorteado").SetVisible(false);
    NovoCampo(m, "ENTREGUE", F::ftFixedChar, 1, "Entregue").SetVisible(false);
    m.SetPKField(QStringLiteral("CODIGO"));
    m.CreateView(QStringLiteral("Padrão"), m.FieldList(QStringLiteral("DATA;QUANTIDADE;DESCRICAO")), true);
    m.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        // Built from a date alone, so a new movement carries no time of day.
        CampoDe(d, "DATA").SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
        CampoDe(d, "QUANTIDADE").SetAsInteger(1);
    };
    // Both events are needed: a post covers new and changed movements, and a delete must lower the
    // quantity too.
    m.AfterPost = [this](TDataSet &) { somarEstoque(); };
    m.AfterDelete = [this](TDataSet &) { somarEstoque(); };
    // Links each movement to its prize through IDPREMIO, so the sums below cover the movements of
    // the current prize.
    p.AddDetail(m, &CampoDe(m, "IDPREMIO"));

    // The lookup lists from `cdsPremio` itself, not from a copy. It therefore shows whatever
    // conditions that data set was last opened with, and needs it open, which `OpenLookups` sees
    // to.
    m_lookupItem.ListSource = cdsPremio;
    m_lookupItem.KeyFieldNames = QStringLiteral("IDPREMIO");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE")};
    SetDataSet(cdsPremio);
}

// Adds up the movements from scratch instead of applying a difference, so repeated calls give the
// same result: movements of 10 and 5 give 15, and deleting the second gives 10. The prize is left
// in edit state, not posted, so the new quantity is saved or cancelled with the rest of the prize.
void TDMPremio::somarEstoque()
{
    TQueryDataSet &p = *cdsPremio;
    if (!p.Active())
        return;
    const int soma = TDataSetHelper::Sum(*cdsMovPremio, CampoDe(*cdsMovPremio, "QUANTIDADE")).toInt();
    // A prize already being edited or inserted is written to directly, keeping what the user has
    // typed so far.
    if (p.State() == TDataSetState::dsBrowse)
        p.Edit();
    CampoDe(p, "QUANTIDADE").SetAsInteger(soma);
}

// Brings a loaded prize's quantity in line with its movements without leaving a pending change.
// Unlike `somarEstoque`, it posts the row and merges the change log, so the correction lives in
// the client's data and is not sent as an update.
void TDMPremio::AcertarEstoqueGravado()
{
    TQueryDataSet &p = *cdsPremio;
    // The merge at the end takes in every logged change, so the method steps back if the prize is
    // being edited or changes are pending. Otherwise the user's own edits would count as already
    // stored and never reach the server.
    if (!p.Active() || p.IsEmpty() || !cdsMovPremio->Active() || p.State() != TDataSetState::dsBrowse
        || p.ChangeCount() > 0)
        return;
    const int soma = TDataSetHelper::Sum(*cdsMovPremio, CampoDe(*cdsMovPremio, "QUANTIDADE")).toInt();
    // When the quantity already matches, the row is left untouched and no post events fire.
    if (CampoDe(p, "QUANTIDADE").AsInteger() == soma)
        return;
    p.Edit();
    CampoDe(p, "QUANTIDADE").SetAsInteger(soma);
    p.Post();
    p.MergeChangeLog();
}

// Conditions pile up on the data set, so the old ones are cleared before the availability filter
// is added. The data set is closed first, and the filter applies from the opening.
void TDMPremio::AbrirPremiosDisponiveis()
{
    TQueryDataSet &p = *cdsPremio;
    p.Close();
    p.ClearConditions();
    // The server keeps to the company's prizes and those of every company.
    p.AddCondition(QStringLiteral("LIBERADO"), qcEqual, TVariant(QStringLiteral("1")), false);
    p.Open();
}

// Cost of the current movement only, not of all movements: 3 units at 2.50 give 7.50. A closed
// data set or a movement without a unit cost gives zero.
TCurrency TDMPremio::CalcularCustoTotal() const
{
    const TQueryDataSet &m = *cdsMovPremio;
    const TField &custo = CampoDe(m, "CUSTOUNITARIO");
    if (!m.Active() || custo.IsNull())
        return TCurrency();
    return custo.AsCurrency() * CampoDe(m, "QUANTIDADE").AsInteger();
}

// An open data set is left as it is, so a prize being edited is not lost and other conditions stay
// in force.
void TDMPremio::OpenLookups()
{
    if (!cdsPremio->Active())
        AbrirPremiosDisponiveis();
}

// Set after the base call, so it overrides whatever answer the base gave: this module always asks
// to be destroyed when the company changes.
void TDMPremio::CompanyChanged(bool &destruir)
{
    TCustomDM::CompanyChanged(destruir);
    destruir = true;
}

// Almost every field is read-only because the list shows data kept elsewhere; the status is the
// exception.
TDmPremiado::TDmPremiado(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPremiado"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspPremiados"));
    TQueryDataSet &c = *cds;
    NovoCampo(c, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(c, "OUVINTE", F::ftString, 38, "Ouvinte").SetVisible(false).SetReadOnly(true);
    NovoCampo(c, "OUVINTE_NOME", F::ftString, 50, "Ouvinte").SetReadOnly(true);
    NovoCampo(c, "OUVINTE_TELEFONE", F::ftString, 20, "Telefone").SetReadOnly(true);
    NovoCampo(c, "RG", F::ftString, 20, "RG").SetReadOnly(true);
    NovoCampo(c, "PREMIO_DESCRICAO", F::ftString, 50, "Prêmio").SetReadOnly(true);
    NovoCampo(c, "PROMOCAO_NOME", F::ftString, 30, "Promoção").SetReadOnly(true);
    NovoCampo(c, "REALIZADO_EM", F::ftTimeStamp, 0, "Premiado em").SetReadOnly(true);
    NovoCampo(c, "REALIZADO_POR_NOME", F::ftString, 50, "Premiado por").SetReadOnly(true);
    NovoCampo(c, "PRACA_NOME", F::ftString, 30, "Praça").SetReadOnly(true);
    NovoCampo(c, "CIDADE_NOME", F::ftString, 50, "Cidade").SetReadOnly(true);
    NovoCampo(c, "BAIRRO_NOME", F::ftString, 20, "Bairro").SetReadOnly(true);
    // The one field that can be edited here, and the one `ModificarSituacao` writes.
    NovoCampo(c, "ENTREGUE", F::ftFixedChar, 1, "Situação").SetRequired(true);
    NovoCampo(c, "DT_ENTREGA", F::ftTimeStamp, 0, "Entregue em").SetReadOnly(true);
    NovoCampo(c, "ENTREGADOR", F::ftString, 38, "Entregador").SetVisible(false).SetReadOnly(true);
    NovoCampo(c, "ENTREGADOR_NOME", F::ftString, 50, "Entregue por").SetReadOnly(true);
    NovoCampo(c, "EMPRESA_ID", F::ftString, 38, "Empresa").SetVisible(false).SetReadOnly(true);
    NovoCampo(c, "SORTEIO_ID", F::ftString, 38, "Sorteio").SetVisible(false).SetReadOnly(true);
    NovoCampo(c, "INFO_ADICIONAL", F::ftString, 30, "Informação Adicional").SetReadOnly(true);
    c.SetPKField(QStringLiteral("CODIGO"));
    TTelefoneUtils::LigarEventosParaFormatacao({&CampoDe(c, "OUVINTE_TELEFONE")});
    // Changes only the text displayed. The field keeps its code, which is what the conditions and
    // `SituacaoAposEntregue` compare.
    CampoDe(c, "ENTREGUE").OnGetValueText = [](const TVariant &v) { return TTextoPremios::Situacao(v.toString()); };
    c.CreateView(QStringLiteral("Padrão"),
                 c.FieldList(QStringLiteral("OUVINTE_NOME;PREMIO_DESCRICAO;PROMOCAO_NOME;REALIZADO_EM;ENTREGUE")),
                 true);
    SetDataSet(cds);
}

// The default list: the current company's winners since midnight seven days ago, without the
// cancelled ones (status 3). Opened on the 9th, it starts on the 2nd, and there is no upper limit
// on the date.
void TDmPremiado::AbrirPremiados()
{
    TQueryDataSet &c = *cds;
    c.Close();
    c.ClearConditions();
    TDmPremiado::CondicaoEmpresa(c);
    c.AddCondition(QStringLiteral("REALIZADO_EM"), qcMajorOrEqual,
                   TVariant(TDateTime::fromDate(QDate::currentDate().addDays(-7))), false);
    c.AddCondition(QStringLiteral("ENTREGUE"), qcNotEqual, TVariant(QStringLiteral("3")), false);
    c.Open();
}

// Works as a switch: "0" becomes "1", and anything else goes back to "0". That includes expired
// ("2") and cancelled ("3"), not just delivered.
QString TDmPremiado::SituacaoAposEntregue(const QString &atual)
{
    return atual == u"0" ? QStringLiteral("1") : QStringLiteral("0");
}

// Stores the new status of the current winner at once. It does nothing when the list is closed or
// empty, and does not check the code it is given.
void TDmPremiado::ModificarSituacao(const QString &situacao)
{
    TQueryDataSet &c = *cds;
    if (!c.Active() || c.IsEmpty())
        return;
    // Kept before the update because the refresh may leave the cursor on another row, and the
    // refreshed row may no longer meet the list's conditions.
    const QString codigo = CampoDe(c, "CODIGO").AsString();
    c.Edit();
    CampoDe(c, "ENTREGUE").SetAsString(situacao);
    c.Post();
    try {
        // No errors are tolerated. If the server refuses the row, the change is undone so the grid
        // shows the stored status again, and the method returns without raising.
        if (c.ApplyUpdates(0) > 0) {
            c.CancelUpdates();
            return;
        }
    } catch (...) {
        // An exception undoes the pending change in the same way, then goes on to the caller.
        c.CancelUpdates();
        throw;
    }
    // Who delivered and when are the server's.
    c.Refresh();
    // Returns to the same winner. A winner just set to cancelled can be gone from the list by now,
    // as `AbrirPremiados` excludes that status.
    c.Locate(QStringLiteral("CODIGO"), TVariant(codigo));
}

// Only adds the condition to the data set it is given. The caller clears the old ones beforehand
// and opens afterwards, as `AbrirPremiados` does.
void TDmPremiado::CondicaoEmpresa(TQueryDataSet &c)
{
    c.AddCondition(QStringLiteral("EMPRESA_ID"), qcEqual, TVariant(premioEmpresa()), false);
}
