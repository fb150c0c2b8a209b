#pragma once

// The finance registers as features: bank accounts, categories (opened as their own tree
// dialog), cost centres and payment methods, with their lookup data modules; the program
// registers them once at start-up, in every module (the contract screens pick accounts and
// payment methods too).
//
//   RegistrarModulosFinanceiro();
//   GetModuleManager().GetModule<TContaModule>();

#include "ui/forms/EntityModule.h"

namespace FinanceiroModuloIDs {
inline const QString Contas = QStringLiteral("{0B4B9249-DEE2-4510-B052-02473767738F}");
inline const QString Categorias = QStringLiteral("{A3E8E58D-231D-490C-9BC6-808A559D36A2}");
inline const QString CentrosCusto = QStringLiteral("{379C8BF8-0259-404C-926D-35B956F397F8}");
inline const QString FormasDePagamento = QStringLiteral("{6C28E339-1CE0-4C29-9C58-FE3069B3BFE9}");
} // namespace FinanceiroModuloIDs

class TContaModule : public TEntityModule
{
    Q_OBJECT
public:
    TContaModule();
};

class TCategContaModule : public TEntityModule
{
    Q_OBJECT
public:
    TCategContaModule();
    // The tree dialog in its choosing state; true when a category was chosen (double click).
    bool Selecionar(TCustomDM *ADataModule) override;
};

class TCentroCustoModule : public TEntityModule
{
    Q_OBJECT
public:
    TCentroCustoModule();
};

class TFormaDePagamentoModule : public TEntityModule
{
    Q_OBJECT
public:
    TFormaDePagamentoModule();
};

void RegistrarModulosFinanceiro();
