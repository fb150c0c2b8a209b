/*
 * Builds the registers of cities, zones, praças and banned phones from one recipe. A constructor
 * calls Criar for the data set and lookup item, declares its fields and duplicate messages, then
 * calls Concluir, which takes the key from that lookup item. Cities, zones and praças get a
 * generated key on a new row and a permission check before post and delete; a banned phone has
 * neither, since the number itself is its key. Banned phones are also added and removed by number,
 * each change applied at once.
 */
#include "GeografiaData.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "core/StringUtils.h"
#include "core/TelefoneUtils.h"
#include "data/CamposDataSet.h"

#include "base/Guid.h"

namespace {

using F = TFieldType;

// Every post or delete of the register first needs the right.
void ExigirDireito(TDataSet &ds, int direito)
{
    // The right is captured by value because the handler outlives this call. The company is read
    // when the handler runs, so a post is checked against the company current at that moment.
    const auto exigir = [direito](TDataSet &) {
        GetAutorizacao().CheckPermission(QString::number(direito), GetParamManager().CompanyID());
    };
    ds.BeforePost = exigir;
    ds.BeforeDelete = exigir;
}

} // namespace

// Needs `cds`, so Criar must have run. An open data set is left alone, which keeps its rows and
// current record.
void TCadastroOuvintesDM::OpenLookups()
{
    if (!cds->Active())
        cds->Open();
}

// Fills `cds` and `m_lookupItem`, which Concluir and OpenLookups rely on, so it comes first in a
// constructor. The display fields are also left on the data set as the property "camposLookup".
TQueryDataSet &TCadastroOuvintesDM::Criar(const QString &provider, const QString &chave, const QStringList &exibicao)
{
    cds = &AddDataSet(QStringLiteral("cds"), provider);
    cds->setProperty("camposLookup", exibicao);
    m_lookupItem.ListSource = cds;
    m_lookupItem.KeyFieldNames = chave;
    m_lookupItem.ListFieldNames = exibicao;
    return *cds;
}

// Reusing the lookup item's key names as the primary key keeps the two from drifting apart.
void TCadastroOuvintesDM::Concluir()
{
    cds->SetPKField(m_lookupItem.KeyFieldNames);
    SetDataSet(cds);
}

TCidadeDM::TCidadeDM(QObject *owner) : TCadastroOuvintesDM(owner)
{
    setObjectName(QStringLiteral("CidadeDM"));
    TQueryDataSet &c =
        Criar(QStringLiteral("DSPCidades"), QStringLiteral("CODIGO"), {QStringLiteral("NOME"), QStringLiteral("UF")});
    NovoCampo(c, "NOME", F::ftString, 50, "Nome").SetRequired(true);
    NovoCampo(c, "UF", F::ftFixedChar, 2, "UF").SetRequired(true);
    NovoCampo(c, "CODIGO", F::ftString, 38, "Codigo").SetVisible(false);
    NovoCampo(c, "PRACA_ID", F::ftString, 38, "Codigo da Praça").SetVisible(false);
    // Either unique constraint gives the user the same message.
    c.AddErrorMessage(QStringLiteral("UNQ_TBL_CIDADE_CIDADE_UF_PAIS"), QStringLiteral("Cidade já cadastrada!"));
    c.AddErrorMessage(QStringLiteral("UNQ_CIDADES_NOME_UF"), QStringLiteral("Cidade já cadastrada!"));
    // The hidden key is filled when the row starts, so it is there before the post.
    c.OnNewRecord = [](TDataSet &d) { CampoDe(d, "CODIGO").SetAsString(Guid::create()); };
    ExigirDireito(c, OuvintesDireitos::AlterarCidades);
    Concluir();
}

TZonaDM::TZonaDM(QObject *owner) : TCadastroOuvintesDM(owner)
{
    setObjectName(QStringLiteral("ZonaDM"));
    TQueryDataSet &c = Criar(QStringLiteral("dspZona"), QStringLiteral("ZONAID"), {QStringLiteral("NOME")});
    NovoCampo(c, "ZONAID", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(c, "NOME", F::ftString, 30, "Nome").SetRequired(true);
    c.AddErrorMessage(QStringLiteral("UNQ_ZONAS_NOME"), QStringLiteral("Zona já cadastrada!"));
    c.OnNewRecord = [](TDataSet &d) { CampoDe(d, "ZONAID").SetAsString(Guid::create()); };
    ExigirDireito(c, OuvintesDireitos::AlterarZonas);
    Concluir();
}

TDmPraca::TDmPraca(QObject *owner) : TCadastroOuvintesDM(owner)
{
    setObjectName(QStringLiteral("DmPraca"));
    TQueryDataSet &c = Criar(QStringLiteral("dspPracas"), QStringLiteral("PRACA_ID"), {QStringLiteral("PRACA_NOME")});
    NovoCampo(c, "PRACA_NOME", F::ftString, 30, "Nome da Praça").SetRequired(true);
    NovoCampo(c, "PRACA_ID", F::ftFixedChar, 38, "Código").SetVisible(false);
    c.AddErrorMessage(QStringLiteral("UNQ_PRACAS_NOME"), QStringLiteral("Praça já cadastrada!"));
    c.OnNewRecord = [](TDataSet &d) { CampoDe(d, "PRACA_ID").SetAsString(Guid::create()); };
    ExigirDireito(c, OuvintesDireitos::AlterarPracas);
    Concluir();
}

TBanidoDM::TBanidoDM(QObject *owner) : TCadastroOuvintesDM(owner)
{
    setObjectName(QStringLiteral("BanidoDM"));
    TQueryDataSet &c = Criar(QStringLiteral("DSPBanido"), QStringLiteral("TELEFONE"), {QStringLiteral("TELEFONE")});
    NovoCampo(c, "TELEFONE", F::ftString, 20, "Telefone").SetRequired(true);
    NovoCampo(c, "EXCLUIR_EM", F::ftTimeStamp, 0, "Excluir em").SetReadOnly(true).SetTag(15);
    c.AddErrorMessage(QStringLiteral("UNQ_BANIDOS_TELEFONE"), QStringLiteral("Telefone já cadastrado!"));
    TTelefoneUtils::LigarEventosParaFormatacao({&CampoDe(c, "TELEFONE")});
    Concluir();
}

void TBanidoDM::IncluirTelefone(const QString &telefone)
{
    // Digits are what is stored and searched, so "(11) 5550-1234" and "11 5550 1234" are one
    // entry, "1155501234".
    const QString digitos = TStringUtils::SomenteNumeros(telefone);
    if (digitos.isEmpty())
        return;
    OpenLookups();
    if (cds->Locate(QStringLiteral("TELEFONE"), TVariant(digitos)))
        return;
    cds->Append();
    CampoDe(*cds, "TELEFONE").SetAsString(digitos);
    cds->Post();
    cds->ApplyUpdates(0);
}

void TBanidoDM::RemoverTelefone(const QString &telefone)
{
    const QString digitos = TStringUtils::SomenteNumeros(telefone);
    if (digitos.isEmpty())
        return;
    // Locate needs the open list, and when it succeeds it leaves the cursor on the row that Delete
    // removes.
    OpenLookups();
    if (!cds->Locate(QStringLiteral("TELEFONE"), TVariant(digitos)))
        return;
    cds->Delete();
    cds->ApplyUpdates(0);
}
