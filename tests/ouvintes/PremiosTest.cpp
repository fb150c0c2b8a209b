// Prizes, winners and raffles on the client against the in-process server: the stock as the sum
// of movements (+10, −3 → 7, deleting −3 → 10), the fixed-point total cost, the delivery
// transitions and texts, the raffle's validations in their order, a raffle drawn, shown and
// discarded, and the manual award of a blocked listener.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "ouvintes/OuvintesArea.h"
#include "ouvintes/SorteioRegras.h"

#include "ouvintes/ConfigOuvintes.h"
#include "ouvintes/OuvinteData.h"
#include "ouvintes/PremioData.h"
#include "ouvintes/PremioForms.h"
#include "ouvintes/PromocaoData.h"
#include "ouvintes/SorteioData.h"
#include "ouvintes/SorteioForms.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {

// Returns the message of an EError, or an empty string when nothing was thrown, so comparing with
// QString() checks for success. Other exception types pass through and fail the test.
QString premErro(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        // The server's refusals read as the error filter shows them.
        return QString(e.message()).remove(QStringLiteral("ValidationError: "));
    }
}

} // namespace

// Each test has its own server with one promotion and one neighbourhood. Prizes are created
// through the data module, because their stock comes from it, while listeners and their entries
// are inserted directly. The raffle's random source and the server channel are global hooks, set
// in SetUp and cleared in TearDown.
class PremiosTest : public ::testing::Test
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
        // The lambda keeps a pointer to this fixture and hands out the current server's objects,
        // so it has to be cleared before the fixture is destroyed.
        TOuvintesServidor::SetCanal([this] {
            return TOuvintesServidor::TCanal{&servidor->Mensagem(), &servidor->Canal()};
        });
        TParamManager &params = GetParamManager();
        // The settings registered by an earlier test are still there, so they are not registered
        // twice.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosOuvintes();
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([] { return true; });
        // A source that returns 0 makes the draw repeatable: between A and B it picks A.
        SorteioRegras::SetFonte([](quint32) { return 0u; });
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS)"
                                          " VALUES ('{CID}', 'Vila Teste', 'SP', 'Brasil')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BAI}', 'Centro', '{CID}')"));
        // The period from 2020 to 2099 keeps the promotion open on the real date on which the
        // tests run.
        servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM,"
                                          " TELEFONE_DISPONIVEL) VALUES ('{PRO}', 1, 'Verão', ?, ?, '1')"),
                           {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 1, 1), QTime(0, 0))});
    }
    void TearDown() override
    {
        // The hooks go first, while the fixture and the server they refer to still exist.
        SorteioRegras::SetFonte({});
        TOuvintesServidor::SetCanal({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        // The provider belongs to the server, which is destroyed right after this method.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // A prize with one movement of `estoque`.
    QString novoPremio(const char *descricao, int estoque)
    {
        // Both datasets are opened empty, so a new prize is built without reading the existing
        // ones. The movement is appended while the prize is still being inserted, and both are
        // sent to the server together.
        TDMPremio dm;
        dm.cdsPremio->OpenEmpty();
        dm.cdsMovPremio->OpenEmpty();
        dm.cdsPremio->Append();
        CampoDe(*dm.cdsPremio, "DESCRICAO").SetAsString(QString::fromUtf8(descricao));
        // The id is already filled in when the record is appended, so it can be read before
        // anything is saved.
        const QString id = CampoDe(*dm.cdsPremio, "IDPREMIO").AsString();
        dm.cdsMovPremio->Append();
        CampoDe(*dm.cdsMovPremio, "DESCRICAO").SetAsString(QStringLiteral("Compra"));
        CampoDe(*dm.cdsMovPremio, "QUANTIDADE").SetAsInteger(estoque);
        // The movement is posted before the prize, because posting it updates the prize's stock,
        // and the prize must still be open for that.
        dm.cdsMovPremio->Post();
        dm.cdsPremio->Post();
        // Zero means that no record was refused. ASSERT_EQ cannot be used in a function that
        // returns a value, so a failure here is reported and the test goes on.
        EXPECT_EQ(dm.ApplyUpdates(0), 0);
        return id;
    }
    // Creates the listener and an entry in the promotion, stamped with the current time. The
    // entry's id is the code plus "-I", as in "A-I", so a listener can be entered once per test.
    void ouvinteInscrito(const char *codigo, const char *telefone)
    {
        const QString c = QString::fromLatin1(codigo);
        servidor->Executar(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, SEXO, BAIRRO)"
                                          " VALUES (?, ?, ?, ?, 'F', '{BAI}')"),
                           {c, servidor->Empresa, c, QString::fromLatin1(telefone)});
        servidor->Executar(QStringLiteral("INSERT INTO PROMOCOES_INSCRICOES (ID, PROMOCAO_ID, OUVINTE, EMPRESA_ID,"
                                          " DATA_HORA) VALUES (?, '{PRO}', ?, ?, ?)"),
                           {c + QStringLiteral("-I"), c, servidor->Empresa, QDateTime::currentDateTime()});
    }
    // Opens a new data module, so the result is the stock stored on the server and not a value
    // still held in the test's own dataset.
    int estoque(const QString &premio)
    {
        TDMPremio dm;
        dm.cdsPremio->AddCondition(QStringLiteral("IDPREMIO"), qcEqual, TVariant(premio), false);
        dm.cdsPremio->Open();
        return CampoDe(*dm.cdsPremio, "QUANTIDADE").AsInteger();
    }

    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(PremiosTest, TheStockIsTheSumOfTheMovementsAndTheCostIsExact)
{
    const QString id = novoPremio("Camiseta", 10);
    TDMPremio dm;
    dm.cdsPremio->AddCondition(QStringLiteral("IDPREMIO"), qcEqual, TVariant(id), false);
    dm.cdsPremio->Open();
    dm.cdsPremio->FetchDetail(*dm.cdsMovPremio);
    TQueryDataSet &m = *dm.cdsMovPremio;
    m.Append();
    CampoDe(m, "DESCRICAO").SetAsString(QStringLiteral("Quebra"));
    CampoDe(m, "QUANTIDADE").SetAsInteger(-3);
    m.Post();
    // Posting the movement has already brought the stock to 10 - 3 = 7, before the prize is posted
    // or anything is saved.
    EXPECT_EQ(CampoDe(*dm.cdsPremio, "QUANTIDADE").AsInteger(), 7);
    dm.cdsPremio->Post();
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(estoque(id), 7);
    // The prize read back before its movements were written is put right.
    dm.AcertarEstoqueGravado();
    EXPECT_EQ(CampoDe(*dm.cdsPremio, "QUANTIDADE").AsInteger(), 7);
    // The correction must not count as an edit, or the next ApplyUpdates would send a change that
    // nobody made.
    EXPECT_EQ(dm.cdsPremio->ChangeCount(), 0);
    // The -3 movement was added last. Deleting it recalculates the stock from what remains, the
    // purchase of 10.
    m.Last();
    m.Delete();
    EXPECT_EQ(CampoDe(*dm.cdsPremio, "QUANTIDADE").AsInteger(), 10);
    dm.cdsPremio->Post();
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(estoque(id), 10);

    // 3 units at 12.3456, typed: 37.0368, in four places.
    m.Append();
    {
        // The form works on the movement just appended through the module it is given. The block
        // ends its life before that movement is cancelled.
        TFormPremioMovimentoMan f(&dm);
        f.EditQuantidade->setValue(3);
        // Setting a spin box from code does not emit editingFinished, so the signal is sent by
        // hand to act as if the user had left the field.
        emit f.EditQuantidade->editingFinished();
        f.EditCustoUnitario->setValue(12.3456);
        emit f.EditCustoUnitario->editingFinished();
        // Compared as fixed-point values parsed from text, so no binary rounding can creep into
        // the four decimal places.
        EXPECT_EQ(CampoDe(m, "CUSTOUNITARIO").AsCurrency(), TCurrency::parse(QStringLiteral("12.3456")));
        EXPECT_EQ(dm.CalcularCustoTotal(), TCurrency::parse(QStringLiteral("37.0368")));
        EXPECT_EQ(f.EditCustoTotal->text(), TCurrency::parse(QStringLiteral("37.0368")).toString(4));
    }
    // Drops the unfinished movement, so it does not touch the stock of 10.
    m.Cancel();

    struct Caso
    {
        const char *campo;
        const char *mensagem;
    };
    for (const Caso &c : {Caso{"ESTOQUEMINIMO", "Não é permitido estoque mínimo menor que zero."},
                          Caso{"DIASSEMGANHAR", "Não é permitido dias sem ganhar menor que zero."}}) {
        // The field accepts -1 and the refusal comes on Post. Cancel then restores the record, so
        // that the second case is not stopped by the first one's value.
        dm.cdsPremio->Edit();
        CampoDe(*dm.cdsPremio, c.campo).SetAsInteger(-1);
        EXPECT_EQ(premErro([&] { dm.cdsPremio->Post(); }), QString::fromUtf8(c.mensagem));
        dm.cdsPremio->Cancel();
    }
}

TEST_F(PremiosTest, DeliveryStatesAndTheirTexts)
{
    struct Caso
    {
        const char *atual, *aposEntregue, *texto;
    };
    // Delivering acts as a switch: not delivered goes to "1", and the other three states go back
    // to "0", including an expired or cancelled prize.
    for (const Caso &c : {Caso{"0", "1", "Não entregue"}, Caso{"1", "0", "Entregue"}, Caso{"2", "0", "Vencido"},
                          Caso{"3", "0", "Cancelado"}}) {
        EXPECT_EQ(TDmPremiado::SituacaoAposEntregue(QString::fromLatin1(c.atual)), QString::fromLatin1(c.aposEntregue));
        EXPECT_EQ(TTextoPremios::Situacao(QString::fromLatin1(c.atual)), QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(TTextoPremios::ConfirmacaoAtualizarEstoque(7),
              QStringLiteral("Este procedimento exclui os prêmios que não foram retirados em 7 dia(s). Confirma?"));
}

TEST_F(PremiosTest, TheRaffleValidatesInItsOrder)
{
    TDmSorteio dm;
    TQueryDataSet &s = *dm.cdsSorteio;
    s.OpenEmpty();
    s.Append();
    // A new raffle starts with one listener and both sexes, so those fields pass the checks unless
    // a step changes them.
    EXPECT_EQ(CampoDe(s, "QUANTIDADE_OUVINTES").AsInteger(), 1);
    EXPECT_EQ(CampoDe(s, "SEXO").AsString(), QStringLiteral("Ambos"));
    struct Caso
    {
        std::function<void()> preparar;
        const char *mensagem;
    };
    // The steps share one record, so what one sets stays for the next. The first one asks for
    // participation without giving its period.
    const std::vector<Caso> casos = {
        {[&] { CampoDe(s, "POR_PARTICIPACAO").SetAsString(QStringLiteral("1")); },
         "Informe o período das participações!"},
        {[&] {
             // A period from 2 March to 1 March is given but reversed. The following step clears
             // the end, and a start alone is accepted.
             CampoDe(s, "PARTICIPACAO_INICIO").SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 2)));
             CampoDe(s, "PARTICIPACAO_FIM").SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 1)));
         },
         "Data fim precisa ser maior ou igual a data início."},
        {[&] { CampoDe(s, "PARTICIPACAO_FIM").Clear(); }, "Selecione uma promoção!"},
        {[&] { CampoDe(s, "PROMOCAO_ID").SetAsString(QStringLiteral("{PRO}")); }, "Selecione um prêmio!"},
        {[&] {
             // The prize id does not exist, yet the validation goes on to the quantity: it asks
             // for a prize to be chosen and does not look it up.
             CampoDe(s, "PREMIO_ID").SetAsString(QStringLiteral("{X}"));
             CampoDe(s, "QUANTIDADE_OUVINTES").SetAsInteger(0);
         },
         "Quantidade precisa ser maior que zero!"},
        {[&] {
             CampoDe(s, "QUANTIDADE_OUVINTES").SetAsInteger(2);
             CampoDe(s, "IDADE_MINIMA").SetAsInteger(30);
             CampoDe(s, "IDADE_MAXIMA").SetAsInteger(20);
         },
         "Idade fim precisa ser maior ou igual a idade início!"},
    };
    // Each step mends the previous failure and meets the next one.
    for (const Caso &c : casos) {
        c.preparar();
        EXPECT_EQ(premErro([&] { dm.ValidarSorteio(); }), QString::fromUtf8(c.mensagem));
    }
    // 250 is the highest age accepted. 251 is refused by the field as it is assigned, before the
    // validation runs.
    CampoDe(s, "IDADE_MAXIMA").SetAsInteger(250);
    EXPECT_EQ(premErro([&] { dm.ValidarSorteio(); }), QString());
    EXPECT_NE(premErro([&] { CampoDe(s, "IDADE_MAXIMA").SetAsInteger(251); }), QString());
}

TEST_F(PremiosTest, ARaffleIsDrawnShownAndDiscardedWithoutTrace)
{
    const QString premio = novoPremio("Ingresso", 5);
    ouvinteInscrito("A", "111");
    ouvinteInscrito("B", "222");
    TDmSorteio dm;
    TQueryDataSet &s = *dm.cdsSorteio;
    s.OpenEmpty();
    s.Append();
    CampoDe(s, "PROMOCAO_ID").SetAsString(QStringLiteral("{PRO}"));
    CampoDe(s, "PREMIO_ID").SetAsString(premio);
    // Three winners are asked for with two listeners entered, so the draw is refused as a whole
    // and not made with fewer.
    CampoDe(s, "QUANTIDADE_OUVINTES").SetAsInteger(3);
    EXPECT_EQ(premErro([&] { dm.Sortear(); }),
              QStringLiteral("2 ouvinte(s) liberado(s) para premiação. Os demais estão bloqueados. "
                             "Sorteio não pode ser realizado."));
    // The refused raffle is still being inserted, so the quantity can be corrected and the draw
    // repeated on the same record.
    ASSERT_EQ(s.State(), TDataSetState::dsInsert);
    CampoDe(s, "QUANTIDADE_OUVINTES").SetAsInteger(1);
    ASSERT_EQ(premErro([&] { dm.Sortear(); }), QString());
    // A successful draw also saves the raffle, which leaves insert mode with its date filled in.
    EXPECT_EQ(s.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(CampoDe(s, "REALIZADO_EM").IsNull());
    ASSERT_EQ(dm.cdsSorteado->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsSorteado, "OUVINTE").AsString(), QStringLiteral("A"));
    // Both entrants are recorded as participants, although one wins, and the prize's stock falls
    // from 5 to 4.
    EXPECT_EQ(dm.cdsParticipante->RecordCount(), 2);
    EXPECT_EQ(estoque(premio), 4);

    // Cancelling keeps the raffle, marked with a date, but returns the prize to the stock and
    // frees both entries for another draw.
    dm.CancelarSorteio();
    EXPECT_FALSE(CampoDe(s, "CANCELADO_EM").IsNull());
    EXPECT_EQ(estoque(premio), 5);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE SORTEIO_ID IS NULL")).toInt(),
        2);

    // The winners' consult lists only standing raffles.
    TFormPremiadoCon con;
    con.ComboSituacao->setCurrentIndex(0);
    con.Pesquisar();
    EXPECT_EQ(con.DmPremiado()->cds->RecordCount(), 0);
}

TEST_F(PremiosTest, TheWinnersConsultDeliversAndCancels)
{
    const QString premio = novoPremio("Boné", 2);
    ouvinteInscrito("A", "111");
    {
        TDmSorteio dm;
        dm.cdsSorteio->OpenEmpty();
        dm.cdsSorteio->Append();
        CampoDe(*dm.cdsSorteio, "PROMOCAO_ID").SetAsString(QStringLiteral("{PRO}"));
        CampoDe(*dm.cdsSorteio, "PREMIO_ID").SetAsString(premio);
        dm.Sortear();
    }
    TFormPremiadoCon con;
    // Answers yes to the confirmations, which would otherwise wait for a user.
    con.Perguntar = [](const QString &) { return true; };
    con.Pesquisar();
    ASSERT_EQ(con.DmPremiado()->cds->RecordCount(), 1);
    EXPECT_EQ(con.LabelRegistros->text(), QStringLiteral("1 registro(s)"));
    // The same action delivers and takes back: "0" becomes "1" and then "0" again.
    con.Entregue();
    EXPECT_EQ(CampoDe(*con.DmPremiado()->cds, "ENTREGUE").AsString(), QStringLiteral("1"));
    con.Entregue();
    EXPECT_EQ(CampoDe(*con.DmPremiado()->cds, "ENTREGUE").AsString(), QStringLiteral("0"));
    con.Cancelar();
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT ENTREGUE FROM SORTEADOS")).toString(), QStringLiteral("3"));
    // The draw took one of the two prizes, and cancelling the award puts it back.
    EXPECT_EQ(estoque(premio), 2);
}

TEST_F(PremiosTest, AManualAwardOfABlockedListenerAsksOnlyWhenTheSettingAllows)
{
    const QString premio = novoPremio("Caneca", 3);
    ouvinteInscrito("A", "19998887766");
    const QDateTime ate = QDateTime::currentDateTime().addDays(2);
    // No WHERE is needed, as A is the one listener in this test. The block lasts two days from
    // now.
    servidor->Executar(QStringLiteral("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ?"), {ate});
    TFormManPremiados f;
    // Counts the questions, which tells a plain refusal from one that was offered to the user.
    int perguntas = 0;
    f.Perguntar = [&](const QString &) {
        ++perguntas;
        return true;
    };
    EXPECT_EQ(premErro([&] { f.Premiar(); }), QStringLiteral("Você precisa selecionar um ouvinte!"));
    // Part of the number 19998887766 is enough to find the listener. With a single match the test
    // goes on to award without choosing a name in the list.
    f.EditTelefone->setText(QStringLiteral("8887"));
    f.BuscarPorTelefone();
    ASSERT_EQ(f.ComboNome->count(), 1);
    f.ComboPremio->setCurrentIndex(f.ComboPremio->findData(premio));
    EXPECT_EQ(premErro([&] { f.Premiar(); }),
              QStringLiteral("Desculpe, este ouvinte não pode ser premiado antes de %1.")
                  .arg(ate.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
    // With the setting off the award is refused outright and no question is asked.
    EXPECT_EQ(perguntas, 0);
    // The setting is the company's, stored on the server, which decides as well.
    GetParamManager().SetParamValue(QStringLiteral("PermitirBloqueadosManual"), true);
    // With the setting on, the same award asks once, is confirmed and takes one unit from the
    // stock, 3 to 2.
    EXPECT_EQ(premErro([&] { f.Premiar(); }), QString());
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(estoque(premio), 2);
    GetParamManager().SetParamValue(QStringLiteral("PermitirBloqueadosManual"), false);
}
