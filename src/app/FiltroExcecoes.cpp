#include "FiltroExcecoes.h"

#include "core/BaseThread.h"
#include "core/CrashReportMail.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/Refresher.h"
#include "core/StringUtils.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/HintUtils.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>

namespace {

TErrorFilter *filtroAtual = nullptr;

// Ends the process at once, skipping the normal shutdown (errors are already flushed to the log);
// the code tells a caller that it did not end normally.
[[noreturn]] void encerrarJa()
{
    std::_Exit(1);
}

// The crash report window: the report's message, its text under the details, and the way out.
bool janelaRelatorio(const TCrashReport &report, bool podeEnviar)
{
    QMessageBox box(QMessageBox::Critical, report.appName, report.shownMessage, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setDetailedText(report.Text());
    QPushButton *enviar = podeEnviar ? box.addButton(CrashTexts::Enviar, QMessageBox::AcceptRole) : nullptr;
    QPushButton *reiniciar = box.addButton(CrashTexts::Reiniciar, QMessageBox::ActionRole);
    QPushButton *fechar = box.addButton(CrashTexts::Fechar, QMessageBox::DestructiveRole);
    QPushButton *ok = box.addButton(CrashTexts::Ok, QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    if (box.clickedButton() == reiniciar) {
        QStringList argumentos = QCoreApplication::arguments().mid(1);
        QProcess::startDetached(QCoreApplication::applicationFilePath(), argumentos);
        encerrarJa();
    }
    if (box.clickedButton() == fechar)
        encerrarJa();
    return enviar && box.clickedButton() == enviar;
}

// The session's settings as the mail job reads them; an unregistered one is unset.
QVariant configuracao(const QString &chave)
{
    TParamManager &params = GetParamManager();
    return params.HasParam(chave) ? params.GetParamValue(chave) : QVariant();
}

// Mails the report while a box tells that it is being sent; the job runs on its own thread.
bool enviarRelatorio(const TCrashReport &report, const QString &arquivo)
{
    QProgressDialog box(CrashTexts::Enviando, QString(), 0, 0, QApplication::activeWindow());
    box.setWindowTitle(report.appName);
    box.setCancelButton(nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(0);
    box.show();
    TRelatorioErroEmail::Enviar(configuracao, report, arquivo);
    return true;
}

} // namespace

bool TOrbentaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        TratarExcecaoDaTela(e);
    } catch (...) {
        TratarExcecaoDaTela(EError(QStringLiteral("Exceção desconhecida.")));
    }
    return false;
}

void TApresentadorErros::MostrarErro(const QString &text)
{
    ::MostrarErro(text);
}

void TApresentadorErros::MostrarAlerta(const QString &text)
{
    ::MostrarAlerta(text);
}

void TApresentadorErros::MostrarErroNoControle(QObject *control, const QString &text)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (widget && widget->isVisible())
        THintUtils::MostrarErro(widget, text);
    else
        ::MostrarErro(text);
}

void TApresentadorErros::TerminarProcesso()
{
    encerrarJa();
}

TFiltroExcecoesPrograma::TFiltroExcecoesPrograma(QString pastaRelatorio)
    : m_apresentador(std::make_unique<TApresentadorErros>())
{
    const bool pastaDoUsuario = pastaRelatorio.isEmpty();
    m_relatorio = std::make_unique<TCrashReporter>(pastaRelatorio);
    if (pastaDoUsuario)
        m_relatorio->SetFolderProvider([] { return GetParamManager().AppDataFolder(); });
    // The company and the user of the session, once there is one.
    m_relatorio->SetHeaderProvider([] {
        TCrashReporter::Header h;
        if (!GetParamManager().UserID().isEmpty())
            h.usuario = GetDmUsuario().UsuarioNome();
        if (!GetParamManager().CompanyID().isEmpty())
            h.empresa = GetDmEmpresa().EmpresaNome();
        return h;
    });
    m_relatorio->SetWindow(janelaRelatorio);
    // Mailed only when the user chooses to, and only to the mailbox the installation names.
    m_relatorio->SetMailer(enviarRelatorio, [] { return TRelatorioErroEmail::PodeEnviar(configuracao); });
    m_relatorio->SetFailureDisplay([](const QString &texto) { ::MostrarErro(texto); });
    m_relatorio->SetSentDisplay([](const QString &texto) { ::MostrarInformacao(texto); });

    m_filtro = std::make_unique<TErrorFilter>(*m_apresentador, *m_relatorio);
    m_filtro->SetConnectionTest([](const std::exception &e) { return ErroDeConexao(e); });
    m_filtro->SetDateTags([](const QString &texto) { return TStringUtils::SubstituirTagsData(texto); });
    m_filtro->SetTerminating([this] { return m_encerrando || QCoreApplication::closingDown(); });
}

TFiltroExcecoesPrograma::~TFiltroExcecoesPrograma()
{
    if (!m_instalado)
        return;
    QObject::disconnect(m_fimDoPrograma);
    SetTratadorExcecaoDaTela({});
    TBaseThread::SetExceptionDisplay({});
    TRefresher::Instance().SetErrorHandler({});
    filtroAtual = nullptr;
}

void TFiltroExcecoesPrograma::Instalar()
{
    TErrorFilter *filtro = m_filtro.get();
    SetTratadorExcecaoDaTela([filtro](const std::exception &e) { filtro->TratarExcecao(e); });
    TBaseThread::SetExceptionDisplay([filtro](const EError &e) { filtro->TratarExcecao(e); });
    TRefresher::Instance().SetErrorHandler([filtro](const std::exception &e) { filtro->TratarExcecao(e); });
    if (QCoreApplication *app = QCoreApplication::instance())
        m_fimDoPrograma = QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { m_encerrando = true; });
    filtroAtual = filtro;
    m_instalado = true;
}

TErrorFilter *FiltroExcecoesAtual()
{
    return filtroAtual;
}
