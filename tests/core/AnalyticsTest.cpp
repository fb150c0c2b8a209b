/*
 * Checks how the analytics switch, the start/stop calls and the factory depend on one another.
 * Small INI files written to a temporary folder stand for installations that do or don't disable
 * analytics. They are first passed straight to the static query, then to an object whose hooks
 * only count calls. The last test feeds the factory a registry to see which class it instantiates.
 */
#include "core/Analytics.h"
#include "core/AppRegistry.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TRecordingAnalytics : public TAnalytics
{
    Q_OBJECT
public:
    // Q_INVOKABLE exposes the constructor to the meta-object system; QMetaObject::newInstance
    // can't construct a class without it.
    Q_INVOKABLE explicit TRecordingAnalytics(QObject *parent = nullptr) : TAnalytics(parent) {}
    int starts = 0;
    int stops = 0;

protected:
    void DoIniciar() override { ++starts; }
    void DoParar() override { ++stops; }
};

// Returning destroys the QFile, which closes and flushes it, so the content is on disk before a
// reader opens the path.
QString writeIni(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

} // namespace

TEST(Analytics, SwitchOffFromAnyOfTheFiles)
{
    QTemporaryDir dir;
    const QString key = QStringLiteral("\\SOFTWARE\\Orbenta\\");
    const QString on = writeIni(dir, "on.ini", "[SOFTWARE\\Orbenta]\nDisableAnalytics=0\n");
    const QString off = writeIni(dir, "off.ini", "[SOFTWARE\\Orbenta]\nDisableAnalytics=true\n");
    const QString noValue = writeIni(dir, "novalue.ini", "[SOFTWARE\\Orbenta]\nOutro=1\n");
    const QString missing = dir.filePath(QStringLiteral("missing.ini"));
    // A missing file, a file without the value and an explicit 0 all leave analytics on.
    EXPECT_FALSE(TAnalytics::SwitchedOff({missing, noValue, on}, key));
    EXPECT_TRUE(TAnalytics::SwitchedOff({on, off}, key)); // the second file switches it off
    // The same file has no effect under another key, so the section has to match and not just the
    // value name.
    EXPECT_FALSE(TAnalytics::SwitchedOff({off}, QStringLiteral("\\SOFTWARE\\Outro\\")));
}

TEST(Analytics, StartAndStopFollowTheSwitch)
{
    QTemporaryDir dir;
    TRecordingAnalytics a;
    a.SetSwitchFiles({writeIni(dir, "novalue.ini", "[SOFTWARE\\Orbenta]\n")});
    a.Parar(); // without a start, nothing
    EXPECT_EQ(a.stops, 0);
    EXPECT_THROW(a.Iniciar(), EAssertionFailed); // AppID and ChaveRegistro are required
    a.SetAppID(QStringLiteral("0123456789abcdef01234567"));
    a.SetChaveRegistro(QStringLiteral("\\SOFTWARE\\Orbenta\\"));
    a.Iniciar();
    EXPECT_TRUE(a.Ativo());
    a.Parar();
    // Still one, so the attempt that threw above never reached DoIniciar.
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.stops, 1);

    TRecordingAnalytics off;
    off.SetSwitchFiles({writeIni(dir, "off.ini", "[SOFTWARE\\Orbenta]\nDisableAnalytics=1\n")});
    off.SetAppID(QStringLiteral("x"));
    off.SetChaveRegistro(QStringLiteral("\\SOFTWARE\\Orbenta\\"));
    off.Iniciar();
    off.Parar();
    EXPECT_FALSE(off.Ativo());
    EXPECT_EQ(off.starts + off.stops, 0);
}

TEST(Analytics, MostDerivedRegisteredClassIsMade)
{
    TAppRegistry r;
    std::unique_ptr<TAnalytics> plain(CreateAnalytics(r)); // registers TAnalytics itself
    EXPECT_EQ(plain->metaObject(), &TAnalytics::staticMetaObject);
    r.Add(TRecordingAnalytics::staticMetaObject);
    std::unique_ptr<TAnalytics> recording(CreateAnalytics(r));
    EXPECT_NE(qobject_cast<TRecordingAnalytics *>(recording.get()), nullptr);
}

#include "AnalyticsTest.moc"
