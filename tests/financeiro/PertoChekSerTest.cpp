// The check printer's driver against a fake printer of our own on a pseudo-terminal pair: the
// four commands byte for byte (STX text ETX), the answer rule (code 0 or a leading "="), the
// printer's error texts, a printer that answers nothing, the checks before any send, and the
// port list the user picks from.

#include "ImpressoraChequeFalsa.h"

#include "financeiro/PertoChekSer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

namespace {

// Lets a test replace the port list that TPertoChekSer keeps in static state, shared by all its
// instances, and puts the earlier list back when the test ends. A test first calls listar with the
// fake printer's device, because Ativar refuses a port the list does not hold, then activates,
// fills the cheque with preencher and prints.
class PertoChekSerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_lista)
            TPertoChekSer::SetListaPortas(std::move(*m_lista));
    }
    void listar(const QStringList &portas)
    {
        // SetListaPortas hands back the list it replaces. Only the first one is kept: on a second
        // call in the same test it would be the test's own list, and TearDown would restore that.
        auto anterior = TPertoChekSer::SetListaPortas([portas] { return portas; });
        if (!m_lista)
            m_lista = std::move(anterior);
    }
    static void preencher(TPertoChekSer &p)
    {
        p.FBanco = QStringLiteral("341");
        p.FValor = TCurrency::parse(QStringLiteral("7.509"));
        p.FFavorecido = QStringLiteral("São João & Cia.");
        p.FCidade = QStringLiteral("Curitiba");
        p.FData = TDateTime::fromDate(QDate(2026, 12, 18));
        p.TempoResposta = 500;
    }
    std::optional<TPertoChekSer::TListaPortas> m_lista;
};

// Returns the message of the EPertoChekError that f throws, or an empty string when nothing is
// thrown. Other exception types pass through and fail the test.
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EPertoChekError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST_F(PertoChekSerTest, TheFourCommandsGoOutInOrderAndTheirAnswersPass)
{
    // One answer per command, in order. "=123" passes by its leading "=", and "0000xyz" passes
    // despite the text after the code.
    TImpressoraFalsa impressora(
        {QStringLiteral("0000"), QStringLiteral("=123"), QStringLiteral("0000"), QStringLiteral("0000xyz")});
    listar({impressora.Dispositivo});
    TPertoChekSer p;
    ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
    EXPECT_TRUE(p.Porta().endsWith(QStringLiteral(":4800,N,8,1")));
    preencher(p);
    // 7.509 becomes 750 cents, padded to 13 digits and followed by bank 341; the date goes out as
    // day, month and two-digit year.
    p.Imprimir();
    // The fraction of a cent is dropped; the payee loses its accents, "&" and "."; the blanks stay.
    EXPECT_EQ(impressora.Comandos(), (QStringList{QStringLiteral("!181226"), QStringLiteral("%SaO JOaO  CIA"),
                                                  QStringLiteral("#CURITIBA"), QStringLiteral("$0000000000750341")}));
    EXPECT_TRUE(p.Desativar());
    EXPECT_TRUE(p.Porta().isEmpty());
}

TEST_F(PertoChekSerTest, AnErrorAnswerStopsWithThePrintersTextAndSilenceFailsTheReceive)
{
    {
        TImpressoraFalsa impressora({QStringLiteral("0000"), QStringLiteral("0018")});
        listar({impressora.Dispositivo});
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        // "0000" accepts the date, then "0018" refuses the payee, so city and amount are not sent.
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Tempo esgotado."));
        // Nothing after the refused command.
        EXPECT_EQ(impressora.Comandos().size(), 2);
    }
    {
        TImpressoraFalsa impressora({QString()});
        listar({impressora.Dispositivo});
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Erro na recepção do comando"));
        // With no answer to read, the error code stays 0, so only the exception tells of the
        // failure.
        EXPECT_EQ(p.ErroCode(), 0);
    }
}

TEST_F(PertoChekSerTest, TheStateIsCheckedBeforeAnySendAndOnlyListedPortsOpen)
{
    TImpressoraFalsa impressora({});
    listar({impressora.Dispositivo});
    {
        TPertoChekSer p;
        preencher(p);
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Porta \"COM\" não foi ativada."));
    }
    {
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        p.FBanco = QStringLiteral("34");
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Banco precisa ter 3 dígitos."));
        EXPECT_TRUE(p.Desativar());
    }
    // Neither the port never activated nor the two-digit bank let even the date command out.
    EXPECT_TRUE(impressora.Comandos().isEmpty());
    // A device the machine's list does not hold is never opened; the send then fails.
    listar({QStringLiteral("ttyS9")});
    TPertoChekSer p;
    EXPECT_FALSE(p.Ativar(impressora.Dispositivo));
    preencher(p);
    // After a failed Ativar the error comes from the first send, not from the "não foi ativada"
    // check that stops an object on which Ativar was never called.
    EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Erro no envio do comando (!181226)"));
    EXPECT_TRUE(impressora.Comandos().isEmpty());
}

TEST(PertoChekSerRegrasTest, TheAnswerRuleAndTheErrorTable)
{
    EXPECT_NO_THROW(TPertoChekSer::VerificarRetorno(QStringLiteral("0000")));
    EXPECT_NO_THROW(TPertoChekSer::VerificarRetorno(QStringLiteral("=999")));
    // An unlisted code is shown without its leading zeros, as "0007" gives 7; an answer that is
    // not a number, or is empty, counts as -1.
    const std::pair<const char *, const char *> casos[] = {
        {"0001", "Mensagem com dados inválidos."},
        {"0255", "Comando inexistente."},
        {"0253", "Erro em equipamento fiscal (Sem cidade, Falta redução Z, etc....)"},
        {"0084", "Arquivo de layout´s cheio"},
        {"0007", "7 - Erro desconhecido"},
        {"0abc", "-1 - Erro desconhecido"},
        {"", "-1 - Erro desconhecido"},
    };
    for (const auto &[retorno, texto] : casos)
        EXPECT_EQ(erroDe([&] { TPertoChekSer::VerificarRetorno(QString::fromLatin1(retorno)); }),
                  QString::fromUtf8(texto))
            << retorno;
    // Accented letters end up as plain lowercase while the rest is uppercased; the colon, digits
    // and blanks stay, and "%", brackets and "!" go.
    EXPECT_EQ(TPertoChekSer::Normalizar(QStringLiteral("Ação: 50% (à vista)!")), QStringLiteral("AcaO: 50 a VISTA"));
}
