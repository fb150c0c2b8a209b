// The fake authority on its own, for trying the NFCom screens in a real window: makes the test
// CA and certificates in DIR (ca.pem, empresa.pfx with the password in senha.txt), listens on
// 127.0.0.1 and prints the address to give "NFCOM_URL_WEBSERVICE"; it authorises until the
// file DIR/recusar exists, and stops on SIGTERM or SIGINT.
//
//   nfcom_fake_sefaz /tmp/sefaz

#include "FakeSefaz.h"
#include "NFComTestUtil.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t parar = 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: nfcom_fake_sefaz PASTA\n");
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    NFComTeste::TCertificados certificados;
    if (!certificados.ok)
        return 1;
    for (const char *nome : {"ca.pem", "empresa.pfx"})
        QFile::copy(certificados.pasta.filePath(QString::fromLatin1(nome)), pasta + u'/' + QString::fromLatin1(nome));
    QFile senha(pasta + QStringLiteral("/senha.txt"));
    if (senha.open(QIODevice::WriteOnly))
        senha.write(certificados.senha + '\n');
    senha.close();
    TFakeSefaz sefaz(certificados.servidorPem, certificados.servidorKey, certificados.caPem);
    std::printf("%s\n", qPrintable(sefaz.Url(QStringLiteral("X")).section(QStringLiteral("/X/"), 0, 0)));
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { parar = 1; });
    std::signal(SIGINT, [](int) { parar = 1; });
    while (!parar) {
        sefaz.modo = QFile::exists(pasta + QStringLiteral("/recusar")) ? TFakeSefaz::TModo::Recusar
                                                                       : TFakeSefaz::TModo::Autorizar;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
