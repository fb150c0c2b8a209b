// The clash worker's protocol under ThreadSanitizer (scripts/tsan-choques builds and runs it):
// snapshots are taken on the main thread while it keeps editing the live day, the worker
// checks each snapshot, the results are resolved on the main thread. Any read of the live
// schedule by the worker is a reported race.
#include "comercial/BreakCom.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComChoquesInstantaneo.h"
#include "core/TimeFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

// Stresses the hand-over of clash checks between two threads: the main thread edits three breaks
// of tomorrow's schedule in 2000 passes while a worker checks snapshots of it. Two optional slots
// guarded by one mutex link them, pedido taking a snapshot to the worker and entregue bringing its
// result back. The schedule itself is not guarded by that mutex, so the worker must work from the
// snapshot alone. Setting fim and joining the worker ends the run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TProgComAmbiente amb;
    const QDate dia = QDate::currentDate().addDays(1);
    TProgCom prog(dia, amb);
    for (int h : {8, 9, 10}) {
        auto bk = std::make_unique<TBreakCom>(dia, TTimeFormat::DateTimeToFrames(QTime(h, 0)), amb);
        bk->SetTempoMax(600);
        prog.AdicionarBreak(std::move(bk));
    }
    const auto nova = [](const char *ramo, const char *loc) {
        auto *i = new TInsercao;
        i->RamoID = QString::fromLatin1(ramo);
        i->ClienteNome = i->RamoID;
        i->Locutor().SetCodigo(QString::fromLatin1(loc));
        i->Tempo = 30;
        return i;
    };
    std::mutex m;
    std::condition_variable cv;
    std::optional<TInstantaneoChoques> pedido;
    std::optional<TResultadoChoques> entregue;
    bool fim = false;
    std::thread worker([&] {
        TProgComChoques checker(amb);
        for (;;) {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return fim || pedido; });
            // The exit test is the empty slot and not fim, so a snapshot still waiting at shutdown
            // is checked before the thread ends.
            if (!pedido)
                return;
            TInstantaneoChoques foto = std::move(*pedido);
            pedido.reset();
            // The check runs without the lock, so the main thread can go on editing and queue the
            // next snapshot meanwhile.
            l.unlock();
            TResultadoChoques r = foto.Verificar(checker);
            l.lock();
            entregue = std::move(r);
        }
    });
    int resolvidos = 0;
    for (int k = 0; k < 2000; ++k) {
        TBreakCom &a = prog.Break(k % 3);
        TBreakCom &b = prog.Break((k + 1) % 3);
        a.AdicionarNovaInsercao(nova(k % 2 ? "R" : "S", k % 3 ? "L" : ""), -1);
        if (a.Insercoes().Count() > 5)
            prog.MoverInsercao(&a, 0, &b, -1);
        if (b.Insercoes().Count() > 8)
            prog.ExcluirInsercao(b.Insercoes()[0]);
        if (k % 4 == 0)
            a.Insercoes()[0]->RamoID = QStringLiteral("T");
        {
            std::lock_guard<std::mutex> l(m);
            // At most one snapshot waits: while the worker has not taken the last one, this pass
            // posts nothing and its edits are left for a later snapshot.
            if (!pedido)
                pedido = TInstantaneoChoques::Tirar(prog);
            if (entregue) {
                resolvidos +=
                    int(Resolver(prog, entregue->Ramo).size() + Resolver(prog, entregue->Apresentador).size());
                entregue.reset();
            }
        }
        cv.notify_one();
    }
    {
        std::lock_guard<std::mutex> l(m);
        fim = true;
    }
    cv.notify_one();
    worker.join();
    std::printf("ok, %d clashes resolved\n", resolvidos);
    return 0;
}
