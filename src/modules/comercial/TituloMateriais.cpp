/*
 * Lists the materials linked to a title in a grid and lets the user link, open, unlink and
 * batch-edit them. Changes to the editors are only noted by field name; when focus leaves an
 * editor, GravarEdicao reads the current values and posts them to the selected rows. Mostrar goes
 * the other way, from the current row to the editors, and drops the noted changes. Two flags keep
 * these directions apart: one while the editors are being filled, one while the write moves
 * through the rows. SetContrato must come before Abrir, since the contract module owns the
 * datasets used here.
 */
#include "TituloMateriais.h"

#include "data/CamposDataSet.h"

#include "ContratoData.h"
#include "IncluirMateriaisNoTitulo.h"
#include "MaterialData.h"
#include "MaterialForms.h"
#include "TituloDialogos.h"

#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"

#include "data/Field.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each entry serves both as the dataset field name and as the suffix of the checkbox's object
// name. Position i must match the caption list in the constructor and ChecksDias[i], so index 1 is
// field SEG, "CheckSEG" and "Segunda".
const char *const DiasSemana[7] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};

// Flags are stored as text. Mostrar treats exactly "1" as checked and anything else, null
// included, as unchecked.
QString materiaisFlag(bool marcado)
{
    return marcado ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TFrameTituloMateriais::TFrameTituloMateriais(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameTituloMateriais"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Barra = new QToolBar(this);
    Barra->setObjectName(QStringLiteral("BarraMateriais"));
    auto *menu = new QMenu(this);
    ActionNovo = menu->addAction(QStringLiteral("Novo "));
    ActionNovo->setObjectName(QStringLiteral("ActionNovoMaterial"));
    ActionExistente = menu->addAction(QStringLiteral("Existente"));
    ActionExistente->setObjectName(QStringLiteral("ActionMaterialExistente"));
    ButtonAdicionar = new QToolButton(Barra);
    ButtonAdicionar->setObjectName(QStringLiteral("ButtonAdicionarMaterial"));
    ButtonAdicionar->setText(QStringLiteral("Adicionar"));
    ButtonAdicionar->setMenu(menu);
    // The button has no action of its own; with InstantPopup a click opens the menu straight away.
    ButtonAdicionar->setPopupMode(QToolButton::InstantPopup);
    Barra->addWidget(ButtonAdicionar);
    ActionRemover = Barra->addAction(QStringLiteral("Remover"));
    ActionRemover->setObjectName(QStringLiteral("ActionRemoverMaterial"));
    ActionEditar = Barra->addAction(QStringLiteral("Editar"));
    ActionEditar->setObjectName(QStringLiteral("ActionEditarMaterial"));
    ActionForcarRodizio = Barra->addAction(QStringLiteral("Forçar Rodízio"));
    ActionForcarRodizio->setObjectName(QStringLiteral("ActionForcarRodizio"));
    l->addWidget(Barra);

    auto *corpo = new QHBoxLayout;
    GridMateriais = new TGridView(this);
    GridMateriais->setObjectName(QStringLiteral("GridMateriais"));
    corpo->addWidget(GridMateriais, 1);

    GrupoEdicao = new QGroupBox(this);
    GrupoEdicao->setObjectName(QStringLiteral("GrupoEdicaoMaterial"));
    auto *f = new QFormLayout(GrupoEdicao);
    CheckAtivo = new QCheckBox(QStringLiteral("&Ativo"), GrupoEdicao);
    EditDataInicio = new TEditData(GrupoEdicao);
    EditDataFim = new TEditData(GrupoEdicao);
    EditHoraInicio = new QTimeEdit(GrupoEdicao);
    EditHoraFim = new QTimeEdit(GrupoEdicao);
    for (QTimeEdit *e : {EditHoraInicio, EditHoraFim})
        e->setDisplayFormat(QStringLiteral("HH:mm"));
    CheckTodosIniFim = new QCheckBox(QStringLiteral("&Horários para todos os dias"), GrupoEdicao);
    const char *textosDias[7] = {"&Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sá&bado"};
    auto *dias = new QVBoxLayout;
    for (int i = 0; i < 7; ++i) {
        ChecksDias[i] = new QCheckBox(QString::fromUtf8(textosDias[i]), GrupoEdicao);
        ChecksDias[i]->setObjectName(QStringLiteral("Check%1").arg(QString::fromLatin1(DiasSemana[i])));
        dias->addWidget(ChecksDias[i]);
    }
    SpinQuantidade = new QSpinBox(GrupoEdicao);
    SpinOrdem = new QSpinBox(GrupoEdicao);
    // Both values stay within 0 to 32767. QSpinBox clamps what Mostrar loads, but the clamped
    // number reaches the record only if the user then changes the editor.
    for (QSpinBox *s : {SpinQuantidade, SpinOrdem}) {
        s->setMinimum(0);
        s->setMaximum(32767);
    }
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    EditDataInicio->setObjectName(QStringLiteral("EditDataInicio"));
    EditDataFim->setObjectName(QStringLiteral("EditDataFim"));
    EditHoraInicio->setObjectName(QStringLiteral("EditHoraInicio"));
    EditHoraFim->setObjectName(QStringLiteral("EditHoraFim"));
    CheckTodosIniFim->setObjectName(QStringLiteral("CheckTodosIniFim"));
    SpinQuantidade->setObjectName(QStringLiteral("SpinQuantidade"));
    SpinOrdem->setObjectName(QStringLiteral("SpinOrdem"));
    f->addRow(CheckAtivo);
    f->addRow(QStringLiteral("Data &Início:"), EditDataInicio);
    f->addRow(QStringLiteral("Data &Fim:"), EditDataFim);
    f->addRow(QStringLiteral("Hora I&nício:"), EditHoraInicio);
    f->addRow(QStringLiteral("Hora Fi&m:"), EditHoraFim);
    f->addRow(CheckTodosIniFim);
    f->addRow(dias);
    f->addRow(QStringLiteral("&Quantidade:"), SpinQuantidade);
    f->addRow(QStringLiteral("&Ordem:"), SpinOrdem);
    corpo->addWidget(GrupoEdicao);
    l->addLayout(corpo, 1);
    // Runs once every editor exists, because it connects to their pointers and searches the group
    // for its children.
    ligarEditores();

    // One module is kept for the life of the page to pick existing materials. Existente closes its
    // dataset after each use.
    FMaterialExistente = std::make_unique<TDmMaterial>();
    // The leading :: is needed: inside the class the plain name would find this std::function
    // member instead of the free function.
    Confirmar = [](const QString &texto) { return ::Confirmar(texto); };
    // The dataset state picks the mode. Novo hands over a module with an appended row, which is in
    // dsInsert, so the form opens for a new material; in other states it opens for editing.
    EditarMaterial = [this](TDmMaterial &dm) {
        TFormMaterialMan form(window(), false);
        form.SetDataModule(&dm);
        return dm.cdsTextos->State() == TDataSetState::dsInsert ? form.Novo(true) : form.Editar(true);
    };
    // A window of its own, as the other screens open the consult to pick from.
    SelecionarExistentes = [](TDmMaterial &dm) {
        auto con = std::make_unique<TFormMaterialCon>(nullptr);
        con->SetDataModule(&dm);
        con->MostrarCheckBoxSelecionar = true;
        // The chosen keys are read before the consult window is destroyed on return. A cancelled
        // selection gives an empty list, which Existente treats as nothing to add.
        const bool ok = con->Selecionar();
        return ok ? con->MateriaisSelecionados() : QStringList();
    };

    // Member functions run through ExecutarNaTela, so exceptions such as the EValidationError of
    // verificarFormato pass through it rather than going straight into Qt's signal dispatch.
    const auto na = [this](QAction *a, void (TFrameTituloMateriais::*m)()) {
        connect(a, &QAction::triggered, this, [this, m] { ExecutarNaTela([this, m] { (this->*m)(); }); });
    };
    na(ActionNovo, &TFrameTituloMateriais::Novo);
    na(ActionExistente, &TFrameTituloMateriais::Existente);
    na(ActionRemover, &TFrameTituloMateriais::Remover);
    na(ActionEditar, &TFrameTituloMateriais::Editar);
    connect(ActionForcarRodizio, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            // Pending edits go into the dataset first, so the save done by the handler includes
            // them.
            GravarEdicao();
            if (OnForcarRodizio)
                OnForcarRodizio();
        });
    });
    connect(GridMateriais, &TGridView::recordDoubleClicked, ActionEditar, &QAction::trigger);
    // GravarEdicao moves the current record from row to row. Reloading the editors on each move
    // would replace the values still to be written, so the refresh is skipped until it ends.
    connect(GridMateriais, &TGridView::focusedRecordChanged, this, [this](int) {
        if (!FHouveAlteracaoProgramacaoMaterial)
            Mostrar();
    });
    // No contract is set yet, so this disables the editing group, Remover and Editar until Abrir
    // shows a row.
    atualizarEstado();
}

// Defined here rather than in the header because the unique_ptr must delete a TDmMaterial, which
// the header only forward-declares.
TFrameTituloMateriais::~TFrameTituloMateriais() = default;

// Ties each editor to the field it edits. The names must be ones that the valor lambda in
// GravarEdicao can turn back into an editor value.
void TFrameTituloMateriais::ligarEditores()
{
    const auto checar = [this](QCheckBox *c, const char *campo) {
        connect(c, &QCheckBox::toggled, this, [this, campo] { editorAlterado(campo); });
    };
    checar(CheckAtivo, "ATIVO");
    checar(CheckTodosIniFim, "TODOSINIFIM");
    for (int i = 0; i < 7; ++i)
        checar(ChecksDias[i], DiasSemana[i]);
    connect(EditDataInicio, &TEditData::dataAlterada, this, [this] { editorAlterado("DATA_INICIO"); });
    connect(EditDataFim, &TEditData::dataAlterada, this, [this] { editorAlterado("DATA_FIM"); });
    connect(EditHoraInicio, &QTimeEdit::timeChanged, this, [this] { editorAlterado("HORA_INICIO"); });
    connect(EditHoraFim, &QTimeEdit::timeChanged, this, [this] { editorAlterado("HORA_FIM"); });
    connect(SpinQuantidade, &QSpinBox::valueChanged, this, [this] { editorAlterado("QUANTIDADE"); });
    connect(SpinOrdem, &QSpinBox::valueChanged, this, [this] { editorAlterado("ORDEM"); });
    // Leaving any editor of the group writes the changes back.
    for (QWidget *w : GrupoEdicao->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Only the name is kept, so toggling a box twice still leaves one entry and the value is read at
// write time. Changes made by Mostrar itself are ignored, otherwise simply moving between rows
// would count as editing.
void TFrameTituloMateriais::editorAlterado(const char *campo)
{
    if (!m_mostrando)
        m_alterados.insert(QString::fromLatin1(campo));
}

bool TFrameTituloMateriais::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on afterwards, so the editor does its own focus handling. With no
    // pending change, leaving an editor costs nothing.
    if (event->type() == QEvent::FocusOut && !m_alterados.empty())
        ExecutarNaTela([this] { GravarEdicao(); });
    return QWidget::eventFilter(watched, event);
}

// An unset Confirmar counts as a yes, so the operation goes ahead without a question.
bool TFrameTituloMateriais::confirmar(const QString &texto)
{
    return !Confirmar || Confirmar(texto);
}

void TFrameTituloMateriais::Abrir()
{
    if (!FContratoDM)
        return;
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    // Materials are fetched only for a title that is already a record. With no title, or one still
    // being inserted, the dataset stays closed and the page shows its empty state.
    if (!m.Active() && FContratoDM->cdsTitulos->Active() && !FContratoDM->cdsTitulos->IsEmpty()
        && FContratoDM->cdsTitulos->State() != TDataSetState::dsInsert)
        FContratoDM->cdsTitulos->FetchDetail(m);
    // Binding, columns and the selection connection are set up once. Later calls, such as those
    // after linking a material, only fetch if needed and refresh, so the handlers are not
    // connected twice.
    if (!m_aberto) {
        m_aberto = true;
        GridMateriais->SetDataSet(&m);
        TGridDataController &c = GridMateriais->Controller();
        // The field name has a lowercase l before _ID, and it is spelled that way wherever this
        // code uses it. Keep the spelling the same when touching one of them.
        c.SetKeyFieldNames(QStringLiteral("TITULO_MATERIAl_ID"));
        c.CriarColunasDosCampos(GridMateriais->objectName());
        for (int i = 0; i < c.ColumnCount(); ++i) {
            TGridColumn &col = c.Column(i);
            const QString nome = col.field ? col.field->FieldName() : QString();
            col.visible = nome == u"SITUACAO" || nome == u"DESCRICAO";
            if (nome == u"DESCRICAO")
                col.width = 320;
        }
        // The situation first, then the description.
        for (const char *campo : {"DESCRICAO", "SITUACAO"})
            if (const int i = c.IndexOfField(QString::fromLatin1(campo)); i >= 0)
                c.MoveColumn(i, 0);
        // Applied after visibility, width and order are set on the controller. Both moves go to
        // position 0, so the last one moved ends up leftmost: DESCRICAO goes to 0, then SITUACAO
        // takes 0 and pushes it to 1.
        GridMateriais->AplicarColunas();
        GridMateriais->View().setSelectionMode(QAbstractItemView::ExtendedSelection);
        GridMateriais->View().setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(GridMateriais->View().selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { atualizarEstado(); });
    }
    Mostrar();
}

// Returns record keys instead of row numbers, so a caller can find each row again after the
// current record has moved. A closed dataset gives an empty list. The contract must already be
// set.
QStringList TFrameTituloMateriais::chavesSelecionadas() const
{
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    QStringList chaves;
    if (!m.Active())
        return chaves;
    const TField &chave = CampoDe(m, "TITULO_MATERIAl_ID");
    // A single row is the target even when it is not selected. With several rows and no selection
    // the list is empty, and GravarEdicao then writes nothing.
    if (m.RecordCount() == 1) {
        chaves << m.ValueAt(0, chave).toString();
        return chaves;
    }
    for (int r : GridMateriais->SelectedRecords())
        chaves << m.ValueAt(r, chave).toString();
    return chaves;
}

void TFrameTituloMateriais::atualizarEstado()
{
    if (!FContratoDM) {
        GrupoEdicao->setEnabled(false);
        ActionRemover->setEnabled(false);
        ActionEditar->setEnabled(false);
        return;
    }
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    const bool temLinha = m.Active() && !m.IsEmpty();
    // Follows the same rule as chavesSelecionadas: editing needs a single row or a selection.
    // Remover and Editar need only a row, because they can work on the current record.
    GrupoEdicao->setEnabled(temLinha && (m.RecordCount() == 1 || !GridMateriais->SelectedRecords().empty()));
    ActionRemover->setEnabled(temLinha);
    ActionEditar->setEnabled(temLinha);
}

// Without a row the editors show neutral values: boxes clear, dates empty, times 00:00 and 23:59,
// numbers 0.
void TFrameTituloMateriais::Mostrar()
{
    if (!FContratoDM)
        return;
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    m_mostrando = true;
    const bool temLinha = m.Active() && !m.IsEmpty();
    const auto flag = [&](const char *campo) { return temLinha && CampoDe(m, campo).AsString() == u"1"; };
    // A null time is shown as the given default, 00:00 for the start and 23:59 for the end. The
    // default is display only; the field stays null unless the user changes that editor.
    const auto hora = [&](const char *campo, QTime padrao) {
        if (!temLinha || CampoDe(m, campo).IsNull())
            return padrao;
        return CampoDe(m, campo).AsDateTime().toDateTime().time();
    };
    const auto dataDe = [&](const char *campo) {
        return temLinha && !CampoDe(m, campo).IsNull() ? CampoDe(m, campo).AsDateTime().date() : QDate();
    };
    CheckAtivo->setChecked(flag("ATIVO"));
    EditDataInicio->SetData(dataDe("DATA_INICIO"));
    EditDataFim->SetData(dataDe("DATA_FIM"));
    EditHoraInicio->setTime(hora("HORA_INICIO", QTime(0, 0)));
    EditHoraFim->setTime(hora("HORA_FIM", QTime(23, 59)));
    CheckTodosIniFim->setChecked(flag("TODOSINIFIM"));
    for (int i = 0; i < 7; ++i)
        ChecksDias[i]->setChecked(flag(DiasSemana[i]));
    SpinQuantidade->setValue(temLinha ? int(CampoDe(m, "QUANTIDADE").AsInteger()) : 0);
    SpinOrdem->setValue(temLinha ? int(CampoDe(m, "ORDEM").AsInteger()) : 0);
    // Pending changes are discarded here, so code that wants to keep them must call GravarEdicao
    // before Mostrar.
    m_alterados.clear();
    m_mostrando = false;
    atualizarEstado();
}

void TFrameTituloMateriais::GravarEdicao()
{
    if (m_alterados.empty() || !FContratoDM)
        return;
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    // The keys are taken up front because the loop below moves the current record.
    const QStringList chaves = chavesSelecionadas();
    if (chaves.isEmpty() || !m.Active()) {
        m_alterados.clear();
        return;
    }
    // Only a multi-row write asks first. A refusal reloads the current row, which also throws the
    // pending changes away.
    if (chaves.size() > 1
        && !confirmar(QStringLiteral("Confirma alteração dos %1 registros selecionados?").arg(chaves.size()))) {
        Mostrar();
        return;
    }
    // Emptied before any row is touched, so a focus change during the posts finds nothing pending
    // and does not start a second write. The explicit clear is needed because a moved-from set has
    // unspecified contents.
    const std::set<QString> alterados = std::move(m_alterados);
    m_alterados.clear();
    // Reads the editor for a field at the moment of writing. The last line assumes that only
    // QUANTIDADE and ORDEM are left, so a new editor needs its own branch above it or it would get
    // the value of SpinOrdem.
    const auto valor = [this](const QString &campo) -> TVariant {
        if (campo == u"ATIVO")
            return TVariant(materiaisFlag(CheckAtivo->isChecked()));
        if (campo == u"TODOSINIFIM")
            return TVariant(materiaisFlag(CheckTodosIniFim->isChecked()));
        for (int i = 0; i < 7; ++i)
            if (campo == QLatin1String(DiasSemana[i]))
                return TVariant(materiaisFlag(ChecksDias[i]->isChecked()));
        if (campo == u"DATA_INICIO" || campo == u"DATA_FIM") {
            const QDate d = (campo == u"DATA_INICIO" ? EditDataInicio : EditDataFim)->Data();
            // An empty date editor writes null, which is how the user removes a start or end date.
            return d.isValid() ? TVariant(TDateTime::fromDate(d)) : TVariant::null();
        }
        if (campo == u"HORA_INICIO")
            return TVariant(TDateTime::fromTime(EditHoraInicio->time()));
        if (campo == u"HORA_FIM")
            return TVariant(TDateTime::fromTime(EditHoraFim->time()));
        return TVariant(std::int64_t((campo == u"QUANTIDADE" ? SpinQuantidade : SpinOrdem)->value()));
    };
    const QString atual = CampoDe(m, "TITULO_MATERIAl_ID").AsString();
    FHouveAlteracaoProgramacaoMaterial = true;
    // Restores the page on every way out, exceptions included. The order matters: it returns to
    // the original row while the flag still suppresses refreshes, then clears the flag, then
    // refreshes once.
    struct Fim
    {
        TFrameTituloMateriais &f;
        TQueryDataSet &m;
        QString atual;
        ~Fim()
        {
            if (m.Active() && !atual.isEmpty())
                m.LocateRecordByPk(atual);
            f.FHouveAlteracaoProgramacaoMaterial = false;
            f.Mostrar();
        }
    } fim{*this, m, atual};
    for (const QString &chave : chaves) {
        if (!m.LocateRecordByPk(chave))
            throw EError(QStringLiteral("Registro não encontrado."));
        m.Edit();
        bool mudou = false;
        // Only fields the user changed are written, so the other fields of each selected row keep
        // their own values. With three rows selected and only ORDEM set to 5, their dates and
        // weekdays stay different.
        for (const QString &campo : alterados) {
            TField &f = m.FieldByName(campo);
            const TVariant v = valor(campo);
            // Equal values are skipped. In that example a row whose ORDEM is already 5 ends with
            // mudou false and is cancelled instead of posted.
            if (f.Value() == v)
                continue;
            f.SetValue(v);
            mudou = true;
        }
        try {
            if (mudou)
                m.Post();
            else
                m.Cancel();
        } catch (...) {
            // Takes the failed row out of edit mode before rethrowing, so that fim can move back
            // to the original row. Rows posted earlier in the loop are not undone here.
            m.Cancel();
            throw;
        }
    }
}

// Common gate for Novo and Existente; throwing stops them before any material is created or
// chosen. The contract must be set.
void TFrameTituloMateriais::verificarFormato()
{
    // The focused editor's value is committed first: moving the focus runs its write-back.
    if (QWidget *w = focusWidget(); w && GrupoEdicao->isAncestorOf(w))
        GravarEdicao();
    // Runs before the format check, so the check sees the title as the handler leaves it. An
    // exception from the handler also stops the adding.
    if (AntesDeAdicionar)
        AntesDeAdicionar();
    if (CampoDe(*FContratoDM->cdsTitulos, "FORMATO_ID").AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Você precisa definir o formato antes de adicionar materiais!"));
}

void TFrameTituloMateriais::Novo()
{
    verificarFormato();
    TDmMaterial dm;
    TQueryDataSet &t = *dm.cdsTextos;
    // Opened with no rows, so the appended one is the only row and it carries the client and the
    // format of the title into the form.
    t.OpenEmpty();
    t.Append();
    CampoDe(t, "CLIENTE_ID").SetValue(CampoDe(*FContratoDM->cdsContratos, "CLIENTE").Value());
    CampoDe(t, "FORMATO_ID").SetValue(CampoDe(*FContratoDM->cdsTitulos, "FORMATO_ID").Value());
    // Linking is skipped when the form is cancelled or leaves no material behind.
    if (!EditarMaterial || !EditarMaterial(dm) || t.IsEmpty())
        return;
    FContratoDM->AdicionarTodosMateriaisAoTitulo(t);
    Abrir();
    // Leaves just the focused row selected, so the next edit goes to one link and not to an
    // earlier multiple selection.
    GridMateriais->SelecionarRegistros({GridMateriais->FocusedRecord()});
}

void TFrameTituloMateriais::Existente()
{
    verificarFormato();
    const QStringList escolhidos = SelecionarExistentes ? SelecionarExistentes(*FMaterialExistente) : QStringList();
    if (!escolhidos.isEmpty()) {
        TIncluirMateriaisNoTitulo incluir(*FMaterialExistente, *FContratoDM);
        const QString clienteContrato = CampoDe(*FContratoDM->cdsContratos, "NOMEFANTASIA").AsString();
        // Called back during Adicionar, with the answer returned through ok. The client name is
        // copied into the lambda, so it does not depend on the contract's current record while
        // materials are added.
        incluir.OnConfirmarOutroCliente = [this, clienteContrato](const TMaterialEscolhido &m, bool &ok) {
            ok = confirmar(QStringLiteral("O material selecionado é de \"%1\" e o contrato de \"%2\". Confirma?")
                               .arg(m.cliente, clienteContrato));
        };
        // The quantity is passed by reference, so the number typed in the dialog goes back to the
        // caller along with the answer.
        incluir.OnAdicionaMaterialDuplicado = [](const TMaterialEscolhido &m, bool &ok, int &quantidade) {
            ok = TFormPerguntaQuantidade::Perguntar(
                QStringLiteral("O material selecionado \"%1\" já foi adicionado.\n\nDeseja adicioná-lo novamente?")
                    .arg(m.descricao),
                QStringLiteral("Informe a quantidade:"), QStringLiteral("&Adicionar"), quantidade);
        };
        // Closes the shared dataset and refreshes the page on failure too, before the error goes
        // on to the caller.
        try {
            incluir.Adicionar(escolhidos);
        } catch (...) {
            FMaterialExistente->cdsTextos->Close();
            Abrir();
            throw;
        }
    }
    FMaterialExistente->cdsTextos->Close();
    Abrir();
    // A negative index means no row has focus, as when nothing was picked for a title without
    // materials.
    if (GridMateriais->FocusedRecord() >= 0)
        GridMateriais->SelecionarRegistros({GridMateriais->FocusedRecord()});
}

void TFrameTituloMateriais::Remover()
{
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    if (!m.Active() || m.IsEmpty())
        return;
    QStringList chaves;
    for (int r : GridMateriais->SelectedRecords())
        chaves << m.ValueAt(r, CampoDe(m, "TITULO_MATERIAl_ID")).toString();
    // With nothing selected, the current record is the one removed.
    if (chaves.isEmpty())
        chaves << CampoDe(m, "TITULO_MATERIAl_ID").AsString();
    if (!confirmar(
            QStringLiteral("Esta operação remove os materiais do contrato mas não o exclui do sistema, confirma?")))
        return;
    // The keys were collected before the question, so the links removed are those selected when
    // the action started.
    FContratoDM->RemoverMateriaisDoTitulo(chaves);
    Mostrar();
}

// Works on the dataset's current record, not on the selection: with several rows selected only one
// material is opened.
void TFrameTituloMateriais::Editar()
{
    TQueryDataSet &m = *FContratoDM->cdsTituloMateriais;
    if (!m.Active() || m.IsEmpty())
        return;
    const QString material = CampoDe(m, "MATERIAL_ID").AsString().trimmed();
    // A separate module for this call, so the material loaded here does not disturb the one kept
    // for picking existing materials.
    TDmMaterial dm;
    dm.cdsTextos->GetRecordByPK(TVariant(material));
    if (EditarMaterial)
        EditarMaterial(dm);
    FContratoDM->AdicionarTodosMateriaisAoTitulo(*dm.cdsTextos);
    Mostrar();
}
