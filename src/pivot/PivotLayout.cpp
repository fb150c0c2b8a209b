/*
 * Writes a pivot's field settings and collapsed paths to INI sections and applies them again. Each
 * field has a section named after it, and the collapsed paths of both axes share one section, told
 * apart by a Row or Column prefix. Lists are stored as a count followed by numbered entries, and
 * the keys in them go through the storage form of TPivotKey and then percent-encoding. Restoring
 * reads the settings of all fields first, then places the fields area by area, and sets the
 * collapsed paths last. The file functions wrap this and turn an EError into false.
 */
#include "pivot/PivotLayout.h"

#include "base/Exceptions.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>

namespace TPivotLayout {

namespace {

const QString ExpansionSection = QStringLiteral("PivotExpansion");
const QString FieldPrefix = QStringLiteral("PivotField ");

// Both name tables are indexed by the enum value, so their order must follow TPivotArea and
// TPivotSummary. The names are also what existing layout files hold.
const std::array<QString, 5> AreaNames = {QStringLiteral("none"), QStringLiteral("row"), QStringLiteral("column"),
                                          QStringLiteral("data"), QStringLiteral("filter")};
const std::array<QString, 5> SummaryNames = {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("average"),
                                             QStringLiteral("min"), QStringLiteral("max")};

// Finds a name without regard to case and gives def when it is not in the table, so an unknown
// area or summary leaves the field with the one it has.
template <size_t N> int nameIndex(const std::array<QString, N> &names, const QString &text, int def)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return def;
}

// Values are percent-encoded: the INI trims values and a key may hold any text.
QString encode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
QString decode(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

// Percent-encoding turns a comma inside a key into %2C, so the commas that join the parts are the
// only ones in the result. The text key "a,b" becomes s%3Aa%2Cb.
QString encodePath(const QList<TPivotKey> &path)
{
    QStringList parts;
    for (const TPivotKey &key : path)
        parts << encode(key.toStorage());
    return parts.join(QLatin1Char(','));
}

// One unreadable key rejects the whole path, since a shortened path would name a different value.
// Skipping empty parts loses nothing: even an empty text is stored with its tag, as s%3A.
std::optional<QList<TPivotKey>> decodePath(const QString &text)
{
    QList<TPivotKey> path;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto key = TPivotKey::fromStorage(decode(part));
        if (!key)
            return std::nullopt;
        path.append(*key);
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void storePaths(const TPivotEngine &engine, TIniFile &ini, TPivotAxisKind kind, const QString &prefix)
{
    const QList<QList<TPivotKey>> paths = engine.collapsedPaths(kind);
    ini.writeInteger(ExpansionSection, prefix + QStringLiteral("CollapsedCount"), int(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        ini.writeString(ExpansionSection, prefix + QStringLiteral("Collapsed") + QString::number(i),
                        encodePath(paths[i]));
}

// Paths that cannot be decoded are left out and the rest still apply. The engine receives the list
// even when it is empty.
void restorePaths(TPivotEngine &engine, const TIniFile &ini, TPivotAxisKind kind, const QString &prefix)
{
    QList<QList<TPivotKey>> paths;
    const int count = ini.readInteger(ExpansionSection, prefix + QStringLiteral("CollapsedCount"), 0);
    for (int i = 0; i < count; ++i) {
        const auto path =
            decodePath(ini.readString(ExpansionSection, prefix + QStringLiteral("Collapsed") + QString::number(i)));
        if (path)
            paths.append(*path);
    }
    engine.setCollapsedPaths(kind, paths);
}

} // namespace

void Store(const TPivotEngine &engine, TIniFile &ini)
{
    // Old sections go first; otherwise a shorter filter list, or a field that has since been
    // removed, would leave stale entries behind. Sections that belong to others are not touched.
    for (const QString &section : ini.sections())
        if (section.startsWith(FieldPrefix, Qt::CaseInsensitive)
            || section.compare(ExpansionSection, Qt::CaseInsensitive) == 0)
            ini.eraseSection(section);
    for (int i = 0; i < engine.fieldCount(); ++i) {
        const TPivotField &f = engine.field(i);
        const QString section = FieldPrefix + encode(f.name);
        ini.writeString(section, QStringLiteral("Area"), AreaNames[f.area]);
        ini.writeInteger(section, QStringLiteral("Index"), f.areaIndex);
        ini.writeBool(section, QStringLiteral("Visible"), f.visible);
        ini.writeString(section, QStringLiteral("Sort"),
                        f.sortOrder == soDescending ? QStringLiteral("desc") : QStringLiteral("asc"));
        ini.writeString(section, QStringLiteral("Summary"), SummaryNames[f.summary]);
        ini.writeInteger(section, QStringLiteral("Width"), f.width);
        ini.writeString(section, QStringLiteral("FilterType"),
                        f.filterType == ftIncluded ? QStringLiteral("included") : QStringLiteral("excluded"));
        QList<TPivotKey> values = f.filterValues.values();
        // A QSet has no fixed order, so the values are sorted to write the same filter in the same
        // order each time.
        std::sort(values.begin(), values.end(),
                  [](const TPivotKey &a, const TPivotKey &b) { return TPivotKey::compare(a, b) < 0; });
        ini.writeInteger(section, QStringLiteral("FilterCount"), int(values.size()));
        for (int v = 0; v < values.size(); ++v)
            ini.writeString(section, QStringLiteral("Filter") + QString::number(v), encode(values[v].toStorage()));
    }
    storePaths(engine, ini, axRows, QStringLiteral("Row"));
    storePaths(engine, ini, axColumns, QStringLiteral("Column"));
}

void Restore(TPivotEngine &engine, const TIniFile &ini)
{
    struct Placement
    {
        int field;
        bool stored;
        int index;
    };
    // One list per area, indexed by TPivotArea. Placements are collected before any field is
    // moved, so each areaIndex read below is still the one from before the restore.
    std::array<std::vector<Placement>, 5> areas;
    for (int i = 0; i < engine.fieldCount(); ++i) {
        const TPivotField &f = engine.field(i);
        const QString section = FieldPrefix + encode(f.name);
        if (!ini.sectionExists(section)) {
            areas[f.area].push_back({i, false, f.areaIndex});
            continue;
        }
        const int area = nameIndex(AreaNames, ini.readString(section, QStringLiteral("Area")), f.area);
        areas[area].push_back({i, true, ini.readInteger(section, QStringLiteral("Index"), 0)});
        engine.setFieldVisible(i, ini.readBool(section, QStringLiteral("Visible"), f.visible));
        engine.setFieldSortOrder(
            i, ini.readString(section, QStringLiteral("Sort")) == QLatin1String("desc") ? soDescending : soAscending);
        engine.setFieldSummary(
            i, TPivotSummary(nameIndex(SummaryNames, ini.readString(section, QStringLiteral("Summary")), f.summary)));
        engine.setFieldWidth(i, ini.readInteger(section, QStringLiteral("Width"), f.width));
        QSet<TPivotKey> values;
        const int count = ini.readInteger(section, QStringLiteral("FilterCount"), 0);
        for (int v = 0; v < count; ++v)
            if (const auto key = TPivotKey::fromStorage(
                    decode(ini.readString(section, QStringLiteral("Filter") + QString::number(v)))))
                values.insert(*key);
        // Any text other than "included" means an excluding filter.
        const bool included = ini.readString(section, QStringLiteral("FilterType")) == QLatin1String("included");
        engine.setFieldFilter(i, included ? ftIncluded : ftExcluded, values);
    }
    // Stored fields take their stored order; the ones the file does not know follow.
    for (size_t a = 0; a < areas.size(); ++a) {
        std::vector<Placement> &list = areas[a];
        // Example: stored fields with indexes 3 and 1 and an unknown field with index 0 end as 1,
        // 3, unknown, and get the positions 0, 1 and 2. Gaps in the stored indexes close up, and
        // the stable sort keeps the engine's field order between equal indexes.
        std::stable_sort(list.begin(), list.end(), [](const Placement &x, const Placement &y) {
            if (x.stored != y.stored)
                return x.stored;
            return x.index < y.index;
        });
        for (int p = 0; p < int(list.size()); ++p)
            engine.moveField(list[p].field, TPivotArea(a), p);
    }
    restorePaths(engine, ini, axRows, QStringLiteral("Row"));
    restorePaths(engine, ini, axColumns, QStringLiteral("Column"));
}

// The folder is joined as it is, so it must end with its separator: "/cfg/", "a", "FormX" and
// "Grid 1" give "/cfg/aFormX_Grid1_v1.ini".
QString NomeArquivoIniPivot(const QString &pasta, const QString &prefixo, const QString &formName,
                            const QString &pivotName)
{
    // Every part but the folder comes from settings and object names: cleaned to letters,
    // digits, "-" and "_", none can lead the file out of the folder.
    const auto limpo = [](const QString &text) {
        QString out;
        for (const QChar c : text)
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                || c == u'-')
                out += c;
        return out;
    };
    return QStringLiteral("%1%2%3_%4_%5.ini")
        .arg(pasta, limpo(prefixo), limpo(formName), limpo(pivotName), QStringLiteral("v1"));
}

// The file is loaded before storing so that its other sections are still there when it is saved.
bool StoreToIniFile(const TPivotEngine &engine, const QString &path)
{
    try {
        TIniFile ini(path);
        ini.load();
        Store(engine, ini);
        ini.save();
        return true;
    } catch (const EError &) {
        return false;
    }
}

// The engine is touched only after the file has been found and loaded; until then a false result
// leaves it as it was.
bool RestoreFromIniFile(TPivotEngine &engine, const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        TIniFile ini(path);
        if (!ini.load())
            return false;
        Restore(engine, ini);
        return true;
    } catch (const EError &) {
        return false;
    }
}

} // namespace TPivotLayout
