#include "FiltroExcecoes.h"

#include "FormRelatorioErro.h"

#include "core/AppInfo.h"
#include "core/BaseThread.h"
#include "core/ClientConnectionConfig.h"
#include "core/CrashHooks.h"
#include "core/CrashReportMail.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/Logging.h"
#include "core/NotificationService.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/Refresher.h"
#include "core/StringUtils.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/HintUtils.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>

namespace {

TErrorFilter *filtroAtual = nullptr;

// Ends the process at once, skipping the normal shutdown (errors are already flushed to the log);
// the code tells a caller that it did not end normally.
[[noreturn]] void encerrarJa()
{
    std::_Exit(1);
}

// The crash report window; "Reiniciar" and "Fechar" end the process from here.
bool janelaRelatorio(const TCrashReport &report, bool podeEnviar)
{
    TFormRelatorioErro janela(report, podeEnviar, QApplication::activeWindow());
    const TFormRelatorioErro::Escolha escolha = janela.Executar();
    if (escolha == TFormRelatorioErro::Escolha::Reiniciar) {
        QStringList argumentos = QCoreApplication::arguments().mid(1);
        QProcess::startDetached(QCoreApplication::applicationFilePath(), argumentos);
        encerrarJa();
    }
    if (escolha == TFormRelatorioErro::Escolha::Fechar)
        encerrarJa();
    return escolha == TFormRelatorioErro::Escolha::Enviar;
}

// "Classe: X" / "Mensagem: Y" of a report the hooks wrote (the last of each).
QString campoRelatorio(const QString &texto, const QString &nome)
{
    const QString marca = nome + QStringLiteral(": ");
    QString valor;
    for (const QString &linha : texto.split(QStringLiteral("\n"))) {
        if (linha.startsWith(marca))
            valor = linha.mid(marca.size()).trimmed();
    }
    return valor;
}

TFiltroExcecoesPrograma *&filtroPrograma()
{
    static TFiltroExcecoesPrograma *p = nullptr;
    return p;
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
    // A field on a page not shown: its page is brought forward first.
    if (widget && widget->window()->isVisible())
        THintUtils::TrazerAoControle(widget);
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
    m_relatorio->SetScreenshotProvider([] { return CapturarJanelasDoPrograma(); });

    m_filtro = std::make_unique<TErrorFilter>(*m_apresentador, *m_relatorio);
    m_filtro->SetConnectionTest([](const std::exception &e) { return ErroDeConexao(e); });
    m_filtro->SetDateTags([](const QString &texto) { return TStringUtils::SubstituirTagsData(texto); });
    m_filtro->SetTerminating([this] { return m_encerrando || QCoreApplication::closingDown(); });
}

TFiltroExcecoesPrograma::~TFiltroExcecoesPrograma()
{
    m_vigia.reset();
    if (m_ganchosNativos) {
        TCrashHooks::Desinstalar();
        TNotificationService::Instance().UnSubscribe(this, &TFiltroExcecoesPrograma::EmpresaAlterada);
    }
    if (filtroPrograma() == this)
        filtroPrograma() = nullptr;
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
    filtroPrograma() = this;
    m_instalado = true;
}

TFiltroExcecoesPrograma *TFiltroExcecoesPrograma::Atual()
{
    return filtroPrograma();
}

QString TFiltroExcecoesPrograma::cabecalhoNativo() const
{
    TCrashReporter::Header h;
    try {
        if (!GetParamManager().UserID().isEmpty())
            h.usuario = GetDmUsuario().UsuarioNome();
        if (!GetParamManager().CompanyID().isEmpty())
            h.empresa = GetDmEmpresa().EmpresaNome();
    } catch (const std::exception &) {
        // The header is still worth having without the session's names.
    }
    QString texto;
    texto += QStringLiteral("Aplicativo: %1 %2\r\n").arg(AppInfo::productName(), AppInfo::version());
    texto += QStringLiteral("Início: %1\r\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    texto += QStringLiteral("Processo: %1\r\n").arg(QCoreApplication::applicationPid());
    texto += QStringLiteral("Empresa: %1\r\n").arg(h.empresa);
    texto += QStringLiteral("Usuário: %1\r\n").arg(h.usuario);
    return TLog::Instance().Redactor().RedactText(texto);
}

void TFiltroExcecoesPrograma::IniciarRelatoriosNativos(int limiteTravamentoMs)
{
    if (m_ganchosNativos)
        return;
    const QString pasta = m_relatorio->Folder();
    QDir().mkpath(pasta);
    m_pendente = QDir(pasta).filePath(TCrashHooks::ArquivoPendente);
    // The last run's report first: this run's hooks write the same file.
    OferecerRelatorioPendente();
    {
        QMutexLocker lock(&m_mutexCabecalho);
        m_cabecalho = cabecalhoNativo();
        TCrashHooks::Instalar(m_pendente, m_cabecalho);
    }
    TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &TFiltroExcecoesPrograma::EmpresaAlterada);
    m_ganchosNativos = true;

    if (limiteTravamentoMs <= 0) {
        TClientConnectionConfig config;
        config.Carregar(TClientConnectionConfig::ClientConnectionIniFileName());
        limiteTravamentoMs = LimiteTravamentoPadrao(config.Timeout());
    }
    m_vigia = std::make_unique<TVigiaTravamento>(limiteTravamentoMs);
    m_vigia->SetAoTravar([this](qint64 ms) { gravarTravamento(ms); });
    m_vigia->SetAoRetomar([this](qint64 ms) { relatarTravamento(ms); });
    m_vigia->Iniciar();
}

int TFiltroExcecoesPrograma::LimiteTravamentoPadrao(int timeoutChamadaMs)
{
    return std::max(TVigiaTravamento::LimitePadraoMs, timeoutChamadaMs + 15'000);
}

void TFiltroExcecoesPrograma::EmpresaAlterada(QObject *)
{
    QMutexLocker lock(&m_mutexCabecalho);
    m_cabecalho = cabecalhoNativo();
    TCrashHooks::AtualizarCabecalho(m_cabecalho);
}

// On the watching thread, while the main thread hangs: the report is on disk at once, so the
// next start offers it even when this run never comes back.
void TFiltroExcecoesPrograma::gravarTravamento(qint64 ms)
{
    QString texto;
    {
        QMutexLocker lock(&m_mutexCabecalho);
        texto = m_cabecalho;
    }
    texto +=
        QStringLiteral("Classe: Travamento\r\nMensagem: A linha principal do aplicativo não respondeu por %1 s.\r\n")
            .arg(ms / 1000);
    QSaveFile f(m_pendente);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(texto.toUtf8());
        if (f.commit())
            QFile::setPermissions(m_pendente, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    TLog::Instance().LogError(QStringLiteral("O aplicativo parece estar travado (%1 ms sem resposta)").arg(ms));
}

// The main thread answers again: the hang is reported like an exception, with its own message.
void TFiltroExcecoesPrograma::relatarTravamento(qint64 ms)
{
    QFile::remove(m_pendente);
    TCrashReport r = m_relatorio->Build(QStringLiteral("Travamento"),
                                        QStringLiteral("A linha principal do aplicativo não respondeu."), {});
    r.intro = CrashTexts::TravadoIntro;
    r.detalhes = QStringLiteral("Tempo sem resposta: %1 s\r\n").arg(ms / 1000);
    m_relatorio->Report(r, false);
}

QString TFiltroExcecoesPrograma::NomesLegiveis(const QString &pilha)
{
    // backtrace_symbols_fd writes "program(_ZN3Foo3barEv+0x1c) [0x...]"; the names are made
    // readable here, outside the signal handler, where demangling may allocate.
    static const QRegularExpression simbolo(QStringLiteral("\\((_Z[A-Za-z0-9_.$]+)\\+"));
    QString out;
    qsizetype de = 0;
    for (auto it = simbolo.globalMatch(pilha); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int estado = 0;
        char *nome = abi::__cxa_demangle(m.captured(1).toLatin1().constData(), nullptr, nullptr, &estado);
        out += pilha.mid(de, m.capturedStart(1) - de);
        out += estado == 0 && nome ? QString::fromUtf8(nome) : m.captured(1);
        std::free(nome);
        de = m.capturedEnd(1);
    }
    return out + pilha.mid(de);
}

bool TFiltroExcecoesPrograma::OferecerRelatorioPendente()
{
    const QString pendente =
        m_pendente.isEmpty() ? QDir(m_relatorio->Folder()).filePath(TCrashHooks::ArquivoPendente) : m_pendente;
    QFile f(pendente);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    const QString texto = NomesLegiveis(QString::fromUtf8(f.read(1 << 20)));
    const QDateTime quando = QFileInfo(f).lastModified();
    f.close();
    // Removed first: a report that fails to show is not offered at every start.
    QFile::remove(pendente);
    QString classe = campoRelatorio(texto, QStringLiteral("Classe"));
    TCrashReport r = m_relatorio->Build(classe.isEmpty() ? QStringLiteral("Falha") : classe,
                                        campoRelatorio(texto, QStringLiteral("Mensagem")), {});
    r.when = quando;
    if (classe == QLatin1String("Travamento"))
        r.intro = CrashTexts::TravadoIntro;
    r.detalhes = QStringLiteral("Relatório da execução anterior, que terminou em %1:\r\n%2")
                     .arg(quando.toString(Qt::ISODate), texto);
    m_relatorio->Report(r, false);
    return true;
}

TErrorFilter *FiltroExcecoesAtual()
{
    return filtroAtual;
}
