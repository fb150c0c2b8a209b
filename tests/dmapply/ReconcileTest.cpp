// Reconcile messages: the rule table alone, then the handlers over the fake server, where each
// refused save reaches the user as its message and every pending change is kept.

#include "DataRoadFixture.h"

#include "core/ReconcileMessages.h"

namespace {

// One row of the rule table. The expected value is compared whole, so its two flags count as much
// as its text: {true, false} for a registered constraint, {true, true} for the other texts that
// have a rule, {false, false} for a text passed on behind the data set's name.
struct RuleCase
{
    const char *name;
    QString server;
    // The same server text can give another message under another kind: the reference text is a
    // refused delete under ukDelete, but plain text under ukInsert.
    TUpdateKind kind;
    bool registered; // UNQ_CLIENTE_NOME registered with the NOME field
    TReconcileMessage expected;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RuleCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString UniqueText = QStringLiteral(
    "Violation of UNIQUE KEY constraint 'UNQ_CLIENTE_NOME'. Cannot insert duplicate key in object 'dbo.CLIENTE'.");
const QString ReferenceText =
    QStringLiteral("The DELETE statement conflicted with the REFERENCE constraint \"FK_CONTATO_CLIENTE\".");
const QString ChangedText = QStringLiteral("Record not found or changed by another user");

class ReconcileRules : public ::testing::TestWithParam<RuleCase>
{};

TEST_P(ReconcileRules, GiveTheUsersMessage)
{
    const RuleCase &c = GetParam();
    TSQLUtilsMSSQL sql;
    // Answers as a data set with registered messages would. The two parts are joined in the
    // result, the text first and then "Ana"; nullopt leads to the general duplicate text with the
    // server's words after it.
    TConstraintLookup lookup = [&](const QString &name) -> std::optional<TConstraintMessage> {
        if (c.registered && name == QLatin1String("UNQ_CLIENTE_NOME"))
            return TConstraintMessage{QStringLiteral("Já existe um cliente com o nome "), QStringLiteral("Ana")};
        return std::nullopt;
    };
    // An empty label means that the column is not known here. PRODUTO_ID therefore gives "Produto"
    // é obrigatório., while EMPRESA_ID leaves the server's sentence as it came.
    TColumnLabel rotulo = [](const QString &column) {
        return column == u"PRODUTO_ID" ? QStringLiteral("Produto") : QString();
    };
    EXPECT_EQ(MensagemReconcile(sql, c.server, c.kind, QStringLiteral("cdsCliente"), lookup, rotulo), c.expected);
}

const QString Referenciado = QStringLiteral(
    "Desculpe, não é possível excluir este item. \r\nExistem registros relacionados em outras partes do sistema.");
const QString Alterado =
    QStringLiteral("Não foi possível gravar suas alterações.\r\n\r\n"
                   "Os dados foram modificados por outro usuário enquanto você estava visualizando.");

// The unique rule also finds unq_ in lower case. Of a validation error everything up to
// "ValidationError: " is cut, and #Date(45351)# is written as 29/02/2024, the day 45351 days after
// 30/12/1899. A text without a rule for its kind keeps the server's words behind "cdsCliente: ".
INSTANTIATE_TEST_SUITE_P(
    Rules, ReconcileRules,
    ::testing::Values(
        RuleCase{"RegisteredUniqueKeyWithFieldValue",
                 UniqueText,
                 TUpdateKind::ukInsert,
                 true,
                 {true, false, QStringLiteral("Já existe um cliente com o nome Ana")}},
        RuleCase{"UnregisteredUniqueKey",
                 UniqueText,
                 TUpdateKind::ukModify,
                 false,
                 {true, true, QStringLiteral("Cadastro duplicado não permitido: ") + UniqueText}},
        RuleCase{"UniqueIdentifierInAnyCase",
                 QStringLiteral("index unq_x violated"),
                 TUpdateKind::ukInsert,
                 false,
                 {true, true, QStringLiteral("Cadastro duplicado não permitido: index unq_x violated")}},
        RuleCase{"ServerValidationShowsOnlyItsText",
                 QStringLiteral("Trigger: ValidationError: Contrato vencido em #Date(45351)#"),
                 TUpdateKind::ukModify,
                 false,
                 {true, true, QStringLiteral("Contrato vencido em 29/02/2024")}},
        RuleCase{"ServerRequiredColumnNamedByItsLabel",
                 QStringLiteral("ValidationError: O campo PRODUTO_ID é obrigatório."),
                 TUpdateKind::ukInsert,
                 false,
                 {true, true, QStringLiteral("\"Produto\" é obrigatório.")}},
        RuleCase{"ServerRequiredColumnTheClientDoesNotHold",
                 QStringLiteral("ValidationError: O campo EMPRESA_ID é obrigatório."),
                 TUpdateKind::ukInsert,
                 false,
                 {true, true, QStringLiteral("O campo EMPRESA_ID é obrigatório.")}},
        RuleCase{"ReferencedDelete", ReferenceText, TUpdateKind::ukDelete, false, {true, true, Referenciado}},
        RuleCase{"ReferenceOnInsertIsPlain",
                 ReferenceText,
                 TUpdateKind::ukInsert,
                 false,
                 {false, false, QStringLiteral("cdsCliente: ") + ReferenceText}},
        RuleCase{"ChangedByAnotherUserOnModify", ChangedText, TUpdateKind::ukModify, false, {true, true, Alterado}},
        RuleCase{"ChangedByAnotherUserOnDelete", ChangedText, TUpdateKind::ukDelete, false, {true, true, Alterado}},
        RuleCase{"ChangedTextOnInsertIsPlain",
                 ChangedText,
                 TUpdateKind::ukInsert,
                 false,
                 {false, false, QStringLiteral("cdsCliente: ") + ChangedText}},
        RuleCase{"AnythingElseIsPlain",
                 QStringLiteral("disk full"),
                 TUpdateKind::ukModify,
                 false,
                 {false, false, QStringLiteral("cdsCliente: disk full")}}),
    [](const ::testing::TestParamInfo<RuleCase> &rule) { return std::string(rule.param.name); });

// The handlers on a real save: the message the user sees, and nothing lost.
class ReconcileOnSave : public DataRoadFixture
{
protected:
    // One save sends the changes of all three data sets and the refused record can be in a detail,
    // so each gets its handlers. Ligar throws on a data set that already has them, so a test must
    // not call it again for these.
    void SetUp() override
    {
        DataRoadFixture::SetUp();
        TReconcileHandlers::Ligar(cliente);
        TReconcileHandlers::Ligar(contato);
        TReconcileHandlers::Ligar(telefone);
        openAll();
    }

    // Saves and returns the message of the EValidationError raised.
    QString saveError()
    {
        // The first matching clause wins, so EValidationError has to be caught ahead of EError.
        // The "<EError> " mark makes an error of the wrong type fail the comparison even when its
        // text is right.
        try {
            connection.ApplyCDS({&cliente}, 0);
        } catch (const EValidationError &e) {
            return e.message();
        } catch (const EError &e) {
            return QStringLiteral("<EError> ") + e.message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(ReconcileOnSave, UniqueKeyUsesTheRegisteredMessage)
{
    // Because the NOME field is passed along, its value in the refused record, "Ana", is put after
    // the registered text.
    cliente.AddErrorMessage(QStringLiteral("UNQ_CLIENTE_NOME"), QStringLiteral("Já existe um cliente com o nome "),
                            &cliente.FieldByName(QStringLiteral("NOME")));
    editCliente(chave(2), "NOME", TVariant(QStringLiteral("Ana")));
    // Gives each detail one change, so the checks below can tell that a refusal on the master
    // keeps the details' changes too.
    editDetails();

    EXPECT_EQ(saveError(), QStringLiteral("Já existe um cliente com o nome Ana"));
    EXPECT_EQ(fake.applied, 0);
    EXPECT_EQ(cliente.ChangeCount(), 1);
    EXPECT_EQ(contato.ChangeCount(), 1);
    EXPECT_EQ(telefone.ChangeCount(), 1);
    // The user reads the registered text, while the data set still holds the server's own words
    // with the constraint name.
    EXPECT_TRUE(cliente.ReconcileMessage.contains(QStringLiteral("UNQ_CLIENTE_NOME")));
}

TEST_F(ReconcileOnSave, ForeignKeyOnDelete)
{
    ASSERT_TRUE(cliente.Locate(QStringLiteral("ID"), TVariant(chave(1))));
    cliente.Delete();

    EXPECT_EQ(saveError(), Referenciado);
    EXPECT_EQ(cliente.ChangeCount(), 1);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspCliente")), 2);
}

TEST_F(ReconcileOnSave, ChangedByAnotherUser)
{
    // Changed after SetUp opened the data sets, so the client still holds the old QTD and its save
    // no longer matches the stored row.
    fake.tables[QStringLiteral("dspCliente")].rows[1][2] = TVariant(99); // someone else saved QTD of Bruno
    editCliente(chave(2), "QTD", TVariant(3));

    EXPECT_EQ(saveError(), Alterado);
    EXPECT_EQ(cliente.ChangeCount(), 1);
    // The user's 3 stays in the record; it is not replaced by the 99 on the server.
    EXPECT_EQ(cliente.FieldByName(QStringLiteral("QTD")).AsInteger(), 3);
}

TEST_F(ReconcileOnSave, ServerValidation)
{
    editCliente(chave(1), "QTD", TVariant(-1));
    editDetails();

    EXPECT_EQ(saveError(), QStringLiteral("A quantidade não pode ser negativa."));
    // One change of the customer and the two of editDetails.
    EXPECT_EQ(pending(), 3);
    EXPECT_EQ(fake.applied, 0);
}

TEST_F(ReconcileOnSave, ServerRequiredColumnIsTheFieldsRequiredError)
{
    telefone.FieldByName(QStringLiteral("NUMERO")).SetDisplayLabel(QStringLiteral("Telefone"));
    telefone.Append();
    telefone.FieldByName(QStringLiteral("ID")).SetAsString(chave(22));
    telefone.FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(chave(1));
    // Post accepts the row without NUMERO; the gap only shows when the server refuses the save.
    telefone.Post();
    try {
        connection.ApplyCDS({&cliente}, 0);
        FAIL() << "save accepted";
    } catch (const ERequiredFieldError &e) {
        // The form turns it into the screen's label and brings the editor forward.
        EXPECT_EQ(e.message(), QStringLiteral("\"Telefone\" é obrigatório."));
        // Compared by address: the error must point to this data set's own field, not just carry
        // its name.
        EXPECT_EQ(e.field(), &telefone.FieldByName(QStringLiteral("NUMERO")));
    }
    EXPECT_EQ(telefone.ChangeCount(), 1);
}

TEST_F(ReconcileOnSave, SavingAgainAfterCorrectingStoresEverything)
{
    editCliente(chave(1), "QTD", TVariant(-1));
    editDetails();
    ASSERT_EQ(saveError(), QStringLiteral("A quantidade não pode ser negativa."));

    // Edits the record whose change is still pending; the details are left alone and must go out
    // with this second save.
    editCliente(chave(1), "QTD", TVariant(4));
    EXPECT_EQ(saveError(), QStringLiteral("<no error>"));
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(fake.value(QStringLiteral("dspCliente"), chave(1), QStringLiteral("QTD")).toInt(), 4);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
}

TEST_F(ReconcileOnSave, PostErrorRegisteredUnderTheWholeText)
{
    cliente.FieldByName(QStringLiteral("NOME")).SetRequired(true);
    // The key is the complete message of the failed Post, quotes included, instead of a constraint
    // name. No field is passed, so the registered text is shown alone.
    cliente.AddErrorMessage(QStringLiteral("\"NOME\" é obrigatório."), QStringLiteral("Informe o nome do cliente."));
    cliente.Append();
    try {
        cliente.Post();
        FAIL() << "post accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o nome do cliente."));
    }
}

TEST(ReconcileHandlers, RefuseADataSetThatHasHandlersAlready)
{
    TQueryDataSet ds;
    TReconcileHandlers::Ligar(ds);
    EXPECT_THROW(TReconcileHandlers::Ligar(ds), EAssertionFailed);
}

} // namespace
