// The store of the commercial schedule against the in-process server, for vignettes: a stored
// vignette row loads with the register's title, file and time (so the break's free time is the
// same after a reload), and a vignette insertion saved without a code gets one for its kind.

#include "../ui/ServidorDeTeste.h"

#include "comercial/BreakCom.h"
#include "comercial/ComercialArea.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/VinhetaData.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Checks that vignettes keep their code, title, file and time on the way between the schedule in
// memory and the server's tables. The fixture starts a server per test and writes into it a break
// list with a single 10:30 break of 120 seconds and a single opening vignette of 7 seconds. A test
// then stores schedule rows with sql(), or saves a day it edited itself, and reads the result
// through carregar(), which builds a new day so that nothing left in memory can hide a loss. The
// server must be logged in and set as the default provider before the store is used.
class ProgComDataVinhetas : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        // One unit per second makes frames and seconds the same number, so the tests can compare
        // plain values such as 120 and 7.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        servidor = std::make_unique<TServidorDeTeste>();
        const QVariantList empresa = {servidor->Empresa};
        sql("INSERT INTO LISTAS_BREAKS (CODIGO, DESCRICAO, EMPRESA_ID) VALUES ('{L}', 'Semana', ?)", empresa);
        sql("INSERT INTO BREAKS_LISTA (CODIGOLISTA, HORA, CONTRATO, REDE) VALUES ('{L}', '1030', 120, '0')");
        // Only an opening vignette is valid in the morning: its 7 seconds are what the break counts.
        sql("INSERT INTO VINHETAS (CODIGO, DESCRICAO, ARQUIVO, TEMPO, ABRE, INTRA, FECHA, HORAINICIO, HORAFIM,"
            " EMPRESA_ID, CADASTRADO_EM) VALUES ('{VA}', 'Abertura manhã', 'abre.mp3', 7, '1', '0', '0', '0600', "
            "'1200', ?, ?)",
            {servidor->Empresa, QDateTime::currentDateTime()});
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        GetParamManager().SetCompanyID(servidor->Empresa);
        // Any parameter name gets the list's code as its answer, so the day takes its breaks from
        // the one list inserted above.
        ambiente.Parametro = [](const QString &) { return QVariant(QStringLiteral("{L}")); };
    }
    void TearDown() override
    {
        // No event loop runs here, so objects waiting for deleteLater are freed by hand, while the
        // provider and the server they may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The default provider is a global pointer into this test's server, which is destroyed
        // with the fixture right after; it must not outlive it.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    void sql(const char *texto, const QVariantList &valores = {})
    {
        servidor->Executar(QString::fromUtf8(texto), valores);
    }

    std::unique_ptr<TProgCom> carregar()
    {
        auto prog = std::make_unique<TProgCom>(amanha, ambiente);
        TProgComData store(ambiente, nullptr);
        store.Carregar(*prog);
        return prog;
    }

    // Tomorrow keeps the 10:30 break ahead of the clock at whatever hour the test runs.
    const QDate amanha = QDate::currentDate().addDays(1);
    TProgComAmbiente ambiente;
    std::unique_ptr<TServidorDeTeste> servidor;
};

} // namespace

TEST_F(ProgComDataVinhetas, AStoredVignetteLoadsWithTheRegistersTitleFileAndTime)
{
    // The row holds only the vignette's code, with no title, file or time, so the values checked
    // below can only come from the register.
    sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TIPO, VINHETA_ID) VALUES ('{I}', ?, ?, ?, 0, "
        "'3', '{VA}')",
        {servidor->Empresa, QDateTime(amanha, QTime(0, 0)), QDateTime(amanha, QTime(10, 30))});
    const auto prog = carregar();
    ASSERT_EQ(prog->Breaks().size(), 1u);
    const TBreakCom &bk = prog->Break(0);
    ASSERT_EQ(bk.Insercoes().Count(), 1);
    const TInsercao &v = *bk.Insercoes()[0];
    EXPECT_EQ(v.CodigoVinheta, QStringLiteral("{VA}"));
    EXPECT_EQ(v.Titulo, QStringLiteral("Abertura manhã"));
    EXPECT_EQ(v.Arquivo, QStringLiteral("abre.mp3"));
    EXPECT_EQ(v.Tempo, 7);
    // 120 seconds of break less the 7 of the vignette leave 113.
    EXPECT_EQ(bk.TempoDisponivel(), 120 - 7);
}

TEST_F(ProgComDataVinhetas, AVignetteWithoutACodeGetsOneOnSaveAndTheDayReloadsWithTheSameFreeTime)
{
    auto prog = std::make_unique<TProgCom>(amanha, ambiente);
    TProgComData store(ambiente, nullptr);
    store.Carregar(*prog);
    ASSERT_EQ(prog->Breaks().size(), 1u);
    // As the editor leaves one when no vignette was valid when it was put there.
    auto *abre = new TInsercao;
    // The kind is what the save has to go by when it looks for a code, since the insertion carries
    // none.
    abre->SetTipo(tiVinhetaAbre);
    abre->Titulo = TituloNenhumaVinhetaValida;
    prog->Break(0).AdicionarNovaInsercao(abre, 0);
    store.Salvar(*prog);
    // Saving writes the code into the insertion in memory as well as into the table, so the open
    // day already counts the 7 seconds before a reload.
    EXPECT_EQ(abre->CodigoVinheta, QStringLiteral("{VA}"));
    const std::int64_t livreAntes = prog->Break(0).TempoDisponivel();
    EXPECT_EQ(livreAntes, 120 - 7);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT VINHETA_ID FROM PROG_COMERCIAL")).toString().trimmed(),
              QStringLiteral("{VA}"));

    // A second day read from the tables must give the same 113 seconds as the one just saved.
    const auto relido = carregar();
    ASSERT_EQ(relido->Break(0).Insercoes().Count(), 1);
    EXPECT_EQ(relido->Break(0).Insercoes()[0]->Titulo, QStringLiteral("Abertura manhã"));
    EXPECT_EQ(relido->Break(0).TempoDisponivel(), livreAntes);
}

TEST_F(ProgComDataVinhetas, AStoredVignetteRowWithoutACodeIsGivenOneWhenLoadedAndAnUnknownCodeIsMarked)
{
    // 10:30 is inside the opening vignette's window; an inner vignette has none valid.
    sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TIPO) VALUES ('{I1}', ?, ?, ?, 0, '3')",
        {servidor->Empresa, QDateTime(amanha, QTime(0, 0)), QDateTime(amanha, QTime(10, 30))});
    // The code {X} is not in the register, and the only vignette there has INTRA '0', so the load
    // finds nothing to put in its place.
    sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TIPO, VINHETA_ID) VALUES ('{I2}', ?, ?, ?, "
        "1, '2', '{X}')",
        {servidor->Empresa, QDateTime(amanha, QTime(0, 0)), QDateTime(amanha, QTime(10, 30))});
    const auto prog = carregar();
    const TBreakCom &bk = prog->Break(0);
    ASSERT_EQ(bk.Insercoes().Count(), 2);
    EXPECT_EQ(bk.Insercoes()[0]->CodigoVinheta, QStringLiteral("{VA}"));
    EXPECT_EQ(bk.Insercoes()[0]->Tempo, 7);
    // The unknown code is cleared rather than kept, and the title says that no vignette was valid;
    // the row itself stays in the break.
    EXPECT_TRUE(bk.Insercoes()[1]->CodigoVinheta.isEmpty());
    EXPECT_EQ(bk.Insercoes()[1]->Titulo, TituloNenhumaVinhetaValida);
}
