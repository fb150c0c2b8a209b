// The Access writer, in both formats it makes (Jet 3 and Jet 4): files it creates and changes are
// read back identically by our reader (libmdb, through TAccessBanco) and by a second, independent
// one (the npm package mdb-reader under node); a change keeps the file's format; a refused change
// leaves the file as it was.
#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "playout/AccessBanco.h"
#include "playout/AccessEscritor.h"
#include "playout/AccessJet.h"

#include "MdbReaderTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString Descricao = QStringLiteral("Descrição");

TTabelaAccessDef DefPlaylist()
{
    using T = TColunaAccessDef::TTipo;
    return {QStringLiteral("PLAYLIST"),
            {{QStringLiteral("N"), T::Inteiro},
             {QStringLiteral("Codigo"), T::Texto, 10},
             {Descricao, T::Texto, 255},
             {QStringLiteral("Quando"), T::DataHora},
             {QStringLiteral("Valor"), T::Duplo},
             {QStringLiteral("Ativo"), T::Booleano}},
            QStringLiteral("N")};
}

TTabelaAccessDef DefProgramacao()
{
    using T = TColunaAccessDef::TTipo;
    return {QStringLiteral("Programação"), {{QStringLiteral("Id"), T::Inteiro}, {Descricao, T::Texto, 50}}, {}};
}

const TDateTime Dia = TDateTime::compose(QDate(2024, 1, 5), QTime(0, 0));

// Row i of the big table: nulls, empty texts, accents, the longest text and long rows among them;
// in a Jet 4 file also texts beyond Windows-1252, some that Jet 4 compresses only in part and some
// it cannot compress at all (a character whose low byte is 0).
QVariantList LinhaPlaylist(int i, TFormatoAccess formato = TFormatoAccess::Jet3)
{
    QVariant codigo = QStringLiteral("SPOT%1").arg(i, 4, 10, QLatin1Char('0'));
    if (i == 1)
        codigo = QString(QLatin1String(""));
    else if (i == 2)
        codigo = QVariant();
    else if (i == 3)
        codigo = QStringLiteral("ÁÉÍçãõ€ü"); // Windows-1252, € included
    else if (i == 4)
        codigo = QStringLiteral("ABCDEFGHIJ"); // exactly TEXT(10)
    QVariant descricao = QStringLiteral("Música nº %1 — ação").arg(i);
    if (i % 7 == 0)
        descricao = QStringLiteral("Vinheta ç ").repeated(26).left(255);
    if (i % 11 == 5)
        descricao = QVariant();
    if (formato == TFormatoAccess::Jet4) {
        if (i == 8)
            codigo = QStringLiteral("Ω€ção日本ĀĐ"); // TEXT(10) with none of Latin-1 at the end
        else if (i % 5 == 0)
            codigo = QStringLiteral("Ā%1").arg(i); // U+0100: the whole text stays UCS-2
        if (i % 13 == 4)
            descricao = QStringLiteral("Canção “%1” — ηχώ 音楽 ção €").arg(i);
        else if (i % 13 == 9)
            descricao = QStringLiteral("日本語のタイトル %1").arg(i).repeated(12).left(255);
    }
    const QVariant quando = i == 6 ? QVariant() : QVariant::fromValue(Dia.addMs(qint64(i) * 61000));
    return {i + 1, codigo, descricao, quando, i / 3.0, i % 2 == 1};
}

// The value a row should read back as, in TTabelaAccess' terms and in mdb-reader's JSON.
void CompararLinha(const TTabelaAccess &t, int linha, const QVariantList &esperado)
{
    SCOPED_TRACE(linha);
    ASSERT_EQ(t.Colunas.size(), esperado.size());
    for (int c = 0; c < esperado.size(); ++c) {
        const QVariant &e = esperado.at(c);
        const QVariant &v = t.Valores.at(linha).at(c);
        SCOPED_TRACE(t.Colunas.at(c).toStdString());
        if (e.metaType() == QMetaType::fromType<bool>()) {
            EXPECT_EQ(v.toString() == QLatin1String("1"), e.toBool());
            continue;
        }
        ASSERT_EQ(v.isValid(), e.isValid());
        if (!e.isValid())
            continue;
        if (e.metaType() == QMetaType::fromType<TDateTime>())
            EXPECT_NEAR(v.toDouble(), e.value<TDateTime>().value(), 1e-9);
        else if (e.metaType().id() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toString().toDouble(), e.toDouble());
        else
            EXPECT_EQ(v.toString(), e.toString());
    }
}

void CompararLinhaJson(const QJsonArray &linha, const QVariantList &esperado)
{
    ASSERT_EQ(linha.size(), esperado.size());
    for (int c = 0; c < esperado.size(); ++c) {
        const QVariant &e = esperado.at(c);
        const QJsonValue v = linha.at(c);
        SCOPED_TRACE(c);
        if (e.metaType() == QMetaType::fromType<bool>())
            EXPECT_EQ(v.toBool(), e.toBool());
        else if (!e.isValid())
            EXPECT_TRUE(v.isNull());
        else if (e.metaType() == QMetaType::fromType<TDateTime>())
            EXPECT_NEAR(v.toDouble(), e.value<TDateTime>().value(), 1e-8); // mdb-reader keeps milliseconds
        else if (e.metaType().id() == QMetaType::Double || e.metaType().id() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(v.toDouble(), e.toDouble());
        else
            EXPECT_EQ(v.toString(), e.toString());
    }
}

void CompararTabela(const QString &arquivo, const QString &tabela, const QList<QVariantList> &esperado,
                    const QJsonObject &mdbReader)
{
    SCOPED_TRACE(tabela.toStdString());
    const TTabelaAccess lida = TAccessBanco::LerTabela(arquivo, tabela);
    ASSERT_EQ(lida.Linhas(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i)
        CompararLinha(lida, i, esperado.at(i));
    const QJsonArray linhas = mdbReader.value(tabela).toObject().value(QStringLiteral("linhas")).toArray();
    ASSERT_EQ(linhas.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(i);
        CompararLinhaJson(linhas.at(i).toArray(), esperado.at(i));
    }
}

} // namespace

// Both formats the writer makes: Jet 3 (what new files get) and Jet 4 (the playout systems' own
// files, made here as fixtures).
class AccessEscritorFormatoTest : public testing::TestWithParam<TFormatoAccess>
{
protected:
    static bool Jet4() { return GetParam() == TFormatoAccess::Jet4; }
    static int Pagina() { return Jet4() ? 4096 : 2048; }
    static QList<QVariantList> Linhas(int quantas)
    {
        QList<QVariantList> linhas;
        for (int i = 0; i < quantas; ++i)
            linhas.append(LinhaPlaylist(i, GetParam()));
        return linhas;
    }
    static void Criar(const QString &arquivo, const QList<TTabelaAccessDef> &tabelas)
    {
        TAccessEscritor::CriarBanco(arquivo, tabelas, GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Formatos, AccessEscritorFormatoTest,
                         testing::Values(TFormatoAccess::Jet3, TFormatoAccess::Jet4),
                         [](const testing::TestParamInfo<TFormatoAccess> &i) {
                             return std::string(i.param == TFormatoAccess::Jet4 ? "Jet4" : "Jet3");
                         });

TEST_P(AccessEscritorFormatoTest, BancoCriadoEPreenchidoOsDoisLeitoresLeemIgual)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("dia.mdb"));
    Criar(arquivo, {DefPlaylist(), DefProgramacao()});
    EXPECT_EQ(Conteudo(arquivo).mid(0x14, 1), QByteArray(1, Jet4() ? '\1' : '\0')); // Jet 4 or Jet 3 (Access 97)
    EXPECT_EQ(TAccessEscritor::Formato(arquivo), GetParam());

    // Two calls: the second rewrites a file the first one wrote, in the same format; 600 rows
    // fill many pages.
    const QList<QVariantList> linhas = Linhas(600);
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), linhas.mid(0, 20));
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("playlist"), linhas.mid(20));
    const QList<QVariantList> programacao{
        {1, QStringLiteral("Manhã")}, {2, QVariant()}, {3, QString(QLatin1String(""))}};
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Programação"), programacao);
    EXPECT_EQ(TAccessEscritor::Formato(arquivo), GetParam());
    EXPECT_EQ(Conteudo(arquivo).size() % Pagina(), 0);
    EXPECT_GT(Conteudo(arquivo).size(), Pagina() * 15); // many data pages

    const QJsonObject lido = LerComMdbReader(arquivo);
    EXPECT_EQ(lido.keys(), (QStringList{QStringLiteral("PLAYLIST"), QStringLiteral("Programação")}));
    const QJsonArray colunas =
        lido.value(QStringLiteral("PLAYLIST")).toObject().value(QStringLiteral("colunas")).toArray();
    ASSERT_EQ(colunas.size(), 6);
    EXPECT_EQ(colunas.at(1).toArray().at(1).toString(), QStringLiteral("text"));
    EXPECT_EQ(colunas.at(1).toArray().at(2).toInt(), Jet4() ? 20 : 10); // TEXT(10), in bytes
    EXPECT_EQ(colunas.at(2).toArray().at(0).toString(), Descricao);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), linhas, lido);
    CompararTabela(arquivo, QStringLiteral("Programação"), programacao, lido);

    // The primary index is there for libmdb (it names the key column).
    const QByteArray banco = TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), arquivo});
    EXPECT_TRUE(banco.contains("\nK1:N10:PrimaryKey\n"));
}

TEST_P(AccessEscritorFormatoTest, ValorRecusadoDeixaOArquivoComoEstava)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("dia.mdb"));
    Criar(arquivo, {DefPlaylist(), DefProgramacao()});
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), {LinhaPlaylist(0), LinhaPlaylist(1)});
    const QByteArray antes = Conteudo(arquivo);

    auto com = [](int coluna, const QVariant &valor) {
        QVariantList l = LinhaPlaylist(9);
        l[coluna] = valor;
        return l;
    };
    struct Caso
    {
        const char *nome;
        QList<QVariantList> linhas;
        const char *coluna;
        bool jet4 = true;
    };
    const Caso casos[] = {
        {"texto um além de TEXT(10)", {LinhaPlaylist(8), com(1, QStringLiteral("ABCDEFGHIJK"))}, "Codigo"},
        {"caractere fora do Windows-1252", {com(1, QStringLiteral("日本"))}, "Codigo", false},
        {"texto Unicode um além de TEXT(10)", {com(1, QStringLiteral("日本語のタイトルです。"))}, "Codigo"},
        {"texto num inteiro", {com(0, QStringLiteral("dez"))}, "N"},
        {"inteiro além de 32 bits", {com(0, qint64(1) << 33)}, "N"},
        {"texto numa data", {com(3, QStringLiteral("ontem"))}, "Quando"},
        {"chave primária repetida", {com(0, 1)}, "N"},
        {"chave primária nula", {com(0, QVariant())}, "N"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (Jet4() && !c.jet4)
            continue;
        try {
            TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), c.linhas);
            ADD_FAILURE() << "accepted";
        } catch (const EError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.coluna))) << e.message().toStdString();
        }
        EXPECT_EQ(Conteudo(arquivo), antes);
    }
    EXPECT_THROW(TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), {{1, 2}}), EError);
    EXPECT_THROW(TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("NAO_EXISTE"), {}), EError);
    EXPECT_THROW(TAccessEscritor::CriarBanco(arquivo, {DefProgramacao()}), EError); // the file exists
    EXPECT_EQ(Conteudo(arquivo), antes);
}

TEST_P(AccessEscritorFormatoTest, ExcluirESubstituirMantemAsOutrasTabelas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("dia.mdb"));
    Criar(arquivo, {DefPlaylist(), DefProgramacao()});
    const QList<QVariantList> linhas = Linhas(300);
    const QList<QVariantList> programacao{{7, QStringLiteral("Noite")}, {8, QStringLiteral("Madrugada")}};
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), linhas);
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Programação"), programacao);

    // The question gets each row the way TTabelaAccess holds it.
    QList<QVariantList> ficam;
    for (const QVariantList &l : linhas)
        if (l.at(0).toInt() % 2 == 0)
            ficam.append(l);
    bool viuData = false;
    const int excluidas =
        TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"), [&](const QVariantList &l) {
            viuData = viuData || l.at(3).metaType().id() == QMetaType::Double;
            return l.at(0).toString().toInt() % 2 == 1;
        });
    EXPECT_EQ(excluidas, 150);
    EXPECT_TRUE(viuData);
    EXPECT_EQ(
        TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"), [](const QVariantList &) { return false; }),
        0);
    QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), ficam, lido);
    CompararTabela(arquivo, QStringLiteral("Programação"), programacao, lido);

    EXPECT_EQ(TAccessEscritor::Formato(arquivo), GetParam());

    const QList<QVariantList> novas{LinhaPlaylist(2, GetParam()), LinhaPlaylist(3, GetParam()),
                                    LinhaPlaylist(8, GetParam())};
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("PLAYLIST"), novas);
    lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), novas, lido);
    CompararTabela(arquivo, QStringLiteral("Programação"), programacao, lido);

    // A replacement with one bad row replaces nothing.
    const QByteArray antes = Conteudo(arquivo);
    QVariantList ruim = LinhaPlaylist(9);
    ruim[1] = QStringLiteral("LONGO DEMAIS");
    EXPECT_THROW(TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("PLAYLIST"), {LinhaPlaylist(1), ruim}),
                 EError);
    EXPECT_EQ(Conteudo(arquivo), antes);
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("PLAYLIST"), {});
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("PLAYLIST")).Linhas(), 0);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("Programação")).Linhas(), 2);
    EXPECT_EQ(TAccessEscritor::Formato(arquivo), GetParam());
}

// A memo column (which new files never get, but a playout system's own file may hold) survives a
// rewrite: short texts compressed in Jet 4, a long one (past 1024 characters) kept as it is.
TEST_P(AccessEscritorFormatoTest, MemoDeUmArquivoExistenteSobreviveAReescrita)
{
    using namespace AccessJet;
    const Versao versao = Jet4() ? Versao::Jet4 : Versao::Jet3;
    Tabela notas{
        QStringLiteral("Notas"), {{QStringLiteral("Id"), Inteiro32, 0}, {QStringLiteral("Nota"), Memo, 0}}, 0, {}, {}};
    const QString longo = QStringLiteral("Observação longa é ").repeated(80); // 1520 characters
    const QString acentos = Jet4() ? QStringLiteral("Locução — ωμέγα 日本") : QStringLiteral("Locução — €");
    const QList<QVariant> valores{acentos, longo, QVariant(), QString(QLatin1String(""))};
    for (int i = 0; i < valores.size(); ++i) {
        QByteArray id(4, '\0');
        id[0] = char(i + 1);
        const QVariant &v = valores.at(i);
        notas.Linhas.append(
            {{false, id},
             v.isValid() ? Valor{false, MemoEmLinha(CodificarTexto(versao, v.toString(), true))} : Valor{}});
    }
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("notas.mdb"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gerar(versao, {notas}, 45296.5));
    }
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Notas"), {{5, acentos + QStringLiteral(" (nova)")}});
    EXPECT_EQ(TAccessEscritor::Formato(arquivo), GetParam());
    const QList<QVariantList> esperado{{1, acentos},
                                       {2, longo},
                                       {3, QVariant()},
                                       {4, QString(QLatin1String(""))},
                                       {5, acentos + QStringLiteral(" (nova)")}};
    CompararTabela(arquivo, QStringLiteral("Notas"), esperado, LerComMdbReader(arquivo));
}

// ExcluirLinhas asks its question with each row exactly as TTabelaAccess holds it, so rows read
// through LerTabela are found again (what the proof-of-play imports do): numbers to their last
// digit, a Yes/No as "1" or "0" (never null), currency with its four decimals.
TEST_P(AccessEscritorFormatoTest, ExcluirVeAsLinhasComoALeituraAsGuarda)
{
    using namespace AccessJet;
    const Versao versao = Jet4() ? Versao::Jet4 : Versao::Jet3;
    Tabela numeros{QStringLiteral("Numeros"),
                   {{QStringLiteral("Duplo"), Duplo, 0},
                    {QStringLiteral("Simples"), Simples, 0},
                    {QStringLiteral("Moeda"), Moeda, 0},
                    {QStringLiteral("SimNao"), Booleano, 0},
                    {QStringLiteral("Quando"), DataHora, 0},
                    {QStringLiteral("Curto"), Inteiro16, 0},
                    {QStringLiteral("Byte"), Byte, 0}},
                   -1,
                   {},
                   {}};
    auto bytes = [](const auto &v) {
        QByteArray b(int(sizeof v), '\0');
        std::memcpy(b.data(), &v, sizeof v);
        return Valor{false, b};
    };
    const double duplos[] = {0.1 + 0.2, 1.0 / 3, 1e16, -2.5e-7, 1e-300, 123456.789};
    const float simples[] = {0.1f, 1.0f / 3, 3e38f, -7.5f, 1e-30f, 16777217.0f};
    const qint64 moedas[] = {-12345, 0, 9223372036854775807LL, 1, -10000, 5};
    for (int i = 0; i < 6; ++i)
        numeros.Linhas.append({bytes(duplos[i]), bytes(simples[i]), bytes(moedas[i]),
                               Valor{false, QByteArray(1, i % 2 ? '\1' : '\0')}, bytes(45296.0 + i / 7.0),
                               bytes(std::int16_t(-300 * i)), bytes(std::uint8_t(250 + i))});
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("numeros.mdb"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gerar(versao, {numeros}, 45296.5));
    }
    const TTabelaAccess lida = TAccessBanco::LerTabela(arquivo, QStringLiteral("Numeros"));
    ASSERT_EQ(lida.Linhas(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lida.Valores.at(i).at(0).toString().toDouble(), duplos[i]);
        EXPECT_EQ(lida.Valores.at(i).at(1).toString().toFloat(), simples[i]);
        EXPECT_EQ(lida.Texto(i, QStringLiteral("SimNao")), i % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_FALSE(lida.Nulo(i, QStringLiteral("SimNao")));
    }
    EXPECT_EQ(lida.Texto(0, QStringLiteral("Moeda")), QStringLiteral("-1.2345"));
    EXPECT_EQ(lida.Texto(2, QStringLiteral("Moeda")), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(lida.Texto(0, QStringLiteral("Duplo")), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(lida.Texto(5, QStringLiteral("Duplo")), QStringLiteral("123456.789"));

    QList<QVariantList> vistas;
    TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Numeros"), [&](const QVariantList &l) {
        vistas.append(l);
        return false;
    });
    EXPECT_EQ(vistas, lida.Valores);
    // Deleting exactly the rows read leaves nothing.
    QList<QVariantList> pendentes = lida.Valores;
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Numeros"),
                                             [&](const QVariantList &l) { return pendentes.removeOne(l); }),
              6);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("Numeros")).Linhas(), 0);
}

TEST_P(AccessEscritorFormatoTest, ArquivoDanificadoDaErroEFicaComoEstava)
{
    QTemporaryDir dir;
    const QString feito = dir.filePath(QStringLiteral("dia.mdb"));
    Criar(feito, {DefPlaylist()});
    TAccessEscritor::InserirLinhas(feito, QStringLiteral("PLAYLIST"),
                                   {LinhaPlaylist(0), LinhaPlaylist(1), LinhaPlaylist(7)});
    QByteArray cortado = Conteudo(feito);
    cortado.truncate(cortado.size() - Pagina() - 700); // its last pages gone, half a page left
    const QByteArray semPaginas = Conteudo(feito).left(cortado.size() - Pagina() + 700); // whole pages gone
    QByteArray lixo = cortado.left(0x80);
    QRandomGenerator gerador(7);
    for (int i = 0; i < Pagina() * 8; ++i)
        lixo.append(char(gerador.bounded(256)));
    // The same file marked as made by Access 2007 (a format this writer does not make).
    QByteArray access2007 = Conteudo(feito);
    access2007[0x14] = 0x02;
    struct Caso
    {
        const char *nome;
        QByteArray bytes;
    };
    const Caso casos[] = {{"cortado.mdb", cortado},
                          {"sem_paginas.mdb", semPaginas},
                          {"lixo.mdb", lixo},
                          {"texto.mdb", QByteArray("não é um banco\r\n")},
                          {"access2007.mdb", access2007}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo = dir.filePath(QString::fromLatin1(c.nome));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), {LinhaPlaylist(2)});
            ADD_FAILURE() << "accepted";
        } catch (const EError &e) {
            if (Jet4() && c.bytes.size() >= 0x18
                && c.bytes.at(0x14) > 1) { // (a Jet 3 file so marked has the wrong page size)
                EXPECT_TRUE(e.message().contains(QLatin1String("2007"))) << e.message().toStdString();
            }
        }
        EXPECT_THROW(TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("PLAYLIST"), {}), EError);
        EXPECT_EQ(Conteudo(arquivo), c.bytes);
        if (c.bytes.size() < 0x18 || c.bytes.at(0x14) > 1) {
            EXPECT_THROW(TAccessEscritor::Formato(arquivo), EError);
        }
    }
    EXPECT_THROW(
        TAccessEscritor::InserirLinhas(dir.filePath(QStringLiteral("nao_existe.mdb")), QStringLiteral("PLAYLIST"), {}),
        EError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nao_existe.mdb"))));
}

// The playout system holding its database: its lock file beside it, or a lock on the file itself,
// refuses every change and leaves the file byte for byte as it was; once it lets go, the change goes.
TEST_P(AccessEscritorFormatoTest, BancoEmUsoPeloPlayoutNaoEAlterado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("Comprovante.mdb"));
    Criar(arquivo, {DefPlaylist()});
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), Linhas(3));
    const QByteArray antes = Conteudo(arquivo);
    const std::function<void()> mudancas[] = {
        [&] { TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), Linhas(4).mid(3)); },
        [&] {
            TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"),
                                           [](const QVariantList &) { return true; });
        },
        [&] { TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("PLAYLIST"), {}); },
    };
    for (const char *bloqueio : {"Comprovante.ldb", "Comprovante.laccdb"}) {
        {
            QFile ldb(dir.filePath(QString::fromLatin1(bloqueio)));
            ASSERT_TRUE(ldb.open(QIODevice::WriteOnly));
        }
        for (const auto &mudar : mudancas) {
            try {
                mudar();
                ADD_FAILURE() << "changed under " << bloqueio;
            } catch (const EBancoAccessEmUso &e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(bloqueio))) << e.message().toStdString();
            }
        }
        EXPECT_EQ(Conteudo(arquivo), antes);
        QFile::remove(dir.filePath(QString::fromLatin1(bloqueio)));
    }
    {
        // Another open of the file holding a lock on it, as the playout system's engine does.
        const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct flock trava
        {};
        trava.l_type = F_RDLCK;
        trava.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &trava), 0);
        for (const auto &mudar : mudancas)
            EXPECT_THROW(mudar(), EBancoAccessEmUso);
        EXPECT_THROW(TAccessEscritor::VerificarLivre(arquivo), EBancoAccessEmUso);
        ::close(fd);
    }
    EXPECT_EQ(Conteudo(arquivo), antes);
    TAccessEscritor::VerificarLivre(arquivo);
    EXPECT_EQ(
        TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"), [](const QVariantList &) { return true; }),
        3);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("PLAYLIST")).Linhas(), 0);
}

namespace {
// The catalogue the reader gives of a file: its tables, columns and primary keys with their
// index names, without the rows.
QByteArray Catalogo(const QString &arquivo)
{
    QByteArray catalogo;
    for (const QByteArray &linha :
         TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), arquivo}).split('\n'))
        if (!linha.startsWith('R') && !linha.startsWith('F') && !linha.startsWith('L') && !linha.startsWith('P'))
            catalogo += linha + '\n';
    return catalogo;
}
} // namespace

// A file changed again and again keeps every table, column and primary index, its name included.
TEST_P(AccessEscritorFormatoTest, MudancasMantemOCatalogo)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("onair.mdb"));
    TTabelaAccessDef playlist = DefPlaylist();
    playlist.NomeIndice = QStringLiteral("PK_PLAYLIST_N");
    Criar(arquivo, {playlist, DefProgramacao()});
    const QByteArray antes = Catalogo(arquivo);
    EXPECT_TRUE(antes.contains("\nK1:N13:PK_PLAYLIST_N\n")) << antes.toStdString();
    EXPECT_FALSE(antes.contains("\nX")) << antes.toStdString();
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), Linhas(30));
    EXPECT_EQ(Catalogo(arquivo), antes);
    TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"),
                                   [](const QVariantList &l) { return l.at(0).toInt() % 2 == 0; });
    EXPECT_EQ(Catalogo(arquivo), antes);
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("Programação"), {{1, QStringLiteral("Tarde")}});
    EXPECT_EQ(Catalogo(arquivo), antes);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("PLAYLIST")).Linhas(), 15);
    // The second, independent reader reads the changed file too.
    const QJsonObject lido = LerComMdbReader(arquivo);
    EXPECT_EQ(lido.keys(), (QStringList{QStringLiteral("PLAYLIST"), QStringLiteral("Programação")}));
}

// An empty table with a text key (Digiradio's PLAYPROG of a day without breaks) keeps its primary
// index, an empty root leaf, and keeps it when rows are added later.
TEST_P(AccessEscritorFormatoTest, TabelaVaziaComChaveTextoTemSeuIndice)
{
    using T = TColunaAccessDef::TTipo;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("C15032025.mdb"));
    const TTabelaAccessDef playprog{QStringLiteral("PLAYPROG"),
                                    {{QStringLiteral("Nbloco"), T::Texto, 3}, {QStringLiteral("Spot1"), T::Texto, 10}},
                                    QStringLiteral("Nbloco"),
                                    QStringLiteral("iNbloco")};
    Criar(arquivo, {playprog});
    const QByteArray antes = Catalogo(arquivo);
    EXPECT_TRUE(antes.contains("\nK6:Nbloco7:iNbloco\n")) << antes.toStdString();
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("PLAYPROG")).Linhas(), 0);
    QProcess schema;
    schema.start(QStringLiteral("mdb-schema"), {QStringLiteral("--indexes"), arquivo, QStringLiteral("postgres")});
    ASSERT_TRUE(schema.waitForFinished(30'000));
    EXPECT_TRUE(schema.readAllStandardOutput().contains("ADD CONSTRAINT \"playprog_pkey\" PRIMARY KEY (\"nbloco\")"));
    EXPECT_EQ(LerComMdbReader(arquivo).keys(), QStringList{QStringLiteral("PLAYPROG")});
}

namespace {
// The entries of the file's one index as its leaves hold them, from the first leaf (the one
// without a previous page) along their chain: each row's page and number, in key order.
QList<QPair<int, int>> EntradasDasFolhas(const QByteArray &bytes, int pagina, bool jet4)
{
    const int mascara = jet4 ? 0x1B : 0x16, entradas = jet4 ? 0x1E0 : 0xF8, anterior = jet4 ? 12 : 8;
    const auto le32 = [&](qsizetype pos) {
        return int(std::uint8_t(bytes.at(pos))) | (int(std::uint8_t(bytes.at(pos + 1))) << 8)
               | (int(std::uint8_t(bytes.at(pos + 2))) << 16) | (int(std::uint8_t(bytes.at(pos + 3))) << 24);
    };
    int folha = 0;
    for (qsizetype p = pagina; p + pagina <= bytes.size(); p += pagina)
        if (bytes.at(p) == 0x04 && le32(p + anterior) == 0)
            folha = int(p / pagina);
    QList<QPair<int, int>> lista;
    while (folha > 0) {
        const qsizetype base = qsizetype(folha) * pagina;
        for (int bit = 1; mascara + bit / 8 < entradas; ++bit)
            if (std::uint8_t(bytes.at(base + mascara + bit / 8)) & (1 << (bit % 8))) {
                const qsizetype fim = base + entradas + bit;
                lista.append({(std::uint8_t(bytes.at(fim - 4)) << 16) | (std::uint8_t(bytes.at(fim - 3)) << 8)
                                  | std::uint8_t(bytes.at(fim - 2)),
                              std::uint8_t(bytes.at(fim - 1))});
            }
        folha = le32(base + anterior + 4);
    }
    return lista;
}

// The fields of one record of the reader's answer ("<bytes>:<text>" each, after the tag).
QList<QByteArray> CamposDoRegistro(const QByteArray &registro)
{
    QList<QByteArray> campos;
    qsizetype pos = 1;
    while (pos < registro.size()) {
        const qsizetype doisPontos = registro.indexOf(':', pos);
        if (doisPontos < 0)
            break;
        const int tamanho = registro.mid(pos, doisPontos - pos).toInt();
        campos.append(registro.mid(doisPontos + 1, tamanho));
        pos = doisPontos + 1 + tamanho;
    }
    return campos;
}

// Each row's place as the reader gives it ("L" records), in the rows' order.
QList<QPair<int, int>> LugaresDasLinhas(const QString &arquivo, const QString &tabela)
{
    QList<QPair<int, int>> lugares;
    bool dela = false;
    for (const QByteArray &registro :
         TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), arquivo}).split('\n')) {
        if (registro.startsWith('T'))
            dela = CamposDoRegistro(registro).value(0) == tabela.toUtf8();
        if (dela && registro.startsWith('L')) {
            const QList<QByteArray> campos = CamposDoRegistro(registro);
            if (campos.size() == 2)
                lugares.append({campos.at(0).toInt(), campos.at(1).toInt()});
        }
    }
    return lugares;
}
} // namespace

// A table whose one index is its primary key (AudioPlay's and EcoPlayer's "Comprovante" where
// the playout system keys it) loses rows in place: only its definition, the data pages of the
// rows and its index pages change, the index holds exactly the rows that stay, in key order,
// over the same pages, and both readers read the rest alike; the other table is left byte for
// byte, and a table emptied keeps its index.
TEST_P(AccessEscritorFormatoTest, ExcluirDeTabelaIndexadaMudaSoSuasPaginasESeuIndice)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("comprovante.mdb"));
    TTabelaAccessDef comprovante = DefPlaylist();
    comprovante.Nome = QStringLiteral("Comprovante");
    comprovante.Linhas = Linhas(500); // several leaves under a node
    TTabelaAccessDef outra = DefProgramacao();
    outra.Linhas = {{1, QStringLiteral("Manhã")}, {2, QStringLiteral("Tarde")}};
    Criar(arquivo, {comprovante, outra});
    const QByteArray antes = Conteudo(arquivo);
    const QByteArray catalogo = Catalogo(arquivo);
    QList<QVariantList> ficam;
    for (const QVariantList &l : comprovante.Linhas)
        if (l.at(0).toInt() % 3 != 0)
            ficam.append(l);
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Comprovante"),
                                             [](const QVariantList &l) { return l.at(0).toString().toInt() % 3 == 0; }),
              166);
    const QByteArray depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), antes.size()); // in place: no page added
    bool indiceMudou = false;
    for (qsizetype p = 0; p < antes.size(); p += Pagina())
        if (antes.mid(p, Pagina()) != depois.mid(p, Pagina())) {
            const char tipo = depois.at(p);
            EXPECT_TRUE(tipo == 0x01 || tipo == 0x02 || tipo == 0x03 || tipo == 0x04) << p / Pagina();
            EXPECT_EQ(tipo, antes.at(p)) << p / Pagina();
            indiceMudou = indiceMudou || tipo == 0x04;
        }
    EXPECT_TRUE(indiceMudou);
    EXPECT_EQ(Catalogo(arquivo), catalogo);
    const QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), ficam, lido);
    CompararTabela(arquivo, QStringLiteral("Programação"), outra.Linhas, lido);

    // The leaves point at the rows that stay, in the order of their keys (N ascending: the rows'
    // own order here), and at nothing else.
    const QList<QPair<int, int>> folhas = EntradasDasFolhas(depois, Pagina(), Jet4());
    const QList<QPair<int, int>> lugares = LugaresDasLinhas(arquivo, QStringLiteral("Comprovante"));
    ASSERT_EQ(lugares.size(), ficam.size());
    EXPECT_EQ(folhas, lugares);

    // Rows appended go into the pages with room and into the index, in key order among the others
    // (3 and 6 were deleted above, 0 was never there), the file still its own size.
    QList<QVariantList> novas;
    for (const int n : {6, 0, 3})
        novas.append({n, QStringLiteral("NOVA%1").arg(n), QStringLiteral("de volta"), QVariant(), 0.5, true});
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Comprovante"), novas);
    EXPECT_EQ(Conteudo(arquivo).size(), antes.size());
    EXPECT_EQ(Catalogo(arquivo), catalogo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), ficam + novas, LerComMdbReader(arquivo));
    const TTabelaAccess lida = TAccessBanco::LerTabela(arquivo, QStringLiteral("Comprovante"));
    const QList<QPair<int, int>> lugaresDepois = LugaresDasLinhas(arquivo, QStringLiteral("Comprovante"));
    ASSERT_EQ(lugaresDepois.size(), lida.Linhas());
    QList<QPair<int, QPair<int, int>>> porChave;
    for (int i = 0; i < lida.Linhas(); ++i)
        porChave.append({lida.Inteiro(i, QStringLiteral("N")), lugaresDepois.at(i)});
    std::sort(porChave.begin(), porChave.end());
    QList<QPair<int, int>> naOrdem;
    for (const auto &[n, lugar] : porChave)
        naOrdem.append(lugar);
    EXPECT_EQ(EntradasDasFolhas(Conteudo(arquivo), Pagina(), Jet4()), naOrdem);
    ficam += novas;

    // Emptied, the table keeps its index, an empty leaf, for the playout system to fill.
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Comprovante"),
                                             [](const QVariantList &) { return true; }),
              int(ficam.size()));
    EXPECT_EQ(Catalogo(arquivo), catalogo);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("Comprovante")).Linhas(), 0);
    EXPECT_EQ(LerComMdbReader(arquivo).keys(),
              (QStringList{QStringLiteral("Comprovante"), QStringLiteral("Programação")}));
}

// A table without indexes (the playout systems' own "Comprovante") loses rows in its own pages:
// every page of the file but the table's data pages that held them and its definition stays
// byte for byte, so what else the file holds (a query, a form, another table's indexes) is kept,
// and rows the writer never read stay too. Both readers read the rest alike.
TEST_P(AccessEscritorFormatoTest, ExcluirDeTabelaSemIndiceMudaSoSuasPaginas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("comprovante.mdb"));
    TTabelaAccessDef comprovante = DefPlaylist();
    comprovante.Nome = QStringLiteral("Comprovante");
    comprovante.ChavePrimaria.clear();
    comprovante.Linhas = Linhas(300);
    TTabelaAccessDef playlist = DefPlaylist();
    playlist.Linhas = Linhas(40);
    Criar(arquivo, {comprovante, playlist});
    const QByteArray antes = Conteudo(arquivo);
    // A query or a form would refuse a rewrite; here it is only noted, and kept.
    const QByteArray catalogo = TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), arquivo});
    ASSERT_TRUE(catalogo.contains("\nP")) << catalogo.left(400).toStdString();
    QList<QVariantList> ficam;
    for (const QVariantList &l : comprovante.Linhas)
        if (l.at(0).toInt() % 3 != 0)
            ficam.append(l);
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Comprovante"),
                                             [](const QVariantList &l) { return l.at(0).toString().toInt() % 3 == 0; }),
              100);
    const QByteArray depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), antes.size());
    QList<int> mudadas;
    for (qsizetype p = 0; p < antes.size(); p += Pagina())
        if (antes.mid(p, Pagina()) != depois.mid(p, Pagina()))
            mudadas.append(int(p / Pagina()));
    // The definition (its row count) and the data pages the deleted rows were on.
    ASSERT_GE(mudadas.size(), 2);
    for (const int p : mudadas) {
        const char tipo = depois.at(qsizetype(p) * Pagina());
        EXPECT_TRUE(tipo == 0x01 || tipo == 0x02) << p;
    }
    QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), ficam, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
    // The next change reads the file as any other: the row count agrees with the rows.
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Comprovante"),
                                             [](const QVariantList &l) { return l.at(0).toInt() < 10; }),
              6);
    EXPECT_EQ(TAccessBanco::LerTabela(arquivo, QStringLiteral("Comprovante")).Linhas(), 194);
    // A table with its primary index loses its rows too.
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("PLAYLIST"),
                                             [](const QVariantList &l) { return l.at(0).toInt() % 2 == 0; }),
              20);
    lido = LerComMdbReader(arquivo);
    EXPECT_EQ(lido.value(QStringLiteral("PLAYLIST")).toObject().value(QStringLiteral("linhas")).toArray().size(), 20);
    EXPECT_EQ(lido.value(QStringLiteral("Comprovante")).toObject().value(QStringLiteral("linhas")).toArray().size(),
              194);
}

// Rows appended to a table without indexes go into its own data pages while they have room:
// only those pages and the table's definition change, both readers read every row, rows deleted
// in place before stay out, and rows that no longer fit go through the rewrite.
TEST_P(AccessEscritorFormatoTest, InserirEmTabelaSemIndiceMudaSoSuasPaginas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("comprovante.mdb"));
    TTabelaAccessDef comprovante = DefPlaylist();
    comprovante.Nome = QStringLiteral("Comprovante");
    comprovante.ChavePrimaria.clear();
    comprovante.Linhas = Linhas(10);
    TTabelaAccessDef playlist = DefPlaylist();
    playlist.Linhas = Linhas(40);
    Criar(arquivo, {comprovante, playlist});
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Comprovante"),
                                             [](const QVariantList &l) { return l.at(0).toInt() == 7; }),
              1);
    const QByteArray antes = Conteudo(arquivo);
    const QList<QVariantList> todas = Linhas(13);
    const QList<QVariantList> novas = todas.mid(10);
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Comprovante"), novas);
    const QByteArray depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), antes.size());
    QList<int> mudadas;
    for (qsizetype p = 0; p < antes.size(); p += Pagina())
        if (antes.mid(p, Pagina()) != depois.mid(p, Pagina()))
            mudadas.append(int(p / Pagina()));
    ASSERT_EQ(mudadas.size(), 2);
    for (const int p : mudadas) {
        const char tipo = depois.at(qsizetype(p) * Pagina());
        EXPECT_TRUE(tipo == 0x01 || tipo == 0x02) << p;
    }
    QList<QVariantList> esperadas;
    for (const QVariantList &l : todas)
        if (l.at(0).toInt() != 7)
            esperadas.append(l);
    QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), esperadas, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
    // More rows than its pages hold: the rewrite, read alike.
    const QList<QVariantList> muitas = Linhas(700).mid(13);
    TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("Comprovante"), muitas);
    esperadas += muitas;
    lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), esperadas, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
}

// Replacing the rows of a table without indexes lays them out again in its own data pages: the
// file keeps its size and every page but those and the table's definition, both readers read the
// new rows, an emptied table reads empty (this system's libmdb read an empty data page as a
// row of garbage), and more rows than its pages hold take the rewrite.
TEST_P(AccessEscritorFormatoTest, SubstituirEmTabelaSemIndiceMudaSoSuasPaginas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("comprovante.mdb"));
    TTabelaAccessDef comprovante = DefPlaylist();
    comprovante.Nome = QStringLiteral("Comprovante");
    comprovante.ChavePrimaria.clear();
    comprovante.Linhas = Linhas(300);
    TTabelaAccessDef playlist = DefPlaylist();
    playlist.Linhas = Linhas(40);
    Criar(arquivo, {comprovante, playlist});
    const QByteArray antes = Conteudo(arquivo);
    const QByteArray catalogo = Catalogo(arquivo);
    const QList<QVariantList> novas = Linhas(400).mid(250);
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("Comprovante"), novas);
    const QByteArray depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), antes.size());
    int mudadas = 0;
    for (qsizetype p = 0; p < antes.size(); p += Pagina())
        if (antes.mid(p, Pagina()) != depois.mid(p, Pagina())) {
            ++mudadas;
            const char tipo = depois.at(p);
            EXPECT_TRUE(tipo == 0x01 || tipo == 0x02) << p / Pagina();
        }
    EXPECT_GE(mudadas, 2);
    EXPECT_EQ(Catalogo(arquivo), catalogo);
    QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), novas, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("Comprovante"), {});
    EXPECT_EQ(Conteudo(arquivo).size(), antes.size());
    lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), {}, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
    // An emptied table keeps its pages but has no rows the reader places: the rewrite.
    const QList<QVariantList> muitas = Linhas(700);
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("Comprovante"), muitas);
    lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Comprovante"), muitas, lido);
    CompararTabela(arquivo, QStringLiteral("PLAYLIST"), playlist.Linhas, lido);
}

// EcoPlayer's day table keyed by its primary index, replaced as one change: its data pages laid
// out again and its index in its own pages, over the rows now there in key order; nothing else
// changes, and both readers read the new rows.
TEST_P(AccessEscritorFormatoTest, SubstituirEmTabelaIndexadaMudaSoSuasPaginasESeuIndice)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("Dia05.mdb"));
    TTabelaAccessDef dia = DefPlaylist();
    dia.Nome = QStringLiteral("Dia05");
    dia.Linhas = Linhas(420); // Jet 3: three leaves under a node; Jet 4: two
    TTabelaAccessDef outra = DefProgramacao();
    outra.Linhas = {{1, QStringLiteral("Manhã")}};
    Criar(arquivo, {dia, outra});
    const QByteArray antes = Conteudo(arquivo);
    const QByteArray catalogo = Catalogo(arquivo);
    QList<QVariantList> novas = Linhas(700).mid(350);
    std::reverse(novas.begin(), novas.end()); // the rows' order is not the keys'
    TAccessEscritor::SubstituirLinhas(arquivo, QStringLiteral("Dia05"), novas);
    const QByteArray depois = Conteudo(arquivo);
    ASSERT_EQ(depois.size(), antes.size());
    for (qsizetype p = 0; p < antes.size(); p += Pagina())
        if (antes.mid(p, Pagina()) != depois.mid(p, Pagina()))
            EXPECT_EQ(depois.at(p), antes.at(p)) << p / Pagina();
    EXPECT_EQ(Catalogo(arquivo), catalogo);
    const QJsonObject lido = LerComMdbReader(arquivo);
    CompararTabela(arquivo, QStringLiteral("Dia05"), novas, lido);
    CompararTabela(arquivo, QStringLiteral("Programação"), outra.Linhas, lido);
    QList<QPair<int, int>> naOrdem = LugaresDasLinhas(arquivo, QStringLiteral("Dia05"));
    ASSERT_EQ(naOrdem.size(), novas.size());
    std::reverse(naOrdem.begin(), naOrdem.end());
    EXPECT_EQ(EntradasDasFolhas(depois, Pagina(), Jet4()), naOrdem);
}

// A row the playout system deleted: Jet sets 0x8000 in its entry of the page's row table and
// counts one row less. This system's libmdb takes that flag for an overflow pointer and reads the
// row as live; the reader leaves it out, so it is neither imported nor written back.
TEST_P(AccessEscritorFormatoTest, UmaLinhaQueOPlayoutExcluiuNaoELida)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("excluida.mdb"));
    TTabelaAccessDef comprovante = DefProgramacao();
    comprovante.Linhas = {{1, QStringLiteral("Manhã")}, {2, QStringLiteral("Tarde")}, {3, QStringLiteral("Noite")}};
    Criar(arquivo, {comprovante});
    QByteArray bytes = Conteudo(arquivo);
    // The user table's first data page (the system tables' definitions are pages 2 to 5).
    const int contagem = Jet4() ? 0x0C : 0x08, linhasTabela = Jet4() ? 16 : 12;
    qsizetype dados = -1;
    int tdef = 0;
    for (qsizetype p = 0; p < bytes.size() && dados < 0; p += Pagina()) {
        const int t = int(std::uint8_t(bytes.at(p + 4))) | int(std::uint8_t(bytes.at(p + 5))) << 8;
        if (bytes.at(p) == 0x01 && t >= 6) {
            dados = p;
            tdef = t;
        }
    }
    ASSERT_GE(dados, 0);
    ASSERT_EQ(int(std::uint8_t(bytes.at(dados + contagem))), 3);
    // Row 1 ("Tarde") deleted the way Jet deletes it.
    bytes[dados + contagem + 2 + 2 * 1 + 1] = char(std::uint8_t(bytes.at(dados + contagem + 2 + 2 * 1 + 1)) | 0x80);
    bytes[qsizetype(tdef) * Pagina() + linhasTabela] = char(2);
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const TTabelaAccess lida = TAccessBanco::LerTabela(arquivo, QStringLiteral("Programação"));
    ASSERT_EQ(lida.Linhas(), 2);
    EXPECT_EQ(lida.Texto(0, Descricao), QStringLiteral("Manhã"));
    EXPECT_EQ(lida.Texto(1, Descricao), QStringLiteral("Noite"));
    // A change reads the table as it is (its count agrees), and leaves the deleted row deleted.
    EXPECT_EQ(TAccessEscritor::ExcluirLinhas(arquivo, QStringLiteral("Programação"),
                                             [](const QVariantList &l) { return l.at(0).toInt() == 3; }),
              1);
    const TTabelaAccess depois = TAccessBanco::LerTabela(arquivo, QStringLiteral("Programação"));
    ASSERT_EQ(depois.Linhas(), 1);
    EXPECT_EQ(depois.Texto(0, Descricao), QStringLiteral("Manhã"));
}

// What a rewrite could not carry (an index other than a one-column integer primary key, a
// relationship) refuses the change, naming it, and the file stays as it was.
TEST(AccessEscritor, IndicesERelacionamentosQueUmaRegravacaoPerderiaRecusamAMudanca)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("playout.mdb"));
    TAccessEscritor::CriarBanco(arquivo, {DefPlaylist()});
    const QByteArray catalogo = TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), arquivo});
    const QByteArray original = Conteudo(arquivo);
    struct Caso
    {
        QByteArray de, para, nome;
    } casos[] = {
        {"\nT", "\nX22:relacionamento Cliente14:relacionamento\nT", "relacionamento Cliente"},
        {"\nK1:N", "\nX36:\xC3\xADndice IX_Codigo da tabela PLAYLIST6:indice\nK1:N", "IX_Codigo"},
        // The playout system's own primary key on a text column.
        {"\nK1:N10:PrimaryKey", "\nK6:Codigo7:iCodigo", "iCodigo"},
    };
    for (const Caso &c : casos) {
        QByteArray saida = catalogo;
        ASSERT_TRUE(saida.contains(c.de)) << saida.toStdString();
        saida.replace(c.de, c.para);
        const QString falso = dir.filePath(QStringLiteral("saida.txt"));
        {
            QFile f(falso);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(saida);
        }
        const QString leitor = dir.filePath(QStringLiteral("leitor.sh"));
        {
            QFile f(leitor);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("#!/bin/sh\ncat '" + falso.toLocal8Bit() + "'\n");
        }
        QFile::setPermissions(leitor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ORBENTA_LEITOR_MDB", leitor.toLocal8Bit());
        try {
            TAccessEscritor::InserirLinhas(arquivo, QStringLiteral("PLAYLIST"), {LinhaPlaylist(5)});
            ADD_FAILURE() << "rewrote a file with " << c.nome.toStdString();
        } catch (const EError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.nome))) << e.message().toStdString();
        }
        qunsetenv("ORBENTA_LEITOR_MDB");
        EXPECT_EQ(Conteudo(arquivo), original);
    }
}
