// The desktop client's entry point: the module from the command line, then the program's set-up
// and start-up in their fixed order (see Programa.h) and the message loop of the module's main
// window.

#include "FiltroExcecoes.h"
#include "Programa.h"

#include "core/Logging.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // Without a module switch the program ends at once: no window, no connection.
    const std::optional<TModulo> modulo = TStartup::ModuloDosArgumentos(argc, argv);
    if (!modulo)
        return 0;

    // The help centre's browser shares the window's graphics context; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TOrbentaApplication app(argc, argv);
    int code = 0;
    {
        TPrograma programa(app);
        code = programa.Executar(*modulo);
    }
    TLog::Instance().Finalizar();
    return code;
}
