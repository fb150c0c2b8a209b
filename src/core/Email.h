#pragma once

// The sending job of all outgoing mail: one message per recipient entry, over one SMTP
// connection, on a worker thread that reports progress and honours a cancel between entries.
// Copies and blind copies go on every message. The job is configured on the main thread, started
// once, and never touched again until `finished`.
//
//   auto email = CriarEmail(settings);
//   email->setAssunto(QStringLiteral("Relatório"));
//   email->setHTML(html);
//   email->Anexar(pdfPath);
//   email->Destinatarios().Enderecos.Add(QStringLiteral("a@x.com"), QStringLiteral("Ana"));
//   connect(email.get(), &TEmail::finished, this, &Form::envioConcluido);
//   email->start();

#include "base/Exceptions.h"
#include "core/EmailSettings.h"
#include "core/MimeMessage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;
class TSmtpSession;

struct TDestinatario
{
    QString Enderecos; // one or more addresses separated by "," or ";"
    QString Nome; // display name given to each of them
    QString Texto; // the entry's own text, in individual-text mode
};

class TListaEmails
{
public:
    void Add(const QString &email, const QString &nome = {}, const QString &texto = {});
    int Count() const { return int(m_lista.size()); }
    void Clear() { m_lista.clear(); }
    // Raises EArgumentOutOfRange for an index outside 0..Count-1.
    TDestinatario GetValue(int index) const;
    const QList<TDestinatario> &Lista() const { return m_lista; }

private:
    QList<TDestinatario> m_lista;
};

struct TDestinatarios
{
    TListaEmails Enderecos; // each entry gets its own message
    TListaEmails Copia; // on every message
    TListaEmails CopiaOculta; // on every message, never in the headers

    void Clear();
};

ORBENTA_EXCEPTION(EArgumentOutOfRange, EError)

struct TEmailResultado
{
    int enviados = 0;
    int falhas = 0;
    bool cancelado = false; // stopped by cancel() with entries left
    QString erro; // the fatal error that ended the run, if any
};
Q_DECLARE_METATYPE(TEmailResultado)

class TEmail : public QObject
{
    Q_OBJECT

public:
    explicit TEmail(TSmtpConfig config, QObject *parent = nullptr);
    // Cancels and waits for the run. Do not destroy a running job from a slot connected with
    // Qt::BlockingQueuedConnection: the worker would wait for the very thread that waits for it.
    ~TEmail() override;

    // Validates the address (EValidationError "Endereço de e-mail inválido.").
    void setRemetenteEndereco(const QString &endereco);
    QString RemetenteEndereco() const { return m_mensagem.remetente.endereco; }
    void setRemetenteNome(const QString &nome) { m_mensagem.remetente.nome = nome; }
    QString RemetenteNome() const { return m_mensagem.remetente.nome; }
    void setAssunto(const QString &assunto) { m_mensagem.assunto = assunto; }
    void setHTML(const QString &html) { m_mensagem.html = html; }
    void setTexto(const QString &texto) { m_mensagem.texto = texto; }
    void setTextoIndividual(bool value) { m_textoIndividual = value; }
    void Anexar(const QString &arquivo) { m_mensagem.anexos.append(arquivo); }
    void AddHTMLFile(const QString &fileName, const QString &contentId);
    TDestinatarios &Destinatarios() { return m_destinatarios; }
    const TSmtpConfig &SMTP() const { return m_config; }

    // A failure met while the job was made (see CriarEmail): the run reports it and sends nothing.
    void setErroCriacao(const QString &erro) { m_erroCriacao = erro; }

    void start();
    // Takes effect after the entry in progress (or right after connecting).
    void cancel() { m_cancelar = true; }
    bool isRunning() const;

    int Enviados() const { return m_resultado.enviados; }
    int Falhas() const { return m_resultado.falhas; }
    const TEmailResultado &resultado() const { return m_resultado; }

signals:
    void progresso(int enviados, int falhas);
    void enviado(const QString &enderecos); // one entry sent: its Enderecos text
    void erro(const QString &mensagem); // the fatal error of the run
    void log(const QString &linha);
    void finished(const TEmailResultado &resultado);

private:
    void run();
    void fatal(const QString &mensagem);
    void logLine(const QString &linha);
    bool prepare();
    void sendEntry(TSmtpSession &session, const TDestinatario &entry);
    QString sendOnce(TSmtpSession &session, const TMensagemEmail &mensagem, const QStringList &recipients);

    TSmtpConfig m_config;
    TMensagemEmail m_mensagem;
    TDestinatarios m_destinatarios;
    bool m_textoIndividual = false;
    QString m_erroCriacao;
    QStringList m_copias; // every copy and blind-copy address, for the envelope
    std::atomic_bool m_cancelar = false;
    TEmailResultado m_resultado;
    QThread *m_thread = nullptr;
};

// A job set from the mail settings: server, login and sender. Never raises: a failure is kept in
// the job, which reports it when started.
std::unique_ptr<TEmail> CriarEmail(const TSettingsSource &settings, QObject *parent = nullptr);
