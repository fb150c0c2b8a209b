/*
 * Builds the edit and consult screens for execution hours, music profiles, music groups and
 * performer groups. The consults create the data module they show; where a consult is its own
 * Editor, it passes that same module to the edit screen, so both work on one data set. In the edit
 * forms, simple fields go through bindings, while the hour grid and the year and rhythm combos are
 * copied by hand between widget and field. Performer groups differ: a modal dialog changes the
 * shared data set in place, and the changes are applied on OK or discarded otherwise.
 */
#include "CadastrosMusicaForms.h"

#include "DmCadastrosMusica.h"
#include "MusicaForms.h"
#include "MusicaRegras.h"
#include "MusicalModulos.h"

#include "data/DataSetModel.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Entry r - 1 labels grid row r, and MusicaRegras::CamposHoras is read with the same index, so the
// two must keep the same weekday order, Sunday first.
const char *const kCadastrosDias[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};

// A cell holding "X" that is not selected is filled green.
class TCadastrosHorasDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The "X" is a marker for the code rather than something to read: an unselected marked cell is
    // painted as a plain green block, without its text. A selected one falls through to the normal
    // painting, so the selection stays visible over marked hours.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data().toString() == u"X" && !(option.state & QStyle::State_Selected)) {
            painter->fillRect(option.rect, QColor(0, 170, 0));
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QLineEdit *cadastrosEdit(QWidget *parent, const char *name, int largura = 280)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

QComboBox *cadastrosCombo(QWidget *parent, const char *name, const QStringList &itens)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // The blank item must stay at index 0: it stands for "no value", and the profile form falls
    // back to that index when a record's text is not in the list.
    combo->addItem(QString());
    combo->addItems(itens);
    return combo;
}

// A combo of texts written into a field as the text chosen (empty: null).
void cadastrosComboTexto(QComboBox *combo, TDataSet *ds, const QString &campo)
{
    // QComboBox emits activated only when the user picks an item, so setting the index from code
    // to show a record neither writes the field nor puts the data set into edit. The lambda keeps
    // the raw data set pointer, which must stay valid for as long as the combo can be used.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, ds, campo](int) {
        if (!ds || !ds->Active())
            return;
        // A field can be set only while its record is being edited or inserted; a record already
        // in insert is left in that state.
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            ds->Edit();
        ds->FieldByName(campo).SetAsString(combo->currentText());
    });
}

} // namespace

// ---- execution hours ----

TFormHorasExecMan::TFormHorasExecMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormHorasExecMan"));
    setWindowTitle(QStringLiteral("Horas de Execução"));
    EditDescricao = cadastrosEdit(cxTabSheetDetalhes, "EditDescricao");
    auto *barra = new QToolBar(cxTabSheetDetalhes);
    ActionPermitir = barra->addAction(QStringLiteral("&Permitir"));
    ActionNaoPermitir = barra->addAction(QStringLiteral("Nã&o Permitir"));
    connect(ActionPermitir, &QAction::triggered, this, [this] { Permitir(true); });
    connect(ActionNaoPermitir, &QAction::triggered, this, [this] { Permitir(false); });
    // Row 0 holds the hour headings and column 0 the weekday names, so hour h of a day sits in
    // column h + 1: hour 0 in column 1, hour 23 in column 24.
    Grid = new QTableWidget(8, 25, cxTabSheetDetalhes);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setMinimumSectionSize(20);
    Grid->verticalHeader()->setDefaultSectionSize(18);
    QFont fonte = Grid->font();
    // Shrinks the font to 85% but never below 6 points: 10 becomes 8.5, and 6.5 would give about
    // 5.5 and so becomes 6. A font sized in pixels reports -1 and also ends at 6.
    fonte.setPointSizeF(qMax(6.0, fonte.pointSizeF() * 0.85));
    Grid->setFont(fonte);
    Grid->setColumnWidth(0, 62);
    for (int c = 1; c <= 24; ++c)
        Grid->setColumnWidth(c, 20);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setItemDelegate(new TCadastrosHorasDelegate(Grid));
    for (int c = 1; c <= 24; ++c) {
        auto *item = new QTableWidgetItem(QString::number(c - 1));
        // Without the selectable flag the headings stay out of the user's selection and so cannot
        // be marked as hours.
        item->setFlags(Qt::ItemIsEnabled);
        Grid->setItem(0, c, item);
    }
    for (int r = 1; r <= 7; ++r) {
        auto *item = new QTableWidgetItem(QString::fromUtf8(kCadastrosDias[r - 1]));
        item->setFlags(Qt::ItemIsEnabled);
        Grid->setItem(r, 0, item);
        // Every hour cell gets an item here because the methods below use Grid->item(r, c) without
        // checking for null.
        for (int c = 1; c <= 24; ++c)
            Grid->setItem(r, c, new QTableWidgetItem);
    }
    // Room for the whole grid with a margin of 6: 62 + 480 + 6 = 548 wide and 144 + 6 = 150 high.
    Grid->setMinimumSize(62 + 24 * 20 + 6, 8 * 18 + 6);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(Grid);
    resize(640, 360);
}

// Only the description is bound to its field. The hours have no binding: FormShow reads them into
// the grid and PrepararGravacao writes them back.
void TFormHorasExecMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
}

void TFormHorasExecMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    for (int r = 1; r <= 7; ++r) {
        const QString horas =
            ds->FieldByName(QString::fromLatin1(MusicaRegras::CamposHoras[std::size_t(r - 1)])).AsString();
        // Character c - 1 of the day's text fills column c, so a text of two blanks and an "X"
        // marks only column 3, hour 2. Hours beyond the end of a short or empty text are blank, as
        // is any character other than a capital X. Every cell is rewritten, so no mark from an
        // earlier showing remains.
        for (int c = 1; c <= 24; ++c)
            Grid->item(r, c)->setText(c - 1 < horas.size() && horas.at(c - 1) == u'X' ? QStringLiteral("X")
                                                                                      : QString());
    }
    ActionPermitir->setEnabled(!SomenteLeitura());
    ActionNaoPermitir->setEnabled(!SomenteLeitura());
}

// Changes only the cell texts; the record is untouched until PrepararGravacao. The lower bound of
// 1 keeps ranges off the heading row and column. Example: rows 2 to 3 with columns 9 to 10 cover
// Monday and Tuesday, hours 8 and 9.
void TFormHorasExecMan::Permitir(bool permitir)
{
    for (const QTableWidgetSelectionRange &faixa : Grid->selectedRanges())
        for (int r = qMax(1, faixa.topRow()); r <= faixa.bottomRow(); ++r)
            for (int c = qMax(1, faixa.leftColumn()); c <= faixa.rightColumn(); ++c)
                Grid->item(r, c)->setText(permitir ? QStringLiteral("X") : QString());
    Grid->viewport()->update();
}

// Copies the grid into the seven day fields, all of them each time, changed or not. It uses the
// data set without a null check, so the data module must have been set before.
void TFormHorasExecMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TDataSet *ds = DataSet();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    // Each weekday is rebuilt from its row: 24 characters, "X" or a blank.
    for (int r = 1; r <= 7; ++r) {
        QString horas;
        // The inverse of the reading in FormShow. Blanks are written for hours not allowed because
        // the position is the hour: dropping a leading blank would move every later mark one hour
        // earlier.
        for (int c = 1; c <= 24; ++c)
            horas += Grid->item(r, c)->text() == u"X" ? u'X' : u' ';
        ds->FieldByName(QString::fromLatin1(MusicaRegras::CamposHoras[std::size_t(r - 1)])).SetAsString(horas);
    }
}

// ---- music profiles ----

TFormPerfilMusicaMan::TFormPerfilMusicaMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormPerfilMusicaMan"));
    setWindowTitle(QStringLiteral("Perfil Musical"));
    QWidget *d = cxTabSheetDetalhes;
    EditDescricao = cadastrosEdit(d, "EditDescricao");
    const auto lookup = [d](const char *name, const QMetaObject &modulo) {
        auto *frame = new TFrameLookupV2(d);
        frame->setObjectName(QString::fromLatin1(name));
        frame->SetEntityModuleClass(modulo);
        return frame;
    };
    FrameOrigem = lookup("FrameOrigem", TOrigemModule::staticMetaObject);
    FrameGrupo = lookup("FrameGrupo", TGrupoMusicalModule::staticMetaObject);
    FrameEstilo = lookup("FrameEstilo", TEstiloModule::staticMetaObject);
    QStringList anos;
    // Newest year first, down to 1950. The list is built once, when the form is created.
    for (int ano = QDate::currentDate().year(); ano >= 1950; --ano)
        anos << QString::number(ano);
    const QStringList ritmos = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    ComboAnoInicio = cadastrosCombo(d, "ComboAnoInicio", anos);
    ComboAnoFim = cadastrosCombo(d, "ComboAnoFim", anos);
    ComboRitmoInicio = cadastrosCombo(d, "ComboRitmoInicio", ritmos);
    ComboRitmoFim = cadastrosCombo(d, "ComboRitmoFim", ritmos);
    CheckGravadas = new QCheckBox(QStringLiteral("Somente Músicas Gravadas"), d);
    CheckListaTrabalho = new QCheckBox(QStringLiteral("Somente Músicas da Lista de Trabalho"), d);
    CheckIgnorarChoques = new QCheckBox(QStringLiteral("Ignorar Choques"), d);
    CheckIgnorarChoques->setToolTip(QStringLiteral("Ignorar os choques musicais para este perfil"));
    auto *linhaAnos = new QHBoxLayout;
    linhaAnos->addWidget(ComboAnoInicio);
    linhaAnos->addWidget(ComboAnoFim);
    auto *linhaRitmos = new QHBoxLayout;
    linhaRitmos->addWidget(ComboRitmoInicio);
    linhaRitmos->addWidget(ComboRitmoFim);
    auto *consultar = new QPushButton(QStringLiteral("Consultar Músicas"), d);
    consultar->setObjectName(QStringLiteral("ButtonConsultarMusicas"));
    ActionConsultarMusicas = new QAction(QStringLiteral("Consultar Músicas"), this);
    connect(ActionConsultarMusicas, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ConsultarMusicas(); }); });
    // The button triggers the action instead of calling the method, so both ways in share one
    // handler.
    connect(consultar, &QPushButton::clicked, ActionConsultarMusicas, &QAction::trigger);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Origem:"), FrameOrigem);
    LayoutDetalhes->addRow(QStringLiteral("Grupo:"), FrameGrupo);
    LayoutDetalhes->addRow(QStringLiteral("Estilo:"), FrameEstilo);
    LayoutDetalhes->addRow(QStringLiteral("Anos:"), linhaAnos);
    LayoutDetalhes->addRow(QStringLiteral("Ritmos:"), linhaRitmos);
    LayoutDetalhes->addRow(CheckGravadas);
    LayoutDetalhes->addRow(CheckListaTrabalho);
    LayoutDetalhes->addRow(CheckIgnorarChoques);
    LayoutDetalhes->addRow(consultar);
    resize(480, 420);
}

// Call it once per form, with a module that has a data set: the fields are looked up at once and
// the frames are given their addresses, while each further call would add another set of bindings
// and connections. The base goes first because DataSet() is read after it has received the module.
void TFormPerfilMusicaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TDataSet *ds = DataSet();
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    FrameOrigem->SetDataBinding(&ds->FieldByName(QStringLiteral("ORIGEM")));
    FrameGrupo->SetDataBinding(&ds->FieldByName(QStringLiteral("GRUPO")));
    FrameEstilo->SetDataBinding(&ds->FieldByName(QStringLiteral("ESTILO")));
    cadastrosComboTexto(ComboAnoInicio, ds, QStringLiteral("ANOINI"));
    cadastrosComboTexto(ComboAnoFim, ds, QStringLiteral("ANOFIM"));
    cadastrosComboTexto(ComboRitmoInicio, ds, QStringLiteral("RITMOINI"));
    cadastrosComboTexto(ComboRitmoFim, ds, QStringLiteral("RITMOFIM"));
    new TCheckBinding(CheckGravadas, DataSource, QStringLiteral("GRAVADAS"));
    new TCheckBinding(CheckListaTrabalho, DataSource, QStringLiteral("LISTA_TRABALHO"));
    new TCheckBinding(CheckIgnorarChoques, DataSource, QStringLiteral("IGNORARCHOQUE"));
    // The combos follow the record.
    const auto mostrar = [this, ds] {
        if (!ds->Active())
            return;
        const auto escolher = [](QComboBox *combo, const QString &texto) {
            const int i = combo->findText(texto);
            // A text missing from the list selects the blank item without touching the field: a
            // record with year 1940 shows an empty combo and still holds 1940.
            combo->setCurrentIndex(i < 0 ? 0 : i);
        };
        escolher(ComboAnoInicio, ds->FieldByName(QStringLiteral("ANOINI")).AsString());
        escolher(ComboAnoFim, ds->FieldByName(QStringLiteral("ANOFIM")).AsString());
        const auto ritmo = [ds](const char *campo) {
            const qint64 v = ds->FieldByName(QString::fromLatin1(campo)).AsInteger();
            // Zero or a negative rhythm becomes an empty text, which matches the blank item;
            // otherwise "0" would be searched for in a list that starts at 1.
            return v > 0 ? QString::number(v) : QString();
        };
        escolher(ComboRitmoInicio, ritmo("RITMOINI"));
        escolher(ComboRitmoFim, ritmo("RITMOFIM"));
    };
    // The form is the context object, so these connections end with it. That matters because the
    // data module belongs to the consult and can outlive the edit form.
    connect(ds, &TDataSet::scrolled, this, mostrar);
    connect(ds, &TDataSet::dataSetChanged, this, mostrar);
    // The first call is made by hand, since the data set may already be on its record and emit
    // nothing.
    mostrar();
}

// Opens the song consult with the profile's criteria, taken from the record's fields except for
// the recorded-only flag, which comes from the check box. A profile based on the work list is
// refused, because its songs are known only when the schedule is generated.
void TFormPerfilMusicaMan::ConsultarMusicas()
{
    if (CheckListaTrabalho->isChecked())
        throw EValidationError(QStringLiteral("As músicas deste perfil serão as músicas da lista de trabalho "
                                              "selecionada durante a geração da programação!"));
    TDataSet *ds = DataSet();
    const auto texto = [ds](const char *campo) { return ds->FieldByName(QString::fromLatin1(campo)).AsString(); };
    auto *consulta = new TFormMusicaCon(this);
    consulta->AbrirPerfil(texto("GRUPO"), texto("ESTILO"), texto("ORIGEM"), texto("ANOINI"), texto("ANOFIM"),
                          int(ds->FieldByName(QStringLiteral("RITMOINI")).AsInteger()),
                          int(ds->FieldByName(QStringLiteral("RITMOFIM")).AsInteger()), CheckGravadas->isChecked());
    // The consult is deleted as soon as AbrirPerfil returns, so nothing may keep using it after
    // that call.
    delete consulta;
}

TFormPerfilMusicaCon::TFormPerfilMusicaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormPerfilMusicaCon"));
    setWindowTitle(QStringLiteral("Perfis Musicais"));
    m_dm = new TDMPerfilMusical(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsPerfilMusica);
}

// The parameter is not needed: the edit form works on the data set of m_dm, the one this consult
// shows. The module must be set before Novo, which acts on that data set.
bool TFormPerfilMusicaCon::Novo(TQueryDataSet &)
{
    auto *form = new TFormPerfilMusicaMan(this);
    form->SetDataModule(m_dm);
    return form->Novo(true);
}

bool TFormPerfilMusicaCon::Editar(TQueryDataSet &)
{
    auto *form = new TFormPerfilMusicaMan(this);
    form->SetDataModule(m_dm);
    return form->Editar(true);
}

// ---- music groups ----

TFormGrupoMusical::TFormGrupoMusical(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormGrupoMusical"));
    setWindowTitle(QStringLiteral("Grupos Musicais"));
    m_dm = new TDMGrupoMusical(this);
    PesquisarOnShow = true;
    // Unlike the other consults here, this one sets no Editor and hands over the whole data module
    // rather than one data set.
    SetDataModule(m_dm);
}

// ---- performer groups ----

TFormGrupoInterpreteMan::TFormGrupoInterpreteMan(TGrupoInterpreteDM *dm, QWidget *owner)
    : TFormOvbExecOkCancel(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("TFormGrupoInterpreteMan"));
    setWindowTitle(QStringLiteral("Grupo de Intérpretes"));
    // The base's layout: a stretch, then the footer; the grid and its buttons go above.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setModel(new TDataSetModel(dm->cdsGrupoInterprete, Grid));
    auto *botoes = new QHBoxLayout;
    EditInterprete = new QLineEdit(this);
    EditInterprete->setObjectName(QStringLiteral("EditInterprete"));
    EditInterprete->setPlaceholderText(QStringLiteral("Intérprete"));
    auto *novo = new QPushButton(QStringLiteral("Adicionar"), this);
    novo->setObjectName(QStringLiteral("ButtonAdicionar"));
    auto *remover = new QPushButton(QStringLiteral("Remover"), this);
    remover->setObjectName(QStringLiteral("ButtonRemover"));
    // A performer typed in the edit joins the group; the grid's selected one leaves it.
    const auto adicionar = [this] {
        ExecutarNaTela([this] {
            const QString nome = EditInterprete->text().trimmed();
            if (nome.isEmpty())
                return;
            TQueryDataSet &ds = *m_dm->cdsGrupoInterprete;
            ds.Append();
            ds.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(nome);
            try {
                // If the post fails, Cancel drops the half-made record so that the data set does
                // not stay in insert, and the exception goes on. The typed name then stays in the
                // edit, as clear() is not reached.
                ds.Post();
            } catch (...) {
                ds.Cancel();
                throw;
            }
            EditInterprete->clear();
        });
    };
    connect(novo, &QPushButton::clicked, this, adicionar);
    connect(EditInterprete, &QLineEdit::returnPressed, this, adicionar);
    connect(remover, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            const QModelIndex atual = Grid->currentIndex();
            TQueryDataSet &ds = *m_dm->cdsGrupoInterprete;
            if (!atual.isValid() || ds.RecordCount() == 0)
                return;
            // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. The data set
            // must be moved there first because Delete acts on its current record.
            ds.SetRecNo(atual.row() + 1);
            ds.Delete();
        });
    });
    botoes->addWidget(EditInterprete, 1);
    botoes->addWidget(novo);
    botoes->addWidget(remover);
    botoes->addStretch();
    layout->insertWidget(0, Grid, 1);
    layout->insertLayout(1, botoes);
    resize(380, 360);
}

bool TFormGrupoInterpreteMan::Editar(TGrupoInterpreteDM *DataModule, QWidget *owner)
{
    TFormGrupoInterpreteMan form(DataModule, owner);
    // The dialog lives on the stack, so it must not delete itself when closed.
    form.SetDestruirAoFechar(false);
    TQueryDataSet &ds = *DataModule->cdsGrupoInterprete;
    if (form.exec() == mrOk) {
        // Settles a record still being edited before the updates are applied. With 0 errors
        // tolerated, the result is true only when no update failed.
        ds.CheckBrowseMode();
        return ds.ApplyUpdates(0) == 0;
    }
    // The order matters: Cancel first leaves a record still being edited or inserted, then
    // CancelUpdates discards the additions and removals already made in the dialog.
    ds.Cancel();
    ds.CancelUpdates();
    return false;
}

TFormGrupoInterpreteCon::TFormGrupoInterpreteCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormGrupoInterpreteCon"));
    setWindowTitle(QStringLiteral("Grupos de Intérpretes"));
    m_dm = new TGrupoInterpreteDM(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsGrupoInterprete);
}

bool TFormGrupoInterpreteCon::editarGrupo(const QString &codigo)
{
    m_dm->OpenLookups();
    m_dm->CarregarGrupo(codigo);
    const bool ok = TFormGrupoInterpreteMan::Editar(m_dm, this);
    // The dialog and this consult share one data set, so the filter is switched off after either
    // OK or cancel; otherwise the consult would go on showing a filtered list.
    m_dm->cdsGrupoInterprete->SetFiltered(false);
    return ok;
}

// A new group takes the same path as an existing one, only with a freshly created code.
bool TFormGrupoInterpreteCon::Novo(TQueryDataSet &)
{
    return editarGrupo(Guid::create());
}

bool TFormGrupoInterpreteCon::Editar(TQueryDataSet &dataSet)
{
    // The code is taken out as text before editarGrupo runs, because loading the group works on
    // the same data set that this consult shows.
    return editarGrupo(dataSet.FieldByName(QStringLiteral("GRUPOINTERPRETE_CODIGO")).AsString());
}
