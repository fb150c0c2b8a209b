#pragma once

// The Sagax streaming web service: one SOAP 1.1 operation, GetUrlStreaming, that answers the
// playable address of a content's media. The request is built and the answer read with libxml2
// (no entity substitution, no DTD, no network access while parsing); the call goes through the
// program's HTTP client (verified TLS, time limits); only an http or https answer is accepted.
//
//   const QUrl url = TSagaxStreaming::ObterUrl(servico, "AB123");

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace TSagaxStreaming {

inline const QString Namespace = QStringLiteral("http://sagax.com.br/sagax/StreamingService");

// The SOAP envelope of the call for one content code (UTF-8).
QByteArray Envelope(const QString &codigoMaterial);
// The operation's string result in an answer; a SOAP fault raises its text.
QString LerResposta(const QByteArray &resposta);
// Calls the service at `servico`; raises EValidationError "Erro ao obter URL para reprodução do
// conteúdo: " + the reason, or "Conteúdo não disponível!" for an empty result.
QUrl ObterUrl(const QString &servico, const QString &codigoMaterial, int limiteMs = 15000);

} // namespace TSagaxStreaming
