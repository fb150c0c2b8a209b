/*
 * Tests one candidate song for one slot and collects a TChoque for each conflict found. Chocando
 * gathers the slot's data in a TContexto, then measures nearness either in hours (regraOntem,
 * regraHoje, regraAmanha) or in song slots (regraMusicas), and ends with the permitted hours and
 * the song's own interval. The rules share m_choques, which is emptied at the start of each check.
 * The day's rows must be sorted by hour, because the searches and loops stop on the hour.
 */
#include "ProgMusChoques.h"

#include "MusicaRegras.h"

#include <algorithm>

namespace {

// A binary search. For rows at hours 6, 6 and 8, asking for 7 gives index 2, and asking for 9
// gives 3, the size, so the callers' loops do not run.
int progMusChoquesInicio(const TProgMusDia &dia, int hora)
{
    // The first row of the hour or, in a day that lacks that hour, of the next one present: a
    // missing header does not stop the check.
    const auto it =
        std::lower_bound(dia.begin(), dia.end(), hora, [](const TProgMusLinha &l, int h) { return l.hora < h; });
    return int(it - dia.begin());
}

// One count of milliseconds across days, so that a distance over midnight is a plain subtraction.
std::int64_t progMusChoquesMs(TDateTime t)
{
    return t.days() * 86'400'000 + t.msOfDay();
}

} // namespace

QString ProgMusTextoTipoChoque(TTipoChoque tipo)
{
    switch (tipo) {
    case tcInterprete: return QStringLiteral("mesmo intérprete");
    case tcMusica: return QStringLiteral("mesma música");
    case tcFeminino: return QStringLiteral("de vocal feminino");
    case tcIntervalo: return QStringLiteral("intervalo mínimo, execução em");
    case tcHorasExec: return QStringLiteral("música não permitida nessa faixa horária");
    }
    return QString();
}

// What one check needs. M is the reach of the same-song test and P that of the performer test, in
// hours or in song slots according to tipoIntervalo. It points to the caller's days and candidate
// and lives no longer than the call to Chocando.
struct TDmProgMusChoques::TContexto
{
    TProgMusDiaRef hoje, ontem, amanha;
    int indice = 0;
    int h = 0, posicao = 0;
    const TProgMusCandidata *musica = nullptr;
    int M = 0, P = 0;
    QSet<QString> interpretes;
};

TDmProgMusChoques::TDmProgMusChoques(const TProgMusConfigChoques &config, const std::vector<QStringList> &grupos,
                                     QSet<QString> perfisIgnorar)
    : m_config(config), m_perfisIgnorar(std::move(perfisIgnorar))
{
    for (const QStringList &g : grupos) {
        QStringList membros;
        for (const QString &m : g)
            membros << m.trimmed().toUpper();
        // The size before push_back is the index this group is about to get. A performer listed in
        // two groups ends up in the later one, since insert replaces the earlier entry.
        for (const QString &m : membros)
            m_grupoDe.insert(m, int(m_membros.size()));
        m_membros.push_back(membros);
    }
}

// Replaces the whole map. A song without an entry is judged by regraIntervalo on today's rows
// alone.
void TDmProgMusChoques::CarregarIntervaloParaTodasMusicas(QHash<QString, TProgMusExecucoes> execucoes)
{
    m_execucoes = std::move(execucoes);
}

QStringList TDmProgMusChoques::Expandir(const QString &interprete) const
{
    const QString nome = interprete.trimmed().toUpper();
    QStringList out;
    if (const auto it = m_grupoDe.constFind(nome); it != m_grupoDe.constEnd())
        out = m_membros[std::size_t(*it)];
    // Reached with the name absent when the performer has no group; the result is then just that
    // performer.
    if (!out.contains(nome))
        out << nome;
    return out;
}

// The cache is keyed by the row's text as written, and it stays valid because the groups do not
// change after the constructor. The returned reference points into the hash, so use it before the
// next call, which may insert and move the entries.
const QStringList &TDmProgMusChoques::expandido(const QString &texto) const
{
    auto it = m_cacheInterpretes.find(texto);
    if (it == m_cacheInterpretes.end()) {
        QStringList todos;
        for (const QString &parte : texto.split(u','))
            if (!parte.trimmed().isEmpty())
                todos << Expandir(parte);
        it = m_cacheInterpretes.insert(texto, todos);
    }
    return *it;
}

void TDmProgMusChoques::adicionar(TTipoChoque tipo, const QDate &data, int hora, const QString &interprete,
                                  const QString &nome)
{
    m_choques.push_back({TDateTime::fromDate(data), hora, tipo, interprete, nome});
}

// Either the code or the title is enough, so another recording with the same title counts as the
// same song. An empty code or title in the row matches nothing.
bool TDmProgMusChoques::mesmaMusica(const TProgMusLinha &l, const TContexto &c) const
{
    return (!l.musicaId.isEmpty() && l.musicaId == c.musica->codigo)
           || (!l.nome.isEmpty() && l.nome.compare(c.musica->nome, Qt::CaseInsensitive) == 0);
}

// One shared name is enough: a row sung by "A, B" conflicts with a candidate sung by B or by a
// member of B's group. The profile exemption covers the performer test and leaves the same-song
// test as it is.
bool TDmProgMusChoques::mesmoInterprete(const TProgMusLinha &l, const TContexto &c) const
{
    if (!l.perfil.isEmpty() && m_perfisIgnorar.contains(l.perfil))
        return false;
    for (const QString &nome : expandido(l.interprete))
        if (c.interpretes.contains(nome))
            return true;
    return false;
}

void TDmProgMusChoques::testarMusica(const TProgMusLinha &l, const QDate &data, TContexto &c)
{
    if (mesmaMusica(l, c))
        adicionar(tcMusica, data, l.hora, l.interprete, l.nome);
}

void TDmProgMusChoques::testarInterprete(const TProgMusLinha &l, const QDate &data, TContexto &c)
{
    if (mesmoInterprete(l, c))
        adicionar(tcInterprete, data, l.hora, l.interprete, l.nome);
}

// Runs apart from the M and P windows, which seldom reach the same hour of a neighbouring day.
// Settings other than 1 and 2 turn it off.
void TDmProgMusChoques::regraMesmaHora(const TProgMusDia &dia, const QDate &data, TContexto &c)
{
    if (m_config.mesmaHoraDiaAnterior != 1 && m_config.mesmaHoraDiaAnterior != 2)
        return;
    for (std::size_t i = std::size_t(progMusChoquesInicio(dia, c.h)); i < dia.size() && dia[i].hora == c.h; ++i) {
        const TProgMusLinha &l = dia[i];
        if (l.codigo != ProgMusCodigo::Musica)
            continue;
        if (m_config.mesmaHoraDiaAnterior == 1)
            testarMusica(l, data, c);
        else
            testarInterprete(l, data, c);
    }
}

void TDmProgMusChoques::regraOntem(TContexto &c)
{
    const TProgMusDia *ontem = c.ontem.linhas;
    if (!ontem || ontem->empty())
        return;
    // The windows reach back over midnight. For a slot at 2h with M = 4 and P = 2, the limits are
    // 22 and 24: songs are compared from 22h on and performers not at all. For a slot at 10h the
    // limits are 30 and 32, past 23, and the loop is skipped.
    const int limM = c.h + 24 - c.M, limP = c.h + 24 - c.P;
    const int inicio = std::min(limM, limP);
    if (inicio <= 23)
        for (std::size_t i = std::size_t(progMusChoquesInicio(*ontem, inicio)); i < ontem->size(); ++i) {
            const TProgMusLinha &l = (*ontem)[i];
            if (l.codigo != ProgMusCodigo::Musica)
                continue;
            // The song test comes first, so a row with the same song is reported once and not
            // again for its performer.
            const bool mesma = l.hora >= limM && mesmaMusica(l, c);
            if (mesma)
                adicionar(tcMusica, c.ontem.data, l.hora, l.interprete, l.nome);
            else if (l.hora >= limP)
                testarInterprete(l, c.ontem.data, c);
        }
    // Outside the window test above, since this rule applies to a slot at any hour.
    regraMesmaHora(*ontem, c.ontem.data, c);
}

void TDmProgMusChoques::regraHoje(TContexto &c)
{
    const TProgMusDia &hoje = *c.hoje.linhas;
    // The windows open to both sides and are cut at the day's edges: a slot at 22h with M = 4
    // covers 18 to 23. The loop walks the wider window, and each test below checks its own limits
    // again.
    const int iniM = std::max(0, c.h - c.M), fimM = std::min(23, c.h + c.M);
    const int iniP = std::max(0, c.h - c.P), fimP = std::min(23, c.h + c.P);
    const int inicio = std::min(iniP, iniM), fim = std::max(fimP, fimM);
    const bool feminino = m_config.choqueVocalFeminino && c.musica->sexo == u"F";
    bool anteriorFeminina = false, pendente = false;
    QString anteriorInterprete;
    for (std::size_t i = std::size_t(progMusChoquesInicio(hoje, inicio)); i < hoje.size() && hoje[i].hora <= fim; ++i) {
        const TProgMusLinha &l = hoje[i];
        // A female song just before the slot is reported at the slot's hour. Otherwise pendente
        // asks for a look at the next song row.
        if (int(i) == c.indice && feminino) {
            if (anteriorFeminina)
                adicionar(tcFeminino, c.hoje.data, c.h, anteriorInterprete, QString());
            else
                pendente = true;
        }
        // Rows that are not songs leave pendente and anteriorFeminina untouched, so two female
        // vocals with a break between them still count as consecutive.
        if (l.codigo != ProgMusCodigo::Musica)
            continue;
        if (pendente && l.sexo == u"F")
            adicionar(tcFeminino, c.hoje.data, l.hora, l.interprete, QString());
        pendente = false;
        const bool mesma = l.hora >= iniM && l.hora <= fimM && mesmaMusica(l, c);
        if (mesma)
            adicionar(tcMusica, c.hoje.data, l.hora, l.interprete, l.nome);
        else if (l.hora >= iniP && l.hora <= fimP)
            testarInterprete(l, c.hoje.data, c);
        anteriorFeminina = l.sexo == u"F";
        anteriorInterprete = l.interprete;
    }
}

void TDmProgMusChoques::regraAmanha(TContexto &c)
{
    const TProgMusDia *amanha = c.amanha.linhas;
    if (!amanha || amanha->empty())
        return;
    // The mirror of regraOntem. A slot at 22h with M = 4 and P = 2 gives the limits 2 and 0: songs
    // are compared up to 2h, performers in hour 0 alone. A slot at 10h gives negative limits and
    // the loop does not run.
    const int limM = c.h + c.M - 24, limP = c.h + c.P - 24;
    const int limite = std::max(limM, limP);
    for (std::size_t i = 0; i < amanha->size() && (*amanha)[i].hora <= limite; ++i) {
        const TProgMusLinha &l = (*amanha)[i];
        if (l.codigo != ProgMusCodigo::Musica)
            continue;
        const bool mesma = l.hora <= limM && mesmaMusica(l, c);
        if (mesma)
            adicionar(tcMusica, c.amanha.data, l.hora, l.interprete, l.nome);
        else if (l.hora <= limP)
            testarInterprete(l, c.amanha.data, c);
    }
    regraMesmaHora(*amanha, c.amanha.data, c);
}

// Here M and P count song slots instead of hours, so the walk goes row by row and may cross into
// one neighbouring day on either side.
void TDmProgMusChoques::regraMusicas(TContexto &c)
{
    const int L = std::max(c.M, c.P);
    const bool feminino = m_config.choqueVocalFeminino && c.musica->sexo == u"F";
    const auto examinar = [&](const TProgMusLinha &l, const QDate &data, int n) {
        if (l.codigo != ProgMusCodigo::Musica)
            return;
        if (feminino && n < 2 && l.sexo == u"F")
            adicionar(tcFeminino, data, l.hora, l.interprete, QString());
        const bool mesma = n <= c.M && mesmaMusica(l, c);
        if (mesma)
            adicionar(tcMusica, data, l.hora, l.interprete, l.nome);
        else if (n <= c.P)
            testarInterprete(l, data, c);
    };
    // Empty song spaces count towards the distance although examinar has nothing to compare in
    // them. Other rows are passed over without counting.
    const auto contar = [](const TProgMusLinha &l) {
        return l.codigo == ProgMusCodigo::Musica || l.codigo == ProgMusCodigo::EspacoMusica;
    };
    // Backwards from the row before the slot, into the day before.
    {
        const TProgMusDia *dia = c.hoje.linhas;
        QDate data = c.hoje.data;
        int i = c.indice - 1, n = 0;
        bool emOntem = false;
        // The nearest song slot before gets n = 1, so with M = 4 the fourth one back is still
        // compared and the fifth is not.
        while (n <= L) {
            if (i < 0) {
                // The day before is entered once; when it is missing, empty or used up, the walk
                // ends.
                if (emOntem || !c.ontem.linhas || c.ontem.linhas->empty())
                    break;
                emOntem = true;
                dia = c.ontem.linhas;
                data = c.ontem.data;
                i = int(dia->size()) - 1;
            }
            const TProgMusLinha &l = (*dia)[std::size_t(i)];
            if (contar(l))
                ++n;
            examinar(l, data, n);
            --i;
        }
    }
    // Forwards from the slot itself (the first song slot), into the day after.
    {
        const TProgMusDia *dia = c.hoje.linhas;
        QDate data = c.hoje.data;
        int i = c.indice, n = 0;
        bool emAmanha = false;
        while (n <= L) {
            if (i >= int(dia->size())) {
                if (emAmanha || !c.amanha.linhas || c.amanha.linhas->empty())
                    break;
                emAmanha = true;
                dia = c.amanha.linhas;
                data = c.amanha.data;
                i = 0;
            }
            const TProgMusLinha &l = (*dia)[std::size_t(i)];
            if (contar(l))
                ++n;
            // The slot's own row is counted but not compared. The emAmanha test is needed because
            // the same index in the next day is a different row.
            if (i != c.indice || emAmanha)
                examinar(l, data, n);
            ++i;
        }
    }
}

void TDmProgMusChoques::regraHorasExec(TContexto &c)
{
    if (c.musica->horasExec.isEmpty())
        return;
    // Qt numbers the days from Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0, the
    // first entry of the list.
    const QString horas = c.musica->horasExec.value(c.hoje.data.dayOfWeek() % 7);
    if (!MusicaRegras::HoraPermitida(horas, c.h))
        adicionar(tcHorasExec, c.hoje.data, c.h, QString(), QString());
}

// The song's nearest execution, today's and those outside the day alike: a play late
// yesterday is as near to an early slot as one today.
void TDmProgMusChoques::regraIntervalo(TContexto &c)
{
    const int intervalo = c.musica->intervalo;
    if (intervalo <= 0)
        return;
    // -1 means no execution found yet. On a tie the one considered first stays, so today's rows
    // win over executions outside the day.
    std::int64_t distancia = -1;
    QDate dataPerto;
    int horaPerto = 0;
    const auto considerar = [&](std::int64_t d, const QDate &data, int hora) {
        if (distancia < 0 || d < distancia) {
            distancia = d;
            dataPerto = data;
            horaPerto = hora;
        }
    };
    // Compared by code alone, as the executions map is, and not by title as in mesmaMusica.
    for (const TProgMusLinha &l : *c.hoje.linhas)
        if (l.codigo == ProgMusCodigo::Musica && l.musicaId == c.musica->codigo)
            considerar(std::abs(l.hora - c.h), c.hoje.data, l.hora);
    if (const auto it = m_execucoes.constFind(c.musica->codigo); it != m_execucoes.constEnd()) {
        // The slot counts from its full hour and the division drops the rest: a play at 23:30
        // yesterday is 5 hours from a slot at 5h today.
        const std::int64_t t = progMusChoquesMs(TDateTime::compose(c.hoje.data, QTime(c.h, 0)));
        const std::int64_t hora = 3'600'000;
        if (it->anterior)
            considerar((t - progMusChoquesMs(*it->anterior)) / hora, it->anterior->date(), it->anterior->time().hour());
        if (it->posterior)
            considerar((progMusChoquesMs(*it->posterior) - t) / hora, it->posterior->date(),
                       it->posterior->time().hour());
    }
    // A distance equal to the interval is still a conflict: an interval of 4 needs at least 5
    // whole hours.
    if (distancia >= 0 && intervalo >= distancia)
        adicionar(tcIntervalo, dataPerto, horaPerto, QString(), QString());
}

// The slot must be a valid index of a day that is present; the assertion checks this in debug
// builds only. Choques holds the result until the next call.
bool TDmProgMusChoques::Chocando(const TProgMusDiaRef &hoje, int indice, const TProgMusDiaRef &ontem,
                                 const TProgMusDiaRef &amanha, const TProgMusCandidata &musica,
                                 bool pararNoPrimeiroChoque)
{
    Q_ASSERT_X(hoje.linhas && indice >= 0 && indice < int(hoje.linhas->size()), "ProgMusChoques",
               "slot outside the day");
    m_choques.clear();
    TContexto c;
    c.hoje = hoje;
    c.ontem = ontem;
    c.amanha = amanha;
    c.indice = indice;
    c.h = (*hoje.linhas)[std::size_t(indice)].hora;
    c.posicao = (*hoje.linhas)[std::size_t(indice)].posicao;
    c.musica = &musica;
    // The candidate's performers are expanded once here, so that a row needs no more than set
    // lookups.
    for (const QString &parte : musica.interprete.split(u','))
        if (!parte.trimmed().isEmpty())
            for (const QString &nome : Expandir(parte))
                c.interpretes.insert(nome);
    // Both ends belong to the list hours: with 7 and 18, a slot at 18h uses the list's intervals
    // and one at 19h the general ones.
    const bool lista = m_config.utilizarIntervaloLista && m_config.inicioLista <= c.h && c.h <= m_config.fimLista;
    c.M = lista ? m_config.intervaloMusicaLista : m_config.intervaloMusica;
    c.P = lista ? m_config.intervaloInterpreteLista : m_config.intervaloInterprete;
    // Asked between rules, not inside them, so even with pararNoPrimeiroChoque one rule can leave
    // several conflicts.
    const auto parar = [&] { return pararNoPrimeiroChoque && !m_choques.empty(); };
    if (m_config.tipoIntervalo == tcmMusicas) {
        regraMusicas(c);
    } else {
        regraOntem(c);
        if (!parar())
            regraHoje(c);
        if (!parar())
            regraAmanha(c);
    }
    if (!parar())
        regraHorasExec(c);
    if (!parar())
        regraIntervalo(c);
    return !m_choques.empty();
}

QString TDmProgMusChoques::ChoquesAsString() const
{
    QString out;
    // Each arg call fills the lowest place marks left. Performer and title go in together, so a
    // "%5" inside a performer's name is not replaced by the title.
    for (const TChoque &c : m_choques)
        out += QStringLiteral("Choque %1 %2 %3h %4 %5")
                   .arg(ProgMusTextoTipoChoque(c.Tipo), c.Data.date().toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(c.Hora)
                   .arg(c.MusicaInterprete, c.MusicaNome);
    return out;
}
