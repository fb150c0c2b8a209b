#pragma once

// Links the materials a user picked in the materials consult to the contract module's current
// title: a material of another client is linked only when OnConfirmarOutroCliente agrees, and
// one the title already has only when OnAdicionaMaterialDuplicado agrees, which also gives how
// many times it goes in (a quantity kept for the following materials of the same call).
//
//   TIncluirMateriaisNoTitulo incluir(materiais, contrato);
//   incluir.OnConfirmarOutroCliente = [](const TMaterialEscolhido &, bool &ok) { ok = perguntar(); };
//   incluir.OnAdicionaMaterialDuplicado = [](const TMaterialEscolhido &, bool &ok, int &qtd) { ... };
//   incluir.Adicionar(codigosEscolhidos);

#include <QString>
#include <QStringList>

#include <functional>

class TContratoDM;
class TDmMaterial;

struct TMaterialEscolhido
{
    QString codigo;
    QString descricao;
    QString clienteId;
    QString cliente; // the material's client (trade name)
};

class TIncluirMateriaisNoTitulo
{
public:
    TIncluirMateriaisNoTitulo(TDmMaterial &MaterialExistente, TContratoDM &Contrato);

    std::function<void(const TMaterialEscolhido &material, bool &Confirmar)> OnConfirmarOutroCliente;
    std::function<void(const TMaterialEscolhido &material, bool &Confirmar, int &Quantidade)>
        OnAdicionaMaterialDuplicado;

    // Each picked material (by CODIGO, among the rows of the materials module), in order.
    void Adicionar(const QStringList &escolhidos);
    int QuantidadeMateriais() const { return FQuantidadeMateriais; }

private:
    TDmMaterial &FMaterialExistente;
    TContratoDM &FContratoDM;
    int FQuantidadeMateriais = 1;
};
