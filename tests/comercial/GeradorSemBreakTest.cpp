// The generator of a station without breaks: the loading refusals, filler growth and trim, the
// placeholders of an associated title before its fixed-time partner, the invariant of the undo,
// a search that runs out of budget (its insertions listed, the run not complete), fixed-time
// insertions left when the rotating ones ran out, and re-timing that keeps what it cannot place.

#include "comercial/GeradorSemBreak.h"

#include "comercial/Insercao.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComChoques.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QSet>

namespace geradorSemBreakTeste {

const QDate kDia(2027, 1, 11); // a Monday

const QString kRot = QStringLiteral("{ROT}");
const QString kManha = QStringLiteral("{MANHA}");

TProgComAmbiente ambiente()
{
    TProgComAmbiente a;
    a.ProgramacaoSemBreaks = true;
    a.Agora = [] { return QDateTime(QDate(2027, 1, 10), QTime(9, 0)); };
    return a;
}

struct TCenario : ::testing::Test
{
    void SetUp() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(30); }

    TEntradaGeracao entrada;
    QStringList saida;
    TProgCom dia{kDia, ambiente()};
    TGeradorSemBreak gerador{ambiente(), [this](const QString &l) { saida << l; }};

    TCenario()
    {
        entrada.Programas = {{kRot, QStringLiteral("Rotativo"), true, QTime(0, 0)},
                             {kManha, QStringLiteral("Manhã"), false, QTime(12, 0)}};
        entrada.Horarios = {{kRot, QStringLiteral("1111111"), QTime(0, 0), QTime(23, 59, 59)},
                            {kManha, QStringLiteral("0111110"), QTime(12, 0), QTime(14, 0)}};
    }

    TLinhaTituloProgramar &titulo(const QString &codigo, const QString &programa, int quantidade, int segundos,
                                  const QString &ramo = {})
    {
        TLinhaTituloProgramar l;
        l.Codigo = codigo;
        l.Descricao = QStringLiteral("Título ") + codigo;
        l.ClienteID = QStringLiteral("C") + codigo;
        l.ClienteNome = QStringLiteral("Cliente ") + codigo;
        l.ProgramaID = programa;
        l.Quantidade = quantidade;
        l.Tempo = segundos;
        l.HoraInicio = QTime(0, 0);
        l.HoraFim = QTime(23, 59);
        l.RamoID = ramo.isEmpty() ? QStringLiteral("R") + codigo : ramo;
        entrada.Titulos.push_back(l);
        return entrada.Titulos.back();
    }

    TInsercaoList &insercoes() { return dia.Break(0).Insercoes(); }
    std::int64_t total() const { return dia.TempoOcupado().Total; }
};

TEST_F(TCenario, RefusesWithoutRotatingTitlesOrProgrammeAndSkipsSlotsOutsideTheProgramme)
{
    titulo(QStringLiteral("M1"), kManha, 2, 30);
    TLinhaTituloProgramar &fora = titulo(QStringLiteral("M2"), kManha, 1, 30);
    fora.HoraInicio = fora.HoraFim = QTime(10, 0);
    const TResultadoGeracao r = gerador.Gerar(dia, entrada);
    EXPECT_EQ(r.Fim, TResultadoGeracao::rgSemRotativo);
    EXPECT_TRUE(saida.contains(QStringLiteral("Horário fora do programa: Cliente M2, Título M2")));
    EXPECT_EQ(saida.last(), QStringLiteral("Não é possível gerar a programação sem títulos do rotativo."));
    EXPECT_EQ(insercoes().Count(), 0);

    TEntradaGeracao semRotativo = entrada;
    semRotativo.Programas[0].Rotativo = false;
    EXPECT_THROW(
        {
            try {
                gerador.Gerar(dia, semRotativo);
            } catch (const EValidationError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Não há programa marcado como rotativo!"));
                throw;
            }
        },
        EValidationError);
    semRotativo.Programas[0].Rotativo = semRotativo.Programas[1].Rotativo = true;
    try {
        gerador.Gerar(dia, semRotativo);
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Só deve haver um único programa marcado como rotativo!"));
    }
    EXPECT_EQ(gerador.Gerar(dia, TEntradaGeracao{entrada.Programas, entrada.Horarios, {}}).Fim,
              TResultadoGeracao::rgSemContratos);
    EXPECT_EQ(saida.last(), QStringLiteral("Nenhum contrato a ser programado nesta data!"));
}

TEST_F(TCenario, FillersGrowToOneDayThenToThirtySixHoursAndTheDayIsTrimmed)
{
    // 80 000 s of insertions: 40 titles of 100 spots of 20 s, one of them a filler title.
    for (int t = 0; t < 40; ++t)
        titulo(QStringLiteral("T%1").arg(t), kRot, 100, 20).Calhau = (t == 0);
    gerador.Preparar(dia, kRot);
    gerador.CarregarInsercoes(entrada);
    ASSERT_EQ(gerador.Rotativo().ObterTempoOcupado(), 80000);
    gerador.CalhausDeTituloAte(86400);
    EXPECT_GE(gerador.Rotativo().ObterTempoOcupado(), 86400);
    EXPECT_LT(gerador.Rotativo().ObterTempoOcupado(), 86400 + 20);
    gerador.CalhausDeTituloAte(129600);
    EXPECT_GE(gerador.Rotativo().ObterTempoOcupado(), 129600);

    TProgCom outro(kDia, ambiente());
    TGeradorSemBreak g2(ambiente(), [](const QString &) {});
    const TResultadoGeracao r = g2.Gerar(outro, entrada);
    EXPECT_TRUE(r.Completa()) << r.NaoProgramadas.join(u'\n').toStdString();
    const TInsercaoList &l = outro.Break(0).Insercoes();
    ASSERT_GT(l.Count(), 0);
    // Trimmed from the end while the day is over and a title filler is last.
    EXPECT_TRUE(outro.TempoOcupado().Total <= 86400 || !l.Items(l.Count() - 1)->CalhauDeTitulo);
    EXPECT_GT(outro.TempoOcupado().Total, 86400 - 20);
    int originais = 0;
    for (const TInsercao *i : l) {
        originais += i->CalhauDeTitulo ? 0 : 1;
        EXPECT_EQ(i->Previsao + i->Tempo <= outro.TempoOcupado().Total, true);
    }
    EXPECT_EQ(originais, 4000);
}

TEST_F(TCenario, TheTrimRemovesTrailingFillersWhileTheDayIsOverAndStopsAtTheFirstOtherInsertion)
{
    // Fillers before and after one contract insertion, 30 s each: 4001 of them are 120 030 s.
    struct TCaso
    {
        int antes, depois;
        int restantes;
        bool contratoPorUltimo;
    };
    for (const TCaso &c : {TCaso{4000, 0, 4001, true}, // a contract insertion last: nothing goes
                           TCaso{0, 4000, 2880, false}, // down to 86 400 s exactly
                           TCaso{3000, 1000, 3001, true}}) // all 1000 go and the day is still over
    {
        SCOPED_TRACE(c.antes);
        TProgCom d(kDia, ambiente());
        TGeradorSemBreak g(ambiente(), [](const QString &) {});
        g.Preparar(d, kRot);
        const auto filler = [&d] {
            auto *f = new TInsercao;
            f->CalhauDeTitulo = true;
            f->Tempo = 30;
            d.Break(0).AdicionarInsercao(f, -1);
        };
        for (int i = 0; i < c.antes; ++i)
            filler();
        auto *contrato = new TInsercao;
        contrato->Tempo = 30;
        d.Break(0).AdicionarInsercao(contrato, -1);
        for (int i = 0; i < c.depois; ++i)
            filler();
        g.Aparar();
        const TInsercaoList &l = d.Break(0).Insercoes();
        EXPECT_EQ(l.Count(), c.restantes);
        EXPECT_EQ(l.Items(l.Count() - 1) == contrato, c.contratoPorUltimo);
    }
}

TEST_F(TCenario, AnAssociatedTitleGetsPlaceholdersFilledWithoutClashesBeforeItsFixedPartner)
{
    TLinhaTituloProgramar &fixo = titulo(QStringLiteral("F"), kRot, 1, 30, QStringLiteral("BANCO"));
    fixo.HoraInicio = fixo.HoraFim = QTime(0, 10);
    // An earlier fixed one, so the partner is not the first of D.
    TLinhaTituloProgramar &antes = titulo(QStringLiteral("E"), kRot, 1, 30, QStringLiteral("ESCOLA"));
    antes.HoraInicio = antes.HoraFim = QTime(0, 5);
    TLinhaTituloProgramar &assoc = titulo(QStringLiteral("X"), kRot, 1, 15, QStringLiteral("CARRO"));
    assoc.TituloAssociado = QStringLiteral("F");
    assoc.Posicionamento = QStringLiteral("N"); // before
    assoc.Posicao = 2;
    // Rotating titles; the first ones share the partners' branches, so the search must skip them.
    titulo(QStringLiteral("B"), kRot, 10, 30, QStringLiteral("BANCO"));
    titulo(QStringLiteral("C"), kRot, 10, 30, QStringLiteral("CARRO"));
    titulo(QStringLiteral("P"), kRot, 10, 30, QStringLiteral("PADARIA"));
    titulo(QStringLiteral("L"), kRot, 10, 30, QStringLiteral("LOJA"));
    titulo(QStringLiteral("S"), kRot, 10, 30, QStringLiteral("SAPATO"));

    const TResultadoGeracao r = gerador.Gerar(dia, entrada);
    EXPECT_TRUE(r.Completa()) << saida.join(u'\n').toStdString();
    int ix = -1, ifx = -1;
    for (int i = 0; i < insercoes().Count(); ++i) {
        EXPECT_NE(insercoes()[i]->TituloID, QStringLiteral("VIRTUAL"));
        if (insercoes()[i]->TituloID == u"X")
            ix = i;
        if (insercoes()[i]->TituloID == u"F")
            ifx = i;
    }
    ASSERT_GE(ix, 0);
    ASSERT_EQ(ifx, ix + 3) << saida.join(u'\n').toStdString();
    TProgComChoques choques(ambiente());
    for (int k = ix + 1; k <= ix + 2; ++k) {
        const TInsercao &preenchida = *insercoes()[k];
        EXPECT_FALSE(choques.InsercoesChocando(preenchida, *insercoes()[k - 1])) << k;
        EXPECT_FALSE(choques.InsercoesChocando(preenchida, *insercoes()[ifx])) << k;
    }
    // The block lies around the partner's time, not at the start of the day.
    EXPECT_GE(insercoes()[ix]->Previsao, 10 * 60 - 15);
}

TEST_F(TCenario, UndoingAFixedInsertionFromARotatingPlaceStopsWithTheInvariantError)
{
    TLinhaTituloProgramar &fixo = titulo(QStringLiteral("F"), kRot, 1, 30);
    fixo.HoraInicio = fixo.HoraFim = QTime(8, 0);
    titulo(QStringLiteral("R"), kRot, 1, 30);
    gerador.Preparar(dia, kRot);
    gerador.CarregarInsercoes(entrada);
    TInsercao *f = gerador.Fixas().Items(0);
    gerador.Fixas().Delete(0);
    auto *copia = new TInsercao;
    copia->Assign(*f);
    dia.Break(0).AdicionarInsercao(copia, -1);
    try {
        gerador.DesfazerUltima(1);
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não deve existir determinado com posição de rotativo Título F"));
    }
}

TEST_F(TCenario, ASearchOutOfBudgetListsWhatItDidNotPlaceAndIsNotComplete)
{
    for (int t = 0; t < 5; ++t)
        titulo(QStringLiteral("T%1").arg(t), kRot, 20, 30);
    gerador.SetOrcamentoPassos(10);
    const TResultadoGeracao r = gerador.Gerar(dia, entrada);
    EXPECT_TRUE(r.Desistiu);
    EXPECT_FALSE(r.Completa());
    EXPECT_EQ(r.NaoProgramadas.size() + insercoes().Count(), 100);
    EXPECT_TRUE(r.NaoProgramadas.contains(QStringLiteral("Título T0 - Cliente T0")));
    EXPECT_TRUE(saida.contains(QStringLiteral("Sair da recursividade quando não tiver solução ideal.")));
    EXPECT_TRUE(saida.contains(QStringLiteral("Inserções não programadas (%1):").arg(r.NaoProgramadas.size())));
}

TEST_F(TCenario, FixedInsertionsAfterTheLastRotatingOneAreStillPlaced)
{
    titulo(QStringLiteral("R"), kRot, 4, 30);
    TLinhaTituloProgramar &fixo = titulo(QStringLiteral("F"), kRot, 1, 30);
    fixo.HoraInicio = fixo.HoraFim = QTime(20, 0);
    const TResultadoGeracao r = gerador.Gerar(dia, entrada);
    EXPECT_TRUE(r.Completa()) << saida.join(u'\n').toStdString();
    ASSERT_EQ(insercoes().Count(), 5);
    EXPECT_EQ(insercoes()[4]->TituloID, QStringLiteral("F"));
    EXPECT_EQ(insercoes()[4]->Horario, 20 * 3600);
}

TEST_F(TCenario, RetimingSpreadsTheDayAndDeletesTheStoredInsertionsItCouldNotPlace)
{
    // A stored day: two titles of one branch next to each other, then others.
    const QStringList ramos = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"),
                               QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    for (int i = 0; i < ramos.size(); ++i) {
        auto *ins = new TInsercao;
        ins->ID = QStringLiteral("{%1}").arg(i);
        ins->TituloID = QStringLiteral("T%1").arg(i);
        ins->Titulo = QStringLiteral("Título %1").arg(i);
        ins->ClienteNome = QStringLiteral("Cliente %1").arg(i);
        ins->ClienteID = ins->ClienteNome;
        ins->RamoID = ramos[i];
        ins->ProgramaID = kRot;
        ins->Tempo = 30;
        dia.Break(0).AdicionarInsercao(ins, -1);
    }
    const TResultadoGeracao r = gerador.Reajustar(dia, entrada.Programas, entrada.Horarios);
    EXPECT_TRUE(r.Completa());
    EXPECT_TRUE(saida.contains(QStringLiteral("Ajustando inserções: 6 rotativas, 0 determinadas e 0 associadas...")));
    ASSERT_EQ(insercoes().Count(), 6);
    for (int i = 1; i < 6; ++i) {
        EXPECT_FALSE(insercoes()[i]->RamoID == insercoes()[i - 1]->RamoID) << i;
        EXPECT_EQ(insercoes()[i]->Previsao, i * 30);
    }
    EXPECT_EQ(dia.Excluidas().Count(), 0);

    // Out of budget: the stored insertions it did not place are listed and go to Excluidas, so
    // the next save deletes their rows; every stored one is either in the day or there.
    TProgCom outro(kDia, ambiente());
    for (int i = 0; i < 40; ++i) {
        auto *ins = new TInsercao;
        ins->ID = QStringLiteral("{%1}").arg(i);
        ins->TituloID = QStringLiteral("T%1").arg(i % 4);
        ins->Titulo = ins->TituloID;
        ins->RamoID = QStringLiteral("R%1").arg(i % 4);
        ins->ProgramaID = kRot;
        ins->Tempo = 30;
        outro.Break(0).AdicionarInsercao(ins, -1);
    }
    TGeradorSemBreak curto(ambiente(), [this](const QString &l) { saida << l; });
    curto.SetOrcamentoPassos(5);
    const TResultadoGeracao rc = curto.Reajustar(outro, entrada.Programas, entrada.Horarios);
    EXPECT_FALSE(rc.Completa());
    const int colocadas = outro.Break(0).Insercoes().Count();
    EXPECT_LT(colocadas, 40);
    EXPECT_EQ(outro.Excluidas().Count(), 40 - colocadas);
    EXPECT_EQ(rc.NaoProgramadas.size(), 40 - colocadas);
    QSet<QString> ids;
    for (const TInsercao *x : outro.Break(0).Insercoes())
        ids.insert(x->ID);
    for (const TInsercao *x : outro.Excluidas())
        ids.insert(x->ID);
    EXPECT_EQ(ids.size(), 40);
}

} // namespace geradorSemBreakTeste
