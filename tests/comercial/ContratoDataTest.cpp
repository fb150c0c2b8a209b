// The contract data module against the in-process server: the new contract's defaults and
// number, the before-post chain in its order with each message, the save of a contract with
// its products, instalments and title materials in one call, the net values when the agency
// commission changes (never on insert), the question about programming outside a shorter
// period, the price coupling and the discount over the contract.

#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoProdutoDesconto.h"
#include "comercial/ContratoRegras.h"
#include "comercial/EmpresaCategoriaData.h"
#include "comercial/VencimentoContratoRegras.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/RenegociacaoEmissor.h"
#include "comercial/ServicoComercial.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Amounts are given as decimal text and parsed, so a cent in an expectation is exactly a cent,
// with no binary float on the way. The text must be plain ASCII, as it is read as Latin-1.
TCurrency ctrD(const char *t)
{
    return TCurrency::parse(QString::fromLatin1(t));
}

// Builds a date with no time of its own from year, month and day, so the cases can pin their
// periods instead of leaning on today's date.
TDateTime ctrDiaD(int y, int m, int d)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

// Runs f and turns a refusal into its text, so a case can compare the message directly. An empty
// string means f returned normally. Only EError is caught; an exception of another family leaves
// the helper and fails the test.
QString ctrMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

} // namespace

// Each case gets a fresh fixture object and with it its own in-process server and rows, so record
// counts and contract numbers start from the same point whatever ran before. The settings, the
// authorisation, the default provider and the service source are process-wide, so what SetUp
// installs there TearDown has to take out again.
class ContratoDataTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before the first server is made, while everything in SetUp is
    // repeated for each case.
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        // The moment is bound as a parameter to the ? of each client insert, which leaves its
        // conversion to the driver rather than to a date literal in the SQL.
        const QVariantList agora = {QDateTime::currentDateTime()};
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            agora);
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, AGENCIA, CADASTRADO_EM)"
                           " VALUES ('{AG}', 2, 'Agência Azul', 'Azul Ltda', '1', ?)"),
            agora);
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                           " VALUES ('{VEND}', 3, 'Rita Vendas', 'Rita', ?)"),
            agora);
        // The contact is a row of its own that points to the person {VEND}. A contract's VENDEDOR
        // holds the contact's code {CT}, not the person's, and the 5 here is the commission the
        // cases expect to see copied.
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{CT}', '{VEND}', 5)"));
        // TEMPO is in time units, not seconds: with the 30 units per second set at the end of
        // SetUp, 900 is a spot of 30 seconds.
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES ('{F30}', ?, '1')"),
            {servidor->Empresa});
        servidor->Executar(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
        servidor->Executar(
            QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)"),
            {servidor->Empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR}', 'Pacote', ?, 900)"),
            {servidor->Empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)"),
            {servidor->Empresa});
        // The client gets its seller and branch only now that the contact and the branch rows are
        // in place. {AG} gets neither, which is what lets a case check that choosing a client
        // without a seller clears the field.
        servidor->Executar(
            QStringLiteral("UPDATE CLIENTES SET VENDEDOR = '{CT}', RAMO_ID = '{R}' WHERE CODIGO = '{CLI}'"));
        servidor->Executar(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID) VALUES "
                                          "('{M1}', '{CLI}', 'Pão quente', '{F30}')"));
        // The session is entered and the provider set before the settings are registered, because
        // those are read through the default provider as soon as they are refreshed.
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The settings as the program registers and keeps them; the test switches one per case.
        ComercialRegistrarParametros(*servidor);
        // Every case starts with the check of products against instalments switched on. A case
        // that posts only one side of the two has to switch it off itself.
        GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), true);
        // The service source holds a plain pointer, not a share of the server. It stays valid only
        // while the fixture owns the server, so TearDown clears the source before the fixture is
        // destroyed.
        TServidorDeTeste *s = servidor.get();
        DefinirFonteServicoComercial([s] { return CoComercialService::Create(s->Mensagem(), s->Canal()); });
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        // Qt carries out deleteLater only from an event loop, and these tests run none. Delivering
        // the deferred deletes here destroys such objects while the server and the provider they
        // may still use are alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Some cases narrow the rights and could stop at a failed ASSERT before restoring them.
        // Clearing both hooks here keeps the next case from inheriting a refusal.
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        DefinirFonteServicoComercial({});
        LiberarDmEmpresa();
        ComercialLiberarParametros();
        // The provider belongs to the server, which goes away with the fixture right after this
        // method. Leaving the pointer set would have the next data module reach a destroyed
        // object.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    // Returns the field by reference, so the same short call serves to read and to write. It works
    // on the record the dataset stands on at that moment; after a move, call it again.
    static TField &f(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }

    // A new contract that passes every rule: client, contact, a period of two months.
    void novoContrato(TContratoDM &dm)
    {
        // Leaves the contract in insert, not posted: the cases change a field or two first and
        // then post it themselves to see what the rules answer.
        dm.cdsContratos->Open();
        dm.cdsContratos->Append();
        f(*dm.cdsContratos, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
        // Comes after CLIENTE because choosing a client writes its own seller into this field. In
        // the other order the client's choice would overwrite the seller set here.
        f(*dm.cdsContratos, "VENDEDOR").SetAsString(QStringLiteral("{CT}"));
        f(*dm.cdsContratos, "DATA").SetAsDateTime(ctrDiaD(2026, 1, 5));
        f(*dm.cdsContratos, "DATAI").SetAsDateTime(ctrDiaD(2026, 2, 1));
        // The period runs from 1 February to 31 March 2026. The dates used by the cases for
        // instalments and programming fall inside it unless a case wants them outside.
        f(*dm.cdsContratos, "DATAF").SetAsDateTime(ctrDiaD(2026, 3, 31));
        // Products and titles hang from the contract and are fetched with it, while the
        // instalments live in the finance module and need their own call. Both are made ready
        // here, so that produto and parcela can append at once.
        dm.cdsContratos->FetchDetails();
        dm.CarregarVencimentos();
    }
    // Adds one product whose unit price equals its list price, hence with no discount. The row
    // total and the contract's VALOR are left to the module: 10 at 100.00 makes the contract
    // 1000.00 even before the contract itself is posted.
    void produto(TContratoDM &dm, int quantidade, const char *preco)
    {
        TQueryDataSet &p = *dm.cdsContratosProdutos;
        p.Append();
        f(p, "TABELA_PRECO_ID").SetAsString(QStringLiteral("{TB}"));
        f(p, "PRODUTO_ID").SetAsString(QStringLiteral("{PR}"));
        f(p, "PRECO_TABELA").SetAsCurrency(ctrD(preco));
        f(p, "QUANTIDADE_VENDIDA").SetAsInteger(quantidade);
        f(p, "PRECO_UNITARIO").SetAsCurrency(ctrD(preco));
        p.Post();
    }
    // Adds an instalment by its gross value only. The net VALOR is worked out from the contract's
    // agency commission when the row is posted, so a case that wants a net value sets AGENCIA and
    // COMAGPERC before calling this.
    void parcela(TContratoDM &dm, const char *bruto, TDateTime vencimento = ctrDiaD(2026, 2, 10))
    {
        TQueryDataSet &l = dm.cdsLanc();
        l.Append();
        f(l, "VENCIMENTO").SetAsDateTime(vencimento);
        f(l, "VALORBRUTO").SetAsCurrency(ctrD(bruto));
        l.Post();
    }
    // Posts and returns the refusal's text, or an empty string when the post went through. After a
    // refusal the record is still in insert or edit, so the caller must correct it and post again,
    // or cancel.
    static QString mensagemAoGravar(TDataSet &ds)
    {
        try {
            ds.Post();
            return QString();
        } catch (const EError &e) {
            return e.message();
        }
    }

    // Released when the fixture object is destroyed, which is after TearDown. The clean-up there
    // can therefore still count on a living server.
    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(ContratoDataTest, ANewContractTakesTheServersNumberTodayAndNetBilling)
{
    TContratoDM dm;
    // Opens and appends directly instead of through novoContrato, since that helper would
    // overwrite the very defaults being checked.
    dm.cdsContratos->Open();
    dm.cdsContratos->Append();
    EXPECT_EQ(f(*dm.cdsContratos, "NUMERO").AsString(), QStringLiteral("1"));
    EXPECT_EQ(f(*dm.cdsContratos, "EMPRESA").AsString(), servidor->Empresa);
    EXPECT_EQ(f(*dm.cdsContratos, "DATA").AsDateTime(), TDateTime::today());
    EXPECT_EQ(f(*dm.cdsContratos, "FATURAR_LIQUIDO").AsString(), QStringLiteral("1"));
    EXPECT_EQ(f(*dm.cdsContratos, "VALOR").AsCurrency(), TCurrency());
    // Choosing the client copies its names and its own seller; a client without one clears it.
    f(*dm.cdsContratos, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
    EXPECT_EQ(f(*dm.cdsContratos, "NOMEFANTASIA").AsString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(f(*dm.cdsContratos, "VENDEDOR").AsString().trimmed(), QStringLiteral("{CT}"));
    f(*dm.cdsContratos, "CLIENTE").SetAsString(QStringLiteral("{AG}"));
    EXPECT_TRUE(f(*dm.cdsContratos, "VENDEDOR").IsNull());
    // The number was taken when the record was appended, not when it is saved. Cancelling does not
    // give it back, so the next contract gets 2 and number 1 is left as a gap.
    dm.cdsContratos->Cancel();
    dm.cdsContratos->Append();
    EXPECT_EQ(f(*dm.cdsContratos, "NUMERO").AsString(), QStringLiteral("2")) << "each new contract its own number";
}

// A chosen contact brings his commission; a product chosen its name and time, also one made
// after the module read the products (inline, from the contract's product form).
TEST_F(ContratoDataTest, AChosenContactBringsHisCommissionAndAChosenProductItsName)
{
    // The second seller has a commission of 10 against the 5 of the first, so a value left over
    // from the earlier choice cannot pass for the new one.
    servidor->Executar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                                      " VALUES ('{V2}', 4, 'Rui Vendas', 'Rui', ?)"),
                       {QDateTime::currentDateTime()});
    servidor->Executar(
        QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{CT2}', '{V2}', 10)"));
    TContratoDM dm;
    novoContrato(dm);
    TDataSet &c = *dm.cdsContratos;
    EXPECT_DOUBLE_EQ(f(c, "COMISSAO").AsFloat(), 5.0) << "the client's own seller, with his commission";
    f(c, "VENDEDOR").SetAsString(QStringLiteral("{CT2}"));
    EXPECT_DOUBLE_EQ(f(c, "COMISSAO").AsFloat(), 10.0);
    // {CT} is free to be the second contact only because the seller has just become {CT2}; the
    // same contact in both places is refused when the contract is posted.
    f(c, "CONTATO2_ID").SetAsString(QStringLiteral("{CT}"));
    EXPECT_DOUBLE_EQ(f(c, "CONTATO2_COMISSAO").AsFloat(), 5.0);
    f(c, "CONTATO2_ID").Clear();
    EXPECT_TRUE(f(c, "CONTATO2_COMISSAO").IsNull()) << "no contact, no commission to refuse";

    produto(dm, 2, "100");
    TQueryDataSet &p = *dm.cdsContratosProdutos;
    EXPECT_EQ(f(p, "PRODUTO_NOME").AsString(), QStringLiteral("Pacote"));
    EXPECT_EQ(f(p, "PRODUTO_TEMPO").AsInteger(), 900);
    // This row is written straight to the server after the module has already resolved {PR}, so
    // its name can come only from a new look at the server and not from products read earlier.
    servidor->Executar(
        QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR2}', 'Combo', ?, 0)"),
        {servidor->Empresa});
    p.Edit();
    f(p, "PRODUTO_ID").SetAsString(QStringLiteral("{PR2}"));
    p.Post();
    EXPECT_EQ(f(p, "PRODUTO_NOME").AsString(), QStringLiteral("Combo"));
    // Nothing in this case is saved. Cancelling the contract also keeps its open insert from
    // reaching the module's destruction.
    c.Cancel();
}

TEST_F(ContratoDataTest, TheBeforePostChainRefusesInItsOrderWithEachMessage)
{
    // Each case starts from a contract that passes every rule and sets just the fields listed.
    // Where several rules are broken, the message expected is that of the rule checked first. A
    // commission of 0.0 without an agency is refused as defined, so zero counts as a value and
    // only null means no commission.
    struct Caso
    {
        // A list of pairs rather than a map, because the fields are set in the order written and
        // setting one may fill or clear another.
        std::vector<std::pair<const char *, TVariant>> valores;
        const char *mensagem;
    } casos[] = {
        // The period first, even with the agency pair also wrong.
        {{{"DATAI", TVariant(ctrDiaD(2026, 4, 1))}, {"AGENCIA", TVariant("{AG}")}},
         "Data fim precisa ser maior ou igual a data início."},
        {{{"DATAI", TVariant(ctrDiaD(2020, 1, 1))}, {"DATAF", TVariant(ctrDiaD(2026, 1, 1))}},
         "O contrato não pode ser maior do que 5 anos!"},
        {{{"AGENCIA", TVariant("{AG}")}}, "Você precisa definir a comissão da agência!"},
        {{{"COMAGPERC", TVariant(0.0)}}, "Você definiu a comissão da agência mas não selecionou uma agência!"},
        {{{"REPRESENTANTE_ID", TVariant("{AG}")}, {"REPRESENTANTE_COMISSAO", TVariant(3.0)}},
         "Ao selecionar um representante, também é necessário selecionar uma agência!"},
        {{{"AGENCIA", TVariant("{AG}")}, {"COMAGPERC", TVariant(20.0)}, {"REPRESENTANTE_ID", TVariant("{AG}")}},
         "Você precisa definir a comissão do representante!"},
        {{{"REPRESENTANTE_COMISSAO", TVariant(3.0)}},
         "Você definiu a comissão do representante mas não selecionou um representante!"},
        {{{"GERENTE_ID", TVariant("{VEND}")}}, "Você precisa definir a comissão do gerente!"},
        {{{"GERENTE_COMISSAO", TVariant(1.0)}}, "Você definiu a comissão do gerente mas não selecionou um gerente!"},
        {{{"CONTATO2_ID", TVariant("{CT}")}, {"CONTATO2_COMISSAO", TVariant(2.0)}},
         "Você não pode usar o mesmo contato!"},
        {{{"CONTATO2_ID", TVariant("{OUTRO-CONTATO}")}}, "Você precisa definir a comissão do contato 2!"},
        {{{"CONTATO2_COMISSAO", TVariant(2.0)}}, "Você definiu a comissão do contato 2 mas não selecionou um contato!"},
    };
    for (const Caso &c : casos) {
        // A new module for each case, so a value copied or looked up for one combination cannot
        // influence the next one.
        TContratoDM dm;
        novoContrato(dm);
        for (const auto &[campo, valor] : c.valores)
            f(*dm.cdsContratos, campo).SetValue(valor);
        // The expected texts hold accented letters and the source is UTF-8, so they are read with
        // fromUtf8, unlike the ASCII codes and amounts.
        EXPECT_EQ(mensagemAoGravar(*dm.cdsContratos), QString::fromUtf8(c.mensagem));
        // A refusal must not lose what the user typed: the record is neither posted nor cancelled
        // and can be corrected in place.
        EXPECT_EQ(dm.cdsContratos->State(), TDataSetState::dsInsert) << "the record stays in edit";
        dm.cdsContratos->Cancel();
    }

    // Five whole years pass; right 89 comes before everything.
    TContratoDM dm;
    novoContrato(dm);
    // Years are counted whole. From 1 January 2020 to 1 January 2026 is six and was refused above;
    // one day less, to 31 December 2025, is five complete years and passes.
    f(*dm.cdsContratos, "DATAI").SetAsDateTime(ctrDiaD(2020, 1, 1));
    f(*dm.cdsContratos, "DATAF").SetAsDateTime(ctrDiaD(2025, 12, 31));
    // Full access is denied and the verifier refuses right 89 alone, so the message can come from
    // no other right.
    GetAutorizacao().SetFullAccess([] { return false; });
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != u"89"; });
    EXPECT_EQ(mensagemAoGravar(*dm.cdsContratos), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    GetAutorizacao().SetVerificador({});
    GetAutorizacao().SetFullAccess({});
    // The same record, untouched since the refusal, goes through once the right is back. This
    // shows both that the period is accepted and that the refusal left the record usable.
    EXPECT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
}

TEST_F(ContratoDataTest, ProductsAndInstalmentsMustMatchWhileTheSettingSaysSo)
{
    TContratoDM dm;
    novoContrato(dm);
    produto(dm, 10, "100.00");
    EXPECT_EQ(f(*dm.cdsContratos, "VALOR").AsCurrency(), ctrD("1000.00"));
    parcela(dm, "500.00");
    // 500.00 and 499.99 make 999.99 against products of 1000.00. A single cent is enough for the
    // refusal; the comparison has no tolerance.
    parcela(dm, "499.99", ctrDiaD(2026, 3, 10));
    EXPECT_EQ(mensagemAoGravar(*dm.cdsContratos),
              QStringLiteral("O valor total dos vencimentos precisa ser igual ao valor total dos produtos."));
    // The setting is changed with the module already open and the record still in insert, and the
    // next post obeys it. It is therefore read at each post, not once when the module is made.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    EXPECT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
}

TEST_F(ContratoDataTest, AContractWithProductsInstalmentsAndTitleMaterialsIsSavedInOneCallAndReadBack)
{
    // Kept outside the block because the first module is destroyed at its end; the id is all that
    // passes to the second one.
    QString id;
    {
        TContratoDM dm;
        novoContrato(dm);
        // Agency and rate go in before the instalment, whose net value is taken from them at its
        // own post: 300.00 less 20 % is 240.00.
        f(*dm.cdsContratos, "AGENCIA").SetAsString(QStringLiteral("{AG}"));
        f(*dm.cdsContratos, "COMAGPERC").SetAsFloat(20);
        produto(dm, 3, "100.00");
        parcela(dm, "300.00");
        EXPECT_EQ(f(dm.cdsLanc(), "VALOR").AsCurrency(), ctrD("240.00")) << "net of the agency's 20 %";
        // Three products at 100.00 match the instalment's gross 300.00, so the check passes with
        // the setting on. The net 240.00 takes no part in it. An ASSERT, as the titles below need
        // a posted contract.
        ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
        id = f(*dm.cdsContratos, "ID").AsString();
        TQueryDataSet &t = *dm.cdsTitulos;
        // The title is appended only after the contract is posted. Its description and branch are
        // taken from the contract's client at this moment, and the code sets neither.
        t.Append();
        EXPECT_EQ(f(t, "TIPO_RODIZIO").AsString(), QStringLiteral("S"));
        EXPECT_EQ(f(t, "CALHAU").AsString(), QStringLiteral("1"));
        EXPECT_EQ(f(t, "POSICIONAMENTO").AsString(), QStringLiteral("L"));
        EXPECT_EQ(f(t, "DESCRICAO").AsString(), QStringLiteral("Padaria Sol")) << "the client's trade name";
        EXPECT_EQ(f(t, "RAMO_ID").AsString().trimmed(), QStringLiteral("{R}")) << "the client's branch";
        f(t, "FORMATO_ID").SetAsString(QStringLiteral("{F30}"));
        t.Post();
        TQueryDataSet &m = *dm.cdsTituloMateriais;
        m.Append();
        // A material with no hour given runs to the end of the day, 23:59.
        EXPECT_EQ(f(m, "HORA_FIM").AsDateTime().time(), QTime(23, 59));
        f(m, "MATERIAL_ID").SetAsString(QStringLiteral("{M1}"));
        m.Post();
        // The count is taken just before saving, so that calls made while the records were filled
        // in do not enter the difference.
        const int antes = servidor->ChamadasApply();
        ASSERT_EQ(dm.Gravar(), 0);
        // Contract, product, instalment, title and material must travel together. More than one
        // call would mean that part of a contract could be stored without the rest.
        EXPECT_EQ(servidor->ChamadasApply(), antes + 1);
    }
    // A second module with nothing in memory, so that what follows can come only from the server.
    TContratoDM dm;
    dm.cdsContratos->ClearConditions();
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(id));
    dm.cdsContratos->Open();
    ASSERT_EQ(dm.cdsContratos->RecordCount(), 1);
    EXPECT_EQ(f(*dm.cdsContratos, "NOMEFANTASIA").AsString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(f(*dm.cdsContratos, "VALOR").AsCurrency(), ctrD("300.00"));
    // One product lasts 900 units, that is 30 s at 30 units per second. Three of them are 90 s,
    // and 300.00 / 90 is 3.3333, kept to four places.
    EXPECT_EQ(f(*dm.cdsContratos, "PRECO_MEDIO").AsCurrency(), ctrD("3.3333")) << "300.00 over 90 s";
    EXPECT_DOUBLE_EQ(f(*dm.cdsContratos, "DESCONTO_MEDIO").AsFloat(), 0.0);
    dm.cdsContratos->FetchDetails();
    EXPECT_EQ(dm.cdsContratosProdutos->RecordCount(), 1);
    EXPECT_EQ(f(*dm.cdsContratosProdutos, "PRODUTO_NOME").AsString(), QStringLiteral("Pacote"));
    dm.CarregarVencimentos();
    ASSERT_EQ(dm.cdsLanc().RecordCount(), 1);
    EXPECT_EQ(f(dm.cdsLanc(), "VALOR").AsCurrency(), ctrD("240.00"));
    ASSERT_EQ(dm.cdsTitulos->RecordCount(), 1);
    // Materials are details of the title, one level below the contract's own details, so they need
    // a fetch of their own once the title is loaded.
    dm.cdsTitulos->FetchDetails();
    ASSERT_EQ(dm.cdsTituloMateriais->RecordCount(), 1);
    EXPECT_EQ(f(*dm.cdsTituloMateriais, "DESCRICAO").AsString(), QStringLiteral("Pão quente"));
    // A second title of the contract as read back (its client never looked up in this module)
    // takes the client's branch too.
    dm.cdsTitulos->Append();
    EXPECT_EQ(f(*dm.cdsTitulos, "RAMO_ID").AsString().trimmed(), QStringLiteral("{R}"));
    dm.cdsTitulos->Cancel();
}

TEST_F(ContratoDataTest, NetValuesFollowTheAgencyCommissionAndSettledInstalmentsKeepTheirs)
{
    TContratoDM dm;
    novoContrato(dm);
    f(*dm.cdsContratos, "AGENCIA").SetAsString(QStringLiteral("{AG}"));
    f(*dm.cdsContratos, "COMAGPERC").SetAsFloat(10);
    parcela(dm, "100.00");
    parcela(dm, "33.33", ctrDiaD(2026, 3, 10));
    // The contract has instalments of 133.33 and no products, so the check of the two totals would
    // refuse it before the net values could be looked at.
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    // The instalments were posted at 10 %, worth 90.00 and 30.00 net. The rate changes before the
    // contract is posted for the first time.
    f(*dm.cdsContratos, "COMAGPERC").SetAsFloat(20);
    // A new contract skips the recalculation step, but giving its instalments the contract's
    // client and date posts each one, and their own rule takes the commission as it is now.
    ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
    // Maps each instalment's gross value to its net one. The gross value serves as the key because
    // no step here changes it, and it needs to differ from row to row. A row that went missing
    // would read as zero and fail the comparison.
    const auto valores = [&] {
        std::map<QString, TCurrency> v;
        TDataSetHelper::ForEach(dm.cdsLanc(), [&] {
            v[f(dm.cdsLanc(), "VALORBRUTO").AsCurrency().toString()] = f(dm.cdsLanc(), "VALOR").AsCurrency();
        });
        return v;
    };
    EXPECT_EQ(valores()[QStringLiteral("100.00")], ctrD("80.00"));
    EXPECT_EQ(valores()[QStringLiteral("33.33")], ctrD("26.66")) << "6.666 rounds to 6.67";
    // Saving turns the new contract into a stored one. Only from here on does a change of the rate
    // go through the recalculation step that an insert skips.
    ASSERT_EQ(dm.Gravar(), 0);

    // Settled instalments keep their value; the others follow the stored contract's new rate.
    ASSERT_TRUE(dm.cdsLanc().Locate(QStringLiteral("VALORBRUTO"), TVariant(ctrD("100.00"))));
    // The row is settled with an account, as the ledger refuses a settled entry without one.
    dm.cdsLanc().Edit();
    f(dm.cdsLanc(), "LIQUIDADO").SetAsDateTime(ctrDiaD(2026, 2, 10));
    f(dm.cdsLanc(), "CONTA").SetAsString(QStringLiteral("{CONTA}"));
    dm.cdsLanc().Post();
    dm.cdsContratos->Edit();
    f(*dm.cdsContratos, "COMAGPERC").SetAsFloat(10);
    ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
    // At the new 10 % it would be 90.00. Staying at 80.00 shows that the recalculation passes over
    // an entry with a settlement date, since what was paid must not change afterwards.
    EXPECT_EQ(valores()[QStringLiteral("100.00")], ctrD("80.00")) << "settled";
    // 10 % of 33.33 is 3.333, rounded to 3.33, which leaves 30.00.
    EXPECT_EQ(valores()[QStringLiteral("33.33")], ctrD("30.00"));
    ASSERT_EQ(dm.Gravar(), 0);
}

TEST_F(ContratoDataTest, AShorterPeriodAsksAndARefusalKeepsTheContractAndItsProgramming)
{
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    TContratoDM dm;
    novoContrato(dm);
    ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
    ASSERT_EQ(dm.Gravar(), 0);
    TQueryDataSet &t = *dm.cdsTitulos;
    t.Append();
    f(t, "FORMATO_ID").SetAsString(QStringLiteral("{F30}"));
    f(t, "RAMO_ID").SetAsString(QStringLiteral("{R}"));
    f(t, "DESCRICAO").SetAsString(QStringLiteral("Padaria"));
    t.Post();
    // One day on each side of 15 March, the end the period is given further down, so that
    // shortening it puts exactly one of the two rows outside.
    for (int dia : {2, 30}) {
        TQueryDataSet &p = *dm.cdsTituloProgramacao;
        p.Append();
        f(p, "PROGRAMA_ID").SetAsString(QStringLiteral("{PG}"));
        f(p, "DATA").SetAsDateTime(ctrDiaD(2026, 3, dia));
        f(p, "HORA_INICIO").SetAsDateTime(TDateTime::fromTime(QTime(6, 0)));
        f(p, "HORA_FIM").SetAsDateTime(TDateTime::fromTime(QTime(9, 0)));
        f(p, "QUANTIDADE").SetAsInteger(1);
        p.Post();
    }
    ASSERT_EQ(dm.Gravar(), 0);
    // What the generator without breaks programs on a day: the row with its title and client.
    dm.AbrirTitulosProgramar(ctrDiaD(2026, 3, 2).addMs(9 * 3600 * 1000));
    ASSERT_EQ(dm.cdsTitulosProgramar->RecordCount(), 1);
    EXPECT_EQ(f(*dm.cdsTitulosProgramar, "CLIENTE_NOME").AsString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(f(*dm.cdsTitulosProgramar, "QUANTIDADE").AsInteger(), 1);

    // The distribution lists every day of the programmed month.
    dm.CarregarDistribuicao();
    ASSERT_EQ(dm.cdsDistribuicaoMes->RecordCount(), 1);
    // Year and month packed into one integer, year * 100 + month: 2026 * 100 + 3 is 202603.
    EXPECT_EQ(f(*dm.cdsDistribuicaoMes, "ANO_MES").AsInteger(), 202603);
    EXPECT_EQ(dm.cdsDistribuicaoDia->RecordCount(), 31);
    int insercoes = 0;
    // Days without programming are listed too, with nothing to add, so the total over the 31 rows
    // is that of the two days programmed with one insertion each.
    TDataSetHelper::ForEach(*dm.cdsDistribuicaoDia,
                            [&] { insercoes += int(f(*dm.cdsDistribuicaoDia, "QUANTIDADE").AsInteger()); });
    EXPECT_EQ(insercoes, 2);
    // These rows are worked out in memory. If they counted as changes, the next Gravar would try
    // to store them.
    EXPECT_EQ(dm.cdsDistribuicaoDia->ChangeCount(), 0) << "never sent to the server";

    int perguntas = 0;
    bool resposta = false;
    // The module asks through this callback instead of opening a dialog. Both variables are
    // captured by reference, so changing resposta further down changes the answer without setting
    // the callback again.
    dm.SetPerguntaSobreProgramacaoForaDoPeriodo([&] {
        ++perguntas;
        return resposta;
    });
    dm.cdsContratos->Edit();
    f(*dm.cdsContratos, "DESCRICAO").SetAsString(QStringLiteral("Só a descrição"));
    ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
    // The question depends on programming falling outside the period, so an edit that leaves the
    // dates alone must not raise it.
    EXPECT_EQ(perguntas, 0);

    dm.cdsContratos->Edit();
    f(*dm.cdsContratos, "DATAF").SetAsDateTime(ctrDiaD(2026, 3, 15));
    // Answering no ends the post with EAbort rather than with a message: the user has already
    // decided and there is nothing left to tell.
    EXPECT_THROW(dm.cdsContratos->Post(), EAbort);
    EXPECT_EQ(perguntas, 1);
    // The shorter date is still in the open edit, and the second post below continues from it with
    // the other answer.
    EXPECT_EQ(dm.cdsContratos->State(), TDataSetState::dsEdit);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TITULO_PROGRAMACAO")).toInt(), 2);

    resposta = true;
    ASSERT_EQ(mensagemAoGravar(*dm.cdsContratos), QString());
    ASSERT_EQ(dm.Gravar(), 0);
    // The row of 30 March is gone and that of the 2nd stays. The count is read from the server's
    // table after Gravar, so it shows what was stored, not what the module holds.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TITULO_PROGRAMACAO")).toInt(), 1);
}

TEST_F(ContratoDataTest, PricesAreCoupledAndTheDiscountIsTakenFromTheListPrice)
{
    TContratoDM dm;
    novoContrato(dm);
    TQueryDataSet &p = *dm.cdsContratosProdutos;
    p.Append();
    f(p, "TABELA_PRECO_ID").SetAsString(QStringLiteral("{TB}"));
    f(p, "PRODUTO_ID").SetAsString(QStringLiteral("{PR}"));
    f(p, "PRECO_TABELA").SetAsCurrency(ctrD("100.00"));
    f(p, "QUANTIDADE_VENDIDA").SetAsInteger(3);
    f(p, "PRECO_UNITARIO").SetAsCurrency(ctrD("95.00"));
    // Changing the unit price recalculates the total: 3 * 95.00.
    EXPECT_EQ(f(p, "PRECO_TOTAL").AsCurrency(), ctrD("285.00"));
    f(p, "PRECO_TOTAL").SetAsCurrency(ctrD("280.00"));
    // The coupling works in the other direction too: a typed total gives the unit price, 280.00 /
    // 3 = 93.333, rounded to 93.33.
    EXPECT_EQ(f(p, "PRECO_UNITARIO").AsCurrency(), ctrD("93.33"));
    f(p, "PRECO_TABELA").SetAsCurrency(ctrD("110.00"));
    EXPECT_EQ(f(p, "PRECO_UNITARIO").AsCurrency(), ctrD("93.33")) << "the list price moves neither";
    f(p, "PRECO_TABELA").SetAsCurrency(ctrD("100.00"));
    // Puts the unit price back to 95.00, below the list price of 100.00. With the two equal, the
    // discount could not show which of them it starts from.
    f(p, "PRECO_UNITARIO").SetAsCurrency(ctrD("95.00"));
    p.Post();

    TContratoProdutoDesconto desconto(dm);
    desconto.AplicarDesconto(10);
    // Applied twice on purpose. Taken from the list price, 10 % gives 90.00 each time; taken from
    // the current price it would give 85.50 and then 76.95.
    desconto.AplicarDesconto(10);
    EXPECT_EQ(f(p, "PRECO_TOTAL").AsCurrency(), ctrD("270.00"));
    EXPECT_EQ(f(p, "PRECO_UNITARIO").AsCurrency(), ctrD("90.00"));
    EXPECT_EQ(f(*dm.cdsContratos, "VALOR").AsCurrency(), ctrD("270.00"));
    EXPECT_EQ(f(*dm.cdsContratos, "VALOR_TABELA").AsCurrency(), ctrD("300.00"));
    // The average is the distance between the two totals over the list total: (300.00 - 270.00) /
    // 300.00 is 10 %. It is a floating value, hence the tolerance.
    EXPECT_NEAR(f(*dm.cdsContratos, "DESCONTO_MEDIO").AsFloat(), 10.0, 1e-9);

    // Neither sold nor given: refused.
    p.Append();
    f(p, "TABELA_PRECO_ID").SetAsString(QStringLiteral("{TB}"));
    f(p, "PRODUTO_ID").SetAsString(QStringLiteral("{PR}"));
    f(p, "PRECO_TABELA").SetAsCurrency(ctrD("100.00"));
    f(p, "PRECO_UNITARIO").SetAsCurrency(ctrD("100.00"));
    // The row has its prices but neither of the two quantities, and the wording of the message
    // shows that either of them would be enough.
    EXPECT_EQ(mensagemAoGravar(p), QStringLiteral("Quantidade vendida ou bonificada deve ser maior que zero."));
    p.Cancel();
}

TEST_F(ContratoDataTest, TheBillingCompanyFillsASingleAccountAndCategoryAndTheCategoryDecidesTheCommission)
{
    // The company bills through itself, with one category whose COMISSIONAR_AGENCIA is '0'. The
    // row has to exist before OpenLookups reads the categories below.
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO EMPRESA_FATURAMENTO (EMPRESA_ID, EMPRESA_DISPONIVEL_ID, CATEGORIA_ID, COMISSIONAR_AGENCIA)"
            " VALUES (?, ?, '{CAT-SEM}', '0')"),
        {servidor->Empresa, servidor->Empresa});
    TContratoDM dm;
    novoContrato(dm);
    f(*dm.cdsContratos, "AGENCIA").SetAsString(QStringLiteral("{AG}"));
    f(*dm.cdsContratos, "COMAGPERC").SetAsFloat(20);
    TDmEmpresaCategoria categorias;
    categorias.OpenLookups();
    TVencimentoContratoRegras regras(dm, categorias);
    dm.cdsLanc().Append();
    // The list holds the accounts the billing company may use. The client's preferred
    // {CONTA-OUTRA} is not in it and is dropped rather than stored, while the document type is
    // taken as given.
    regras.InicializarNovo(QStringLiteral("{CONTA-OUTRA}"), QStringLiteral("{BOLETO}"), {QStringLiteral("{CONTA}")});
    EXPECT_TRUE(f(dm.cdsLanc(), "CONTA").IsNull()) << "the client's account belongs to another company";
    EXPECT_EQ(f(dm.cdsLanc(), "TIPO").AsString(), QStringLiteral("{BOLETO}"));
    // Choosing the billing company fills in the account because the list has just one, so there is
    // nothing to choose between. The category comes from the company's billing row.
    regras.EscolherFaturamento(servidor->Empresa, {QStringLiteral("{CONTA}")});
    EXPECT_EQ(f(dm.cdsLanc(), "CONTA").AsString(), QStringLiteral("{CONTA}"));
    EXPECT_EQ(f(dm.cdsLanc(), "CATEGORIA").AsString(), QStringLiteral("{CAT-SEM}"));

    QStringList perguntas;
    f(dm.cdsLanc(), "VENCIMENTO").SetAsDateTime(TDateTime::today());
    f(dm.cdsLanc(), "VALORBRUTO").SetAsCurrency(ctrD("100.00"));
    // This callback would answer no and so abort the validation. That it returns quietly already
    // shows that nothing was asked.
    regras.Validar([&](const QString &p) {
        perguntas << p;
        return false;
    });
    EXPECT_TRUE(perguntas.isEmpty()) << "today is not in the past";
    f(dm.cdsLanc(), "VENCIMENTO").SetAsDateTime(TDateTime::today().addDays(-1));
    EXPECT_THROW(regras.Validar([&](const QString &p) {
        perguntas << p;
        return false;
    }),
                 EAbort);
    // Also shows that the earlier validation, with today's date, left nothing in the list: there
    // is one question, from the refused date alone.
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("A data de vencimento está no passado. Confirma?")});
    // Confirmed once ("Gerar" validates, OK validates again): not asked a second time, but
    // asked again for another past date.
    const auto sim = [&](const QString &p) {
        perguntas << p;
        return true;
    };
    perguntas.clear();
    regras.Validar(sim);
    regras.Validar(sim);
    EXPECT_EQ(perguntas.size(), 1);
    f(dm.cdsLanc(), "VENCIMENTO").SetAsDateTime(TDateTime::today().addDays(-2));
    regras.Validar(sim);
    // The total since the list was cleared: one for yesterday, however often it was validated, and
    // one for the day before. The confirmation belongs to the date, not to the instalment.
    EXPECT_EQ(perguntas.size(), 2);
    // A fixed date again for the save. Validar is not called after this, so it does not matter
    // whether the day has passed.
    f(dm.cdsLanc(), "VENCIMENTO").SetAsDateTime(ctrDiaD(2026, 2, 10));

    // A category that does not commission the agency: the instalment is billed gross.
    regras.AntesDeSalvar();
    dm.cdsLanc().Post();
    EXPECT_EQ(f(dm.cdsLanc(), "VALOR").AsCurrency(), ctrD("100.00"));
    dm.cdsLanc().Edit();
    f(dm.cdsLanc(), "CATEGORIA").SetAsString(QStringLiteral("{OUTRA}"));
    // {OUTRA} is in no billing row, so whether it commissions the agency cannot be told. The rule
    // refuses instead of assuming either answer.
    EXPECT_EQ(ctrMensagem([&] { regras.AntesDeSalvar(); }), QStringLiteral("Registro não encontrado."));
    dm.cdsLanc().Cancel();
}

// ---- the finance ledger's entries as the contract uses them -------------------------------

namespace {

// A finance module with one stored entry (the change log merged), in edit.
void ctrLancamentoGravado(TDmFinanceiro &fin, const std::function<void(TDataSet &)> &preencher)
{
    // The dataset is opened empty and filled in memory, so these cases test the ledger's rules
    // without writing an entry to the server. The row ends posted; a caller that wants to change
    // it calls Edit itself.
    TQueryDataSet &l = *fin.cdsLanc;
    l.OpenEmpty();
    l.Append();
    l.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("{CLI}"));
    l.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QStringLiteral("C"));
    l.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(ctrDiaD(2026, 1, 5));
    // The last day of a 31-day month, which the monthly instalments need in order to show how
    // shorter months are handled.
    l.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(ctrDiaD(2026, 1, 31));
    l.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(ctrD("100.00"));
    // Called after the common values, so a case can override them as well as add to them. An empty
    // function is allowed and leaves the entry as it is.
    if (preencher)
        preencher(l);
    l.Post();
    // With the change log merged, the row counts as stored and no longer as new. Rules that apply
    // only to stored entries, such as the locks of an issued check, need this.
    l.MergeChangeLog();
}

} // namespace

TEST_F(ContratoDataTest, TheLedgersChecksRefuseWithTheirMessagesAndTheValuesStayConsistent)
{
    TDmFinanceiro fin;
    ctrLancamentoGravado(
        fin, [](TDataSet &l) { l.FieldByName(QStringLiteral("CHEQUE_ID")).SetAsString(QStringLiteral("{CHQ}")); });
    TQueryDataSet &l = *fin.cdsLanc;
    EXPECT_EQ(f(l, "VALORBRUTO").AsCurrency(), ctrD("100.00")) << "an entry without contract bills its value";
    EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), ctrD("100.00"));

    struct Caso
    {
        const char *nome;
        // Makes a single change to the row while it is in edit. The other fields keep their valid
        // stored values, so the message belongs to that change.
        std::function<void()> alterar;
        const char *mensagem;
    } casos[] = {
        {"no person, no description", [&] { f(l, "CLIENTE").Clear(); },
         "Selecione o cliente/fornecedor ou informe uma descrição!"},
        {"due a day before issue", [&] { f(l, "VENCIMENTO").SetAsDateTime(ctrDiaD(2026, 1, 4)); },
         "Data de emissão maior que o vencimento!"},
        {"settled without account", [&] { f(l, "LIQUIDADO").SetAsDateTime(ctrDiaD(2026, 2, 1)); },
         "Para liquidar o lançamento é necessario selecionar uma conta."},
        {"account of an issued check", [&] { f(l, "CONTA").SetAsString(QStringLiteral("{CONTA}")); },
         "Não é permitido alterar a conta de lançamento com cheque emitido!"},
        {"discount of an issued check", [&] { f(l, "DESCONTO").SetAsCurrency(ctrD("1.00")); },
         "Não é permitido alterar o valor de lançamento com cheque emitido!"},
        {"due on the issue date, notes of an issued check",
         [&] {
             // The limit itself: due on 5 January, the day of issue, is accepted, while the 4th
             // was refused above. The notes are not among the fields an issued check locks.
             f(l, "VENCIMENTO").SetAsDateTime(ctrDiaD(2026, 1, 5));
             f(l, "OBSERVACOES").SetAsString(QStringLiteral("nota"));
         },
         ""},
    };
    for (const Caso &c : casos) {
        l.Edit();
        c.alterar();
        EXPECT_EQ(mensagemAoGravar(l), QString::fromUtf8(c.mensagem)) << c.nome;
        // A refused row is still in edit and is put back for the next case. The last case posts,
        // so its due date and notes remain in the entry from here on.
        if (l.State() != TDataSetState::dsBrowse)
            l.Cancel();
    }

    // Value, discount and addition give the final value; a typed final value works back.
    l.Edit();
    f(l, "CHEQUE_ID").Clear();
    // 110.00 over a value of 100.00 can only be an addition, so the difference of 10.00 goes
    // there. The 90.00 typed next moves it to the discount and clears the addition.
    f(l, "VALORFINAL").SetAsCurrency(ctrD("110.00"));
    EXPECT_EQ(f(l, "ACRESCIMO").AsCurrency(), ctrD("10.00"));
    EXPECT_EQ(f(l, "DESCONTO").AsCurrency(), TCurrency());
    f(l, "VALORFINAL").SetAsCurrency(ctrD("90.00"));
    EXPECT_EQ(f(l, "DESCONTO").AsCurrency(), ctrD("10.00"));
    EXPECT_EQ(f(l, "ACRESCIMO").AsCurrency(), TCurrency());
    f(l, "VALORFINAL").SetAsCurrency(ctrD("100.00"));
    EXPECT_EQ(f(l, "DESCONTO").AsCurrency(), ctrD("10.00")) << "a final value equal to the value keeps the discount";
    // Changing the discount runs the sum forwards again: value less discount plus addition.
    f(l, "DESCONTO").SetAsCurrency(TCurrency());
    EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), ctrD("100.00"));
    f(l, "ACRESCIMO").SetAsCurrency(ctrD("5.00"));
    EXPECT_EQ(f(l, "VALORFINAL").AsCurrency(), ctrD("105.00"));
    // Undoes the whole edit, the cleared check included, so the entry is again one with an issued
    // check for the rights below.
    l.Cancel();

    // The rights gate: 16 and (outside the finance module) 11 for any post, 83 to settle a
    // stored entry, 18 to delete it; a new row's first flag needs none of them.
    GetAutorizacao().SetFullAccess([] { return false; });
    for (const char *negado : {"16", "11"}) {
        // Denies one right at a time and grants the others, so that each is shown to be enough by
        // itself to stop the post. The value is captured by copy, as the verifier outlives the
        // expression that makes it.
        GetAutorizacao().SetVerificador(
            [negado](const QString &id, const QString &) { return id != QString::fromLatin1(negado); });
        l.Edit();
        f(l, "DESCRICAO").SetAsString(QStringLiteral("x"));
        EXPECT_EQ(mensagemAoGravar(l), QStringLiteral("Você não tem permissão para executar esta tarefa.")) << negado;
        l.Cancel();
    }
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != u"83" && id != u"18"; });
    l.Edit();
    // The entry has its check again, whose rule against changing the account would also refuse
    // this. The permission message shows that the rights are looked at first.
    f(l, "CONTA").SetAsString(QStringLiteral("{CONTA}"));
    f(l, "LIQUIDADO").SetAsDateTime(ctrDiaD(2026, 2, 1));
    EXPECT_EQ(mensagemAoGravar(l), QStringLiteral("Você não tem permissão para executar esta tarefa.")) << "83";
    l.Cancel();
    EXPECT_EQ(ctrMensagem([&] { fin.ExcluirParcelas({f(l, "CODIGO").AsString()}, QString()); }),
              QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // Deleting an entry only sets this flag and keeps the row. After the refusal it must still be
    // '0', with no half-made deletion left behind.
    EXPECT_EQ(f(l, "EXCLUIDO").AsString(), QStringLiteral("0"));
    // The verifier still denies 83 and 18. The new row has no person but a description, which is
    // enough for the ledger, and it is settled from the start.
    l.Append();
    f(l, "DESCRICAO").SetAsString(QStringLiteral("Nova"));
    f(l, "MOVIMENTO").SetAsString(QStringLiteral("C"));
    f(l, "VENCIMENTO").SetAsDateTime(TDateTime::today());
    f(l, "LIQUIDADO").SetAsDateTime(TDateTime::today());
    f(l, "CONTA").SetAsString(QStringLiteral("{CONTA}"));
    EXPECT_EQ(mensagemAoGravar(l), QString()) << "a new settled entry needs 16 and 11 only";
}

TEST_F(ContratoDataTest, FurtherInstalmentsRepeatTheEntryFromItsOwnDueDate)
{
    TDmFinanceiro fin;
    ctrLancamentoGravado(fin, {});
    TQueryDataSet &l = *fin.cdsLanc;
    TQueryDataSet &p = *fin.cdsParcelas;
    // Collects the due dates in the order the list holds them, so the comparison covers their
    // sequence as well as their number.
    const auto vencimentos = [&] {
        QStringList v;
        TDataSetHelper::ForEach(p, [&] { v << f(p, "VENCTO").AsDateTime().date().toString(Qt::ISODate); });
        return v;
    };
    fin.CriarParcelas(2, TPeriodicidade::pSemanal);
    fin.CriarParcelas(3, TPeriodicidade::pMensal);
    // Each date is counted from 31 January and cut to the month's last day. Counted from the one
    // before, the series would stick at the 28th after February.
    EXPECT_EQ(vencimentos(),
              (QStringList{QStringLiteral("2026-02-28"), QStringLiteral("2026-03-31"), QStringLiteral("2026-04-30")}))
        << "a new generation replaces the list; months counted from 31 January";
    EXPECT_EQ(f(p, "VALOR").AsCurrency(), ctrD("100.00")) << "each repeats the whole value";

    p.Edit();
    f(p, "VALOR").SetAsCurrency(ctrD("-0.01"));
    EXPECT_EQ(mensagemAoGravar(p), QStringLiteral("O valor da parcela deve ser maior que zero."));
    // The edit refused for -0.01 is still open and is corrected in place. Only a negative value is
    // refused, although the message speaks of greater than zero.
    f(p, "VALOR").SetAsCurrency(TCurrency());
    EXPECT_EQ(mensagemAoGravar(p), QString()) << "zero passes";

    p.Last();
    p.Edit();
    // One day before the issue of 5 January. The instalment itself may be posted like this; the
    // two dates are compared only when the further instalments are about to be created.
    f(p, "VENCTO").SetAsDateTime(ctrDiaD(2026, 1, 4));
    p.Post();
    // Only the start is compared, because the message goes on with details after the bracket. It
    // is converted to std::string for the matcher.
    EXPECT_THAT(
        ctrMensagem([&] { fin.ValidarCriacaoMaisParcelas(); }).toStdString(),
        ::testing::HasSubstr(
            "A data de emissão do lançamento é maior que o vencimento da parcela. | A emissão do lançamento ("));
    p.Edit();
    // Due on the day of issue is the earliest date accepted, so the list is valid again for the
    // creation below.
    f(p, "VENCTO").SetAsDateTime(ctrDiaD(2026, 1, 5));
    p.Post();

    // Outside contract mode an entry of a contract gets no further instalments here.
    l.Edit();
    // The invoice and the notes are set on the original so that the loop below can tell it from
    // its copies, which must carry neither, while the contract has to be carried over.
    f(l, "CONTRATO").SetAsString(QStringLiteral("{C1}"));
    f(l, "NF_ID").SetAsString(QStringLiteral("{NF}"));
    f(l, "OBSERVACOES").SetAsString(QStringLiteral("nota"));
    l.Post();
    EXPECT_EQ(
        ctrMensagem([&] { fin.ValidarCriacaoMaisParcelas(); }),
        QStringLiteral(
            "Este lançamento está vinculado a um contrato. A criação de mais parcelas deve ser feita no contrato."));
    // In contract mode the same entry may be repeated, since this is how the contract's own screen
    // makes its instalments.
    fin.SetVencimentosDoContrato(true);
    fin.CriarLancamentosDasParcelas();
    // The original and its three copies, one of them from the instalment whose value was set to
    // zero above.
    ASSERT_EQ(l.RecordCount(), 4);
    int copias = 0;
    TDataSetHelper::ForEach(l, [&] {
        if (f(l, "OBSERVACOES").AsString().isEmpty()) {
            ++copias;
            EXPECT_TRUE(f(l, "NF_ID").IsNull()) << "a copy is not billed";
            EXPECT_EQ(f(l, "CONTRATO").AsString(), QStringLiteral("{C1}"));
        }
    });
    EXPECT_EQ(copias, 3);
}

TEST_F(ContratoDataTest, RenegotiationSplitsTheTotalAndRefusesWhatCannotBeRenegotiated)
{
    TDmFinanceiro fin;
    fin.SetVencimentosDoContrato(true);
    ctrLancamentoGravado(
        fin, [](TDataSet &l) { l.FieldByName(QStringLiteral("CONTRATO")).SetAsString(QStringLiteral("{C1}")); });
    TQueryDataSet &l = *fin.cdsLanc;
    TRenegociacaoEmissor r(fin);
    // Lists the gross values with two places, in order, because it matters which instalment
    // receives the odd cents.
    const auto serie = [&] {
        QStringList v;
        TDataSetHelper::ForEach(*fin.cdsParcelas,
                                [&] { v << f(*fin.cdsParcelas, "VALOR_BRUTO").AsCurrency().toString(2); });
        return v;
    };
    // Nothing has been generated yet, so there would be nothing to put in place of the old
    // entries. The refusal comes before any of them is touched.
    EXPECT_EQ(ctrMensagem([&] { r.Renegociar(); }),
              QStringLiteral("Você precisa gerar as parcelas para a renegociação."));
    r.SetMenorVencimento(ctrDiaD(2026, 1, 31));
    r.SetValorTotal(ctrD("1000.00"));
    EXPECT_EQ(ctrMensagem([&] { r.GerarParcelas(); }), QStringLiteral("Quantidade deve ser maior que zero."));
    r.SetQuantidade(3);
    r.GerarParcelas();
    // The cents that do not divide go one each to the last instalments. 1000.00 over 3 leaves one
    // cent, hence 333.34 at the end; 0.02 leaves two, hence 0.00, 0.01, 0.01. The series always
    // adds up to the total.
    EXPECT_EQ(serie(), (QStringList{QStringLiteral("333.33"), QStringLiteral("333.33"), QStringLiteral("333.34")}));
    EXPECT_EQ(f(*fin.cdsParcelas, "VENCTO").AsDateTime().date(), QDate(2026, 2, 28)) << "one period after the date";
    r.SetValorTotal(ctrD("0.02"));
    r.GerarParcelas();
    EXPECT_EQ(serie(), (QStringList{QStringLiteral("0.00"), QStringLiteral("0.01"), QStringLiteral("0.01")}));
    r.SetValorTotal(TCurrency());
    EXPECT_EQ(ctrMensagem([&] { r.GerarParcelas(); }),
              QStringLiteral("Valor total das parcelas deve ser maior que zero."));
    r.SetValorTotal(ctrD("100.00"));
    // An empty date cannot start a series and is refused. The valid date is put back right after.
    r.SetMenorVencimento(TDateTime());
    EXPECT_EQ(ctrMensagem([&] { r.GerarParcelas(); }), QStringLiteral("Vencimento inválido."));
    r.SetMenorVencimento(ctrDiaD(2026, 1, 31));

    // Each case adds a second entry that differs from the first in the one field named. A null
    // valor stands for the settlement, which is a date and not text. For NF_ID the first entry has
    // no invoice at all, and one with and one without also count as different.
    struct Caso
    {
        const char *campo;
        const char *valor;
        const char *mensagem;
    } casos[] = {{"LIQUIDADO", nullptr, "Não é permitido renegociar lançamento(s) liquidado(s)."},
                 {"MOVIMENTO", "D", "Não é permitido renegociar lançamento(s) a pagar."},
                 {"NF_ID", "{NF2}", "Não é permitido renegociar lançamento(s) vinculado a notas fiscais diferentes."},
                 {"CONTRATO", "{C2}", "Não é permitido renegociar lançamento(s) vinculado a contratos diferentes."}};
    for (const Caso &c : casos) {
        TDmFinanceiro outro;
        outro.SetVencimentosDoContrato(true);
        ctrLancamentoGravado(
            outro, [](TDataSet &d) { d.FieldByName(QStringLiteral("CONTRATO")).SetAsString(QStringLiteral("{C1}")); });
        outro.cdsLanc->Append();
        f(*outro.cdsLanc, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
        f(*outro.cdsLanc, "MOVIMENTO").SetAsString(QStringLiteral("C"));
        f(*outro.cdsLanc, "CONTRATO").SetAsString(QStringLiteral("{C1}"));
        f(*outro.cdsLanc, "EMISSAO").SetAsDateTime(ctrDiaD(2026, 1, 5));
        f(*outro.cdsLanc, "VENCIMENTO").SetAsDateTime(ctrDiaD(2026, 3, 1));
        // Given in every case because the ledger would otherwise refuse the settled entry at its
        // own post, before the renegotiation could see it.
        f(*outro.cdsLanc, "CONTA").SetAsString(QStringLiteral("{CONTA}"));
        if (c.valor)
            f(*outro.cdsLanc, c.campo).SetAsString(QString::fromLatin1(c.valor));
        else
            f(*outro.cdsLanc, c.campo).SetAsDateTime(ctrDiaD(2026, 2, 1));
        outro.cdsLanc->Post();
        TRenegociacaoEmissor e(outro);
        e.SetQuantidade(2);
        e.SetValorTotal(ctrD("10.00"));
        e.SetMenorVencimento(ctrDiaD(2026, 1, 31));
        // The entries are examined already when the instalments are generated, so the user learns
        // of the obstacle before a list is shown; the list stays empty.
        EXPECT_EQ(ctrMensagem([&] { e.GerarParcelas(); }), QString::fromUtf8(c.mensagem)) << c.campo;
        EXPECT_TRUE(outro.cdsParcelas->IsEmpty()) << c.campo;
    }
    // The first module's entry is still alone: generating lists and being refused add nothing to
    // the ledger.
    EXPECT_EQ(l.RecordCount(), 1);
}

// The contract screen's road: two stored instalments renegotiated into three, saved with the
// contract; the old ones deleted with the note first, the new ones with the inclusion note.
TEST_F(ContratoDataTest, ARenegotiationSavedWithTheContractReplacesTheInstalmentsOnTheServer)
{
    GetParamManager().SetParamValue(QStringLiteral("ContratoValidarVrProdVencto"), false);
    QString id;
    {
        TContratoDM dm;
        novoContrato(dm);
        parcela(dm, "100.00", ctrDiaD(2026, 2, 10));
        parcela(dm, "200.00", ctrDiaD(2026, 3, 10));
        // The contract is still in insert at this point; Gravar stores it together with its two
        // instalments, as reading them back below confirms.
        ASSERT_EQ(dm.Gravar(), 0);
        id = f(*dm.cdsContratos, "ID").AsString();
    }
    TContratoDM dm;
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(id), false);
    dm.cdsContratos->Open();
    dm.CarregarVencimentos();
    ASSERT_EQ(dm.cdsLanc().RecordCount(), 2);
    dm.cdsContratos->Edit();
    {
        // Works on the contract's own finance module, the one behind cdsLanc, so its changes are
        // saved with the contract and not by a separate call.
        TRenegociacaoEmissor r(dm.Vencimentos());
        EXPECT_EQ(r.ObterValorTotal(), ctrD("300.00"));
        EXPECT_EQ(r.ObterMenorVencimento().date(), QDate(2026, 2, 10));
        r.SetQuantidade(3);
        // The proposed total and date are handed back unchanged, as on a screen where the user
        // accepts them. 300.00 in three gives 100.00 each, due one, two and three months after 10
        // February.
        r.SetValorTotal(r.ObterValorTotal());
        r.SetMenorVencimento(r.ObterMenorVencimento());
        r.GerarParcelas();

        // Without right 18 the old ones are not deleted.
        GetAutorizacao().SetFullAccess([] { return false; });
        // Only the right to delete is denied. Renegotiating includes deleting the old entries, so
        // this one is enough to stop it.
        GetAutorizacao().SetVerificador([](const QString &direito, const QString &) { return direito != u"18"; });
        EXPECT_EQ(ctrMensagem([&] { r.Renegociar(); }),
                  QStringLiteral("Você não tem permissão para executar esta tarefa."));
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        // Drops whatever the refused attempt changed and hides the deleted entries again, so the
        // second attempt starts from the two stored instalments. The generated list is kept and
        // used as it is.
        dm.cdsLanc().CancelUpdates();
        dm.Vencimentos().OcultarParcelasExcluidas();
        ASSERT_EQ(dm.cdsLanc().RecordCount(), 2);

        r.Renegociar();
        EXPECT_EQ(r.LancamentosIncluidos().size(), 3);
        // The two old entries are still in the dataset, flagged as deleted, and have to stay there
        // so that the save can send their flag and note.
        EXPECT_EQ(dm.cdsLanc().RecordCount(), 3) << "the deleted ones are hidden";
    }
    // The contract was put in edit before the renegotiation and is posted before Gravar, so that
    // both go in the same save.
    dm.cdsContratos->Post();
    ASSERT_EQ(dm.Gravar(), 0);

    // A plain finance module that does not hide deleted entries: two flagged ones and three new
    // ones make five.
    TDmFinanceiro lido;
    lido.cdsLanc->AddCondition(QStringLiteral("CONTRATO"), qcEqual, TVariant(id), false);
    // The due date alone does not settle the order, as an old and a new entry both fall on 10
    // March. The gross value puts 100.00 before 200.00.
    lido.cdsLanc->SetIndexFieldNames(QStringLiteral("VENCIMENTO;VALORBRUTO"));
    lido.cdsLanc->Open();
    ASSERT_EQ(lido.cdsLanc->RecordCount(), 5);
    QStringList linhas;
    TDataSetHelper::ForEach(*lido.cdsLanc, [&] {
        TDataSet &l = *lido.cdsLanc;
        // One line for each entry: due date, gross value, deleted flag and the first line of the
        // notes. Whatever the notes hold after the first line break is left out of the comparison.
        linhas << QStringLiteral("%1 %2 %3 %4")
                      .arg(f(l, "VENCIMENTO").AsDateTime().date().toString(Qt::ISODate),
                           f(l, "VALORBRUTO").AsCurrency().toString(2), f(l, "EXCLUIDO").AsString(),
                           f(l, "OBSERVACOES").AsString().section(QStringLiteral("\r\n"), 0, 0));
    });
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("2026-02-10 100.00 1 Esse lançamento foi excluído devido a renegociação."),
                           QStringLiteral("2026-03-10 100.00 0 Esse lançamento foi incluído devido a renegociação."),
                           QStringLiteral("2026-03-10 200.00 1 Esse lançamento foi excluído devido a renegociação."),
                           QStringLiteral("2026-04-10 100.00 0 Esse lançamento foi incluído devido a renegociação."),
                           QStringLiteral("2026-05-10 100.00 0 Esse lançamento foi incluído devido a renegociação.")}));
}
