#pragma once

// The system's exception hierarchy. Failures are exceptions: EValidationError for what the
// user can correct, EExpectedError for outside systems and devices, EAssertionFailed for
// programming errors. Every class reports its own name, which the program-wide error filter
// and the remote-call layer (faults travel by class name) rely on.
//
//   throw EValidationError(QStringLiteral("Informe o nome."), ui->edtNome);

#include <QByteArray>
#include <QPointer>
#include <QObject>
#include <QString>

#include <exception>

// Declares an exception class with its constructors and its name.
#define ORBENTA_EXCEPTION(Name, Base)                                                                                  \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        QString className() const override { return QStringLiteral(#Name); }                                           \
        [[noreturn]] void raise() const override { throw *this; }                                                      \
        Name *clone() const override { return new Name(*this); }                                                       \
    };

// Root of every exception the system raises (the run-time library's base exception).
class EError : public std::exception
{
public:
    explicit EError(QString message = {});
    ~EError() override = default;

    const QString &message() const noexcept { return m_message; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return m_what.constData(); }

    virtual QString className() const { return QStringLiteral("EError"); }
    // Throws a copy of the dynamic type, so an exception held by the base can be raised again.
    [[noreturn]] virtual void raise() const { throw *this; }
    virtual EError *clone() const { return new EError(*this); }

private:
    QString m_message;
    QByteArray m_what;
};

// An error that may concern a control; the error filter then shows it as a balloon on it.
class EOrbentaError : public EError
{
public:
    explicit EOrbentaError(QString message = {}, QObject *control = nullptr);

    QObject *control() const { return m_control.data(); }
    QString className() const override { return QStringLiteral("EOrbentaError"); }
    [[noreturn]] void raise() const override { throw *this; }
    EOrbentaError *clone() const override { return new EOrbentaError(*this); }

private:
    QPointer<QObject> m_control;
};

// A problem the user can correct; the Portuguese message is shown as it is.
ORBENTA_EXCEPTION(EValidationError, EOrbentaError)
// An expected failure of an outside system or device.
ORBENTA_EXCEPTION(EExpectedError, EOrbentaError)
// The run time's conversion error (a text that is not a number, a date out of range).
ORBENTA_EXCEPTION(EConvertError, EError)
// A programming error: a broken precondition, with source file and line in the message.
ORBENTA_EXCEPTION(EAssertionFailed, EError)

[[noreturn]] void orbentaAssertFailed(const char *condition, const QString &message, const char *file, int line);

// Checked in every build: the preconditions the design states are part of the behaviour.
#define ORBENTA_ASSERT(cond)                                                                                           \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            orbentaAssertFailed(#cond, QString(), __FILE__, __LINE__);                                                 \
    } while (false)

#define ORBENTA_ASSERT_MSG(cond, msg)                                                                                  \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            orbentaAssertFailed(#cond, (msg), __FILE__, __LINE__);                                                     \
    } while (false)
