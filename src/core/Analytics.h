#pragma once

// Usage analytics. Features report what the user completed (a category and an action) and the
// program reports its start and end; this class records nothing. It is registered in
// TAppRegistry, so a recording descendant registered later takes its place without changing any
// caller.
//
// The switch-off: analytics stays inactive when an "Orbenta.ini" in a configuration folder has,
// in the section named by `ChaveRegistro` ("\SOFTWARE\Orbenta\" is the section
// "SOFTWARE\Orbenta"), the value DisableAnalytics set to a true value (1, true, sim). The
// machine-wide folder is read first (/etc/xdg/Orbenta), then the user's (~/.config/Orbenta).
//
//   GetAnalytics().TrackEvent("Comercial", "Contrato Copiado");

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TAppRegistry;

class TAnalytics : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TAnalytics(QObject *parent = nullptr);

    const QString &AppID() const { return m_appId; }
    void SetAppID(const QString &id) { m_appId = id; }
    const QString &ChaveRegistro() const { return m_chaveRegistro; }
    void SetChaveRegistro(const QString &key) { m_chaveRegistro = key; }
    bool Ativo() const { return m_ativo; }

    // The INI files of the switch-off, in the order they are read (tests set their own).
    void SetSwitchFiles(const QStringList &files) { m_switchFiles = files; }
    static QStringList DefaultSwitchFiles();

    void Iniciar();
    void Parar();

    virtual void TrackEvent(const QString &category, const QString &name);
    virtual void TrackEvent(const QString &category, const QString &name, const QVariant &value);

    // True when any of the files switches analytics off under `key`; reading never raises.
    static bool SwitchedOff(const QStringList &files, const QString &key);

protected:
    virtual void DoParar();
    virtual void DoIniciar();

private:
    bool m_ativo = false;
    QString m_appId;
    QString m_chaveRegistro;
    QStringList m_switchFiles;
};

// The program's analytics object: made on first call from the most derived class registered for
// TAnalytics (registering TAnalytics itself when nothing is).
TAnalytics &GetAnalytics();
// The same against a given registry, for tests; the caller owns the object.
TAnalytics *CreateAnalytics(TAppRegistry &registry);
