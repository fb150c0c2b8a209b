/*
 * Works on one day held as a vector of rows sorted by hour and position, where position 0 belongs
 * to the hour's header. The position functions find rows by binary search, so they depend on that
 * order and sort again after a move or swap; a row that changes place is flagged as altered for
 * the save. VerificarHorasPosicoes brings loaded rows into the shape the others expect. The checks
 * refuse by raising EValidationError and change no row. The forecast walks the sorted day once to
 * accumulate times and again for the hour totals.
 */
#include "ProgMusDia.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <algorithm>

namespace {

using namespace ProgMusCodigo;

bool progMusDiaMenor(const TProgMusLinha &a, const TProgMusLinha &b)
{
    return a.hora != b.hora ? a.hora < b.hora : a.posicao < b.posicao;
}

// The flag is set only when the key really differs, so renumbering a whole day leaves unmoved rows
// out of the save. It is never cleared here.
void progMusDiaMarcar(TProgMusLinha &l, int hora, int posicao)
{
    if (l.hora != hora || l.posicao != posicao) {
        l.hora = hora;
        l.posicao = posicao;
        l.alterada = true;
    }
}

QString progMusDiaHorarioTexto(const std::optional<TDateTime> &h)
{
    return h ? h->time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

namespace TProgMusPosicoes {

void Ordenar(TProgMusDia &dia)
{
    // Stability matters: rows sharing a key keep their relative order, which
    // VerificarHorasPosicoes needs when it puts a second row at position 1.
    std::stable_sort(dia.begin(), dia.end(), progMusDiaMenor);
}

int Localizar(const TProgMusDia &dia, int hora, int posicao)
{
    TProgMusLinha chave;
    chave.hora = hora;
    chave.posicao = posicao;
    // Needs a sorted day; if two rows share the key, the first one is found.
    const auto it = std::lower_bound(dia.begin(), dia.end(), chave, progMusDiaMenor);
    return it != dia.end() && it->hora == hora && it->posicao == posicao ? int(it - dia.begin()) : -1;
}

int InicioHora(const TProgMusDia &dia, int hora)
{
    const auto it =
        std::lower_bound(dia.begin(), dia.end(), hora, [](const TProgMusLinha &l, int h) { return l.hora < h; });
    return it != dia.end() && it->hora == hora ? int(it - dia.begin()) : -1;
}

void RecalcularPosicaoHora(TProgMusDia &dia, int hora, int posicao)
{
    int i = Localizar(dia, hora, posicao);
    if (i < 0)
        i = Localizar(dia, hora, 0);
    if (i < 0)
        throw EValidationError(QStringLiteral("Hora %1 e Posição %2 não encontrado!").arg(hora).arg(0));
    // Numbering starts from the found row's own position, not from zero: from position 1, the
    // positions 0, 1, 3, 4 become 0, 1, 2, 3. Rows before the start are left alone.
    int esperada = dia[std::size_t(i)].posicao;
    for (; i < int(dia.size()) && dia[std::size_t(i)].hora == hora; ++i, ++esperada)
        progMusDiaMarcar(dia[std::size_t(i)], hora, esperada);
}

// Gaps are closed first, then the row at `posicao` and those after it in the hour shift by `qtd`.
// Opening 2 rows at position 2 turns 0, 1, 2, 3 into 0, 1, 4, 5. When no row stands there, as at
// the hour's end, nothing has to shift.
void AbrirPosicao(TProgMusDia &dia, int hora, int posicao, int qtd)
{
    if (Localizar(dia, hora, 0) >= 0)
        RecalcularPosicaoHora(dia, hora, 0);
    if (Localizar(dia, hora, posicao) < 0)
        return;
    for (TProgMusLinha &l : dia)
        if (l.hora == hora && l.posicao >= posicao)
            progMusDiaMarcar(l, hora, l.posicao + qtd);
}

void RecalcularPosicoesAfterDelete(TProgMusDia &dia, int hora, int posicao)
{
    // Two back from the current row is the one before the deleted row. With 3 deleted from 0 to 4,
    // the current row is 4 and numbering restarts at 2, so 4 becomes 3. At position 0 the current
    // row is the next hour's header, and the deleted last row left no gap.
    if (posicao - 2 >= 0)
        RecalcularPosicaoHora(dia, hora, posicao - 2);
}

bool MoverItem(TProgMusDia &dia, int &indice, bool paraCima)
{
    if (indice < 0 || indice >= int(dia.size()))
        return false;
    TProgMusLinha &linha = dia[std::size_t(indice)];
    const int h = linha.hora, p = linha.posicao;
    const char c = linha.codigo;
    if ((h == 0 && p == 1 && paraCima) || c == Hora || p == 0)
        return false;
    // These two kinds may change place only within their hour; the branches below refuse to take
    // them across a header.
    const bool fixo = c == Break || c == SincronismoAproximado;
    int alvoHora = h, alvoPosicao = 0;
    if (paraCima) {
        if (p != 1) {
            alvoPosicao = dia[std::size_t(indice - 1)].posicao;
        } else {
            // At position 1 the row above is the hour's own header, so the last row of the
            // previous hour is two back. If that is (10, 7), the row (11, 1) moves to (10, 8).
            if (fixo || indice < 2)
                return false;
            alvoHora = dia[std::size_t(indice - 2)].hora;
            alvoPosicao = dia[std::size_t(indice - 2)].posicao + 1;
        }
    } else {
        if (indice + 1 >= int(dia.size()))
            return false;
        const TProgMusLinha &proxima = dia[std::size_t(indice + 1)];
        if (proxima.hora == h) {
            alvoPosicao = proxima.posicao;
        } else {
            if (fixo)
                return false;
            // The next row is the following hour's header, so the target is the place just below
            // it.
            alvoHora = proxima.hora;
            alvoPosicao = 1;
        }
    }
    // The id is copied because `linha` is a reference to a slot, and after the sort that slot may
    // hold another row.
    const QString id = linha.id;
    linha.posicao = -1; // parked while the others make room
    // The parked row breaks the order the look-ups search by: sort first, then look.
    Ordenar(dia);
    const int o = Localizar(dia, alvoHora, alvoPosicao);
    // Within the hour the neighbour takes the place given up. Going down into another hour shifts
    // all of its rows by one. Going up into another hour finds the target free, and the hour left
    // behind is renumbered from its header; the parked row sorts before that header and is not
    // touched.
    if (o >= 0) {
        if (paraCima)
            progMusDiaMarcar(dia[std::size_t(o)], alvoHora, alvoPosicao + 1);
        else if (alvoHora == h)
            progMusDiaMarcar(dia[std::size_t(o)], alvoHora, alvoPosicao - 1);
        else
            AbrirPosicao(dia, alvoHora, 1, 1);
    } else if (paraCima && alvoHora != h) {
        RecalcularPosicaoHora(dia, h, 0);
    }
    for (TProgMusLinha &l : dia)
        if (l.id == id) {
            l.hora = alvoHora;
            l.posicao = alvoPosicao;
            l.alterada = true;
        }
    Ordenar(dia);
    indice = Localizar(dia, alvoHora, alvoPosicao);
    return true;
}

void TrocarPosicao(TProgMusDia &dia, int horaOrigem, int posicaoOrigem, int indiceDestino)
{
    const int origem = Localizar(dia, horaOrigem, posicaoOrigem);
    if (origem < 0 || origem == indiceDestino || indiceDestino < 0 || indiceDestino >= int(dia.size()))
        return;
    TProgMusLinha &a = dia[std::size_t(indiceDestino)];
    TProgMusLinha &b = dia[std::size_t(origem)];
    // The destination's key is saved before the first mark overwrites it.
    const int hd = a.hora, pd = a.posicao;
    progMusDiaMarcar(a, horaOrigem, posicaoOrigem);
    progMusDiaMarcar(b, hd, pd);
    Ordenar(dia);
}

void VerificarHorasPosicoes(TProgMusDia &dia, const QDate &data)
{
    (void)data;
    Ordenar(dia);
    // One header per hour: the first in stored order stays; the rest go.
    std::vector<bool> comCabecalho(24, false);
    TProgMusDia limpo;
    limpo.reserve(dia.size() + 24);
    for (TProgMusLinha &l : dia) {
        if (l.codigo == Hora) {
            // The range test comes before the look-up in `comCabecalho`, which has only 24
            // entries. A header away from position 0 is dropped too, and the hour then gets a new
            // one below.
            if (l.hora < 0 || l.hora > 23 || comCabecalho[std::size_t(l.hora)] || l.posicao != 0)
                continue;
            comCabecalho[std::size_t(l.hora)] = true;
        } else if (l.posicao == 0) {
            // Only a header may hold position 0. The row may now share position 1 with another;
            // the stable sort keeps it first and the renumbering separates them.
            l.posicao = 1;
            l.alterada = true;
        }
        limpo.push_back(std::move(l));
    }
    dia = std::move(limpo);
    for (int h = 0; h < 24; ++h)
        if (!comCabecalho[std::size_t(h)]) {
            TProgMusLinha cabecalho;
            cabecalho.hora = h;
            cabecalho.posicao = 0;
            cabecalho.codigo = Hora;
            cabecalho.alterada = true;
            dia.push_back(cabecalho);
        }
    Ordenar(dia);
    // Cannot raise for a missing header, since each of the 24 hours has one by now.
    for (int h = 0; h < 24; ++h)
        RecalcularPosicaoHora(dia, h, 0);
}

} // namespace TProgMusPosicoes

namespace TProgMusSincronismo {

void VerificarMesmaHora(char codigo, TDateTime horario, const TProgMusDia &dia)
{
    char outro = 0;
    QString texto;
    if (codigo == SincronismoAproximado) {
        outro = SincronismoExato;
        texto = QStringLiteral("Já existe um Sincronismo Exato nesse horário \"%1\"");
    } else if (codigo == SincronismoExato) {
        outro = SincronismoAproximado;
        texto = QStringLiteral("Já existe um Sincronismo Aproximado nesse horário \"%1\"");
    } else {
        return;
    }
    // Only the time of day is compared, to the millisecond; the date part plays no role.
    const std::int64_t ms = horario.msOfDay();
    for (const TProgMusLinha &l : dia)
        if (l.codigo == outro && l.horario && l.horario->msOfDay() == ms)
            throw EValidationError(texto.arg(progMusDiaHorarioTexto(horario)));
}

} // namespace TProgMusSincronismo

namespace TProgMusValidacao {

namespace {
void progMusValidarData(const QDate &data, const TProgMusRegras &regras)
{
    // Today itself passes, and so does an invalid date.
    if (!regras.retroativa && data.isValid() && data < regras.hoje)
        throw EValidationError(QStringLiteral("Você não pode alterar uma programação no passado!"));
}
} // namespace

void AntesGravar(const TProgMusLinha &linha, bool inserindo, const TProgMusDia &dia, const QDate &data,
                 const TProgMusRegras &regras)
{
    progMusValidarData(data, regras);
    const char c = linha.codigo;
    if ((c == SincronismoExato || c == SincronismoAproximado || c == Break) && linha.horario
        && linha.horario->time().hour() != linha.hora)
        throw EValidationError(QStringLiteral("Você não pode inserir um item com horário %1 na hora %2!")
                                   .arg(progMusDiaHorarioTexto(linha.horario))
                                   .arg(linha.hora));
    // Only an insert is checked for a row of the same code and time; the synchronism check below
    // also runs on edits, since a changed time can collide.
    if (inserindo && linha.horario)
        for (const TProgMusLinha &l : dia)
            if (l.id != linha.id && l.codigo == c && l.horario && l.horario->msOfDay() == linha.horario->msOfDay())
                throw EValidationError(QStringLiteral("Item já cadastrado!"));
    if (linha.horario)
        TProgMusSincronismo::VerificarMesmaHora(c, *linha.horario, dia);
}

void AntesExcluir(const TProgMusLinha &linha, const QDate &data, const TProgMusRegras &regras)
{
    progMusValidarData(data, regras);
    // RecalcularPosicaoHora falls back on the header and raises without it.
    if (linha.codigo == Hora)
        throw EValidationError(QStringLiteral("Você não pode excluir este item!"));
}

} // namespace TProgMusValidacao

namespace TProgMusPrevisao {

QString HorarioTexto(const std::optional<TDateTime> &horario)
{
    return progMusDiaHorarioTexto(horario);
}

void CalcularDiaTodo(TProgMusDia &dia, const TProgMusOpcoesPrevisao &opcoes)
{
    std::int64_t previsao = 0;
    for (TProgMusLinha &l : dia) {
        const std::int64_t fixo = l.horario ? TTimeFormat::DateTimeToFrames(l.horario->time()) : 0;
        // A synchronism only pulls the forecast back: at 10:30:00 it resets a forecast of
        // 10:31:00, but leaves one of 10:28:00 as it is.
        if ((l.codigo == SincronismoExato || l.codigo == SincronismoAproximado) && l.horario && fixo < previsao)
            previsao = fixo;
        // Zeroing wins when both options are set. With neither, the forecast runs on through the
        // day from zero.
        if (l.codigo == Break || l.codigo == Hora) {
            if (opcoes.zerarBlocos)
                previsao = 0;
            else if (opcoes.alinharBlocos)
                previsao = l.codigo == Break ? fixo : l.hora * TTimeFormat::FramesPorHora();
        }
        // Stored before the row's own duration is added, so it is the row's start: after a
        // three-minute song starting at 10:00:00, the next row gets 10:03:00.
        l.previsao = previsao;
        // Clears the hour total of an earlier run, which would otherwise be added to the forecast
        // at the header.
        l.tempoCalc.reset();
        switch (l.codigo) {
        case EspacoMusica: l.descricaoCalc = QStringLiteral("Música"); break;
        case Musica:
            l.descricaoCalc = l.musicaId.isEmpty() ? QStringLiteral("<< Música Excluída >>") : l.interprete;
            l.tempoCalc = l.arquivoTempo;
            break;
        case Break:
            l.descricaoCalc = QStringLiteral("Break %1").arg(progMusDiaHorarioTexto(l.horario));
            // The planned duration counts only while the real one is zero.
            l.tempoCalc = l.breakTempo != 0 ? l.breakTempo : l.tempo;
            break;
        case ItemPrograma:
            l.descricaoCalc = l.itemId.isEmpty() ? QStringLiteral("<< Item Excluído >>") : l.interprete;
            if (!l.arquivoId.isEmpty())
                l.tempoCalc = l.arquivoTempo;
            break;
        case Comentario:
        case Linha: l.descricaoCalc = l.descricao; break;
        case Locucao: l.descricaoCalc = QStringLiteral("Locução - ") + l.descricao; break;
        case PedidoOuvinte: l.descricaoCalc = QStringLiteral("Música - Pedido do Ouvinte"); break;
        case SincronismoAproximado:
            l.descricaoCalc = QStringLiteral("Sincronismo Aproximado %1").arg(progMusDiaHorarioTexto(l.horario));
            break;
        case SincronismoExato:
            l.descricaoCalc = QStringLiteral("Sincronismo Exato %1").arg(progMusDiaHorarioTexto(l.horario));
            break;
        case Comando: l.descricaoCalc = l.descricao + u' ' + progMusDiaHorarioTexto(l.horario); break;
        default: break;
        }
        previsao += l.tempoCalc.value_or(0);
    }
    // Hour totals and texts.
    for (std::size_t i = 0; i < dia.size(); ++i) {
        if (dia[i].codigo != Hora)
            continue;
        int musicas = 0;
        std::int64_t total = 0;
        // Counts on the hour's rows directly following their header. Only songs are counted, but
        // every duration enters the total.
        for (std::size_t j = i + 1; j < dia.size() && dia[j].hora == dia[i].hora; ++j) {
            musicas += dia[j].codigo == Musica ? 1 : 0;
            total += dia[j].tempoCalc.value_or(0);
        }
        dia[i].tempoCalc = total;
        dia[i].descricaoCalc =
            (musicas == 1 ? QStringLiteral("Hora %1 » %2 música") : QStringLiteral("Hora %1 » %2 músicas"))
                .arg(dia[i].hora)
                .arg(musicas);
    }
}

} // namespace TProgMusPrevisao

bool ProgMusAceitarEvento(const QString &texto, const QDate &dia, const QString &empresa, const QString &usuario,
                          QString *motivo)
{
    QString provider, data, emp, usu;
    for (const QString &par : texto.split(u',')) {
        // Splits at the first equals sign, so later ones stay in the value. Pieces without one and
        // unknown names are skipped.
        const qsizetype igual = par.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = par.left(igual).trimmed(), valor = par.mid(igual + 1).trimmed();
        if (nome.compare(u"Provider", Qt::CaseInsensitive) == 0)
            provider = valor;
        else if (nome.compare(u"Data", Qt::CaseInsensitive) == 0)
            data = valor;
        else if (nome.compare(u"Empresa", Qt::CaseInsensitive) == 0)
            emp = valor;
        else if (nome.compare(u"Usuario", Qt::CaseInsensitive) == 0)
            usu = valor;
    }
    const auto dizer = [&](const char *t, bool r) {
        if (motivo)
            *motivo = QString::fromUtf8(t);
        return r;
    };
    if (provider.compare(u"ProgMusical", Qt::CaseInsensitive) != 0)
        return dizer("Ignorado: Provider diferente", false);
    bool ok = false;
    const qint64 serial = data.toLongLong(&ok);
    // The date arrives as a day number; text that is not a number counts as 0.
    if ((ok ? serial : 0) != TDateTime::fromDate(dia).days())
        return dizer("Ignorado: Data diferente", false);
    if (emp != empresa)
        return dizer("Ignorado: Empresa diferente", false);
    if (usu == usuario)
        return dizer("Ignorado: Mesmo usuário", false);
    return dizer("ACEITO", true);
}
