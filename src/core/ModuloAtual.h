#pragma once

// The module the program runs as, picked once from the command line. Its number is sent with the
// login, is the right code of the module and filters the companies offered to the user.
//
//   const std::optional<TModulo> m = EscolherModulo(app.arguments());   // "-comercial", "/ADMIN"
//   if (m) DefinirModuloAtual(*m);

#include <QString>
#include <QStringList>

#include <optional>

struct TModulo
{
    QString palavra; // the switch word: "comercial"
    int numero = 0; // 2
    QString titulo; // "Orbenta Comercial"
    QString icone; // "ORBENTACOMERCIAL"
};

// Rows in the order the switches are tested ("financeiro" before "gravacao").
const QList<TModulo> &TabelaModulos();

// The last row whose switch ("-" or "/" and the whole word, any letter case) is among the
// arguments (the first argument, the program, is not looked at); nullopt when none is.
std::optional<TModulo> EscolherModulo(const QStringList &arguments);

int ModuloAtual();
const TModulo &ModuloAtualInfo();
void DefinirModuloAtual(const TModulo &modulo);
