#pragma once

// "Seleção de Materiais": the materials (spots and texts) whose airing window holds the target
// time, on the target break's day, listed for the editors' "Adicionar Material"; the chosen one
// becomes a fixed insertion of the break through TCriadorInsercaoManual.
//
//   TFormAdicionarMaterialCon dialogo(editor);
//   if (dialogo.SelecionarMaterial(bk, selecionada, bk.Horario())) ...   // a material was added

#include "ui/consulta/BaseConsultaGrid.h"

#include <cstdint>
#include <functional>
#include <memory>

class TBreakCom;
class TDmMaterial;
class TInsercao;

class TFormAdicionarMaterialCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormAdicionarMaterialCon(QWidget *owner = nullptr);

    // Stores the target and shows the dialog modally; true when a material was added.
    bool SelecionarMaterial(TBreakCom &bk, TInsercao *insercao, std::int64_t horario);

    TDmMaterial &Material() const { return *FMaterial; }
    QAction *ActionAdicionar = nullptr;
    QAction *ActionCancelar = nullptr;
    // The recording question; tests replace it.
    std::function<bool(const QString &)> Confirmar;

    // Adds the current material and closes with OK (a refusal keeps the dialog open).
    void Adicionar();

protected:
    void AplicarFiltros() override;
    void AbrirRegistro() override;

private:
    TDmMaterial *FMaterial = nullptr;
    TBreakCom *FBreakCom = nullptr;
    TInsercao *FInsercao = nullptr;
    std::int64_t FHorario = 0;
};

// The schedule editors' "Adicionar Material": the dialog is a window of its own (not a child of
// the docked editor), made in `dialogo` on first use and kept for the next.
bool SelecionarMaterialNoDialogo(std::unique_ptr<TFormAdicionarMaterialCon> &dialogo, TBreakCom &bk,
                                 TInsercao *insercao, std::int64_t horario);
