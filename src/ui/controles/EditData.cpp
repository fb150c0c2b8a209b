#include "EditData.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Where the editor's text stands: the place a key left it, to tell the next key of the same
// typing from one after a click or a selection.
QString estadoDaLinha(const QDateTimeEdit &edit)
{
    const QLineEdit *linha = edit.findChild<QLineEdit *>();
    if (!linha)
        return {};
    return linha->text() + u'\n' + QString::number(linha->cursorPosition()) + u'\n' + linha->selectedText();
}

} // namespace

void TDigitacaoData::Vigiar(QDateTimeEdit &edit)
{
    // A click or the focus starts a new typing, also where it leaves the cursor where the last
    // key left it (a click at the end of a date just typed).
    class TVigia : public QObject
    {
    public:
        explicit TVigia(QDateTimeEdit *edit) : QObject(edit), m_edit(edit) {}

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
                m_edit->setProperty(NovaDigitacao, true);
            return false;
        }

    private:
        QDateTimeEdit *m_edit;
    };
    // (A local class has no meta-object of its own to find it by: a property marks the editor.)
    if (edit.property(Vigiado).toBool())
        return;
    edit.setProperty(Vigiado, true);
    auto *vigia = new TVigia(&edit);
    edit.installEventFilter(vigia);
    if (QLineEdit *linha = edit.findChild<QLineEdit *>())
        linha->installEventFilter(vigia);
}

void TDigitacaoData::Instalar(QDateTimeEdit &edit)
{
    class TDigitacaoAvulsa : public QObject
    {
    public:
        explicit TDigitacaoAvulsa(QDateTimeEdit *edit) : QObject(edit), m_edit(edit) {}

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress || m_edit->property(Propria).toBool()
                || !(m_edit->displayedSections() & QDateTimeEdit::DaySection))
                return false;
            // Shown as its special text, the editor holds no date.
            const bool vazio = !m_edit->specialValueText().isEmpty() && m_edit->dateTime() == m_edit->minimumDateTime();
            return m_digitacao.Digito(*m_edit, *static_cast<QKeyEvent *>(event), vazio,
                                      [this, event] { static_cast<QObject *>(m_edit)->event(event); });
        }

    private:
        QDateTimeEdit *m_edit;
        TDigitacaoData m_digitacao;
    };
    static constexpr const char *Instalada = "orbentaDigitacaoInstalada";
    if (edit.property(Propria).toBool() || edit.property(Instalada).toBool())
        return;
    edit.setProperty(Instalada, true);
    Vigiar(edit);
    edit.installEventFilter(new TDigitacaoAvulsa(&edit));
}

void InstalarDigitacaoDeDatas(QCoreApplication &app)
{
    class TInstalador : public QObject
    {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Polish)
                if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
                    TDigitacaoData::Instalar(*edit);
            return false;
        }
    };
    app.installEventFilter(new TInstalador(&app));
}

bool TDigitacaoData::Digito(QDateTimeEdit &edit, QKeyEvent &event, bool vazio, const std::function<void()> &processar)
{
    const bool avancou = m_avancou;
    const bool continua = !m_estado.isEmpty() && m_estado == estadoDaLinha(edit);
    m_avancou = false;
    m_estado.clear();
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier) || event.text().size() != 1 || edit.isReadOnly())
        return false;
    const QChar tecla = event.text().at(0);
    if (tecla.isPunct() && edit.displayFormat().contains(tecla) && !vazio) {
        // "10/10/2026": the slash after a whole day only confirms the move the editor already made
        // to the month; after "1" it ends the day. Left to the editor, it skipped a section each
        // time and the year took the month's digits.
        if (!avancou || !continua) {
            const QDateTimeEdit::Section secao = edit.currentSection();
            processar();
            // "1" stays pending in the editor until the slash ends it.
            if (secao == QDateTimeEdit::DaySection)
                m_dia = edit.date().day();
        }
        m_estado = estadoDaLinha(edit);
        return true;
    }
    if (!tecla.isDigit())
        return false;
    if (vazio) {
        edit.setDate(QDate::currentDate());
        edit.setCurrentSection(QDateTimeEdit::DaySection);
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        m_dia = 0;
    } else if (!continua || edit.property(NovaDigitacao).toBool()) {
        // The first digit after a click, a selection or the focus: the date is typed anew from its
        // day, wherever the click put the cursor. Left to the editor, the digits went in beside
        // the part's own and were refused ("15/01/2027" over 10/07/2026 gave 10/01/2027).
        edit.setCurrentSection(QDateTimeEdit::DaySection);
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        m_dia = 0;
    }
    edit.setProperty(NovaDigitacao, false);
    const QDateTimeEdit::Section secao = edit.currentSection();
    processar();
    m_avancou = edit.currentSection() != secao;
    const QDate d = edit.date();
    if (secao == QDateTimeEdit::DaySection)
        m_dia = d.day();
    else if ((secao == QDateTimeEdit::MonthSection || secao == QDateTimeEdit::YearSection) && m_dia > d.day()
             && QDate::isValid(d.year(), d.month(), m_dia)) {
        const QDateTimeEdit::Section atual = edit.currentSection();
        edit.setDate(QDate(d.year(), d.month(), m_dia));
        edit.setCurrentSection(atual);
    }
    m_estado = estadoDaLinha(edit);
    return true;
}

void TDigitacaoData::CalendarioDeVazio(QCalendarWidget &calendario)
{
    // After the pop-up has put the editor's date on it.
    QMetaObject::invokeMethod(
        &calendario,
        [c = &calendario] {
            const QDate hoje = QDate::currentDate();
            c->setCurrentPage(hoje.year(), hoje.month());
        },
        Qt::QueuedConnection);
}

QDate TEditData::vazia()
{
    return QDate(1899, 12, 30);
}

TEditData::TEditData(QWidget *parent) : QDateEdit(parent)
{
    setProperty(TDigitacaoData::Propria, true);
    TDigitacaoData::Vigiar(*this);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(vazia());
    setSpecialValueText(QStringLiteral(" "));
    setDate(vazia());
    if (QCalendarWidget *calendario = calendarWidget())
        calendario->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &) {
        if (!m_setting)
            emit dataAlterada(Data());
    });
    // A date typed before the earliest one offered is moved up to it once the typing ends.
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (!Vazio() && m_minima.isValid() && Data() < m_minima)
            SetData(m_minima);
    });
}

bool TEditData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && Vazio())
        if (auto *calendario = qobject_cast<QCalendarWidget *>(watched))
            TDigitacaoData::CalendarioDeVazio(*calendario);
    return QDateEdit::eventFilter(watched, event);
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
    m_digitacao.Esquecer();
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
    if (m_digitacao.Digito(*this, *event, Vazio(), [this, event] { QDateEdit::keyPressEvent(event); }))
        return;
    QDateEdit::keyPressEvent(event);
}

#include "moc_EditData.cpp"
