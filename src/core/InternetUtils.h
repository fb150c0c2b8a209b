#pragma once

// The content of a web address as text (postal-code look-up, weather and temperature sources).
// Redirects are followed (five at most); the body is capped so a wrong address cannot fill memory.
//
//   const QString json = TInternetUtils::ObterConteudoURL(url);

#include <QString>

#include <memory>

class IConexaoInternet
{
public:
    virtual ~IConexaoInternet() = default;
    virtual QString ObterConteudoURL(const QString &url) = 0;
};

namespace TInternetUtils {

constexpr qint64 kTamanhoMaximoPadrao = 16 * 1024 * 1024;

// Raises EExpectedError "Não foi possível abrir URL %s" (with the cause) on any failure.
QString ObterConteudoURL(const QString &url);
// The connection every call uses; tests and a later proxy-aware one may replace it.
void setConexao(std::shared_ptr<IConexaoInternet> conexao);
// The program's connection over HTTP(S), with the body limited to `maxBytes`.
std::shared_ptr<IConexaoInternet> novaConexao(qint64 maxBytes = kTamanhoMaximoPadrao);

} // namespace TInternetUtils
