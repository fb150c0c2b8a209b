/*
 * Keeps a list of observer pointers without null or duplicates and calls them with the controller.
 */
#include "ObserverClass.h"

#include <algorithm>

void TSubject::Attach(TObserver *observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TSubject::Detach(TObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void TSubject::Notify()
{
    if (!m_notifyEnabled)
        return;
    // A copy: an observer may detach itself while it is told.
    const std::vector<TObserver *> observers = m_observers;
    // One detached during this loop is still called from the copy, so it must outlive the Notify.
    for (TObserver *o : observers)
        o->Update(m_controller);
}
