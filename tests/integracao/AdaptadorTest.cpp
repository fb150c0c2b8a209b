// The adapter registry and base: look-up by "PlayerID", the default adapter's answers, the
// file-name validation messages.

#include "../main/MainTestSupport.h"

#include "audio/ArquivoPlayer.h"
#include "playout/ValidadorArquivo.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {

// Checks how the program picks the adapter for a playout system and how an adapter judges file
// names. The small adapter here carries an ID and a name given by the test and builds a strict
// validator; the fixture registers two of them and steers the choice through the parameter
// "PlayerID", which GetIntegracaoFactory follows. Registry and parameters are shared by the whole
// process, so the fixture fills them before each test and clears them after it. The last test
// works on a validator alone, with neither registry nor parameters.
struct TAdaptadorTeste : TIntegracaoFactory
{
    explicit TAdaptadorTeste(QString id, QString nome = QStringLiteral("Teste"))
        : m_id(std::move(id)), m_nome(std::move(nome))
    {}
    QString ID() const override { return m_id; }
    QString NomeSistema() const override { return m_nome; }
    QString DisplayLabelCampoArquivo() const override { return QStringLiteral("Código"); }
    // The caller owns a new validator on each call. Its limits are tight, so short names reach
    // them: "abcdefgh.wav" has exactly 8 characters before the extension and passes, while a blank
    // or a dash is refused.
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override
    {
        auto v = std::make_unique<TValidadorArquivo>();
        v->TamanhoMaximoNome = 8;
        v->CaracteresNaoPermitidos = QStringLiteral(" -");
        return v;
    }
    QString m_id;
    QString m_nome;
};

// The IDs differ in their first digit, A against B, so ordering by ID puts this one first however
// they were registered.
const QString IdA = QStringLiteral("{A1B2C3D4-0000-0000-0000-00000000000A}");
const QString IdB = QStringLiteral("{B1B2C3D4-0000-0000-0000-00000000000B}");

class Adaptadores : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        GetIntegracaoManager().Limpar();
        // B goes in before A, so finding A at index 0 can only come from ordering by ID, not from
        // the order of registration.
        GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorTeste>(IdB, QStringLiteral("Sistema B")));
        GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorTeste>(IdA, QStringLiteral("Sistema A")));
        definirPlayer(QString());
    }
    void TearDown() override
    {
        // The parameter outlives the fixture; an ID left in it would steer the next test that asks
        // for the current adapter.
        definirPlayer(QString());
        GetIntegracaoManager().Limpar();
    }
    static void definirPlayer(const QString &id) { GetParamManager().SetParamValue(QStringLiteral("PlayerID"), id); }
};

TEST_F(Adaptadores, LookUpByPlayerIdIgnoresLetterCaseAndFallsBackToTheDefault)
{
    struct Caso
    {
        QString playerId;
        QString nome;
    };
    // The case with a trailing blank falls back to the default adapter: letter case is ignored in
    // the comparison, but spaces are not trimmed.
    const Caso casos[] = {
        {QString(), QStringLiteral("Sistema Indefinido")},
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), QStringLiteral("Sistema Indefinido")},
        {IdA, QStringLiteral("Sistema A")},
        {IdB.toLower(), QStringLiteral("Sistema B")},
        {IdA + QLatin1Char(' '), QStringLiteral("Sistema Indefinido")},
    };
    for (const Caso &c : casos) {
        definirPlayer(c.playerId);
        EXPECT_EQ(GetIntegracaoFactory().NomeSistema(), c.nome) << c.playerId.toStdString();
    }
    // Registered adapters in ID order; the default one is not among them.
    ASSERT_EQ(GetIntegracaoManager().FactoryCount(), 2);
    EXPECT_EQ(GetIntegracaoManager().GetFactory(0).ID(), IdA);
    EXPECT_EQ(GetIntegracaoManager().GetFactory(1).ID(), IdB);
}

TEST_F(Adaptadores, ASecondAdapterUnderTheSameIdIsRefused)
{
    // This ID differs from a registered one in letter case alone, so the duplicate check must
    // compare as the look-up does. The count that follows shows the refused adapter left nothing
    // behind.
    EXPECT_THROW(GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorTeste>(IdA.toLower())), EError);
    EXPECT_EQ(GetIntegracaoManager().FactoryCount(), 2);
}

TEST_F(Adaptadores, TheDefaultAdapterOffersNothingAndRefusesToExport)
{
    // SetUp left "PlayerID" empty, so this is the default adapter and not one of the two
    // registered.
    const TIntegracaoFactory &f = GetIntegracaoFactory();
    EXPECT_TRUE(f.ID().isEmpty());
    EXPECT_TRUE(f.ArmazenarCaminhoArquivos());
    EXPECT_EQ(f.DisplayLabelCampoArquivo(), QStringLiteral("Arquivo"));
    EXPECT_EQ(f.CriarExportacao(nullptr), nullptr);
    EXPECT_EQ(f.CriarImportaIrradiacao(), nullptr);
    EXPECT_EQ(f.FormClassAutomacaoLogCon(), nullptr);
    EXPECT_NE(f.CriarArquivoPlayer(), nullptr);
    EXPECT_FALSE(f.PermiteDefinirEOM() || f.SincronismoRelogioExato() || f.SincronismoRelogioAproximado()
                 || f.ECADLogAutomacao() || f.ImportarIrradiacaoMusical() || f.ManterHistoricoExportacao());
    EXPECT_EQ(f.TamanhoMaximoNomeArquivo(), 260);
    // The message itself is compared, which EXPECT_THROW cannot do; FAIL covers the case where
    // nothing is thrown.
    try {
        f.FormClassExportacao();
        FAIL() << "exported without a system";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sistema de automação não configurado!"));
    }
}

TEST_F(Adaptadores, APlayoutSystemChosenAtAnotherWorkstationServesTheNextExport)
{
    // The server's settings table, which the administrator's workstation changes while this
    // one runs.
    auto servidor = std::make_shared<TMemoriaParametros>();
    // Each backend the manager opens is a new object, but all share one table, so a row written
    // straight into that table is seen by a later Load.
    struct TServidor : IParamBackend
    {
        std::shared_ptr<TMemoriaParametros> tabela;
        std::vector<TParamRow> Load() override { return tabela->Load(); }
        void Apply(const TParamRow &row) override { tabela->Apply(row); }
    };
    TParamManager &params = GetParamManager();
    params.CloseRemote();
    params.SetRemoteBackendFactory([servidor] {
        auto b = std::make_unique<TServidor>();
        b->tabela = servidor;
        return b;
    });
    // Runs however the test ends, even after an exception, so later tests get a remote backend of
    // their own instead of this table.
    const auto restaurar = qScopeGuard([&params] {
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TMemoriaParametros>(); });
    });
    params.OpenRemote();
    EXPECT_TRUE(GetIntegracaoFactoryAtualizada().ID().isEmpty());
    // Written to the server's table and not through the manager, so the manager's own copy is out
    // of date until the adapter is asked for in its refreshing form.
    servidor->Apply(TParamRow{QStringLiteral("PlayerID"), QStringLiteral("{E1}"), QString(), IdA, std::nullopt});
    // The export asks for the system as the server has it now ("Sistema de automação não
    // configurado!" until a restart, before).
    EXPECT_EQ(GetIntegracaoFactoryAtualizada().NomeSistema(), QStringLiteral("Sistema A"));
    EXPECT_NO_THROW(GetIntegracaoFactoryAtualizada().FormClassExportacao());
    servidor->Apply(TParamRow{QStringLiteral("PlayerID"), QStringLiteral("{E1}"), QString(), IdB, std::nullopt});
    EXPECT_EQ(GetIntegracaoFactoryAtualizada().NomeSistema(), QStringLiteral("Sistema B"));
}

TEST_F(Adaptadores, ValidationMessageCarriesTheLabelAndOneProblemALine)
{
    struct Caso
    {
        QString playerId;
        QString arquivo;
        QString mensagem; // empty: accepted
    };
    // 260 characters plus ".mp3" are accepted, so the limit counts the name without its extension;
    // one more letter is refused.
    const QString longo260 = QString(260, QLatin1Char('a'));
    const Caso casos[] = {
        {QString(), longo260 + QStringLiteral(".mp3"), QString()},
        {QString(), longo260 + QStringLiteral("b.mp3"),
         QStringLiteral("Arquivo inválido: \r\n\r\nNão pode ter mais de 260 caracteres.")},
        // A folder's dot starts no extension.
        {IdA, QStringLiteral("p.x/a-b"), QStringLiteral("Código inválido: \r\n\r\nNão pode conter o caractere '-'")},
        {IdA, QStringLiteral("ab-cd ef-gh.wav"),
         QStringLiteral("Código inválido: \r\n\r\nNão pode ter mais de 8 caracteres.\r\n"
                        "Não pode conter o caractere ' '\r\nNão pode conter o caractere '-'")},
        {IdA, QStringLiteral("abcdefgh.wav"), QString()},
    };
    for (const Caso &c : casos) {
        definirPlayer(c.playerId);
        // Songs, commercials and program items must give the same verdict, so each case runs
        // through the three methods by member pointer.
        for (auto validar : {&TIntegracaoFactory::ValidarMusica, &TIntegracaoFactory::ValidarComercial,
                             &TIntegracaoFactory::ValidarItensDeProgramas}) {
            try {
                (GetIntegracaoFactory().*validar)(c.arquivo);
                // Reached only when nothing was thrown, so the case must be one that expects no
                // message.
                EXPECT_TRUE(c.mensagem.isEmpty()) << c.arquivo.toStdString();
            } catch (const EValidationError &e) {
                EXPECT_EQ(e.message(), c.mensagem) << c.arquivo.toStdString();
            }
        }
    }
}

TEST(ValidadorArquivo, ProblemsInTheOrderOfTheRules)
{
    struct Caso
    {
        const char *nome;
        QString permitidos;
        QString proibidos;
        int minimo;
        QStringList problemas;
    };
    const Caso casos[] = {
        {"ab.mp3", {}, {}, 3, {QStringLiteral("Deve ter no mínimo 3 caracteres.")}},
        {"abc.mp3", {}, {}, 3, {}},
        // A forbidden character listed twice in the name gives one line; lower-case listing
        // still finds it in the upper-cased name.
        {"a_b_c", {}, QStringLiteral("_x"), 0, {QStringLiteral("Não pode conter o caractere '_'")}},
        {"ax", {}, QStringLiteral("X"), 0, {QStringLiteral("Não pode conter o caractere 'X'")}},
        // With an allowed set, every offending position gives a line.
        {"a-b-c.wav",
         QStringLiteral("ABC"),
         {},
         0,
         {QStringLiteral("Não pode conter o caractere '-'"), QStringLiteral("Não pode conter o caractere '-'")}},
        {"abc.wav",
         QStringLiteral("abc"),
         {},
         0,
         {QStringLiteral("Não pode conter o caractere 'A'"), QStringLiteral("Não pode conter o caractere 'B'"),
          QStringLiteral("Não pode conter o caractere 'C'")}},
    };
    for (const Caso &c : casos) {
        TValidadorArquivo v;
        v.CaracteresPermitidos = c.permitidos;
        v.CaracteresNaoPermitidos = c.proibidos;
        v.TamanhoMinimoNome = c.minimo;
        // The list starts with an old entry: the validator must replace its contents, not append
        // to them.
        QStringList problemas{QStringLiteral("resto de antes")};
        // The result is true exactly when the list of problems comes back empty.
        EXPECT_EQ(v.ValidarNomeArquivo(QString::fromUtf8(c.nome), problemas), c.problemas.isEmpty()) << c.nome;
        EXPECT_EQ(problemas, c.problemas) << c.nome;
    }
}

} // namespace
