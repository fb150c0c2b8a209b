/*
 * Builds the dialog that collects the choices for spreading insertions over a title's grids and
 * hands them to the caller as plain values. The constructor loads the programs and creates the
 * widgets; the accessors then read those widgets directly, so no second copy of the state has to
 * be kept in step. Picking a program copies its weekdays and hours into the widgets, where the
 * user can still change them. Fixed times reach the list either typed or from the generator, and
 * in both cases a time already listed is skipped. Confirmar refuses to go on without a program.
 */
#include "TituloPreencherGrades.h"

#include "DmPrograma.h"
#include "GerarHorariosForm.h"
#include "TituloGrade.h"

#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Drops the seconds and counts from midnight: 08:30 gives 8 * 60 + 30 = 510, and 23:59 gives 1439,
// the highest result for a valid time.
int tpgMinutos(const QTime &t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

TFormTituloPreencherGrades::TFormTituloPreencherGrades(QWidget *owner)
    : TFormBaseDialog(owner), m_programas(std::make_unique<TDmPrograma>())
{
    setObjectName(QStringLiteral("FormTituloPreencherGrades"));
    setWindowTitle(QStringLiteral("Distribuição das Inserções"));
    ComboPrograma = new QComboBox(TabDetalhes);
    ComboPrograma->setObjectName(QStringLiteral("ComboPrograma"));
    ComboPrograma->setMinimumWidth(240);
    m_programas->cdsProgramas->Open();
    TQueryDataSet &p = *m_programas->cdsProgramas;
    // The item shows DESCRICAO and carries PROGRAMA_ID as its data. ProgramaID reads that data
    // back and programaEscolhido locates the row by it, so the combo does not depend on the row
    // order or on the data set's cursor.
    for (p.First(); !p.Eof(); p.Next())
        ComboPrograma->addItem(p.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                               p.FieldByName(QStringLiteral("PROGRAMA_ID")).AsString());
    // The only program is chosen by itself.
    ComboPrograma->setCurrentIndex(ComboPrograma->count() == 1 ? 0 : -1);
    EditDataInicio = new TEditData(TabDetalhes);
    EditDataInicio->setObjectName(QStringLiteral("EditDataInicio"));
    EditDataFim = new TEditData(TabDetalhes);
    EditDataFim->setObjectName(QStringLiteral("EditDataFim"));
    auto *semana = new QWidget(TabDetalhes);
    auto *ls = new QHBoxLayout(semana);
    ls->setContentsMargins(0, 0, 0, 0);
    // Sunday must stay first: the position in ChecksSemana is the position of the day's character
    // both in DiasSemana and in the program's DIAS_SEMANA. Reordering the labels would shift the
    // days without any error.
    for (const char *dia : {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"}) {
        auto *c = new QCheckBox(QString::fromUtf8(dia), semana);
        c->setChecked(true);
        ls->addWidget(c);
        ChecksSemana.push_back(c);
    }
    LayoutDetalhes->addRow(QStringLiteral("Programa:"), ComboPrograma);
    LayoutDetalhes->addRow(QStringLiteral("Data Início:"), EditDataInicio);
    LayoutDetalhes->addRow(QStringLiteral("Data Fim:"), EditDataFim);
    LayoutDetalhes->addRow(QStringLiteral("Semana"), semana);

    // The tabs only arrange the widgets. The accessors of both pages return their values whichever
    // tab is in front, so the caller gets the window with its quantity as well as the fixed times.
    auto *paginas = new QTabWidget(TabDetalhes);
    auto *indet = new QWidget(paginas);
    auto *li = new QFormLayout(indet);
    // The window starts as the whole day, 00:00 to 23:59, until a program with its own hours is
    // picked or the user edits it.
    EditHoraInicio = new QTimeEdit(QTime(0, 0), indet);
    EditHoraInicio->setDisplayFormat(QStringLiteral("HH:mm"));
    EditHoraFim = new QTimeEdit(QTime(23, 59), indet);
    EditHoraFim->setDisplayFormat(QStringLiteral("HH:mm"));
    SpinQuantidade = new QSpinBox(indet);
    SpinQuantidade->setObjectName(QStringLiteral("SpinQuantidade"));
    SpinQuantidade->setRange(0, 9999);
    li->addRow(QStringLiteral("Hora Início:"), EditHoraInicio);
    li->addRow(QStringLiteral("Hora Fim:"), EditHoraFim);
    li->addRow(QStringLiteral("Quantidade:"), SpinQuantidade);
    m_paginaDeterminados = new QWidget(paginas);
    auto *ld = new QVBoxLayout(m_paginaDeterminados);
    auto *linha = new QHBoxLayout;
    EditHorario = new QLineEdit(m_paginaDeterminados);
    EditHorario->setObjectName(QStringLiteral("EditHorario"));
    // The mask only asks for digits, so 25:70 fits it; the check of the actual time is left to
    // AdicionarHorario. With a mask set, Qt emits returnPressed only once the input is complete.
    EditHorario->setInputMask(QStringLiteral("99:99"));
    auto *adicionar = new QPushButton(QStringLiteral("Adicionar"), m_paginaDeterminados);
    linha->addWidget(new QLabel(QStringLiteral("Horário:"), m_paginaDeterminados));
    linha->addWidget(EditHorario);
    linha->addWidget(adicionar);
    linha->addStretch();
    ListHorarios = new QListWidget(m_paginaDeterminados);
    ListHorarios->setObjectName(QStringLiteral("ListHorarios"));
    ListHorarios->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListHorarios->setViewMode(QListView::IconMode);
    ListHorarios->setFlow(QListView::TopToBottom);
    // The list sorts by text, which is clock order while the hours have two digits.
    // HorariosDeterminados sorts by minutes again and does not rely on this.
    ListHorarios->setSortingEnabled(true);
    ButtonGerar = new QPushButton(QStringLiteral("Gerar"), m_paginaDeterminados);
    ButtonGerar->setObjectName(QStringLiteral("ButtonGerar"));
    ld->addLayout(linha);
    ld->addWidget(ListHorarios);
    auto *rodapeLista = new QHBoxLayout;
    rodapeLista->addStretch();
    rodapeLista->addWidget(ButtonGerar);
    ld->addLayout(rodapeLista);
    paginas->addTab(indet, QStringLiteral("Horários Indeterminados"));
    paginas->addTab(m_paginaDeterminados, QStringLiteral("Horários Determinados"));
    LayoutDetalhes->addRow(paginas);
    connect(adicionar, &QPushButton::clicked, this, [this] { AdicionarHorario(EditHorario->text()); });
    connect(EditHorario, &QLineEdit::returnPressed, this, [this] { AdicionarHorario(EditHorario->text()); });
    connect(ButtonGerar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { GerarHorarios(); }); });
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so selecting an
    // item from code does not overwrite the weekdays and hours.
    connect(ComboPrograma, &QComboBox::activated, this, [this] { programaEscolhido(); });
    atualizarLegenda();
    resize(560, 460);
}

TFormTituloPreencherGrades::~TFormTituloPreencherGrades() = default;

QDate TFormTituloPreencherGrades::DataInicio() const
{
    return EditDataInicio->Data();
}

QDate TFormTituloPreencherGrades::DataFim() const
{
    return EditDataFim->Data();
}

void TFormTituloPreencherGrades::SetDataInicio(const QDate &d)
{
    EditDataInicio->SetData(d);
}

void TFormTituloPreencherGrades::SetDataFim(const QDate &d)
{
    EditDataFim->SetData(d);
}

int TFormTituloPreencherGrades::HoraInicioIndet() const
{
    return tpgMinutos(EditHoraInicio->time());
}

int TFormTituloPreencherGrades::HoraFimIndet() const
{
    return tpgMinutos(EditHoraFim->time());
}

int TFormTituloPreencherGrades::QuantidadeIndet() const
{
    return SpinQuantidade->value();
}

// The list texts are the only store of the fixed times, so they are turned back into minutes at
// each call: "10:00" and "08:30" give {510, 600}. An empty list gives an empty vector.
std::vector<int> TFormTituloPreencherGrades::HorariosDeterminados() const
{
    std::vector<int> r;
    for (int i = 0; i < ListHorarios->count(); ++i)
        r.push_back(MinutosDoTextoHorario(ListHorarios->item(i)->text()));
    std::sort(r.begin(), r.end());
    return r;
}

// One character per box in the order of ChecksSemana; Monday to Friday checked gives "0111110".
QString TFormTituloPreencherGrades::DiasSemana() const
{
    QString s;
    for (const QCheckBox *c : ChecksSemana)
        s += c->isChecked() ? u'1' : u'0';
    return s;
}

QString TFormTituloPreencherGrades::ProgramaID() const
{
    // Index -1 means nothing is selected and becomes an empty string, the value that
    // programaEscolhido and Confirmar test for.
    return ComboPrograma->currentIndex() < 0 ? QString() : ComboPrograma->currentData().toString();
}

void TFormTituloPreencherGrades::AdicionarHorario(const QString &texto)
{
    const QString h = texto.trimmed();
    // A negative result marks a text that is no time. Throwing here, before the list is touched,
    // leaves it as it was.
    if (MinutosDoTextoHorario(h) < 0)
        throw EValidationError(QStringLiteral("Horário inválido!"), EditHorario);
    if (ListHorarios->findItems(h, Qt::MatchExactly).isEmpty())
        ListHorarios->addItem(h);
    atualizarLegenda();
    // Runs for a duplicate too: the text stays selected, so the next time typed replaces it.
    EditHorario->selectAll();
    EditHorario->setFocus();
}

void TFormTituloPreencherGrades::GerarHorarios()
{
    TFormGeradorHorarios gerador(this);
    if (gerador.exec() != mrOk)
        return;
    AdicionarHorariosGerados(gerador.Horarios());
}

void TFormTituloPreencherGrades::AdicionarHorariosGerados(const std::vector<int> &horarios)
{
    // Each time is added before the next one is looked up, so a value repeated inside horarios is
    // also listed once.
    for (int m : horarios) {
        const QString h = TextoHorarioMinutos(m);
        if (ListHorarios->findItems(h, Qt::MatchExactly).isEmpty())
            ListHorarios->addItem(h);
    }
    atualizarLegenda();
}

// Has to be called after each change to the list, since the count is written into the tooltip as
// text: "1 horário", but "0 horários" and "3 horários".
void TFormTituloPreencherGrades::atualizarLegenda()
{
    const int n = ListHorarios->count();
    ListHorarios->setToolTip(QStringLiteral("%1 horário").arg(n) + (n == 1 ? QString() : QStringLiteral("s")));
}

void TFormTituloPreencherGrades::programaEscolhido()
{
    TQueryDataSet &p = *m_programas->cdsProgramas;
    // With no program, or one that is not found, the weekdays and hours stay as they are.
    if (ProgramaID().isEmpty() || !p.Locate(QStringLiteral("PROGRAMA_ID"), TVariant(ProgramaID())))
        return;
    const QString dias = p.FieldByName(QStringLiteral("DIAS_SEMANA")).AsString();
    // Sets all the boxes, so nothing remains from the program chosen before. Past the end of a
    // short string mid returns an empty text, which leaves that day unchecked.
    for (std::size_t i = 0; i < ChecksSemana.size(); ++i)
        ChecksSemana[i]->setChecked(dias.mid(qsizetype(i), 1) == u"1");
    // A null hour in the program keeps the time already in its editor; the two ends are handled
    // independently.
    for (const auto &[campo, edit] : {std::pair{"HORA_INICIO", EditHoraInicio}, std::pair{"HORA_FIM", EditHoraFim}}) {
        const TField &f = p.FieldByName(QString::fromLatin1(campo));
        if (!f.IsNull())
            edit->setTime(f.AsDateTime().toDateTime().time());
    }
}

void TFormTituloPreencherGrades::Confirmar()
{
    // The base class's step runs first, so anything it raises comes before the question of the
    // program.
    TFormBaseDialog::Confirmar();
    if (ProgramaID().isEmpty())
        throw EValidationError(QStringLiteral("Selecione o programa!"), ComboPrograma);
}
