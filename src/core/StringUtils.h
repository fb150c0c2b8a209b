#pragma once

// Text routines every subsystem calls: masks of postal codes and tax ids, accent removal,
// digit and letter filters, line breaks, quoting, the date tags the server writes into its
// messages, and RTF to plain text. Positions count characters from 1, as the callers pass them.
//
//   TStringUtils::FormatarCPF(QStringLiteral("11144477735"));   // "111.444.777-35"
//   TStringUtils::SubstituirTagsData(QStringLiteral("Vence em #Date(45351)#"));   // "Vence em 29/02/2024"

#include "base/DateTime.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

class TStringUtils
{
public:
    TStringUtils() = delete;

    // Lower case with the first letter and every letter after a blank upper-cased; the text's
    // last character stays lower case.
    static QString FirstUpper(const QString &str);
    static QString FormatarCEP(const QString &cep); // "12345-678"
    static QString FormatarCPF(const QString &cpf); // "999.999.999-99"
    static QString FormatarCNPJ(const QString &cnpj); // "99.999.999/9999-99"
    static QString FormatarCPFCNPJ(const QString &cpfCnpj); // by the trimmed length, 11 or 14
    // "#Date(<serial>)#": the form in which the server carries dates in its messages.
    static QString FormatarDataComTag(TDateTime data);
    // Every "#Date(<serial>)#" replaced by that date in the default locale's short format; a tag
    // that is not an integer, or a day outside the years 1 to 9999, stays as it is.
    static QString SubstituirTagsData(const QString &texto);
    // The character inserted after each position of the unchanged text (0 or less: at the front).
    static QString InserirCaracter(QChar caracter, const QString &texto, const QList<int> &posicoes);
    // 'a','b''c': each value quoted with inner quotes doubled, joined by the separator.
    static QString AddQuoted(const QStringList &values, const QString &separator);
    // Each of \ / : * ? " < > | replaced.
    static QString LimparNomeArquivo(const QString &nome, QChar substituirInvalidosPor);
    // Tabs, line feeds and carriage returns become blanks.
    static QString LimparTexto(const QString &texto);
    static QString PrimeiroUltimoNome(const QString &nome);
    static QString RemoverAcentos(const QString &texto);
    static QString RemoverCaracteres(const QString &texto, const QString &caracteres);
    static QString SubstituirQuebrasLinha(const QString &texto, const QString &substituirPor);
    static QString RemoverQuebrasLinha(const QString &texto);
    static QString SomenteNumeros(const QString &str);
    static QString SomenteAZ09(const QString &str);
    // Plain text of an RTF: destination groups, braces and control words removed.
    static QString RTFParaTexto(const QString &texto);
    // The rest of the device read as Windows-1252 text.
    static QString StreamToString(QIODevice &stream);
};
