#pragma once

// The server log module: `cdsLog` on the provider "dspLog", newest first. InserirLog adds one
// row of the kind "Personalizada" for the current user; the row reaches the server when the
// caller applies cdsLog.
//
//   log.InserirLog(Guid::create(), "Contrato 123 cancelado", 30);
//   log.cdsLog.ApplyUpdates(0);

#include "data/QueryDataSet.h"

#include <QObject>

#include <functional>

class TDmLogClient : public QObject
{
    Q_OBJECT
public:
    explicit TDmLogClient(IDataSetProvider *provider = nullptr, QObject *owner = nullptr);

    TQueryDataSet cdsLog;

    // Leaves DIAS_PARA_EXCLUSAO Null for -1.
    void InserirLog(const QString &ID, const QString &Mensagem, int DiasParaExclusao);

    // The current user (the parameter manager's UserID) and the clock; tests replace them.
    std::function<QString()> UsuarioAtual;
    std::function<TDateTime()> Agora = [] { return TDateTime::now(); };
};
