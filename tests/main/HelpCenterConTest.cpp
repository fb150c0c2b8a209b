// The help centre in a tab: the sign-in address carries the token (and only that one does), the
// main window opens the tab at start when the service is set, and the page that loads is the
// service's answer to that address. The "service" is a one-page HTTP server on 127.0.0.1.

#include "MainTestSupport.h"

#include "core/ModuloAtual.h"
#include "ui/main/BaseMain.h"
#include "ui/main/HelpCenter.h"
#include "ui/main/HelpCenterCon.h"
#include "ui/main/PrincModulos.h"
#include "ui/main/SessaoPrincipal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebEngineView>

namespace {

// Opens the help centre as the program does and looks at the request that reaches the service. A
// session with fixed answers supplies the user and the station, and a small HTTP server on
// loopback keeps the request lines. The module, the screens, the two settings and the network
// probe must all be in place before the window is shown, because the tab opens at start. They are
// shared by the process, so the probe, the screens and the key are reset at the end.
struct TSessaoHelpCenter : ISessaoPrincipal
{
    QString UsuarioNome() const override { return QStringLiteral("Ana Lima"); }
    QString UsuarioEmail() const override { return QStringLiteral("ana@radio.com.br"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return QStringLiteral("{E1}"); }
    QString EmpresaNome() const override { return QStringLiteral("Rádio Alfa"); }
    QList<TEmpresaMenu> Empresas() const override { return {}; }
    QString EstacaoId() const override { return QStringLiteral("estacao-7"); }
    bool VerificarAutorizacao(int) const override { return true; }
    void TrocarEmpresa(const QString &) override {}
    void Logout() override {}
};

// Answers every request with one small page and keeps the request lines.
class TServicoHelpCenter : public QObject
{
public:
    TServicoHelpCenter()
    {
        // No port is given, so the system picks a free one, and base() reads it back.
        servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, hence the loop until none is
            // left.
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray pedido = s->readAll();
                    // The request line is all the tests need; the headers after it are dropped.
                    linhas.append(QString::fromLatin1(pedido.left(pedido.indexOf("\r\n"))));
                    const QByteArray corpo = "<html><head><title>Central</title></head><body>ok</body></html>";
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                             + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
                    // Closes only after the pending bytes have been written, so the answer is not
                    // cut short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(servidor.serverPort()); }
    QTcpServer servidor;
    // In order of arrival. A browser may ask for more than the page, so the test relies on the
    // first line only.
    QStringList linhas;
};

} // namespace

TEST(HelpCenterSessao, OnlyTheEmbeddedAddressCarriesTheEncodedToken)
{
    // The plus, the at sign, the blank and the accent must each be percent-encoded to come back
    // unchanged.
    const THelpCenterUsuario usuario{QStringLiteral("a+b@x.com"), QStringLiteral("Zé Lima"), QStringLiteral("st1")};
    // The blanks around the token are trimmed, and its "&" and "=" are encoded, so " t&k=1 "
    // travels as t%26k%3D1 and does not split into two parameters.
    const QUrl sessao =
        THelpCenter::URLSessao(QStringLiteral("https://palisto.example.com/"), QStringLiteral(" t&k=1 "), usuario);
    EXPECT_EQ(sessao.toString(QUrl::FullyEncoded),
              QStringLiteral("https://palisto.example.com/help_center/user_session?access_token=t%26k%3D1"
                             "&user_email=a%2Bb%40x.com&user_name=Z%C3%A9%20Lima&station_id=st1"));
    EXPECT_EQ(QUrlQuery(sessao).queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded),
              QStringLiteral("t&k=1"));
    EXPECT_FALSE(QUrlQuery(THelpCenter::URL(QStringLiteral("https://palisto.example.com/"), usuario))
                     .hasQueryItem(QStringLiteral("access_token")));
}

// Shows the real main window and waits for the page, so the settings, the session, the tab and the
// web view are tested together.
TEST(HelpCenterAba, OpensAtStartSignedInWithTheStationsToken)
{
    PrepararParametros();
    // The module is chosen from command-line arguments, as at program start.
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-ouvintes")}));
    RegistrarModulosPrincipais();
    RegistrarHelpCenterCon();
    TServicoHelpCenter servico;
    TParamManager &params = GetParamManager();
    params.SetCompanyID(QStringLiteral("{E1}"));
    params.SetParamValue(QStringLiteral("PalistoAPIURL"), servico.base());
    params.SetParamValue(QStringLiteral("PalistoAPIKey"), QStringLiteral("segredo-da-estacao"));
    // The result no longer depends on the machine's network. The call returns the probe it
    // replaces, which is kept to be put back.
    const auto probe = THelpCenter::SetTemConexao([] { return true; });

    {
        TFormPrincOuvintes form(std::make_shared<TSessaoHelpCenter>());
        form.show();
        // The tab is not there as soon as show() returns; it appears while events are processed.
        ASSERT_TRUE(processarAte([&] { return form.PageControl->count() == 1; }));
        EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("Help Center"));
        auto *tela = form.PageControl->widget(0)->findChild<TFormHelpCenterCon *>();
        ASSERT_NE(tela, nullptr);
        // This title exists only in the page the local service sends, so it proves that the page
        // was loaded. The longer limit leaves the web engine time to start.
        ASSERT_TRUE(processarAte([&] { return tela->Navegador()->title() == QLatin1String("Central"); }, 60'000));
        ASSERT_FALSE(servico.linhas.isEmpty());
        EXPECT_EQ(
            servico.linhas.first(),
            QStringLiteral("GET /help_center/user_session?access_token=segredo-da-estacao&user_email=ana%40radio.com.br"
                           "&user_name=Ana%20Lima&station_id=estacao-7 HTTP/1.1"));
        // The profile lives in the user's folder of the company.
        EXPECT_TRUE(QDir(THelpCenter::PastaArquivosUsuario(params.AppDataFolder(), params.CompanyID(), params.UserID()))
                        .exists());
        // The picture is a by-product: whether it could be saved is not checked.
        form.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormHelpCenterCon.png"));
        // Closes the tab, and the web view with it, while the window and the service still exist.
        form.FecharPaginas();
    }
    THelpCenter::SetTemConexao(probe);
    TBaseMainForm::RemoverTelas();
    // Clears the key, so that a later test in the same process does not find the help centre
    // configured.
    params.SetParamValue(QStringLiteral("PalistoAPIKey"), QString());
}
