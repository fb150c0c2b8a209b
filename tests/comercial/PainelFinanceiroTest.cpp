// The finance dashboard over the real server: the four panels loaded for the period and the
// ticked companies (the month's result 1500 / 1200), a reload asked during a reload dropped, the
// timer stopped during a reload and by the connection messages and started again, no company
// ticked refused while the panels keep their data, the result panel hidden and not loaded outside
// the finance module without right 82, a double click enlarging one panel and back, and the print
// title.

#include "ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "comercial/ContratoData.h"
#include "comercial/PainelFinanceiro.h"
#include "financeiro/VendasConsultas.h"

#include "core/Autorizacao.h"
#include "core/ModuloAtual.h"
#include "core/NotificationService.h"
#include "ui/controles/CheckComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QTabWidget>
#include <QTimer>

namespace {

class PainelFinanceiroTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Executar(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES"
                                          " ('{R}', 1, 0, 'Vendas', 'R'), ('{D}', 2, 0, 'Aluguel', 'D')"));
        const QDate dia(QDate::currentDate().year(), 1, 2);
        for (const auto &[codigo, mov, cat, valor] :
             {std::tuple{"{L1}", "C", "{R}", "1500"}, std::tuple{"{L2}", "D", "{D}", "1200"}})
            servidor->Executar(
                QStringLiteral(
                    "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR,"
                    " VALORFINAL, VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, CATEGORIA, DESCRICAO, EXCLUIDO)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 'x', '0')"),
                {QString::fromLatin1(codigo), QDateTime(dia, QTime()), QDateTime(dia, QTime()),
                 QDateTime(dia, QTime(9, 0)), servidor->Empresa, QString::fromLatin1(valor), QString::fromLatin1(valor),
                 QString::fromLatin1(valor), QString::fromLatin1(mov), QString::fromLatin1(cat)});
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        ComercialRegistrarParametros(*servidor);
        modulo = ModuloAtualInfo();
    }
    void TearDown() override
    {
        DefinirModuloAtual(modulo);
        GetAutorizacao().SetVerificador(nullptr);
        GetAutorizacao().SetFullAccess(nullptr);
        ComercialLiberarParametros();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    static void noModulo(const char *palavra)
    {
        const auto m = EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-") + QString::fromLatin1(palavra)});
        ASSERT_TRUE(m.has_value());
        DefinirModuloAtual(*m);
    }
    std::unique_ptr<TServidorDeTeste> servidor;
    TModulo modulo;
};

} // namespace

TEST_F(PainelFinanceiroTest, LoadsThePanelsOnceAtATimeWithItsTimer)
{
    noModulo("financeiro");
    TFormPainelFinanceiro painel;
    EXPECT_EQ(painel.windowTitle(), QStringLiteral("Painel Financeiro"));
    EXPECT_EQ(painel.PeriodoFrame->DataInicio(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(painel.Empresas->Selecionadas(), QStringList{servidor->Empresa.trimmed()});
    EXPECT_TRUE(painel.UsuarioTemDireitoDeConsultarPainelResultado());
    EXPECT_FALSE(painel.Timer->isActive()); // off until shown
    EXPECT_EQ(painel.Timer->interval(), 60000);
    ASSERT_EQ(painel.Paineis.size(), 4);
    EXPECT_EQ(painel.Paineis[0]->title(), QStringLiteral("Vendas por Contrato"));
    EXPECT_EQ(painel.Abas[0]->tabText(0), QStringLiteral("Dados"));

    // A reload asked during a reload is dropped; the timer is off meanwhile.
    int recargas = 0;
    bool timerDurante = true;
    painel.AoRecarregar = [&] {
        ++recargas;
        timerDurante = painel.Timer->isActive();
        painel.AbrirDados();
    };
    painel.Timer->start();
    painel.AbrirDados();
    EXPECT_EQ(recargas, 1);
    EXPECT_FALSE(timerDurante);
    EXPECT_TRUE(painel.Timer->isActive());
    EXPECT_FALSE(painel.Recarregando());
    painel.AoRecarregar = nullptr;
    TQueryDataSet &resultado = *painel.Resultado()->cdsDespesasReceitasPorMes;
    ASSERT_TRUE(resultado.Active());
    ASSERT_EQ(resultado.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("RECEITAS")).AsFloat(), 1500);
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("DESPESAS")).AsFloat(), 1200);
    EXPECT_DOUBLE_EQ(resultado.FieldByName(QStringLiteral("MARGEM")).AsFloat(), 20);
    EXPECT_TRUE(painel.Contratos()->cdsContratosPorMes->Active());
    EXPECT_TRUE(painel.VendasPorContato()->cdsVendasPorContato->Active());

    // After the first show the connection messages stop and start the timer.
    painel.Timer->stop();
    painel.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(painel.Timer->isActive());
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasDesativadas);
    EXPECT_FALSE(painel.Timer->isActive());
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);
    EXPECT_TRUE(painel.Timer->isActive());

    // No company ticked: the message, the panels as they were, the timer still running.
    painel.Empresas->Limpar();
    try {
        painel.AbrirDados();
        ADD_FAILURE() << "no refusal";
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Selecionar uma ou mais empresas."));
    }
    EXPECT_TRUE(resultado.Active());
    EXPECT_TRUE(painel.Timer->isActive());
    EXPECT_FALSE(painel.Recarregando());
}

TEST_F(PainelFinanceiroTest, ZoomPrintTitleAndTheResultRight)
{
    noModulo("comercial");
    GetAutorizacao().SetFullAccess([] { return false; });
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != QLatin1String("82"); });
    {
        TFormPainelFinanceiro painel;
        EXPECT_FALSE(painel.UsuarioTemDireitoDeConsultarPainelResultado());
        EXPECT_TRUE(painel.Paineis[3]->isHidden());
        // Its data are not asked for either; the other three panels load.
        painel.AbrirDados();
        EXPECT_FALSE(painel.Resultado()->cdsDespesasReceitasPorMes->Active());
        EXPECT_TRUE(painel.Produtos() != nullptr && painel.VendasPorContato()->cdsVendasPorContato->Active());
    }
    GetAutorizacao().SetVerificador(nullptr);
    GetAutorizacao().SetFullAccess(nullptr);
    noModulo("financeiro");
    TFormPainelFinanceiro painel;
    painel.show();
    // A double click on the products' grid leaves only that panel; a second shows all four.
    painel.AlternarZoom(painel.Paineis[2]);
    EXPECT_TRUE(painel.GraphZoom());
    EXPECT_TRUE(painel.Paineis[0]->isHidden() && painel.Paineis[1]->isHidden() && painel.Paineis[3]->isHidden());
    EXPECT_FALSE(painel.Paineis[2]->isHidden());
    painel.AlternarZoom(painel.Paineis[2]);
    EXPECT_FALSE(painel.GraphZoom());
    for (QGroupBox *p : painel.Paineis)
        EXPECT_FALSE(p->isHidden());
    // The print title of the contracts' data tab.
    EXPECT_FALSE(painel.ActionImprimir->isEnabled());
    emit painel.Grades[0]->View().clicked(QModelIndex());
    EXPECT_TRUE(painel.ActionImprimir->isEnabled());
    EXPECT_TRUE(painel.TituloImpressao().startsWith(QStringLiteral("Vendas por Contrato - Dados - ")))
        << painel.TituloImpressao().toStdString();
    EXPECT_TRUE(painel.TituloImpressao().endsWith(painel.PeriodoFrame->PeriodoPorExtenso())
                && !painel.TituloImpressao().contains(u"-  -"))
        << painel.TituloImpressao().toStdString();

    // The contracts' and the products' grids: named headers, the year-month key left to the
    // charts, and their footers.
    const auto coluna = [&](int painelIndice, const char *campo) -> const TGridColumn * {
        const TGridDataController &c = painel.Grades[painelIndice]->Controller();
        const int i = c.IndexOfField(QString::fromLatin1(campo));
        return i < 0 ? nullptr : &c.Column(i);
    };
    ASSERT_TRUE(coluna(0, "MES") && coluna(0, "ANO") && coluna(0, "MES_ANO"));
    EXPECT_EQ(coluna(0, "MES")->caption, QStringLiteral("Mês"));
    EXPECT_EQ(coluna(0, "ANO")->caption, QStringLiteral("Ano"));
    EXPECT_TRUE(!coluna(0, "ANO_MES") || !coluna(0, "ANO_MES")->visible);
    EXPECT_EQ(coluna(0, "CONTRATOS")->summary, TSummaryKind::skSum);
    EXPECT_EQ(coluna(0, "VALOR_TOTAL")->summary, TSummaryKind::skSum);
    EXPECT_EQ(coluna(0, "VALOR_MEDIO")->summary, TSummaryKind::skAverage);
    EXPECT_EQ(coluna(0, "PRECO_MEDIO_CALCULADO")->summary, TSummaryKind::skAverage);
    for (const char *campo : {"QUANTIDADE_VENDIDA", "QUANTIDADE_BONIFICADA", "VALOR_TOTAL"}) {
        ASSERT_TRUE(coluna(2, campo)) << campo;
        EXPECT_EQ(coluna(2, campo)->summary, TSummaryKind::skSum) << campo;
    }

    // Esc in its tab leaves the dashboard where it is.
    QWidget aba;
    painel.setParent(&aba, Qt::Widget);
    painel.show();
    painel.reject();
    EXPECT_FALSE(painel.isHidden());
    painel.setParent(nullptr);
}
