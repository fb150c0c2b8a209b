#pragma once

// The contract rules the server runs inside a save or an operation, each in the caller's
// transaction: whose company a contract or title is, the rights checked in that company, the
// programming removed when a contract's period shrinks, and the contract number sequence.
//
//   contratosExigirDireito(ctx, contratosEmpresaDoContrato(ctx.db, id), ContratosDireitos::AlterarContratos);
//   ContratosServidor::ExcluirProgramacaoForaDoPeriodo(db, contratoId, inicio, fim);

#include "base/DateTime.h"

#include <QString>

#include <functional>
#include <optional>

class TDatabase;
struct TRowContext;
struct TSession;

// The company of a stored contract (of a title); refuses "Contrato não encontrado." when none.
QString contratosEmpresaDoContrato(TDatabase &db, const QString &contratoId);
QString contratosEmpresaDoTitulo(TDatabase &db, const QString &tituloId);
// Refuses with the client's own text unless the session's user holds the right in the company.
void contratosExigirDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito);
void contratosExigirDireito(TDatabase &db, const TSession &session, const QString &empresaId, int codigoDireito);
// Refuses unless the user may work in the company (full access, or a right there).
void contratosExigirEmpresaAcessivel(TDatabase &db, const TSession &session, const QString &empresaId);

namespace ContratosServidor {

// What else must go when a contract's programming outside its period goes (the schedule's
// insertions of those days): called with the title and the days [inicio, fim) removed, in the
// same transaction. Areas register theirs once at start.
using TExclusaoForaDoPeriodo =
    std::function<void(TDatabase &db, const QString &tituloId, TDateTime inicio, TDateTime fim)>;
void AdicionarExclusaoForaDoPeriodo(TExclusaoForaDoPeriodo hook);

// Deletes the programming rows of the contract's titles dated before the day of `inicio` or
// after the day of `fim`, and runs the registered hooks for each title and removed stretch.
// Returns the number of programming rows deleted.
int ExcluirProgramacaoForaDoPeriodo(TDatabase &db, const QString &contratoId, TDateTime inicio, TDateTime fim);

// The next contract number of the company, as text; unique however many callers ask at once.
// The sequence also passes every numeric number already stored or typed by a user.
QString ProximoNumeroContrato(TDatabase &db, const QString &empresaId);
// A contract number stored by a save moves the sequence past it when it is a number.
void RegistrarNumeroContrato(TDatabase &db, const QString &empresaId, const QString &numero);

// Copies a contract (products, titles with their materials and programming) into another
// company with a new number there; returns the new contract's id.
QString CopiarContrato(TDatabase &db, const QString &origemId, const QString &destinoEmpresaId);

} // namespace ContratosServidor
