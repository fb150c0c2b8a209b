#pragma once

// The small subject/observer pair through which a day's schedule and its breaks tell the
// editors that something changed. A subject belongs to the object it speaks for (its
// controller) and calls every attached observer with that object, in attach order, unless
// notifications are disabled. Observers are never owned by the subject.
//
//   TSubject subject(&breakCom);
//   subject.Attach(&observer);
//   subject.Notify();              // observer.Update(&breakCom)

#include <vector>

// Anything a subject may speak for; observers tell the kinds apart with dynamic_cast.
class TObservavel
{
public:
    virtual ~TObservavel() = default;
};

class TObserver
{
public:
    virtual ~TObserver() = default;
    virtual void Update(TObservavel *subject) = 0;
};

class TSubject
{
public:
    explicit TSubject(TObservavel *controller) : m_controller(controller) {}
    TSubject(const TSubject &) = delete;
    TSubject &operator=(const TSubject &) = delete;

    TObservavel *Controller() const { return m_controller; }
    // Attaching an observer that is already attached does nothing.
    void Attach(TObserver *observer);
    void Detach(TObserver *observer);
    void Notify();
    void DisableNotify() { m_notifyEnabled = false; }
    void EnableNotify() { m_notifyEnabled = true; }
    bool NotifyEnabled() const { return m_notifyEnabled; }
    int ObserverCount() const { return int(m_observers.size()); }

private:
    TObservavel *m_controller = nullptr;
    std::vector<TObserver *> m_observers;
    bool m_notifyEnabled = true;
};
