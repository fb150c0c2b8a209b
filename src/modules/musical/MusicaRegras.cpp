/*
 * Turns strings, numbers and dates into other plain values, with no state kept between calls and
 * no data set touched. Bad input is answered in two ways: LerFaixaCD and HoraPermitida return an
 * empty or false result, while FormatarFaixaCD and UrlConsultaEcad throw EValidationError with a
 * text for the user. FormatarFaixaCD writes the five-character layout that LerFaixaCD reads by
 * position, so the two must change together.
 */
#include "MusicaRegras.h"

#include "base/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>

namespace MusicaRegras {

// Sunday gives 7 % 7 = 0, HORASDOM; Wednesday gives 3, HORASQUA. An invalid date has weekday 0 in
// Qt and so also lands on HORASDOM.
QString CampoHorasDoDia(const QDate &data)
{
    // Qt counts Monday 1 to Sunday 7; the fields start on Sunday.
    return QString::fromLatin1(CamposHoras[std::size_t(data.dayOfWeek() % 7)]);
}

bool HoraPermitida(const QString &horasDoDia, int hora)
{
    // The size test must come before at(): a text of 10 characters answers false from hour 10 on.
    // A lower-case x does not count.
    return hora >= 0 && hora < horasDoDia.size() && hora < 24 && horasDoDia.at(hora) == u'X';
}

QString NomeSugerido(const QString &prefixo, qint64 valor)
{
    // 7 gives "0007"; 12345 keeps all its digits, since 4 is only a minimum width.
    return prefixo + QStringLiteral("%1").arg(valor, 4, 10, QLatin1Char('0'));
}

QString CodigoCD(int numero)
{
    return QStringLiteral("%1").arg(numero, 5, 10, QLatin1Char('0'));
}

std::optional<TFaixaCD> LerFaixaCD(const QString &faixaCD)
{
    bool okDisco = false;
    bool okFaixa = false;
    // The character between the numbers is not looked at. "1-7" yields none, because its first two
    // characters are "1-".
    const TFaixaCD f{faixaCD.mid(0, 2).toInt(&okDisco), faixaCD.mid(3, 2).toInt(&okFaixa)};
    if (!okDisco || !okFaixa)
        return std::nullopt;
    return f;
}

namespace {

int musicaNumeroPositivo(const QString &texto, const QString &mensagem)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // The limit of 99 keeps each number within two digits: " 3 " and "12" become "03-12".
    if (!ok || n <= 0 || n > 99)
        throw EValidationError(mensagem);
    return n;
}

} // namespace

QString FormatarFaixaCD(const QString &disco, const QString &faixa)
{
    const int d = musicaNumeroPositivo(disco, QStringLiteral("Disco inválido! Informe um número."));
    const int f = musicaNumeroPositivo(faixa, QStringLiteral("Faixa inválida! Informe um número."));
    return QStringLiteral("%1-%2").arg(d, 2, 10, QLatin1Char('0')).arg(f, 2, 10, QLatin1Char('0'));
}

TEstiloMusica EstiloMusica(const QString &arquivo, const QString &disponivel)
{
    if (!arquivo.isEmpty())
        return emGravada;
    return disponivel == u"1" ? emProgramavel : emNormal;
}

QUrl UrlConsultaEcad(const QString &modelo, const QString &nome, const QString &interprete)
{
    if (modelo.trimmed().isEmpty())
        throw EValidationError(
            QStringLiteral("Endereço da consulta ao repertório ECAD não configurado (ECAD_URL_CONSULTA)."));
    // Each argument is percent-encoded whole, so that no title can add a parameter or a path.
    QString texto = modelo.trimmed();
    for (const QString &valor : {nome, interprete}) {
        // An inserted title cannot be taken for the second mark, since its own "%s" has become
        // "%25s". A setting with one mark gets the title alone.
        const qsizetype pos = texto.indexOf(QStringLiteral("%s"));
        if (pos < 0)
            break;
        texto.replace(pos, 2, QString::fromLatin1(QUrl::toPercentEncoding(valor)));
    }
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != u"http" && esquema != u"https"))
        throw EValidationError(
            QStringLiteral("Endereço da consulta ao repertório ECAD inválido: %1").arg(modelo.trimmed()));
    return url;
}

QString InterpreteFormatado(const QString &interprete)
{
    static const QRegularExpression separadores(QStringLiteral("[,;]"));
    QStringList partes;
    // "A ; B,,C" splits into "A ", " B", "" and "C", and comes out as "A,B,C".
    for (const QString &parte : interprete.split(separadores)) {
        const QString limpa = parte.trimmed();
        if (!limpa.isEmpty())
            partes << limpa;
    }
    return partes.join(u',');
}

} // namespace MusicaRegras
