/*
 * Holds an INI text as a list of lines, each with its raw bytes beside the decoded name and value,
 * and answers reads and writes by searching that list. load fills it through loadFromBytes, the
 * write methods replace or insert single lines, and toBytes joins the raw bytes again for save.
 * Changes stay in memory until save, and loading again drops them. Lookups go through findSection
 * and findEntry, so where a section or key is repeated, the first one counts.
 */
#include "IniFile.h"

#include "Exceptions.h"
#include "Win1252Codec.h"

#include <QFile>
#include <QSaveFile>

TIniFile::TIniFile(QString path, Encoding encoding) : m_path(std::move(path)), m_encoding(encoding) {}

QString TIniFile::decode(const QByteArray &bytes) const
{
    return m_encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : TWin1252Codec::decode(bytes);
}

QByteArray TIniFile::encode(const QString &text) const
{
    return m_encoding == Encoding::Utf8 ? text.toUtf8() : TWin1252Codec::encode(text);
}

bool TIniFile::load()
{
    QFile file(m_path);
    if (!file.exists()) {
        // Clears what an earlier load left, so a reused object does not show old values for a
        // missing file.
        loadFromBytes({});
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(m_path, file.errorString()));
    loadFromBytes(file.readAll());
    return true;
}

void TIniFile::loadFromBytes(const QByteArray &input)
{
    m_lines.clear();
    QByteArray bytes = input;
    m_bom = m_encoding == Encoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        bytes.remove(0, 3); // written back in toBytes
    const qsizetype firstLf = bytes.indexOf('\n');
    // The first line end sets the one toBytes writes after each line; a text without a line feed
    // gets CRLF.
    m_eol = (firstLf > 0 && bytes[firstLf - 1] == '\r') || firstLf < 0 ? QByteArray("\r\n") : QByteArray("\n");
    // Remembers whether the last line was ended, so toBytes neither adds nor drops that end. An
    // empty text counts as ended.
    m_finalEol = bytes.isEmpty() || bytes.endsWith('\n');

    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray raw = bytes.mid(start, end - start);
        if (raw.endsWith('\r'))
            raw.chop(1);
        // When the last line has no line feed, end is the size, so start passes it and the loop
        // stops.
        start = end + 1;

        Line line;
        line.raw = raw;
        const QByteArray trimmed = raw.trimmed();
        // Text after the first "]" is ignored for the name but stays in raw: "[Geral] x" is the
        // section "Geral".
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            line.kind = Line::Section;
            line.name = decode(trimmed.mid(1, trimmed.indexOf(']') - 1)).trimmed();
        } else if (!trimmed.startsWith(';') && !trimmed.startsWith('#') && trimmed.contains('=')) {
            // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
            const qsizetype eq = raw.indexOf('=');
            line.kind = Line::Entry;
            line.name = decode(raw.left(eq)).trimmed();
            line.value = decode(raw.mid(eq + 1)).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

QByteArray TIniFile::toBytes() const
{
    QByteArray out = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_finalEol)
            out += m_eol;
    }
    return out;
}

void TIniFile::save(bool privateFile) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw EError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, file.errorString()));
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile remembers a failed write and then makes commit return false, so the check below
    // covers this call too. Until commit succeeds the old file stays in place.
    file.write(toBytes());
    if (!file.commit())
        throw EError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, file.errorString()));
}

int TIniFile::findSection(const QString &section, int *end) const
{
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (m_lines[i].kind == Line::Section && m_lines[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            if (end) {
                // For the lines "[A]", "x=1", "[B]", looking up A returns 0 and sets end to 2, the
                // index of the next header.
                int j = i + 1;
                while (j < static_cast<int>(m_lines.size()) && m_lines[j].kind != Line::Section)
                    ++j;
                *end = j;
            }
            return i;
        }
    }
    return -1;
}

int TIniFile::findEntry(const QString &section, const QString &key) const
{
    int end = 0;
    const int start = findSection(section, &end);
    if (start < 0)
        return -1;
    // The search starts below a header, so entries above the first section of the file are not
    // found.
    for (int i = start + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Entry && m_lines[i].name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int i = findEntry(section, key);
    return i < 0 ? def : m_lines[i].value;
}

int TIniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key gives an empty text, which fails to convert and so yields def, as does any
    // text that is not a number. "$1F" gives 31.
    const QString text = readString(section, key);
    // hexadecimal in the Pascal notation is accepted as the platform's reader did
    const int value = text.startsWith(u'$') ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? value : def;
}

bool TIniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero number is true. A word such as "true" is not a number and yields def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    // Trimmed as a reload would read it, while raw keeps the spaces the caller gave.
    entry.value = value.trimmed();
    entry.raw = encode(key) + '=' + encode(value);

    const int existing = findEntry(section, key);
    if (existing >= 0) {
        entry.name = m_lines[existing].name; // keep the key's spelling
        // The whole line is rebuilt, so spaces around "=" go: "Porta = 1" set to 2 becomes
        // "Porta=2".
        entry.raw = encode(entry.name) + '=' + encode(value);
        m_lines[existing] = std::move(entry);
        return;
    }
    int end = 0;
    if (findSection(section, &end) < 0) {
        Line header;
        header.kind = Line::Section;
        header.name = section;
        header.raw = '[' + encode(section) + ']';
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(entry));
        m_finalEol = true;
        return;
    }
    // after the section's last entry, before its trailing blank lines
    int at = end;
    // With "[A]", "x=1", a blank line and "[B]", end is 3 and at becomes 2, so the new entry
    // follows "x=1". A comment line or the header itself stops the walk back.
    while (at > 0 && m_lines[at - 1].kind == Line::Other && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, std::move(entry));
    // The list has already grown by one, so this holds when the new entry is the last line.
    if (at == static_cast<int>(m_lines.size()) - 1)
        m_finalEol = true;
}

void TIniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void TIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::sections() const
{
    QStringList out;
    // A repeated section is listed once, in the spelling of its first header.
    for (const Line &l : m_lines)
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    return out;
}

QStringList TIniFile::keys(const QString &section) const
{
    QStringList out;
    int end = 0;
    const int start = findSection(section, &end);
    if (start < 0)
        return out;
    for (int i = start + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Entry && !out.contains(m_lines[i].name, Qt::CaseInsensitive))
            out << m_lines[i].name;
    return out;
}

bool TIniFile::sectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TIniFile::valueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

void TIniFile::deleteKey(const QString &section, const QString &key)
{
    const int i = findEntry(section, key);
    // One line goes; a later duplicate of the key in the section then becomes the one found.
    if (i >= 0)
        m_lines.erase(m_lines.begin() + i);
}

void TIniFile::eraseSection(const QString &section)
{
    int end = 0;
    const int start = findSection(section, &end);
    // Comments and blank lines up to the next header go with the section.
    if (start >= 0)
        m_lines.erase(m_lines.begin() + start, m_lines.begin() + end);
}
