/*
 * Fills the free time of network breaks with calhau materials and takes them out again. The usable
 * materials are grouped by duration, one TSorteadorCalhau per duration from longest to shortest,
 * and each break draws from them until nothing more fits, with PosicaoCalhau choosing the place.
 * The sorteadores serve the whole run, so what one break used influences the draws of the next.
 */
#include "ProgComCalhau.h"

#include "BreakCom.h"
#include "ProgCom.h"

#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <memory>

TSorteadorCalhau::TSorteadorCalhau(std::int64_t tempo, TSorteio sorteio) : m_tempo(tempo), m_sorteio(std::move(sorteio))
{
    // A sorteio passed in must return 0 to n - 1, as its result indexes the list.
    if (!m_sorteio)
        m_sorteio = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
}

void TSorteadorCalhau::Adicionar(const QString &materialID)
{
    m_disponiveis.append(materialID);
    ++m_quantidade;
}

QString TSorteadorCalhau::Sortear()
{
    ORBENTA_ASSERT(!m_disponiveis.isEmpty() || !m_utilizados.isEmpty());
    // A material returns only after the rest of its pool was drawn: with A and B, the third draw
    // is the first that can repeat.
    if (m_disponiveis.isEmpty()) {
        m_disponiveis = m_utilizados;
        m_utilizados.clear();
    }
    const QString material = m_disponiveis.takeAt(m_sorteio(int(m_disponiveis.size())));
    m_utilizados.append(material);
    return material;
}

namespace {

int calhauUltimo(const TInsercaoList &lista, TOrdemNoBreak ordem)
{
    for (int i = lista.Count() - 1; i >= 0; --i)
        if (lista[i]->Posicionamento == ordem)
            return i;
    return -1;
}

int calhauPrimeiro(const TInsercaoList &lista, TOrdemNoBreak ordem)
{
    for (int i = 0; i < lista.Count(); ++i)
        if (lista[i]->Posicionamento == ordem)
            return i;
    return -1;
}

bool calhauTemaNoBreak(const TBreakCom &bk, const QString &tema)
{
    for (const TInsercao *ins : bk.Insercoes())
        if (ins->CalhauTema == tema)
            return true;
    return false;
}

void calhauPreencherBreak(TBreakCom &bk, std::vector<std::unique_ptr<TSorteadorCalhau>> &sorteadores,
                          const std::map<QString, const TCalhau *> &porMaterial)
{
    const auto proximo = [&](std::size_t desde) {
        for (std::size_t i = desde; i < sorteadores.size(); ++i)
            if (sorteadores[i]->Tempo() <= bk.TempoDisponivel())
                return i;
        return sorteadores.size();
    };
    std::size_t atual = proximo(0);
    int sorteios = 0;
    int anterior = 0;
    while (atual < sorteadores.size() && bk.TempoDisponivel() >= 1) {
        TSorteadorCalhau &s = *sorteadores[atual];
        // Rejected draws count too, so a duration with 3 materials gives at most 3 draws here and
        // the loop ends. With 50 free and durations of 30 and 15, one of 30 leaves 20, one of 15
        // leaves 5 and nothing more fits.
        if (s.Tempo() > bk.TempoDisponivel() || sorteios >= s.Quantidade()) {
            atual = proximo(atual + 1);
            sorteios = 0;
            continue;
        }
        const QString material = s.Sortear();
        ++sorteios;
        if (bk.MaterialNoBreak(material))
            continue;
        const TCalhau &c = *porMaterial.at(material);
        // A theme already in the break is turned down; an empty one sets no limit.
        if (!c.Tema.isEmpty() && calhauTemaNoBreak(bk, c.Tema))
            continue;
        auto ins = std::make_unique<TInsercao>();
        ins->MaterialID = c.MaterialID;
        ins->MaterialDescricao = c.Descricao;
        ins->Tempo = c.Tempo;
        ins->ClienteID = c.ClienteID;
        ins->ClienteNome = c.Cliente;
        ins->CalhauTema = c.Tema;
        ins->Arquivo = c.Arquivo;
        ins->Posicionamento = onbLivre;
        const int posicao = TProgComCalhau::PosicaoCalhau(bk, anterior);
        anterior = bk.AdicionarNovaInsercao(ins.get(), posicao >= bk.Insercoes().Count() ? -1 : posicao);
        // The break keeps the insertion from here on; until then the unique_ptr frees it if
        // something throws.
        ins.release();
    }
}

} // namespace

int TProgComCalhau::PosicaoCalhau(const TBreakCom &bk, int anterior)
{
    const TInsercaoList &lista = bk.Insercoes();
    const int n = lista.Count();
    // An anterior of 0 starts after the last opening or first free insertion; otherwise one
    // insertion is left between two calhaus. In opening, free, free, closing of different clients
    // the first goes to max(0, 1) + 1 = 2; with anterior 2 the next goes to 4, just before the
    // closing one.
    int k = anterior == 0 ? std::max(calhauUltimo(lista, onbAbre), calhauPrimeiro(lista, onbLivre)) + 1 : anterior + 2;
    // Never between two insertions of one client that air together.
    while (k > 0 && k < n && lista[k - 1]->ClienteID == lista[k]->ClienteID
           && lista[k - 1]->ChoqueRamo == rcrPermitirJuntos && lista[k]->ChoqueRamo == rcrPermitirJuntos)
        ++k;
    int limite = n;
    const int ultimoLivre = calhauUltimo(lista, onbLivre);
    if (ultimoLivre >= 0) {
        limite = ultimoLivre + 1;
    } else {
        const int primeiroFecha = calhauPrimeiro(lista, onbFecha);
        if (primeiroFecha > 0)
            limite = primeiroFecha;
    }
    const int posicao = std::min(k, limite);
    return posicao >= n ? -1 : posicao;
}

void TProgComCalhau::ProgramarCalhaus(TProgCom &prog, const std::vector<TCalhau> &calhaus,
                                      TSorteadorCalhau::TSorteio sorteio)
{
    std::map<QString, const TCalhau *> porMaterial;
    // std::greater puts the longest duration first, which is the order the breaks are filled in.
    std::map<std::int64_t, std::vector<const TCalhau *>, std::greater<>> porTempo;
    for (const TCalhau &c : calhaus) {
        // Of two entries with the same material the first usable one counts.
        if (c.Tempo <= 0 || c.MaterialID.isEmpty() || !c.ValidoEm(prog.Data()) || porMaterial.count(c.MaterialID))
            continue;
        porMaterial[c.MaterialID] = &c;
        porTempo[c.Tempo].push_back(&c);
    }
    // Raised before BeginUpdate, so the schedule is left untouched.
    if (porMaterial.empty())
        throw EValidationError(QStringLiteral("Nenhum material calhau disponível para essa data!"));
    std::vector<std::unique_ptr<TSorteadorCalhau>> sorteadores;
    for (const auto &[tempo, lista] : porTempo) {
        auto s = std::make_unique<TSorteadorCalhau>(tempo, sorteio);
        for (const TCalhau *c : lista)
            s->Adicionar(c->MaterialID);
        sorteadores.push_back(std::move(s));
    }
    prog.BeginUpdate();
    try {
        for (const auto &bk : prog.Breaks())
            if (bk->Rede() && !bk->SomenteLeitura())
                calhauPreencherBreak(*bk, sorteadores, porMaterial);
    } catch (...) {
        // Without this the schedule would stay silent after a failure; calhaus placed before it
        // remain.
        prog.EndUpdate();
        throw;
    }
    prog.EndUpdate();
}

void TProgComCalhau::ProgramarCalhaus(TProgCom &prog)
{
    TDmCalhau dm;
    dm.CarregarCalhaus(prog.Data());
    ProgramarCalhaus(prog, dm.Calhaus());
}

void TProgComCalhau::ProgramaCalhausAutomaticamente(TProgCom &prog)
{
    const TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("ProgramarCalhauAutomaticamente");
    // A missing parameter means no automatic run.
    if (params.HasParam(nome) && params.GetParamValue(nome).toBool())
        ProgramarCalhaus(prog);
}

void TProgComCalhau::RemoverCalhaus(TProgCom &prog)
{
    prog.BeginUpdate();
    for (const auto &bk : prog.Breaks()) {
        if (!bk->Rede() || bk->SomenteLeitura())
            continue;
        // Collected first, because ExcluirInsercao changes the list the loop would be walking.
        std::vector<TInsercao *> calhaus;
        for (TInsercao *ins : bk->Insercoes())
            if (ins->CalhauDeMaterial())
                calhaus.push_back(ins);
        for (TInsercao *ins : calhaus)
            prog.ExcluirInsercao(ins);
    }
    prog.EndUpdate();
}
