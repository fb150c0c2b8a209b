#pragma once

// Turns the server's table-change events into refreshes of the open client data sets. Changes
// made by this client are refreshed at once; those of other clients are collected by provider
// name and refreshed together at the next tick (every 60 s), however many events named them.
//
//   TRefresher::Instance().RegisterModule(&meuModulo);          // an IRefreshableModule
//   connection event -> TRefresher::Instance().RefreshDataTable("dspClientes", senderId);
//
// The refresher knows data modules only through the two small interfaces of Refreshable.h, so
// that the data-module registry and the data sets plug in without the refresher knowing them.

#include "Refreshable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TRefresher : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 60'000;

    explicit TRefresher(QObject *parent = nullptr);
    ~TRefresher() override;

    // The program's refresher, made on first use on the main thread.
    static TRefresher &Instance();

    void RegisterModule(IRefreshableModule *module);
    void UnregisterModule(IRefreshableModule *module);

    // From the event receiver; the work is handed to the main thread in order of arrival.
    void RefreshDataTable(const QString &providerName, const QString &senderId);

    // Refreshes every data set that follows the provider, in registration order.
    void Refresh(const QString &providerName);
    // The timer's work: every pending provider, in sorted order. One that fails stays pending
    // and is reported the first time only, until it refreshes again.
    void Tick();

    QStringList PendingProviders() const { return m_pending; }
    bool TimerActive() const { return m_timer.isActive(); }
    int TimerInterval() const { return m_timer.interval(); }

    // The own client id, compared with each event's sender; the current connection's by default.
    void SetOwnClientId(std::function<QString()> ownClientId) { m_ownClientId = std::move(ownClientId); }
    // Where a refresh failure goes; the log when none is given (the program sets its error filter).
    void SetErrorHandler(std::function<void(const std::exception &)> handler);
    bool TemErrorHandler() const { return m_onErrorDoPrograma; }

private:
    void handleEvent(const QString &providerName, const QString &senderId);
    void addPending(const QString &providerName);
    void refreshOrThrow(const QString &providerName);
    void remoteRequestsOn(QObject *sender);
    void remoteRequestsOff(QObject *sender);
    void report(const QString &providerName, const std::exception &e);

    std::vector<IRefreshableModule *> m_modules;
    QStringList m_pending; // sorted, case-insensitive, no duplicates
    std::set<QString> m_reported; // upper-case provider names whose failure was reported
    QTimer m_timer;
    std::function<QString()> m_ownClientId;
    std::function<void(const std::exception &)> m_onError;
    bool m_onErrorDoPrograma = false; // a handler was given (the program's filter); else the log
};
