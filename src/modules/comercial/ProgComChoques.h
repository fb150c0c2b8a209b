#pragma once

// The clash rules of the commercial schedule over one ordered list of insertions (a break, or
// the day break of a station without breaks): branches next to each other or forbidden
// together, the same announcer too close, an associated title out of place, a fixed-time
// insertion expected more than five minutes off its time. Resolver moves insertions inside
// the list to take branch and announcer clashes away; each pass ends, because an insertion is
// never moved to the same index twice in one pass.
//
//   TProgComChoques choques(ambiente);
//   choques.VerificarChoques(bk.Insercoes());
//   for (const auto &c : choques.ChoquesRamo) ...
//   choques.Resolver(bk.Insercoes());          // reorders the list in place
//
// TChoquesDoDia keeps the clashes of every break of a day, so after an edit only the touched
// breaks are checked again.

#include "ProgComAmbiente.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TBreakCom;
class TInsercao;
class TInsercaoList;
class TProgCom;

enum TTipoChoque { tcRamo, tcApresentador, tcAssociado, tcHorariosDeterminados };

// Insercao2 is the insertion at the position under test; Insercao1 the other one, or none.
struct TChoqueComercial
{
    TTipoChoque TipoChoque = tcRamo;
    TInsercao *Insercao1 = nullptr;
    TInsercao *Insercao2 = nullptr;
};

struct TChoqueResolvido
{
    TInsercao *Insercao = nullptr;
    int Posicao = 0;
};

class TProgComChoques
{
public:
    using TLista = std::vector<std::unique_ptr<TChoqueComercial>>;

    explicit TProgComChoques(const TProgComAmbiente &ambiente);

    // The results of the last detection, one list per kind; the next detection frees them.
    TLista ChoquesRamo;
    TLista ChoquesApresentador;
    TLista ChoquesAssociado;
    TLista ChoquesHorariosDeterminados;

    void VerificarChoques(TInsercaoList &insercoes);
    void Resolver(TInsercaoList &insercoes);
    // The moves of the last resolution pass.
    const std::vector<TChoqueResolvido> &ChoquesResolvidos() const { return m_resolvidos; }
    int Total() const;

    bool InsercoesChocando(const TInsercao &ins1, const TInsercao &ins2) const;
    bool ChocandoNaLista(const TInsercaoList &lista, int posicao, const TInsercao &insercao) const;

    static bool RamoComum(const TInsercao &a, const TInsercao &b);
    static bool MesmoLocutor(const TInsercao &a, const TInsercao &b);
    static bool ProibidosJuntos(const TInsercao &a, const TInsercao &b);

private:
    // What the pair tests read of one insertion, hashed once per detection so the pairs of a
    // list compare small numbers (equal hashes are confirmed on the texts).
    struct TChave
    {
        std::size_t ramo[3] = {0, 0, 0};
        std::size_t locutor = 0;
    };
    static TChave chave(const TInsercao &i);
    static bool ramoComum(const TChave &a, const TInsercao &ia, const TChave &b, const TInsercao &ib);
    static bool mesmoLocutor(const TChave &a, const TInsercao &ia, const TChave &b, const TInsercao &ib);

    void adicionar(TLista &lista, TTipoChoque tipo, TInsercao *ins1, TInsercao *ins2);
    void passe(TLista &lista);
    bool mover(TInsercao *x);
    bool livre(int p, const TInsercao *z) const;

    int m_espacoLocutor = 1;
    bool m_semBreaks = false;
    TInsercaoList *m_insercoes = nullptr;
    std::vector<TChoqueResolvido> m_resolvidos;
    std::vector<const TChoqueComercial *> m_impossivel;
    std::vector<TChave> m_chaves;
};

class TChoquesDoDia
{
public:
    explicit TChoquesDoDia(const TProgComAmbiente &ambiente) : m_verificador(ambiente) {}

    // Checks every break of the day.
    void VerificarDia(TProgCom &dia);
    // Checks one break again (after an edit touched it); a break never seen is added.
    void Reverificar(TBreakCom &bk);
    void Esquecer(const TBreakCom &bk) { m_porBreak.erase(&bk); }
    const std::vector<TChoqueComercial> &Choques(const TBreakCom &bk) const;
    int Total() const;
    int Total(TTipoChoque tipo) const;

private:
    TProgComChoques m_verificador;
    std::unordered_map<const TBreakCom *, std::vector<TChoqueComercial>> m_porBreak;
};
