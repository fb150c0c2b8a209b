/*
 * Orders a day's insertions by a backtracking search that appends to break 0 and takes failed
 * choices back. Insertions wait in m_r (rotating), m_d (due at a time) and m_a (tied to another
 * title); Gerar fills these from title rows and Reajustar by emptying an existing day. Arranjar
 * then orders and links the lists and starts buscar, after which recolherSobras reports what was
 * left and Aparar cuts surplus fillers. The lists hold bare pointers: m_posse owns an insertion
 * while it is outside the day, and colocar and desfazer carry the ownership across. Preparar must
 * run first, since it sets the day, date and rotating programme the other steps read.
 */
#include "GeradorSemBreak.h"

#include "BreakCom.h"
#include "Insercao.h"
#include "ProgCom.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

Q_LOGGING_CATEGORY(lcGerador, "orbenta.comercial.gerador", QtInfoMsg)

const QString gsbVirtual = QStringLiteral("VIRTUAL");

// These positions make sense beside a partner alone, so such an insertion is not copied as a
// filler and is dropped from R when it stays without a link.
bool gsbAntesDepois(const TInsercao &i)
{
    return i.Posicionamento == onbAntes || i.Posicionamento == onbDepois;
}

// A placeholder keeps a slot in D between an associated insertion and its partner. It is freed
// before it could reach the day: at the front of D, or when its slot is filled from R.
bool gsbVirtualDe(const TInsercao &i)
{
    return i.TituloID == gsbVirtual;
}

} // namespace

QString TGeradorSemBreakTextos::Insercao(const TInsercao &ins)
{
    return ins.Titulo + QStringLiteral(" - ") + ins.ClienteNome;
}

// One level of the search: its arguments, where the level below returns to, and the walk of R.
struct TGeradorSemBreak::TQuadro
{
    // When set, the insertion the caller has just placed must not clash with the one before it, or
    // this level fails. When clear, the placement stands as it is.
    bool p = false;
    // Index in R the caller's placement came from, so desfazer can put it back there. It stays 0
    // for placements from D and for partners.
    int b = 0;
    // Insertions still to go between the anchor and its partner; at 0 the partner is placed. A
    // title position of 2 starts at 2, then 1, then 0 as rotating insertions go in.
    int c = 0;
    // The linked insertion whose partner is still awaited, or null.
    TInsercao *ancora = nullptr;
    int c1 = 0;
    // Names the placement that opened the level below, which decides what is tried next when that
    // level fails.
    enum TRetorno { rtNenhum, rtDevido, rtFixas, rtAncora, rtRotativo };
    TRetorno retorno = rtNenhum;
    // False once the placement above was refused or the normal way on has failed; R is then tried
    // only if tentarR is set.
    bool ok = true;
    // Set when the next due insertion clashes with the end of the day: one from R is tried between
    // the two.
    bool tentarR = false;
    int i = 0;
    // Candidates refused in this walk of R. From the tenth refusal on, clashes are tolerated.
    int falhas = 0;
    bool ligado = false;
};

TGeradorSemBreak::TGeradorSemBreak(const TProgComAmbiente &ambiente, TSaida saida)
    : m_ambiente(ambiente), m_saida(std::move(saida)), m_choques(ambiente), m_r(std::make_unique<TInsercaoList>(false)),
      m_d(std::make_unique<TInsercaoList>(false)), m_a(std::make_unique<TInsercaoList>(false))
{}

TGeradorSemBreak::~TGeradorSemBreak() = default;

QString TGeradorSemBreak::ProgramaRotativo(const std::vector<TProgramaGerador> &programas)
{
    QString achado;
    int n = 0;
    // Counts through to the end, so that no rotating programme and several of them raise different
    // messages.
    for (const TProgramaGerador &p : programas)
        if (p.Rotativo) {
            achado = p.ID;
            ++n;
        }
    if (n == 0)
        throw EValidationError(QStringLiteral("Não há programa marcado como rotativo!"));
    if (n > 1)
        throw EValidationError(QStringLiteral("Só deve haver um único programa marcado como rotativo!"));
    return achado;
}

TInsercao *TGeradorSemBreak::NovaInsercao()
{
    auto nova = std::make_unique<TInsercao>();
    TInsercao *p = nova.get();
    m_posse.emplace(p, std::move(nova));
    // Keeps the order of creation, in which recolherSobras lists what was not placed.
    m_ordem.push_back(p);
    return p;
}

void TGeradorSemBreak::liberar(TInsercao *ins)
{
    // Destroys the insertion, so the caller takes it out of its list first. Its pointer stays in
    // m_ordem, where recolherSobras skips what the pool no longer owns.
    m_posse.erase(ins);
}

void TGeradorSemBreak::colocar(TInsercao *ins, bool comTeste)
{
    auto it = m_posse.find(ins);
    // An insertion outside the pool is already in the day or freed, and must not be placed.
    ORBENTA_ASSERT(it != m_posse.end());
    // Ownership is given up after the add has returned, so the pool keeps the insertion if the add
    // raises. The search counts on the new one being last in the day, because desfazer takes back
    // the last.
    if (comTeste)
        m_breakDia->AdicionarNovaInsercao(ins, -1);
    else
        m_breakDia->AdicionarInsercao(ins, -1);
    // The day break owns it now.
    it->second.release();
    // Erased after the release; the other way round would destroy an insertion the day now holds.
    m_posse.erase(it);
}

void TGeradorSemBreak::retirarDasListas(TInsercao *ins)
{
    // An insertion found in no list is normal: distribuirAssociadas takes partners out of R and
    // leaves them reachable by their link alone.
    for (TInsercaoList *l : {m_r.get(), m_d.get(), m_a.get()}) {
        const int i = l->IndexOf(ins);
        if (i >= 0)
            l->Delete(i);
    }
}

std::int64_t TGeradorSemBreak::colocado() const
{
    return m_breakDia->TempoOcupado().Total;
}

std::int64_t TGeradorSemBreak::tempoListas() const
{
    // Partners taken out of R are in none of the lists and so are not counted.
    return m_r->ObterTempoOcupado() + m_d->ObterTempoOcupado() + m_a->ObterTempoOcupado();
}

bool TGeradorSemBreak::choca(const TInsercaoList &l, int i, const TInsercao &x, bool p) const
{
    if (!m_choques.ChocandoNaLista(l, i, x))
        return false;
    // With the flag, two insertions of one programme other than the rotating one may touch.
    const TInsercao &y = *l.Items(i);
    return !(p && y.ProgramaID == x.ProgramaID && !x.ProgramaID.isEmpty() && x.ProgramaID != m_rotativo);
}

void TGeradorSemBreak::Preparar(TProgCom &prog, const QString &programaRotativoID)
{
    m_prog = &prog;
    m_data = prog.Data();
    m_rotativo = programaRotativoID;
    // A station without breaks keeps its whole day in this one break.
    m_breakDia = prog.LocalizarBreak(0);
    ORBENTA_ASSERT(m_breakDia);
}

// ---- loading ------------------------------------------------------------------------------

void TGeradorSemBreak::CarregarInsercoes(const TEntradaGeracao &entrada)
{
    // The time table rows valid on this date's weekday; a title of a programme with no such row is
    // reported and skipped.
    std::vector<THorarioPrograma> doDia;
    for (const THorarioPrograma &h : entrada.Horarios)
        if (TProgramaRegras::DiaDaSemana(h.DiasSemana, m_data))
            doDia.push_back(h);
    for (const TLinhaTituloProgramar &l : entrada.Titulos) {
        const bool noAr = std::any_of(doDia.begin(), doDia.end(), [&](const THorarioPrograma &h) {
            return h.ProgramaID.trimmed() == l.ProgramaID.trimmed();
        });
        if (!noAr) {
            m_saida(l.ClienteNome + QStringLiteral(", ") + l.Descricao
                    + QStringLiteral(" tem inserções em um programa que não vai ao ar neste dia da semana."));
            continue;
        }
        // Equal start and end mean an exact time: 08:30 to 08:30 is fixed at 08:30, while 06:00 to
        // 12:00 falls under its programme's start or the rotation.
        const bool fixo = l.HoraInicio == l.HoraFim;
        if (fixo && !TProgramaRegras::HorarioDentroDoPrograma(doDia, l.ProgramaID.trimmed(), l.HoraInicio, m_data)) {
            m_saida(QStringLiteral("Horário fora do programa: ") + l.ClienteNome + QStringLiteral(", ") + l.Descricao);
            continue;
        }
        const TProgramaGerador *programa = nullptr;
        for (const TProgramaGerador &p : entrada.Programas)
            if (p.ID.trimmed() == l.ProgramaID.trimmed())
                programa = &p;
        const bool rotativo = l.ProgramaID.trimmed() == m_rotativo.trimmed();
        // The remaining kind takes its time from the programme row below, so it cannot do without
        // one. Fixed and rotating titles can.
        if (!fixo && !rotativo && !programa)
            throw EValidationError(QStringLiteral("Programa não encontrado!"));
        for (int q = 0; q < l.Quantidade; ++q) {
            TInsercao *ins = NovaInsercao();
            ins->TituloID = l.Codigo;
            ins->Titulo = l.Descricao;
            ins->ClienteID = l.ClienteID;
            ins->ClienteNome = l.ClienteNome;
            ins->Tempo = l.Tempo;
            ins->RamoID = l.RamoID;
            ins->ProgramaID = l.ProgramaID;
            if (programa)
                ins->ProgramaNome = programa->Descricao;
            ins->TituloAssociado = l.TituloAssociado;
            ins->TituloPosicao = l.Posicao;
            ins->TituloDisponivelParaCalhau = l.Calhau;
            ins->Data = m_data;
            ins->SetTipo(tiContrato);
            ins->Determinado = fixo;
            if (fixo)
                ins->Horario = TTimeFormat::DateTimeToFrames(l.HoraInicio);
            else if (!rotativo)
                ins->Horario = TTimeFormat::DateTimeToFrames(programa->HoraInicio);
            const QString letra = l.Posicionamento.trimmed().toUpper();
            if (letra == u"A" || letra == u"L" || letra == u"F" || letra == u"N" || letra == u"D")
                ins->Posicionamento = TOPECUtils::Posicionamento(letra);
            // The association is tested first, so a title with both an association and a fixed
            // time goes to A. A fixed title of the rotating programme goes to D.
            if (!ins->TituloAssociado.isEmpty())
                m_a->Add(ins);
            else if (!rotativo || fixo)
                m_d->Add(ins);
            else
                m_r->Add(ins);
        }
    }
}

// ---- arranging ----------------------------------------------------------------------------

void TGeradorSemBreak::CalhausDeTituloAte(std::int64_t limite)
{
    // Drops unlinked fillers from the tail of R while the waiting time is above the limit, then
    // copies eligible titles round by round until it is reached. The last copy may overshoot: at
    // 90 of 100, a copy of 15 gives 105.
    TInsercaoList &r = *m_r;
    if (r.Count() == 0)
        return;
    std::int64_t total = tempoListas();
    // Goes backwards so that a deletion does not shift the items still to be looked at. A linked
    // filler stays, because its partner points to it.
    for (int i = r.Count() - 1; i >= 0 && total > limite; --i) {
        TInsercao *x = r.Items(i);
        if (x->CalhauDeTitulo && !x->InsercaoAssociada) {
            total -= x->Tempo;
            r.Delete(i);
            liberar(x);
        }
    }
    if (r.Count() == 0)
        return;
    // The fillers already in R stand for copies made before: one per occurrence.
    std::unordered_map<QString, int> nota;
    for (const TInsercao *x : r)
        if (x->CalhauDeTitulo)
            ++nota[x->TituloID];
    // Fixed before the copies are added, so a round goes over the items R had at the start and not
    // over the new copies.
    const int n = r.Count();
    while (total < limite) {
        bool encontrou = false;
        bool avancou = false;
        for (int i = 0; i < n && total < limite; ++i) {
            TInsercao *x = r.Items(i);
            if (gsbAntesDepois(*x) || !x->TituloDisponivelParaCalhau)
                continue;
            encontrou = true;
            auto it = nota.find(x->TituloID);
            if (it != nota.end() && it->second > 0) {
                // A title with two fillers in R passes two turns without a copy. Using up a note
                // counts as progress, for the notes run out.
                --it->second;
                avancou = true;
                continue;
            }
            TInsercao *copia = NovaInsercao();
            copia->Assign(*x);
            copia->ClienteID = x->ClienteID;
            copia->CalhauDeTitulo = true;
            r.Add(copia);
            total += copia->Tempo;
            avancou = avancou || copia->Tempo > 0;
        }
        // A pass of fillers without time would never reach the limit.
        if (!encontrou || !avancou)
            break;
    }
}

// Pairs associated insertions with unlinked insertions of their partner title in R, spread over
// the whole of R. The associated one goes into R and the partner out of it; the search later
// places the partner through the link.
void TGeradorSemBreak::distribuirAssociadas()
{
    TInsercaoList &a = *m_a;
    TInsercaoList &r = *m_r;
    std::vector<TInsercao *> sobras;
    while (a.Count() > 0) {
        TInsercao *x = a.Items(0);
        if (x->TituloAssociado.isEmpty())
            m_saida(QStringLiteral("Título não está associado: ") + x->Titulo);
        std::vector<TInsercao *> g;
        // Takes out the whole group of this title. The first item matches itself, so A shrinks
        // with every round and the outer loop ends.
        for (int i = 0; i < a.Count();) {
            if (a.Items(i)->TituloID == x->TituloID) {
                g.push_back(a.Items(i));
                a.Delete(i);
            } else {
                ++i;
            }
        }
        struct TCandidato
        {
            int indice;
            TInsercao *ins;
        };
        std::vector<TCandidato> candidatos;
        for (int i = 0; i < r.Count(); ++i) {
            TInsercao *t = r.Items(i);
            if (!x->TituloAssociado.isEmpty() && t->TituloID == x->TituloAssociado && !t->InsercaoAssociada)
                candidatos.push_back({i, t});
        }
        std::size_t gi = 0;
        if (!candidatos.empty()) {
            // Candidates per associated insertion; starting at half of it centres the choices.
            // With 6 candidates for 2 insertions, s is 3 and the sum starts at 1.5, which reaches
            // 3 at candidates 1 and 4. With 2 candidates for 4 insertions, both are taken and two
            // insertions are left over.
            const double s = double(candidatos.size()) / double(g.size());
            double acumulador = s / 2;
            int pares = 0;
            for (std::size_t k = 0; k < candidatos.size() && gi < g.size(); ++k) {
                acumulador += 1;
                if (acumulador >= s) {
                    TInsercao *y = g[gi];
                    TInsercao *t = candidatos[k].ins;
                    y->InsercaoAssociada = t;
                    t->InsercaoAssociada = y;
                    r.Delete(r.IndexOf(t));
                    r.Insert(std::clamp(candidatos[k].indice - pares, 0, r.Count()), y);
                    ++pares;
                    acumulador -= s;
                    ++gi;
                }
            }
        }
        // What found no partner in R may still find a fixed-time one in D.
        sobras.insert(sobras.end(), g.begin() + std::ptrdiff_t(gi), g.end());
    }
    // Put back after the loop, which runs until A is empty and would not end if they returned
    // earlier.
    for (TInsercao *x : sobras)
        a.Add(x);
}

// Sorts D by time but keeps a programme's insertions together, at the place of its earliest one.
// Those of the rotating programme, or of none, stand alone at their own time.
void TGeradorSemBreak::ordenarGruposFixas()
{
    std::vector<TInsercao *> v(m_d->begin(), m_d->end());
    std::stable_sort(v.begin(), v.end(),
                     [](const TInsercao *x, const TInsercao *y) { return x->Horario < y->Horario; });
    std::vector<TInsercao *> resultado;
    std::vector<bool> tomado(v.size(), false);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (tomado[i])
            continue;
        TInsercao *x = v[i];
        if (x->ProgramaID.isEmpty() || x->ProgramaID == m_rotativo) {
            resultado.push_back(x);
            continue;
        }
        std::vector<TInsercao *> fixas;
        TInsercaoList outras(false);
        for (std::size_t j = i; j < v.size(); ++j)
            if (!tomado[j] && v[j]->ProgramaID == x->ProgramaID) {
                tomado[j] = true;
                if (v[j]->Determinado)
                    fixas.push_back(v[j]);
                else
                    outras.Add(v[j]);
            }
        // The group is already in time order, so the fixed ones are too.
        m_choques.Resolver(outras);
        // A running clock merges the two kinds: a fixed insertion goes in as soon as the clock has
        // reached its time. With three others of 30 frames from 0 and a fixed one at 50 lasting
        // 10, two others bring the clock to 60, then come the fixed one and the third.
        std::int64_t relogio = 0;
        if (!fixas.empty())
            relogio = outras.Count() > 0 ? std::min(fixas.front()->Horario, outras.Items(0)->Horario)
                                         : fixas.front()->Horario;
        std::size_t fi = 0;
        int oi = 0;
        while (fi < fixas.size() && oi < outras.Count()) {
            TInsercao *t = relogio < fixas[fi]->Horario ? outras.Items(oi++) : fixas[fi++];
            resultado.push_back(t);
            relogio += t->Tempo;
        }
        for (; fi < fixas.size(); ++fi)
            resultado.push_back(fixas[fi]);
        for (; oi < outras.Count(); ++oi)
            resultado.push_back(outras.Items(oi));
    }
    m_d->Clear();
    for (TInsercao *x : resultado)
        m_d->Add(x);
}

void TGeradorSemBreak::associarComFixas()
{
    TInsercaoList &d = *m_d;
    // Works on a copy, since m_a loses an item with every pair made. Sorting by partner title lets
    // the ratio be worked out once for a run of equal titles.
    std::vector<TInsercao *> a(m_a->begin(), m_a->end());
    std::stable_sort(a.begin(), a.end(),
                     [](const TInsercao *x, const TInsercao *y) { return x->TituloAssociado < y->TituloAssociado; });
    int j = 0;
    double acumulador = 0;
    double razao = 0;
    QString anterior;
    bool primeiro = true;
    for (TInsercao *x : a) {
        if (x->InsercaoAssociada)
            continue;
        if (primeiro || x->TituloAssociado != anterior) {
            const auto c = std::count_if(a.begin(), a.end(),
                                         [&](const TInsercao *y) { return y->TituloAssociado == x->TituloAssociado; });
            const auto k = std::count_if(d.begin(), d.end(),
                                         [&](const TInsercao *y) { return y->TituloID == x->TituloAssociado; });
            if (k == 0)
                continue;
            primeiro = false;
            // Associated insertions per partner, added up along D until it reaches 1. Two
            // insertions for four fixed partners give 0.5, so the second and the fourth partner
            // are linked.
            razao = double(c) / double(k);
            anterior = x->TituloAssociado;
            j = 0;
        }
        for (; j < d.Count(); ++j) {
            TInsercao *f = d.Items(j);
            if (f->TituloID != x->TituloAssociado || f->InsercaoAssociada || !f->Determinado)
                continue;
            acumulador += razao;
            if (acumulador < 1)
                continue;
            x->InsercaoAssociada = f;
            f->InsercaoAssociada = x;
            int m = j;
            // One step for every insertion that should stand before the partner. A step passes
            // over a neighbour of the same programme that runs past the time at j without a clash;
            // otherwise it adds a placeholder.
            for (int passo = 0; passo < x->TituloPosicao; ++passo) {
                if (m == 0)
                    continue;
                const TInsercao *emJ = d.Items(j);
                const TInsercao *anteriorP = d.Items(m - 1);
                if (!d.Items(m)->TituloID.isEmpty() && anteriorP->Horario + anteriorP->Tempo > emJ->Horario
                    && anteriorP->ProgramaID == emJ->ProgramaID && !choca(d, j, *anteriorP, false)) {
                    --m;
                } else {
                    TInsercao *v = NovaInsercao();
                    v->TituloID = gsbVirtual;
                    v->Data = m_data;
                    d.Insert(m, v);
                }
            }
            // Before placeholders the insertion is due just before its partner's time, not at
            // whatever time it was loaded with (the start of the day for a rotating title).
            const TInsercao *emM = d.Items(m);
            // For a partner due at frame 1000 behind a placeholder, an insertion of 300 frames
            // becomes due at 700. The floor of 0 keeps one near midnight inside the day.
            const std::int64_t base = gsbVirtualDe(*emM) ? f->Horario : emM->Horario;
            x->Horario = std::max<std::int64_t>(0, base - x->Tempo);
            d.Insert(m, x);
            m_a->Remove(x);
            acumulador -= 1;
            // j stays where it is, so the next insertion for the same title goes on from here.
            break;
        }
        if (j >= d.Count())
            j = 0;
    }
    // Whatever found no partner in R nor in D.
    while (m_a->Count() > 0) {
        TInsercao *x = m_a->Items(0);
        m_a->Delete(0);
        m_saida(QStringLiteral("Não foi possível associar o título: ") + x->Titulo);
        // Freed at once, so it shows in the message above but not in NaoProgramadas.
        liberar(x);
    }
}

void TGeradorSemBreak::Arranjar()
{
    // Links are made anew for every arrangement. Outside A an association is cleared, so R and D
    // start as plain insertions.
    for (TInsercaoList *l : {m_r.get(), m_d.get(), m_a.get()})
        for (TInsercao *x : *l) {
            x->InsercaoAssociada = nullptr;
            if (l != m_a.get())
                x->TituloAssociado.clear();
        }
    // The search tries R from the front, so the order these two calls leave largely shapes the
    // day.
    m_r->DistribuirPorTituloID();
    m_r->DistribuirPorClienteID();
    // Done before the linking, because a filler copy in R can serve as the partner of an
    // associated insertion.
    CalhausDeTituloAte(TTimeFormat::FramesPorDia());
    distribuirAssociadas();
    ordenarGruposFixas();
    associarComFixas();
    // Tops the lists up to 36 hours, so the search still has candidates to choose from late in the
    // day; Aparar cuts the trailing surplus.
    CalhausDeTituloAte(36 * TTimeFormat::FramesPorHora());
    for (int i = m_r->Count() - 1; i >= 0; --i) {
        TInsercao *x = m_r->Items(i);
        if (gsbAntesDepois(*x) && !x->InsercaoAssociada) {
            m_saida(QStringLiteral("Não foi encontrada associação para o titulo: ") + x->Titulo + QStringLiteral(" - ")
                    + x->TituloAssociado);
            m_r->Delete(i);
            liberar(x);
        }
    }
    // The limits on dead ends hold for one search, so the counters start from zero.
    m_deadlockAssociados = 0;
    m_deadlockPendente = 0;
    m_deadlockGeral = 0;
    // The result is not looked at: whatever is unplaced is still in the pool, where recolherSobras
    // finds it.
    buscar();
}

// ---- the search ---------------------------------------------------------------------------

void TGeradorSemBreak::desfazer(int b)
{
    // Takes back the last placement, made by the caller of the failed level. A fixed insertion
    // returns to the front of D, and one that came from index b of R returns to that index.
    TInsercaoList &dia = m_breakDia->Insercoes();
    if (dia.Count() == 0)
        return;
    TInsercao *l = dia.Items(dia.Count() - 1);
    qCDebug(lcGerador).noquote() << "Reempilhando - Título" << l->Titulo << l->ProgramaID;
    // Placements from D open their level with b at 0, so a fixed insertion with another b means
    // the stack and the day no longer agree.
    if (l->Determinado && b > 0)
        throw EError(QStringLiteral("Não deve existir determinado com posição de rotativo ") + l->Titulo);
    m_breakDia->RemoverInsercao(l);
    // The day has let go of the insertion, so the pool must own it again before it can be placed
    // once more.
    m_posse.emplace(l, std::unique_ptr<TInsercao>(l));
    if (l->Determinado)
        m_d->Insert(0, l);
    else if (b > 0)
        m_r->Insert(std::min(b, m_r->Count()), l);
    else if (gsbAntesDepois(*l) || !l->InsercaoAssociada)
        m_r->Insert(0, l);
    // else: a partner taken out of R, reachable through the link of its associated insertion.
}

// Depth-first search on a stack of its own, so the depth may grow with the day's insertions
// without using the thread's call stack. It returns true when nothing is left to place or when it
// gives up, and false when the first level has failed.
bool TGeradorSemBreak::buscar()
{
    TInsercaoList &r = *m_r;
    TInsercaoList &d = *m_d;
    TInsercaoList &dia = m_breakDia->Insercoes();
    std::vector<TQuadro> pilha;
    pilha.push_back(TQuadro{});
    bool novo = true;
    // Each state is one step of a level; a level that fails undoes the last placement (its
    // caller's) and hands control back to its caller, a level that succeeds ends the search.
    enum TEstado { esEntrada, esRetorno, esAncora, esRotativo, esFalha, esSucesso };
    TEstado estado = esEntrada;
    while (true) {
        // Pushing a level may move the vector and leave q dangling. After each push the code
        // therefore sets novo and leaves the switch, and q is fetched again here.
        TQuadro &q = pilha.back();
        if (novo) {
            novo = false;
            estado = esEntrada;
        }
        switch (estado) {
        case esEntrada: {
            ++m_passos;
            // Giving up keeps what is in the day and returns true; m_desistiu tells the
            // difference. The causes are over 1000 general dead ends, a spent step budget and a
            // cancellation.
            if (m_deadlockGeral > 1000 || m_passos > m_orcamento || (m_cancelado && m_cancelado())) {
                m_saida(QStringLiteral("Sair da recursividade quando não tiver solução ideal."));
                qCWarning(lcGerador) << "Sair da recursividade quando não tiver solução ideal.";
                m_deadlockGeral = 0;
                m_desistiu = true;
                return true;
            }
            // A placeholder whose associated insertion is not just before it stands for nothing.
            while (d.Count() > 0 && gsbVirtualDe(*d.Items(0))) {
                TInsercao *v = d.Items(0);
                d.Delete(0);
                liberar(v);
            }
            q.ok = true;
            int n = dia.Count();
            // The caller's placement is tested here, after it was made: the last insertion against
            // the one before it.
            if (q.p && n > 1 && choca(dia, n - 2, *dia.Items(n - 1), true))
                q.ok = false;
            if (q.ok && r.Count() == 0 && d.Count() == 0)
                return true;
            q.c1 = std::max(q.c - 1, 0);
            // With R used up, what is left of D is due at once (it would never come due).
            if (q.ok && d.Count() > 0 && (colocado() >= d.Items(0)->Horario || r.Count() == 0)) {
                TInsercao *devido = d.Items(0);
                // A level under test fails, so its caller picks another insertion; otherwise one
                // from R is tried in between. After 10 such failures in a row of pending ones, the
                // due insertion goes in despite the clash.
                if (n > 0 && r.Count() > 0 && choca(dia, n - 1, *devido, true) && m_deadlockPendente < 10) {
                    if (q.p) {
                        ++m_deadlockPendente;
                        estado = esFalha;
                        break;
                    }
                    q.tentarR = true;
                } else if (q.p && q.ancora) {
                    // While a partner is awaited, a due insertion of the rotating programme may
                    // fill one of the places in between, so c goes down. Any other would part the
                    // pair, and the level fails.
                    if (devido->ProgramaID == m_rotativo && q.c > 0 && !gsbAntesDepois(*devido)) {
                        d.Delete(0);
                        colocar(devido, false);
                        q.retorno = TQuadro::rtDevido;
                        pilha.push_back(TQuadro{true, 0, q.c1, q.ancora});
                        novo = true;
                        break;
                    }
                    ++m_deadlockAssociados;
                    estado = esFalha;
                    break;
                } else {
                    m_deadlockPendente = 0;
                    d.Delete(0);
                    colocar(devido, false);
                    if (!devido->ProgramaID.isEmpty() && devido->ProgramaID != m_rotativo)
                        while (d.Count() > 0 && d.Items(0)->ProgramaID == devido->ProgramaID) {
                            TInsercao *x = d.Items(0);
                            d.Delete(0);
                            colocar(x, false);
                        }
                    TInsercao *ultimo = dia.Items(dia.Count() - 1);
                    TInsercao *parceiro = ultimo->InsercaoAssociada;
                    // The block ended with an insertion tied to a later one in D, so everything up
                    // to the partner goes in now to keep the pair together.
                    if (gsbAntesDepois(*ultimo) && parceiro && d.Count() > 0) {
                        while (d.Count() > 0 && d.Items(0) != parceiro) {
                            TInsercao *x = d.Items(0);
                            d.Delete(0);
                            if (!gsbVirtualDe(*x)) {
                                colocar(x, false);
                                continue;
                            }
                            const int u = dia.Count() - 1;
                            for (int k = 0; k < r.Count(); ++k) {
                                TInsercao *y = r.Items(k);
                                // The placeholder's slot takes the first unlinked insertion of R
                                // that clashes neither with the end of the day nor with the
                                // partner. If none fits, the slot is dropped.
                                if (!y->InsercaoAssociada && !choca(dia, u, *y, false)
                                    && !m_choques.InsercoesChocando(*y, *parceiro)) {
                                    r.Delete(k);
                                    colocar(y, false);
                                    break;
                                }
                            }
                            liberar(x);
                        }
                        if (d.Count() > 0) {
                            d.Delete(0);
                            colocar(parceiro, false);
                        }
                    }
                    q.retorno = TQuadro::rtFixas;
                    // Opened without the test, since a due insertion has no substitute; c stays
                    // the same because none of the places in between was used.
                    pilha.push_back(TQuadro{false, 0, q.c, q.ancora});
                    novo = true;
                    break;
                }
            }
            estado = esAncora;
            break;
        }
        case esRetorno:
            // The level below failed (and undid its caller's placement).
            switch (q.retorno) {
            case TQuadro::rtDevido:
                ++m_deadlockAssociados;
                estado = esFalha;
                break;
            case TQuadro::rtFixas:
                ++m_deadlockGeral;
                // tentarR is false on this path, so esAncora places nothing and goes on to
                // esFalha.
                q.ok = false;
                estado = esAncora;
                break;
            case TQuadro::rtAncora:
                ++m_deadlockGeral;
                q.ok = false;
                // The partner did not work out, but where a due insertion clashed, R may still
                // offer one to go between.
                estado = q.tentarR ? esRotativo : esFalha;
                if (estado == esRotativo) {
                    q.i = 0;
                    q.falhas = 0;
                }
                break;
            case TQuadro::rtRotativo:
                // A linked candidate that failed gives the next ones a fresh allowance of
                // associated dead ends.
                if (q.ligado)
                    m_deadlockAssociados = 0;
                ++q.falhas;
                ++q.i;
                estado = esRotativo;
                break;
            case TQuadro::rtNenhum: estado = esFalha; break;
            }
            break;
        case esAncora: {
            if (q.ok && q.ancora && q.c == 0) {
                TInsercao *t = q.ancora->InsercaoAssociada;
                const int n = dia.Count();
                // Under the test a partner that clashes with the end of the day is not placed, and
                // the level gives up on its normal way.
                if (t && !(q.p && n > 0 && choca(dia, n - 1, *t, false))) {
                    // The partner may still be in D, where associarComFixas leaves it; left there
                    // it would be placed a second time.
                    retirarDasListas(t);
                    colocar(t, false);
                    q.retorno = TQuadro::rtAncora;
                    pilha.push_back(TQuadro{true, 0, 0, nullptr});
                    novo = true;
                    break;
                }
                q.ok = false;
            }
            if ((q.tentarR || q.ok) && r.Count() > 0) {
                q.i = 0;
                q.falhas = 0;
                estado = esRotativo;
            } else {
                estado = q.ok ? esSucesso : esFalha;
            }
            break;
        }
        case esRotativo: {
            bool desceu = false;
            // More than 4 associated dead ends stop the walk, so the failure climbs towards the
            // level that placed the anchor instead of trying the whole of R.
            while (q.i < r.Count() && m_deadlockAssociados <= 4) {
                TInsercao *x = r.Items(q.i);
                // The first ten candidates must pass the clash test; the eleventh is accepted as
                // it is, and so is the last of R. With R holding 4, the one at index 3 goes in
                // untested.
                const bool flag = q.falhas < 10 && q.i != r.Count() - 1;
                if (!x->InsercaoAssociada) {
                    colocar(x, true);
                    r.Delete(q.i);
                    q.retorno = TQuadro::rtRotativo;
                    q.ligado = false;
                    pilha.push_back(TQuadro{flag, q.i, q.c1, q.ancora});
                    desceu = true;
                    break;
                }
                // A pair is begun when no other partner is awaited and no gap before a due
                // insertion is being filled; otherwise the candidate counts as refused.
                if (!q.ancora && !q.tentarR) {
                    colocar(x, true);
                    r.Delete(q.i);
                    q.retorno = TQuadro::rtRotativo;
                    q.ligado = true;
                    // The title's position becomes c: at 0 the partner follows directly, at 2 two
                    // insertions go between.
                    pilha.push_back(TQuadro{flag, 0, x->TituloPosicao, x});
                    desceu = true;
                    break;
                }
                ++q.falhas;
                ++q.i;
            }
            if (desceu) {
                novo = true;
                break;
            }
            estado = esFalha;
            break;
        }
        case esFalha: {
            const int b = q.b;
            // b describes the caller's placement, so the undo comes before this level is popped
            // and control returns to the caller.
            desfazer(b);
            pilha.pop_back();
            if (pilha.empty())
                return false;
            estado = esRetorno;
            break;
        }
        case esSucesso: return true;
        }
    }
}

// ---- ends of a run ------------------------------------------------------------------------

void TGeradorSemBreak::Aparar()
{
    // Trailing title fillers while the day is over; the first insertion of another kind ends it.
    TInsercaoList &dia = m_breakDia->Insercoes();
    // Seventy seconds over, with fillers of 30 seconds, removes three and leaves the day 20
    // seconds short.
    while (dia.Count() > 0 && m_prog->TempoOcupado().Total > TTimeFormat::FramesPorDia()) {
        TInsercao *l = dia.Items(dia.Count() - 1);
        if (!l->CalhauDeTitulo)
            break;
        m_breakDia->RemoverInsercao(l);
        // The removal hands the insertion back without destroying it, and the pool is not involved
        // here.
        delete l;
    }
}

void TGeradorSemBreak::recolherSobras(TResultadoGeracao &r)
{
    // Links only matter while the day is built; the pool is about to be emptied.
    for (TInsercao *x : m_breakDia->Insercoes())
        x->InsercaoAssociada = nullptr;
    for (auto &[p, dono] : m_posse)
        p->InsercaoAssociada = nullptr;
    // The lists are emptied before the pool destroys what they point to.
    m_r->Clear();
    m_d->Clear();
    m_a->Clear();
    // A freed insertion's address may have been handed out again: each one once.
    std::vector<TInsercao *> ordem;
    std::unordered_set<TInsercao *> visto;
    for (TInsercao *p : m_ordem)
        if (m_posse.count(p) && visto.insert(p).second)
            ordem.push_back(p);
    // Placeholders and filler copies are left out, as they stand for no insertion that was asked
    // for.
    for (TInsercao *x : ordem)
        if (!gsbVirtualDe(*x) && !x->CalhauDeTitulo)
            r.NaoProgramadas << TGeradorSemBreakTextos::Insercao(*x);
    m_posse.clear();
    m_ordem.clear();
    if (!r.NaoProgramadas.isEmpty()) {
        m_saida(QStringLiteral("Inserções não programadas (%1):").arg(r.NaoProgramadas.size()));
        for (const QString &t : r.NaoProgramadas)
            m_saida(QStringLiteral("  ") + t);
    }
}

TResultadoGeracao TGeradorSemBreak::Gerar(TProgCom &prog, const TEntradaGeracao &entrada)
{
    TResultadoGeracao r;
    const QString rotativo = ProgramaRotativo(entrada.Programas);
    qCInfo(lcGerador).noquote() << "Gerando Programação Sem Break" << prog.Data().toString(Qt::ISODate);
    Preparar(prog, rotativo);
    m_reajuste = false;
    m_desistiu = false;
    m_passos = 0;
    m_breakDia->CheckSomenteLeitura();
    m_saida(QStringLiteral("Iniciando programação de ")
            + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_data, QStringLiteral("dd/MM/yyyy - dddd")));
    if (entrada.Titulos.empty()) {
        m_saida(QStringLiteral("Nenhum contrato a ser programado nesta data!"));
        r.Fim = TResultadoGeracao::rgSemContratos;
        return r;
    }
    CarregarInsercoes(entrada);
    // Without rotating insertions there is nothing to fill the day with. Lists and pool are
    // emptied, so the generator keeps nothing of this run.
    if (m_r->Count() == 0) {
        m_saida(QStringLiteral("Não é possível gerar a programação sem títulos do rotativo."));
        r.Fim = TResultadoGeracao::rgSemRotativo;
        m_d->Clear();
        m_a->Clear();
        m_posse.clear();
        m_ordem.clear();
        return r;
    }
    Arranjar();
    r.Desistiu = m_desistiu;
    recolherSobras(r);
    Aparar();
    return r;
}

TResultadoGeracao TGeradorSemBreak::Reajustar(TProgCom &prog, const std::vector<TProgramaGerador> &programas,
                                              const std::vector<THorarioPrograma> &horarios)
{
    ORBENTA_ASSERT(prog.BreakCount() >= 1);
    TResultadoGeracao r;
    Preparar(prog, ProgramaRotativo(programas));
    m_reajuste = true;
    m_desistiu = false;
    m_passos = 0;
    m_breakDia->CheckSomenteLeitura();
    QStringList ids;
    QString ultimoPrograma;
    std::int64_t inicioPrograma = 0;
    TInsercaoList &dia = m_breakDia->Insercoes();
    while (dia.Count() > 0) {
        // Emptied from the end, so the lists start in reverse order of the day; Arranjar then
        // orders them.
        TInsercao *x = dia.Items(dia.Count() - 1);
        if (x->Determinado) {
            m_d->Add(x);
        } else if (!x->ProgramaID.isEmpty() && x->ProgramaID != m_rotativo) {
            if (x->ProgramaID != ultimoPrograma) {
                ultimoPrograma = x->ProgramaID;
                // A programme with no row in the time table counts as starting at frame 0.
                inicioPrograma = 0;
                for (const THorarioPrograma &h : horarios)
                    if (h.ProgramaID.trimmed() == ultimoPrograma.trimmed()) {
                        inicioPrograma = TTimeFormat::DateTimeToFrames(h.HoraInicio);
                        break;
                    }
            }
            x->Horario = inicioPrograma;
            m_d->Add(x);
        } else if (x->ProgramaID == m_rotativo && gsbAntesDepois(*x)) {
            // Goes back to A with its associated title, to be matched with a partner again.
            m_a->Add(x);
        } else {
            m_r->Add(x);
        }
        // An id marks an insertion that is already stored; the list is compared with the finished
        // day further down.
        if (!x->ID.isEmpty())
            ids << x->ID;
        m_breakDia->RemoverInsercao(x);
        // Out of the day, the insertion must belong to the pool before colocar will accept it
        // again.
        m_posse.emplace(x, std::unique_ptr<TInsercao>(x));
        m_ordem.push_back(x);
    }
    m_saida(QString::asprintf("Ajustando inserções: %d rotativas, %d determinadas e %d associadas...", m_r->Count(),
                              m_d->Count(), m_a->Count()));
    Arranjar();
    r.Desistiu = m_desistiu;
    // What the search could not place is dropped; its stored rows are deleted on the next save.
    recolherSobras(r);
    Aparar();
    for (const QString &id : ids) {
        const bool presente = std::any_of(dia.begin(), dia.end(), [&](const TInsercao *x) { return x->ID == id; });
        if (!presente) {
            // The original has been destroyed by now, so a bare insertion with its id stands for
            // it among the deletions.
            auto *e = new TInsercao;
            e->ID = id;
            prog.Excluidas().Add(e);
        }
    }
    return r;
}
