#pragma once

// The music module's calls to the server beyond the data sets: the next value of a named
// generator, the next CD number, and the channel a worker queries on with its own copy of the
// message. In the program they go through the session's connection; a test points them at its
// own server with SetCanal.
//
//   qint32 numero = 0;
//   if (TMusicalServidor::ProximoNumeroCD(numero)) ...

#include <QString>

#include <functional>

class TRpcChannel;
class TRpcMessage;

class TMusicalServidor
{
public:
    struct TCanal
    {
        TRpcMessage *message = nullptr;
        TRpcChannel *channel = nullptr;
    };
    using TFonteCanal = std::function<TCanal()>;

    // Empty: the current connection's message and channel.
    static void SetCanal(TFonteCanal fonte);
    // Raises when there is no connection.
    static TCanal Canal();

    static qint64 GeneratorValue(const QString &nome);
    static bool ProximoNumeroCD(qint32 &numero);
};
