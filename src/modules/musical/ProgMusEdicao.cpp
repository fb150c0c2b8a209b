/*
 * Edits a day held as a plain list of rows ordered by hour and position, independent of a window.
 * Insert, replace and drag work on a copy of the day, sort it, and move it back as the last step,
 * so an exception on the way leaves the caller's day as it was. Indexes refer to that sorted
 * order, so one obtained before an edit may point to another row afterwards. The remaining
 * functions read the day to find slots, search text or list a song's hours.
 */
#include "ProgMusEdicao.h"

#include "ModeloItens.h"

#include "base/Guid.h"

#include <QRegularExpression>

namespace {

using namespace ProgMusCodigo;

// The kinds bound to a clock time, which Arrastar keeps within their hour.
bool progMusEdicaoFixo(char c)
{
    return c == SincronismoExato || c == SincronismoAproximado || c == Break;
}

// Writes the fields of the new kind and leaves the rest of the row alone: a song put over a slot
// keeps the slot's `perfil`. A `ritmo` of 0 does not overwrite the value the row already has.
void progMusEdicaoPreencher(TProgMusLinha &l, const TProgMusNovaLinha &n)
{
    l.codigo = n.codigo;
    switch (n.codigo) {
    case SincronismoExato:
    case SincronismoAproximado: l.horario = n.horario; break;
    case Break:
        l.horario = n.horario;
        l.tempo = n.tempo;
        break;
    case Comando:
        l.horario = n.horario;
        l.descricao = n.descricao;
        break;
    case ItemPrograma:
        l.itemId = n.itemId;
        l.interprete = n.interprete;
        l.nome = n.nome;
        l.arquivoId = n.arquivoId;
        l.arquivoNome = n.arquivoNome;
        l.arquivoTempo = n.arquivoTempo;
        if (n.ritmo > 0)
            l.ritmo = n.ritmo;
        break;
    case Musica:
        l.musicaId = n.musicaId;
        l.nome = n.nome;
        l.interprete = n.interprete;
        l.arquivoTempo = n.arquivoTempo;
        l.introducao = n.introducao;
        l.arquivoNome = n.arquivoNome;
        l.sexo = n.sexo;
        if (n.ritmo > 0)
            l.ritmo = n.ritmo;
        break;
    case EspacoMusica:
        l.perfil = n.perfil;
        l.perfilDescricao = n.perfilDescricao;
        break;
    default: break;
    }
    l.alterada = true;
}

} // namespace

namespace ProgMusEdicao {

std::pair<int, int> PosicaoInsercao(const TProgMusDia &dia, int focado)
{
    // The model's rule is the day's.
    return ModeloItens::PosicaoInsercao(dia, focado);
}

int HoraInsercao(const TProgMusDia &dia, int focado)
{
    if (focado < 0 || focado >= int(dia.size()))
        return 0;
    const TProgMusLinha &l = dia[std::size_t(focado)];
    // Position 0 is the hour's header, and a row in front of it closes the hour before: header 10
    // gives 9, while a song in hour 10 gives 10. The header of hour 0 has no hour before it and
    // gives 0.
    return l.posicao == 0 && l.hora > 0 ? l.hora - 1 : l.hora;
}

bool PreencheEspaco(const TProgMusDia &dia, int focado, char codigo)
{
    return codigo == Musica && focado >= 0 && focado < int(dia.size())
           && dia[std::size_t(focado)].codigo == EspacoMusica;
}

int Aplicar(TProgMusDia &dia, int focado, const TProgMusNovaLinha &nova, bool substituir, const QDate &data,
            const TProgMusRegras &regras)
{
    TProgMusDia novo = dia;
    TProgMusLinha linha;
    bool inserindo = true;
    // An index outside the day falls back to an insertion even when `substituir` is set.
    if (substituir && focado >= 0 && focado < int(novo.size())) {
        linha = novo[std::size_t(focado)];
        linha.automatico = false;
        inserindo = false;
    } else {
        const auto [hora, posicao] = PosicaoInsercao(novo, focado);
        TProgMusPosicoes::AbrirPosicao(novo, hora, posicao, 1);
        linha.id = Guid::create();
        linha.hora = hora;
        linha.posicao = posicao;
        linha.descricao = nova.descricao;
    }
    progMusEdicaoPreencher(linha, nova);
    // The check is given the copy with the gap already opened but without the new row in it. It
    // has to stay ahead of the final move, because a throw here must not reach `dia`.
    TProgMusValidacao::AntesGravar(linha, inserindo, novo, data, regras);
    if (inserindo) {
        novo.push_back(linha);
    } else {
        novo[std::size_t(focado)] = linha;
    }
    TProgMusPosicoes::Ordenar(novo);
    const int indice = TProgMusPosicoes::Localizar(novo, linha.hora, linha.posicao);
    dia = std::move(novo);
    return indice;
}

TProgMusDia DiaParaChoque(const TProgMusDia &dia, int indice)
{
    TProgMusDia out = dia;
    if (indice >= 0 && indice < int(out.size()) && out[std::size_t(indice)].codigo == Musica) {
        TProgMusLinha &l = out[std::size_t(indice)];
        l.codigo = EspacoMusica;
        l.musicaId.clear();
        l.interprete.clear();
        l.nome.clear();
        l.sexo.clear();
    }
    return out;
}

bool PodeArrastar(const TProgMusDia &dia, int origem, int destino)
{
    const int n = int(dia.size());
    // A quick test of the two indexes and the header rule: it still accepts a break dropped in
    // another hour, which Arrastar then refuses by throwing.
    return origem >= 0 && origem < n && destino >= 0 && destino < n && origem != destino
           && dia[std::size_t(origem)].codigo != Hora;
}

int Arrastar(TProgMusDia &dia, int origem, int destino)
{
    if (origem < 0 || origem >= int(dia.size()) || destino < 0 || destino >= int(dia.size()))
        return origem;
    const TProgMusLinha &o = dia[std::size_t(origem)];
    // The place's hour decides: dropped on its own hour's header, a break would land at the
    // end of the hour before.
    const auto [hora, posicao] = PosicaoInsercao(dia, destino);
    // Both the target row's hour and the landing hour must match. A break of hour 10 dropped on
    // the header of 10 would land in 9, and one dropped on the header of 11 targets another hour,
    // so both are refused.
    if (progMusEdicaoFixo(o.codigo) && (dia[std::size_t(destino)].hora != o.hora || hora != o.hora))
        throw EMoverOutraHora(QStringLiteral("Você não pode mover este item para outra hora!"));
    if (o.codigo == Hora)
        throw EValidationError(QStringLiteral("Você não pode mover este item!"));
    TProgMusDia novo = dia;
    const QString id = o.id;
    const int horaAntiga = o.hora;
    TProgMusPosicoes::AbrirPosicao(novo, hora, posicao, 1);
    // The row is found by id, since opening the gap may already have changed its position.
    for (TProgMusLinha &l : novo)
        if (l.id == id) {
            l.hora = hora;
            l.posicao = posicao;
            l.alterada = true;
        }
    TProgMusPosicoes::Ordenar(novo);
    TProgMusPosicoes::RecalcularPosicaoHora(novo, horaAntiga, 0);
    int indice = -1;
    for (std::size_t i = 0; i < novo.size(); ++i)
        if (novo[i].id == id)
            indice = int(i);
    dia = std::move(novo);
    return indice;
}

int ProximoEspaco(const TProgMusDia &dia, int focado)
{
    for (int i = std::max(0, focado + 1); i < int(dia.size()); ++i)
        if (dia[std::size_t(i)].codigo == EspacoMusica)
            return i;
    return -1;
}

QString TextoLocalizar(const TProgMusLinha &l)
{
    return QStringList{l.interprete, l.nome, l.descricaoCalc.isEmpty() ? l.descricao : l.descricaoCalc}.join(u' ');
}

bool Corresponde(const TProgMusLinha &linha, const QString &texto)
{
    // Words are escaped, so a dot or bracket is searched literally, and they must occur in the
    // typed order: "ana sol" becomes ana.*sol. A text of blanks matches nothing, which makes
    // Localizar return -1.
    QStringList partes;
    for (const QString &p : texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(p);
    if (partes.isEmpty())
        return false;
    const QRegularExpression re(partes.join(QStringLiteral(".*")), QRegularExpression::CaseInsensitiveOption);
    return re.match(TextoLocalizar(linha)).hasMatch();
}

int Localizar(const TProgMusDia &dia, const QString &texto, int hora, int posicao, bool proxima)
{
    int primeira = -1;
    for (int i = 0; i < int(dia.size()); ++i) {
        const TProgMusLinha &l = dia[std::size_t(i)];
        if (!Corresponde(l, texto))
            continue;
        if (primeira < 0)
            primeira = i;
        // From (10, 3) with `proxima`, the row at (10, 3) is passed over and (10, 4) or (11, 0)
        // qualifies; without it (10, 3) itself does. The first hit is the nearest one because the
        // day is sorted.
        const bool depois = l.hora != hora ? l.hora > hora : (proxima ? l.posicao > posicao : l.posicao >= posicao);
        if (depois)
            return i;
    }
    return primeira;
}

QList<int> HorasDaMusica(const TProgMusDia &dia, const QString &musicaId)
{
    QList<int> out;
    // Without this, an empty id would match song rows that have no id themselves.
    if (musicaId.isEmpty())
        return out;
    for (const TProgMusLinha &l : dia)
        if (l.codigo == Musica && l.musicaId == musicaId)
            out << l.hora;
    return out;
}

} // namespace ProgMusEdicao
