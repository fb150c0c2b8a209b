#pragma once

// TCriadorInsercaoManual turns the material chosen in "Seleção de Materiais" into a fixed
// insertion of a break: the material must be tied to a title of a contract of the current
// company, in a station with breaks the contract must have an insertion left for the break's
// programme and format, and the insertion goes before the one selected in the editor (at its
// forecast time) or at the end of the break.
//
//   TCriadorInsercaoManual c;
//   c.AdicionarMaterialNoBreak(*materiais.cdsTextosManual, bk, selecionada);

#include <QString>

#include <functional>

class TBreakCom;
class TDataSet;
class TInsercao;

class TCriadorInsercaoManual
{
public:
    TCriadorInsercaoManual();

    // What the rules take from outside; the constructor fills them from the program.
    QString EmpresaID;
    bool ProgramacaoSemBreaks = false;
    // The programme airing at the break's time on its day, or empty.
    std::function<QString(const TBreakCom &)> ObterPrograma;

    // Validates the current row of `material`, builds the insertion and places it; gives it
    // (the break owns it). A refusal leaves the break as it was.
    TInsercao *AdicionarMaterialNoBreak(const TDataSet &material, TBreakCom &bk, TInsercao *insercaoSelecionada);

private:
    void validarMaterial(const TDataSet &material) const;
    void validarSaldo(const TDataSet &material, const TBreakCom &bk);
    TInsercao *criarInsercao(const TDataSet &material) const;

    QString m_programaID;
};
