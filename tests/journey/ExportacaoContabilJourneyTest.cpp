// A month of payables exported to Sapiens through the program's own start-up: orbenta-server runs
// as its own process, the administrator starts "orbenta -financeiro", the month's entries are
// there (a category and a bank account with their accounting accounts, two payables settled this
// month, one with interest), she types the Sapiens codes into "Configurações", searches
// "Contas a Pagar - Baixa" in "Ferramentas" > "Exportar para Sistema Contábil" > "Sapiens",
// confirms the export, picks the folder and gets the file: the settlement with interest in three
// lines, the other in one, the batch number the server gave in its name.
// Every step's window is saved as <build>/screenshots/exportacao-contabil/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "financeiro/CategContaData.h"
#include "financeiro/ContaData.h"
#include "financeiro/ExportacaoContabilForms.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/PrincFinanceiro.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace jornada;

TEST(ExportacaoContabilJourney, AMonthOfSettledPayablesIsExportedToSapiens)
{
    definirPastaTelas(QStringLiteral("exportacao-contabil"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-financeiro"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincFinanceiro *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // The month's entries, as the registers and the entries form leave them.
    const QDate hoje = QDate::currentDate();
    const QDate dia(hoje.year(), hoje.month(), 1);
    {
        TCategContaDM categorias;
        categorias.OpenLookups();
        TQueryDataSet &c = *categorias.cdsCategorias;
        c.Append();
        c.FieldByName(QStringLiteral("GRUPO")).SetAsInteger(40);
        c.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Aluguel"));
        c.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("D"));
        c.FieldByName(QStringLiteral("CONTABIL_CONTA")).SetAsInteger(41001);
        c.FieldByName(QStringLiteral("CONTABIL_HISTORICO")).SetAsInteger(12);
        c.Post();
        ASSERT_EQ(categorias.ApplyUpdates(0), 0) << c.ReconcileMessage.toStdString();
        const QString categoria = c.FieldByName(QStringLiteral("CODIGO")).AsString();
        TDmConta contas;
        contas.cdsContas->Open();
        TQueryDataSet &b = *contas.cdsContas;
        b.Append();
        b.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Banco do Brasil"));
        b.FieldByName(QStringLiteral("CONTABIL_CONTA")).SetAsInteger(11001);
        b.Post();
        ASSERT_EQ(contas.ApplyUpdates(0), 0) << b.ReconcileMessage.toStdString();
        const QString conta = b.FieldByName(QStringLiteral("CODIGO")).AsString();
        TDmFinanceiro financeiro;
        TQueryDataSet &l = *financeiro.cdsLanc;
        l.OpenEmpty();
        // 1 000,00 settled for 1 050,00, and 500,00 settled as it was.
        const std::pair<const char *, const char *> valores[] = {{"1000", "1050"}, {"500", "500"}};
        for (const auto &[valorTexto, final] : valores) {
            l.Append();
            const TCurrency valor = TCurrency::parse(QString::fromLatin1(valorTexto));
            l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QStringLiteral("D"));
            l.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Aluguel do transmissor"));
            l.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.FieldByName(QStringLiteral("CATEGORIA")).SetAsString(categoria);
            l.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
            l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(valor);
            l.FieldByName(QStringLiteral("VALORFINAL")).SetAsCurrency(TCurrency::parse(QString::fromLatin1(final)));
            l.FieldByName(QStringLiteral("LIQUIDADO")).SetAsDateTime(TDateTime::fromDate(dia));
            l.Post();
        }
        ASSERT_EQ(financeiro.ApplyUpdates(0), 0) << l.ReconcileMessage.toStdString();
    }

    // The Sapiens screen from the menu.
    QAction *sapiens = janela->Acao(QStringLiteral("ActionExportacaoSapiens"));
    ASSERT_NE(sapiens, nullptr);
    ASSERT_TRUE(sapiens->isVisible());
    sapiens->trigger();
    auto *tela = telaAtual<TFormSapiensCon>(*janela);
    ASSERT_NE(tela, nullptr);
    salvarTela(*janela, QStringLiteral("sapiens"));

    // Her codes in "Configurações".
    comModal([&] { tela->ActionSapiensConfig->trigger(); },
             [&](QWidget *w) {
                 auto *config = qobject_cast<TFormSapiensConfig *>(w);
                 ASSERT_NE(config, nullptr) << w->metaObject()->className();
                 config->EditEmpresa->setValue(1);
                 config->EditFilial->setValue(1);
                 config->EditContaFornecedor->setValue(21001);
                 config->EditContaFornecedorJuro->setValue(41201);
                 config->EditContaFornecedorDesconto->setValue(42201);
                 salvarTela(*config, QStringLiteral("configuracoes"));
                 config->ButtonOK->click();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();

    // The month's settled payables.
    tela->ComboExportacao->setCurrentIndex(teContasPagarBaixa);
    tela->PeriodoFrame->SetDataInicio(dia);
    tela->PeriodoFrame->SetDataFim(dia.addDays(dia.daysInMonth() - 1));
    tela->ActionPesquisar->trigger();
    TQueryDataSet *cds = tela->Dm->cdsLancamentos;
    ASSERT_TRUE(processarAte([&] { return cds->Active() && cds->RecordCount() == 2; }))
        << cds->RecordCount() << operador.mensagens.join(u'|').toStdString();
    salvarTela(*janela, QStringLiteral("lancamentos"));

    // The export: confirmed, into the folder she picks.
    QTemporaryDir pasta;
    TFormExportacaoContabilCon::PerguntaPasta() = [&](QWidget *, const QString &titulo, const QString &) {
        EXPECT_EQ(titulo, QStringLiteral("Selecione a pasta para salvar os arquivos do Sapiens"));
        return pasta.path();
    };
    operador.respostasSim << QStringLiteral("Confirma exportação para o Sapiens?");
    tela->ActionSapiensExportar->trigger();
    ASSERT_TRUE(processarAte([&] { return !operador.mensagens.isEmpty(); }));
    EXPECT_EQ(operador.mensagens.takeFirst(), QStringLiteral("Exportação realizada com sucessos!"));
    salvarTela(*janela, QStringLiteral("exportado"));
    const QStringList arquivos = QDir(pasta.path()).entryList({QStringLiteral("Cont_CaCPBa_*.txt")}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << arquivos.join(u'|').toStdString();
    EXPECT_TRUE(arquivos[0].startsWith(QStringLiteral("Cont_CaCPBa_") + hoje.toString(QStringLiteral("yyyyMMdd"))
                                       + QStringLiteral("_00101_")))
        << arquivos[0].toStdString();
    QFile f(pasta.filePath(arquivos[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // Three lines for the settlement with interest, one for the other, each ended by CR LF.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0].mid(9, 25), QByteArray("0021001000000000000100000"));
    EXPECT_EQ(linhas[1].mid(9, 25), QByteArray("0041201000000000000005000"));
    EXPECT_EQ(linhas[2].mid(9, 25), QByteArray("0000000001100100000105000"));
    EXPECT_EQ(linhas[3].mid(9, 25), QByteArray("0021001001100100000050000"));
    EXPECT_EQ(linhas[0].size(), 307);
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
