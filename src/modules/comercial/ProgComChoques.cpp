/*
 * Finds clashes between the insertions of one ordered list and shifts insertions inside that list
 * to clear them. Detection rebuilds four result lists and remembers the list it was given.
 * Resolving detects first, then works through the branch clashes and after them the presenter
 * clashes, detecting again after each move. A per-day holder copies the results break by break,
 * because the next detection frees the originals.
 */
#include "ProgComChoques.h"

#include "BreakCom.h"
#include "Insercao.h"
#include "ProgCom.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QHash>

#include <algorithm>

TProgComChoques::TProgComChoques(const TProgComAmbiente &ambiente)
    : m_espacoLocutor(ambiente.EspacoLocutor), m_semBreaks(ambiente.ProgramacaoSemBreaks)
{}

// Each of a's three branches is compared with each of b's, so a main branch can match a third one;
// empty branches never match.
bool TProgComChoques::RamoComum(const TInsercao &a, const TInsercao &b)
{
    for (const QString *r : {&a.RamoID, &a.Ramo2ID, &a.Ramo3ID})
        if (!r->isEmpty() && (*r == b.RamoID || *r == b.Ramo2ID || *r == b.Ramo3ID))
            return true;
    return false;
}

// Not symmetric: only b's IgnorarChoque lifts the clash, so callers here pass the insertion under
// test as b. An empty code never matches.
bool TProgComChoques::MesmoLocutor(const TInsercao &a, const TInsercao &b)
{
    return !a.Locutor().Codigo().isEmpty() && !b.Locutor().IgnorarChoque()
           && a.Locutor().Codigo() == b.Locutor().Codigo();
}

bool TProgComChoques::ProibidosJuntos(const TInsercao &a, const TInsercao &b)
{
    return (a.ChoqueRamo == rcrNaoPermitir || b.ChoqueRamo == rcrNaoPermitir) && RamoComum(a, b);
}

TProgComChoques::TChave TProgComChoques::chave(const TInsercao &i)
{
    // 0 stands for an empty text, which never matches.
    const auto h = [](const QString &t) -> std::size_t { return t.isEmpty() ? 0 : qHash(t) | 1; };
    TChave c;
    c.ramo[0] = h(i.RamoID);
    c.ramo[1] = h(i.Ramo2ID);
    c.ramo[2] = h(i.Ramo3ID);
    c.locutor = h(i.Locutor().Codigo());
    return c;
}

// Equal texts give equal hashes, so differing keys rule out a match without touching the strings;
// equal keys may be a collision, which RamoComum settles.
bool TProgComChoques::ramoComum(const TChave &a, const TInsercao &ia, const TChave &b, const TInsercao &ib)
{
    for (std::size_t x : a.ramo)
        if (x != 0 && (x == b.ramo[0] || x == b.ramo[1] || x == b.ramo[2]))
            return RamoComum(ia, ib);
    return false;
}

bool TProgComChoques::mesmoLocutor(const TChave &a, const TInsercao &ia, const TChave &b, const TInsercao &ib)
{
    return a.locutor != 0 && a.locutor == b.locutor && MesmoLocutor(ia, ib);
}

// Stricter than detection: ChoqueRamo is not read, so two neighbours that are both
// rcrPermitirJuntos still count as clashing here, and livre refuses to bring them together.
bool TProgComChoques::InsercoesChocando(const TInsercao &ins1, const TInsercao &ins2) const
{
    return RamoComum(ins1, ins2) || MesmoLocutor(ins1, ins2);
}

bool TProgComChoques::ChocandoNaLista(const TInsercaoList &lista, int posicao, const TInsercao &insercao) const
{
    const TInsercao &naPosicao = *lista.Items(posicao);
    if (RamoComum(insercao, naPosicao) || MesmoLocutor(naPosicao, insercao))
        return true;
    return m_espacoLocutor == 2 && posicao > 0 && MesmoLocutor(*lista.Items(posicao - 1), insercao);
}

int TProgComChoques::Total() const
{
    return int(ChoquesRamo.size() + ChoquesApresentador.size() + ChoquesAssociado.size()
               + ChoquesHorariosDeterminados.size());
}

void TProgComChoques::adicionar(TLista &lista, TTipoChoque tipo, TInsercao *ins1, TInsercao *ins2)
{
    lista.push_back(std::make_unique<TChoqueComercial>(TChoqueComercial{tipo, ins1, ins2}));
}

// Clash pointers taken from an earlier call are dead after this one. The address of `insercoes` is
// kept for passe, livre and mover, so the list must outlive their use.
void TProgComChoques::VerificarChoques(TInsercaoList &insercoes)
{
    m_insercoes = &insercoes;
    ChoquesRamo.clear();
    ChoquesApresentador.clear();
    ChoquesAssociado.clear();
    ChoquesHorariosDeterminados.clear();
    // The limits themselves still pass: for a fixed time of 10:00, expected times of 9:55 and
    // 10:05 are accepted and one frame beyond is a clash.
    const std::int64_t tolerancia = 5 * TTimeFormat::FramesPorMinuto();
    const int n = insercoes.Count();
    m_chaves.clear();
    m_chaves.reserve(std::size_t(n));
    for (const TInsercao *i : insercoes)
        m_chaves.push_back(chave(*i));
    // The partner title that the latest associated insertion waits for. If X names T2 and T2 comes
    // next, the wait ends; if another associated insertion Y with a different title comes first, Y
    // is recorded as a clash and its own partner replaces T2.
    QString associadoPendente;
    for (int i = 0; i < n; ++i) {
        TInsercao *x = insercoes.Items(i);
        if (x->Determinado && (x->Previsao < x->Horario - tolerancia || x->Previsao > x->Horario + tolerancia))
            adicionar(ChoquesHorariosDeterminados, tcHorariosDeterminados, nullptr, x);
        const bool associada = x->Posicionamento == onbAntes || x->Posicionamento == onbDepois;
        if (associadoPendente == x->TituloID)
            associadoPendente.clear();
        if (associada) {
            if (!associadoPendente.isEmpty())
                adicionar(ChoquesAssociado, tcAssociado, nullptr, x);
            associadoPendente = x->TituloAssociado;
        }
        const TChave &cx = m_chaves[std::size_t(i)];
        if (cx.ramo[0] | cx.ramo[1] | cx.ramo[2])
            for (int j = i + 1; j < n; ++j) {
                TInsercao *y = insercoes.Items(j);
                if ((x->ChoqueRamo == rcrNaoPermitir || y->ChoqueRamo == rcrNaoPermitir)
                    && ramoComum(cx, *x, m_chaves[std::size_t(j)], *y))
                    adicionar(ChoquesRamo, tcRamo, y, x);
            }
        if (i == 0 || associada)
            continue;
        TInsercao *p = insercoes.Items(i - 1);
        const TChave &cp = m_chaves[std::size_t(i - 1)];
        // Neighbours may share a branch only when both carry rcrPermitirJuntos.
        if (ramoComum(cx, *x, cp, *p) && !(x->ChoqueRamo == rcrPermitirJuntos && p->ChoqueRamo == rcrPermitirJuntos))
            adicionar(ChoquesRamo, tcRamo, p, x);
        if (mesmoLocutor(cp, *p, cx, *x))
            adicionar(ChoquesApresentador, tcApresentador, p, x);
        if (m_espacoLocutor == 2 && i > 1) {
            TInsercao *pp = insercoes.Items(i - 2);
            if (mesmoLocutor(m_chaves[std::size_t(i - 2)], *pp, cx, *x))
                adicionar(ChoquesApresentador, tcApresentador, pp, x);
        }
    }
}

// The order matters: the presenter pass walks the clashes found by the last detection, so it
// already sees the list as the branch pass left it.
void TProgComChoques::Resolver(TInsercaoList &insercoes)
{
    VerificarChoques(insercoes);
    passe(ChoquesRamo);
    passe(ChoquesApresentador);
}

// One pass over the clashes of one kind: each successful move rebuilds every result list and
// the walk starts again from the first clash of that kind; the pass ends when a whole walk
// moves nothing. It ends because every move is a new (insertion, index) pair of this pass.
void TProgComChoques::passe(TLista &lista)
{
    m_resolvidos.clear();
    m_impossivel.clear();
    bool moveu = true;
    while (moveu) {
        moveu = false;
        for (const auto &choque : lista) {
            if (std::find(m_impossivel.begin(), m_impossivel.end(), choque.get()) != m_impossivel.end())
                continue;
            if (mover(choque->Insercao2) || (choque->Insercao1 && mover(choque->Insercao1))) {
                // This empties and refills `lista`, which the range-for is still walking, so the
                // loop must be left right after a move.
                VerificarChoques(*m_insercoes);
                // The old clash objects are gone, and with them their flags.
                m_impossivel.clear();
                moveu = true;
                break;
            }
            m_impossivel.push_back(choque.get());
        }
    }
}

// Tells whether z may stand at p: not if this pass already put it there, and not if it clashes
// with the item now at p - 1 or p. The item at p - 1 is passed over when it is z itself.
bool TProgComChoques::livre(int p, const TInsercao *z) const
{
    for (const TChoqueResolvido &r : m_resolvidos)
        if (r.Insercao == z && r.Posicao == p)
            return false;
    const int n = m_insercoes->Count();
    if (p >= 1 && p != m_insercoes->IndexOf(z) + 1 && InsercoesChocando(*m_insercoes->Items(p - 1), *z))
        return false;
    return !(p < n && InsercoesChocando(*m_insercoes->Items(p), *z));
}

// Takes the nearest acceptable index, forward before backward at each distance: from index 2 of 5
// the order is 3, 1, 4, 0. The target must hold an insertion with the same Posicionamento, and a
// fixed-time x is refused at once.
bool TProgComChoques::mover(TInsercao *x)
{
    if (x->Determinado)
        return false;
    TInsercaoList &l = *m_insercoes;
    const int n = l.Count();
    const int a = l.IndexOf(x);
    ORBENTA_ASSERT(a >= 0);
    bool frente = true, tras = true;
    for (int d = 1; d < n && (frente || tras); ++d) {
        int alvo = -1;
        if (frente) {
            const int f = a + d;
            // Without breaks, a fixed-time insertion is a wall: x goes neither to its index nor
            // past it, and the search in that direction ends.
            if (f >= n || (m_semBreaks && l.Items(f)->Determinado)) {
                frente = false;
            } else {
                const TInsercao *y = l.Items(f);
                if (livre(f, x) && y->Posicionamento == x->Posicionamento && livre(a, y))
                    alvo = f;
            }
        }
        if (alvo < 0 && tras) {
            const int b = a - d;
            if (b < 0 || (m_semBreaks && l.Items(b)->Determinado)) {
                tras = false;
            } else if (livre(b, x) && l.Items(b)->Posicionamento == x->Posicionamento) {
                alvo = b;
            }
        }
        if (alvo >= 0) {
            // livre reads this record; without it insertions could be moved back and forth without
            // end.
            m_resolvidos.push_back({x, alvo});
            l.Move(a, alvo);
            return true;
        }
    }
    return false;
}

void TChoquesDoDia::VerificarDia(TProgCom &dia)
{
    // The lists of the breaks seen before are reused; those of breaks gone are dropped.
    if (m_porBreak.size() > dia.Breaks().size())
        m_porBreak.clear();
    for (const auto &bk : dia.Breaks())
        Reverificar(*bk);
    // Every break of the day has an entry by now, so a larger map means stale keys. If the map
    // held A and B and the day now has A and C, it has grown to three entries and B is dropped;
    // keys are compared as addresses, not dereferenced.
    if (m_porBreak.size() > dia.Breaks().size()) {
        std::erase_if(m_porBreak, [&dia](const auto &e) {
            return std::none_of(dia.Breaks().begin(), dia.Breaks().end(),
                                [&e](const auto &b) { return b.get() == e.first; });
        });
    }
}

// The clashes are copied by value because the verifier is shared by all breaks. They still hold
// raw insertion pointers, so check the break again or forget it before using its clashes once an
// insertion has been deleted.
void TChoquesDoDia::Reverificar(TBreakCom &bk)
{
    m_verificador.VerificarChoques(bk.Insercoes());
    std::vector<TChoqueComercial> &lista = m_porBreak[&bk];
    lista.clear();
    for (const TProgComChoques::TLista *l :
         {&m_verificador.ChoquesRamo, &m_verificador.ChoquesApresentador, &m_verificador.ChoquesAssociado,
          &m_verificador.ChoquesHorariosDeterminados})
        for (const auto &c : *l)
            lista.push_back(*c);
}

const std::vector<TChoqueComercial> &TChoquesDoDia::Choques(const TBreakCom &bk) const
{
    static const std::vector<TChoqueComercial> nenhum;
    const auto it = m_porBreak.find(&bk);
    return it == m_porBreak.end() ? nenhum : it->second;
}

int TChoquesDoDia::Total() const
{
    int t = 0;
    for (const auto &[bk, lista] : m_porBreak)
        t += int(lista.size());
    return t;
}

int TChoquesDoDia::Total(TTipoChoque tipo) const
{
    int t = 0;
    for (const auto &[bk, lista] : m_porBreak)
        t += int(std::count_if(lista.begin(), lista.end(),
                               [tipo](const TChoqueComercial &c) { return c.TipoChoque == tipo; }));
    return t;
}
