// Promotions, participations, polls and the announcer's messages on the client against the
// in-process server: the promotion's rules and messages, the origins, the poll's comma text and
// its active ones, the answers upper-cased and counted, the message's place and one model for
// two frames, enrolling a listener, the birthdays and the places' duplicate messages.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "ouvintes/OuvintesArea.h"

#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/EnqueteData.h"
#include "ouvintes/EnqueteForms.h"
#include "ouvintes/GeografiaData.h"
#include "ouvintes/MensagemOuvinte.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/OuvinteMan.h"
#include "ouvintes/PromocaoData.h"
#include "ouvintes/PromocaoForms.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/LookupComboBox.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

namespace {

// Runs f and gives back the message of the EError it throws, or an empty string when it returns
// normally, so comparing with QString() means "accepted". Other exception types are not caught
// here and make the calling test fail.
QString erro(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

TDateTime dia(int a, int m, int d)
{
    return TDateTime::fromDate(QDate(a, m, d));
}

} // namespace

// Fixture that gives each test its own in-process server and points the process-wide objects
// (default provider, channel, parameters, access check) at it. Those objects outlive a test, so
// whatever SetUp installs there must be undone in TearDown before the server goes away with the
// fixture.
class PromocoesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; what depends on a particular server is set up
    // per test in SetUp.
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerOuvintesArea();
    }
    // The order matters: the server is up and logged in before it becomes the default provider,
    // and the provider is in place before novoOuvinte creates a data module.
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The lambda captures this and reads servidor when called, so it must not stay installed
        // after the fixture is gone; TearDown replaces it with an empty one.
        TOuvintesServidor::SetCanal([this] {
            return TOuvintesServidor::TCanal{&servidor->Mensagem(), &servidor->Canal()};
        });
        TParamManager &params = GetParamManager();
        // The parameter manager is shared by the whole process, so the settings may already be
        // registered by an earlier test; EmpresaID stands as the sign of that.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosOuvintes();
        // The remote side is closed first, then given its factory and company, and refreshed last,
        // so that the values are read for this test's company and not kept from the previous
        // server.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([] { return true; });
        // Zone, city and neighbourhoods go in parent first, since each neighbourhood refers to the
        // city and {BAI} also to the zone. {BA2} has no zone on purpose: the poll totals and the
        // message's place are checked with and without one.
        servidor->Executar(QStringLiteral("INSERT INTO ZONAS (ZONAID, NOME) VALUES ('{ZON}', 'Sul')"));
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                          " VALUES ('{CID}', 'Vila Teste', 'SP', 'Brasil')"));
        servidor->Executar(QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE, ZONAID)"
                                          " VALUES ('{BAI}', 'Centro', '{CID}', '{ZON}')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BA2}', 'Taquaral', '{CID}')"));
        // Ana needs the neighbourhood {BAI} and the provider, so she comes last. The tests rely on
        // her data: sex F, zone Sul, born 15 March 1990.
        ouvinte = novoOuvinte("Ana Souza", "{BAI}", QDate(1990, 3, 15));
    }
    // Releases the client objects while the provider is still installed, and takes the provider
    // away only after them. The server itself is destroyed later, with the fixture.
    void TearDown() override
    {
        LiberarDmMensagemOuvinte();
        TOuvintesServidor::SetCanal({});
        // The poll test fixes this clock at 15 March 2025; it is static, so without the reset the
        // fixed day would reach later tests.
        TDmOuvinte::Hoje() = [] { return QDate::currentDate(); };
        // Objects passed to deleteLater are normally destroyed by an event loop, which these tests
        // do not run. Their deletion is forced here, before the lookups and the provider they may
        // still use are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // Stores a listener through the client's data module, not by SQL, and returns the code.
    // Telephone, sex and e-mail are the same for each listener made here, so Caio is stored as F
    // too, which the totals by sex depend on.
    QString novoOuvinte(const char *nome, const char *bairro, const QDate &nascimento)
    {
        TDmOuvinte dm;
        dm.cdsOuvintes->OpenEmpty();
        dm.cdsOuvintes->Append();
        TDataSet &o = *dm.cdsOuvintes;
        CampoDe(o, "NOME").SetAsString(QString::fromUtf8(nome));
        CampoDe(o, "TELEFONE").SetAsString(QStringLiteral("19998887766"));
        CampoDe(o, "SEXO").SetAsString(QStringLiteral("F"));
        CampoDe(o, "BAIRRO").SetAsString(QString::fromLatin1(bairro));
        CampoDe(o, "EMAIL").SetAsString(QStringLiteral("ana@radio.com.br"));
        CampoDe(o, "DATANASCIMENTO").SetAsDateTime(TDateTime::fromDate(nascimento));
        // The code is already there after Append, so it can be read before the record is posted
        // and sent.
        const QString codigo = CampoDe(o, "CODIGO").AsString();
        o.Post();
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_EQ(dm.ApplyUpdates(0), 0);
        return codigo;
    }

    // A promotion open today to phone entries.
    void novaPromocao(TDmPromocao &dm, const char *nome)
    {
        if (!dm.cdsPromocoes->Active())
            dm.cdsPromocoes->Open();
        // The record is left in insertion, not posted, so that the caller can still read its key
        // or break a field before calling Post itself.
        dm.cdsPromocoes->Append();
        TDataSet &p = *dm.cdsPromocoes;
        CampoDe(p, "NOME").SetAsString(QString::fromUtf8(nome));
        // From yesterday to ten days ahead by the real clock, so today is well inside the period
        // and a run that crosses midnight still finds the promotion open.
        CampoDe(p, "INICIO").SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(-1)));
        CampoDe(p, "FIM").SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(10)));
        CampoDe(p, "TELEFONE_DISPONIVEL").SetAsString(QStringLiteral("1"));
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    QString ouvinte;
};

TEST_F(PromocoesTest, APromotionKeepsItsRulesAndMessages)
{
    TDmPromocao dm;
    novaPromocao(dm, "Show de Verão");
    TDataSet &p = *dm.cdsPromocoes;
    // novaPromocao sets neither of these two fields, so the values come from the data module's
    // defaults for a new record.
    EXPECT_EQ(CampoDe(p, "ATIVA").AsString(), QStringLiteral("1"));
    EXPECT_EQ(CampoDe(p, "DIASSEMGANHAR").AsInteger(), 0);
    // One broken rule: preparar spoils a single field of the pending record and mensagem is the
    // UTF-8 text that Post must then raise.
    struct Caso
    {
        std::function<void()> preparar;
        const char *mensagem;
    };
    const std::vector<Caso> casos = {
        {[&] { CampoDe(p, "FIM").SetAsDateTime(dia(2020, 1, 1)); },
         "Data fim precisa ser maior ou igual a data início."},
        {[&] { CampoDe(p, "TELEFONE_DISPONIVEL").SetAsString(QStringLiteral("0")); },
         "Informe uma opção para disponibilizar essa promoção."},
        {[&] { CampoDe(p, "DIASSEMGANHAR").SetAsInteger(-1); }, "Não é permitido dias sem ganhar menor que zero."},
    };
    // A refused Post leaves the record in insertion, so the same one serves the three cases. The
    // fields are put back after each case; otherwise the end date of 1 January 2020, earlier than
    // yesterday's start, would raise the first message again in the second case.
    for (const Caso &c : casos) {
        const TVariant fim = CampoDe(p, "FIM").Value();
        c.preparar();
        EXPECT_EQ(erro([&] { p.Post(); }), QString::fromUtf8(c.mensagem));
        CampoDe(p, "FIM").SetValue(fim);
        CampoDe(p, "TELEFONE_DISPONIVEL").SetAsString(QStringLiteral("1"));
        CampoDe(p, "DIASSEMGANHAR").SetAsInteger(0);
    }
    // The question is required only while the information is asked.
    CampoDe(p, "SOLICITARINFORMACOES").SetAsString(QStringLiteral("1"));
    EXPECT_TRUE(CampoDe(p, "INFORMACOESADICIONAIS").Required());
    CampoDe(p, "SOLICITARINFORMACOES").SetAsString(QStringLiteral("0"));
    EXPECT_FALSE(CampoDe(p, "INFORMACOESADICIONAIS").Required());
    // No channel on-line, but a code of the app: still on-line.
    EXPECT_FALSE(dm.DisponivelPalisto());
    CampoDe(p, "PALISTOWEB_ID").SetAsString(QStringLiteral("abc"));
    EXPECT_TRUE(dm.DisponivelPalisto());
    EXPECT_EQ(erro([&] { p.Post(); }), QString());
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    // The number is the server's.
    dm.cdsPromocoes->Close();
    // Closing and opening reads the row back from the server in place of the client's copy. This
    // is the first promotion in a new database, hence number 1.
    dm.cdsPromocoes->Open();
    EXPECT_EQ(CampoDe(p, "CODIGO").AsInteger(), 1);

    // Another company's promotion is not listed; one of every company is.
    servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM, EMPRESA,"
                                      " TELEFONE_DISPONIVEL) VALUES ('{OUT}', 2, 'Outra', ?, ?, '{EMPRESA-B}', '1')"),
                       {QDateTime(QDate(2025, 1, 1), QTime()), QDateTime(QDate(2025, 2, 1), QTime())});
    // EMPRESA is left out and stays null, which is how a promotion belongs to every company.
    servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM,"
                                      " TELEFONE_DISPONIVEL) VALUES ('{TOD}', 3, 'De Todas', ?, ?, '1')"),
                       {QDateTime(QDate(2025, 1, 1), QTime()), QDateTime(QDate(2025, 2, 1), QTime())});
    dm.cdsPromocoes->Close();
    dm.cdsPromocoes->Open();
    EXPECT_FALSE(dm.cdsPromocoes->Locate(QStringLiteral("PROMOCAO_ID"), TVariant(QStringLiteral("{OUT}"))));
    EXPECT_TRUE(dm.cdsPromocoes->Locate(QStringLiteral("PROMOCAO_ID"), TVariant(QStringLiteral("{TOD}"))));
}

// The two functions are opposite lookups: a letter gives the name and the name gives the letter,
// both ignoring case. Text that neither knows raises an error quoting it as it was passed.
TEST_F(PromocoesTest, TheOriginsAreNamedWithoutRegardToCase)
{
    EXPECT_EQ(TParticipacaoUtils::ObterDescricaoDaOrigem(QStringLiteral("t")), QStringLiteral("Telefone"));
    EXPECT_EQ(TParticipacaoUtils::ObterDescricaoDaOrigem(QStringLiteral("T")), QStringLiteral("Telefone"));
    EXPECT_EQ(TParticipacaoUtils::ObterDescricaoDaOrigem(QStringLiteral("w")), QStringLiteral("Website"));
    EXPECT_EQ(TParticipacaoUtils::ObterOrigemParticipacao(QStringLiteral("app")), QStringLiteral("A"));
    EXPECT_EQ(TParticipacaoUtils::ObterOrigemParticipacao(QStringLiteral("Website")), QStringLiteral("W"));
    EXPECT_EQ(erro([] { TParticipacaoUtils::ObterDescricaoDaOrigem(QStringLiteral("X")); }),
              QStringLiteral("Origem \"X\" desconhecida"));
    EXPECT_EQ(erro([] { TParticipacaoUtils::ObterOrigemParticipacao(QStringLiteral("Fax")); }),
              QStringLiteral("Origem \"Fax\" desconhecida"));
}

TEST_F(PromocoesTest, AListenerEnrolledIsListedAndHisCallCounted)
{
    TDmPromocao dm;
    novaPromocao(dm, "Show de Verão");
    // The key is taken while the record is still pending and used later to find the same promotion
    // again.
    const QString promocao = CampoDe(*dm.cdsPromocoes, "PROMOCAO_ID").AsString();
    dm.cdsPromocoes->Post();
    ASSERT_EQ(dm.ApplyUpdates(0), 0);

    // Created after ApplyUpdates, because the dialog's list must find the promotion already on the
    // server.
    TFormOuvintePromocoes dialogo(ouvinte, QStringLiteral("Ana Souza"));
    ASSERT_EQ(dialogo.ListaPromocoes->count(), 1);
    // Nothing is ticked yet, so nothing is enrolled and the result is 0.
    EXPECT_EQ(dialogo.Inscrever(), 0);
    dialogo.ListaPromocoes->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialogo.Inscrever(), 1);

    dm.cdsPromocoes->Locate(QStringLiteral("PROMOCAO_ID"), TVariant(promocao));
    // FetchDetail loads the rows of the current promotion, so the Locate above has to come first.
    dm.cdsPromocoes->FetchDetail(*dm.cdsParticipantes);
    dm.cdsPromocoes->FetchDetail(*dm.cdsProximoSorteio);
    ASSERT_EQ(dm.cdsParticipantes->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsParticipantes, "NOME").AsString(), QStringLiteral("Ana Souza"));
    // The seeded city has no praça, so the name comes empty and the listener is still listed.
    EXPECT_EQ(CampoDe(*dm.cdsParticipantes, "PRACA_NOME").AsString(), QString());
    // The expected age is calculated from the birth date, since a written number would stop being
    // true at her next birthday.
    EXPECT_EQ(CampoDe(*dm.cdsParticipantes, "IDADE").AsInteger(), CalcularIdade(QDate(1990, 3, 15)));
    EXPECT_EQ(dm.cdsProximoSorteio->RecordCount(), 1);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT PARTICIPACOES FROM OUVINTES WHERE CODIGO = ?"), {ouvinte}).toInt(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT ORIGEM FROM PARTICIPACOES")).toString(), QStringLiteral("T"));

    // Enrolled again in a promotion that does not accumulate: still one chance, one row in each list.
    const auto reler = [&] {
        // Both lists still hold the rows of the earlier fetch; they are closed so that the new
        // fetch shows what the server has now.
        dm.cdsParticipantes->Close();
        dm.cdsProximoSorteio->Close();
        dm.cdsPromocoes->FetchDetail(*dm.cdsParticipantes);
        dm.cdsPromocoes->FetchDetail(*dm.cdsProximoSorteio);
    };
    dialogo.ListaPromocoes->item(0)->setCheckState(Qt::Checked);
    // The result counts the promotion as handled even though no second waiting row is created, so
    // it cannot be read as the number of new rows.
    EXPECT_EQ(dialogo.Inscrever(), 1);
    reler();
    EXPECT_EQ(dm.cdsParticipantes->RecordCount(), 1);
    EXPECT_EQ(dm.cdsProximoSorteio->RecordCount(), 1);

    // A deleted waiting entry goes with the promotion's save.
    dm.cdsProximoSorteio->Delete();
    // The master is edited and posted without changing a field, so that its ApplyUpdates has a
    // promotion to save and takes the detail's deletion with it.
    dm.cdsPromocoes->Edit();
    dm.cdsPromocoes->Post();
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES")).toInt(), 0);

    // A promotion that accumulates takes every entry; one drawn before does not hold a new one back.
    servidor->Executar(QStringLiteral("UPDATE PROMOCOES SET ACUMULARINSCRICOES = '1'"));
    // The table was emptied just above, so two rounds must leave exactly two entries. The dialog
    // is the one opened at the start, so the changed setting has to take effect at enrolment.
    for (int i = 0; i < 2; ++i) {
        dialogo.ListaPromocoes->item(0)->setCheckState(Qt::Checked);
        EXPECT_EQ(dialogo.Inscrever(), 1);
    }
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES")).toInt(), 2);
    servidor->Executar(QStringLiteral("UPDATE PROMOCOES SET ACUMULARINSCRICOES = '0'"));
    // Both entries are marked as drawn while accumulation is off again. The next enrolment must
    // still create one: three rows in the table, of which one has a null SORTEIO_ID.
    servidor->Executar(QStringLiteral("UPDATE PROMOCOES_INSCRICOES SET SORTEIO_ID = '{SOR}'"));
    dialogo.ListaPromocoes->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialogo.Inscrever(), 1);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE SORTEIO_ID IS NULL")).toInt(),
        1);

    // The desk's participation itself: an empty listener is a programming error.
    TDmParticipacao participacao;
    EXPECT_THROW(participacao.RegistrarParticipacaoViaTelefone(QString(), 10), EError);
    // The enrolments above have already left rows in PARTICIPACOES, so MAX is used to find this
    // one by its 95.
    participacao.RegistrarParticipacaoViaTelefone(ouvinte, 95);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT MAX(TEMPO) FROM PARTICIPACOES")).toInt(), 95);
}

TEST_F(PromocoesTest, ThePollsOptionsTravelAsCommaText)
{
    // The memo's three options, the last of two words.
    EXPECT_EQ(TextoVirgulas::Juntar({QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Talvez sim")}),
              QStringLiteral("Sim,Não,\"Talvez sim\""));
    EXPECT_EQ(TextoVirgulas::Separar(QStringLiteral("Sim,Não,\"Talvez sim\"")),
              (QStringList{QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Talvez sim")}));
    // An item with a comma, a quote or a blank is wrapped in quotes and its inner quotes are
    // doubled: diz "oi" becomes "diz ""oi""", while x stays bare. Separating the joined text must
    // give back the same list.
    const QStringList dificeis = {QStringLiteral("a,b"), QStringLiteral("diz \"oi\""), QStringLiteral("x")};
    EXPECT_EQ(TextoVirgulas::Juntar(dificeis), QStringLiteral("\"a,b\",\"diz \"\"oi\"\"\",x"));
    EXPECT_EQ(TextoVirgulas::Separar(TextoVirgulas::Juntar(dificeis)), dificeis);
    // Empty text means no options, not a list with one empty option.
    EXPECT_TRUE(TextoVirgulas::Separar(QString()).isEmpty());
}

TEST_F(PromocoesTest, APollIsActiveInItsPeriodAndItsAnswersAreUpperCasedAndCounted)
{
    // Fixes today for the active polls, so the dates below do not depend on the day the test runs.
    TDmOuvinte::Hoje() = [] { return QDate(2025, 3, 15); };
    // Writes the poll straight to the server, with the id also as description. A null empresa
    // makes it a poll of every company, and OUTRAS_RESPOSTAS '0' limits the answers to the options
    // Sim and Não.
    const auto enquete = [this](const char *id, const QDate &inicio, const QDate &fim, const char *habilitado,
                                const char *empresa) {
        servidor->Executar(
            QStringLiteral("INSERT INTO ENQUETES (PESQUISAID, DESCRICAO, DATAINICIO, DATAFIM, HABILITADO,"
                           " PERGUNTA, RESPOSTAPERGUNTA, EMPRESA, OUTRAS_RESPOSTAS) VALUES (?, ?, ?, ?, ?, 'Gosta?',"
                           " 'Sim,Não', ?, '0')"),
            {QString::fromLatin1(id), QString::fromLatin1(id), QDateTime(inicio, QTime()), QDateTime(fim, QTime()),
             QString::fromLatin1(habilitado), empresa ? QVariant(QString::fromLatin1(empresa)) : QVariant()});
    };
    // Ends on the fixed today, so it also proves that the last day belongs to the period.
    enquete("ONTEM-HOJE", QDate(2025, 3, 14), QDate(2025, 3, 15), "1", nullptr);
    enquete("AMANHA", QDate(2025, 3, 16), QDate(2025, 3, 20), "1", nullptr);
    enquete("INATIVA", QDate(2025, 3, 1), QDate(2025, 3, 31), "0", nullptr);
    enquete("OUTRA", QDate(2025, 3, 1), QDate(2025, 3, 31), "1", "{EMPRESA-B}");
    TDmEnquete dm;
    dm.cdsEnquete->Open();
    // The full list leaves out just the other company's poll. The active list also drops AMANHA,
    // which starts on the 16th, and INATIVA, whose period covers today but which is not enabled.
    EXPECT_EQ(dm.cdsEnquete->RecordCount(), 3);
    ASSERT_EQ(dm.cdsEnqueteAtiva->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsEnqueteAtiva, "PESQUISAID").AsString(), QStringLiteral("ONTEM-HOJE"));

    // Asked with only the options, none chosen at first (OK then stores nothing), or with free
    // answers; stored upper-cased with its accents. A listener answers a poll once.
    const QString bia = novoOuvinte("Bia Lima", "{BA2}", QDate(1985, 6, 1));
    const QString caio = novoOuvinte("Caio Dias", "{BAI}", QDate(1992, 1, 9));
    // Exibir is a static hook called in place of the modal exec, which would wait for a user. Each
    // replacement plays the user's part, presses OK and returns the dialog's result.
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) {
        EXPECT_FALSE(f.ComboResposta->isEditable());
        EXPECT_EQ(f.ComboResposta->currentIndex(), -1);
        f.ActionOKExecute();
        return int(mrOk);
    };
    TFormEnquetePergunta::Executar(QStringLiteral("ONTEM-HOJE"), ouvinte);
    EXPECT_TRUE(dm.EnquetesRespondidas(ouvinte).isEmpty());
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) {
        f.ComboResposta->setCurrentText(QStringLiteral("Não"));
        f.ActionOKExecute();
        return int(mrOk);
    };
    TFormEnquetePergunta::Executar(QStringLiteral("ONTEM-HOJE"), ouvinte);
    EXPECT_EQ(dm.EnquetesRespondidas(ouvinte), QStringList{QStringLiteral("ONTEM-HOJE")});
    EXPECT_TRUE(dm.EnquetesRespondidas(bia).isEmpty());
    // The refusal looks at listener and poll, not at the text: Ana answered Não and is refused
    // with sim as well.
    EXPECT_EQ(erro([&] { dm.IncluirResposta(ouvinte, QStringLiteral("ONTEM-HOJE"), QStringLiteral("sim")); }),
              QStringLiteral("Este ouvinte já respondeu esta enquete."));
    // Changed between two dialogs: the next one is created after it and must therefore offer an
    // editable box.
    servidor->Executar(QStringLiteral("UPDATE ENQUETES SET OUTRAS_RESPOSTAS = '1' WHERE PESQUISAID = 'ONTEM-HOJE'"));
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) {
        EXPECT_TRUE(f.ComboResposta->isEditable());
        EXPECT_EQ(f.ComboResposta->currentText(), QString());
        f.ComboResposta->setEditText(QStringLiteral("não sei, é difícil"));
        f.ActionOKExecute();
        return int(mrOk);
    };
    TFormEnquetePergunta::Executar(QStringLiteral("ONTEM-HOJE"), bia);
    // Puts back the real modal display, because the hook is static and would stay replaced for
    // later tests.
    TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) { return f.exec(); };
    // Sent without the dialog and in lower case; it is stored as NÃO and so falls in the same
    // group as Ana's answer.
    dm.IncluirResposta(caio, QStringLiteral("ONTEM-HOJE"), QStringLiteral("não"));
    // Ana, Bia and Caio make 3; neither the OK without a choice nor the refused second answer is
    // counted.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT RESPOSTAS FROM ENQUETES WHERE PESQUISAID = 'ONTEM-HOJE'")).toInt(), 3);

    // Null dates and empty strings leave their filters off, so this is the result over all
    // listeners. The latest birth date comes before the earliest in the argument list.
    dm.AbrirResultado(QString(), QStringLiteral("ONTEM-HOJE"), QDate(), QDate(), QString(), QString(), QDateTime(),
                      QDateTime());
    TQueryDataSet &r = *dm.cdsEnqueteResultado;
    ASSERT_EQ(r.RecordCount(), 2);
    r.First();
    EXPECT_EQ(CampoDe(r, "RESPOSTA").AsString(), QStringLiteral("NÃO"));
    EXPECT_EQ(CampoDe(r, "QUANTIDADE").AsInteger(), 2);
    r.Next();
    EXPECT_EQ(CampoDe(r, "RESPOSTA").AsString(), QStringLiteral("NÃO SEI, É DIFÍCIL"));
    // By zone, sex and age: Ana (born 15 Mar 1990) and Caio (1992) live in the zone Sul, Bia (1985) in none.
    const auto total = [&](const QString &sexo, const QString &zona, const QDate &nascFim, const QDate &nascInicio) {
        // Opens the same data set again with other filters, so r stays valid but shows the latest
        // result; rows read before the call are gone.
        dm.AbrirResultado(sexo, QStringLiteral("ONTEM-HOJE"), nascFim, nascInicio, QString(), zona, QDateTime(),
                          QDateTime());
        int n = 0;
        for (r.First(); !r.Eof(); r.Next())
            n += CampoDe(r, "QUANTIDADE").AsInteger();
        return n;
    };
    // No listener here is stored as M, Caio included, so the total is 0.
    EXPECT_EQ(total(QStringLiteral("M"), QString(), QDate(), QDate()), 0);
    EXPECT_EQ(total(QStringLiteral("F"), QStringLiteral("{ZON}"), QDate(), QDate()), 2);
    // An age limit becomes a birth date limit: on 15 March 2025, being 18 or more means being born
    // on 15 March 2007 or before, and the three listeners were.
    EXPECT_EQ(total(QString(), QString(), QDate(2007, 3, 15), QDate()), 3); // 18 or more
    // Someone born on 15 March 1994 turns 31 today, so the range 0 to 30 starts at the 16th. The
    // youngest listener, Caio, is from 1992 and falls outside.
    EXPECT_EQ(total(QString(), QString(), QDate(), QDate(1994, 3, 16)), 0); // 0 to 30
    EXPECT_EQ(total(QString(), QString(), QDate(1990, 3, 15), QDate(1990, 3, 15)), 1); // both days included
}

TEST_F(PromocoesTest, AMessageShowsItsPlaceAndTwoFramesShareOneModel)
{
    EXPECT_EQ(TDmMensagemOuvinte::FormatarLocal(QStringLiteral("Campinas"), QStringLiteral("Centro"), QString()),
              QStringLiteral("Campinas - Centro"));
    EXPECT_EQ(
        TDmMensagemOuvinte::FormatarLocal(QStringLiteral("Campinas"), QStringLiteral("Centro"), QStringLiteral("Sul")),
        QStringLiteral("Campinas - Centro (Sul)"));
    // The separator stays when the neighbourhood is empty; only the zone's brackets disappear with
    // an empty zone.
    EXPECT_EQ(TDmMensagemOuvinte::FormatarLocal(QStringLiteral("Campinas"), QString(), QString()),
              QStringLiteral("Campinas - "));

    TDmMensagemOuvinte &dm = GetDmMensagemOuvinte();
    // Same address on both calls: the module is created once and shared until
    // LiberarDmMensagemOuvinte in TearDown.
    EXPECT_EQ(&dm, &GetDmMensagemOuvinte());
    // Without a listener or a text nothing is stored.
    EXPECT_NE(erro([&] { dm.Inserir(QStringLiteral("Oi"), QString()); }), QString());
    EXPECT_NE(erro([&] { dm.Inserir(QString(), ouvinte); }), QString());
    // Bia lives in {BA2}, so her message shows a place without the zone in brackets.
    const QString outro = novoOuvinte("Bia Lima", "{BA2}", QDate(1985, 6, 1));
    dm.Inserir(QStringLiteral("Parabéns à Ana!"), ouvinte);
    dm.Inserir(QStringLiteral("Toca Legião?"), outro);

    // Both frames are local, so they are destroyed before TearDown releases the module they share.
    TFrameMensagemOuvinteCon tab;
    TFrameMensagemOuvinteCon flutuante;
    ASSERT_EQ(tab.CartoesMensagem().size(), 2);
    ASSERT_EQ(flutuante.CartoesMensagem().size(), 2);
    TQueryDataSet &m = *dm.cdsMensagens;
    m.First();
    EXPECT_EQ(CampoDe(m, "LOCAL").AsString(), QStringLiteral("Vila Teste - Centro (Sul)"));
    m.Next();
    EXPECT_EQ(CampoDe(m, "LOCAL").AsString(), QStringLiteral("Vila Teste - Taquaral"));
    EXPECT_TRUE(tab.Timer->isActive());
    tab.ActionAtualizarAutomaticamente->setChecked(false);
    EXPECT_FALSE(tab.Timer->isActive());
    // Starts the timer again even though the action was unchecked just before.
    tab.RetomarAtualizacao();
    EXPECT_TRUE(tab.Timer->isActive());
    tab.PararAtualizacao();
    EXPECT_FALSE(tab.Timer->isActive());

    // Deleting in one frame removes the card from both.
    tab.SelecionarCartao(0);
    tab.ActionExcluir->trigger();
    EXPECT_EQ(tab.CartoesMensagem().size(), 1);
    EXPECT_EQ(flutuante.CartoesMensagem().size(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MENSAGENS_OUVINTES")).toInt(), 1);

    // Font 12: the name and message 12 bold, the place and time 10 regular.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(12);
    tab.SetFonte(f);
    QWidget *cartao = tab.CartoesMensagem().front();
    auto *nome = cartao->findChild<QLabel *>(QStringLiteral("LabelNome"));
    auto *local = cartao->findChild<QLabel *>(QStringLiteral("LabelLocal"));
    // findChild returns null when no label has that object name, so this stops the test before the
    // pointers are used.
    ASSERT_TRUE(nome && local);
    EXPECT_TRUE(nome->font().bold());
    EXPECT_EQ(nome->font().pointSize(), 12);
    EXPECT_FALSE(local->font().bold());
    EXPECT_EQ(local->font().pointSize(), 10);
}

TEST_F(PromocoesTest, TheBirthdaysOfADayAndTheListenersWhoTakeMail)
{
    novoOuvinte("Caio Dias", "{BA2}", QDate(2001, 7, 9));
    TDmOuvinte dm;
    // Only day and month are compared: 1990 matches a date in 2025, while Caio, born on 9 July,
    // stays out.
    dm.AbrirOuvintesAniversariantes(QDate(2025, 3, 15));
    ASSERT_EQ(dm.cdsOuvintesAniversariantes->RecordCount(), 1);
    TDataSet &n = *dm.cdsOuvintesAniversariantes;
    EXPECT_EQ(CampoDe(n, "NOME").AsString(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(CampoDe(n, "DATANASCIMENTO").AsString(), QStringLiteral("15/03/1990"));
    EXPECT_EQ(CampoDe(n, "CIDADE_UF").AsString(), QStringLiteral("Vila Teste - SP"));
    EXPECT_EQ(CampoDe(n, "BAIRRO").AsString(), QStringLiteral("Centro"));
    EXPECT_EQ(erro([&] { dm.AbrirOuvintesAniversariantes(QDate()); }), QStringLiteral("Data inválida."));

    // The two listeners share the same e-mail address, so it is the count of 1 that shows Caio was
    // left out. Ana's flag was never set by novoOuvinte, and she still takes mail.
    servidor->Executar(QStringLiteral("UPDATE OUVINTES SET NAOENVIAREMAIL = '1' WHERE NOME = 'Caio Dias'"));
    dm.AbrirOuvintesEnviarEmail();
    ASSERT_EQ(dm.cdsOuvintesEnviarEmail->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsOuvintesEnviarEmail, "EMAIL").AsString(), QStringLiteral("ana@radio.com.br"));
}

TEST_F(PromocoesTest, DuplicatePlacesAreToldInTheDesksWordsAndACityChoosesItsPraca)
{
    TZonaDM zonas;
    zonas.OpenLookups();
    zonas.cds->Append();
    CampoDe(*zonas.cds, "NOME").SetAsString(QStringLiteral("Sul"));
    // Sul already exists from SetUp. The client accepts the Post, and the duplicate comes out only
    // when ApplyUpdates reaches the server.
    zonas.cds->Post();
    EXPECT_EQ(erro([&] { zonas.ApplyUpdates(0); }), QStringLiteral("Zona já cadastrada!"));
    TDmPraca pracas;
    pracas.OpenLookups();
    // Here the two equal names are in the same batch, so they collide with each other and not with
    // a row stored before.
    for (int i = 0; i < 2; ++i) {
        pracas.cds->Append();
        CampoDe(*pracas.cds, "PRACA_NOME").SetAsString(QStringLiteral("Serra"));
        pracas.cds->Post();
    }
    EXPECT_EQ(erro([&] { pracas.ApplyUpdates(0); }), QStringLiteral("Praça já cadastrada!"));

    servidor->Executar(QStringLiteral("INSERT INTO PRACAS (PRACA_ID, PRACA_NOME) VALUES ('{PRA}', 'Interior')"));
    // The praça was inserted behind the client's back; the shared lookup instance that feeds the
    // box is refreshed so that Interior is in its list.
    GetLookup().Obter<TDmPraca>()->cds->Refresh();
    TCidadeDM cidades;
    cidades.OpenLookups();
    ASSERT_TRUE(cidades.cds->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{CID}"))));
    TFormCidadeMan form(nullptr);
    // The module and the data set are given before CriarEditores, which builds the editors from
    // them.
    form.SetDataModule(&cidades);
    form.SetDataSet(cidades.cds);
    form.CriarEditores();
    ASSERT_NE(form.ComboPraca, nullptr);
    // Chosen as the user does, from the box's list.
    const int linha = form.ComboPraca->findText(QStringLiteral("Interior"));
    ASSERT_GE(linha, 0) << form.ComboPraca->TextosDaLista().join(u'|').toStdString();
    form.ComboPraca->setCurrentIndex(linha);
    // Qt does not emit activated when the index is set by code, only on a user's choice, so it is
    // emitted by hand to have the field written.
    emit form.ComboPraca->activated(linha);
    EXPECT_EQ(CampoDe(*cidades.cds, "PRACA_ID").AsString(), QStringLiteral("{PRA}"));
    cidades.cds->Post();
    ASSERT_EQ(cidades.ApplyUpdates(0), 0);

    // Opened again, the city shows its praça, and a neighbourhood its zone.
    TCidadeDM outra;
    // A new module has no rows from the previous one, so what it shows was really saved.
    outra.OpenLookups();
    ASSERT_TRUE(outra.cds->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{CID}"))));
    TFormCidadeMan reaberta(nullptr);
    reaberta.SetDataModule(&outra);
    reaberta.SetDataSet(outra.cds);
    reaberta.IniciarEdicao();
    EXPECT_EQ(reaberta.ComboPraca->currentText(), QStringLiteral("Interior"));
    // IniciarEdicao left the record in edition; it is cancelled because the test only looks at the
    // boxes.
    outra.cds->Cancel();
    TBairroDM bairros;
    // The condition is added before Open, so that it takes part in the query and just this city's
    // neighbourhoods are loaded.
    bairros.cdsBairros->AddCondition(QStringLiteral("CIDADE"), qcEqual, TVariant(QStringLiteral("{CID}")), false);
    bairros.cdsBairros->Open();
    ASSERT_TRUE(bairros.cdsBairros->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{BAI}"))));
    TFormBairroMan bairro(nullptr);
    bairro.SetDataModule(&bairros);
    bairro.SetDataSet(bairros.cdsBairros);
    bairro.IniciarEdicao();
    EXPECT_EQ(bairro.ComboZona->currentText(), QStringLiteral("Sul"));
    bairros.cdsBairros->Cancel();
}
