#pragma once

// Where the commercial data modules reach the server's commercial service (next contract
// number, PI in use, copies, insertions): a function the program sets once after it made its
// connection, and the tests set over their own channel.
//
//   DefinirFonteServicoComercial([connection] { return connection->ComercialService(); });
//   ServicoComercial()->ContratoPiExiste(numero, pi);

#include <QString>

#include <functional>
#include <memory>

class IComercialService;
class TRpcChannel;
class TRpcMessage;

using TFonteServicoComercial = std::function<std::unique_ptr<IComercialService>()>;
void DefinirFonteServicoComercial(TFonteServicoComercial fonte);
// A new proxy; raises EError when the program set no source.
std::unique_ptr<IComercialService> ServicoComercial();

// The next value of a server counter ("TEXTOS_GEN" ...), through the data-set service.
using TFonteGerador = std::function<qint32(const QString &nome)>;
void DefinirFonteGerador(TFonteGerador fonte);
qint32 ProximoValorGerador(const QString &nome);

// The attachment store's key of a contract's files, from the commercial service's
// ObterChaveAnexosContrato (an operation of this server beyond the library's interface).
using TFonteChaveAnexos = std::function<QString(const QString &contratoId)>;
void DefinirFonteChaveAnexos(TFonteChaveAnexos fonte);
QString ChaveAnexosContrato(const QString &contratoId);
// That call over a message and a channel.
QString ChamarChaveAnexosContrato(TRpcMessage &message, TRpcChannel &channel, const QString &contratoId);

// The server link the long commercial calls use (the rotation started and polled, its cancel,
// the server's notifications switched off around a programming run): the program sets it once
// after it made its connection, the tests over their own channel.
struct TCanalComercial
{
    TRpcMessage *Message = nullptr;
    TRpcChannel *Channel = nullptr;
};
void DefinirCanalComercial(std::function<TCanalComercial()> fonte);
// Raises EError when the program set none.
TCanalComercial CanalComercial();
// CancelarRodizio (this server's own operation): ends the rotations this client runs.
bool ChamarCancelarRodizio(TRpcMessage &message, TRpcChannel &channel);
