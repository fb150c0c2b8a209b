/*
 * Keeps a break's insertions together with the times derived from them: the occupied totals and,
 * at a station without breaks, each insertion's predicted start. The editing methods test for
 * read-only first and then go through AdicionarInsercao, which places the insertion and adds its
 * time; RemoverInsercao undoes both. The query methods only read the list. RamoCabeNoBreak is not
 * called by the adding methods, so a caller that wants the branch rules kept must ask it
 * beforehand.
 */
#include "BreakCom.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

// The settings and callbacks are copied out of `ambiente`, so a later change there does not reach
// this break.
TBreakCom::TBreakCom(const QDate &data, std::int64_t horario, const TProgComAmbiente &ambiente)
    : TCustomBreak(horario), m_data(data), m_semBreaks(ambiente.ProgramacaoSemBreaks),
      m_retroativa(ambiente.ProgramarComDataRetroativa), m_agora(ambiente.Agora),
      m_verificarSaldo(ambiente.VerificarSaldo)
{
    ORBENTA_ASSERT(data.isValid() && data > dateTimeEpoch());
}

bool TBreakCom::SomenteLeitura() const
{
    if (m_retroativa)
        return false;
    // The clock is read once, so the day and the time compared below belong to the same instant
    // even around midnight.
    const QDateTime agora = m_agora ? m_agora() : QDateTime::currentDateTime();
    if (m_data != agora.date())
        return m_data < agora.date();
    // Without breaks the whole current day stays open. With them, a break at 10:00:00 closes one
    // frame after 10:00:00.
    if (m_semBreaks)
        return false;
    // A break that starts in this very frame is still writable.
    return TTimeFormat::DateTimeToFrames(agora.time()) > m_horario;
}

void TBreakCom::CheckSomenteLeitura() const
{
    if (SomenteLeitura())
        throw EValidationError(QStringLiteral("Breaks no passado não podem ser alterados!"));
}

// Adds (sinal 1) or takes back (sinal -1) an insertion's share of the totals. The categories
// overlap: a contract insertion of 300 frames with CalhauDeTitulo set counts 300 in Total,
// Contrato and Calhau alike. Tempo, type and that flag must be the same at removal as when it was
// added, or the totals drift.
void TBreakCom::somar(const TInsercao &ins, int sinal)
{
    m_ocupado.Total += sinal * ins.Tempo;
    if (ins.Tipo() == tiContrato || ins.Tipo() == tiSemContrato)
        m_ocupado.Contrato += sinal * ins.Tempo;
    if (ins.CalhauDeTitulo)
        m_ocupado.Calhau += sinal * ins.Tempo;
}

// Each insertion starts where the previous one ends: a break at 1000 with lengths 300, 450 and 300
// gives 1000, 1300 and 1750.
void TBreakCom::recalcularPrevisoes()
{
    std::int64_t soma = m_horario;
    for (TInsercao *i : m_insercoes) {
        i->Previsao = soma;
        soma += i->Tempo;
    }
}

int TBreakCom::AdicionarInsercao(TInsercao *ins, int posicao)
{
    ORBENTA_ASSERT(ins);
    int indice;
    if (posicao == -1) {
        // Appending moves no other insertion, so the total gives the new start directly. It must
        // be read before somar adds this insertion's own time.
        if (m_semBreaks)
            ins->Previsao = m_horario + m_ocupado.Total;
        indice = m_insercoes.Add(ins);
    } else {
        m_insercoes.Insert(posicao, ins);
        indice = posicao;
        // An insertion in the middle shifts all that follow it, so the whole chain is worked out
        // again.
        if (m_semBreaks)
            recalcularPrevisoes();
    }
    somar(*ins, 1);
    return indice;
}

int TBreakCom::AdicionarNovaInsercao(TInsercao *ins, int posicao)
{
    // Tested before `ins` is touched: on a refusal it is unchanged and still belongs to the
    // caller.
    CheckSomenteLeitura();
    ins->Data = m_data;
    // At a station without breaks, a Determinado insertion keeps its own time instead of taking
    // the break's.
    if (!(ins->Determinado && m_semBreaks))
        ins->Horario = m_horario;
    return AdicionarInsercao(ins, posicao);
}

int TBreakCom::AdicionarVinheta(TInsercao *ins, int posicao)
{
    // Tested here as well, so that a refusal leaves Posicionamento as it was. Types other than
    // these three keep the position they came with.
    CheckSomenteLeitura();
    switch (ins->Tipo()) {
    case tiVinhetaIntra: ins->Posicionamento = onbLivre; break;
    case tiVinhetaAbre: ins->Posicionamento = onbAbre; break;
    case tiVinhetaFecha: ins->Posicionamento = onbFecha; break;
    default: break;
    }
    return AdicionarNovaInsercao(ins, posicao);
}

TInsercao *TBreakCom::DuplicarInsercao(const TInsercao &ins)
{
    CheckSomenteLeitura();
    // Both checks come before the copy is allocated, so an exception from either leaves nothing to
    // free.
    if (ins.Tipo() == tiContrato && !ins.CalhauDeMaterial())
        VerificarSaldoInsercoesDisponivel(ins.ContratoID, ins.ProgramaID, ins.FormatoID);
    auto *copia = new TInsercao;
    copia->Assign(ins);
    AdicionarNovaInsercao(copia, -1);
    return copia;
}

TInsercao *TBreakCom::ProgramarTituloNoBreak(const QString &codigoTitulo, std::int64_t tempo, const QString &ramoID,
                                             const QString &locutorID)
{
    ORBENTA_ASSERT(!codigoTitulo.isEmpty());
    CheckSomenteLeitura();
    auto *ins = new TInsercao;
    ins->TituloID = codigoTitulo;
    ins->Tempo = tempo;
    ins->RamoID = ramoID;
    ins->Locutor().SetCodigo(locutorID);
    AdicionarNovaInsercao(ins, -1);
    return ins;
}

void TBreakCom::RemoverInsercao(TInsercao *ins)
{
    CheckSomenteLeitura();
    if (m_insercoes.IndexOf(ins) < 0)
        throw EValidationError(QStringLiteral("Inserção não encontrada para ser excluída!"));
    // Extract does not free the insertion, which is why somar can still read it below.
    m_insercoes.Extract(ins);
    somar(*ins, -1);
    if (m_semBreaks)
        recalcularPrevisoes();
}

bool TBreakCom::ClienteNoBreak(const QString &clienteID) const
{
    for (const TInsercao *i : m_insercoes)
        if (i->ClienteID == clienteID)
            return true;
    return false;
}

bool TBreakCom::ContratoNoBreak(const QString &contratoID) const
{
    for (const TInsercao *i : m_insercoes)
        if (i->ContratoID == contratoID)
            return true;
    return false;
}

bool TBreakCom::MaterialNoBreak(const QString &materialID) const
{
    for (const TInsercao *i : m_insercoes)
        if (i->MaterialID == materialID)
            return true;
    return false;
}

bool TBreakCom::TituloNoBreak(const QString &codigoTitulo) const
{
    return ObterInsercaoTitulo(codigoTitulo) != nullptr;
}

// Gives the first match in airing order when the title occurs more than once, and nullptr when it
// does not occur.
TInsercao *TBreakCom::ObterInsercaoTitulo(const QString &codigoTitulo) const
{
    for (TInsercao *i : m_insercoes)
        if (i->TituloID == codigoTitulo)
            return i;
    return nullptr;
}

bool TBreakCom::ExisteInsercaoGravada() const
{
    for (const TInsercao *i : m_insercoes)
        if (!i->Arquivo.isEmpty())
            return true;
    return false;
}

bool TBreakCom::RamoNoBreak(const QString &ramoID) const
{
    for (const TInsercao *i : m_insercoes)
        if (i->TemRamo(ramoID))
            return true;
    return false;
}

// Decides in stages: a branch not yet in the break fits at once; then come the outright bans, the
// direct neighbours and, last, whether enough other insertions remain to keep the branch apart.
// `motivo` is written only on a refusal.
bool TBreakCom::RamoCabeNoBreak(const QString &ramo, TRegraChoqueRamo choque, TOrdemNoBreak ordem,
                                QString *motivo) const
{
    ORBENTA_ASSERT(!ramo.isEmpty());
    // An empty text is not logged but still goes to `motivo`. A neighbour clash refuses this way,
    // so callers must go by the result, not by whether a reason was given.
    const auto nao = [motivo](const QString &texto) {
        if (!texto.isEmpty())
            TLog::Instance().LogMessage(texto);
        if (motivo)
            *motivo = texto;
        return false;
    };
    if (!RamoNoBreak(ramo))
        return true;
    if (choque == rcrNaoPermitir)
        return nao(QStringLiteral("Mesmo ramo no break, ESTE titulo não permite"));
    for (const TInsercao *i : m_insercoes)
        if (i->RamoID == ramo && i->ChoqueRamo == rcrNaoPermitir) {
            TLog::Instance().LogWarning(QStringLiteral("Não permite mesmo ramo: ") + i->ClienteNome);
            return nao(QStringLiteral("Mesmo ramo no break, OUTRO titulo não permite"));
        }
    // The new insertion goes to the end of its block; the blocks follow as Abre, Livre, Fecha.
    if (ordem == onbAbre || ordem == onbLivre || ordem == onbFecha) {
        // A missing neighbour never clashes, and two of the same branch may touch only when both
        // carry rcrPermitirJuntos.
        const auto choca = [&](const TInsercao *vizinho) {
            return vizinho && vizinho->TemRamo(ramo)
                   && !(choque == rcrPermitirJuntos && vizinho->ChoqueRamo == rcrPermitirJuntos);
        };
        const TInsercao *ultimaAbre = m_insercoes.UltimaInsercao(onbAbre);
        const TInsercao *primeiraLivre = m_insercoes.PrimeiraInsercao(onbLivre);
        const TInsercao *ultimaLivre = m_insercoes.UltimaInsercao(onbLivre);
        const TInsercao *primeiraFecha = m_insercoes.PrimeiraInsercao(onbFecha);
        const TInsercao *ultimaFecha = m_insercoes.UltimaInsercao(onbFecha);
        bool vizinhoChoca = false;
        // An empty block is looked through to the next one. With no Livre insertions, a new Livre
        // one would stand between the last Abre and the first Fecha, so both are tested. A Fecha
        // one goes last and has only a predecessor.
        if (ordem == onbAbre)
            vizinhoChoca = choca(ultimaAbre) || choca(primeiraLivre) || (!primeiraLivre && choca(primeiraFecha));
        else if (ordem == onbLivre)
            vizinhoChoca = choca(ultimaLivre) || choca(primeiraFecha) || (!ultimaLivre && choca(ultimaAbre));
        else
            vizinhoChoca = ultimaFecha ? choca(ultimaFecha) : ultimaLivre ? choca(ultimaLivre) : choca(ultimaAbre);
        if (vizinhoChoca)
            return nao(QString());
    }
    // A title that may stand beside its own branch needs no separation, so the counts below do not
    // apply.
    if (choque == rcrPermitirJuntos)
        return true;
    int comRamo = 0, comRamoNoBloco = 0, noBloco = 0;
    for (const TInsercao *i : m_insercoes) {
        const bool tem = i->TemRamo(ramo);
        comRamo += tem ? 1 : 0;
        if (i->Posicionamento == ordem) {
            ++noBloco;
            comRamoNoBloco += tem ? 1 : 0;
        }
    }
    // The counts leave out the new insertion. Keeping comRamo + 1 of a branch apart takes at least
    // comRamo others between them: 2 of 4 passes, as the new one makes 3 with 2 others, while 3 of
    // 5 is refused, as 4 would have only 2.
    if (2 * comRamo > m_insercoes.Count())
        return nao(QStringLiteral("Break todo tem poucas inserções para conseguir separar ramos."));
    // The same test within the block alone: 2 of 3 is refused, and an empty block passes.
    if (2 * comRamoNoBloco > noBloco)
        return nao(QStringLiteral("Bloco de posicionamento tem poucas inserções para conseguir separar ramos."));
    return true;
}

void TBreakCom::VerificarSaldoInsercoesDisponivel(const QString &contratoID, const QString &programaID,
                                                  const QString &formatoID) const
{
    // Without a callback no balance is checked. Nothing is returned, so a refusal can stop the
    // caller only as an exception.
    if (m_verificarSaldo)
        m_verificarSaldo(contratoID, programaID, formatoID);
}
