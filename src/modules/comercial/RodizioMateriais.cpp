/*
 * Starts a rotation on the server and waits for its answer without freezing the window.
 * AguardarRodizio holds the waiting, cancelling and time limit logic and reaches the server only
 * through the callbacks of a TRodizioServidor; the functions at the end fill those callbacks with
 * calls over CanalComercial(). The order is start, poll, collect, and the collection also follows
 * a cancel that was answered.
 */
#include "RodizioMateriais.h"

#include "ServicoComercial.h"

#include "remote/LibROProxies.h"
#include "remote/NevraLibraryProxies.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <memory>

void AguardarRodizio(const TRodizioServidor &servidor, const QString &argumento, const TRodizioLimites &limites,
                     const std::function<bool()> &cancelado)
{
    if (servidor.ManterConexao)
        servidor.ManterConexao();
    servidor.Iniciar(argumento);
    int esperas = 0;
    // Counts calls of Esperar, not clock time; both limits are compared with it.
    qint64 total = 0;
    bool cancelou = false;
    qint64 fimDaEspera = limites.Limite.count();
    while (!servidor.Respondeu()) {
        // The cancel is sent once, on the caller's request or at the limit. Polling then goes on
        // for the extra wait: with the default limits a cancel at 900 gives up at 930, and one at
        // 12 gives up at 42.
        if (!cancelou && ((cancelado && cancelado()) || total >= limites.Limite.count())) {
            cancelou = true;
            TLog::Instance().LogMessage(QStringLiteral("Rodízio: cancelamento pedido ao servidor"));
            if (servidor.Cancelar)
                servidor.Cancelar();
            fimDaEspera = total + limites.EsperaCancelamento.count();
        }
        if (cancelou && total >= fimDaEspera)
            throw EExpectedError(QStringLiteral("O servidor não respondeu ao cancelamento do rodízio de materiais."));
        servidor.Esperar(1000);
        ++total;
        // True on the eleventh wait, after which the count starts again.
        if (++esperas > 10) {
            if (servidor.ManterConexao)
                servidor.ManterConexao();
            esperas = 0;
        }
    }
    // Collected, so a failure (a cancelled run included) is not taken for a rotation done.
    servidor.Recolher();
}

namespace {

TRodizioServidor rodizioDoPrograma(bool material)
{
    const TCanalComercial canal = CanalComercial();
    // The lambdas share this one proxy, since the answer must be polled and collected on the
    // object that sent the request; the shared pointer keeps it alive as long as any of them
    // exists.
    std::shared_ptr<IComercialService_Async> async = CoComercialService_Async::Create(*canal.Message, *canal.Channel);
    TRodizioServidor s;
    s.Iniciar = [async, material](const QString &argumento) {
        if (material)
            async->Invoke_ExecutarRodizioMaterial(argumento);
        else
            async->Invoke_ExecutarRodizioTitulo(argumento);
    };
    s.Respondeu = [async] { return async->AnswerReceived(); };
    s.Recolher = [async, material] {
        if (material)
            async->Retrieve_ExecutarRodizioMaterial();
        else
            async->Retrieve_ExecutarRodizioTitulo();
    };
    s.ManterConexao = [canal] { CoDataSnapService::Create(*canal.Message, *canal.Channel)->GetServerDateTime(); };
    s.Cancelar = [canal] { ChamarCancelarRodizio(*canal.Message, *canal.Channel); };
    // The window stays alive while the server works: events are served every 50 ms.
    s.Esperar = [](int ms) {
        // For 1000 ms this makes 20 rounds. Each sleeps 50 ms and may spend about 20 ms more on
        // events, so a counted second can last longer than a real one.
        for (int k = 0; k < std::max(1, ms / 50); ++k) {
            // User input is served here, so a click can change what `cancelado` returns; it can
            // also run other window code while the rotation is pending.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(50);
        }
    };
    return s;
}

} // namespace

TRodizioServidor RodizioTitulosDoPrograma()
{
    return rodizioDoPrograma(false);
}

TRodizioServidor RodizioMaterialDoPrograma()
{
    return rodizioDoPrograma(true);
}
