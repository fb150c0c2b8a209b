// The desktop client's entry point: the module from the command line, then the start-up in its
// fixed order (see Startup.h) and the message loop of the module's main window.

#include "FiltroExcecoes.h"
#include "Startup.h"

#include "core/DmEmpresa.h"
#include "core/Logging.h"
#include "report/CustomReport.h"
#include "report/PrintControlWrapper.h"
#include "ui/aparencia/IconesTema.h"
#include "ui/mail/EnviarEmail.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Without a module switch the program ends at once: no window, no connection.
    const std::optional<TModulo> modulo = TStartup::ModuloDosArgumentos(argc, argv);
    if (!modulo)
        return 0;

    // The help centre's browser shares the window's graphics context; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TOrbentaApplication app(argc, argv);
    // One filter decides what the user sees of every failure, from the start-up on.
    TFiltroExcecoesPrograma filtro;
    filtro.Instalar();
    // Icons of bars, menus and tabs: the desktop's theme, the installed one where it has none.
    TIconesTema::Iniciar();
    // The consults print their grids through the report engine.
    TPrintControlWrapper::Registrar();
    TPrintControlWrapper::SetFonteNomeEmpresa([] { return TDmEmpresa::NomeEmpresaImpressao(); });
    // A report's mail button opens the compose-and-send dialog with the report's PDF attached.
    TCustomDmReport::setMailer([](const TReportMailAttachment &anexo) {
        TFormEnviarEmail dialogo(QApplication::activeWindow());
        if (!anexo.enderecoDestinatario.isEmpty())
            dialogo.AdicionarDestinatario(anexo.enderecoDestinatario, anexo.nomeDestinatario, {});
        dialogo.SetAssunto(anexo.assunto);
        dialogo.SetCopiaRemetente(true);
        dialogo.Anexar(anexo.path);
        dialogo.exec();
    });
    int code = 0;
    {
        TStartup startup;
        if (startup.Iniciar(app, *modulo))
            code = app.exec();
        else
            code = startup.CodigoSaida();
    }
    TLog::Instance().Finalizar();
    return code;
}
