// CNAB remittance: a remittance of 10 000 titles of bank 341 (every title with a fine, so 20 002
// lines; the titles filled beforehand, as the generation hands them over) generated and written
// to its file whole (GravarArquivoCNAB: Windows-1252, CR LF, a temporary file made durable and
// renamed), against writing the same bytes the same way with one QSaveFile write.
// The last line is the figure the project tracks:
//   remittance_10k_vs_write_ratio <x>

#include "common/BestOf.h"

#include "cobranca/CNABComum.h"
#include "cobranca/Remessa.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Titles = 10'000;
constexpr int Runs = 5;

std::unique_ptr<TRemessa> remittance()
{
    std::unique_ptr<TRemessa> r = RemessaFactory().ObterRemessa(QStringLiteral("341"), tcComRegistro400);
    r->DataProcessamento = QDate(2026, 3, 24);
    r->Numero = 42;
    auto &b = r->Beneficiario();
    b.SetCNPJ(QStringLiteral("11.222.333/0001-81"));
    b.Nome = QStringLiteral("Rádio Central Ltda");
    b.Agencia = 1234;
    b.Conta = 12345;
    b.ContaDV = QStringLiteral("6");
    for (int i = 0; i < Titles; ++i) {
        TRegistroRemessa &reg = r->AdicionarRegistro();
        reg.DiasProtestar = 5;
        Titulo::TTitulo &t = reg.Titulo();
        t.SetNumero(QString::number(1000 + i));
        t.Carteira = 109;
        t.Documento = QString::number(5000 + i);
        t.Valor = TCurrency::fromRaw(1'000'000 + i * 137);
        t.Vencimento = QDate(2026, 4, 10).addDays(i % 60);
        t.DataEmissao = QDate(2026, 3, 20);
        t.TaxaJurosPorDiaAtraso = TCurrency::fromRaw(333);
        t.TaxaMultaPorAtraso = TCurrency::fromInt(2);
        t.NomeSacado = QStringLiteral("Cliente Ação %1 Ltda").arg(i);
        t.SetInscricaoSacado(i % 2 ? QStringLiteral("11.222.333/0001-81") : QStringLiteral("123.456.789-09"));
        t.EnderecoSacado = QStringLiteral("Rua XV de Novembro, %1").arg(i);
        t.BairroSacado = QStringLiteral("Centro");
        t.CidadeSacado = QStringLiteral("São Paulo");
        t.UFSacado = QStringLiteral("SP");
        t.SetCEPSacado(QStringLiteral("80020-000"));
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("20260324.REM"));
    const QString bruto = dir.filePath(QStringLiteral("bruto.REM"));
    // The titles come filled, as the generation hands them over; each run builds a fresh one.
    std::vector<std::unique_ptr<TRemessa>> remessas;
    for (int i = 0; i < Runs; ++i)
        remessas.push_back(remittance());
    std::size_t proxima = 0;
    qsizetype linhas = 0;
    const double remessa = bestOf(Runs, [&] {
        TRemessa &r = *remessas[proxima++];
        r.GerarRemessa();
        GravarArquivoCNAB(arquivo, r.Conteudo());
        linhas = r.Conteudo().size();
    });
    QFile lido(arquivo);
    if (!lido.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = lido.readAll();
    // The same bytes written the same way (a new temporary file made durable and renamed), so
    // the ratio is what building the remittance and its encoding add to the write itself.
    const double escrita = bestOf(Runs, [&] {
        QSaveFile f(bruto);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            std::fprintf(stderr, "plain write failed\n");
    });
    std::unique_ptr<TRemessa> r = remittance();
    const double gerar = bestOf(1, [&] { r->GerarRemessa(); });
    const double codificar = bestOf(Runs, [&] { (void)ConteudoArquivoCNAB(r->Conteudo()); });
    const double gravar = bestOf(Runs, [&] { GravarArquivoCNAB(arquivo, r->Conteudo()); });
    std::printf("generating %.4f s, encoding %.4f s, writing whole %.4f s\n", gerar, codificar, gravar);
    std::printf("remittance of %d titles (%lld lines, %lld bytes): %.4f s; plain write: %.4f s\n", Titles,
                qlonglong(linhas), qlonglong(bytes.size()), remessa, escrita);
    std::printf("remittance_10k_vs_write_ratio %.2f\n", remessa / escrita);
    return 0;
}
