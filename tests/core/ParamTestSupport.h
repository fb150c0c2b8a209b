/*
 * Both stores live in plain members, so a test fills them beforehand and reads them back
 * afterwards. A row is identified by nome, empresaId and usuarioId together, a secret by its key
 * alone. The flags decide which answers the code under test gets.
 */
#pragma once

// Fakes of the parameter manager's stores: the server table in memory and a keyring.

#include "core/ParamManager.h"

#include <QMap>

struct FakeBackend : IParamBackend
{
    std::vector<TParamRow> table;
    int loads = 0;
    int applies = 0;
    QString refuse; // Apply raises this message when not empty
    bool companyField = true;
    bool userField = true;

    std::vector<TParamRow> Load() override
    {
        ++loads;
        return table;
    }
    void Apply(const TParamRow &row) override
    {
        // The refusal comes before the counter and the table change, so a refused row leaves both
        // as they were.
        if (!refuse.isEmpty())
            throw EExpectedError(refuse);
        ++applies;
        for (TParamRow &r : table) {
            if (r.nome == row.nome && r.empresaId == row.empresaId && r.usuarioId == row.usuarioId) {
                r = row;
                return;
            }
        }
        table.push_back(row);
    }
    bool HasCompanyField() const override { return companyField; }
    bool HasUserField() const override { return userField; }
};

struct FakeKeyring : ISecretStore
{
    bool available = true;
    QMap<QString, QString> secrets;
    std::optional<QString> ReadSecret(const QString &key) override
    {
        // A closed keyring and a missing key look the same to the caller: both give nullopt.
        if (!available || !secrets.contains(key))
            return std::nullopt;
        return secrets.value(key);
    }
    bool WriteSecret(const QString &key, const QString &value) override
    {
        if (!available)
            return false;
        secrets[key] = value;
        return true;
    }
    void DeleteSecret(const QString &key) override { secrets.remove(key); }
};
