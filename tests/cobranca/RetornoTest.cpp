// The return reader on files built field by field from the banks' position tables (the
// positions below are the layouts' own, counted from 1): each bank's detail read into the
// expected record, the lenient reading of what real files carry, and the refusals with the
// file, the line and the reason.

#include "cobranca/Retorno.h"
#include "cobranca/RetornoLeitores.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A blank line of the layout's width with fields put at their positions.
struct TLinha
{
    QString s;
    // Explicit, so that a bare number is not taken for a line by accident.
    explicit TLinha(int largura = 400) : s(largura, u' ') {}
    // Writes over the blanks from a position counted from 1, replacing as many characters as the
    // text has, so the line keeps its width. The text must end within the line: past the end the
    // string would grow. Returning the line itself lets the calls be chained.
    TLinha &em(int posicao, const char *texto)
    {
        const QString t = QString::fromUtf8(texto);
        s.replace(posicao - 1, t.size(), t);
        return *this;
    }
};

QString cabecalho400(const char *banco)
{
    // em returns a reference, so s is copied into the result before the temporary line is
    // destroyed.
    return TLinha().em(1, "02RETORNO01COBRANCA").em(77, banco).em(395, "000001").s;
}
QString trailer400(int seq)
{
    // The sequence number takes the last six positions, 395 to 400. The temporary byte array lives
    // until the end of the whole expression, so the pointer handed to em stays valid.
    return TLinha().em(1, "9").em(395, QString::number(seq).rightJustified(6, u'0').toLatin1().constData()).s;
}
// Puts the given detail lines between header and trailer and ends each line with CR LF. The bytes
// are Latin-1, so one character is one byte and positions in the file match those in the lines.
QByteArray arquivo400(const char *banco, const QStringList &detalhes)
{
    QStringList l{cabecalho400(banco)};
    for (const QString &d : detalhes)
        l << d;
    // The list holds the header and the details at this point, so its size plus one is the
    // trailer's own line number: with one detail, 3.
    l << trailer400(int(l.size()) + 1);
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

QString cabecalho240(const char *banco)
{
    // Positions 4 to 7 hold the batch and position 8 the record type; the other lines of this
    // layout differ from the header mainly there.
    return TLinha(240).em(1, banco).em(4, "0000").em(8, "0").em(143, "2").s;
}
QString segmentoT(const char *banco, const char *movimento, const char *nossoNumero, const char *numero)
{
    // The first half of a title: the movement code that decides its event, the bank's number and
    // the title's own number. The amounts and dates come in segment U, which must follow it.
    return TLinha(240)
        .em(1, banco)
        .em(4, "0001")
        .em(8, "3")
        .em(14, "T")
        .em(16, movimento)
        .em(38, nossoNumero)
        .em(106, numero)
        .s;
}
QString segmentoU(const char *banco, const char *valor, const char *ocorrencia, const char *credito)
{
    // The second half of a title: the amount in cents, then the event date and the credit date
    // with four-digit years. An empty text leaves its field blank.
    return TLinha(240)
        .em(1, banco)
        .em(4, "0001")
        .em(8, "3")
        .em(14, "U")
        .em(78, valor)
        .em(138, ocorrencia)
        .em(146, credito)
        .s;
}
QByteArray arquivo240(const char *banco, const QStringList &segmentos)
{
    QStringList l{cabecalho240(banco), TLinha(240).em(1, banco).em(4, "0001").em(8, "1").s};
    l << segmentos;
    // The batch is closed by a record of type 5 and the file by one of type 9 in batch 9999.
    l << TLinha(240).em(1, banco).em(4, "0001").em(8, "5").s << TLinha(240).em(1, banco).em(4, "9999").em(8, "9").s;
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

struct TCasoBanco
{
    // Used as the test's name, so it must be unique and made of letters, digits and underscores.
    const char *nome;
    const char *banco;
    TLinha detalhe;
    const char *numero;
    const char *numeroBanco;
    TOcorrenciaRetorno ocorrencia;
    QDate dataOcorrencia;
    // A null date is expected where the file has none, unless the bank's reader takes the event
    // date in its place.
    QDate dataCredito;
    const char *valor;
};

using O = TOcorrenciaRetorno;

// One case per rule. For bank 001 the credit date comes from 176 on a settlement and from 111
// otherwise. For 341 the value is paid plus fee, 98.50 + 1.50 = 100.00, but with a fee above the
// paid amount the nominal 100.00 is taken. For 748 the credit date has the year first, 260510
// being 10 May 2026, and the number is characters 4 to 8 of the bank's number: 123456789 gives
// 45678.
std::vector<TCasoBanco> casosBancos()
{
    // Gives a new detail line on each call, so the cases do not share fields.
    const auto d = [] { return TLinha().em(1, "1"); };
    // An empty title number is filled from the bank's own. For bank 104, portfolio 11, this drops
    // the first and last digit and the leading zeros: 10000003215 gives 321; in portfolio 01 a
    // number of zeros counts as empty. Bank 237 strips the zeros of the bank's number in portfolio
    // 6 and keeps them in 09. An ignored event, such as code 28 of bank 001, still makes a record.
    return {
        {"001_liquidacao_credito_em_176", "001",
         d().em(39, "123")
             .em(64, "12345670000000123")
             .em(109, "06")
             .em(111, "150326")
             .em(176, "160326")
             .em(254, "0000000010050"),
         "123", "12345670000000123", O::orLiquidacao, QDate(2026, 3, 15), QDate(2026, 3, 16), "100.50"},
        {"001_entrada_credito_em_111", "001",
         d().em(39, "124").em(64, "12345670000000124").em(109, "02").em(111, "150326").em(176, "160326"), "124",
         "12345670000000124", O::orEntradaConfirmada, QDate(2026, 3, 15), QDate(2026, 3, 15), "0"},
        {"001_numero_vazio_usa_o_do_banco", "001", d().em(64, "12345670000000125").em(109, "03").em(111, "010426"),
         "12345670000000125", "12345670000000125", O::orEntradaRejeitada, QDate(2026, 4, 1), QDate(2026, 4, 1), "0"},
        {"001_ignorada", "001", d().em(39, "1").em(109, "28"), "1", "", O::orIgnorar, QDate(), QDate(), "0"},
        {"033", "033",
         d().em(38, "456")
             .em(63, "00004567")
             .em(109, "17")
             .em(111, "010426")
             .em(254, "0000000020000")
             .em(296, "020426"),
         "456", "00004567", O::orLiquidacao, QDate(2026, 4, 1), QDate(2026, 4, 2), "200.00"},
        {"104_carteira_01", "104",
         d().em(32, "0000000000000000000000789")
             .em(59, "140000000000789")
             .em(107, "01")
             .em(109, "21")
             .em(111, "090426")
             .em(254, "0000000005000")
             .em(294, "100426"),
         "789", "140000000000789", O::orLiquidacao, QDate(2026, 4, 9), QDate(2026, 4, 10), "50.00"},
        {"104_carteira_01_numero_zero_usa_59", "104",
         d().em(32, "0000000000000000000000000").em(59, "000000000000790").em(107, "02").em(109, "01"), "790",
         "000000000000790", O::orEntradaConfirmada, QDate(), QDate(), "0"},
        {"104_carteira_11_numero_vazio_usa_64", "104",
         d().em(63, "10000003215").em(107, "11").em(109, "99").em(111, "020526"), "321", "10000003215",
         O::orEntradaRejeitada, QDate(2026, 5, 2), QDate(), "0"},
        {"237_carteira_6", "237",
         d().em(71, "00000012345")
             .em(107, "06")
             .em(109, "06")
             .em(111, "030526")
             .em(254, "0000000012345")
             .em(296, "040526"),
         "12345", "12345", O::orLiquidacao, QDate(2026, 5, 3), QDate(2026, 5, 4), "123.45"},
        {"237_outra_carteira", "237", d().em(38, "555").em(71, "000000005556").em(107, "09").em(109, "24"), "555",
         "000000005556", O::orEntradaRejeitada, QDate(), QDate(), "0"},
        {"341_pago_mais_tarifa", "341",
         d().em(63, "00000777")
             .em(86, "00000778")
             .em(109, "06")
             .em(111, "050526")
             .em(153, "0000000010000")
             .em(176, "0000000000150")
             .em(254, "0000000009850")
             .em(296, "060526"),
         "00000777", "00000778", O::orLiquidacao, QDate(2026, 5, 5), QDate(2026, 5, 6), "100.00"},
        {"341_tarifa_acima_do_pago_da_o_nominal", "341",
         d().em(38, "778")
             .em(86, "00000778")
             .em(109, "08")
             .em(153, "0000000010000")
             .em(176, "0000000000150")
             .em(254, "0000000000000"),
         "778", "00000778", O::orLiquidacao, QDate(), QDate(), "100.00"},
        {"409", "409", d().em(38, "901").em(63, "00000000901").em(109, "03").em(111, "050526"), "901", "00000000901",
         O::orEntradaRejeitada, QDate(2026, 5, 5), QDate(2026, 5, 5), "0"},
        {"422", "422",
         d().em(63, "0000000042")
             .em(109, "41")
             .em(111, "070526")
             .em(127, "000004242")
             .em(254, "0000000004200")
             .em(296, "080526"),
         "0000000042", "000004242", O::orLiquidacao, QDate(2026, 5, 7), QDate(2026, 5, 8), "42.00"},
        {"748_layout_C", "748", d().em(14, "C").em(48, "123456789").em(109, "02").em(111, "090526").em(331, "260510"),
         "45678", "123456789", O::orEntradaConfirmada, QDate(2026, 5, 9), QDate(2026, 5, 10), "0"},
        {"748_layout_A_numero_vazio", "748",
         d().em(14, "A").em(48, "987654321012345").em(109, "06").em(254, "0000000003000").em(331, "260630"), "65432",
         "987654321012345", O::orLiquidacao, QDate(), QDate(2026, 6, 30), "30.00"},
        {"756", "756",
         d().em(38, "1001")
             .em(63, "000000010019")
             .em(109, "05")
             .em(111, "100626")
             .em(176, "110626")
             .em(254, "0000000001001"),
         "1001", "000000010019", O::orLiquidacao, QDate(2026, 6, 10), QDate(2026, 6, 11), "10.01"},
    };
}

class RetornoBancoTest : public ::testing::TestWithParam<TCasoBanco>
{};

TEST_P(RetornoBancoTest, DetailReadIntoTheExpectedRecord)
{
    const TCasoBanco &c = GetParam();
    // A new reader for each case, so the count below is that of this file alone.
    TRetorno r;
    r.LerConteudo(arquivo400(c.banco, {c.detalhe.s}), QStringLiteral("CB%1.RET").arg(QLatin1String(c.banco)));
    // Fatal, because the next line takes record 0.
    ASSERT_EQ(r.RegistrosCount(), 1);
    const TRegistroRetorno &g = r.GetRegistros(0);
    EXPECT_EQ(g.Numero(), QLatin1String(c.numero));
    EXPECT_EQ(g.NumeroBanco(), QLatin1String(c.numeroBanco));
    EXPECT_EQ(g.Ocorrencia, c.ocorrencia);
    EXPECT_EQ(g.DataOcorrencia, c.dataOcorrencia);
    EXPECT_EQ(g.DataCredito, c.dataCredito);
    EXPECT_EQ(g.ValorFinal, TCurrency::parse(QLatin1String(c.valor)));
    EXPECT_EQ(g.Linha, 2);
}

// The last argument names each test after its case, so a failure tells the bank and the rule and
// not just an index.
INSTANTIATE_TEST_SUITE_P(Bancos400, RetornoBancoTest, ::testing::ValuesIn(casosBancos()),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(RetornoTest, Cnab240PairsOfBothBanksTakeTheRegisteredEvent)
{
    TRetorno r;
    // Six segments make three titles: each T is joined with the U after it. The second pair has
    // dates of zeros and the third a zero amount.
    r.LerConteudo(arquivo240("756", {segmentoT("756", "06", "00000000000000001234", "555"),
                                     segmentoU("756", "000000000015075", "12062026", "13062026"),
                                     segmentoT("756", "15", "00000000000000001235", "556"),
                                     segmentoU("756", "000000000000100", "00000000", "00000000"),
                                     segmentoT("756", "02", "00000000000000001236", "557"),
                                     segmentoU("756", "000000000000000", "12062026", "00000000")}),
                  QStringLiteral("756.ret"));
    ASSERT_EQ(r.RegistrosCount(), 3);
    EXPECT_EQ(r.GetRegistros(0).Numero(), u"555");
    EXPECT_EQ(r.GetRegistros(0).NumeroBanco(), u"00000000000000001234");
    EXPECT_EQ(r.GetRegistros(0).Ocorrencia, O::orLiquidacao);
    // The amount comes from segment U with two implied decimals: 15075 is 150.75.
    EXPECT_EQ(r.GetRegistros(0).ValorFinal, TCurrency::parse(QStringLiteral("150.75")));
    EXPECT_EQ(r.GetRegistros(0).DataOcorrencia, QDate(2026, 6, 12));
    EXPECT_EQ(r.GetRegistros(0).DataCredito, QDate(2026, 6, 13));
    // Checked before it is used, since the description is read through this pointer.
    ASSERT_TRUE(r.GetRegistros(0).OcorrenciaDetalhada);
    EXPECT_EQ(r.GetRegistros(0).OcorrenciaDetalhada->Descricao, u"Liquidação");
    // Codes 06 and 15 behave alike, as settlements; the registered event keeps them apart by its
    // description.
    EXPECT_EQ(r.GetRegistros(1).OcorrenciaDetalhada->Descricao, u"Franco de Pagamento");
    EXPECT_EQ(r.GetRegistros(1).Ocorrencia, O::orLiquidacao);
    // A date of zeros means no date and is not refused as an impossible one.
    EXPECT_TRUE(r.GetRegistros(1).DataOcorrencia.isNull());
    EXPECT_EQ(r.GetRegistros(2).Ocorrencia, O::orEntradaConfirmada);

    // Bank 133: 45 settles, 15 is not one of its codes.
    TRetorno b;
    // Both dates are blank here, which is accepted just as zeros are.
    b.LerConteudo(arquivo240("133", {segmentoT("133", "45", "1", "9"), segmentoU("133", "000000000001000", "", "")}),
                  QStringLiteral("133.ret"));
    ASSERT_EQ(b.RegistrosCount(), 1);
    EXPECT_EQ(b.GetRegistros(0).Ocorrencia, O::orLiquidacao);
    TRetorno c;
    // Code 15 was read above for bank 756, so the refusal shows that codes are looked up per bank.
    EXPECT_THROW(c.LerConteudo(arquivo240("133", {segmentoT("133", "15", "1", "9"), segmentoU("133", "0", "", "")}),
                               QStringLiteral("133.ret")),
                 ECNAB);
}

TEST(RetornoTest, TheRegistryHoldsTheDescriptionsAsTheBanksGiveThem)
{
    // The shared registry that the readers use; it is read here and not changed.
    TLeitorRetornoFactory &f = LeitorRetornoFactory();
    // Compared letter for letter, open bracket and stray quotation marks included: the texts are
    // kept as the banks have them and must not be tidied.
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("133"), QStringLiteral("38"))->Descricao,
              QString::fromUtf8("Confirmação de alteração do Prazo Limite de Recebimento (a data deve ser"));
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("756"), QStringLiteral("39"))->Descricao,
              QString::fromUtf8("Confirmação de Dispensa de Prazo Limite de Recebimento\""));
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("756"), QStringLiteral("60"))->Descricao,
              QString::fromUtf8("Confirmação do Pedido de Dispensa de Juros de Mora\""));
    // The ID is the bank code followed by the event code, so the same code in two banks gives two
    // different IDs.
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("133"), QStringLiteral("73"))->ID(), u"13373");
    // An unknown pair gives a null pointer and no exception; whoever looks it up has to check
    // before using it.
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("756"), QStringLiteral("73")), nullptr);
    // The behaviour is what the program acts on: 17 settles a title, while 45 of bank 756 is known
    // but ignored, although 45 settles in bank 133.
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("133"), QStringLiteral("17"))->Comportamento, O::orLiquidacao);
    EXPECT_EQ(f.Ocorrencia(QStringLiteral("756"), QStringLiteral("45"))->Comportamento, O::orIgnorar);
    // 45 registered once per bank, 46 common codes + 1 of bank 133 + 7 of bank 756.
    EXPECT_EQ(f.ListaOcorrencia().size(), std::size_t(45 * 2 + 1 + 7));
    // A registry of its own, so that the test's entries do not reach the shared one.
    TLeitorRetornoFactory outra;
    outra.RegistrarOcorrencia(QStringLiteral("133"), QStringLiteral("02"), QStringLiteral("x"), O::orIgnorar);
    try {
        // The same bank and code with another description is still a duplicate: the first entry is
        // not overwritten.
        outra.RegistrarOcorrencia(QStringLiteral("133"), QStringLiteral("02"), QStringLiteral("y"), O::orIgnorar);
        // Reached when nothing is thrown; without it a missing refusal would pass the test.
        FAIL();
    } catch (const ECNAB &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Ocorrência 02 já registrada no banco 133"));
    }
}

TEST(RetornoTest, WhatRealFilesCarryIsReadLeniently)
{
    // A byte-order mark, lower-case letters, blanks past the width, no CR LF after the last
    // line, then empty lines; a CNAB 240 line whose blank filler was stripped.
    QString detalhe = TLinha().em(1, "1").em(14, "c").em(48, "123456789").em(109, "02").s + QStringLiteral("   ");
    // The header ends with a line feed alone and the detail with CR LF, so both line ends are
    // mixed in one file. The extra blanks make those lines longer than 400, which is accepted
    // because nothing but blanks lies past the width.
    QByteArray bytes = "\xEF\xBB\xBF" + cabecalho400("748").toLatin1() + "  \n" + detalhe.toLatin1() + "\r\n"
                       + trailer400(3).toLatin1() + "\r\n\r\n  \r\n";
    TRetorno r;
    r.LerConteudo(bytes, QStringLiteral("748.ret"));
    ASSERT_EQ(r.RegistrosCount(), 1);
    // The same number as the upper-case layout C gives for these fields, so the small c at
    // position 14 was taken as C.
    EXPECT_EQ(r.GetRegistros(0).Numero(), u"45678");

    QByteArray semFinal = arquivo400("756", {TLinha().em(1, "1").em(38, "7").em(109, "02").s});
    // Drops the final CR LF, so the trailer ends with the last byte of the file.
    semFinal.chop(2);
    TRetorno s;
    s.LerConteudo(semFinal, QStringLiteral("756.ret"));
    EXPECT_EQ(s.RegistrosCount(), 1);

    // Each segment begins with the bank code, so trimming cuts the right side alone: T ends at
    // position 106 and U at 145. The fields beyond must read as blank.
    QByteArray curto = arquivo240("133", {segmentoT("133", "02", "1", "9").trimmed(),
                                          segmentoU("133", "000000000001000", "01012026", "").trimmed()});
    TRetorno t;
    // replace changes the array in place and returns it; it turns the segment letter at position
    // 14 into a small t.
    t.LerConteudo(curto.replace("T 02", "t 02"), QStringLiteral("133.ret"));
    ASSERT_EQ(t.RegistrosCount(), 1);
    EXPECT_EQ(t.GetRegistros(0).DataOcorrencia, QDate(2026, 1, 1));

    // Header and trailer only: no title, no error.
    TRetorno v;
    v.LerConteudo(arquivo400("237", {}), QStringLiteral("237.ret"));
    EXPECT_EQ(v.RegistrosCount(), 0);
}

struct TCasoRecusa
{
    const char *nome;
    // The whole file, since some faults lie outside any line: no bytes at all, or a missing
    // trailer.
    QByteArray bytes;
    const char *mensagem;
};

std::vector<TCasoRecusa> casosRecusa()
{
    // A detail that reads without error, so that a case built on it fails for its own fault and
    // not for this line.
    const QString det = TLinha().em(1, "1").em(38, "1").em(109, "02").s;
    QByteArray l399 = arquivo400("237", {det});
    // Removes the header's first character, leaving 399. The layout is told by the width of the
    // first line, so neither bank nor line is named in the message.
    l399.remove(0, 1);
    QByteArray l401 = arquivo400("237", {det});
    l401.insert(400, "0");
    return {
        {"linha_de_399", l399, "Layout do arquivo inválido: CB01.RET"},
        {"linha_de_401", l401, "Layout do arquivo inválido: CB01.RET"},
        {"banco_133_em_400", arquivo400("133", {det}), "Banco não suportado: 133"},
        {"banco_001_em_240", arquivo240("001", {}), "Banco não suportado: 001"},
        {"banco_748_caractere_14", arquivo400("748", {TLinha().em(1, "1").em(14, "B").em(109, "02").s}),
         "Arquivo \"CB01.RET\", linha 2: Erro ao processar retorno, verifique a documentação CNAB 400 do banco."},
        {"movimento_99", arquivo240("756", {segmentoT("756", "99", "1", "1"), segmentoU("756", "0", "", "")}),
         "Arquivo \"CB01.RET\", linha 3: Ocorrência 99 não suportada"},
        {"ocorrencia_fora_da_lista", arquivo400("409", {det, TLinha().em(1, "1").em(109, "77").s}),
         "Arquivo \"CB01.RET\", linha 3: Ocorrência 77 não suportada"},
        {"data_impossivel", arquivo400("756", {TLinha().em(1, "1").em(109, "02").em(111, "310299").s}),
         "Arquivo \"CB01.RET\", linha 2: \"310299\" não é uma data válida (posição 111)"},
        {"valor_nao_numerico", arquivo400("756", {TLinha().em(1, "1").em(109, "06").em(254, "00000000012X5").s}),
         "Arquivo \"CB01.RET\", linha 2: \"00000000012X5\" não é um número (posição 254, 13 caracteres)"},
        {"carteira_104", arquivo400("104", {TLinha().em(1, "1").em(107, "99").em(109, "01").s}),
         "Arquivo \"CB01.RET\", linha 2: Carteira \"99\" não suportada"},
        {"sem_trailer", (cabecalho400("237") + QStringLiteral("\r\n") + det + QStringLiteral("\r\n") + det).toLatin1(),
         "Arquivo \"CB01.RET\", linha 3: a última linha não é o trailer do arquivo (registro \"9\"); o arquivo está "
         "incompleto."},
        {"linha_curta_no_meio", arquivo400("237", {det, det.left(380)}),
         "Arquivo \"CB01.RET\", linha 3: a linha tem 380 caracteres; as linhas do layout CNAB 400 têm 400."},
        {"binario", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(600, 'x'),
         "Arquivo \"CB01.RET\", linha 1: o arquivo não é um retorno bancário em texto (caractere de controle 3)."},
        {"vazio", QByteArray(), "O arquivo de retorno \"CB01.RET\" está vazio."},
        {"so_linhas_vazias", QByteArray("\r\n\r\n"), "O arquivo de retorno \"CB01.RET\" está vazio."},
    };
}

class RetornoRecusaTest : public ::testing::TestWithParam<TCasoRecusa>
{};

// The whole message is compared, so a change of wording in the reader has to be made in the case
// list too.
TEST_P(RetornoRecusaTest, RefusedWithItsMessage)
{
    TRetorno r;
    try {
        // The name is given with directories, but the expected messages hold CB01.RET alone: the
        // reader drops the path.
        r.LerConteudo(GetParam().bytes, QStringLiteral("/tmp/retornos/CB01.RET"));
        // Reading to the end is the failure here; an exception that is not an ECNAB is not caught
        // and fails the test too.
        FAIL() << "read";
    } catch (const ECNAB &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().mensagem));
    }
}

INSTANTIATE_TEST_SUITE_P(Malformados, RetornoRecusaTest, ::testing::ValuesIn(casosRecusa()),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(RetornoTest, AFileThatCannotBeOpenedSaysSo)
{
    // Exists and is empty, so the file is certain to be missing whatever the machine's own
    // directories hold.
    QTemporaryDir dir;
    TRetorno r;
    try {
        // LerRetorno takes a path and opens the file itself, where the tests above hand the bytes
        // to LerConteudo.
        r.LerRetorno(dir.filePath(QStringLiteral("nao-existe.ret")));
        FAIL();
    } catch (const EErroAbrirArquivo &e) {
        // The beginning alone is compared; what follows the colon is left open. The message is
        // printed when the comparison fails.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao abrir aquivo: "))) << e.message().toStdString();
    }
}

} // namespace
