#pragma once

// The account categories: a two-level tree of groups (SUBGRUPO 0) and sub-groups, each of
// income ("R"), expense ("D") or transfer ("T"). Saving one needs right 61 ("Financeiro -
// Alterar Categorias"); one row per group and sub-group ("Grupo e Sub-Grupo já cadastrado!").
// DESC_GRUPO shows the number: "3" for a group, "3.12" for its sub-group 12.
//
//   auto *categorias = GetLookup().Clonar<TCategContaDM>(this);
//   categorias->FiltrarCategorias("R", true);   // income and transfers, for a receivable

#include "core/CustomDM.h"

class TCategContaDM : public TCustomDM
{
    Q_OBJECT

public:
    static constexpr int DireitoAlterarCategorias = 61;

    Q_INVOKABLE explicit TCategContaDM(QObject *owner = nullptr);

    TQueryDataSet *cdsCategorias = nullptr;

    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

    void FiltrarCategorias(const QString &tipo, bool incluirTransferencia);
    // A new row in the current row's group.
    void NovoSubGrupo();
    // Deletes the current row's group with every sub-group of it (not applied).
    void ExcluirSubGrupos();
    // The number shown for a group and sub-group.
    static QString DescricaoGrupo(int grupo, int subgrupo);

private:
    TLookupItemPadrao m_lookupItem;
};

// The income categories (id, full description) in number order: the categories a company's
// billing links choose from.
QList<QPair<QString, QString>> FinanceiroCategoriasDeReceita();
