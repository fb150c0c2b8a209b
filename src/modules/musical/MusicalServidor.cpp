/*
 * Sends each server call through a message and channel pair that Canal() picks at call time, from
 * the installed source or else the current connection.
 */
#include "MusicalServidor.h"

#include "core/ClientConnection.h"

#include "remote/LibROProxies.h"
#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

namespace {

TMusicalServidor::TFonteCanal &musicalFonteCanal()
{
    static TMusicalServidor::TFonteCanal fonte;
    return fonte;
}

} // namespace

void TMusicalServidor::SetCanal(TFonteCanal fonte)
{
    musicalFonteCanal() = std::move(fonte);
}

TMusicalServidor::TCanal TMusicalServidor::Canal()
{
    // An installed source wins even when a connection exists; setting an empty function restores
    // the connection path.
    if (musicalFonteCanal())
        return musicalFonteCanal()();
    TClientConnection *conexao = TClientConnection::Current();
    if (!conexao)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    // These pointers are borrowed from the connection, so they must not be kept beyond its life.
    return {&conexao->Message(), &conexao->Channel()};
}

qint64 TMusicalServidor::GeneratorValue(const QString &nome)
{
    const TCanal canal = Canal();
    return CoDataSnapService::Create(*canal.message, *canal.channel)->GetGeneratorValue(nome);
}

bool TMusicalServidor::ProximoNumeroCD(qint32 &numero)
{
    const TCanal canal = Canal();
    return CoMusicalService::Create(*canal.message, *canal.channel)->ProximoNumeroCD(numero);
}
