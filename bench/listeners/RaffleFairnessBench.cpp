// The fairness of the raffle's draw with the system's randomness: 100 000 draws of one winner
// among 50 listeners, listener k holding k entries (1275 in all), each drawn by the server's own
// rules (SorteioRegras) from libsodium's random bytes. The wins per listener are compared with
// the entry-weighted expectation by a chi-square test of 49 degrees of freedom. The last line is
// the figure the project tracks:
//   raffle_fairness_chi2_p <p>   (goal: at least 0.01)

#include "ouvintes/SorteioRegras.h"

#include <QDateTime>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The regularized upper incomplete gamma function Q(a, x): the series below a + 1, the
// continued fraction (modified Lentz) above it.
double gammaQ(double a, double x)
{
    if (x <= 0)
        return 1.0;
    const double lnPrefix = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1) {
        double soma = 1.0 / a, termo = soma;
        for (int n = 1; n < 1000 && std::fabs(termo) > std::fabs(soma) * 1e-15; ++n) {
            termo *= x / (a + n);
            soma += termo;
        }
        return 1.0 - soma * std::exp(lnPrefix);
    }
    const double minimo = 1e-300;
    double b = x + 1 - a, c = 1 / minimo, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < minimo)
            d = minimo;
        c = b + an / c;
        if (std::fabs(c) < minimo)
            c = minimo;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-15)
            break;
    }
    return std::exp(lnPrefix) * h;
}

} // namespace

int main()
{
    constexpr int Ouvintes = 50;
    constexpr int Sorteios = 100'000;
    const QDateTime agora = QDateTime::currentDateTime();
    std::vector<SorteioRegras::TEntrada> entradas;
    int totalEntradas = 0;
    for (int k = 1; k <= Ouvintes; ++k) {
        const QString codigo = QStringLiteral("{%1}").arg(k, 3, 10, QLatin1Char('0'));
        for (int e = 0; e < k; ++e)
            entradas.push_back({codigo, codigo, QStringLiteral("19%1").arg(k, 8, 10, QLatin1Char('0')), QDateTime()});
        totalEntradas += k;
    }
    const SorteioRegras::TFonteAleatoria fonte = SorteioRegras::FonteDoSistema();
    std::vector<int> vitorias(Ouvintes + 1, 0);
    const auto inicio = std::chrono::steady_clock::now();
    for (int s = 0; s < Sorteios; ++s) {
        const auto g = SorteioRegras::Sortear(entradas, 1, agora, false, fonte);
        vitorias[std::size_t(g.front().codigo.mid(1, 3).toInt())]++;
    }
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    double chi2 = 0;
    for (int k = 1; k <= Ouvintes; ++k) {
        const double esperado = double(Sorteios) * k / totalEntradas;
        chi2 += (vitorias[std::size_t(k)] - esperado) * (vitorias[std::size_t(k)] - esperado) / esperado;
    }
    const double p = gammaQ((Ouvintes - 1) / 2.0, chi2 / 2.0);
    std::printf("%d draws of one winner among %d listeners (%d entries) in %.2f s; chi-square %.2f, %d dof\n", Sorteios,
                Ouvintes, totalEntradas, segundos, chi2, Ouvintes - 1);
    std::printf("raffle_fairness_chi2_p %.4f\n", p);
    return 0;
}
