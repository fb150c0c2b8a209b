/*
 * Builds the table of remote interfaces from literals and answers look-ups in it. The small
 * functions in, out, inOut, op and iface turn literals into nested parameter, operation and
 * interface records, and build() strings these into one list. interfaces() runs build() on its
 * first call and keeps the result; find() then picks an interface from that list, and its
 * operation() picks an operation by name. From the operation, inNames() and answerNames() derive
 * which names travel in a request and which come back. The list is not changed after it is built,
 * so pointers into it stay good while the program runs.
 */
#include "RemoteDeclarations.h"

#include <algorithm>

namespace {

using D = TRemoteDirection;
using T = TRpcType;

// The record is filled by position, so the values must follow the member order of TRemoteParam.
// Literals are read as Latin-1: an accented name typed in a UTF-8 source would turn into wrong
// characters, so keep names to ASCII. A parameter given by name alone is an rtAnsiString.
TRemoteParam in(const char *name, T type = T::rtAnsiString, const char *typeName = "")
{
    return {QString::fromLatin1(name), D::rdIn, type, QString::fromLatin1(typeName)};
}
TRemoteParam out(const char *name, T type = T::rtAnsiString, const char *typeName = "")
{
    return {QString::fromLatin1(name), D::rdOut, type, QString::fromLatin1(typeName)};
}
// Such a parameter counts as both written and read, so its name turns up in inNames() and again in
// answerNames().
TRemoteParam inOut(const char *name, T type = T::rtAnsiString, const char *typeName = "")
{
    return {QString::fromLatin1(name), D::rdInOut, type, QString::fromLatin1(typeName)};
}
// With the name alone, as in op("Ping"), the operation has no parameters and no result, and
// hasAnswer() is false.
TRemoteOperation op(const char *name, QList<TRemoteParam> params = {}, T result = T::rtNone,
                    const char *resultTypeName = "")
{
    return {QString::fromLatin1(name), std::move(params), result, QString::fromLatin1(resultTypeName)};
}

// Joins the inherited data-set operations and the interface's own. isEventSink keeps its default
// of false, so a sink has to be marked by the caller.
TRemoteInterface iface(const QString &library, const char *name, const char *wireName, const char *identifier,
                       const char *parent, QList<TRemoteOperation> operations)
{
    TRemoteInterface i;
    i.library = library;
    i.name = QString::fromLatin1(name);
    i.interfaceName = QString::fromLatin1(wireName);
    i.identifier = QString::fromLatin1(identifier);
    i.parent = QString::fromLatin1(parent);
    // Inheritance is not followed through the table: only these two direct parents bring in the
    // data-set operations. An interface declared with another parent, such as "IDataSnapService",
    // would get none of them until its name is added here.
    if (i.parent == QLatin1String("IAppServer") || i.parent == QLatin1String("IBaseDataSnapService"))
        i.operations = RemoteDeclarations::appServerOperations();
    // Appending after the assignment above keeps inherited operations in front. The assigned list
    // shares its data with the static one until this line changes it, when Qt makes a separate
    // copy, so appServerOperations() itself stays as it was.
    i.operations += operations;
    return i;
}

// iface() does not add this operation for children of IBaseDataSnapService, so both interfaces
// that offer it pass this list themselves.
QList<TRemoteOperation> baseDataSnapOperations()
{
    return {op("GerarLog", {in("ID"), in("MensagemLog")})};
}

// The leading parameters of all three logins of INevraLoginService; a change here alters the three
// signatures together.
QList<TRemoteParam> productLoginIn()
{
    return {in("NomeUsuario"), in("Senha"), in("ModuloID", T::rtInteger), in("NomeComputador"), in("VersaoCliente")};
}

// Makes a new table at each call; interfaces() is the one caller and keeps the result. Put new
// interfaces in here, with a library and wire name pair not used yet, because find() stops at the
// first match.
QList<TRemoteInterface> build()
{
    using namespace RemoteDeclarations;
    const QList<TRemoteParam> loginIn{in("UserName"), in("Password"), in("ClientVersion")};
    // Login of ILoginService takes the three names above, while Login2 and Login3 take these four,
    // with MacAddress last.
    const QList<TRemoteParam> loginIn2 = loginIn + QList<TRemoteParam>{in("MacAddress")};
    const auto productIn = productLoginIn();
    QList<TRemoteInterface> all;

    // LibRO
    all << iface(LibRO, "ILoginService", "LoginService", "{5489F56A-79BC-496D-BFF3-29D047353807}", "IROService",
                 {op("Login", loginIn + QList<TRemoteParam>{out("LoggedUser", T::rtRecord, "TUserInfo")}),
                  op("Login2", loginIn2 + QList<TRemoteParam>{out("LoggedUser", T::rtRecord, "TUserInfo")}),
                  op("Login3", loginIn2
                                   + QList<TRemoteParam>{out("LoggedUser", T::rtRecord, "TUserInfo"),
                                                         out("NewVersionAvailable", T::rtBoolean)}),
                  op("Logout"), op("InformacoesServidor", {}, T::rtWideString),
                  // A new connection joins the session with the secret its login answered.
                  op("Reconectar", {in("SessionID")}, T::rtBoolean)});
    all << iface(LibRO, "IBaseDataSnapService", "BaseDataSnapService", "{07B5E9C7-821E-4479-80F6-A7DBF762FFA8}",
                 "IAppServer", baseDataSnapOperations());
    // The base operation must be passed along with the own ones, since iface() supplies just the
    // data-set operations for this parent. The interface ends up with 7 data-set operations, then
    // GerarLog, then 7 of its own: 15 in all.
    all << iface(
        LibRO, "IDataSnapService", "DataSnapService", "{92C30DE7-C77B-42B6-A88D-3B2C0CB39BA6}", "IBaseDataSnapService",
        baseDataSnapOperations()
            + QList<TRemoteOperation>{
                op("ApplyDeltas", {in("ADeltaArray", T::rtArray, "TDeltaArray"), in("MaxErrors", T::rtInteger)},
                   T::rtArray, "TUpdateResultArray"),
                op("GetGeneratorValue", {in("GeneratorName")}, T::rtInteger), op("ExecuteSQL", {in("SQL")}),
                op("GetServerDateTime", {}, T::rtDateTime), op("GetDatabaseDateTime", {}, T::rtDateTime),
                op("DisableNotifications"), op("EnableNotifications")});
    all << iface(
        LibRO, "IDownloadService", "DownloadService", "{44D087F7-0CDD-4184-BCB2-CCF8047BCE8C}", "IROService",
        {op("Update", {in("Sequence", T::rtInteger), out("FileData", T::rtBinary), out("FileSize", T::rtInt64)}),
         op("Backup", {in("Sequence", T::rtInt64), out("FilaData", T::rtBinary), out("FileSize", T::rtInt64)},
            T::rtBoolean)});
    TRemoteInterface events = iface(LibRO, "IEvents", "Events", "{E871A25D-C7A8-47E6-866B-2E2ADEB26437}",
                                    "IROEventSink", {op("RefreshDataTable", {in("ProviderName"), in("SenderID")})});
    // The flag has to be set before the append below, which stores a copy; a later change to
    // events would not reach the table.
    events.isEventSink = true;
    all << events;

    // NevraLibrary
    all << iface(NevraLibrary, "IAdminService", "AdminService", "{5560FD09-77CD-4336-973A-26C2E035494E}", "IAppServer",
                 {op("TrocarSenha", {in("SenhaAtual"), in("SenhaNova"), out("MensagemErro")}, T::rtBoolean),
                  op("TrocarEmpresa", {in("EmpresaID")}), op("Ping"),
                  op("IncluirUsuarioGrupo", {in("Usuario"), in("Grupo")}),
                  op("ExcluirUsuarioGrupo", {in("Usuario"), in("Grupo")}),
                  // The mail sender's way to the SMTP password of the session's company, which
                  // the settings rows carry only to those who may edit it.
                  op("ObterSenhaSMTP", {}, T::rtAnsiString)});
    // With IROService as parent no data-set operations are added, so this interface has a single
    // operation. It declares no result and answers through Metadados alone.
    all << iface(NevraLibrary, "IAutomacaoService", "AutomacaoService", "{DBD789B9-2E13-4C0F-9847-97AF63FA219C}",
                 "IROService",
                 {op("ConsultarMetadados", {in("AccessToken"), in("CodigosArquivos"), out("Metadados")})});
    all << iface(NevraLibrary, "IComercialService", "ComercialService", "{A6CF9F27-5A33-438A-9300-419DD293BB3E}",
                 "IAppServer",
                 {op("ExcluirInsercoes", {in("TituloID")}),
                  op("ExcluirInsercoesPorPeriodo",
                     {in("TituloID"), in("DataInicio", T::rtDateTime), in("DataFim", T::rtDateTime)}),
                  op("ImportarIrradicao", {in("Registros", T::rtArray, "TRegistroIrradicaoArray")}, T::rtBoolean),
                  op("ObterEmailCliente", {in("CodigoCliente")}, T::rtAnsiString),
                  op("ContratoPiExiste", {in("Contrato"), in("PI")}, T::rtBoolean),
                  op("ExecutarRodizioTitulo", {in("Titulos")}, T::rtBoolean),
                  op("ExecutarRodizioMaterial", {in("MaterialID")}, T::rtBoolean),
                  op("ExcluirProgramacao", {in("AData", T::rtDateTime)}),
                  op("ExisteProgComercial", {in("AData", T::rtDateTime)}, T::rtBoolean),
                  op("AlterarUnidadesPorSegundo", {in("ANovaUnidadePorSegundo", T::rtInteger)}),
                  op("ObterProximoNumeroContrato", {out("ANumeroFormatado"), in("AEmpresa")}, T::rtBoolean),
                  op("CopiarContrato", {in("AOrigemContratoID"), in("ADestinoEmpresaID")}, T::rtBoolean)});
    all << iface(NevraLibrary, "IFinanceiroService", "FinanceiroService", "{A5D7FC89-2657-45DC-9708-71CFBBDEB7D7}",
                 "IAppServer",
                 {op("ProximoNossoNumero", {}, T::rtInteger),
                  // A bank return's events, each title applied by itself on the server.
                  op("BaixarRetorno", {in("Titulos", T::rtArray), in("BaixarLiquidado", T::rtBoolean)}, T::rtArray)});
    all << iface(NevraLibrary, "IMusicalService", "MusicalService", "{12BD2FBC-E237-4C41-A416-CE4FA7FB92BA}",
                 "IAppServer",
                 {op("CopiarModelo", {in("CodigoOrigem"), in("NomeModelo")}),
                  op("ExisteProgMusical", {in("Data", T::rtDateTime), in("EmpresaID")}, T::rtBoolean),
                  op("ProximoNumeroCD", {out("Numero", T::rtInteger)}, T::rtBoolean),
                  // The copy of a day's schedule, done in one transaction on the server, which
                  // checks right 86 and both companies itself.
                  op("CopiarProgramacao",
                     {in("EmpresaOrigem"), in("DataOrigem", T::rtDateTime), in("HoraInicioOrigem", T::rtInteger),
                      in("HoraFimOrigem", T::rtInteger), in("EmpresaDestino"), in("DataDestino", T::rtDateTime),
                      in("HoraInicioDestino", T::rtInteger), in("Bloco", T::rtBoolean)})});
    all << iface(NevraLibrary, "IOuvintesService", "OuvintesService", "{EBF895F2-8E3D-4723-ACD2-94F6A71D273A}",
                 "IAppServer",
                 {op("IncluirOuvinteEmPromocao", {in("Ouvinte"), in("Promocao"), in("InfoAdicional")}),
                  op("AtualizarEstoque"), op("ImportarParticipacoes", {in("Participacoes"), out("Erros")}),
                  // The raffle is drawn, cancelled and a prize awarded by hand on the server, which
                  // builds the participant list from the typed settings of the record.
                  op("Sortear", {in("Sorteio", T::rtRecord, "TSorteio"), out("SorteioID")}),
                  op("CancelarSorteio", {in("SorteioID")}),
                  op("RealizarPremiacaoManual", {in("OuvinteID"), in("PremioID"), out("SorteioID")})});
    // The operation names repeat those of ILoginService in the other library, so an operation name
    // identifies nothing until the interface is known. Login and Login2 answer a TUsuario record,
    // while Login3 answers just the UsuarioID string and the version flag.
    all << iface(
        NevraLibrary, "INevraLoginService", "NevraLoginService", "{6F2078C9-C38A-4C17-A733-309CF907B327}", "IROService",
        {op("Login", productIn + QList<TRemoteParam>{out("Usuario", T::rtRecord, "TUsuario")}),
         op("Login2", productIn
                          + QList<TRemoteParam>{out("Usuario", T::rtRecord, "TUsuario"),
                                                out("NovaVersaoDisponivel", T::rtBoolean)}),
         op("Logout"),
         op("Login3", productIn + QList<TRemoteParam>{out("UsuarioID"), out("NovaVersaoDisponivel", T::rtBoolean)})});
    return all;
}

} // namespace

// A missing result is not enough to call an operation one-way: AS_Execute has none, yet its in-out
// Params and OwnerData make this true. Logout has neither and gives false.
bool TRemoteOperation::hasAnswer() const
{
    if (resultType != TRpcType::rtNone)
        return true;
    return std::any_of(params.cbegin(), params.cend(), [](const TRemoteParam &p) { return p.isRead(); });
}

// Keeps declaration order and leaves out pure out parameters. For AS_GetRecords it gives
// ProviderName, Count, Options, CommandText, Params and OwnerData, without RecsOut.
QStringList TRemoteOperation::inNames() const
{
    QStringList names;
    for (const auto &p : params) {
        if (p.isWritten())
            names << p.name;
    }
    return names;
}

// The list is empty exactly when hasAnswer() is false. For AS_GetRecords it gives Result, RecsOut,
// Params, OwnerData. "Result" is a reserved name here: a read parameter called the same would
// appear twice and could not be told apart.
QStringList TRemoteOperation::answerNames() const
{
    QStringList names;
    if (resultType != TRpcType::rtNone)
        names << QStringLiteral("Result");
    for (const auto &p : params) {
        if (p.isRead())
            names << p.name;
    }
    return names;
}

// The comparison is exact, including case, and the first match wins, so an own operation named
// like an inherited one would never be found. The pointer leads into this object's list and is
// good only while the interface lives and its operations are unchanged.
const TRemoteOperation *TRemoteInterface::operation(const QString &operationName) const
{
    for (const auto &o : operations) {
        if (o.name == operationName)
            return &o;
    }
    return nullptr;
}

namespace RemoteDeclarations {

const QList<TRemoteOperation> &appServerOperations()
{
    // Created on the first call, which comes from iface() while the table is being built. A change
    // to this list reaches every interface whose parent iface() recognises.
    static const QList<TRemoteOperation> ops{
        op("AS_ApplyUpdates",
           {in("ProviderName", T::rtWideString), in("Delta", T::rtBinary), in("MaxErrors", T::rtInteger),
            out("ErrorCount", T::rtInteger), inOut("OwnerData")},
           T::rtBinary),
        op("AS_GetRecords",
           {in("ProviderName", T::rtWideString), in("Count", T::rtInteger), out("RecsOut", T::rtInteger),
            in("Options", T::rtInteger), in("CommandText", T::rtWideString), inOut("Params", T::rtBinary),
            inOut("OwnerData")},
           T::rtBinary),
        op("AS_DataRequest", {in("ProviderName", T::rtWideString), in("Data", T::rtBinary)}, T::rtBinary),
        op("AS_GetProviderNames", {}, T::rtArray, "TProviderNames"),
        op("AS_GetParams", {in("ProviderName", T::rtWideString), inOut("OwnerData")}, T::rtBinary),
        op("AS_RowRequest",
           {in("ProviderName", T::rtWideString), in("Row", T::rtBinary), in("RequestType", T::rtInteger),
            inOut("OwnerData")},
           T::rtBinary),
        op("AS_Execute", {in("ProviderName", T::rtWideString), in("CommandText", T::rtWideString),
                          inOut("Params", T::rtBinary), inOut("OwnerData")}),
    };
    return ops;
}

const QList<TRemoteInterface> &interfaces()
{
    // A function-local static delays the work to the first call, and C++ makes other threads wait
    // until that call has finished building. Keep it const: find() hands out addresses of its
    // elements, which an append could move.
    static const QList<TRemoteInterface> all = build();
    return all;
}

// Both parts must match exactly. "LoginService" in LibRO is found, whereas the declared name
// "ILoginService" gives nullptr, because the name member is not compared.
const TRemoteInterface *find(const QString &library, const QString &interfaceName)
{
    for (const auto &i : interfaces()) {
        if (i.library == library && i.interfaceName == interfaceName)
            return &i;
    }
    return nullptr;
}

} // namespace RemoteDeclarations
