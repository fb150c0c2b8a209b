// Typing into the data-aware editors as a user does: a click into the editor, then keys.
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/controles/EditData.h"
#include "ui/forms/BaseEditForm.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/HintUtils.h"
#include "ui/grid/GridDataController.h"

#include "core/CampoDuracao.h"
#include "core/TelefoneUtils.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include "data/DataSet.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// One row of the typing tests for money, dates, times and durations. Both values are kept as text
// so that one struct serves every field type, and each test formats the stored value its own way:
// "150.00", "2026-12-17", "08:30:00", or the stored integer, as in "120".
struct TCasoDigitado
{
    // Shown through SCOPED_TRACE, so a failure inside the loops says which row it came from.
    const char *nome;
    const char *inicial; // the field's value before typing, "" for Null
    const char *teclas;
    const char *esperado; // the field's value after leaving the editor, "" for Null
};

// Shows and activates the window, moves the focus into the editor as a mouse would, clicks a third
// of the way along it and then sends the keys. With an empty teclas it only clicks, which the
// duration test uses to choose its own selection before typing.
void clicarEDigitar(QWidget &janela, QWidget &editor, const QString &teclas)
{
    janela.show();
    janela.activateWindow();
    // Qt delivers focus-in events only within the active window. Without this, setFocus below
    // would just note which widget is to get the focus later, and the editor would miss its focus
    // handling.
    QApplication::setActiveWindow(&janela);
    // The click reaches the widget under the pointer (a spin box's line edit), which gives the
    // focus to its proxy.
    const QPoint ponto(editor.width() / 3, editor.height() / 2);
    // childAt gives null where no child covers the point, as on a plain QLineEdit, and the click
    // then goes to the editor itself.
    QWidget *alvo = editor.childAt(ponto) ? editor.childAt(ponto) : &editor;
    // The editor may already hold the focus from being shown, and setFocus on a focused widget
    // sends no event. Dropping it first makes the next line a real focus-in with the mouse as its
    // reason.
    editor.clearFocus();
    editor.setFocus(Qt::MouseFocusReason);
    // The point is in the editor's coordinates while mouseClick wants the target's own, so it is
    // mapped to the child that receives the click.
    QTest::mouseClick(alvo, Qt::LeftButton, {}, alvo->mapFrom(&editor, ponto));
    QTest::keyClicks(&editor, teclas);
}

} // namespace

// Runs the seven rows twice, once on a record still being inserted and once on a posted one, where
// typing has to reopen the record for editing. The spin box is bound to PRECO, and the result is
// read from the field, not from the editor.
TEST(MoneyEditor, TypedAmountsAreStoredAsTyped)
{
    const TCasoDigitado casos[] = {
        {"empty, whole", "", "150", "150.00"},           {"empty, with cents", "", "150,00", "150.00"},
        {"empty, 90,00", "", "90,00", "90.00"},          {"empty, cents only", "", "0,5", "0.50"},
        {"zero, whole", "0", "150", "150.00"},           {"zero, with cents", "0", "150,00", "150.00"},
        {"filled, replaced", "12.34", "90,00", "90.00"},
    };
    for (const bool insercao : {false, true})
        for (const TCasoDigitado &c : casos) {
            SCOPED_TRACE(c.nome);
            SCOPED_TRACE(insercao);
            TDataSet ds;
            ds.AddField(QStringLiteral("PRECO"), TFieldType::ftCurrency);
            ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 20);
            ds.CreateDataSet();
            ds.Append();
            // An empty inicial leaves the field Null. The row that starts at "0" is a different
            // case: the editor then already shows an amount that the typing must replace.
            if (*c.inicial)
                ds.FieldByName(QStringLiteral("PRECO"))
                    .SetValue(TVariant(TCurrency::parse(QString::fromLatin1(c.inicial))));
            if (!insercao)
                ds.Post();
            // The locals are destroyed in reverse order: the window with its editors first, then
            // the source, then the data set. Declaring the window earlier would leave editors
            // alive over a destroyed source, so keep this order.
            TDataSource source;
            source.SetDataSet(&ds);
            QWidget janela;
            auto *layout = new QVBoxLayout(&janela);
            auto *spin = new QDoubleSpinBox(&janela);
            // A second editor, there only to give the focus somewhere to go when the spin box
            // loses it.
            auto *outro = new QLineEdit(&janela);
            layout->addWidget(spin);
            layout->addWidget(outro);
            new TCurrencyBinding(spin, &source, QStringLiteral("PRECO"));
            clicarEDigitar(janela, *spin, QString::fromUtf8(c.teclas));
            // Taken before the focus leaves, because the spin box may reformat its text then. The
            // failure message should show what the typing itself produced.
            const QString texto = spin->text();
            // A spin box finishes interpreting its text when it loses the focus, so this is the
            // step that stands for the user leaving the editor.
            outro->setFocus();
            QTest::keyClick(spin, Qt::Key_Tab);
            source.UpdateRecord();
            TField &preco = ds.FieldByName(QStringLiteral("PRECO"));
            // Null becomes an empty text before any conversion, so a Null and a stored zero
            // ("0.00") cannot pass for each other.
            EXPECT_EQ(preco.IsNull() ? QString() : preco.Value().toCurrency().toString(),
                      QString::fromLatin1(c.esperado))
                << texto.toStdString();
        }
}

// ---- lookup combo --------------------------------------------------------------------------------

namespace {

// A list with an inactive record first in name order: the open list hides it, so the rows of
// the pop-up and of the closed combo differ.
struct TListaEstilos
{
    // The records offered by the combo: key in ID, shown text in DESCRICAO, and ATIVO as 0 or 1.
    TDataSet lista;
    // The record being edited. Its ESTILO field receives the ID of the chosen row, not the name.
    TDataSet registro;
    // Fills the list with Axé (1, inactive), Blues (2) and Choro (3), then posts one record whose
    // ESTILO was never set. A test therefore starts with nothing chosen, and the first choice has
    // to put a posted record into editing.
    TListaEstilos()
    {
        lista.AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
        lista.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 40);
        lista.AddField(QStringLiteral("ATIVO"), TFieldType::ftInteger);
        lista.CreateDataSet();
        for (const auto &[id, nome, ativo] :
             {std::tuple{"1", "Axé", 0}, std::tuple{"2", "Blues", 1}, std::tuple{"3", "Choro", 1}}) {
            lista.Append();
            lista.FieldByName(QStringLiteral("ID")).SetAsString(QString::fromLatin1(id));
            // The name is read as UTF-8 because of the accent in "Axé"; Latin-1 would split that
            // letter into two characters.
            lista.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QString::fromUtf8(nome));
            lista.FieldByName(QStringLiteral("ATIVO")).SetValue(TVariant(std::int64_t(ativo)));
            lista.Post();
        }
        registro.AddField(QStringLiteral("ESTILO"), TFieldType::ftString, 38);
        registro.CreateDataSet();
        registro.Append();
        registro.Post();
    }
    // Describes the list first and binds the field last. The combo is handed the addresses of
    // lista and of a field of registro, so the fixture has to be declared before the window that
    // owns the combo, and so outlive it.
    void configurar(TLookupComboBox &combo)
    {
        combo.SetKeyFieldNames(QStringLiteral("ID"));
        combo.SetListFieldNames({QStringLiteral("DESCRICAO")});
        combo.SetDisplayEmpty(QStringLiteral("[ Todos ]"));
        combo.SetListSource(&lista);
        combo.SetDataBinding(&registro.FieldByName(QStringLiteral("ESTILO")));
    }
    QString estilo() { return registro.FieldByName(QStringLiteral("ESTILO")).AsString(); }
};

// Finds a pop-up row by its text, since row numbers of the closed combo do not apply there. It
// searches the model the view has at that moment, so call it after showPopup and use the index
// before the pop-up closes. When no row matches, the result is an invalid index.
QModelIndex linhaDoPopup(TLookupComboBox &combo, const QString &texto)
{
    QAbstractItemModel *m = combo.view()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == texto)
            return m->index(r, 0);
    return {};
}

} // namespace

// Opens the list, picks a row and checks three things each time: the pop-up closed, the combo
// shows the name, and the record holds the key. Choro comes first and Blues second, so the second
// pass starts from a combo that already has a value and has to change it.
TEST(LookupCombo, AnItemClickedInThePopupIsChosenAndKept)
{
    TListaEstilos t;
    QWidget janela;
    auto *combo = new TLookupComboBox(&janela);
    t.configurar(*combo);
    janela.show();
    // An edit form's empty lookup shows blank, not the filters' "[ Todos ]".
    EXPECT_EQ(combo->currentText(), QString());
    EXPECT_EQ(combo->placeholderText().trimmed(), QString());
    // With nothing stored, no row may be current: row 0 would show Axé as if it had been chosen.
    EXPECT_EQ(combo->currentIndex(), -1);

    for (const QString &nome : {QStringLiteral("Choro"), QStringLiteral("Blues")}) {
        SCOPED_TRACE(nome.toStdString());
        combo->showPopup();
        EXPECT_FALSE(combo->TextosDaLista().contains(QStringLiteral("[ Todos ]")));
        const QModelIndex item = linhaDoPopup(*combo, nome);
        ASSERT_TRUE(item.isValid());
        QAbstractItemView *view = combo->view();
        const QPoint ponto = view->visualRect(item).center();
        QTest::mouseMove(view->viewport(), ponto);
        // Qt's combo pop-up takes the view's current row when the button is released, so the row
        // is made current first, as hovering over it does.
        view->setCurrentIndex(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ponto);
        // Lets events posted by the choice run before the results are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentText(), nome);
        // With Axé hidden, Choro is the second name shown but the third in the list. A pop-up
        // position taken for a list position would store "2" here instead of "3".
        EXPECT_EQ(t.estilo(), nome == QStringLiteral("Choro") ? QStringLiteral("3") : QStringLiteral("2"));
    }
    // Enter on the open list picks as the mouse does.
    combo->showPopup();
    combo->view()->setCurrentIndex(linhaDoPopup(*combo, QStringLiteral("Choro")));
    // The key goes to the view, because an open pop-up has the keyboard, not the combo behind it.
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Choro"));
    EXPECT_EQ(t.estilo(), QStringLiteral("3"));
}

// Steps with the arrow keys without opening the list, this time through the frame, which binds the
// field while its inner Combo holds the list settings. The stored key is followed from empty to
// "1", then "3", then back to "2".
TEST(LookupCombo, UpAndDownOnTheClosedComboStepThroughTheList)
{
    TListaEstilos t;
    TFrameLookupV2 frame;
    frame.Combo->SetKeyFieldNames(QStringLiteral("ID"));
    frame.Combo->SetListFieldNames({QStringLiteral("DESCRICAO")});
    frame.Combo->SetDisplayEmpty(QStringLiteral("[ Todos ]"));
    frame.Combo->SetListSource(&t.lista);
    frame.SetDataBinding(&t.registro.FieldByName(QStringLiteral("ESTILO")));
    frame.show();
    QTest::keyClick(frame.Combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    // The first Down lands on Axé. The inactive record is hidden only in the open list, and the
    // closed combo still steps onto it.
    EXPECT_EQ(t.estilo(), QStringLiteral("1"));
    // Three more Downs from "1" go to "2", then "3", and the last has nowhere to go. It must stay
    // on Choro, neither wrapping round nor clearing the value.
    QTest::keyClick(frame.Combo, Qt::Key_Down);
    QTest::keyClick(frame.Combo, Qt::Key_Down);
    QTest::keyClick(frame.Combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Combo->currentText(), QStringLiteral("Choro"));
    EXPECT_EQ(t.estilo(), QStringLiteral("3"));
    QTest::keyClick(frame.Combo, Qt::Key_Up);
    EXPECT_EQ(t.estilo(), QStringLiteral("2"));

    // The in-memory picker of a filter offers "[ Todos ]", and choosing it clears the value.
    TFrameLookupV2 filtro;
    // Takes the place of SetDataBinding: no record field is involved, and the frame keeps the
    // value itself. This is what makes the empty text appear, both as placeholder and as a row of
    // the list.
    filtro.ConfigureInMemoryDataSource();
    filtro.Combo->SetKeyFieldNames(QStringLiteral("ID"));
    filtro.Combo->SetListFieldNames({QStringLiteral("DESCRICAO")});
    filtro.Combo->SetDisplayEmpty(QStringLiteral("[ Todos ]"));
    filtro.Combo->SetListSource(&t.lista);
    EXPECT_EQ(filtro.Combo->placeholderText(), QStringLiteral("[ Todos ]"));
    filtro.show();
    filtro.Combo->showPopup();
    // value(0) gives an empty text when the list has no rows, so that case fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(filtro.Combo->TextosDaLista().value(0), QStringLiteral("[ Todos ]"));
    filtro.Combo->hidePopup();
}

// ---- dates and times -----------------------------------------------------------------------------

TEST(DateEditor, DigitsTypedIntoAnEmptyOrFilledDateAreTheDate)
{
    // Digits fill day, month and year in turn: "17122026" is 17/12/2026. A slash closes a section
    // early, so "1/9/2026" is the 1st of September although neither part has its two digits.
    // Results are compared in ISO form, independent of the display format.
    const TCasoDigitado casos[] = {
        {"empty, whole date", "", "17122026", "2026-12-17"},
        {"empty, leap day", "", "29022028", "2028-02-29"},
        {"filled, retyped", "2020-01-01", "05032027", "2027-03-05"},
        {"empty, typed with its slashes", "", "10/10/2026", "2026-10-10"},
        {"filled, typed with its slashes", "2026-12-18", "01/09/2026", "2026-09-01"},
        {"filled, short day and month", "2026-12-18", "1/9/2026", "2026-09-01"},
    };
    for (const TCasoDigitado &c : casos) {
        SCOPED_TRACE(c.nome);
        TDataSet ds;
        ds.AddField(QStringLiteral("DATA"), TFieldType::ftDate);
        ds.CreateDataSet();
        ds.Append();
        if (*c.inicial)
            ds.FieldByName(QStringLiteral("DATA"))
                .SetValue(
                    TVariant(TDateTime::fromDate(QDate::fromString(QString::fromLatin1(c.inicial), Qt::ISODate))));
        // Each row starts from a posted record, so the first key has to bring it into editing.
        ds.Post();
        TDataSource source;
        source.SetDataSet(&ds);
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *edit = new QDateEdit(&janela);
        layout->addWidget(edit);
        new TDateBinding(edit, &source, QStringLiteral("DATA"));
        janela.show();
        QApplication::setActiveWindow(&janela);
        // Focus gained by Tab puts a QDateTimeEdit on its first section, so typing starts at the
        // day without any click.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QString::fromLatin1(c.teclas));
        // The focus is still in the editor. UpdateRecord alone has to carry the typed date to the
        // field, as when a form saves while the user is still in it.
        source.UpdateRecord();
        TField &data = ds.FieldByName(QStringLiteral("DATA"));
        EXPECT_EQ(data.IsNull() ? QString() : data.Value().toDateTime().date().toString(Qt::ISODate),
                  QString::fromLatin1(c.esperado))
            << edit->text().toStdString();
    }
}

// Six runs, three ways of entering the editor by two ways of typing. Each run then goes on with
// the same editor through two more retyped dates and a final clearing, so every step starts from
// the text and cursor that the previous one left behind.
TEST(DateEditor, ADateTypedOverAFilledOneAfterAClickOrSelectAllIsTheDateTyped)
{
    // Clique lands near the left edge, on the day; CliqueNoFim near the right edge, past the year;
    // SelecionarTudo enters by Tab and presses Ctrl+A. In all three the first digit typed must be
    // the first digit of the day.
    enum class TEntrada { Clique, CliqueNoFim, SelecionarTudo };
    for (const TEntrada entrada : {TEntrada::Clique, TEntrada::CliqueNoFim, TEntrada::SelecionarTudo})
        for (const char *teclas : {"15/01/2027", "15012027"}) {
            SCOPED_TRACE(std::string(teclas) + " " + std::to_string(int(entrada)));
            TDataSet ds;
            ds.AddField(QStringLiteral("DATA"), TFieldType::ftDate);
            ds.CreateDataSet();
            ds.Append();
            // 10/07/2026 differs from 15/01/2027 in day, month and year, so a section that kept
            // its old value shows up in the comparison.
            ds.FieldByName(QStringLiteral("DATA")).SetValue(TVariant(TDateTime::fromDate(QDate(2026, 7, 10))));
            ds.Post();
            TDataSource source;
            source.SetDataSet(&ds);
            QWidget janela;
            auto *layout = new QVBoxLayout(&janela);
            auto *edit = new QDateEdit(&janela);
            layout->addWidget(edit);
            new TDateBinding(edit, &source, QStringLiteral("DATA"));
            janela.show();
            QApplication::setActiveWindow(&janela);
            // The line edit inside the date editor is what a mouse really hits, so clicks are
            // aimed at it, while the keys go to the date editor.
            QLineEdit *linha = edit->findChild<QLineEdit *>();
            if (entrada == TEntrada::SelecionarTudo) {
                edit->setFocus(Qt::TabFocusReason);
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            } else {
                const QPoint ponto = entrada == TEntrada::Clique ? QPoint(3, linha->height() / 2)
                                                                 : QPoint(linha->width() - 3, linha->height() / 2);
                QTest::mouseClick(linha, Qt::LeftButton, {}, ponto);
            }
            QTest::keyClicks(edit, QString::fromLatin1(teclas));
            source.UpdateRecord();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("DATA")).Value().toDateTime().date(), QDate(2027, 1, 15))
                << edit->text().toStdString();
            // A click in the middle, or again at the end of the date just typed, types it anew.
            QTest::mouseClick(
                linha, Qt::LeftButton, {},
                QPoint(linha->fontMetrics().horizontalAdvance(QStringLiteral("15/0")), linha->height() / 2));
            // The click fell at about the width of "15/0", inside the month. The typing must
            // nevertheless begin again at the day; taken from the month onwards, "20" would not
            // even be a month.
            QTest::keyClicks(edit, QStringLiteral("20/02/2027"));
            source.UpdateRecord();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("DATA")).Value().toDateTime().date(), QDate(2027, 2, 20))
                << edit->text().toStdString();
            QTest::mouseClick(linha, Qt::LeftButton, {}, QPoint(linha->width() - 3, linha->height() / 2));
            // After a click at the end the cursor stands by the year, and "03032027" must still be
            // read as a whole new date, not as digits of the year.
            QTest::keyClicks(edit, QStringLiteral("03032027"));
            source.UpdateRecord();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("DATA")).Value().toDateTime().date(), QDate(2027, 3, 3))
                << edit->text().toStdString();
            // The whole date selected and rubbed out is an empty date.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            // Every section was selected by Ctrl+A, so this one key clears the date as a whole.
            // The field has to become Null, not keep 03/03/2027 or fall back to some minimum date.
            QTest::keyClick(edit, Qt::Key_Backspace);
            source.UpdateRecord();
            EXPECT_TRUE(ds.FieldByName(QStringLiteral("DATA")).IsNull()) << edit->text().toStdString();
        }
}

TEST(DateEditor, APlainDateEditorOfADialogIsTypedAsTheBoundOnes)
{
    // The period of a dialog or a grid cell's editor is a plain QDateEdit: left to Qt, the day
    // typed over a filled date was dropped ("18/01/2027" over 19/12/2026 gave 19/01/2027).
    static const bool instalada = [] {
        // Installed on the application object, so it reaches date editors that have no binding.
        // The static runs it once per process even if the test is repeated, and this test does not
        // undo it, so tests run later in the same process have it too.
        InstalarDigitacaoDeDatas(*QCoreApplication::instance());
        return true;
    }();
    ASSERT_TRUE(instalada);
    // Dates are kept as QDate here because no field is involved: the editor's own date is the
    // result.
    struct TCaso
    {
        const char *nome;
        QDate inicial;
        const char *teclas;
        QDate esperada;
    } casos[] = {
        {"whole date with its slashes", QDate(2026, 12, 19), "18/01/2027", QDate(2027, 1, 18)},
        {"whole date without them", QDate(2026, 12, 19), "18012027", QDate(2027, 1, 18)},
        {"the day alone", QDate(2027, 3, 6), "07", QDate(2027, 3, 7)},
    };
    // The last row shows that typing need not be a whole date: "07" over 06/03/2027 changes the
    // day and leaves month and year as they were, giving 07/03/2027.
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *edit = new QDateEdit(c.inicial, &janela);
        // The default format follows the system's locale. Fixing it puts a two-digit day first,
        // which both the click position and the typed keys rely on.
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        layout->addWidget(edit);
        janela.show();
        QApplication::setActiveWindow(&janela);
        QLineEdit *linha = edit->findChild<QLineEdit *>();
        QTest::mouseClick(linha, Qt::LeftButton, {}, QPoint(3, linha->height() / 2));
        QTest::keyClicks(edit, QString::fromLatin1(c.teclas));
        EXPECT_EQ(edit->date(), c.esperada) << edit->text().toStdString();
    }
}

// Rubs out the last digit of a formatted number and types another. The shown text has 15
// characters and the field holds 11, so the editor has to accept the longer text while the field
// receives only the digits.
TEST(TextEditor, AFormattedPhoneIsEditedWholeAndStoredAsItsDigits)
{
    // An 11-digit mobile shows as "(62) 99999-1111": its editor was held to the field's 11
    // characters, so editing it cut the number.
    TDataSet ds;
    ds.AddField(QStringLiteral("CELULAR"), TFieldType::ftString, 11);
    ds.CreateDataSet();
    TTelefoneUtils::LigarEventosParaFormatacao({&ds.FieldByName(QStringLiteral("CELULAR"))});
    ds.Append();
    ds.FieldByName(QStringLiteral("CELULAR")).SetAsString(QStringLiteral("62999991111"));
    ds.Post();
    TDataSource source;
    source.SetDataSet(&ds);
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *edit = new QLineEdit(&janela);
    layout->addWidget(edit);
    new TEditBinding(edit, &source, QStringLiteral("CELULAR"));
    janela.show();
    QApplication::setActiveWindow(&janela);
    edit->setFocus(Qt::TabFocusReason);
    // Tab focus selects the whole text of a QLineEdit, and Backspace would then erase the entire
    // number. Moving the cursor to the end drops the selection, so just the last digit goes.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("2"));
    source.UpdateRecord();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CELULAR")).AsString(), QStringLiteral("62999991112"))
        << edit->text().toStdString();
}

// Opens the calendar on a Null date and closes it without choosing. The calendar has to start at
// the current month, and merely looking at it must not store a date.
TEST(DateEditor, TheCalendarOfAnEmptyDateOpensOnThisMonth)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("DATA"), TFieldType::ftDate);
    ds.CreateDataSet();
    ds.Append();
    ds.Post();
    TDataSource source;
    source.SetDataSet(&ds);
    QDateEdit edit;
    new TDateBinding(&edit, &source, QStringLiteral("DATA"));
    edit.show();
    // The arrow at the editor's right end opens the calendar.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 4, edit.height() / 2));
    QCoreApplication::processEvents();
    // calendarWidget is null unless the calendar pop-up is enabled. This test does not enable it,
    // so the binding has to, and the lines below would otherwise use a null pointer.
    ASSERT_TRUE(edit.calendarWidget());
    EXPECT_TRUE(edit.calendarWidget()->isVisible());
    EXPECT_EQ(edit.calendarWidget()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(edit.calendarWidget()->monthShown(), QDate::currentDate().month());
    // Escape dismisses the calendar with no day picked, which is why the field must still be Null
    // on the next line.
    QTest::keyClick(edit.calendarWidget(), Qt::Key_Escape);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DATA")).IsNull());
}

// Types hours, minutes and seconds as plain digits into a Null time. Sections left untyped count
// as zero: "1745" is stored as 17:45:00.
TEST(TimeEditor, DigitsTypedIntoAnEmptyTimeAreTheTime)
{
    const TCasoDigitado casos[] = {
        {"hours, minutes, seconds", "", "083000", "08:30:00"},
        {"hours and minutes", "", "1745", "17:45:00"},
    };
    for (const TCasoDigitado &c : casos) {
        SCOPED_TRACE(c.nome);
        TDataSet ds;
        ds.AddField(QStringLiteral("HORA"), TFieldType::ftTime);
        ds.CreateDataSet();
        ds.Append();
        ds.Post();
        TDataSource source;
        source.SetDataSet(&ds);
        QTimeEdit edit;
        new TTimeBinding(&edit, &source, QStringLiteral("HORA"));
        edit.show();
        // QTest sends the keys straight to this widget, so no active window or focus is arranged
        // here.
        QTest::keyClicks(&edit, QString::fromLatin1(c.teclas));
        source.UpdateRecord();
        TField &hora = ds.FieldByName(QStringLiteral("HORA"));
        EXPECT_EQ(hora.IsNull() ? QString() : hora.Value().toDateTime().time().toString(QStringLiteral("HH:mm:ss")),
                  QString::fromLatin1(c.esperado))
            << edit.text().toStdString();
    }
}

// ---- durations ------------------------------------------------------------------------------------

TEST(DurationEditor, TypedDurationsAreReadAsHoursMinutesAndSeconds)
{
    // Up to two digits are plain seconds, even past 59: "90" is 90. Longer runs are split from the
    // right in pairs: "330" is 3 min 30 s, 210, and "000200" is 2 min, 120. The leading part may
    // exceed 59 ("90:00" is 5400), but a later one may not, so "1:75" and "0175" are refused, as
    // are seven digits, four parts, an empty part or a comma. Surrounding blanks are ignored.
    const struct
    {
        const char *digitado;
        std::int64_t segundos; // -1: refused
    } casos[] = {
        {"30", 30},     {"90", 90},        {"330", 210},       {"0330", 210},   {"000200", 120}, {"3:30", 210},
        {"03:30", 210}, {"1:02:03", 3723}, {"01:02:03", 3723}, {"90:00", 5400}, {" 2:00 ", 120}, {"1:75", -1},
        {"0175", -1},   {"1234567", -1},   {"1:2:3:4", -1},    {"3,30", -1},    {"abc", -1},     {"2:", -1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // No valid duration is negative, so a negative value can mark the texts that must throw.
        if (c.segundos < 0) {
            EXPECT_THROW(DuracaoDigitada(QString::fromLatin1(c.digitado)), EConvertError);
        } else {
            EXPECT_EQ(DuracaoDigitada(QString::fromLatin1(c.digitado)), c.segundos);
        }
    }
    // At 30 frames per second the digits are still hours, minutes and seconds.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    // The result is in units, not seconds: 2 min are 120 s, at 30 per second 3600. In the next
    // line the part after the point counts single units, so 2 s and 15 more make 75.
    EXPECT_EQ(DuracaoDigitada(QStringLiteral("000200")), 120 * 30);
    EXPECT_EQ(DuracaoDigitada(QStringLiteral("00:00:02.15")), 2 * 30 + 15);
    // The unit is a setting shared by the whole process, and the tests that follow count in
    // seconds. The checks above use EXPECT, not ASSERT, so a mismatch still reaches this reset.
    TTimeFormat::DefinirUnidadesPorSegundo(1);
}

// Follows a duration from the keys to the stored integer and back to the text shown, in both
// formats. fdReduzido shows minutes and seconds, fdTimeCode also the hours; the format changes
// only the display, so the expected stored values are the same for both.
TEST(DurationEditor, TypedIntoAnEmptyOrFilledEditAndShownInEditAndGrid)
{
    const TCasoDigitado casos[] = {
        {"empty, digits", "", "000200", "120"},
        {"empty, minutes and seconds", "", "3:30", "210"},
        {"filled, replaced", "30", "0145", "105"},
        {"filled, emptied", "30", "", ""},
    };
    for (const bool reduzido : {false, true})
        for (const TCasoDigitado &c : casos) {
            SCOPED_TRACE(c.nome);
            TDataSet ds;
            // The reference is kept while NOME is added and the data set is created, so this test
            // relies on the one AddField returns staying valid through both.
            TField &tempo =
                ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Tempo"));
            MarcarDuracao(tempo, reduzido ? TFormatoDuracao::fdReduzido : TFormatoDuracao::fdTimeCode);
            ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 20);
            ds.CreateDataSet();
            ds.Append();
            if (*c.inicial)
                tempo.SetAsInteger(QString::fromLatin1(c.inicial).toLongLong());
            ds.Post();
            TDataSource source;
            source.SetDataSet(&ds);
            QWidget janela;
            auto *layout = new QVBoxLayout(&janela);
            auto *edit = new QLineEdit(&janela);
            layout->addWidget(edit);
            new TEditBinding(edit, &source, QStringLiteral("TEMPO"));
            // Checks the starting point as well: the stored 30 must be shown formatted, not as the
            // bare number, before it is replaced.
            if (*c.inicial) {
                EXPECT_EQ(edit->text(), reduzido ? QStringLiteral("00:30") : QStringLiteral("00:00:30"));
            }
            // As a user replaces a shown duration: the edit's text selected, then the keys.
            clicarEDigitar(janela, *edit, QString());
            // The click leaves just a cursor, so the selection has to come after it. Without it
            // the digits would be inserted into "00:30" rather than replace it.
            edit->selectAll();
            // No keys means the row empties the editor: Delete removes the selection, and the
            // field must end up Null, not zero.
            if (*c.teclas)
                QTest::keyClicks(edit, QString::fromLatin1(c.teclas));
            else
                QTest::keyClick(edit, Qt::Key_Delete);
            source.UpdateRecord();
            ds.Post();
            EXPECT_EQ(tempo.IsNull() ? QString() : QString::number(tempo.AsInteger()), QString::fromLatin1(c.esperado));
            // What the edit and a grid show for the stored value.
            const std::int64_t s = tempo.IsNull() ? 0 : tempo.AsInteger();
            // Rebuilds the text from the stored seconds: 210 gives "03:30" or "00:03:30", with
            // both parts padded to two digits. The hours are written as a fixed "00", so a new row
            // of an hour or more needs this expression extended.
            const QString esperado =
                tempo.IsNull() ? QString()
                : reduzido     ? QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'))
                           : QStringLiteral("00:%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
            EXPECT_EQ(tempo.DisplayText(), esperado);
            // The callback formats a value passed to it, without going through the current record.
            // It is called on the next line, so the test stops here if it was not set.
            ASSERT_TRUE(tempo.OnGetValueText);
            EXPECT_EQ(tempo.OnGetValueText(tempo.Value()), esperado);
            EXPECT_TRUE(CampoDuracao(tempo));
        }
}

// The parser by itself throws EConvertError; given through the field's SetText, the same bad text
// has to surface as EValidationError, quoting what was typed and the field's display label.
TEST(DurationEditor, AWrongDurationIsRefusedByTheFieldsLabelAndLosesNothing)
{
    TDataSet ds;
    TField &tempo =
        ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Tempo"));
    MarcarDuracao(tempo);
    ds.CreateDataSet();
    ds.Append();
    tempo.SetAsInteger(30);
    try {
        tempo.SetText(QStringLiteral("1:75"));
        // Reached only if SetText let the text through.
        FAIL() << "accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"1:75\" não é um valor válido para \"Tempo\"."));
    }
    // The value assigned before the attempt must survive: a refused text neither clears the field
    // nor stores part of it.
    EXPECT_EQ(tempo.AsInteger(), 30);
}

// ---- required fields -----------------------------------------------------------------------------

namespace {
// A form for the test to fill. The using declaration makes LayoutConteudo public here, so the test
// can put its tabs into the form's content area.
struct TFormComAbas : TFormBaseEdit
{
    TFormComAbas() : TFormBaseEdit(nullptr, false) {}
    using TFormBaseEdit::LayoutConteudo;
};
} // namespace

// Of two required fields only RAMO_ID is empty, and its lookup sits on the second, hidden page.
// Validation has to name it by the label next to the editor and hand back the control; showing the
// error on that control then has to turn to its page.
TEST(RequiredField, NamedByItsScreenLabelAndBroughtForwardFromAHiddenPage)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 40)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("RAMO_ID"), TFieldType::ftString, 38)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Ramo Atividade"));
    ds.CreateDataSet();
    ds.Append();
    // Filled so that validation passes over NOME and fails on the field whose editor is hidden.
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Rádio"));
    // Used only for its list; the record being edited here is the one in ds.
    TListaEstilos lista;
    TDataSource source;
    source.SetDataSet(&ds);

    // Declared after the data sets and the source, so the form and the editors it owns are
    // destroyed before them.
    TFormComAbas form;
    auto *abas = new QTabWidget(&form);
    auto *geral = new QWidget;
    auto *formGeral = new QFormLayout(geral);
    auto *nome = new QLineEdit;
    formGeral->addRow(QStringLiteral("Razão &Social:"), nome);
    new TEditBinding(nome, &source, QStringLiteral("NOME"));
    auto *regras = new QWidget;
    auto *formRegras = new QFormLayout(regras);
    auto *frame = new TFrameLookupV2;
    // Deliberately unlike the field's display label, "Ramo Atividade", so the message shows which
    // of the two was used.
    formRegras->addRow(QStringLiteral("Ramo Principal:"), frame);
    frame->Combo->SetKeyFieldNames(QStringLiteral("ID"));
    frame->Combo->SetListFieldNames({QStringLiteral("DESCRICAO")});
    frame->Combo->SetListSource(&lista.lista);
    frame->SetDataBinding(&ds.FieldByName(QStringLiteral("RAMO_ID")));
    abas->addTab(geral, QStringLiteral("Geral"));
    abas->addTab(regras, QStringLiteral("Regras"));
    form.LayoutConteudo->addWidget(abas);
    form.show();
    // Makes sure the lookup's page really is hidden, or the later check for page 1 would prove
    // nothing.
    ASSERT_EQ(abas->currentIndex(), 0);

    QString mensagem;
    // A QPointer turns null if the control is destroyed, so the one taken from the exception
    // cannot dangle after the handler ends.
    QPointer<QObject> controle;
    try {
        // If nothing is thrown, mensagem stays empty and controle null, and the checks below fail
        // on that.
        form.ValidarCamposObrigatorios(&form);
    } catch (const EValidationError &e) {
        mensagem = e.message();
        controle = e.control();
    }
    EXPECT_EQ(mensagem, QStringLiteral("\"Ramo Principal\" é obrigatório."));
    // The control must be the combo inside the frame, not the frame, since it is the combo that
    // can take the focus and the balloon.
    ASSERT_EQ(controle, frame->Combo);
    THintUtils::MostrarErro(frame->Combo, mensagem);
    EXPECT_EQ(abas->currentIndex(), 1);
    EXPECT_TRUE(frame->Combo->isVisible());
    ASSERT_TRUE(THintUtils::BalaoAtual());
    // The balloon is reached through static calls, not owned by the form, so it is closed here
    // rather than left for the next test.
    THintUtils::Esconder();

    // The label of a text editor, without its mnemonic and colon.
    EXPECT_EQ(THintUtils::RotuloNaTela(nome), QStringLiteral("Razão Social"));
    // The inserted record still lacks its required RAMO_ID; it is discarded, not posted.
    ds.Cancel();
}

// ---- lists ---------------------------------------------------------------------------------------

TEST(ListValues, ATimeKeptInADateTimeFieldIsShownAsATime)
{
    TDataSet ds;
    // FormatValue gets the field and the value as arguments, so no data set has to be created and
    // no record filled.
    TField &f = ds.AddField(QStringLiteral("HORARIO"), TFieldType::ftDateTime);
    const struct
    {
        QDateTime valor;
        const char *texto;
    } casos[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 30)), "00:30"},
        {QDateTime(QDate(1899, 12, 30), QTime(17, 45, 10)), "17:45:10"},
        {QDateTime(QDate(2026, 12, 17), QTime(0, 0)), "17/12/2026"},
        {QDateTime(QDate(2026, 12, 17), QTime(8, 5)), "17/12/2026 08:05:00"},
    };
    // On 30/12/1899 only the time is shown, without seconds when they are zero: "00:30", but
    // "17:45:10". On any other date in the table the date is shown, alone at midnight and
    // otherwise followed by the time with its seconds, as in "08:05:00".
    for (const auto &c : casos)
        EXPECT_EQ(TGridDataController::FormatValue(f, TVariant(TDateTime::compose(c.valor.date(), c.valor.time()))),
                  QString::fromLatin1(c.texto));
}

// Creates the columns from the fields and checks that the default widths cut off neither a wide
// value nor a caption longer than its values.
TEST(ListValues, ColumnsHoldTheirDatesAmountsAndCaptionsWhole)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("DATA"), TFieldType::ftDate).SetDisplayLabel(QStringLiteral("Data"));
    ds.AddField(QStringLiteral("DATAHORA"), TFieldType::ftDateTime).SetDisplayLabel(QStringLiteral("Gravado em"));
    ds.AddField(QStringLiteral("VALOR"), TFieldType::ftCurrency).SetDisplayLabel(QStringLiteral("Valor"));
    ds.AddField(QStringLiteral("QUANTIDADE_VENDIDA"), TFieldType::ftInteger)
        .SetDisplayLabel(QStringLiteral("Quantidade Vendida"));
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ativo"));
    ds.CreateDataSet();
    // The width of a "0" in this font is the unit the columns are sized with, and the texts are
    // measured in the same font, so the comparison holds whatever font the platform supplies.
    const QFontMetrics fm(QApplication::font());
    TGridDataController c(&ds);
    c.CriarColunasDosCampos(QStringLiteral("Grid"), fm.horizontalAdvance(u'0'));
    const struct
    {
        const char *campo;
        const char *texto; // the widest value, or the caption
    } casos[] = {
        {"DATA", "28/12/2026"},    {"DATAHORA", "28/12/2026 08:05:00"},
        {"VALOR", "1.234.567,89"}, {"QUANTIDADE_VENDIDA", "Quantidade Vendida"},
        {"ATIVO", "Ativo"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.campo);
        const int col = c.IndexOfField(QString::fromLatin1(caso.campo));
        // Column(col) below needs a real index, so a field without a column ends the test here.
        ASSERT_GE(col, 0);
        // The text must fit with at least 4 pixels to spare.
        EXPECT_GE(c.Column(col).width, fm.horizontalAdvance(QString::fromUtf8(caso.texto)) + 4);
    }
}

// Binds the same combo to the same field twice with the same items. The second binding must not
// append its items to the first one's, which would give four rows, and the source must be left
// with one binding for the combo.
TEST(ListValues, AFixedListBoundTwiceIsOfferedOnce)
{
    TDataSet ds;
    ds.AddField(QStringLiteral("SEXO"), TFieldType::ftFixedChar, 1);
    ds.CreateDataSet();
    ds.Append();
    ds.Post();
    TDataSource source;
    source.SetDataSet(&ds);
    QComboBox combo;
    const std::vector<TImageComboBinding::TItem> itens{{QStringLiteral("M"), QStringLiteral("Masculino"), QString()},
                                                       {QStringLiteral("F"), QStringLiteral("Feminino"), QString()}};
    new TImageComboBinding(&combo, &source, QStringLiteral("SEXO"), itens);
    new TImageComboBinding(&combo, &source, QStringLiteral("SEXO"), itens);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(source.Bindings().size(), 1);
}

// Types an end date that is valid only once complete, and checks that the frame, which keeps the
// two dates in order, does not correct either of them along the way.
TEST(PeriodFrame, TypingTheEndKeepsTheStartAndWhatWasTyped)
{
    TPeriodoFrame periodo;
    periodo.SetDataInicio(QDate(2026, 12, 10));
    // Setting a start with no end also sets the end to the same day, which gives the typing below
    // a filled date to replace.
    ASSERT_EQ(periodo.DataFim(), QDate(2026, 12, 10));
    periodo.show();
    // The end typed day by day passes through dates before the start ("0" is the 1st).
    periodo.EditFim->setFocus(Qt::TabFocusReason);
    periodo.EditFim->setSelectedSection(QDateTimeEdit::DaySection);
    // With the start at 10/12/2026, the end reads 05/12/2026 after "05" and 05/01/2026 after "01",
    // both before the start; only the year makes it 05/01/2027. A correction on each change would
    // move the start or overwrite the half-typed end.
    QTest::keyClicks(periodo.EditFim, QStringLiteral("05012027"));
    // The focus never leaves the editor here, so the signal that typing is over is emitted by
    // hand. Whatever the frame adjusts at that point must leave this valid period alone.
    emit periodo.EditFim->editingFinished();
    EXPECT_EQ(periodo.DataInicio(), QDate(2026, 12, 10));
    EXPECT_EQ(periodo.DataFim(), QDate(2027, 1, 5));

    // An empty filter date takes typed digits too.
    TEditData data;
    data.show();
    QTest::keyClicks(&data, QStringLiteral("29022028"));
    EXPECT_EQ(data.Data(), QDate(2028, 2, 29));
    // And its slashes.
    data.setSelectedSection(QDateTimeEdit::DaySection);
    // The previous typing ended in the year, so the day section was selected first for this date
    // to start at its beginning.
    QTest::keyClicks(&data, QStringLiteral("10/10/2026"));
    EXPECT_EQ(data.Data(), QDate(2026, 10, 10));
}

// Two lookups of one form, each over a list filtered in its own way (the entry form's accounts
// of the company and categories of the movement). The filter one combo puts aside while its
// pop-up shows must not end up on the other's list (a lookup with an empty list opened no
// pop-up, and closing the form then gave 'Filtro inválido: campo "EMPRESA_ID" não encontrado.'
// on the categories).
TEST(LookupCombo, EachComboPutsBackItsOwnListsFilter)
{
    struct TLista
    {
        TDataSet lista;
        TDataSet registro;
        // Builds a list of two items whose extra field, named by campo, holds "A" in both, and
        // filters it by valor: "A" keeps both rows and any other value keeps none. The extra field
        // has a different name in each list, so a filter put on the wrong list refers to a field
        // that is not there.
        TLista(const char *campo, const char *valor)
        {
            lista.AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
            lista.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 40);
            lista.AddField(QString::fromLatin1(campo), TFieldType::ftString, 38);
            lista.CreateDataSet();
            for (const char *id : {"1", "2"}) {
                lista.Append();
                lista.FieldByName(QStringLiteral("ID")).SetAsString(QString::fromLatin1(id));
                lista.FieldByName(QStringLiteral("DESCRICAO"))
                    .SetAsString(QStringLiteral("Item ") + QString::fromLatin1(id));
                lista.FieldByName(QString::fromLatin1(campo)).SetAsString(QStringLiteral("A"));
                lista.Post();
            }
            // For the accounts this gives EMPRESA_ID = 'A', the exact text compared at the end of
            // the test.
            lista.SetFilter(QStringLiteral("%1 = '%2'").arg(QString::fromLatin1(campo), QString::fromLatin1(valor)));
            lista.SetFiltered(true);
            registro.AddField(QStringLiteral("V"), TFieldType::ftString, 38);
            registro.CreateDataSet();
            registro.Append();
            registro.Post();
        }
        // The combo receives addresses of this object's members, so both TLista objects are
        // declared before the window and outlive its combos.
        void configurar(TLookupComboBox &combo)
        {
            combo.SetKeyFieldNames(QStringLiteral("ID"));
            combo.SetListFieldNames({QStringLiteral("DESCRICAO")});
            combo.SetListSource(&lista);
            combo.SetDataBinding(&registro.FieldByName(QStringLiteral("V")));
        }
    };
    TLista contas("EMPRESA_ID", "A");
    TLista categorias("TIPO", "R"); // no income category: an empty list
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *comboContas = new TLookupComboBox(&janela);
    auto *comboCategorias = new TLookupComboBox(&janela);
    layout->addWidget(comboContas);
    layout->addWidget(comboCategorias);
    contas.configurar(*comboContas);
    categorias.configurar(*comboCategorias);
    janela.show();

    // An empty list opens as a blank row that cannot be chosen (without a pop-up the Escape
    // meant for it went to the form).
    comboCategorias->showPopup();
    EXPECT_TRUE(comboCategorias->view()->isVisible());
    // The list has no record under its filter, yet the pop-up has one row. The row must have no
    // flags at all, so it can be neither selected nor chosen.
    ASSERT_EQ(comboCategorias->view()->model()->rowCount(), 1);
    EXPECT_EQ(comboCategorias->view()->model()->flags(comboCategorias->view()->model()->index(0, 0)), Qt::NoItemFlags);
    // Opened without first closing the categories' pop-up, so that both combos come to put a
    // filter aside in close succession. Each has to remember its own.
    comboContas->showPopup();
    ASSERT_TRUE(comboContas->view()->isVisible());
    const QModelIndex item = linhaDoPopup(*comboContas, QStringLiteral("Item 2"));
    ASSERT_TRUE(item.isValid());
    comboContas->view()->setCurrentIndex(item);
    // Choosing closes the accounts' pop-up, which is when its filter goes back, and stores the key
    // "2" of "Item 2".
    QTest::keyClick(comboContas->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(contas.registro.FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("2"));
    // Opened once more so that hiding the window has a pop-up to close and a filter to put back.
    comboCategorias->showPopup();
    EXPECT_NO_THROW(janela.hide()); // a hidden combo closes its pop-up
    EXPECT_EQ(contas.lista.Filter(), QStringLiteral("EMPRESA_ID = 'A'"));
    EXPECT_EQ(categorias.lista.Filter(), QStringLiteral("TIPO = 'R'"));
    // Reads the count as well as the text: the filter must be in force again, leaving no category
    // visible, and not merely be written back.
    EXPECT_EQ(categorias.lista.RecordCount(), 0);
}
