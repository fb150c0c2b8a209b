#pragma once

// The generator of a station without breaks: the day as one sequence of insertions in its day
// break. Fixed-time insertions and those bound to a programme are laid out in time order (D),
// the rotating programme's insertions (R) fill the time between them, associated titles (A)
// are put next to their partners, titles that may serve as fillers are repeated until the day
// is full, and a backtracking search orders everything under the clash rules. The search keeps
// its frames on an explicit stack (a day of thousands of insertions is thousands of levels
// deep) and ends after an overall budget of steps besides its own failure counters.
//
//   TGeradorSemBreak g(ambiente, [&](const QString &l) { memo.append(l); });
//   TProgCom dia(data, ambiente);
//   TResultadoGeracao r = g.Gerar(dia, entrada);   // then save and rotate the materials
//   if (!r.Completa()) ...                          // r.NaoProgramadas names what is missing
//
// No Qt Widgets and no data sets here: the caller hands over the programmes, their time rows
// and the titles to program as plain rows, so the engine runs on any thread.

#include "ProgComAmbiente.h"
#include "ProgComChoques.h"
#include "ProgramaRegras.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TBreakCom;
class TInsercao;
class TInsercaoList;
class TProgCom;

// A programme of the registry as the generator reads it.
struct TProgramaGerador
{
    QString ID;
    QString Descricao;
    bool Rotativo = false; // ROTATIVO "1"
    QTime HoraInicio;
};

// One titles-to-program row (a title and one programming slot of the date).
struct TLinhaTituloProgramar
{
    QString Codigo; // CODIGO
    QString Descricao; // DESCRICAO
    QString ClienteID; // CLIENTE_ID
    QString ClienteNome; // CLIENTE_NOME
    QString RamoID; // RAMO_ID
    QString ProgramaID; // PROGRAMA_ID
    QString TituloAssociado; // TITULO_ASSOCIADO
    QString Posicionamento; // POSICIONAMENTO letter
    std::int64_t Tempo = 0; // the format's TEMPO, frames
    int Posicao = 0; // POSICAO
    bool Calhau = false; // CALHAU "1"
    int Quantidade = 0; // QUANTIDADE
    QTime HoraInicio; // HORA_INICIO of the slot
    QTime HoraFim; // HORA_FIM of the slot
};

struct TEntradaGeracao
{
    std::vector<TProgramaGerador> Programas;
    std::vector<THorarioPrograma> Horarios; // the programme time table
    std::vector<TLinhaTituloProgramar> Titulos; // in the order they are programmed
};

struct TResultadoGeracao
{
    enum TFim { rgGerada, rgSemContratos, rgSemRotativo };
    TFim Fim = rgGerada;
    // "title - client" of every insertion the search did not place.
    QStringList NaoProgramadas;
    bool Desistiu = false; // the search gave up (counters or budget)
    bool Completa() const { return Fim == rgGerada && NaoProgramadas.isEmpty(); }
};

class TGeradorSemBreak
{
public:
    using TSaida = std::function<void(const QString &linha)>;

    TGeradorSemBreak(const TProgComAmbiente &ambiente, TSaida saida);
    ~TGeradorSemBreak();
    TGeradorSemBreak(const TGeradorSemBreak &) = delete;
    TGeradorSemBreak &operator=(const TGeradorSemBreak &) = delete;

    // The search's overall budget: frames it may enter before it gives up like its failure
    // counter does (whatever was placed by then stays).
    void SetOrcamentoPassos(std::int64_t passos) { m_orcamento = passos; }
    std::int64_t PassosUsados() const { return m_passos; }
    // Asked from another thread: the search gives up at its next step.
    void SetCancelado(const std::function<bool()> &cancelado) { m_cancelado = cancelado; }

    // The one programme whose ROTATIVO is "1"; none or several raise EValidationError.
    static QString ProgramaRotativo(const std::vector<TProgramaGerador> &programas);

    // Builds the day break of `prog` (its date set already, the break empty) from the titles:
    // load, arrange, search, trim. Nothing is saved here.
    TResultadoGeracao Gerar(TProgCom &prog, const TEntradaGeracao &entrada);
    // Re-times the day break of an existing schedule; the stored insertions it cannot place and
    // the trimmed title fillers go to Excluidas (the next save deletes their rows), the former
    // listed in NaoProgramadas.
    TResultadoGeracao Reajustar(TProgCom &prog, const std::vector<TProgramaGerador> &programas,
                                const std::vector<THorarioPrograma> &horarios);

    // The working lists and steps, open for the tests.
    TInsercaoList &Rotativo() { return *m_r; }
    TInsercaoList &Fixas() { return *m_d; }
    TInsercaoList &Associadas() { return *m_a; }
    void Preparar(TProgCom &prog, const QString &programaRotativoID);
    void CarregarInsercoes(const TEntradaGeracao &entrada);
    void CalhausDeTituloAte(std::int64_t limite);
    void Arranjar();
    void Aparar();
    // A new insertion the generator owns until it is placed.
    TInsercao *NovaInsercao();
    // Takes the day's last insertion back into the working lists (`b`: the index of R it came
    // from, 0 when none).
    void DesfazerUltima(int b) { desfazer(b); }

private:
    struct TQuadro;

    bool choca(const TInsercaoList &l, int i, const TInsercao &x, bool p) const;
    void liberar(TInsercao *ins);
    void colocar(TInsercao *ins, bool comTeste);
    void retirarDasListas(TInsercao *ins);
    void desfazer(int b);
    void distribuirAssociadas();
    void ordenarGruposFixas();
    void associarComFixas();
    bool buscar();
    void recolherSobras(TResultadoGeracao &r);
    std::int64_t colocado() const;
    std::int64_t tempoListas() const;

    TProgComAmbiente m_ambiente;
    TSaida m_saida;
    TProgComChoques m_choques;
    std::unique_ptr<TInsercaoList> m_r;
    std::unique_ptr<TInsercaoList> m_d;
    std::unique_ptr<TInsercaoList> m_a;
    // Every insertion not yet placed into the day break belongs here, whichever list holds it
    // (or none: a partner reachable only through its link).
    std::unordered_map<TInsercao *, std::unique_ptr<TInsercao>> m_posse;
    TProgCom *m_prog = nullptr;
    TBreakCom *m_breakDia = nullptr;
    QDate m_data;
    QString m_rotativo;
    bool m_reajuste = false;
    std::vector<TInsercao *> m_ordem; // creation order of the pool, for the reports
    int m_deadlockAssociados = 0;
    int m_deadlockPendente = 0;
    int m_deadlockGeral = 0;
    std::int64_t m_orcamento = 2'000'000;
    std::int64_t m_passos = 0;
    bool m_desistiu = false;
    std::function<bool()> m_cancelado;
};

// Texts of the generator shared with its screens.
namespace TGeradorSemBreakTextos {
QString Insercao(const TInsercao &ins); // "title - client"
} // namespace TGeradorSemBreakTextos
