#include "NevraLibrary.h"

void TRegistroIrradiacao::writeFields(TFields &f) const
{
    f << std::pair{QStringLiteral("Arquivo"), RpcValue::fromString(Arquivo)}
      << std::pair{QStringLiteral("DataHora"), RpcValue::fromDateTime(DataHora)};
}

void TRegistroIrradiacao::fromCbor(const QCborMap &m)
{
    Arquivo = RpcValue::toString(m.value(QLatin1String("Arquivo")), QStringLiteral("Arquivo"));
    DataHora = RpcValue::toDateTime(m.value(QLatin1String("DataHora")), QStringLiteral("DataHora"));
}

void TUsuario::writeFields(TFields &f) const
{
    TUserInfo::writeFields(f);
    f << std::pair{QStringLiteral("ContatoID"), RpcValue::fromString(ContatoID)};
}

void TUsuario::fromCbor(const QCborMap &m)
{
    TUserInfo::fromCbor(m);
    ContatoID = RpcValue::toString(m.value(QLatin1String("ContatoID")), QStringLiteral("ContatoID"));
}

void TUsuario::Assign(const TUserInfo &source)
{
    if (this == &source)
        return;
    TUserInfo::Assign(source);
    if (const auto *usuario = dynamic_cast<const TUsuario *>(&source))
        ContatoID = usuario->ContatoID;
}
