// The call desk: the registration's order with every way out (fakes), the request-list rule, the
// search's messages and OR conditions, the stopwatch, and a whole call on the in-process server
// (a listener found, a promotion asking 250 characters at most, a song already scheduled today,
// a message, the poll he had not answered), its participation lasting the stopwatch's seconds.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"

#include "ouvintes/AtendimentoForm.h"
#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/EnqueteForms.h"
#include "ouvintes/MensagemOuvinte.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/PromocaoData.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Records the steps called and answers as told.
class TPassosFalsos : public IPassosAtendimento
{
public:
    // The defaults describe a call that passes every check but brings neither a promotion nor a
    // song request. A case changes only the answer it is about.
    bool vazio = false;
    bool idade = true;
    bool gravado = true;
    TResultadoPromocoes promocoes = rpNenhumaSelecionada;
    bool pedidos = false;
    // Step names in the order they were called; the test joins them with spaces and compares one
    // string.
    QStringList chamadas;

    // This question leaves no trace in chamadas, so the expected strings can't show whether or
    // when it was asked.
    bool OuvinteVazio() override { return vazio; }
    // The comma operator records the step first and then returns the prepared answer. The other
    // steps with a result work the same way.
    bool ValidarIdadeMinima() override { return chamada("idade"), idade; }
    void AtualizarBanimento() override { chamada("banimento"); }
    bool GravarOuvinte() override { return chamada("gravar"), gravado; }
    TResultadoPromocoes IncluirNasPromocoes() override { return chamada("promocoes"), promocoes; }
    bool RegistrarPedidosMusicais() override { return chamada("pedidos"), pedidos; }
    void RegistrarMensagem() override { chamada("mensagem"); }
    void RegistrarParticipacao() override { chamada("participacao"); }
    void ResponderEnquetes() override { chamada("enquetes"); }
    void LimparAtendimento() override { chamada("limpar"); }

private:
    void chamada(const char *c) { chamadas.append(QString::fromLatin1(c)); }
};

} // namespace

// Each row prepares the fake's answers, runs the registration and compares both the outcome and
// the steps reached. A step that is moved, skipped or added changes the joined string and fails
// its row.
TEST(AtendimentoRegrasTest, TheRegistrationRunsInOrderAndStopsAtEachWayOut)
{
    const QString todos =
        QStringLiteral("idade banimento gravar promocoes pedidos mensagem participacao enquetes limpar");
    struct Caso
    {
        const char *nome;
        // May be empty, which leaves the fake's defaults; the loop checks it first, because
        // calling an empty std::function throws.
        std::function<void(TPassosFalsos &)> preparar;
        bool permitir;
        // Not looked at when recusa is true, since no value is returned then; the row still needs
        // something in this place.
        TFimAtendimento fim;
        QString chamadas;
        // Marks the row that must end in an exception. The rows that leave it out get false.
        bool recusa = false;
    } casos[] = {
        {"completo, sem música nem promoção permitido", {}, true, faRegistrado, todos},
        {"com uma promoção", [](TPassosFalsos &p) { p.promocoes = rpIncluido; }, false, faRegistrado, todos},
        {"com um pedido", [](TPassosFalsos &p) { p.pedidos = true; }, false, faRegistrado, todos},
        {"idade recusada", [](TPassosFalsos &p) { p.idade = false; }, true, faIdadeRecusada, QStringLiteral("idade")},
        {"ouvinte recusado pelo servidor", [](TPassosFalsos &p) { p.gravado = false; }, true, faOuvinteNaoGravado,
         QStringLiteral("idade banimento gravar")},
        {"informação adicional cancelada", [](TPassosFalsos &p) { p.promocoes = rpCancelado; }, true,
         faPromocaoCancelada, QStringLiteral("idade banimento gravar promocoes")},
        {"nem música nem promoção",
         {},
         false,
         faRegistrado,
         QStringLiteral("idade banimento gravar promocoes pedidos"),
         true},
        {"sem ouvinte", [](TPassosFalsos &p) { p.vazio = true; }, false, faSemOuvinte, QStringLiteral("mensagem")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new fake for each row, so neither the answers nor the recorded steps carry over.
        TPassosFalsos passos;
        if (c.preparar)
            c.preparar(passos);
        if (c.recusa) {
            try {
                RegistrarAtendimento(passos, c.permitir);
                ADD_FAILURE() << "no refusal";
            } catch (const EValidationError &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("É preciso indicar uma música ou participar de uma promoção!"));
            }
        } else {
            // The flag passed here decides only what happens when there is neither an enrolment
            // nor a request: the first row completes with true, while the row "nem música nem
            // promoção" is refused with false.
            EXPECT_EQ(RegistrarAtendimento(passos, c.permitir), c.fim);
        }
        // Checked after a refusal too. The refusal comes after "gravar", "promocoes" and
        // "pedidos", so the listener is already saved by then, but no message or participation is
        // recorded.
        EXPECT_EQ(passos.chamadas.join(u' '), c.chamadas);
    }
}

// Adicionar returns whether the row was added. The kind is its first argument and the song's code
// its second, and both count in deciding what is a duplicate.
TEST(AtendimentoRegrasTest, ASongIsNotAddedWhileTheListHoldsItsKindAndItsSong)
{
    TListaPedidos l;
    EXPECT_TRUE(l.Adicionar(QStringLiteral("P"), QStringLiteral("{X}"), QStringLiteral("A / X")));
    // Same kind and same song as the row before: refused.
    EXPECT_FALSE(l.Adicionar(QStringLiteral("P"), QStringLiteral("{X}"), QStringLiteral("A / X")));
    EXPECT_TRUE(l.Adicionar(QStringLiteral("R"), QStringLiteral("{Y}"), QStringLiteral("B / Y")));
    // Y is rejected and a request exists: asking for Y adds nothing.
    EXPECT_FALSE(l.Adicionar(QStringLiteral("P"), QStringLiteral("{Y}"), QStringLiteral("B / Y")));
    // Only {X} as P and {Y} as R got in; the two refused calls left the list as it was.
    ASSERT_EQ(l.Itens().size(), 2);

    // Without any request yet, a rejected song may be asked for.
    TListaPedidos r;
    EXPECT_TRUE(r.Adicionar(QStringLiteral("R"), QStringLiteral("{X}"), QStringLiteral("A / X")));
    // The list holds only an R row at this point, so the same song goes in again as P. In the list
    // above {Y} was refused in the same situation because a P row for {X} was already there.
    EXPECT_TRUE(r.Adicionar(QStringLiteral("P"), QStringLiteral("{X}"), QStringLiteral("A / X")));
    EXPECT_EQ(r.Itens().size(), 2);
}

TEST(AtendimentoRegrasTest, TheStopwatchShowsMinutesAndSecondsSinceItStarted)
{
    QDateTime agora(QDate(2025, 3, 15), QTime(10, 0, 0));
    // The clock is a function that reads agora by reference, so the test moves time by changing
    // the variable and doesn't have to wait.
    TCronometroAtendimento c([&agora] { return agora; });
    EXPECT_EQ(c.Texto(), QStringLiteral("00:00"));
    // Before Iniciar the stopwatch reads zero, both as text and as seconds.
    EXPECT_EQ(c.Segundos(), 0);
    c.Iniciar();
    agora = agora.addSecs(65);
    c.Iniciar(); // already running: the start stays
    EXPECT_EQ(c.Texto(), QStringLiteral("01:05"));
    agora = agora.addSecs(3600);
    EXPECT_EQ(c.Texto(), QStringLiteral("01:05")); // the minutes again from 0 after an hour
    // 65 + 3600 = 3665 seconds. The text leaves the hour out, but the count keeps it, so durations
    // must be taken from Segundos and not from the text.
    EXPECT_EQ(c.Segundos(), 3665);
    c.Parar();
    // Stopping also puts the display back to zero; the elapsed time has to be read before Parar.
    EXPECT_EQ(c.Texto(), QStringLiteral("00:00"));
    // Hours are written one per line without a leading zero, and the last one also ends with a
    // line break.
    EXPECT_EQ(TextoMusicaProgramadaHoje({9, 14}), QStringLiteral("Música programada hoje!\nHoras:\n\n9\n14\n"));
}

class AtendimentoTest : public ::testing::Test
{
protected:
    // Registers the three areas once for the suite, before SetUp creates the first server.
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerMusicalArea();
        registerOuvintesArea();
    }
    void SetUp() override
    {
        // A new server for each test; the counts without a WHERE clause further down rely on its
        // tables starting without rows of earlier tests.
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        // Must be set before a test builds a desk or a data module, since those are created
        // without naming a provider.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The lambda captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        TOuvintesServidor::SetCanal([this] {
            return TOuvintesServidor::TCanal{&servidor->Mensagem(), &servidor->Canal()};
        });
        TParamManager &params = GetParamManager();
        // The parameter manager outlives the test, so the settings are registered only when an
        // earlier test has not done it yet.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosOuvintes();
        // The remote side is closed before its factory and company change, and Refresh comes last,
        // once both are in place.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        // Full access and a verifier that agrees to everything keep user rights out of these
        // tests.
        GetAutorizacao().SetFullAccess([] { return true; });
        GetAutorizacao().SetVerificador([](const QString &, const QString &) { return true; });
        // City, neighbourhood and listeners are inserted in this order because each row names the
        // code of the one before.
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                          " VALUES ('{CID}', 'Vila Teste', 'SP', 'Brasil')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BAI}', 'Centro', '{CID}')"));
        ouvinte("{ANA}", "Ana Souza", "19998887766");
        // The accent in the name is used by the search test, which looks for the text with and
        // without it.
        ouvinte("{JOS}", "José Lima", "1933334444");
    }
    void TearDown() override
    {
        // A test may have left a lambda here that refers to its own local variables, which are
        // gone by now; the normal modal display is put back.
        TFormEnquetePergunta::Exibir() = [](TFormEnquetePergunta &f) { return f.exec(); };
        LiberarDmMensagemOuvinte();
        TOuvintesServidor::SetCanal({});
        // Objects released with deleteLater wait for an event loop that doesn't run here. They are
        // deleted now, while the provider they may still use is set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        // The provider belongs to servidor, which is destroyed with the fixture, so the global
        // pointer to it must not remain.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // Both listeners get the same sex, neighbourhood and birth date (15 March 1990), so only code,
    // name and phone tell them apart.
    void ouvinte(const char *codigo, const char *nome, const char *telefone)
    {
        servidor->Executar(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, SEXO, BAIRRO,"
                                          " DATANASCIMENTO) VALUES (?, ?, ?, ?, 'F', '{BAI}', ?)"),
                           {QString::fromLatin1(codigo), servidor->Empresa, QString::fromUtf8(nome),
                            QString::fromLatin1(telefone), QDateTime(QDate(1990, 3, 15), QTime(0, 0))});
    }
    QVariant escalar(const char *sql) { return servidor->Escalar(QString::fromUtf8(sql)); }

    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(AtendimentoTest, TheSearchRefusesShortAndLongTextsAndSearchesEveryFieldTwiceByOr)
{
    TDmOuvinte dm;
    TQueryDataSet &o = *dm.cdsOuvintes;
    // Returns the text of the refusal, or an empty string when the search was accepted. Any other
    // exception type escapes and fails the test.
    const auto mensagem = [&o](const QString &texto) {
        try {
            PesquisarOuvintes(o, QString(), texto);
        } catch (const EValidationError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(mensagem(QStringLiteral("ab")), QStringLiteral("Informe pelo menos 3 caracteres para pesquisar!"));
    // Three characters typed, but the dot doesn't count, which leaves two.
    EXPECT_EQ(mensagem(QStringLiteral("a.b")), QStringLiteral("Informe pelo menos 3 caracteres para pesquisar!"));
    // The limit lies between the two cases: 101 characters are refused, and 100 on the next line
    // are accepted.
    EXPECT_EQ(mensagem(QString(101, u'a')), QStringLiteral("O texto a ser pesquisado é muito longo."));
    EXPECT_EQ(mensagem(QString(100, u'a')), QString());

    PesquisarOuvintes(o, QString(), QStringLiteral("José"));
    const QString where = o.Where();
    // Five fields with two conditions each make ten conditions, joined by nine ORs.
    EXPECT_EQ(where.count(QStringLiteral(" OR ")), 9) << qPrintable(where);
    EXPECT_FALSE(where.contains(QStringLiteral(" AND "))) << qPrintable(where);
    for (const char *campo : {"NOME", "RG", "TELEFONE", "EMAIL", "CELULAR"})
        EXPECT_EQ(where.count(QStringLiteral("#%1#").arg(QString::fromLatin1(campo))), 2) << campo;
    // The two conditions of a field differ in the text: one keeps the accent as typed, the other
    // drops it, so either spelling of a stored name is found.
    EXPECT_TRUE(where.contains(QStringLiteral("JOSÉ"), Qt::CaseInsensitive)) << qPrintable(where);
    EXPECT_TRUE(where.contains(QStringLiteral("JOSE"), Qt::CaseInsensitive)) << qPrintable(where);
    // The search joins its conditions by OR, yet the dataset's default operator is AND afterwards,
    // so the OR does not leak into conditions added later.
    EXPECT_EQ(o.DefaultOperator, qoAND);
    o.Open();
    EXPECT_EQ(o.RecordCount(), 1);
    // Trimmed so that blanks padding the code column don't affect the comparison.
    EXPECT_EQ(CampoDe(o, "CODIGO").AsString().trimmed(), QStringLiteral("{JOS}"));

    // One field: two conditions; four digits find the phone.
    PesquisarOuvintes(o, QStringLiteral("TELEFONE"), QStringLiteral("8887"));
    // One field gives two conditions and therefore a single OR.
    EXPECT_EQ(o.Where().count(QStringLiteral(" OR ")), 1);
    o.Open();
    ASSERT_EQ(o.RecordCount(), 1);
    // The digits 8887 sit inside 19998887766 and don't occur in José's 1933334444.
    EXPECT_EQ(CampoDe(o, "CODIGO").AsString().trimmed(), QStringLiteral("{ANA}"));
}

TEST_F(AtendimentoTest, ACallFromSearchToPollIsStoredWithTheStopwatchSeconds)
{
    // The rows are dated relative to the real current day, so the promotions and polls below are
    // running whenever the test is run.
    const QDate hoje = QDate::currentDate();
    // Both promotions are open, but only {PRO} has SOLICITARINFORMACOES set, so a single promotion
    // should lead to a question.
    servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM, EMPRESA,"
                                      " TELEFONE_DISPONIVEL, SOLICITARINFORMACOES, INFORMACOESADICIONAIS) VALUES"
                                      " ('{PRO}', 1, 'Show', ?, ?, ?, '1', '1', 'Time do coração?'),"
                                      " ('{PR2}', 2, 'Viagem', ?, ?, ?, '1', '0', NULL)"),
                       {QDateTime(hoje.addDays(-1), QTime()), QDateTime(hoje.addDays(5), QTime()), servidor->Empresa,
                        QDateTime(hoje.addDays(-1), QTime()), QDateTime(hoje.addDays(5), QTime()), servidor->Empresa});
    servidor->Executar(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM)"
                                      " VALUES ('{M1}', ?, 'Ana', 'Um', ?)"),
                       {servidor->Empresa, QDateTime(QDate(2025, 1, 1), QTime())});
    // Scheduled today at 9 and 14 (twice at 14), yesterday at 20 and in another company at 7.
    int pos = 0;
    const auto programar = [&](const QDate &dia, int hora, const QString &empresa) {
        // pos supplies both the row's ID and its POSICAO. The list in braces is evaluated from
        // left to right, so ++pos has taken effect when pos is read at the end; ordinary function
        // arguments would not guarantee that.
        servidor->Executar(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO,"
                                          " MUSICA_ID) VALUES (?, ?, ?, ?, ?, 'M', '{M1}')"),
                           {QStringLiteral("{PM%1}").arg(++pos), empresa, QDateTime(dia, QTime()), hora, pos});
    };
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{EMPRESA-B}', 'B')"));
    // Inserted as 14, 9, 14 on purpose: the notice must sort the hours and show 14 once.
    programar(hoje, 14, servidor->Empresa);
    programar(hoje, 9, servidor->Empresa);
    programar(hoje, 14, servidor->Empresa);
    programar(hoje.addDays(-1), 20, servidor->Empresa);
    programar(hoje, 7, QStringLiteral("{EMPRESA-B}"));
    // Two polls of today: one already answered by Ana.
    for (const char *id : {"{ENQ1}", "{ENQ2}"})
        servidor->Executar(
            QStringLiteral("INSERT INTO ENQUETES (PESQUISAID, DESCRICAO, DATAINICIO, DATAFIM, PERGUNTA,"
                           " RESPOSTAPERGUNTA, OUTRAS_RESPOSTAS) VALUES (?, ?, ?, ?, 'Gosta?', 'Sim,Não',"
                           " '0')"),
            {QString::fromLatin1(id), QString::fromLatin1(id), QDateTime(hoje.addDays(-1), QTime()),
             QDateTime(hoje.addDays(1), QTime())});
    // Ana's earlier answer to {ENQ1}; it should keep that poll from being asked again during her
    // call.
    servidor->Executar(QStringLiteral("INSERT INTO ENQUETES_RESPOSTAS (ID, DATA, OUVINTE, PESQUISAID, EMPRESA_ID,"
                                      " RESPOSTA) VALUES ('{R1}', ?, '{ANA}', '{ENQ1}', ?, 'SIM')"),
                       {QDateTime(hoje, QTime(8, 0)), servidor->Empresa});

    TFormAtendimento desk;
    QDateTime agora(hoje, QTime(10, 0, 0));
    // The desk's stopwatch reads this variable, so the call's length is exactly what the test adds
    // to it.
    desk.Cronometro().SetAgora([&agora] { return agora; });
    QStringList avisos;
    QStringList informacoes;
    QStringList perguntas;
    // The desk's dialogs are replaceable functions. Here they collect their texts, so no window
    // opens and blocks the test.
    desk.Avisar = [&avisos](const QString &t) { avisos.append(t); };
    desk.Informar = [&informacoes](const QString &t) { informacoes.append(t); };
    int resposta = 0;
    desk.PerguntarInformacao = [&](const QString &nome, const QString &pergunta, QString &r) {
        perguntas.append(nome + QStringLiteral(": ") + pergunta);
        // The first answer is one character over the limit and the second exactly on it, which
        // makes the desk warn and ask again.
        r = ++resposta == 1 ? QString(251, u'x') : QString(250, u'y');
        return true;
    };
    // Plays the user choosing a song: fills in code and description and returns true for "chosen".
    // It gives {M1} each time, so a second request is a duplicate.
    desk.SelecionarMusica = [](TTipoPesquisa tipo, QString &codigo, QString &descricao) {
        EXPECT_EQ(tipo, tpPedidoMusical);
        codigo = QStringLiteral("{M1}");
        descricao = QStringLiteral("Ana / Um");
        return true;
    };
    QStringList enquetes;
    // Replaces the modal display of the poll form: picks an answer and runs the form's own OK
    // action, so the answer takes the form's normal path to the database.
    TFormEnquetePergunta::Exibir() = [&enquetes](TFormEnquetePergunta &f) {
        enquetes.append(f.LabelDescricao->text());
        f.ComboResposta->setCurrentText(QStringLiteral("Não"));
        f.ActionOKExecute();
        return int(mrOk);
    };
    // Brings the desk to its starting state and must come before the checks on the lists below.
    desk.LimparAtendimento();
    // Row 0 stands for all fields; the five fields follow, from Celular at 1 to Telefone at 5.
    EXPECT_EQ(desk.ComboCampoPesquisa->itemText(0), QStringLiteral("[ Todos ]"));
    EXPECT_EQ(desk.ComboCampoPesquisa->itemText(1), QStringLiteral("Celular"));
    EXPECT_EQ(desk.ComboCampoPesquisa->itemText(5), QStringLiteral("Telefone"));
    ASSERT_EQ(desk.ListaPromocoes->count(), 2);
    // Both polls are listed, including the one Ana has answered, because no listener has been
    // chosen yet.
    ASSERT_EQ(desk.ListaEnquetes->count(), 2);

    // The first key starts the stopwatch; the search finds Ana by her phone.
    desk.EditPesquisar->setText(QStringLiteral("88877"));
    // In Qt, setText does not emit textEdited, only typing does, so the signal that starts the
    // stopwatch is emitted by hand.
    emit desk.EditPesquisar->textEdited(desk.EditPesquisar->text());
    EXPECT_TRUE(desk.Cronometro().Rodando());
    agora = agora.addSecs(40);
    desk.PesquisarOuvintes(desk.EditPesquisar->text());
    // After a search the box is locked until the desk is cleared, which ties the rest of the call
    // to this search.
    EXPECT_FALSE(desk.EditPesquisar->isEnabled());
    EXPECT_EQ(desk.ComboNome->currentText(), QStringLiteral("Ana Souza"));
    EXPECT_EQ(CampoDe(*desk.Ouvintes()->cdsOuvintes, "TELEFONE").AsString(), QStringLiteral("19998887766"));

    // Both promotions ticked; the song asked for twice is one row and is scheduled today.
    desk.AlternarSelecaoPromocao(0);
    desk.AlternarSelecaoPromocao(1);
    desk.AdicionarPedido(QStringLiteral("P"));
    desk.AdicionarPedido(QStringLiteral("P"));
    EXPECT_EQ(desk.tvPedido->topLevelItemCount(), 1);
    // The notice appears for each attempt, even for the second one, which added no row.
    ASSERT_EQ(informacoes.size(), 2);
    EXPECT_EQ(informacoes.first(), QStringLiteral("Música programada hoje!\nHoras:\n\n9\n14\n"));
    desk.memMensagem->setPlainText(QStringLiteral("Um abraço para a família!"));
    agora = agora.addSecs(55);

    // Takes the desk through the whole registration; the checks that follow read the result from
    // the database and then from the controls.
    EXPECT_EQ(desk.ButtonRegistrarAtendimentoClick(), faRegistrado);
    // The extra information: 251 characters refused with the warning, 250 taken.
    EXPECT_EQ(perguntas, QStringList(2, QStringLiteral("Show: Time do coração?")));
    // A single warning: the 250 characters of the second answer are accepted without one.
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Informação adicional grande demais, máximo 250 caracteres!")});
    EXPECT_EQ(escalar("SELECT INFORMACOES FROM PROMOCOES_INSCRICOES WHERE PROMOCAO_ID = '{PRO}'").toString(),
              QString(250, u'y'));
    // Two enrolments although only one promotion asked something: {PR2} is stored without a
    // question.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE OUVINTE = '{ANA}'").toInt(), 2);
    EXPECT_EQ(
        escalar("SELECT COUNT(*) FROM PEDIDOS_MUSICAIS WHERE OUVINTE_ID = '{ANA}' AND MUSICA_ID = '{M1}'").toInt(), 1);
    // The text is stored as typed, accents and all.
    EXPECT_EQ(escalar("SELECT MENSAGEM FROM MENSAGENS_OUVINTES WHERE OUVINTE_ID = '{ANA}'").toString(),
              QStringLiteral("Um abraço para a família!"));
    // The participation lasts from the first key to the registration.
    EXPECT_EQ(escalar("SELECT TEMPO FROM PARTICIPACOES WHERE OUVINTE = '{ANA}'").toInt(), 95);
    EXPECT_EQ(escalar("SELECT ORIGEM FROM PARTICIPACOES WHERE OUVINTE = '{ANA}'").toString(), QStringLiteral("T"));
    // Only the poll she had not answered was asked.
    EXPECT_EQ(enquetes, QStringList{QStringLiteral("{ENQ2}")});
    // Her earlier answer to {ENQ1} plus the one given to {ENQ2} in this call.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM ENQUETES_RESPOSTAS WHERE OUVINTE = '{ANA}'").toInt(), 2);

    // The desk is clear for the next call.
    EXPECT_EQ(desk.LabelTempoAtendimento->text(), QStringLiteral("00:00"));
    EXPECT_EQ(desk.tvPedido->topLevelItemCount(), 0);
    for (int i = 0; i < desk.ListaPromocoes->count(); ++i)
        EXPECT_EQ(desk.ListaPromocoes->item(i)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(desk.EditPesquisar->isEnabled());
    EXPECT_TRUE(desk.memMensagem->toPlainText().isEmpty());
}

TEST_F(AtendimentoTest, ANewListenerWithoutSongOrPromotionIsRefusedOnlyWhenTheSettingSaysSo)
{
    // This desk is made before the setting changes further down, and it keeps the value it started
    // with.
    TFormAtendimento desk;
    desk.LimparAtendimento();
    // A search that finds nobody: registering with no message does nothing at all.
    desk.EditPesquisar->setText(QStringLiteral("Zuleica"));
    emit desk.EditPesquisar->textEdited(desk.EditPesquisar->text());
    desk.PesquisarOuvintes(desk.EditPesquisar->text());
    EXPECT_TRUE(desk.ComboNome->currentText().isEmpty());
    // There is neither a listener nor a message, so the registration ends without an exception and
    // without storing anything.
    EXPECT_EQ(desk.ButtonRegistrarAtendimentoClick(), faSemOuvinte);
    // That outcome doesn't clear the desk: the search box stays locked as the search left it.
    EXPECT_FALSE(desk.EditPesquisar->isEnabled());
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PARTICIPACOES").toInt(), 0);
    // With a message, the message's listener is required: nothing stored, the text kept.
    desk.memMensagem->setPlainText(QStringLiteral("Oi"));
    // Only the fact of a refusal is checked, not its type or text; the two lines after it make
    // sure nothing was lost or stored.
    EXPECT_ANY_THROW(desk.ButtonRegistrarAtendimentoClick());
    EXPECT_EQ(desk.memMensagem->toPlainText(), QStringLiteral("Oi"));
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM MENSAGENS_OUVINTES").toInt(), 0);
    desk.memMensagem->clear();

    // A typed name nobody has starts a new listener with it.
    TFormPesNomeOuvinte::Exibir() = [](TFormPesNomeOuvinte &) -> int {
        ADD_FAILURE() << "no listener has the name";
        return mrCancel;
    };
    // Typed in lower case; the name is stored as "Zuleica Prado", because it is capitalised when
    // the record is posted.
    desk.NomeDigitado(QStringLiteral("zuleica prado"));
    TQueryDataSet &o = *desk.Ouvintes()->cdsOuvintes;
    // The remaining data of the new listener is written straight into the desk's dataset instead
    // of going through the controls.
    CampoDe(o, "SEXO").SetAsString(QStringLiteral("F"));
    CampoDe(o, "BAIRRO").SetAsString(QStringLiteral("{BAI}"));
    CampoDe(o, "TELEFONE").SetAsString(QStringLiteral("1932221111"));
    // The setting changes between the making of the two desks: exigente is built after it and
    // demands a song or promotion, while desk still doesn't.
    GetParamManager().SetParamValue(QStringLiteral("ATEND_PROMO_MUSICA"), QStringLiteral("0"));
    TFormAtendimento exigente;
    ASSERT_FALSE(exigente.PermitirAtendimentoSemMusicaOuPromocao());
    EXPECT_TRUE(desk.PermitirAtendimentoSemMusicaOuPromocao());
    // Neither a song nor a promotion was chosen; the registration succeeds because this desk
    // allows it.
    EXPECT_EQ(desk.ButtonRegistrarAtendimentoClick(), faRegistrado);
    EXPECT_EQ(escalar("SELECT NOME FROM OUVINTES WHERE TELEFONE = '1932221111'").toString(),
              QStringLiteral("Zuleica Prado"));
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PARTICIPACOES").toInt(), 1);

    // The same call on a desk that asks for a song or a promotion: the listener stays stored.
    exigente.LimparAtendimento();
    // Finds the listener stored by the other desk, so the refusal below can only come from the
    // missing song or promotion.
    exigente.PesquisarOuvintes(QStringLiteral("Zuleica"));
    try {
        exigente.ButtonRegistrarAtendimentoClick();
        ADD_FAILURE() << "no refusal";
    } catch (const EValidationError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("É preciso indicar uma música ou participar de uma promoção!"));
    }
    // Still the one from the first desk: the refusal comes before a participation is written.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PARTICIPACOES").toInt(), 1);
    EXPECT_FALSE(exigente.EditPesquisar->isEnabled()); // the desk keeps its data
    // The parameter manager is shared between tests and TearDown doesn't reset this value, so it
    // is put back here.
    GetParamManager().SetParamValue(QStringLiteral("ATEND_PROMO_MUSICA"), QStringLiteral("1"));
    // Also restored by hand, as TearDown resets only the poll form's display function.
    TFormPesNomeOuvinte::Exibir() = [](TFormPesNomeOuvinte &f) { return f.exec(); };
}

TEST_F(AtendimentoTest, BansAndBlocksAreShownAndACancelledPromptStopsAfterTheListenerIsSaved)
{
    // The ban is tied to the phone number, here José's, and not to the listener's code.
    servidor->Executar(QStringLiteral("INSERT INTO BANIDOS (TELEFONE, EMPRESA_ID) VALUES ('1933334444', ?)"),
                       {servidor->Empresa});
    // A date 30 days ahead keeps José blocked from draws for the whole test, whatever day it runs.
    servidor->Executar(QStringLiteral("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ? WHERE CODIGO = '{JOS}'"),
                       {QDateTime(QDate::currentDate().addDays(30), QTime())});
    const QDate hoje = QDate::currentDate();
    servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM, EMPRESA,"
                                      " TELEFONE_DISPONIVEL, SOLICITARINFORMACOES, INFORMACOESADICIONAIS) VALUES"
                                      " ('{PRO}', 1, 'Show', ?, ?, ?, '1', '1', 'Time?')"),
                       {QDateTime(hoje.addDays(-1), QTime()), QDateTime(hoje.addDays(5), QTime()), servidor->Empresa});

    TFormAtendimento desk;
    desk.LimparAtendimento();
    desk.PesquisarOuvintes(QStringLiteral("José"));
    EXPECT_TRUE(desk.cbBanido->isChecked());
    // The form is not shown in the test, so isVisible would be false for every control; isHidden
    // tells what the desk itself has set.
    EXPECT_FALSE(desk.lblSituacaoSorteio->isHidden());
    EXPECT_TRUE(desk.LabelSigno->text().contains(QStringLiteral(" anos, "))) << qPrintable(desk.LabelSigno->text());

    // Ana is neither banned nor blocked; "Banido" ticked bans her phone at the registration.
    desk.LimparAtendimento();
    desk.PesquisarOuvintes(QStringLiteral("Ana Souza"));
    EXPECT_FALSE(desk.cbBanido->isChecked());
    EXPECT_TRUE(desk.lblSituacaoSorteio->isHidden());
    desk.cbBanido->setChecked(true);
    desk.AlternarSelecaoPromocao(0);
    // The extra information cancelled: the listener and her ban stay, nothing after them.
    desk.PerguntarInformacao = [](const QString &, const QString &, QString &) { return false; };
    EXPECT_EQ(desk.ButtonRegistrarAtendimentoClick(), faPromocaoCancelada);
    // The ban survives the cancellation because it is updated before the listener is saved, and
    // both steps come before the promotions.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM BANIDOS WHERE TELEFONE = '19998887766'").toInt(), 1);
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES").toInt(), 0);
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PARTICIPACOES").toInt(), 0);
    EXPECT_FALSE(desk.EditPesquisar->isEnabled()); // the desk keeps the call

    // Unticked, the next registration lifts the ban and enrols her.
    desk.cbBanido->setChecked(false);
    desk.PerguntarInformacao = [](const QString &, const QString &, QString &r) {
        r = QStringLiteral("Avaí");
        return true;
    };
    EXPECT_EQ(desk.ButtonRegistrarAtendimentoClick(), faRegistrado);
    // The ban follows the check box at each registration: ticked adds the phone, unticked removes
    // it.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM BANIDOS WHERE TELEFONE = '19998887766'").toInt(), 0);
    // No WHERE is needed: the cancelled attempt stored no enrolment, so this is the only row.
    EXPECT_EQ(escalar("SELECT INFORMACOES FROM PROMOCOES_INSCRICOES").toString(), QStringLiteral("Avaí"));
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM PARTICIPACOES").toInt(), 1);
}
