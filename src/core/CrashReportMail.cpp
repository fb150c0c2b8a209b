/*
 * Mails a crash report through the general mail job and turns the job's asynchronous end into a
 * plain return or an EError. PodeEnviar tells beforehand whether mailbox and server are set;
 * Enviar reads the settings again itself and waits in a local event loop.
 */
#include "core/CrashReportMail.h"

#include "core/Email.h"
#include "core/EmailAddress.h"

#include "base/Exceptions.h"

#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TRelatorioErroEmail::Destinatario(const TSettingsSource &settings)
{
    try {
        return settings ? settings(TEmailSettings::ChaveRelatorioErro).toString().trimmed() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

bool TRelatorioErroEmail::PodeEnviar(const TSettingsSource &settings)
{
    const QString to = Destinatario(settings);
    // The mailbox is tested first, so the server settings are not read when there is no valid
    // address.
    if (to.isEmpty() || !EmailsValidos(to))
        return false;
    try {
        return !TEmailSettings::Configurar(settings).host.isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

void TRelatorioErroEmail::Enviar(const TSettingsSource &settings, const TCrashReport &report, const QString &savedPath)
{
    const QString to = Destinatario(settings);
    if (to.isEmpty())
        throw EError(QStringLiteral("Nenhum endereço configurado para o envio de relatórios de erro."));
    std::unique_ptr<TEmail> email = CriarEmail(settings);
    email->setAssunto(report.Subject());
    email->setTexto(report.Text());
    // The report text is already in the body, so a report that could not be saved is still mailed,
    // without attachments.
    if (!savedPath.isEmpty() && QFile::exists(savedPath)) {
        email->Anexar(savedPath);
        const QString picture = QFileInfo(savedPath).dir().filePath(CrashTexts::ArquivoScreenshot);
        if (!report.screenshotPng.isEmpty() && QFile::exists(picture))
            email->Anexar(picture);
    }
    email->Destinatarios().Enderecos.Add(to);

    // The job's signals come from its thread; queued to this one, they arrive before `finished`.
    QEventLoop loop;
    QString failure;
    // The reason is picked out of the job's log: "Erro ao enviar mensagem: timeout" leaves
    // "timeout", and a later match replaces it. The prefix must stay equal to the text the job
    // logs.
    QObject::connect(email.get(), &TEmail::log, &loop, [&failure](const QString &line) {
        static const QString prefix = QStringLiteral("Erro ao enviar mensagem: ");
        if (line.startsWith(prefix))
            failure = line.mid(prefix.size());
    });
    // Connected before start(), so the end of a very quick job is not missed.
    QObject::connect(email.get(), &TEmail::finished, &loop, &QEventLoop::quit);
    email->start();
    loop.exec();

    const TEmailResultado &r = email->resultado();
    if (r.enviados > 0)
        return;
    // The result's own error takes precedence over the one read from the log.
    if (!r.erro.isEmpty())
        failure = r.erro;
    throw EError(failure.isEmpty() ? QStringLiteral("O servidor de e-mail não aceitou a mensagem.") : failure);
}
