#pragma once

// How tall a text is once wrapped into a width: the engine asks this to stretch memos and rich
// texts. TFontTextMeasurer uses the real fonts at printer resolution; tests pass a fixed-pitch
// measurer so the golden page models do not depend on the fonts installed.

#include "ReportLayout.h"

#include <QFont>
#include <QString>

// Report layouts are in millimetres; devices count pixels per inch.
inline constexpr double MmPerInch = 25.4;

class ITextMeasurer
{
public:
    virtual ~ITextMeasurer() = default;
    // Height in mm of the text in the font, wrapped (when wordWrap) to widthMm.
    virtual double textHeight(const QString &text, const TReportFont &font, double widthMm, bool wordWrap) = 0;
    // Height in mm of an HTML document laid out to widthMm.
    virtual double htmlHeight(const QString &html, double widthMm) = 0;
};

class TFontTextMeasurer : public ITextMeasurer
{
public:
    // The resolution at which texts are laid out, as the PDF writer draws them.
    static constexpr int Dpi = 1200;

    double textHeight(const QString &text, const TReportFont &font, double widthMm, bool wordWrap) override;
    double htmlHeight(const QString &html, double widthMm) override;
};

// The QFont of a report font at a device resolution (sizes stay in points).
QFont reportQFont(const TReportFont &font);
