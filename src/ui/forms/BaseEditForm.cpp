/*
 * Runs the life of a record's edit form: it binds a data set, opens the record for editing, saves
 * it on OK and gives it up on Cancelar. The entry points Novo, Editar and Visualizar make sure
 * there is a data set, prepare the record and then run the form modally, returning true on OK.
 * Saving pushes typed text into the fields, validates, and hands over to the view model, which
 * calls back to apply the updates. A text snapshot of the record, taken on showing and renewed
 * after a save, tells whether cancelling would lose anything.
 */
#include "BaseEditForm.h"

#include "DataBinding.h"
#include "HintUtils.h"
#include "TratamentoExcecao.h"

#include "core/DataModuleManager.h"
#include "core/DataSetAttributes.h"
#include "data/DataSetTypes.h"
#include "ui/CursorEspera.h"
#include "ui/controles/LookupComboBox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Room the title bar, the OK row and the margins take besides the content.
constexpr int AlturaForaDoConteudo = 200;

// The content of an edit form: as large as its fields want, but never taller than the screen
// allows, so that OK and Cancel stay reachable on a small screen (the entry form is taller than
// 768 lines); the content then scrolls.
class TAreaConteudo : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // QScrollArea limits its own hint to a modest size; passing on the content's hint lets the
    // form open large enough to need no scrolling where the screen allows it.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }

    // Only the height is capped. With 728 free lines the limit is 528, so content needing 700
    // reports 528 and asks for extra width, or the vertical bar would cover part of the fields.
    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        QSize m = widget()->minimumSizeHint();
        const int limite = alturaLivre();
        if (limite > 0 && m.height() > limite) {
            m.setHeight(limite);
            m.rwidth() += verticalScrollBar()->sizeHint().width();
        }
        return m;
    }

    int alturaLivre() const
    {
        const QScreen *tela = screen();
        // Zero means that no screen is known, and the caller then sets no limit. On a very low
        // screen the result stays at 200: 350 free lines would otherwise leave 150.
        return tela ? std::max(200, tela->availableGeometry().height() - AlturaForaDoConteudo) : 0;
    }
};

} // namespace

TFormBaseEdit::TFormBaseEdit(QWidget *owner, bool destruirAoFechar) : TFormBase(owner)
{
    construir(destruirAoFechar);
}

TFormBaseEdit::TFormBaseEdit(QWidget *owner, TCustomDM *dataModule, bool destruirDataModule) : TFormBase(owner)
{
    construir(true);
    // As a child of the form the module is freed with it; without the flag it keeps the owner it
    // had.
    if (destruirDataModule && dataModule)
        dataModule->setParent(this);
    SetDataModule(dataModule);
}

TFormBaseEdit::~TFormBaseEdit() = default;

// Both constructors go through here before a data module is set, because SetDataSet writes to the
// view model and to DataSource.
void TFormBaseEdit::construir(bool destruirAoFechar)
{
    m_viewModel = std::make_unique<TBaseEditViewModel>();
    // The view model decides when to apply, but the form does the applying, so that it can show
    // the server's refusal to the user.
    m_viewModel->OnApplyUpdates = [this] { return AplicarAtualizacoes(); };
    m_viewModel->CloseDetails = true;
    ExecutarComCursorEspera([this] {
        setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowCloseButtonHint);
        DataSource = new TDataSource(this);
        DataSource->setObjectName(QStringLiteral("DataSource"));
        auto *raiz = new QVBoxLayout(this);
        auto *area = new TAreaConteudo(this);
        area->setObjectName(QStringLiteral("AreaConteudo"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // With no horizontal bar, the minimum width reported by the area is what keeps fields from
        // being cut off at the right.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        Conteudo = new QWidget(area);
        Conteudo->setObjectName(QStringLiteral("Conteudo"));
        Conteudo->setAutoFillBackground(false);
        LayoutConteudo = new QVBoxLayout(Conteudo);
        LayoutConteudo->setContentsMargins(0, 0, 0, 0);
        area->setWidget(Conteudo);
        raiz->addWidget(area, 1);
        LayoutRodape = new QHBoxLayout;
        LayoutRodape->addStretch(1);
        ActionOk = new QAction(QStringLiteral("OK"), this);
        ActionCancelar = new QAction(QStringLiteral("Cancelar"), this);
        ButtonOk = new QPushButton(ActionOk->text(), this);
        ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
        ButtonOk->setDefault(true);
        ButtonCancelar = new QPushButton(ActionCancelar->text(), this);
        ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
        ButtonCancelar->setAutoDefault(false);
        // The buttons only trigger the actions, so code that triggers ActionOk or ActionCancelar
        // takes the same path as a click.
        connect(ButtonOk, &QPushButton::clicked, ActionOk, &QAction::trigger);
        connect(ButtonCancelar, &QPushButton::clicked, ActionCancelar, &QAction::trigger);
        connect(ActionOk, &QAction::triggered, this, &TFormBaseEdit::ActionOkExecute);
        // Goes through the overridden done, which may ask about unsaved changes and leave the form
        // open.
        connect(ActionCancelar, &QAction::triggered, this, [this] { done(mrCancel); });
        LayoutRodape->addWidget(ButtonOk);
        LayoutRodape->addWidget(ButtonCancelar);
        raiz->addLayout(LayoutRodape);
    });
    SetDestruirAoFechar(destruirAoFechar);
}

// ---- data module and data set -------------------------------------------------------------------

TDataSet *TFormBaseEdit::GetDataSetPrincipal() const
{
    return m_dataModule ? m_dataModule->DataSet() : nullptr;
}

void TFormBaseEdit::SetDataModule(TCustomDM *value)
{
    m_dataModule = value;
    // A data set that was set before is kept; the module's main data set only fills the gap.
    if (!m_dataSet && value)
        if (TDataSet *ds = GetDataSetPrincipal())
            SetDataSet(ds);
}

void TFormBaseEdit::SetDataSet(TDataSet *value)
{
    // The form, the view model and DataSource each hold the data set and must hold the same one,
    // so it should be changed only through this method.
    m_dataSet = value;
    m_viewModel->SetDataSet(value);
    DataSource->SetDataSet(value);
    // When the data set comes first, its parent supplies the module. It must be a TCustomDM, or
    // the assertion fails; a module that is already set is left alone.
    if (!m_dataModule && value) {
        auto *dm = qobject_cast<TCustomDM *>(value->parent());
        ORBENTA_ASSERT_MSG(dm, QStringLiteral("O conjunto de dados %1 não pertence a um TCustomDM").arg(value->Name()));
        m_dataModule = dm;
    }
}

void TFormBaseEdit::CarregarRegistro(const QString &id)
{
    ORBENTA_ASSERT(!id.isEmpty());
    // Creates a data module only when the form has none, which requires DataModuleClass. Setting
    // it also brings in the data set that is queried next.
    if (!m_dataModule) {
        ORBENTA_ASSERT(DataModuleClass);
        TCustomDM *dm = nullptr;
        try {
            dm = GetDataModuleManager().InstanciarDataModule(*DataModuleClass, this);
        } catch (const EError &) {
            // If the manager cannot supply the module, one is created directly, again with the
            // form as owner.
            dm = CriarDataModule(*DataModuleClass, this);
        }
        SetDataModule(dm);
    }
    auto *ds = qobject_cast<TQueryDataSet *>(m_dataSet.data());
    // Loading by id needs a query data set with a primary key field.
    ORBENTA_ASSERT(ds && ds->PKField());
    ds->GetRecordByPK(TVariant(id));
}

// ---- read-only ----------------------------------------------------------------------------------

bool TFormBaseEdit::semDireitoDeEdicao() const
{
    auto *ds = qobject_cast<TQueryDataSet *>(m_dataSet.data());
    // Without a permission id or an authorization service there is no right to check, so the
    // record counts as editable.
    if (!ds || ds->PermissaoEdicaoID.isEmpty() || !TQueryDataSet::Services().autorizacao)
        return false;
    IAutorizacao *autorizacao = TQueryDataSet::Services().autorizacao();
    if (!autorizacao)
        return false;
    // The right is asked for the company in the current record, so the answer can differ from one
    // record to the next; without such a field an empty one is passed.
    const QString empresa = ds->EmpresaField ? ds->EmpresaField->AsString() : QString();
    return !autorizacao->HasPermission(ds->PermissaoEdicaoID, empresa);
}

// Worked out on each call, since the data set's mark and the user's right can change while the
// form exists. Without a data set the answer is false.
bool TFormBaseEdit::SomenteLeitura() const
{
    return m_dataSet && (DataSetReadOnly(*m_dataSet) || semDireitoDeEdicao());
}

// ---- editing ------------------------------------------------------------------------------------

void TFormBaseEdit::PrepararGravacao()
{
    const TDataSetState s = m_dataSet->State();
    // A record already being edited or inserted is left as it is; otherwise it is reopened, so
    // that the save works on a record in edit mode.
    if (s != TDataSetState::dsEdit && s != TDataSetState::dsInsert)
        m_dataSet->Edit();
}

void TFormBaseEdit::Cancelar()
{
    m_viewModel->Cancel();
}

void TFormBaseEdit::IniciarEdicao()
{
    ORBENTA_ASSERT(m_dataSet);
    ORBENTA_ASSERT(m_dataSet->Active());
    if (SomenteLeitura()) {
        const QString sufixo = QStringLiteral(" - Somente Leitura");
        // This method runs again after a save or a restore, and the test keeps the suffix from
        // being added twice.
        if (!windowTitle().endsWith(sufixo))
            setWindowTitle(windowTitle() + sufixo);
        // Locks the bound editors; the early return keeps the data set out of edit mode.
        DataSource->SetSomenteLeitura(true);
        return;
    }
    m_viewModel->Editar();
}

bool TFormBaseEdit::AplicarAtualizacoes()
{
    auto *ds = qobject_cast<TClientDataSet *>(m_dataSet.data());
    ORBENTA_ASSERT(ds);
    // Zero refused records means success. Otherwise the reason is looked for in the reconcile
    // message, then in the record's own error, and a general sentence is the last resort.
    if (ds->ApplyUpdates(0) == 0)
        return true;
    // The refused records keep their server message; the first one tells the user why.
    QString mensagem;
    if (auto *q = qobject_cast<TQueryDataSet *>(ds))
        mensagem = q->ReconcileMessage;
    if (mensagem.isEmpty())
        mensagem = ds->RecordError();
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Não foi possível gravar as alterações.");
    // The message is shown here and the failure reported as false, not thrown.
    TratarExcecaoDaTela(EValidationError(mensagem));
    return false;
}

void TFormBaseEdit::SalvarAlteracoes()
{
    m_viewModel->SaveChanges();
}

namespace {

// The name a message gives a field: the label the user reads beside its editor, else the
// field's display label.
QString nomeDoCampo(const TField &field, const QWidget *editor)
{
    const QString rotulo = editor ? THintUtils::RotuloNaTela(editor) : QString();
    return rotulo.isEmpty() ? field.DisplayLabel() : rotulo;
}

} // namespace

// Throws an EValidationError that carries the control when a required field is empty. Disabled
// controls pass, since the user could not fill them.
void TFormBaseEdit::TestarObrigatorio(QWidget *control)
{
    if (!control->isEnabled())
        return;
    // A lookup combo (alone or in its frame) writes its field without a binding.
    if (auto *combo = qobject_cast<TLookupComboBox *>(control)) {
        TField *field = combo->DataBinding();
        // An empty string counts as missing, just like null. A closed or empty data set has no
        // record to check.
        if (field && field->DataSet()->Active() && field->Required() && !field->DataSet()->IsEmpty()
            && (field->IsNull() || field->AsString().isEmpty()))
            throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(nomeDoCampo(*field, control)), control);
        return;
    }
    auto *binding = control->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly);
    if (!binding)
        return;
    TField *field = binding->Field();
    if (!field || !field->DataSet()->Active() || !field->Required())
        return;
    // Looks at the editor's text, not at the field. Bindings not based on text pass here; if the
    // data set later raises ERequiredFieldError for them, Gravar turns it into the same kind of
    // message.
    if (binding->BaseadoEmTexto() && binding->TextoVazio())
        throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(nomeDoCampo(*field, control)), control);
}

QWidget *TFormBaseEdit::EditorDoCampo(const TField *field) const
{
    if (!field)
        return nullptr;
    // Bindings are searched first, then the lookup combos, which reach their field without one.
    // Null means that the field has no editor on this form.
    for (TFieldBinding *b : DataSource->Bindings())
        if (b->Field() == field && b->Editor())
            return b->Editor();
    for (TLookupComboBox *combo : findChildren<TLookupComboBox *>())
        if (combo->DataBinding() == field)
            return combo;
    return nullptr;
}

// Walks the widget tree from parent to children and stops at the first error, which is thrown.
// Pending text is posted to the field before the control is tested, so the test sees what was just
// typed.
void TFormBaseEdit::ValidarCamposObrigatorios(QWidget *control)
{
    for (QObject *child : control->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        if (auto *binding = w->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly))
            binding->PostarPendente();
        TestarObrigatorio(w);
        ValidarCamposObrigatorios(w);
    }
}

// Throws when anything is refused, so callers run it under ExecutarNaTela. Typed text must reach
// the fields before they are checked, and the checks come before the save.
void TFormBaseEdit::Gravar()
{
    for (TFieldBinding *b : DataSource->Bindings())
        if (auto *edit = qobject_cast<QLineEdit *>(b->Editor())) {
            QString texto = edit->text();
            // Line breaks are dropped from single-line fields without a space in their place: "Rua
            // A", a break and "B" become "Rua AB".
            if (texto.contains(u'\n') || texto.contains(u'\r')) {
                texto.remove(u'\r');
                texto.remove(u'\n');
                edit->setText(texto);
                // setText does not emit textEdited, so the signal is sent by hand; otherwise
                // whoever listens for typing would miss the cleaned text.
                emit edit->textEdited(texto);
            }
        }
    SelecionarProximoControle();
    DataSource->UpdateRecord();
    ValidarCamposObrigatorios(this);
    try {
        Validar();
        PrepararGravacao();
        ExecutarComCursorEspera([this] { SalvarAlteracoes(); });
    } catch (const ERequiredFieldError &e) {
        // The data set names the field by its display label; the user is shown the editor
        // and the label beside it.
        QWidget *editor = EditorDoCampo(e.field());
        // With no editor to point at, the original error goes on unchanged.
        if (!editor || !e.field())
            throw;
        throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(nomeDoCampo(*e.field(), editor)), editor);
    }
    AposGravar();
    // The saved state becomes the new starting point, so cancelling after a save does not ask
    // about changes already stored.
    m_retrato = retrato();
}

void TFormBaseEdit::GravarEContinuar()
{
    Gravar();
    IniciarEdicao();
}

void TFormBaseEdit::ActionOkExecute()
{
    // A record shown read-only only closes. One being entered or edited is saved even without
    // the edit right (a new record of a register the user may not change): the save refuses it
    // and tells him why, and the form stays open with what he typed.
    const bool editando =
        m_dataSet && (m_dataSet->State() == TDataSetState::dsEdit || m_dataSet->State() == TDataSetState::dsInsert);
    if ((!SomenteLeitura() || editando) && !ExecutarNaTela([this] { Gravar(); }))
        return;
    done(mrOk);
}

namespace {

bool perguntarDescartar(QWidget *form)
{
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Atenção"),
                      QStringLiteral("As alterações deste registro ainda não foram gravadas. Deseja descartá-las?"),
                      QMessageBox::Yes | QMessageBox::No, form);
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Descartar"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("Continuar editando"));
    // Enter on the question keeps the user's work; discarding takes a deliberate choice.
    caixa.setDefaultButton(QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
}

TFormBaseEdit::TPerguntaDescartar &perguntaDescartar()
{
    static TFormBaseEdit::TPerguntaDescartar pergunta = perguntarDescartar;
    return pergunta;
}

} // namespace

// Replaces the question for the whole program and returns the earlier one, so that a caller can
// put it back. An empty function restores the standard message box, because done calls the
// question without testing it.
TFormBaseEdit::TPerguntaDescartar TFormBaseEdit::SetPerguntaDescartar(TPerguntaDescartar pergunta)
{
    TPerguntaDescartar anterior = std::move(perguntaDescartar());
    perguntaDescartar() = pergunta ? std::move(pergunta) : TPerguntaDescartar(perguntarDescartar);
    return anterior;
}

// What the user can change: the edited record's values, the pending changes of the data set and
// of each open detail, and a detail record being edited.
QString TFormBaseEdit::retrato() const
{
    // A closed or absent data set gives an empty snapshot.
    if (!m_dataSet || !m_dataSet->Active())
        return {};
    QStringList partes{QString::number(m_dataSet->ChangeCount()), QString::number(m_dataSet->RecordCount())};
    if (!m_dataSet->IsEmpty())
        for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
            const TField &f = m_dataSet->Fields(i);
            // Only stored fields count, so a calculated value that changes by itself is not taken
            // for the user's work. Null gets a mark of its own, which keeps it apart from an empty
            // string.
            if (f.FieldKind() == TFieldKind::fkData)
                partes << (f.IsNull() ? QStringLiteral("\x01") : f.Value().toString());
        }
    if (auto *q = qobject_cast<TQueryDataSet *>(m_dataSet.data()))
        for (int i = 0; i < q->DetailsCount(); ++i) {
            const TQueryDataSet &d = q->GetDetail(i);
            // An open detail adds pending changes, rows and editing state: "2/5/1" means two
            // changes, five rows and a row being edited.
            if (d.Active())
                partes
                    << QStringLiteral("%1/%2/%3").arg(d.ChangeCount()).arg(d.RecordCount()).arg(d.Modified() ? 1 : 0);
        }
    // The separator keeps neighbouring values apart; without it "AB" and "C" would look the same
    // as "A" and "BC".
    return partes.join(QChar(0x1F));
}

bool TFormBaseEdit::HaAlteracoes()
{
    // Before the first showing there is no snapshot to compare with, and a read-only record has
    // nothing of the user's to lose.
    if (!m_temRetrato || SomenteLeitura() || !m_dataSet || !m_dataSet->Active())
        return false;
    // What is typed but not yet in the field counts too.
    ExecutarNaTela([this] { DataSource->UpdateRecord(); });
    // Values are compared, not keystrokes, so text typed and then put back counts as no change.
    return retrato() != m_retrato;
}

void TFormBaseEdit::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // The window system also sends show events, for instance after minimizing. Taking a new
    // snapshot then would make the user's unsaved changes look like the starting point.
    if (event->spontaneous())
        return;
    // A form sized for a large screen opens within a small one, its title bar on the screen.
    const auto caber = [this] {
        const QScreen *tela = screen();
        if (!tela)
            return;
        const QRect livre = tela->availableGeometry();
        // Height of the title bar and borders, which resize does not count. With 728 free lines
        // and a frame of 40, the form is cut to 688, unless its minimum height is larger.
        const int moldura = frameGeometry().height() - height();
        if (frameGeometry().height() > livre.height())
            resize(width(), std::max(minimumHeight(), livre.height() - moldura));
        const QRect f = frameGeometry();
        if (f.top() < livre.top() || f.bottom() > livre.bottom())
            move(x(), std::max(livre.top(), livre.bottom() - f.height() + 1));
    };
    caber();
    // Repeated once the event loop runs, because the real size of the window frame may not be
    // known yet during the show event.
    QTimer::singleShot(0, this, caber);
    m_retrato = retrato();
    m_temRetrato = true;
    // Remembered so that TratarAposExibir can tell the form's own changes from the user's.
    m_alteracoesNoRetrato = DataSource->AlteracoesDoUsuario();
}

void TFormBaseEdit::TratarAposExibir()
{
    // The base step may destroy the form, so the guarded pointer is tested before a member is
    // touched again.
    const QPointer<TFormBaseEdit> vivo(this);
    TFormBase::TratarAposExibir();
    // What the form itself set after showing (DoAfterShow) is where the user starts from, unless
    // the user has already changed something meanwhile.
    if (vivo && DataSource->AlteracoesDoUsuario() == m_alteracoesNoRetrato)
        m_retrato = retrato();
}

void TFormBaseEdit::done(int result)
{
    // Only a cancel of a visible form with changes asks, and the order of the tests keeps the
    // question for last. If the user goes on editing, the method returns and nothing is closed.
    if (result == mrCancel && isVisible() && HaAlteracoes() && !perguntaDescartar()(this))
        return;
    TFormBase::done(result);
}

void TFormBaseEdit::FormClose(bool &liberar)
{
    TFormBase::FormClose(liberar);
    ExecutarNaTela([this] {
        if (!m_dataSet)
            return;
        // Details are closed after OK as well as after a cancel; only a cancel goes on to give up
        // the record.
        m_viewModel->FecharDetalhes();
        // A record being entered or edited is given up even in a form shown read-only for the
        // missing right: its refused save must not stay pending in the data set.
        const TDataSetState estado = m_dataSet->State();
        const bool editando = estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
        if (result() == mrCancel && (!SomenteLeitura() || editando))
            Cancelar();
    });
}

// ---- entry points -------------------------------------------------------------------------------

bool TFormBaseEdit::Novo(bool applyUpdates)
{
    ORBENTA_ASSERT(m_dataSet);
    ORBENTA_ASSERT(m_dataSet->Active());
    m_viewModel->ApplyUpdates = applyUpdates;
    try {
        m_viewModel->Inserir();
        // Runs after the insert, so the starting values land in the new record, and before exec,
        // so the snapshot taken on showing already contains them.
        InicializarNovo();
    } catch (...) {
        // The form was never shown, so no closing will free it. One without a parent that should
        // free itself is released here, deferred because its own method is still running.
        if (!parent() && DestruirAoFechar())
            deleteLater();
        throw;
    }
    return exec() == mrOk;
}

bool TFormBaseEdit::Editar(bool applyUpdates)
{
    m_viewModel->ApplyUpdates = applyUpdates;
    IniciarEdicao();
    // OK on a record that is only displayed also returns true, although nothing was saved.
    return exec() == mrOk;
}

bool TFormBaseEdit::Editar(TDataSet *dataSet, bool applyUpdates)
{
    // Must come first: the other overload works on the data set the form already holds.
    SetDataSet(dataSet);
    return Editar(applyUpdates);
}

bool TFormBaseEdit::Editar(const QString &id)
{
    CarregarRegistro(id);
    return Editar(true);
}

bool TFormBaseEdit::Novo(TDataSet *dataSet, bool applyUpdates)
{
    SetDataSet(dataSet);
    return Novo(applyUpdates);
}

bool TFormBaseEdit::Novo(TCustomDM *dataModule, bool applyUpdates)
{
    m_viewModel->ApplyUpdates = applyUpdates;
    // If the form already has a data set, that one stays in use and the new record goes there.
    SetDataModule(dataModule);
    return Novo(applyUpdates);
}

bool TFormBaseEdit::Editar(TCustomDM *dataModule, bool applyUpdates)
{
    SetDataModule(dataModule);
    return Editar(applyUpdates);
}

bool TFormBaseEdit::Visualizar(const QString &id)
{
    CarregarRegistro(id);
    // The mark goes on the data set and has to precede IniciarEdicao, which then locks the editors
    // instead of starting an edit.
    SetDataSetReadOnly(*m_dataSet, true);
    IniciarEdicao();
    return exec() == mrOk;
}

#include "moc_BaseEditForm.cpp"
