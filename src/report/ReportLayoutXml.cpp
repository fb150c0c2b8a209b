/*
 * Turns a report layout into XML and back, and checks that its parts fit together. Reading refuses
 * oversized input, walks the document with a streaming parser from page to band to object, then
 * validates the finished tree, so a caller gets either a complete, consistent layout or an
 * EReportError. References between bands stay plain names while parsing and are looked up only in
 * validation. Writing is the mirror image: it leaves out many attributes that hold their default,
 * so the defaults on the two sides have to agree.
 */
#include "ReportLayoutXml.h"

#include "ReportExpression.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Upper bound for the lengths and coordinates read from a file; coordinates that may be negative
// use it with both signs.
constexpr double MaxMillimetres = 5000.0;

const char *const RootName = "orbentaReport";

struct TAlignName
{
    Qt::Alignment flag;
    const char *name;
};
// Both tables serve the reader and the writer, which keeps the names identical in both directions.
// The writer passes the table lengths as the literals 4 and 3, so a new entry here needs those
// calls changed too.
const TAlignName HAligns[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "center"}, {Qt::AlignRight, "right"}, {Qt::AlignJustify, "justify"}};
const TAlignName VAligns[] = {{Qt::AlignTop, "top"}, {Qt::AlignVCenter, "center"}, {Qt::AlignBottom, "bottom"}};

// A recursive descent over one stream, good for a single read(). Each element reader is entered
// with the stream on its start element and leaves it on the matching end element; nextChild()
// depends on that to tell a sibling from the end of the parent.
class TReader
{
public:
    explicit TReader(const QByteArray &xml) : m_xml(xml) {}

    TReportLayout read()
    {
        TReportLayout layout;
        if (!nextElement() || m_xml.name() != QLatin1String(RootName))
            fail(QStringLiteral("elemento raiz <%1> esperado").arg(QLatin1String(RootName)));
        // A missing version counts as 1, but an empty one is refused, because attr() falls back
        // only when the attribute is absent.
        if (attr(u"version", QStringLiteral("1")) != QLatin1String("1"))
            fail(QStringLiteral("versão de layout não suportada"));
        layout.name = attr(u"name");
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("page"))
                unknown();
            layout.pages.append(readPage());
        }
        // Nothing may follow the root element but comments and blanks.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() || m_xml.isDTD())
                fail(QStringLiteral("conteúdo após o elemento raiz"));
        }
        // Catches what the loop above does not test itself: a parse error merely ends that loop,
        // so without this call a malformed tail would be accepted.
        check();
        return layout;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // The text starts with "Layout", as it does in invalid(); validate() looks for that word
        // to recognise a message that is already complete.
        throw EReportError(
            QStringLiteral("Layout de relatório inválido (linha %1): %2.").arg(m_xml.lineNumber()).arg(what));
    }

    void check()
    {
        // Input that stops too early is told apart from other parse errors only to give it a
        // message in the program's own words.
        if (m_xml.hasError() && m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(m_xml.errorString());
        if (m_xml.hasError())
            fail(QStringLiteral("documento incompleto"));
    }

    void unknown() { fail(QStringLiteral("elemento desconhecido <%1>").arg(m_xml.name())); }

    // The next start element of the document; false at its end.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            // Predefined entities such as &amp; arrive as ordinary characters and are not
            // affected. What is refused is a document type declaration, where custom entities
            // would be defined, and any reference left unresolved.
            if (m_xml.isDTD() || m_xml.isEntityReference())
                fail(QStringLiteral("DTD e entidades não são permitidos"));
            if (m_xml.isStartElement())
                return true;
        }
        // A parse error also ends the loop, so it has to be raised here before false can mean that
        // no element was found.
        check();
        return false;
    }

    // The next child element of the current element; false at the current element's end.
    bool nextChild()
    {
        // Call it on the parent's start element or just after a child was fully read. If a child's
        // end element were left unread, it would be taken for the parent's end and the remaining
        // siblings would be lost to the parent.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isDTD() || m_xml.isEntityReference())
                fail(QStringLiteral("DTD e entidades não são permitidos"));
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
            // The indentation between elements arrives as character data, so blanks are skipped
            // and only real text is an error. Comments fall through as well.
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                fail(QStringLiteral("texto inesperado"));
        }
        check();
        fail(QStringLiteral("documento incompleto"));
    }

    QString text()
    {
        // Moves the stream to the end element, after which the attributes of the start element are
        // gone: read them all first. A nested element sets a parser error, which check() turns
        // into an exception.
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        check();
        return t;
    }

    QString attr(QStringView name, const QString &def = {}) const
    {
        // The default replaces only an absent attribute. One that is present but empty returns an
        // empty string, which number(), boolean() and color() then treat as absent.
        const QXmlStreamAttributes a = m_xml.attributes();
        return a.hasAttribute(name.toString()) ? a.value(name.toString()).toString() : def;
    }

    double number(QStringView name, double def, double min, double max) const
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return def;
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(QStringLiteral("valor inválido em %1=\"%2\"").arg(name.toString(), s));
        return v;
    }

    bool boolean(QStringView name, bool def) const
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return def;
        // Only these two lower-case spellings are accepted; "1" or "True" ends in the error below.
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
        fail(QStringLiteral("valor inválido em %1=\"%2\"").arg(name.toString(), s));
    }

    QColor color(QStringView name, const QColor &def) const
    {
        const QString s = attr(name);
        if (s.isEmpty())
            return def;
        const QColor c = QColor::fromString(s);
        // QColor also understands names such as "red"; the test for '#' limits files to the
        // numeric form. Eight digits are read with the alpha first, as the writer stores the fill.
        if (!c.isValid() || !s.startsWith(u'#'))
            fail(QStringLiteral("cor inválida em %1=\"%2\"").arg(name.toString(), s));
        return c;
    }

    TReportPage readPage()
    {
        TReportPage p;
        p.name = attr(u"name", p.name);
        p.width = number(u"width", p.width, 10, MaxMillimetres);
        p.height = number(u"height", p.height, 10, MaxMillimetres);
        // The value "portrait" assigns nothing and relies on the orientation a new TReportPage
        // starts with.
        const QString o = attr(u"orientation", QStringLiteral("portrait"));
        if (o == QLatin1String("landscape"))
            p.orientation = roLandscape;
        else if (o != QLatin1String("portrait"))
            fail(QStringLiteral("orientação inválida \"%1\"").arg(o));
        p.leftMargin = number(u"left", p.leftMargin, 0, MaxMillimetres);
        p.topMargin = number(u"top", p.topMargin, 0, MaxMillimetres);
        p.rightMargin = number(u"right", p.rightMargin, 0, MaxMillimetres);
        p.bottomMargin = number(u"bottom", p.bottomMargin, 0, MaxMillimetres);
        // The number is parsed as a double and truncated, so "2.7" gives 2 columns. The range 1 to
        // 20 is checked before the cast, which therefore cannot overflow.
        p.columns = static_cast<int>(number(u"columns", 1, 1, 20));
        p.columnGap = number(u"columnGap", 0, 0, MaxMillimetres);
        p.printIfEmpty = boolean(u"printIfEmpty", true);
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("band"))
                unknown();
            p.bands.append(readBand());
        }
        return p;
    }

    static QStringList list(const QString &s)
    {
        // An empty attribute gives an empty list, not a list with one empty name. Blanks around
        // the names are dropped: "a; b" gives "a" and "b".
        QStringList l = s.split(u';', Qt::SkipEmptyParts);
        for (QString &x : l)
            x = x.trimmed();
        return l;
    }

    TReportBand readBand()
    {
        TReportBand b;
        if (!bandTypeFromName(attr(u"type"), b.type))
            fail(QStringLiteral("tipo de banda inválido \"%1\"").arg(attr(u"type")));
        b.name = attr(u"name");
        b.height = number(u"height", b.height, 0, MaxMillimetres);
        b.stretch = boolean(u"stretch", false);
        b.visible = boolean(u"visible", true);
        b.startNewPage = boolean(u"startNewPage", false);
        b.beforePrint = attr(u"beforePrint");
        b.dataSet = attr(u"dataSet");
        // This name, like dataBand and group below, is not resolved here, since the band it refers
        // to may come later in the file. validateBand() looks it up once the page is complete.
        b.master = attr(u"master");
        b.masterFields = list(attr(u"masterFields"));
        b.detailFields = list(attr(u"detailFields"));
        b.dataBand = attr(u"dataBand");
        b.condition = attr(u"condition");
        b.group = attr(u"group");
        b.reprintOnNewPage = boolean(u"reprintOnNewPage", false);
        b.printOnFirstPage = boolean(u"printOnFirstPage", true);
        b.printOnLastPage = boolean(u"printOnLastPage", true);
        while (nextChild())
            b.objects.append(readObject());
        return b;
    }

    void readBox(TReportObject &o)
    {
        o.name = attr(u"name");
        // The position may be negative but the size may not. An object without these attributes
        // becomes a box of 10 by 5 at the band's origin.
        o.rect =
            QRectF(number(u"x", 0, -MaxMillimetres, MaxMillimetres), number(u"y", 0, -MaxMillimetres, MaxMillimetres),
                   number(u"width", 10, 0, MaxMillimetres), number(u"height", 5, 0, MaxMillimetres));
        o.visible = boolean(u"visible", true);
        o.stretch = boolean(u"stretch", false);
    }

    TReportObject readObject()
    {
        TReportObject o;
        // This is a view into the parser, not a copy, so it must not be used after text() has
        // moved the stream. Each branch calls text() last.
        const QStringView kind = m_xml.name();
        if (kind == QLatin1String("memo")) {
            o.kind = okMemo;
            readBox(o);
            o.font.family = attr(u"font", o.font.family);
            o.font.size = number(u"size", o.font.size, 1, 200);
            o.font.bold = boolean(u"bold", false);
            o.font.italic = boolean(u"italic", false);
            o.font.underline = boolean(u"underline", false);
            o.font.condensed = boolean(u"condensed", false);
            o.font.color = color(u"color", o.font.color);
            o.alignment = alignment(attr(u"align", QStringLiteral("left")), HAligns)
                          | alignment(attr(u"valign", QStringLiteral("top")), VAligns);
            o.wordWrap = boolean(u"wordWrap", true);
            o.hideZeros = boolean(u"hideZeros", false);
            o.format = attr(u"format");
            o.frame = frame(attr(u"frame"));
            o.frameWidth = number(u"frameWidth", o.frameWidth, 0, 20);
            // An invalid colour stands for no fill; the writer omits the attribute in that case,
            // so the absence survives a round trip.
            o.fillColor = color(u"fill", QColor());
            o.text = text();
        } else if (kind == QLatin1String("picture")) {
            o.kind = okPicture;
            readBox(o);
            o.field = attr(u"field");
            o.keepAspect = boolean(u"keepAspect", true);
            // Decoding skips characters outside the Base64 alphabet, so line breaks within the
            // data do no harm, and damaged data raises no error here.
            o.data = QByteArray::fromBase64(text().toLatin1());
        } else if (kind == QLatin1String("richText")) {
            o.kind = okRichText;
            readBox(o);
            o.field = attr(u"field");
            o.text = text();
        } else if (kind == QLatin1String("line")) {
            o.kind = okLine;
            o.name = attr(u"name");
            o.visible = boolean(u"visible", true);
            const double r = MaxMillimetres;
            // The rectangle carries two end points rather than a box, so its width or height may
            // be negative: x1=50 and x2=10 give left 50 and width -40. It must not be normalized,
            // or the line would change direction.
            o.rect = QRectF(QPointF(number(u"x1", 0, -r, r), number(u"y1", 0, -r, r)),
                            QPointF(number(u"x2", 0, -r, r), number(u"y2", 0, -r, r)));
            o.frameWidth = number(u"width", o.frameWidth, 0, 20);
            o.font.color = color(u"color", o.font.color);
            // The content is discarded, but the call is needed to reach the line's end element;
            // otherwise nextChild() in readBand() would take that element for the end of the band.
            text();
        } else {
            unknown();
        }
        return o;
    }

    template <size_t N> Qt::Alignment alignment(const QString &s, const TAlignName (&names)[N]) const
    {
        // The table length is deduced from the array, so the reader accepts a new entry without
        // further change. The match is exact and case-sensitive.
        for (const TAlignName &a : names)
            if (s == QLatin1String(a.name))
                return a.flag;
        fail(QStringLiteral("alinhamento inválido \"%1\"").arg(s));
    }

    int frame(const QString &s) const
    {
        if (s.isEmpty() || s == QLatin1String("none"))
            return fsNone;
        if (s == QLatin1String("all"))
            return fsAll;
        int f = fsNone;
        // Sides combine as bits: "left,top" gives fsLeft | fsTop, in any order. The parts are not
        // trimmed, so "left, top" is refused because of the blank, and so is a trailing comma.
        for (const QString &side : s.split(u',')) {
            if (side == QLatin1String("left"))
                f |= fsLeft;
            else if (side == QLatin1String("top"))
                f |= fsTop;
            else if (side == QLatin1String("right"))
                f |= fsRight;
            else if (side == QLatin1String("bottom"))
                f |= fsBottom;
            else
                fail(QStringLiteral("borda inválida \"%1\"").arg(s));
        }
        return f;
    }

    // The position in this stream is the state all the methods share. The attribute helpers only
    // look at the current element; nextElement(), nextChild(), text() and the final loop of read()
    // move it on.
    QXmlStreamReader m_xml;
};

QString num(double v)
{
    return QString::number(v, 'g', 10);
}

QString alignName(Qt::Alignment a, const TAlignName *names, int n, const char *def)
{
    // The first flag in table order wins when several are set; with none set the result is def.
    // The count n must not exceed the table's length.
    for (int i = 0; i < n; ++i)
        if (a & names[i].flag)
            return QLatin1String(names[i].name);
    return QLatin1String(def);
}

QString frameName(int f)
{
    // The inverse of frame() in the reader. Both the empty string and an absent attribute read
    // back as fsNone.
    if (f == fsNone)
        return {};
    if (f == fsAll)
        return QStringLiteral("all");
    QStringList s;
    if (f & fsLeft)
        s << QStringLiteral("left");
    if (f & fsTop)
        s << QStringLiteral("top");
    if (f & fsRight)
        s << QStringLiteral("right");
    if (f & fsBottom)
        s << QStringLiteral("bottom");
    return s.join(u',');
}

void writeBox(QXmlStreamWriter &w, const TReportObject &o)
{
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
    w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
    // Only the values that differ from the defaults in readBox() are written: visible unless
    // stated, not stretched unless stated.
    if (!o.visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
    if (o.stretch)
        w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
}

void writeObject(QXmlStreamWriter &w, const TReportObject &o)
{
    const auto flag = [&w](const char *name, bool v) {
        w.writeAttribute(QLatin1String(name), v ? QStringLiteral("true") : QStringLiteral("false"));
    };
    switch (o.kind) {
    case okMemo:
        w.writeStartElement(QStringLiteral("memo"));
        writeBox(w, o);
        w.writeAttribute(QStringLiteral("font"), o.font.family);
        w.writeAttribute(QStringLiteral("size"), num(o.font.size));
        flag("bold", o.font.bold);
        flag("italic", o.font.italic);
        flag("underline", o.font.underline);
        // Written only when set, unlike the flags around it; the reader takes its absence as
        // false.
        if (o.font.condensed)
            flag("condensed", true);
        w.writeAttribute(QStringLiteral("color"), o.font.color.name());
        w.writeAttribute(QStringLiteral("align"), alignName(o.alignment, HAligns, 4, "left"));
        w.writeAttribute(QStringLiteral("valign"), alignName(o.alignment, VAligns, 3, "top"));
        flag("wordWrap", o.wordWrap);
        flag("hideZeros", o.hideZeros);
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.frame != fsNone)
            w.writeAttribute(QStringLiteral("frame"), frameName(o.frame));
        w.writeAttribute(QStringLiteral("frameWidth"), num(o.frameWidth));
        // The fill keeps its alpha, as in #80FF0000 for a half-transparent red, whereas the text
        // colour above is written as plain RGB.
        if (o.fillColor.isValid())
            w.writeAttribute(QStringLiteral("fill"), o.fillColor.name(QColor::HexArgb));
        // Text has to come after every attribute, because writing it closes the start tag. A new
        // attribute belongs above this line.
        w.writeCharacters(o.text);
        break;
    case okPicture:
        w.writeStartElement(QStringLiteral("picture"));
        writeBox(w, o);
        w.writeAttribute(QStringLiteral("field"), o.field);
        flag("keepAspect", o.keepAspect);
        w.writeCharacters(QString::fromLatin1(o.data.toBase64()));
        break;
    case okRichText:
        w.writeStartElement(QStringLiteral("richText"));
        writeBox(w, o);
        w.writeAttribute(QStringLiteral("field"), o.field);
        w.writeCharacters(o.text);
        break;
    case okLine:
        w.writeStartElement(QStringLiteral("line"));
        w.writeAttribute(QStringLiteral("name"), o.name);
        if (!o.visible)
            w.writeAttribute(QStringLiteral("visible"), QStringLiteral("false"));
        w.writeAttribute(QStringLiteral("x1"), num(o.rect.left()));
        w.writeAttribute(QStringLiteral("y1"), num(o.rect.top()));
        // For a QRectF, right() is exactly left plus width, with no off-by-one as in QRect, so the
        // end point read as x2 comes back, also when the width is negative.
        w.writeAttribute(QStringLiteral("x2"), num(o.rect.right()));
        w.writeAttribute(QStringLiteral("y2"), num(o.rect.bottom()));
        w.writeAttribute(QStringLiteral("width"), num(o.frameWidth));
        w.writeAttribute(QStringLiteral("color"), o.font.color.name());
        break;
    }
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter &w, const TReportBand &b)
{
    w.writeStartElement(QStringLiteral("band"));
    w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
    w.writeAttribute(QStringLiteral("name"), b.name);
    w.writeAttribute(QStringLiteral("height"), num(b.height));
    const auto opt = [&w](const char *name, const QString &v) {
        if (!v.isEmpty())
            w.writeAttribute(QLatin1String(name), v);
    };
    // The defaults passed below must equal those in readBand(). An attribute at its default is
    // omitted, so printOnLastPage appears only as "false"; changing the default on one side alone
    // would silently reverse the flag in stored layouts.
    const auto flag = [&w](const char *name, bool v, bool def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), v ? QStringLiteral("true") : QStringLiteral("false"));
    };
    flag("stretch", b.stretch, false);
    flag("visible", b.visible, true);
    flag("startNewPage", b.startNewPage, false);
    opt("beforePrint", b.beforePrint);
    opt("dataSet", b.dataSet);
    opt("master", b.master);
    opt("masterFields", b.masterFields.join(u';'));
    opt("detailFields", b.detailFields.join(u';'));
    opt("dataBand", b.dataBand);
    opt("condition", b.condition);
    opt("group", b.group);
    flag("reprintOnNewPage", b.reprintOnNewPage, false);
    flag("printOnFirstPage", b.printOnFirstPage, true);
    flag("printOnLastPage", b.printOnLastPage, true);
    for (const TReportObject &o : b.objects)
        writeObject(w, o);
    w.writeEndElement();
}

bool isDataBand(const TReportBand *b)
{
    // Accepts null so that the result of a failed page.band() lookup can be passed in directly.
    return b && (b->type == btMasterData || b->type == btDetailData);
}

[[noreturn]] void invalid(const QString &who, const QString &what)
{
    throw EReportError(QStringLiteral("Layout de relatório inválido: %1: %2.").arg(who, what));
}

void validateBand(const TReportPage &page, const TReportBand &b)
{
    const QString who = QStringLiteral("banda \"%1\"").arg(b.name);
    if (b.name.isEmpty())
        invalid(QStringLiteral("banda"), QStringLiteral("sem nome"));
    // Zero is a valid height. The limit is the full paper height, without subtracting the margins.
    if (b.height < 0 || b.height > page.paperHeight())
        invalid(who, QStringLiteral("altura maior que a página"));
    switch (b.type) {
    case btMasterData:
    case btDetailData:
        if (b.dataSet.isEmpty())
            invalid(who, QStringLiteral("sem conjunto de dados"));
        if (b.type == btDetailData) {
            const TReportBand *m = page.band(b.master);
            // Naming itself as master is refused here; longer loops are left to the walk below.
            if (!isDataBand(m) || m == &b)
                invalid(who, QStringLiteral("banda mestre \"%1\" não encontrada").arg(b.master));
            // The fields are matched up by count only. Two empty lists pass, so a detail without
            // linking fields is valid.
            if (b.masterFields.size() != b.detailFields.size())
                invalid(who, QStringLiteral("campos mestre e detalhe em números diferentes"));
            // The master chain must end at a master band: no cycles.
            const TReportBand *up = m;
            // A chain without repeats cannot be longer than the number of bands, so more steps
            // prove a loop. With two bands A and B that name each other, the walk goes B, A, B, A
            // and stops at step 3, as 3 > 2. A chain that ends at a band without data also leaves
            // this loop, but the detail band pointing there fails its own isDataBand() test.
            for (qsizetype steps = 0; up && up->type == btDetailData; ++steps) {
                if (steps > page.bands.size())
                    invalid(who, QStringLiteral("ligação mestre/detalhe circular"));
                up = page.band(up->master);
            }
            if (!up)
                invalid(who, QStringLiteral("banda mestre \"%1\" não encontrada").arg(b.master));
        }
        break;
    case btHeader:
    case btFooter:
    case btGroupHeader:
        // The data band is searched on the same page only, so a header, footer or group cannot
        // serve a band of another page.
        if (!isDataBand(page.band(b.dataBand)))
            invalid(who, QStringLiteral("banda de dados \"%1\" não encontrada").arg(b.dataBand));
        if (b.type == btGroupHeader)
            TReportExpression::parse(b.condition);
        break;
    case btGroupFooter: {
        const TReportBand *g = page.band(b.group);
        if (!g || g->type != btGroupHeader)
            invalid(who, QStringLiteral("cabeçalho de grupo \"%1\" não encontrado").arg(b.group));
        break;
    }
    default: break;
    }
    TReportExpression::parse(b.beforePrint);
}

} // namespace

TReportLayout TReportLayoutXml::read(const QByteArray &xml)
{
    // The size is checked before any parsing, so an oversized input costs no parsing work. Exactly
    // MaxBytes is still accepted.
    if (xml.size() > MaxBytes)
        throw EReportError(
            QStringLiteral("Layout de relatório excede o tamanho máximo de %1 MiB.").arg(MaxBytes / (1024 * 1024)));
    TReportLayout layout = TReader(xml).read();
    // The parser checks single values; this checks what depends on several of them, such as
    // margins against paper, references between bands and unique names.
    validate(layout);
    return layout;
}

QByteArray TReportLayoutXml::write(const TReportLayout &layout)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Indentation is added only between elements, where nextChild() skips it; the text of memos is
    // not altered.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(RootName));
    // Must stay in step with the version that TReader::read() accepts.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("name"), layout.name);
    for (const TReportPage &p : layout.pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        w.writeAttribute(QStringLiteral("width"), num(p.width));
        w.writeAttribute(QStringLiteral("height"), num(p.height));
        w.writeAttribute(QStringLiteral("orientation"),
                         p.orientation == roLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("left"), num(p.leftMargin));
        w.writeAttribute(QStringLiteral("top"), num(p.topMargin));
        w.writeAttribute(QStringLiteral("right"), num(p.rightMargin));
        w.writeAttribute(QStringLiteral("bottom"), num(p.bottomMargin));
        w.writeAttribute(QStringLiteral("columns"), QString::number(p.columns));
        w.writeAttribute(QStringLiteral("columnGap"), num(p.columnGap));
        w.writeAttribute(QStringLiteral("printIfEmpty"),
                         p.printIfEmpty ? QStringLiteral("true") : QStringLiteral("false"));
        for (const TReportBand &b : p.bands)
            writeBand(w, b);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void TReportLayoutXml::validate(const TReportLayout &layout)
{
    // One set for the whole layout: a band and an object, even on different pages, may not share a
    // name, and case is ignored, so "Memo1" clashes with "memo1". Page names are not part of it.
    QSet<QString> names;
    const auto unique = [&names](const QString &name, const QString &who) {
        // Objects may go without a name, in any number. A band without one passes here but is
        // refused by validateBand().
        if (name.isEmpty())
            return;
        if (names.contains(name.toLower()))
            invalid(who, QStringLiteral("nome duplicado \"%1\"").arg(name));
        names.insert(name.toLower());
    };
    for (const TReportPage &p : layout.pages) {
        // Equality is refused too: 105 + 105 on paper 210 wide would leave no room to print.
        if (p.leftMargin + p.rightMargin >= p.paperWidth() || p.topMargin + p.bottomMargin >= p.paperHeight())
            invalid(QStringLiteral("página \"%1\"").arg(p.name), QStringLiteral("margens maiores que o papel"));
        for (const TReportBand &b : p.bands) {
            unique(b.name, QStringLiteral("banda \"%1\"").arg(b.name));
            try {
                validateBand(p, b);
            } catch (const EReportError &e) {
                // Errors from invalid() already name the band and pass through unchanged. Those
                // from the expression parser get the band's name added, as they would otherwise
                // not say where the expression stands. Rewording the start of the message in
                // invalid() would break this test.
                if (e.message().startsWith(QLatin1String("Layout")))
                    throw;
                invalid(QStringLiteral("banda \"%1\"").arg(b.name), e.message());
            }
            for (const TReportObject &o : b.objects) {
                const QString who = QStringLiteral("objeto \"%1\"").arg(o.name);
                unique(o.name, who);
                if (o.kind == okMemo) {
                    try {
                        // Memos are the only objects whose text is parsed as a template here,
                        // again just for its errors. The message is wrapped to name the object.
                        TReportTemplate::parse(o.text);
                    } catch (const EReportError &e) {
                        invalid(who, e.message());
                    }
                }
            }
        }
    }
}
