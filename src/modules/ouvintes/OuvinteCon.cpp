/*
 * Builds the listeners' search screen and turns its filter panel into conditions on the listeners'
 * data set. SetDataModule supplies the module that holds the neighbourhood list, and
 * cidadeAlterada keeps that list and the zone filter in step with the chosen city. AplicarFiltros
 * reads the controls and adds a condition for each filter in use, while FiltroPadrao puts them
 * back to their starting values. The age frame offers its range both as ages and as birth dates
 * counted from today.
 */
#include "OuvinteCon.h"

#include "GeografiaData.h"
#include "OuvintesConsultas.h"

#include "core/LookupData.h"
#include "data/CamposDataSet.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

TLookupComboBox *conLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(140);
    return combo;
}

// An unset combo gives an empty text, which the callers test to decide whether the filter is in
// use.
QString conChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

TIdadeFrame::TIdadeFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IdadeFrame"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    EditIdadeInicio = new QSpinBox(this);
    EditIdadeInicio->setObjectName(QStringLiteral("EditIdadeInicio"));
    EditIdadeFim = new QSpinBox(this);
    EditIdadeFim->setObjectName(QStringLiteral("EditIdadeFim"));
    for (QSpinBox *s : {EditIdadeInicio, EditIdadeFim})
        s->setRange(0, 999);
    // The range starts at its widest, 0 to 999; FiltroPadrao returns to the same values.
    EditIdadeFim->setValue(999);
    l->addWidget(EditIdadeInicio);
    l->addWidget(new QLabel(QStringLiteral("a"), this));
    l->addWidget(EditIdadeFim);
}

int TIdadeFrame::GetIdadeMinima() const
{
    return EditIdadeInicio->value();
}

int TIdadeFrame::GetIdadeMaxima() const
{
    return EditIdadeFim->value();
}

QDate TIdadeFrame::GetDataNascInicio() const
{
    // Hoje() returns a function, and the second pair of parentheses calls it. The date is taken at
    // each call, so a screen left open past midnight counts from the new day.
    return Faixa().DataNascInicio(TDmOuvinte::Hoje()());
}

QDate TIdadeFrame::GetDataNascFim() const
{
    return Faixa().DataNascFim(TDmOuvinte::Hoje()());
}

TFormOuvinteCon::TFormOuvinteCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormOuvinteCon"));
    setWindowTitle(QStringLiteral("Ouvintes"));
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosOuvintes"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    int coluna = 0;
    // Puts a label in `coluna` and its control in the next column. `coluna` is captured by
    // reference, so setting it to 2 or 4 below moves the following pairs to the right.
    const auto rotulo = [area, grade, &coluna](const QString &texto, QWidget *buddy, int linha) {
        auto *label = new QLabel(texto, area);
        label->setBuddy(buddy);
        grade->addWidget(label, linha, coluna);
        grade->addWidget(buddy, linha, coluna + 1);
    };
    TLookup &l = GetLookup();
    ComboCidade = conLookup(area, "ComboCidade", *l.Obter<TCidadeDM>()->cds);
    ComboZona = conLookup(area, "ComboZona", *l.Obter<TZonaDM>()->cds);
    // Gets no list yet: the neighbourhoods belong to the data module, which arrives in
    // SetDataModule.
    ComboBairro = new TLookupComboBox(area);
    ComboBairro->setObjectName(QStringLiteral("ComboBairro"));
    ComboSexo = new QComboBox(area);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    // The order matters, as AplicarFiltros reads index 1 as "F" and index 2 as "M", and index 0
    // adds no condition.
    ComboSexo->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    IdadeFrame = new TIdadeFrame(area);
    CheckBanidos = new QCheckBox(QStringLiteral("Banidos"), area);
    CheckBanidos->setObjectName(QStringLiteral("CheckBanidos"));
    PeriodoCadastro = new TPeriodoFrame(area);
    PeriodoCadastro->setObjectName(QStringLiteral("PeriodoCadastro"));
    rotulo(QStringLiteral("&Cidade:"), ComboCidade, 0);
    rotulo(QStringLiteral("&Zona:"), ComboZona, 1);
    coluna = 2;
    rotulo(QStringLiteral("&Bairro:"), ComboBairro, 0);
    rotulo(QStringLiteral("&Sexo:"), ComboSexo, 1);
    coluna = 4;
    rotulo(QStringLiteral("&Idade:"), IdadeFrame, 0);
    rotulo(QStringLiteral("C&adastrado em:"), PeriodoCadastro, 1);
    grade->addWidget(CheckBanidos, 0, 6);
    LayoutFiltros->addWidget(area);
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this, [this] { executar([this] { cidadeAlterada(); }); });
    TAcoesOuvinte::Adicionar(*this);
}

// Accepts a TDmOuvinte; a module of another type fails the assertion. The module pointer and the
// neighbourhood list are set before the base class takes over, so an override called from there
// finds them ready.
void TFormOuvinteCon::SetDataModule(TCustomDM *value)
{
    m_dm = qobject_cast<TDmOuvinte *>(value);
    ORBENTA_ASSERT(m_dm != nullptr);
    TConfiguradorLookupComboBox::Executar(*ComboBairro, *m_dm->cdsBairros, {ocComboListaFixa});
    TFormBaseConsultaCadastro::SetDataModule(value);
    cidadeAlterada();
}

// Without a city, the neighbourhood is cleared and disabled, its list closed and the zone enabled.
// With a city other than the one loaded, the old neighbourhood is cleared and the new list read.
// With the same city and a closed list, the list is reopened and the choice kept. The zone is
// disabled while a city is set, but its value is not cleared.
void TFormOuvinteCon::cidadeAlterada()
{
    const QString cidade = conChave(ComboCidade);
    ComboBairro->setEnabled(!cidade.isEmpty());
    ComboZona->setEnabled(cidade.isEmpty());
    if (cidade.isEmpty()) {
        ComboBairro->Limpar();
        if (m_dm)
            m_dm->cdsBairros->Close();
    } else if (m_dm && cidade != m_dm->CidadeBairros()) {
        ComboBairro->Limpar();
        m_dm->AbrirBairrosPorCidade(cidade);
    } else if (m_dm && !m_dm->cdsBairros->Active()) {
        m_dm->AbrirBairrosPorCidade(cidade);
    }
}

void TFormOuvinteCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    ComboCidade->Limpar();
    ComboZona->Limpar();
    ComboBairro->Limpar();
    ComboSexo->setCurrentIndex(0);
    IdadeFrame->EditIdadeInicio->setValue(0);
    IdadeFrame->EditIdadeFim->setValue(999);
    CheckBanidos->setChecked(false);
    PeriodoCadastro->SetDataInicio(QDate());
    PeriodoCadastro->SetDataFim(QDate());
    // Called once the city is empty, to close the neighbourhood list and enable the zone again.
    cidadeAlterada();
}

void TFormOuvinteCon::AplicarFiltros()
{
    // The age range is validated before a condition is added.
    IdadeFrame->Validar();
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *m_dm->cdsOuvintes;
    const QString bairro = conChave(ComboBairro);
    const QString cidade = conChave(ComboCidade);
    const QString zona = conChave(ComboZona);
    // A neighbourhood replaces the city and zone; a zone chosen before the city stays.
    if (!bairro.isEmpty()) {
        ds.AddCondition(QStringLiteral("BAIRRO"), qcEqual, TVariant(bairro), false);
    } else {
        if (!cidade.isEmpty())
            ds.AddCondition(QStringLiteral("CODCIDADE"), qcEqual, TVariant(cidade), false);
        if (!zona.isEmpty())
            ds.AddCondition(QStringLiteral("ZONAID"), qcEqual, TVariant(zona), false);
    }
    if (ComboSexo->currentIndex() == 1)
        ds.AddCondition(QStringLiteral("SEXO"), qcEqual, TVariant(QStringLiteral("F")), false);
    else if (ComboSexo->currentIndex() == 2)
        ds.AddCondition(QStringLiteral("SEXO"), qcEqual, TVariant(QStringLiteral("M")), false);
    // Age is filtered through the birth date, and the two run in opposite directions: a higher age
    // means an earlier date.
    if (!IdadeFrame->DataNascimentoInicioVazia())
        ds.AddCondition(QStringLiteral("DATANASCIMENTO"), qcMajorOrEqual,
                        TVariant(TDateTime::fromDate(IdadeFrame->GetDataNascInicio())), false);
    if (!IdadeFrame->DataNascimentoFimVazia())
        ds.AddCondition(QStringLiteral("DATANASCIMENTO"), qcLessOrEqual,
                        TVariant(TDateTime::fromDate(IdadeFrame->GetDataNascFim())), false);
    // The registration day, whatever its time.
    if (!PeriodoCadastro->InicioVazio())
        ds.AddCondition(QStringLiteral("CADASTRADO_EM"), qcMajorOrEqual,
                        TVariant(TDateTime::fromDate(PeriodoCadastro->DataInicio())), false);
    // The upper limit is the start of the next day, exclusive. An end date of 10 March becomes
    // "before 11 March 00:00", which keeps a registration made on the 10th at 23:59.
    if (!PeriodoCadastro->FimVazio())
        ds.AddCondition(QStringLiteral("CADASTRADO_EM"), qcLess,
                        TVariant(TDateTime::fromDate(PeriodoCadastro->DataFim().addDays(1))), false);
    // This condition takes no field value. Unticked, the box adds nothing to the search.
    if (CheckBanidos->isChecked())
        ds.AddCondition(QStringLiteral("BANIDOS()"));
}
