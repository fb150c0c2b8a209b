#pragma once

// The declarative layout of a report: pages, their bands and the objects inside the bands
// (memos, pictures, rich texts, lines). A layout is plain data: no scripts, only the bracketed
// expressions of memo texts and a band's optional before-print expression. Every length is in
// millimetres from the band's top-left corner; font sizes are in points.
//
//   TReportLayout layout;
//   TReportPage &page = layout.pages.emplace_back();
//   TReportBand &band = page.bands.emplace_back(TReportBand::make(btMasterData, "Dados", 6));
//   band.dataSet = "Clientes";
//   band.objects.append(TReportObject::memo("MemoNome", {0, 0, 80, 6}, "[Clientes.\"NOME\"]"));

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

enum TBandType {
    btReportTitle,
    btReportSummary,
    btPageHeader,
    btPageFooter,
    btColumnHeader,
    btHeader, // data header: printed before the first record of its data band
    btFooter, // data footer: printed after the last record of its data band
    btMasterData,
    btDetailData,
    btGroupHeader,
    btGroupFooter,
};

enum TObjectKind { okMemo, okPicture, okRichText, okLine };

enum TReportOrientation { roPortrait, roLandscape };

// Sides of a memo's frame, combinable.
enum TFrameSide { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool condensed = false; // dot-matrix printers: the condensed pitch (17 characters an inch)
    QColor color = Qt::black;

    bool operator==(const TReportFont &) const = default;
};

struct TReportObject
{
    TObjectKind kind = okMemo;
    QString name;
    QRectF rect; // mm, relative to the band; a line runs from topLeft to bottomRight
    QString text; // memo: text with [expressions]; rich text: RTF; picture: unused
    QString field; // picture / rich text bound to "DataSet.FIELD"
    QByteArray data; // picture: the image compiled into the layout
    TReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool stretch = false; // grows downwards with its text
    bool hideZeros = false; // a zero number or empty date shows nothing
    bool visible = true;
    bool keepAspect = true; // picture
    QString format; // display format of the values, see TReportFormat
    int frame = fsNone;
    double frameWidth = 0.2; // mm; also the width of a line
    QColor fillColor; // invalid: transparent

    static TReportObject memo(const QString &name, const QRectF &rect, const QString &text);
    static TReportObject picture(const QString &name, const QRectF &rect, const QString &field);
    static TReportObject richText(const QString &name, const QRectF &rect, const QString &field);
    static TReportObject line(const QString &name, const QPointF &from, const QPointF &to);

    bool operator==(const TReportObject &) const = default;
};

struct TReportBand
{
    TBandType type = btMasterData;
    QString name;
    double height = 5.0; // mm
    bool stretch = false; // grows to hold its stretched objects
    bool visible = true;
    bool startNewPage = false;
    QString beforePrint; // expression evaluated before the band prints (StartNewColumn ...)

    QString dataSet; // master and detail data bands
    QString master; // detail data band: the name of its master data band
    QStringList masterFields; // detail: key fields of the master record ...
    QStringList detailFields; // ... matched against these fields of the detail data set
    QString dataBand; // data header/footer and group header: the data band it belongs to
    QString condition; // group header: the expression whose change starts a group
    QString group; // group footer: the name of its group header
    bool reprintOnNewPage = false; // data header and group header
    bool printOnFirstPage = true; // page header
    bool printOnLastPage = true; // page footer

    QList<TReportObject> objects;

    static TReportBand make(TBandType type, const QString &name, double height);
    bool operator==(const TReportBand &) const = default;
};

struct TReportPage
{
    QString name = QStringLiteral("Page1");
    double width = 210.0; // mm, A4 portrait
    double height = 297.0;
    TReportOrientation orientation = roPortrait;
    double leftMargin = 10.0;
    double topMargin = 10.0;
    double rightMargin = 10.0;
    double bottomMargin = 10.0;
    int columns = 1;
    double columnGap = 0.0;
    bool printIfEmpty = true;
    QList<TReportBand> bands;

    // The paper as the printer sees it: width and height swapped in landscape.
    double paperWidth() const { return orientation == roLandscape ? height : width; }
    double paperHeight() const { return orientation == roLandscape ? width : height; }
    double columnWidth() const;
    void setA4()
    {
        width = 210.0;
        height = 297.0;
    }
    // The paper, orientation and margins as Qt's page set-up speaks of them, and back.
    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);

    TReportBand *band(const QString &bandName);
    const TReportBand *band(const QString &bandName) const;
    bool operator==(const TReportPage &) const = default;
};

struct TReportLayout
{
    QString name;
    QList<TReportPage> pages;

    // Finds an object by name on every page and band (names are unique in a valid layout).
    TReportObject *object(const QString &objectName);
    const TReportObject *object(const QString &objectName) const
    {
        return const_cast<TReportLayout *>(this)->object(objectName);
    }
    TReportBand *band(const QString &bandName);
    bool operator==(const TReportLayout &) const = default;
};

QString bandTypeName(TBandType type);
bool bandTypeFromName(const QString &name, TBandType &type);
