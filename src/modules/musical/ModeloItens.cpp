/*
 * Inserts, copies and pastes rows of a model held as a plain vector in hour and position order.
 * Inserir turns the selected index into an hour and position, opens room there, validates each new
 * row and sorts again. Since sorting moves rows, the last one is found again by id, which is how
 * the index stays usable between calls. Colar is a run of single Inserir calls fed by what Copiar
 * collected.
 */
#include "ModeloItens.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QTime>

namespace {

int modeloItensIndice(const TProgMusDia &itens, const QString &id)
{
    for (int i = 0; i < int(itens.size()); ++i)
        if (itens[std::size_t(i)].id == id)
            return i;
    return -1;
}

QString modeloItensNovoId()
{
    return Guid::create();
}

} // namespace

namespace ModeloItens {

std::pair<int, int> PosicaoInsercao(const TProgMusDia &itens, int atual)
{
    // Index 0 or one outside the rows gives the start of the day; an index equal to the size still
    // counts, its row above being the last.
    if (atual <= 0 || atual > int(itens.size()))
        return {0, 1};
    // The row above decides: if it is hour 5, position 3, the new item goes to hour 5, position 4,
    // even when the selected row is the header of hour 6.
    const TProgMusLinha &anterior = itens[std::size_t(atual - 1)];
    return {anterior.hora, anterior.posicao + 1};
}

void Inserir(TProgMusDia &itens, int &atual, const TNovoItem &novo, int qtd, const QDate &dia)
{
    // Full copy for the rollback below, since opening positions changes other rows before the
    // validation can refuse the new one.
    const TProgMusDia antes = itens;
    auto [hora, posicao] = PosicaoInsercao(itens, atual);
    QString ultimo;
    try {
        for (int restantes = qtd; restantes > 0; --restantes, ++posicao) {
            TProgMusPosicoes::AbrirPosicao(itens, hora, posicao, restantes);
            TProgMusLinha l;
            l.id = modeloItensNovoId();
            l.hora = hora;
            l.posicao = posicao;
            l.codigo = novo.codigo;
            l.tempo = novo.tempo;
            l.alterada = true;
            switch (novo.codigo) {
            case '=':
            case 'A':
            case 'B':
                l.horario = TDateTime::compose(dia, QTime::fromString(novo.valor, QStringLiteral("HH:mm:ss")));
                break;
            case 'K':
                l.horario = TDateTime::compose(dia, QTime::fromString(novo.valor, QStringLiteral("HH:mm:ss")));
                l.descricao = novo.descricao;
                break;
            case 'C':
            case 'L': l.descricao = novo.valor; break;
            case 'I': l.itemId = novo.valor; break;
            case 'M': l.musicaId = novo.valor; break;
            case 'U': l.perfil = novo.valor; break;
            default: break;
            }
            l.descricaoCalc = novo.dado;
            TProgMusValidacao::AntesGravar(l, true, itens, {}, TProgMusRegras{true, {}});
            itens.push_back(l);
            TProgMusPosicoes::Ordenar(itens);
            ultimo = l.id;
        }
    } catch (const EValidationError &) {
        itens = antes;
        throw;
    }
    atual = modeloItensIndice(itens, ultimo);
}

std::vector<TItemCopiado> Copiar(const TProgMusDia &itens, const std::vector<int> &selecionados)
{
    std::vector<TItemCopiado> out;
    for (int i : selecionados) {
        const TProgMusLinha &l = itens[std::size_t(i)];
        // The first filled id decides the type; rows with none of the three are left out.
        if (!l.musicaId.isEmpty())
            out.push_back({'M', l.musicaId, l.descricaoCalc});
        else if (!l.perfil.isEmpty())
            out.push_back({'U', l.perfil, l.descricaoCalc});
        else if (!l.itemId.isEmpty())
            out.push_back({'I', l.itemId, l.descricaoCalc});
    }
    return out;
}

void Colar(TProgMusDia &itens, int &atual, const std::vector<TItemCopiado> &copiados)
{
    bool primeiro = true;
    for (const TItemCopiado &c : copiados) {
        Inserir(itens, atual, {c.tipo, c.codigo, {}, c.descricao, 0});
        // Each later one went in above the one before: one place down keeps the order.
        if (!primeiro)
            TProgMusPosicoes::MoverItem(itens, atual, false);
        primeiro = false;
    }
}

} // namespace ModeloItens
