// The remittance writers against the files of remessa/ (written field by field from the banks'
// position tables by remessa/golden.py, never by the writers), byte for byte; the CNAB routines;
// the common checks in their order; the registry; and each bank's own rules and edge cases.

#include "cobranca/CNABComum.h"
#include "cobranca/Remessa.h"
#include "cobranca/Remessa756.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Amounts are written as text in the tests, so a rate such as 0.0333 is stated by its decimal
// digits and not as a double literal.
TCurrency dinheiro(const char *texto)
{
    return TCurrency::parse(QString::fromLatin1(texto));
}

// The fixture of golden.py: two titles of two payers, protest of 5 days, fine on the first.
std::unique_ptr<TRemessa> remessaDe(const char *banco, TTipoCobranca tipo, int carteira)
{
    // The writer comes from the shared registry by bank and type, so a bank without a writer for
    // that type throws here, before any field is set.
    std::unique_ptr<TRemessa> r = RemessaFactory().ObterRemessa(QString::fromLatin1(banco), tipo);
    r->DataProcessamento = QDate(2025, 3, 24);
    r->Numero = 42;
    // Fixed values, since the golden files hold the same date, number and code; a change here must
    // be made in golden.py too, or the byte comparison fails.
    r->CodigoTransmissao = QStringLiteral("123456789012345");
    r->Mensagens = {QStringLiteral("Não receber após 30 dias"), QStringLiteral("Multa de 2%")};
    auto &b = r->Beneficiario();
    b.SetCNPJ(QStringLiteral("11.222.333/0001-81"));
    b.Nome = QStringLiteral("Rádio Central Ltda");
    b.Agencia = 1234;
    b.Conta = 12345;
    b.ContaDV = QStringLiteral("6");
    // Seven characters; tests that need a shorter code overwrite it after this function returns.
    b.Codigo = QStringLiteral("1234567");
    struct Pagador
    {
        const char *numero, *doc, *valor;
        QDate venc, emis;
        const char *multa, *nome, *insc, *end, *bairro, *cidade, *uf, *cep;
    };
    // The two payers differ on purpose: one has a 14-digit inscription and the other an 11-digit
    // one, and the second has a lower-case name with an accent, a number with blanks around it and
    // no fine.
    const Pagador pagadores[] = {
        {"101", "NF123", "150.00", QDate(2025, 4, 10), QDate(2025, 3, 20), "2.00", "José da Silva Padaria",
         "11.222.333/0001-81", "Rua XV de Novembro, 100", "Centro", "São Paulo", "SP", "80020-000"},
        {" 102 ", "NF124", "275.55", QDate(2025, 4, 15), QDate(2025, 3, 21), "0", "maria joão", "123.456.789-09",
         "Av. Brasil, 2000", "Jardim América", "Curitiba", "PR", "81000-000"},
    };
    for (const Pagador &p : pagadores) {
        // The reference is to the title record held by the remittance, so filling it in place is
        // enough; the tests reach the same record later through Registros().
        TRegistroRemessa &reg = r->AdicionarRegistro();
        reg.DiasProtestar = 5;
        // Off for both titles, so that a test can turn it on for one title and see the difference.
        reg.ImprimirBoletoNoBanco = false;
        Titulo::TTitulo &t = reg.Titulo();
        t.SetNumero(QString::fromLatin1(p.numero));
        // The same portfolio goes to both titles, because what a writer accepts and writes depends
        // on it.
        t.Carteira = carteira;
        t.Documento = QString::fromLatin1(p.doc);
        t.Valor = dinheiro(p.valor);
        t.Vencimento = p.venc;
        t.DataEmissao = p.emis;
        // A rate in percent per day: 0.0333 % of 150.00 is 0.04995, which ValorDaTaxa gives as
        // 0.0500.
        t.TaxaJurosPorDiaAtraso = dinheiro("0.0333");
        t.TaxaMultaPorAtraso = dinheiro(p.multa);
        // Names and addresses hold accents and are read as UTF-8; the fields read as Latin-1 hold
        // ASCII text alone.
        t.NomeSacado = QString::fromUtf8(p.nome);
        t.SetInscricaoSacado(QString::fromLatin1(p.insc));
        t.EnderecoSacado = QString::fromUtf8(p.end);
        t.BairroSacado = QString::fromUtf8(p.bairro);
        t.CidadeSacado = QString::fromUtf8(p.cidade);
        t.UFSacado = QString::fromLatin1(p.uf);
        t.SetCEPSacado(QString::fromLatin1(p.cep));
    }
    return r;
}

// A file that cannot be opened is reported and read as empty bytes, so the caller's comparison
// fails as well.
QByteArray golden(const char *nome)
{
    // The macro must be a string literal set by the build, because it is joined to the "/" at
    // compile time.
    QFile f(QStringLiteral(ORBENTA_REMESSA_GOLDEN "/") + QString::fromLatin1(nome));
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// Runs f and gives the message of the EError it throws, or an empty string when it ends normally.
// Comparing with QString() therefore checks that nothing was thrown. An exception outside the
// EError family passes through and fails the test.
QString mensagem(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(RemessaTest, EveryWriterWritesItsBanksFileByteForByte)
{
    struct Caso
    {
        const char *banco;
        TTipoCobranca tipo;
        int carteira;
        const char *arquivo;
        // The expected count of records, messages and segments included: two titles with a header
        // and a trailer make 4, and a layout that writes more records for a title has a higher
        // count.
        int linhas;
    };
    // Bank 104 comes twice because its portfolios 1 and 12 have a golden file each, and bank 756
    // twice because it has a writer for each of the two layouts.
    const Caso casos[] = {
        {"001", tcComRegistro400, 17, "001.REM", 4},     {"033", tcComRegistro400, 1, "033.REM", 4},
        {"104", tcComRegistro400, 1, "104A.REM", 4},     {"104", tcComRegistro400, 12, "104B.REM", 4},
        {"237", tcComRegistro400, 9, "237.REM", 6},      {"341", tcComRegistro400, 109, "341.REM", 5},
        {"409", tcComRegistro400, 4, "409.REM", 4},      {"422", tcComRegistro400, 1, "422.REM", 4},
        {"748", tcComRegistro400, 1, "748.REM", 4},      {"756", tcComRegistro400, 101, "756.REM", 4},
        {"133", tcComRegistro240, 1, "133-240.REM", 10}, {"756", tcComRegistro240, 101, "756-240.REM", 12},
    };
    for (const Caso &c : casos) {
        // Puts the golden file's name into each failure of this round, which the loop would
        // otherwise leave unclear.
        SCOPED_TRACE(c.arquivo);
        std::unique_ptr<TRemessa> r = remessaDe(c.banco, c.tipo, c.carteira);
        r->GerarRemessa();
        // Not fatal, so a wrong count still lets the comparison below show where the files part.
        EXPECT_EQ(r->Conteudo().size(), c.linhas);
        const QByteArray esperado = golden(c.arquivo);
        // The comparison is made on the file's bytes and not on the lines, so that the character
        // encoding and the line ends are checked too.
        const QByteArray escrito = ConteudoArquivoCNAB(r->Conteudo());
        // Finds the first differing byte and reports it with line and position counted from 1, as
        // the position tables count. Splitting at the line feed leaves the carriage return on each
        // piece, so a missing one shows up as well.
        if (escrito != esperado) {
            const QList<QByteArray> a = escrito.split('\n'), b = esperado.split('\n');
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
                for (qsizetype j = 0; j < std::min(a[i].size(), b[i].size()); ++j)
                    if (a[i][j] != b[i][j]) {
                        ADD_FAILURE() << "line " << i + 1 << " position " << j + 1 << ":\n"
                                      << a[i].toStdString() << "\n"
                                      << b[i].toStdString();
                        // The break leaves the inner loop alone; moving i to the end stops the
                        // outer one, so a single difference is reported and not one per line.
                        i = a.size();
                        break;
                    }
            // Needed when one file is just the beginning of the other: the loops stop at the
            // shorter length, find no difference and would report nothing.
            ADD_FAILURE() << "differs";
        }
    }
}

TEST(RemessaTest, RoutinesFollowTheirRules)
{
    // Weights start at 2 from the right: 1 x 2 = 2 -> 20 mod 11 = 9. The leading zeros add
    // nothing.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("0001"), 9, QLatin1Char('0')), QStringLiteral("9"));
    // "3": 3 x 2 = 6 -> 60 mod 11 = 5.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("3"), 9, QLatin1Char('0')), QStringLiteral("5"));
    // "23": 3 x 2 + 2 x 3 = 12 -> 120 mod 11 = 10: the digit for ten.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("23"), 7, QLatin1Char('P')), QStringLiteral("P"));
    // The same digits as above with another third argument: the remainder ten is written as
    // whatever character the caller gives, here 0.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("23"), 9, QLatin1Char('0')), QStringLiteral("0"));
    // Weights come back to 2 after the base: 1111111 with base 7 -> 2+3+4+5+6+7+2 = 29 -> 290 mod 11 = 4.
    EXPECT_EQ(DigitoModulo11(QStringLiteral("1111111"), 7, QLatin1Char('P')), QStringLiteral("4"));
    // A character that is not a digit is refused and not skipped, so callers must clean the number
    // first.
    EXPECT_THROW(DigitoModulo11(QStringLiteral("12A"), 9, QLatin1Char('0')), EConvertError);

    // Text is filled with blanks on the right and cut at the width, so the result has exactly the
    // field's size, for a null string too.
    EXPECT_EQ(FormatarTexto(QStringLiteral("ABC"), 5), QStringLiteral("ABC  "));
    EXPECT_EQ(FormatarTexto(QStringLiteral("ABCDEF"), 5), QStringLiteral("ABCDE"));
    EXPECT_EQ(FormatarTexto(QString(), 5), QStringLiteral("     "));
    // Cents are cut and not rounded: 12.349 gives 1234, where rounding would give 1235.
    EXPECT_EQ(FormatarValor(dinheiro("12.349"), 13), QStringLiteral("0000000001234"));
    EXPECT_EQ(FormatarValor(TCurrency(), 15), QStringLiteral("000000000000000"));
    // An amount wider than its field is not cut: eight digits come back for a width of 4, and the
    // fields after it would move. The caller has to choose a width that holds the amount.
    EXPECT_EQ(FormatarValor(dinheiro("123456.78"), 4), QStringLiteral("12345678"));
    // Cut towards zero, -1.239 gives -123; the sign stands before the five digits, so the result
    // is six characters long.
    EXPECT_EQ(FormatarValor(dinheiro("-1.239"), 5), QStringLiteral("-00123"));
    // Blanks around the number are dropped before the zeros go in. As with FormatarValor, a longer
    // text comes back whole.
    EXPECT_EQ(CompletarComZeros(QStringLiteral(" 42 "), 5), QStringLiteral("00042"));
    EXPECT_EQ(CompletarComZeros(QStringLiteral("1234567"), 5), QStringLiteral("1234567"));
    EXPECT_EQ(SomenteDigitos(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    // The ordinal signs are not accents and stay as they are.
    EXPECT_EQ(TirarAcentos(QStringLiteral("São João çÇñ º ª")), QStringLiteral("Sao Joao cCn º ª"));
    // Letters outside ASCII keep their case, so calling this before or after TirarAcentos gives
    // different text: João becomes JOaO when the accents go last and JOAO when they go first.
    EXPECT_EQ(MaiusculasAscii(QStringLiteral("joão")), QStringLiteral("JOãO"));
    // 150.00 x 0.0333 % = 0.04995 and 49850 x 0.0001 % = 0.04985: half to even gives 0.0500 and
    // 0.0498; 149.70 x 0.0333 % = 0.0498501 gives 0.0499.
    EXPECT_EQ(ValorDaTaxa(dinheiro("150"), dinheiro("0.0333")), dinheiro("0.05"));
    EXPECT_EQ(ValorDaTaxa(dinheiro("49850"), dinheiro("0.0001")), dinheiro("0.0498"));
    EXPECT_EQ(ValorDaTaxa(dinheiro("149.7"), dinheiro("0.0333")), dinheiro("0.0499"));
}

TEST(RemessaTest, TitleKeepsDigitsAndTellsTheInscriptionType)
{
    Titulo::TTitulo t;
    t.SetCEPSacado(QStringLiteral("80.020-000"));
    t.SetNumero(QStringLiteral("  77 "));
    // Set because the refusal below quotes the payer's name.
    t.NomeSacado = QStringLiteral("Fulano");
    EXPECT_EQ(t.CEPSacado(), QStringLiteral("80020000"));
    EXPECT_EQ(t.Numero(), QStringLiteral("77"));
    t.SetInscricaoSacado(QStringLiteral("123.456.789-09"));
    // The type follows from the count of digits: 11 give 01 and 14 give 02.
    EXPECT_EQ(t.TipoInscricaoSacado(), QStringLiteral("01"));
    t.SetInscricaoSacado(QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(t.TipoInscricaoSacado(), QStringLiteral("02"));
    // Twelve digits fit neither type. The setter takes them, and the refusal comes when the type
    // is asked for.
    t.SetInscricaoSacado(QStringLiteral("123456789012"));
    EXPECT_EQ(mensagem([&] { (void)t.TipoInscricaoSacado(); }),
              QStringLiteral("Inscrição inválida (123456789012) no sacado: Fulano"));
}

TEST(RemessaTest, RegistryGivesEachBanksWriter)
{
    // The list is compared in order, so it has to come out sorted by bank code whatever the order
    // of registration.
    EXPECT_EQ(RemessaFactory().Bancos(tcComRegistro400),
              QStringList({"001", "033", "104", "237", "341", "409", "422", "748", "756"}));
    EXPECT_EQ(RemessaFactory().Bancos(tcComRegistro240), QStringList({"133", "756"}));
    // Bank 756 is registered under both layouts; the class name shows that the type takes part in
    // the lookup and not the bank alone.
    EXPECT_EQ(RemessaFactory().ObterRemessa(QStringLiteral("756"), tcComRegistro240)->NomeClasse(),
              QStringLiteral("TBanco756CNAB240Remessa"));
    EXPECT_EQ(RemessaFactory().ObterRemessa(QStringLiteral("756"), tcComRegistro400)->NomeClasse(),
              QStringLiteral("TBanco756CNAB400Remessa"));
    EXPECT_EQ(mensagem([] { RemessaFactory().ObterRemessa(QStringLiteral("001"), tcComRegistro240); }),
              QStringLiteral("Banco não suportado para este tipo de cobrança: 001"));
    EXPECT_THROW(RemessaFactory().ObterRemessa(QStringLiteral("341"), tcSemRegistro400), EBancoNaoSuportado);
    // A registry of its own, so that registering twice does not touch the shared one the other
    // tests use. The first call goes into an empty registry and succeeds; the second finds the
    // bank taken.
    TRemessaFactory propria;
    RegistrarRemessa341(propria);
    EXPECT_THROW(RegistrarRemessa341(propria), EAssertionFailed);
}

TEST(RemessaTest, CommonChecksRunInTheirOrderBeforeAnyLine)
{
    struct Caso
    {
        // Spoils a remittance that is otherwise good, so the message can come from this change
        // alone.
        std::function<void(TRemessa &)> estragar;
        const char *esperado;
    };
    // Cases that spoil two fields pin the order of the checks: with name and agency both missing
    // the name is reported, with agency and account both missing the agency. The case without a
    // document fails because the fixture asks for protest.
    const Caso casos[] = {
        {[](TRemessa &r) { r.Beneficiario().SetCNPJ(QString()); }, "CNPJ do Beneficiário não informado!"},
        {[](TRemessa &r) {
             r.Beneficiario().Nome.clear();
             r.Beneficiario().Agencia = 0;
         },
         "Nome do Beneficiário não informado!"},
        {[](TRemessa &r) {
             r.Beneficiario().Agencia = 0;
             r.Beneficiario().Conta = 0;
         },
         "Agência do Beneficiário não informada!"},
        {[](TRemessa &r) { r.Beneficiario().Conta = 0; }, "Conta do Beneficiário não informada!"},
        {[](TRemessa &r) { r.Registros()[1]->Titulo().SetInscricaoSacado(QStringLiteral("123456789012")); },
         "CPF/CNPJ inválido \"123456789012\" para o cliente \"maria joão\""},
        {[](TRemessa &r) { r.Registros()[0]->Titulo().Documento.clear(); },
         "Lançamento sem nota fiscal para o cliente \"José da Silva Padaria\".\r\n\r\nGerar remessa com instrução "
         "de protesto requer lançamento com nota fiscal emitida."},
        {[](TRemessa &r) { r.Registros()[1]->Titulo().Carteira = 1000; }, "Carteira 1000 não suportada!"},
    };
    for (const Caso &c : casos) {
        // Built anew for each case, so one fault does not carry over to the next.
        std::unique_ptr<TRemessa> r = remessaDe("341", tcComRegistro400, 109);
        c.estragar(*r);
        EXPECT_EQ(mensagem([&] { r->GerarRemessa(); }), QString::fromUtf8(c.esperado));
        // Some cases spoil the second title, so this also shows that no line of the first title is
        // left behind: the titles are checked before any writing starts.
        EXPECT_TRUE(r->Conteudo().isEmpty());
    }
    // A protest on a later title alone passes the writer's protest check; no title at all stops.
    std::unique_ptr<TRemessa> r = remessaDe("341", tcComRegistro400, 109);
    r->Registros()[0]->DiasProtestar = 0;
    EXPECT_EQ(mensagem([&] { r->GerarRemessa(); }), QString());
    // Nothing at all is set on this remittance, not even the beneficiary, and the exception
    // expected is the one for having no titles.
    std::unique_ptr<TRemessa> vazia = RemessaFactory().ObterRemessa(QStringLiteral("001"), tcComRegistro400);
    EXPECT_THROW(vazia->GerarRemessa(), ERemessaVazia);
}

TEST(RemessaTest, FileNamesOfTheBanks)
{
    // The name depends on the settings alone, so no title is checked and GerarRemessa is not
    // needed; portfolio 101 has no part in it.
    const auto nome = [](const char *banco, QDate dia) {
        std::unique_ptr<TRemessa> r = remessaDe(banco, tcComRegistro400, 101);
        r->Beneficiario().Codigo = QStringLiteral("12345");
        r->DataProcessamento = dia;
        return r->NomeRemessa();
    };
    EXPECT_EQ(nome("341", QDate(2025, 3, 24)), QStringLiteral("20250324.REM"));
    // Day and month follow the prefix: 24 March gives 2403.
    EXPECT_EQ(nome("237", QDate(2025, 3, 24)), QStringLiteral("CB2403A1.REM"));
    // Code, one character for the month, two digits for the day. The months 1 to 9 are their own
    // digit; October is O and December D, which keeps the month one character wide.
    EXPECT_EQ(nome("748", QDate(2025, 10, 15)), QStringLiteral("12345O15.CRM"));
    EXPECT_EQ(nome("748", QDate(2025, 3, 5)), QStringLiteral("12345305.CRM"));
    EXPECT_EQ(nome("748", QDate(2025, 12, 1)), QStringLiteral("12345D01.CRM"));
}

TEST(RemessaTest, BankRulesAtTheirEdges)
{
    // Builds the fixture, lets the caller change it, writes it and gives the lines. Exceptions are
    // not caught, so the same lambda serves inside mensagem for the refusals.
    const auto linhas = [](const char *banco, int carteira, const std::function<void(TRemessa &)> &ajustar,
                           TTipoCobranca tipo = tcComRegistro400) {
        std::unique_ptr<TRemessa> r = remessaDe(banco, tipo, carteira);
        ajustar(*r);
        r->GerarRemessa();
        return r->Conteudo();
    };
    // Cuts a field by its first and last position, both included and counted from 1 as in the
    // tables: 64 to 80 is mid(63, 17).
    const auto campo = [](const QString &linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); };
    const auto nada = [](TRemessa &) {};

    // 001: the bank numbers portfolio 11; the variation 0 is 19.
    QStringList l = linhas("001", 11, nada);
    EXPECT_EQ(campo(l[1], 64, 80), QString(17, QLatin1Char('0')));
    // The variation is filled to three digits, so 27 reads 027.
    l = linhas("001", 17, [](TRemessa &r) { r.Beneficiario().VariacaoCarteira = 27; });
    EXPECT_EQ(campo(l[1], 92, 94), QStringLiteral("027"));
    EXPECT_EQ(mensagem([&] { linhas("001", 100, nada); }), QStringLiteral("Carteira 100 não suportada!"));
    // 033 keeps accents, 001 does not.
    EXPECT_EQ(campo(linhas("033", 1, nada)[1], 235, 238), QStringLiteral("José"));
    EXPECT_EQ(campo(linhas("001", 17, nada)[1], 235, 238), QStringLiteral("JOSE"));
    // 104: a short code and no protest.
    l = linhas("104", 2, [](TRemessa &r) {
        r.Beneficiario().Codigo = QStringLiteral("99999");
        r.Registros()[0]->DiasProtestar = 0;
    });
    // The five-digit code is first filled with zeros to six. In the seven positions of the header
    // the blank follows it, while in the title line it comes before.
    EXPECT_EQ(campo(l[0], 31, 37), QStringLiteral("099999 "));
    EXPECT_EQ(campo(l[0], 101, 103), QStringLiteral("   "));
    EXPECT_EQ(campo(l[1], 21, 27), QStringLiteral(" 099999"));
    EXPECT_EQ(campo(l[1], 157, 158), QStringLiteral("02"));
    EXPECT_EQ(campo(l[1], 392, 393), QStringLiteral("90"));
    EXPECT_EQ(mensagem([&] { linhas("104", 3, nada); }), QStringLiteral("Carteira 3 não suportada!"));
    // 237: without messages five lines; five messages are too many; the bank numbers its titles.
    EXPECT_EQ(linhas("237", 9, [](TRemessa &r) { r.Mensagens.clear(); }).size(), 4);
    EXPECT_EQ(
        mensagem([&] { linhas("237", 9, [](TRemessa &r) { r.Mensagens = QStringList(5, QStringLiteral("x")); }); }),
        QStringLiteral("Número de mensagens acima do permitido!"));
    // The fixture's messages are kept here, so each title is followed by a message line and the
    // second title is at index 3.
    l = linhas("237", 9, [](TRemessa &r) { r.Registros()[0]->ImprimirBoletoNoBanco = true; });
    EXPECT_EQ(campo(l[1], 71, 82), QString(12, QLatin1Char('0')));
    EXPECT_EQ(campo(l[1], 93, 93), QStringLiteral("1"));
    // The accent goes after the upper-casing, which leaves ã alone, hence the small a in the
    // result; bank 001 gives a capital E for é.
    EXPECT_EQ(campo(l[3], 235, 244), QStringLiteral("MARIA JOaO"));
    // 341: the bank numbers portfolio 112.
    EXPECT_EQ(campo(linhas("341", 112, nada)[1], 63, 70), QStringLiteral("00000000"));
    // 422: portfolio 2 without interest, with a fine.
    l = linhas("422", 2, [](TRemessa &r) { r.Registros()[0]->Titulo().TaxaJurosPorDiaAtraso = TCurrency(); });
    // No interest leaves the first pair at 00; 16 stands for the fine. The protest days of the
    // fixture do not appear in portfolio 2.
    EXPECT_EQ(campo(l[1], 157, 160), QStringLiteral("0016"));
    // The fine runs from the day after the due date: 10/04/25 gives 110425, followed by the rate
    // 2.00 as 0200.
    EXPECT_EQ(campo(l[1], 206, 215), QStringLiteral("1104250200"));
    // The second title has interest and no fine, so the pairs change places: 01 and then 00.
    EXPECT_EQ(campo(l[2], 157, 160), QStringLiteral("0100"));
    // 422: the instruction table, row by row (J interest, M fine, D protest days).
    struct Instrucao
    {
        int carteira;
        const char *juros, *multa;
        int dias;
        const char *esperado;
    };
    // Two pairs of digits have to hold up to three instructions: 01 interest, 16 fine, 10 protest.
    // With all three in portfolio 1 the interest gives way, 1610. Interest alone gives 0000 there,
    // though 0100 in portfolio 2. Portfolio 2 leaves protest out, and portfolio 3 writes none of
    // them.
    const Instrucao instrucoes[] = {
        {1, "0.0333", "2", 0, "0116"}, {1, "0.0333", "0", 5, "0110"}, {1, "0", "2", 5, "1610"},
        {1, "0.0333", "2", 5, "1610"}, {1, "0.0333", "0", 0, "0000"}, {2, "0.0333", "2", 0, "0116"},
        {2, "0", "0", 5, "0000"},      {3, "0.0333", "2", 5, "0000"},
    };
    for (const Instrucao &i : instrucoes) {
        l = linhas("422", i.carteira, [&](TRemessa &r) {
            // Both titles get the row's values, though the first title's line is the one compared.
            for (const auto &reg : r.Registros()) {
                reg->DiasProtestar = i.dias;
                reg->Titulo().TaxaJurosPorDiaAtraso = dinheiro(i.juros);
                reg->Titulo().TaxaMultaPorAtraso = dinheiro(i.multa);
            }
        });
        EXPECT_EQ(campo(l[1], 157, 160), QString::fromLatin1(i.esperado))
            << i.carteira << " " << i.juros << " " << i.multa << " " << i.dias;
    }
    // 748: two days of protest are no protest instruction; three are.
    l = linhas("748", 1, [](TRemessa &r) {
        r.Registros()[0]->DiasProtestar = 2;
        r.Registros()[1]->DiasProtestar = 3;
    });
    // Below three days the instruction is 00, yet the days are still written after it, here 02.
    EXPECT_EQ(campo(l[1], 157, 160), QStringLiteral("0002"));
    EXPECT_EQ(campo(l[2], 157, 160), QStringLiteral("0603"));
    // 756: the portfolio has three digits.
    EXPECT_EQ(mensagem([&] { linhas("756", 1, nada); }), QStringLiteral("A carteira deve ter 3 caracteres!"));
    // The second title alone loses its protest days, and line index 6 belongs to it: code 3
    // followed by the days as 00, where the first title keeps its five days.
    l = linhas(
        "756", 101, [](TRemessa &r) { r.Registros()[1]->DiasProtestar = 0; }, tcComRegistro240);
    EXPECT_EQ(campo(l[6], 221, 223), QStringLiteral("300"));
    // 133 cannot write a beneficiary of another inscription length.
    EXPECT_EQ(mensagem([&] {
                  linhas(
                      "133", 1, [](TRemessa &r) { r.Beneficiario().SetCNPJ(QStringLiteral("123")); }, tcComRegistro240);
              }),
              QStringLiteral("Tipo de documento inválido"));
}

TEST(RemessaTest, NossoNumeroOfBank756)
{
    std::unique_ptr<TRemessa> r = RemessaFactory().ObterRemessa(QStringLiteral("756"), tcComRegistro240);
    // Agency, code, number and portfolio are all that these routines read here; no line is
    // written.
    r->Beneficiario().Agencia = 3069;
    r->Beneficiario().Codigo = QStringLiteral("123456");
    TRegistroRemessa &reg = r->AdicionarRegistro();
    reg.Titulo().SetNumero(QStringLiteral("42"));
    reg.Titulo().Carteira = 101;
    // 306900001234560000042 x 319731973197319731973:
    // 9+0+54+63 + 0+0+0+0 + 3+2+27+28 + 15+6+0+0 + 0+0+0+28 + 6 = 241; 241 mod 11 = 10; 11 - 10 = 1.
    EXPECT_EQ(TBanco756Utils::NossoNumeroComDV(*r, reg), QStringLiteral("421"));
    // The three digits of the portfolio are split: 101 is portfolio 1 with modality 01.
    EXPECT_EQ(TBanco756Utils::Carteira(reg), QStringLiteral("1"));
    EXPECT_EQ(TBanco756Utils::Modalidade(reg), QStringLiteral("01"));
    // The number has seven places in the sum, after four for the agency and ten for the code.
    // Eight digits do not fit and are refused, not cut.
    reg.Titulo().SetNumero(QStringLiteral("12345678"));
    EXPECT_THROW(TBanco756Utils::NossoNumeroComDV(*r, reg), EConvertError);
}

TEST(RemessaTest, FileIsWrittenWholeOrNotAtAll)
{
    // The directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("20250324.REM"));
    GravarArquivoCNAB(nome, {QStringLiteral("ção"), QStringLiteral("x")});
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One byte for each accented letter, as in Latin-1, and CR LF after the last line as well.
    EXPECT_EQ(f.readAll(), QByteArray("\xE7\xE3o\r\nx\r\n"));
    // A missing directory is not created; the error is thrown to the caller.
    EXPECT_THROW(GravarArquivoCNAB(dir.filePath(QStringLiteral("nao-existe/x.REM")), {QStringLiteral("x")}),
                 EErroAbrirArquivo);
}
