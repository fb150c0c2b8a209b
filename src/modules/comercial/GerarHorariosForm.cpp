/*
 * Builds a panel for choosing a range of hours and the minutes within them, and a dialog around
 * it. The editors are read only when the list is asked for: their state is then passed to the
 * panel's generator, whose own list is returned by reference. The dialog does this on confirmation
 * and keeps a copy, which a later clearing of the panel does not touch.
 */
#include "GerarHorariosForm.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

// Items run from 00 to 23 in order, so an item's index is its hour; the range is later read
// straight from currentIndex.
QComboBox *gerarHorariosComboHoras(QWidget *parent, const char *nome, int padrao)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    for (int h = 0; h < 24; ++h)
        c->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    c->setCurrentIndex(padrao);
    return c;
}

// Parallel to ChecksMinutos: the constructor makes one box per entry in this order, and Horarios
// pairs them again by index.
constexpr int gerarHorariosMinutos[] = {0, 15, 20, 30, 40, 45};

} // namespace

TFrameGeradorHorarios::TFrameGeradorHorarios(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameGeradorHorarios"));
    auto *l = new QFormLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    ComboHoraInicio = gerarHorariosComboHoras(this, "ComboHoraInicio", 0);
    ComboHoraFim = gerarHorariosComboHoras(this, "ComboHoraFim", 23);
    l->addRow(QStringLiteral("Hora Início:"), ComboHoraInicio);
    l->addRow(QStringLiteral("Hora Fim:"), ComboHoraFim);
    auto *minutos = new QWidget(this);
    auto *g = new QGridLayout(minutos);
    g->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (int m : gerarHorariosMinutos) {
        auto *c = new QCheckBox(QStringLiteral("hh:%1").arg(m, 2, 10, QLatin1Char('0')), minutos);
        g->addWidget(c, i / 3, i % 3);
        ChecksMinutos.push_back(c);
        ++i;
    }
    CheckMinutoLivre = new QCheckBox(QStringLiteral("hh:"), minutos);
    CheckMinutoLivre->setObjectName(QStringLiteral("CheckMinutoLivre"));
    EditMinutoLivre = new QLineEdit(minutos);
    EditMinutoLivre->setObjectName(QStringLiteral("EditMinutoLivre"));
    EditMinutoLivre->setMaxLength(2);
    EditMinutoLivre->setMaximumWidth(48);
    // The six fixed boxes fill rows 0 and 1 in threes (index 5 lands in row 1, column 2), so row 2
    // is free; a seventh minute would land on this cell.
    g->addWidget(CheckMinutoLivre, 2, 0);
    g->addWidget(EditMinutoLivre, 2, 1);
    l->addRow(minutos);
}

const std::vector<int> &TFrameGeradorHorarios::Horarios()
{
    // -1 means no free minute, since 0 is a valid one. The text is checked before the generator is
    // touched, so a rejected minute leaves its range and list unchanged.
    int livre = -1;
    if (CheckMinutoLivre->isChecked()) {
        try {
            livre = TGeradorHorarios::MinutoLivre(EditMinutoLivre->text());
        } catch (const EValidationError &e) {
            throw EValidationError(e.message(), EditMinutoLivre);
        }
    }
    FGerador.HoraInicio = ComboHoraInicio->currentIndex();
    FGerador.HoraFim = ComboHoraFim->currentIndex();
    for (std::size_t i = 0; i < ChecksMinutos.size(); ++i)
        if (ChecksMinutos[i]->isChecked())
            FGerador.AdicionarMinuto(gerarHorariosMinutos[i]);
    if (livre >= 0)
        FGerador.AdicionarMinuto(livre);
    return FGerador.Horarios();
}

// The hour combos keep their selection.
void TFrameGeradorHorarios::LimparControles()
{
    FGerador.Limpar();
    for (QCheckBox *c : ChecksMinutos)
        c->setChecked(false);
    CheckMinutoLivre->setChecked(false);
    EditMinutoLivre->clear();
}

TFormGeradorHorarios::TFormGeradorHorarios(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormGeradorHorarios"));
    setWindowTitle(QStringLiteral("Gerar Horários"));
    Frame = new TFrameGeradorHorarios(TabDetalhes);
    LayoutDetalhes->addRow(Frame);
}

void TFormGeradorHorarios::Confirmar()
{
    TFormBaseDialog::Confirmar();
    m_horarios = Frame->Horarios();
}
