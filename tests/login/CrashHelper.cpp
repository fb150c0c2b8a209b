// A small program the crash tests run as a child: it installs the program's fault hooks and
// then fails the way its first argument says, leaving the report in the file of the second.
//   orbenta_crash_helper segv|abort|terminate|overflow REPORT_FILE

#include "core/CrashHooks.h"

#include <QString>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

volatile std::uintptr_t g_endereco = 0;
volatile int g_limite = INT_MAX;

int descer(int n)
{
    volatile char bloco[1024];
    bloco[0] = char(n);
    if (n == g_limite)
        return 0;
    return descer(n + 1) + bloco[0];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    TCrashHooks::Instalar(QString::fromLocal8Bit(argv[2]),
                          QStringLiteral("Aplicativo: ajudante de teste\r\nEmpresa: Rádio Teste\r\n"));
    const char *modo = argv[1];
    if (std::strcmp(modo, "segv") == 0)
        *reinterpret_cast<volatile int *>(g_endereco) = 1;
    else if (std::strcmp(modo, "abort") == 0)
        std::abort();
    else if (std::strcmp(modo, "terminate") == 0)
        std::thread([] { throw std::runtime_error("falha sem tratamento"); }).join();
    else if (std::strcmp(modo, "overflow") == 0)
        return descer(0);
    return 0;
}
