#pragma once

// Reports of failures no exception handler sees: a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) or std::terminate. The handler may run with the heap or a lock in any state, so it
// only uses async-signal-safe calls: it opens the report file whose name was prepared at
// installation, writes the header prepared beforehand, the fault's name and the stack
// (backtrace_symbols_fd), closes it and lets the process die of the signal as it would have.
// The next start finds the file and offers the report (TFiltroExcecoesPrograma).
//
//   TCrashHooks::Instalar(pasta + "/" + TCrashHooks::ArquivoPendente, cabecalho);
//   TCrashHooks::AtualizarCabecalho(cabecalhoComEmpresaEUsuario);   // at every company switch

#include <QString>

namespace TCrashHooks {

// The report of the last run that ended in a fault or a hang, beside "bugreport.txt".
inline const QString ArquivoPendente = QStringLiteral("bugreport-pendente.txt");

// Installs the handlers; a second call only changes the file and the header.
void Instalar(const QString &arquivo, const QString &cabecalho);
// The header of the next report (UTF-8, cut at 8 KiB).
void AtualizarCabecalho(const QString &cabecalho);
// Puts the handlers the program had before back.
void Desinstalar();
bool Instalado();

// The file the handlers write, as installed.
QString Arquivo();

} // namespace TCrashHooks
