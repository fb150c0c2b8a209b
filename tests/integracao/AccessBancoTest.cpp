// The Access reading layer: the reader runs as a child process, so damaged and half-written
// files come back as errors; the framed answer and the connection-string helpers.
#include "base/Exceptions.h"
#include "playout/AccessBanco.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Writes the bytes exactly as given and returns the path. The file is closed when f goes out of
// scope, so the whole content is on disk before a reader opens it. The check is an EXPECT because
// an ASSERT can't be used in a function that returns a value.
QString Gravar(const QTemporaryDir &dir, const QString &nome, const QByteArray &bytes)
{
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return caminho;
}

// The first bytes of a Jet 4 file (page 0's signature and version), so libmdb goes past its
// first check and into the broken rest.
QByteArray CabecalhoJet4()
{
    QByteArray b(0x20, '\0');
    b[1] = 1;
    // The text has exactly the 15 characters it replaces, so the header stays at 32 bytes and the
    // version keeps its place at 0x14.
    b.replace(4, 15, "Standard Jet DB");
    b[0x14] = 1; // Jet 4
    return b;
}

} // namespace

TEST(AccessBancoTest, ArquivosDanificadosDaoErroSemDerrubarOCliente)
{
    QTemporaryDir dir;
    QByteArray lixo = CabecalhoJet4();
    // The fixed seed gives the same junk in each run, so a failure can be repeated.
    QRandomGenerator gerador(42);
    // Six pages' worth of random bytes, at the 4096 bytes of a Jet 4 page, after a header that
    // looks right.
    for (int i = 0; i < 4096 * 6; ++i)
        lixo.append(char(gerador.bounded(256)));
    QByteArray meiaPagina = CabecalhoJet4();
    // 32 + 1500 bytes is less than one page, as in a file whose writing was cut short.
    meiaPagina.append(QByteArray(1500, '\0'));
    struct Caso
    {
        const char *nome;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"vazio.mdb", QByteArray()},
        {"texto.mdb", QByteArray("isto não é um banco de dados\r\n")},
        {"danificado.mdb", lixo},
        {"meio_gravado.mdb", meiaPagina},
    };
    for (const Caso &c : casos) {
        const QString caminho = Gravar(dir, QString::fromLatin1(c.nome), c.bytes);
        // The error must arrive as an EError in this process. A crash of the reader that reached
        // the caller would end the whole test program here.
        EXPECT_THROW(TAccessBanco::LerTabela(caminho, QStringLiteral("History")), EError) << c.nome;
    }
    EXPECT_THROW(TAccessBanco::LerTabela(dir.filePath(QStringLiteral("nao_existe.mdb")), QStringLiteral("History")),
                 EError);
}

TEST(AccessBancoTest, LeitorQueMorreNoMeioDaUmErro)
{
    // A reader that dies on a signal after half a table, as libmdb may on a broken page.
    QTemporaryDir dir;
    // The script answers with a column and one row, without the closing F record, and then kills
    // its own shell with a segmentation fault.
    const QString programa =
        Gravar(dir, QStringLiteral("leitor.sh"),
               QByteArrayLiteral("#!/bin/sh\nprintf 'O\\nH4:File2:10\\nR3:abc\\n'\nkill -SEGV $$\n"));
    // A newly written file isn't executable, and the script could not be started without this.
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mdb = Gravar(dir, QStringLiteral("240105.mdb"), CabecalhoJet4());
    // The variable makes LerTabela run the script in place of the real reader. The script never
    // opens the .mdb, so only its answer and the way it ends matter.
    qputenv("ORBENTA_LEITOR_MDB", programa.toLocal8Bit());
    try {
        TAccessBanco::LerTabela(mdb, QStringLiteral("History"));
        ADD_FAILURE() << "no error";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("danificado"))) << e.message().toStdString();
    }
    // The environment belongs to the whole process: left set, it would make later tests run the
    // script, which is deleted with its folder.
    qunsetenv("ORBENTA_LEITOR_MDB");
}

TEST(AccessBancoTest, LeitorQueTerminaComOutroCodigoDaUmErroMesmoComARespostaInteira)
{
    // A whole answer, then an exit code of its own (a sanitizer's report ends a process with 1).
    QTemporaryDir dir;
    // The answer is complete, closing record included (F1:0, no rows), and would decode without
    // error. Only the exit code tells that something went wrong, so it has to be checked too.
    const QString programa = Gravar(dir, QStringLiteral("leitor.sh"),
                                    QByteArrayLiteral("#!/bin/sh\nprintf 'O\\nH4:File\\nF1:0\\n'\nexit 1\n"));
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString mdb = Gravar(dir, QStringLiteral("240105.mdb"), CabecalhoJet4());
    qputenv("ORBENTA_LEITOR_MDB", programa.toLocal8Bit());
    try {
        TAccessBanco::LerTabela(mdb, QStringLiteral("History"));
        ADD_FAILURE() << "no error";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("terminou com o código 1"))) << e.message().toStdString();
    }
    qunsetenv("ORBENTA_LEITOR_MDB");
}

TEST(AccessBancoTest, RespostaEmQuadrosComNulosEFimObrigatorio)
{
    // A row of a text with a line break and a ";", a null and a date-time (5/1/2024 14:30).
    const QByteArray saida = QByteArrayLiteral("O\nH4:File2:104:Note2:106:Played1:8\n"
                                               "R5:A;B\nC~19:45296.6041666666666\nF1:1\n");
    // Each value is preceded by its length, so separators inside it do no harm: "5:" covers A, ;,
    // B, the line break and C. A "~" stands for null. In the date-time, 45296 is the day counted
    // from 30/12/1899, and .60416 of 24 hours is 14.5 hours, or 14:30.
    const TTabelaAccess t = TAccessBanco::DecodificarSaida(saida);
    ASSERT_EQ(t.Linhas(), 1);
    // The column is "File" and is asked for as "file": names are found whatever their case.
    EXPECT_EQ(t.Texto(0, QStringLiteral("file")), QStringLiteral("A;B\nC"));
    EXPECT_FALSE(t.Nulo(0, QStringLiteral("File")));
    EXPECT_TRUE(t.Nulo(0, QStringLiteral("Note")));
    // The first 16 characters stop at the minutes, so the rounding of the fraction can't disturb
    // the comparison.
    EXPECT_EQ(t.DataHora(0, QStringLiteral("Played")).toIsoString().left(16), QStringLiteral("2024-01-05T14:30"));
    // A column that doesn't exist is an error, not an empty text or a null.
    EXPECT_THROW(t.Texto(0, QStringLiteral("Falta")), EError);

    // Cut short anywhere (a half-written answer of a reader that died) is an error, never rows.
    for (qsizetype n = 0; n < saida.size() - 1; ++n)
        EXPECT_THROW(TAccessBanco::DecodificarSaida(saida.left(n)), EError) << n;
    // A length past the end, and the reader's own error record.
    EXPECT_THROW(TAccessBanco::DecodificarSaida(QByteArrayLiteral("O\nH99:File\nF1:0\n")), EError);
    // Lengths count UTF-8 bytes, not characters: the message has 21 characters, but its "ã" takes
    // two bytes, hence 22.
    try {
        TAccessBanco::DecodificarSaida(QByteArrayLiteral("O\nE22:Tabela não encontrada\n"));
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Tabela não")));
    }
}

TEST(AccessBancoTest, ConexoesADO)
{
    // The file is found whatever the case of "data source", with blanks around the "=" and with or
    // without quotes. A bare path is taken as the file itself, and a connection to a database
    // server has none, which gives "".
    const struct
    {
        const char *conexao;
        const char *arquivo;
    } casos[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=C:\\AV\\AVAir.mdb", "C:\\AV\\AVAir.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0; Jet OLEDB:Engine Type=4; Data Source=/tmp/x.mdb", "/tmp/x.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Engine Type=4;Mode=Share Deny Read|Share Deny Write;"
         "Persist Security Info=False;Login Prompt=False;data source = \"D:\\Logs\\240105.mdb\" ;",
         "D:\\Logs\\240105.mdb"},
        {"/srv/av/AVAir.mdb", "/srv/av/AVAir.mdb"},
        {"Provider=SQLOLEDB;Server=av;Database=AVAir", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TAccessBanco::ArquivoDaConexao(QString::fromLatin1(c.conexao)), QString::fromLatin1(c.arquivo))
            << c.conexao;

    const QString secreta = QStringLiteral("Provider=SQLOLEDB;Server=av;User ID=av;Password=s3gr3d0;Database=AVAir");
    EXPECT_TRUE(TAccessBanco::ConexaoComSenha(secreta));
    // Only the value of the password is masked; the user, the server and the order of the parts
    // stay readable.
    EXPECT_EQ(TAccessBanco::MascararConexao(secreta),
              QStringLiteral("Provider=SQLOLEDB;Server=av;User ID=av;Password=****;Database=AVAir"));
    const QString jet = QStringLiteral("Data Source=a.mdb; Jet OLEDB:Database Password = x;pwd=y");
    // The letters x and y occur nowhere else in the string, so finding either would mean that one
    // of the two spellings of the password key had been missed.
    EXPECT_FALSE(TAccessBanco::MascararConexao(jet).contains(QLatin1Char('x')));
    EXPECT_FALSE(TAccessBanco::MascararConexao(jet).contains(QLatin1Char('y')));
    // A password key with nothing after it counts as having no password.
    EXPECT_FALSE(TAccessBanco::ConexaoComSenha(QStringLiteral("Data Source=a.mdb;Password=")));

    // The editor's composition: the file and password replaced, every other part kept.
    const struct
    {
        const char *antes;
        const char *arquivo;
        const char *senha;
        const char *depois;
    } novas[] = {
        {"", "C:\\AV\\AVAir.mdb", "", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\AV\\AVAir.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=velha;Mode=Read;Data Source=a.mdb", "b.mdb",
         "nova", "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read;Jet OLEDB:Database Password=nova;Data Source=b.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Pwd=x;Data Source=a.mdb", "a.mdb", "",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "/srv/av;1.mdb", "p;w",
         "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=\"p;w\";Data Source=\"/srv/av;1.mdb\""},
    };
    for (const auto &c : novas) {
        const QString conexao = TAccessBanco::ComporConexao(
            QString::fromLatin1(c.antes), QString::fromLatin1(c.arquivo), QString::fromLatin1(c.senha));
        EXPECT_EQ(conexao, QString::fromLatin1(c.depois)) << c.antes;
        // Reading the parts back must give exactly what was put in, without the quotes added for
        // "p;w".
        EXPECT_EQ(TAccessBanco::SenhaDaConexao(conexao), QString::fromLatin1(c.senha)) << c.antes;
        EXPECT_EQ(TAccessBanco::ArquivoDaConexao(conexao), QString::fromLatin1(c.arquivo)) << c.antes;
        // Aimed at the last row: a mask that stopped at the ";" inside the quotes would leave the
        // w" of the password showing.
        EXPECT_FALSE(TAccessBanco::MascararConexao(conexao).contains(QStringLiteral("w\""))) << c.antes;
    }
}
