/*
 * Gives client code abstract service interfaces to program against and proxy classes that
 * implement them by remote calls. The data-set interfaces build on each other, and their proxies
 * follow the same steps, each layer adding its operations to the inherited ones. Virtual
 * inheritance joins the two chains, so a method implemented in a lower proxy also fulfils the
 * interface seen at the top. Downloads come in a blocking form and in one split into sending and
 * fetching. Callers normally get an interface pointer from a factory and never name a proxy class.
 */
#pragma once

// The service interfaces of "LibRO" and their proxies. Every call names the library, the
// proxy's own interface name and the operation, writes the in parameters by name in declaration
// order and reads "Result", then the out parameters. Records and arrays read from an answer
// belong to the caller. The factories (Co...) build a proxy over a message and a channel.
//
//   auto login = CoLoginService::Create(message, channel);
//   TUserInfo user;
//   bool newer = false;
//   login->Login3(userName, password, clientVersion, macAddress, user, newer);

#include "LibRO.h"

#include "rpc/RpcProxy.h"

#include <QStringList>

#include <memory>

// The data-set operations of every data-set service (the platform's DataSnap interface).
class IAppServer
{
public:
    // Needed because the factory hands out a unique_ptr to IDataSnapService, which destroys the
    // proxy through its interface.
    virtual ~IAppServer() = default;
    // Of the two references, OwnerData is sent and replaced, while ErrorCount is only filled in.
    virtual QByteArray AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta, qint32 MaxErrors,
                                       qint32 &ErrorCount, QString &OwnerData) = 0;
    // Params and OwnerData are both input and output, so set them before the call, to empty if
    // there is nothing to send. RecsOut needs no starting value.
    virtual QByteArray AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 &RecsOut, qint32 Options,
                                     const QString &CommandText, QByteArray &Params, QString &OwnerData) = 0;
    virtual QByteArray AS_DataRequest(const QString &ProviderName, const QByteArray &Data) = 0;
    virtual QStringList AS_GetProviderNames() = 0;
    virtual QByteArray AS_GetParams(const QString &ProviderName, QString &OwnerData) = 0;
    // The row comes back as the return value and Row itself is not changed; OwnerData is replaced.
    virtual QByteArray AS_RowRequest(const QString &ProviderName, const QByteArray &Row, qint32 RequestType,
                                     QString &OwnerData) = 0;
    // The only data-set operation here without a return value; results come through Params and
    // OwnerData.
    virtual void AS_Execute(const QString &ProviderName, const QString &CommandText, QByteArray &Params,
                            QString &OwnerData) = 0;
};

// The login forms grow step by step: Login2 adds MacAddress and Login3 also reports
// NewVersionAvailable. Each is a separate operation on the server, so a change to one signature
// does not carry over to the others.
class ILoginService : public IROService
{
public:
    virtual void Login(const QString &UserName, const QString &Password, const QString &ClientVersion,
                       TUserInfo &LoggedUser) = 0;
    virtual void Login2(const QString &UserName, const QString &Password, const QString &ClientVersion,
                        const QString &MacAddress, TUserInfo &LoggedUser) = 0;
    virtual void Login3(const QString &UserName, const QString &Password, const QString &ClientVersion,
                        const QString &MacAddress, TUserInfo &LoggedUser, bool &NewVersionAvailable) = 0;
    virtual void Logout() = 0;
    virtual QString InformacoesServidor() = 0;
    // Binds this connection to the message's session when SessionID is the secret the login
    // answered (TUserInfo::SessionID); false when the server does not know it (log in again).
    virtual bool Reconectar(const QString &SessionID) = 0;
};

// The base is virtual so that a proxy reaching IAppServer along several paths holds it once. With
// ordinary inheritance the AS_ methods implemented in TAppServer_Proxy would not override the copy
// inherited through this interface, and the proxy would stay abstract.
class IBaseDataSnapService : public virtual IAppServer
{
public:
    virtual void GerarLog(const QString &ID, const QString &MensagemLog) = 0;
};

// Virtual for the same reason: GerarLog, implemented in the base proxy, must also satisfy this
// interface.
class IDataSnapService : public virtual IBaseDataSnapService
{
public:
    // One MaxErrors value covers the whole array. The returned array belongs to the caller.
    virtual TUpdateResultArray ApplyDeltas(const TDeltaArray &ADeltaArray, qint32 MaxErrors) = 0;
    virtual qint32 GetGeneratorValue(const QString &GeneratorName) = 0;
    virtual void ExecuteSQL(const QString &SQL) = 0;
    virtual TDateTime GetServerDateTime() = 0;
    virtual TDateTime GetDatabaseDateTime() = 0;
    virtual void DisableNotifications() = 0;
    virtual void EnableNotifications() = 0;
};

// Sequence is 32 bits wide in Update but 64 in Backup, and each proxy method picks its encoding to
// match, so widening one means changing its conversion as well.
class IDownloadService : public IROService
{
public:
    virtual void Update(qint32 Sequence, QByteArray &FileData, qint64 &FileSize) = 0;
    virtual bool Backup(qint64 Sequence, QByteArray &FilaData, qint64 &FileSize) = 0;
};

// The download operations split in two: Invoke_ sends the request, AnswerReceived tells whether
// the answer is there, and the Retrieve_ method of the same operation unpacks it. Each Retrieve_
// must follow its own Invoke_, for example Invoke_Backup and then Retrieve_Backup, never
// Retrieve_Update.
class IDownloadService_Async
{
public:
    // Declared here because this interface has no base class to supply one, and the factory's
    // unique_ptr deletes through it.
    virtual ~IDownloadService_Async() = default;
    virtual void Invoke_Update(qint32 Sequence) = 0;
    virtual void Retrieve_Update(QByteArray &FileData, qint64 &FileSize) = 0;
    virtual void Invoke_Backup(qint64 Sequence) = 0;
    virtual bool Retrieve_Backup(QByteArray &FilaData, qint64 &FileSize) = 0;
    // Only asks and changes nothing through this interface; the data still has to be fetched with
    // the matching Retrieve_ method.
    virtual bool AnswerReceived() const = 0;
};

// --- proxies ---

class TAppServer_Proxy : public TRpcProxy, public virtual IAppServer
{
public:
    // Takes the library name as an argument, unlike the other proxies, so that a data-set service
    // of another library can derive from this class. The interface name is left to the derived
    // classes.
    TAppServer_Proxy(TRpcMessage &message, TRpcChannel &channel, const QString &library);

    QByteArray AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta, qint32 MaxErrors,
                               qint32 &ErrorCount, QString &OwnerData) override;
    QByteArray AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 &RecsOut, qint32 Options,
                             const QString &CommandText, QByteArray &Params, QString &OwnerData) override;
    QByteArray AS_DataRequest(const QString &ProviderName, const QByteArray &Data) override;
    QStringList AS_GetProviderNames() override;
    QByteArray AS_GetParams(const QString &ProviderName, QString &OwnerData) override;
    QByteArray AS_RowRequest(const QString &ProviderName, const QByteArray &Row, qint32 RequestType,
                             QString &OwnerData) override;
    void AS_Execute(const QString &ProviderName, const QString &CommandText, QByteArray &Params,
                    QString &OwnerData) override;
};

class TLoginService_Proxy : public TRpcProxy, public ILoginService
{
public:
    TLoginService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    // This is the service name the server sees in each call. It is part of the protocol and must
    // not follow a renaming of the C++ class.
    QString interfaceName() const override { return QStringLiteral("LoginService"); }

    void Login(const QString &UserName, const QString &Password, const QString &ClientVersion,
               TUserInfo &LoggedUser) override;
    void Login2(const QString &UserName, const QString &Password, const QString &ClientVersion,
                const QString &MacAddress, TUserInfo &LoggedUser) override;
    void Login3(const QString &UserName, const QString &Password, const QString &ClientVersion,
                const QString &MacAddress, TUserInfo &LoggedUser, bool &NewVersionAvailable) override;
    void Logout() override;
    QString InformacoesServidor() override;
    bool Reconectar(const QString &SessionID) override;
};

// Inherits the AS_ implementations from one side and the interface from the other; the shared
// virtual IAppServer ties them together.
class TBaseDataSnapService_Proxy : public TAppServer_Proxy, public virtual IBaseDataSnapService
{
public:
    TBaseDataSnapService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("BaseDataSnapService"); }

    void GerarLog(const QString &ID, const QString &MensagemLog) override;
};

// Names "DataSnapService" in every call, the inherited GerarLog included.
class TDataSnapService_Proxy : public TBaseDataSnapService_Proxy, public virtual IDataSnapService
{
public:
    // Only passes its arguments on; the library name is supplied one level below.
    TDataSnapService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("DataSnapService"); }

    TUpdateResultArray ApplyDeltas(const TDeltaArray &ADeltaArray, qint32 MaxErrors) override;
    qint32 GetGeneratorValue(const QString &GeneratorName) override;
    void ExecuteSQL(const QString &SQL) override;
    TDateTime GetServerDateTime() override;
    TDateTime GetDatabaseDateTime() override;
    void DisableNotifications() override;
    void EnableNotifications() override;
};

class TDownloadService_Proxy : public TRpcProxy, public IDownloadService
{
public:
    TDownloadService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("DownloadService"); }

    void Update(qint32 Sequence, QByteArray &FileData, qint64 &FileSize) override;
    bool Backup(qint64 Sequence, QByteArray &FilaData, qint64 &FileSize) override;
};

// Built on TRpcAsyncProxy instead of TRpcProxy, so it offers beginCall and endCall in place of a
// single blocking call.
class TDownloadService_AsyncProxy : public TRpcAsyncProxy, public IDownloadService_Async
{
public:
    TDownloadService_AsyncProxy(TRpcMessage &message, TRpcChannel &channel);
    // Equal to the synchronous proxy's name on purpose of the protocol: both forms address one
    // server service, and only the client side differs.
    QString interfaceName() const override { return QStringLiteral("DownloadService"); }

    void Invoke_Update(qint32 Sequence) override;
    void Retrieve_Update(QByteArray &FileData, qint64 &FileSize) override;
    void Invoke_Backup(qint64 Sequence) override;
    bool Retrieve_Backup(QByteArray &FilaData, qint64 &FileSize) override;
    // Connects the interface's method to the base class's answerReceived; the two names differ
    // only in the first letter's case.
    bool AnswerReceived() const override { return answerReceived(); }
};

// --- factories ---

struct CoLoginService
{
    // Static, so no factory object is needed. The result is owned by the caller and typed as the
    // interface, which keeps calling code independent of the proxy class.
    static std::unique_ptr<ILoginService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoDataSnapService
{
    static std::unique_ptr<IDataSnapService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoDownloadService
{
    static std::unique_ptr<IDownloadService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoDownloadService_Async
{
    static std::unique_ptr<IDownloadService_Async> Create(TRpcMessage &message, TRpcChannel &channel);
};
