#include "CrashHooks.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSinaisFatais[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kQuantosSinais = sizeof(kSinaisFatais) / sizeof(kSinaisFatais[0]);
constexpr std::size_t kTamanhoCabecalho = 8192;

struct sigaction g_anteriores[kQuantosSinais];
std::terminate_handler g_terminateAnterior = nullptr;
bool g_instalado = false;

// Everything the handler reads is prepared beforehand, in static storage.
char g_arquivo[4096];
// Two headers: a new one is written into the one not in use, then published by the index, so a
// fault during an update still finds a whole header.
char g_cabecalho[2][kTamanhoCabecalho];
std::size_t g_tamanhoCabecalho[2];
std::atomic<int> g_cabecalhoAtual{0};
// The first fault writes the report; a fault while writing it, or the abort after a terminate,
// only ends the process.
std::atomic<bool> g_gravando{false};
// A stack overflow leaves no stack for the handler: it runs on this one.
alignas(16) char g_pilhaAlternativa[64 * 1024];

void escreverTudo(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        data += w;
        n -= std::size_t(w);
    }
}

void escreverTexto(int fd, const char *text)
{
    escreverTudo(fd, text, std::strlen(text));
}

const char *nomeDoSinal(int sinal)
{
    switch (sinal) {
    case SIGSEGV: return "SIGSEGV (acesso inválido à memória)";
    case SIGBUS: return "SIGBUS (erro de barramento)";
    case SIGILL: return "SIGILL (instrução inválida)";
    case SIGFPE: return "SIGFPE (erro aritmético)";
    case SIGABRT: return "SIGABRT (programa abortado)";
    }
    return "sinal fatal";
}

// Async-signal-safe: open, write, backtrace_symbols_fd and close only (backtrace was called
// once at installation, so its library is already loaded).
void gravarRelatorio(const char *classe, const char *mensagem)
{
    const int fd = ::open(g_arquivo, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int atual = g_cabecalhoAtual.load();
    escreverTudo(fd, g_cabecalho[atual], g_tamanhoCabecalho[atual]);
    escreverTexto(fd, "Classe: ");
    escreverTexto(fd, classe);
    escreverTexto(fd, "\r\nMensagem: ");
    escreverTexto(fd, mensagem);
    escreverTexto(fd, "\r\nPilha:\r\n");
    void *frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    ::close(fd);
}

void aoSinal(int sinal, siginfo_t *, void *)
{
    if (!g_gravando.exchange(true))
        gravarRelatorio("Sinal", nomeDoSinal(sinal));
    // The process ends of the signal, as it would have without us (exit status, core dump).
    struct sigaction padrao
    {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    sigaction(sinal, &padrao, nullptr);
    raise(sinal);
}

[[noreturn]] void aoTerminar()
{
    char mensagem[1024] = "std::terminate sem exceção";
    if (const std::exception_ptr atual = std::current_exception()) {
        try {
            std::rethrow_exception(atual);
        } catch (const std::exception &e) {
            std::snprintf(mensagem, sizeof mensagem, "%s: %s", typeid(e).name(), e.what());
        } catch (...) {
            std::snprintf(mensagem, sizeof mensagem, "exceção desconhecida");
        }
    }
    if (!g_gravando.exchange(true))
        gravarRelatorio("std::terminate", mensagem);
    std::abort();
}

void copiar(char *destino, std::size_t capacidade, const QByteArray &texto, std::size_t *tamanho = nullptr)
{
    const std::size_t n = std::min<std::size_t>(std::size_t(texto.size()), capacidade - 1);
    std::memcpy(destino, texto.constData(), n);
    destino[n] = '\0';
    if (tamanho)
        *tamanho = n;
}

} // namespace

void TCrashHooks::AtualizarCabecalho(const QString &cabecalho)
{
    const int livre = 1 - g_cabecalhoAtual.load();
    copiar(g_cabecalho[livre], kTamanhoCabecalho, cabecalho.toUtf8(), &g_tamanhoCabecalho[livre]);
    g_cabecalhoAtual.store(livre);
}

void TCrashHooks::Instalar(const QString &arquivo, const QString &cabecalho)
{
    copiar(g_arquivo, sizeof g_arquivo, QFile::encodeName(arquivo));
    AtualizarCabecalho(cabecalho);
    if (g_instalado)
        return;
    void *frames[4];
    backtrace(frames, 4);

    stack_t pilha{};
    pilha.ss_sp = g_pilhaAlternativa;
    pilha.ss_size = sizeof g_pilhaAlternativa;
    sigaltstack(&pilha, nullptr);
    struct sigaction sa
    {};
    sa.sa_sigaction = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < kQuantosSinais; ++i)
        sigaction(kSinaisFatais[i], &sa, &g_anteriores[i]);
    g_terminateAnterior = std::set_terminate(aoTerminar);
    g_gravando = false;
    g_instalado = true;
}

void TCrashHooks::Desinstalar()
{
    if (!g_instalado)
        return;
    for (std::size_t i = 0; i < kQuantosSinais; ++i)
        sigaction(kSinaisFatais[i], &g_anteriores[i], nullptr);
    std::set_terminate(g_terminateAnterior);
    g_instalado = false;
}

bool TCrashHooks::Instalado()
{
    return g_instalado;
}

QString TCrashHooks::Arquivo()
{
    return QFile::decodeName(g_arquivo);
}
