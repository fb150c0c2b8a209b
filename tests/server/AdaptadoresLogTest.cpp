// The broadcast logs of Enco DAD and Floripa SpotWare imported into the server in-process, as
// the import thread runs them: a folder of logs is read once, its records stored, the read logs
// moved away, a bad log set aside in "erros" without stopping the others, and the log still
// being written left where it is.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "integracao/encodad/EncoDADExportacao.h"
#include "integracao/floripa/FloripaSpotWareExportacao.h"

#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcServer.h"
#include "server/Database.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace adaptoreslog {

// A log that has rested (written an hour ago), or one just written.
void alEscrever(const QString &caminho, const QByteArray &bytes, bool recente = false)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    if (!recente)
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

QByteArray alSpotWare(const QByteArray &dataHora, const QByteArray &codigo)
{
    return QByteArray(40, ' ') + dataHora.leftJustified(20, ' ') + QByteArray(48, ' ') + codigo.leftJustified(11, ' ')
           + "\r\n";
}

template <class T> void alConectar(T &imp, TRpcMessage &m, TRpcChannel &c)
{
    imp.ROMessage = std::make_shared<TRpcMessage>(m.copy());
    imp.ROChannel = &c;
    imp.Esperar = [](int) {};
}

} // namespace adaptoreslog

using namespace adaptoreslog;

class AdaptadoresLogTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        makeUser(QStringLiteral("rui"), QStringLiteral("r0i"), companyId, {1, 2});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        testLogin(*channel, message, QStringLiteral("rui"), QStringLiteral("r0i"), 2, clientVersion);
        server->admin().trocarEmpresa(message.clientId(), companyId);
    }
    void TearDown() override
    {
        channel.reset();
        ServerTest::TearDown();
    }
    int registros(const QString &arquivo = {})
    {
        return TSqlQuery::scalar(server->database(),
                                 QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE EMPRESA_ID = ?")
                                     + (arquivo.isEmpty() ? QString() : QStringLiteral(" AND ARQUIVO = ?")),
                                 arquivo.isEmpty() ? QVariantList{companyId} : QVariantList{companyId, arquivo})
            .toInt();
    }

    std::unique_ptr<TRpcLocalChannel> channel;
    TRpcMessage message;
};

TEST_F(AdaptadoresLogTest, EncoDADPlayLogsAreImportedOnceAndTheBadOneSetAside)
{
    QTemporaryDir dir;
    const QString origem = dir.filePath(QStringLiteral("logs")), outra = dir.filePath(QStringLiteral("logs2")),
                  destino = dir.filePath(QStringLiteral("importados"));
    QDir().mkpath(origem);
    QDir().mkpath(outra);
    // Three lines, the last the closing line: two records.
    alEscrever(origem + QStringLiteral("/031525.PLY"), "00123|08:09:59\r\n\"00124\"|\"08:10:30\"\r\nFIM\r\n");
    alEscrever(outra + QStringLiteral("/031425.PLY"), "00123|23:59:00\r\n");
    // A time that is not one: this log goes to "erros", the others are still imported.
    alEscrever(origem + QStringLiteral("/031325.PLY"), "00001|07:00:00\r\n00002|7h\r\n00003|07:02:00\r\n");
    alEscrever(origem + QStringLiteral("/notas.PLY"), "00001|07:00:00\r\n");
    const QString hoje = QDate::currentDate().toString(QStringLiteral("MMddyy")) + QStringLiteral(".PLY");
    alEscrever(origem + u'/' + hoje, "00009|00:01:00\r\n");
    // A later day's log (the playout clock ahead) waits too, whatever the letter case.
    const QString amanha = QDate::currentDate().addDays(1).toString(QStringLiteral("MMddyy")) + QStringLiteral(".ply");
    alEscrever(origem + u'/' + amanha, "00011|00:01:00\r\n");
    // Yesterday's log changed a moment ago: the system may still be writing it.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("MMddyy")) + QStringLiteral(".PLY");
    alEscrever(outra + u'/' + ontem, "00010|23:59:59\r\n", true);

    TEncoDADImportacao imp({origem, QStringLiteral(" "), outra}, destino);
    alConectar(imp, message, *channel);
    imp.Executar();

    EXPECT_EQ(registros(), 3);
    EXPECT_EQ(registros(QStringLiteral("00124")), 1);
    EXPECT_EQ(
        TSqlQuery::scalar(server->database(),
                          QStringLiteral("SELECT COUNT(*) FROM IRRADIACAO WHERE DATAHORA = ? AND ARQUIVO = '00123'"),
                          {QDateTime(QDate(2025, 3, 15), QTime(8, 9, 59))})
            .toInt(),
        1);
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/031525.PLY")));
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/031425.PLY")));
    EXPECT_TRUE(QFile::exists(origem + QStringLiteral("/erros/031325.PLY")));
    EXPECT_TRUE(QFile::exists(origem + QStringLiteral("/erros/notas.PLY")));
    EXPECT_TRUE(QFile::exists(origem + u'/' + hoje));
    EXPECT_TRUE(QFile::exists(outra + u'/' + ontem));
    EXPECT_TRUE(QFile::exists(origem + u'/' + amanha));
    EXPECT_EQ(imp.ArquivosComErro().size(), 2);
    EXPECT_TRUE(imp.Rastro.join(u'\n').contains(QStringLiteral("031325.PLY, linha 2")));

    // The same log again (copied back by hand): nothing is stored twice, and the moved copy
    // takes a free name in the destination.
    QFile lido(destino + QStringLiteral("/031525.PLY"));
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    alEscrever(origem + QStringLiteral("/031525.PLY"), lido.readAll());
    TEncoDADImportacao denovo({origem}, destino);
    alConectar(denovo, message, *channel);
    denovo.Executar();
    EXPECT_EQ(registros(), 3);
    EXPECT_TRUE(QFile::exists(destino + QStringLiteral("/031525-2.PLY")));

    // Without a destination folder the read logs go to "processados" beside them, so they are
    // not read again at every run.
    alEscrever(outra + QStringLiteral("/031225.PLY"), "00077|12:00:00\r\n");
    TEncoDADImportacao semDestino({outra}, QString());
    alConectar(semDestino, message, *channel);
    semDestino.Executar();
    EXPECT_EQ(registros(QStringLiteral("00077")), 1);
    EXPECT_TRUE(QFile::exists(outra + QStringLiteral("/processados/031225.PLY")));
}

TEST_F(AdaptadoresLogTest, FloripaExhibitionLogsGoToTheirHistoryAndTheBadOneToErros)
{
    QTemporaryDir dir;
    alEscrever(dir.filePath(QStringLiteral("a.txt")), alSpotWare("15/03/2025 08:10:00", "SPOT01") + "linha curta\r\n"
                                                          + alSpotWare("15/03/2025 08:30:00", "SPOT02"));
    alEscrever(dir.filePath(QStringLiteral("antigo.txt")), alSpotWare("01/01/2020 10:00:00", "SPOT01"));
    alEscrever(dir.filePath(QStringLiteral("ruim.txt")), "isto não é um registro de exibição\r\n");
    alEscrever(dir.filePath(QStringLiteral("agora.txt")), alSpotWare("15/03/2025 09:00:00", "SPOT03"), true);

    TFloripaSpotWareImportaIrradiacao imp({dir.path()});
    alConectar(imp, message, *channel);
    imp.Executar();

    EXPECT_EQ(registros(), 3);
    EXPECT_EQ(registros(QStringLiteral("SPOT01")), 2);
    const QString historico = dir.filePath(QStringLiteral("Histórico"));
    EXPECT_EQ(QDir(historico).entryList(QDir::Files),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("antigo.txt")}));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("erros/ruim.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("agora.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_TRUE(imp.Rastro.join(u'\n').contains(QStringLiteral("a.txt, linha 2: linha curta")));
}
