// The server stops answering (its process held with SIGSTOP) while the administrator keeps
// working in the main window: her clicks are answered at once, the keep-alive finds the server
// silent and the status bar shows the connection lost; once the server goes on, the status bar
// clears. The pinger's times are shortened (a ping given 1.5 s instead of 30 s), nothing else.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/PrincAdmin.h"
#include "core/PingBanco.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>

#include <csignal>

TEST(ConexaoJourney, TheWindowGoesOnWhileTheServerSleepsAndShowsTheConnectionLost)
{
    using namespace jornada;
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TPrograma programa(*estacao.app);
    TFormPrincAdmin *janela = iniciarAdmin(estacao, programa, QStringLiteral("admin@radio.com.br"));
    ASSERT_NE(janela, nullptr);
    TPingBanco *pinger = programa.Startup().Pinger();
    ASSERT_NE(pinger, nullptr);
    pinger->SetTempos(TPingBanco::DefaultIntervalMs, 1500, 300);
    EXPECT_FALSE(janela->PainelConexao->isVisible());

    const qint64 pid = estacao.servidor.serve.processId();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    struct Retomar
    {
        qint64 pid;
        bool feito = false;
        void operator()()
        {
            if (!feito)
                ::kill(pid_t(pid), SIGCONT);
            feito = true;
        }
        ~Retomar() { (*this)(); }
    } retomar{pid};
    pinger->Ping();

    // She keeps clicking ("Esquecer Senha" answers from this computer's settings) while the
    // ping waits for the sleeping server.
    TOperador &operador = estacao.operador;
    const qsizetype antes = operador.mensagens.size();
    int cliques = 0;
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimoPing = 0;
    while (!janela->PainelConexao->isVisible() && relogio.elapsed() < 30'000) {
        janela->ActionEsquecerSenha->trigger();
        ++cliques;
        // A ping that ended before the server stopped (a busy machine) is asked again.
        if (relogio.elapsed() - ultimoPing > 3'000) {
            ultimoPing = relogio.elapsed();
            pinger->Ping();
        }
    }
    ASSERT_TRUE(janela->PainelConexao->isVisible())
        << "the lost connection was not shown: pings " << pinger->PingCount() << ", lost " << pinger->ConexaoPerdida()
        << ", clicks " << cliques << ", window visible " << janela->isVisible();
    EXPECT_EQ(janela->PainelConexao->text(), QStringLiteral("Sem conexão com o servidor. Tentando reconectar..."));
    EXPECT_GE(cliques, 2);
    EXPECT_EQ(operador.mensagens.size() - antes, cliques);
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Senha esquecida com sucesso!"));
    salvarTela(*janela, QStringLiteral("conexao-perdida"));

    retomar();
    EXPECT_TRUE(processarAte([&] { return !janela->PainelConexao->isVisible() && !pinger->ConexaoPerdida(); }));
    EXPECT_TRUE(janela->RequisicoesRemotasAtivas());
    programa.Finalizar();
}
