/*
 * Turns the server's refusal of a record into an exception the user can read. The reconcile
 * handler logs the refusal, then gives the rule function two lookups into the data set, one for
 * registered messages and one for column labels. From the result it sets the record's action and
 * picks the exception type. The post-error handler is simpler and uses the registered messages
 * alone.
 */
#include "ReconcileMessages.h"

#include "Logging.h"
#include "StringUtils.h"

#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"

#include <QRegularExpression>

QString TReconcileTexts::ExclusaoReferenciada()
{
    return QStringLiteral("Desculpe, não é possível excluir este item. \r\n"
                          "Existem registros relacionados em outras partes do sistema.");
}

QString TReconcileTexts::AlteradoPorOutroUsuario()
{
    return QStringLiteral("Não foi possível gravar suas alterações.\r\n\r\n"
                          "Os dados foram modificados por outro usuário enquanto você estava visualizando.");
}

QString ColunaObrigatoriaDoServidor(const QString &serverMessage)
{
    // The server's words for a NOT NULL column, which it names as in the database.
    static const QRegularExpression obrigatorio(QStringLiteral("ValidationError: O campo (\\w+) é obrigatório\\.$"));
    // Without a match captured(1) is an empty string, which callers take as "no column named". The
    // text must end with the sentence; whatever stands before the prefix is ignored.
    return obrigatorio.match(serverMessage).captured(1);
}

// The rules run in order and the first match wins, so a message registered for a constraint
// replaces the general duplicate text. An unmatched error is shown as it came, after the data
// set's name.
TReconcileMessage MensagemReconcile(const TSQLUtils &sql, const QString &serverMessage, TUpdateKind kind,
                                    const QString &dataSetName, const TConstraintLookup &registered,
                                    const TColumnLabel &label)
{
    if (registered) {
        if (const auto m = registered(sql.ObterNomeConstraint(serverMessage))) {
            QString text = m->message;
            // "Já existe um cliente com o nome " with the field text "Ana" is joined as is, so the
            // registered message must bring its own final space.
            if (m->fieldText)
                text += *m->fieldText;
            return {true, false, text};
        }
    }
    if (serverMessage.contains(sql.UniqueConstraintIdentifier(), Qt::CaseInsensitive))
        return {true, true, QString::fromUtf16(TReconcileTexts::Duplicado) + serverMessage};
    const QString prefix = QString::fromUtf16(TReconcileTexts::ValidationPrefix);
    if (const qsizetype at = serverMessage.indexOf(prefix); at >= 0) {
        // A column named by the server reads as the client's own required-field message.
        const QString coluna = ColunaObrigatoriaDoServidor(serverMessage);
        // With no label function, no column named or an empty label, the server's own text is used
        // below.
        const QString rotulo = label && !coluna.isEmpty() ? label(coluna) : QString();
        if (!rotulo.isEmpty())
            return {true, true, QStringLiteral("\"%1\" é obrigatório.").arg(rotulo)};
        // The prefix may stand anywhere in the text. Found at position 5, with its 17 characters,
        // it leaves the text from position 22 on.
        return {true, true, TStringUtils::SubstituirTagsData(serverMessage.mid(at + prefix.size()))};
    }
    // The text speaks of excluding an item, so a foreign key refused on an insert or a
    // modification falls through to the last rule.
    if (kind == TUpdateKind::ukDelete && sql.ForeignKeyViolation(serverMessage))
        return {true, true, TReconcileTexts::ExclusaoReferenciada()};
    if (kind != TUpdateKind::ukInsert && serverMessage.contains(QString::fromUtf16(TReconcileTexts::RecordChanged)))
        return {true, true, TReconcileTexts::AlteradoPorOutroUsuario()};
    return {false, false, dataSetName + QStringLiteral(": ") + serverMessage};
}

void TReconcileHandlers::Ligar(TClientDataSet &dataSet)
{
    ORBENTA_ASSERT_MSG(!dataSet.OnReconcileError, dataSet.Name() + QStringLiteral(" já tem OnReconcileError."));
    ORBENTA_ASSERT_MSG(!dataSet.OnPostError, dataSet.Name() + QStringLiteral(" já tem OnPostError."));
    dataSet.OnReconcileError = &ReconcileError;
    dataSet.OnPostError = &PostError;
}

void TReconcileHandlers::ReconcileError(TDataSet &dataSet, const EReconcileError &error, TUpdateKind kind,
                                        TReconcileAction &action)
{
    TLog &log = TLog::Instance();
    log.LogWarning(QStringLiteral("TCustomDM.ReconcileError %1 (%2)").arg(error.message(), dataSet.Name()));
    if (log.Enabled()) {
        // The refused record; the log masks passwords and the values of secret settings.
        std::vector<std::pair<QString, QVariant>> fields;
        // Stops at the shorter list: five names with four values log four fields.
        for (int i = 0; i < error.fieldNames().size() && i < int(error.values().size()); ++i) {
            const TVariant &v = error.values()[std::size_t(i)];
            fields.emplace_back(error.fieldNames()[i], v.isNullOrUnassigned() ? QVariant() : QVariant(v.toString()));
        }
        log.LogFields(QStringLiteral("TCustomDM.ReconcileError ") + dataSet.Name(), fields);
    }
    auto *query = qobject_cast<TQueryDataSet *>(&dataSet);
    // Kept before the early return below, so the server's text can be read from the query even
    // when the record is skipped.
    if (query)
        query->ReconcileMessage = error.message();
    // A caller that comes in with raSkip gets the log entry and no exception.
    if (action == TReconcileAction::raSkip)
        return;

    TConstraintLookup registered;
    // For other data sets the lookup stays empty and the first rule is passed over. The lambda
    // holds the error by reference, which is enough because it is used only during this call.
    if (query)
        registered = [query, &error](const QString &name) -> std::optional<TConstraintMessage> {
            const QString message = query->GetErrorMessage(name);
            if (message.isEmpty())
                return std::nullopt;
            TConstraintMessage m{message, std::nullopt};
            // The refused record's values as the client holds them: the new ones of a modification.
            if (TField *field = query->GetErrorField(name))
                m.fieldText = error.value(field->FieldName()).toString();
            return m;
        };
    const TColumnLabel rotulo = [&dataSet](const QString &column) {
        const TField *field = dataSet.FindField(column);
        return field ? field->DisplayLabel() : QString();
    };
    const TReconcileMessage m =
        MensagemReconcile(GetSQLUtils(), error.message(), kind, dataSet.Name(), registered, rotulo);
    // Set before the throws below, as nothing after them runs. Without cancel the action keeps the
    // value the caller gave it.
    if (m.cancel)
        action = TReconcileAction::raCancel;
    // Raised as the client's own required-field error, so the form names and shows the editor.
    if (TField *field = dataSet.FindField(ColunaObrigatoriaDoServidor(error.message())))
        throw ERequiredFieldError(m.text, field);
    if (m.validation)
        throw EValidationError(m.text);
    throw EError(m.text);
}

void TReconcileHandlers::PostError(TDataSet &dataSet, const EError &error)
{
    auto *query = qobject_cast<TQueryDataSet *>(&dataSet);
    if (!query)
        return;
    // The error's whole text serves as the lookup key. With nothing registered the handler returns
    // normally and raises nothing of its own.
    const QString message = query->GetErrorMessage(error.message());
    if (!message.isEmpty())
        throw EValidationError(message);
}
