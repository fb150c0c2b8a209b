/*
 * Holds the raffle's record, checks it and passes it to the server, which draws, cancels and
 * stores. A new raffle is typed into `cdsSorteio` in insert mode but never applied from there: its
 * settings are validated, packed into a map and sent, and the id that comes back is used to read
 * the stored raffle. Drawing and cancelling both end by reopening that single raffle, so callers
 * find it as the current row with winners and participants loaded.
 */
#include "SorteioData.h"

#include "PromocaoData.h"

#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcValue.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

using F = TFieldType;

} // namespace

// Builds the three data sets field by field. The details are linked last, because `AddDetail`
// needs their SORTEIO_ID fields to exist already.
TDmSorteio::TDmSorteio(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSorteio"));
    cdsSorteio = &AddDataSet(QStringLiteral("cdsSorteio"), QStringLiteral("dspSorteio"));
    TQueryDataSet &s = *cdsSorteio;
    NovoCampo(s, "SORTEIO_ID", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(s, "PROMOCAO_ID", F::ftString, 38, "Promoção").SetVisible(false);
    NovoCampo(s, "PREMIO_ID", F::ftString, 38, "Prêmio").SetVisible(false).SetRequired(true);
    NovoCampo(s, "QUANTIDADE_OUVINTES", F::ftInteger, 0, "Quantidade Sorteados").SetRequired(true);
    NovoCampo(s, "AUTOMATICO", F::ftFixedChar, 1, "Automático").SetTag(10);
    NovoCampo(s, "REALIZADO_EM", F::ftTimeStamp, 0, "Realizado em");
    NovoCampo(s, "REALIZADO_POR", F::ftString, 38, "Realizado por").SetVisible(false);
    NovoCampo(s, "REALIZADO_POR_NOME", F::ftString, 50, "Realizado por");
    NovoCampo(s, "PREMIO_DESCRICAO", F::ftString, 50, "Prêmio");
    NovoCampo(s, "PROMOCAO_NOME", F::ftString, 30, "Promoção");
    NovoCampo(s, "IDADE_MINIMA", F::ftInteger, 0, "Idade Mínima");
    NovoCampo(s, "IDADE_MAXIMA", F::ftInteger, 0, "Idade Máxima");
    NovoCampo(s, "SEXO", F::ftString, 10, "Sexo");
    NovoCampo(s, "CIDADE_ID", F::ftString, 38, "Cidade").SetVisible(false);
    NovoCampo(s, "CIDADE_NOME", F::ftString, 50, "Cidade");
    NovoCampo(s, "PRACA_ID", F::ftString, 38, "Praça").SetVisible(false);
    NovoCampo(s, "PRACA_NOME", F::ftString, 30, "Praça");
    NovoCampo(s, "INFO_ADICIONAL", F::ftString, 30, "Informação Adicional");
    NovoCampo(s, "SOMENTE_RG", F::ftFixedChar, 1, "Somente RG").SetTag(10);
    NovoCampo(s, "SOMENTE_PASSAPORTE", F::ftFixedChar, 1, "Somente Passaporte").SetTag(10);
    NovoCampo(s, "EXCLUIR_INSCRICOES", F::ftFixedChar, 1, "Excluir Inscrições").SetTag(10);
    NovoCampo(s, "CANCELADO_EM", F::ftTimeStamp, 0, "Cancelado em");
    NovoCampo(s, "CANCELADO_POR", F::ftString, 38, "Cancelado por").SetVisible(false);
    NovoCampo(s, "CANCELADO_POR_NOME", F::ftString, 50, "Cancelado por");
    NovoCampo(s, "EMPRESA_ID", F::ftString, 38, "Empresa").SetVisible(false);
    NovoCampo(s, "DIAS_SEM_GANHAR", F::ftSmallint, 0, "Dias Sem Ganhar");
    NovoCampo(s, "POR_PARTICIPACAO", F::ftFixedChar, 1, "Tipo de Sorteio").SetVisible(false).SetRequired(true);
    NovoCampo(s, "PARTICIPACAO_INICIO", F::ftTimeStamp, 0, "Participações de");
    NovoCampo(s, "PARTICIPACAO_FIM", F::ftTimeStamp, 0, "Participações até");
    s.SetPKField(QStringLiteral("SORTEIO_ID"));
    s.CreateView(QStringLiteral("Padrão"),
                 s.FieldList(QStringLiteral("REALIZADO_EM;REALIZADO_POR_NOME;CANCELADO_EM;CANCELADO_POR_NOME;"
                                            "PREMIO_DESCRICAO;PROMOCAO_NOME;AUTOMATICO")),
                 true);
    // The defaults describe the widest raffle: one winner, both sexes, ages 0 to 250 and every
    // restriction off. The promotion and the prize get no default, so `ValidarSorteio` refuses a
    // record left as it starts.
    s.OnNewRecord = [](TDataSet &d) {
        // This key identifies only the local record. It is not among the settings sent, and after
        // the draw the raffle is read by the id the server returns.
        CampoDe(d, "SORTEIO_ID").SetAsString(Guid::create());
        CampoDe(d, "QUANTIDADE_OUVINTES").SetAsInteger(1);
        CampoDe(d, "AUTOMATICO").SetAsString(QStringLiteral("1"));
        CampoDe(d, "SEXO").SetAsString(QStringLiteral("Ambos"));
        CampoDe(d, "IDADE_MINIMA").SetAsInteger(0);
        CampoDe(d, "IDADE_MAXIMA").SetAsInteger(IdadeLimite);
        // "0" in POR_PARTICIPACAO also means that no participation period is demanded until the
        // operator changes the type.
        for (const char *c : {"SOMENTE_RG", "SOMENTE_PASSAPORTE", "EXCLUIR_INSCRICOES", "POR_PARTICIPACAO"})
            CampoDe(d, c).SetAsString(QStringLiteral("0"));
        CampoDe(d, "EMPRESA_ID").SetAsString(GetParamManager().CompanyID());
    };
    LimitarIdades();

    cdsSorteado = &AddDataSet(QStringLiteral("cdsSorteado"), QStringLiteral("dspSorteado"));
    TQueryDataSet &w = *cdsSorteado;
    NovoCampo(w, "CODIGO", F::ftString, 38, "Código").SetVisible(false).SetRequired(true);
    NovoCampo(w, "OUVINTE", F::ftString, 38, "Ouvinte").SetVisible(false);
    NovoCampo(w, "ENTREGUE", F::ftFixedChar, 1, "Situação").SetVisible(false);
    NovoCampo(w, "DT_ENTREGA", F::ftTimeStamp, 0, "Entregue em").SetVisible(false);
    NovoCampo(w, "ENTREGADOR", F::ftString, 38, "Entregador").SetVisible(false);
    NovoCampo(w, "SORTEIO_ID", F::ftString, 38, "Sorteio").SetVisible(false);
    NovoCampo(w, "OUVINTE_NOME", F::ftString, 50, "Ouvinte");
    w.SetPKField(QStringLiteral("CODIGO"));
    w.SetIndexFieldNames(QStringLiteral("OUVINTE_NOME"));
    cdsParticipante = &AddDataSet(QStringLiteral("cdsParticipante"), QStringLiteral("dspParticipante"));
    TQueryDataSet &p = *cdsParticipante;
    NovoCampo(p, "SORTEIO_ID", F::ftString, 38, "Sorteio").SetVisible(false);
    NovoCampo(p, "OUVINTE_ID", F::ftString, 38, "Ouvinte").SetVisible(false);
    NovoCampo(p, "OUVINTE_NOME", F::ftString, 50, "Nome");
    NovoCampo(p, "INSCRITO_EM", F::ftTimeStamp, 0, "Inscrito em");
    NovoCampo(p, "INSCRITO_POR_NOME", F::ftString, 50, "Inscrito por");
    // Winners and participants hang on the raffle through SORTEIO_ID, which is what `FetchDetail`
    // in `AbrirSorteio` relies on.
    s.AddDetail(w, &CampoDe(w, "SORTEIO_ID"));
    s.AddDetail(p, &CampoDe(p, "SORTEIO_ID"));
    SetDataSet(cdsSorteio);
}

// Checks each age by itself as it is set: 0 and 250 pass, -1 and 251 throw, and a null passes.
// Whether the two ages fit together is left to `ValidarSorteio`, since one is set before the
// other. The 250 in the message is written out and has to follow `IdadeLimite`.
void TDmSorteio::LimitarIdades()
{
    for (const char *c : {"IDADE_MINIMA", "IDADE_MAXIMA"}) {
        TField &f = CampoDe(*cdsSorteio, c);
        f.OnValidate = [](TField &campo, const TVariant &v) {
            if (!v.isNullOrUnassigned() && (v.toInt() < 0 || v.toInt() > IdadeLimite))
                throw EValidationError(
                    QStringLiteral("O valor de \"%1\" precisa estar entre 0 e 250.").arg(campo.DisplayLabel()));
        };
    }
}

// Stops at the first rule broken, so the operator sees one message at a time and the order of the
// tests decides which. It only reads the record, so it can be run again after a correction.
void TDmSorteio::ValidarSorteio() const
{
    const TQueryDataSet &s = *cdsSorteio;
    // Text made only of spaces counts as empty too, not just null.
    auto vazio = [&](const char *c) {
        const TField &f = CampoDe(s, c);
        return f.IsNull() || f.AsString().trimmed().isEmpty();
    };
    const TField &inicio = CampoDe(s, "PARTICIPACAO_INICIO");
    const TField &fim = CampoDe(s, "PARTICIPACAO_FIM");
    // One end of the period is enough: a raffle by participation with a start and no end passes.
    // It is refused only when both are missing.
    if (CampoDe(s, "POR_PARTICIPACAO").AsString() == u"1" && inicio.IsNull() && fim.IsNull())
        throw EValidationError(QStringLiteral("Informe o período das participações!"));
    // Compares the full time stamps, and equal ones pass. With one end open there is nothing to
    // compare.
    if (!inicio.IsNull() && !fim.IsNull() && fim.AsDateTime() < inicio.AsDateTime())
        throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    if (vazio("PROMOCAO_ID"))
        throw EValidationError(QStringLiteral("Selecione uma promoção!"));
    if (vazio("PREMIO_ID"))
        throw EValidationError(QStringLiteral("Selecione um prêmio!"));
    if (CampoDe(s, "QUANTIDADE_OUVINTES").AsInteger() <= 0)
        throw EValidationError(QStringLiteral("Quantidade precisa ser maior que zero!"));
    // Equal ages pass, so 18 to 18 is a valid raffle for that single age.
    if (CampoDe(s, "IDADE_MAXIMA").AsInteger() < CampoDe(s, "IDADE_MINIMA").AsInteger())
        throw EValidationError(QStringLiteral("Idade fim precisa ser maior ou igual a idade início!"));
}

// Null fields are left out instead of being sent as empty values, so a missing key tells the
// server that the setting was not given. Three loops keep the types apart: text, integers and
// dates. The "0"/"1" flags travel as text. A new setting must be added to the loop of its type or
// it never reaches the server.
QCborMap TDmSorteio::MontarConsultaParticipantes() const
{
    const TQueryDataSet &s = *cdsSorteio;
    QCborMap m;
    for (const char *c : {"PROMOCAO_ID", "PREMIO_ID", "SEXO", "CIDADE_ID", "PRACA_ID", "INFO_ADICIONAL", "SOMENTE_RG",
                          "SOMENTE_PASSAPORTE", "EXCLUIR_INSCRICOES", "POR_PARTICIPACAO"}) {
        const TField &f = CampoDe(s, c);
        if (!f.IsNull())
            m.insert(QString::fromLatin1(c), f.AsString());
    }
    for (const char *c : {"QUANTIDADE_OUVINTES", "IDADE_MINIMA", "IDADE_MAXIMA"}) {
        const TField &f = CampoDe(s, c);
        if (!f.IsNull())
            m.insert(QString::fromLatin1(c), qint64(f.AsInteger()));
    }
    for (const char *c : {"PARTICIPACAO_INICIO", "PARTICIPACAO_FIM"}) {
        const TField &f = CampoDe(s, c);
        if (!f.IsNull())
            m.insert(QString::fromLatin1(c), RpcValue::fromDateTime(f.AsDateTime()));
    }
    return m;
}

// Needs a record in insert mode, and afterwards the data set stands on the stored raffle instead.
// The settings are packed before the call because the typed record is thrown away after it.
void TDmSorteio::Sortear()
{
    TQueryDataSet &s = *cdsSorteio;
    if (s.State() != TDataSetState::dsInsert)
        throw EError(QStringLiteral("Sortear: o sorteio precisa estar em inclusão."));
    CampoDe(s, "AUTOMATICO").SetAsString(QStringLiteral("1"));
    ValidarSorteio();
    const QCborMap config = MontarConsultaParticipantes();
    const TOuvintesServidor::TCanal canal = TOuvintesServidor::Canal();
    const QString id = CoOuvintesService::Create(*canal.message, *canal.channel)->Sortear(config);
    // The typed record is dropped only once the server has answered. If validation or the call
    // throws, this line is not reached and the record stays in insert mode to be corrected and
    // drawn again.
    s.Cancel();
    AbrirSorteio(id);
}

// Replaces whatever conditions `cdsSorteio` had with the one on the id, so a data set showing a
// list is reduced to this raffle. An unknown id throws, leaving the set open and empty. The
// details are fetched last, as they belong to the current raffle row.
void TDmSorteio::AbrirSorteio(const QString &id)
{
    TQueryDataSet &s = *cdsSorteio;
    s.Close();
    s.ClearConditions();
    s.AddCondition(QStringLiteral("SORTEIO_ID"), qcEqual, TVariant(id), false);
    s.Open();
    if (s.IsEmpty())
        throw EError(QStringLiteral("Sorteio não encontrado."));
    s.FetchDetail(*cdsSorteado);
    s.FetchDetail(*cdsParticipante);
}

// Works on the current row, so a raffle has to be opened first; with none it returns without a
// word. Reopening afterwards brings in what the server stored about the cancellation.
void TDmSorteio::CancelarSorteio()
{
    TQueryDataSet &s = *cdsSorteio;
    if (!s.Active() || s.IsEmpty())
        return;
    // Copied before `AbrirSorteio` closes the data set the field belongs to.
    const QString id = CampoDe(s, "SORTEIO_ID").AsString();
    const TOuvintesServidor::TCanal canal = TOuvintesServidor::Canal();
    CoOuvintesService::Create(*canal.message, *canal.channel)->CancelarSorteio(id);
    AbrirSorteio(id);
}

// Goes straight to the server without touching the data sets or checking the ids;
// `TFormManPremiados::Premiar` makes those checks before calling.
void TDmSorteio::RealizarPremiacaoManual(const QString &ouvinteId, const QString &premioId)
{
    const TOuvintesServidor::TCanal canal = TOuvintesServidor::Canal();
    // The award is the winners' (right 48); the raffles held are not read for it.
    CoOuvintesService::Create(*canal.message, *canal.channel)->RealizarPremiacaoManual(ouvinteId, premioId);
}
