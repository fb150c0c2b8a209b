/*
 * Linear scans find a provider's columns and commands, while the registry owns the definitions in
 * a vector and finds them through a hash of upper-cased names that add fills.
 */
#include "Providers.h"

#include <algorithm>

const TProviderColumn *TProviderDef::column(const QString &field) const
{
    const int i = columnIndex(field);
    return i < 0 ? nullptr : &columns[i];
}

int TProviderDef::columnIndex(const QString &field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TProviderCommand *TProviderDef::command(const QString &commandName) const
{
    // Only the requested name is trimmed, so " Abc " finds a command declared as "abc"; the
    // pointer refers into this definition's list.
    for (const TProviderCommand &c : commands)
        if (c.name.compare(commandName.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void TProviderRegistry::add(TProviderDef def)
{
    const QString key = def.name.toUpper();
    Q_ASSERT(!m_byName.contains(key));
    Q_ASSERT(
        std::all_of(def.commands.begin(), def.commands.end(), [](const TProviderCommand &c) { return bool(c.run); }));
    // The key was built earlier because this move takes def's name; separate heap objects keep the
    // indexed pointers valid when the vector grows.
    m_defs.push_back(std::make_unique<TProviderDef>(std::move(def)));
    m_byName.insert(key, m_defs.back().get());
}

const TProviderDef *TProviderRegistry::find(const QString &name) const
{
    return m_byName.value(name.toUpper(), nullptr);
}

QStringList TProviderRegistry::names() const
{
    // Walking the vector, not the hash, gives registration order and the declared spelling.
    QStringList out;
    for (const auto &d : m_defs)
        out.append(d->name);
    return out;
}
