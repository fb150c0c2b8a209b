/*
 * Answers questions about an audio CD through libcdio and reports when a disc comes or goes.
 * TCDDriveCdio keeps no open device: its reading methods open one, ask and close it again, so
 * calls share nothing but the device name. TCDMonitor polls Ready() on a worker thread and posts
 * the result to its own thread, where leitura compares it with the last one and emits a signal on
 * a change.
 */
#include "CDDrive.h"

#include "base/Exceptions.h"

#include <QThread>
#include <QTimer>

#include <cdio/cdio.h>

namespace {

// Owns the open device and closes it on leaving scope, also by exception. A copy would destroy the
// same handle twice. `p` is null when opening failed, so test it before use.
struct TCdioHandle
{
    CdIo_t *p = nullptr;
    explicit TCdioHandle(const QString &device)
    {
        const QByteArray nome = device.toLocal8Bit();
        // A null name lets libcdio pick the default drive.
        p = cdio_open(device.isEmpty() ? nullptr : nome.constData(), DRIVER_DEVICE);
    }
    ~TCdioHandle()
    {
        if (p)
            cdio_destroy(p);
    }
    TCdioHandle(const TCdioHandle &) = delete;
    TCdioHandle &operator=(const TCdioHandle &) = delete;
};

void cdioExigir(const TCdioHandle &h)
{
    if (!h.p)
        throw EError(QStringLiteral("Nenhuma unidade de CD disponível."));
}

TOC cdioLba(CdIo_t *p, int track)
{
    // libcdio's lba counts the 150-frame pregap, so a first track at sector 0 is reported as 0:02,
    // the offset the disc id is built on.
    const lba_t lba = cdio_get_track_lba(p, track_t(track));
    if (lba == CDIO_INVALID_LBA)
        throw EError(QStringLiteral("Não foi possível ler a faixa %1 do CD.").arg(track));
    return TOC::FromFrames(std::uint32_t(lba));
}

} // namespace

TCDDriveCdio::TCDDriveCdio(QString device) : m_device(std::move(device)) {}

bool TCDDriveCdio::Ready()
{
    try {
        TCdioHandle h(m_device);
        if (!h.p)
            return false;
        // A drive may open with no disc in it, so the track count decides.
        const track_t n = cdio_get_num_tracks(h.p);
        return n != CDIO_INVALID_TRACK && n > 0;
    } catch (...) {
        return false;
    }
}

int TCDDriveCdio::TotalTrackCount()
{
    TCdioHandle h(m_device);
    cdioExigir(h);
    const track_t n = cdio_get_num_tracks(h.p);
    if (n == CDIO_INVALID_TRACK)
        throw EError(QStringLiteral("Não há CD na unidade."));
    return int(n);
}

TOC TCDDriveCdio::TrackPosition(int track)
{
    TCdioHandle h(m_device);
    cdioExigir(h);
    // A disc need not start at track 1: when its first number is 5, the caller's track 2 is 5 + 2
    // - 1 = 6.
    return cdioLba(h.p, cdio_get_first_track_num(h.p) + track - 1);
}

TOC TCDDriveCdio::TrackLength(int track)
{
    TCdioHandle h(m_device);
    cdioExigir(h);
    const int primeira = cdio_get_first_track_num(h.p);
    const int ultima = primeira + int(cdio_get_num_tracks(h.p)) - 1;
    const int t = primeira + track - 1;
    const TOC inicio = cdioLba(h.p, t);
    // The lead-out has its own track number, not last + 1. A start at 150 with the next at 13875
    // gives 13724 frames; TotalCDLength adds the missing one back.
    const TOC fim = cdioLba(h.p, t == ultima ? CDIO_CDROM_LEADOUT_TRACK : t + 1);
    // The length ends one frame before the next start (the lead-out for the last track).
    return TOC::FromFrames(fim.ToFrames() - inicio.ToFrames() - 1);
}

void TCDDriveCdio::Eject()
{
    const QByteArray nome = m_device.toLocal8Bit();
    if (cdio_eject_media_drive(m_device.isEmpty() ? nullptr : nome.constData()) != DRIVER_OP_SUCCESS)
        throw EError(QStringLiteral("Não foi possível ejetar o CD."));
}

TCDMonitor::TCDMonitor(std::shared_ptr<ICDDrive> drive, QObject *owner) : QObject(owner), m_drive(std::move(drive))
{
    // Read on the creating thread before polling starts, so a disc already in shows in Pronto()
    // and raises no OnInsert.
    m_pronto = m_drive->Ready();
    m_thread = new QThread;
    auto *timer = new QTimer;
    timer->setInterval(IntervaloMs);
    // Restarted after each reading, so slow readings never pile up.
    timer->setSingleShot(true);
    timer->moveToThread(m_thread);
    // The worker only reads the drive; what it saw is handed to this object's thread.
    std::shared_ptr<ICDDrive> d = m_drive;
    QObject::connect(timer, &QTimer::timeout, timer, [this, d, timer] {
        const bool pronto = d->Ready();
        QMetaObject::invokeMethod(
            this, [this, pronto] { leitura(pronto); }, Qt::QueuedConnection);
        timer->start();
    });
    // A timer must be started from the thread it lives in, hence the signal instead of a direct
    // call.
    QObject::connect(m_thread, &QThread::started, timer, qOverload<>(&QTimer::start));
    QObject::connect(m_thread, &QThread::finished, timer, &QObject::deleteLater);
    m_thread->start();
}

TCDMonitor::~TCDMonitor()
{
    m_thread->quit();
    // The worker's lambda uses this object, so destruction waits for a reading in progress.
    m_thread->wait();
    delete m_thread;
}

void TCDMonitor::leitura(bool pronto)
{
    if (pronto == m_pronto)
        return;
    // Set before the signals, as their slots ask Pronto(). It changes on this object's thread
    // alone and needs no lock.
    m_pronto = pronto;
    if (pronto)
        emit OnInsert();
    else
        emit OnEject();
}
