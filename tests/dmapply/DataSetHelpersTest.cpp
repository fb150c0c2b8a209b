// Field and data-set extensions, record cloning, the log module, the parameter backend over
// "dspParam", AbrirOuAtualizar and the tax-id and phone field forms.

#include "DataRoadFixture.h"

#include "core/CNPJCPFUtils.h"
#include "core/DataSetHelpers.h"
#include "core/DataSetParams.h"
#include "core/DataSetRoutines.h"
#include "core/DmLogClient.h"
#include "core/ParamManager.h"
#include "core/TelefoneUtils.h"

#include <QCryptographicHash>

namespace {

// A client data set opened empty with ID, NOME, QTD and VALOR, filled with the given rows.
class Table : public ::testing::Test
{
protected:
    TQueryDataSet ds;

    // The object name matters to the checks below: the error texts they compare contain "cdsItem",
    // the object name, and not the provider name "dspItem".
    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("cdsItem"));
        ds.SetProviderName(QStringLiteral("dspItem"));
        ds.AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38);
        ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 20);
        ds.AddField(QStringLiteral("QTD"), TFieldType::ftInteger);
        ds.AddField(QStringLiteral("VALOR"), TFieldType::ftCurrency);
        ds.SetPKField(QStringLiteral("ID"));
        ds.OpenEmpty();
    }
    // No ID is assigned here; the key is left to the data set. The amount comes as text so that a
    // value with four decimals, such as 1.1005, never passes through a double.
    void add(const char *nome, int qtd, const char *valor)
    {
        ds.Append();
        field("NOME").SetAsString(QString::fromUtf8(nome));
        field("QTD").SetAsInteger(qtd);
        field("VALOR").SetAsCurrency(TCurrency::parse(QString::fromLatin1(valor)));
        ds.Post();
    }
    TField &field(const char *name) { return ds.FieldByName(QString::fromLatin1(name)); }
};

TEST_F(Table, ForEachVisitsEveryRecordAndRestoresThePosition)
{
    int calls = 0;
    // With no rows the callback must not run at all.
    TDataSetHelper::ForEach(ds, [&] { ++calls; });
    EXPECT_EQ(calls, 0);

    add("b", 1, "1.10");
    add("a", 2, "2.20");
    add("c", 3, "3.30");
    // Starting on the middle record shows two things at once: the walk still begins at the first
    // row, and the cursor comes back to 2 instead of staying on the last row.
    ds.SetRecNo(2);
    QStringList seen;
    TDataSetHelper::ForEach(ds, [&] { seen << field("NOME").AsString(); });
    EXPECT_EQ(seen, (QStringList{u"b"_qs, u"a"_qs, u"c"_qs}));
    EXPECT_EQ(ds.RecNo(), 2);
    // ForEach has to leave the controls enabled again, or bound views would stay frozen after it.
    EXPECT_FALSE(ds.ControlsDisabled());

    seen.clear();
    // The overload with a stop flag reads it after each call: it turns true on the second name, so
    // the third row is never visited.
    TDataSetHelper::ForEach(ds, [&](bool &stop) {
        seen << field("NOME").AsString();
        stop = seen.size() == 2;
    });
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(Table, AggregatesAndValueLists)
{
    // Over no rows the maximum is null and not 0, so a caller can tell "no rows" from a real zero.
    EXPECT_TRUE(TDataSetHelper::Max(ds, field("QTD")).isNull());
    add("b", 4, "1.1005");
    add("a", 2, "2.2");
    add("b", 3, "0.0001");

    EXPECT_EQ(TDataSetHelper::Max(ds, field("QTD")).toInt(), 4);
    EXPECT_EQ(TDataSetHelper::Min(ds, field("QTD")).toInt(), 2);
    // 4 + 2 + 3 = 9; the result keeps the field's integer kind.
    EXPECT_EQ(TDataSetHelper::Sum(ds, field("QTD")).toInt(), 9);
    // 1.1005 + 2.2 + 0.0001 = 3.3006. The currency sum keeps all four decimals, so rounding to
    // cents on the way would fail here.
    EXPECT_EQ(TDataSetHelper::Sum(ds, field("VALOR")).toCurrency(), TCurrency::parse(u"3.3006"_qs));
    // Text cannot be summed, and the refusal is an assertion because it is a mistake in the
    // calling code and not in the data.
    EXPECT_THROW(TDataSetHelper::Sum(ds, field("NOME")), EAssertionFailed);

    // With the last argument true the list is sorted and free of repeats; without it the list
    // follows the records, repeats included.
    EXPECT_EQ(TClientDataSetHelper::ToStringList(ds, field("NOME"), true), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(TClientDataSetHelper::ToStringList(ds, field("NOME")), (QStringList{u"b"_qs, u"a"_qs, u"b"_qs}));
    QStringList distinct;
    // The quantities 4, 2, 3 come back as text in ascending order.
    TDataSetHelper::ValoresDistintos(ds, distinct, field("QTD"));
    EXPECT_EQ(distinct, (QStringList{u"2"_qs, u"3"_qs, u"4"_qs}));

    // A field with the same name but owned by another data set is refused: the check goes by the
    // field's owner and not by its name.
    TQueryDataSet other;
    other.AddField(QStringLiteral("NOME"), TFieldType::ftString, 20);
    EXPECT_THROW(TClientDataSetHelper::ToStringList(ds, other.FieldByName(u"NOME"_qs)), EAssertionFailed);
}

TEST_F(Table, ModificadoFollowsTheStateAndTheUpdateStatus)
{
    add("a", 1, "1");
    // A record still being inserted has no earlier values to compare with, so an assigned field
    // does not count as modified and its previous value counts as empty.
    ds.Append();
    field("NOME").SetAsString(u"novo"_qs);
    EXPECT_FALSE(TFieldHelper::Modificado(field("NOME"))); // insert state
    EXPECT_TRUE(TFieldHelper::ValorAnteriorVazio(field("NOME")));
    ds.Cancel();

    // Merging the change log turns the added row into an unmodified one; without this step it
    // would still have the status of an insert and the edit checks below would not apply.
    ds.MergeChangeLog();
    EXPECT_FALSE(TFieldHelper::Modificado(field("NOME"))); // unmodified
    ds.Edit();
    // Only QTD changes, from 1 to 5, so NOME serves as the control in each of the checks that
    // follow.
    field("QTD").SetAsInteger(5);
    EXPECT_TRUE(TFieldHelper::Modificado(field("QTD"))); // edit state
    EXPECT_FALSE(TFieldHelper::Modificado(field("NOME")));
    ds.Post();
    // After Post the edit state is gone, and the answer now comes from the record's pending
    // update.
    EXPECT_TRUE(TFieldHelper::Modificado(field("QTD"))); // modified, until applied
    EXPECT_FALSE(TFieldHelper::Modificado(field("NOME")));
    EXPECT_EQ(TFieldHelper::ValorAtual(field("QTD")).toInt(), 5);
    EXPECT_EQ(TFieldHelper::ValorAtual(field("NOME")).toString(), u"a"_qs);
    // QTD is the one changed field. Leaving out NOME still finds it, while leaving out QTD finds
    // nothing.
    EXPECT_TRUE(TDataSetHelper::ModificadoExceto(ds, {&field("NOME")}));
    EXPECT_FALSE(TDataSetHelper::ModificadoExceto(ds, {&field("QTD")}));
    // The previous value is the 1 from before the edit, so it is not empty.
    EXPECT_FALSE(TFieldHelper::ValorAnteriorVazio(field("QTD")));
    ds.MergeChangeLog();
    EXPECT_FALSE(TFieldHelper::Modificado(field("QTD")));
}

TEST_F(Table, DisplayLabelsAreGivenInCodeOnly)
{
    const std::vector<std::pair<QString, QString>> labels{
        {u"ID"_qs, u"Código"_qs}, {u"NOME"_qs, u"Nome"_qs}, {u"QTD"_qs, u"Quantidade"_qs}, {u"VALOR"_qs, u"Valor"_qs}};
    // The end iterator minus one drops the VALOR pair. A list that misses a field is refused, so a
    // new column cannot go without a label unnoticed.
    EXPECT_THROW(TDataSetHelper::DefinirDisplayLabels(ds, {labels.begin(), labels.end() - 1}), EAssertionFailed);
    // A label already set on the field clashes with the list even though the list is complete.
    field("QTD").SetDisplayLabel(u"Qtd."_qs);
    try {
        TDataSetHelper::DefinirDisplayLabels(ds, labels);
        FAIL();
    } catch (const EAssertionFailed &) {
        // The assertion type is caught ahead of EError to keep the two failures apart: the message
        // compared below must come from the label clash and not from the check for a complete
        // list.
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(),
                  u"DisplayLabel não deve ser informado no DataSet. cdsItem Field: QTD DisplayLabel: Qtd."_qs);
    }
}

TEST_F(Table, HashLocateFindKeyAndExcluirTodos)
{
    // The hash is the MD5, in hex, of the field names joined in field order without separators. No
    // row exists yet, so the data plays no part, but renaming or reordering a field changes it.
    EXPECT_EQ(TDataSetHelper::HashCampos(ds),
              QString::fromLatin1(QCryptographicHash::hash("IDNOMEQTDVALOR", QCryptographicHash::Md5).toHex()));
    add("a", 1, "1");
    add("b", 2, "2");
    EXPECT_TRUE(TDataSetHelper::Localizar(ds, field("NOME"), TVariant(u"b"_qs)));
    EXPECT_EQ(field("QTD").AsInteger(), 2);
    // A miss is an ordinary false here, unlike FindKeyOuErro below, which raises.
    EXPECT_FALSE(TDataSetHelper::Localizar(ds, field("NOME"), TVariant(u"z"_qs)));

    // The key values are matched against the index fields, so NOME must be the index before "a"
    // can be sought.
    ds.SetIndexFieldNames(u"NOME"_qs);
    TDataSetHelper::FindKeyOuErro(ds, {TVariant(u"a"_qs)});
    EXPECT_EQ(field("QTD").AsInteger(), 1);
    try {
        TDataSetHelper::FindKeyOuErro(ds, {TVariant(u"z"_qs)});
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), u"cdsItem: Registro não encontrado!"_qs);
    }

    TDataSetHelper::ExcluirTodos(ds);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(Table, CloningCopiesIntoANewRecordWithItsOwnKey)
{
    add("a", 7, "1.5");
    const QString key = field("ID").AsString();
    // A read-only field is skipped by cloning, which the null check on VALOR below relies on.
    field("VALOR").SetReadOnly(true);

    // The new record is left in insert state, so the caller still decides between Post and Cancel.
    // ID is ignored because copying it would give two records the same key.
    TDataSetUtils::ClonarRegistroIgnorandoCampos(ds, {u"ID"_qs});
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_FALSE(field("ID").AsString().isEmpty());
    EXPECT_NE(field("ID").AsString(), key);
    EXPECT_EQ(field("NOME").AsString(), u"a"_qs);
    EXPECT_EQ(field("QTD").AsInteger(), 7);
    EXPECT_TRUE(field("VALOR").IsNull()); // read-only: not copied
    // Posting makes the clone the current record, so the next call copies from it and again finds
    // 7 in QTD.
    ds.Post();

    TDataSetUtils::ClonarRegistroEspecificandoCampos(ds, {u"QTD"_qs});
    EXPECT_TRUE(field("NOME").IsNull());
    EXPECT_EQ(field("QTD").AsInteger(), 7);
    ds.Cancel();
    // An unknown field name must not leave a half-made record behind, hence the check that the
    // data set is still browsing.
    EXPECT_THROW(TDataSetUtils::ClonarRegistroEspecificandoCampos(ds, {u"NADA"_qs}), EError);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}

TEST(DmLogClient, InserirLogFillsTheRow)
{
    TDmLogClient log;
    // User and clock are replaceable functions; fixed results make the stored row predictable.
    log.UsuarioAtual = [] { return chave(5); };
    log.Agora = [] { return TDateTime(45351.5); };
    // A negative number of days is stored as null, while 30 in the next call is stored as it is.
    log.InserirLog(chave(1), u"Contrato cancelado"_qs, -1);
    log.InserirLog(chave(2), u"Outro"_qs, 30);

    TQueryDataSet &ds = log.cdsLog;
    ASSERT_TRUE(ds.Locate(u"LOG_ID"_qs, TVariant(chave(1))));
    EXPECT_EQ(ds.FieldByName(u"PESSOA_ID"_qs).AsString(), chave(5));
    // The action text is not among the arguments: InserirLog fills it in itself.
    EXPECT_EQ(ds.FieldByName(u"LOG_ACAO"_qs).AsString(), u"Personalizada"_qs);
    EXPECT_EQ(ds.FieldByName(u"DESCRICAO"_qs).AsString(), u"Contrato cancelado"_qs);
    // The .5 is noon, so the check also covers the time of day and not just the date.
    EXPECT_EQ(ds.FieldByName(u"DATA_HORA"_qs).AsDateTime(), TDateTime(45351.5));
    EXPECT_TRUE(ds.FieldByName(u"DIAS_PARA_EXCLUSAO"_qs).IsNull());
    ASSERT_TRUE(ds.Locate(u"LOG_ID"_qs, TVariant(chave(2))));
    EXPECT_EQ(ds.FieldByName(u"DIAS_PARA_EXCLUSAO"_qs).AsInteger(), 30);
    // Both rows are posted but still pending; InserirLog does not send them to a server.
    EXPECT_EQ(ds.ChangeCount(), 2);
}

TEST(FieldForms, MaskOnDisplayDigitsOnEdit)
{
    TQueryDataSet ds;
    // The sizes fit the bare digits only: 14 for a CNPJ, whose masked form takes 18 characters,
    // and 11 for a mobile number, whose masked form takes 15.
    TField &doc = ds.AddField(u"CNPJ_CPF"_qs, TFieldType::ftString, 14);
    TField &fone = ds.AddField(u"CELULAR"_qs, TFieldType::ftString, 11);
    fone.SetDisplayLabel(u"Celular"_qs);
    TCNPJCPFUtils::LigarEventosParaFormatacao({&doc});
    TTelefoneUtils::LigarEventosParaFormatacao({&fone});
    ds.OpenEmpty();
    ds.Append();
    // An empty field shows nothing, not a mask without digits.
    EXPECT_EQ(doc.DisplayText(), QString());
    doc.SetText(u"111.444.777-35"_qs);
    fone.SetText(u"(11) 98765-4321"_qs);
    EXPECT_EQ(doc.AsString(), u"11144477735"_qs);
    EXPECT_EQ(doc.DisplayText(), u"111.444.777-35"_qs);
    EXPECT_EQ(fone.AsString(), u"11987654321"_qs);
    EXPECT_EQ(fone.DisplayText(), u"(11) 98765-4321"_qs);
    // A grid, which shows every row and not the current one, shows the same masks.
    ASSERT_TRUE(fone.OnGetValueText);
    EXPECT_EQ(fone.OnGetValueText(TVariant(u"11987654321"_qs)), u"(11) 98765-4321"_qs);
    // The digit count picks the mask: 14 digits give the CNPJ form, while the 11 digits above gave
    // the CPF form. The value passed in is formatted, not the one the field holds.
    EXPECT_EQ(doc.OnGetValueText(TVariant(u"11222333000181"_qs)), u"11.222.333/0001-81"_qs);

    TTelefoneUtils::ValidarTelefone(fone, 11);
    try {
        // The same 11 digits that passed above fail when 10 are required. The message names the
        // field by its display label, not by CELULAR.
        TTelefoneUtils::ValidarTelefone(fone, 10);
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), u"\"Celular\" inválido. Informe os 10 dígitos"_qs);
    }
    // An empty field passes whatever length is required; whether a number must be given is not
    // decided here.
    fone.Clear();
    TTelefoneUtils::ValidarTelefone(fone, 10);

    try {
        // The handlers are already in place from the first call, and a second hookup is refused
        // instead of silently replacing them.
        TTelefoneUtils::LigarEventosParaFormatacao({&fone});
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(u"CELULAR tem evento associado no OnGetText"_qs)) << e.message().toStdString();
    }
    TField &outro = ds.FieldByName(u"CNPJ_CPF"_qs);
    // Clearing OnGetText lets the check get as far as OnSetText, which proves that each handler is
    // tested on its own.
    outro.OnGetText = nullptr;
    try {
        TCNPJCPFUtils::LigarEventosParaFormatacao({&outro});
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().contains(u"CNPJ_CPF tem evento associado no OnSetText"_qs))
            << e.message().toStdString();
    }
    EXPECT_THROW(TTelefoneUtils::LigarEventosParaFormatacao({}), EAssertionFailed);
}

// Over the fake server: AbrirOuAtualizar and the parameter backend.
using ServerTables = DataRoadFixture;

TEST_F(ServerTables, AbrirOuAtualizarReReadsAndKeepsTheRecordNumber)
{
    AbrirOuAtualizar(cliente);
    EXPECT_EQ(fake.getRecordsCalls, 1);
    cliente.SetRecNo(2);
    // Row 1, column 1 is the name in the second record, changed on the server behind the client's
    // back.
    fake.tables[u"dspCliente"_qs].rows[1][1] = TVariant(u"Bruna"_qs);

    // The data set is open by now, so this call reads it again, which the second GetRecords shows.
    AbrirOuAtualizar(cliente);
    EXPECT_EQ(fake.getRecordsCalls, 2);
    EXPECT_EQ(cliente.RecNo(), 2);
    EXPECT_EQ(cliente.FieldByName(u"NOME"_qs).AsString(), u"Bruna"_qs);

    // With the last row gone, record number 2 no longer exists and the cursor falls back to 1.
    fake.tables[u"dspCliente"_qs].rows.pop_back();
    AbrirOuAtualizar(cliente);
    EXPECT_EQ(cliente.RecNo(), 1);

    editCliente(chave(1), "QTD", TVariant(8));
    // Reading again would throw away the unsaved edit, so the call raises and the pending change
    // survives.
    EXPECT_THROW(AbrirOuAtualizar(cliente), EError);
    EXPECT_EQ(cliente.ChangeCount(), 1);
}

class ParamBackend : public DataRoadFixture
{
protected:
    void SetUp() override
    {
        DataRoadFixture::SetUp();
        using F = TFakeDataSnap;
        // The single row has neither company nor user, which makes it the global one. The fake
        // finds a row by column 0 alone, here NOME, which several scopes can share, so this row
        // has to stay ahead of the company's SMTP_HOST for the later update to reach it.
        fake.tables[u"dspParam"_qs] = {
            {F::def("NOME", TFieldType::ftString, 30), F::def("EMPRESA_ID", TFieldType::ftFixedChar, 38),
             F::def("USUARIO_ID", TFieldType::ftFixedChar, 38), F::def("VALOR", TFieldType::ftString, 1000),
             F::def("DADOS", TFieldType::ftBlob), F::def("SECRETO", TFieldType::ftFixedChar, 1)},
            {{TVariant(u"SMTP_HOST"_qs), TVariant::null(), TVariant::null(), TVariant(u"smtp.global"_qs),
              TVariant::null(), TVariant(u"0"_qs)}}};
    }
};

TEST_F(ParamBackend, LoadsAndWritesRowsOfEveryScope)
{
    TDataSetParams backend(&provider);
    std::vector<TParamRow> rows = backend.Load();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nome, u"SMTP_HOST"_qs);
    EXPECT_TRUE(rows[0].empresaId.isEmpty());
    EXPECT_EQ(rows[0].valor, u"smtp.global"_qs);
    EXPECT_FALSE(rows[0].dados.has_value());

    backend.Apply({u"SMTP_HOST"_qs, chave(1), QString(), u"smtp.empresa"_qs, std::nullopt, false});
    backend.Apply({u"SMTP_HOST_USUARIO"_qs, chave(1), chave(5), u"smtp.meu"_qs, std::nullopt, false});
    // The length is given because the first byte is zero and would otherwise end the literal. This
    // row carries a blob and no text.
    backend.Apply({u"LAYOUT"_qs, QString(), chave(5), std::nullopt, QByteArray("\x00\x01", 2), false});
    // The global row exists already, so this is an update. One loaded row plus three inserts gives
    // the 4 rows expected below, from 4 requests.
    backend.Apply({u"SMTP_HOST"_qs, QString(), QString(), u"smtp.novo"_qs, std::nullopt, false});
    EXPECT_EQ(fake.applyCalls, 4);
    EXPECT_EQ(fake.rowCount(u"dspParam"_qs), 4);
    EXPECT_EQ(backend.DataSet().ChangeCount(), 0);

    // A second backend starts without local rows, so what it returns can only come from the
    // server.
    TDataSetParams fresh(&provider);
    rows = fresh.Load();
    ASSERT_EQ(rows.size(), 4u);
    auto find = [&](const QString &nome, const QString &empresa, const QString &usuario) {
        for (const TParamRow &r : rows)
            if (r.nome == nome && r.empresaId == empresa && r.usuarioId == usuario)
                return r;
        return TParamRow{};
    };
    EXPECT_EQ(find(u"SMTP_HOST"_qs, {}, {}).valor, u"smtp.novo"_qs);
    EXPECT_EQ(find(u"SMTP_HOST"_qs, chave(1), {}).valor, u"smtp.empresa"_qs);
    EXPECT_EQ(find(u"SMTP_HOST_USUARIO"_qs, chave(1), chave(5)).valor, u"smtp.meu"_qs);
    EXPECT_EQ(find(u"LAYOUT"_qs, {}, chave(5)).dados, QByteArray("\x00\x01", 2));
    // A missing text stays apart from an empty one: the null column comes back as an optional
    // without a value.
    EXPECT_FALSE(find(u"LAYOUT"_qs, {}, chave(5)).valor.has_value());
}

TEST_F(ParamBackend, ManagerReadsAllScopesWithTheUserOverride)
{
    TParamManager manager;
    manager.SetUserID(chave(5));
    manager.SetCompanyID(chave(1));
    // A factory is passed instead of a backend, so each manager owns a backend of its own.
    manager.SetRemoteBackendFactory([this] { return std::make_unique<TDataSetParams>(&provider); });
    manager.RegisterParam(u"SMTP_HOST"_qs, QString(), ssCompany, psRemote);
    manager.RegisterParam(u"SMTP_HOST_USUARIO"_qs, QString(), ssUserCompany, psRemote);
    manager.RegisterParam(u"PlayerID"_qs, 0, ssGlobal, psRemote);
    manager.RegisterParam(u"Coluna"_qs, QString(), ssUser, psRemote);
    manager.OpenRemote();

    manager.SetParamValue(u"SMTP_HOST"_qs, u"smtp.empresa"_qs);
    // The user's parameter still has its empty default, so the company's value is returned.
    EXPECT_EQ(manager.GetUserOrCompanyValue(u"SMTP_HOST"_qs).toString(), u"smtp.empresa"_qs);
    manager.SetParamValue(u"SMTP_HOST_USUARIO"_qs, u"smtp.meu"_qs);
    // Once the parameter with the _USUARIO suffix has a value, it wins over the company's,
    // although the caller asks for the plain name.
    EXPECT_EQ(manager.GetUserOrCompanyValue(u"SMTP_HOST"_qs).toString(), u"smtp.meu"_qs);
    manager.SetParamValue(u"PlayerID"_qs, 3);
    manager.SetParamValue(u"Coluna"_qs, u"NOME"_qs);

    // What the server stored, read by a new manager.
    TParamManager other;
    other.SetUserID(chave(5));
    other.SetCompanyID(chave(1));
    other.SetRemoteBackendFactory([this] { return std::make_unique<TDataSetParams>(&provider); });
    other.RegisterParam(u"SMTP_HOST"_qs, QString(), ssCompany, psRemote);
    other.RegisterParam(u"SMTP_HOST_USUARIO"_qs, QString(), ssUserCompany, psRemote);
    other.RegisterParam(u"PlayerID"_qs, 0, ssGlobal, psRemote);
    other.RegisterParam(u"Coluna"_qs, QString(), ssUser, psRemote);
    other.OpenRemote();
    EXPECT_EQ(other.GetUserOrCompanyValue(u"SMTP_HOST"_qs).toString(), u"smtp.meu"_qs);
    // GetParamValue reads exactly the named parameter, so the user's override does not hide the
    // company's value here.
    EXPECT_EQ(other.GetParamValue(u"SMTP_HOST"_qs).toString(), u"smtp.empresa"_qs);
    EXPECT_EQ(other.GetParamValue(u"PlayerID"_qs).toInt(), 3);
    EXPECT_EQ(other.GetParamValue(u"Coluna"_qs).toString(), u"NOME"_qs);
}

} // namespace
