/*
 * Adds creating, editing, deleting and picking records to the grid consult. The actions, keys and
 * tool bar all end in Novo, Editar or Excluir; the first two hand over to an editor, a module or
 * an edit form, in that order. Excluir asks first, then either marks the rows through the view
 * model or deletes them, and both ways send the changes through one helper that undoes them on a
 * refusal. A data set, set directly or through a data module, must be bound before any of this
 * runs.
 */
#include "BaseConsultaCadastro.h"

#include "ui/CursorEspera.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/BaseEditForm.h"
#include "ui/forms/PerguntaForm.h"

#include "core/CustomDM.h"
#include "core/OrbentaLib.h"

#include <QAction>
#include <QToolBar>

namespace {
// Sends the pending changes; a refusal, counted or raised by the reconcile handler, leaves the
// rows as the server has them and reaches the user. Returns 0.
int aplicarOuDesfazerConsultaCadastro(TQueryDataSet &ds)
{
    int errors = 0;
    try {
        errors = ds.ApplyUpdates(0);
    } catch (...) {
        ds.CancelUpdates();
        throw;
    }
    if (errors > 0) {
        // A refusal the data set's own handlers did not raise is told all the same, never left
        // as a delete that silently did nothing.
        QString mensagem = ds.ReconcileMessage;
        // The text comes from ReconcileMessage, then RecordError, then the fixed sentence, so the
        // user is told something even when both are empty.
        if (mensagem.isEmpty())
            mensagem = ds.RecordError();
        ds.CancelUpdates();
        throw EValidationError(mensagem.isEmpty() ? QStringLiteral("Não foi possível gravar as alterações.")
                                                  : mensagem);
    }
    return errors;
}
} // namespace

// Marks every row the data set presents, from first to last, so the caller must narrow it
// beforehand: MarcarRegistrosExcluidos runs this through the grid's selected rows. A handler in
// OnMarcarRegistroComoExcluido replaces the default marking, it does not add to it.
int TBaseConsultaCadastroViewModel::MarcarComoExcluidos()
{
    ORBENTA_ASSERT(DataSet);
    TQueryDataSet &ds = *DataSet;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (OnMarcarRegistroComoExcluido)
            OnMarcarRegistroComoExcluido(ds);
        else
            ds.MarcarRegistroComoExcluido();
    }
    // The marks go out together after the loop; a refusal cancels them and throws, so the refresh
    // below is skipped.
    const int errors = aplicarOuDesfazerConsultaCadastro(ds);
    if (errors == 0 && ds.CanRefresh())
        ds.Refresh();
    return errors;
}

// Returned by reference so that the question can be replaced. The default ignores the widget; a
// replacement receives the consult asking.
std::function<bool(QWidget *, const QString &)> &TFormBaseConsultaCadastro::PerguntaExclusao()
{
    // The question form: "Cancelar" is its default button, so Enter never deletes.
    static std::function<bool(QWidget *, const QString &)> pergunta = [](QWidget *, const QString &texto) {
        return TFormPergunta::Perguntar(texto, {}, QStringLiteral("Excluir"), mtWarning);
    };
    return pergunta;
}

TFormBaseConsultaCadastro::TFormBaseConsultaCadastro(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    ViewModel = new TBaseConsultaCadastroViewModel(this);
    GrupoPesquisarEm->show();
    Grid->SetFilterBoxAlwaysVisible(true);
    auto action = [this](const QString &name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint);
        // Also added to the form itself, so Ctrl+N and Ctrl+E keep working when HideFilterBar
        // hides the tool bar.
        addAction(a);
        return a;
    };
    ActionNovo = action(QStringLiteral("ActionNovo"), QStringLiteral("Novo"), QStringLiteral("Novo Registro"));
    ActionNovo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ActionEditar =
        action(QStringLiteral("ActionEditar"), QStringLiteral("Editar"), QStringLiteral("Editar Registro Atual"));
    ActionEditar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Delete is no shortcut of this action: the base's TeclaDelete calls Excluir only while the
    // grid has the focus and there are records, so the key still edits text in the filters.
    ActionExcluir = action(QStringLiteral("ActionExcluir"), QStringLiteral("Excluir"),
                           QStringLiteral("Excluir Registro(s) Selecionado(s) (Delete)"));
    ActionSelecionar =
        action(QStringLiteral("ActionSelecionar"), QStringLiteral("Selecionar"), QStringLiteral("Selecionar"));
    ActionSelecionar->setVisible(false);
    ActionRefreshDataSet =
        action(QStringLiteral("ActionRefreshDataSet"), QStringLiteral("Atualizar"), QStringLiteral("Atualizar"));
    ActionRefreshDataSet->setVisible(false);

    // Every insertion goes before this same action, which gives Novo, Editar, Excluir, separator
    // and then the base's buttons.
    QAction *first = BarraFerramentas->actions().value(0);
    BarraFerramentas->insertAction(first, ActionNovo);
    BarraFerramentas->insertAction(first, ActionEditar);
    BarraFerramentas->insertAction(first, ActionExcluir);
    BarraFerramentas->insertSeparator(first);
    BarraFerramentas->addAction(ActionSelecionar);
    BarraDireita->insertAction(BarraDireita->actions().value(0), ActionRefreshDataSet);

    connect(ActionNovo, &QAction::triggered, this, [this] { executar([this] { Novo(); }); });
    connect(ActionEditar, &QAction::triggered, this, [this] { executar([this] { Editar(); }); });
    connect(ActionExcluir, &QAction::triggered, this, [this] { executar([this] { Excluir(); }); });
    connect(ActionSelecionar, &QAction::triggered, this, [this] { Fechar(mrOk); });
    connect(ActionRefreshDataSet, &QAction::triggered, this, [this] {
        executar([this] { GridUtils::ExecutarMantendoPosicaoGrid(*Grid, [this] { DataSet()->Refresh(); }); });
    });
}

void TFormBaseConsultaCadastro::SetDataSet(TQueryDataSet *value)
{
    // Comes first because the base changes what DataSet() returns, which atualizarCadastro reads,
    // and disconnects the previous set from this form; connections made earlier would be lost when
    // the same set is bound again.
    TFormBaseConsultaGrid::SetDataSet(value);
    ViewModel->DataSet = value;
    const bool readOnly = value && value->property("ReadOnly").toBool();
    ActionNovo->setVisible(!readOnly);
    ActionEditar->setVisible(!readOnly);
    ActionExcluir->setVisible(!readOnly);
    if (value) {
        connect(value, &TDataSet::dataSetChanged, this, &TFormBaseConsultaCadastro::atualizarCadastro);
        connect(value, &TDataSet::stateChanged, this, &TFormBaseConsultaCadastro::atualizarCadastro);
    }
    atualizarCadastro();
}

// Novo is left out because it works without records, even on a closed data set.
void TFormBaseConsultaCadastro::atualizarCadastro()
{
    const bool records = DataSet() && DataSet()->Active() && !DataSet()->IsEmpty();
    ActionEditar->setEnabled(records);
    ActionExcluir->setEnabled(records);
}

// Turns the consult into a bare list. Call it before the first showing, when PesquisarOnShow is
// read, and after the data set is bound, since CanRefresh is asked only here.
void TFormBaseConsultaCadastro::HideFilterBar()
{
    PesquisarOnShow = false;
    LayoutControlFiltros->hide();
    BarraFerramentas->hide();
    ActionRefreshDataSet->setVisible(DataSet() && DataSet()->CanRefresh());
}

void TFormBaseConsultaCadastro::Inserir()
{
    ActionNovo->trigger();
}

void TFormBaseConsultaCadastro::AbrirRegistro()
{
    // In a selection run opening a record means choosing it. Otherwise the action is triggered
    // rather than Editar called, so a disabled action does nothing and errors pass through
    // executar.
    if (m_selecionando)
        Fechar(mrOk);
    else
        ActionEditar->trigger();
}

TCustomDM *TFormBaseConsultaCadastro::DataModule() const
{
    return m_dataModule;
}

void TFormBaseConsultaCadastro::SetDataModule(TCustomDM *value)
{
    // SetDataSet is given the module's own set, so a module without one is refused before anything
    // changes.
    ORBENTA_ASSERT(value && value->DataSet());
    m_dataModule = value;
    SetDataSet(value->DataSet());
}

TFormBaseEdit *TFormBaseConsultaCadastro::CriarFormEdicao()
{
    // The class is made by its meta-object, which finds only a Q_INVOKABLE constructor taking a
    // QWidget pointer; otherwise the result is null and the check below stops. Without
    // ManFormClass the automatic form serves, titled after this screen.
    const QMetaObject *classe = ManFormClass ? ManFormClass : &TFormAutoEdit::staticMetaObject;
    QObject *obj = classe->newInstance(Q_ARG(QWidget *, nullptr));
    auto *form = qobject_cast<TFormBaseEdit *>(obj);
    if (!form) {
        delete obj;
        orbentaAssertFailed("CriarFormEdicao",
                            QStringLiteral("%1 não é um TFormBaseEdit com construtor Q_INVOKABLE (QWidget *)")
                                .arg(QLatin1StringView(classe->className())),
                            __FILE__, __LINE__);
    }
    // Without owner: the form frees itself on close and runs modally over this screen.
    if (qobject_cast<TFormAutoEdit *>(form))
        form->setWindowTitle(windowTitle());
    return form;
}

void TFormBaseConsultaCadastro::Novo()
{
    ORBENTA_ASSERT(DataSet());
    // Lets a record be added before any search: the set opens without rows, and AposAbrir runs as
    // it does after a normal opening.
    if (!DataSet()->Active()) {
        DataSet()->OpenEmpty();
        AposAbrir();
    }
    if (Editor)
        Editor->Novo(*DataSet());
    else if (m_module)
        m_module->Novo(m_dataModule);
    else if (m_dataModule)
        CriarFormEdicao()->Novo(m_dataModule.data(), true);
    else
        CriarFormEdicao()->Novo(static_cast<TDataSet *>(DataSet()), true);
}

void TFormBaseConsultaCadastro::Editar()
{
    ORBENTA_ASSERT(DataSet());
    if (Editor)
        Editor->Editar(*DataSet());
    else if (m_module && m_dataModule)
        m_module->Editar(m_dataModule.data(), true);
    else if (m_dataModule)
        CriarFormEdicao()->Editar(m_dataModule.data(), true);
    else
        CriarFormEdicao()->Editar(static_cast<TDataSet *>(DataSet()), true);
}

// The question is asked only here; the two methods below act at once. A set with an "excluded"
// field keeps its rows and marks them, one without it loses them.
void TFormBaseConsultaCadastro::Excluir()
{
    if (!PerguntaExclusao()(this, QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    if (DataSet()->ExcluidoField())
        MarcarRegistrosExcluidos();
    else
        ExcluirRegistros();
}

void TFormBaseConsultaCadastro::MarcarRegistrosExcluidos()
{
    if (Grid->SelectedRecords().empty())
        throw EValidationError(
            QStringLiteral("Você precisa selecionar um ou mais registros para executar esta operação."));
    ExecutarComCursorEspera([this] {
        GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [this] { ViewModel->MarcarComoExcluidos(); });
    });
}

void TFormBaseConsultaCadastro::ExcluirRegistros()
{
    ExecutarComCursorEspera([this] {
        TQueryDataSet &ds = *DataSet();
        // The keys are listed before the first Delete, because deleting changes the rows the grid
        // shows. Each row is then found again by key: with keys 3, 5 and 7 and row 5 gone, Locate
        // fails for 5 and only 3 and 7 are deleted.
        const QStringList keys = GridUtils::ListarChavesDasLinhas(*Grid, true);
        ds.DisableControls();
        try {
            for (const QString &key : keys)
                if (ds.Locate(Grid->Controller().KeyFieldNames(), TVariant(key)))
                    ds.Delete();
        } catch (...) {
            // A failure halfway enables the controls again and cancels the deletes made so far, so
            // none of them is sent.
            ds.EnableControls();
            ds.CancelUpdates();
            throw;
        }
        ds.EnableControls();
        // Sent only after EnableControls, so a refusal thrown from here cannot leave the grid
        // disconnected from its data.
        aplicarOuDesfazerConsultaCadastro(ds);
    });
}

bool TFormBaseConsultaCadastro::Selecionar()
{
    // The flag makes AbrirRegistro close with mrOk instead of editing; it holds only while the
    // modal run lasts.
    m_selecionando = true;
    // The check keeps a second run from adding the suffix twice: "Clientes" becomes "Clientes -
    // Selecione um registro" and then stays so.
    if (!windowTitle().contains(QStringLiteral("Selecione")))
        setWindowTitle(windowTitle() + QStringLiteral(" - Selecione um registro"));
    ActionSelecionar->setVisible(true);
    // Esc closes a modal run with mrCancel, which gives false here.
    const bool ok = ExecutarModal() == mrOk;
    m_selecionando = false;
    return ok;
}

#include "moc_BaseConsultaCadastro.cpp"
