/*
 * Turns the fields of a data set into an edit form at run time. SetDataSet triggers a rebuild: the
 * old editors and grids are freed, visible fields of a supported type get a bound editor and a
 * caption row, and the details of a TQueryDataSet get grids below the pages. The bindings tie the
 * editors to DataSource, and later steps look for them again as direct children of the editor to
 * read the field's label and width. Sizing comes last, when the form is shown, because it depends
 * on the editors, the grids and the final captions.
 */
#include "AutoEdit.h"

#include "DataBinding.h"

#include "core/DataSetAttributes.h"
#include "data/DataSetModel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
constexpr int TagFlag = 10; // a string field shown as a check box
// A date-and-time field with this tag is edited as a date alone.
constexpr int TagSomenteData = 15;
} // namespace

TFormAutoEdit::TFormAutoEdit(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("FormAutoEdit"));
    // Only the page "Detalhes" is left in this form, since SetDataSet takes the log page out, so a
    // tab bar would offer no choice.
    PageControl->tabBar()->hide();
}

TFormAutoEdit::TFormAutoEdit(QWidget *owner, const QString &caption) : TFormAutoEdit(owner, true)
{
    setWindowTitle(caption);
}

// Makes the widget for one field and binds it to DataSource by field name. A type outside the list
// gives null, and CriarEditores then leaves the field out, caption included.
QWidget *TFormAutoEdit::CriarEditor(TField &field)
{
    QWidget *pai = cxTabSheetDetalhes;
    QWidget *editor = nullptr;
    const TFieldDisplay display = FieldDisplay(field);
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftGuid:
        // The tag is tested before a line edit is chosen: a string field with tag 10 becomes a
        // check box, one with another tag stays text.
        if (field.Tag() == TagFlag) {
            auto *check = new QCheckBox(pai);
            new TCheckBinding(check, DataSource, field.FieldName());
            editor = check;
        } else {
            auto *edit = new QLineEdit(pai);
            new TEditBinding(edit, DataSource, field.FieldName());
            editor = edit;
        }
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        auto *edit = new QLineEdit(pai);
        edit->setAlignment(Qt::AlignRight);
        new TEditBinding(edit, DataSource, field.FieldName());
        editor = edit;
        break;
    }
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: {
        auto *spin = new QDoubleSpinBox(pai);
        new TCurrencyBinding(spin, DataSource, field.FieldName());
        editor = spin;
        break;
    }
    case TFieldType::ftFloat:
        // A float counts as money only when its display settings say so; otherwise it is edited as
        // right-aligned text, like the integers.
        if (display.currency) {
            auto *spin = new QDoubleSpinBox(pai);
            new TCurrencyBinding(spin, DataSource, field.FieldName());
            editor = spin;
        } else {
            auto *edit = new QLineEdit(pai);
            edit->setAlignment(Qt::AlignRight);
            new TEditBinding(edit, DataSource, field.FieldName());
            editor = edit;
        }
        break;
    case TFieldType::ftDate: {
        auto *edit = new QDateEdit(pai);
        new TDateBinding(edit, DataSource, field.FieldName(), false);
        editor = edit;
        break;
    }
    case TFieldType::ftTime: {
        auto *edit = new QTimeEdit(pai);
        new TTimeBinding(edit, DataSource, field.FieldName());
        editor = edit;
        break;
    }
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        const bool comHora = field.Tag() != TagSomenteData;
        // QDateEdit derives from QDateTimeEdit, so one pointer holds both. The binding gets the
        // same comHora, which keeps it in step with the widget: tag 15 gives a QDateEdit and
        // false.
        QDateTimeEdit *edit = comHora ? new QDateTimeEdit(pai) : new QDateEdit(pai);
        new TDateBinding(edit, DataSource, field.FieldName(), comHora);
        editor = edit;
        break;
    }
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo: {
        auto *memo = new QPlainTextEdit(pai);
        new TMemoBinding(memo, DataSource, field.FieldName());
        editor = memo;
        break;
    }
    default: return nullptr;
    }
    // Editor() finds the widget by this name, so the editor of a field NOME must be called
    // EditNOME.
    editor->setObjectName(QStringLiteral("Edit") + field.FieldName());
    return editor;
}

// Frees what an earlier CriarEditores made. The lists are emptied right after their widgets are
// deleted, because Dimensionar and FormShow walk them and would otherwise touch freed editors.
void TFormAutoEdit::limpar()
{
    for (QWidget *w : std::as_const(m_editores))
        delete w;
    m_editores.clear();
    for (QTableView *g : std::as_const(m_grids))
        delete g;
    m_grids.clear();
    // The editors are gone by now, but their rows remain; removeRow also deletes the caption left
    // in each. Row 0 is taken every time because the rest move up.
    while (LayoutDetalhes->rowCount() > 0)
        LayoutDetalhes->removeRow(0);
}

// Starts from an empty form, so a second call replaces the rows and grids instead of doubling
// them. Without a data set the form stays empty.
void TFormAutoEdit::CriarEditores()
{
    limpar();
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField &field = ds->Fields(i);
        if (!field.Visible())
            continue;
        QWidget *editor = CriarEditor(field);
        if (!editor)
            continue;
        auto *caption = new QLabel(field.DisplayLabel() + u':', cxTabSheetDetalhes);
        // The buddy link is also what the base form follows from a label to its field when it
        // reloads captions.
        caption->setBuddy(editor);
        LayoutDetalhes->addRow(caption, editor);
        m_editores.append(editor);
    }
    auto *q = qobject_cast<TQueryDataSet *>(ds);
    if (!q || q->DetailsCount() == 0)
        return;
    // Detail rows are loaded for the current record before the grids are built; a closed master
    // has no record to load them for.
    if (q->Active())
        q->FetchDetails();
    // The base form creates this layout as a QVBoxLayout, which is what makes the cast valid.
    auto *layout = static_cast<QVBoxLayout *>(LayoutConteudo);
    for (int i = 0; i < q->DetailsCount(); ++i) {
        TQueryDataSet &detail = q->GetDetail(i);
        auto *grid = new QTableView(Conteudo);
        grid->setObjectName(QStringLiteral("Grid") + detail.Name());
        auto *model = new TDataSetModel(&detail, grid);
        grid->setModel(model);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grid->verticalHeader()->hide();
        grid->resizeColumnsToContents();
        layout->addWidget(grid, 1);
        m_grids.append(grid);
    }
}

QWidget *TFormAutoEdit::Editor(const QString &fieldName) const
{
    return findChild<QWidget *>(QStringLiteral("Edit") + fieldName);
}

void TFormAutoEdit::SetDataSet(TDataSet *value)
{
    // The base call comes first: it hands the data set to DataSource, which the editors bind to,
    // and it may add the log page that is removed next.
    TFormBaseEditDx::SetDataSet(value);
    // The history page is not offered by the generated form.
    if (const int index = PageControl->indexOf(TabHistorico); index >= 0)
        PageControl->removeTab(index);
    CriarEditores();
}

// The title has to be set before the base call, which runs the form modally and returns only once
// it is closed. A caption given to the constructor is kept.
bool TFormAutoEdit::Novo(bool applyUpdates)
{
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Novo"));
    return TFormBaseEditDx::Novo(applyUpdates);
}

bool TFormAutoEdit::Editar(bool applyUpdates)
{
    // The base call may append a suffix to the title, so an untitled form opened read-only reads
    // "Editar - Somente Leitura".
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Editar"));
    return TFormBaseEditDx::Editar(applyUpdates);
}

void TFormAutoEdit::Dimensionar()
{
    const int m = fontMetrics().horizontalAdvance(u'm');
    for (QWidget *editor : std::as_const(m_editores)) {
        auto *binding = editor->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly);
        const std::optional<int> largura =
            binding && binding->Field() ? EffectiveDisplayWidth(*binding->Field()) : std::nullopt;
        int w = 50;
        // The width is counted in letters "m", at most 60 of them. With an "m" of 12 pixels, a
        // display width of 20 gives 250 pixels and one of 100 is cut to 730. Check boxes and
        // fields without a width keep 50.
        if (!qobject_cast<QCheckBox *>(editor) && largura)
            w = m * std::min(*largura, 60) + 10;
        editor->setFixedWidth(w);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            memo->setFixedHeight(fontMetrics().height() * 5);
    }
    cxTabSheetDetalhes->adjustSize();
    const QSize ocupado = cxTabSheetDetalhes->sizeHint();
    int altura = ocupado.height() + 100;
    for (QTableView *g : std::as_const(m_grids))
        altura += g->sizeHint().height();
    // Width never falls below 275: a page that wants 200 would get 245, so 275 is used. The height
    // already includes the detail grids.
    resize(std::max(ocupado.width() + 45, 275), altura);
}

// Captions are read again because a field's label may have changed since its editor was made. This
// precedes Dimensionar, as longer captions widen the page.
void TFormAutoEdit::FormShow()
{
    TFormBaseEditDx::FormShow();
    for (QWidget *editor : std::as_const(m_editores))
        if (auto *label = qobject_cast<QLabel *>(LayoutDetalhes->labelForField(editor)))
            if (auto *b = editor->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly); b && b->Field())
                label->setText(b->Field()->DisplayLabel() + u':');
    Dimensionar();
}

#include "moc_AutoEdit.cpp"
