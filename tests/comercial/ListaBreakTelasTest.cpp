// The edit form of a break list: its two quick-filling buttons on a list held in memory.

#include "comercial/GerarHorariosForm.h"
#include "comercial/ListaBreakData.h"
#include "comercial/ListaBreakRegras.h"
#include "comercial/ListaBreakTelas.h"

#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"
#include "report/PreparedReport.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs f and hands back the text of its EValidationError, with the editor at fault in controle.
// When f throws nothing the text is empty and controle keeps its former value, so the text has to
// be looked at first.
QString mensagemDe(const std::function<void()> &f, QObject **controle)
{
    try {
        f();
    } catch (const EValidationError &e) {
        *controle = e.control();
        return QString::fromUtf8(e.what());
    }
    return {};
}

// An empty list "Semana", not stored.
void listaSemana(TDmListaBreak &dm)
{
    dm.cdsListasBreaks->OpenEmpty();
    dm.cdsListasBreaks->Append();
    dm.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
    dm.cdsListasBreaks->Post();
    dm.cdsBreaksLista->OpenEmpty();
}

// "Criar Breaks" at 08:00 and 09:00 (every hour at minute 0).
void gerarOitoENove(TFormListaBreakMan &form)
{
    // The index equals the hour and the end hour counts too, so 8 to 9 with one minute ticked
    // gives two times.
    form.FrameGerador->ComboHoraInicio->setCurrentIndex(8);
    form.FrameGerador->ComboHoraFim->setCurrentIndex(9);
    form.FrameGerador->ChecksMinutos.at(0)->setChecked(true);
    form.CriarBreaks();
}

} // namespace

TEST(ListaBreakTelas, CreatingTwiceAddsEachTimeOnceAndTheRangeErrorsPointAtTheirEditors)
{
    // Declared before the form, which keeps a pointer to it, so that it is destroyed after the
    // form.
    TDmListaBreak dm;
    listaSemana(dm);
    TFormListaBreakMan form(nullptr, false);
    form.SetDataModule(&dm);

    QObject *controle = nullptr;
    EXPECT_EQ(mensagemDe([&] { form.CriarBreaks(); }, &controle), TFormListaBreakMan::TextoSemTempoCriar);
    EXPECT_EQ(controle, form.EditTempo);

    form.EditTempo->setText(QStringLiteral("00:00:30"));
    for (int vez = 0; vez < 2; ++vez) {
        gerarOitoENove(form);
        // The second round meets 08:00 and 09:00 already in the list; adding them again would give
        // 4.
        EXPECT_EQ(dm.cdsBreaksLista->RecordCount(), 2) << vez;
        // The generator is cleared after each run.
        EXPECT_FALSE(form.FrameGerador->ChecksMinutos.at(0)->isChecked());
    }
    EXPECT_TRUE(form.LabelRodape->text().startsWith(QStringLiteral("2 horário(s)")));

    // A range that runs backwards is refused, not wrapped past midnight.
    form.MaskEditInicio->setText(QStringLiteral("23:59"));
    form.MaskEditFim->setText(QStringLiteral("00:00"));
    form.EditTempoBreak->setText(QStringLiteral("00:01:00"));
    EXPECT_EQ(mensagemDe([&] { form.AlterarTempo(); }, &controle), ListaBreakRegras::TextoFaixa);
    EXPECT_EQ(controle, form.MaskEditInicio);
    // The range is still reversed here, yet the missing time is what gets reported: AlterarTempo
    // checks the time before the range.
    form.EditTempoBreak->clear();
    EXPECT_EQ(mensagemDe([&] { form.AlterarTempo(); }, &controle), ListaBreakRegras::TextoSemTempo);
    EXPECT_EQ(controle, form.EditTempoBreak);

    // Both ends belong to the range, so 09:00 to 09:00 reaches exactly one break. The total goes
    // from 30 s + 30 s to 30 s + 60 s, the 00:01:30 in the footer.
    form.MaskEditInicio->setText(QStringLiteral("09:00"));
    form.MaskEditFim->setText(QStringLiteral("09:00"));
    form.EditTempoBreak->setText(QStringLiteral("00:01:00"));
    form.AlterarTempo();
    EXPECT_EQ(dm.cdsBreaksLista->RecordCount(), 2);
    EXPECT_TRUE(form.LabelRodape->text().endsWith(QStringLiteral("00:01:30")));
}

TEST(ListaBreakTelas, ThePrintoutIsTheGridAsShownUnderTheListsNameAndNeedsABreak)
{
    TDmListaBreak dm;
    listaSemana(dm);
    TFormListaBreakMan form(nullptr, false);
    form.SetDataModule(&dm);
    int impressoes = 0;
    QStringList textos;
    // Takes the place of the preview: counts the reports and collects the texts of their pages.
    form.Visualizar = [&](const TPreparedReport &r) {
        ++impressoes;
        for (int p = 0; p < r.pages.size(); ++p)
            textos << r.texts(p);
    };
    form.AtualizarRodape();
    EXPECT_FALSE(form.ActionImprimir->isEnabled());
    // Called directly, past the disabled action, to show that the method itself also refuses an
    // empty list.
    form.Imprimir();
    EXPECT_EQ(impressoes, 0);

    form.EditTempo->setText(QStringLiteral("00:00:30"));
    gerarOitoENove(form);
    ASSERT_TRUE(form.ActionImprimir->isEnabled());
    EXPECT_TRUE(form.ButtonImprimir->isEnabled());
    form.EditDescricao->setText(QStringLiteral("Semana"));
    form.ActionImprimir->trigger();
    ASSERT_EQ(impressoes, 1);
    // contains compares whole entries, so "08:00" has to be a text of its own on the page, not
    // part of a longer one.
    for (const char *t : {"Lista de Breaks - Semana", "Horário", "Tipo", "08:00", "09:00", "Local"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " in " << textos.join(u'|').toStdString();
}
