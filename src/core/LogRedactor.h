#pragma once

// Keeps passwords and secret settings out of the log. A name is secret when it holds one of the
// words of passwords and keys (SENHA, PASSWORD, TOKEN, SECRET, APIKEY ...) or was registered as
// a secret setting; its value is written as "***" wherever it appears: in a message as
// "name=value" or "name: value", in a key/value pair, in the fields of a record dump, and as
// the password of a URL.
//
//   redactor.RegisterSecretName("LembrarSenha");
//   redactor.RedactText("login user=ana senha=xyz")   // "login user=ana senha=***"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class TLogRedactor
{
public:
    static const QString Mask; // "***"

    void RegisterSecretName(const QString &name);
    bool IsSecretName(const QString &name) const;

    QString RedactText(const QString &text) const;
    QVariant RedactValue(const QString &name, const QVariant &value) const;
    // A record or a data set row as (field, value) pairs.
    std::vector<std::pair<QString, QVariant>> RedactFields(std::vector<std::pair<QString, QVariant>> fields) const;

private:
    mutable QMutex m_mutex;
    QSet<QString> m_names; // upper case
};
