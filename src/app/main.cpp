// The desktop client's entry point. Until the login and the module main windows exist, the
// program picks the module from its switch and opens a plain window titled after it.

#include "core/AppInfo.h"

#include <QApplication>
#include <QMainWindow>

#include <optional>

namespace {

struct ModuleSwitch
{
    const char *word;
    const char *title;
};

// Tested in this order; the last switch present wins.
constexpr ModuleSwitch Switches[] = {
    {"musical", "Musical"},       {"comercial", "Comercial"}, {"ouvintes", "Ouvintes"},
    {"jornalismo", "Jornalismo"}, {"locutor", "Locutor"},     {"financeiro", "Financeiro"},
    {"gravacao", "Gravação"},     {"admin", "Admin"},
};

std::optional<ModuleSwitch> moduleFromArguments(const QStringList &args)
{
    std::optional<ModuleSwitch> found;
    for (const ModuleSwitch &s : Switches) {
        for (const QString &arg : args.mid(1)) {
            if ((arg.startsWith(u'-') || arg.startsWith(u'/'))
                && arg.mid(1).compare(QLatin1String(s.word), Qt::CaseInsensitive) == 0)
                found = s;
        }
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto module = moduleFromArguments(app.arguments());
    if (!module)
        return 0; // without a module switch the program ends at once, without a window

    QMainWindow window;
    window.setWindowTitle(AppInfo::productName() + u' ' + QString::fromUtf8(module->title));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
