// Bank slips, two figures:
// - a booklet of 1 000 slips written to PDF by the report engine (bar codes and logos
//   included), against the same engine writing 1 000 pages of plain text of the same paper;
// - 8 clients drawing 5 000 slip numbers each at once from an application server in this
//   process (SQLite file), counting the numbers handed out twice.
// The last two lines are the figures the project tracks:
//   booklet_1000_vs_plain_ratio <x>   slip_numbers_concurrent_dupes <n>

#include "common/BestOf.h"

#include "cobranca/BoletoData.h"
#include "cobranca/BoletoReport.h"
#include "cobranca/FreeBoleto.h"

#include "comercial/ComercialArea.h"
#include "financeiro/FinanceiroArea.h"

#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "report/ReportDataSource.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "server/AdminService.h"
#include "server/Database.h"
#include "server/ServerInstance.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <set>
#include <thread>
#include <vector>

namespace {

// Both reports get this many rows, so the ratio compares equal page counts. The drawing below
// makes Clients times NumbersEach calls, 8 x 5 000 = 40 000 numbers.
constexpr int Slips = 1'000;
constexpr int Clients = 8;
constexpr int NumbersEach = 5'000;
constexpr int Runs = 2;
// Used twice and must match: the in-process server is created with it, and every client thread
// logs in with it.
const QString AdminPassword = QStringLiteral("bench-adm1n");

// One plain memo filling the page, one page a row.
class TPlainReport : public TCustomDmReport
{
public:
    // The data set name and the field in the memo's expression must match the source that main
    // registers as "Texto" with its column LINHAS.
    TPlainReport()
    {
        TReportLayout layout;
        layout.name = QStringLiteral("Texto");
        TReportPage page;
        TReportBand band = TReportBand::make(btMasterData, QStringLiteral("MasterData1"), 275);
        band.dataSet = QStringLiteral("Texto");
        band.objects << TReportObject::memo(QStringLiteral("Memo1"), QRectF(0, 0, 190, 270),
                                            QStringLiteral("[Texto.\"LINHAS\"]"));
        page.bands << band;
        layout.pages << page;
        DefinirLayoutPadrao(layout);
    }
};

// Runs each slip through TFreeBoleto, then copies the generated texts into the data set the
// booklet prints from.
void fillSlips(TDmBoleto &dm)
{
    TQueryDataSet &ds = *dm.cdsBoletos;
    for (int i = 0; i < Slips; ++i) {
        TFreeBoleto b;
        b.Beneficiario().CodigoBanco = QStringLiteral("237");
        b.Beneficiario().Agencia = QStringLiteral("1234");
        b.Beneficiario().ContaCorrente = QStringLiteral("12345");
        b.Beneficiario().ContaDV = QLatin1Char('6');
        b.Carteira = QStringLiteral("09");
        b.NossoNumero = QString::number(i + 1);
        // Due dates repeat every 300 slips: i = 299 falls on 5 November 2026, and i = 300 is back
        // on 10 January.
        b.Vencimento = QDate(2026, 1, 10).addDays(i % 300);
        b.Emissao = QDate(2026, 1, 1);
        b.Valor = TCurrency::fromInt(100 + i);
        // Comes after all the inputs above and before DadosGerados() is read below.
        b.Preparar();
        ds.Append();
        const auto set = [&](const char *campo, const QString &valor) {
            ds.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        };
        set("BANCO_COM_DIGITO", b.DadosGerados().CodigoBancoComDigito);
        set("LINHA_DIGITAVEL", b.DadosGerados().LinhaDigitavel);
        set("CODIGO_BARRAS", b.DadosGerados().CodigoBarras);
        set("NOSSO_NUMERO", b.DadosGerados().NossoNumero);
        set("CODIGO_CEDENTE", b.DadosGerados().AgenciaCodigoBeneficiario);
        set("CEDENTE", QStringLiteral("Rádio Central Ltda"));
        set("NOME_SACADO", QStringLiteral("%1 Cliente %1 Ltda").arg(i + 1));
        // Date and amount go in through typed setters, so they do not pass through a text format
        // as the other fields do.
        ds.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(TDateTime::fromDate(b.Vencimento));
        ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(b.Valor);
        ds.Post();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin;
    // "offscreen" lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    // Holds both PDFs and the database file, and removes them when destroyed. Declared before the
    // server, it is destroyed after it.
    QTemporaryDir dir;

    // The booklet against plain pages.
    TDmBoleto boletos;
    // Filled outside the timed part, so the booklet figure covers the report and its PDF but not
    // the preparation of the slips.
    fillSlips(boletos);
    const QString pdf = dir.filePath(QStringLiteral("carne.pdf"));
    // Once an export fails, the && skips the later ones, and main ends before printing a ratio
    // built on incomplete times.
    bool ok = true;
    // Every run builds a new report over the same data set and writes to the same path.
    const double booklet = bestOf(Runs, [&] {
        TDmCarneReport carne;
        carne.SetDataSet(boletos.cdsBoletos);
        ok = ok && carne.ExportarPDF(pdf);
    });
    TMemoryReportDataSource texto({QStringLiteral("LINHAS")});
    const QString pagina =
        QStringList(40, QStringLiteral("Linha de texto simples do relatório, com o mesmo papel A4 dos carnês."))
            .join(u'\n');
    // One row makes one page, so 1 000 rows give the plain report as many pages as there are
    // slips.
    for (int i = 0; i < Slips; ++i)
        texto.append({pagina});
    const double plain = bestOf(Runs, [&] {
        TPlainReport r;
        r.setDataSource(QStringLiteral("Texto"), &texto);
        ok = ok && r.ExportarPDF(dir.filePath(QStringLiteral("texto.pdf")));
    });
    if (!ok) {
        std::fprintf(stderr, "a PDF was not written\n");
        return 1;
    }
    std::printf("booklet of %d slips: %.3f s; %d plain pages: %.3f s\n", Slips, booklet, Slips, plain);

    // Slip numbers drawn at once.
    registerComercialArea();
    registerFinanceiroArea();
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("slips.db")), AdminPassword);
    const QString empresa =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    // Sized before the threads start. Each thread appends only to its own element, so the outer
    // vector never moves and no lock is needed.
    std::vector<std::vector<qint32>> numeros(Clients);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    // The index is captured by value because the loop changes it; everything else is captured by
    // reference and outlives the threads, which are joined below.
    for (int t = 0; t < Clients; ++t)
        threads.emplace_back([&, t] {
            TRpcLocalChannel channel(server->rpc());
            TRpcMessage message;
            TUsuario user;
            bool newer = false;
            CoNevraLoginService::Create(message, channel)
                ->Login2(QStringLiteral("admin"), AdminPassword, 7, QStringLiteral("BENCH"), QStringLiteral("0.1.0"),
                         user, newer);
            // Needs the login above, since the session is looked up by the client id in the
            // message.
            server->admin().trocarEmpresa(message.clientId(), empresa);
            auto fin = CoFinanceiroService::Create(message, channel);
            for (int i = 0; i < NumbersEach; ++i)
                numeros[std::size_t(t)].push_back(fin->ProximoNossoNumero());
        });
    for (std::thread &t : threads)
        t.join();
    // The clock started before the threads were created, so this time includes the logins and
    // company switches as well as the draws.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::set<qint32> unicos;
    std::size_t total = 0;
    for (const auto &l : numeros) {
        unicos.insert(l.begin(), l.end());
        total += l.size();
    }
    std::printf("%d clients drew %zu slip numbers in %.2f s\n", Clients, total, seconds);
    std::printf("booklet_1000_vs_plain_ratio %.2f\n", booklet / plain);
    // Counts the surplus draws, within one client or across clients: a number drawn three times
    // adds two, and 40 000 draws with 39 998 distinct values give 2.
    std::printf("slip_numbers_concurrent_dupes %zu\n", total - unicos.size());
    return 0;
}
