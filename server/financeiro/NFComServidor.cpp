// The NFCom cancellation on the server: where the authority's answer to a cancellation event is
// kept (NF.NFCOM_CANCELAMENTO_*), and the check that an authorised NFCom is cancelled only with
// an answer that registers the cancellation of that very key.

#include "FinanceiroArea.h"

#include "server/Migrations.h"

#include <QXmlStreamReader>

std::vector<TMigration> nfcomMigrations()
{
    return {TMigration{180,
                       QStringLiteral("invoices: the NFCom cancellation event's protocol, time and document"),
                       {
                           QStringLiteral("ALTER TABLE NF ADD COLUMN NFCOM_CANCELAMENTO_PROTOCOLO VARCHAR(20)"),
                           QStringLiteral("ALTER TABLE NF ADD COLUMN NFCOM_CANCELAMENTO_DATA TIMESTAMP"),
                           QStringLiteral("ALTER TABLE NF ADD COLUMN NFCOM_CANCELAMENTO_XML {TEXT}"),
                       }}};
}

bool nfcomCancelamentoRegistrado(const QString &xml, const QString &chave, const QString &protocolo)
{
    // The <retEventoNFCom> of the cancellation (110111): registered (135, or 155 out of time),
    // for this key and with this protocol.
    QXmlStreamReader x(xml);
    bool dentro = false;
    QString cStat, chNFCom, tpEvento, nProt;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("retEventoNFCom")) {
            dentro = true;
            cStat.clear(), chNFCom.clear(), tpEvento.clear(), nProt.clear();
        } else if (x.isEndElement() && x.name() == QLatin1String("retEventoNFCom")) {
            dentro = false;
            if ((cStat == QLatin1String("135") || cStat == QLatin1String("155")) && tpEvento == QLatin1String("110111")
                && !chave.isEmpty() && chNFCom == chave && !protocolo.isEmpty() && nProt == protocolo)
                return true;
        } else if (dentro && x.isStartElement()) {
            const QStringView nome = x.name();
            if (nome == QLatin1String("cStat"))
                cStat = x.readElementText().trimmed();
            else if (nome == QLatin1String("chNFCom"))
                chNFCom = x.readElementText().trimmed();
            else if (nome == QLatin1String("tpEvento"))
                tpEvento = x.readElementText().trimmed();
            else if (nome == QLatin1String("nProt"))
                nProt = x.readElementText().trimmed();
        }
    }
    return false;
}
