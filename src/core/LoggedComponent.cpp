#include "LoggedComponent.h"

#include "Logging.h"

#include "base/Exceptions.h"

TLoggedComponent::TLoggedComponent(QObject *owner) : QObject(owner) {}

void TLoggedComponent::EscreverLog(const QString &text, bool isUpdateText)
{
    TLog::Instance().LogMessage(QStringLiteral("%1 - %2").arg(objectName(), text));
    if (isUpdateText && !Log.isEmpty())
        Log.last() = text;
    else
        Log.append(text);
    if (OnLog)
        OnLog(*this, text, isUpdateText);
}

void TLoggedComponent::Executar()
{
    try {
        DoExecutar();
    } catch (const EValidationError &e) {
        EscreverLog(QStringLiteral("Erro: ") + e.message());
    } catch (...) {
        DoAposExecutar();
        throw;
    }
    DoAposExecutar();
}
