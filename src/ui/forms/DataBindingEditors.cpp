// The number, date, time, combo and image editors of the binding layer.
#include "DataBinding.h"

#include "DataSource.h"
#include "TratamentoExcecao.h"

#include "core/DataSetAttributes.h"
#include "ui/controles/EditData.h"
#include "data/DataSet.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QPixmap>
#include <QSpinBox>
#include <QTimeEdit>

#include <cmath>
#include <limits>

namespace {

// Number editors keep one step below their minimum for Null, shown as a blank.
constexpr const char *TextoNulo = " ";

// Each limit is taken from the field separately, so a field with just a minimum keeps the type's
// maximum: minValue 0 with type limits -1e12 and 1e12 gives 0 to 1e12. A null field leaves both
// type limits in force.
std::pair<double, double> limitesDoCampo(const TField *f, double minimoTipo, double maximoTipo)
{
    double lo = minimoTipo;
    double hi = maximoTipo;
    if (f) {
        const TFieldDisplay d = FieldDisplay(*f);
        if (d.minValue)
            lo = *d.minValue;
        if (d.maxValue)
            hi = *d.maxValue;
    }
    return {lo, hi};
}

// When the field sets no limits, a Smallint starts at -32767 so that -32768 stays free for Null.
// TSpinBinding lowers the result by one; for the other types the start is the smallest int plus
// one, so that subtraction lands on the smallest int instead of overflowing.
std::pair<double, double> limitesInteiros(const TField *f)
{
    if (f && f->DataType() == TFieldType::ftSmallint)
        return limitesDoCampo(f, -32767, 32767);
    // QSpinBox holds an int; one value is left below the minimum for Null.
    return limitesDoCampo(f, double(std::numeric_limits<int>::min()) + 1, std::numeric_limits<int>::max());
}

// A click into a number editor selects its whole text, as a Tab does: typing "150" then
// replaces the amount instead of landing in front of "0,00" (which gave 1500,00).
class TSelecionarAoClicar : public QObject
{
public:
    // The filter is a child of the spin box, so Qt deletes it along with the box and m_spin stays
    // valid while events arrive.
    explicit TSelecionarAoClicar(QAbstractSpinBox *spin) : QObject(spin), m_spin(spin)
    {
        // The spin box holds the focus (its line edit's focus proxy); the clicks reach the edit.
        spin->installEventFilter(this);
        if (auto *edit = spin->findChild<QLineEdit *>())
            edit->installEventFilter(this);
    }

protected:
    // The selection waits for the button release, because the press that brings the focus also
    // places the cursor and would undo a selection made before it. Returning false lets the editor
    // handle its events as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == m_spin)
                m_entrou = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::MouseButtonRelease:
            // m_entrou lasts for the first click after entering, so a second click places the
            // cursor normally. Text the user selected by dragging is kept. The comparison with
            // m_spin must precede the cast, as it leaves the line edit as the watched object.
            if (m_entrou && watched != m_spin && !static_cast<QLineEdit *>(watched)->hasSelectedText())
                m_spin->selectAll();
            m_entrou = false;
            break;
        case QEvent::FocusOut:
            if (watched == m_spin)
                m_entrou = false;
            break;
        default: break;
        }
        return false;
    }

private:
    QAbstractSpinBox *m_spin;
    // True from a focus gained by mouse until the next button release or loss of focus.
    bool m_entrou = false;
};

// The test reads the text the key produces, not its key code, so keypad digits count, and so do
// digits that need Shift on some keyboard layouts. Ctrl and Alt combinations are left to
// shortcuts.
bool ehDigito(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<const QKeyEvent *>(event);
    return !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && k->text().size() == 1
           && k->text().at(0).isDigit();
}

} // namespace

// ---- money --------------------------------------------------------------------------------------

TCurrencyBinding::TCurrencyBinding(QDoubleSpinBox *spin, TDataSource *source, const QString &fieldName)
    : TFieldBinding(spin, source, fieldName)
{
    // The range starts one cent below the lowest amount, and that extra value stands for Null:
    // with a minimum of 0 the editor runs from -0.01, and -0.01 is drawn as the blank. The
    // decimals are set first because the spin box rounds its range to them.
    const auto [lo, hi] = limitesDoCampo(Field(), -1e12, 1e12);
    spin->setDecimals(2);
    spin->setSingleStep(1.0);
    spin->setRange(lo - 0.01, hi);
    spin->setSpecialValueText(QString::fromLatin1(TextoNulo));
    spin->setGroupSeparatorShown(true);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    new TSelecionarAoClicar(spin);
    // A change begins the edit and leaves the value pending; it reaches the field when editing
    // finishes, so half-typed amounts are not posted.
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { Alterado(false); });
    connect(spin, &QDoubleSpinBox::editingFinished, this, [this] { ExecutarNaTela([this] { PostarPendente(); }); });
    // The first load belongs here and not in the base constructor, where Mostrar is still pure
    // virtual. It also has to follow setRange, since Mostrar shows Null by setting the minimum.
    Recarregar();
}

bool TCurrencyBinding::TextoVazio() const
{
    auto *spin = static_cast<QDoubleSpinBox *>(Editor());
    return spin->value() <= spin->minimum();
}

void TCurrencyBinding::Mostrar(const TVariant &value)
{
    auto *spin = static_cast<QDoubleSpinBox *>(Editor());
    // The spin box rounds to two decimals, so 12.3456 appears as 12.35. That rounding concerns the
    // display; the field keeps its value until the user's change is posted.
    spin->setValue(value.isNullOrUnassigned() ? spin->minimum() : value.toCurrency().toDouble());
}

TVariant TCurrencyBinding::Ler() const
{
    if (TextoVazio())
        return TVariant::null();
    // Rounding to cents removes the binary residue of the double, so the posted amount has at most
    // two decimals. A float field receives a double, other field types the currency value.
    const TCurrency v = TCurrency::fromDouble(static_cast<QDoubleSpinBox *>(Editor())->value()).roundedToCents();
    if (Field() && Field()->DataType() == TFieldType::ftFloat)
        return TVariant(v.toDouble());
    return TVariant(v);
}

void TCurrencyBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    static_cast<QDoubleSpinBox *>(Editor())->setReadOnly(somenteLeitura);
}

// ---- whole numbers ------------------------------------------------------------------------------

TSpinBinding::TSpinBinding(QSpinBox *spin, TDataSource *source, const QString &fieldName)
    : TFieldBinding(spin, source, fieldName)
{
    const auto [lo, hi] = limitesInteiros(Field());
    // The extra value below the minimum is the Null blank: limits of 1 to 10 give a range of 0 to
    // 10, where 0 reads as empty. Recarregar comes after this because Mostrar relies on minimum().
    spin->setRange(int(lo) - 1, int(hi));
    spin->setSpecialValueText(QString::fromLatin1(TextoNulo));
    new TSelecionarAoClicar(spin);
    connect(spin, &QSpinBox::valueChanged, this, [this] { Alterado(false); });
    connect(spin, &QSpinBox::editingFinished, this, [this] { ExecutarNaTela([this] { PostarPendente(); }); });
    Recarregar();
}

bool TSpinBinding::TextoVazio() const
{
    auto *spin = static_cast<QSpinBox *>(Editor());
    return spin->value() <= spin->minimum();
}

void TSpinBinding::Mostrar(const TVariant &value)
{
    auto *spin = static_cast<QSpinBox *>(Editor());
    spin->setValue(value.isNullOrUnassigned() ? spin->minimum() : int(value.toInt()));
}

TVariant TSpinBinding::Ler() const
{
    if (TextoVazio())
        return TVariant::null();
    return TVariant(std::int64_t(static_cast<QSpinBox *>(Editor())->value()));
}

void TSpinBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    static_cast<QSpinBox *>(Editor())->setReadOnly(somenteLeitura);
}

// ---- dates --------------------------------------------------------------------------------------

QDateTime TDateBinding::DataNula()
{
    return QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

TDateBinding::TDateBinding(QDateTimeEdit *edit, TDataSource *source, const QString &fieldName, bool comHora)
    : TFieldBinding(edit, source, fieldName), m_comHora(comHora)
{
    edit->setDisplayFormat(comHora ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    // The special text is drawn when the value equals the minimum, so the minimum must be exactly
    // DataNula for Null to look empty.
    edit->setMinimumDateTime(DataNula());
    edit->setSpecialValueText(QString::fromLatin1(TextoNulo));
    edit->setProperty(TDigitacaoData::Propria, true);
    TDigitacaoData::Vigiar(*edit);
    // The calendar of an empty date opens on today's month, not on the Null stand-in's.
    if (QCalendarWidget *calendario = edit->calendarWidget())
        calendario->installEventFilter(this);
    edit->installEventFilter(this);
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { Alterado(false); });
    connect(edit, &QDateTimeEdit::editingFinished, this, [this] { ExecutarNaTela([this] { PostarPendente(); }); });
    Recarregar();
}

bool TDateBinding::TextoVazio() const
{
    return static_cast<QDateTimeEdit *>(Editor())->dateTime() <= DataNula();
}

void TDateBinding::Mostrar(const TVariant &value)
{
    auto *edit = static_cast<QDateTimeEdit *>(Editor());
    m_digitacao.Esquecer();
    if (value.isNullOrUnassigned()) {
        edit->setDateTime(DataNula());
        return;
    }
    const TDateTime t = value.toDateTime();
    // Without comHora the time is set to midnight, so the editor does not carry hours that its
    // format hides: 10/05/2024 14:30 is held as 10/05/2024 00:00.
    edit->setDateTime(QDateTime(t.date(), m_comHora ? t.time() : QTime(0, 0)));
}

TVariant TDateBinding::Ler() const
{
    if (TextoVazio())
        return TVariant::null();
    const QDateTime dt = static_cast<QDateTimeEdit *>(Editor())->dateTime();
    // A date-only editor posts the date alone; with comHora the date and time are joined into one
    // value.
    return TVariant(m_comHora ? TDateTime::compose(dt.date(), dt.time()) : TDateTime::fromDate(dt.date()));
}

void TDateBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    static_cast<QDateTimeEdit *>(Editor())->setReadOnly(somenteLeitura);
}

// The steps run in order: the calendar of an empty date, then digits, then the keys that empty the
// date. What none of them consumes goes on to the base filter.
bool TDateBinding::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = static_cast<QDateTimeEdit *>(Editor());
    // (Never calendarWidget() here: it makes the pop-up, whose events come back here.)
    if (auto *calendario = qobject_cast<QCalendarWidget *>(watched);
        calendario && event->type() == QEvent::Show && TextoVazio())
        TDigitacaoData::CalendarioDeVazio(*calendario);
    // The callback hands the key to the editor by calling event() directly. That bypasses event
    // filters, so the same key does not come back into this function.
    if (editor && watched == editor && event->type() == QEvent::KeyPress
        && m_digitacao.Digito(*editor, *static_cast<QKeyEvent *>(event), TextoVazio(),
                              [editor, event] { static_cast<QObject *>(editor)->event(event); }))
        return true;
    // Delete empties the date, as the date editors always allowed; so does Backspace over the
    // whole date selected (the editor alone showed it blank and kept the old date).
    const auto apagaTudo = [editor](const QKeyEvent *k) {
        // Delete empties the date whatever is selected. Backspace needs the selection to cover the
        // whole text: with 10/05/2024 all ten characters must be selected, while a selected day of
        // two characters is left to the editor.
        if (k->key() == Qt::Key_Delete)
            return true;
        const QLineEdit *linha = editor->findChild<QLineEdit *>();
        return k->key() == Qt::Key_Backspace && linha && linha->hasSelectedText()
               && linha->selectedText().size() >= linha->text().size();
    };
    if (editor && watched == Editor() && event->type() == QEvent::KeyPress
        && apagaTudo(static_cast<QKeyEvent *>(event))) {
        auto *edit = static_cast<QDateTimeEdit *>(Editor());
        if (!edit->isReadOnly()) {
            edit->setDateTime(DataNula());
            ExecutarNaTela([this] { PostarPendente(); });
            return true;
        }
    }
    return TFieldBinding::eventFilter(watched, event);
}

// ---- time ---------------------------------------------------------------------------------------

TTimeBinding::TTimeBinding(QTimeEdit *edit, TDataSource *source, const QString &fieldName)
    : TFieldBinding(edit, source, fieldName)
{
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setMinimumTime(QTime(0, 0));
    edit->installEventFilter(this);
    // Every time of day is a valid value, so Null cannot borrow one as the date editor does and is
    // kept in m_nulo. A change by the user clears the flag; m_mostrando marks changes made by this
    // class, which must leave it as they set it.
    connect(edit, &QTimeEdit::timeChanged, this, [this] {
        if (m_mostrando)
            return;
        definirNulo(false);
        Alterado(false);
    });
    connect(edit, &QTimeEdit::editingFinished, this, [this] { ExecutarNaTela([this] { PostarPendente(); }); });
    Recarregar();
}

// The blank needs both the flag and the time at 00:00:00, the editor's minimum, so callers that
// set Null also set the time to midnight.
void TTimeBinding::definirNulo(bool nulo)
{
    m_nulo = nulo;
    // The empty text shows only for a Null value: midnight stays "00:00:00".
    static_cast<QTimeEdit *>(Editor())->setSpecialValueText(nulo ? QStringLiteral(" ") : QString());
}

void TTimeBinding::Mostrar(const TVariant &value)
{
    auto *edit = static_cast<QTimeEdit *>(Editor());
    // Without the guard, going from 08:30:00 to Null would raise timeChanged, whose handler would
    // clear the flag just set and report a change by the user.
    m_mostrando = true;
    definirNulo(value.isNullOrUnassigned());
    edit->setTime(m_nulo ? QTime(0, 0) : value.toDateTime().time());
    m_mostrando = false;
}

TVariant TTimeBinding::Ler() const
{
    if (m_nulo)
        return TVariant::null();
    return TVariant(TDateTime::fromTime(static_cast<QTimeEdit *>(Editor())->time()));
}

void TTimeBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    static_cast<QTimeEdit *>(Editor())->setReadOnly(somenteLeitura);
}

bool TTimeBinding::eventFilter(QObject *watched, QEvent *event)
{
    // A digit typed into an empty time starts at 00:00:00 on the hours, as a date starts on its
    // day: the blank took no digits until a section was chosen with the arrows.
    if (watched == Editor() && ehDigito(event) && m_nulo) {
        auto *edit = static_cast<QTimeEdit *>(Editor());
        if (!edit->isReadOnly()) {
            // Midnight is set silently and Alterado is then called by hand, because the guard
            // mutes the handler and the time was already 00:00:00, which raises no signal anyway.
            m_mostrando = true;
            definirNulo(false);
            edit->setTime(QTime(0, 0));
            m_mostrando = false;
            edit->setCurrentSection(QDateTimeEdit::HourSection);
            edit->setSelectedSection(QDateTimeEdit::HourSection);
            Alterado(false);
            // The key is deliberately not consumed: the editor receives the same digit with the
            // hours selected, so typing 8 into a blank starts the hours with 8.
            return false;
        }
    }
    // Delete empties the time, as it empties a date.
    if (watched == Editor() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        auto *edit = static_cast<QTimeEdit *>(Editor());
        if (!edit->isReadOnly()) {
            // The guard keeps m_nulo true while the time returns to midnight. Alterado must come
            // before PostarPendente, which writes pending changes, and Ler then returns Null
            // because of the flag.
            m_mostrando = true;
            definirNulo(true);
            edit->setTime(QTime(0, 0));
            m_mostrando = false;
            Alterado(false);
            ExecutarNaTela([this] { PostarPendente(); });
            return true;
        }
    }
    return TFieldBinding::eventFilter(watched, event);
}

// ---- lookup combo -------------------------------------------------------------------------------

TLookupComboBinding::TLookupComboBinding(QComboBox *combo, TDataSource *source, const QString &fieldName,
                                         TDataSet *lista, QString campoChave, QString campoLista)
    : TFieldBinding(combo, source, fieldName), m_lista(lista), m_campoChave(std::move(campoChave)),
      m_campoLista(std::move(campoLista))
{
    combo->setEditable(false);
    if (lista)
        connect(lista, &TDataSet::dataSetChanged, this, &TLookupComboBinding::RecarregarLista);
    // activated is raised by the user's choice and not by setCurrentIndex, so loading a record
    // does not count as a change. The choice is posted at once.
    connect(combo, &QComboBox::activated, this, [this] { Alterado(true); });
    // This ends by loading the field's value, so the constructor needs no separate Recarregar.
    RecarregarLista();
}

void TLookupComboBinding::RecarregarLista()
{
    auto *combo = static_cast<QComboBox *>(Editor());
    // The combo's signals stay blocked until the function returns, covering the clearing, the
    // refilling and the reselection, so listeners do not see the passing selections.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    if (m_lista && m_lista->Active()) {
        TField *chave = m_lista->FindField(m_campoChave);
        TField *descricao = m_lista->FindField(m_campoLista);
        // A closed list or a missing column leaves the combo empty. Keys are kept as strings, so
        // an integer key 12 is stored as "12" and matches the string that Mostrar searches for.
        if (chave && descricao)
            for (int row = 0; row < m_lista->RecordCount(); ++row)
                combo->addItem(m_lista->ValueAt(row, *descricao).toString(), m_lista->ValueAt(row, *chave).toString());
    }
    // Refilling loses the selection, and the first item added to an empty combo becomes current.
    // Reloading puts back the entry that belongs to the field's value.
    Recarregar();
}

bool TLookupComboBinding::TextoVazio() const
{
    return static_cast<QComboBox *>(Editor())->currentIndex() < 0;
}

void TLookupComboBinding::Mostrar(const TVariant &value)
{
    auto *combo = static_cast<QComboBox *>(Editor());
    // A key that is not in the list gives -1 from findData and so looks the same as Null. Showing
    // it does not write to the field.
    combo->setCurrentIndex(value.isNullOrUnassigned() ? -1 : combo->findData(value.toString()));
}

TVariant TLookupComboBinding::Ler() const
{
    auto *combo = static_cast<QComboBox *>(Editor());
    if (combo->currentIndex() < 0)
        return TVariant::null();
    return TVariant(combo->currentData().toString());
}

void TLookupComboBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    // QComboBox has no read-only mode, so the whole widget is disabled instead.
    Editor()->setEnabled(!somenteLeitura);
}

// ---- image combo --------------------------------------------------------------------------------

TImageComboBinding::TImageComboBinding(QComboBox *combo, TDataSource *source, const QString &fieldName,
                                       std::vector<TItem> itens)
    : TFieldBinding(combo, source, fieldName)
{
    combo->setEditable(false);
    // Items already in the combo are dropped, so that the entries are exactly those of itens. The
    // value travels as item data, which Mostrar and Ler use; the description is just what the user
    // sees.
    combo->clear();
    for (const TItem &item : itens)
        combo->addItem(item.icone.isEmpty() ? QIcon() : QIcon(item.icone), item.descricao, item.valor);
    connect(combo, &QComboBox::activated, this, [this] { Alterado(true); });
    Recarregar();
}

bool TImageComboBinding::TextoVazio() const
{
    return static_cast<QComboBox *>(Editor())->currentIndex() < 0;
}

void TImageComboBinding::Mostrar(const TVariant &value)
{
    auto *combo = static_cast<QComboBox *>(Editor());
    combo->setCurrentIndex(value.isNullOrUnassigned() ? -1 : combo->findData(value.toString()));
}

TVariant TImageComboBinding::Ler() const
{
    auto *combo = static_cast<QComboBox *>(Editor());
    if (combo->currentIndex() < 0)
        return TVariant::null();
    // The item's value is posted, not its description.
    return TVariant(combo->currentData().toString());
}

void TImageComboBinding::DefinirSomenteLeitura(bool somenteLeitura)
{
    Editor()->setEnabled(!somenteLeitura);
}

// ---- blob image ---------------------------------------------------------------------------------

TBlobImageBinding::TBlobImageBinding(QLabel *label, TDataSource *source, const QString &fieldName)
    : TFieldBinding(label, source, fieldName)
{
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(64, 64);
    Recarregar();
}

// The current image is replaced after the last check, so a false result leaves m_bytes and the
// field as they were. False also covers a field that may not be edited now.
bool TBlobImageBinding::CarregarArquivo(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Decoding the bytes tests the content itself, whatever the file's extension says. The
    // original bytes are stored, not a re-encoded image.
    if (QImage::fromData(bytes).isNull())
        return false;
    if (!Field() || !DataSource()->PodeEditar(*Field()))
        return false;
    // The bytes must be in place before Alterado(true), because posting takes the value from Ler,
    // which returns m_bytes.
    m_bytes = bytes;
    Alterado(true);
    return true;
}

void TBlobImageBinding::Limpar()
{
    if (!Field() || !DataSource()->PodeEditar(*Field()))
        return;
    // Empty bytes are what Ler turns into Null, so clearing them and posting empties the field.
    m_bytes.clear();
    Alterado(true);
}

void TBlobImageBinding::Mostrar(const TVariant &value)
{
    auto *label = static_cast<QLabel *>(Editor());
    // The bytes are kept even when they cannot be decoded and the label stays blank, so Ler still
    // returns the field's content.
    m_bytes = value.isNullOrUnassigned() ? QByteArray() : value.toBytes();
    QPixmap pixmap;
    // Scaling affects the pixmap alone and uses the label's present size: an image of 200 by 100
    // in a label of 64 by 64 is drawn as 64 by 32.
    if (!m_bytes.isEmpty() && pixmap.loadFromData(m_bytes))
        label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->clear();
}

TVariant TBlobImageBinding::Ler() const
{
    return m_bytes.isEmpty() ? TVariant::null() : TVariant(m_bytes);
}
