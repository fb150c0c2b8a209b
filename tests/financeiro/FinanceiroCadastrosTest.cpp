// The finance registers on the client against the in-process server: the account's defaults,
// rights and tax id, the accounts a user without right 59 loads, the automatic-protest question;
// the category number, a new sub-group's group, and a group deleted with its sub-groups in one
// call or not at all.

#include "FinanceiroFixture.h"

#include "financeiro/CategContaData.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroCadastrosForms.h"

#include "core/DataSetHelpers.h"

class FinanceiroCadastrosTest : public FinanceiroFixture
{
protected:
    // Leaves a new account filled in but not posted, so the test decides when the checks of Post
    // run and under which rights. The dataset is opened on first use.
    void conta(TDmConta &dm, const char *descricao, const char *cnpj = "")
    {
        if (!dm.cdsContas->Active())
            dm.cdsContas->Open();
        dm.cdsContas->Append();
        f(*dm.cdsContas, "DESCRICAO").SetAsString(QString::fromUtf8(descricao));
        f(*dm.cdsContas, "CEDENTE_CNPJ").SetAsString(QString::fromLatin1(cnpj));
    }
};

TEST_F(FinanceiroCadastrosTest, ANewAccountNeedsRight58AndAValidTaxId)
{
    TDmConta dm;
    conta(dm, "Banco Um");
    // These values are there right after Append, before any Post.
    EXPECT_EQ(f(*dm.cdsContas, "ULTIMONUMEROREMESSA").AsInteger(), 0);
    EXPECT_EQ(f(*dm.cdsContas, "PERMUTA").AsString(), QStringLiteral("0"));
    EXPECT_EQ(f(*dm.cdsContas, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO").AsString(), QStringLiteral("0"));
    todos = false;
    direitos = {16};
    // A refused Post leaves the row in insertion, so the same account is tried again below with
    // other rights and tax ids.
    EXPECT_EQ(finMensagem([&] { dm.cdsContas->Post(); }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    direitos = {58};
    struct Caso
    {
        // The first number differs from the last, accepted one in its final check digit, 82
        // against 81. A CPF passes as well as a CNPJ, punctuation is optional, and an empty tax id
        // is allowed.
        const char *cnpj;
        bool aceito;
    } casos[] = {{"11.222.333/0001-82", false}, {"111.444.777-35", true}, {"", true}, {"11222333000181", true}};
    for (const Caso &c : casos) {
        f(*dm.cdsContas, "CEDENTE_CNPJ").SetAsString(QString::fromLatin1(c.cnpj));
        EXPECT_EQ(finMensagem([&] { dm.cdsContas->Post(); }),
                  c.aceito ? QString() : QStringLiteral("CNPJ ou CPF inválido."))
            << c.cnpj;
        // An accepted Post returns to browsing, so the row must be put back into edit before the
        // next case can set the field. After a refusal it is still being edited.
        if (dm.cdsContas->State() == TDataSetState::dsBrowse)
            dm.cdsContas->Edit();
    }
    // The last case was accepted and the loop opened the row once more; this Post closes it before
    // the updates are sent.
    dm.cdsContas->Post();
    ASSERT_EQ(finMensagem([&] { dm.ApplyUpdates(0); }), QString());
    // A stored account is edited without right 58.
    direitos = {16};
    // The row has been applied to the server by now, so the change counts as an edit and not as a
    // new account.
    dm.cdsContas->Edit();
    f(*dm.cdsContas, "DIAS_PROTESTO").SetAsInteger(5);
    EXPECT_EQ(finMensagem([&] { dm.cdsContas->Post(); }), QString());
}

TEST_F(FinanceiroCadastrosTest, WithoutRight59OnlyTheCompanysAccountsAreLoaded)
{
    servidor->Executar(
        QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa'), ('{B}', 'Outra')"));
    servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?)"),
                       {servidor->Empresa});
    // Each call builds a new data module, so the accounts are loaded again under the rights in
    // force at that moment.
    const auto carregadas = [this] {
        TDmConta dm;
        dm.OpenLookups();
        QStringList l;
        TDataSetHelper::ForEach(*dm.cdsContas, [&] { l << f(*dm.cdsContas, "DESCRICAO").AsString(); });
        return l;
    };
    EXPECT_EQ(carregadas(), (QStringList{QStringLiteral("Caixa"), QStringLiteral("Outra")}))
        << "the administrator sees all";
    todos = false;
    direitos = {16};
    // {B} has no row in CONTA_POR_EMPRESA, so it drops out.
    EXPECT_EQ(carregadas(), QStringList{QStringLiteral("Caixa")}) << "the client asks only the company's";
    TDmContaEmpresaLookup lookup;
    lookup.OpenLookups();
    // The lookup keeps to the company's accounts as well.
    EXPECT_EQ(lookup.cdsContaLookup->RecordCount(), 1);
}

TEST_F(FinanceiroCadastrosTest, AutomaticProtestOnRegisteredBillingAsksWithTheDaysAndTheFieldsLabel)
{
    // The text is built without a form. The days go into the sentence about overdue bills, and the
    // field's label is quoted in the last one, so both must follow the arguments.
    const QString texto = TFormContaMan::TextoConfirmacaoProtesto(5, QStringLiteral("Protesto Automático em (dias)"));
    EXPECT_EQ(texto, QStringLiteral(
                         "Confirmar protesto automático na cobrança registrada?\r\n\r\n\r\n\r\nImportante:\r\n\r\n"
                         " - Títulos atrasados a mais de 5 dias em relação ao vencimento serão protestados de forma "
                         "automática pelo banco.\r\n"
                         " - Haverá cobrança adicional para cada título protestado em cartório, consulte seu gerente "
                         "para mais informações.\r\n\r\n"
                         "Para desativar o protesto automático, mantenha o campo \"Protesto Automático em (dias)\" com "
                         "o valor Zero."));
}

TEST_F(FinanceiroCadastrosTest, CategoriesNumberTheirRowsAndAGroupGoesWithItsSubGroupsInOneCall)
{
    TCategContaDM dm;
    dm.OpenLookups();
    TQueryDataSet &c = *dm.cdsCategorias;
    // Appends and posts a category of type "D", whatever its description says; the filter counts
    // at the end depend on this.
    const auto linha = [&](int grupo, int sub, const char *descricao) {
        c.Append();
        f(c, "GRUPO").SetAsInteger(grupo);
        f(c, "SUBGRUPO").SetAsInteger(sub);
        f(c, "DESCRICAO").SetAsString(QString::fromUtf8(descricao));
        f(c, "TIPO").SetAsString(QStringLiteral("D"));
        c.Post();
    };
    linha(3, 0, "Despesas Fixas");
    // Sub-group 0 stands for the group itself and shows the group's number alone; sub-group 12 of
    // group 3 shows "3.12" below.
    EXPECT_EQ(f(c, "DESC_GRUPO").AsString(), QStringLiteral("3"));
    // Takes the group from the current row, so it has to be called while the cursor is on group 3.
    dm.NovoSubGrupo();
    EXPECT_EQ(f(c, "GRUPO").AsInteger(), 3) << "the group of the row that was current";
    EXPECT_EQ(f(c, "SUBGRUPO").AsInteger(), 0);
    f(c, "SUBGRUPO").SetAsInteger(12);
    f(c, "DESCRICAO").SetAsString(QStringLiteral("Água"));
    f(c, "TIPO").SetAsString(QStringLiteral("D"));
    c.Post();
    EXPECT_EQ(f(c, "DESC_GRUPO").AsString(), QStringLiteral("3.12"));
    linha(4, 0, "Receitas");
    todos = false;
    direitos = {16};
    EXPECT_EQ(finMensagem([&] { linha(5, 0, "Sem direito"); }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // The refused row is still being inserted; without Cancel it would get in the way of the steps
    // that follow.
    c.Cancel();
    todos = true;
    // Sends the three rows, 3, 3.12 and 4, so the deletions below concern rows stored on the
    // server.
    ASSERT_EQ(finMensagem([&] { dm.ApplyUpdates(0); }), QString());

    // An entry uses the sub-group: the server refuses the whole deletion.
    servidor->Executar(
        QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, EMPRESA, MOVIMENTO, DESCRICAO, CATEGORIA)"
                       " SELECT '{L}', ?, ?, ?, 'D', 'Conta', CODIGO FROM CONTAS_CATEG WHERE SUBGRUPO = 12"),
        {QDateTime::currentDateTime(), QDateTime::currentDateTime(), servidor->Empresa});
    ASSERT_TRUE(c.Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Despesas Fixas"))));
    // Counted before the deletion, so that the difference shows how many calls ApplyUpdates makes.
    const int antes = servidor->ChamadasApply();
    // Acts on the current row, hence the Locate before it. Group 3 and 3.12 leave the client's
    // copy at once and just "Receitas" remains; the server knows nothing of it until ApplyUpdates.
    dm.ExcluirSubGrupos();
    EXPECT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(finMensagem([&] { dm.ApplyUpdates(0); }), QStringLiteral("Categoria em uso em lançamentos."));
    EXPECT_EQ(servidor->ChamadasApply(), antes + 1) << "one call for the group and its sub-groups";
    // The entry uses 3.12 alone, yet group 3 stays too: the server keeps all three rows.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM CONTAS_CATEG")).toInt(), 3);
    // Brings the two deleted rows back into the client's copy, so the group can be located and
    // deleted again once the entry is gone.
    c.CancelUpdates();
    servidor->Executar(QStringLiteral("DELETE FROM FINANCEIRO"));
    ASSERT_TRUE(c.Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Despesas Fixas"))));
    dm.ExcluirSubGrupos();
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM CONTAS_CATEG")).toInt(), 1);

    // The entry form's filter: expenses and transfers for a payable; the transfer dialog's alone.
    linha(9, 0, "Transferências");
    // The helper stored this row as "D", so it is edited into a transfer.
    dm.cdsCategorias->Edit();
    f(c, "TIPO").SetAsString(QStringLiteral("T"));
    c.Post();
    // Two categories are left: "Receitas", stored as "D", and the transfer "T". Asking for "D"
    // with transfers finds both.
    dm.FiltrarCategorias(QStringLiteral("D"), true);
    EXPECT_EQ(c.RecordCount(), 2);
    dm.FiltrarCategorias(QStringLiteral("T"), false);
    EXPECT_EQ(c.RecordCount(), 1);
    // No row has type "R", not even "Receitas", so the single row found is the transfer that the
    // second argument lets in.
    dm.FiltrarCategorias(QStringLiteral("R"), true);
    EXPECT_EQ(c.RecordCount(), 1);
}
