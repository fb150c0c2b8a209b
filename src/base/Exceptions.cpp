/*
 * Keeps an exception's text both as a QString and as the UTF-8 bytes behind what(), and turns a
 * failed assertion into EAssertionFailed.
 */
#include "Exceptions.h"

#include <QFileInfo>

// m_what must read m_message, since the parameter is already moved from; m_message is declared
// first.
EError::EError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

void EError::setMessage(const QString &message)
{
    m_message = message;
    m_what = message.toUtf8();
}

EOrbentaError::EOrbentaError(QString message, QObject *control) : EError(std::move(message)), m_control(control) {}

void orbentaAssertFailed(const char *condition, const QString &message, const char *file, int line)
{
    const QString text = message.isEmpty() ? QString::fromUtf8(condition) : message;
    throw EAssertionFailed(
        QStringLiteral("%1 (%2, line %3)").arg(text, QFileInfo(QString::fromUtf8(file)).fileName()).arg(line));
}
