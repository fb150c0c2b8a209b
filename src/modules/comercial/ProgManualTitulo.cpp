/*
 * Places and removes one title in the breaks of a day that the caller owns. Carregar keeps only a
 * pointer to the day, so the day must outlive its use here, and Carregar must run before Excluir,
 * which removes through that pointer. Disponiveis and Selecionados give break pointers that can be
 * passed on to Incluir and Excluir. Those two ask for the right before they change anything.
 */
#include "ProgManualTitulo.h"

#include "BreakCom.h"
#include "Insercao.h"
#include "ProgCom.h"
#include "ProgTitulo.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

TProgManualTitulo::TProgManualTitulo(TTituloManual titulo, TProgManualAmbiente ambiente)
    : m_titulo(std::move(titulo)), m_ambiente(std::move(ambiente))
{}

void TProgManualTitulo::Carregar(TProgCom &dia)
{
    m_dia = &dia;
    m_alterado = false;
    for (int i = 0; i < dia.BreakCount(); ++i)
        dia.Break(i).SetProgramarDataRetroativa(m_titulo.ProgramacaoRetroativa);
}

std::vector<TBreakCom *> TProgManualTitulo::Disponiveis(bool ignorarTempo, bool ignorarRamo) const
{
    std::vector<TBreakCom *> r;
    if (!m_dia)
        return r;
    for (int i = 0; i < m_dia->BreakCount(); ++i) {
        TBreakCom &bk = m_dia->Break(i);
        if (bk.TituloNoBreak(m_titulo.TituloID))
            continue;
        if (bk.SomenteLeitura() && !m_titulo.ProgramacaoRetroativa)
            continue;
        // A break with exactly the needed time still qualifies: for a title of 900 frames, 900
        // free frames pass and 899 do not.
        if (!ignorarTempo && bk.TempoDisponivel() < m_titulo.Tempo)
            continue;
        if (!ignorarRamo) {
            bool choca = false;
            // One shared branch out of the three is enough to leave the break out; empty branches
            // are not compared.
            for (const QString &ramo : {m_titulo.RamoID, m_titulo.Ramo2ID, m_titulo.Ramo3ID})
                choca = choca || (!ramo.isEmpty() && bk.RamoNoBreak(ramo));
            if (choca)
                continue;
        }
        r.push_back(&bk);
    }
    return r;
}

std::vector<TBreakCom *> TProgManualTitulo::Selecionados() const
{
    std::vector<TBreakCom *> r;
    if (m_dia)
        for (int i = 0; i < m_dia->BreakCount(); ++i)
            if (m_dia->Break(i).TituloNoBreak(m_titulo.TituloID))
                r.push_back(&m_dia->Break(i));
    return r;
}

void TProgManualTitulo::Incluir(const std::vector<TBreakCom *> &breaks)
{
    if (breaks.empty())
        return;
    if (m_ambiente.ExigirDireito)
        m_ambiente.ExigirDireito();
    // Runs parallel to breaks by index. Each program is looked up once, so the balance check and
    // the insertion carry the same one.
    std::vector<QString> programas;
    for (TBreakCom *bk : breaks)
        programas.push_back(m_ambiente.ObterPrograma ? m_ambiente.ObterPrograma(bk->Data(), bk->Horario()) : QString());
    if (m_ambiente.VerificarSaldo) {
        TProgTitulo saldo(TProgTituloAmbiente{});
        saldo.TituloID = m_titulo.TituloID;
        saldo.FormatoID = m_titulo.FormatoID;
        saldo.ProgramacaoRetroativa = true; // every break concerned counts, past or not
        for (std::size_t i = 0; i < breaks.size(); ++i) {
            auto t = std::make_unique<TTitulo>();
            t->Data = breaks[i]->Data();
            // Horario is in frames and the slot in minutes of the day: 07:30:45 gives 450. Equal
            // start and end pin the slot to that minute.
            t->HoraInicio = t->HoraFim = int(breaks[i]->Horario() / (60 * TTimeFormat::FramesPorSegundo()));
            t->Quantidade = 1;
            t->ProgramaID = programas[i];
            saldo.AdicionarTitulo(std::move(t));
        }
        // The check returns nothing, so it can refuse only by throwing; standing before the first
        // insertion, a refusal leaves the day's insertions untouched.
        m_ambiente.VerificarSaldo(saldo);
    }
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        TBreakCom &bk = *breaks[i];
        bk.SetProgramarDataRetroativa(m_titulo.ProgramacaoRetroativa);
        TInsercao *ins = bk.ProgramarTituloNoBreak(m_titulo.TituloID, m_titulo.Tempo, m_titulo.RamoID, QString());
        ins->Ramo2ID = m_titulo.Ramo2ID;
        ins->Ramo3ID = m_titulo.Ramo3ID;
        ins->ContratoID = m_titulo.ContratoID;
        ins->FormatoID = m_titulo.FormatoID;
        ins->ProgramaID = programas[i];
        // Set for each insertion, so that a failure at a later break still leaves the day marked
        // as changed.
        m_alterado = true;
    }
}

void TProgManualTitulo::Excluir(const std::vector<TBreakCom *> &breaks)
{
    if (breaks.empty())
        return;
    if (m_ambiente.ExigirDireito)
        m_ambiente.ExigirDireito();
    bool passado = false;
    for (TBreakCom *bk : breaks) {
        bk->SetProgramarDataRetroativa(m_titulo.ProgramacaoRetroativa);
        if (bk->SomenteLeitura()) {
            passado = true;
            continue;
        }
        if (TInsercao *ins = bk->ObterInsercaoTitulo(m_titulo.TituloID)) {
            m_dia->ExcluirInsercao(ins);
            m_alterado = true;
        }
    }
    // Thrown only after the loop, so the other removals stand and a caller has to refresh its view
    // even on this exception.
    if (passado)
        throw EValidationError(QStringLiteral("Inserção no passado. Não pode ser removida!"));
}

QString TProgManualTitulo::TextoBreak(const TBreakCom &bk)
{
    return QStringLiteral("%1 (%2)").arg(TTimeFormat::HoraMinutoComPontos(bk.Horario()),
                                         TTimeFormat::FramesToStringMMSS(bk.TempoOcupado().Total));
}
