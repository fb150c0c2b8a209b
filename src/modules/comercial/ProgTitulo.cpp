/*
 * Places one title's insertions into the breaks of each day and collects the reasons for refusals.
 * AdicionarTitulo gathers the slots, and DoExecutar walks them by date with one day at a time in
 * m_dia. Loading a day takes the insertions already there off the slots' Quantidade, so the later
 * steps see only what is missing. Each attempt goes through podeProgramar, which logs a refusal,
 * and then programarInsercao, which changes the break. ProgramacaoRetroativa must be set before
 * the slots are added, and the title's data before the run.
 */
#include "ProgTitulo.h"
#include "RodizioMateriais.h"

#include "DmPrograma.h"
#include "ProgCom.h"
#include "ProgComChoques.h"
#include "ProgComData.h"
#include "ServicoComercial.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "remote/NevraLibraryProxies.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace progTituloInterno {

QString textoData(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Pads both parts to two digits, so 605 gives "10:05"; candidatos compares this text with
// HorariosNaoPermitidos.
QString textoHora(int minutos)
{
    return QStringLiteral("%1:%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// The division drops the part beyond a full minute: a break 20 seconds past 10:30 shows as "10:30"
// and is barred by a forbidden "10:30".
QString textoHoraFrames(std::int64_t frames)
{
    return textoHora(int(frames / TTimeFormat::FramesPorMinuto()));
}

std::int64_t frames(int minutos)
{
    return std::int64_t(minutos) * TTimeFormat::FramesPorMinuto();
}

bool temAoVivo(const TBreakCom &bk)
{
    return std::any_of(bk.Insercoes().begin(), bk.Insercoes().end(), [](const TInsercao *i) { return i->AoVivo; });
}

// Least occupied first; the stable sort keeps breaks of equal occupation in the order they came
// in.
void ordenarPorOcupacao(std::vector<TBreakCom *> &breaks)
{
    std::stable_sort(breaks.begin(), breaks.end(), [](const TBreakCom *a, const TBreakCom *b) {
        return a->TempoOcupado().Total < b->TempoOcupado().Total;
    });
}

QVariant parametroComercial(const QString &nome, const QVariant &padrao)
{
    const TParamManager &m = GetParamManager();
    return m.HasParam(nome) ? m.GetParamValue(nome) : padrao;
}

} // namespace progTituloInterno

using namespace progTituloInterno;

// The closures hold their helpers by shared_ptr because std::function copies its target, and the
// helpers must live as long as any copy of the ambient.
TProgTituloAmbiente TProgTituloAmbiente::DoPrograma()
{
    TProgTituloAmbiente a;
    a.ProgCom = TProgComAmbiente::DoPrograma();
    a.ResolverChoquesAutomaticamente =
        parametroComercial(QStringLiteral("ComercialResolverChoquesAuto"), false).toBool();
    auto store = std::make_shared<TProgComData>(a.ProgCom, nullptr);
    a.CarregarDia = [store](TProgCom &dia) { store->Carregar(dia); };
    a.SalvarDia = [store](TProgCom &dia) { store->Salvar(dia); };
    auto programas = std::make_shared<TDmPrograma>();
    auto aberto = std::make_shared<bool>(false);
    // Opens the program lookups at the first question only. `aberto` is set after OpenLookups
    // returns, so an opening that throws is tried again at the next question.
    const auto abrir = [programas, aberto] {
        if (!*aberto) {
            programas->OpenLookups();
            *aberto = true;
        }
    };
    a.HorarioDentroDoPrograma = [programas, abrir](const QString &programaID, const QDate &data, std::int64_t horario) {
        abrir();
        return programas->HorarioDentroDoPrograma(programaID, TTimeFormat::FramesToDateTime(horario),
                                                  TDateTime::fromDate(data));
    };
    a.ObterPrograma = [programas, abrir](const QDate &data, std::int64_t horario) {
        abrir();
        return programas->ObterPrograma(TTimeFormat::FramesToDateTime(horario), TDateTime::fromDate(data));
    };
    a.RodizioTitulo = [](const QString &tituloID) { AguardarRodizio(RodizioTitulosDoPrograma(), tituloID); };
    return a;
}

// m_choques is built from m_ambiente and not from the parameter, which has been moved from by
// then; this relies on m_ambiente being declared before m_choques.
TProgTitulo::TProgTitulo(TProgTituloAmbiente ambiente, QObject *owner)
    : TLoggedComponent(owner), m_ambiente(std::move(ambiente)),
      m_choques(std::make_unique<TProgComChoques>(m_ambiente.ProgCom)),
      m_programadas(std::make_unique<TInsercaoList>(true)), m_jaProgramadas(std::make_unique<TInsercaoList>(false))
{
    setObjectName(QStringLiteral("ProgTitulo"));
}

// Defined here because the unique_ptr members need the complete types that the header only
// declares.
TProgTitulo::~TProgTitulo() = default;

// The end minute itself still counts: a slot of today ending at 10:30 is kept at 10:30:59 and
// dropped at 10:31. A refused slot is destroyed, since the parameter took it over.
bool TProgTitulo::AdicionarTitulo(std::unique_ptr<TTitulo> titulo)
{
    ORBENTA_ASSERT(titulo != nullptr);
    if (!ProgramacaoRetroativa) {
        const QDateTime agora = m_ambiente.ProgCom.AgoraOuRelogio();
        const QDate hoje = agora.date();
        const int minutoAgora = agora.time().hour() * 60 + agora.time().minute();
        if (titulo->Data < hoje || (titulo->Data == hoje && minutoAgora > titulo->HoraFim))
            return false;
    }
    m_titulos.push_back(std::move(titulo));
    return true;
}

// Sums what the slots ask for at the moment of the call. casarInsercoesExistentes lowers
// Quantidade, so after a run the figure leaves out insertions matched to a slot.
int TProgTitulo::TotalInsercoes() const
{
    int t = 0;
    for (const auto &s : m_titulos)
        t += s->Quantidade;
    return t;
}

// The sizes add up to `candidatos`, and the first blocks get one extra break each until the
// remainder is used. For 10 candidates and 4 insertions n is 2 and r is 2, giving 3, 3, 2, 2. For
// 3 candidates and 5 insertions n is raised to 1 and the result is 2, 1, fewer blocks than
// insertions. Zero or negative input gives no blocks.
std::vector<int> TProgTitulo::TamanhosDosBlocos(int candidatos, int quantidade)
{
    std::vector<int> blocos;
    if (candidatos <= 0 || quantidade <= 0)
        return blocos;
    const int n = std::max(1, candidatos / quantidade);
    int r = candidatos % quantidade;
    int restantes = candidatos;
    while (restantes > 0) {
        int tamanho = std::min(n, restantes);
        restantes -= tamanho;
        if (r > 0 && restantes > 0) {
            ++tamanho;
            --restantes;
            --r;
        }
        blocos.push_back(tamanho);
    }
    return blocos;
}

void TProgTitulo::DoExecutar()
{
    ORBENTA_ASSERT(!m_titulos.empty());
    m_totalProgramadas = 0;
    m_qtdAnteriores = 0;
    // One instant for the whole run: the read-only rule asks the clock for every break tried,
    // and a local time made each time cost most of a run. The server keeps the rule anyway.
    m_ambienteDia = m_ambiente.ProgCom;
    m_ambienteDia.Agora = [agora = m_ambiente.ProgCom.AgoraOuRelogio()] { return agora; };
    // Date, then start minute; equal starts keep the order they were added in.
    std::stable_sort(m_titulos.begin(), m_titulos.end(), [](const auto &a, const auto &b) {
        return a->Data != b->Data ? a->Data < b->Data : a->HoraInicio < b->HoraInicio;
    });
    QDate dataAnterior;
    for (std::size_t i = 0; i < m_titulos.size(); ++i) {
        TTitulo &t = *m_titulos[i];
        // The sort has put equal dates together, so each date is loaded and saved once. The test
        // on `i` makes the first slot load its day even if its date equals the null dataAnterior.
        if (i == 0 || t.Data != dataAnterior) {
            salvarDia();
            carregarDia(t.Data);
            dataAnterior = t.Data;
        }
        programarTitulo(t);
    }
    // The loop saves a day only when the date changes, so the last one is still open here.
    salvarDia();

    // Comes after the last save because the rotation is done by the server, and is left out when
    // nothing new was placed.
    if (m_totalProgramadas > 0) {
        EscreverLog(QStringLiteral("Executando rodízio dos materiais..."));
        if (m_ambiente.RodizioTitulo)
            m_ambiente.RodizioTitulo(TituloID);
    }
    // Quantidade holds only what the matching left over, so slots fully covered by earlier
    // insertions compare 0 with 0 and report OK.
    const int total = TotalInsercoes();
    if (total == m_totalProgramadas)
        EscreverLog(QStringLiteral("OK: %1 inserções programadas agora, %2 já programadas anteriormente.")
                        .arg(m_totalProgramadas)
                        .arg(m_qtdAnteriores));
    else
        EscreverLog(QStringLiteral("FALHOU: %1 programadas, %2 não programadas.")
                        .arg(m_totalProgramadas)
                        .arg(total - m_totalProgramadas));
}

// Matching must follow the load and precede the day's first placement; otherwise insertions
// already in the day would be placed a second time.
void TProgTitulo::carregarDia(const QDate &data)
{
    m_dia = std::make_unique<TProgCom>(data, m_ambienteDia);
    if (m_ambiente.CarregarDia)
        m_ambiente.CarregarDia(*m_dia);
    casarInsercoesExistentes();
}

// m_jaProgramadas is emptied while the day still exists, because its entries come from that day.
// m_dia is moved out before saving, so it is already null if SalvarDia throws.
void TProgTitulo::salvarDia()
{
    if (!m_dia)
        return;
    std::unique_ptr<TProgCom> dia = std::move(m_dia);
    m_jaProgramadas->Clear();
    if (m_ambiente.SalvarDia)
        m_ambiente.SalvarDia(*dia);
}

void TProgTitulo::casarInsercoesExistentes()
{
    m_jaProgramadas->Clear();
    m_dia->ObterInsercoesTitulo(TituloID, *m_jaProgramadas, true);
    // Counts every insertion of the title found in the day, including those that no slot takes
    // below.
    m_qtdAnteriores += m_jaProgramadas->Count();
    const QDate data = m_dia->Data();
    const auto casar = [this](TTitulo &t, bool exato) {
        // Walks backwards so that Delete(k) does not shift the entries still to be visited.
        for (int k = m_jaProgramadas->Count() - 1; k >= 0 && t.Quantidade > 0; --k) {
            TInsercao *ins = m_jaProgramadas->Items(k);
            const bool casa = exato ? ins->Horario == frames(t.HoraInicio)
                                    : ins->Horario >= frames(t.HoraInicio) && ins->Horario <= frames(t.HoraFim);
            if (casa) {
                --t.Quantidade;
                m_jaProgramadas->Delete(k);
            }
        }
    };
    // Fixed times choose first. With insertions at 10:00 and 11:00, a fixed slot at 10:00 wanting
    // 1 takes the first, and a window from 08:00 to 12:00 wanting 2 takes the other and keeps 1 to
    // place. In the reverse order the window would take both and the fixed slot would be placed
    // again.
    for (auto &t : m_titulos)
        if (t->Data == data && t->HorarioDeterminado())
            casar(*t, true);
    for (auto &t : m_titulos)
        if (t->Data == data)
            casar(*t, false);
}

void TProgTitulo::programarTitulo(TTitulo &t)
{
    int programadas = 0;
    // Used by the normal end and by the catch, so a slot cut short by an exception still gets its
    // summary line. A slot whose Quantidade fell to 0 reads OK.
    const auto resumo = [&] {
        const QString prefixo = programadas < t.Quantidade ? QStringLiteral("FALHOU: ") : QStringLiteral("OK: ");
        EscreverLog(
            prefixo
            + QStringLiteral("%1 %2 - %3: ").arg(textoData(t.Data), textoHora(t.HoraInicio), textoHora(t.HoraFim))
            + QString::number(programadas) + QStringLiteral(" programadas. "));
        m_totalProgramadas += programadas;
    };
    try {
        if (t.Quantidade >= 1) {
            if (m_dia->CodigoLista().isEmpty()) {
                EscreverLog(QStringLiteral("Dia ") + textoData(t.Data)
                            + QStringLiteral(" não tem lista de break, programação não pode ser realizada neste dia!"));
            } else if (t.HorarioDeterminado()) {
                if (TBreakCom *bk = m_dia->LocalizarBreak(frames(t.HoraInicio))) {
                    bk->SetProgramarDataRetroativa(ProgramacaoRetroativa);
                    // Asked again before each insertion because the one just placed changes the
                    // break: its free time shrinks, and the title is now in it.
                    while (programadas < t.Quantidade && podeProgramar(t, *bk)) {
                        programarInsercao(t, *bk);
                        ++programadas;
                    }
                }
            } else {
                programadas = programarEmBlocos(t);
            }
        }
    } catch (...) {
        resumo();
        throw;
    }
    resumo();
}

// Gives the breaks that fit the slot's window and rules, in the day's order; free time and clashes
// are left to podeProgramar. The pointers are valid only while m_dia holds the day. An ambient
// function that is not set skips its test.
std::vector<TBreakCom *> TProgTitulo::candidatos(const TTitulo &t)
{
    std::vector<TBreakCom *> lista;
    for (const auto &p : m_dia->Breaks()) {
        TBreakCom &bk = *p;
        // Must come before SomenteLeitura, whose answer depends on whether the past may be
        // programmed.
        bk.SetProgramarDataRetroativa(ProgramacaoRetroativa);
        if (bk.SomenteLeitura())
            continue;
        // Both ends are included, but compared in frames: with HoraFim at 10:30, a break at
        // 10:30:00 passes and one at 10:30:20 does not.
        if (bk.Horario() < frames(t.HoraInicio) || bk.Horario() > frames(t.HoraFim))
            continue;
        if (m_ambiente.HorarioDentroDoPrograma
            && !m_ambiente.HorarioDentroDoPrograma(t.ProgramaID, t.Data, bk.Horario()))
            continue;
        if (t.IgnorarBreaksOutrosProgramas && m_ambiente.ObterPrograma
            && m_ambiente.ObterPrograma(t.Data, bk.Horario()) != t.ProgramaID)
            continue;
        // The forbidden times are matched as text, so they must be written like "09:05", leading
        // zero included.
        if (bk.Excluido()
            || (!t.HorariosNaoPermitidos.isEmpty() && t.HorariosNaoPermitidos.contains(textoHoraFrames(bk.Horario()))))
            continue;
        // A slot with neither BreakRede nor BreakLocal gets no candidates at all.
        if (bk.Rede() ? !t.BreakRede : !t.BreakLocal)
            continue;
        lista.push_back(&bk);
    }
    return lista;
}

int TProgTitulo::programarEmBlocos(TTitulo &t)
{
    std::vector<TBreakCom *> lista = candidatos(t);
    if (lista.empty()) {
        logUsuario(t, QStringLiteral("    - Não existe break disponível."));
        return 0;
    }
    int programadas = 0;
    std::size_t inicio = 0;
    for (int tamanho : TamanhosDosBlocos(int(lista.size()), t.Quantidade)) {
        if (programadas >= t.Quantidade)
            break;
        // The block is a copy, so sorting it leaves `lista` in the day's order for the blocks that
        // follow. The sizes add up to the list's length, which keeps the range inside it.
        std::vector<TBreakCom *> bloco(lista.begin() + std::ptrdiff_t(inicio),
                                       lista.begin() + std::ptrdiff_t(inicio + std::size_t(tamanho)));
        inicio += std::size_t(tamanho);
        ordenarPorOcupacao(bloco);
        for (TBreakCom *bk : bloco) {
            EscreverLog(QStringLiteral("Tentando ") + textoHoraFrames(bk->Horario()));
            if (podeProgramar(t, *bk)) {
                programarInsercao(t, *bk);
                ++programadas;
                break;
            }
        }
    }
    // Blocks in which every break refused leave a shortfall. The candidates are ranked by the
    // occupation the blocks left behind, and that ranking is not renewed between passes.
    if (programadas < t.Quantidade) {
        lista = candidatos(t);
        ordenarPorOcupacao(lista);
        // One pass adds at most one insertion per break, so further passes matter when a break may
        // repeat the title: 5 missing over 2 accepting breaks are placed as 2, 2 and 1.
        const int passes = t.Quantidade - programadas;
        for (int p = 0; p < passes && programadas < t.Quantidade; ++p) {
            for (TBreakCom *bk : lista) {
                if (programadas >= t.Quantidade)
                    break;
                if (podeProgramar(t, *bk)) {
                    programarInsercao(t, *bk);
                    ++programadas;
                }
            }
        }
    }
    return programadas;
}

// The first reason found ends the checks, and a refusal is logged, so calling this is not a plain
// query.
bool TProgTitulo::podeProgramar(const TTitulo &t, TBreakCom &bk)
{
    QString motivo;
    // PermitirMaisDeUmaInsercaoMesmoBreak waives all three checks here, while
    // PermitirTituloMesmoBreak waives only those on contract and client.
    if (!t.PermitirMaisDeUmaInsercaoMesmoBreak) {
        if (bk.TituloNoBreak(TituloID))
            motivo = QStringLiteral("Título já programado no break");
        else if (!ContratoID.isEmpty() && !t.PermitirTituloMesmoBreak) {
            if (bk.ContratoNoBreak(ContratoID))
                motivo = QStringLiteral("Contrato já programado no break");
            else if (bk.ClienteNoBreak(ClienteID))
                motivo = QStringLiteral("Cliente já programado no break");
        }
    }
    if (motivo.isEmpty() && !bk.RamoCabeNoBreak(RamoID, t.ChoqueRamo, t.Posicionamento))
        motivo = QStringLiteral("Ramo 1 está chocando com outra inserção.");
    if (motivo.isEmpty() && !Ramo2ID.isEmpty() && !bk.RamoCabeNoBreak(Ramo2ID, t.ChoqueRamo, t.Posicionamento))
        motivo = QStringLiteral("Ramo 2 está chocando com outra inserção.");
    if (motivo.isEmpty() && !Ramo3ID.isEmpty() && !bk.RamoCabeNoBreak(Ramo3ID, t.ChoqueRamo, t.Posicionamento))
        motivo = QStringLiteral("Ramo 3 está chocando com outra inserção.");
    // Free time equal to Tempo is still enough.
    if (motivo.isEmpty() && !t.IgnorarTempoBreak && bk.TempoDisponivel() < Tempo)
        motivo = QStringLiteral("Break sem tempo disponível");
    if (motivo.isEmpty() && t.AoVivo && !t.PermitirMaisUmAoVivoPorBreak && temAoVivo(bk))
        motivo = QStringLiteral("Break já tem comercial ao vivo");
    if (motivo.isEmpty())
        return true;
    logUsuario(t, QStringLiteral("    - Break %1 - %2").arg(textoHoraFrames(bk.Horario()), motivo));
    return false;
}

void TProgTitulo::programarInsercao(const TTitulo &t, TBreakCom &bk)
{
    auto ins = std::make_unique<TInsercao>();
    ins->Determinado = t.HorarioDeterminado();
    ins->Horario = bk.Horario();
    ins->TituloID = TituloID;
    ins->SetTipo(ContratoID.isEmpty() ? tiSemContrato : tiContrato);
    ins->ContratoID = ContratoID;
    ins->ClienteID = ClienteID;
    ins->RamoID = RamoID;
    ins->Ramo2ID = Ramo2ID;
    ins->Ramo3ID = Ramo3ID;
    ins->ChoqueRamo = t.ChoqueRamo;
    ins->Posicionamento = t.Posicionamento;
    ins->Posicao = t.Posicao;
    // A slot without a position has -1, stored here as 0, which the search below treats as
    // unnumbered.
    ins->TituloPosicao = std::max(0, t.Posicao);
    ins->ProgramaID = t.ProgramaID;
    ins->AoVivo = t.AoVivo;
    ins->FormatoID = FormatoID;
    ins->Tempo = Tempo;
    // The copy outlives the day, which is destroyed once saved, so InsercoesProgramadas can still
    // be read after the run.
    auto copia = std::make_unique<TInsercao>();
    copia->Assign(*ins);

    const TInsercaoList &lista = bk.Insercoes();
    int indice = -1;
    const auto primeiro = [&lista](const std::function<bool(const TInsercao &)> &cond) {
        for (int k = 0; k < lista.Count(); ++k)
            if (cond(*lista.Items(k)))
                return k;
        return -1;
    };
    // Looks within the same placement group for the first insertion that is unnumbered or has a
    // higher number: for position 2 among 1 and 3, the index of 3.
    if (t.Posicao > 0 && lista.Count() > 0)
        indice = primeiro([&t](const TInsercao &o) {
            return o.Posicionamento == t.Posicionamento && (o.TituloPosicao == 0 || o.TituloPosicao > t.Posicao);
        });
    // Keeps the order opening, free, closing: an opening insertion takes the index of the first
    // free one, or else of the first closing one, and a free insertion that of the first closing
    // one. Without a match, as for a closing insertion, -1 is passed on.
    if (indice < 0) {
        if (t.Posicionamento == onbAbre) {
            indice = primeiro([](const TInsercao &o) { return o.Posicionamento == onbLivre; });
            if (indice < 0)
                indice = primeiro([](const TInsercao &o) { return o.Posicionamento == onbFecha; });
        } else if (t.Posicionamento == onbLivre) {
            indice = primeiro([](const TInsercao &o) { return o.Posicionamento == onbFecha; });
        }
    }
    // Released only after the call returns, so `ins` still frees the insertion if adding it
    // throws.
    bk.AdicionarNovaInsercao(ins.get(), indice);
    ins.release();
    m_programadas->Add(copia.release());
    EscreverLog(QStringLiteral("Programada no break %1").arg(textoHoraFrames(bk.Horario())));
    // Done after each insertion, so the next podeProgramar judges the break as Resolver left it.
    if (m_ambiente.ResolverChoquesAutomaticamente)
        m_choques->Resolver(bk.Insercoes());
}

// Writes one heading per change of date, with the window of the slot that logged first. A line
// already logged for that date is dropped from both logs, so the second phase does not repeat the
// refusals of the first.
void TProgTitulo::logUsuario(const TTitulo &t, const QString &linha)
{
    if (m_ultimaDataInserida != t.Data) {
        m_ultimaDataInserida = t.Data;
        m_logDiario.clear();
        m_logUsuario
            << QString()
            << QStringLiteral("[%1]").arg(textoData(t.Data))
                   + QStringLiteral(" - Horário: %1 até %2.").arg(textoHora(t.HoraInicio), textoHora(t.HoraFim));
    }
    if (m_logDiario.contains(linha))
        return;
    m_logDiario << linha;
    m_logUsuario << linha;
    EscreverLog(linha);
}

// Desativar stands outside the try: if it throws, the placer does not run and Ativar is not
// called.
void ExecutarComNotificacoesSuspensas(TProgTitulo &prog, const TNotificacoesServidor &servidor)
{
    if (servidor.Desativar)
        servidor.Desativar();
    try {
        prog.Executar();
    } catch (...) {
        if (servidor.Ativar)
            servidor.Ativar();
        throw;
    }
    if (servidor.Ativar)
        servidor.Ativar();
}

QStringList MontarRelatorioFalhas(const QStringList &logUsuario, const QString &codigoContrato,
                                  const QString &nomeCliente, const QDateTime &geradoEm)
{
    if (logUsuario.isEmpty())
        return {};
    QStringList r;
    // The two-argument arg fills both markers in one step, so a "%2" inside the contract code
    // stays as typed.
    r << QStringLiteral("RELATÓRIO DE FALHAS - MOTIVO DA INSERÇÃO NÃO TER SIDO PROGRAMADA") << QString()
      << QStringLiteral("CONTRATO: %1 - %2").arg(codigoContrato, nomeCliente);
    r << logUsuario;
    r << QString() << QStringLiteral("-----")
      << QStringLiteral("Gerado em ") + geradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return r;
}

// Only gives the path, which may not exist yet; SalvarRelatorioFalhas creates it.
QString PastaRelatoriosUsuario()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString SalvarRelatorioFalhas(const QStringList &relatorio, const QString &pasta)
{
    if (!QDir().mkpath(pasta))
        throw EError(QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(pasta)));
    // Changes the permissions of whatever folder is passed, so `pasta` must not be one shared with
    // other users.
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString caminho = QDir(pasta).filePath(QStringLiteral("Relatório de Falhas.txt"));
    // QSaveFile writes to a temporary file that commit puts in place, so a failure leaves the
    // earlier report as it was. commit also fails after a failed write, which is why the result of
    // write is not tested.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        throw EError(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(caminho)));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray texto;
    for (const QString &linha : relatorio)
        texto += linha.toUtf8() + "\r\n";
    f.write(texto);
    if (!f.commit())
        throw EError(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(caminho)));
    return caminho;
}
