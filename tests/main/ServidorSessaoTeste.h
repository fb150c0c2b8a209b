#pragma once

// The connection's side of a session, as the program's start-up gives it: the user's rights and
// companies from the login's answer, the company switch asked of the server, no pinger.

#include "core/Autenticacao.h"
#include "core/NevraClientConnection.h"
#include "remote/NevraLibraryProxies.h"

struct TServidorSessao : ISessaoServidor
{
    TNevraClientConnection &conn;
    explicit TServidorSessao(TNevraClientConnection &c) : conn(c) {}
    TDadosUsuario CarregarDadosUsuario() override { return TDadosUsuario::FromUserInfo(conn.LoggedUser()); }
    void TrocarEmpresa(const QString &id) override { conn.AdminService()->TrocarEmpresa(id); }
    void IniciarPinger() override {}
};
