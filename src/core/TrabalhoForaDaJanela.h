#pragma once

// A long read from the server (a whole day for the export) run on a worker while the window goes
// on drawing: the worker reaches the server through its own copy of the connection's message, and
// the data modules it makes bind to that link (TCustomDM::TProvedorDaThread) and take lookups of
// their own (TLookup). The caller waits on the main thread, user input held, and gets the work's
// result there; a failure of the work is raised again there, as it was raised.
//
//   ExecutarForaDaJanela([&prog] { TProgramacaoDAO().Carregar(prog); });
//
// The work must not touch widgets or the main thread's data modules. Without a server link (a
// program or a test over a provider of its own), or when called off the main thread, the work
// runs where it is called.

#include <functional>

void ExecutarForaDaJanela(const std::function<void()> &trabalho);
