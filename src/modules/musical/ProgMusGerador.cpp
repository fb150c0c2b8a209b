/*
 * Fills the open music slots of each day in a period and saves the day through IProgMusFonte.
 * Iniciar goes day by day from the event loop, Executar in one blocking loop; both use comecar,
 * programarData and terminar. Within a day the work list is placed first, spread over its hours,
 * then programarPerfis draws songs for the slots left. Both write through gravarMusica into
 * m_hoje, whose rows must stay sorted by hour, and update the last play in m_catalogo, which
 * orders later draws. A day interrupted by m_cancelar is not saved.
 */
#include "ProgMusGerador.h"

#include "base/Exceptions.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

// The threshold is warning, so the info and debug lines below stay out of the log until the
// category is enabled; Progresso is emitted either way.
Q_LOGGING_CATEGORY(lcProgMusGerador, "orbenta.musical.geracao", QtWarningMsg)

QString progMusGerDataTexto(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
           + QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(d.dayOfWeek());
}

QString progMusGerDecorrido(qint64 ms)
{
    // QTime wraps at midnight, so longer runs are held at 23:59:59; 3,725,000 ms gives 01:02:05.
    return QTime(0, 0).addMSecs(int(std::min<qint64>(ms, 86'399'999))).toString(QStringLiteral("HH:mm:ss"));
}

int progMusGerAno(const QString &ano)
{
    bool ok = false;
    const int v = ano.trimmed().toInt(&ok);
    // Blank or non-numeric text counts as year 0, which fails any positive first year of a profile
    // but passes its last year.
    return ok ? v : 0;
}

} // namespace

TProgMusGerador::TProgMusGerador(IProgMusFonte &fonte, std::vector<TProgMusMusica> catalogo,
                                 QHash<QString, TProgMusPerfil> perfis, std::vector<TProgMusItemLista> lista,
                                 const TProgMusConfigChoques &config, const std::vector<QStringList> &grupos,
                                 std::function<QDateTime()> relogio, QObject *parent)
    : QObject(parent), m_fonte(fonte), m_catalogo(std::move(catalogo)), m_perfis(std::move(perfis)),
      m_listaTodas(std::move(lista)), m_choques(config, grupos,
                                                [&] {
                                                    // Reads the member m_perfis, as the argument has
                                                    // been moved from. Members are initialised in
                                                    // declaration order, so m_perfis has to be declared
                                                    // before m_choques.
                                                    QSet<QString> ignorar;
                                                    for (const TProgMusPerfil &p : m_perfis)
                                                        if (p.ignorarChoque)
                                                            ignorar.insert(p.codigo);
                                                    return ignorar;
                                                }()),
      m_relogio(std::move(relogio))
{
    // From code to index. After this the catalogue is neither sorted nor resized, only lists of
    // indices are, so an index holds for the whole run. If a code came twice, the later song would
    // win.
    for (int i = 0; i < int(m_catalogo.size()); ++i)
        m_porCodigo.insert(m_catalogo[std::size_t(i)].codigo, i);
}

// An empty text means the period can be run; a single day and a single hour are both valid.
// Iniciar and Executar do not repeat these checks, and they handle the first day before comparing
// with fim, so the caller has to validate first.
QString TProgMusGerador::Validar(const TProgMusGeracaoParametros &p, bool retroativa, const QDate &hoje)
{
    if (!p.inicio.isValid() || !p.fim.isValid() || p.fim < p.inicio)
        return QStringLiteral("Período inválido!");
    if (!retroativa && p.inicio < hoje)
        return QStringLiteral("Você não pode gerar programação para data passada!");
    if (p.horaFim < p.horaInicio)
        return QStringLiteral("Faixa horária inválida!");
    return QString();
}

bool TProgMusGerador::ProgramarLista(const TProgMusGeracaoParametros &p)
{
    // The list is placed first only when its hours lie wholly inside the run's: with a list from 8
    // to 20, a run from 6 to 22 qualifies and one from 10 to 22 does not. Profiles with
    // listaTrabalho look at usarLista instead, so in the second case they can still draw from the
    // list.
    return p.usarLista && p.horaInicio <= p.inicioLista && p.horaFim >= p.fimLista;
}

void TProgMusGerador::linha(const QString &texto)
{
    qCInfo(lcProgMusGerador, "%s", qPrintable(texto));
    emit Progresso(texto);
}

void TProgMusGerador::comecar(const TProgMusGeracaoParametros &p)
{
    m_p = p;
    m_programarLista = ProgramarLista(p);
    // Without the list pass apenasLista has no effect, and the profiles are filled as usual.
    m_apenasLista = m_programarLista && p.apenasLista;
    m_choques.Config().utilizarIntervaloLista = m_programarLista;
    m_choques.Config().inicioLista = p.inicioLista;
    m_choques.Config().fimLista = p.fimLista;
    m_resultado = {};
    m_resultado.listaUsada = m_programarLista;
    // A cancel asked before the start (from another thread) is kept: the run stops at once.
    m_executando = true;
    m_dia = p.inicio;
    m_inicioRun = m_relogio();
}

void TProgMusGerador::terminar()
{
    // A cancelled run says so last, whether the cancel came inside a day or between two.
    if (m_cancelar)
        linha(QStringLiteral("Programação interrompida!"));
    if (m_p.fim > m_p.inicio)
        linha(QStringLiteral("Tempo total decorrido: ") + progMusGerDecorrido(m_inicioRun.msecsTo(m_relogio())));
    // Copied before the flag is cleared for the next run. m_executando drops before the signal, so
    // a receiver of Concluido may call Iniciar again.
    m_resultado.cancelado = m_cancelar;
    m_cancelar = false;
    m_executando = false;
    m_assincrono = false;
    emit Concluido(m_resultado);
}

void TProgMusGerador::pausa()
{
    // A run of the window's thread lets the window answer between slots and candidates, so
    // "Cancelar" is heard within a fraction of a second; a synchronous run does not.
    if (!m_assincrono || (m_desdePausa.isValid() && m_desdePausa.elapsed() < 50))
        return;
    // Handlers run inside this call and may ask for a cancel, which is why the slot loops check
    // m_cancelar again right after pausa. The 50 ms count from the end of the handling.
    QCoreApplication::processEvents();
    m_desdePausa.restart();
}

void TProgMusGerador::proximoDia()
{
    // A cancel heard between two days: the next one is neither created nor saved.
    if (m_cancelar) {
        terminar();
        return;
    }
    try {
        programarData(m_dia);
    } catch (const EError &e) {
        // The run stops; the caller gets its state back with the message.
        m_resultado.erro = e.message();
        linha(QStringLiteral("Programação interrompida!"));
        terminar();
        return;
    }
    m_dia = m_dia.addDays(1);
    if (m_cancelar || m_dia > m_p.fim) {
        terminar();
        return;
    }
    // One day per turn of the event loop; the next call is queued only when this day is done, so
    // two days never overlap.
    QTimer::singleShot(0, this, &TProgMusGerador::proximoDia);
}

void TProgMusGerador::Iniciar(const TProgMusGeracaoParametros &p)
{
    // A second start during a run is ignored, even one that comes from a handler let in by pausa.
    if (m_executando)
        return;
    comecar(p);
    m_assincrono = true;
    m_desdePausa.start();
    QTimer::singleShot(0, this, &TProgMusGerador::proximoDia);
}

TProgMusResultadoGeracao TProgMusGerador::Executar(const TProgMusGeracaoParametros &p)
{
    comecar(p);
    // With this off pausa returns at once, so a cancel during this call has to come from another
    // thread or from a direct receiver of Progresso.
    m_assincrono = false;
    // A cancel heard before a day: that day is neither created nor saved.
    while (!m_cancelar) {
        try {
            programarData(m_dia);
        } catch (const EError &e) {
            m_resultado.erro = e.message();
            linha(QStringLiteral("Programação interrompida!"));
            break;
        }
        m_dia = m_dia.addDays(1);
        if (m_cancelar || m_dia > m_p.fim)
            break;
    }
    terminar();
    return m_resultado;
}

void TProgMusGerador::programarData(const QDate &dia)
{
    const QDateTime inicio = m_relogio();
    linha(QStringLiteral("Iniciando programação de ") + progMusGerDataTexto(dia));
    linha(QStringLiteral("Abrindo arquivos..."));
    m_programadasDia = m_anterioresDia = m_naoProgramadasDia = 0;
    // The neighbours are read for the conflict checks and are not changed here. After the first
    // day, yesterday is normally the day this run has just saved.
    m_ontem = m_fonte.Abrir(dia.addDays(-1));
    m_amanha = m_fonte.Abrir(dia.addDays(1));
    m_choques.CarregarIntervaloParaTodasMusicas(m_fonte.Execucoes(dia));
    bool criado = false;
    if (!m_fonte.Existe(dia)) {
        const QString modelo = m_fonte.ModeloDoDia(dia);
        // Without a model the day is left out: it is neither saved nor counted, and as no
        // exception is raised the run goes on to the next date.
        if (modelo.isEmpty()) {
            linha(QStringLiteral("Programação não existe e modelo não especificado para criação!"));
            linha(QStringLiteral("Programação interrompida!"));
            return;
        }
        m_fonte.Criar(dia, modelo);
        criado = true;
        linha(QStringLiteral("Programação prévia não encontrada, criada a partir do modelo do dia!"));
    }
    m_hoje = m_fonte.Abrir(dia);
    // The lower_bound in programarPerfis and the loops that stop at the first row of a later hour
    // count on this order.
    TProgMusPosicoes::Ordenar(m_hoje);
    // The candidates come in the order of their last play, the plays of the run's earlier days
    // included, as the server records them: a day regenerated alone after its songs were deleted
    // starts from the same order. (Starting each day from the catalogue as first read kept the
    // draw's window on the same songs day after day.)
    // The day's own sequence: the same seed gives the same day whatever the period.
    m_aleatorio.seed(m_p.semente ^ quint32(TDateTime::fromDate(dia).days()));
    linha(QStringLiteral("Programando..."));
    m_lista = ProgMusListaFiltrar(m_listaTodas, dia);
    // The keys hold song, hour and position but no date, so they must not outlive the day.
    m_tentadas.clear();
    if (m_programarLista)
        programarListaTrabalho();
    if (!m_apenasLista)
        programarPerfis();
    // A day cut short by a cancel is not saved (its slots would stay empty while the log says
    // it was done), and a day this run made from its model goes again: a cancelled run leaves
    // only the whole days it finished.
    if (m_cancelar) {
        if (criado)
            m_fonte.Excluir(dia);
        return;
    }
    linha(QStringLiteral("Gravando..."));
    // Saved before the counting: if Gravar throws, the totals do not include this day.
    m_fonte.Gravar(dia, m_hoje);
    ++m_resultado.dias;
    m_resultado.programadas += m_programadasDia;
    m_resultado.anteriores += m_anterioresDia;
    m_resultado.naoProgramadas += m_naoProgramadasDia;
    linha(QStringLiteral("Programação %1 concluída em %2.")
              .arg(progMusGerDataTexto(dia), progMusGerDecorrido(inicio.msecsTo(m_relogio()))));
    linha(QStringLiteral("Músicas programadas agora: %1").arg(m_programadasDia));
    linha(QStringLiteral("Músicas já encontradas na programação: %1").arg(m_anterioresDia));
    linha(QStringLiteral("Músicas não programadas: %1").arg(m_naoProgramadasDia));
    linha(QString(40, u'-'));
}

// Returns the first rule the song breaks, in words for the report, or an empty text when it fits.
// A blank or zero criterion sets no limit. For a profile from 1980 to 1989, a song of 1991 is too
// new, and one with a blank year counts as 0 and is too old; a profile with just a last year
// accepts it. The hour and position play no part, which is why candidatos can pass zeros.
QString TProgMusGerador::MusicaEnquadraPerfil(const TProgMusMusica &m, const TProgMusPerfil &perfil, int hora,
                                              int posicao) const
{
    (void)hora;
    (void)posicao;
    const QString nome = perfil.descricao;
    if (!perfil.grupo.isEmpty() && !m.grupos.contains(perfil.grupo))
        return QStringLiteral("Música não está no grupo do perfil ") + nome;
    if (!perfil.estilo.isEmpty() && perfil.estilo != m.estilo)
        return QStringLiteral("Música não é do estilo do perfil ") + nome;
    if (!perfil.origem.isEmpty() && perfil.origem != m.origem)
        return QStringLiteral("Música não é da origem do perfil ") + nome;
    const int ano = progMusGerAno(m.ano);
    if (!perfil.anoIni.trimmed().isEmpty() && ano < progMusGerAno(perfil.anoIni))
        return QStringLiteral("Música mais velha %1 do que o ano início do perfil %2").arg(m.ano, nome);
    if (!perfil.anoFim.trimmed().isEmpty() && ano > progMusGerAno(perfil.anoFim))
        return QStringLiteral("Música mais nova %1 do que o ano fim do perfil %2").arg(m.ano, nome);
    if (perfil.ritmoIni > 0 && m.ritmo < perfil.ritmoIni)
        return QStringLiteral("Música com ritmo muito lento para o perfil ") + nome;
    if (perfil.ritmoFim > 0 && m.ritmo > perfil.ritmoFim)
        return QStringLiteral("Música com ritmo muito rápido para o perfil ") + nome;
    if (perfil.gravadas && m.arquivo.trimmed().isEmpty())
        return QStringLiteral("Música não está gravada e perfil \"%1\" exige que esteja!").arg(nome);
    if (perfil.listaTrabalho) {
        if (!m_p.usarLista)
            return QStringLiteral("Nenhuma lista de trabalho selecionada e perfil \"%1\" exige músicas da lista!")
                .arg(nome);
        const bool naLista = std::any_of(m_lista.begin(), m_lista.end(),
                                         [&](const TProgMusItemLista &i) { return i.musicaId == m.codigo; });
        if (!naLista)
            return QStringLiteral("Música não está na lista de trabalho e perfil \"%1\" exige que esteja!").arg(nome);
    }
    return QString();
}

std::vector<int> TProgMusGerador::candidatos(const TProgMusPerfil &perfil) const
{
    std::vector<int> out;
    for (int i = 0; i < int(m_catalogo.size()); ++i)
        if (MusicaEnquadraPerfil(m_catalogo[std::size_t(i)], perfil, 0, 0).isEmpty())
            out.push_back(i);
    // Never played first, then the longest ago.
    std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
        // When neither song has a play, neither comes first, as a sort's comparison requires; such
        // ties keep the catalogue's order because the sort is stable.
        const auto &ua = m_catalogo[std::size_t(a)].ultimaExecucao, &ub = m_catalogo[std::size_t(b)].ultimaExecucao;
        if (!ua || !ub)
            return !ua && ub;
        return *ua < *ub;
    });
    return out;
}

// Turns an open slot into a song. As codigo is no longer EspacoMusica, the later passes skip the
// row; its hour, position and profile stay as they were.
void TProgMusGerador::gravarMusica(int indice, int musica)
{
    TProgMusLinha &l = m_hoje[std::size_t(indice)];
    TProgMusMusica &m = m_catalogo[std::size_t(musica)];
    l.codigo = ProgMusCodigo::Musica;
    l.musicaId = m.codigo;
    l.nome = m.nome;
    l.interprete = m.interprete;
    l.sexo = m.sexo;
    l.ritmo = m.ritmo;
    l.arquivoTempo = m.tempo;
    l.automatico = true;
    l.alterada = true;
    const TDateTime tocada = TDateTime::compose(m_dia, QTime(l.hora, 0));
    // Only moved forward: when an old date is generated again, a later play already known must
    // stay, or candidatos would put the song too near the front.
    if (!m.ultimaExecucao || *m.ultimaExecucao < tocada)
        m.ultimaExecucao = tocada;
}

// Draws candidates until one fits. False means either that the draw ran out or that a cancel came,
// so the caller looks at m_cancelar to tell them apart. On success the caller's list is reordered:
// from A, B, C, D, a Posicao of 2 places B and leaves A, C, D, B for the next slot.
bool TProgMusGerador::sortearMusica(int indice, std::vector<int> &candidatos, const TProgMusPerfil &perfil)
{
    TProgMusSorteio sorteio(int(candidatos.size()), m_aleatorio);
    const TProgMusDiaRef hoje{&m_hoje, m_dia}, ontem{&m_ontem, m_dia.addDays(-1)}, amanha{&m_amanha, m_dia.addDays(1)};
    while (sorteio.Posicao() != -1 && !m_cancelar) {
        pausa();
        if (m_cancelar)
            break;
        // Posicao counts from 1, with -1 as the end of the draw, hence the shift to a vector
        // index.
        const std::size_t posicao = std::size_t(sorteio.Posicao() - 1);
        const int musica = candidatos[posicao];
        // ignorarChoque is tested first, so for such a profile the first song drawn is taken
        // without a conflict check.
        if (perfil.ignorarChoque
            || !m_choques.Chocando(hoje, indice, ontem, amanha, m_catalogo[std::size_t(musica)], true)) {
            gravarMusica(indice, musica);
            // Played now: behind the others for the rest of the pass.
            candidatos.erase(candidatos.begin() + std::ptrdiff_t(posicao));
            candidatos.push_back(musica);
            return true;
        }
        sorteio.RegistrarChoque();
    }
    return false;
}

void TProgMusGerador::programarPerfis()
{
    // Hour 14, position 3 gives 14003; keys stay distinct while positions are below 1000. A slot
    // in here is not tried again today, and without that the outer loop would never get past it.
    QSet<int> falhas; // hour * 1000 + position
    int i = TProgMusPosicoes::InicioHora(m_hoje, m_p.horaInicio);
    // No row for horaInicio: start at the first row of a later hour, or at the end if there is
    // none.
    if (i < 0)
        i = int(std::lower_bound(m_hoje.begin(), m_hoje.end(), m_p.horaInicio,
                                 [](const TProgMusLinha &l, int h) { return l.hora < h; })
                - m_hoje.begin());
    for (; i < int(m_hoje.size()) && m_hoje[std::size_t(i)].hora <= m_p.horaFim && !m_cancelar; ++i) {
        const TProgMusLinha &l = m_hoje[std::size_t(i)];
        const int chave = l.hora * 1000 + l.posicao;
        if (l.codigo != ProgMusCodigo::EspacoMusica || falhas.contains(chave))
            continue;
        const auto perfilIt = m_perfis.constFind(l.perfil);
        if (perfilIt == m_perfis.constEnd()) {
            linha(QStringLiteral("Perfil de música inexistente na hora %1 posição %2. Não será possível programar uma "
                                 "música nesta posição.")
                      .arg(l.hora, 2, 10, QLatin1Char('0'))
                      .arg(l.posicao, 2, 10, QLatin1Char('0')));
            falhas.insert(chave);
            ++m_naoProgramadasDia;
            continue;
        }
        const TProgMusPerfil perfil = *perfilIt;
        if (perfil.listaTrabalho && !m_p.usarLista) {
            linha(QStringLiteral("Perfil %1 requer lista de trabalho para ser programado. Não será possível programar "
                                 "a música da hora %2 posição %3")
                      .arg(perfil.descricao)
                      .arg(l.hora, 2, 10, QLatin1Char('0'))
                      .arg(l.posicao, 2, 10, QLatin1Char('0')));
            falhas.insert(chave);
            ++m_naoProgramadasDia;
            continue;
        }
        // Built once and shared by this profile's slots up to horaFim. Since sortearMusica moves
        // each placed song to the back, the order stays right without filtering and sorting again
        // for every slot.
        std::vector<int> lista = candidatos(perfil);
        if (lista.empty()) {
            linha(QStringLiteral("Nenhuma música para o perfil ") + perfil.descricao
                  + QStringLiteral(". Não será possível programar a música da hora %1 posição %2")
                        .arg(l.hora, 2, 10, QLatin1Char('0'))
                        .arg(l.posicao, 2, 10, QLatin1Char('0')));
            falhas.insert(chave);
            ++m_naoProgramadasDia;
            continue;
        }
        linha(
            QStringLiteral("Programando perfil %1 = %2 músicas disponíveis.").arg(perfil.descricao).arg(lista.size()));
        for (int j = i; j < int(m_hoje.size()) && m_hoje[std::size_t(j)].hora <= m_p.horaFim && !m_cancelar; ++j) {
            const TProgMusLinha &s = m_hoje[std::size_t(j)];
            // The slot at i has to pass this test, so m_perfis must be keyed by each profile's own
            // codigo; otherwise that slot would be neither filled nor failed, and the outer loop
            // would come back to it for ever.
            if (s.codigo != ProgMusCodigo::EspacoMusica || s.perfil != perfil.codigo
                || falhas.contains(s.hora * 1000 + s.posicao))
                continue;
            qCDebug(lcProgMusGerador, "Programando posição %d-%d", s.hora, s.posicao);
            pausa();
            if (m_cancelar)
                break;
            if (sortearMusica(j, lista, perfil)) {
                ++m_programadasDia;
            } else if (m_cancelar) {
                break;
            } else {
                linha(QStringLiteral("Impossível programar música na hora %1 devido aos choques")
                          .arg(s.hora, 2, 10, QLatin1Char('0')));
                falhas.insert(s.hora * 1000 + s.posicao);
                ++m_naoProgramadasDia;
            }
        }
        --i; // the slot again: now filled or failed
    }
}

int TProgMusGerador::espacosNaHora(int hora, std::vector<int> &indices) const
{
    indices.clear();
    // Negative when the hour has no rows; the loop is then skipped and the result is 0 with
    // indices empty.
    const int inicio = TProgMusPosicoes::InicioHora(m_hoje, hora);
    for (int i = std::max(0, inicio); inicio >= 0 && i < int(m_hoje.size()) && m_hoje[std::size_t(i)].hora == hora; ++i)
        if (m_hoje[std::size_t(i)].codigo == ProgMusCodigo::EspacoMusica)
            indices.push_back(i);
    return int(indices.size());
}

// One attempt of a list song at a slot; true when it was placed.
bool TProgMusGerador::tentarLista(int indice, int musica, int &placed)
{
    const TProgMusLinha &l = m_hoje[std::size_t(indice)];
    const TProgMusMusica &m = m_catalogo[std::size_t(musica)];
    TProgMusResultadoLista r{m_dia,  m.codigo,  m.interprete + QStringLiteral(" - ") + m.nome,
                             l.hora, l.posicao, QString()};
    // Noted before the test, whatever its outcome, so that the pass without blocks does not try
    // and report the same song at the same slot again.
    m_tentadas.insert(QStringLiteral("%1|%2|%3").arg(m.codigo).arg(l.hora).arg(l.posicao));
    const auto perfil = m_perfis.constFind(l.perfil);
    QString motivo =
        perfil == m_perfis.constEnd()
            ? QStringLiteral("ERRO: Perfil não encontrado para item na hora %1 posição %2").arg(l.hora).arg(l.posicao)
            : MusicaEnquadraPerfil(m, *perfil, l.hora, l.posicao);
    if (motivo.isEmpty()) {
        const TProgMusDiaRef hoje{&m_hoje, m_dia}, ontem{&m_ontem, m_dia.addDays(-1)},
            amanha{&m_amanha, m_dia.addDays(1)};
        if (m_choques.Chocando(hoje, indice, ontem, amanha, m, true))
            motivo = m_choques.ChoquesAsString();
    }
    // An empty reason is the mark of success, so ChoquesAsString has to give some text whenever
    // Chocando is true.
    const bool ok = motivo.isEmpty();
    r.motivo = ok ? QStringLiteral("Programada!") : motivo;
    m_resultado.lista.push_back(r);
    if (ok) {
        gravarMusica(indice, musica);
        ++placed;
        ++m_programadasDia;
    }
    return ok;
}

// Places each list song as often as its item asks, less what the list's hours already hold: first
// one execution per block of hours, then, for what is left, the untried open slots in order. It
// throws, which leaves the day unsaved, when a song is not in the catalogue or the day has no row
// for inicioLista.
void TProgMusGerador::programarListaTrabalho()
{
    if (m_lista.empty()) {
        linha(QStringLiteral("Não existem músicas disponíveis na lista de trabalho!"));
        return;
    }
    const int horasLista = m_p.fimLista - m_p.inicioLista + 1;
    std::vector<TProgMusItemLista> restantes = m_lista;
    // Songs with more executions go first, while more slots are open, and ties are drawn at
    // random. With 5, 3, 3 and 1, the 5 is placed first, then either of the 3s. Erasing keeps the
    // order, so the next tied group is always at the front.
    std::stable_sort(restantes.begin(), restantes.end(),
                     [](const auto &a, const auto &b) { return a.execucoes > b.execucoes; });
    std::vector<int> espacos;
    while (!restantes.empty() && !m_cancelar) {
        pausa();
        int empatadas = 0;
        while (empatadas < int(restantes.size())
               && restantes[std::size_t(empatadas)].execucoes == restantes.front().execucoes)
            ++empatadas;
        const int escolhida = std::uniform_int_distribution<int>(0, empatadas - 1)(m_aleatorio);
        const TProgMusItemLista item = restantes[std::size_t(escolhida)];
        restantes.erase(restantes.begin() + escolhida);
        const auto pos = m_porCodigo.constFind(item.musicaId);
        if (pos == m_porCodigo.constEnd())
            throw EValidationError(QStringLiteral("Música não encontrada!"));
        const int musica = *pos;
        const TProgMusMusica &m = m_catalogo[std::size_t(musica)];
        int n = item.execucoes, encontradas = 0, placed = 0;
        const int inicio = TProgMusPosicoes::InicioHora(m_hoje, m_p.inicioLista);
        if (inicio < 0)
            throw EValidationError(QStringLiteral("Início lista não encontrada na programação de hoje!"));
        // Executions already in the day count towards the item: 3 wanted and 1 found leave n at 2.
        // The search stops when n reaches 0, so encontradas never exceeds what was asked.
        for (int i = inicio; i < int(m_hoje.size()) && m_hoje[std::size_t(i)].hora <= m_p.fimLista && n >= 1; ++i)
            if (m_hoje[std::size_t(i)].codigo == ProgMusCodigo::Musica && m_hoje[std::size_t(i)].musicaId == m.codigo) {
                ++encontradas;
                ++m_anterioresDia;
                --n;
            }
        if (n > 0) {
            // Hours per block, at least 1 so that the next division never meets 0. Hours 8 to 19
            // with n = 5 give 12 / 5 = 2 hours and 6 blocks, the sixth used only if an earlier one
            // fails. With n = 20, p is 1 and the 12 blocks leave at least 8 executions for the
            // later pass. Hours beyond the last whole block, such as the eleventh of 11 with p =
            // 2, are reached only by that pass.
            const int p = std::max(1, horasLista / n);
            const int blocos = horasLista / p;
            for (int k = 1; k <= blocos && n > 0 && !m_cancelar; ++k) {
                QSet<int> horasImpossiveis;
                bool colocada = false;
                // Draws the block's hours in random order, ignoring repeats, until the song is
                // placed or all p hours have failed.
                while (!colocada && horasImpossiveis.size() < p) {
                    // For inicioLista 8 and p = 2, block 3 starts at 8 + 2 * 2 = 12, so h is 12 or
                    // 13.
                    const int h =
                        m_p.inicioLista + (k - 1) * p + std::uniform_int_distribution<int>(0, p - 1)(m_aleatorio);
                    if (horasImpossiveis.contains(h))
                        continue;
                    const int f = espacosNaHora(h, espacos);
                    QSet<int> posicoesImpossiveis;
                    // With no open slot f is 0 and the loop is skipped, so the draw below never
                    // gets an empty range; the hour is then marked impossible.
                    while (!colocada && posicoesImpossiveis.size() < f) {
                        const int r = std::uniform_int_distribution<int>(0, f - 1)(m_aleatorio);
                        if (posicoesImpossiveis.contains(r))
                            continue;
                        posicoesImpossiveis.insert(r);
                        colocada = tentarLista(espacos[std::size_t(r)], musica, placed);
                    }
                    if (!colocada)
                        horasImpossiveis.insert(h);
                }
                // A block takes at most one execution. One that fails leaves n as it is, for a
                // spare block or for the pass without blocks.
                if (colocada)
                    --n;
                else
                    qCDebug(lcProgMusGerador, "Todas as horas do bloco são impossíveis");
            }
        }
        if (n > 0) {
            linha(QStringLiteral("Ainda faltaram %1 execuções, iniciando programação sem blocos").arg(n));
            for (int i = inicio; i < int(m_hoje.size()) && m_hoje[std::size_t(i)].hora <= m_p.fimLista && n > 0; ++i) {
                const TProgMusLinha &l = m_hoje[std::size_t(i)];
                if (l.codigo != ProgMusCodigo::EspacoMusica)
                    continue;
                // The key must have the same form as the one tentarLista stores, or the slots
                // already tried would not be recognised.
                const bool tentada =
                    m_tentadas.contains(QStringLiteral("%1|%2|%3").arg(m.codigo).arg(l.hora).arg(l.posicao));
                if (!tentada && tentarLista(i, musica, placed))
                    --n;
            }
        }
        if (n > 0) {
            linha(QStringLiteral("- %1: Encontradas %2, Programadas %3, Não Programadas %4")
                      .arg(m.interprete + QStringLiteral(", ") + m.nome)
                      .arg(encontradas)
                      .arg(placed)
                      .arg(n));
            m_resultado.faltantes.push_back({m_dia, m.codigo, m.interprete + QStringLiteral(" - ") + m.nome});
            // Counts missing executions, while faltantes gets one entry per item: 3 missing add 3
            // here and a single entry there.
            m_naoProgramadasDia += n;
        }
    }
}
