#pragma once

// The features of the persons register, the sales contacts, the products and the price lists,
// registered with the module manager (menu "Cadastros") and their data modules with the lookup
// registry. RegistrarCadastrosClientes is called once at start-up in every module: the screens
// that pick a person, a contact or a product need the features; the menu lists them only in the
// modules that work with them.
//
//   RegistrarCadastrosClientes();
//   GetModuleManager().GetModule<TClienteModule>().Editar(pessoaId);

#include "ui/forms/EntityModule.h"

class TClienteModule : public TEntityModule
{
    Q_OBJECT

public:
    TClienteModule();
};

class TContatoModule : public TEntityModule
{
    Q_OBJECT

public:
    TContatoModule();
};

class TProdutoModule : public TEntityModule
{
    Q_OBJECT

public:
    TProdutoModule();
};

class TTabelaPrecoModule : public TEntityModule
{
    Q_OBJECT

public:
    TTabelaPrecoModule();
};

namespace ClienteModuloIDs {
inline const QString Clientes = QStringLiteral("{11C6DCCC-1CC6-40D6-A8DE-CF6D66222944}");
inline const QString Contatos = QStringLiteral("{1D6146A9-6915-4665-BBF3-78D1CAC7162C}");
inline const QString Produtos = QStringLiteral("{5432AA23-AF7C-4249-8D9C-0BC394B54B39}");
inline const QString TabelasPreco = QStringLiteral("{5AFEDA37-A215-45BC-BDE0-D9D81FA2AF85}");
} // namespace ClienteModuloIDs

// The data modules (and the cities they look up) in the lookup registry; harmless twice.
void RegistrarLookupsClientes();
// The features (once) and the lookups; the settings the register reads; the company's person
// (TDmEmpresa::Pessoa).
void RegistrarCadastrosClientes();

// The choose-client dialog: a part of the name asked, the matching persons listed ("dspClientes"
// with PDESC), the chosen one opened in its edit form.
void EscolherCliente(QWidget *parent = nullptr);
