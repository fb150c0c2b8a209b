/*
 * Checks the declared remote interfaces, with their identifiers, parents and operations, against
 * signatures written out by hand. Each operation is turned into one line of text, so a changed
 * spelling, direction, type or order shows up as a plain string difference. A parameterised test
 * looks up one interface per row and compares the operations that follow the shared data set ones;
 * those seven shared operations are checked for all their services in a test of their own. The
 * last test covers how parameters divide into request and answer names.
 */
#include "remote/RemoteDeclarations.h"

#include <gtest/gtest.h>

namespace {

// The declared type name wins over the general kind, so a structure prints as TUserInfo and
// attaching the wrong one is noticed. Without a declared name, the name of the kind is printed.
QString typeText(TRpcType type, const QString &typeName)
{
    return typeName.isEmpty() ? rpcTypeName(type) : typeName;
}

// "Op(in A: AnsiString; out B: Boolean): Integer"
QString signature(const TRemoteOperation &op)
{
    QStringList params;
    // Parameters keep their declared order, so swapping two of them changes the text even when
    // their types are equal.
    for (const auto &p : op.params) {
        // A direction that is neither rdIn nor rdOut prints as inout, the form expected for
        // OwnerData in the AS_ operations.
        const char *dir = p.direction == TRemoteDirection::rdIn    ? "in"
                          : p.direction == TRemoteDirection::rdOut ? "out"
                                                                   : "inout";
        // All three values go into one arg call, which replaces the markers in a single pass.
        // Chained calls would also expand a marker that arrived inside a name.
        params << QStringLiteral("%1 %2: %3").arg(QLatin1String(dir), p.name, typeText(p.type, p.typeName));
    }
    // Without parameters the joined text is empty and the brackets remain, as in Logout().
    QString text = QStringLiteral("%1(%2)").arg(op.name, params.join(QStringLiteral("; ")));
    // rtNone stands for an operation without a result, and the text then ends at the bracket:
    // "Ping()" beside "ProximoNossoNumero(): Integer".
    if (op.resultType != TRpcType::rtNone)
        text += QStringLiteral(": ") + typeText(op.resultType, op.resultTypeName);
    return text;
}

// An interface's list holds the inherited AS_ operations in front of its own, so they are skipped
// by position and not by name. The position holds because a separate test below pins those first
// seven.
QStringList ownOperations(const TRemoteInterface &i)
{
    QStringList result;
    // The parent's name decides: these two parents bring the seven AS_ operations, while others,
    // such as IROService and IROEventSink, skip nothing. A new interface with another data set
    // parent would need its name added here.
    const qsizetype inherited =
        (i.parent == QLatin1String("IAppServer") || i.parent == QLatin1String("IBaseDataSnapService")) ? 7 : 0;
    // A list with seven operations or fewer gives an empty result, which then differs from the
    // expected list in the comparison.
    for (qsizetype k = inherited; k < i.operations.size(); ++k)
        result << signature(i.operations[k]);
    return result;
}

// One expected interface. The plain pointers refer to string literals, which stay valid for the
// whole run.
struct InterfaceCase
{
    const char *library;
    // Also becomes the test's name suffix, so it has to be unique among the rows and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char *wireName;
    const char *name;
    const char *identifier;
    const char *parent;
    QStringList operations; // own operations in declaration order
};

const QString A = QStringLiteral("AnsiString");

class RemoteInterfaces : public ::testing::TestWithParam<InterfaceCase>
{};

TEST_P(RemoteInterfaces, AreDeclaredAsTheLibrariesSpellThem)
{
    const auto &c = GetParam();
    const TRemoteInterface *i = RemoteDeclarations::find(QLatin1String(c.library), QLatin1String(c.wireName));
    // Ends the test when the lookup finds nothing, since the checks below read through the
    // pointer.
    ASSERT_NE(i, nullptr) << c.wireName;
    EXPECT_EQ(i->name, QLatin1String(c.name));
    // Compared as text, so the braces, the hyphens and the upper case digits are all part of the
    // expected value.
    EXPECT_EQ(i->identifier, QLatin1String(c.identifier));
    EXPECT_EQ(i->parent, QLatin1String(c.parent));
    // Compares whole lists: a missing, extra or moved operation fails as surely as a misspelt one.
    EXPECT_EQ(ownOperations(*i), c.operations);
}

// What DataSnapService holds after the seven AS_ operations. GerarLog leads because its parent,
// IBaseDataSnapService, adds it as the eighth operation, and ownOperations skips no more than
// seven.
const QStringList dataSnapOwn{"GerarLog(in ID: AnsiString; in MensagemLog: AnsiString)",
                              "ApplyDeltas(in ADeltaArray: TDeltaArray; in MaxErrors: Integer): TUpdateResultArray",
                              "GetGeneratorValue(in GeneratorName: AnsiString): Integer",
                              "ExecuteSQL(in SQL: AnsiString)",
                              "GetServerDateTime(): DateTime",
                              "GetDatabaseDateTime(): DateTime",
                              "DisableNotifications()",
                              "EnableNotifications()"};

// The five parameters that Login, Login2 and Login3 of NevraLoginService begin with. It is put in
// for %1 in their signatures, so a change here alters all three expectations.
const QString productLogin = QStringLiteral("in NomeUsuario: AnsiString; in Senha: AnsiString; in ModuloID: Integer; "
                                            "in NomeComputador: AnsiString; in VersaoCliente: AnsiString");

// Twelve rows, five for the first library and seven for the second. Names must be copied exactly
// as declared, even when two look alike: Update gives back FileData, but Backup gives back
// FilaData. The order inside a row matters as well; in NevraLoginService, Login3 comes after
// Logout. The closing lambda names each test after its wire name, so a failure shows the service
// and not a row number.
INSTANTIATE_TEST_SUITE_P(
    Libraries, RemoteInterfaces,
    ::testing::Values(
        InterfaceCase{"LibRO",
                      "LoginService",
                      "ILoginService",
                      "{5489F56A-79BC-496D-BFF3-29D047353807}",
                      "IROService",
                      {"Login(in UserName: AnsiString; in Password: AnsiString; in ClientVersion: AnsiString; out "
                       "LoggedUser: TUserInfo)",
                       "Login2(in UserName: AnsiString; in Password: AnsiString; in ClientVersion: AnsiString; in "
                       "MacAddress: AnsiString; out LoggedUser: TUserInfo)",
                       "Login3(in UserName: AnsiString; in Password: AnsiString; in ClientVersion: AnsiString; in "
                       "MacAddress: AnsiString; out LoggedUser: TUserInfo; out NewVersionAvailable: Boolean)",
                       "Logout()", "InformacoesServidor(): UnicodeString",
                       "Reconectar(in SessionID: AnsiString): Boolean"}},
        InterfaceCase{"LibRO",
                      "BaseDataSnapService",
                      "IBaseDataSnapService",
                      "{07B5E9C7-821E-4479-80F6-A7DBF762FFA8}",
                      "IAppServer",
                      {"GerarLog(in ID: AnsiString; in MensagemLog: AnsiString)"}},
        InterfaceCase{"LibRO", "DataSnapService", "IDataSnapService", "{92C30DE7-C77B-42B6-A88D-3B2C0CB39BA6}",
                      "IBaseDataSnapService", dataSnapOwn},
        InterfaceCase{"LibRO",
                      "DownloadService",
                      "IDownloadService",
                      "{44D087F7-0CDD-4184-BCB2-CCF8047BCE8C}",
                      "IROService",
                      {"Update(in Sequence: Integer; out FileData: Binary; out FileSize: Int64)",
                       "Backup(in Sequence: Int64; out FilaData: Binary; out FileSize: Int64): Boolean"}},
        InterfaceCase{"LibRO",
                      "Events",
                      "IEvents",
                      "{E871A25D-C7A8-47E6-866B-2E2ADEB26437}",
                      "IROEventSink",
                      {"RefreshDataTable(in ProviderName: AnsiString; in SenderID: AnsiString)"}},
        InterfaceCase{
            "NevraLibrary",
            "AdminService",
            "IAdminService",
            "{5560FD09-77CD-4336-973A-26C2E035494E}",
            "IAppServer",
            {"TrocarSenha(in SenhaAtual: AnsiString; in SenhaNova: AnsiString; out MensagemErro: AnsiString): Boolean",
             "TrocarEmpresa(in EmpresaID: AnsiString)", "Ping()",
             "IncluirUsuarioGrupo(in Usuario: AnsiString; in Grupo: AnsiString)",
             "ExcluirUsuarioGrupo(in Usuario: AnsiString; in Grupo: AnsiString)", "ObterSenhaSMTP(): AnsiString"}},
        InterfaceCase{"NevraLibrary",
                      "AutomacaoService",
                      "IAutomacaoService",
                      "{DBD789B9-2E13-4C0F-9847-97AF63FA219C}",
                      "IROService",
                      {"ConsultarMetadados(in AccessToken: AnsiString; in CodigosArquivos: AnsiString; out Metadados: "
                       "AnsiString)"}},
        InterfaceCase{
            "NevraLibrary",
            "ComercialService",
            "IComercialService",
            "{A6CF9F27-5A33-438A-9300-419DD293BB3E}",
            "IAppServer",
            {"ExcluirInsercoes(in TituloID: AnsiString)",
             "ExcluirInsercoesPorPeriodo(in TituloID: AnsiString; in DataInicio: DateTime; in DataFim: DateTime)",
             "ImportarIrradicao(in Registros: TRegistroIrradicaoArray): Boolean",
             "ObterEmailCliente(in CodigoCliente: AnsiString): AnsiString",
             "ContratoPiExiste(in Contrato: AnsiString; in PI: AnsiString): Boolean",
             "ExecutarRodizioTitulo(in Titulos: AnsiString): Boolean",
             "ExecutarRodizioMaterial(in MaterialID: AnsiString): Boolean", "ExcluirProgramacao(in AData: DateTime)",
             "ExisteProgComercial(in AData: DateTime): Boolean",
             "AlterarUnidadesPorSegundo(in ANovaUnidadePorSegundo: Integer)",
             "ObterProximoNumeroContrato(out ANumeroFormatado: AnsiString; in AEmpresa: AnsiString): Boolean",
             "CopiarContrato(in AOrigemContratoID: AnsiString; in ADestinoEmpresaID: AnsiString): Boolean"}},
        InterfaceCase{
            "NevraLibrary",
            "FinanceiroService",
            "IFinanceiroService",
            "{A5D7FC89-2657-45DC-9708-71CFBBDEB7D7}",
            "IAppServer",
            {"ProximoNossoNumero(): Integer", "BaixarRetorno(in Titulos: array; in BaixarLiquidado: Boolean): array"}},
        InterfaceCase{
            "NevraLibrary",
            "MusicalService",
            "IMusicalService",
            "{12BD2FBC-E237-4C41-A416-CE4FA7FB92BA}",
            "IAppServer",
            {"CopiarModelo(in CodigoOrigem: AnsiString; in NomeModelo: AnsiString)",
             "ExisteProgMusical(in Data: DateTime; in EmpresaID: AnsiString): Boolean",
             "ProximoNumeroCD(out Numero: Integer): Boolean",
             "CopiarProgramacao(in EmpresaOrigem: AnsiString; in DataOrigem: DateTime; in HoraInicioOrigem: Integer; "
             "in HoraFimOrigem: Integer; in EmpresaDestino: AnsiString; in DataDestino: DateTime; "
             "in HoraInicioDestino: Integer; in Bloco: Boolean)"}},
        InterfaceCase{
            "NevraLibrary",
            "OuvintesService",
            "IOuvintesService",
            "{EBF895F2-8E3D-4723-ACD2-94F6A71D273A}",
            "IAppServer",
            {"IncluirOuvinteEmPromocao(in Ouvinte: AnsiString; in Promocao: AnsiString; in InfoAdicional: AnsiString)",
             "AtualizarEstoque()", "ImportarParticipacoes(in Participacoes: AnsiString; out Erros: AnsiString)",
             "Sortear(in Sorteio: TSorteio; out SorteioID: AnsiString)", "CancelarSorteio(in SorteioID: AnsiString)",
             "RealizarPremiacaoManual(in OuvinteID: AnsiString; in PremioID: AnsiString; out SorteioID: AnsiString)"}},
        InterfaceCase{
            "NevraLibrary",
            "NevraLoginService",
            "INevraLoginService",
            "{6F2078C9-C38A-4C17-A733-309CF907B327}",
            "IROService",
            {QStringLiteral("Login(%1; out Usuario: TUsuario)").arg(productLogin),
             QStringLiteral("Login2(%1; out Usuario: TUsuario; out NovaVersaoDisponivel: Boolean)").arg(productLogin),
             QStringLiteral("Logout()"),
             QStringLiteral("Login3(%1; out UsuarioID: AnsiString; out NovaVersaoDisponivel: Boolean)")
                 .arg(productLogin)}}),
    [](const ::testing::TestParamInfo<InterfaceCase> &row) { return std::string(row.param.wireName); });

TEST(RemoteDeclarations, DataSetServicesOfferTheSevenAppServerOperationsFirst)
{
    // The position of these seven is part of the check, because ownOperations counts on them being
    // at indexes 0 to 6. AS_Execute is the one without a result; its answer comes back through the
    // two inout parameters.
    const QStringList expected{
        "AS_ApplyUpdates(in ProviderName: UnicodeString; in Delta: Binary; in MaxErrors: Integer; out ErrorCount: "
        "Integer; inout OwnerData: AnsiString): Binary",
        "AS_GetRecords(in ProviderName: UnicodeString; in Count: Integer; out RecsOut: Integer; in Options: Integer; "
        "in CommandText: UnicodeString; inout Params: Binary; inout OwnerData: AnsiString): Binary",
        "AS_DataRequest(in ProviderName: UnicodeString; in Data: Binary): Binary",
        "AS_GetProviderNames(): TProviderNames",
        "AS_GetParams(in ProviderName: UnicodeString; inout OwnerData: AnsiString): Binary",
        "AS_RowRequest(in ProviderName: UnicodeString; in Row: Binary; in RequestType: Integer; inout OwnerData: "
        "AnsiString): Binary",
        "AS_Execute(in ProviderName: UnicodeString; in CommandText: UnicodeString; inout Params: Binary; inout "
        "OwnerData: AnsiString)"};
    int services = 0;
    for (const auto &i : RemoteDeclarations::interfaces()) {
        // The same two parent names as in ownOperations; the two places have to change together.
        if (i.parent != QLatin1String("IAppServer") && i.parent != QLatin1String("IBaseDataSnapService"))
            continue;
        ++services;
        QStringList first;
        // Takes the first seven operations and leaves the rest to the parameterised test, so a
        // service may add its own after them.
        for (qsizetype k = 0; k < 7; ++k)
            first << signature(i.operations[k]);
        EXPECT_EQ(first, expected) << i.name.toStdString();
    }
    // Counting the services keeps the test from passing when no interface matches the parents, and
    // makes a newly added data set service show up here. That this number equals the number of
    // shared operations is a coincidence.
    EXPECT_EQ(services, 7); // BaseDataSnap, DataSnap and the five product services
}

TEST(RemoteDeclarations, AnswersReadResultFirstThenOutParameters)
{
    const auto *comercial =
        RemoteDeclarations::find(RemoteDeclarations::NevraLibrary, QStringLiteral("ComercialService"));
    ASSERT_NE(comercial, nullptr);
    // This operation suits the check because it declares its out parameter before its in parameter
    // and also has a result, so the declared order differs from the order of the answer.
    const auto *op = comercial->operation(QStringLiteral("ObterProximoNumeroContrato"));
    ASSERT_NE(op, nullptr);
    // The request carries AEmpresa alone; ANumeroFormatado is declared first but is out, so it is
    // not sent.
    EXPECT_EQ(op->inNames(), QStringList{QStringLiteral("AEmpresa")});
    // The result comes before the out parameters under the fixed name "Result", although the
    // operation declares no parameter called that.
    EXPECT_EQ(op->answerNames(), (QStringList{"Result", "ANumeroFormatado"}));
    // The misspellings the server expects are kept.
    EXPECT_NE(comercial->operation(QStringLiteral("ImportarIrradicao")), nullptr);
    // The correct spelling must find nothing: lookup is by exact name, and a null pointer is the
    // answer for an unknown operation.
    EXPECT_EQ(comercial->operation(QStringLiteral("ImportarIrradiacao")), nullptr);
}

} // namespace
