/*
 * Saves and restores how a grid's columns are arranged, along two separate paths that share
 * NomeSeguro. For a grid with a controller, the object tree above the view, the prefix setting and
 * the data set's fields yield a file name, and the Ini functions copy column state between the
 * controller and that file. For a plain header view, the caller passes in an open TIniFile and a
 * section, and keeps charge of loading and saving it. Reading tolerates partial data on both
 * paths: entries that match no column are skipped, and columns without an entry stay in the
 * arrangement.
 */
#include "GridLayout.h"

#include "base/IniFile.h"
#include "core/ParamManager.h"

#include <QCryptographicHash>
#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QWidget>

#include <map>

namespace {

// Names of dynamic properties set on the marked objects. The Marcar functions and the parent walks
// below must use the same strings, since a property that was never set simply reads as false.
const char *const FormMark = "orbentaForm";
const char *const FrameMark = "orbentaFrame";

// These words are part of the file format and must match the table in summaryFromName, or a saved
// summary comes back as none. No summary is written as an empty string.
QString summaryName(const std::optional<TSummaryKind> &kind)
{
    if (!kind)
        return {};
    switch (*kind) {
    case TSummaryKind::skSum: return QStringLiteral("Soma");
    case TSummaryKind::skMin: return QStringLiteral("Minimo");
    case TSummaryKind::skMax: return QStringLiteral("Maximo");
    case TSummaryKind::skCount: return QStringLiteral("Contagem");
    case TSummaryKind::skAverage: return QStringLiteral("Media");
    }
    return {};
}

// The match is exact, case included; an unknown word gives no summary rather than an error.
std::optional<TSummaryKind> summaryFromName(const QString &name)
{
    static const std::map<QString, TSummaryKind> kinds = {
        {QStringLiteral("Soma"), TSummaryKind::skSum},      {QStringLiteral("Minimo"), TSummaryKind::skMin},
        {QStringLiteral("Maximo"), TSummaryKind::skMax},    {QStringLiteral("Contagem"), TSummaryKind::skCount},
        {QStringLiteral("Media"), TSummaryKind::skAverage},
    };
    const auto it = kinds.find(name);
    return it == kinds.end() ? std::nullopt : std::optional<TSummaryKind>(it->second);
}

// Sets column sections apart from "Grade": a column named Valor is stored under [Coluna.Valor].
const QString ColumnPrefix = QStringLiteral("Coluna.");

} // namespace

namespace GridLayout {

void MarcarComoFormulario(QObject *object)
{
    object->setProperty(FormMark, true);
}

void MarcarComoFrame(QObject *object)
{
    object->setProperty(FrameMark, true);
}

// The class is tested by its name, so this unit needs no TFormBase header. The window test comes
// last and applies to widgets only.
static bool isForm(const QObject *o)
{
    if (o->property(FormMark).toBool() || o->inherits("TFormBase"))
        return true;
    const auto *w = qobject_cast<const QWidget *>(o);
    return w && w->isWindow();
}

// The walk starts at the parent, so a view that is itself a window is not taken as its own form.
// The nearest form wins.
QObject *FormularioDe(const QObject *object)
{
    for (QObject *o = object ? object->parent() : nullptr; o; o = o->parent())
        if (isForm(o))
            return o;
    return nullptr;
}

// The form test comes before the frame test: a frame mark on the form itself or above it does not
// count, and the name never mixes a frame with a form nested inside it.
QObject *FrameDe(const QObject *object)
{
    for (QObject *o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (isForm(o))
            return nullptr;
        if (o->property(FrameMark).toBool())
            return o;
    }
    return nullptr;
}

void RegisterGridSettings(TParamManager &manager)
{
    if (!manager.HasParam(QStringLiteral("PrefixoArquivoGridsIni")))
        manager.RegisterParam(QStringLiteral("PrefixoArquivoGridsIni"), QString(), ssGlobal, psLocal);
}

// Falls back to an empty prefix while the setting is unregistered, so file names can be built
// before RegisterGridSettings has run.
QString Prefixo()
{
    TParamManager &m = GetParamManager();
    return m.HasParam(QStringLiteral("PrefixoArquivoGridsIni"))
               ? m.GetParamValue(QStringLiteral("PrefixoArquivoGridsIni")).toString()
               : QString();
}

// The trailing slash matters: NomeArquivoIniGrid puts the prefix directly after the folder.
QString PastaGrids()
{
    const QString folder = GetParamManager().AppDataFolder() + QStringLiteral("Grids/");
    QDir().mkpath(folder);
    return folder;
}

// Works on UTF-16 units and keeps the length: "São Paulo" becomes "S_o_Paulo", and a character
// outside the basic plane becomes two underscores.
QString NomeSeguro(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        out += ok ? c : QChar(u'_');
    }
    return out;
}

// The digest only serves as a fingerprint: 32 hexadecimal digits that are valid in a file name
// whatever the field names contain. Field order counts, so reordering the fields also changes it.
QString VersaoLayoutGrid(const TGridDataController &controller)
{
    const TDataSet *ds = controller.DataSet();
    if (!ds)
        return QStringLiteral("v1");
    QByteArray names;
    for (int i = 0; i < ds->FieldCount(); ++i)
        names += ds->Fields(i).FieldName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(names, QCryptographicHash::Md5).toHex());
}

QString NomeArquivoIniGrid(const QObject *view, const TGridDataController &controller, const QString &pasta,
                           const QString &prefixo)
{
    QString owner;
    if (const QObject *form = FormularioDe(view))
        owner = NomeSeguro(form->objectName());
    if (const QObject *frame = FrameDe(view))
        owner += u'_' + NomeSeguro(frame->objectName());
    // One call with all five arguments substitutes them in a single pass, so a "%1" inside the
    // folder path is not expanded again. With no prefix, form FrmClientes, frame fraLista and view
    // grid give "FrmClientes_fraLista_grid_v1.ini" when there is no data set.
    return QStringLiteral("%1%2%3_%4_%5.ini")
        .arg(pasta, NomeSeguro(prefixo), owner, NomeSeguro(view->objectName()), VersaoLayoutGrid(controller));
}

QString NomeArquivoIniGrid(const QObject *view, const TGridDataController &controller)
{
    return NomeArquivoIniGrid(view, controller, PastaGrids(), Prefixo());
}

void StoreToIniFile(const TGridDataController &controller, const QString &path)
{
    try {
        TIniFile ini(path);
        ini.writeInteger(QStringLiteral("Grade"), QStringLiteral("Versao"), 1);
        for (const TGridColumn &c : controller.Columns()) {
            const QString section = ColumnPrefix + c.name;
            ini.writeBool(section, QStringLiteral("Visivel"), c.visible);
            ini.writeInteger(section, QStringLiteral("Posicao"), c.position);
            ini.writeInteger(section, QStringLiteral("Largura"), c.width);
            ini.writeInteger(section, QStringLiteral("Ordem"), c.sortIndex);
            ini.writeBool(section, QStringLiteral("Descendente"), c.sortOrder == Qt::DescendingOrder);
            ini.writeInteger(section, QStringLiteral("Grupo"), c.groupIndex);
            ini.writeString(section, QStringLiteral("Sumario"), summaryName(c.summary));
        }
        ini.save();
    } catch (const EError &) {
        // A layout that cannot be written is lost; the grid works on.
    }
}

bool RestoreFromIniFile(TGridDataController &controller, const QString &path)
{
    TIniFile ini(path);
    try {
        if (!ini.load())
            return false;
    } catch (const EError &) {
        return false;
    }
    // Reached only once the file has loaded, so a failed load leaves the controller untouched. The
    // changes below stay inside one BeginUpdate and EndUpdate pair.
    controller.BeginUpdate();
    std::vector<std::pair<int, int>> positions; // stored position, column
    for (const QString &section : ini.sections()) {
        if (!section.startsWith(ColumnPrefix, Qt::CaseInsensitive))
            continue;
        const int col = controller.IndexOfName(section.mid(ColumnPrefix.size()));
        if (col < 0)
            continue;
        TGridColumn &c = controller.Column(col);
        c.visible = ini.readBool(section, QStringLiteral("Visivel"), c.visible);
        // A missing width keeps the current one, yet both pass through the clamp: 0 becomes 8 and
        // 9000 becomes 4000.
        c.width = std::clamp(ini.readInteger(section, QStringLiteral("Largura"), c.width), 8, 4000);
        c.sortIndex = ini.readInteger(section, QStringLiteral("Ordem"), -1);
        c.sortOrder = ini.readBool(section, QStringLiteral("Descendente")) ? Qt::DescendingOrder : Qt::AscendingOrder;
        // A column without a field is never grouped, whatever the file says.
        c.groupIndex = c.field ? ini.readInteger(section, QStringLiteral("Grupo"), -1) : -1;
        c.summary = summaryFromName(ini.readString(section, QStringLiteral("Sumario")));
        positions.emplace_back(ini.readInteger(section, QStringLiteral("Posicao"), c.position), col);
    }
    // Stored columns take their stored order; columns the file does not know keep theirs after.
    std::stable_sort(positions.begin(), positions.end());
    std::vector<int> order;
    for (const auto &[pos, col] : positions)
        order.push_back(col);
    for (int col : controller.ColumnsInOrder(false))
        if (std::find(order.begin(), order.end(), col) == order.end())
            order.push_back(col);
    // Positions are renumbered from 0, which removes gaps and duplicates. If the file stores B at
    // 0 and A at 5 and does not know C, the result is B 0, A 1, C 2.
    for (int i = 0; i < int(order.size()); ++i)
        controller.Column(order[i]).position = i;
    controller.EndUpdate();
    controller.Refresh();
    // TGridModel answers this signal by announcing new header data.
    emit controller.columnsChanged();
    return true;
}

namespace {

// The key comes from the header text, so it survives a reordering of the model's columns but not a
// renamed caption. "Valor (R$)" becomes "Valor__R__"; a column without text uses its logical
// number.
QString chaveColuna(const QHeaderView &header, int logical)
{
    const QString texto =
        header.model() ? header.model()->headerData(logical, header.orientation()).toString() : QString();
    return NomeSeguro(texto.isEmpty() ? QString::number(logical) : texto);
}

} // namespace

void StoreHeaderToIni(const QHeaderView &header, TIniFile &ini, const QString &section)
{
    // Clearing the section first drops the keys of columns that were renamed or removed since the
    // last save.
    ini.eraseSection(section);
    for (int c = 0; c < header.count(); ++c) {
        const QString chave = chaveColuna(header, c);
        ini.writeInteger(section, chave + QStringLiteral(".Posicao"), header.visualIndex(c));
        ini.writeBool(section, chave + QStringLiteral(".Visivel"), !header.isSectionHidden(c));
        // Qt reports size 0 for a hidden section, so its width is left out, and the restore then
        // does not resize that column.
        if (!header.isSectionHidden(c))
            ini.writeInteger(section, chave + QStringLiteral(".Largura"), header.sectionSize(c));
    }
    const int ordem = header.isSortIndicatorShown() ? header.sortIndicatorSection() : -1;
    ini.writeString(section, QStringLiteral("Ordem"),
                    ordem >= 0 && ordem < header.count() ? chaveColuna(header, ordem) : QString());
    ini.writeBool(section, QStringLiteral("Decrescente"), header.sortIndicatorOrder() == Qt::DescendingOrder);
}

bool RestoreHeaderFromIni(QHeaderView &header, const TIniFile &ini, const QString &section)
{
    if (!ini.sectionExists(section))
        return false;
    bool lido = false;
    std::map<int, int> posicoes; // wanted visual position -> logical column
    for (int c = 0; c < header.count(); ++c) {
        const QString chave = chaveColuna(header, c);
        // The store writes this key for every column, so its absence means the section does not
        // know the column.
        if (!ini.valueExists(section, chave + QStringLiteral(".Visivel")))
            continue;
        lido = true;
        header.setSectionHidden(c, !ini.readBool(section, chave + QStringLiteral(".Visivel"), true));
        const int largura = ini.readInteger(section, chave + QStringLiteral(".Largura"), 0);
        if (largura > 0 && largura <= 4000)
            header.resizeSection(c, largura);
        const int posicao = ini.readInteger(section, chave + QStringLiteral(".Posicao"), -1);
        // emplace keeps the first column that claims a position; a later claimant is not moved
        // explicitly.
        if (posicao >= 0 && posicao < header.count())
            posicoes.emplace(posicao, c);
    }
    // From the leftmost wanted position on, so that later moves do not undo earlier ones.
    for (const auto &[posicao, c] : posicoes)
        header.moveSection(header.visualIndex(c), posicao);
    const QString ordem = ini.readString(section, QStringLiteral("Ordem"));
    // An empty stored name skips the loop and leaves the header's current sort indicator as it is.
    for (int c = 0; c < header.count() && !ordem.isEmpty(); ++c)
        if (chaveColuna(header, c) == ordem) {
            header.setSortIndicator(c, ini.readBool(section, QStringLiteral("Decrescente")) ? Qt::DescendingOrder
                                                                                            : Qt::AscendingOrder);
            break;
        }
    return lido;
}

} // namespace GridLayout
