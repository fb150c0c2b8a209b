#include "LogRedactor.h"

#include <QRegularExpression>

const QString TLogRedactor::Mask = QStringLiteral("***");

namespace {

// Words that make a name secret, in upper case.
const char *const SecretWords[] = {"SENHA",  "PASSWORD", "PASSWD",     "PWD",         "TOKEN",      "SECRET",
                                   "APIKEY", "API_KEY",  "PRIVATEKEY", "PRIVATE_KEY", "CREDENCIAL", "CREDENTIAL"};

bool hasSecretWord(const QString &upperName)
{
    for (const char *w : SecretWords) {
        if (upperName.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

// "name =" or "name:", the start of a name/value pair.
const QRegularExpression &namePattern()
{
    static const QRegularExpression re(QStringLiteral(R"(([A-Za-z_][\w.\-]*)\s*[=:]\s*)"));
    return re;
}

// The end of the value that starts at `from`: a quoted text, or up to a blank, ";", "," or "&".
qsizetype valueEnd(const QString &text, qsizetype from)
{
    if (from < text.size() && (text[from] == u'"' || text[from] == u'\'')) {
        const qsizetype close = text.indexOf(text[from], from + 1);
        return close < 0 ? text.size() : close + 1;
    }
    qsizetype i = from;
    while (i < text.size() && !text[i].isSpace() && text[i] != u';' && text[i] != u',' && text[i] != u'&')
        ++i;
    return i;
}

// scheme://user:password@host
const QRegularExpression &urlPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(([a-zA-Z][\w+.\-]*://[^\s:/@]+:)([^\s@/]+)@)"));
    return re;
}

// The columns that hold a setting's value.
bool isValueColumn(const QString &name)
{
    const QString upper = name.trimmed().toUpper();
    return upper == u"VALOR" || upper == u"VALUE" || upper == u"DADOS";
}

} // namespace

void TLogRedactor::RegisterSecretName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_names.insert(name.toUpper());
}

bool TLogRedactor::IsSecretName(const QString &name) const
{
    const QString upper = name.trimmed().toUpper();
    if (hasSecretWord(upper))
        return true;
    QMutexLocker lock(&m_mutex);
    return m_names.contains(upper);
}

QString TLogRedactor::RedactText(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QRegularExpressionMatch m = namePattern().match(text, pos);
        if (!m.hasMatch())
            break;
        if (!IsSecretName(m.captured(1))) {
            // The value may itself hold "senha=...": look again right after the separator.
            pos = m.capturedEnd(0) > m.capturedStart(0) ? m.capturedEnd(0) : pos + 1;
            continue;
        }
        const qsizetype start = m.capturedEnd(0);
        const qsizetype end = valueEnd(text, start);
        out += QStringView(text).mid(last, start - last);
        if (end > start)
            out += Mask;
        last = end;
        pos = std::max(end, start + 1);
    }
    out += QStringView(text).mid(last);
    out.replace(urlPattern(), QStringLiteral("\\1") + Mask + QStringLiteral("@"));
    return out;
}

QVariant TLogRedactor::RedactValue(const QString &name, const QVariant &value) const
{
    if (IsSecretName(name) && !value.isNull())
        return Mask;
    return value;
}

std::vector<std::pair<QString, QVariant>>
TLogRedactor::RedactFields(std::vector<std::pair<QString, QVariant>> fields) const
{
    // A row of the settings table names its setting in one column and holds its value in
    // another: a row that names a secret has its value columns masked.
    bool namesSecret = false;
    for (const auto &[name, value] : fields)
        if (value.typeId() == QMetaType::QString && IsSecretName(value.toString()))
            namesSecret = true;
    for (auto &[name, value] : fields) {
        if (namesSecret && !value.isNull() && isValueColumn(name)) {
            value = Mask;
            continue;
        }
        value = RedactValue(name, value);
        if (value.typeId() == QMetaType::QString)
            value = RedactText(value.toString());
    }
    return fields;
}
