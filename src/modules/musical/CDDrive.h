#pragma once

// The workstation's CD drive over libcdio, and the watch that tells the CD screens when a
// disc is inserted or ejected: the drive's readiness is read every 500 ms on a worker thread
// (reading a drive may block for seconds), the changes reach the owner's thread as signals.
//
//   auto drive = std::make_shared<TCDDriveCdio>();
//   auto *monitor = new TCDMonitor(drive, this);
//   connect(monitor, &TCDMonitor::OnInsert, this, [this] { ... });

#include "CDDB.h"

#include <QObject>

#include <memory>

class QThread;

class TCDDriveCdio : public ICDDrive
{
public:
    // The system's default drive, or that device ("/dev/sr0").
    explicit TCDDriveCdio(QString device = QString());

    bool Ready() override;
    int TotalTrackCount() override;
    TOC TrackPosition(int track) override;
    TOC TrackLength(int track) override;
    void Eject() override;

private:
    QString m_device;
};

class TCDMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervaloMs = 500;

    TCDMonitor(std::shared_ptr<ICDDrive> drive, QObject *owner = nullptr);
    ~TCDMonitor() override;

    // The last readiness the watch saw (read once at creation).
    bool Pronto() const { return m_pronto; }
    ICDDrive &Drive() { return *m_drive; }

signals:
    void OnInsert();
    void OnEject();

private:
    void leitura(bool pronto);

    std::shared_ptr<ICDDrive> m_drive;
    QThread *m_thread = nullptr;
    bool m_pronto = false;
};
