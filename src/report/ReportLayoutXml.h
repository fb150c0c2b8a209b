#pragma once

// Reads and writes report layouts in the system's own XML, the form in which a user's layout is
// kept as a blob setting. Reading is strict: the size is limited, DTDs are refused (no entity
// can expand), unknown elements and out-of-range values are errors, and the whole layout is
// validated (unique names, band links, expressions) before it is returned, so a stored layout
// that does not load leaves the compiled one in place.
//
//   TReportLayout layout = TReportLayoutXml::read(blob);   // EReportError when unusable
//   QByteArray blob = TReportLayoutXml::write(layout);

#include "ReportLayout.h"

#include <QByteArray>

class TReportLayoutXml
{
public:
    static constexpr qsizetype MaxBytes = 4 * 1024 * 1024;

    static TReportLayout read(const QByteArray &xml);
    static QByteArray write(const TReportLayout &layout);
    // Raises EReportError naming the band or object at fault.
    static void validate(const TReportLayout &layout);
};
