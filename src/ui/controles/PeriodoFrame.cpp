/*
 * Joins two date edits into a period and keeps the end from falling behind the start. A change of
 * the start runs inicioAlterado, which raises the end's minimum and moves the end if needed; a
 * change of the end is only passed on as a signal. Validar therefore compares the two dates again,
 * and an empty end counts as an open period unless the caller forbids it.
 */
#include "PeriodoFrame.h"

#include "EditData.h"

#include "base/Exceptions.h"
#include "ui/grid/GridLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

TPeriodoFrame::TPeriodoFrame(QWidget *parent) : QWidget(parent)
{
    GridLayout::MarcarComoFrame(this);
    EditInicio = new TEditData(this);
    EditInicio->setObjectName(QStringLiteral("EditInicio"));
    EditFim = new TEditData(this);
    EditFim->setObjectName(QStringLiteral("EditFim"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(EditInicio);
    layout->addWidget(new QLabel(QStringLiteral("a"), this));
    layout->addWidget(EditFim);
    connect(EditInicio, &TEditData::dataAlterada, this, &TPeriodoFrame::inicioAlterado);
    connect(EditFim, &TEditData::dataAlterada, this, &TPeriodoFrame::dataFimChanged);
}

QDate TPeriodoFrame::DataInicio() const
{
    return EditInicio->Data();
}
QDate TPeriodoFrame::DataFim() const
{
    return EditFim->Data();
}
void TPeriodoFrame::SetDataInicio(const QDate &date)
{
    EditInicio->SetData(date);
}
void TPeriodoFrame::SetDataFim(const QDate &date)
{
    EditFim->SetData(date);
}
bool TPeriodoFrame::InicioVazio() const
{
    return EditInicio->Vazio();
}
bool TPeriodoFrame::FimVazio() const
{
    return EditFim->Vazio();
}

void TPeriodoFrame::inicioAlterado()
{
    // Sent before the end is adjusted, so a listener that reads DataFim here still gets the old
    // end.
    emit dataInicioChanged();
    const QDate inicio = DataInicio();
    EditFim->SetDataMinima(inicio);
    // With a start of 10 March, an empty end or one of 5 March becomes 10 March, while 20 March
    // passes. A cleared start does not move the end.
    if (inicio.isValid() && (FimVazio() || DataFim() < inicio))
        EditFim->SetData(inicio);
}

int TPeriodoFrame::Intervalo() const
{
    if (InicioVazio() || FimVazio())
        return 0;
    // 1 to 31 March is 30 days apart and gives 31; the same day twice gives 1.
    return int(DataInicio().daysTo(DataFim())) + 1;
}

bool TPeriodoFrame::ExcedeUmAno() const
{
    if (InicioVazio() || FimVazio())
        return false;
    // A start on 29 February 2024 has its limit on 28 February 2025, as addYears falls back to the
    // 28th.
    return DataFim() >= DataInicio().addYears(1);
}

QString TPeriodoFrame::PeriodoPorExtenso() const
{
    const QLocale locale;
    const QString inicio = locale.toString(DataInicio(), QLocale::ShortFormat);
    const QString fim = locale.toString(DataFim(), QLocale::ShortFormat);
    if (InicioVazio() && FimVazio())
        return {};
    if (InicioVazio())
        return QStringLiteral(" - Até ") + fim;
    if (FimVazio())
        return QStringLiteral(" - A partir de ") + inicio;
    return QStringLiteral(" - ") + inicio + QStringLiteral(" a ") + fim;
}

void TPeriodoFrame::Validar(bool permitirVazios) const
{
    if (!permitirVazios) {
        if (InicioVazio())
            throw EValidationError(QStringLiteral("Data inicial inválida."), EditInicio);
        if (FimVazio())
            throw EValidationError(QStringLiteral("Data final inválida."), EditFim);
    }
    // Checked even when empty dates are allowed; equal dates pass.
    if (!InicioVazio() && !FimVazio() && DataFim() < DataInicio())
        throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."), EditFim);
}

#include "moc_PeriodoFrame.cpp"
