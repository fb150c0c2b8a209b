// The accounting exports against the real server: what the providers list (the session's
// company only, whatever the client asks; settled entries with their accounts resolved), the
// Sapiens type conditions with the excepted categories, the shares and their percentages, the
// batch generator, and the export screens doing a whole export over the rows the grid shows.

#include "FinanceiroFixture.h"

#include "financeiro/ExportacaoContabilForms.h"
#include "financeiro/FinanceiroModulos.h"

#include "remote/LibROProxies.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include "base/Guid.h"

#include <QAbstractButton>
#include <QBrush>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QToolButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>

// Answers every message box while it lives: Yes to questions, OK to the rest; keeps their texts.
class TRespondedorCaixas
{
public:
    // A message box shown with exec() blocks its caller but runs an event loop of its own, and
    // that loop still delivers this timer's timeouts. So the box is answered from inside the very
    // call that waits for it.
    TRespondedorCaixas()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // A modal widget that is not a message box gives null here and is left alone; the next
            // tick looks again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is kept before the click, because the click ends the box and lets the code
            // under test carry on, perhaps to its next box.
            textos << box->text();
            // button() returns null when the box has no such button, so Yes wins when present and
            // OK is the fallback.
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            // A box with neither button is rejected, since otherwise its loop would keep the test
            // waiting.
            if (b)
                b->click();
            else
                box->reject();
        });
        m_timer.start(5);
    }
    QStringList textos;

private:
    // Declared after textos, so it is destroyed first and no timeout can append to a list that is
    // already gone.
    QTimer m_timer;
};

// Each test starts from the accounts, categories and cost centres that SetUp inserts, then adds
// its own entries with lancamento() and rateio(). The dialogs and the batch source are replaced by
// functions that hold this fixture, so they may be called only while it lives.
class ExportacaoContabilServidorTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because everything below already works through
        // servidor.
        FinanceiroFixture::SetUp();
        RegistrarParametrosDominio();
        RegistrarParametrosSapiens();
        // A second company, used to show that its entries stay out of the session's lists.
        outra = Guid::create();
        servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES (?, 'Zeta FM')"), {outra});
        // Every entry of lancamento() is tied to this bank account, so 11001 is the bank's side
        // wherever it appears in the tests.
        servidor->Executar(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CONTABIL_CONTA)"
                                          " VALUES ('{BANCO}', 'Banco', 11001)"));
        // The account codes all differ, so a check that finds one of them also tells which record
        // it was taken from.
        servidor->Executar(QStringLiteral(
            "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO, CONTABIL_CONTA, CONTABIL_HISTORICO)"
            " VALUES ('{ALUGUEL}', 1, 0, 'Aluguel', 'D', 31001, 12), ('{VENDAS}', 2, 0, 'Vendas', 'R', 51001, 20),"
            " ('{IMPOSTO}', 3, 0, 'Imposto', 'D', 41001, 13)"));
        servidor->Executar(
            QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO, "
                           "CONTABIL_CODIGO_INTEGRACAO) VALUES ('{CC1}', 'Adm', 'A1'), ('{CC2}', 'Prod', 'P2')"));
        TFormExportacaoContabilCon::PerguntaArquivo() = [this](QWidget *, const QString &, const QString &nome,
                                                               const QString &) {
            // The proposed name is only recorded; the file itself goes to saida.txt, so a test can
            // check the name and the contents separately.
            nomeProposto = nome;
            return pasta.filePath(QStringLiteral("saida.txt"));
        };
        TFormExportacaoContabilCon::PerguntaPasta() = [this](QWidget *, const QString &, const QString &) {
            return pasta.path();
        };
        // The service is obtained again on each call instead of being kept, which lets several
        // threads ask for numbers without sharing one stored proxy.
        TDmSapiens::FonteLote() = [this] {
            return int(CoDataSnapService::Create(servidor->Mensagem(), servidor->Canal())
                           ->GetGeneratorValue(QStringLiteral("SAPIENS_GEN")));
        };
    }

    // Inserts one entry that is not deleted, with no discount or addition. The issue date is also
    // the due date and valor is also the gross amount. A nullopt liquidado stores NULL, meaning
    // not settled, and an empty empresa means the session's company.
    void lancamento(const char *codigo, int numero, const char *movimento, const char *categoria, const char *valor,
                    const char *valorFinal, const QDate &emissao, const std::optional<QDate> &liquidado,
                    const QString &empresa = {})
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, EMPRESA, VALOR,"
                           " VALORFINAL, VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, CONTA, CATEGORIA,"
                           " EXCLUIDO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 'Entrada', '{BANCO}', ?, '0')"),
            {QString::fromLatin1(codigo), numero, QDateTime(emissao, QTime()), QDateTime(emissao, QTime()),
             liquidado ? QVariant(QDateTime(*liquidado, QTime())) : QVariant(),
             empresa.isEmpty() ? servidor->Empresa : empresa, QString::fromLatin1(valor),
             QString::fromLatin1(valorFinal), QString::fromLatin1(valor), QString::fromLatin1(movimento),
             QString::fromLatin1(categoria)});
    }
    // Stores only the amount of the share; the percentage checked later is worked out from it. The
    // columns name the centre before the entry, so the values are passed in the reverse order of
    // the parameters.
    void rateio(const char *lancamento, const char *centro, const char *valor)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID,"
                           " CENTRO_CUSTO_ID, FINANCEIRO_ID, VALOR) VALUES (?, ?, ?, ?)"),
            {Guid::create(), QString::fromLatin1(centro), QString::fromLatin1(lancamento), QString::fromLatin1(valor)});
    }
    // A file that cannot be opened also gives an empty array, so this alone cannot tell a missing
    // file from an empty one.
    QByteArray ler(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString outra;
    // The exported files go here, and the folder is deleted along with the fixture.
    QTemporaryDir pasta;
    QString nomeProposto;
};

// Four entries are stored and two must come back: one open entry and one of another company are
// left out. The refused period is tried first, while the data set has never been opened.
TEST_F(ExportacaoContabilServidorTest, ContmaticListsSettledEntriesOfTheSessionCompanyWithTheirAccounts)
{
    // The amount (100) and the settled amount (105.5) differ on purpose, so the check on Valor
    // shows which one is exported.
    lancamento("{P1}", 1, "D", "{ALUGUEL}", "100", "105.5", QDate(2024, 3, 1), QDate(2024, 3, 5));
    lancamento("{R1}", 2, "C", "{VENDAS}", "200", "200", QDate(2024, 3, 2), QDate(2024, 3, 6));
    lancamento("{ABERTO}", 3, "D", "{ALUGUEL}", "50", "50", QDate(2024, 3, 2), std::nullopt);
    lancamento("{OUTRA}", 4, "D", "{ALUGUEL}", "70", "70", QDate(2024, 3, 2), QDate(2024, 3, 6), outra);
    TDmContmaticPhoenix dm;
    EXPECT_EQ(finMensagem([&] { dm.Abrir(QDate(2023, 12, 15), QDate(2024, 1, 10)); }),
              QStringLiteral("O período tem que estar dentro do mesmo ano."));
    EXPECT_FALSE(dm.cds->Active());
    dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Even a client that asks for the other company gets the session's only.
    dm.cds->Close();
    // Drops the conditions set by Abrir and asks for the other company alone. Its entry {OUTRA} is
    // settled within March, so zero records means that the server adds its own company restriction
    // to the client's.
    dm.cds->ClearConditions();
    dm.cds->AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(outra), false);
    dm.cds->Open();
    EXPECT_EQ(dm.cds->RecordCount(), 0);
    // Opening again has to replace the condition added above, or the list would stay empty.
    dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const std::vector<TContmaticLancamento> r = dm.Registros();
    // An ASSERT, because the checks below index r[0] and r[1].
    ASSERT_EQ(r.size(), 2u);
    // A payable debits its category's account and credits the bank's, at the amount settled.
    EXPECT_EQ(r[0].Lancamento, 1);
    // The date is that of the settlement, 5 March, not of the issue on 1 March.
    EXPECT_EQ(r[0].Data, QDate(2024, 3, 5));
    EXPECT_EQ(r[0].Debito, 31001);
    EXPECT_EQ(r[0].Credito, 11001);
    EXPECT_EQ(r[0].Valor, TCurrency::parse(QStringLiteral("105.5")));
    EXPECT_EQ(r[0].HistoricoPadrao, 12);
    // A receivable is the mirror image: the bank is debited and the category's account credited.
    EXPECT_EQ(r[1].Debito, 11001);
    EXPECT_EQ(r[1].Credito, 51001);
    EXPECT_EQ(dm.NomeArquivo(), QStringLiteral("Apelido_2024_Lctos.txt"));
}

// Follows the same entries through three export types, where the category exception changes first
// which rows are listed and then which account is debited. It ends with the batch generator called
// from many threads.
TEST_F(ExportacaoContabilServidorTest, SapiensTypesExceptionsSharesAndBatchNumbers)
{
    lancamento("{P1}", 1, "D", "{ALUGUEL}", "300", "300", QDate(2024, 3, 1), QDate(2024, 3, 5));
    lancamento("{P2}", 2, "D", "{IMPOSTO}", "80", "80", QDate(2024, 3, 2), QDate(2024, 3, 6));
    lancamento("{R1}", 3, "C", "{VENDAS}", "200", "200", QDate(2024, 3, 2), std::nullopt);
    // The share of {CC2} is inserted before that of {CC1}, so finding A1 first below cannot be
    // explained by insertion order.
    rateio("{P1}", "{CC2}", "200");
    rateio("{P1}", "{CC1}", "100");
    servidor->Executar(QStringLiteral("INSERT INTO SAPIENS_CATEGORIA_EXCECAO (SAPIENS_CATEGORIA_EXCECAO_ID,"
                                      " CATEGORIA_ID) VALUES ('{E1}', '{IMPOSTO}')"));
    TDmSapiens dm;
    // The supplier's account comes from this configuration and not from the entry; it is the 21001
    // expected below.
    dm.Config.ContaFornecedor = 21001;
    dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31), teContasPagarEmissao);
    // The excepted category is left out of payable issues ...
    std::vector<TSapiensLancamento> r = dm.Registros();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Numero, 1);
    ASSERT_EQ(r[0].Rateios.size(), 2u);
    // ... the shares come in cost-centre order with their percentage of the entry.
    EXPECT_EQ(r[0].Rateios[0].CodigoIntegracao, QStringLiteral("A1"));
    // 100 of 300 is 33.3333 % and 200 of 300 is 66.6667 %, rounded to four decimals; together they
    // make exactly 100.
    EXPECT_EQ(r[0].Rateios[0].Percentual, TCurrency::parse(QStringLiteral("33.3333")));
    EXPECT_EQ(r[0].Rateios[1].Percentual, TCurrency::parse(QStringLiteral("66.6667")));
    EXPECT_EQ(f(*dm.cdsLancamentos, "DEBITO").AsInteger(), 31001);
    EXPECT_EQ(f(*dm.cdsLancamentos, "CREDITO").AsInteger(), 21001);
    // ... and debited to its own account in payable settlements.
    dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31), teContasPagarBaixa);
    r = dm.Registros();
    ASSERT_EQ(r.size(), 2u);
    // Locate moves the data set to the row, and the field read next belongs to that row. Without
    // it the check would depend on the order of the rows.
    ASSERT_TRUE(dm.cdsLancamentos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{P2}"))));
    EXPECT_EQ(f(*dm.cdsLancamentos, "DEBITO").AsInteger(), 41001);
    // The category of {P1} is not excepted, so the supplier's account is debited and its own 31001
    // does not appear.
    ASSERT_TRUE(dm.cdsLancamentos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{P1}"))));
    EXPECT_EQ(f(*dm.cdsLancamentos, "DEBITO").AsInteger(), 21001);
    // Receivable issues filter by the invoice's issue date: none here.
    dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31), teContasReceberEmissao);
    EXPECT_EQ(dm.cdsLancamentos->RecordCount(), 0);

    // Batch numbers: never the same twice, also asked from several threads at once.
    QList<int> lotes = QtConcurrent::blockingMapped(QList<int>(40, 0), [](int) { return TDmSapiens::FonteLote()(); });
    lotes << dm.ProximoLote();
    // A set drops duplicates, so equal sizes mean that all 41 numbers differ.
    EXPECT_EQ(QSet<int>(lotes.begin(), lotes.end()).size(), lotes.size());
}

// Runs the screens as a user would: period, search, export, with the message boxes answered by
// caixas. Sapiens is exported twice without searching again, then Domínio once with a filtered
// grid.
TEST_F(ExportacaoContabilServidorTest, ScreensExportTheRowsTheGridShowsAndTwoSapiensExportsMakeTwoFiles)
{
    lancamento("{P1}", 1, "D", "{ALUGUEL}", "300", "300", QDate(2024, 3, 1), QDate(2024, 3, 5));
    lancamento("{P2}", 2, "D", "{IMPOSTO}", "80", "80", QDate(2024, 3, 2), QDate(2024, 3, 6));
    rateio("{P1}", "{CC1}", "300");
    GetParamManager().SetParamValue(QStringLiteral("SapiensEmpresa"), 1);
    GetParamManager().SetParamValue(QStringLiteral("SapiensFilial"), 1);
    GetParamManager().SetParamValue(QStringLiteral("SapiensContaFornecedor"), 21001);
    GetParamManager().SetParamValue(QStringLiteral("DominioEmpresa"), 5);
    GetParamManager().SetParamValue(QStringLiteral("DominioFilialMatriz"), 1);
    // Has to exist before the first export, whose confirmation box would otherwise wait for an
    // answer. It serves both screens, so its texts form one list in order.
    TRespondedorCaixas caixas;

    TFormSapiensCon sapiens;
    sapiens.PeriodoFrame->SetDataInicio(QDate(2024, 3, 1));
    sapiens.PeriodoFrame->SetDataFim(QDate(2024, 3, 31));
    // The enum value is used as the combo's index, so the items of the combo have to stay in the
    // order of the enum.
    sapiens.ComboExportacao->setCurrentIndex(teContasPagarBaixa);
    sapiens.Pesquisar();
    ASSERT_EQ(sapiens.Dm->cdsLancamentos->RecordCount(), 2);
    {
        // Payable amounts are red; the other columns keep the grid's colour.
        TGridView &g = *sapiens.Grid;
        const int valor = g.Controller().IndexOfField(QStringLiteral("VALOR"));
        ASSERT_GE(valor, 0);
        EXPECT_EQ(g.Model().data(g.Model().index(0, valor), Qt::ForegroundRole).value<QBrush>().color(),
                  QColor(Qt::red));
        // Any column other than VALOR will do: column 0, or column 1 when VALOR itself is column
        // 0.
        const int outra = valor == 0 ? 1 : 0;
        EXPECT_FALSE(g.Model().data(g.Model().index(0, outra), Qt::ForegroundRole).isValid());
    }
    // The batch number is part of the file name and each export takes a new one, so the second
    // export adds a file instead of replacing the first.
    sapiens.ActionSapiensExportarExecute();
    sapiens.ActionSapiensExportarExecute();
    const QStringList arquivos = QDir(pasta.path()).entryList({QStringLiteral("Cont_CaCPBa_*.txt")}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 2);
    const QByteArray bytes = ler(pasta.filePath(arquivos[0]));
    // Two entries, the first with its one share (debit 21001 does not begin with 3: none).
    EXPECT_EQ(bytes.count("\r\n"), 2);
    // The kind digit 0 followed by the settlement date 05/03/2024 written without separators.
    EXPECT_EQ(bytes.left(9), QByteArray("005032024"));
    // The folder chosen is remembered as a parameter, with a slash at its end.
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("SapiensPastaPadrao")).toString(),
              pasta.path() + QLatin1Char('/'));

    TFormDominioSistemasCon dominio;
    dominio.PeriodoFrame->SetDataInicio(QDate(2024, 3, 1));
    dominio.PeriodoFrame->SetDataFim(QDate(2024, 3, 31));
    dominio.Pesquisar();
    ASSERT_EQ(dominio.Dm->cds->RecordCount(), 2);
    // The grid shows one row only: the file holds it alone and its date in the header.
    TGridDataController &grade = dominio.Grid->Controller();
    // The filter is set on the grid's controller; the data set below it is not touched.
    grade.AdicionarFiltro(grade.IndexOfField(QStringLiteral("CATEGORIA_DESCRICAO")),
                          {TVariant(QStringLiteral("Imposto"))});
    dominio.ActionDominioSistemasExecute();
    EXPECT_EQ(nomeProposto, QStringLiteral("Orbenta - 202403.txt"));
    const QList<QByteArray> linhas = ler(pasta.filePath(QStringLiteral("saida.txt"))).split('\n');
    // One entry makes four lines: header, batch, entry and trailer. Each ends in a line feed, so
    // split gives a fifth, empty piece.
    ASSERT_EQ(linhas.size(), 5);
    // Position 23 comes after the kind (2), the company (7) and the registration number (14). The
    // first and last dates are both 6 March; with the hidden row included the first would be 5
    // March.
    EXPECT_EQ(linhas[0].mid(23, 20), QByteArray("06/03/202406/03/2024"));
    // Both rows are still there, so exporting the visible one did not narrow the data set.
    EXPECT_EQ(dominio.Dm->cds->RecordCount(), 2);
    // The whole list is compared, so a box too many, one missing or one out of order fails too.
    EXPECT_EQ(caixas.textos, (QStringList{QStringLiteral("Confirma exportação para o Sapiens?"),
                                          QStringLiteral("Exportação realizada com sucessos!"),
                                          QStringLiteral("Confirma exportação para o Sapiens?"),
                                          QStringLiteral("Exportação realizada com sucessos!"),
                                          QStringLiteral("Confirma exportação para Domínio Sistemas?"),
                                          QStringLiteral("Exportação realizada com sucesso.")}));
}

// No entry is inserted, so the search finds nothing. The accounting export stays available and
// still writes its file, while the Excel export is disabled.
TEST_F(ExportacaoContabilServidorTest, AnEmptyPeriodIsExportedAsAnEmptyFile)
{
    TRespondedorCaixas caixas;
    TFormContmaticPhoenixCon contmatic;
    contmatic.PeriodoFrame->SetDataInicio(QDate(2024, 11, 1));
    contmatic.PeriodoFrame->SetDataFim(QDate(2024, 11, 30));
    contmatic.Pesquisar();
    ASSERT_TRUE(contmatic.Dm->cds->IsEmpty());
    EXPECT_TRUE(contmatic.BotaoExportar->isEnabled());
    EXPECT_FALSE(contmatic.ActionExportarExcel->isEnabled());
    contmatic.ActionContmaticPhoenixExecute();
    // The file is opened by hand instead of with ler(), because here the file has to exist as well
    // as be empty.
    QFile arquivo(pasta.filePath(QStringLiteral("saida.txt")));
    ASSERT_TRUE(arquivo.exists());
    EXPECT_EQ(arquivo.size(), 0);
}
