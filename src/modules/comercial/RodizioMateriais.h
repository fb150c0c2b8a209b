#pragma once

// The client's side of the server's material rotation, a long job: start it, ask once a second
// whether the answer arrived (keeping the link alive after every eleventh wait), and collect it,
// so a server failure is raised. A cancel, or the time limit, asks the server to stop; the
// server undoes the run and its fault is what the collection raises.
//
//   TRodizioServidor s = RodizioTituloDoPrograma(tituloID);
//   AguardarRodizio(s, {}, [&] { return janela.cancelado(); });

#include "ProgCom.h"

#include <chrono>
#include <functional>

struct TRodizioLimites
{
    // Waited seconds before the client gives up and cancels.
    std::chrono::seconds Limite{15 * 60};
    // Waited seconds after a cancel for the server's answer.
    std::chrono::seconds EsperaCancelamento{30};
};

// Runs the rotation `servidor` starts with `argumento` (titles or a material).
void AguardarRodizio(const TRodizioServidor &servidor, const QString &argumento, const TRodizioLimites &limites = {},
                     const std::function<bool()> &cancelado = {});

// The program's rotation calls over CanalComercial(): of titles (comma list) or of a material.
TRodizioServidor RodizioTitulosDoPrograma();
TRodizioServidor RodizioMaterialDoPrograma();
