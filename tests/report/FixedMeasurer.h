#pragma once

// A fixed-pitch text measurer: every character 2 mm wide, every line 4 mm tall, so the page
// models of the engine tests do not depend on the fonts of the machine.

#include "report/TextMeasurer.h"

#include <QTextDocument>

#include <cmath>

class TFixedMeasurer : public ITextMeasurer
{
public:
    static constexpr double CharWidth = 2.0;
    static constexpr double LineHeight = 4.0;

    double textHeight(const QString &text, const TReportFont &, double widthMm, bool wordWrap) override
    {
        if (text.isEmpty())
            return 0.0;
        const int perLine = qMax(1, int(widthMm / CharWidth));
        int lines = 0;
        for (const QString &paragraph : text.split(u'\n'))
            lines += wordWrap ? qMax(1, int(std::ceil(double(paragraph.size()) / perLine))) : 1;
        return lines * LineHeight;
    }

    double htmlHeight(const QString &html, double widthMm) override
    {
        QTextDocument doc;
        doc.setHtml(html);
        return textHeight(doc.toPlainText(), {}, widthMm, true);
    }
};
