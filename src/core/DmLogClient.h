#pragma once

// The server log module: `cdsLog` on the provider "dspLog", newest first. InserirLog adds one
// row of the kind "Personalizada" for the current user; the row reaches the server when the
// caller applies cdsLog. The class is registered in the service registry at start-up, so that
// any unit makes the program's log module by class.
//
//   log.InserirLog(Guid::create(), "Contrato 123 cancelado", 30);
//   log.cdsLog.ApplyUpdates(0);

#include "CustomDM.h"

#include <functional>

class TDmLogClient : public TCustomDM
{
    Q_OBJECT
public:
    // Without a provider the module's default one (the server link) is used.
    Q_INVOKABLE explicit TDmLogClient(QObject *owner = nullptr) : TDmLogClient(nullptr, owner) {}
    TDmLogClient(IDataSetProvider *provider, QObject *owner);

    TQueryDataSet cdsLog;

    // Leaves DIAS_PARA_EXCLUSAO Null for -1.
    void InserirLog(const QString &ID, const QString &Mensagem, int DiasParaExclusao);

    // The current user (the parameter manager's UserID) and the clock; tests replace them.
    std::function<QString()> UsuarioAtual;
    std::function<TDateTime()> Agora = [] { return TDateTime::now(); };
};
