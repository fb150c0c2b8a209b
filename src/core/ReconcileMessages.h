#pragma once

// The user's messages for the records the server refused while applying changes, and the two
// handlers every data module gives its client data sets: the reconcile handler (a refused record)
// and the post-error handler (a post refused on the client).
//
// MensagemReconcile is the rule table, free of any data set: the server's error text, the kind
// of update, the data set's name and the messages the data set registered for its constraints
// (AddErrorMessage) give the message and whether the record's action becomes "cancel".
//
//   ds.AddErrorMessage("UNQ_CLIENTE_NOME", "Já existe um cliente com o nome ", &ds.FieldByName("NOME"));
//   TReconcileHandlers::Ligar(ds);      // done for every data set of a TCustomDM
//   ds.ApplyUpdates(0);                 // raises EValidationError "Já existe um cliente com o nome Ana"

#include "data/Delta.h"
#include "data/DataSetTypes.h"

#include <QString>

#include <functional>
#include <optional>

class EError;
class TClientDataSet;
class TDataSet;
class TSQLUtils;

// A message registered on a data set under a constraint name, with the text of the registered
// field in the refused record when a field was registered.
struct TConstraintMessage
{
    QString message;
    std::optional<QString> fieldText;
};
using TConstraintLookup = std::function<std::optional<TConstraintMessage>(const QString &constraintName)>;
// The label the screen shows for a column of the data set; empty for a column it does not hold.
using TColumnLabel = std::function<QString(const QString &column)>;

struct TReconcileMessage
{
    bool validation = true; // EValidationError; otherwise a plain error
    bool cancel = false; // the refused record's action becomes cancel
    QString text;

    bool operator==(const TReconcileMessage &) const = default;
};

// The texts the rules produce.
namespace TReconcileTexts {
inline constexpr const char16_t *Duplicado = u"Cadastro duplicado não permitido: ";
inline constexpr const char16_t *ValidationPrefix = u"ValidationError: ";
inline constexpr const char16_t *RecordChanged = u"Record not found or changed by another user";
QString ExclusaoReferenciada();
QString AlteradoPorOutroUsuario();
} // namespace TReconcileTexts

// A server text that names a column ("O campo PRODUTO_ID é obrigatório.") names the field by
// its label instead, as the client's own messages do ('"Produto" é obrigatório.').
TReconcileMessage MensagemReconcile(const TSQLUtils &sql, const QString &serverMessage, TUpdateKind kind,
                                    const QString &dataSetName, const TConstraintLookup &registered,
                                    const TColumnLabel &label = {});
// The column a server's required-field text names; empty for any other text.
QString ColunaObrigatoriaDoServidor(const QString &serverMessage);

namespace TReconcileHandlers {

// Gives the data set the two handlers; both must be unset (assertion).
void Ligar(TClientDataSet &dataSet);
// Raises the user's message for the refused record (see MensagemReconcile). The raise ends the
// reconciling of the data set with every change still pending.
void ReconcileError(TDataSet &dataSet, const EReconcileError &error, TUpdateKind kind, TReconcileAction &action);
// A message registered under the error's whole text replaces the error.
void PostError(TDataSet &dataSet, const EError &error);

} // namespace TReconcileHandlers
