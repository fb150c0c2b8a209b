#pragma once

// Placing one title by hand into the breaks of one day (the title form's manual page): which
// breaks are offered, which already hold the title, and the placing and removal. Every placing,
// a single one (a double click) included, first checks the contract's balance over the breaks
// concerned; a placed insertion carries the format's duration, the title's branches, its format
// and the program running at the break's time.
//
//   TProgManualTitulo manual(titulo, ambiente);
//   manual.Carregar(dia);
//   manual.Incluir(manual.Disponiveis(false, false));

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TBreakCom;
class TProgCom;
class TProgTitulo;

struct TTituloManual
{
    QString TituloID;
    QString ContratoID;
    QString FormatoID;
    QString RamoID, Ramo2ID, Ramo3ID;
    std::int64_t Tempo = 0; // the format's, frames
    bool ProgramacaoRetroativa = false;
};

struct TProgManualAmbiente
{
    // The program running at that time of the day (frames); empty: none.
    std::function<QString(const QDate &data, std::int64_t horario)> ObterPrograma;
    // The contract's balance over the placer's slots (TSaldoInsercoesValidador::Validar).
    std::function<void(const TProgTitulo &prog)> VerificarSaldo;
    // Right 20 before every placing and removal.
    std::function<void()> ExigirDireito;
};

class TProgManualTitulo
{
public:
    TProgManualTitulo(TTituloManual titulo, TProgManualAmbiente ambiente);

    void Carregar(TProgCom &dia);
    bool Alterado() const { return m_alterado; }
    void MarcarSalvo() { m_alterado = false; }

    // Breaks without the title that may take it: not read-only (unless past days are
    // programmable), with free time for the format (unless ignored), without an insertion of
    // any of the title's branches (unless ignored).
    std::vector<TBreakCom *> Disponiveis(bool ignorarTempo, bool ignorarRamo) const;
    std::vector<TBreakCom *> Selecionados() const;

    // The balance over all the breaks first, then one insertion of the title in each.
    void Incluir(const std::vector<TBreakCom *> &breaks);
    // Read-only breaks keep theirs: "Inserção no passado. Não pode ser removida!" is raised
    // after the others were removed.
    void Excluir(const std::vector<TBreakCom *> &breaks);

    // "07:30 (01:45)": the break's time and its occupied time.
    static QString TextoBreak(const TBreakCom &bk);

private:
    TTituloManual m_titulo;
    TProgManualAmbiente m_ambiente;
    TProgCom *m_dia = nullptr;
    bool m_alterado = false;
};
