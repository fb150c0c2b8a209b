// The finance entry's rules on the client: the value arithmetic both ways in exact money, the
// checks before post in their order with each message, the rights of insert against edit in
// the finance module and outside it, the 30-day and zero predicates, the resend-to-bank
// predicate, and the cost-centre shares (percentage, duplicates, total, mandatory centre).

#include "FinanceiroFixture.h"

#include "financeiro/FinanceiroData.h"

#include "base/DateTime.h"

#include <QDate>

namespace {

// Parses the decimal text straight into TCurrency, so an expected amount such as "100.0001" is
// compared to its fourth decimal without a double in between.
TCurrency finD(const char *t)
{
    return TCurrency::parse(QString::fromLatin1(t));
}

// Gives the date fields a fixed calendar day, for the cases whose day counts must not depend on
// when the suite runs.
TDateTime finDia(int y, int m, int d)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

} // namespace

// The cases reach the entry in one of two ways: guardar writes a row by SQL and abrir loads it,
// which makes a later Post an edit, while novo appends a row on the client, which makes it an
// insert. Several rules differ between the two, so the helper chosen is part of the case.
class FinanceiroRegrasTest : public FinanceiroFixture
{
protected:
    // A stored payable of 100 issued on 2 March and due on the 10th.
    void guardar(const char *codigo, const QString &extras = {}, const QVariantList &valores = {})
    {
        // These four values fill the first four placeholders in order: CODIGO, EMISSAO,
        // VENCIMENTO, EMPRESA. The extra ones are appended after them because their placeholders
        // stand at the end of the VALUES list.
        QVariantList v{QString::fromLatin1(codigo), QDateTime(QDate(2026, 3, 2), QTime()),
                       QDateTime(QDate(2026, 3, 10), QTime()), servidor->Empresa};
        v << valores;
        // The extra columns and placeholders must agree in number: "LIQUIDADO, CONTA" with two
        // values turns %1 into ", LIQUIDADO, CONTA" and %2 into ", ?, ?". With no extras both
        // become empty and the statement keeps its twelve columns.
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO%1)"
                           " VALUES (?, ?, ?, ?, 100, 100, 100, 0, 0, 'D', 'Energia', '0'%2)")
                .arg(extras.isEmpty() ? QString() : QStringLiteral(", ") + extras,
                     QString(QStringLiteral(", ?")).repeated(int(valores.size()))),
            v);
    }
    // Must stay a void function, since ASSERT_EQ leaves it with a plain return. A failed assertion
    // ends this helper and not the test that called it.
    void abrir(TDmFinanceiro &dm, const char *codigo)
    {
        dm.cdsLanc->AddCondition(f(*dm.cdsLanc, "CODIGO"), qcEqual, TVariant(QString::fromLatin1(codigo)));
        dm.cdsLanc->Open();
        ASSERT_EQ(dm.cdsLanc->RecordCount(), 1);
    }
    // A new entry that passes every check.
    void novo(TDmFinanceiro &dm)
    {
        // A module may be used for several entries in a row, so the dataset is opened empty for
        // the first one and merely appended to afterwards.
        if (!dm.cdsLanc->Active())
            dm.cdsLanc->OpenEmpty();
        dm.cdsLanc->Append();
        f(*dm.cdsLanc, "DESCRICAO").SetAsString(QStringLiteral("Aluguel"));
        f(*dm.cdsLanc, "MOVIMENTO").SetAsString(QStringLiteral("D"));
        // The due date is counted from today because a new entry is issued today; a fixed date
        // would fall before the issue date sooner or later and be refused. VALOR and CONTA are
        // left alone, so the entry is worth 0 and has no account until a case sets them.
        f(*dm.cdsLanc, "VENCIMENTO").SetAsDateTime(TDateTime::today().addDays(5));
        f(*dm.cdsLanc, "CATEGORIA").SetAsString(QStringLiteral("{CAT}"));
        f(*dm.cdsLanc, "TIPO").SetAsString(QStringLiteral("{TIPO}"));
    }
};

TEST_F(FinanceiroRegrasTest, ValueDiscountAndAdditionMakeTheFinalValueAndTheFinalValueWorksBack)
{
    TDmFinanceiro dm;
    novo(dm);
    TDataSet &l = *dm.cdsLanc;
    // novo does not set these three fields: the company, the cleared deleted flag and today's
    // issue date come from appending the record.
    EXPECT_EQ(f(l, "EMPRESA").AsString(), servidor->Empresa);
    EXPECT_EQ(f(l, "EXCLUIDO").AsString(), QStringLiteral("0"));
    EXPECT_EQ(f(l, "EMISSAO").AsDateTime(), TDateTime::today());
    f(l, "VALOR").SetAsCurrency(finD("100.0001"));
    EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), finD("100.0001"));
    // 100.0001 - 0.0002 + 3.3333 = 103.3332. The final value is read while the record is still
    // being inserted, so it has to follow the field changes and not wait for Post.
    f(l, "DESCONTO").SetAsCurrency(finD("0.0002"));
    f(l, "ACRESCIMO").SetAsCurrency(finD("3.3333"));
    EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), finD("103.3332")) << "exact to the fourth decimal";

    // VALOR stays at 100.0001 while the final value is typed. 120 lies 19.9999 above it, which
    // becomes the addition; 80.5 lies 19.5001 below it, which becomes the discount. The rows run
    // on the same record, so their order counts: the third types the value itself and expects the
    // second row's discount still there.
    struct Caso
    {
        const char *final;
        const char *desconto;
        const char *acrescimo;
    } casos[] = {{"120", "0", "19.9999"}, {"80.5", "19.5001", "0"}, {"100.0001", "19.5001", "0"}};
    for (const Caso &c : casos) {
        f(l, "VALORFINAL").SetAsCurrency(finD(c.final));
        EXPECT_EQ(f(l, "DESCONTO").AsCurrency(), finD(c.desconto)) << c.final;
        EXPECT_EQ(f(l, "ACRESCIMO").AsCurrency(), finD(c.acrescimo)) << c.final;
        EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), finD(c.final)) << "the typed value stays";
    }
    // An entry without contract bills its whole value; a contract's keeps its gross value.
    l.Post();
    EXPECT_EQ(f(l, "VALORBRUTO").AsCurrency(), finD("100.0001"));
}

// Each case breaks one check and every later one; the message is the first check's.
TEST_F(FinanceiroRegrasTest, TheChecksBeforePostRunInTheirOrderWithTheirMessages)
{
    // `montar` spoils a valid entry just before Post. An empty `mensagem` means that Post must
    // succeed, because finMensagem returns an empty string when nothing is thrown.
    struct Caso
    {
        const char *nome;
        std::function<void(TDataSet &)> montar;
        const char *mensagem;
    };
    // The last row is the boundary of the date check: an entry due on its issue day is accepted,
    // one due a day earlier is not.
    const Caso casos[] = {
        {"sem direito 16",
         [this](TDataSet &l) {
             // The rights are taken away inside `montar`, after the entry has been filled in, so
             // what meets the missing right 16 is the Post. The cleared description would fail the
             // next check, which shows that the right is looked at first.
             todos = false;
             direitos = {};
             f(l, "DESCRICAO").Clear();
         },
         "Você não tem permissão para executar esta tarefa."},
        {"sem pessoa nem descrição",
         [](TDataSet &l) {
             // novo chooses no person, so clearing the description leaves the entry with neither.
             // The due date before the issue date belongs to the following check and must not be
             // the one reported.
             f(l, "DESCRICAO").Clear();
             f(l, "VENCIMENTO").SetAsDateTime(f(l, "EMISSAO").AsDateTime().addDays(-1));
         },
         "Selecione o cliente/fornecedor ou informe uma descrição!"},
        {"vencimento antes da emissão",
         [](TDataSet &l) {
             f(l, "VENCIMENTO").SetAsDateTime(f(l, "EMISSAO").AsDateTime().addDays(-1));
             // Settled with no account, which is the next check's failure; the date message has to
             // win.
             f(l, "LIQUIDADO").SetAsDateTime(TDateTime::today());
         },
         "Data de emissão maior que o vencimento!"},
        {"liquidado sem conta", [](TDataSet &l) { f(l, "LIQUIDADO").SetAsDateTime(TDateTime::today()); },
         "Para liquidar o lançamento é necessario selecionar uma conta."},
        {"vencimento na emissão", [](TDataSet &l) { f(l, "VENCIMENTO").SetAsDateTime(f(l, "EMISSAO").AsDateTime()); },
         ""},
    };
    for (const Caso &c : casos) {
        todos = true;
        TDmFinanceiro dm;
        novo(dm);
        c.montar(*dm.cdsLanc);
        EXPECT_EQ(finMensagem([&] { dm.cdsLanc->Post(); }), QString::fromUtf8(c.mensagem)) << c.nome;
        // An accepted Post ends in browse state. A refused one has to leave the new record in
        // insert state, with its typed values, instead of dropping it.
        if (dm.cdsLanc->State() != TDataSetState::dsBrowse) {
            EXPECT_EQ(dm.cdsLanc->State(), TDataSetState::dsInsert) << "the record stays for the user to correct";
        }
    }
}

TEST_F(FinanceiroRegrasTest, AnIssuedCheckLocksOnlyTheAccountAndTheValues)
{
    // The stored CHEQUE_ID is what marks the check as issued, and the stored account {C1} gives
    // the CONTA row something to differ from.
    guardar("{L1}", QStringLiteral("CHEQUE_ID, CONTA"), {QStringLiteral("{CH}"), QStringLiteral("{C1}")});
    struct Caso
    {
        const char *campo;
        std::function<void(TField &)> mudar;
        const char *mensagem;
    };
    // The three amounts share one message and the account has its own. The last three rows change
    // other fields of the same entry and must post.
    const Caso casos[] = {
        {"CONTA", [](TField &c) { c.SetAsString(QStringLiteral("{C2}")); },
         "Não é permitido alterar a conta de lançamento com cheque emitido!"},
        {"VALOR", [](TField &c) { c.SetAsCurrency(finD("90")); },
         "Não é permitido alterar o valor de lançamento com cheque emitido!"},
        {"DESCONTO", [](TField &c) { c.SetAsCurrency(finD("1")); },
         "Não é permitido alterar o valor de lançamento com cheque emitido!"},
        {"ACRESCIMO", [](TField &c) { c.SetAsCurrency(finD("1")); },
         "Não é permitido alterar o valor de lançamento com cheque emitido!"},
        {"DESCRICAO", [](TField &c) { c.SetAsString(QStringLiteral("Luz")); }, ""},
        {"VENCIMENTO", [](TField &c) { c.SetAsDateTime(finDia(2026, 4, 1)); }, ""},
        {"OBSERVACOES", [](TField &c) { c.SetAsString(QStringLiteral("nota")); }, ""},
    };
    for (const Caso &c : casos) {
        // A new module reads the row anew for each case, and no case calls ApplyUpdates, so one
        // case's change is not seen by the next.
        TDmFinanceiro dm;
        abrir(dm, "{L1}");
        dm.cdsLanc->Edit();
        c.mudar(f(*dm.cdsLanc, c.campo));
        EXPECT_EQ(finMensagem([&] { dm.cdsLanc->Post(); }), QString::fromUtf8(c.mensagem)) << c.campo;
    }
}

// Insert against edit, in the finance module and outside it.
TEST_F(FinanceiroRegrasTest, TheRightsOfAnEntryFollowTheChangeAndTheModule)
{
    guardar("{L1}");
    struct Caso
    {
        const char *nome;
        const char *modulo;
        // The rights held when the entry is posted; while the entry is being prepared the user has
        // them all.
        QSet<int> direitos;
        std::function<void(TDataSet &)> mudar; // null: a new entry settled at once
        bool aceito;
    };
    // The account is set along with the date because settling without one is refused by a check of
    // its own, whose message would hide the answer about the right.
    const auto liquidar = [](TDataSet &l) {
        f(l, "LIQUIDADO").SetAsDateTime(finDia(2026, 3, 10));
        f(l, "CONTA").SetAsString(QStringLiteral("{C1}"));
    };
    const auto vencimento = [](TDataSet &l) { f(l, "VENCIMENTO").SetAsDateTime(finDia(2026, 3, 20)); };
    const auto valorFinal = [](TDataSet &l) { f(l, "VALORFINAL").SetAsCurrency(finD("90")); };
    // Deleting an entry is an edit of its flag, not the removal of the row, so it passes through
    // the same Post and rights check.
    const auto excluir = [](TDataSet &l) { f(l, "EXCLUIDO").SetAsString(QStringLiteral("1")); };
    // Right 16 is held in all rows, so the outcome turns on the others: 11 for a new entry outside
    // the finance module, 83 for settling a stored one, 84 for its due date or final value, 18 for
    // deleting it. A new entry settled at once needs no 83, and outside the module the due date
    // changes with 16 and 11, without 84.
    const Caso casos[] = {
        {"novo liquidado, só 16", "financeiro", {16}, nullptr, true},
        {"novo fora do módulo, sem 11", "comercial", {16}, nullptr, false},
        {"novo fora do módulo, com 11", "comercial", {16, 11}, nullptr, true},
        {"liquidar sem 83", "financeiro", {16, 84}, liquidar, false},
        {"liquidar com 83", "financeiro", {16, 83}, liquidar, true},
        {"vencimento sem 84", "financeiro", {16}, vencimento, false},
        {"vencimento com 84", "financeiro", {16, 84}, vencimento, true},
        {"vencimento fora do módulo", "comercial", {16, 11}, vencimento, true},
        {"valor final sem 84", "financeiro", {16}, valorFinal, false},
        {"excluir sem 18", "financeiro", {16}, excluir, false},
        {"excluir com 18", "financeiro", {16, 18}, excluir, true},
    };
    for (const Caso &c : casos) {
        finDefinirModulo(c.modulo);
        // Full rights while the record is loaded and changed; the case's own rights take over
        // right before Post, so that the refusal can come from there alone.
        todos = true;
        TDmFinanceiro dm;
        // An empty std::function is false, which sends the rows with nullptr to the branch for new
        // entries.
        if (c.mudar) {
            abrir(dm, "{L1}");
            dm.cdsLanc->Edit();
            c.mudar(*dm.cdsLanc);
        } else {
            novo(dm);
            liquidar(*dm.cdsLanc);
            // A new row whose deleted flag is first filled needs no right 18.
            f(*dm.cdsLanc, "EXCLUIDO").SetAsString(QStringLiteral("0"));
        }
        todos = false;
        direitos = c.direitos;
        EXPECT_EQ(finMensagem([&] { dm.cdsLanc->Post(); }),
                  c.aceito ? QString() : QStringLiteral("Você não tem permissão para executar esta tarefa."))
            << c.nome;
    }
    // The current module outlives the test and TearDown does not reset it, so it is put back here
    // whatever row the table ends with.
    finDefinirModulo("financeiro");
}

TEST_F(FinanceiroRegrasTest, TheThirtyDayZeroAndResendPredicates)
{
    TDmFinanceiro dm;
    novo(dm);
    TDataSet &l = *dm.cdsLanc;
    EXPECT_TRUE(dm.CriandoOuAlterandoValorParaZero(f(l, "VALOR"))) << "a new entry at 0";
    // The smallest step of the money type already counts as a value other than zero.
    f(l, "VALOR").SetAsCurrency(finD("0.0001"));
    EXPECT_FALSE(dm.CriandoOuAlterandoValorParaZero(f(l, "VALOR")));
    f(l, "VENCIMENTO").SetAsDateTime(finDia(2026, 3, 1));
    EXPECT_FALSE(dm.AlertarSobreDistanciaEntreVencimentoELiquidacao()) << "not settled";
    // More than 30 days apart in either direction raises the alert. From 1 March, day 30 is 31
    // March and passes, day 31 is 1 April and alerts; the negative rows do the same for an early
    // settlement.
    struct Dias
    {
        int dias;
        bool alerta;
    } dias[] = {{30, false}, {31, true}, {-30, false}, {-31, true}};
    for (const Dias &d : dias) {
        f(l, "LIQUIDADO").SetAsDateTime(finDia(2026, 3, 1).addDays(d.dias));
        EXPECT_EQ(dm.AlertarSobreDistanciaEntreVencimentoELiquidacao(), d.alerta) << d.dias;
    }
    // Drops the unposted entry, so that novo can append to the same module again further down.
    l.Cancel();

    // A stored entry far from its settlement alerts only when one of the dates changes.
    guardar("{L1}", QStringLiteral("LIQUIDADO, CONTA"),
            {QDateTime(QDate(2026, 5, 1), QTime()), QStringLiteral("{C1}")});
    // The stored entry is due on 10 March and settled on 1 May, 52 days apart. Editing the
    // description raises no alert; moving the settlement to 2 May does.
    TDmFinanceiro guardado;
    abrir(guardado, "{L1}");
    guardado.cdsLanc->Edit();
    f(*guardado.cdsLanc, "DESCRICAO").SetAsString(QStringLiteral("Luz"));
    EXPECT_FALSE(guardado.AlertarSobreDistanciaEntreVencimentoELiquidacao());
    EXPECT_FALSE(guardado.CriandoOuAlterandoValorParaZero(f(*guardado.cdsLanc, "VALOR")));
    f(*guardado.cdsLanc, "LIQUIDADO").SetAsDateTime(finDia(2026, 5, 2));
    EXPECT_TRUE(guardado.AlertarSobreDistanciaEntreVencimentoELiquidacao());
    f(*guardado.cdsLanc, "VALOR").SetAsCurrency(TCurrency());
    EXPECT_TRUE(guardado.CriandoOuAlterandoValorParaZero(f(*guardado.cdsLanc, "VALOR")));
    guardado.cdsLanc->Cancel();

    // Resend to the bank: rejected, or sent and neither registered nor settled.
    struct Reenvio
    {
        // Read as: rejected, or sent with no bank number and no settlement. The second row is
        // allowed by the rejection although it is registered and settled; the fourth is stopped by
        // the bank number, the fifth by the settlement, and the last was not sent.
        bool rejeitado, enviado, numeroBanco, liquidado, permitido;
    } reenvios[] = {
        {true, false, false, false, true}, {true, true, true, true, true},    {false, true, false, false, true},
        {false, true, true, false, false}, {false, true, false, true, false}, {false, false, false, false, false},
    };
    for (const Reenvio &r : reenvios) {
        novo(dm);
        if (r.rejeitado)
            f(l, "REJEITADO_BANCO").SetAsDateTime(TDateTime::now());
        if (r.enviado)
            f(l, "ENVIADO_BANCO").SetAsDateTime(TDateTime::now());
        if (r.numeroBanco)
            f(l, "NUMERO_BANCO").SetAsString(QStringLiteral("123"));
        if (r.liquidado)
            f(l, "LIQUIDADO").SetAsDateTime(TDateTime::today());
        EXPECT_EQ(dm.PermitirReenvioAoBanco(), r.permitido) << r.rejeitado << r.enviado << r.numeroBanco << r.liquidado;
        l.Cancel();
    }
}

TEST_F(FinanceiroRegrasTest, SharesOfCostCentres)
{
    // The centres have to exist on the server, because choosing {J} below is expected to bring in
    // its description.
    servidor->Executar(QStringLiteral(
        "INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES ('{J}', 'Jornalismo'), ('{E}', 'Esportes')"));
    TDmFinanceiro dm;
    novo(dm);
    f(*dm.cdsLanc, "VALOR").SetAsCurrency(finD("300"));
    dm.cdsLanc->Post();
    // The shares are loaded for the posted entry, whose value of 300 is the base for both the
    // percentages and the total.
    dm.CarregarCentrosDeCusto();
    TQueryDataSet &cc = *dm.cdsCentroCusto;
    EXPECT_EQ(finMensagem([&] { dm.ValidarTotalCentrosCustoComValorDoLancamento(); }), QString()) << "no share passes";

    cc.Append();
    EXPECT_EQ(f(cc, "VALOR").AsCurrency(), TCurrency());
    f(cc, "CENTRO_CUSTO_ID").SetAsString(QStringLiteral("{J}"));
    EXPECT_EQ(f(cc, "DESCRICAO").AsString(), QStringLiteral("Jornalismo"));
    // A third of 300 as a double need not be exactly 100, so the amount has to be rounded. The
    // other way round, typing 75 gives 75 / 300 = 25 percent.
    dm.DefinirPercentualCentroCusto(100.0 / 3.0);
    EXPECT_EQ(f(cc, "VALOR").AsCurrency(), finD("100")) << "rounded to the money type";
    f(cc, "VALOR").SetAsCurrency(finD("75"));
    EXPECT_DOUBLE_EQ(f(cc, "PERCENTUAL").AsFloat(), 25.0);
    cc.Post();
    EXPECT_EQ(finMensagem([&] { dm.ValidarTotalCentrosCustoComValorDoLancamento(); }),
              QStringLiteral(
                  "O valor total do centro de custo R$\u00a075,00 é diferente do valor do lançamento R$\u00a0300,00."));

    cc.Append();
    f(cc, "CENTRO_CUSTO_ID").SetAsString(QStringLiteral("{J}"));
    f(cc, "VALOR").SetAsCurrency(finD("225"));
    // The refused Post leaves the share open, so it is enough to change its centre to {E} and post
    // again. The total is then 75 + 225 = 300, which passes.
    EXPECT_EQ(finMensagem([&] { cc.Post(); }), QStringLiteral("Centro de Custo já adicionado."));
    f(cc, "CENTRO_CUSTO_ID").SetAsString(QStringLiteral("{E}"));
    cc.Post();
    EXPECT_EQ(finMensagem([&] { dm.ValidarTotalCentrosCustoComValorDoLancamento(); }), QString());

    // The entry and its shares in one call.
    const int antes = servidor->ChamadasApply();
    ASSERT_EQ(finMensagem([&] { dm.ApplyUpdates(0); }), QString());
    // Two tables are written, but the call counter may rise by just one: the entry and its shares
    // travel together.
    EXPECT_EQ(servidor->ChamadasApply(), antes + 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO_CENTRO_CUSTO")).toInt(), 2);
    EXPECT_GT(servidor->Escalar(QStringLiteral("SELECT NUMERO FROM FINANCEIRO WHERE DESCRICAO = 'Aluguel'")).toInt(), 0)
        << "the server numbers the entry";
}

TEST_F(FinanceiroRegrasTest, AShareOfAnEntryOfValueZeroShowsNoPercentageAndTheSettingsAskForACentre)
{
    TDmFinanceiro dm;
    novo(dm);
    dm.cdsLanc->Post();
    dm.CarregarCentrosDeCusto();
    dm.cdsCentroCusto->Append();
    // The entry is worth 0, so a percentage would mean dividing by zero; the field is left null
    // instead of showing 0.
    EXPECT_TRUE(f(*dm.cdsCentroCusto, "PERCENTUAL").IsNull());
    dm.cdsCentroCusto->Cancel();

    EXPECT_EQ(finMensagem([&] { dm.ValidarCentroCustoObrigatorio(); }), QString()) << "off by default";
    GetParamManager().SetParamValue(QStringLiteral("C.CustoObrigatorioPagamento"), true);
    // The share appended above was cancelled, so the entry has no centre. novo makes a payable,
    // the movement this setting governs.
    EXPECT_EQ(finMensagem([&] { dm.ValidarCentroCustoObrigatorio(); }),
              QStringLiteral("Centro de Custo é obrigatório."));
    dm.cdsLanc->Edit();
    f(*dm.cdsLanc, "MOVIMENTO").SetAsString(QStringLiteral("C"));
    dm.cdsLanc->Post();
    EXPECT_EQ(finMensagem([&] { dm.ValidarCentroCustoObrigatorio(); }), QString())
        << "receivables have their own setting";
    // The parameter manager is shared by the tests of the process, so the setting is put back to
    // its default.
    GetParamManager().SetParamValue(QStringLiteral("C.CustoObrigatorioPagamento"), false);
}

TEST_F(FinanceiroRegrasTest, AFreshCompanyReadsTheFinanceDefaults)
{
    // Nothing is written beforehand: the values come from the defaults that SetUp registers, read
    // against a new server.
    TParamManager &p = GetParamManager();
    EXPECT_EQ(p.GetParamValue(QStringLiteral("CobrancaMulta")).toDouble(), 0.0);
    EXPECT_EQ(p.GetParamValue(QStringLiteral("CobrancaJurosAoMes")).toDouble(), 0.0);
    EXPECT_EQ(p.GetParamValue(QStringLiteral("NFSerie")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(p.GetParamValue(QStringLiteral("BaixarLancamentoLiquidado")).toBool());
    EXPECT_EQ(p.GetParamValue(QStringLiteral("DiasNotificarClienteEmAtraso")).toInt(), 7);
    EXPECT_EQ(p.GetParamValue(QStringLiteral("CartaCobrancaTitulo")).toString(),
              QStringLiteral("Comunicado de Débito"));
    // Three blank-line breaks, each written as two CR LF pairs, separate the paragraphs of the
    // letter.
    EXPECT_EQ(p.GetParamValue(QStringLiteral("CartaCobrancaTexto")).toString().count(QStringLiteral("\r\n\r\n")), 3);
}

// The months of the dashboard: result is income less expenses, margin the result's share of the
// income (0 without income), the month labels sort by year.
TEST_F(FinanceiroRegrasTest, TheMonthsResultAndMargin)
{
    guardar("{D1}", QStringLiteral("LIQUIDADO, CONTA"),
            {QDateTime(QDate(2026, 3, 10), QTime()), QStringLiteral("{C}")});
    guardar("{R1}", QStringLiteral("LIQUIDADO, CONTA"),
            {QDateTime(QDate(2026, 3, 12), QTime()), QStringLiteral("{C}")});
    // guardar writes a payable of 100, so the income row is made by an update. VALOR stays at 100
    // here, so the month's result of 300 below can come only from VALORFINAL.
    servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET MOVIMENTO = 'C', VALORFINAL = 400 WHERE CODIGO = '{R1}'"));
    guardar("{D2}", QStringLiteral("LIQUIDADO, CONTA"), {QDateTime(QDate(2026, 4, 1), QTime()), QStringLiteral("{C}")});
    TDmFinanceiro dm;
    // The month is that of the settlement: {D2} was due on 10 March but settled on 1 April, and it
    // makes up the second record.
    dm.AbrirDespesasReceitasPorMes({servidor->Empresa}, QDate(2026, 3, 1), QDate(2026, 4, 30));
    TQueryDataSet &m = *dm.cdsDespesasReceitasPorMes;
    ASSERT_EQ(m.RecordCount(), 2);
    m.First();
    EXPECT_EQ(f(m, "MES_ANO").AsString(), QStringLiteral("03/2026"));
    EXPECT_EQ(f(m, "ANO_MES").AsString(), QStringLiteral("2026/03"));
    // March has 400 of income and 100 of expenses: the result is 300 and the margin 300 / 400 = 75
    // percent. April has just the expense of 100, so its result is -100 and its margin 0, with no
    // income to divide by.
    EXPECT_EQ(f(m, "RESULTADO").AsCurrency(), TCurrency::parse(QStringLiteral("300")));
    EXPECT_DOUBLE_EQ(f(m, "MARGEM").AsFloat(), 75.0);
    m.Next();
    EXPECT_EQ(f(m, "RESULTADO").AsCurrency(), TCurrency::parse(QStringLiteral("-100")));
    EXPECT_DOUBLE_EQ(f(m, "MARGEM").AsFloat(), 0.0);
}
