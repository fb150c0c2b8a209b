#include "SessionInit.h"

#include "ClientConnection.h"
#include "Logging.h"
#include "OrbentaLib.h"
#include "ParamManager.h"

#include "rpc/RpcErrors.h"

#include "base/Exceptions.h"

namespace {

const QString LembrarUsuario = QStringLiteral("LembrarUsuario");
const QString LembrarSenha = QStringLiteral("LembrarSenha");

void acrescentar(QString &texto, const QString &linha)
{
    if (!texto.isEmpty())
        texto += QStringLiteral("\r\n\r\n");
    texto += linha;
}

// The server refused the credentials: the other hosts are not tried.
bool recusaDeLogin(const EError &e)
{
    if (e.className() == QLatin1String("ELoginError") || e.className() == QLatin1String("EModuloNaoAutorizado"))
        return true;
    const auto *remoto = dynamic_cast<const EROServerException *>(&e);
    return remoto
           && (remoto->faultClass() == QLatin1String("ELoginError")
               || remoto->faultClass() == QLatin1String("EModuloNaoAutorizado"));
}

// The password was right but the user has no right for the module: the program ends after the
// message, as when the module right is refused after the login.
bool moduloNaoAutorizado(const EError &e)
{
    if (e.className() == QLatin1String("EModuloNaoAutorizado"))
        return true;
    const auto *remoto = dynamic_cast<const EROServerException *>(&e);
    return remoto && remoto->faultClass() == QLatin1String("EModuloNaoAutorizado");
}

bool falhaDeConexao(const std::exception &e)
{
    // A server whose certificate was refused was reached: the box says why it was not trusted.
    if (dynamic_cast<const ERpcTlsError *>(&e))
        return false;
    return dynamic_cast<const ERpcChannelError *>(&e) != nullptr || ErroDeConexao(e);
}

void lembrar(TParamManager &params, bool remember, const QString &usuario, const QString &senha)
{
    try {
        params.SetParamValue(LembrarUsuario, remember ? usuario : QString());
        params.SetParamValue(LembrarSenha, remember ? senha : QString());
    } catch (const EError &e) {
        // Not remembering is no reason to refuse the session.
        TLog::Instance().LogException(QStringLiteral("LembrarSenha"), e);
    }
}

} // namespace

QString TSessionInit::TextoFalhaConexao(const QString &host)
{
    return host + QStringLiteral(": Não foi possível conectar ao servidor!");
}

QString TSessionInit::TextoErroConexao(const QString &host, const QString &message)
{
    return host + QStringLiteral(": Erro ao tentar conectar ao servidor: ") + u'\r' + message;
}

bool TSessionInit::Login(TClientConnection &connection, ISessionUi &ui, TParamManager &params, const QString &iniPath)
{
    QString usuario = params.GetParamValue(LembrarUsuario).toString();
    QString senha = params.GetParamValue(LembrarSenha).toString();
    bool skipForm = !usuario.isEmpty();
    bool remember = skipForm;

    for (;;) {
        if (!skipForm) {
            std::unique_ptr<ILoginPrompt> form = ui.CriarFormLogin();
            if (!form->Executar(usuario, senha))
                return false;
            remember = form->LembrarSenha();
        }
        skipForm = false;

        if (!ui.ConfiguracaoExiste(iniPath))
            return false;
        connection.CarregarConfiguracao(iniPath);
        QString erro;

        while (connection.TrySetNextHost()) {
            const QString host = connection.GetHost();
            try {
                connection.Login(usuario, senha);
            } catch (const EError &e) {
                if (moduloNaoAutorizado(e)) {
                    ui.MostrarErro(e.message());
                    connection.LogOut();
                    return false;
                }
                if (recusaDeLogin(e)) {
                    erro = e.message();
                    connection.ReorderHosts();
                    break;
                }
                if (falhaDeConexao(e))
                    acrescentar(erro, TextoFalhaConexao(host));
                else
                    acrescentar(erro, TextoErroConexao(host, e.message()));
                continue;
            } catch (const std::exception &e) {
                if (falhaDeConexao(e))
                    acrescentar(erro, TextoFalhaConexao(host));
                else
                    acrescentar(erro, TextoErroConexao(host, QString::fromUtf8(e.what())));
                continue;
            }

            lembrar(params, remember, usuario, senha);
            connection.ReorderHosts();
            if (connection.NewVersionAvailable()) {
                // Whatever the update's outcome, this version does not open a session: a started
                // installer takes over, and a failed or cancelled update ends the program (the
                // update window told why).
                const bool iniciado = ui.Atualizar();
                TLog::Instance().LogMessage(iniciado ? QStringLiteral("Atualização: instalador iniciado")
                                                     : QStringLiteral("Atualização não concluída; o programa termina"));
                if (!erro.isEmpty())
                    ui.MostrarErro(erro);
                connection.LogOut();
                return false;
            }
            return true;
        }

        if (!erro.isEmpty())
            ui.MostrarErro(erro);
        connection.LogOut();
    }
}
