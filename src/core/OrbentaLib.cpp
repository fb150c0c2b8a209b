/*
 * Stateless helpers that work on their arguments alone, apart from the locale that DataValida
 * reads. Bad input is met in three ways: a default value (VarToIntDef), a false result
 * (DataValida) or an exception (ValidarPeriodo, DividirParcelas). Money is computed on TCurrency's
 * raw integer where cents must add up exactly.
 */
#include "OrbentaLib.h"

#include "base/Exceptions.h"
#include "base/Guid.h"
#include "rpc/RpcErrors.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

QString GerarGUID()
{
    return Guid::create();
}

QString GerarGUIDHex()
{
    return Guid::createHex();
}

QString LimparGUID(const QString &texto)
{
    return Guid::strip(texto);
}

void AdicionarCondicaoAND(QString &filtro, const QString &condicao)
{
    // The condition goes in as it stands, so one that contains OR must bring its own parentheses.
    if (!filtro.isEmpty())
        filtro += QStringLiteral(" AND ");
    filtro += condicao;
}

int VarToIntDef(const QVariant &valor, int padrao)
{
    if (valor.isNull() || !valor.isValid())
        return padrao;
    bool ok = false;
    // Going through text means that 3.5 or true gives the default, not a rounded or converted
    // number.
    const int result = valor.toString().toInt(&ok);
    return ok ? result : padrao;
}

bool DataValida(const QString &texto)
{
    const QLocale locale;
    const QString formato = locale.dateFormat(QLocale::ShortFormat);
    if (locale.toDate(texto, formato).isValid())
        return true;
    // Typed dates often drop the leading zeros ("1/2/2024").
    QString curto = formato;
    // For example "dd/MM/yyyy" becomes "d/M/yyyy". A format that has no such pairs stays the same
    // and gets no second try.
    curto.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    return curto != formato && locale.toDate(texto, curto).isValid();
}

void ValidarPeriodo(TDateTime dataInicio, TDateTime dataFim)
{
    if (dataFim < dataInicio)
        throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
}

void ValidarPeriodo(const QDate &dataInicio, const QDate &dataFim)
{
    ValidarPeriodo(TDateTime::fromDate(dataInicio), TDateTime::fromDate(dataFim));
}

int CalcularIdade(const QDate &dataNascimento, const QDate &hoje)
{
    int idade = hoje.year() - dataNascimento.year();
    // Takes a year off while the birthday is still to come: born 20 May 2000, on 19 May 2024 gives
    // 24 - 1 = 23. Someone born on 29 February turns a year older on 1 March in common years.
    if (hoje.month() < dataNascimento.month()
        || (hoje.month() == dataNascimento.month() && hoje.day() < dataNascimento.day()))
        --idade;
    return idade;
}

TCurrency CalcularJurosCompostos(int periodos, double taxa, TCurrency valor)
{
    // 100.00 at 0.01 over 2 periods is 100.00 * 1.0201 - 100.00 = 2.01.
    return valor.multipliedBy(std::pow(1.0 + taxa, periodos)) - valor;
}

void DividirParcelas(int n, TCurrency &parcela, TCurrency &diferenca, TCurrency valor)
{
    ORBENTA_ASSERT_MSG(n > 0, QStringLiteral("Número de parcelas inválido: %1").arg(n));
    // Straight to cents on the exact quotient: rounding to four decimals first could round twice.
    constexpr std::int64_t centavo = TCurrency::Scale / 100;
    // Dividing by n cents' worth of raw units gives whole cents, which are then scaled back. 20.00
    // in 3 is 666.67 cents, rounded to 667, so the instalment is 6.67 and the difference 20.00 -
    // 20.01 = -0.01: it can be negative.
    parcela = TCurrency::fromRaw(divRoundHalfAway(valor.raw(), n * centavo) * centavo);
    diferenca = valor - parcela * n;
}

std::uint32_t ClarearCor(std::uint32_t cor, int percentual)
{
    if (percentual <= 0)
        return cor;
    percentual = std::min(percentual, 100);
    auto clarear = [percentual](std::uint32_t canal) {
        // Integer division drops the fraction: channel 100 at 50 % gives 100 + 155 * 50 / 100 =
        // 177. At 100 % it is exactly 255, and it can't overflow into the next channel.
        return canal + (255 - canal) * static_cast<std::uint32_t>(percentual) / 100;
    };
    const std::uint32_t r = clarear((cor >> 16) & 0xFF);
    const std::uint32_t g = clarear((cor >> 8) & 0xFF);
    const std::uint32_t b = clarear(cor & 0xFF);
    return (cor & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

bool ErroDeConexao(const std::exception &e)
{
    QString classe;
    QString mensagem;
    // Only an EError has a class name to compare; for others the name stays empty and the text of
    // what() decides.
    if (const auto *erro = dynamic_cast<const EError *>(&e)) {
        classe = erro->className();
        mensagem = erro->message();
    } else {
        mensagem = QString::fromUtf8(e.what());
    }
    if (classe == QLatin1String("EIdConnClosedGracefully"))
        return true;
    // The remote-call channel's own failures of the link (not reachable, dropped, refused TLS);
    // a time-out is a failure of the call.
    if (dynamic_cast<const ERpcChannelError *>(&e) && !dynamic_cast<const ERpcTimeout *>(&e))
        return true;
    // Letter case matters: "Read timeout" is a failure of the call, not of the link.
    static const QStringList sinais = {
        QStringLiteral("Unable to complete network request"),
        QStringLiteral("Timeout"),
        QStringLiteral("No connection available"),
        QStringLiteral("Connection failure"),
        QStringLiteral("Connection Closed Gracefully"),
        QStringLiteral("Connection reset by peer"),
        QStringLiteral("Software caused connection abort"),
        QStringLiteral("Connection refused"),
        QStringLiteral("Socket Error"),
        QStringLiteral("Invalid binary header. Either incompatible or not a binary message"),
    };
    return std::any_of(sinais.begin(), sinais.end(),
                       [&](const QString &s) { return mensagem.contains(s, Qt::CaseSensitive); });
}
