// Money rounding, period arithmetic and the client's plain routines.
#include "core/Arredondamento.h"
#include "core/NevraLib.h"
#include "core/OvbDateUtils.h"
#include "data/DataSet.h"
#include "data/Field.h"

#include "base/Exceptions.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase
{
    const char *name;
    double value;
    const char *cents;
};

// gtest finds this by argument lookup, so it must stay in the namespace of RoundCase; without it a
// failure would show raw bytes.
void PrintTo(const RoundCase &row, std::ostream *os)
{
    *os << row.name;
}

class Arredondamento : public ::testing::TestWithParam<RoundCase>
{};

// The literals hold UTF-8 text with accents, so the decoding is spelled out here instead of at
// each use.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TDateTime data(int y, int m, int d)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

} // namespace

TEST_P(Arredondamento, RoundsTheExactDecimalHalfAwayFromZero)
{
    // The same amount goes in once as a double and once as TCurrency, and both overloads must
    // agree on the text.
    EXPECT_EQ(TArredondamento::Executar(GetParam().value).toString(), s(GetParam().cents));
    EXPECT_EQ(TArredondamento::Executar(TCurrency::fromDouble(GetParam().value)).toString(), s(GetParam().cents));
}

// Ties move away from zero, so -2.345 gives -2.35, while 2.3449 is below the tie and gives 2.34.
// The last argument turns the row name into the test name, which gtest requires to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Values, Arredondamento,
    ::testing::Values(RoundCase{"OnePointZeroZeroFive", 1.005, "1.01"}, // the binary double is below 1.005
                      RoundCase{"TwoPointSixSevenFive", 2.675, "2.68"},
                      RoundCase{"TwoPointThreeFourFive", 2.345, "2.35"}, RoundCase{"NegativeHalf", -2.345, "-2.35"},
                      RoundCase{"JustBelowHalf", 2.3449, "2.34"}, RoundCase{"Zero", 0.0, "0.00"},
                      RoundCase{"LargeAmount", 922337203685.475, "922337203685.48"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(OvbDateUtils, GerarDataPeriodo)
{
    // Each row starts from 31 January 2024, the day that shows whether short months are handled.
    // Two weeks and one pQuinzenal both land on 14 February, so that period is 14 days and not
    // half a month. Three months on, 31 April does not exist and the result falls back to 30
    // April.
    struct Case
    {
        TPeriodicidade periodicidade;
        int indice;
        TDateTime expected;
    } cases[] = {
        {TPeriodicidade::pSemanal, 2, data(2024, 2, 14)},   {TPeriodicidade::pQuinzenal, 1, data(2024, 2, 14)},
        {TPeriodicidade::pMensal, 1, data(2024, 2, 29)}, // 31 January: the last day of February
        {TPeriodicidade::pMensal, 0, data(2024, 1, 31)},    {TPeriodicidade::pMensal, -1, data(2023, 12, 31)},
        {TPeriodicidade::pBimestral, 1, data(2024, 3, 31)}, {TPeriodicidade::pTrimestral, 1, data(2024, 4, 30)},
        {TPeriodicidade::pSemestral, 1, data(2024, 7, 31)}, {TPeriodicidade::pAnual, 1, data(2025, 1, 31)},
    };
    for (const Case &c : cases) {
        // Packs both inputs into one number for the failure text: indice 1 adds one to a multiple
        // of 100, indice -1 takes one off.
        SCOPED_TRACE(static_cast<int>(c.periodicidade) * 100 + c.indice);
        EXPECT_EQ(TOvbDateUtils::GerarDataPeriodo(data(2024, 1, 31), c.periodicidade, c.indice), c.expected);
    }
    try {
        // The cast makes a value that none of the rows above use, to reach the error branch. A try
        // block is used instead of EXPECT_THROW because the message is compared too, and FAIL
        // reports a call that returns normally.
        TOvbDateUtils::GerarDataPeriodo(data(2024, 1, 31), static_cast<TPeriodicidade>(7), 1);
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), s("Periodicidade inválida."));
    }
}

TEST(NevraLib, HorarioValido)
{
    // Four or six digits pass, with or without colons between the pairs. "1:30" has four
    // characters but one is not a digit, "0000000" has a length that fits no form, and 24:00 and
    // second 60 are out of range.
    struct Case
    {
        const char *text;
        bool valid;
    } cases[] = {{"2359", true},   {"23:59", true},    {"2460", false},     {"12", false},
                 {"235959", true}, {"23:59:59", true}, {"23:59:60", false}, {"24:00", false},
                 {"ab:cd", false}, {"1:30", false},    {"0000000", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HorarioValido(s(c.text)), c.valid);
    }
    EXPECT_EQ(HoraMinutoParaTime(s("0930")), QTime(9, 30));
    // Two kinds of bad input give two exceptions: "2500" has the right length but no such hour,
    // while "930" already breaks the precondition on the length.
    EXPECT_THROW(HoraMinutoParaTime(s("2500")), EConvertError);
    EXPECT_THROW(HoraMinutoParaTime(s("930")), EAssertionFailed);
}

TEST(NevraLib, SignoDoZodiacoAtTheBoundaries)
{
    // January, February and December are checked on both sides of the change, for example 19
    // February against 20 February. Capricórnio runs across the end of the year, from 22 December
    // to 20 January, so it has a row at each end.
    struct Case
    {
        int month, day;
        const char *sign;
    } cases[] = {{1, 20, "Capricórnio"}, {1, 21, "Aquário"},    {2, 19, "Aquário"},     {2, 20, "Peixes"},
                 {3, 21, "Áries"},       {4, 21, "Touro"},      {5, 21, "Gêmeos"},      {6, 21, "Câncer"},
                 {7, 22, "Leão"},        {8, 23, "Virgem"},     {9, 23, "Libra"},       {10, 23, "Escorpião"},
                 {11, 22, "Sagitário"},  {12, 21, "Sagitário"}, {12, 22, "Capricórnio"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sign);
        EXPECT_EQ(SignoDoZodiaco(QDate(2024, c.month, c.day)), s(c.sign));
    }
}

TEST(NevraLib, NomesEMascaras)
{
    // The name is day and month, then the two numbers, each padded to two digits: 14 December with
    // 9 and 3 gives 1412.09.03. The last argument is a prefix and may be empty.
    EXPECT_EQ(NomeArquivoLocucao(9, 3, QDate(2024, 12, 14), QString()), s("1412.09.03"));
    EXPECT_EQ(NomeArquivoLocucao(9, 3, QDate(2024, 12, 14), s("LOC")), s("LOC1412.09.03"));
    // 100 needs three digits and would break the fixed width, so it is refused instead of being
    // cut.
    EXPECT_THROW(NomeArquivoLocucao(100, 3, QDate(2024, 12, 14), QString()), EAssertionFailed);

    // The seven places run from Sunday to Saturday, whereas QDate::dayOfWeek counts from Monday as
    // 1 to Sunday as 7, so the number cannot be used directly as an index.
    EXPECT_EQ(MascaraDiaSemana(QDate(2024, 6, 2)), s("1______")); // Sunday
    EXPECT_EQ(MascaraDiaSemana(QDate(2024, 6, 3)), s("_1_____"));
    EXPECT_EQ(MascaraDiaSemana(QDate(2024, 6, 8)), s("______1")); // Saturday

    // The old entry must disappear, which shows that the list is replaced and not extended. From
    // 2024 down to 1950 there are 75 years, plus the heading entry.
    QStringList anos{s("velho")};
    ListarAnos(anos, true, 2024);
    EXPECT_EQ(anos.size(), 1 + 75);
    EXPECT_EQ(anos.first(), s("[ Todos ]"));
    EXPECT_EQ(anos[1], s("2024"));
    EXPECT_EQ(anos.last(), s("1950"));
    // The lower limit itself gives a one-year list, and false leaves out the heading entry.
    ListarAnos(anos, false, 1950);
    EXPECT_EQ(anos, QStringList{s("1950")});
}

TEST(NevraLib, StatusMaterialTexto)
{
    // The time of 15:00 matters: a material whose end is midnight of the same day must still count
    // as current, so only the dates may be compared.
    const TDateTime hoje = TDateTime::compose(QDate(2024, 6, 10), QTime(15, 0));
    const TDateTime ontem = data(2024, 6, 9), amanha = data(2024, 6, 11), semData;
    // The rows fix which state wins when several apply. The first is inactive, rejected and past
    // its end, yet novo makes it "Novo"; the second is inactive and rejected and gives "Inativo".
    // Dates left at semData set no limit, so such a row is neither expired nor early.
    struct Case
    {
        const char *ativo, *rejeitado, *gravado;
        TDateTime fim, inicio;
        bool novo;
        const char *aoVivo, *expected;
    } cases[] = {
        {"0", "1", "0", ontem, amanha, true, "0", "Novo"},
        {"0", "1", "1", semData, semData, false, "0", "Inativo"},
        {"1", "1", "1", semData, semData, false, "0", "Rejeitado"},
        {"1", "0", "1", ontem, semData, false, "0", "Vencido"},
        {"1", "0", "1", data(2024, 6, 10), semData, false, "0", "No Ar"}, // ends today: still on air
        {"1", "0", "0", semData, semData, false, "0", "Gravar"},
        {"1", "0", "0", semData, amanha, false, "1", "Antecipado"}, // live: nothing to record
        {"1", "0", "1", amanha, ontem, false, "0", "No Ar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            StatusMaterialTexto(s(c.ativo), s(c.rejeitado), s(c.gravado), c.fim, c.inicio, c.novo, s(c.aoVivo), hoje),
            s(c.expected));
    }
}

TEST(NevraLib, SepararTexto)
{
    // Folders are cut at either kind of slash and the extension is dropped when there is one.
    // Without a separator the whole name becomes the title and the performer is empty.
    struct Case
    {
        const char *path, *performer, *title;
    } cases[] = {
        {"/musicas/Elis Regina - Madalena.mp3", "Elis Regina", "Madalena"},
        {"C:\\Musicas\\Skank-Garota Nacional.wma", "Skank", "Garota Nacional"},
        {"/m/A-ha - Take On Me.mp3", "A-ha", "Take On Me"}, // " - " wins over "-"
        {"/m/Instrumental.mp3", "", "Instrumental"},
        {"/m/Sem extensao - Titulo", "Sem extensao", "Titulo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with a dummy text, so the row without a performer proves that the
        // routine clears the value. The title is the first output, although the rows list the
        // performer first.
        QString titulo = s("x"), interprete = s("x");
        SepararTexto(s(c.path), titulo, interprete);
        EXPECT_EQ(interprete, s(c.performer));
        EXPECT_EQ(titulo, s(c.title));
    }
}

// The next free place after a key of a schedule ordered by hour and position.
TEST(NevraLib, ProximaPosicao)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("HORA"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("POSICAO"), TFieldType::ftInteger);
    ds.CreateDataSet();
    // The records go in out of order on purpose; the index set below has to bring them to 8/1,
    // 8/2, 9/1, 10/4.
    for (const auto &[h, p] : {std::pair{9, 1}, std::pair{8, 2}, std::pair{8, 1}, std::pair{10, 4}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("HORA")).SetAsInteger(h);
        ds.FieldByName(QStringLiteral("POSICAO")).SetAsInteger(p);
        ds.Post();
    }
    ds.SetIndexFieldNames(QStringLiteral("HORA;POSICAO"));
    const struct
    {
        int hora, posicao, proximaHora, proximaPosicao;
    } casos[] = {
        {9, 1, 8, 3}, // after the record before the key
        {10, 4, 9, 2},
        {8, 1, 0, 1}, // the first record: nothing before it
    };
    for (const auto &c : casos) {
        // Both variables carry the key in and the result out. For key 9/1 the record before it is
        // 8/2, so the free place is 8/3; for 10/4 it is 9/1, which gives 9/2.
        int hora = c.hora, posicao = c.posicao;
        ProximaPosicao(ds, hora, posicao);
        EXPECT_EQ(hora, c.proximaHora) << c.hora << ':' << c.posicao;
        EXPECT_EQ(posicao, c.proximaPosicao) << c.hora << ':' << c.posicao;
        // The same from the current record.
        ASSERT_TRUE(ds.FindKey({TVariant(c.hora), TVariant(c.posicao)}));
        // This variant works from the cursor, so FindKey must have placed it on the key first; the
        // two variables still hold the previous result by now, not the key.
        CalcularPosicaoInsercao(ds, hora, posicao);
        EXPECT_EQ(hora, c.proximaHora);
        EXPECT_EQ(posicao, c.proximaPosicao);
    }
}

TEST(NevraLib, StatusComissaoTextoEAjusteDaCelula)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("DATA_PAGAMENTO"), TFieldType::ftDateTime);
    ds.AddField(QStringLiteral("LANCAMENTO_ID"), TFieldType::ftString, 38);
    ds.CreateDataSet();
    ds.Append();
    // The record is appended but not posted, so the fields stay writable and both references
    // follow the values set below.
    const TField &pagamento = ds.FieldByName(QStringLiteral("DATA_PAGAMENTO"));
    TField &lancamento = ds.FieldByName(QStringLiteral("LANCAMENTO_ID"));
    EXPECT_EQ(StatusComissaoTexto(pagamento, lancamento), QStringLiteral("Gerar lançamento"));
    lancamento.SetAsString(QStringLiteral("{L}"));
    EXPECT_EQ(StatusComissaoTexto(pagamento, lancamento), QStringLiteral("Lançamento em aberto"));
    // The entry id is still filled in here, so the result shows that a payment date takes
    // precedence over it.
    ds.FieldByName(QStringLiteral("DATA_PAGAMENTO")).SetValue(TVariant(TDateTime(45000.0)));
    EXPECT_EQ(StatusComissaoTexto(pagamento, lancamento), QStringLiteral("Paga"));

    // The left edge moves 4 to the left and the width grows by 4, so the right edge stays put: 10
    // + 40 and 6 + 44 are both 50.
    EXPECT_EQ(AjustarRetanguloCelula(QRect(10, 5, 40, 20)), QRect(6, 5, 44, 20));
}
