#pragma once

// What the user sees of an exception that reached the program-wide filter. The rules are tested
// in a fixed order and every one that matches acts; "handled" means no crash report is shown.
// Boxes other than the "too much data" one appear only when the filter runs on the main thread.
// Texts keep the line ends of the system's messages ("\r\n", "\r\r"); the box layer shows each
// as a line break.
//
//   TErrorDecision d = ClassificarExcecao(TExceptionInfo::From(e), {.mainThread = true});

#include <QString>

#include <exception>
#include <vector>

struct TExceptionInfo
{
    QString className;
    QString message;
    bool isOrbentaError = false; // EOrbentaError or a descendant
    bool hasControl = false; // an EOrbentaError naming a control that still exists
    bool connectionFailure = false; // the connection-failure test of the exception

    // Fills the fields from an exception; `connectionFailure` is left to the caller.
    static TExceptionInfo From(const std::exception &e);
};

struct TErrorContext
{
    bool mainThread = true;
    bool terminating = false; // the application is closing
};

enum class TErrorActionKind {
    eaErrorBox, // error box captioned with the application title
    eaWarningBox, // "Alerta"
    eaControlError, // balloon on the exception's control
    eaTerminate, // end the process at once with its current exit code
};

struct TErrorAction
{
    TErrorActionKind kind;
    QString text;
    bool replaceDateTags = false; // the text holds the server's "#Date(n)#" tags
    bool anyThread = false; // shown from any thread (the box is marshalled to the main one)

    bool operator==(const TErrorAction &) const = default;
};

struct TErrorDecision
{
    bool handled = false;
    bool silent = false; // a silent abort: nothing at all is shown
    std::vector<TErrorAction> actions;
    QString reportMessage; // replaces the crash report's message when not empty
    bool disableAutoSend = false; // the crash report is neither sent nor saved
};

namespace ErrorTexts {
inline const QString ComunicacaoServidor =
    QStringLiteral("Erro de comunicação com o servidor. Verifique sua conexão e tente novamente.");
inline const QString SemRecursos =
    QStringLiteral("Seu computador está sem recursos suficientes para executar o aplicativo. Feche alguns programas e "
                   "tente executar o aplicativo novamente.");
inline const QString ArquivoNecessario =
    QStringLiteral("Não foi possível carregar um arquivo necessário ao sistema! Tente reiniciar o aplicativo. Se o "
                   "problema persistir, entre em contato com o responsável pelo sistema.");
inline const QString AreaTransferencia = QStringLiteral("Impossível abrir área de transferência!");
inline const QString MuitosDados =
    QStringLiteral("Sua pesquisa retornou muitos dados, aplique mais filtros e tente novamente.");
inline const QString CampoObrigatorio = QStringLiteral("\"%1\" é obrigatório.");
inline const QString ValorInvalido = QStringLiteral("Valor inválido.");
inline const QString SistemaAtualizado =
    QStringLiteral("O sistema foi atualizado!\r\nReinicie seu aplicativo para receber a atualização!");
inline const QString ReinstalarSistema =
    QStringLiteral("Um componente necessário para o sistema não foi encontrado.\r\nÉ necessário reinstalar o sistema.");
} // namespace ErrorTexts

TErrorDecision ClassificarExcecao(const TExceptionInfo &e, const TErrorContext &context);
