// The listener registry and its places on the client against the in-process server: the rules
// before a listener is posted with their messages, the minimum-age question, the age range's
// birth dates, the banned phones kept as digits and once, the registers' rights and the
// neighbourhood that takes the city last opened.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"

#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/GeografiaData.h"
#include "ouvintes/OuvinteCon.h"
#include "ouvintes/OuvinteData.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QSpinBox>

namespace {

// Turns a refusal into a value that can be compared: the text of an EError, or an empty string
// when f completes. Exceptions of other types pass through and fail the test.
QString mensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

} // namespace

class OuvintesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerMusicalArea();
        registerOuvintesArea();
    }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        // The manager is shared by the tests, so the settings are registered only if they aren't
        // there yet.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosOuvintes();
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([this] { return todos; });
        GetAutorizacao().SetVerificador(
            [this](const QString &id, const QString &) { return todos || direitos.contains(id.toInt()); });
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                          " VALUES ('{CID}', 'Vila Teste', 'SC', 'Brasil')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BAI}', 'Centro', '{CID}')"));
        // Hoje gives access to the replaceable clock of the data module. Fixing it on 15 March
        // 2025 lets the tests use exact birth dates; TearDown puts the real date back.
        TDmOuvinte::Hoje() = [] { return QDate(2025, 3, 15); };
    }
    void TearDown() override
    {
        TDmOuvinte::Hoje() = [] { return QDate::currentDate(); };
        // Runs pending deferred deletions while the provider is still set, as no event loop does
        // it here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // Starts a new listener and leaves it unposted, so each test can add fields and decide when to
    // post. The phone is the same each time, so two equal names collide on the server.
    void novo(TDmOuvinte &dm, const char *nome)
    {
        if (!dm.cdsOuvintes->Active())
            dm.cdsOuvintes->Open();
        dm.cdsOuvintes->Append();
        CampoDe(*dm.cdsOuvintes, "NOME").SetAsString(QString::fromUtf8(nome));
        CampoDe(*dm.cdsOuvintes, "TELEFONE").SetAsString(QStringLiteral("4832221100"));
        CampoDe(*dm.cdsOuvintes, "SEXO").SetAsString(QStringLiteral("F"));
        CampoDe(*dm.cdsOuvintes, "BAIRRO").SetAsString(QStringLiteral("{BAI}"));
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    QSet<int> direitos;
    bool todos = true;
};

TEST_F(OuvintesTest, BeforePostChecksTheMailAndBirthDateAndCapitalisesTheName)
{
    TDmOuvinte dm;
    novo(dm, "maria DA silva");
    TDataSet &o = *dm.cdsOuvintes;
    // These values come from the Append inside novo, which does not set them itself; the key is
    // there before posting too.
    EXPECT_EQ(CampoDe(o, "NAOENVIAREMAIL").AsString(), QStringLiteral("0"));
    EXPECT_EQ(CampoDe(o, "ENVIADO").AsString(), QStringLiteral("0"));
    EXPECT_EQ(CampoDe(o, "PASSAPORTE").AsString(), QStringLiteral("0"));
    EXPECT_EQ(CampoDe(o, "PARTICIPACOES").AsInteger(), 0);
    EXPECT_TRUE(CampoDe(o, "CODIGO").AsString().startsWith(u'{'));
    CampoDe(o, "EMAIL").SetAsString(QStringLiteral("maria@"));
    // A refused Post leaves the record in editing, so the test corrects the field and posts the
    // same record again.
    EXPECT_EQ(mensagem([&] { o.Post(); }), QStringLiteral("Endereço de e-mail inválido."));
    CampoDe(o, "EMAIL").SetAsString(QStringLiteral("maria@radio.com.br"));
    // Today is refused, yesterday is accepted.
    CampoDe(o, "DATANASCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 15)));
    EXPECT_EQ(mensagem([&] { o.Post(); }), QStringLiteral("Data de nascimento inválida!"));
    CampoDe(o, "DATANASCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 14)));
    EXPECT_EQ(mensagem([&] { o.Post(); }), QString());
    // Each word gets a capital and the rest goes to lower case, including the "DA" in the middle.
    EXPECT_EQ(CampoDe(o, "NOME").AsString(), QStringLiteral("Maria Da Silva"));
    // A zero birth date is stored as none.
    o.Edit();
    // A default-constructed TDateTime is the zero date; posting turns it into null instead of
    // keeping it as a real day.
    CampoDe(o, "DATANASCIMENTO").SetAsDateTime(TDateTime());
    o.Post();
    EXPECT_TRUE(CampoDe(o, "DATANASCIMENTO").IsNull());
    // Fatal if it fails, because the duplicate below needs this row on the server.
    ASSERT_EQ(mensagem([&] { dm.ApplyUpdates(0); }), QString());
    // The same name on the same phone: the server's key, told in the desk's words.
    novo(dm, "Maria da Silva");
    // The local Post accepts it. Capitalised, the name equals the stored "Maria Da Silva", and the
    // clash appears only when the updates are applied.
    o.Post();
    EXPECT_EQ(mensagem([&] { dm.ApplyUpdates(0); }),
              QStringLiteral("Ouvinte com mesmo nome já cadastrado neste telefone!"));
}

TEST_F(OuvintesTest, TheMinimumAgeAsksBelowItAndNeverWithoutABirthDate)
{
    TDmOuvinte dm;
    QStringList perguntas;
    bool resposta = false;
    // Replaces the confirmation dialog: notes the question and gives the answer held in resposta,
    // which the test changes between calls.
    TDmOuvinte::PerguntaIdadeMinima() = [&](const QString &texto) {
        perguntas << texto;
        return resposta;
    };
    novo(dm, "Ana");
    dm.SetIdadeMinima(5);
    // No birth date is set yet, so the listener passes without a question.
    EXPECT_TRUE(dm.ValidarIdadeMinimaOuvinte());
    // 5 * 365 - 1 = 1824 days back is 17 March 2020, two days short of the fifth birthday because
    // of the leap day in 2024.
    CampoDe(*dm.cdsOuvintes, "DATANASCIMENTO")
        .SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 15).addDays(-(5 * 365 - 1))));
    EXPECT_FALSE(dm.ValidarIdadeMinimaOuvinte());
    resposta = true;
    EXPECT_TRUE(dm.ValidarIdadeMinimaOuvinte());
    // Asked both times: the "yes" decides only the call it was given to and is not remembered.
    EXPECT_EQ(perguntas, QStringList(2, QStringLiteral("Este ouvinte tem menos de 5 anos, confirma?")));
    CampoDe(*dm.cdsOuvintes, "DATANASCIMENTO").SetAsDateTime(TDateTime::fromDate(QDate(2019, 3, 15)));
    // A minimum of 0 switches the check off; with 5 again, a listener of six passes without being
    // asked.
    dm.SetIdadeMinima(0);
    EXPECT_TRUE(dm.ValidarIdadeMinimaOuvinte());
    dm.SetIdadeMinima(5);
    EXPECT_TRUE(dm.ValidarIdadeMinimaOuvinte());
    EXPECT_EQ(perguntas.size(), 2);
    // The function refers to local variables of this test, so it must not outlive it.
    TDmOuvinte::PerguntaIdadeMinima() = {};
}

TEST(IdadeFaixaTest, TheRangeGivesTheBirthDatesBothIncluded)
{
    const QDate hoje(2025, 3, 15);
    const TIdadeFaixa faixa{18, 25};
    // Somebody of 25 may be up to one day short of 26. Born on 15 March 1999 they turn 26 today,
    // so the first date is the day after.
    EXPECT_EQ(faixa.DataNascInicio(hoje), QDate(1999, 3, 16));
    // Whoever turns 18 today already counts, so the last date is exactly 18 years back.
    EXPECT_EQ(faixa.DataNascFim(hoje), QDate(2007, 3, 15));
    EXPECT_FALSE(faixa.DataNascimentoInicioVazia());
    EXPECT_FALSE(faixa.DataNascimentoFimVazia());
    // An upper age of 999 or 0 means no upper limit, so there is no earliest birth date; a lower
    // age of 0 likewise leaves the latest one open.
    EXPECT_TRUE((TIdadeFaixa{0, 999}).DataNascimentoInicioVazia());
    EXPECT_TRUE((TIdadeFaixa{0, 0}).DataNascimentoInicioVazia());
    EXPECT_TRUE((TIdadeFaixa{0, 30}).DataNascimentoFimVazia());
    EXPECT_EQ(mensagem([] { TIdadeFaixa{30, 20}.Validar(); }), QStringLiteral("Intervalo de idade inválido!"));
    // Equal limits are a valid range covering one age.
    EXPECT_EQ(mensagem([] { TIdadeFaixa{20, 20}.Validar(); }), QString());
}

TEST_F(OuvintesTest, BannedPhonesAreKeptAsTheirDigitsOnce)
{
    TBanidoDM dm;
    dm.IncluirTelefone(QStringLiteral("(48) 99876-5432"));
    // The same number without punctuation: it is skipped silently, without a second row or an
    // error.
    dm.IncluirTelefone(QStringLiteral("48998765432"));
    // Nothing is left once the punctuation is gone, so no row is added.
    dm.IncluirTelefone(QStringLiteral("( ) -"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM BANIDOS")).toInt(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TELEFONE FROM BANIDOS")).toString(),
              QStringLiteral("48998765432"));
    // Removing a number that isn't listed changes nothing.
    dm.RemoverTelefone(QStringLiteral("11 2222 3333"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM BANIDOS")).toInt(), 1);
    // Removal reduces the text to digits too, so the spacing doesn't have to match the way the
    // number was entered.
    dm.RemoverTelefone(QStringLiteral("48 99876 5432"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM BANIDOS")).toInt(), 0);
}

TEST_F(OuvintesTest, TheRegistersNeedTheirRightsAndANeighbourhoodTakesTheCity)
{
    todos = false;
    const QString negado = QStringLiteral("Você não tem permissão para executar esta tarefa.");
    TZonaDM zonas;
    zonas.OpenLookups();
    zonas.cds->Append();
    CampoDe(*zonas.cds, "NOME").SetAsString(QStringLiteral("Norte"));
    // The right is checked when posting, not at Append. The refused record stays in editing and
    // the same one goes through once the right is given.
    EXPECT_EQ(mensagem([&] { zonas.cds->Post(); }), negado);
    direitos = {35};
    EXPECT_EQ(mensagem([&] { zonas.cds->Post(); }), QString());
    EXPECT_EQ(mensagem([&] { zonas.ApplyUpdates(0); }), QString());
    TDmPraca pracas;
    pracas.OpenLookups();
    pracas.cds->Append();
    CampoDe(*pracas.cds, "PRACA_NOME").SetAsString(QStringLiteral("Serra"));
    // Right 35, which was enough for the zones, doesn't cover this register.
    EXPECT_EQ(mensagem([&] { pracas.cds->Post(); }), negado);
    TCidadeDM cidades;
    cidades.OpenLookups();
    // Makes the city the current row, since Delete acts on that one; deleting needs a right just
    // as posting does.
    ASSERT_TRUE(cidades.cds->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{CID}"))));
    EXPECT_EQ(mensagem([&] { cidades.cds->Delete(); }), negado);

    TDmOuvinte dm;
    dm.AbrirBairrosPorCidade(QStringLiteral("{CID}"));
    EXPECT_EQ(dm.cdsBairros->RecordCount(), 1);
    dm.cdsBairros->Append();
    CampoDe(*dm.cdsBairros, "NOME").SetAsString(QStringLiteral("Centro"));
    // Nobody filled in the city: Append takes it from the last call of AbrirBairrosPorCidade.
    EXPECT_EQ(CampoDe(*dm.cdsBairros, "CIDADE").AsString(), QStringLiteral("{CID}"));
    dm.cdsBairros->Post();
    // "Centro" already exists in {CID}. The local Post lets it pass, and the refusal comes when
    // the updates are applied.
    EXPECT_EQ(mensagem([&] { dm.cdsBairros->ApplyUpdates(0); }), QStringLiteral("Bairro já cadastrado!"));
    // Without a city there is nothing to open, and the call raises an error instead of listing all
    // neighbourhoods.
    EXPECT_THROW(dm.AbrirBairrosPorCidade(QString()), EError);
}

TEST_F(OuvintesTest, ABannedPhoneTypedTwiceIsToldAsAlreadyListed)
{
    TBanidoDM a;
    TBanidoDM b;
    // Both modules load their lists while the table is still empty, so b keeps an outdated copy
    // after a adds the number.
    a.OpenLookups();
    b.OpenLookups();
    a.IncluirTelefone(QStringLiteral("4832221100"));
    // The second copy did not see the first one's number.
    EXPECT_EQ(mensagem([&] { b.IncluirTelefone(QStringLiteral("48 3222 1100")); }),
              QStringLiteral("Telefone já cadastrado!"));
}

TEST_F(OuvintesTest, TheConsultSelectsByPlaceSexAgeAndBannedPhone)
{
    servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                      " VALUES ('{CID2}', 'Vila Dois', 'SC', 'Brasil')"));
    servidor->Executar(QStringLiteral("INSERT INTO ZONAS (ZONAID, NOME) VALUES ('{Z}', 'Norte')"));
    servidor->Executar(QStringLiteral(
        "INSERT INTO BAIRROS (CODIGO, NOME, CIDADE, ZONAID) VALUES ('{BAI2}', 'Alto', '{CID2}', '{Z}')"));
    // Both listeners are registered on 10 March 2025 at 17:30, an hour that matters for the period
    // check at the end.
    const auto ouvinte = [this](const char *codigo, const char *nome, const char *sexo, QDate nascimento,
                                const char *bairro, const char *telefone) {
        servidor->Executar(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, SEXO, BAIRRO,"
                                          " DATANASCIMENTO, CADASTRADO_EM) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(codigo), servidor->Empresa, QString::fromUtf8(nome),
                            QString::fromLatin1(telefone), QString::fromLatin1(sexo), QString::fromLatin1(bairro),
                            QDateTime(nascimento, QTime(0, 0)), QDateTime(QDate(2025, 3, 10), QTime(17, 30))});
    };
    ouvinte("{A}", "Ana", "F", QDate(2000, 1, 1), "{BAI}", "4830001111");
    ouvinte("{B}", "Beto", "M", QDate(1980, 1, 1), "{BAI2}", "4830002222");
    auto *con = new TFormOuvinteCon;
    // The data module is made with the form as its parent, so deleting the form at the end is
    // enough for both.
    con->SetDataModule(new TDmOuvinte(con));
    // Runs the search with the filters set at that moment and returns the names sorted, so the
    // order of the rows doesn't matter.
    const auto nomes = [con] {
        con->Pesquisar();
        QStringList l;
        TDataSet &ds = *con->DataSet();
        for (ds.First(); !ds.Eof(); ds.Next())
            l << CampoDe(ds, "NOME").AsString();
        l.sort();
        return l;
    };
    EXPECT_EQ(nomes(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Beto")}));
    // Index 1 selects sex F; index 0 lifts the filter again.
    con->ComboSexo->setCurrentIndex(1);
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("Ana")});
    con->ComboSexo->setCurrentIndex(0);
    con->IdadeFrame->EditIdadeInicio->setValue(18);
    con->IdadeFrame->EditIdadeFim->setValue(25);
    // With the clock fixed on 15 March 2025 Ana is 25, on the upper limit, and Beto is 45.
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("Ana")});
    // The end is still 25, so 30 to 25 is a reversed range.
    con->IdadeFrame->EditIdadeInicio->setValue(30);
    EXPECT_EQ(mensagem([&] { con->IdadeFrame->Validar(); }), QStringLiteral("Intervalo de idade inválido!"));
    con->IdadeFrame->EditIdadeInicio->setValue(0);
    // 0 to 999 counts as no age limit, which clears the filter for the checks that follow.
    con->IdadeFrame->EditIdadeFim->setValue(999);
    // A zone chosen before the city stays with it; the zone box is then disabled.
    con->ComboZona->SetValor(TVariant(QStringLiteral("{Z}")));
    // Beto lives in {BAI2}, the neighbourhood that belongs to zone {Z}.
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("Beto")});
    con->ComboCidade->SetValor(TVariant(QStringLiteral("{CID}")));
    EXPECT_FALSE(con->ComboZona->isEnabled());
    EXPECT_TRUE(con->ComboBairro->isEnabled());
    // Zone and city apply together: the only neighbourhood in {CID} has no zone, so nobody is
    // left.
    EXPECT_EQ(nomes(), QStringList());
    con->ComboBairro->SetValor(TVariant(QStringLiteral("{BAI}")));
    // Ana is found although {BAI} has no zone: once a neighbourhood is chosen, the zone no longer
    // narrows the result.
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("Ana")});
    // Clearing the city disables the neighbourhood box again, since its choices depend on a city.
    con->ComboCidade->Limpar();
    EXPECT_FALSE(con->ComboBairro->isEnabled());
    con->ComboZona->Limpar();
    // The registration day counts whatever the hour.
    con->PeriodoCadastro->SetDataInicio(QDate(2025, 3, 10));
    con->PeriodoCadastro->SetDataFim(QDate(2025, 3, 10));
    EXPECT_EQ(nomes().size(), 2);
    con->PeriodoCadastro->SetDataInicio(QDate(2025, 3, 11));
    // An empty end date leaves the period open; both were registered the day before its start.
    con->PeriodoCadastro->SetDataFim(QDate());
    EXPECT_EQ(nomes(), QStringList());
    con->PeriodoCadastro->SetDataInicio(QDate());
    TBanidoDM banidos;
    banidos.IncluirTelefone(QStringLiteral("(48) 3000-2222"));
    con->CheckBanidos->setChecked(true);
    // The ban was typed with punctuation and is kept as 4830002222, which matches the digits of
    // Beto's phone.
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("Beto")});
    delete con;
}
