/*
 * Programs a day's vignettes in passes over the breaks, inside one BeginUpdate/EndUpdate pair that
 * is closed on exceptions too. Old vignettes go first, so that spacing and free time are worked
 * out from the insertions that remain. Opening and closing vignettes follow, and the inner pass
 * comes last because it looks for an opening vignette at index 0. New vignettes are built,
 * measured against the break's free time and logged in one place, adicionar.
 */
#include "ProgComVinhetas.h"

#include "BreakCom.h"
#include "ProgCom.h"
#include "VinhetaData.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <memory>

TProgComVinhetas::TProgComVinhetas(QObject *owner) : TLoggedComponent(owner)
{
    setObjectName(QStringLiteral("ProgComVinhetas"));
}

bool TProgComVinhetas::EhVinheta(const TInsercao &ins)
{
    return ins.Tipo() == tiVinhetaIntra || ins.Tipo() == tiVinhetaAbre || ins.Tipo() == tiVinhetaFecha;
}

void TProgComVinhetas::DoExecutar()
{
    ORBENTA_ASSERT(Prog);
    ORBENTA_ASSERT(Vinhetas);
    EscreverLog(QStringLiteral("Programando vinhetas"));
    Prog->BeginUpdate();
    try {
        remover();
        if (InserirVinhetaAbre || InserirVinhetaFecha)
            for (const auto &bk : Prog->Breaks())
                abreFecha(*bk);
        if (InserirVinhetaIntra && IntervaloVinhetas != 0)
            for (const auto &bk : Prog->Breaks())
                intra(*bk);
    } catch (...) {
        Prog->EndUpdate();
        throw;
    }
    Prog->EndUpdate();
}

void TProgComVinhetas::RemoverVinhetas()
{
    ORBENTA_ASSERT(Prog);
    Prog->BeginUpdate();
    try {
        remover();
    } catch (...) {
        Prog->EndUpdate();
        throw;
    }
    Prog->EndUpdate();
}

void TProgComVinhetas::remover()
{
    for (const auto &bk : Prog->Breaks()) {
        if (bk->SomenteLeitura())
            continue;
        // Collected first, because ExcluirInsercao takes insertions out of the list that the loop
        // above would still be walking.
        std::vector<TInsercao *> vinhetas;
        for (TInsercao *ins : bk->Insercoes())
            if (EhVinheta(*ins))
                vinhetas.push_back(ins);
        for (TInsercao *ins : vinhetas)
            Prog->ExcluirInsercao(ins);
    }
}

void TProgComVinhetas::abreFecha(TBreakCom &bk)
{
    if (bk.SomenteLeitura() || (!IgnorarTempoBreaks && bk.TempoDisponivel() < 1))
        return;
    const TInsercaoList &lista = bk.Insercoes();
    // An empty break needs InserirEmBreakVazio; a filled one needs a first insertion without
    // NaoColarVinheta.
    if (InserirVinhetaAbre
        && ((InserirEmBreakVazio && lista.Count() == 0) || (lista.Count() > 0 && !lista[0]->NaoColarVinheta)))
        adicionar(bk, tiVinhetaAbre, 0);
    // An opening vignette just added counts as the last insertion of an empty break.
    if (InserirVinhetaFecha
        && ((InserirEmBreakVazio && lista.Count() == 0)
            || (lista.Count() > 0 && !lista[lista.Count() - 1]->NaoColarVinheta)))
        adicionar(bk, tiVinhetaFecha, -1);
}

bool TProgComVinhetas::adequada(const TBreakCom &bk, int indice) const
{
    const TInsercaoList &lista = bk.Insercoes();
    if (indice < 0 || indice >= lista.Count())
        return false;
    const TInsercao &ins = *lista[indice];
    return !ins.AoVivo && !ins.NaoColarVinheta && !EhVinheta(ins);
}

void TProgComVinhetas::intra(TBreakCom &bk)
{
    const int g = IntervaloVinhetas;
    if (bk.SomenteLeitura() || bk.Insercoes().Count() < g)
        return;
    const TInsercaoList &lista = bk.Insercoes();
    // `a` is the last insertion of a group. With g = 3 and no opening vignette it starts at 2: if
    // 2, 3 and 5 are suitable, the vignette goes in at 3, the old 3 to 5 move to 4 to 6, and `a`
    // becomes 6. Testing a + g means that a full group must follow the vignette.
    int a = (lista.Count() > 0 && lista[0]->Tipo() == tiVinhetaAbre) ? g : g - 1;
    while (a < lista.Count() - 1) {
        if (adequada(bk, a) && adequada(bk, a + 1) && adequada(bk, a + g)) {
            adicionar(bk, tiVinhetaIntra, a + 1);
            a += g + 1;
        } else {
            ++a;
        }
    }
}

bool TProgComVinhetas::adicionar(TBreakCom &bk, TTipoInsercao tipo, int posicao)
{
    const QChar letra = tipo == tiVinhetaAbre ? u'A' : (tipo == tiVinhetaFecha ? u'F' : u'I');
    auto ins = std::make_unique<TInsercao>();
    ins->SetTipo(tipo);
    ins->CodigoVinheta = Vinhetas->ObterVinheta(letra, bk.Data(), TTimeFormat::HoraMinutoSemPontos(bk.Horario()));
    Vinhetas->Preencher(*ins);
    if (!IgnorarTempoBreaks && ins->Tempo > bk.TempoDisponivel())
        return false;
    const int indice = bk.AdicionarVinheta(ins.get(), posicao);
    // The break has the insertion from here on; an earlier return or exception still frees it
    // through the unique_ptr.
    ins.release();
    TLog::Instance().LogMessage(QStringLiteral("Incluindo Vinheta: Tipo(%1) - Break (%2) - Posição(%3)")
                                    .arg(letra)
                                    .arg(TTimeFormat::HoraMinutoComPontos(bk.Horario()))
                                    .arg(indice));
    return true;
}

#include "moc_ProgComVinhetas.cpp"
