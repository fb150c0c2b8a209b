#pragma once

// Rebuilds the vignettes of a day's commercial schedule: takes every vignette out of the
// writable breaks, then adds opening and closing vignettes and an inner vignette after every
// `IntervaloVinhetas` suitable insertions, as the options say. Read-only (past) breaks are never
// touched. The vignettes come from a source (the vignette registry); a break no vignette is
// valid for gets a placeholder insertion titled "** Nenhuma Vinheta Válida **" with time 0.
//
//   TProgComVinhetas v;
//   v.Prog = &dia; v.Vinhetas = &dmVinheta;
//   v.InserirVinhetaAbre = v.InserirVinhetaFecha = true;
//   v.Executar();

#include "ComercialTypes.h"

#include "core/LoggedComponent.h"

class IFonteVinhetas;
class TBreakCom;
class TInsercao;
class TProgCom;

class TProgComVinhetas : public TLoggedComponent
{
    Q_OBJECT

public:
    explicit TProgComVinhetas(QObject *owner = nullptr);

    bool IgnorarTempoBreaks = false;
    bool InserirEmBreakVazio = false;
    bool InserirVinhetaAbre = false;
    bool InserirVinhetaFecha = false;
    bool InserirVinhetaIntra = false;
    int IntervaloVinhetas = 0;
    TProgCom *Prog = nullptr; // not owned
    IFonteVinhetas *Vinhetas = nullptr; // not owned; required by Executar

    void RemoverVinhetas();

    static bool EhVinheta(const TInsercao &ins);

protected:
    void DoExecutar() override;

private:
    void remover();
    void abreFecha(TBreakCom &bk);
    void intra(TBreakCom &bk);
    bool adicionar(TBreakCom &bk, TTipoInsercao tipo, int posicao);
    bool adequada(const TBreakCom &bk, int indice) const;
};
