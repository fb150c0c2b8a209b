#pragma once

// The providers client data sets open by name: each is declared once, in the file of its
// feature area, with its query, parameters, key, the table its deltas write, the columns a
// condition may name, its company and user scope and the rights to read and write. Provider
// names compare without letter case. The registry is filled at start-up and only read after.
//
//   TProviderRegistry registry;
//   registerCoreProviders(registry);
//   const TProviderDef *p = registry.find("DSPPARAM");

#include "NamedCondition.h"

#include "data/FieldDef.h"
#include "data/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TSession;

struct TProviderColumn
{
    QString field; // field name in packets and deltas
    QString sql; // expression in the SELECT ("P.NOME"); also the origin conditions may name
    TFieldType type = TFieldType::ftString;
    int size = 0;
    QString tableColumn; // column of the provider's table that deltas write; empty: read only
    bool key = false;
    bool hidden = false;
    bool required = false;
    QString label;
    // Part of the "changed by another user" check of updates and deletes; off for values the
    // database holds in another form (enciphered texts) and for imprecise types.
    bool compare = true;
};

// Where a query parameter takes its value from. Session values always win over the client's.
enum class TParamSource { psClient, psSessionCompany, psSessionUser, psSessionFullAccess };

struct TProviderParam
{
    QString name; // ":PEMPRESA" in the query
    TFieldType type = TFieldType::ftString;
    TParamSource source = TParamSource::psClient;
};

// Who may do something with a provider.
struct TAccess
{
    enum Kind { akAnySession, akAdministrator, akRight, akNobody };
    Kind kind = akAnySession;
    int rightCode = 0; // akRight: code of the rights catalogue, in the session's company
    int otherRightCode = 0; // akRight: a second code that grants it as well (a register two modules open)
};

// The scope of a company or user column of the written table.
enum class TScope {
    scNone,
    scSession, // must be the session's company (user); filled on insert when absent
    scAccessibleOrEmpty, // empty (global) or a company the user may access (the user himself)
};

class TDatabase;

// What a row hook sees: the session and the values being written, by field name.
struct TRowContext
{
    const TSession &session;
    bool fullAccess = false;
    TDatabase &db;
    // Where a write hook names further change events (provider texts) the commit announces
    // beside the provider's own, each once (a schedule's day); null outside an apply.
    QStringList *announcements = nullptr;
};

class TParams;

// What a named command sees: the caller and its parameters, the declared ones only, session
// parameters already holding the session's values. The command may set values of its
// parameters; they travel back to the client.
struct TCommandContext
{
    const TSession &session;
    bool fullAccess = false;
    TDatabase &db;
    TParams &params;
};

// A command a client may run through AS_Execute by name (its CommandText), declared with its
// provider. Nothing else is ever executed.
struct TProviderCommand
{
    QString name; // compared without letter case
    QList<TProviderParam> params; // the only parameters it takes
    TAccess access{TAccess::akNobody};
    // After the commit, every client hears RefreshDataTable for the provider.
    bool changesData = false;
    // Runs in a transaction of its own; throws (ServerFaults::refuse) to refuse.
    std::function<void(TCommandContext &)> run;
};

struct TProviderDef
{
    QString name;
    QString from; // "FROM PARAMETROS P LEFT JOIN ..."
    QString fixedWhere; // always applied; may name the parameters as ":NAME"
    // The FROM names parameters as ":NAME" too (totals of a day computed in a derived table).
    bool bindFromParams = false;
    QString orderBy; // "P.NOME"
    QString groupBy; // read-only providers of totals: "T.CONTRATO, T.CODIGO"
    QList<TProviderColumn> columns;
    QList<TProviderParam> params;
    QString table; // written by deltas; empty: read only
    QString companyColumn; // table column of the row's company
    TScope companyScope = TScope::scNone;
    QString userColumn; // table column of the row's user
    TScope userScope = TScope::scNone;
    TAccess read;
    TAccess insert{TAccess::akNobody};
    TAccess modify{TAccess::akNobody};
    TAccess remove{TAccess::akNobody};
    // Values an insert gets when the delta leaves them unassigned (by table column).
    QHash<QString, QVariant> insertDefaults;
    // Per row, after reading: may rewrite values (by column index), e.g. decipher secrets.
    std::function<void(const TRowContext &, std::vector<TVariant> &)> afterRead;
    // Per row, before writing (insert and modify): the new values by column index, unassigned
    // where the delta does not write, and the old ones (empty for an insert); may rewrite the
    // new values or refuse with ServerFaults::refuse.
    std::function<void(const TRowContext &, std::vector<TVariant> &, const std::vector<TVariant> &)> beforeWrite;
    // Per row, before deleting: the old values by column index; refuses like beforeWrite.
    std::function<void(const TRowContext &, const std::vector<TVariant> &)> beforeDelete;
    QList<TProviderCommand> commands;
    // Conditions a WHERE text may call by name, their SQL held here (NamedCondition.h).
    QList<TNamedCondition> namedConditions;
    // Before a read: may check and rewrite the client's parameters (a typed search text made a
    // bound LIKE pattern); refuses with ServerFaults::refuse.
    std::function<void(const TRowContext &, TParams &)> beforeRead;
    // The columns of a unique key the rows of one delta rearrange among themselves (a day's
    // hours and positions), the first of them the one that parks. Before the delta's rows are
    // written, each modified row that changes one of them and each deleted row is parked at a
    // negative value of its own in the first, so an exchange of two rows never meets the key
    // half-way; each row's own statement then writes its final values.
    QStringList parkedKey;
    // Most rows one read returns (0: no bound); a read that finds more is refused with
    // maxRowsMessage instead of answering part of it.
    int maxRows = 0;
    QString maxRowsMessage;

    const TProviderColumn *column(const QString &field) const;
    const TProviderCommand *command(const QString &commandName) const;
    int columnIndex(const QString &field) const;
};

class TProviderRegistry
{
public:
    void add(TProviderDef def);
    const TProviderDef *find(const QString &name) const;
    QStringList names() const;

private:
    std::vector<std::unique_ptr<TProviderDef>> m_defs;
    QHash<QString, const TProviderDef *> m_byName; // upper-case name
};

// The providers of the client core: "dspParam", "DSPUsuarios", "dspEmpresas", "dspLog",
// "dspModelo".
class TSecretBox;
void registerCoreProviders(TProviderRegistry &registry, const TSecretBox &secrets);
