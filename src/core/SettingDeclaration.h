#pragma once

// How a unit declares the settings it reads: name, default, where the value is stored and whom it
// belongs to. The parameter manager registers these tables at start-up; until then code reads
// settings through a TSettingsSource, a function from a setting's name to its value.
//
//   const QString host = settings(QStringLiteral("SMTP_HOST")).toString();

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

enum class TSettingStorage { Local, Remote };
enum class TSettingScope { Installation, Company, User, UserCompany };

struct TSettingDeclaration
{
    QString key;
    QVariant defaultValue;
    TSettingStorage storage = TSettingStorage::Remote;
    TSettingScope scope = TSettingScope::Company;
    bool secret = false; // enciphered at rest, never logged
};

// Reads one setting by name; an unknown or unset name gives its default (or an invalid QVariant).
using TSettingsSource = std::function<QVariant(const QString &key)>;
// Writes one setting by name (used where a unit stores a value it generated).
using TSettingsSink = std::function<void(const QString &key, const QVariant &value)>;
