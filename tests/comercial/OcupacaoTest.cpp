// The occupancy consults without a server: the reference spots a free time holds (frames made
// seconds before dividing, at 1 and at 25 units per second), the red of a cell, the hours that
// have passed, the totals of a client's hour range, and the commercial occupancy laid out over
// ten days (seven in the break tabs, every day in the hour tab) with its colours.

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/OcupacaoData.h"
#include "comercial/OcupacaoRegras.h"
#include "comercial/OcupacaoTelas.h"
#include "comercial/ProgCom.h"

#include "ui/grid/GridView.h"

#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/CustomDM.h"
#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "ComercialTelasFixture.h"
#include "pivot/PivotAreaZone.h"
#include "pivot/PivotGrid.h"
#include "data/Field.h"
#include "core/TimeFormat.h"

#include "data/DataSet.h"
#include "data/SQLUtils.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>
#include <QLabel>
#include <QMap>
#include <QTabWidget>

namespace {

// Holds the unit rate for one scope. The rate is shared by the whole process, so the destructor
// puts back the one it found, even when an ASSERT leaves the test early. Nested holders unwind in
// reverse order, each restoring the rate of the one outside it.
struct TTaxaOcupacao
{
    explicit TTaxaOcupacao(int taxa) : anterior(int(TTimeFormat::FramesPorSegundo()))
    {
        TTimeFormat::DefinirUnidadesPorSegundo(taxa);
    }
    ~TTaxaOcupacao() { TTimeFormat::DefinirUnidadesPorSegundo(anterior); }
    int anterior;
};

// The dialect the data sets' date check asks, installed for the test when the process has none.
struct TDialetoOcupacao
{
    // Stays false when a dialect was already there, so the destructor removes only what this
    // object installed and leaves another owner's dialect in place.
    bool instalado = false;
    TDialetoOcupacao()
    {
        // GetSQLUtils throws when no dialect is installed, and that exception is the only test for
        // its absence used here; the SQL Server dialect then fills the gap.
        try {
            GetSQLUtils();
        } catch (const std::exception &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
            instalado = true;
        }
    }
    ~TDialetoOcupacao()
    {
        if (instalado)
            TSQLUtils::Uninstall();
    }
};

} // namespace

// Each case sets its own rate, since the same frame count means different times: 75 frames are 75
// s at rate 1 but 3 s at rate 25.
TEST(OcupacaoRegras, FreeTimeIsMadeSecondsBeforeDividingByTheReferenceSpot)
{
    struct Caso
    {
        int taxa;
        std::int64_t frames;
        int segundos;
        int insercoes;
    };
    // Frames become whole seconds first, then whole spots: 75 / 30 gives 2, 3 / 30 gives 0, and 60
    // * 25 frames are 60 s, exactly 2. Zero or negative time holds no spot. A reference of 0 s
    // counts as 1 s, so 75 s give 75 instead of a division by zero.
    for (const Caso &c : {Caso{1, 75, 30, 2}, Caso{25, 75, 30, 0}, Caso{25, 75 * 25, 30, 2}, Caso{25, 60 * 25, 30, 2},
                          Caso{1, 0, 30, 0}, Caso{1, -10, 30, 0}, Caso{1, 75, 0, 75}}) {
        TTaxaOcupacao taxa(c.taxa);
        EXPECT_EQ(OcupacaoRegras::Insercoes(c.frames, c.segundos), c.insercoes) << c.taxa << " " << c.frames;
    }
    // The reduced text of 75 frames at one unit per second.
    TTaxaOcupacao taxa(1);
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontosReduzido(75), QStringLiteral("1:15"));
}

TEST(OcupacaoRegras, CellRedByStrengthHoursPassedAndTheClientRange)
{
    EXPECT_EQ(OcupacaoRegras::CorValor(0), OcupacaoRegras::CorVazia);
    // Strength 100 is the full red and anything above stays there, as 3 * 34 = 102 shows. Below it
    // the red is lightened by what is lacking: strength 30 is lightened by 100 - 30 = 70. Zero has
    // a colour of its own.
    EXPECT_EQ(OcupacaoRegras::CorValor(100), OcupacaoRegras::CorVermelha);
    EXPECT_EQ(OcupacaoRegras::CorValor(3 * 34), OcupacaoRegras::CorVermelha);
    EXPECT_EQ(OcupacaoRegras::CorValor(30), ClarearCor(OcupacaoRegras::CorVermelha, 70));
    const QDateTime agora(QDate(2026, 3, 10), QTime(14, 20));
    EXPECT_TRUE(OcupacaoRegras::HoraPassada(QDate(2026, 3, 9), 23, agora));
    // The hour under way already counts as passed: at 14:20 hour 14 is gone and 15 is not. The
    // date decides first, so hour 23 of yesterday is passed and hour 0 of tomorrow is not.
    EXPECT_TRUE(OcupacaoRegras::HoraPassada(QDate(2026, 3, 10), 14, agora));
    EXPECT_FALSE(OcupacaoRegras::HoraPassada(QDate(2026, 3, 10), 15, agora));
    EXPECT_FALSE(OcupacaoRegras::HoraPassada(QDate(2026, 3, 11), 0, agora));

    std::array<int, 24> horas{};
    horas[7] = 2;
    horas[8] = 3;
    horas[19] = 1;
    // Hours 7 and 19 fall outside 8 to 18, so they enter Total (2 + 3 + 1 = 6) but not TotalFaixa
    // (3), and the share is 3 / 6 = 50%.
    const OcupacaoRegras::TTotaisFaixa t = OcupacaoRegras::TotaisFaixa(horas, 8, 18);
    EXPECT_EQ(t.Total, 6);
    EXPECT_EQ(t.TotalFaixa, 3);
    EXPECT_DOUBLE_EQ(t.Percentual, 50.0);
    // With no insertions at all the share is 0, not a division by zero.
    EXPECT_DOUBLE_EQ(OcupacaoRegras::TotaisFaixa({}, 8, 18).Percentual, 0.0);
    horas = {};
    horas[8] = 1;
    horas[20] = 2;
    // The percentage is rounded to two decimals: 1 of 3 gives 33.33 and, below, 1 of 6 gives
    // 16.67. The comparison would fail on the unrounded quotient.
    EXPECT_DOUBLE_EQ(OcupacaoRegras::TotaisFaixa(horas, 8, 18).Percentual, 33.33);
    horas[20] = 5;
    EXPECT_DOUBLE_EQ(OcupacaoRegras::TotaisFaixa(horas, 8, 18).Percentual, 16.67);
}

TEST(OcupacaoRegras, TheCompensationConditionCarriesTheIdsAsTextNotAsSql)
{
    // Each list becomes one quoted literal with its ids joined by commas. The comma is therefore
    // the separator, which is why one found inside an id is dropped.
    EXPECT_EQ(TRessarcimentoHorarioPoliticoDM::Condicao({QStringLiteral("{A}"), QStringLiteral("{B}")},
                                                        {QStringLiteral("{F}")}),
              QStringLiteral("RAMOS_E_FORMATOS('{A},{B}', '{F}')"));
    // A quote or a comma inside an id cannot end the literal or add an id.
    EXPECT_EQ(TRessarcimentoHorarioPoliticoDM::Condicao({QStringLiteral("x') OR 1=1 --")}, {QStringLiteral("a,b")}),
              QStringLiteral("RAMOS_E_FORMATOS('x) OR 1=1 --', 'ab')"));
}

TEST(OcupacaoComercialTela, TenDaysShowSevenInTheBreakTabsAndEveryDayInTheHours)
{
    // At rate 1 a frame is a second, so the 120 and 45 below read as seconds. Both holders are
    // declared before the form and so outlive it.
    TTaxaOcupacao taxa(1);
    TDialetoOcupacao dialeto;
    TFormOcupacaoComercial form;
    form.SetSegundosParaPrecoMedio(30);
    EXPECT_EQ(form.Abas->tabText(0), QStringLiteral("Breaks Disponíveis (30s)"));
    const QDate hoje(2026, 3, 10);
    // A fixed clock replaces the real one, and the days share it. At 14:20 today's 9:00 break is
    // past and its 15:00 break is still to come, which the colours below depend on.
    form.Agora = [hoje] { return QDateTime(hoje, QTime(14, 20)); };
    TProgComAmbiente ambiente;
    ambiente.Agora = form.Agora;
    std::vector<std::unique_ptr<TProgCom>> dias;
    for (int d = 0; d < 10; ++d) {
        auto prog = std::make_unique<TProgCom>(hoje.addDays(d), ambiente);
        // The breaks go in by time, so in every day index 0 is the 9:00 break and index 1 the
        // 15:00 one; the grid rows checked below follow the same order.
        for (int h : {9, 15}) {
            auto bk =
                std::make_unique<TBreakCom>(hoje.addDays(d), TTimeFormat::DateTimeToFrames(QTime(h, 0)), ambiente);
            bk->SetTempoMax(120);
            prog->AdicionarBreak(std::move(bk));
        }
        if (d == 0) {
            // The 15:00 break of today holds 45 of its 120 s: 75 s free, two 30-s spots.
            auto *i = new TInsercao;
            i->Tempo = 45;
            prog->Break(1).AdicionarInsercao(i, -1);
        }
        dias.push_back(std::move(prog));
    }
    // The days are handed over by move, so dias must not be read after this call.
    form.Montar(std::move(dias));

    ASSERT_NE(form.DataSet(), nullptr);
    EXPECT_EQ(form.DataSet()->RecordCount(), 10) << "the consult's data set: one row a day";
    TDataSet *disp = form.GridDisponiveis->DataSet();
    ASSERT_NE(disp, nullptr);
    // Three fields a day, with the day's index as suffix (H0, T0, N0 for today), for seven of the
    // ten days. The two rows are the two breaks of a day.
    EXPECT_EQ(disp->FieldCount(), 7 * 3);
    EXPECT_EQ(disp->RecordCount(), 2);
    EXPECT_EQ(form.GridHorarios->DataSet()->RecordCount(), 10);
    EXPECT_EQ(form.GridOcupados->DataSet()->FieldCount(), 7 * 3);

    TGridDataController &c = form.GridDisponiveis->Controller();
    const int livre = c.IndexOfField(QStringLiteral("T0"));
    const int insercoes = c.IndexOfField(QStringLiteral("N0"));
    // A missing field gives a negative index, so the test stops here before using it as a column.
    ASSERT_GE(livre, 0);
    ASSERT_GE(insercoes, 0);
    EXPECT_EQ(c.DisplayText(1, livre), QStringLiteral("1:15"));
    EXPECT_EQ(c.DisplayText(1, insercoes), QStringLiteral("2"));
    // The cell's red: strength 3 x 2 spots.
    const QVariant fundo = form.GridDisponiveis->Model().EstiloCelula(1, insercoes, Qt::BackgroundRole);
    // The colour constants are 32-bit ARGB values, hence the comparison through rgba() and not
    // between QColor objects.
    EXPECT_EQ(fundo.value<QBrush>().color().rgba(), OcupacaoRegras::CorValor(6));
    // The view's model hands the colour to the painting.
    const QModelIndex celula = form.GridDisponiveis->Model().IndexOfRecord(1, insercoes);
    EXPECT_EQ(form.GridDisponiveis->Model().data(celula, Qt::BackgroundRole).value<QBrush>().color().rgba(),
              OcupacaoRegras::CorValor(6));
    // Today's 9:00 break has passed: silver; tomorrow's is green... blue for the second day.
    const int hora0 = c.IndexOfField(QStringLiteral("H0"));
    const int hora1 = c.IndexOfField(QStringLiteral("H1"));
    EXPECT_EQ(form.GridDisponiveis->Model().EstiloCelula(0, hora0, Qt::BackgroundRole).value<QBrush>().color().rgba(),
              OcupacaoRegras::CorPrata);
    // Tomorrow's 9:00 has not passed, so the cell keeps the colour of its day instead of silver.
    EXPECT_EQ(form.GridDisponiveis->Model().EstiloCelula(0, hora1, Qt::BackgroundRole).value<QBrush>().color().rgba(),
              ClarearCor(OcupacaoRegras::CorAzul, 50));

    // Hours: today's 0h-14h silver, 15h coloured by its free time.
    TGridDataController &h = form.GridHorarios->Controller();
    ASSERT_GE(h.IndexOfField(QStringLiteral("15")), 0);
    ASSERT_GE(h.IndexOfField(QStringLiteral("09")), 0);
    // Hour 14 has no break, yet it is silver: the colour of a passed hour does not depend on there
    // being anything in it.
    const QVariant h14 =
        form.GridHorarios->Model().EstiloCelula(0, h.IndexOfField(QStringLiteral("14")), Qt::BackgroundRole);
    const QVariant h15 =
        form.GridHorarios->Model().EstiloCelula(0, h.IndexOfField(QStringLiteral("15")), Qt::BackgroundRole);
    EXPECT_EQ(h14.value<QBrush>().color().rgba(), OcupacaoRegras::CorPrata);
    // Here the strength is the spot count itself, 75 / 30 = 2, without the factor 3 of the break
    // tab.
    EXPECT_EQ(h15.value<QBrush>().color().rgba(), OcupacaoRegras::CorValor(2));
    EXPECT_EQ(h.DisplayText(0, h.IndexOfField(QStringLiteral("15"))), QStringLiteral("1:15"));
    // Row 1 is tomorrow, whose 9:00 break has no insertion, so all of its 120 s are free.
    EXPECT_EQ(h.DisplayText(1, h.IndexOfField(QStringLiteral("09"))), QStringLiteral("2:00"));
    // Footers: an hour without any break sums nothing and reads "00:00:00"; others the reduced form.
    EXPECT_EQ(h.TextoSumario(h.IndexOfField(QStringLiteral("03"))), QStringLiteral("00:00:00"));
    // The free time at 15h over the ten rows is 75 + 9 x 120 = 1155 s; the check asks only that
    // the footer differs from the text of an empty sum.
    EXPECT_NE(h.TextoSumario(h.IndexOfField(QStringLiteral("15"))), QStringLiteral("00:00:00"));
    // The occupied tab counts the break's insertions, not reference spots of its time.
    TGridDataController &o = form.GridOcupados->Controller();
    EXPECT_EQ(o.DisplayText(1, o.IndexOfField(QStringLiteral("N0"))), QStringLiteral("1"));
    EXPECT_EQ(o.DisplayText(0, o.IndexOfField(QStringLiteral("N0"))), QString()) << "an empty break shows nothing";
    // The legend names the colours the cells use, the reference spot included.
    ASSERT_NE(form.Legenda, nullptr);
    EXPECT_TRUE(form.LegendaInsercoes->text().contains(QStringLiteral("30s")))
        << form.LegendaInsercoes->text().toStdString();
    QStringList amostras;
    // The colour samples are the legend's labels without text; their colour is found only in the
    // style sheet.
    for (QLabel *l : form.Legenda->findChildren<QLabel *>())
        if (l->text().isEmpty())
            amostras << l->styleSheet();
    ASSERT_EQ(amostras.size(), 4);
    // name() gives "#rrggbb" in lower case without the alpha, so the style sheets must write their
    // colours in that form to match.
    for (std::uint32_t cor : {ClarearCor(OcupacaoRegras::CorVerde, 50), ClarearCor(OcupacaoRegras::CorAzul, 50),
                              OcupacaoRegras::CorPrata, OcupacaoRegras::CorVermelha})
        EXPECT_TRUE(amostras.join(u'|').contains(QColor::fromRgba(cor).name()))
            << QColor::fromRgba(cor).name().toStdString();
}

// A cell's text turns red when any record under it aired a count other than the scheduled one,
// an empty count read as 0.
TEST(VerificarIrradiacaoTela, ACellIsRedWhereAiredDiffersFromScheduled)
{
    TServidorDeTeste servidor;
    servidor.Entrar();
    // The default provider is a bare pointer into servidor. It must be set before the form is
    // built and cleared before servidor goes out of scope, and the inner block makes sure the form
    // is destroyed before that.
    TCustomDM::SetDefaultProvider(&servidor.Provider());
    ComercialRegistrarParametros(servidor);
    {
        TFormVerificarIrradiacao form;
        TQueryDataSet &ds = *form.Dm()->cdsVerificarIrradiacao;
        ds.OpenEmpty();
        const QDateTime dia(QDate(2026, 3, 10), QTime());
        struct Linha
        {
            const char *cliente;
            QVariant programado, irradiado;
        };
        // The order of these rows matters: the checks below name records by position, 0 for
        // Padaria to 3 for Loja.
        for (const Linha &l : {Linha{"Padaria", 5, 4}, Linha{"Mercado", 5, 5}, Linha{"Farmácia", QVariant(), 0},
                               Linha{"Loja", QVariant(), 2}}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QString::fromUtf8(l.cliente));
            ds.FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDateTime(dia));
            // An invalid value leaves TOTAL unset, so the record holds an empty field and not a
            // written 0.
            if (l.programado.isValid())
                ds.FieldByName(QStringLiteral("TOTAL")).SetAsInteger(l.programado.toInt());
            ds.FieldByName(QStringLiteral("IRRADIADO")).SetAsInteger(l.irradiado.toInt());
            ds.Post();
        }
        EXPECT_TRUE(form.CelulaDivergente({0}));
        EXPECT_FALSE(form.CelulaDivergente({1}));
        EXPECT_FALSE(form.CelulaDivergente({2})) << "empty scheduled and nothing aired agree";
        EXPECT_TRUE(form.CelulaDivergente({3}));
        EXPECT_TRUE(form.CelulaDivergente({1, 0})) << "one differing record under the cell is enough";
        // A cell with no records under it has nothing to differ and stays uncoloured.
        EXPECT_FALSE(form.CelulaDivergente({}));
        // The grid paints by that rule.
        form.PivotGrid->refresh();
        const QAbstractItemModel &m = *form.PivotGrid->model();
        QMap<QString, QColor> cores;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c) {
                const QModelIndex i = m.index(r, c);
                const QList<int> linhas = form.PivotGrid->sourceRowsAt(i);
                // Totals and cells that gather several records are skipped, so that each colour
                // read belongs to a single client.
                if (m.data(i, TPivotGridModel::CellKindRole).toInt() == ckData
                    && !m.data(i, TPivotGridModel::TotalRole).toBool() && linhas.size() == 1)
                    cores[ds.ValueAt(linhas[0], ds.FieldByName(QStringLiteral("DESCRICAO"))).toString()] =
                        m.data(i, Qt::ForegroundRole).value<QColor>();
            }
        EXPECT_EQ(cores.value(QStringLiteral("Padaria")), QColor(Qt::red));
        EXPECT_EQ(cores.value(QStringLiteral("Loja")), QColor(Qt::red));
        // The fallback is red, so a Mercado cell that was never found fails here instead of
        // passing as "not red".
        EXPECT_NE(cores.value(QStringLiteral("Mercado"), QColor(Qt::red)), QColor(Qt::red));
        EXPECT_TRUE(cores.contains(QStringLiteral("Mercado")));
    }
    // Objects given to deleteLater wait for an event loop that the test does not run. They are
    // deleted here, while the data modules and the provider still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberarDmEmpresa();
    LiberarDmUsuario();
    ComercialLiberarParametros();
    TCustomDM::SetDefaultProvider(nullptr);
    // The parameter manager is shared by the process, so the company is cleared for the tests that
    // follow.
    GetParamManager().SetCompanyID(QString());
}

// The verification's one-letter figures name themselves on their field headers, and the
// duplicated-material warning heads it only while duplicates are allowed.
TEST(VerificarIrradiacaoTela, TheFiguresHaveHintsAndTheDuplicateWarningFollowsTheSetting)
{
    TServidorDeTeste servidor;
    servidor.Entrar();
    TCustomDM::SetDefaultProvider(&servidor.Provider());
    ComercialRegistrarParametros(servidor);
    TParamManager &p = GetParamManager();
    for (const bool bloquear : {true, false}) {
        // The setting is written before the form is built, and each pass builds a new form,
        // because the warning label exists or is null from construction on.
        p.SetParamValue(QStringLiteral("BloquearMaterialDuplicado"), bloquear);
        TFormVerificarIrradiacao form;
        EXPECT_EQ(form.AvisoMaterialDuplicado == nullptr, bloquear);
        if (!bloquear) {
            ASSERT_NE(form.AvisoMaterialDuplicado, nullptr);
            EXPECT_EQ(form.AvisoMaterialDuplicado->text(),
                      QStringLiteral("O bloqueio de material duplicado está desativado, isso "
                                     "compromete o relatório de irradiação do material."));
        }
        QMap<QString, QString> dicas;
        // The hints are keyed by the chip's name, so the checks do not depend on the order of the
        // headers.
        for (const TPivotFieldChip *chip : form.PivotGrid->findChildren<TPivotFieldChip *>())
            dicas[chip->name()] = chip->toolTip();
        EXPECT_EQ(dicas.value(QStringLiteral("P")), QStringLiteral("Programadas"));
        EXPECT_EQ(dicas.value(QStringLiteral("I")), QStringLiteral("Irradiadas"));
        EXPECT_EQ(dicas.value(QStringLiteral("C")), QStringLiteral("Contratadas"));
        EXPECT_EQ(dicas.value(QStringLiteral("B")), QStringLiteral("Calhaus"));
        EXPECT_EQ(dicas.value(QStringLiteral("Formato")), QString());
    }
    // The loop ends with blocking off, so it is turned on again before other tests use the shared
    // parameters.
    p.SetParamValue(QStringLiteral("BloquearMaterialDuplicado"), true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberarDmEmpresa();
    LiberarDmUsuario();
    ComercialLiberarParametros();
    TCustomDM::SetDefaultProvider(nullptr);
    p.SetCompanyID(QString());
}
