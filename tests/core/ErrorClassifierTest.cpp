/*
 * Tests the rules that turn an exception's description into a decision: which boxes to show,
 * whether the matter is closed, and what the crash report says. The table feeds plain
 * descriptions, so no real exception, window or thread is needed. Separate tests cover the
 * terminating state and how descriptions are built from real exceptions, which ties the table's
 * class names to actual types.
 */
#include "core/ErrorClassifier.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QObject>

using K = TErrorActionKind;

namespace {

// One rule: the description and thread that go in, and the complete decision that must come out.
// handled with no actions means silence; not handled leaves the exception to the crash report.
struct Case
{
    const char *name;
    TExceptionInfo in;
    bool mainThread;
    bool handled;
    std::vector<TErrorAction> actions;
    // These defaults let most rows stop at the actions. They still assert something: an empty
    // report message and automatic sending left enabled.
    QString reportMessage = {};
    bool disableAutoSend = false;
};

// The flags are, in order, Orbenta's own error, has a control, and connection failure. They are
// set by hand, so a row can pair a class name with flags independently of the real class.
TExceptionInfo ex(const char *cls, const QString &msg, bool orbenta = false, bool control = false, bool conn = false)
{
    return {QString::fromLatin1(cls), msg, orbenta, control, conn};
}

// Several rows differ in one input to isolate a rule. A connection failure shows a box on the main
// thread and nothing on a worker, yet is handled in both. An oversized message shows its box even
// on a worker, and with the connection flag on the main thread both boxes appear, connection
// first. Texts may be rewritten: "Erro: ValidationError: Data #Date(45351)# fechada" loses
// everything up to the second colon but keeps the date tag, and "Field 'NOME' must have a value"
// becomes a Portuguese sentence around NOME.
std::vector<Case> cases()
{
    // The connection rows expect this fixed text, two carriage returns and then the original
    // message.
    const QString conn = ErrorTexts::ComunicacaoServidor + QStringLiteral("\r\r");
    return {
        {"ConnectionFailure",
         ex("EROException", "Connection refused", false, false, true),
         true,
         true,
         {{K::eaErrorBox, conn + "Connection refused"}}},
        {"ConnectionFailureOnWorkerIsSilent", ex("EROException", "Timeout", false, false, true), false, true, {}},
        {"TooLargeAndConnectionShowBoth",
         ex("EROException", "Socket Error: Message from server too large", false, false, true),
         true,
         true,
         {{K::eaErrorBox, conn + "Socket Error: Message from server too large"},
          {K::eaErrorBox, ErrorTexts::MuitosDados, false, true}}},
        {"TooLargeOnWorkerStillShows",
         ex("EROException", "Message from server too large"),
         false,
         true,
         {{K::eaErrorBox, ErrorTexts::MuitosDados, false, true}}},
        {"OutOfMemoryGoesToTheReportUnsent",
         ex("EOutOfMemory", "Out of memory"),
         true,
         false,
         {},
         ErrorTexts::SemRecursos,
         true},
        {"UnableToLoad",
         ex("EError", "Unable to Load libfoo.so"),
         true,
         false,
         {},
         ErrorTexts::ArquivoNecessario,
         true},
        {"Clipboard",
         ex("EClipboardException", "Cannot open clipboard: Acesso negado"),
         true,
         true,
         {{K::eaErrorBox, ErrorTexts::AreaTransferencia}}},
        {"ValidationWithControlIsABalloon",
         ex("EValidationError", "Informe o nome.", true, true),
         true,
         true,
         {{K::eaControlError, "Informe o nome."}}},
        {"ValidationWithoutControlIsABox",
         ex("EValidationError", "Informe o nome.", true, false),
         true,
         true,
         {{K::eaErrorBox, "Informe o nome."}}},
        {"ValidationOnWorkerIsSilent", ex("EValidationError", "Informe o nome.", true), false, true, {}},
        {"ConvertError",
         ex("EConvertError", "'abc' is not a valid integer value"),
         true,
         true,
         {{K::eaErrorBox, "'abc' is not a valid integer value"}}},
        {"RequiredField",
         ex("EDatabaseError", "Field 'NOME' must have a value"),
         true,
         true,
         {{K::eaErrorBox, QString::fromUtf8("\"NOME\" é obrigatório.")}}},
        {"InvalidValue",
         ex("EDatabaseError", "'x' is not a valid date"),
         true,
         true,
         {{K::eaErrorBox, ErrorTexts::ValorInvalido}}},
        {"OtherDatabaseErrorIsReported", ex("EDatabaseError", "Cannot perform this operation"), true, false, {}},
        {"ServerValidation",
         ex("EROException", "Erro: ValidationError: Data #Date(45351)# fechada"),
         true,
         true,
         {{K::eaErrorBox, "Data #Date(45351)# fechada", true, false}}},
        {"OutdatedClient",
         ex("EROException", "Aplicativo desatualizado"),
         true,
         true,
         {{K::eaWarningBox, ErrorTexts::SistemaAtualizado}}},
        {"ClassNotRegisteredTerminates",
         ex("EOleSysError", QString::fromUtf8("Classe não registrada")),
         true,
         true,
         {{K::eaErrorBox, ErrorTexts::ReinstalarSistema}, {K::eaTerminate, {}}}},
        {"FileCreate",
         ex("EFCreateError", "Cannot create file x"),
         true,
         true,
         {{K::eaErrorBox, "Cannot create file x"}}},
        {"DbEditError",
         ex("EDBEditError", "Invalid input value"),
         true,
         true,
         {{K::eaErrorBox, "Invalid input value"}}},
        {"AbortIsSilent", ex("EAbort", "Operation aborted"), true, true, {}},
        {"AnythingElseIsACrashReport", ex("EAccessViolation", "Access violation"), true, false, {}},
    };
}

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ErrorClassifierRules : public ::testing::TestWithParam<Case>
{};

} // namespace

TEST_P(ErrorClassifierRules, Decide)
{
    const Case &c = GetParam();
    TErrorContext context;
    context.mainThread = c.mainThread;
    const TErrorDecision d = ClassificarExcecao(c.in, context);
    EXPECT_EQ(d.handled, c.handled);
    // Compares the whole list, so the number, order and flags of the actions count. For an
    // unregistered class the box has to come before the termination.
    EXPECT_EQ(d.actions, c.actions);
    EXPECT_EQ(d.reportMessage, c.reportMessage);
    EXPECT_EQ(d.disableAutoSend, c.disableAutoSend);
}

// The row name becomes part of the test name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Rules, ErrorClassifierRules, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

// The same exception gives one box in the table's ConnectionFailure row. With terminating set it
// is still handled, so it doesn't turn into a crash report, but nothing is shown.
TEST(ErrorClassifier, ConnectionBoxIsNotShownWhileTerminating)
{
    TErrorContext context;
    context.terminating = true;
    const TErrorDecision d = ClassificarExcecao(ex("EROException", "Connection refused", false, false, true), context);
    EXPECT_TRUE(d.handled);
    EXPECT_TRUE(d.actions.empty());
}

TEST(ErrorClassifier, InfoFromExceptions)
{
    QObject edit;
    // The control is recorded only as present or absent; any non-null object will do.
    const TExceptionInfo v = TExceptionInfo::From(EValidationError(QStringLiteral("m"), &edit));
    EXPECT_EQ(v.className, QStringLiteral("EValidationError"));
    EXPECT_TRUE(v.isOrbentaError);
    EXPECT_TRUE(v.hasControl);
    // Coming from the base exceptions is not enough to count as Orbenta's own error.
    EXPECT_FALSE(TExceptionInfo::From(EConvertError(QStringLiteral("x"))).isOrbentaError);
    // A standard exception carries no such class name, so it is mapped to the one that the
    // out-of-memory row uses.
    EXPECT_EQ(TExceptionInfo::From(std::bad_alloc()).className, QStringLiteral("EOutOfMemory"));
}
