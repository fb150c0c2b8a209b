/*
 * Small helpers for the screens: they check and convert times, derive names, masks and status
 * texts from dates and flags, split file names, and work out where a new row goes in a list
 * ordered by hour and position. They keep no state of their own, but the position helpers move the
 * cursor of the data set they are given.
 */
#include "NevraLib.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include "base/Exceptions.h"

#include <algorithm>

namespace {

bool parteValida(const QString &texto, int inicio, int maximo)
{
    bool ok = false;
    // A slice beyond the end of the text is empty and fails the conversion, so callers need no
    // length check first.
    const int valor = texto.mid(inicio, 2).toInt(&ok);
    return ok && valor >= 0 && valor <= maximo;
}

} // namespace

QTime HoraMinutoParaTime(const QString &texto)
{
    ORBENTA_ASSERT(texto.size() == 4);
    bool okHora = false, okMinuto = false;
    const int hora = texto.left(2).toInt(&okHora);
    const int minuto = texto.mid(2, 2).toInt(&okMinuto);
    const QTime t(hora, minuto);
    // A failed toInt yields 0, so without the two flags "ab30" would pass as 00:30. "2460" is
    // caught by isValid.
    if (!okHora || !okMinuto || !t.isValid())
        throw EConvertError(QStringLiteral("'%1' não é um horário válido").arg(texto));
    return t;
}

bool HorarioValido(const QString &texto)
{
    const auto n = texto.size();
    if (!parteValida(texto, 0, 23))
        return false;
    // The length picks the layout: HHmm, HH:mm, HHmmss or HH:mm:ss. For 4 and 5 characters the
    // minutes are the last two, starting at 2 or 3. The separators themselves are not looked at.
    switch (n) {
    case 4:
    case 5: return parteValida(texto, static_cast<int>(n) - 2, 59);
    case 6: return parteValida(texto, 2, 59) && parteValida(texto, 4, 59);
    case 8: return parteValida(texto, 3, 59) && parteValida(texto, 6, 59);
    default: return false;
    }
}

QString SignoDoZodiaco(const QDate &data)
{
    struct Inicio
    {
        int mes;
        int dia;
        const char16_t *antes; // the sign of the days before this one
    };
    static const Inicio inicios[] = {
        {1, 21, u"Capricórnio"}, {2, 20, u"Aquário"}, {3, 21, u"Peixes"},     {4, 21, u"Áries"},
        {5, 21, u"Touro"},       {6, 21, u"Gêmeos"},  {7, 22, u"Câncer"},     {8, 23, u"Leão"},
        {9, 23, u"Virgem"},      {10, 23, u"Libra"},  {11, 22, u"Escorpião"}, {12, 22, u"Sagitário"},
    };
    // The rows run through the year, so the first start later than the date names the sign: 20
    // March stops at {3, 21} with Peixes, 21 March goes on to {4, 21} with Áries. From 22 December
    // no row matches and the year's first sign returns.
    for (const Inicio &i : inicios) {
        if (data < QDate(data.year(), i.mes, i.dia))
            return QString::fromUtf16(i.antes);
    }
    return QStringLiteral("Capricórnio");
}

QString NomeArquivoLocucao(int hora, int sequencia, const QDate &data, const QString &prefixo)
{
    const QString nome =
        data.toString(QStringLiteral("ddMM"))
        + QStringLiteral(".%1.%2").arg(hora, 2, 10, QLatin1Char('0')).arg(sequencia, 2, 10, QLatin1Char('0'));
    // 5 March, hour 8, sequence 3 gives "0503.08.03", ten characters. The padding never shortens a
    // number, so a sequence of 100 makes eleven and trips the assertion.
    ORBENTA_ASSERT_MSG(nome.size() == 10, QStringLiteral("Nome de arquivo de locução inválido: %1").arg(nome));
    return prefixo + nome;
}

QString MascaraDiaSemana(const QDate &data)
{
    QString mascara(7, u'_');
    mascara[data.dayOfWeek() % 7] = u'1'; // Qt counts Monday 1 ... Sunday 7; the mask starts on Sunday
    return mascara;
}

QString StatusMaterialTexto(const QString &ativo, const QString &rejeitado, const QString &gravado, TDateTime dataFim,
                            TDateTime dataInicio, bool novo, const QString &aoVivo, TDateTime hoje)
{
    // Tests run in order and the first match wins, so a rejected material that has also expired
    // shows "Rejeitado". Dates are compared with the start of the day: material ending today is
    // not yet "Vencido". An end date of zero means no end.
    const TDateTime dia = hoje.datePart();
    if (novo)
        return QStringLiteral("Novo");
    if (ativo == QLatin1String("0"))
        return QStringLiteral("Inativo");
    if (rejeitado == QLatin1String("1"))
        return QStringLiteral("Rejeitado");
    if (dataFim.value() > 0 && dataFim < dia)
        return QStringLiteral("Vencido");
    if (gravado != QLatin1String("1") && aoVivo != QLatin1String("1"))
        return QStringLiteral("Gravar");
    if (dataInicio > dia)
        return QStringLiteral("Antecipado");
    return QStringLiteral("No Ar");
}

void ListarAnos(QStringList &lista, bool comTodos, int anoAtual)
{
    lista.clear();
    if (comTodos)
        lista << QStringLiteral("[ Todos ]");
    // Newest year first, down to 1950; an anoAtual before 1950 adds no years.
    for (int ano = anoAtual; ano >= 1950; --ano)
        lista << QString::number(ano);
}

void SepararTexto(const QString &caminho, QString &titulo, QString &interprete)
{
    // Paths may come from Windows machines: both delimiters count.
    QString nome = caminho.mid(std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\')) + 1);
    const auto ponto = nome.lastIndexOf(u'.');
    if (ponto >= 0)
        nome.truncate(ponto);

    // The spaced hyphen is preferred so that hyphens inside names survive: "Ana-Lia - Sol.mp3"
    // gives interprete "Ana-Lia" and titulo "Sol". The cut is at the first occurrence of the
    // chosen separator.
    QString separador;
    if (nome.contains(QStringLiteral(" - ")))
        separador = QStringLiteral(" - ");
    else if (nome.contains(u'-'))
        separador = QStringLiteral("-");
    if (separador.isEmpty()) {
        interprete.clear();
        titulo = nome;
        return;
    }
    const auto pos = nome.indexOf(separador);
    interprete = nome.left(pos).trimmed();
    titulo = nome.mid(pos + separador.size()).trimmed();
}

void ProximaPosicao(TDataSet &dataSet, int &hora, int &posicao)
{
    // hora and posicao go in as the key of a row and come out as the place just after the row
    // before it. If that row is 8/4 the result is 8/5, even when the key was 9/1; with no earlier
    // row it is 0/1.
    dataSet.FindKey({TVariant(hora), TVariant(posicao)});
    dataSet.Prior();
    if (dataSet.Bof()) {
        hora = 0;
        posicao = 1;
        return;
    }
    hora = int(dataSet.FieldByName(QStringLiteral("HORA")).AsInteger());
    posicao = int(dataSet.FieldByName(QStringLiteral("POSICAO")).AsInteger()) + 1;
}

void CalcularPosicaoInsercao(TDataSet &dataSet, int &hora, int &posicao)
{
    hora = int(dataSet.FieldByName(QStringLiteral("HORA")).AsInteger());
    posicao = int(dataSet.FieldByName(QStringLiteral("POSICAO")).AsInteger());
    // The current row's key is the starting point, so the new row goes between it and its
    // predecessor. The cursor does not return to the row it was on.
    ProximaPosicao(dataSet, hora, posicao);
}

QString StatusComissaoTexto(const TField &dataPagamento, const TField &lancamento)
{
    // A payment date settles it, whether or not there is a lancamento.
    if (!dataPagamento.IsNull())
        return QStringLiteral("Paga");
    return lancamento.IsNull() ? QStringLiteral("Gerar lançamento") : QStringLiteral("Lançamento em aberto");
}

QRect AjustarRetanguloCelula(const QRect &retangulo)
{
    QRect r = retangulo;
    // setLeft moves the left edge and keeps the right one, so the cell grows: left 10, width 50
    // becomes left 6, width 54.
    r.setLeft(r.left() - 4);
    return r;
}
