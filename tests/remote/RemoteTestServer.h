/*
 * Gives the remote tests a ready server together with the sample data they compare against. While
 * it is constructed, TRemoteTestServer walks RemoteDeclarations and registers a service for each
 * interface that is not an event sink. Each handler first records the request under the mutex,
 * then fills the result and the out parameters through sampleValue. The method declared() walks
 * the same list with the same filter and name format, so its set can be compared directly with
 * called.
 */
#pragma once

// A server that offers every declared interface of both libraries through TDeclaredService:
// each request is checked against the declarations, and every answer is made of sample values
// of the declared types. It records which operation of which interface was called.

#include "remote/DeclaredService.h"
#include "remote/LibRO.h"
#include "remote/NevraLibrary.h"

#include "rpc/RpcLocalChannel.h"

#include <QMutex>
#include <QSet>

// Holds one privilege and one company, so the nested arrays are not empty when they travel, and
// uses accented text. Tests expect these exact values.
inline TUsuario sampleUser()
{
    TUsuario u;
    u.UserID = QStringLiteral("{U}");
    u.SessionID = QStringLiteral("{S}");
    u.FullName = QStringLiteral("José da Silva");
    u.FullAccess = true;
    u.CompanyID = QStringLiteral("{E1}");
    u.CompanyName = QStringLiteral("Rádio Ação");
    u.Email = QStringLiteral("jose@radio.example");
    u.ContatoID = QStringLiteral("{C}");
    TPrivileges *p = u.Privileges.Add();
    p->PrivilegeID = QStringLiteral("{P}");
    p->CompanyID = QStringLiteral("{E1}");
    TCompany *c = u.AvailableCompanies.Add();
    c->CompanyID = QStringLiteral("{E1}");
    c->CompanyName = QStringLiteral("Rádio Ação");
    return u;
}

// Texts and binaries are built from the declared name: an out parameter MensagemErro gives
// "s-MensagemErro", and a function result, passed in under the name Result, gives "s-Result". The
// request in call is used only for TUpdateResultArray.
inline QCborValue sampleValue(const TRemoteParam &p, const TRpcCall &call)
{
    switch (p.type) {
    case TRpcType::rtAnsiString:
    case TRpcType::rtWideString: return RpcValue::fromString(QStringLiteral("s-") + p.name);
    case TRpcType::rtInteger: return RpcValue::fromInteger(7);
    case TRpcType::rtInt64: return RpcValue::fromInt64(qint64(1) << 40);
    case TRpcType::rtBoolean: return RpcValue::fromBoolean(true);
    case TRpcType::rtDouble: return RpcValue::fromDouble(0.5);
    case TRpcType::rtCurrency: return RpcValue::fromCurrency(TCurrency::fromInt(1));
    case TRpcType::rtDateTime: return RpcValue::fromDateTime(TDateTime(45351.5));
    case TRpcType::rtBinary: return RpcValue::fromBinary(QByteArray("b-") + p.name.toLatin1());
    case TRpcType::rtVariant: return QCborValue(QCborValue::Null);
    case TRpcType::rtRecord: {
        const TUsuario user = sampleUser();
        // Copying into the base record drops what only TUsuario has, so the answer carries just
        // the fields of its declared type.
        if (p.typeName == QLatin1String("TUserInfo")) {
            TUserInfo base;
            base.Assign(user);
            return base.toCbor();
        }
        return user.toCbor();
    }
    case TRpcType::rtArray:
        if (p.typeName == QLatin1String("TProviderNames"))
            return QCborArray{QStringLiteral("dspParam"), QStringLiteral("dspCliente")};
        if (p.typeName == QLatin1String("TUpdateResultArray")) {
            TDeltaArray deltas;
            // Answers with one result for each delta received, in the same order, repeating its
            // provider and bytes.
            deltas.fromCbor(call.in().asArray(QStringLiteral("ADeltaArray")));
            TUpdateResultArray results;
            for (auto e = deltas.GetEnumerator(); e.MoveNext();) {
                TUpdateResult *r = results.Add();
                r->ProviderName = e.Current()->Provider;
                r->Data = e.Current()->Delta;
            }
            return results.toCbor();
        }
        return QCborArray();
    case TRpcType::rtNone: break;
    }
    return QCborValue();
}

struct TRemoteTestServer
{
    TRpcServer server;
    // Guards called and requests while the handlers add to them.
    QMutex mutex;
    QSet<QString> called; // "ComercialService.ImportarIrradicao"
    QList<TRpcParams> requests;

    TRemoteTestServer()
    {
        for (const auto &decl : RemoteDeclarations::interfaces()) {
            // Event sinks are implemented by the client and receive calls from the server, so
            // there is nothing to register for them.
            if (decl.isEventSink)
                continue;
            auto service = std::make_shared<TDeclaredService>(decl.library, decl.interfaceName);
            for (const auto &op : decl.operations) {
                // The operation and the interface name are captured by value because the handler
                // runs long after this loop has ended. It also keeps a pointer to this object,
                // which therefore has to outlive its services and stay where it is.
                service->addOperation(op.name, [this, op, wire = decl.interfaceName](TRpcCall &call) {
                    {
                        QMutexLocker lock(&mutex);
                        called.insert(wire + QLatin1Char('.') + op.name);
                        requests.append(call.in());
                    }
                    if (op.resultType != TRpcType::rtNone)
                        call.setResult(sampleValue(TRemoteParam{QStringLiteral("Result"), TRemoteDirection::rdOut,
                                                                op.resultType, op.resultTypeName},
                                                   call));
                    for (const auto &p : op.params) {
                        // Parameters that go both ways are left alone, so their answer is not a
                        // sample value.
                        if (p.direction == TRemoteDirection::rdOut)
                            call.setOut(p.name, sampleValue(p, call));
                    }
                });
            }
            server.registerService(decl.library, decl.interfaceName, service);
        }
    }

    QSet<QString> declared() const
    {
        QSet<QString> all;
        for (const auto &decl : RemoteDeclarations::interfaces()) {
            if (decl.isEventSink)
                continue;
            for (const auto &op : decl.operations)
                all.insert(decl.interfaceName + QLatin1Char('.') + op.name);
        }
        return all;
    }
};
