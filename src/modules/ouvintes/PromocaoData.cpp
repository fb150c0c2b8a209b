/*
 * Defines the data modules for promotions, their entries, the promotions offered during a call and
 * the record of listener participations, and gives access to the listener service on the server.
 * Constructors declare fields by name and attach the rules that run on new records, on change and
 * before posting, so the screens need not repeat them. TDmPromocao keeps the entries as details of
 * the current promotion. TOuvintesServidor picks the channel for each remote call: a replaceable
 * source if one is set, otherwise the current connection.
 */
#include "PromocaoData.h"

#include "core/ClientConnection.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/TelefoneUtils.h"
#include "data/CamposDataSet.h"
#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDateTime>

namespace {

using F = TFieldType;

QString promocaoEmpresa()
{
    return GetParamManager().CompanyID();
}

// The entries of a promotion with the listener's age, worked out here.
void camposInscricao(TQueryDataSet &d, const char *inscrito, const char *promocao)
{
    // Both detail sets share these fields but name two columns differently: the next raffle uses
    // DATA_HORA and PROMOCAO, the participants INSCRITO_EM and PROMOCAO_ID. The parameters carry
    // those names.
    NovoCampo(d, "ID", F::ftString, 38, "ID").SetVisible(false);
    NovoCampo(d, "TELEFONE", F::ftString, 20, "Telefone");
    NovoCampo(d, "NOME", F::ftString, 50, "Nome");
    // Calculated here and not a stored column; OnCalcFields below fills it from DATANASCIMENTO.
    NovoCampo(d, "IDADE", F::ftInteger, 0, "Idade", TFieldKind::fkCalculated);
    NovoCampo(d, "DATANASCIMENTO", F::ftTimeStamp, 0, "Data Nascimento");
    NovoCampo(d, "RG", F::ftString, 20, "RG");
    NovoCampo(d, "EMAIL", F::ftString, 50, "E-mail");
    NovoCampo(d, "INFORMACOES", F::ftString, 250, "Informações Adicionais");
    NovoCampo(d, "ENDERECO", F::ftString, 50, "Endereço");
    NovoCampo(d, "BAIRRO", F::ftString, 20, "Bairro");
    NovoCampo(d, "CIDADE", F::ftString, 50, "Cidade");
    NovoCampo(d, "UF", F::ftString, 2, "UF");
    NovoCampo(d, "PRACA_NOME", F::ftString, 30, "Praça");
    NovoCampo(d, inscrito, F::ftTimeStamp, 0, "Inscrito em");
    NovoCampo(d, "INSCRITO_POR_NOME", F::ftString, 50, "Inscrito por");
    NovoCampo(d, "OUVINTE", F::ftString, 38, "Ouvinte").SetVisible(false);
    NovoCampo(d, promocao, F::ftString, 38, "Promoção").SetVisible(false);
    d.SetPKField(QStringLiteral("ID"));
    TTelefoneUtils::LigarEventosParaFormatacao({&CampoDe(d, "TELEFONE")});
    d.OnCalcFields = [](TDataSet &ds) {
        const TField &n = CampoDe(ds, "DATANASCIMENTO");
        TField &idade = CampoDe(ds, "IDADE");
        // Without a birth date the age is left empty, so it does not show as a number that looks
        // real.
        if (n.IsNull())
            idade.Clear();
        else
            idade.SetAsInteger(CalcularIdade(n.AsDateTime().date()));
    };
    d.CreateView(QStringLiteral("Padrão"), d.FieldList(QStringLiteral("TELEFONE;NOME;IDADE")), true);
}

} // namespace

// Turns the stored letter into text in either case: "w" and "W" both give "Website". Any other
// value, the empty one included, throws with the text as it was received.
QString TParticipacaoUtils::ObterDescricaoDaOrigem(const QString &origem)
{
    const QString o = origem.toUpper();
    if (o == u"T")
        return QStringLiteral("Telefone");
    if (o == u"A")
        return QStringLiteral("Aplicativo");
    if (o == u"W")
        return QStringLiteral("Website");
    throw EError(QStringLiteral("Origem \"%1\" desconhecida").arg(origem));
}

// Goes from the channel's word to the stored letter, so "app" gives "A". There is no word for the
// telephone here; RegistrarParticipacaoViaTelefone writes "T" itself.
QString TParticipacaoUtils::ObterOrigemParticipacao(const QString &origem)
{
    const QString o = origem.toUpper();
    if (o == u"APP")
        return QStringLiteral("A");
    if (o == u"WEBSITE")
        return QStringLiteral("W");
    throw EError(QStringLiteral("Origem \"%1\" desconhecida").arg(origem));
}

TDmPromocao::TDmPromocao(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPromocao"));
    cdsPromocoes = &AddDataSet(QStringLiteral("cdsPromocoes"), QStringLiteral("dspPromocoes"));
    TQueryDataSet &p = *cdsPromocoes;
    // Fields come before the view, the handlers and the detail links, since those look them up by
    // name.
    NovoCampo(p, "PROMOCAO_ID", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(p, "NOME", F::ftString, 30, "Nome").SetRequired(true);
    NovoCampo(p, "INICIO", F::ftTimeStamp, 0, "Início").SetRequired(true);
    NovoCampo(p, "FIM", F::ftTimeStamp, 0, "Fim").SetRequired(true);
    NovoCampo(p, "ATIVA", F::ftFixedChar, 1, "Ativa").SetRequired(true).SetTag(10);
    NovoCampo(p, "DESCRICAO", F::ftMemo, 0, "Descrição");
    NovoCampo(p, "DIASSEMGANHAR", F::ftSmallint, 0, "Dias sem ganhar").SetRequired(true);
    NovoCampo(p, "ACUMULARINSCRICOES", F::ftFixedChar, 1, "Acumular Inscrições").SetRequired(true).SetTag(10);
    NovoCampo(p, "SOLICITARINFORMACOES", F::ftFixedChar, 1, "Solicitar Informações").SetRequired(true).SetTag(10);
    NovoCampo(p, "INFORMACOESADICIONAIS", F::ftString, 50, "Informação Adicional");
    NovoCampo(p, "EMPRESA", F::ftString, 38, "Empresa").SetVisible(false);
    NovoCampo(p, "CODIGO", F::ftInteger, 0, "Código").SetReadOnly(true);
    NovoCampo(p, "PALISTOWEB_ID", F::ftString, 38, "Código no Aplicativo");
    NovoCampo(p, "APLICATIVO_DISPONIVEL", F::ftString, 1, "Disponível no Aplicativo").SetRequired(true).SetTag(10);
    NovoCampo(p, "TELEFONE_DISPONIVEL", F::ftFixedChar, 1, "Disponível no Atendimento").SetRequired(true).SetTag(10);
    NovoCampo(p, "WEBSITE_DISPONIVEL", F::ftString, 1, "Disponível no Website").SetRequired(true).SetTag(10);
    p.SetPKField(QStringLiteral("PROMOCAO_ID"));
    p.CreateView(QStringLiteral("Padrão"),
                 p.FieldList(QStringLiteral("NOME;INICIO;FIM;DIASSEMGANHAR;ATIVA;TELEFONE_DISPONIVEL;"
                                            "APLICATIVO_DISPONIVEL;WEBSITE_DISPONIVEL")),
                 true);
    // A new promotion starts active but with all three channels at "0", so BeforePost refuses it
    // until the operator picks at least one.
    p.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "PROMOCAO_ID").SetAsString(Guid::create());
        CampoDe(d, "ATIVA").SetAsString(QStringLiteral("1"));
        CampoDe(d, "DIASSEMGANHAR").SetAsInteger(0);
        for (const char *c : {"ACUMULARINSCRICOES", "SOLICITARINFORMACOES", "APLICATIVO_DISPONIVEL",
                              "TELEFONE_DISPONIVEL", "WEBSITE_DISPONIVEL"})
            CampoDe(d, c).SetAsString(QStringLiteral("0"));
        CampoDe(d, "EMPRESA").SetAsString(promocaoEmpresa());
    };
    // The question is required exactly while extra information is asked.
    CampoDe(p, "SOLICITARINFORMACOES").OnChange = [](TField &f) {
        CampoDe(*f.DataSet(), "INFORMACOESADICIONAIS").SetRequired(f.AsString() == u"1");
    };
    // An exception thrown here stops the post and leaves the record open for correction. The
    // checks run in order, so a wrong period is reported before a missing channel. One channel at
    // "1" is enough, and zero days pass while -1 does not.
    p.BeforePost = [](TDataSet &d) {
        ValidarPeriodo(CampoDe(d, "INICIO").AsDateTime(), CampoDe(d, "FIM").AsDateTime());
        if (CampoDe(d, "APLICATIVO_DISPONIVEL").AsString() != u"1"
            && CampoDe(d, "TELEFONE_DISPONIVEL").AsString() != u"1"
            && CampoDe(d, "WEBSITE_DISPONIVEL").AsString() != u"1")
            throw EValidationError(QStringLiteral("Informe uma opção para disponibilizar essa promoção."));
        if (CampoDe(d, "DIASSEMGANHAR").AsInteger() < 0)
            throw EValidationError(QStringLiteral("Não é permitido dias sem ganhar menor que zero."));
    };

    cdsProximoSorteio = &AddDataSet(QStringLiteral("cdsProximoSorteio"), QStringLiteral("dspProximoSorteio"));
    camposInscricao(*cdsProximoSorteio, "DATA_HORA", "PROMOCAO");
    NovoCampo(*cdsProximoSorteio, "SORTEIO_ID", F::ftString, 38, "Sorteio").SetVisible(false);
    NovoCampo(*cdsProximoSorteio, "EMPRESA_ID", F::ftFixedChar, 38, "Empresa").SetVisible(false);
    CampoDe(*cdsProximoSorteio, "DATA_HORA").SetRequired(true);
    cdsParticipantes = &AddDataSet(QStringLiteral("cdsParticipantes"), QStringLiteral("dspParticipantes"));
    camposInscricao(*cdsParticipantes, "INSCRITO_EM", "PROMOCAO_ID");
    // Each detail is linked by its own promotion column, which is why the field is passed and not
    // a common name.
    p.AddDetail(*cdsProximoSorteio, &CampoDe(*cdsProximoSorteio, "PROMOCAO"));
    p.AddDetail(*cdsParticipantes, &CampoDe(*cdsParticipantes, "PROMOCAO_ID"));

    // Lookups store PROMOCAO_ID and show NOME.
    m_lookupItem.ListSource = cdsPromocoes;
    m_lookupItem.KeyFieldNames = QStringLiteral("PROMOCAO_ID");
    m_lookupItem.ListFieldNames = {QStringLiteral("NOME")};
    SetDataSet(cdsPromocoes);
}

// True when the promotion is offered in the application or on the website, and also when it holds
// a PALISTOWEB_ID: with both channels at "0" and an identifier present the answer is still true.
bool TDmPromocao::DisponivelPalisto() const
{
    const TQueryDataSet &p = *cdsPromocoes;
    return CampoDe(p, "APLICATIVO_DISPONIVEL").AsString() == u"1" || CampoDe(p, "WEBSITE_DISPONIVEL").AsString() == u"1"
           || !CampoDe(p, "PALISTOWEB_ID").IsNull();
}

void TDmPromocao::OpenLookups()
{
    // The server lists the company's promotions and those of every company; a lookup only the
    // active ones.
    if (cdsPromocoes->Active())
        return;
    // Conditions left by an earlier search are dropped first, or they would narrow the lookup
    // further. A set already open is not touched, so a screen using it keeps its rows.
    cdsPromocoes->ClearConditions();
    cdsPromocoes->AddCondition(QStringLiteral("ATIVA"), qcEqual, TVariant(QStringLiteral("1")), false);
    cdsPromocoes->Open();
}

void TDmPromocao::CompanyChanged(bool &destruir)
{
    TCustomDM::CompanyChanged(destruir);
    // Set after the base call so that its result stands: the loaded promotions were read for the
    // former company, and the module is to be rebuilt instead of reused.
    destruir = true;
}

TDmPromocaoAtiva::TDmPromocaoAtiva(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmPromocaoAtiva"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspPromocoesAtivas"));
    TQueryDataSet &c = *cds;
    NovoCampo(c, "PROMOCAO_ID", F::ftString, 38, "Código").SetVisible(false).SetReadOnly(true);
    NovoCampo(c, "NOME", F::ftString, 30, "Nome").SetReadOnly(true);
    NovoCampo(c, "SOLICITARINFORMACOES", F::ftFixedChar, 1, "Solicitar Informações").SetReadOnly(true);
    NovoCampo(c, "INFORMACOESADICIONAIS", F::ftString, 50, "Informação Adicional").SetReadOnly(true);
    NovoCampo(c, "DESCRICAO", F::ftMemo, 0, "Descrição").SetReadOnly(true);
    // The selection of the call, in memory only: the list is never applied.
    NovoCampo(c, "SELECT", F::ftString, 1, "").SetTag(10);
    c.Params().CreateParam(F::ftFixedChar, QStringLiteral("PEMPRESA"));
    c.SetPKField(QStringLiteral("PROMOCAO_ID"));
    // Ordered by name, and CarregarPromocoes can walk it while editing because SELECT is not part
    // of the order.
    c.SetIndexFieldNames(QStringLiteral("NOME"));
    SetDataSet(cds);
}

// Closing and opening again fetches the list anew and drops the former call's choices. Each row
// gets SELECT "0", so the marks start as a definite "not chosen" and not as null. The cursor ends
// on the first row; with no promotions the loop does not run.
void TDmPromocaoAtiva::CarregarPromocoes()
{
    TQueryDataSet &c = *cds;
    c.Close();
    c.Open();
    c.First();
    while (!c.Eof()) {
        c.Edit();
        CampoDe(c, "SELECT").SetAsString(QStringLiteral("0"));
        c.Post();
        c.Next();
    }
    c.First();
}

TDmParticipacao::TDmParticipacao(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmParticipacao"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspParticipacao"));
    TQueryDataSet &c = *cds;
    NovoCampo(c, "ID", F::ftString, 38, "ID").SetVisible(false);
    NovoCampo(c, "EMPRESA", F::ftFixedChar, 38, "Empresa").SetRequired(true);
    NovoCampo(c, "DATAHORA", F::ftTimeStamp, 0, "Horário").SetRequired(true);
    NovoCampo(c, "TEMPO", F::ftInteger, 0, "Tempo").SetRequired(true);
    NovoCampo(c, "ATENDENTE", F::ftFixedChar, 38, "Atendente");
    NovoCampo(c, "OUVINTE", F::ftFixedChar, 38, "Ouvinte").SetRequired(true);
    NovoCampo(c, "ORIGEM", F::ftFixedChar, 1, "Origem");
    c.SetPKField(QStringLiteral("ID"));
    // Key, company and time are filled here. TEMPO and OUVINTE are required but have no default,
    // so whoever appends a record must set them before posting.
    c.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "ID").SetAsString(Guid::create());
        CampoDe(d, "EMPRESA").SetAsString(promocaoEmpresa());
        CampoDe(d, "DATAHORA").SetAsDateTime(TDateTime::fromDateTime(QDateTime::currentDateTime()));
    };
    SetDataSet(cds);
}

void TDmParticipacao::RegistrarParticipacaoViaTelefone(const QString &ouvinteId, int duracao)
{
    // Checked before the data set is touched. A call of zero length is accepted, a negative one is
    // not.
    if (ouvinteId.isEmpty() || duracao < 0)
        throw EError(QStringLiteral("RegistrarParticipacaoViaTelefone: ouvinte ou duração inválidos."));
    TQueryDataSet &c = *cds;
    // Opened empty because a single new row is to be sent and earlier participations are not
    // needed; it also discards what a previous call left in the set.
    c.OpenEmpty();
    c.Append();
    CampoDe(c, "OUVINTE").SetAsString(ouvinteId);
    CampoDe(c, "TEMPO").SetAsInteger(duracao);
    // The letter ObterDescricaoDaOrigem reads back as "Telefone".
    CampoDe(c, "ORIGEM").SetAsString(QStringLiteral("T"));
    CampoDe(c, "ATENDENTE").SetAsString(GetParamManager().UserID());
    c.Post();
    // Post keeps the row locally; this sends it to the server, with no errors tolerated.
    c.ApplyUpdates(0);
}

namespace {

std::function<TOuvintesServidor::TCanal()> &ouvintesFonteCanal()
{
    // Held in a function so that it exists on first use, even during static initialisation.
    static std::function<TOuvintesServidor::TCanal()> fonte;
    return fonte;
}

} // namespace

// Replaces the source for all later calls. An empty function brings back the current connection.
void TOuvintesServidor::SetCanal(std::function<TCanal()> fonte)
{
    ouvintesFonteCanal() = std::move(fonte);
}

TOuvintesServidor::TCanal TOuvintesServidor::Canal()
{
    // A source that is set wins, and the connection is then not consulted. Callers dereference
    // both pointers without testing them, so a source must fill both.
    if (ouvintesFonteCanal())
        return ouvintesFonteCanal()();
    TClientConnection *conexao = TClientConnection::Current();
    // Failing here with a clear message spares callers a null check.
    if (!conexao)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    return {&conexao->Message(), &conexao->Channel()};
}

void TOuvintesServidor::IncluirOuvinteEmPromocao(const QString &ouvinte, const QString &promocao,
                                                 const QString &infoAdicional)
{
    // Asked for on each call and not stored, so a connection replaced in the meantime is picked
    // up.
    const TCanal canal = Canal();
    CoOuvintesService::Create(*canal.message, *canal.channel)
        ->IncluirOuvinteEmPromocao(ouvinte, promocao, infoAdicional);
}
