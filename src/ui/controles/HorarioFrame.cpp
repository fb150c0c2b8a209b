/*
 * Edits a start and an end time, either of which can be empty. A QTimeEdit cannot hold an empty
 * time, so a flag beside each editor records it: the getters give an invalid QTime while it is
 * set, and a change of the time clears it.
 */
#include "HorarioFrame.h"

#include "base/Exceptions.h"
#include "ui/grid/GridLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

THorarioFrame::THorarioFrame(QWidget *parent) : QWidget(parent)
{
    GridLayout::MarcarComoFrame(this);
    EditInicio = new QTimeEdit(QTime(0, 0, 0), this);
    EditInicio->setObjectName(QStringLiteral("EditInicio"));
    EditFim = new QTimeEdit(QTime(23, 59, 59), this);
    EditFim->setObjectName(QStringLiteral("EditFim"));
    for (QTimeEdit *e : {EditInicio, EditFim})
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(EditInicio);
    layout->addWidget(new QLabel(QStringLiteral("a"), this));
    layout->addWidget(EditFim);
    connect(EditInicio, &QTimeEdit::timeChanged, this, [this] { m_inicioVazio = false; });
    connect(EditFim, &QTimeEdit::timeChanged, this, [this] { m_fimVazio = false; });
}

QTime THorarioFrame::HoraInicio() const
{
    return m_inicioVazio ? QTime() : EditInicio->time();
}
QTime THorarioFrame::HoraFim() const
{
    return m_fimVazio ? QTime() : EditFim->time();
}

void THorarioFrame::SetHoraInicio(const QTime &hora)
{
    EditInicio->setTime(hora);
    // Set after setTime, whose timeChanged clears the flag. It also has to be set explicitly
    // because an unchanged time emits no signal.
    m_inicioVazio = !hora.isValid();
}

void THorarioFrame::SetHoraFim(const QTime &hora)
{
    EditFim->setTime(hora);
    m_fimVazio = !hora.isValid();
}

void THorarioFrame::SetInicioVazio(bool vazio)
{
    // The editor goes on showing its time; clearing the flag makes that time count again.
    m_inicioVazio = vazio;
}
void THorarioFrame::SetFimVazio(bool vazio)
{
    m_fimVazio = vazio;
}

void THorarioFrame::Validar() const
{
    // Equal times pass, but 22:00:00 to 06:00:00 is refused, so an interval cannot cross midnight.
    // With either end empty there is nothing to compare.
    if (!m_inicioVazio && !m_fimVazio && EditFim->time() < EditInicio->time())
        throw EValidationError(QStringLiteral("Intervalo de horário inválido!"), EditFim);
}
