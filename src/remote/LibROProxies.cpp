/*
 * Turns each service method into one remote call: the arguments go into a TRpcParams under their
 * names, call sends them with the operation name, and the answer is unpacked into the return value
 * and the reference parameters. The names are the contract with the server, so renaming a C++
 * parameter is harmless while changing its string is not. Methods keep no state of their own
 * between calls. The asynchronous download proxy splits the same work into an Invoke step that
 * sends and a Retrieve step that unpacks, in that order.
 */
#include "LibROProxies.h"

using namespace RpcValue;

namespace {
// Key under which a function's return value stands in the answer. Methods returning void do not
// read it.
const QString Result = QStringLiteral("Result");
QCborValue text(const QString &v)
{
    return fromString(v);
}
} // namespace

// --- IAppServer ---

TAppServer_Proxy::TAppServer_Proxy(TRpcMessage &message, TRpcChannel &channel, const QString &library)
    : TRpcProxy(message, channel, library)
{
    // Runs in the constructor, so the fault classes and the event invoker are registered before
    // the first call can go out. The data-set proxies derived from this class rely on it, as their
    // own constructors have empty bodies.
    LibRO::registerLibrary();
}

// OwnerData travels both ways: the caller's value is sent and then replaced by the one in the
// answer, so "A" going in may come back as "B". ErrorCount is output only, and its incoming value
// is never sent.
QByteArray TAppServer_Proxy::AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta, qint32 MaxErrors,
                                             qint32 &ErrorCount, QString &OwnerData)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName))
        .addBinary(QStringLiteral("Delta"), Delta)
        .add(QStringLiteral("MaxErrors"), fromInteger(MaxErrors))
        .add(QStringLiteral("OwnerData"), text(OwnerData));
    // The reference parameters are written only after call has returned, so an exception thrown by
    // it leaves the caller's variables as they were.
    const TRpcParams out = call(QStringLiteral("AS_ApplyUpdates"), in);
    const QByteArray result = out.asBinary(Result);
    ErrorCount = out.asInteger(QStringLiteral("ErrorCount"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return result;
}

// Params and OwnerData are sent and then overwritten from the answer; a caller that needs the old
// values for a repeated request must copy them first. RecsOut is output only, so it is absent from
// the request.
QByteArray TAppServer_Proxy::AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 &RecsOut, qint32 Options,
                                           const QString &CommandText, QByteArray &Params, QString &OwnerData)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName))
        .add(QStringLiteral("Count"), fromInteger(Count))
        .add(QStringLiteral("Options"), fromInteger(Options))
        .add(QStringLiteral("CommandText"), text(CommandText))
        .addBinary(QStringLiteral("Params"), Params)
        .add(QStringLiteral("OwnerData"), text(OwnerData));
    const TRpcParams out = call(QStringLiteral("AS_GetRecords"), in);
    const QByteArray result = out.asBinary(Result);
    RecsOut = out.asInteger(QStringLiteral("RecsOut"));
    Params = out.asBinary(QStringLiteral("Params"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return result;
}

// Without reference parameters there is nothing but the return value to unpack, so the answer is
// read straight from the temporary that call returns.
QByteArray TAppServer_Proxy::AS_DataRequest(const QString &ProviderName, const QByteArray &Data)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName)).addBinary(QStringLiteral("Data"), Data);
    return call(QStringLiteral("AS_DataRequest"), in).asBinary(Result);
}

QStringList TAppServer_Proxy::AS_GetProviderNames()
{
    const QCborArray names = call(QStringLiteral("AS_GetProviderNames"), {}).asArray(Result);
    QStringList result;
    // Names keep the order and any duplicates of the answer, and an empty array gives an empty
    // list. The second argument is the same type label for each element, not a key to look up.
    for (const QCborValue &name : names)
        result << toString(name, QStringLiteral("TProviderNames"));
    return result;
}

// OwnerData is sent and replaced as in AS_GetRecords; the parameters themselves come back as the
// return value, not through a reference.
QByteArray TAppServer_Proxy::AS_GetParams(const QString &ProviderName, QString &OwnerData)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName)).add(QStringLiteral("OwnerData"), text(OwnerData));
    const TRpcParams out = call(QStringLiteral("AS_GetParams"), in);
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return out.asBinary(Result);
}

// Row is input only here: the caller's bytes stay unchanged and the answered row is the return
// value. OwnerData is replaced.
QByteArray TAppServer_Proxy::AS_RowRequest(const QString &ProviderName, const QByteArray &Row, qint32 RequestType,
                                           QString &OwnerData)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName))
        .addBinary(QStringLiteral("Row"), Row)
        .add(QStringLiteral("RequestType"), fromInteger(RequestType))
        .add(QStringLiteral("OwnerData"), text(OwnerData));
    const TRpcParams out = call(QStringLiteral("AS_RowRequest"), in);
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return out.asBinary(Result);
}

// Has no return value; what the command gives back arrives in Params, which is sent and then
// overwritten together with OwnerData.
void TAppServer_Proxy::AS_Execute(const QString &ProviderName, const QString &CommandText, QByteArray &Params,
                                  QString &OwnerData)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), text(ProviderName))
        .add(QStringLiteral("CommandText"), text(CommandText))
        .addBinary(QStringLiteral("Params"), Params)
        .add(QStringLiteral("OwnerData"), text(OwnerData));
    const TRpcParams out = call(QStringLiteral("AS_Execute"), in);
    Params = out.asBinary(QStringLiteral("Params"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
}

// --- LoginService ---

TLoginService_Proxy::TLoginService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcProxy(message, channel, LibRO::LibraryName)
{
    LibRO::registerLibrary();
}

// The three login forms share one pattern and differ in the operation name and in the extra
// parameters. An answer must be decoded under the operation that asked for it.
void TLoginService_Proxy::Login(const QString &UserName, const QString &Password, const QString &ClientVersion,
                                TUserInfo &LoggedUser)
{
    TRpcParams in;
    in.add(QStringLiteral("UserName"), text(UserName))
        .add(QStringLiteral("Password"), text(Password))
        .add(QStringLiteral("ClientVersion"), text(ClientVersion));
    const TRpcParams out = call(QStringLiteral("Login"), in);
    // Decoded into a local first, so a record that fails to decode leaves LoggedUser untouched
    // instead of half filled. The type is the base TUserInfo: a TUsuario passed by the caller gets
    // its base fields assigned and keeps its own ContatoID.
    TUserInfo user;
    user.fromCbor(out.asRecord(QStringLiteral("LoggedUser")));
    LoggedUser = std::move(user);
}

void TLoginService_Proxy::Login2(const QString &UserName, const QString &Password, const QString &ClientVersion,
                                 const QString &MacAddress, TUserInfo &LoggedUser)
{
    TRpcParams in;
    in.add(QStringLiteral("UserName"), text(UserName))
        .add(QStringLiteral("Password"), text(Password))
        .add(QStringLiteral("ClientVersion"), text(ClientVersion))
        .add(QStringLiteral("MacAddress"), text(MacAddress));
    const TRpcParams out = call(QStringLiteral("Login2"), in);
    // The same decode-then-move order as in Login, which keeps the caller's record whole if
    // decoding throws.
    TUserInfo user;
    user.fromCbor(out.asRecord(QStringLiteral("LoggedUser")));
    LoggedUser = std::move(user);
}

void TLoginService_Proxy::Login3(const QString &UserName, const QString &Password, const QString &ClientVersion,
                                 const QString &MacAddress, TUserInfo &LoggedUser, bool &NewVersionAvailable)
{
    TRpcParams in;
    in.add(QStringLiteral("UserName"), text(UserName))
        .add(QStringLiteral("Password"), text(Password))
        .add(QStringLiteral("ClientVersion"), text(ClientVersion))
        .add(QStringLiteral("MacAddress"), text(MacAddress));
    const TRpcParams out = call(QStringLiteral("Login3"), in);
    TUserInfo user;
    user.fromCbor(out.asRecord(QStringLiteral("LoggedUser")));
    // Read before either output is assigned, so the caller receives the user and the flag together
    // or, on an exception, neither. Assigning LoggedUser first would break that.
    const bool newer = out.asBoolean(QStringLiteral("NewVersionAvailable"));
    LoggedUser = std::move(user);
    NewVersionAvailable = newer;
}

void TLoginService_Proxy::Logout()
{
    // The answer is dropped because nothing in it is needed, but an exception from call still
    // reaches the caller.
    call(QStringLiteral("Logout"), {});
}

QString TLoginService_Proxy::InformacoesServidor()
{
    return call(QStringLiteral("InformacoesServidor"), {}).asString(Result);
}

// An unknown session is an ordinary false, so callers must test the return value; exceptions are
// left for calls that fail.
bool TLoginService_Proxy::Reconectar(const QString &SessionID)
{
    TRpcParams in;
    in.add(QStringLiteral("SessionID"), text(SessionID));
    return call(QStringLiteral("Reconectar"), in).asBoolean(Result);
}

// --- DataSnapService ---

TBaseDataSnapService_Proxy::TBaseDataSnapService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, LibRO::LibraryName)
{}

// No answer value is read, so the caller learns of a problem only through an exception from call.
void TBaseDataSnapService_Proxy::GerarLog(const QString &ID, const QString &MensagemLog)
{
    TRpcParams in;
    in.add(QStringLiteral("ID"), text(ID)).add(QStringLiteral("MensagemLog"), text(MensagemLog));
    call(QStringLiteral("GerarLog"), in);
}

TDataSnapService_Proxy::TDataSnapService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TBaseDataSnapService_Proxy(message, channel)
{}

// Sends all deltas in one request, so MaxErrors is given once for the whole batch and not per
// delta. The results keep the order of the answer, and their number is not compared with that of
// the deltas here.
TUpdateResultArray TDataSnapService_Proxy::ApplyDeltas(const TDeltaArray &ADeltaArray, qint32 MaxErrors)
{
    TRpcParams in;
    in.add(QStringLiteral("ADeltaArray"), QCborValue(ADeltaArray.toCbor()))
        .add(QStringLiteral("MaxErrors"), fromInteger(MaxErrors));
    TUpdateResultArray results;
    results.fromCbor(call(QStringLiteral("ApplyDeltas"), in).asArray(Result));
    return results;
}

// Each call asks the server again and nothing is cached here. The answer is read as a 32-bit
// integer, unlike the 64-bit sizes of the download service.
qint32 TDataSnapService_Proxy::GetGeneratorValue(const QString &GeneratorName)
{
    TRpcParams in;
    in.add(QStringLiteral("GeneratorName"), text(GeneratorName));
    return call(QStringLiteral("GetGeneratorValue"), in).asInteger(Result);
}

void TDataSnapService_Proxy::ExecuteSQL(const QString &SQL)
{
    TRpcParams in;
    in.add(QStringLiteral("SQL"), text(SQL));
    call(QStringLiteral("ExecuteSQL"), in);
}

// The server and the database are asked through separate operations, so the two times may differ;
// code that compares times should stay with one source.
TDateTime TDataSnapService_Proxy::GetServerDateTime()
{
    return call(QStringLiteral("GetServerDateTime"), {}).asDateTime(Result);
}

TDateTime TDataSnapService_Proxy::GetDatabaseDateTime()
{
    return call(QStringLiteral("GetDatabaseDateTime"), {}).asDateTime(Result);
}

void TDataSnapService_Proxy::DisableNotifications()
{
    call(QStringLiteral("DisableNotifications"), {});
}

void TDataSnapService_Proxy::EnableNotifications()
{
    call(QStringLiteral("EnableNotifications"), {});
}

// --- DownloadService ---

TDownloadService_Proxy::TDownloadService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcProxy(message, channel, LibRO::LibraryName)
{
    LibRO::registerLibrary();
}

// FileSize comes from its own field in the answer and is not computed from FileData, so do not
// assume that it equals FileData.size().
void TDownloadService_Proxy::Update(qint32 Sequence, QByteArray &FileData, qint64 &FileSize)
{
    TRpcParams in;
    in.add(QStringLiteral("Sequence"), fromInteger(Sequence));
    const TRpcParams out = call(QStringLiteral("Update"), in);
    FileData = out.asBinary(QStringLiteral("FileData"));
    FileSize = out.asInt64(QStringLiteral("FileSize"));
}

// The key "FilaData" is spelled this way in the request contract and differs from Update's
// "FileData"; copying one method's key into the other would look up the wrong name.
bool TDownloadService_Proxy::Backup(qint64 Sequence, QByteArray &FilaData, qint64 &FileSize)
{
    TRpcParams in;
    in.add(QStringLiteral("Sequence"), fromInt64(Sequence));
    const TRpcParams out = call(QStringLiteral("Backup"), in);
    const bool result = out.asBoolean(Result);
    FilaData = out.asBinary(QStringLiteral("FilaData"));
    FileSize = out.asInt64(QStringLiteral("FileSize"));
    return result;
}

TDownloadService_AsyncProxy::TDownloadService_AsyncProxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcAsyncProxy(message, channel, LibRO::LibraryName)
{
    LibRO::registerLibrary();
}

// Only starts the call. The operation name must be the one Retrieve_Update passes to endCall,
// since that is how the two halves are matched by name.
void TDownloadService_AsyncProxy::Invoke_Update(qint32 Sequence)
{
    TRpcParams in;
    in.add(QStringLiteral("Sequence"), fromInteger(Sequence));
    beginCall(QStringLiteral("Update"), in);
}

// Needs a preceding Invoke_Update. Both outputs stay unchanged if endCall throws.
void TDownloadService_AsyncProxy::Retrieve_Update(QByteArray &FileData, qint64 &FileSize)
{
    const TRpcParams out = endCall(QStringLiteral("Update"));
    FileData = out.asBinary(QStringLiteral("FileData"));
    FileSize = out.asInt64(QStringLiteral("FileSize"));
}

void TDownloadService_AsyncProxy::Invoke_Backup(qint64 Sequence)
{
    // Sequence is 64 bits wide here, hence fromInt64: 3000000000 fits, while the 32-bit value used
    // by Update ends at 2147483647.
    TRpcParams in;
    in.add(QStringLiteral("Sequence"), fromInt64(Sequence));
    beginCall(QStringLiteral("Backup"), in);
}

// Unpacks the same three values as the synchronous Backup, so a change to the answer's fields must
// be made in both places.
bool TDownloadService_AsyncProxy::Retrieve_Backup(QByteArray &FilaData, qint64 &FileSize)
{
    const TRpcParams out = endCall(QStringLiteral("Backup"));
    const bool result = out.asBoolean(Result);
    FilaData = out.asBinary(QStringLiteral("FilaData"));
    FileSize = out.asInt64(QStringLiteral("FileSize"));
    return result;
}

// --- factories ---

std::unique_ptr<ILoginService> CoLoginService::Create(TRpcMessage &message, TRpcChannel &channel)
{
    // The caller owns the returned proxy; message and channel are passed by reference and remain
    // the caller's own.
    return std::make_unique<TLoginService_Proxy>(message, channel);
}

std::unique_ptr<IDataSnapService> CoDataSnapService::Create(TRpcMessage &message, TRpcChannel &channel)
{
    // Three constructors pass message and channel down to TAppServer_Proxy, where the library name
    // is bound and registration happens.
    return std::make_unique<TDataSnapService_Proxy>(message, channel);
}

std::unique_ptr<IDownloadService> CoDownloadService::Create(TRpcMessage &message, TRpcChannel &channel)
{
    return std::make_unique<TDownloadService_Proxy>(message, channel);
}

std::unique_ptr<IDownloadService_Async> CoDownloadService_Async::Create(TRpcMessage &message, TRpcChannel &channel)
{
    // A separate object from the synchronous download proxy, though both name the same service to
    // the server.
    return std::make_unique<TDownloadService_AsyncProxy>(message, channel);
}
