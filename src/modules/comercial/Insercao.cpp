/*
 * Implements the rules behind an airing's kind, colour and copying, and the pointer list that
 * orders airings. The list is a plain vector of raw pointers. An owning list frees an item when it
 * is deleted, replaced or cleared, while Extract hands it back alive. Both Distribuir methods go
 * through distribuir, which groups the items by key, empties the vector and rebuilds it from the
 * smallest group up. Reordering moves pointers only, so the insertions stay where they are in
 * memory.
 */
#include "Insercao.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <atomic>

// A kind that is not one of the three vignettes leaves ClienteNome alone, so turning a vignette
// into a contract insertion keeps the vignette label until the caller writes a client. A new
// object already has tiContrato, so setting that kind on it does nothing.
void TInsercao::SetTipo(TTipoInsercao tipo)
{
    if (tipo == m_tipo)
        return;
    m_tipo = tipo;
    switch (tipo) {
    case tiVinhetaIntra: ClienteNome = QStringLiteral("Vinheta"); break;
    case tiVinhetaAbre: ClienteNome = QStringLiteral("Vinheta Abre Break"); break;
    case tiVinhetaFecha: ClienteNome = QStringLiteral("Vinheta Fecha Break"); break;
    default: break;
    }
}

// The order of the tests is the precedence. With the bytes as blue, green, red, 0x0080FFFF has
// blue 80 and green and red FF, a light yellow. A live vignette therefore shows yellow, not the
// vignettes' pale blue.
std::uint32_t TInsercao::CorFundo() const
{
    if (m_corCustomizada)
        return m_corFundo;
    if (AoVivo)
        return 0x0080FFFF;
    if (m_tipo == tiContrato && (Posicionamento == onbAbre || Posicionamento == onbFecha))
        return 0x009EFCA0;
    if (TipoEhVinheta(m_tipo))
        return 0x00FFD7D7;
    return 0x00FFFFFF;
}

// The flag, not the colour value, marks the choice: assigning white explicitly still overrides the
// live and vignette colours. Nothing in this class clears the flag again.
void TInsercao::SetCorFundo(std::uint32_t cor)
{
    m_corFundo = cor;
    m_corCustomizada = true;
}

QString TInsercao::AsString() const
{
    return ClienteNome.isEmpty() ? Titulo : ClienteNome;
}

bool TInsercao::CalhauDeMaterial() const
{
    return m_tipo == tiContrato && TituloID.isEmpty();
}

TInsercao::TInsercao()
{
    // One counter serves all threads. Relaxed order is enough because only the uniqueness of the
    // number matters, not its order relative to other memory. Numbering starts at 1.
    static std::atomic<std::uint64_t> proximo{1};
    m_serial = proximo.fetch_add(1, std::memory_order_relaxed);
}

// Vignettes give false even with an empty MaterialID, since the test looks at contract and
// tiSemContrato insertions only.
bool TInsercao::SemMaterial() const
{
    return (m_tipo == tiContrato || m_tipo == tiSemContrato) && MaterialID.isEmpty();
}

bool TInsercao::TemRamo(const QString &ramo) const
{
    // Without the empty check, an empty branch would match an insertion whose second or third
    // branch is simply not filled in.
    return !ramo.isEmpty() && (RamoID == ramo || Ramo2ID == ramo || Ramo3ID == ramo);
}

// The target keeps its own serial, and also its AoVivo, Posicao and InsercaoAssociada, which are
// not copied here.
void TInsercao::Assign(const TInsercao &s)
{
    TituloID = s.TituloID;
    NumContrato = s.NumContrato;
    ContratoID = s.ContratoID;
    RamoID = s.RamoID;
    RamoDescricao = s.RamoDescricao;
    ChoqueRamo = s.ChoqueRamo;
    Posicionamento = s.Posicionamento;
    ClienteNome = s.ClienteNome;
    Titulo = s.Titulo;
    MaterialDescricao = s.MaterialDescricao;
    Tempo = s.Tempo;
    Arquivo = s.Arquivo;
    m_locutor.Assign(s.m_locutor);
    Horario = s.Horario;
    Previsao = s.Previsao;
    Data = s.Data;
    MaterialID = s.MaterialID;
    // Runs after ClienteNome was copied, so when the kind changes to a vignette the fixed label
    // replaces the copied name. If the target already had that kind, the copied name stays.
    SetTipo(s.m_tipo);
    FormatoID = s.FormatoID;
    ProgramaID = s.ProgramaID;
    ProgramaNome = s.ProgramaNome;
    TituloAssociado = s.TituloAssociado;
    TituloPosicao = s.TituloPosicao;
    TituloDisponivelParaCalhau = s.TituloDisponivelParaCalhau;
    Determinado = s.Determinado;
    CalhauDeTitulo = s.CalhauDeTitulo;
    Fixo = s.Fixo;
}

TInsercaoList::TInsercaoList(bool ownsObjects) : m_owns(ownsObjects) {}

TInsercaoList::~TInsercaoList()
{
    Clear();
}

int TInsercaoList::Add(TInsercao *insercao)
{
    m_items.push_back(insercao);
    return Count() - 1;
}

void TInsercaoList::Insert(int index, TInsercao *insercao)
{
    // An index equal to Count() is allowed and appends.
    ORBENTA_ASSERT(index >= 0 && index <= Count());
    m_items.insert(m_items.begin() + index, insercao);
}

void TInsercaoList::Delete(int index)
{
    TInsercao *i = Items(index);
    // The pointer leaves the vector before the object is freed, so the list does not hold a
    // dangling entry while the destructor runs.
    m_items.erase(m_items.begin() + index);
    if (m_owns)
        delete i;
}

// A pointer that is not in the list is ignored, unlike in Extract. An owning list frees the
// insertion, so the caller's pointer is dead afterwards.
void TInsercaoList::Remove(TInsercao *insercao)
{
    const int i = IndexOf(insercao);
    if (i >= 0)
        Delete(i);
}

// Even an owning list gives up the object here; freeing it becomes the caller's task.
TInsercao *TInsercaoList::Extract(TInsercao *insercao)
{
    const int i = IndexOf(insercao);
    ORBENTA_ASSERT_MSG(i >= 0, QStringLiteral("Insercao: inserção não está na lista"));
    m_items.erase(m_items.begin() + i);
    return insercao;
}

void TInsercaoList::Clear()
{
    std::vector<TInsercao *> items;
    // Swapping first leaves the list empty before any insertion is freed.
    items.swap(m_items);
    if (m_owns)
        for (TInsercao *i : items)
            delete i;
}

TInsercao *TInsercaoList::Items(int index) const
{
    ORBENTA_ASSERT(index >= 0 && index < Count());
    return m_items[std::size_t(index)];
}

void TInsercaoList::SetItems(int index, TInsercao *insercao)
{
    ORBENTA_ASSERT(index >= 0 && index < Count());
    // Putting the same pointer back must not free it, or the slot would keep a dead object.
    if (m_owns && m_items[std::size_t(index)] != insercao)
        delete m_items[std::size_t(index)];
    m_items[std::size_t(index)] = insercao;
}

int TInsercaoList::IndexOf(const TInsercao *insercao) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), insercao);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

// newIndex counts in the list after the removal. With A B C D, Move(0, 2) first leaves B C D and
// then gives B C A D; the highest valid newIndex is 3.
void TInsercaoList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    TInsercao *i = Items(curIndex);
    m_items.erase(m_items.begin() + curIndex);
    ORBENTA_ASSERT(newIndex >= 0 && newIndex <= Count());
    m_items.insert(m_items.begin() + newIndex, i);
}

std::int64_t TInsercaoList::ObterTempoOcupado() const
{
    std::int64_t total = 0;
    for (const TInsercao *i : m_items) {
        total += i->Tempo;
        if (i->InsercaoAssociada)
            total += i->InsercaoAssociada->Tempo;
    }
    return total;
}

TInsercao *TInsercaoList::PrimeiraInsercao(TOrdemNoBreak ordem) const
{
    for (TInsercao *i : m_items)
        if (i->Posicionamento == ordem)
            return i;
    return nullptr;
}

TInsercao *TInsercaoList::UltimaInsercao(TOrdemNoBreak ordem) const
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if ((*it)->Posicionamento == ordem)
            return *it;
    return nullptr;
}

void TInsercaoList::OrdenarInsercoesPorHorario()
{
    // The sort is stable: insertions with the same Horario keep their present relative order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TInsercao *a, const TInsercao *b) { return a->Horario < b->Horario; });
}

void TInsercaoList::OrdenarInsercoesPorTituloAssociado()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const TInsercao *a, const TInsercao *b) {
        // Letter case counts here, unlike in the grouping of distribuir, and insertions with no
        // associated title come first.
        return QString::compare(a->TituloAssociado, b->TituloAssociado, Qt::CaseSensitive) < 0;
    });
}

void TInsercaoList::DistribuirPorTituloID()
{
    distribuir(false, nullptr);
}

void TInsercaoList::DistribuirPorClienteID(QStringList *log)
{
    distribuir(true, log);
}

// Insertions with an empty key form a group of their own and are spread like the others. Order
// within a group is kept.
void TInsercaoList::distribuir(bool porCliente, QStringList *log)
{
    if (m_items.empty())
        return;
    const auto registrar = [log](const QString &linha) {
        TLog::Instance().LogMessage(linha);
        if (log)
            log->append(linha);
    };
    struct TGrupo
    {
        QString chave;
        std::vector<TInsercao *> itens;
    };
    // Groups in the order their keys first appear.
    std::vector<TGrupo> grupos;
    for (TInsercao *i : m_items) {
        const QString chave = porCliente ? i->ClienteID : i->TituloID;
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const TGrupo &x) {
            return QString::compare(x.chave, chave, Qt::CaseInsensitive) == 0;
        });
        if (g == grupos.end())
            grupos.push_back({chave, {i}});
        else
            g->itens.push_back(i);
    }
    // Nothing is freed even in an owning list, because the groups now hold the pointers and put
    // each one back below.
    m_items.clear();
    while (!grupos.empty()) {
        // Among groups of equal size the one whose key appeared first is taken.
        auto menor = std::min_element(grupos.begin(), grupos.end(),
                                      [](const TGrupo &a, const TGrupo &b) { return a.itens.size() < b.itens.size(); });
        if (porCliente)
            registrar(QStringLiteral("Quatidade da associação: %1 é %2").arg(menor->chave).arg(menor->itens.size()));
        // Each insertion of the group lands a step b = n / k further on, starting at b / 2.
        const double passo = double(m_items.size()) / double(menor->itens.size());
        // With 4 items placed and a group of 2, the step is 2 and the cursor goes 1, then 4,
        // giving x G x x G x. The extra 1 in each advance skips the insertion just placed. For the
        // first group the step is 0, so its items go in at 0, 1, 2 in their own order.
        double cursor = passo / 2;
        for (TInsercao *i : menor->itens) {
            const auto indice = std::min<std::size_t>(std::size_t(cursor), m_items.size());
            m_items.insert(m_items.begin() + std::ptrdiff_t(indice), i);
            cursor += passo + 1;
        }
        grupos.erase(menor);
    }
    // The two-argument arg() replaces both markers in one pass, so a percent sequence inside a
    // client key is not expanded.
    if (porCliente)
        for (const TInsercao *i : m_items)
            registrar(QStringLiteral("Associação: %1 - %2").arg(i->ClienteID, i->Titulo));
}
