#include "core/InternetUtils.h"

#include "core/RestClient.h"

#include <QMutex>

namespace {

class TConexao : public IConexaoInternet
{
public:
    explicit TConexao(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    QString ObterConteudoURL(const QString &url) override
    {
        TRestClientOrbenta client;
        client.setErrorHandler({});
        client.setTimeouts(30000, 60000, 60000);
        client.setMaxResponseBytes(m_maxBytes);
        client.setFollowRedirects(true);
        TRestRequest request;
        request.url = url;
        request.accept = QStringLiteral("*/*");
        try {
            // The whole body is decoded at once, so no character is cut between two reads.
            return client.execute(request).text();
        } catch (const EError &e) {
            throw EExpectedError(QStringLiteral("Não foi possível abrir URL %1 (%2)").arg(url, e.message()));
        }
    }

private:
    qint64 m_maxBytes;
};

QMutex g_mutex;
std::shared_ptr<IConexaoInternet> g_conexao;

} // namespace

std::shared_ptr<IConexaoInternet> TInternetUtils::novaConexao(qint64 maxBytes)
{
    return std::make_shared<TConexao>(maxBytes);
}

void TInternetUtils::setConexao(std::shared_ptr<IConexaoInternet> conexao)
{
    QMutexLocker lock(&g_mutex);
    g_conexao = std::move(conexao);
}

QString TInternetUtils::ObterConteudoURL(const QString &url)
{
    std::shared_ptr<IConexaoInternet> conexao;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_conexao)
            g_conexao = novaConexao();
        conexao = g_conexao;
    }
    return conexao->ObterConteudoURL(url);
}
