// NFCom: 1 000 invoices' documents built, signed (RSA-SHA1 with a 2048-bit key of a PKCS#12 made
// by the openssl command) and validated against the official schemas, against parsing and
// serialising the same 1 000 finished documents with libxml2.
// The last line is the figure the project tracks:
//   nfcom_1000_vs_xml_roundtrip_ratio <x>

#include "common/BestOf.h"

#include "NFComTestUtil.h"

#include "nfcom/NFComAssinatura.h"
#include "nfcom/NFComDocumento.h"

#include <QCoreApplication>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Documentos = 1000;
constexpr int Runs = 3;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    NFComTeste::TCertificados certificados;
    if (!certificados.ok) {
        std::fprintf(stderr, "openssl failed\n");
        return 1;
    }
    std::vector<QByteArray> prontos(Documentos);
    int invalidos = 0;
    const double emitir = bestOf(Runs, [&] {
        for (int i = 0; i < Documentos; ++i) {
            TNFComDocumento d = NFComTeste::Documento();
            d.nNF = i + 1;
            d.cNF = TNFComChave::GerarCodigoNumerico(d.nNF);
            d.qrCodNFCom = NFComTeste::QrCode(d);
            prontos[std::size_t(i)] =
                TNFComAssinador::Assinar(TNFComEscritor::Xml(d), certificados.pfx, certificados.senha);
            if (!TNFComSchema::Validar(prontos[std::size_t(i)]).isEmpty())
                ++invalidos;
        }
    });
    qint64 bytes = 0;
    const double ida = bestOf(Runs, [&] {
        bytes = 0;
        for (const QByteArray &x : prontos) {
            xmlDoc *doc = xmlReadMemory(x.constData(), int(x.size()), "nfcom.xml", "UTF-8", XML_PARSE_NONET);
            xmlChar *buf = nullptr;
            int tamanho = 0;
            xmlDocDumpMemoryEnc(doc, &buf, &tamanho, "UTF-8");
            bytes += tamanho;
            xmlFree(buf);
            xmlFreeDoc(doc);
        }
    });
    if (invalidos) {
        std::fprintf(stderr, "%d documents failed the schema\n", invalidos);
        return 1;
    }
    std::printf("%d documents built, signed and validated: %.4f s; parsed and serialised (%lld bytes): %.4f s\n",
                Documentos, emitir, static_cast<long long>(bytes), ida);
    std::printf("nfcom_1000_vs_xml_roundtrip_ratio %.2f\n", emitir / ida);
    return 0;
}
