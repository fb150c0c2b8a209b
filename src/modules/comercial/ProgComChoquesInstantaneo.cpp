/*
 * Takes a detached copy of a day's insertions, runs the clash detection on the copies and maps the
 * results back to the live schedule. Serial numbers link the two sides, so no live pointer is kept
 * while the check runs and a deleted insertion simply fails the later lookup.
 */
#include "ProgComChoquesInstantaneo.h"

#include "Insercao.h"
#include "ProgCom.h"

// Defined here, where the list type held by unique_ptr is complete. Moving a snapshot leaves the
// copies at their addresses, so the keys of m_origens stay valid.
TInstantaneoChoques::TInstantaneoChoques() = default;
TInstantaneoChoques::~TInstantaneoChoques() = default;
TInstantaneoChoques::TInstantaneoChoques(TInstantaneoChoques &&) noexcept = default;
TInstantaneoChoques &TInstantaneoChoques::operator=(TInstantaneoChoques &&) noexcept = default;

std::unique_ptr<TInsercao> CopiarParaChoque(const TInsercao &origem)
{
    auto copia = std::make_unique<TInsercao>();
    // Assign runs first so that the fields set below have the last word. A field newly read by the
    // clash rules must reach the copy too, or the snapshot gives other results than the live list.
    copia->Assign(origem);
    copia->ID = origem.ID;
    copia->ClienteID = origem.ClienteID;
    copia->ClienteNome = origem.ClienteNome;
    copia->Ramo2ID = origem.Ramo2ID;
    copia->Ramo3ID = origem.Ramo3ID;
    copia->Posicao = origem.Posicao;
    copia->AoVivo = origem.AoVivo;
    copia->CodigoVinheta = origem.CodigoVinheta;
    return copia;
}

TInstantaneoChoques TInstantaneoChoques::Tirar(const TProgCom &dia)
{
    TInstantaneoChoques foto;
    foto.m_breaks.reserve(dia.Breaks().size());
    for (const auto &bk : dia.Breaks()) {
        auto lista = std::make_unique<TInsercaoList>(true);
        for (const TInsercao *ins : bk->Insercoes()) {
            TInsercao *copia = CopiarParaChoque(*ins).release();
            lista->Add(copia);
            foto.m_origens.emplace(copia, ins->Serial());
        }
        foto.m_breaks.push_back(std::move(lista));
    }
    return foto;
}

// An index out of range throws std::out_of_range; a negative one becomes a huge unsigned value and
// throws as well.
const TInsercaoList &TInstantaneoChoques::Insercoes(int indiceBreak) const
{
    return *m_breaks.at(std::size_t(indiceBreak));
}

std::uint64_t TInstantaneoChoques::origem(const TInsercao *copia) const
{
    if (!copia)
        return 0;
    auto it = m_origens.find(copia);
    return it == m_origens.end() ? 0 : it->second;
}

// The checker frees its clashes at the next break, so they are turned into serials right after
// each detection. A stop keeps the results of the breaks already done. Afterwards the checker
// still points at the copies, so do not read its lists once the snapshot is gone.
TResultadoChoques TInstantaneoChoques::Verificar(TProgComChoques &checker, const std::function<bool()> &parar)
{
    TResultadoChoques r;
    const auto copiar = [this](const TProgComChoques::TLista &de, std::vector<TChoqueSerial> &para) {
        for (const auto &c : de)
            para.push_back(TChoqueSerial{c->TipoChoque, origem(c->Insercao1), origem(c->Insercao2)});
    };
    for (auto &lista : m_breaks) {
        if (parar && parar()) {
            r.Interrompido = true;
            break;
        }
        checker.VerificarChoques(*lista);
        copiar(checker.ChoquesRamo, r.Ramo);
        copiar(checker.ChoquesApresentador, r.Apresentador);
    }
    return r;
}

// Lookup goes by serial over the whole day, so an insertion moved to another break meanwhile is
// still found.
std::vector<TChoqueTela> Resolver(const TProgCom &dia, const std::vector<TChoqueSerial> &choques)
{
    std::unordered_map<std::uint64_t, TInsercao *> vivas;
    for (const auto &bk : dia.Breaks())
        for (TInsercao *ins : bk->Insercoes())
            vivas.emplace(ins->Serial(), ins);
    const auto viva = [&vivas](std::uint64_t serial) -> TInsercao * {
        auto it = vivas.find(serial);
        return it == vivas.end() ? nullptr : it->second;
    };
    std::vector<TChoqueTela> r;
    r.reserve(choques.size());
    for (const TChoqueSerial &c : choques) {
        TInsercao *a = viva(c.Insercao1);
        TInsercao *b = c.Insercao2 ? viva(c.Insercao2) : nullptr;
        if (!a || (c.Insercao2 && !b))
            continue;
        r.push_back(TChoqueTela{c.TipoChoque, a, b});
    }
    return r;
}
