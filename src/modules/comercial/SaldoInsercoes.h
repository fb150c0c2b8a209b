#pragma once

// A contract's balance of insertions per program and format (contracted, programmed, left), as
// the server computes it, and the check that refuses programming beyond it when the company's
// setting "ProgramarQuandoTiverSaldo" is on.
//
//   TDmSaldoInsercoes saldo;
//   saldo.Abrir(contratoId);
//   TSaldoInsercoesValidador(saldo, true).Validar(programaId, formatoId, 1);

#include "core/CustomDM.h"

#include <functional>

class TDmSaldoInsercoes : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSaldoInsercoes(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // The id must not be empty (assertion).
    void Abrir(const QString &contratoID);
};

class TSaldoInsercoesValidador
{
public:
    TSaldoInsercoesValidador(TDmSaldoInsercoes &saldo, bool programarQuandoTiverSaldo);

    void Validar(const QString &programaID, const QString &formatoID, int quantidade);

    // The check of one more insertion the program's schedule objects run (TProgComAmbiente::
    // VerificarSaldo): opens the contract's balance each time, with the company's setting.
    static std::function<void(const QString &, const QString &, const QString &)> VerificadorDoPrograma();

private:
    TDmSaldoInsercoes &m_saldo;
    bool m_ativo;
};
