/*
 * Binds two remote-call libraries to the plain service classes of the server instance and carries
 * table-change events back to clients. The constructor fills TRpcService objects with lambdas that
 * read parameters by name, call a service and write the answer, then installs the session filter,
 * the peer check and the disconnect handler. A successful login marks its connection as
 * authenticated; calls outside the login services must name a session bound to their connection.
 * Feature operations are read from TServerAreas during construction, so an area registered later
 * adds none here. The rpc server and the server instance are held by reference and must outlive
 * the object.
 */
#include "RemoteServices.h"

#include "ServerFaults.h"
#include "ServerAreas.h"
#include "ServerInstance.h"

#include "rpc/RpcServer.h"

#include <QCborArray>

#include <map>

#include "data/Params.h"

namespace {

// The library names serve registration and the test in opensSession, and kLibRO also addresses the
// events. Changing one changes what clients must send and listen for.
const QString kLibRO = QStringLiteral("LibRO");
const QString kNevra = QStringLiteral("NevraLibrary");

QCborValue str(const QString &s)
{
    return RpcValue::fromString(s);
}

// Login, Login2 and the product Login have no way to tell the client about a new version:
// an outdated client gets the fault instead.
void requireCurrentClient(const TLoginResult &result)
{
    // Login3 of the base service and Login2 and Login3 of the product service do not come through
    // here: they return the flag as an out parameter and let the client decide.
    if (result.newVersionAvailable)
        throw ServerFaults::EClientOutdated(
            QStringLiteral("Aplicativo desatualizado: instale a versão nova antes de entrar."));
}

// Owner data may be any CBOR value, but getRecords is given text. Anything that is not a string,
// such as the Undefined of an absent parameter, becomes a null QString instead of an error.
QString ownerText(const QCborValue &v)
{
    return v.isString() ? v.toString() : QString();
}

// A Params that is absent, not binary or empty gives an empty TParams, so the operations need no
// test of their own. Only non-empty bytes reach decode.
TParams paramsOf(const TRpcCall &call)
{
    const TRpcParam *p = call.in().find(QStringLiteral("Params"));
    if (!p || !p->isBinary())
        return TParams();
    const QByteArray bytes = p->binary();
    return bytes.isEmpty() ? TParams() : TParams::decode(bytes);
}

// Keeps the CBOR value as it came, whatever its type, so that an operation can echo it to the
// client. An absent parameter gives Undefined.
QCborValue ownerDataOf(const TRpcCall &call)
{
    const TRpcParam *p = call.in().find(QStringLiteral("OwnerData"));
    return p ? p->value() : QCborValue(QCborValue::Undefined);
}

// Runs the single-provider form through the same applyDeltas as the batch operation, as a list of
// one. The request id goes along with the client id, the pair that keys the stored answers in
// APPLY_RESULTS, so a repeated request must carry the same id. AS_ApplyUpdates takes front() of
// the returned vector and so relies on one result for the one entry.
std::vector<TApplyResult> applyOne(TServerInstance &srv, TRpcCall &call)
{
    TApplyEntry e;
    e.provider = call.in().asString(QStringLiteral("ProviderName"));
    e.delta = call.in().asBinary(QStringLiteral("Delta"));
    e.ownerData = ownerDataOf(call);
    return srv.providers().applyDeltas(call.clientId(), call.context().requestId, {e},
                                       call.in().asInteger(QStringLiteral("MaxErrors")));
}

} // namespace

void TRemoteServices::addAppServerOperations(TRpcService &service)
{
    // Capturing this local reference by reference binds the lambdas to the server instance itself,
    // so they stay valid after the function returns. They hold no pointer to the TRemoteServices
    // object.
    TServerInstance &srv = m_server;
    service.addOperation(QStringLiteral("AS_GetRecords"), [&srv](TRpcCall &call) {
        // Stays const: the Params answered below are the received ones encoded again, or an empty
        // set if the client sent none.
        const TParams params = paramsOf(call);
        const TRecordsAnswer a =
            srv.providers().getRecords(call.clientId(), call.in().asString(QStringLiteral("ProviderName")), params,
                                       ownerText(ownerDataOf(call)), call.in().asInteger(QStringLiteral("Count")));
        call.setBinaryResult(a.packet);
        call.setOut(QStringLiteral("RecsOut"), RpcValue::fromInteger(a.recordCount));
        call.setBinaryOut(QStringLiteral("Params"), params.encode());
        call.setOut(QStringLiteral("OwnerData"), ownerDataOf(call));
    });
    // A row request answers with the records its WHERE text selects (the client's refresh of
    // one record sends its key as the condition).
    service.addOperation(QStringLiteral("AS_RowRequest"), [&srv](TRpcCall &call) {
        // Unlike AS_GetRecords, no parameters and no Count are taken from the call; the owner text
        // alone says which records are wanted.
        const TRecordsAnswer a =
            srv.providers().getRecords(call.clientId(), call.in().asString(QStringLiteral("ProviderName")), TParams(),
                                       ownerText(ownerDataOf(call)));
        call.setBinaryResult(a.packet);
        call.setOut(QStringLiteral("OwnerData"), ownerDataOf(call));
    });
    service.addOperation(QStringLiteral("AS_GetParams"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromBinary(
            srv.providers().getParams(call.clientId(), call.in().asString(QStringLiteral("ProviderName")))));
        call.setOut(QStringLiteral("OwnerData"), ownerDataOf(call));
    });
    service.addOperation(QStringLiteral("AS_DataRequest"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromBinary(
            srv.providers().dataRequest(call.clientId(), call.in().asString(QStringLiteral("ProviderName")))));
    });
    service.addOperation(QStringLiteral("AS_GetProviderNames"), [&srv](TRpcCall &call) {
        QCborArray names;
        for (const QString &n : srv.providers().getProviderNames(call.clientId()))
            names.append(str(n));
        call.setResult(names);
    });
    service.addOperation(QStringLiteral("AS_ApplyUpdates"), [&srv](TRpcCall &call) {
        const std::vector<TApplyResult> r = applyOne(srv, call);
        call.setBinaryResult(r.front().data);
        call.setOut(QStringLiteral("ErrorCount"), RpcValue::fromInteger(r.front().errorCount));
        // Taken from the result, not echoed from the call as the other operations do, so the
        // client gets the owner data that applyDeltas left there.
        call.setOut(QStringLiteral("OwnerData"), r.front().ownerData);
    });
    service.addOperation(QStringLiteral("AS_Execute"), [&srv](TRpcCall &call) {
        // Not const, and encoded only after execute has returned, so values that execute writes
        // into the set travel back under the same name.
        TParams params = paramsOf(call);
        srv.providers().execute(call.clientId(), call.in().asString(QStringLiteral("ProviderName")),
                                call.in().asString(QStringLiteral("CommandText")), params);
        call.setBinaryOut(QStringLiteral("Params"), params.encode());
        call.setOut(QStringLiteral("OwnerData"), ownerDataOf(call));
    });
}

// Registers both libraries, then sets the hooks through which the sessions, the rpc server and
// this object reach each other. The destructor undoes each hook, so one added here needs its
// counterpart there.
TRemoteServices::TRemoteServices(TRpcServer &rpc, TServerInstance &server) : m_rpc(rpc), m_server(server)
{
    registerLibRO();
    registerNevraLibrary();
    m_server.context().setEventPusher(this);
    TServerContext &context = m_server.context();
    // The lambda returns nothing, so a call is refused only by an exception from requireBound.
    // Login-service calls skip the test because a new connection has no bound session until a
    // login or Reconectar has run on it.
    m_rpc.setCallFilter([&context](const TRpcCall &call) {
        if (!opensSession(call))
            context.sessions().requireBound(call.clientId(), call.context().peerId);
    });
    // Gives the sessions a way to ask whether a connection is still attached without knowing the
    // rpc server. The lambda refers to rpc, which is why the destructor replaces it with an empty
    // function.
    context.sessions().setPeerCheck([&rpc](quint64 peerId) { return rpc.isPeerAttached(peerId); });
    // A direct connection runs the lambda in the thread that emits the signal, before the emission
    // returns, so connectionEnded must be fit to run there. The receiver is m_rpc, not this
    // object, so Qt does not end the connection when this object goes; the handle is kept for the
    // destructor to do it.
    m_peerDetached = QObject::connect(
        &m_rpc, &TRpcServer::peerDetached, &m_rpc,
        [&context](quint64 peerId, const QStringList &) { context.connectionEnded(peerId); }, Qt::DirectConnection);
}

// Removes the hooks in the reverse of the order in which they were set, ending with the pointer to
// this object that the context holds for events. The registered services stay on the rpc server;
// their handlers refer to the server instance, which must therefore live as long as calls can
// arrive.
TRemoteServices::~TRemoteServices()
{
    QObject::disconnect(m_peerDetached);
    m_server.context().sessions().setPeerCheck({});
    m_rpc.setCallFilter({});
    m_server.context().setEventPusher(nullptr);
}

// Library and interface must match as a pair: LoginService counts only in LibRO and
// NevraLoginService only in NevraLibrary. The exemption covers the whole interface, Logout and
// InformacoesServidor included, so an operation added to either login service runs without the
// session test.
bool TRemoteServices::opensSession(const TRpcCall &call)
{
    const TRpcCallContext &c = call.context();
    if (c.interfaceName == u"LoginService")
        return c.library == kLibRO;
    return c.library == kNevra && c.interfaceName == u"NevraLoginService";
}

// One client id can have several connections, since Reconectar joins further ones to its session,
// and the same packet goes to each. With none bound the event is dropped, not queued, so a client
// that was away has to reload its data to see changes made meanwhile.
void TRemoteServices::refreshDataTable(const QString &clientId, const QString &providerName, const QString &senderId)
{
    const QList<quint64> peers = m_server.context().sessions().peersOf(clientId);
    if (peers.isEmpty())
        return;
    TRpcParams params;
    params.add(QStringLiteral("ProviderName"), str(providerName));
    params.add(QStringLiteral("SenderID"), str(senderId));
    const TRpcPacket event =
        TRpcPacket::event(kLibRO, QStringLiteral("Events"), QStringLiteral("RefreshDataTable"), params);
    for (quint64 peer : peers)
        m_rpc.pushEventToPeer(peer, event);
}

// QCborMap keeps the order of insertion, so the order of the insert calls is the order on the
// wire. A new field has to go in at its alphabetical place, as ContatoID does between CompanyName
// and Email. A user without companies or privileges still gets both arrays, empty.
QCborMap TRemoteServices::userInfoRecord(const TLoggedUser &user, bool withContato)
{
    QCborArray companies;
    for (const TCompanyRecord &c : user.availableCompanies) {
        QCborMap company;
        company.insert(QStringLiteral("CompanyID"), str(c.codigo));
        company.insert(QStringLiteral("CompanyName"), str(c.nome));
        companies.append(company);
    }
    QCborArray privileges;
    for (const TPrivilege &p : user.privileges) {
        QCborMap privilege;
        privilege.insert(QStringLiteral("CompanyID"), str(p.companyId));
        // The right's number travels as decimal text: code 7 is sent as "7".
        privilege.insert(QStringLiteral("PrivilegeID"), str(QString::number(p.rightCode)));
        privileges.append(privilege);
    }
    QCborMap r;
    r.insert(QStringLiteral("AvailableCompanies"), companies);
    r.insert(QStringLiteral("CompanyID"), str(user.companyId));
    r.insert(QStringLiteral("CompanyName"), str(user.companyName));
    if (withContato)
        r.insert(QStringLiteral("ContatoID"), str(user.contatoId));
    r.insert(QStringLiteral("Email"), str(user.email));
    r.insert(QStringLiteral("FullAccess"), RpcValue::fromBoolean(user.fullAccess));
    r.insert(QStringLiteral("FullName"), str(user.fullName));
    r.insert(QStringLiteral("Privileges"), privileges);
    r.insert(QStringLiteral("SessionID"), str(user.sessionId));
    r.insert(QStringLiteral("UserID"), str(user.userId));
    return r;
}

void TRemoteServices::registerLibRO()
{
    TServerInstance &srv = m_server;

    TRpcServer &rpc = m_rpc;
    // The shared part of the three base logins. The handlers below copy this lambda by value
    // because it is a local that ends with the function. The module is left at its default, which
    // marks a base login, and the computer is filled from MacAddress only when withMac is set.
    auto baseLogin = [&srv, &rpc](TRpcCall &call, bool withMac) {
        TLoginRequest r;
        r.clientId = call.clientId();
        r.userName = call.in().asString(QStringLiteral("UserName"));
        r.password = call.in().asString(QStringLiteral("Password"));
        r.clientVersion = call.in().asString(QStringLiteral("ClientVersion"));
        r.peerAddress = call.context().peerAddress;
        r.peerId = call.context().peerId;
        if (withMac)
            r.computer = call.in().asString(QStringLiteral("MacAddress"));
        TLoginResult result = srv.login().login(r);
        // Reached only when login returned; a login that throws leaves the connection unmarked.
        rpc.setPeerAuthenticated(r.peerId);
        return result;
    };
    auto login = std::make_shared<TRpcService>();
    login->addOperation(QStringLiteral("Login"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, false);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
    });
    login->addOperation(QStringLiteral("Login2"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, true);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
    });
    // An outdated client is logged in here and told so by NewVersionAvailable, where Login and
    // Login2 answer with a fault.
    login->addOperation(QStringLiteral("Login3"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, true);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
        call.setOut(QStringLiteral("NewVersionAvailable"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    // The call filter passes login-service calls unchecked, so the connection's peer id is handed
    // on together with the client id.
    login->addOperation(QStringLiteral("Logout"),
                        [&srv](TRpcCall &call) { srv.login().logout(call.clientId(), call.context().peerId); });
    // A new connection of a logged-in client (after a drop, or a worker's own in-process
    // channel) joins its session with the secret the login answered as SessionID.
    login->addOperation(QStringLiteral("Reconectar"), [&srv, &rpc](TRpcCall &call) {
        // A refused resume is an ordinary answer of false, and the connection is marked as
        // authenticated only when it joined. The client can then fall back to a full login.
        const bool joined =
            srv.login().resume(call.clientId(), call.in().asString(QStringLiteral("SessionID")), call.context().peerId);
        if (joined)
            rpc.setPeerAuthenticated(call.context().peerId);
        call.setResult(RpcValue::fromBoolean(joined));
    });
    login->addOperation(QStringLiteral("InformacoesServidor"),
                        [&srv](TRpcCall &call) { call.setResult(str(srv.login().informacoesServidor())); });
    m_rpc.registerService(kLibRO, QStringLiteral("LoginService"), login);

    auto dataSnap = std::make_shared<TRpcService>();
    dataSnap->addOperation(QStringLiteral("GerarLog"), [&srv](TRpcCall &call) {
        srv.dataSnap().gerarLog(call.clientId(), call.in().asString(QStringLiteral("ID")),
                                call.in().asString(QStringLiteral("MensagemLog")));
    });
    dataSnap->addOperation(QStringLiteral("GetGeneratorValue"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromInteger(
            srv.dataSnap().getGeneratorValue(call.clientId(), call.in().asString(QStringLiteral("GeneratorName")))));
    });
    // No parameter of the call is read: the service receives a null text in place of any SQL the
    // client sent.
    dataSnap->addOperation(QStringLiteral("ExecuteSQL"),
                           [&srv](TRpcCall &call) { srv.dataSnap().executeSQL(call.clientId(), QString()); });
    dataSnap->addOperation(QStringLiteral("GetServerDateTime"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromDateTime(srv.dataSnap().getServerDateTime(call.clientId())));
    });
    dataSnap->addOperation(QStringLiteral("GetDatabaseDateTime"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromDateTime(srv.dataSnap().getDatabaseDateTime(call.clientId())));
    });
    dataSnap->addOperation(QStringLiteral("DisableNotifications"),
                           [&srv](TRpcCall &call) { srv.dataSnap().disableNotifications(call.clientId()); });
    dataSnap->addOperation(QStringLiteral("EnableNotifications"),
                           [&srv](TRpcCall &call) { srv.dataSnap().enableNotifications(call.clientId()); });
    dataSnap->addOperation(QStringLiteral("ApplyDeltas"), [&srv](TRpcCall &call) {
        // The whole array is read before anything is applied, and the entries go to applyDeltas in
        // one call. They therefore share one request id and one MaxErrors, and their order in the
        // array is kept.
        std::vector<TApplyEntry> entries;
        for (const QCborValue &v : call.in().asArray(QStringLiteral("ADeltaArray"))) {
            const QCborMap m = RpcValue::toRecord(v, QStringLiteral("TDeltaToApply"));
            TApplyEntry e;
            e.provider = RpcValue::toString(m.value(QStringLiteral("Provider")), QStringLiteral("Provider"));
            e.delta = RpcValue::toBinary(m.value(QStringLiteral("Delta")), QStringLiteral("Delta"));
            // A record without this key yields Undefined, the same value ownerDataOf gives for an
            // absent parameter.
            e.ownerData = m.value(QStringLiteral("OwnerData"));
            entries.push_back(std::move(e));
        }
        const auto results = srv.providers().applyDeltas(call.clientId(), call.context().requestId, entries,
                                                         call.in().asInteger(QStringLiteral("MaxErrors")));
        QCborArray out;
        // Each result names its provider, so the client can match answers to deltas by name. The
        // results leave in the order applyDeltas returned them.
        for (const TApplyResult &r : results) {
            QCborMap m;
            m.insert(QStringLiteral("Data"), RpcValue::fromBinary(r.data));
            m.insert(QStringLiteral("ErrorCount"), RpcValue::fromInteger(r.errorCount));
            m.insert(QStringLiteral("OwnerData"), r.ownerData);
            m.insert(QStringLiteral("ProviderName"), str(r.providerName));
            out.append(m);
        }
        call.setResult(out);
    });
    addAppServerOperations(*dataSnap);
    m_rpc.registerService(kLibRO, QStringLiteral("DataSnapService"), dataSnap);

    auto download = std::make_shared<TRpcService>();
    // The handler keeps no position between calls: the client says with Sequence what it wants
    // next, and FileSize comes with each answer.
    download->addOperation(QStringLiteral("Update"), [&srv](TRpcCall &call) {
        const TDownloadChunk c =
            srv.download().update(call.clientId(), call.in().asInteger(QStringLiteral("Sequence")));
        call.setBinaryOut(QStringLiteral("FileData"), c.data);
        call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(c.fileSize));
    });
    download->addOperation(QStringLiteral("Backup"), [&srv](TRpcCall &call) {
        const TDownloadChunk c = srv.download().backup(call.clientId(), call.in().asInt64(QStringLiteral("Sequence")));
        // A constant: this handler has no path that answers false.
        call.setResult(RpcValue::fromBoolean(true));
        call.setBinaryOut(QStringLiteral("FilaData"), c.data);
        call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(c.fileSize));
    });
    m_rpc.registerService(kLibRO, QStringLiteral("DownloadService"), download);
}

void TRemoteServices::registerNevraLibrary()
{
    TServerInstance &srv = m_server;

    TRpcServer &rpc = m_rpc;
    // The product counterpart of baseLogin, with Portuguese parameter names, a module and the
    // computer name. A ModuloID of 3 is passed on as 3, while 0 becomes -1 so that it is not taken
    // for a base login. The connection is marked as authenticated only after login returned.
    auto productLogin = [&srv, &rpc](TRpcCall &call) {
        TLoginRequest r;
        r.clientId = call.clientId();
        r.userName = call.in().asString(QStringLiteral("NomeUsuario"));
        r.password = call.in().asString(QStringLiteral("Senha"));
        r.module = call.in().asInteger(QStringLiteral("ModuloID"));
        r.computer = call.in().asString(QStringLiteral("NomeComputador"));
        r.clientVersion = call.in().asString(QStringLiteral("VersaoCliente"));
        r.peerAddress = call.context().peerAddress;
        r.peerId = call.context().peerId;
        // The base login has module 0; the product login always names one.
        if (r.module == 0)
            r.module = -1;
        TLoginResult result = srv.login().login(r);
        rpc.setPeerAuthenticated(r.peerId);
        return result;
    };
    auto login = std::make_shared<TRpcService>();
    login->addOperation(QStringLiteral("Login"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("Usuario"), userInfoRecord(r.user, true));
    });
    // The numbering differs from the base service: here Login2 already reports the new version as
    // a flag, which the base does only in Login3.
    login->addOperation(QStringLiteral("Login2"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        call.setOut(QStringLiteral("Usuario"), userInfoRecord(r.user, true));
        call.setOut(QStringLiteral("NovaVersaoDisponivel"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    login->addOperation(QStringLiteral("Logout"),
                        [&srv](TRpcCall &call) { srv.login().logout(call.clientId(), call.context().peerId); });
    // The short form of Login2: the same login and the same version flag, but only the user's id
    // in place of the full record.
    login->addOperation(QStringLiteral("Login3"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        call.setOut(QStringLiteral("UsuarioID"), str(r.user.userId));
        call.setOut(QStringLiteral("NovaVersaoDisponivel"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    m_rpc.registerService(kNevra, QStringLiteral("NevraLoginService"), login);

    auto admin = std::make_shared<TRpcService>();
    admin->addOperation(QStringLiteral("TrocarSenha"), [&srv](TRpcCall &call) {
        // The outcome travels as data, a flag and a message, so a rejected password change can be
        // shown to the user without a fault.
        const TTrocarSenhaResult r =
            srv.admin().trocarSenha(call.clientId(), call.in().asString(QStringLiteral("SenhaAtual")),
                                    call.in().asString(QStringLiteral("SenhaNova")));
        call.setResult(RpcValue::fromBoolean(r.ok));
        call.setOut(QStringLiteral("MensagemErro"), str(r.mensagemErro));
    });
    admin->addOperation(QStringLiteral("TrocarEmpresa"), [&srv](TRpcCall &call) {
        srv.admin().trocarEmpresa(call.clientId(), call.in().asString(QStringLiteral("EmpresaID")));
    });
    admin->addOperation(QStringLiteral("Ping"), [&srv](TRpcCall &call) { srv.admin().ping(call.clientId()); });
    admin->addOperation(QStringLiteral("ObterSenhaSMTP"),
                        [&srv](TRpcCall &call) { call.setResult(str(srv.admin().obterSenhaSmtp(call.clientId()))); });
    admin->addOperation(QStringLiteral("IncluirUsuarioGrupo"), [&srv](TRpcCall &call) {
        srv.admin().incluirUsuarioGrupo(call.clientId(), call.in().asString(QStringLiteral("Usuario")),
                                        call.in().asString(QStringLiteral("Grupo")));
    });
    admin->addOperation(QStringLiteral("ExcluirUsuarioGrupo"), [&srv](TRpcCall &call) {
        srv.admin().excluirUsuarioGrupo(call.clientId(), call.in().asString(QStringLiteral("Usuario")),
                                        call.in().asString(QStringLiteral("Grupo")));
    });
    admin->addOperation(QStringLiteral("DefinirSenhaUsuario"), [&srv](TRpcCall &call) {
        srv.admin().definirSenhaUsuario(call.clientId(), call.in().asString(QStringLiteral("Usuario")),
                                        call.in().asString(QStringLiteral("Senha")));
    });
    // Data sets can be opened on AdminService too, so it carries the same AS_ operations as
    // DataSnapService and the feature services.
    addAppServerOperations(*admin);
    m_rpc.registerService(kNevra, QStringLiteral("AdminService"), admin);

    // The feature services the client's per-service connections open data sets on; their own
    // operations are added to the same service objects by the feature areas.
    std::map<QString, std::shared_ptr<TRpcService>> feature;
    // These four names are the complete set that areas can extend. The loop over the areas looks
    // services up with find, so an operation naming another service, AdminService included, is
    // passed over silently. Using operator[] there would create a new service instead.
    for (const char *name : {"ComercialService", "FinanceiroService", "MusicalService", "OuvintesService"})
        feature[QString::fromLatin1(name)] = std::make_shared<TRpcService>();

    // The commercial service: the change of units per second, which the general configuration of
    // the administration calls.
    feature[QStringLiteral("ComercialService")]->addOperation(
        QStringLiteral("AlterarUnidadesPorSegundo"), [&srv](TRpcCall &call) {
            srv.admin().alterarUnidadesPorSegundo(call.clientId(),
                                                  call.in().asInteger(QStringLiteral("ANovaUnidadePorSegundo")));
        });

    // The operations the feature areas bring.
    for (const TServerArea &area : TServerAreas::all())
        for (const TAreaOperation &op : area.operations)
            if (auto it = feature.find(op.service); it != feature.end())
                it->second->addOperation(op.name, [&srv, run = op.run](TRpcCall &call) { run(srv.context(), call); });

    // Runs after the areas have added their operations, so each service is complete before it is
    // registered. The map is ordered by name, which makes the order of registration the same at
    // each start.
    for (auto &[name, service] : feature) {
        addAppServerOperations(*service);
        m_rpc.registerService(kNevra, name, service);
    }
}
