#pragma once

// A contract's balance of insertions per program and format (contracted, programmed, left), as
// the server computes it, and the check that refuses programming beyond it when the company's
// setting "ProgramarQuandoTiverSaldo" is on.
//
//   TDmSaldoInsercoes saldo;
//   saldo.Abrir(contratoId);
//   TSaldoInsercoesValidador(saldo, true).Validar(programaId, formatoId, 1);

#include "core/CustomDM.h"

#include <QDate>

#include <functional>

class TProgTitulo;

class TDmSaldoInsercoes : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSaldoInsercoes(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;
    // Per program and format, the title's insertions a deletion before reprogramming would
    // remove (the server's "dspInsercoesReprogramaveis": writable breaks only).
    TQueryDataSet *cdsReprogramaveis = nullptr;

    // The id must not be empty (assertion).
    void Abrir(const QString &contratoID);
    // The title's insertions ExcluirInsercoesPorPeriodo would delete (both dates valid), or
    // ExcluirInsercoes (invalid dates).
    void AbrirReprogramaveis(const QString &tituloID, const QDate &inicio, const QDate &fim);
    // What cdsReprogramaveis holds for the pair (0 when closed or absent).
    int Reprogramaveis(const QString &programaID, const QString &formatoID);
};

class TSaldoInsercoesValidador
{
public:
    TSaldoInsercoesValidador(TDmSaldoInsercoes &saldo, bool programarQuandoTiverSaldo);

    void Validar(const QString &programaID, const QString &formatoID, int quantidade);
    // Sums the placer's slots per program (the slot's) and format (the title's), in order of
    // first appearance, and checks each sum; the insertions the balance module counts as
    // reprogrammable go back to the balance first, as the deletion before the run will give
    // them back. Every slot needs a quantity of at least 1 (assertion).
    void Validar(const TProgTitulo &prog);

    // The check of one more insertion the program's schedule objects run (TProgComAmbiente::
    // VerificarSaldo): opens the contract's balance each time, with the company's setting.
    static std::function<void(const QString &, const QString &, const QString &)> VerificadorDoPrograma();

private:
    TDmSaldoInsercoes &m_saldo;
    bool m_ativo;
};
