// A client's overdue warning: the label's text, colour and click for each count (a table), the
// data module reading the counts from the in-process server with the setting's days, and the
// "Títulos Atrasados" list as the user sees it. Also the sales-per-product price per second.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ClienteEmAtraso.h"
#include "comercial/ClienteEmAtrasoForm.h"
#include "comercial/ComercialArea.h"
#include "comercial/DmClientes.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTableView>

// Checks the warning first as plain calculation and then through the data module. The fixture
// builds a server with one client, points the process-wide provider and settings at it, and
// lancamento adds titles as rows of FINANCEIRO. CarregarTitulosEmAtraso turns those rows and the
// setting's days into a TAvisoClienteEmAtraso, and its loaded dataset is then handed to the list
// form. Since provider, settings and company outlive a test, TearDown has to put them back.
TEST(ClienteEmAtraso, TheWarningFollowsTheCountsAndOnlyOverdueOrProtestedTitlesOpenTheList)
{
    using A = TAvisoClienteEmAtraso;
    // The first four members are the input of Calcular and the rest the expected warning. Zero
    // days hides it even with 3 overdue and 1 protested titles, and so does having no client.
    // Protested titles outrank overdue ones in the colour: 1 overdue and 2 protested is red, 1
    // overdue alone is orange.
    struct Caso
    {
        int dias;
        bool cliente;
        int atrasados, protestados;
        bool visivel;
        const char *texto;
        std::uint32_t cor;
        bool clicavel;
    } casos[] = {
        {0, true, 3, 1, false, "", A::Verde, false},
        {30, false, 0, 0, false, "", A::Verde, false},
        {30, true, 0, 0, true, "Cliente em dia (nenhum título em atraso ou protestado)", A::Verde, false},
        {30, true, 1, 0, true, "Cliente possui 1 título em atraso", A::Laranja, true},
        {30, true, 4, 0, true, "Cliente possui 4 títulos em atraso", A::Laranja, true},
        {30, true, 1, 2, true, "Cliente possui 1 título em atraso e 2 títulos protestados", A::Vermelho, true},
        {30, true, 2, 1, true, "Cliente possui 2 títulos em atraso e 1 título protestado", A::Vermelho, true},
        // Protested titles alone never extend the good-standing text.
        {30, true, 0, 1, true, "Cliente possui 0 títulos em atraso e 1 título protestado", A::Vermelho, true},
    };
    for (const Caso &c : casos) {
        const A a = A::Calcular(c.dias, c.cliente, c.atrasados, c.protestados);
        EXPECT_EQ(a.visivel, c.visivel) << c.texto;
        EXPECT_EQ(a.texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(a.cor, c.cor) << c.texto;
        EXPECT_EQ(a.clicavel, c.clicavel) << c.texto;
    }
}

TEST(VendasPorProduto, ThePricePerSecondIsExactInFrames)
{
    // Durations are counted in units, here 30 to the second: 900 units are 30 s, so 100 / 30 gives
    // 3.3333 at four decimals, and 1350 units are 45 s, so 45 / 45 gives 1.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    EXPECT_EQ(TProdutoDM::PrecoMedioPorSegundo(TCurrency::parse(QStringLiteral("100")), 900),
              TCurrency::parse(QStringLiteral("3.3333")));
    EXPECT_EQ(TProdutoDM::PrecoMedioPorSegundo(TCurrency::parse(QStringLiteral("45")), 1350),
              TCurrency::parse(QStringLiteral("1")));
    // A product without duration gives a price of zero instead of a division by zero.
    EXPECT_EQ(TProdutoDM::PrecoMedioPorSegundo(TCurrency::parse(QStringLiteral("45")), 0), TCurrency());
}

class ClienteEmAtrasoServidor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        // Stored by SQL with the fixed key '{CLI}', so that lancamento and the tests can name the
        // client without looking it up.
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            {QDateTime::currentDateTime()});
        servidor->Entrar();
        // The data modules built by the tests reach this server through the default provider. The
        // pointer belongs to servidor, so it must be cleared before servidor is destroyed.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        // The manager is shared by the whole process and may already hold the settings from an
        // earlier test; EmpresaID serves as the mark that they were registered.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        // The old remote is closed before its factory is replaced, and Refresh comes last so that
        // it works with the new factory and company.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
    }
    void TearDown() override
    {
        // The test ends with this setting at 0, which would switch the warning off for whatever
        // runs next in the process.
        GetParamManager().SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 7);
        GetParamManager().CloseRemote();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // Adds a title due diasAtras days before today; a negative number puts the due date ahead, so
    // -3 is due in three days. The key is made of both arguments, (40, "0") giving {L400}, so the
    // same pair cannot be used twice in a test.
    void lancamento(int diasAtras, const char *protestado)
    {
        const QDate hoje = QDate::currentDate();
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, CLIENTE, MOVIMENTO, EMPRESA, PROTESTADO)"
                " VALUES (?, ?, ?, '{CLI}', 'C', ?, ?)"),
            {QStringLiteral("{L%1%2}").arg(diasAtras).arg(QString::fromLatin1(protestado)),
             QDateTime(hoje.addDays(-60), QTime(0, 0)), QDateTime(hoje.addDays(-diasAtras), QTime(0, 0)),
             servidor->Empresa, QString::fromLatin1(protestado)});
    }

    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(ClienteEmAtrasoServidor, TheCountsComeFromTheServerWithTheSettingsDaysAndTheListShowsThem)
{
    // With 30 days, 40 days late counts as overdue and 20 does not. The protested titles count
    // whatever their due date, even the one not yet due: 1 overdue and 2 protested.
    lancamento(40, "0");
    lancamento(20, "0");
    lancamento(10, "1");
    lancamento(-3, "1");
    GetParamManager().SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 30);
    TDmClienteEmAtraso dm;
    TAvisoClienteEmAtraso aviso = dm.CarregarTitulosEmAtraso(QStringLiteral("{CLI}"));
    EXPECT_EQ(aviso.texto, QStringLiteral("Cliente possui 1 título em atraso e 2 títulos protestados"));
    EXPECT_EQ(aviso.cor, TAvisoClienteEmAtraso::Vermelho);
    ASSERT_TRUE(aviso.clicavel);

    // Counts the callback's runs; without the check after it, the expectations inside could be
    // skipped unnoticed.
    int mostrado = 0;
    TFormClienteTituloAtrasado::Executar(*dm.cdsClienteEmAtraso, [&](TFormClienteTituloAtrasado &f) {
        f.resize(520, 200);
        f.show();
        QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
        f.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/cliente-titulos-atrasados.png"));
        QAbstractItemModel *m = f.Grid->model();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Títulos Atrasados"));
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Títulos Atrasados"));
        EXPECT_EQ(m->data(m->index(0, 2)).toString(), QStringLiteral("2"));
        return ++mostrado;
    });
    EXPECT_EQ(mostrado, 1);

    // The same data module must read the setting again: 40 days late is now below the limit of 45,
    // so the overdue count drops to 0 while both protested titles stay.
    GetParamManager().SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 45);
    aviso = dm.CarregarTitulosEmAtraso(QStringLiteral("{CLI}"));
    EXPECT_EQ(aviso.texto, QStringLiteral("Cliente possui 0 títulos em atraso e 2 títulos protestados"));
    GetParamManager().SetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso"), 0);
    EXPECT_FALSE(dm.CarregarTitulosEmAtraso(QStringLiteral("{CLI}")).visivel);
    EXPECT_FALSE(dm.cdsClienteEmAtraso->Active()) << "nothing is asked while the warning is off";
}
