// orbenta-server: the application server the desktop client talks to.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--version")) {
        out << "orbenta-server " << QStringLiteral(ORBENTA_VERSION) << Qt::endl;
        return 0;
    }
    QTextStream(stderr) << "usage: orbenta-server init|serve [options]" << Qt::endl;
    return 2;
}
