/*
 * Runs a piece of work on a worker thread while the calling main thread spins a local event loop,
 * or directly when there is no suitable link or the caller is not the main thread. The worker
 * builds its own provider, binds it to the thread and keeps any exception, which the caller raises
 * again after the join.
 */
#include "TrabalhoForaDaJanela.h"

#include "AppRegistry.h"
#include "ClientConnectionLink.h"
#include "CustomDM.h"
#include "ROClientThread.h"
#include "RemoteDataSetProvider.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>

namespace {

class TTrabalhoThread : public TROClientThread
{
public:
    TTrabalhoThread(IRemoteLink &link, const std::function<void()> &trabalho)
        : TROClientThread(link), m_trabalho(trabalho)
    {
        setObjectName(QStringLiteral("TrabalhoForaDaJanela"));
    }

    // Written by the worker and read by the caller only after wait(), so it needs no lock.
    std::exception_ptr Falha;

protected:
    void DoExecute() override
    {
        try {
            // These unchecked casts rely on linkRpc having accepted the link before the thread was
            // made.
            auto &mensagem = static_cast<TRpcRemoteMessage *>(Message())->Message();
            auto &canal = static_cast<TRpcRemoteChannel *>(Channel())->Channel();
            TRemoteDataSetProvider provedor(mensagem, canal);
            // Declared after the provider, so the binding is undone before the provider it points
            // to is destroyed.
            const TCustomDM::TProvedorDaThread daThread(&provedor);
            m_trabalho();
        } catch (...) {
            Falha = std::current_exception();
        }
    }

private:
    // A reference is enough because ExecutarForaDaJanela does not return before the thread has
    // ended.
    const std::function<void()> &m_trabalho;
};

// The link's message and channel are the RPC ones the provider speaks; any other link (a test's
// stand-in) keeps the work on the calling thread.
bool linkRpc(IRemoteLink &link)
{
    return dynamic_cast<TRpcRemoteMessage *>(link.Message()) && dynamic_cast<TRpcRemoteChannel *>(link.Channel());
}

} // namespace

void ExecutarForaDaJanela(const std::function<void()> &trabalho)
{
    TAppRegistry &registro = TAppRegistry::Instance();
    IRemoteLink *link = registro.Has<IRemoteLink>() ? registro.Get<IRemoteLink>() : nullptr;
    const bool principal = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    if (!link || !principal || !linkRpc(*link)) {
        trabalho();
        return;
    }
    TTrabalhoThread thread(*link, trabalho);
    QEventLoop espera;
    // Connected before the start and queued, so a worker that finishes before exec() still leaves
    // its quit waiting in the main thread's queue.
    QObject::connect(&thread, &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    thread.start();
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted while the thread is still winding down; it must have ended before Falha
    // is read and the object destroyed.
    thread.wait();
    if (thread.Falha)
        std::rethrow_exception(thread.Falha);
}
