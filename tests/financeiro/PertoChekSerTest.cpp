// The check printer's driver against a fake printer of our own on a pseudo-terminal pair: the
// four commands byte for byte (STX text ETX), the answer rule (code 0 or a leading "="), the
// printer's error texts, a printer that answers nothing, the checks before any send, and the
// port list the user picks from.

#include "financeiro/PertoChekSer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A printer on the master side of a pseudo-terminal: records each framed command and answers
// it with the next of its answers (an empty answer: silence).
class TImpressoraFalsa
{
public:
    explicit TImpressoraFalsa(QStringList respostas) : m_respostas(std::move(respostas))
    {
        char nome[256] = {};
        if (openpty(&m_mestre, &m_escravo, nome, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        termios t{};
        tcgetattr(m_escravo, &t);
        cfmakeraw(&t);
        tcsetattr(m_escravo, TCSANOW, &t);
        Dispositivo = QString::fromLocal8Bit(nome);
        m_thread = std::thread([this] { atender(); });
    }
    ~TImpressoraFalsa()
    {
        m_parar = true;
        m_thread.join();
        close(m_mestre);
        close(m_escravo);
    }
    QStringList Comandos()
    {
        std::lock_guard trava(m_mutex);
        return m_comandos;
    }
    QString Dispositivo;

private:
    void atender()
    {
        QByteArray buffer;
        while (!m_parar) {
            pollfd p{m_mestre, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char bytes[256];
            const ssize_t n = read(m_mestre, bytes, sizeof bytes);
            if (n <= 0)
                continue;
            buffer.append(bytes, n);
            qsizetype fim;
            while ((fim = buffer.indexOf('\x03')) >= 0) {
                const qsizetype inicio = buffer.indexOf('\x02');
                const QByteArray comando = buffer.mid(inicio + 1, fim - inicio - 1);
                buffer.remove(0, fim + 1);
                QString resposta;
                {
                    std::lock_guard trava(m_mutex);
                    m_comandos << QString::fromLatin1(comando);
                    resposta = m_respostas.isEmpty() ? QStringLiteral("0000") : m_respostas.takeFirst();
                }
                if (!resposta.isEmpty()) {
                    const QByteArray quadro = '\x02' + resposta.toLatin1() + '\x03';
                    [[maybe_unused]] const ssize_t escrito = write(m_mestre, quadro.constData(), size_t(quadro.size()));
                }
            }
        }
    }

    int m_mestre = -1;
    int m_escravo = -1;
    QStringList m_respostas;
    QStringList m_comandos;
    std::mutex m_mutex;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

class PertoChekSerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_lista)
            TPertoChekSer::SetListaPortas(std::move(*m_lista));
    }
    void listar(const QStringList &portas)
    {
        auto anterior = TPertoChekSer::SetListaPortas([portas] { return portas; });
        if (!m_lista)
            m_lista = std::move(anterior);
    }
    static void preencher(TPertoChekSer &p)
    {
        p.FBanco = QStringLiteral("341");
        p.FValor = TCurrency::parse(QStringLiteral("7.509"));
        p.FFavorecido = QStringLiteral("São João & Cia.");
        p.FCidade = QStringLiteral("Curitiba");
        p.FData = TDateTime::fromDate(QDate(2026, 12, 18));
        p.TempoResposta = 500;
    }
    std::optional<TPertoChekSer::TListaPortas> m_lista;
};

QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EPertoChekError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST_F(PertoChekSerTest, TheFourCommandsGoOutInOrderAndTheirAnswersPass)
{
    TImpressoraFalsa impressora(
        {QStringLiteral("0000"), QStringLiteral("=123"), QStringLiteral("0000"), QStringLiteral("0000xyz")});
    listar({impressora.Dispositivo});
    TPertoChekSer p;
    ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
    EXPECT_TRUE(p.Porta().endsWith(QStringLiteral(":4800,N,8,1")));
    preencher(p);
    p.Imprimir();
    // The fraction of a cent is dropped; the payee loses its accents, "&" and "."; the blanks stay.
    EXPECT_EQ(impressora.Comandos(), (QStringList{QStringLiteral("!181226"), QStringLiteral("%SaO JOaO  CIA"),
                                                  QStringLiteral("#CURITIBA"), QStringLiteral("$0000000000750341")}));
    EXPECT_TRUE(p.Desativar());
    EXPECT_TRUE(p.Porta().isEmpty());
}

TEST_F(PertoChekSerTest, AnErrorAnswerStopsWithThePrintersTextAndSilenceFailsTheReceive)
{
    {
        TImpressoraFalsa impressora({QStringLiteral("0000"), QStringLiteral("0018")});
        listar({impressora.Dispositivo});
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Tempo esgotado."));
        // Nothing after the refused command.
        EXPECT_EQ(impressora.Comandos().size(), 2);
    }
    {
        TImpressoraFalsa impressora({QString()});
        listar({impressora.Dispositivo});
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Erro na recepção do comando"));
        EXPECT_EQ(p.ErroCode(), 0);
    }
}

TEST_F(PertoChekSerTest, TheStateIsCheckedBeforeAnySendAndOnlyListedPortsOpen)
{
    TImpressoraFalsa impressora({});
    listar({impressora.Dispositivo});
    {
        TPertoChekSer p;
        preencher(p);
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Porta \"COM\" não foi ativada."));
    }
    {
        TPertoChekSer p;
        ASSERT_TRUE(p.Ativar(impressora.Dispositivo));
        preencher(p);
        p.FBanco = QStringLiteral("34");
        EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Banco precisa ter 3 dígitos."));
        EXPECT_TRUE(p.Desativar());
    }
    EXPECT_TRUE(impressora.Comandos().isEmpty());
    // A device the machine's list does not hold is never opened; the send then fails.
    listar({QStringLiteral("ttyS9")});
    TPertoChekSer p;
    EXPECT_FALSE(p.Ativar(impressora.Dispositivo));
    preencher(p);
    EXPECT_EQ(erroDe([&] { p.Imprimir(); }), QStringLiteral("Erro no envio do comando (!181226)"));
    EXPECT_TRUE(impressora.Comandos().isEmpty());
}

TEST(PertoChekSerRegrasTest, TheAnswerRuleAndTheErrorTable)
{
    EXPECT_NO_THROW(TPertoChekSer::VerificarRetorno(QStringLiteral("0000")));
    EXPECT_NO_THROW(TPertoChekSer::VerificarRetorno(QStringLiteral("=999")));
    const std::pair<const char *, const char *> casos[] = {
        {"0001", "Mensagem com dados inválidos."},
        {"0255", "Comando inexistente."},
        {"0253", "Erro em equipamento fiscal (Sem cidade, Falta redução Z, etc....)"},
        {"0084", "Arquivo de layout´s cheio"},
        {"0007", "7 - Erro desconhecido"},
        {"0abc", "-1 - Erro desconhecido"},
        {"", "-1 - Erro desconhecido"},
    };
    for (const auto &[retorno, texto] : casos)
        EXPECT_EQ(erroDe([&] { TPertoChekSer::VerificarRetorno(QString::fromLatin1(retorno)); }),
                  QString::fromUtf8(texto))
            << retorno;
    EXPECT_EQ(TPertoChekSer::Normalizar(QStringLiteral("Ação: 50% (à vista)!")), QStringLiteral("AcaO: 50 a VISTA"));
}
