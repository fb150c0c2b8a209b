#pragma once

// TSQLUtils is the one object of the client that knows the server database's SQL dialect: it
// formats the date, time and number literals of the WHERE texts the data sets send, checks that
// dates lie within the database's range, builds "column contains text" tests, reads constraint
// names out of database error messages and gives the clock and counter queries. One instance
// per process, installed at start-up; SQL Server (TSQLUtilsMSSQL) is the dialect in use.
//
//   TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
//   QString lit = GetSQLUtils().Data(TDateTime::fromDate(QDate(2024, 2, 29)));   // '20240229'

#include "base/Currency.h"
#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QString>

#include <memory>

// A date outside the range the database accepts.
ORBENTA_EXCEPTION(EValidationDateOutOfBounds, EValidationError)

class TSQLUtils
{
public:
    virtual ~TSQLUtils() = default;

    virtual QString FormatarContaining(const QString &NomeCampo, const QString &Trecho) const = 0;
    virtual QString ObterNomeConstraint(const QString &Mensagem) const = 0;
    virtual QString SelectDataHoraServidor() const = 0;
    virtual QString SelectGenerator(const QString &NomeGenerator) const = 0;
    virtual QString UniqueConstraintIdentifier() const { return QStringLiteral("UNQ"); }
    virtual bool ForeignKeyViolation(const QString &ErroMsg) const = 0;

    // General number format with "." and no thousands separator, not quoted: 1.5 gives "1.5".
    QString Currency(TCurrency AValue) const;
    QString Data(TDateTime ADate) const;
    QString DataHora(TDateTime ADateTime) const;
    QString Hora(TDateTime ATime) const;
    // Raises EValidationDateOutOfBounds "Data fora do limite permitido.".
    void ValidarData(TDateTime ADate) const;
    bool DataValida(TDateTime ADate) const;

    // Installs the process's dialect; a second one raises "Instância do SQLUtils já definida.".
    static void Install(std::unique_ptr<TSQLUtils> utils);
    // Frees the installed instance (end of the process, and tests).
    static void Uninstall();

protected:
    QString m_dateMask;
    QString m_dateTimeMask;
    QString m_timeMask;
    TDateTime m_minDate;
    TDateTime m_maxDate;
};

// The installed dialect; raises "Instância do SQLUtils não definida." when there is none.
TSQLUtils &GetSQLUtils();

class TSQLUtilsMSSQL : public TSQLUtils
{
public:
    TSQLUtilsMSSQL();

    QString FormatarContaining(const QString &NomeCampo, const QString &Trecho) const override;
    QString ObterNomeConstraint(const QString &Mensagem) const override;
    QString SelectDataHoraServidor() const override;
    QString SelectGenerator(const QString &NomeGenerator) const override;
    bool ForeignKeyViolation(const QString &ErroMsg) const override;
};

// A text as an SQL string literal: single quotes, inner quotes doubled.
QString QuotedStr(const QString &text);
// Formats a date-time with the masks the dialects use: yyyy, mm, dd, hh, nn, ss, zzz.
QString FormatDateTimeMask(const QString &mask, TDateTime value);
