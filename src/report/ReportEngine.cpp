/*
 * Turns a report layout and its data sources into a list of prepared pages holding positioned
 * items. TReportEngine keeps the settings, and prepare runs one TReportPass, then up to two more
 * when a text or expression uses TotalPages, because that number is known only after a whole pass.
 * A pass first compiles every band's expressions, then walks the layout pages: printDataBand loops
 * over the records, feeds the aggregates and calls printBand, which evaluates the texts, breaks
 * columns or pages and places the items. The passes share the engine's data sources, while rows,
 * accumulators and the print position belong to one pass. The expressions call back into the pass
 * through IReportContext, so evaluating one can move the print position.
 */
#include "ReportEngine.h"

#include "ReportExpression.h"
#include "ReportLayoutXml.h"
#include "RtfReader.h"

#include "base/Currency.h"
#include "base/Win1252Codec.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace {

// Tolerance in millimetres for comparing heights and positions, so that a band that fills its
// column exactly is not pushed on by a floating-point remainder.
constexpr double Epsilon = 1e-6;

// The parsed form of one band. The aggregate nodes belong to the templates and serve by address as
// keys of the accumulators, so those addresses must survive moving and copying a template:
// printBand works on a copy of this struct.
struct TCompiledBand
{
    QHash<const TReportObject *, TReportTemplate> templates;
    TReportExpression beforePrint;
    TReportExpression condition;
    QList<const TExprNode *> aggregates;
};

struct TAccumulator
{
    // Counts every accumulated row, whereas values counts just those whose argument was not null.
    // COUNT reads the first and AVG divides by the second.
    qint64 count = 0;
    qint64 values = 0;
    // Integers, money and doubles are summed apart, so a sum stays exact until aggregateValue
    // picks the result type. One double among the values makes the whole result a double.
    qint64 intSum = 0;
    TCurrency moneySum;
    double doubleSum = 0.0;
    bool anyMoney = false;
    bool anyDouble = false;
    QVariant min;
    QVariant max;
};

// Bands for which this is false start at the left margin whatever the current column, and when
// they do not fit they go to a new page instead of the next column.
bool isColumned(TBandType t)
{
    switch (t) {
    case btMasterData:
    case btDetailData:
    case btHeader:
    case btFooter:
    case btGroupHeader:
    case btGroupFooter: return true;
    default: return false;
    }
}

// "Empresa.LOGO" or "Empresa."LOGO"" into its data set and field.
std::pair<QString, QString> splitField(const QString &ref)
{
    // The split is at the first dot, so Empresa."Logo.Img" gives Empresa and Logo.Img. Without a
    // dot the data set comes back empty and the whole text is the field.
    const qsizetype dot = ref.indexOf(u'.');
    if (dot < 0)
        return {QString(), ref};
    QString field = ref.mid(dot + 1).trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2);
    return {ref.left(dot).trimmed(), field};
}

// A stretched memo or rich text taken apart into runs of whole paragraphs, so that a band
// taller than its column goes on over the next columns or pages.
class TTextParagraphs
{
public:
    TTextParagraphs(const TPreparedItem &item, ITextMeasurer &measurer) : m_item(item), m_measurer(measurer)
    {
        if (item.kind == okRichText) {
            m_doc = std::make_unique<QTextDocument>();
            m_doc->setHtml(item.html);
            m_count = m_doc->blockCount();
        } else {
            m_lines = item.text.split(u'\n');
            m_count = int(m_lines.size());
        }
    }

    int count() const { return m_count; }

    // The paragraphs [from, to) as an item of the text's own place and width, as tall as they measure.
    TPreparedItem piece(int from, int to) const
    {
        // Starts from a copy so that font, frame, colour and position carry over; just the text
        // and the height are replaced.
        TPreparedItem out = m_item;
        double height = 0.0;
        if (m_doc) {
            const std::unique_ptr<QTextDocument> part(m_doc->clone());
            QTextCursor cursor(part.get());
            // The tail is cut before the head, because removing the head first would renumber the
            // blocks that `to` refers to. When `to` equals the count there is no such block and
            // nothing is cut.
            if (const QTextBlock end = part->findBlockByNumber(to); end.isValid()) {
                // One position back takes in the separator before block `to`, so the last kept
                // paragraph is not followed by an empty one.
                cursor.setPosition(end.position() - 1);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            if (from > 0) {
                cursor.setPosition(0);
                cursor.setPosition(part->findBlockByNumber(from).position(), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            out.html = part->toHtml();
            out.text = part->toPlainText();
            height = m_measurer.htmlHeight(out.html, m_item.rect.width());
        } else {
            out.text = m_lines.mid(from, to - from).join(u'\n');
            // A memo wraps inside its padding: the text is measured at the width less both sides,
            // and the top and bottom padding is added to the height. buildItems measures the same
            // way, and the two must agree. HTML is measured at the full width.
            const double inner = qMax(0.0, m_item.rect.width() - 2 * MemoPaddingMm);
            height = m_measurer.textHeight(out.text, m_item.font, inner, m_item.wordWrap) + 2 * MemoPaddingMm;
        }
        out.rect.setHeight(height);
        return out;
    }

private:
    // Held by reference, so the item must outlive this object.
    const TPreparedItem &m_item;
    ITextMeasurer &m_measurer;
    std::unique_ptr<QTextDocument> m_doc;
    QStringList m_lines;
    int m_count = 0;
};

} // namespace

// One run over the layout. The engine runs one or two of these.
class TReportPass : public IReportContext
{
public:
    TReportPass(TReportEngine &engine, int totalPages) : m_engine(engine), m_totalPages(totalPages) { compile(); }

    bool usesTotalPages() const { return m_usesTotalPages; }

    TPreparedReport run()
    {
        TPreparedReport out;
        out.name = m_engine.m_layout.name;
        // An earlier pass leaves the sources at their end. Rewinding them also lets bands printed
        // before any data loop, such as a title, read the first record.
        for (IReportDataSource *s : std::as_const(m_engine.m_sources))
            if (s)
                s->first();
        for (const TReportPage &page : m_engine.m_layout.pages)
            runPage(page);
        out.pages = m_pages;
        return out;
    }

    // IReportContext
    QVariant fieldValue(const QString &dataSet, const QString &field) override
    {
        const QString key = dataSet.toLower();
        // While a data band is looping, its snapshot wins over the live source. That is how group
        // footers can still show the previous record after the source has moved on.
        const auto row = m_rows.constFind(key);
        if (row != m_rows.cend()) {
            const auto v = row->constFind(field.toLower());
            if (v == row->cend())
                throw EReportError(QStringLiteral("Campo desconhecido: %1.\"%2\".").arg(dataSet, field));
            return *v;
        }
        IReportDataSource *s = source(dataSet);
        if (!s->hasField(field))
            throw EReportError(QStringLiteral("Campo desconhecido: %1.\"%2\".").arg(dataSet, field));
        // Outside a data loop the live source is read, and at its end the value is null rather
        // than an error.
        return s->eof() ? QVariant() : s->value(field);
    }

    std::optional<QVariant> variable(const QString &name) override
    {
        // Built-in names are tested first, so a variable set under one of them is not reached.
        const QString n = name.toLower();
        if (n == QLatin1String("page"))
            return QVariant(qint64(m_pageNo));
        if (n == QLatin1String("totalpages"))
            return QVariant(qint64(m_totalPages));
        // The last entry belongs to the innermost running data band and starts at 1 with its first
        // record; outside any data band the result is 0.
        if (n == QLatin1String("line"))
            return QVariant(qint64(m_lines.isEmpty() ? 0 : m_lines.last()));
        if (n == QLatin1String("date"))
            return QVariant(now().date());
        if (n == QLatin1String("time"))
            return QVariant(now().time());
        const auto v = m_engine.m_variables.constFind(n);
        if (v != m_engine.m_variables.cend())
            return *v;
        return std::nullopt;
    }

    QVariant aggregateValue(const TExprNode &node) override
    {
        // A node that has accumulated nothing yields an empty accumulator: COUNT, SUM and AVG give
        // 0, MIN and MAX an invalid value.
        const TAccumulator a = m_accumulators.value(&node);
        if (node.name == QLatin1String("COUNT"))
            return QVariant(a.count);
        if (node.name == QLatin1String("MIN"))
            return a.min;
        if (node.name == QLatin1String("MAX"))
            return a.max;
        const bool avg = node.name == QLatin1String("AVG");
        // Averts a division by zero when no row had a value.
        if (avg && a.values == 0)
            return QVariant(qint64(0));
        if (a.anyDouble) {
            const double total = a.doubleSum + a.moneySum.toDouble() + double(a.intSum);
            return avg ? total / double(a.values) : total;
        }
        // Integers join the money total: 2 and 3.50 sum to 5.50 and average 2.75, both as money.
        if (a.anyMoney) {
            const TCurrency total = a.moneySum + TCurrency::fromInt(a.intSum);
            return ReportValue::money(avg ? total / a.values : total);
        }
        // The average of integers is a double, so 1 and 2 give 1.5.
        if (avg)
            return double(a.intSum) / double(a.values);
        return QVariant(a.intSum);
    }

    int currentColumn() override { return m_column; }
    int lastColumnPrinted() override { return m_lastColumn; }
    void startNewColumn() override
    {
        if (m_column + 1 < columns()) {
            ++m_column;
            m_y = m_columnTop;
        } else {
            newPage();
        }
    }
    // The argument counts from the top margin, while m_y counts from the paper's edge.
    void setCurrentY(double mm) override { m_y = m_page->topMargin + mm; }
    int framesPorSegundo() override { return m_engine.m_framesPorSegundo; }
    bool dropFrame() override { return m_engine.m_dropFrame; }

private:
    QDateTime now()
    {
        // Read once and kept, so that all dates and times printed by a pass agree even if it runs
        // across midnight.
        if (!m_now.isValid())
            m_now = m_engine.m_clock ? m_engine.m_clock() : QDateTime::currentDateTime();
        return m_now;
    }

    IReportDataSource *source(const QString &name) const
    {
        IReportDataSource *s = m_engine.m_sources.value(name.toLower());
        // A name registered with a null pointer ends here too, just like an unknown one.
        if (!s)
            throw EReportError(QStringLiteral("Conjunto de dados \"%1\" não encontrado.").arg(name));
        return s;
    }

    void compile()
    {
        for (const TReportPage &page : m_engine.m_layout.pages)
            for (const TReportBand &band : page.bands) {
                // The key is the band's address inside the engine's layout, so the layout must not
                // change while a pass exists.
                TCompiledBand &c = m_compiled[&band];
                c.beforePrint = TReportExpression::parse(band.beforePrint);
                if (band.type == btGroupHeader)
                    c.condition = TReportExpression::parse(band.condition);
                for (const TReportObject &o : band.objects) {
                    if (o.kind != okMemo)
                        continue;
                    // Just memo texts are parsed as templates, so expressions and aggregates
                    // inside a rich text object are not evaluated.
                    TReportTemplate t = TReportTemplate::parse(o.text);
                    t.collectAggregates(c.aggregates);
                    m_usesTotalPages = m_usesTotalPages || t.usesVariable(QStringLiteral("TotalPages"));
                    c.templates.insert(&o, std::move(t));
                }
                m_usesTotalPages = m_usesTotalPages || c.beforePrint.usesVariable(QStringLiteral("TotalPages"));
            }
    }

    int columns() const { return qMax(1, m_page->columns); }

    QList<const TReportBand *> bandsOf(TBandType type, const QString &owner = {}) const
    {
        // Lists the bands in layout order. An empty owner selects every band of the type;
        // otherwise the link compared depends on the type: the master for details, the group for
        // group footers, the data band for the rest.
        QList<const TReportBand *> out;
        for (const TReportBand &b : m_page->bands) {
            if (b.type != type)
                continue;
            const QString &link = type == btDetailData ? b.master : type == btGroupFooter ? b.group : b.dataBand;
            if (owner.isEmpty() || link.compare(owner, Qt::CaseInsensitive) == 0)
                out.append(&b);
        }
        return out;
    }

    const TReportBand *firstBand(TBandType type, const QString &owner = {}) const
    {
        const QList<const TReportBand *> l = bandsOf(type, owner);
        return l.isEmpty() ? nullptr : l.first();
    }

    double bottomLimit() const
    {
        // The footer's height is reserved on every page, including a last page that will not print
        // it. With 297 mm of paper, a 10 mm margin and a 15 mm footer the limit is 272.
        const TReportBand *footer = firstBand(btPageFooter);
        return m_page->paperHeight() - m_page->bottomMargin - (footer ? footer->height : 0.0);
    }

    bool pageHasData(const TReportPage &page)
    {
        // A page without master data bands counts as having data; one with them needs a record in
        // at least one.
        bool anyDataBand = false;
        for (const TReportBand &b : page.bands) {
            if (b.type != btMasterData)
                continue;
            anyDataBand = true;
            IReportDataSource *s = source(b.dataSet);
            s->first();
            if (!s->eof())
                return true;
        }
        return !anyDataBand;
    }

    void runPage(const TReportPage &page)
    {
        // Must be set first, since bandsOf, columns and bottomLimit all read it.
        m_page = &page;
        if (!page.printIfEmpty && !pageHasData(page))
            return;
        m_firstPageOfLayout = true;
        // The summary's aggregates are reset here and not in printDataBand, so they run on over
        // all master bands of the page.
        for (const TReportBand *s : bandsOf(btReportSummary))
            resetAggregates(s);
        newPage();
        for (const TReportBand *master : bandsOf(btMasterData))
            printDataBand(*master);
        for (const TReportBand *s : bandsOf(btReportSummary))
            printBand(*s);
        endPage(true);
    }

    void newPage()
    {
        if (m_pageOpen)
            endPage(false);
        // Tested before the page is added, so exactly MaxPages pages are allowed. It also ends a
        // layout whose expressions keep asking for new pages.
        if (m_pages.size() >= TReportEngine::MaxPages)
            throw EReportError(QStringLiteral("O relatório excede %1 páginas.").arg(TReportEngine::MaxPages));
        TPreparedPage p;
        p.width = m_page->paperWidth();
        p.height = m_page->paperHeight();
        m_pages.append(p);
        ++m_pageNo;
        m_pageOpen = true;
        m_y = m_page->topMargin;
        m_column = 0;
        m_lastColumn = -1;
        const bool wasInPageBand = m_inPageBand;
        // Stops the bands printed below from breaking the page themselves, which would call
        // newPage again from within.
        m_inPageBand = true;
        if (m_firstPageOfLayout)
            for (const TReportBand *t : bandsOf(btReportTitle))
                printBand(*t);
        if (const TReportBand *h = firstBand(btPageHeader); h && (!m_firstPageOfLayout || h->printOnFirstPage))
            printBand(*h);
        for (const TReportBand *c : bandsOf(btColumnHeader))
            printBand(*c);
        m_firstPageOfLayout = false;
        // Taken before the reprinted headers, so the second and later columns start level with
        // those headers, which appear in the first column alone.
        m_columnTop = m_y;
        for (const TReportBand *r : std::as_const(m_reprint))
            printBand(*r);
        m_inPageBand = wasInPageBand;
    }

    void endPage(bool last)
    {
        if (const TReportBand *f = firstBand(btPageFooter); f && (!last || f->printOnLastPage)) {
            m_inPageBand = true;
            // The footer has a fixed place above the bottom margin, wherever the data ended.
            m_y = m_page->paperHeight() - m_page->bottomMargin - f->height;
            printBand(*f);
            m_inPageBand = false;
        }
        m_pageOpen = false;
    }

    QVariantMap snapshot(IReportDataSource &s) const
    {
        QVariantMap row;
        for (const QString &f : s.fieldNames())
            row.insert(f.toLower(), s.value(f));
        return row;
    }

    // Prints all records of one data band with its headers, groups and footers, and calls itself
    // for detail bands with the current row as masterRow. With no records it returns at once, so
    // neither headers nor footers appear.
    void printDataBand(const TReportBand &band, const QVariantMap *masterRow = nullptr)
    {
        IReportDataSource &src = *source(band.dataSet);
        if (masterRow && !band.detailFields.isEmpty()) {
            QVariantList keys;
            for (const QString &f : band.masterFields)
                keys.append(masterRow->value(f.toLower()));
            // No first() follows, so setLink has to leave the source on the first matching record.
            src.setLink(band.detailFields, keys);
        } else {
            src.first();
        }
        if (src.eof())
            return;

        const QString dsKey = band.dataSet.toLower();
        const QList<const TReportBand *> groups = bandsOf(btGroupHeader, band.name);
        // These bands get every record of this band accumulated: its footers, the footers of all
        // its groups and, for master data, the report summary. Detail rows therefore do not enter
        // the summary's totals.
        QList<const TReportBand *> collectors = bandsOf(btFooter, band.name);
        for (const TReportBand *g : groups)
            collectors += bandsOf(btGroupFooter, g->name);
        if (band.type == btMasterData)
            collectors += bandsOf(btReportSummary);
        for (const TReportBand *f : bandsOf(btFooter, band.name))
            resetAggregates(f);

        // Marks where this band's own entries begin, so they can be dropped at the end while those
        // of an outer band stay.
        const qsizetype reprintMark = m_reprint.size();
        for (const TReportBand *h : bandsOf(btHeader, band.name)) {
            printBand(*h);
            // Added after printing, so a page break caused by the header itself does not print it
            // twice.
            if (h->reprintOnNewPage)
                m_reprint.append(h);
        }

        // An outer band may be looping over the same data set; its row is put back at the end.
        const bool hadRow = m_rows.contains(dsKey);
        const QVariantMap outerRow = m_rows.value(dsKey);
        QList<QVariant> groupValues(groups.size());
        QList<qsizetype> groupReprint(groups.size(), -1);
        QVariantMap previous;
        m_lines.append(0);
        for (bool firstRecord = true; !src.eof(); firstRecord = false) {
            const QVariantMap row = snapshot(src);
            m_rows.insert(dsKey, row);
            ++m_lines.last();

            // The level is the outermost group whose value changed, and all groups inside it
            // restart too. With groups A and B, a new B gives level 1 and a new A gives level 0,
            // even if B kept its value. A level equal to the group count means no change.
            qsizetype level = groups.size();
            QList<QVariant> values(groups.size());
            for (qsizetype i = 0; i < groups.size(); ++i) {
                values[i] = m_compiled.value(groups.at(i)).condition.evaluate(*this);
                if (level == groups.size() && (firstRecord || !reportValuesEqual(values.at(i), groupValues.at(i))))
                    level = i;
            }
            if (!firstRecord && level < groups.size()) {
                // The footers belong to the finished group, so they must see its last record
                // rather than the one that opened the next group.
                m_rows.insert(dsKey, previous);
                closeGroups(groups, level, groupReprint);
                m_rows.insert(dsKey, row);
            }
            for (qsizetype i = level; i < groups.size(); ++i) {
                // Comes after closeGroups, which still prints the old totals, and before
                // accumulate, which adds the first record of the new group.
                for (const TReportBand *f : bandsOf(btGroupFooter, groups.at(i)->name))
                    resetAggregates(f);
                printBand(*groups.at(i));
                if (groups.at(i)->reprintOnNewPage) {
                    // Remembers the list's length before the header is added, so closeGroups can
                    // cut it back to this point.
                    groupReprint[i] = m_reprint.size();
                    m_reprint.append(groups.at(i));
                }
                groupValues[i] = values.at(i);
            }

            // Runs before the band and its details print, because the detail loops move on to
            // other rows.
            for (const TReportBand *c : std::as_const(collectors))
                accumulate(c);
            printBand(band);
            for (const TReportBand *detail : bandsOf(btDetailData, band.name))
                printDataBand(*detail, &row);

            previous = row;
            src.next();
        }
        // The row of the last record is still in m_rows here, so these footers and the band
        // footers below can read it.
        closeGroups(groups, 0, groupReprint);
        m_reprint.resize(reprintMark);
        for (const TReportBand *f : bandsOf(btFooter, band.name))
            printBand(*f);
        m_lines.removeLast();
        if (hadRow)
            m_rows.insert(dsKey, outerRow);
        else
            m_rows.remove(dsKey);
    }

    // Prints the footers of the groups from the innermost down to `level`.
    void closeGroups(const QList<const TReportBand *> &groups, qsizetype level, QList<qsizetype> &reprintAt)
    {
        for (qsizetype i = groups.size() - 1; i >= level; --i) {
            if (reprintAt.at(i) >= 0) {
                // Removed before the footers print, so that a page break caused by a footer does
                // not repeat the header of a group that is ending. Cutting the list drops inner
                // entries as well, which is why groups close from the inside out.
                m_reprint.resize(reprintAt.at(i));
                reprintAt[i] = -1;
            }
            for (const TReportBand *f : bandsOf(btGroupFooter, groups.at(i)->name))
                printBand(*f);
        }
    }

    void resetAggregates(const TReportBand *band)
    {
        // Removing the entry is enough: accumulate creates a fresh one on the next record.
        for (const TExprNode *n : m_compiled.value(band).aggregates)
            m_accumulators.remove(n);
    }

    void accumulate(const TReportBand *band)
    {
        for (const TExprNode *n : m_compiled.value(band).aggregates) {
            TAccumulator &a = m_accumulators[n];
            // Counted ahead of the null test, so COUNT with an argument also counts rows where it
            // is null.
            ++a.count;
            if (n->name == QLatin1String("COUNT") || n->args.isEmpty())
                continue;
            const QVariant v = TReportExpression::evaluateNode(*n->args.first(), *this);
            if (v.isNull())
                continue;
            ++a.values;
            if (ReportValue::isMoney(v)) {
                a.anyMoney = true;
                a.moneySum += ReportValue::toMoney(v);
            } else if (ReportValue::isInteger(v)) {
                a.intSum += ReportValue::toInteger(v);
            } else {
                a.anyDouble = true;
                a.doubleSum += ReportValue::toDouble(v);
            }
            const auto less = [](const QVariant &x, const QVariant &y) {
                // Two numbers compare by value, so 9 comes before 10; if either is not a number
                // both compare as text, where "10" comes before "9".
                if (ReportValue::isNumber(x) && ReportValue::isNumber(y))
                    return ReportValue::toDouble(x) < ReportValue::toDouble(y);
                return ReportValue::toText(x) < ReportValue::toText(y);
            };
            if (!a.min.isValid() || less(v, a.min))
                a.min = v;
            if (!a.max.isValid() || less(a.max, v))
                a.max = v;
        }
    }

    QByteArray blob(const QString &ref)
    {
        const auto [ds, field] = splitField(ref);
        const QVariant v = fieldValue(ds, field);
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray();
        // An RTF text kept in a text field: its bytes are Windows-1252.
        return TWin1252Codec::encode(v.toString());
    }

    // Evaluates the visible objects into items in the band's own coordinates and returns in height
    // what the band needs. It can run twice for one band, before and after a page break.
    QList<TPreparedItem> buildItems(const TReportBand &band, const TCompiledBand &compiled, double &height)
    {
        QList<TPreparedItem> items;
        height = band.height;
        ITextMeasurer &measurer = *m_engine.m_measurer;
        for (const TReportObject &o : band.objects) {
            if (!o.visible)
                continue;
            TPreparedItem item;
            item.kind = o.kind;
            item.name = o.name;
            item.rect = o.rect;
            item.font = o.font;
            item.alignment = o.alignment;
            item.wordWrap = o.wordWrap;
            item.keepAspect = o.keepAspect;
            item.frame = o.frame;
            item.frameWidth = o.frameWidth;
            item.fillColor = o.fillColor;
            switch (o.kind) {
            case okMemo:
                item.text = compiled.templates.value(&o).evaluate(*this, o.format, o.hideZeros);
                if (o.stretch) {
                    const double inner = qMax(0.0, o.rect.width() - 2 * MemoPaddingMm);
                    const double h = measurer.textHeight(item.text, o.font, inner, o.wordWrap) + 2 * MemoPaddingMm;
                    item.rect.setHeight(qMax(o.rect.height(), h));
                }
                break;
            case okPicture: item.image.loadFromData(o.field.isEmpty() ? o.data : blob(o.field)); break;
            case okRichText: {
                // The reader takes bytes, so a text kept in the layout is encoded first.
                const QByteArray rtf = o.field.isEmpty() ? TWin1252Codec::encode(o.text) : blob(o.field);
                QTextDocument doc;
                TRtfReader::read(rtf, doc);
                item.text = doc.toPlainText();
                item.html = doc.toHtml();
                if (o.stretch)
                    item.rect.setHeight(qMax(o.rect.height(), measurer.htmlHeight(item.html, o.rect.width())));
                break;
            }
            case okLine: break;
            }
            // A stretched object grows in any case, but the band grows with it just when the band
            // itself may stretch.
            if (band.stretch && o.stretch && o.kind != okLine)
                height = qMax(height, item.rect.bottom());
            items.append(item);
        }
        return items;
    }

    // Places one band and moves m_y below it. The order matters: beforePrint may change the column
    // or position, so the fit is judged after it has run.
    void printBand(const TReportBand &band)
    {
        const TCompiledBand compiled = m_compiled.value(&band);
        // Set before beforePrint runs, so the expression sees this band's own column as the last
        // one printed.
        if (band.type == btMasterData || band.type == btGroupFooter)
            m_lastColumn = m_column;
        if (band.type == btPageHeader)
            m_lastColumn = -1;
        // Evaluated even for a hidden band, so its effects on the position still happen although
        // nothing prints.
        compiled.beforePrint.evaluate(*this);
        if (!band.visible)
            return;
        const bool columned = isColumned(band.type);
        // Ignored when nothing has been printed yet in the column, which avoids an empty page.
        if (band.startNewPage && !m_inPageBand && m_y > m_columnTop + Epsilon)
            newPage();
        double height = 0.0;
        QList<TPreparedItem> items = buildItems(band, compiled, height);
        // A band taller than a whole column goes on over the next ones, its text cut between
        // paragraphs.
        if (!m_inPageBand && height > bottomLimit() - m_columnTop + Epsilon
            && printSplit(band, items, height, columned))
            return;
        // Only a band that follows others in its column moves on; one taller than the whole
        // column that cannot be split prints where it stands (cut at the page's foot) so the
        // engine never loops.
        if (!m_inPageBand && m_y + height > bottomLimit() + Epsilon && m_y > m_columnTop + Epsilon) {
            nextColumn(columned);
            // The new page may have changed Page and with it the text and its height, so
            // everything is evaluated again.
            items = buildItems(band, compiled, height);
        }
        place(items, columned, 0.0);
        m_y += height;
    }

    void nextColumn(bool columned)
    {
        if (columned && m_column + 1 < columns()) {
            ++m_column;
            m_y = m_columnTop;
        } else {
            newPage();
        }
    }

    // Puts items of a band at the current column and height, moved down by dy.
    void place(QList<TPreparedItem> items, bool columned, double dy)
    {
        // With a 10 mm margin, 60 mm columns and a 5 mm gap, column 1 starts at 75 mm. m_y is left
        // alone, so the caller has to advance it.
        const double x0 =
            m_page->leftMargin + (columned ? m_column * (m_page->columnWidth() + m_page->columnGap) : 0.0);
        for (TPreparedItem &item : items) {
            item.rect.translate(x0, m_y + dy);
            m_pages.last().items.append(item);
        }
    }

    // Prints a stretched band over as many columns or pages as its lowest stretched text needs:
    // what lies above that text prints with its first paragraphs, what lies under it after the
    // last. A paragraph taller than a whole column prints alone, cut. False when the band has
    // no text of more than one paragraph to split.
    bool printSplit(const TReportBand &band, QList<TPreparedItem> items, double height, bool columned)
    {
        if (!band.stretch)
            return false;
        qsizetype s = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const TPreparedItem &item = items.at(i);
            if (item.kind != okMemo && item.kind != okRichText)
                continue;
            // Looked up by name because items leaves out hidden objects, so its indexes do not
            // match those of band.objects.
            const auto o = std::find_if(band.objects.cbegin(), band.objects.cend(),
                                        [&](const TReportObject &x) { return x.name == item.name; });
            if (o != band.objects.cend() && o->stretch && (s < 0 || item.rect.bottom() > items.at(s).rect.bottom()))
                s = i;
        }
        if (s < 0)
            return false;
        const TPreparedItem text = items.takeAt(s);
        const TTextParagraphs paragraphs(text, *m_engine.m_measurer);
        if (paragraphs.count() < 2)
            return false;
        QList<TPreparedItem> above;
        QList<TPreparedItem> below;
        for (const TPreparedItem &item : std::as_const(items))
            (item.rect.top() >= text.rect.bottom() - Epsilon ? below : above).append(item);

        bool first = true;
        bool moved = false;
        double top = text.rect.top(); // of the next piece, in the band's own coordinates
        for (int from = 0; from < paragraphs.count();) {
            // Worked out anew on each round, since both m_y and top change with the column. Say
            // each paragraph takes 30 mm, a column offers 120 mm and the text starts 20 mm down:
            // ten paragraphs print as 3 (room 100), 4 (room 120) and 3.
            const double room = bottomLimit() - m_y - top;
            TPreparedItem piece = paragraphs.piece(from, from + 1);
            int to = from + 1;
            // Moves on at most once for the same paragraph. Testing the position alone would not
            // do, because reprinted headers leave m_y below m_columnTop even on a new page, and a
            // paragraph that is too tall would move on for ever.
            if (piece.rect.height() > room + Epsilon && !moved && m_y > m_columnTop + Epsilon) {
                nextColumn(columned);
                moved = true;
                continue;
            }
            while (to < paragraphs.count()) {
                TPreparedItem more = paragraphs.piece(from, to + 1);
                if (more.rect.height() > room + Epsilon)
                    break;
                piece = std::move(more);
                ++to;
            }
            piece.rect.moveTop(top);
            // Waits for the first piece, so the items above follow the text if it had to move on
            // before printing.
            if (first)
                place(above, columned, 0.0);
            place({piece}, columned, 0.0);
            first = false;
            from = to;
            if (from < paragraphs.count()) {
                nextColumn(columned);
                moved = true;
                // Later pieces start at the top of their column, without the offset the text has
                // within the band.
                top = 0.0;
            } else {
                m_y += piece.rect.bottom();
            }
        }
        // m_y now stands at the end of the last paragraph, so the text's original bottom is
        // subtracted: with the text ending at 300 and an item starting at 305, the item lands 5 mm
        // below the last paragraph.
        place(below, columned, -text.rect.bottom());
        m_y += height - text.rect.bottom();
        return true;
    }

    TReportEngine &m_engine;
    // The count from the pass before; 0 in the first pass.
    const int m_totalPages;
    bool m_usesTotalPages = false;
    QHash<const TReportBand *, TCompiledBand> m_compiled;
    QHash<const TExprNode *, TAccumulator> m_accumulators;
    // The current row of each looping data set, with data set and field names in lower case.
    QHash<QString, QVariantMap> m_rows;
    QList<qint64> m_lines;
    // Headers to repeat on each new page, outermost first. It works as a stack that is cut back as
    // groups and bands end.
    QList<const TReportBand *> m_reprint;
    QList<TPreparedPage> m_pages;
    const TReportPage *m_page = nullptr;
    QDateTime m_now;
    // Runs on over all layout pages instead of restarting with each.
    int m_pageNo = 0;
    bool m_pageOpen = false;
    // True while page headers, footers and the like print; printBand then neither splits the band
    // nor breaks the page.
    bool m_inPageBand = false;
    bool m_firstPageOfLayout = true;
    double m_y = 0.0;
    double m_columnTop = 0.0;
    int m_column = 0;
    int m_lastColumn = -1;
};

TReportEngine::TReportEngine(TReportLayout layout) : m_layout(std::move(layout)) {}

TReportEngine::~TReportEngine() = default;

void TReportEngine::setDataSource(const QString &name, IReportDataSource *source)
{
    // Names are kept in lower case, so a second source whose name differs just in case replaces
    // the first.
    m_sources.insert(name.toLower(), source);
}

void TReportEngine::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name.toLower(), value);
}

void TReportEngine::setMeasurer(ITextMeasurer *measurer)
{
    // Null brings back the built-in font measurer. The engine stores just the pointer, so the
    // object must live as long as prepare may use it.
    m_measurer = measurer ? measurer : &m_fontMeasurer;
}

void TReportEngine::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void TReportEngine::setFrameRate(int framesPorSegundo, bool dropFrame)
{
    // Values below 1 become 1.
    m_framesPorSegundo = qMax(1, framesPorSegundo);
    m_dropFrame = dropFrame;
}

TPreparedReport TReportEngine::prepare()
{
    TReportLayoutXml::validate(m_layout);
    TReportPass first(*this, 0);
    TPreparedReport report = first.run();
    if (!first.usesTotalPages())
        return report;
    // The page count can change only if a text's width does; two more passes at most settle it.
    for (int i = 0; i < 2; ++i) {
        // If the first pass gives 9 pages, the second prints with 9; should the wider number push
        // it to 10, the third prints with 10. The loop stops as soon as the count matches the
        // number printed.
        const int total = static_cast<int>(report.pages.size());
        TReportPass again(*this, total);
        report = again.run();
        if (report.pages.size() == total)
            break;
    }
    return report;
}
