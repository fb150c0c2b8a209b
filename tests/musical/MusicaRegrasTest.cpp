// The catalogue's small rules: execution hours by weekday and hour, the suggested file name,
// the CD code and track text, the interval in days and hours, the performer parts, and the
// execution grid's layout of plays.

#include "musical/GradeExecucao.h"
#include "musical/DmCadastrosMusica.h"
#include "musical/MusicaRegras.h"

#include "base/Exceptions.h"
#include "core/SettingDeclaration.h"

#include <gtest/gtest.h>

// The hours field has one character per hour, and hour h is read at index h, so a full field is 24
// characters long. The table covers both edges of a block, the last hour, the wrong letter case
// and a field too short to hold the hour asked for.
TEST(MusicaRegras, AnHourIsAllowedExactlyWhenItsPositionHoldsAnX)
{
    // Eight blanks put the first X at index 8 and the last at index 10, which makes 7 and 11 the
    // nearest refused hours.
    const QString manha = QStringLiteral("        XXX             "); // hours 8 to 10
    struct Caso
    {
        QString horas;
        int hora;
        bool permitida;
    } casos[] = {
        {manha, 8, true},
        {manha, 10, true},
        {manha, 7, false},
        {manha, 11, false},
        {QString(23, u' ') + u'X', 23, true}, // hour 23 reads position 24
        {QString(24, u'-'), 5, false}, // any other character forbids
        {QString(24, u'x'), 5, false}, // only a capital X allows
        {QStringLiteral("XXXX"), 10, false}, // a short field allows nothing beyond it
    };
    // All rows share one expectation, so the hour and the field are printed to tell which row
    // failed.
    for (const Caso &c : casos)
        EXPECT_EQ(MusicaRegras::HoraPermitida(c.horas, c.hora), c.permitida)
            << c.hora << " in '" << c.horas.toStdString() << "'";
    // The weekday picks the field, Sunday first.
    EXPECT_EQ(MusicaRegras::CampoHorasDoDia(QDate(2026, 12, 13)), QStringLiteral("HORASDOM"));
    // Qt numbers weekdays from Monday as 1 to Sunday as 7, so a Sunday-first order has to wrap.
    // The 13th, 14th and 19th check the Sunday, the day after it and the Saturday that ends the
    // week.
    EXPECT_EQ(MusicaRegras::CampoHorasDoDia(QDate(2026, 12, 14)), QStringLiteral("HORASSEG"));
    EXPECT_EQ(MusicaRegras::CampoHorasDoDia(QDate(2026, 12, 19)), QStringLiteral("HORASSAB"));
}

TEST(MusicaRegras, NamesCodesTracksAndIntervals)
{
    EXPECT_EQ(MusicaRegras::NomeSugerido(QStringLiteral("M"), 7), QStringLiteral("M0007"));
    // Four digits is a minimum width: 7 is filled up to 0007, while 12345 is kept whole.
    EXPECT_EQ(MusicaRegras::NomeSugerido(QStringLiteral("M"), 12345), QStringLiteral("M12345"));
    EXPECT_EQ(MusicaRegras::CodigoCD(42), QStringLiteral("00042"));

    // Disc and track are each filled to two digits. LerFaixaCD reads the same text back into
    // numbers.
    EXPECT_EQ(MusicaRegras::FormatarFaixaCD(QStringLiteral("1"), QStringLiteral("7")), QStringLiteral("01-07"));
    const auto faixa = MusicaRegras::LerFaixaCD(QStringLiteral("01-07"));
    // The result is dereferenced next, so the test must stop here if nothing was read.
    ASSERT_TRUE(faixa);
    EXPECT_EQ(faixa->disco, 1);
    EXPECT_EQ(faixa->faixa, 7);
    // Unreadable text gives an empty result here, whereas FormatarFaixaCD throws on bad input.
    EXPECT_FALSE(MusicaRegras::LerFaixaCD(QStringLiteral("ab-07")));
    // Each row has just one bad part, so the message shows which part was refused. Zero, negative,
    // empty and non-numeric values fail, and so does track 100, which would not fit two digits.
    struct Recusa
    {
        const char *disco;
        const char *faixa;
        const char *mensagem;
    } recusas[] = {
        {"0", "7", "Disco inválido! Informe um número."},  {"x", "7", "Disco inválido! Informe um número."},
        {"", "7", "Disco inválido! Informe um número."},   {"1", "0", "Faixa inválida! Informe um número."},
        {"1", "-3", "Faixa inválida! Informe um número."}, {"1", "100", "Faixa inválida! Informe um número."},
    };
    for (const Recusa &r : recusas) {
        // The exception is caught by hand because its message is compared too. Reaching
        // ADD_FAILURE means the pair was accepted.
        try {
            MusicaRegras::FormatarFaixaCD(QString::fromLatin1(r.disco), QString::fromLatin1(r.faixa));
            ADD_FAILURE() << r.disco << "-" << r.faixa << " accepted";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.mensagem));
        }
    }

    // An interval is kept as total hours: 2 * 24 + 5 = 53. Dividing by 24 gives back the 2 days,
    // and the remainder gives the 5 hours.
    EXPECT_EQ(MusicaRegras::Intervalo(2, 5), 53);
    EXPECT_EQ(MusicaRegras::IntervaloDias(53), 2);
    EXPECT_EQ(MusicaRegras::IntervaloHoras(53), 5);
    EXPECT_EQ(MusicaRegras::IntervaloDias(49), 2);
    EXPECT_EQ(MusicaRegras::IntervaloHoras(49), 1);

    // Both semicolon and comma separate performers. Each part is trimmed and empty parts are
    // dropped, but spaces and apostrophes inside a name stay.
    EXPECT_EQ(MusicaRegras::InterpreteFormatado(QStringLiteral(" Ana ; Bia,, Caio d'Ávila ,")),
              QStringLiteral("Ana,Bia,Caio d'Ávila"));
}

TEST(GradeExecucao, LaysOutThePlaysLatestDayFirstWithRepeatsInTheHour)
{
    // Three days on either side of 10 May give 3 + 1 + 3 = 7 rows, from the 13th down to the 7th.
    const TGradeExecucaoPedido pedido{QStringLiteral("{M}"), QStringLiteral("Ana"), QDate(2026, 5, 10), 9, 3, 3};
    const std::vector<TExecucaoMusica> plays = {
        {QDate(2026, 5, 9), 8, QStringLiteral("{M}")},
        {QDate(2026, 5, 10), 8, QStringLiteral("{X}")},
        {QDate(2026, 5, 10), 8, QStringLiteral("{M}")}, // a second play in the hour
        {QDate(2026, 5, 10), 14, QStringLiteral("{X}")},
        {QDate(2026, 6, 1), 8, QStringLiteral("{M}")}, // outside the days shown
    };
    const TGradeExecucao grade = TGradeExecucao::Montar(pedido, plays);
    // Rows 3 and 4 are indexed below, so a wrong size must end the test here.
    ASSERT_EQ(grade.linhas.size(), 7u); // the header row comes on top: 8 rows on screen
    EXPECT_EQ(grade.linhas.front().data, QDate(2026, 5, 13));
    EXPECT_EQ(grade.linhas.back().data, QDate(2026, 5, 7));
    // Rows run backwards from the 13th, so the 10th is at index 13 - 10 = 3 and the 9th at index
    // 4.
    const auto &dia10 = grade.linhas[3];
    EXPECT_EQ(dia10.rotulo, QStringLiteral("10/05 dom"));
    // Hour 8 has two plays, one of {X} and one of {M}, and the plus sign takes the place of either
    // letter.
    EXPECT_EQ(dia10.horas[8], u'+');
    // A lone play of a song other than the requested {M} shows I; the requested song shows M, as
    // on the 9th.
    EXPECT_EQ(dia10.horas[14], u'I');
    EXPECT_EQ(grade.linhas[4].horas[8], u'M');
    EXPECT_EQ(grade.linhas[4].horas[9], u' ');
}

TEST(MusicaRegras, RecordedSongsColourBeforeSchedulableOnes)
{
    // A file name makes the song recorded even with the flag at "0". Without a file the flag
    // decides, and a null flag counts as "0".
    EXPECT_EQ(MusicaRegras::EstiloMusica(QStringLiteral("a.mp3"), QStringLiteral("0")), MusicaRegras::emGravada);
    EXPECT_EQ(MusicaRegras::EstiloMusica(QString(), QStringLiteral("1")), MusicaRegras::emProgramavel);
    EXPECT_EQ(MusicaRegras::EstiloMusica(QString(), QStringLiteral("0")), MusicaRegras::emNormal);
    EXPECT_EQ(MusicaRegras::EstiloMusica(QString(), QString()), MusicaRegras::emNormal);
}

TEST(MusicaRegras, TheEcadLinkEncodesItsArgumentsAndOpensOnlyWebAddresses)
{
    const QString modelo = QStringLiteral("https://repertorio.example/busca?obra=%s&interprete=%s");
    // The title holds characters that would otherwise split the address: & starts another argument
    // and # starts the fragment. They must reach the server as part of the title.
    const QUrl url = MusicaRegras::UrlConsultaEcad(modelo, QStringLiteral("Ai & Ui?#/x"), QStringLiteral("João"));
    // The fully encoded form is compared because the default text form of QUrl decodes some
    // escapes, which would hide a missing one.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://repertorio.example/busca?obra=Ai%20%26%20Ui%3F%23%2Fx&interprete=Jo%C3%A3o"));
    EXPECT_EQ(url.host(), QStringLiteral("repertorio.example"));
    // Only web schemes are accepted: file, javascript and ftp templates raise EValidationError,
    // and so does an empty one.
    for (const char *ruim : {"file:///etc/passwd?%s%s", "javascript:alert(%s)", "", "ftp://x.example/%s"}) {
        try {
            MusicaRegras::UrlConsultaEcad(QString::fromLatin1(ruim), QStringLiteral("a"), QStringLiteral("b"));
            ADD_FAILURE() << ruim << " opened";
        } catch (const EValidationError &) {
        }
    }
    // A title cannot turn the address into another host.
    EXPECT_THROW(
        MusicaRegras::UrlConsultaEcad(QStringLiteral("http://%s/ecad"), QStringLiteral("evil.example/x"), QString()),
        EValidationError);
    // The address a station gets before setting one opens the society's repertoire search
    // (it used to be empty: the link only said it was not configured).
    QString padrao;
    // The default is looked up by key in the declarations. If the key were gone, padrao would stay
    // null and the call below would throw as it does for an empty template.
    for (const TSettingDeclaration &d : DeclaracoesCatalogoMusical())
        if (d.key == u"ECAD_URL_CONSULTA")
            padrao = d.defaultValue.toString();
    const QUrl ecad = MusicaRegras::UrlConsultaEcad(padrao, QStringLiteral("Asa Branca"), QStringLiteral("Gonzaga"));
    EXPECT_EQ(ecad.host(), QStringLiteral("www.ecad.org.br"));
    EXPECT_TRUE(ecad.query(QUrl::FullyEncoded).contains(QStringLiteral("t=Asa%20Branca&ct=1&int=Gonzaga")))
        << ecad.toString().toStdString();
}
