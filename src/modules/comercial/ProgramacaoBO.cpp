/*
 * Joins one day's musical and commercial schedules into a single list and logs where they
 * disagree. Loading fills the commercial side, then the musical one, then merges them; the break
 * comparison reads the merged list, so it needs that merge first. The list holds plain pointers,
 * to entries owned by the musical schedule or, on a day without music, by items made here.
 */
#include "ProgramacaoBO.h"

#include "ProgComData.h"
#include "VinhetaData.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <algorithm>

TProgramacao::TProgramacao(TProgComAmbiente ambiente) : m_comercial(std::make_unique<TProgCom>(std::move(ambiente))) {}

TProgramacao::~TProgramacao()
{
    // The merged list points into both schedules: it goes first.
    m_items.clear();
    m_proprios.clear();
}

// Leaves the merged list empty: after loading a new day, Mesclar must run again before the list is
// used.
void TProgramacao::SetData(const QDate &data)
{
    m_items.clear();
    m_proprios.clear();
    // Music entries may point to commercial breaks the new day frees.
    m_musical.Items.clear();
    m_data = data;
    m_musical.SetData(data);
    m_comercial->SetData(data);
}

void TProgramacao::Mesclar()
{
    m_items.clear();
    m_proprios.clear();
    // Without music, each commercial break gets an item of its own, filed under the hour of its
    // time. m_proprios owns these items, while m_items only points to them.
    if (m_musical.Items.empty()) {
        for (const auto &bk : m_comercial->Breaks()) {
            auto item = std::make_unique<TItemMus>(int(TTimeFormat::ExtractHora(bk->Horario())), 0, bk.get(), false);
            m_items.push_back(item.get());
            m_proprios.push_back(std::move(item));
        }
        return;
    }
    for (const auto &item : m_musical.Items) {
        // A musical break gives way to the commercial break found for the same time, inside the
        // musical item itself. One without a match stays a TBreakMus, which is how
        // LogarBreaksMusicalComercial recognises it later. Commercial breaks that match no musical
        // one are not added to the list.
        if (const auto *bm = dynamic_cast<const TBreakMus *>(item->Item); bm && m_comercial->BreakCount() > 0)
            if (TBreakCom *bc = m_comercial->LocalizarBreak(bm->Horario()))
                item->SubstituirItem(bc);
        m_items.push_back(item.get());
    }
}

// Compares both ways, by what the merge left behind. With commercial breaks at 08:00 and 09:00 and
// musical ones at 08:00 and 10:00, it logs 10:00 as missing from the commercial side and 09:00 as
// missing from the musical one. On a day without music every commercial break is in the list, so
// nothing is logged.
void TProgramacao::LogarBreaksMusicalComercial(QStringList &log) const
{
    std::vector<const TBreakCom *> apontados;
    for (const TItemMus *item : m_items) {
        if (const auto *bm = dynamic_cast<const TBreakMus *>(item->Item))
            log << QStringLiteral("- Break na programação Musical não encontrado na programação Comercial: ")
                       + TTimeFormat::HoraMinutoComPontos(bm->Horario());
        else if (const auto *bc = dynamic_cast<const TBreakCom *>(item->Item))
            apontados.push_back(bc);
    }
    for (const auto &bk : m_comercial->Breaks())
        if (std::find(apontados.begin(), apontados.end(), bk.get()) == apontados.end())
            log << QStringLiteral("- Break na programação Comercial não encontrado na programação Musical: ")
                       + TTimeFormat::HoraMinutoComPontos(bk->Horario());
}

void TProgramacao::LogarVinhetasInvalidas(QStringList &log) const
{
    for (const auto &bk : m_comercial->Breaks())
        for (int i = 0; i < bk->Insercoes().Count(); ++i) {
            const TInsercao &ins = *bk->Insercoes()[i];
            const bool vinheta =
                ins.Tipo() == tiVinhetaIntra || ins.Tipo() == tiVinhetaAbre || ins.Tipo() == tiVinhetaFecha;
            // The position logged is the index in the break, counted from 0.
            if (vinheta && ins.CodigoVinheta.isEmpty())
                log << QStringLiteral("- Vinheta não exportada, nenhuma vinheta válida: Break (%1) - Posição(%2)")
                           .arg(TTimeFormat::HoraMinutoComPontos(bk->Horario()))
                           .arg(i);
        }
}

void TProgramacao::LogarValidacaoComercial(QStringList &log) const
{
    m_comercial->LogarInsercoesSemMaterial(log);
    m_comercial->LogarBreakDeRedeComTempoDisponivelDiferenteDeZero(log);
    LogarBreaksMusicalComercial(log);
    LogarVinhetasInvalidas(log);
}

void TProgramacao::LogarValidacaoMusical(QStringList &log) const
{
    m_musical.LogarItensProgramasSemArquivo(log);
    m_musical.LogarMusicasSemArquivo(log);
}

// Throws only when the musical schedule is empty and the caller asks for blocking; otherwise it
// returns silently.
void TProgramacao::VerificarExistenciaProgramacaoMusical(bool bloquearSemMusical) const
{
    if (m_musical.Items.empty() && bloquearSemMusical)
        throw EValidationError(
            QStringLiteral("Programação musical inexistente para o dia %1. O sistema está configurado para não "
                           "permitir exportação sem programação musical.")
                .arg(m_data.toString(QStringLiteral("dd/MM/yyyy"))));
}

void TProgramacaoDAO::Carregar(TProgramacao &prog)
{
    {
        // The inner block ends the commercial store's life before the music is read. Mesclar comes
        // last because it needs both schedules filled.
        TProgComData store(prog.Comercial().Ambiente(), nullptr);
        store.Carregar(prog.Comercial());
    }
    TProgMusDAO().Carregar(prog.Musical());
    prog.Mesclar();
}
