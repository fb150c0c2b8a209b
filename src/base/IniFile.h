#pragma once

// The project's INI reader and writer. It keeps the file as it was: comments, blank lines,
// order, unknown lines and line ends stay byte for byte, and only the lines of changed keys are
// rewritten. Values are plain texts ("a,b,c" stays one value); section and key names compare
// without letter case, as the Windows profile functions do.
//
//   TIniFile ini(path);
//   ini.load();
//   ini.writeString("Servidor0", "Endereco", "srv1,srv2");
//   ini.save();

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TIniFile
{
public:
    enum class Encoding { Utf8, Windows1252 };

    explicit TIniFile(QString path = {}, Encoding encoding = Encoding::Utf8);

    const QString &path() const { return m_path; }

    // Reads the file; a missing file is an empty INI and returns false. A file that exists but
    // cannot be read raises EError naming it.
    bool load();
    void loadFromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Writes the file atomically (a temporary file renamed over it). `privateFile` gives it
    // mode 0600, for files that hold a secret.
    void save(bool privateFile = false) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    struct Line
    {
        enum Kind { Other, Section, Entry } kind = Other;
        QByteArray raw; // the line as read, without its line end
        QString name; // section name or key, trimmed
        QString value; // entry value, trimmed
    };

    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;
    // Index of the section header, or -1; `end` receives the index after its last line.
    int findSection(const QString &section, int *end = nullptr) const;
    int findEntry(const QString &section, const QString &key) const;

    QString m_path;
    Encoding m_encoding;
    std::vector<Line> m_lines;
    QByteArray m_eol = "\r\n";
    bool m_finalEol = true;
    bool m_bom = false;
};
