#include "EditData.h"

#include <QKeyEvent>
#include <QLineEdit>

QDate TEditData::vazia()
{
    return QDate(1899, 12, 30);
}

TEditData::TEditData(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(vazia());
    setSpecialValueText(QStringLiteral(" "));
    setDate(vazia());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (m_setting)
            return;
        // A date before the earliest one offered is moved up to it.
        if (d != vazia() && m_minima.isValid() && d < m_minima) {
            SetData(m_minima);
            return;
        }
        emit dataAlterada(Data());
    });
}

QDate TEditData::Data() const
{
    const QDate d = date();
    return d == vazia() ? QDate() : d;
}

void TEditData::SetData(const QDate &value)
{
    QDate d = value.isValid() ? value : vazia();
    if (value.isValid() && m_minima.isValid() && d < m_minima)
        d = m_minima;
    if (d == date())
        return;
    m_setting = true;
    setDate(d);
    m_setting = false;
    emit dataAlterada(Data());
}

void TEditData::SetDataMinima(const QDate &value)
{
    m_minima = value;
    if (!Vazio() && m_minima.isValid() && Data() < m_minima)
        SetData(m_minima);
}

void TEditData::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier
        && (lineEdit()->selectedText().size() == lineEdit()->text().size() || Vazio())) {
        Limpar();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

#include "moc_EditData.cpp"
