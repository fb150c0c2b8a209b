/*
 * Builds four modal dialogs in code, plus the action, hour combo and hour ruler that the editors
 * share. The time, break and song-hours dialogs are created on the stack by a static method that
 * fills them, runs exec() and hands back what was edited, so they live for one call. The profile
 * dialog is an object its caller keeps, and its Executar rebuilds the list before showing it. The
 * dialogs get their buttons from one helper, which ties OK to accept and Cancelar to reject.
 */
#include "ProgMusDialogos.h"

#include "DmCadastrosMusica.h"
#include "ProgMusEdicao.h"

#include "core/LookupData.h"
#include "core/TimeFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The box is a child of the dialog, and its signals end the dialog's exec(). With `cancelar` false
// there is no reject button, but Esc still closes the dialog as rejected, as QDialog does.
QDialogButtonBox *progMusDialogosBotoes(QDialog &d, bool cancelar = true)
{
    auto *b = new QDialogButtonBox(&d);
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    if (cancelar)
        b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return b;
}

QSpinBox *progMusDialogosSpin(QWidget *parent, int maximo)
{
    auto *s = new QSpinBox(parent);
    // QSpinBox clamps setValue to this range, so a minute of 75 opens as 59.
    s->setRange(0, maximo);
    return s;
}

} // namespace

TFormHorario::TFormHorario(QWidget *parent) : QDialog(parent ? parent : ObterJanelaAtiva())
{
    setObjectName(QStringLiteral("TFormHorario"));
    setWindowTitle(QStringLiteral("Horário"));
    auto *form = new QFormLayout(this);
    EditHora = progMusDialogosSpin(this, 23);
    EditHora->setEnabled(false);
    EditMinuto = progMusDialogosSpin(this, 59);
    EditSegundo = progMusDialogosSpin(this, 59);
    form->addRow(QStringLiteral("Hora:"), EditHora);
    form->addRow(QStringLiteral("Minuto:"), EditMinuto);
    form->addRow(QStringLiteral("Segundo:"), EditSegundo);
    form->addRow(progMusDialogosBotoes(*this));
}

bool TFormHorario::Executa(int &hora, int &minuto, int &segundo)
{
    TFormHorario f;
    f.EditHora->setValue(hora);
    f.EditMinuto->setValue(minuto);
    f.EditSegundo->setValue(segundo);
    // Returning before the assignments leaves the caller's minute and second as they were on
    // Cancelar.
    if (f.exec() != QDialog::Accepted)
        return false;
    minuto = f.EditMinuto->value();
    segundo = f.EditSegundo->value();
    return true;
}

TFormBreakMusMan::TFormBreakMusMan(QWidget *parent) : QDialog(parent ? parent : ObterJanelaAtiva())
{
    setObjectName(QStringLiteral("TFormBreakMusMan"));
    setWindowTitle(QStringLiteral("Break Comercial"));
    auto *form = new QFormLayout(this);
    EditHorario = new QTimeEdit(this);
    EditHorario->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EditTempo = new QTimeEdit(this);
    EditTempo->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EditTempo->setToolTip(QStringLiteral("Tempo estimado, será usado quando não existir programação comercial"));
    form->addRow(QStringLiteral("Horário:"), EditHorario);
    form->addRow(QStringLiteral("Tempo:"), EditTempo);
    form->addRow(progMusDialogosBotoes(*this));
}

bool TFormBreakMusMan::Executar(TDateTime &horario, std::int64_t &tempo)
{
    TFormBreakMusMan f;
    f.EditHorario->setTime(horario.time());
    // A negative length opens as 00:00:00. The length is edited as a time of day, so the field
    // cannot express 24 hours or more.
    f.EditTempo->setTime(TTimeFormat::FramesToDateTime(std::max<std::int64_t>(0, tempo)).time());
    const bool ok = f.exec() == QDialog::Accepted;
    // The field edits the time alone, so the date of `horario` has to be put back.
    horario = TDateTime::compose(horario.date(), f.EditHorario->time());
    tempo = TTimeFormat::DateTimeToFrames(f.EditTempo->time());
    return ok;
}

TPerfilSelecionarView::TPerfilSelecionarView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPerfilSelecionarView"));
    setWindowTitle(QStringLiteral("Perfil"));
    auto *box = new QVBoxLayout(this);
    Lista = new QListWidget(this);
    Lista->setSortingEnabled(true);
    box->addWidget(Lista);
    box->addWidget(progMusDialogosBotoes(*this));
    connect(Lista, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    m_perfis = GetLookup().Clonar<TDMPerfilMusical>(this);
}

void TPerfilSelecionarView::Carregar()
{
    Lista->clear();
    TQueryDataSet &ds = *m_perfis->cdsPerfilMusica;
    // Opened when not yet active; a dataset that is already open is walked as it stands.
    if (!ds.Active())
        ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto *item = new QListWidgetItem(ds.FieldByName(QStringLiteral("DESCRICAO")).AsString(), Lista);
        // The key rides on the item itself, so sorting by description cannot separate a profile
        // from its code.
        item->setData(Qt::UserRole, ds.FieldByName(QStringLiteral("CODIGO")).AsString());
    }
    Lista->sortItems();
    // Preselecting a row gives OK a profile to return; with an empty list there is no current item
    // and Executar returns false.
    if (Lista->count() > 0)
        Lista->setCurrentRow(0);
}

bool TPerfilSelecionarView::Executar(QString &codigoPerfil, QString &descricaoPerfil)
{
    Carregar();
    if (exec() != QDialog::Accepted || !Lista->currentItem())
        return false;
    codigoPerfil = Lista->currentItem()->data(Qt::UserRole).toString();
    descricaoPerfil = Lista->currentItem()->text();
    return true;
}

TFormProgMusHorarios::TFormProgMusHorarios(const TProgMusDia &dia, const TProgMusLinha &linha, QWidget *parent)
    : QDialog(parent ? parent : ObterJanelaAtiva())
{
    setObjectName(QStringLiteral("TFormProgMusHorarios"));
    setWindowTitle(linha.interprete + QStringLiteral(" - ") + linha.nome);
    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Esta música esta programada nas seguintes horas:"), this));
    Lista = new QTreeWidget(this);
    Lista->setColumnCount(3);
    Lista->setHeaderHidden(true);
    Lista->setRootIsDecorated(false);
    const QList<int> horas = ProgMusEdicao::HorasDaMusica(dia, linha.musicaId);
    QTreeWidgetItem *item = nullptr;
    // Three hours to a row: 7, 9, 13 and 20 fill a first item with 07, 09, 13 and a second with
    // 20. Since i = 0 starts a row, `item` is set before its first use. An hour with two
    // executions appears twice, which keeps the list in step with the count below.
    for (int i = 0; i < horas.size(); ++i) {
        if (i % 3 == 0)
            item = new QTreeWidgetItem(Lista);
        item->setText(i % 3, QStringLiteral("%1").arg(horas[i], 2, 10, QLatin1Char('0')));
    }
    box->addWidget(Lista);
    LabelQuantidade = new QLabel(QStringLiteral("Quantidade de execuções: %1").arg(horas.size()), this);
    box->addWidget(LabelQuantidade);
    box->addWidget(progMusDialogosBotoes(*this, false));
}

void TFormProgMusHorarios::Executar(const TProgMusDia &dia, const TProgMusLinha &linha)
{
    TFormProgMusHorarios f(dia, linha);
    f.exec();
}

QAction *ProgMusCriarAcao(QWidget *dono, const char *caption, const QKeySequence &atalho,
                          const std::function<void()> &atualizar, const std::function<void()> &executar)
{
    auto *a = new QAction(QString::fromUtf8(caption), dono);
    if (!atalho.isEmpty()) {
        a->setShortcut(atalho);
        // With Qt's default window-wide context, the same keys used in two widgets of one window
        // would be ambiguous and trigger neither action. This context also needs the action to be
        // added to `dono`, as done below.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    dono->addAction(a);
    // Both functions are captured by copy because they outlive this call. Passing `dono` as the
    // context drops the connection when that widget is destroyed.
    QObject::connect(a, &QAction::triggered, dono, [a, atualizar, executar] {
        atualizar();
        if (a->isEnabled())
            ExecutarNaTela(executar);
    });
    return a;
}

QComboBox *ProgMusComboHoras(QWidget *parent, const char *nome, int atual)
{
    auto *c = new QComboBox(parent);
    if (nome)
        c->setObjectName(QString::fromLatin1(nome));
    for (int h = 0; h < 24; ++h)
        c->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    // Items are added in order, so the index equals the hour; 24 becomes 23 and -1 becomes 0.
    c->setCurrentIndex(std::clamp(atual, 0, 23));
    return c;
}

void ProgMusPrepararRegua(QTableWidget *grade, int largura, int altura, bool cabecalho)
{
    // With the header row the hours shift down by one: hour 5 sits in row 6 instead of row 5. Code
    // that turns a selected row into an hour has to know which form was built.
    const int n = cabecalho ? 25 : 24;
    grade->setRowCount(n);
    grade->setColumnCount(1);
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    grade->setFixedWidth(largura);
    grade->setColumnWidth(0, largura);
    grade->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grey (128, 128, 128), and that grey lightened half way to white for the selected hour.
    grade->setStyleSheet(QStringLiteral(
        "QTableWidget { background: rgb(128,128,128); color: white; }"
        " QTableWidget::item:selected { background: rgb(191,191,191); color: black; font-weight: bold; }"));
    if (cabecalho)
        grade->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Hora")));
    for (int h = 0; h < 24; ++h) {
        auto *item = new QTableWidgetItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignCenter);
        grade->setItem(cabecalho ? h + 1 : h, 0, item);
    }
    for (int r = 0; r < n; ++r)
        grade->setRowHeight(r, altura);
}
