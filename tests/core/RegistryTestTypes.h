/*
 * Supplies the smallest objects that can be created by class name, found through an interface or
 * told apart by inheritance.
 */
#pragma once

// Small QObject classes and interfaces for the registry, bus and thread tests.

#include "core/RemoteLink.h"

#include <QObject>

class IPinger
{
public:
    virtual ~IPinger() = default;
    virtual int Ping() = 0;
};
Q_DECLARE_INTERFACE(IPinger, "{0B7E5A3C-1D2F-4A6B-8C9D-0E1F2A3B4C5D}")

class TFormLogin : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormLogin(QObject *parent = nullptr) : QObject(parent) {}
};

class TFormLoginOrbenta : public TFormLogin
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormLoginOrbenta(QObject *parent = nullptr) : TFormLogin(parent) {}
};

class TDownloader : public QObject
{
    Q_OBJECT
};

// QObject stays the first base because moc requires it; Q_INTERFACES lets qobject_cast reach
// IPinger from a QObject pointer.
class TPingerComponent : public QObject, public IPinger
{
    Q_OBJECT
    Q_INTERFACES(IPinger)
public:
    int Ping() override { return 7; }
};
