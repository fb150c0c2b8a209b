#pragma once

// The page model a report engine produces: every page with its objects placed in millimetres
// and their texts and pictures resolved. Renderers (PDF, printer, image, HTML, text, preview)
// only draw it, and tests compare its dump line by line.
//
//   TPreparedReport r = engine.prepare();
//   qDebug().noquote() << r.dump();   // "page 1 210x297\n  memo MemoEmpresa 10,10 100x8 'ACME'"

#include "ReportLayout.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// The blank between a memo's frame and its text, on every side.
constexpr double MemoPaddingMm = 0.5;

struct TPreparedItem
{
    TObjectKind kind = okMemo;
    QString name;
    QRectF rect; // mm on the page; a line runs from topLeft to bottomRight
    QString text; // memo: the evaluated text; rich text: the plain text, for find
    QString html; // rich text: the document as HTML
    QImage image; // picture
    TReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool keepAspect = true;
    int frame = fsNone;
    double frameWidth = 0.2;
    QColor fillColor;
};

struct TPreparedPage
{
    double width = 210.0; // mm, as printed
    double height = 297.0;
    QList<TPreparedItem> items;
};

struct TPreparedReport
{
    QString name;
    QList<TPreparedPage> pages;

    // One line per page and item, positions rounded to 0.1 mm: the form golden tests compare.
    QString dump() const;
    // The memo and rich texts of a page, for find and the text export.
    QStringList texts(int page) const;
};
