#pragma once

// The report layouts users design are kept as blob settings (DADOS of PARAMETROS). The server
// takes only what a report can read back: at most 4 MiB of well-formed XML, no DTD or entity,
// under the layout's root element; an empty blob clears the layout. Anything else is refused, so
// a broken or hostile blob never reaches the other workstations.
//
//   ReportLayoutSettings::check(QStringLiteral("LayoutRecibo"), row[4]);   // refuses bad XML

class QString;
class TVariant;

namespace ReportLayoutSettings {

bool isLayoutSetting(const QString &name);
// Raises the validation fault the client shows when `dados` is no report layout.
void check(const QString &name, const TVariant &dados);

} // namespace ReportLayoutSettings
