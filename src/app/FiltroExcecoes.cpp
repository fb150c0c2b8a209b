#include "FiltroExcecoes.h"

#include "core/Autenticacao.h"
#include "core/BaseThread.h"
#include "core/ClientConnection.h"
#include "core/CrashReport.h"
#include "core/ErrorHandling.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/PingBanco.h"
#include "core/Refresher.h"
#include "core/StringUtils.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/HintUtils.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace {

TFiltroExcecoes *&instance()
{
    static TFiltroExcecoes *p = nullptr;
    return p;
}

class TWidgetErrorPresenter : public IErrorPresenter
{
public:
    void MostrarErro(const QString &text) override { ::MostrarErro(text); }
    void MostrarAlerta(const QString &text) override { ::MostrarAlerta(text); }
    void MostrarErroNoControle(QObject *control, const QString &text) override
    {
        if (auto *w = qobject_cast<QWidget *>(control))
            THintUtils::MostrarErro(w, text);
        else
            ::MostrarErro(text);
    }
    void TerminarProcesso() override { std::_Exit(EXIT_FAILURE); }
};

// The crash report window: the report's message, the full report under "Detalhes". No mail
// account is built into the program, so nothing is offered for sending.
bool mostrarRelatorio(const TCrashReport &report, bool)
{
    QMessageBox box(QMessageBox::Critical, report.appName, report.shownMessage, QMessageBox::Ok,
                    ObterJanelaAtiva());
    box.setDetailedText(report.Text());
    box.exec();
    return false;
}

} // namespace

TFiltroExcecoes::TFiltroExcecoes()
    : m_presenter(std::make_unique<TWidgetErrorPresenter>())
    , m_reporter(std::make_unique<TCrashReporter>(GetParamManager().AppDataFolder()))
    , m_filter(std::make_unique<TErrorFilter>(*m_presenter, *m_reporter))
{
    // The report names the company and the user of the session, as far as it got.
    m_reporter->SetHeaderProvider([] {
        TCrashReporter::Header header;
        if (TAutenticacao *auth = TAutenticacao::Instance())
            header.empresa = auth->EmpresaNome();
        if (TClientConnection *c = TClientConnection::Current(); c && c->LoggedIn())
            header.usuario = c->LoggedUser().FullName;
        return header;
    });
    m_reporter->SetWindow(mostrarRelatorio);
    m_reporter->SetFailureDisplay([](const QString &text) { ::MostrarErro(text); });
    m_filter->SetConnectionTest([](const std::exception &e) { return ErroDeConexao(e); });
    m_filter->SetDateTags([](const QString &text) { return TStringUtils::SubstituirTagsData(text); });
    m_filter->SetTerminating([] { return QCoreApplication::closingDown(); });

    instance() = this;
    SetTratadorExcecaoDaTela([this](const std::exception &e) { TratarExcecao(e); });
    TBaseThread::SetExceptionDisplay([this](const EError &e) { TratarExcecao(e); });
    TRefresher::Instance().SetErrorHandler([this](const std::exception &e) { TratarExcecao(e); });
}

TFiltroExcecoes::~TFiltroExcecoes()
{
    SetTratadorExcecaoDaTela({});
    TBaseThread::SetExceptionDisplay({});
    TRefresher::Instance().SetErrorHandler({});
    if (instance() == this)
        instance() = nullptr;
}

TFiltroExcecoes *TFiltroExcecoes::Instance()
{
    return instance();
}

void TFiltroExcecoes::TratarExcecao(const std::exception &e)
{
    try {
        m_filter->TratarExcecao(e);
    } catch (...) {
        // Showing a failure must not fail into the event loop.
    }
}

bool TOrbentaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (TFiltroExcecoes *filtro = TFiltroExcecoes::Instance())
            filtro->TratarExcecao(e);
        else
            TratarExcecaoDaTela(e);
    }
    return false;
}
