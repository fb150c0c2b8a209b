// The day for export without a server: the vignettes' validity and their places in a break,
// the fillers' draw and places, the merge of the music and commercial schedules with the lines
// the exporter logs, and the export log's 90-day limit.

#include "comercial/BreakCom.h"
#include "comercial/CalhauData.h"
#include "comercial/Insercao.h"
#include "comercial/LogExportacaoData.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComCalhau.h"
#include "comercial/ProgComVinhetas.h"
#include "comercial/ProgMus.h"
#include "comercial/ProgramacaoBO.h"
#include "comercial/VinhetaData.h"

#include "core/TimeFormat.h"
#include "data/DataSet.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace exportacaodia {

const QDate Segunda(2026, 12, 14);

TProgComAmbiente expAmbiente(const QDate &hoje = Segunda, const QTime &hora = QTime(0, 0))
{
    TProgComAmbiente a;
    a.Agora = [hoje, hora] { return QDateTime(hoje, hora); };
    return a;
}

std::int64_t expSeg(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

std::int64_t expHh(int h, int m = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m));
}

TBreakCom &expNovoBreak(TProgCom &prog, std::int64_t horario, std::int64_t maximo, bool rede = true)
{
    auto bk = std::make_unique<TBreakCom>(prog.Data(), horario, prog.Ambiente());
    bk->SetTempoMax(maximo);
    bk->SetRede(rede);
    TBreakCom &ref = *bk;
    prog.AdicionarBreak(std::move(bk));
    return ref;
}

TInsercao *expInsercao(TBreakCom &bk, const QString &nome, TOrdemNoBreak ordem = onbLivre, std::int64_t tempo = 0)
{
    auto *i = new TInsercao;
    i->TituloID = nome;
    i->Titulo = nome;
    i->ClienteID = nome;
    i->Tempo = tempo;
    i->Posicionamento = ordem;
    bk.AdicionarInsercao(i, -1);
    return i;
}

QString expNomes(const TBreakCom &bk)
{
    QStringList l;
    for (const TInsercao *i : bk.Insercoes())
        l << (TProgComVinhetas::EhVinheta(*i) ? QStringLiteral("V")
                                              : (i->Titulo.isEmpty() ? i->MaterialID : i->Titulo));
    return l.join(u' ');
}

} // namespace exportacaodia

using namespace exportacaodia;

// The vignette every request gets (or none), with a fixed time.
class TExpFonteFixa : public IFonteVinhetas
{
public:
    QString codigo = QStringLiteral("V1");
    std::int64_t tempo = 0;
    QString ObterVinheta(QChar, const QDate &, const QString &) override { return codigo; }
    void Preencher(TInsercao &ins) override
    {
        if (ins.CodigoVinheta.isEmpty()) {
            ins.Titulo = TituloNenhumaVinhetaValida;
            return;
        }
        ins.Titulo = QStringLiteral("Vinheta");
        ins.Arquivo = QStringLiteral("vinheta.mp3");
        ins.Tempo = tempo;
    }
};

TEST(Vinhetas, ValidityByKindDateTimeAndWeekday)
{
    TVinhetaValidade v;
    v.Abre = true;
    v.HoraInicio = QStringLiteral("0800");
    v.HoraFim = QStringLiteral("1200");
    for (bool &d : v.Dias)
        d = false;
    v.Dias[1] = true; // Monday
    v.DataInicio = QDate(2026, 12, 1);
    v.DataFim = QDate(2026, 12, 21);
    struct Caso
    {
        QChar tipo;
        QDate dia;
        const char *hora;
        bool valida;
    } casos[] = {
        {u'A', Segunda, "1030", true},
        {u'A', Segunda, "0800", true},
        {u'A', Segunda, "1200", true},
        {u'A', Segunda, "1201", false},
        {u'A', Segunda, "1800", false},
        {u'A', QDate(2026, 12, 13), "1030", false}, // Sunday
        {u'F', Segunda, "1030", false},
        {u'I', Segunda, "1030", false},
        {u'A', QDate(2026, 12, 21), "1030", true}, // last day, a Monday
        {u'A', QDate(2026, 12, 28), "1030", false}, // after the end
        {u'A', QDate(2026, 11, 30), "1030", false}, // before the start
    };
    for (const Caso &c : casos)
        EXPECT_EQ(VinhetaRegras::Valida(v, c.tipo, c.dia, QString::fromLatin1(c.hora)), c.valida)
            << c.tipo.toLatin1() << " " << c.dia.toString().toStdString() << " " << c.hora;
}

TEST(Vinhetas, SaveChecksInOrder)
{
    const auto valida = [] {
        TVinhetaValidade v;
        v.Intra = true;
        return v;
    };
    struct Caso
    {
        std::function<void(TVinhetaValidade &)> mudar;
        std::int64_t tempo;
        const char *mensagem;
    } casos[] = {
        {[](TVinhetaValidade &) {}, 30, ""},
        {[](TVinhetaValidade &v) {
             v.DataInicio = QDate(2026, 12, 2);
             v.DataFim = QDate(2026, 12, 1);
         },
         30, "Data fim precisa ser maior ou igual a data início."},
        {[](TVinhetaValidade &v) { v.HoraInicio = QStringLiteral("2460"); }, 30, "Hora inválida."},
        {[](TVinhetaValidade &v) { v.HoraFim = QStringLiteral("12"); }, 30, "Hora inválida."},
        {[](TVinhetaValidade &v) {
             v.HoraInicio = QStringLiteral("1300");
             v.HoraFim = QStringLiteral("1200");
         },
         30, "Hora fim precisa ser maior ou igual a hora início."},
        {[](TVinhetaValidade &) {}, 0, "Tempo inválido. Precisa ser maior que zero."},
        {[](TVinhetaValidade &v) { v.Intra = false; }, 30,
         "Você precisa selecionar pelo menos um tipo de posicionamento."},
    };
    for (const Caso &c : casos) {
        TVinhetaValidade v = valida();
        c.mudar(v);
        EXPECT_EQ(VinhetaRegras::MotivoRecusa(v, c.tempo), QString::fromUtf8(c.mensagem)) << c.mensagem;
    }
}

TEST(Vinhetas, InnerVignettesEveryThreeInsertions)
{
    struct Caso
    {
        int insercoes;
        bool abertura;
        const char *esperado;
    } casos[] = {
        {9, false, "I0 I1 I2 V I3 I4 I5 V I6 I7 I8"},
        {8, false, "I0 I1 I2 V I3 I4 I5 I6 I7"},
        {8, true, "V I0 I1 I2 V I3 I4 I5 I6 I7"},
    };
    for (const Caso &c : casos) {
        TProgCom dia(Segunda, expAmbiente());
        TBreakCom &bk = expNovoBreak(dia, expHh(10), expSeg(600));
        if (c.abertura) {
            auto *a = new TInsercao;
            a->SetTipo(tiVinhetaAbre);
            a->Posicionamento = onbAbre;
            a->CodigoVinheta = QStringLiteral("V0");
            bk.AdicionarInsercao(a, -1);
        }
        for (int i = 0; i < c.insercoes; ++i)
            expInsercao(bk, QStringLiteral("I%1").arg(i));
        // The rebuild takes the opening out first; put it back through the rebuild itself.
        TExpFonteFixa fonte;
        TProgComVinhetas v;
        v.Prog = &dia;
        v.Vinhetas = &fonte;
        v.InserirVinhetaAbre = c.abertura;
        v.InserirVinhetaIntra = true;
        v.IntervaloVinhetas = 3;
        v.Executar();
        EXPECT_EQ(expNomes(bk), QString::fromLatin1(c.esperado)) << c.insercoes << " " << c.abertura;
    }
}

TEST(Vinhetas, OpeningAndClosingRespectNaoColarPastBreaksAndPlaceholder)
{
    TProgCom dia(Segunda, expAmbiente(Segunda, QTime(11, 0)));
    TBreakCom &passado = expNovoBreak(dia, expHh(10), expSeg(600));
    TBreakCom &normal = expNovoBreak(dia, expHh(12), expSeg(600));
    TBreakCom &semColar = expNovoBreak(dia, expHh(13), expSeg(600));
    TBreakCom &vazio = expNovoBreak(dia, expHh(14), expSeg(600));
    auto *antiga = new TInsercao;
    antiga->SetTipo(tiVinhetaAbre);
    antiga->CodigoVinheta = QStringLiteral("ANTIGA");
    passado.AdicionarInsercao(antiga, -1);
    expInsercao(passado, QStringLiteral("P"));
    expInsercao(normal, QStringLiteral("N"));
    expInsercao(semColar, QStringLiteral("S1"))->NaoColarVinheta = true;
    expInsercao(semColar, QStringLiteral("S2"));
    TExpFonteFixa fonte;
    TProgComVinhetas v;
    v.Prog = &dia;
    v.Vinhetas = &fonte;
    v.InserirVinhetaAbre = v.InserirVinhetaFecha = true;
    v.Executar();
    v.Executar(); // the second run removes the first run's vignettes
    EXPECT_EQ(expNomes(passado), QStringLiteral("V P"));
    EXPECT_EQ(passado.Insercoes()[0]->CodigoVinheta, QStringLiteral("ANTIGA"));
    EXPECT_EQ(expNomes(normal), QStringLiteral("V N V"));
    EXPECT_EQ(expNomes(semColar), QStringLiteral("S1 S2 V"));
    EXPECT_EQ(expNomes(vazio), QString());

    // No vignette valid: the break still gets a placeholder of time 0, which the exporter
    // reports and does not export.
    fonte.codigo.clear();
    v.InserirEmBreakVazio = true;
    v.InserirVinhetaFecha = false;
    v.Executar();
    ASSERT_EQ(vazio.Insercoes().Count(), 1);
    EXPECT_EQ(vazio.Insercoes()[0]->Titulo, TituloNenhumaVinhetaValida);
    EXPECT_EQ(vazio.Insercoes()[0]->Tempo, 0);
    TProgramacao prog(expAmbiente(Segunda, QTime(11, 0)));
    QStringList log;
    prog.SetData(Segunda);
    TBreakCom &bk = expNovoBreak(prog.Comercial(), expHh(14), expSeg(600));
    auto *placeholder = new TInsercao;
    placeholder->SetTipo(tiVinhetaAbre);
    placeholder->Titulo = TituloNenhumaVinhetaValida;
    bk.AdicionarInsercao(placeholder, -1);
    prog.LogarVinhetasInvalidas(log);
    EXPECT_EQ(log, QStringList{
                       QStringLiteral("- Vinheta não exportada, nenhuma vinheta válida: Break (14:00) - Posição(0)")});
}

namespace {

TCalhau expCalhau(const char *id, int segundos, const char *tema = "")
{
    TCalhau c;
    c.MaterialID = QString::fromLatin1(id);
    c.Descricao = c.MaterialID;
    c.Tempo = expSeg(segundos);
    c.Tema = QString::fromLatin1(tema);
    c.Arquivo = c.MaterialID + QStringLiteral(".mp3");
    return c;
}

QString expFillers(const TBreakCom &bk)
{
    QStringList l;
    for (const TInsercao *i : bk.Insercoes())
        if (i->CalhauDeMaterial())
            l << i->MaterialID;
    return l.join(u' ');
}

// Always the first available material.
int expPrimeiro(int)
{
    return 0;
}

} // namespace

TEST(Calhaus, LongestFirstThenTheNextThatFits)
{
    TProgCom dia(Segunda, expAmbiente());
    TBreakCom &bk = expNovoBreak(dia, expHh(10), expSeg(40));
    TBreakCom &local = expNovoBreak(dia, expHh(11), expSeg(40), false);
    TProgComCalhau::ProgramarCalhaus(
        dia, {expCalhau("C10", 10), expCalhau("C30", 30), expCalhau("C15", 15), expCalhau("C0", 0)}, expPrimeiro);
    EXPECT_EQ(expFillers(bk), QStringLiteral("C30 C10"));
    EXPECT_EQ(bk.TempoDisponivel(), 0);
    EXPECT_EQ(expFillers(local), QString());
    EXPECT_EQ(bk.Insercoes()[0]->Arquivo, QStringLiteral("C30.mp3"));
}

TEST(Calhaus, NoneValidOrOnlyZeroDurationsIsRefusedAndPastBreaksStay)
{
    TProgCom dia(Segunda, expAmbiente(Segunda, QTime(12, 0)));
    TBreakCom &passado = expNovoBreak(dia, expHh(10), expSeg(60));
    TCalhau vencido = expCalhau("V", 30);
    vencido.DataFim = Segunda.addDays(-1);
    for (const std::vector<TCalhau> &lista : {std::vector<TCalhau>{}, {expCalhau("Z", 0)}, {vencido}}) {
        try {
            TProgComCalhau::ProgramarCalhaus(dia, lista, expPrimeiro);
            ADD_FAILURE() << "no refusal";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nenhum material calhau disponível para essa data!"));
        }
    }
    TProgComCalhau::ProgramarCalhaus(dia, {expCalhau("A", 30)}, expPrimeiro);
    EXPECT_EQ(expFillers(passado), QString());
}

TEST(Calhaus, ThemesNeverRepeatInABreakAndEachBreakDrawsAfresh)
{
    TProgCom dia(Segunda, expAmbiente());
    TBreakCom &b1 = expNovoBreak(dia, expHh(10), expSeg(90));
    TBreakCom &b2 = expNovoBreak(dia, expHh(11), expSeg(30));
    TProgComCalhau::ProgramarCalhaus(dia, {expCalhau("A", 30, "Pão"), expCalhau("B", 30, "Pão"), expCalhau("C", 30)},
                                     expPrimeiro);
    EXPECT_EQ(expFillers(b1), QStringLiteral("A C"));
    // The draws of the first break do not count against the second one.
    EXPECT_EQ(expFillers(b2).size(), 1);
    EXPECT_EQ(b2.TempoDisponivel(), 0);
}

TEST(Calhaus, PlacesBetweenFreeInsertionsNeverAfterTheClosing)
{
    TProgCom dia(Segunda, expAmbiente());
    TBreakCom &bk = expNovoBreak(dia, expHh(10), expSeg(300));
    expInsercao(bk, QStringLiteral("A1"), onbAbre);
    expInsercao(bk, QStringLiteral("L1"));
    expInsercao(bk, QStringLiteral("L2"));
    expInsercao(bk, QStringLiteral("L3"));
    expInsercao(bk, QStringLiteral("F1"), onbFecha);
    TProgComCalhau::ProgramarCalhaus(
        dia, {expCalhau("C1", 60), expCalhau("C2", 60), expCalhau("C3", 60), expCalhau("C4", 60)}, expPrimeiro);
    EXPECT_EQ(expNomes(bk), QStringLiteral("A1 L1 C1 L2 C2 L3 C3 C4 F1"));
    TProgComCalhau::RemoverCalhaus(dia);
    EXPECT_EQ(expNomes(bk), QStringLiteral("A1 L1 L2 L3 F1"));
}

TEST(Calhaus, TheDrawGivesEachMaterialOncePerCycle)
{
    std::vector<int> indices{1, 0, 0, 0};
    std::size_t n = 0;
    TSorteadorCalhau s(expSeg(30), [&](int) { return indices[n++]; });
    s.Adicionar(QStringLiteral("A"));
    s.Adicionar(QStringLiteral("B"));
    EXPECT_EQ(s.Sortear(), QStringLiteral("B"));
    EXPECT_EQ(s.Sortear(), QStringLiteral("A"));
    // A new cycle starts from both.
    EXPECT_EQ(s.Sortear(), QStringLiteral("B"));
    EXPECT_EQ(s.Sortear(), QStringLiteral("A"));
}

namespace {

TItemMus *expItem(TProgMus &mus, int hora, TObservavel *o)
{
    mus.Items.push_back(std::make_unique<TItemMus>(hora, int(mus.Items.size()) + 1, o));
    return mus.Items.back().get();
}

TBreakMus *expBreakMus(std::int64_t horario)
{
    return new TBreakMus(horario);
}

} // namespace

TEST(Programacao, WithoutMusicEachCommercialBreakIsAnItemOfItsHour)
{
    TProgramacao prog(expAmbiente());
    prog.SetData(Segunda);
    expNovoBreak(prog.Comercial(), expHh(9, 30), expSeg(60));
    expNovoBreak(prog.Comercial(), expHh(10), expSeg(60));
    prog.Mesclar();
    ASSERT_EQ(prog.Items().size(), 2u);
    EXPECT_EQ(prog.Items()[0]->Hora, 9);
    EXPECT_EQ(prog.Items()[1]->Hora, 10);
    EXPECT_FALSE(prog.Items()[0]->FOwnItem);
    EXPECT_EQ(prog.Items()[0]->Item, &prog.Comercial().Break(0));
    QStringList log;
    prog.LogarBreaksMusicalComercial(log);
    EXPECT_TRUE(log.isEmpty());
}

TEST(Programacao, UnmatchedBreaksOfEitherSideAreReported)
{
    TProgramacao prog(expAmbiente());
    prog.SetData(Segunda);
    TBreakCom &b930 = expNovoBreak(prog.Comercial(), expHh(9, 30), expSeg(60));
    expNovoBreak(prog.Comercial(), expHh(10, 30), expSeg(60));
    auto *m = new TMusica;
    m->FNome = QStringLiteral("Canção");
    expItem(prog.Musical(), 9, m);
    TItemMus *i930 = expItem(prog.Musical(), 9, expBreakMus(expHh(9, 30)));
    expItem(prog.Musical(), 10, expBreakMus(expHh(10)));
    prog.Mesclar();
    ASSERT_EQ(prog.Items().size(), 3u);
    EXPECT_EQ(i930->Item, &b930);
    EXPECT_FALSE(i930->FOwnItem);
    EXPECT_NE(dynamic_cast<TBreakMus *>(prog.Items()[2]->Item), nullptr);
    QStringList log;
    prog.LogarBreaksMusicalComercial(log);
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("- Break na programação Musical não encontrado na programação Comercial: 10:00"),
                     QStringLiteral("- Break na programação Comercial não encontrado na programação Musical: 10:30")}));
    // Merging again changes nothing and frees nothing twice; a new day drops it all.
    prog.Mesclar();
    EXPECT_EQ(i930->Item, &b930);
    prog.SetData(Segunda.addDays(1));
    EXPECT_TRUE(prog.Items().empty());
}

TEST(Programacao, MissingMusicScheduleIsRefusedOnlyWhenConfigured)
{
    TProgramacao prog(expAmbiente());
    prog.SetData(Segunda);
    EXPECT_NO_THROW(prog.VerificarExistenciaProgramacaoMusical(false));
    try {
        prog.VerificarExistenciaProgramacaoMusical(true);
        ADD_FAILURE() << "no refusal";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Programação musical inexistente para o dia 14/12/2026. O sistema está configurado "
                                 "para não permitir exportação sem programação musical."));
    }
}

TEST(Programacao, MusicChecksNameHourPositionAndNames)
{
    TProgMus mus(Segunda);
    auto *p = new TItemPrograma;
    p->Programa = QStringLiteral("Manhã");
    p->Descricao = QStringLiteral("Abertura");
    mus.Items.push_back(std::make_unique<TItemMus>(8, 3, p));
    auto *m = new TMusica;
    m->FInterprete = QStringLiteral("Artista");
    m->FNome = QStringLiteral("Canção");
    mus.Items.push_back(std::make_unique<TItemMus>(9, 1, m));
    QStringList log;
    mus.LogarItensProgramasSemArquivo(log);
    mus.LogarMusicasSemArquivo(log);
    EXPECT_EQ(log, (QStringList{QStringLiteral("- Sem Arquivo: 8 (3) Manhã Abertura"),
                                QStringLiteral("- Música sem Arquivo: 9 (1) Artista Canção")}));
}

TEST(LogExportacao, KeepsNinetyDaysBack)
{
    const QDateTime agora(QDate(2026, 12, 17), QTime(14, 30));
    EXPECT_TRUE(TDmLogExportacao::DiaArmazenado(QDate(2026, 12, 17), agora));
    EXPECT_TRUE(TDmLogExportacao::DiaArmazenado(QDate(2026, 9, 18), agora));
    EXPECT_FALSE(TDmLogExportacao::DiaArmazenado(QDate(2026, 9, 17), agora));
    TDmLogExportacao dm;
    dm.Agora = [agora] { return agora; };
    try {
        dm.Abrir(QDate(2026, 9, 1));
        ADD_FAILURE() << "no refusal";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O sistema só armazena os registros dos últimos 90 dias."));
    }
}

TEST(ItensDeProgramas, RotationNeverRepeatsAFileAndKeepsHandChoices)
{
    const TProgMusItensDeProgramas::TArquivos f123{{QStringLiteral("F1"), QStringLiteral("f1.mp3"), {}, 10, 0},
                                                   {QStringLiteral("F3"), QStringLiteral("f3.mp3"), {}, 30, 0},
                                                   {QStringLiteral("F2"), QStringLiteral("f2.mp3"), {}, 20, 0}};
    const TProgMusItensDeProgramas::TArquivos unico{{QStringLiteral("U"), QStringLiteral("u.mp3"), {}, 5, 0}};
    std::vector<TLinhaItemPrograma> linhas(7);
    for (int i = 0; i < 4; ++i)
        linhas[std::size_t(i)].ItemID = QStringLiteral("ITEM");
    linhas[4].ItemID = QStringLiteral("ITEM");
    linhas[4].ArquivoID = QStringLiteral("F2"); // chosen by hand
    linhas[5].ItemID = QStringLiteral("UNICO");
    linhas[6].ItemID = QStringLiteral("UNICO");
    std::vector<TLinhaItemPrograma *> ponteiros;
    for (TLinhaItemPrograma &l : linhas)
        ponteiros.push_back(&l);
    TProgMusItensDeProgramas escolha;
    escolha.Sorteio = [](int n) { return n - 1; }; // no exchange: the sorted deck
    // The rows point into the files they were given: the map outlives them.
    const std::map<QString, TProgMusItensDeProgramas::TArquivos> arquivos{{QStringLiteral("ITEM"), f123},
                                                                          {QStringLiteral("UNICO"), unico}};
    escolha.Preencher(ponteiros, arquivos);
    QStringList primeiros;
    for (int i = 0; i < 3; ++i)
        primeiros << linhas[std::size_t(i)].ArquivoID;
    primeiros.sort();
    EXPECT_EQ(primeiros, (QStringList{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}));
    EXPECT_NE(linhas[3].ArquivoID, linhas[2].ArquivoID);
    EXPECT_EQ(linhas[3].Automatico, QStringLiteral("1"));
    EXPECT_EQ(linhas[4].ArquivoID, QStringLiteral("F2"));
    EXPECT_EQ(linhas[4].Escolhido, nullptr);
    EXPECT_EQ(linhas[5].ArquivoID, QStringLiteral("U"));
    EXPECT_EQ(linhas[6].ArquivoID, QStringLiteral("U"));
    ASSERT_NE(linhas[5].Escolhido, nullptr);
    EXPECT_EQ(linhas[5].Escolhido->Arquivo, QStringLiteral("u.mp3"));

    // By hand from a row holding F1: F3, F1, F2, then F1 from a new deck.
    TProgMusItensDeProgramas editor;
    TLinhaItemPrograma linha;
    linha.ItemID = QStringLiteral("ITEM");
    linha.ArquivoID = QStringLiteral("F1");
    QStringList trocas;
    for (int i = 0; i < 4; ++i) {
        editor.Trocar(linha, f123);
        trocas << linha.ArquivoID;
    }
    EXPECT_EQ(trocas,
              (QStringList{QStringLiteral("F3"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F1")}));
    EXPECT_EQ(linha.Automatico, QStringLiteral("0"));
}

TEST(ProgMusDAO, AnnouncementsAreNumberedWithinTheirHour)
{
    TDataSet linhas;
    linhas.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 1);
    linhas.AddField(QStringLiteral("HORA"), TFieldType::ftInteger);
    linhas.AddField(QStringLiteral("POSICAO"), TFieldType::ftInteger);
    linhas.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 60);
    linhas.CreateDataSet();
    for (const auto &[hora, posicao] : {std::pair{8, 1}, {8, 2}, {8, 3}, {9, 1}}) {
        linhas.Append();
        linhas.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("L"));
        linhas.FieldByName(QStringLiteral("HORA")).SetAsInteger(hora);
        linhas.FieldByName(QStringLiteral("POSICAO")).SetAsInteger(posicao);
        linhas.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Locução"));
        linhas.Post();
    }
    TProgMus prog(QDate(2024, 12, 14));
    TProgMusDAO().Montar(prog, linhas, QStringLiteral("LOC"));
    QStringList arquivos;
    for (const auto &item : prog.Items)
        if (auto *l = dynamic_cast<TLocucao *>(item->Item))
            arquivos << l->Arquivo;
    EXPECT_EQ(arquivos, (QStringList{QStringLiteral("LOC1412.08.01"), QStringLiteral("LOC1412.08.02"),
                                     QStringLiteral("LOC1412.08.03"), QStringLiteral("LOC1412.09.01")}));
}
