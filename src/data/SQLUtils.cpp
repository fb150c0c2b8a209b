/*
 * Turns values into SQL text for one database dialect and picks facts out of that database's error
 * messages. The base class does the formatting and range checks with masks and limits that the
 * derived constructor fills in, so a new dialect must set all five fields. A dialect has to be
 * installed before GetSQLUtils is called, and the reference it returns is good only until
 * Uninstall.
 */
#include "SQLUtils.h"

#include <QDate>
#include <QTime>

namespace {

std::unique_ptr<TSQLUtils> &installed()
{
    // Created on the first call and returned by reference, so that Install and Uninstall can
    // replace what it holds.
    static std::unique_ptr<TSQLUtils> instance;
    return instance;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// The text between the first pair of `quote` characters at or after `from`; empty when none.
QString between(const QString &text, QChar quote, qsizetype from = 0)
{
    const qsizetype a = text.indexOf(quote, from);
    if (a < 0)
        return {};
    const qsizetype b = text.indexOf(quote, a + 1);
    if (b < 0)
        return {};
    return text.mid(a + 1, b - a - 1);
}

} // namespace

QString QuotedStr(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

QString FormatDateTimeMask(const QString &mask, TDateTime value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        // Tokens are matched from the left and are case-sensitive; "mm" is the month and "nn" the
        // minutes. Other characters are copied, so "yyyymmdd hh:nn" gives "20240229 10:05" for
        // five past ten on 29 February 2024.
        const QStringView rest = QStringView(mask).mid(i);
        if (rest.startsWith(u"yyyy")) {
            out += QString::number(d.year()).rightJustified(4, u'0');
            i += 4;
        } else if (rest.startsWith(u"mm")) {
            out += twoDigits(d.month());
            i += 2;
        } else if (rest.startsWith(u"dd")) {
            out += twoDigits(d.day());
            i += 2;
        } else if (rest.startsWith(u"hh")) {
            out += twoDigits(t.hour());
            i += 2;
        } else if (rest.startsWith(u"nn")) {
            out += twoDigits(t.minute());
            i += 2;
        } else if (rest.startsWith(u"ss")) {
            out += twoDigits(t.second());
            i += 2;
        } else if (rest.startsWith(u"zzz")) {
            out += QString::number(t.msec()).rightJustified(3, u'0');
            i += 3;
        } else {
            out += mask.at(i++);
        }
    }
    return out;
}

void TSQLUtils::Install(std::unique_ptr<TSQLUtils> utils)
{
    if (installed())
        throw EError(QStringLiteral("Instância do SQLUtils já definida."));
    installed() = std::move(utils);
}

void TSQLUtils::Uninstall()
{
    installed().reset();
}

TSQLUtils &GetSQLUtils()
{
    if (!installed())
        throw EError(QStringLiteral("Instância do SQLUtils não definida."));
    return *installed();
}

QString TSQLUtils::Currency(TCurrency AValue) const
{
    QString t = AValue.toString(4);
    // The decimal point stops this loop: 1200 goes from "1200.0000" to "1200." and then loses the
    // point, keeping its own zeros.
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

bool TSQLUtils::DataValida(TDateTime ADate) const
{
    // Both limits are themselves valid.
    return !(ADate < m_minDate) && !(m_maxDate < ADate);
}

void TSQLUtils::ValidarData(TDateTime ADate) const
{
    if (!DataValida(ADate))
        throw EValidationDateOutOfBounds(QStringLiteral("Data fora do limite permitido."));
}

QString TSQLUtils::Data(TDateTime ADate) const
{
    ValidarData(ADate);
    return QuotedStr(FormatDateTimeMask(m_dateMask, ADate));
}

QString TSQLUtils::DataHora(TDateTime ADateTime) const
{
    ValidarData(ADateTime);
    return QuotedStr(FormatDateTimeMask(m_dateTimeMask, ADateTime));
}

QString TSQLUtils::Hora(TDateTime ATime) const
{
    // Only the time of day is used, so the date range is not checked.
    return QuotedStr(FormatDateTimeMask(m_timeMask, ATime.timePart()));
}

TSQLUtilsMSSQL::TSQLUtilsMSSQL()
{
    // SQL Server reads dates without separators the same way under any language or date format
    // setting.
    m_dateMask = QStringLiteral("yyyymmdd");
    m_dateTimeMask = QStringLiteral("yyyymmdd hh:nn:ss");
    m_timeMask = QStringLiteral("hh:nn:ss");
    m_minDate = TDateTime(-53688.0); // 1 January 1753
    m_maxDate = TDateTime::fromDaysAndMs(2958465, TDateTime::MsPerDay - 1); // 9999-12-31 23:59:59.999
}

QString TSQLUtilsMSSQL::FormatarContaining(const QString &NomeCampo, const QString &Trecho) const
{
    // The user's text is matched literally: LIKE's own wildcards and "[" are bracketed.
    QString text;
    for (QChar c : Trecho) {
        if (c == u'%' || c == u'_' || c == u'[')
            text += u'[' + QString(c) + u']';
        else
            text += c;
    }
    // Searching for "50%" gives LIKE '%50[%]%'. Both arguments go in through one arg call, so a
    // percent sign and digit in the first is not taken as a place for the second.
    return QStringLiteral("%1 LIKE %2").arg(NomeCampo, QuotedStr(u'%' + text + u'%'));
}

QString TSQLUtilsMSSQL::ObterNomeConstraint(const QString &Mensagem) const
{
    QString name;
    const qsizetype unique = Mensagem.indexOf(u"unique index", 0, Qt::CaseInsensitive);
    // The message names the table in quotes before the index, so the search starts after the 12
    // characters of "unique index" to get the index name.
    if (unique >= 0)
        name = between(Mensagem, u'\'', unique + 12);
    else if (Mensagem.contains(u"UNIQUE KEY constraint", Qt::CaseInsensitive) && Mensagem.contains(u'\''))
        name = between(Mensagem, u'\'');
    else
        name = between(Mensagem, u'"');
    // When no name is found the caller gets the whole message back, not an empty text.
    return name.isEmpty() ? Mensagem : name;
}

QString TSQLUtilsMSSQL::SelectDataHoraServidor() const
{
    return QStringLiteral("SELECT GETDATE()");
}

QString TSQLUtilsMSSQL::SelectGenerator(const QString &NomeGenerator) const
{
    // One UPDATE raises the counter and reads the new value, so two clients cannot get the same
    // number: a stored 41 becomes 42 and 42 is returned. If no row has the name, the result is
    // NULL.
    return QStringLiteral("DECLARE @NEW_VALUE INT; UPDATE GENERATORS WITH(SERIALIZABLE) SET @NEW_VALUE = "
                          "[VALUE] = [VALUE] + 1 WHERE [NAME] = '%1';SELECT @NEW_VALUE")
        .arg(QString(NomeGenerator).replace(u'\'', QStringLiteral("''")));
}

bool TSQLUtilsMSSQL::ForeignKeyViolation(const QString &ErroMsg) const
{
    // SQL Server says "FOREIGN KEY" when a child row lacks its parent and "REFERENCE" when a
    // parent still has children. The match is case-sensitive.
    return ErroMsg.contains(u"FOREIGN KEY") || ErroMsg.contains(u"REFERENCE");
}
