/*
 * Decides whether a settings blob may be stored as a report layout. The check lets other settings
 * and empty values through, then tests the size before parsing, and reads the XML to its end while
 * tracking depth to find the root element. Each refusal goes through refuseLayout, which has to
 * throw, because the check has no return after it.
 */
#include "ReportLayoutSettings.h"

#include "ServerFaults.h"

#include "data/Variant.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace ReportLayoutSettings {

namespace {

// The layout settings the report modules register, and the limits of the client's reader.
const QStringList LayoutSettingNames = {
    QStringLiteral("LayoutContrato"),   QStringLiteral("LayoutCheque"), QStringLiteral("LayoutChequeCopia"),
    QStringLiteral("LayoutNotaFiscal"), QStringLiteral("LayoutRecibo"), QStringLiteral("LayoutCartaCobranca"),
};
constexpr qsizetype LayoutMaxBytes = 4 * 1024 * 1024;
const char *const LayoutRootName = "orbentaReport";

void refuseLayout(const QString &name, const QString &reason)
{
    ServerFaults::refuse(QStringLiteral("O layout do relatório \"%1\" não é válido: %2").arg(name, reason));
}

} // namespace

bool isLayoutSetting(const QString &name)
{
    return LayoutSettingNames.contains(name, Qt::CaseInsensitive);
}

void check(const QString &name, const TVariant &dados)
{
    if (!isLayoutSetting(name) || dados.isNullOrUnassigned())
        return;
    // Text is measured and parsed as UTF-8, so the limit counts bytes, not characters. Exactly
    // 4194304 bytes still pass.
    const QByteArray xml = dados.kind() == TVariant::Kind::Bytes ? dados.toBytes() : dados.toString().toUtf8();
    if (xml.isEmpty())
        return;
    if (xml.size() > LayoutMaxBytes)
        refuseLayout(name, QStringLiteral("maior que 4 MiB"));
    QXmlStreamReader reader(xml);
    int depth = 0;
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Predefined entities such as &amp; arrive as plain characters and are not caught here.
        if (reader.isDTD() || reader.isEntityReference())
            refuseLayout(name, QStringLiteral("DTD e entidades não são permitidos"));
        if (reader.isStartElement()) {
            // Depth 0 means no element is open, so only a top-level element is compared with the
            // root name.
            if (depth == 0) {
                if (root || reader.name() != QLatin1String(LayoutRootName))
                    refuseLayout(name,
                                 QStringLiteral("elemento raiz <%1> esperado").arg(QLatin1String(LayoutRootName)));
                root = true;
            }
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // A syntax error also ends the loop, so this test comes before the missing-root one and
    // reports the real cause.
    if (reader.hasError())
        refuseLayout(
            name, QStringLiteral("XML malformado na linha %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
    if (!root)
        refuseLayout(name, QStringLiteral("elemento raiz <%1> esperado").arg(QLatin1String(LayoutRootName)));
}

} // namespace ReportLayoutSettings
