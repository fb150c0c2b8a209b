/*
 * Reduces an exception to a class name, a message and a few flags, then tests them against class
 * names and message fragments to build the list of actions the filter carries out. From leaves the
 * connection flag unset, so the caller fills it in before calling ClassificarExcecao. Nothing is
 * shown here and no state is kept between calls: the decision depends on the two arguments alone.
 * Only the silent abort returns early; the other rules add to one shared decision, so a single
 * exception can yield several boxes.
 */
#include "ErrorClassifier.h"

#include "base/Exceptions.h"

#include <new>
#include <typeinfo>

TExceptionInfo TExceptionInfo::From(const std::exception &e)
{
    TExceptionInfo info;
    if (const auto *err = dynamic_cast<const EError *>(&e)) {
        // An EError supplies its own class name, and the rules of ClassificarExcecao compare
        // against that text.
        info.className = err->className();
        info.message = err->message();
        if (const auto *own = dynamic_cast<const EOrbentaError *>(err)) {
            info.isOrbentaError = true;
            // The control may be gone by now; without it the message becomes an ordinary error box
            // instead of a balloon.
            info.hasControl = own->control() != nullptr;
        }
    } else if (dynamic_cast<const std::bad_alloc *>(&e)) {
        // This name makes a failed C++ allocation match the low-resources rule in
        // ClassificarExcecao.
        info.className = QStringLiteral("EOutOfMemory");
        info.message = QString::fromLatin1(e.what());
    } else {
        // The text of typeid names depends on the compiler, so it serves to label the log and the
        // report, not to match a rule.
        info.className = QString::fromLatin1(typeid(e).name());
        info.message = QString::fromLocal8Bit(e.what());
    }
    return info;
}

namespace {

// Exceptions of the controls and the run time shown as plain messages.
const QLatin1String PlainMessageClasses("EcxEditValidationError, EConvertError, EdxPrintDevice, EcxFilterControlError");

// The field name of "Field 'NOME' must have a value": the text between the first two quotes.
QString quotedField(const QString &message)
{
    // In "Field 'NOME' must have a value" the quotes are at 6 and 11, so mid(7, 4) gives "NOME".
    // With fewer than two quotes, second stays -1 and the result is empty.
    const int first = message.indexOf(u'\'');
    const int second = first >= 0 ? message.indexOf(u'\'', first + 1) : -1;
    return second > first ? message.mid(first + 1, second - first - 1) : QString();
}

} // namespace

TErrorDecision ClassificarExcecao(const TExceptionInfo &e, const TErrorContext &context)
{
    TErrorDecision d;
    const QString &msg = e.message;
    // Off the main thread, the rules guarded by this flag still mark the exception as handled but
    // add no box, so the filter's log entry is all that remains of it.
    const bool main = context.mainThread;
    auto box = [&d](TErrorActionKind kind, const QString &text) { d.actions.push_back({kind, text}); };

    // A silent abort cancels an operation and shows nothing.
    if (e.className == u"EAbort") {
        d.handled = true;
        d.silent = true;
        return d;
    }

    bool noAutoSend = false;
    if (e.className == u"EOutOfResources" || e.className == u"EOutOfMemory") {
        // The exception stays unhandled here, so the crash report still appears, with this text as
        // its message.
        d.reportMessage = ErrorTexts::SemRecursos;
        noAutoSend = true;
    }
    if (e.connectionFailure) {
        // Handled even when no box follows: while the application closes, a lost connection gives
        // neither a box nor a crash report.
        d.handled = true;
        if (main && !context.terminating)
            box(TErrorActionKind::eaErrorBox, ErrorTexts::ComunicacaoServidor + QStringLiteral("\r\r") + msg);
    }
    if (msg.contains(u"Unable to Load")) {
        d.reportMessage = ErrorTexts::ArquivoNecessario;
        noAutoSend = true;
    }
    if (msg.contains(u"Cannot open clipboard")) {
        d.handled = true;
        if (main)
            box(TErrorActionKind::eaErrorBox, ErrorTexts::AreaTransferencia);
    }
    if (msg.contains(u"Message from server too large")) {
        d.handled = true;
        // Written out instead of using box because it sets anyThread; there is no main-thread
        // test, so a query failing on a worker is reported too.
        d.actions.push_back({TErrorActionKind::eaErrorBox, ErrorTexts::MuitosDados, false, true});
    }
    // The class list is searched as one text. An empty name is contained in any text, so it is
    // excluded first.
    if (e.isOrbentaError || (!e.className.isEmpty() && QString(PlainMessageClasses).contains(e.className))) {
        d.handled = true;
        if (main)
            box(e.isOrbentaError && e.hasControl ? TErrorActionKind::eaControlError : TErrorActionKind::eaErrorBox,
                msg);
    }
    if (e.className == u"EDatabaseError") {
        if (msg.contains(u"must have a value")) {
            d.handled = true;
            if (main)
                box(TErrorActionKind::eaErrorBox, ErrorTexts::CampoObrigatorio.arg(quotedField(msg)));
        } else if (msg.contains(u"is not a valid")) {
            d.handled = true;
            if (main)
                box(TErrorActionKind::eaErrorBox, ErrorTexts::ValorInvalido);
        }
    }
    static const QString ValidationTag = QStringLiteral("ValidationError: ");
    // The tag may stand anywhere, and what precedes it is dropped: in "X ValidationError: Data" it
    // starts at 2 and has 17 characters, so mid(19) gives "Data". The first flag asks the filter
    // to replace the date tags.
    if (const int at = msg.indexOf(ValidationTag); at >= 0) {
        d.handled = true;
        if (main)
            d.actions.push_back({TErrorActionKind::eaErrorBox, msg.mid(at + ValidationTag.size()), true, false});
    }
    if (msg.contains(u"Aplicativo desatualizado")) {
        d.handled = true;
        if (main)
            box(TErrorActionKind::eaWarningBox, ErrorTexts::SistemaAtualizado);
    }
    if (msg.contains(QStringLiteral("Classe não registrada"))) {
        d.handled = true;
        if (main) {
            // The filter performs actions in list order, so the box must come before the
            // termination.
            box(TErrorActionKind::eaErrorBox, ErrorTexts::ReinstalarSistema);
            box(TErrorActionKind::eaTerminate, {});
        }
    }
    if (e.className == u"EFCreateError" || e.className == u"EInvalidGraphic") {
        d.handled = true;
        if (main)
            box(TErrorActionKind::eaErrorBox, msg);
    }
    d.disableAutoSend = noAutoSend;

    // The crash reporter shows editing errors of data-aware controls as plain messages.
    if (!d.handled && e.className == u"EDBEditError") {
        // Testing handled first keeps a second box from appearing when an earlier rule already
        // dealt with the message.
        d.handled = true;
        if (main)
            box(TErrorActionKind::eaErrorBox, msg);
    }
    return d;
}
