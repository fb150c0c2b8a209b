// The NFSC records against records laid out by hand from the file layouts (positions, widths,
// paddings), each record's trailing MD5 recomputed over the line, the layout switch dates, the
// file names, the document code against an MD5 worked out apart, and the batch checks.

#include "cobranca/NFSC.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Blank fill, used in the expected lines to bring a left-aligned text field to its full width and
// to stand for fields with no value.
QString b(int n)
{
    return QString(n, u' ');
}

// Zero fill, the counterpart of b for numeric fields: an amount of zero in a 12-wide field is
// z(12).
QString z(int n)
{
    return QString(n, u'0');
}

// The fixtures' texts are ASCII: one code page serves both layouts.
QString md5(const QString &texto)
{
    // Upper-cased because Qt's toHex gives lower-case digits, while the records and the document
    // code are compared as exact text with capital letters.
    return QString::fromLatin1(QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

// One invoice of two items, issued on `emissao`, as the export fills it.
void preencher(TNFSC &nf, QDate emissao)
{
    // Setters and plain fields are mixed here. CNPJ, CEP, IE and phone go in punctuated and come
    // out of the records as bare digits, and the padded " SP " comes out as "SP".
    TNFSCArquivoMestre &m = nf.Mestre;
    m.SetDataEmissao(emissao);
    m.SetCNPJCPF(QStringLiteral("12.345.678/0001-95"));
    m.SetIE(QStringLiteral("123.456.789.110"));
    // The outer blanks do not count towards the field: the trimmed name has 18 characters, and the
    // expected records add 17 blanks to reach the width of 35.
    m.RazaoSocial = QStringLiteral("  Agencia Norte Ltda ");
    m.SetUF(QStringLiteral(" SP "));
    m.CodigoIdentificacaoConsumirOuAssinante = QStringLiteral("1234");
    m.Numero = 15;
    m.Serie = QStringLiteral("001");
    m.CodigoAutenticacaoDigital = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // The header total is set here and not summed from the items, which come to 850. The expected
    // master record holds 000000100000, that is 1000.00 in cents.
    m.ValorTotal = TCurrency::parse(QStringLiteral("1000"));
    m.TipoCliente = 3;
    m.DataLeituraAnterior = QDate(2024, 2, 1);
    m.DataLeituraAtual = QDate(2024, 2, 29);
    nf.Dados.Logradouro = QStringLiteral("Rua das Flores");
    nf.Dados.Numero = 123;
    nf.Dados.Complemento = QStringLiteral("Sala 4");
    nf.Dados.SetCEP(QStringLiteral("01310-100"));
    nf.Dados.Bairro = QStringLiteral("Centro");
    nf.Dados.SetMunicipio(QStringLiteral("Sao Paulo"));
    nf.Dados.CodigoMunicipio = 3550308;
    nf.Dados.SetTelefoneContato(QStringLiteral("(011) 3333-4444"));
    // A positive and a negative item, so that both the plain and the signed form of the amounts
    // appear in the item records. AdicionarItem returns a reference to the item it has added,
    // which is then filled in place.
    for (const char *valor : {"1000", "-150"}) {
        TNFSCArquivoItem &i = nf.AdicionarItem();
        i.CFOP = 5307;
        i.CodigoServicoOuFornecimento = QStringLiteral("7");
        i.DescricaoServicoOuFornecimento = QStringLiteral("Spot 30s");
        i.Total = TCurrency::parse(QString::fromLatin1(valor));
    }
}

TNFSCLista lote(QDate emissao, int invoices = 1)
{
    // Modelo 21 and the two rates belong to the batch, not to the invoice, yet they show up in the
    // records. The rates are percentages: 0.65 is written as 006500 and 3 as 030000, with four
    // implied decimals.
    TNFSCLista l;
    l.UF = QStringLiteral("SP");
    l.SetCNPJEmitente(QStringLiteral("98.765.432/0001-10"));
    l.Modelo = 21;
    l.AliquotaPISPASEP = 0.65;
    l.AliquotaCOFINS = 3;
    // Every invoice gets the same content, number 15 included; a test that needs them to differ
    // changes the list afterwards.
    for (int n = 0; n < invoices; ++n)
        preencher(l.Adicionar(), emissao);
    return l;
}

void confereChave(const QStringList &linhas, int tamanho)
{
    // The size is asserted before the key because the split depends on it: with 425 characters the
    // first 393 are hashed and the last 32 must be the result. A failed assertion leaves this
    // helper only, and the calling test goes on.
    for (const QString &l : linhas) {
        ASSERT_EQ(l.size(), tamanho) << l.toStdString();
        EXPECT_EQ(l.right(32), md5(l.left(tamanho - 32))) << l.toStdString();
    }
}

} // namespace

// Issued in February 2024, so the 3.x layout applies. The leading part of each record is compared
// as text, and confereChave has already covered the trailing 32 characters: 425 = 393 + 32, 287 =
// 255 + 32 and 331 = 299 + 32.
TEST(NFSCTest, Layout3xRecordsAsLaidOutByHand)
{
    TNFSCLista l = lote(QDate(2024, 2, 10));
    QStringList dados, mestre, itens;
    // The argument order is data, master, items. The first two lists get one line per invoice and
    // the third one line per item, so this batch gives 1, 1 and 2.
    l.PreencherArquivos(dados, mestre, itens);
    confereChave(mestre, 425);
    confereChave(dados, 287);
    confereChave(itens, 331);

    const QString m =
        QStringLiteral("12345678000195") + QStringLiteral("123456789110  ") + QStringLiteral("Agencia Norte Ltda")
        + b(17) + QStringLiteral("SP") + QStringLiteral("0") + QStringLiteral("6") + QStringLiteral("00")
        + QStringLiteral("1234") + b(8) + QStringLiteral("20240210") + QStringLiteral("21") + QStringLiteral("001")
        + QStringLiteral("000000015") + QStringLiteral("0123456789ABCDEF0123456789ABCDEF")
        + QStringLiteral("000000100000") + z(12) + z(12) + z(12) + QStringLiteral("000000100000") + QStringLiteral("N")
        + QStringLiteral("2402") + QStringLiteral("000000001") + b(12) + QStringLiteral("1") + QStringLiteral("03")
        + QStringLiteral("00") + b(12) + QStringLiteral("98765432000110") + b(20) + z(12) + QStringLiteral("20240201")
        + QStringLiteral("20240229") + b(50) + z(8) + b(30) + b(5);
    // Checks the hand-made text itself: a miscounted blank shows up here as a wrong length instead
    // of as a puzzling difference in the comparison that follows.
    ASSERT_EQ(m.size(), 393);
    EXPECT_EQ(mestre[0].left(393), m);

    // The phone given as (011) 3333-4444 becomes 1133334444 plus two blanks in its 12 positions.
    // From the issue date on, the fields repeat the invoice's date, model, series and number and
    // add the municipality code.
    const QString d = QStringLiteral("12345678000195") + QStringLiteral("123456789110  ")
                      + QStringLiteral("Agencia Norte Ltda") + b(17) + QStringLiteral("Rua das Flores") + b(31)
                      + QStringLiteral("00123") + QStringLiteral("Sala 4") + b(9) + QStringLiteral("01310100")
                      + QStringLiteral("Centro") + b(9) + QStringLiteral("Sao Paulo") + b(21) + QStringLiteral("SP")
                      + QStringLiteral("1133334444") + b(2) + QStringLiteral("1234") + b(8) + b(12) + b(2)
                      + QStringLiteral("20240210") + QStringLiteral("21") + QStringLiteral("001")
                      + QStringLiteral("000000015") + QStringLiteral("3550308") + b(5);
    ASSERT_EQ(d.size(), 255);
    EXPECT_EQ(dados[0].left(255), d);

    // These 46 characters are the same for both items of the invoice, so the three-digit item
    // number that follows starts at offset 46.
    const QString comum = QStringLiteral("12345678000195") + QStringLiteral("SP") + QStringLiteral("0")
                          + QStringLiteral("6") + QStringLiteral("00") + QStringLiteral("20240210")
                          + QStringLiteral("21") + QStringLiteral("001") + QStringLiteral("000000015")
                          + QStringLiteral("5307");
    // 0599 and Pacote are not set by preencher; the export supplies them by itself. The two zero
    // fields at the end come just before the item's total.
    const QString fim = QStringLiteral("7") + b(9) + QStringLiteral("Spot 30s") + b(32) + QStringLiteral("0599")
                        + QStringLiteral("Pacote") + z(12) + z(12);
    // 1000.00 at 0.65 % and 3 %: PIS rate 006500, value 650; COFINS rate 030000, value 3000.
    const QString i1 = comum + QStringLiteral("001") + fim + QStringLiteral("00000100000") + z(55)
                       + QStringLiteral("00000100000") + QStringLiteral("0000") + QStringLiteral("N")
                       + QStringLiteral("2402") + b(15) + QStringLiteral("000000001000") + z(11)
                       + QStringLiteral("006500") + QStringLiteral("00000000650") + QStringLiteral("030000")
                       + QStringLiteral("00000003000") + b(1) + QStringLiteral("00") + b(5);
    ASSERT_EQ(i1.size(), 299);
    EXPECT_EQ(itens[0].left(299), i1);
    // -150.00: a minus sign and ten digits; PIS -0.97 and COFINS -4.50 truncated toward zero.
    const QString i2 = comum + QStringLiteral("002") + fim + QStringLiteral("-0000015000") + z(55)
                       + QStringLiteral("-0000015000") + QStringLiteral("0000") + QStringLiteral("N")
                       + QStringLiteral("2402") + b(15) + QStringLiteral("000000001000") + z(11)
                       + QStringLiteral("006500") + QStringLiteral("-0000000097") + QStringLiteral("030000")
                       + QStringLiteral("-0000000450") + b(1) + QStringLiteral("00") + b(5);
    EXPECT_EQ(itens[1].left(299), i2);
}

TEST(NFSCTest, Layout2xRecordsAsLaidOutByHand)
{
    // The last day on which 2.x applies. Its records are shorter: 226, 226 and 222 characters
    // before the key.
    TNFSCLista l = lote(QDate(2016, 12, 31));
    // Cancelling turns the N of the master and item records into S, while the invoice total stays
    // written in full.
    l.Lista[0]->Mestre.SituacaoDocumento = TSituacaoDocumento::sdSParaDocumentoCancelado;
    QStringList dados, mestre, itens;
    l.PreencherArquivos(dados, mestre, itens);
    confereChave(mestre, 258);
    confereChave(dados, 258);
    confereChave(itens, 254);

    const QString m = QStringLiteral("12345678000195") + QStringLiteral("123456789110  ")
                      + QStringLiteral("Agencia Norte Ltda") + b(17) + QStringLiteral("SP") + QStringLiteral("6")
                      + QStringLiteral("6") + QStringLiteral("00") + QStringLiteral("1234") + b(8)
                      + QStringLiteral("20161231") + QStringLiteral("21") + QStringLiteral("001")
                      + QStringLiteral("000000015") + QStringLiteral("0123456789ABCDEF0123456789ABCDEF")
                      + QStringLiteral("000000100000") + z(12) + z(12) + z(12) + z(12) + QStringLiteral("S")
                      + QStringLiteral("1612") + QStringLiteral("000000001") + b(12) + b(5);
    ASSERT_EQ(m.size(), 226);
    EXPECT_EQ(mestre[0].left(226), m);

    // Here the phone is filled with zeros on the left, 001133334444, where 3.x fills with blanks
    // on the right. The record also ends without the date, model, series, number and municipality
    // code that 3.x appends.
    const QString d = QStringLiteral("12345678000195") + QStringLiteral("123456789110  ")
                      + QStringLiteral("Agencia Norte Ltda") + b(17) + QStringLiteral("Rua das Flores") + b(31)
                      + QStringLiteral("00123") + QStringLiteral("Sala 4") + b(9) + QStringLiteral("01310100")
                      + QStringLiteral("Centro") + b(9) + QStringLiteral("Sao Paulo") + b(21) + QStringLiteral("SP")
                      + QStringLiteral("001133334444") + QStringLiteral("1234") + b(8) + b(12) + b(2) + b(5);
    ASSERT_EQ(d.size(), 226);
    EXPECT_EQ(dados[0].left(226), d);

    // The second item, the negative one: the minus sign takes one of the 11 positions of the
    // total, as in 3.x. The line carries no PIS or COFINS rates or values; after the year and
    // month only five blanks follow.
    const QString i = QStringLiteral("12345678000195") + QStringLiteral("SP") + QStringLiteral("6")
                      + QStringLiteral("6") + QStringLiteral("00") + QStringLiteral("20161231") + QStringLiteral("21")
                      + QStringLiteral("001") + QStringLiteral("000000015") + QStringLiteral("5307")
                      + QStringLiteral("002") + QStringLiteral("7") + b(9) + QStringLiteral("Spot 30s") + b(32)
                      + QStringLiteral("0599") + QStringLiteral("Pacote") + QStringLiteral("00000000100") + z(11)
                      + QStringLiteral("-0000015000") + z(66) + QStringLiteral("0000") + QStringLiteral("S")
                      + QStringLiteral("1612") + b(5);
    ASSERT_EQ(i.size(), 222);
    EXPECT_EQ(itens[1].left(222), i);
}

TEST(NFSCTest, VersionByDateAndTheDocumentCode)
{
    // Both sides of each switch are tested: 3.x starts on 1 January 2017 and 2.x on 1 July 2012,
    // and the day before belongs to the older layout.
    EXPECT_EQ(TNFSCHelper::ObterVersaoValidador(QDate(2017, 1, 1)), TVersaoValidador::vv3x);
    EXPECT_EQ(TNFSCHelper::ObterVersaoValidador(QDate(2016, 12, 31)), TVersaoValidador::vv2x);
    EXPECT_EQ(TNFSCHelper::ObterVersaoValidador(QDate(2012, 7, 1)), TVersaoValidador::vv2x);
    EXPECT_EQ(TNFSCHelper::ObterVersaoValidador(QDate(2012, 6, 30)), TVersaoValidador::vv1x);
    // The 1.x version is still recognised from the date, but asking for its files throws. The try
    // block lets the test compare the message as well as the type.
    TNFSCLista velho = lote(QDate(2012, 6, 30));
    QStringList d, m, i;
    try {
        velho.PreencherArquivos(d, m, i);
        ADD_FAILURE() << "1.x written";
    } catch (const ENFSCError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sistema não gera arquivos para o validador versão 1.x"));
    }
    // The MD5 of the fields worked out apart (59 characters in 2.x, 81 in 3.x).
    EXPECT_EQ(TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12.345.678/0001-95"), 15,
                                                    TCurrency::parse(QStringLiteral("1000.009")), QDate(2024, 2, 10),
                                                    QStringLiteral("98.765.432/0001-10")),
              QStringLiteral("D14F916660527D5C547459CBABD3A838"));
    // Issued one day before 3.x starts, so the shorter 2.x text is hashed. The CNPJs are given as
    // bare digits here and with punctuation in the call above.
    EXPECT_EQ(TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12345678000195"), 15,
                                                    TCurrency::parse(QStringLiteral("1000")), QDate(2016, 12, 31),
                                                    QStringLiteral("98765432000110")),
              QStringLiteral("2E2416C1061977094046C80FC968F37B"));
}

TEST(NFSCTest, FieldRulesOfTheRecords)
{
    TNFSCArquivoMestre m;
    // ISENTO is kept as a word although other values of this field are reduced to digits, and a
    // blank value turns into the same word.
    m.SetIE(QStringLiteral("ISENTO"));
    EXPECT_EQ(m.IE(), QStringLiteral("ISENTO"));
    m.SetIE(QStringLiteral("  "));
    EXPECT_EQ(m.IE(), QStringLiteral("ISENTO"));
    m.SetUF(QStringLiteral("  "));
    EXPECT_EQ(m.UF(), QStringLiteral("EX"));
    m.SetCNPJCPF(QStringLiteral("123.456.789-01"));
    // The indicator follows from the document given: the 11 digits of a CPF give 2 and an empty
    // document gives 3. It is set as a side effect of SetCNPJCPF.
    EXPECT_EQ(m.IndicacaoTipoInformacaoCampo1, 2);
    m.SetCNPJCPF(QString());
    EXPECT_EQ(m.IndicacaoTipoInformacaoCampo1, 3);
    TNFSCArquivoDados d;
    d.SetTelefoneContato(QStringLiteral("(019) 3333-4444"));
    EXPECT_EQ(d.TelefoneContato(), QStringLiteral("1933334444"));
    // The leading zero goes and what remains is cut to eleven digits: 0 55 11 98765-4321 22
    // becomes 55119876543.
    d.SetTelefoneContato(QStringLiteral("0 55 11 98765-4321 22"));
    EXPECT_EQ(d.TelefoneContato(), QStringLiteral("55119876543"));
    d.SetMunicipio(QStringLiteral("Buenos Aires"));
    // The code is assigned after the name, yet Municipio() answers Exterior, so the choice is made
    // on reading and the order of the two assignments does not matter.
    d.CodigoMunicipio = 9999999;
    EXPECT_EQ(d.Municipio(), QStringLiteral("Exterior"));

    // The reading dates: zeros for 2022 issues, the issue date when a 2023 one has none.
    TNFSCLista l = lote(QDate(2022, 12, 31));
    QStringList dados, mestre, itens;
    l.PreencherArquivos(dados, mestre, itens);
    // Offset 284 is where the two reading dates of eight digits start in the 3.x master record.
    // preencher has set both of them, so the zeros come from the issue year.
    EXPECT_EQ(mestre[0].mid(284, 16), z(16));
    TNFSCLista l2 = lote(QDate(2023, 1, 1));
    l2.Lista[0]->Mestre.DataLeituraAnterior = QDate();
    // The lists still hold the previous batch's lines; index 0 is the new invoice's because
    // PreencherArquivos starts them afresh.
    l2.PreencherArquivos(dados, mestre, itens);
    EXPECT_EQ(mestre[0].mid(284, 16), QStringLiteral("2023010120240229"));
    // A zero total writes zero quantities and rates.
    l2.Lista[0]->Itens[0]->Total = TCurrency();
    l2.PreencherArquivos(dados, mestre, itens);
    EXPECT_EQ(itens[0].mid(234, 12), z(12));
    // The 34 positions are the PIS rate and value followed by the COFINS rate and value: 6 + 11 +
    // 6 + 11.
    EXPECT_EQ(itens[0].mid(257, 34), z(34));
}

TEST(NFSCTest, ReferencesFileNamesAndTheBatchChecks)
{
    TNFSCLista l = lote(QDate(2024, 2, 10), 2);
    // The invoices now have one and three items in reverse: the second loses one of its two and
    // the first gains a third, four lines in all.
    l.Lista[1]->Itens.pop_back();
    l.Lista[0]->AdicionarItem().Total = TCurrency::fromInt(1);
    QStringList dados, mestre, itens;
    l.PreencherArquivos(dados, mestre, itens);
    ASSERT_EQ(itens.size(), 4);
    EXPECT_EQ(mestre[0].mid(200, 9), QStringLiteral("000000001"));
    EXPECT_EQ(mestre[1].mid(200, 9), QStringLiteral("000000004"));
    // The item number restarts with each invoice, unlike the line reference.
    EXPECT_EQ(itens[2].mid(46, 3), QStringLiteral("003"));
    EXPECT_EQ(itens[3].mid(46, 3), QStringLiteral("001"));

    EXPECT_EQ(l.NomeLote(), QStringLiteral("SP9876543200011021001"
                                           "2402N01D.001; SP98765432000110210012402N01M.001; "
                                           "SP98765432000110210012402N01I.001"));
    // Setting the substitution number also makes the batch a substitute, so N01 becomes S07 in the
    // name.
    l.SetNumeroLoteSubstituicao(7);
    EXPECT_EQ(l.ObterNomeArquivo(TTipoArquivo::taMestre), QStringLiteral("SP98765432000110210012402S07M.001"));
    TNFSCLista v2 = lote(QDate(2016, 12, 31));
    // The 2.x name leaves out the CNPJ, the model and the batch number: with number 1 the
    // substitute below has a bare S.
    EXPECT_EQ(v2.ObterNomeArquivo(TTipoArquivo::taItem), QStringLiteral("SP0011612NI.001"));
    v2.SetNumeroLoteSubstituicao(1);
    EXPECT_EQ(v2.ObterNomeArquivo(TTipoArquivo::taDados), QStringLiteral("SP0011612SD.001"));

    struct Caso
    {
        std::function<void(TNFSCLista &)> mudar;
        const char *mensagem;
    };
    const Caso casos[] = {
        {[](TNFSCLista &x) { x.UF.clear(); },
         "UF é obrigatório para geração do lote, verifiquei o cadastro da empresa."},
        {[](TNFSCLista &x) { x.SetCNPJEmitente(QString()); },
         "CNPJ do Emitente é obrigatório para geração do lote, verifiquei o cadastro da empresa."},
        {[](TNFSCLista &x) { x.Status = TStatus::sSubstituto; }, "Informe o número do lote de substituição."},
        {[](TNFSCLista &x) { x.Modelo = 0; }, "Modelo da nota fiscal é obrigatório."},
    };
    // Each case spoils one thing in a fresh, otherwise complete batch, so that the message can
    // come from that check alone.
    for (const Caso &c : casos) {
        TNFSCLista x = lote(QDate(2024, 2, 10));
        c.mudar(x);
        try {
            x.NomeLote();
            ADD_FAILURE() << c.mensagem;
        } catch (const ENFSCError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
}
