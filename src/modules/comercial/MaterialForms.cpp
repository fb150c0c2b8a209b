/*
 * Builds the two screens of the materials register, the edit form and the consult list, and
 * registers the feature that opens them. The consult form owns the TDmMaterial and hands it to the
 * edit form, which binds its controls to that module's datasets and leaves storage to it. On the
 * edit form most data flows through bindings, but the rich text and the announcer's name are
 * copied into the dataset just before a save. Visibility and enabling are worked out again after
 * each change of format, audio box or record, from the dataset, the settings and the read-only
 * state. Button and menu actions run through ExecutarNaTela, so the methods they call may throw.
 */
#include "MaterialForms.h"

#include "ComercialEdicao.h"
#include "ComercialForms.h"
#include "ComercialModulos.h"
#include "ClienteModulos.h"
#include "DmFormato.h"
#include "MaterialData.h"
#include "PessoaFrame.h"

#include "core/CoreSettings.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/DataSetModel.h"
#include "report/RichEditFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QPointer>
#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Reads a setting and falls back to the caller's default when it is not defined. The recording and
// duplicate-blocking settings are both read with a default of true, so an installation that
// defines neither has both switched on.
QVariant materialFormParametro(const char *nome, const QVariant &padrao)
{
    const QString n = QString::fromLatin1(nome);
    return GetParamManager().HasParam(n) ? GetParamManager().GetParamValue(n) : padrao;
}

// An insert counts as editing too, so callers can skip Edit() on a record that is still being
// created.
bool materialFormEditando(const TDataSet &ds)
{
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

// Holds the one editor used for broadcasts in the whole program. It returns a reference to a
// function-local static, so SetEditarIrradiacao can replace the default and every form opened
// before or after sees the replacement.
TFormMaterialMan::TEditarIrradiacao &materialFormEditarIrradiacao()
{
    // The default opens an automatic form over cdsIrradiacao itself, so the dataset must already
    // be active and, for an edit, standing on the wanted row. NovaIrradiacao and EditarIrradiacao
    // see to that before calling.
    static TFormMaterialMan::TEditarIrradiacao editar = [](QWidget *owner, TDmMaterial &dm, bool novo) {
        auto *form = new TFormAutoEdit(owner, QStringLiteral("Irradiação"));
        form->SetDataSet(dm.cdsIrradiacao);
        return novo ? form->Novo(true) : form->Editar(true);
    };
    return editar;
}

// Binds a lookup frame to the registered feature of that id; without it the frame is off.
void materialFormLigarFrame(TFrameLookupV2 *frame, const QString &moduloId, TField &campo)
{
    if (TModule *m = GetModuleManager().FindModule(moduloId)) {
        // metaObject() is asked of the registered instance, so the frame receives that module's
        // own class rather than the TModule base.
        frame->SetEntityModuleClass(*m->metaObject());
        frame->SetDataBinding(&campo);
    } else {
        frame->setEnabled(false);
    }
}

// The name given here is more than a label: materialFormMostrarGrade passes it on when it creates
// the columns, so it has to be set before the grid is shown.
TGridView *materialFormGrade(QWidget *parent, const char *nome)
{
    auto *grid = new TGridView(parent);
    grid->setObjectName(QString::fromLatin1(nome));
    return grid;
}

// Attaches the dataset first because the columns are made from its fields, and applies them to the
// view last. An empty key is accepted, as for the contracts grid, which is only read; the
// broadcasts grid uses ID.
void materialFormMostrarGrade(TGridView *grid, TDataSet *ds, const QString &chave)
{
    grid->SetDataSet(ds);
    grid->Controller().SetKeyFieldNames(chave);
    grid->Controller().CriarColunasDosCampos(grid->objectName());
    grid->AplicarColunas();
}

} // namespace

// Returns null while duplicate blocking is on, which is also the case when the setting is missing.
// Callers must therefore test the result before adding it to a layout.
QLabel *CriarAvisoMaterialDuplicado(QWidget *parent)
{
    if (materialFormParametro("BloquearMaterialDuplicado", true).toBool())
        return nullptr;
    auto *aviso =
        new QLabel(QStringLiteral("O bloqueio de material duplicado está desativado, isso compromete o relatório de "
                                  "irradiação do material."),
                   parent);
    aviso->setObjectName(QStringLiteral("LabelAvisoDuplicado"));
    aviso->setStyleSheet(QStringLiteral("color: red;"));
    aviso->setWordWrap(true);
    return aviso;
}

// ---- edit form ----

TFormMaterialMan::TFormMaterialMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormMaterialMan"));
    setWindowTitle(QStringLiteral("Material"));
    // Names the data module class this form works with; DmMaterial() casts to the same class and
    // yields null for any other.
    DataModuleClass = &TDmMaterial::staticMetaObject;
    QWidget *d = cxTabSheetDetalhes;
    FrameCliente = new TFramePessoa(d);
    FrameCliente->setObjectName(QStringLiteral("FrameCliente"));
    EditDescricao = ComercialLineEdit(d, "EditDescricao");
    FrameFormato = new TFrameLookupV2(d);
    FrameFormato->setObjectName(QStringLiteral("FrameFormato"));
    FrameLocutor = new TFrameLookupV2(d);
    FrameLocutor->setObjectName(QStringLiteral("FrameLocutor"));
    CheckUtilizarAudio = new QCheckBox(QStringLiteral("Utilizar áudio junto ao texto ao vivo"), d);
    CheckUtilizarAudio->setObjectName(QStringLiteral("CheckUtilizarAudio"));

    // Code, length and play button share one panel so that AjustarLayoutPorFormato can hide them,
    // with anything else placed here, as a single form row.
    PanelAudio = new QWidget(d);
    PanelAudio->setObjectName(QStringLiteral("PanelAudio"));
    auto *audio = new QHBoxLayout(PanelAudio);
    audio->setContentsMargins(0, 0, 0, 0);
    EditArquivo = ComercialLineEdit(PanelAudio, "EditArquivo", 160);
    EditTempo = ComercialLineEdit(PanelAudio, "EditTempo", 100);
    ButtonReproduzir = new QToolButton(PanelAudio);
    ButtonReproduzir->setObjectName(QStringLiteral("ButtonReproduzir"));
    ButtonReproduzir->setText(QStringLiteral("▶"));
    ButtonReproduzir->setToolTip(QStringLiteral("Reproduzir"));
    audio->addWidget(new QLabel(QStringLiteral("Código:"), PanelAudio));
    audio->addWidget(EditArquivo, 1);
    audio->addWidget(new QLabel(QStringLiteral("Tempo:"), PanelAudio));
    audio->addWidget(EditTempo);
    audio->addWidget(ButtonReproduzir);

    // The Regravar button has no visibility rule of its own: it disappears with this panel when
    // the station does not use the recording workflow.
    PanelGravacao = new QWidget(d);
    PanelGravacao->setObjectName(QStringLiteral("PanelGravacao"));
    auto *gravacao = new QHBoxLayout(PanelGravacao);
    gravacao->setContentsMargins(0, 0, 0, 0);
    LabelGravacao = new QLabel(PanelGravacao);
    LabelGravacao->setObjectName(QStringLiteral("LabelGravacao"));
    ButtonRegravar = new QToolButton(PanelGravacao);
    ButtonRegravar->setObjectName(QStringLiteral("ButtonRegravar"));
    ButtonRegravar->setText(QStringLiteral("Regravar"));
    gravacao->addWidget(new QLabel(QStringLiteral("Gravação:"), PanelGravacao));
    gravacao->addWidget(LabelGravacao, 1);
    gravacao->addWidget(ButtonRegravar);

    GridEmpresas = new QTableView(d);
    GridEmpresas->setObjectName(QStringLiteral("GridEmpresas"));
    GridEmpresas->verticalHeader()->hide();
    GridEmpresas->setMinimumHeight(110);

    LayoutDetalhes->addRow(QStringLiteral("Cliente:"), FrameCliente);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Formato:"), FrameFormato);
    LayoutDetalhes->addRow(QStringLiteral("Locutor:"), FrameLocutor);
    LayoutDetalhes->addRow(CheckUtilizarAudio);
    LayoutDetalhes->addRow(PanelAudio);
    LayoutDetalhes->addRow(PanelGravacao);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Disponível em:"), d));
    LayoutDetalhes->addRow(GridEmpresas);

    TabTexto = new QWidget(PageControl);
    TabTexto->setObjectName(QStringLiteral("TabTexto"));
    auto *texto = new QVBoxLayout(TabTexto);
    FrameTexto = new TDBRichEditFrame(TabTexto);
    FrameTexto->setObjectName(QStringLiteral("FrameTexto"));
    texto->addWidget(FrameTexto);
    // The pages are inserted at fixed positions, but paginaMostrada recognises them by widget
    // pointer, so moving a tab does not change what gets loaded.
    PageControl->insertTab(1, TabTexto, QStringLiteral("Texto"));

    TabContratos = new QWidget(PageControl);
    TabContratos->setObjectName(QStringLiteral("TabContratos"));
    auto *contratos = new QVBoxLayout(TabContratos);
    contratos->addWidget(
        new QLabel(QStringLiteral("Todos os contratos em que esse material foi usado."), TabContratos));
    GridContratos = materialFormGrade(TabContratos, "GridContratos");
    contratos->addWidget(GridContratos, 1);
    PageControl->insertTab(2, TabContratos, QStringLiteral("Contratos"));

    TabIrradiacoes = new QWidget(PageControl);
    TabIrradiacoes->setObjectName(QStringLiteral("TabIrradiacoes"));
    auto *irradiacoes = new QVBoxLayout(TabIrradiacoes);
    BarraIrradiacoes = new QToolBar(TabIrradiacoes);
    BarraIrradiacoes->setObjectName(QStringLiteral("BarraIrradiacoes"));
    ActionNovaIrradiacao = BarraIrradiacoes->addAction(QStringLiteral("Novo"));
    ActionEditarIrradiacao = BarraIrradiacoes->addAction(QStringLiteral("Editar"));
    ActionExcluirIrradiacao = BarraIrradiacoes->addAction(QStringLiteral("Excluir"));
    irradiacoes->addWidget(BarraIrradiacoes);
    GridIrradiacoes = materialFormGrade(TabIrradiacoes, "GridIrradiacoes");
    irradiacoes->addWidget(GridIrradiacoes, 1);
    LabelAvisoDuplicado = CriarAvisoMaterialDuplicado(TabIrradiacoes);
    if (LabelAvisoDuplicado)
        irradiacoes->addWidget(LabelAvisoDuplicado);
    PageControl->insertTab(3, TabIrradiacoes, QStringLiteral("Irradiações"));
    PageControl->setCurrentIndex(0);

    // The doubled ampersand shows as a single one, while the one before the C marks the keyboard
    // shortcut.
    ActionOkCopia = new QAction(QStringLiteral("OK && &Cópia"), this);
    ActionRegravar = new QAction(QStringLiteral("Regravar"), this);
    ActionRegravar->setToolTip(QStringLiteral("Tira o material do ar e devolve ao estúdio de gravação"));
    ButtonOkCopia = new QPushButton(QStringLiteral("OK && &Cópia"), this);
    ButtonOkCopia->setObjectName(QStringLiteral("ButtonOkCopia"));
    LayoutRodape->insertWidget(0, ButtonOkCopia);

    connect(ActionOkCopia, &QAction::triggered, this, [this] { ExecutarNaTela([this] { OkECopia(); }); });
    // Buttons trigger their action instead of calling the method, so a click, a menu entry and a
    // shortcut share one path and one error handler.
    connect(ButtonOkCopia, &QPushButton::clicked, ActionOkCopia, &QAction::trigger);
    connect(ActionRegravar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Regravar(); }); });
    connect(ButtonRegravar, &QToolButton::clicked, ActionRegravar, &QAction::trigger);
    // The module is looked up at click time, not captured when the form is built, because it is
    // only attached later by SetDataModule.
    connect(ButtonReproduzir, &QToolButton::clicked, this, [this] {
        if (TDmMaterial *dm = DmMaterial())
            ExecutarNaTela([dm] { dm->Reproduzir(); });
    });
    connect(ActionNovaIrradiacao, &QAction::triggered, this, [this] { ExecutarNaTela([this] { NovaIrradiacao(); }); });
    connect(ActionEditarIrradiacao, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarIrradiacao(); }); });
    connect(ActionExcluirIrradiacao, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ExcluirIrradiacoes(); }); });
    connect(GridIrradiacoes, &TGridView::recordDoubleClicked, ActionEditarIrradiacao, &QAction::trigger);
    // Moving between rows re-evaluates Editar and Excluir, which covers the grid becoming empty or
    // filled again.
    connect(GridIrradiacoes, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoesIrradiacao(); });
    connect(CheckUtilizarAudio, &QCheckBox::toggled, this, [this](bool) { AjustarLayoutPorFormato(); });
    // Connected after the pages are inserted and the first one chosen, so building the form does
    // not set off any loading.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormMaterialMan::paginaMostrada);
    resize(620, 560);
}

// Gives null when no module is attached or it is of another class. That is why nearly every method
// here starts by testing the result and returning quietly.
TDmMaterial *TFormMaterialMan::DmMaterial() const
{
    return qobject_cast<TDmMaterial *>(DataModule());
}

// Ties every control to the datasets. The base call comes first because DmMaterial() and
// DataSource are read afterwards, and a module of another class leaves the form unbound.
void TFormMaterialMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    TQueryDataSet &t = *dm->cdsTextos;
    FrameCliente->SetDataBinding(&t.FieldByName(QStringLiteral("CLIENTE_ID")));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    materialFormLigarFrame(FrameFormato, ComercialModuloIDs::Formatos, t.FieldByName(QStringLiteral("FORMATO_ID")));
    materialFormLigarFrame(FrameLocutor, ComercialModuloIDs::Locutores, t.FieldByName(QStringLiteral("LOCUTOR")));
    new TEditBinding(EditArquivo, DataSource, QStringLiteral("ARQUIVO"));
    new TEditBinding(EditTempo, DataSource, QStringLiteral("TEMPO"));
    new TCheckBinding(CheckUtilizarAudio, DataSource, QStringLiteral("UTILIZAR_AUDIO"));
    auto *empresas = ComercialModeloDisponibilidade(dm->cdsMaterialEmpresa, GridEmpresas);
    GridEmpresas->setModel(empresas);
    GridEmpresas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Unlike the line edits, the rich text is not kept in step with its field: Carregar copies the
    // field into the editor and Gravar copies it back. Any code that changes the current record
    // must call Carregar, as FormShow and OkECopia do.
    FrameTexto->setCampo(&t, QStringLiteral("TEXTO"));
    materialFormMostrarGrade(GridContratos, dm->cdsMaterialContratos, QString());
    // Contracts still programmed today or later in bold.
    GridContratos->Model().RegistroNegrito = [this](int record) {
        TGridDataController &c = GridContratos->Controller();
        // The column is looked up on each call and its absence means no bold. With today at 10
        // May, an end date of 10 May is bold, 9 May is not, and a contract without an end date is
        // not either, since only the date part is compared.
        const int coluna = c.IndexOfField(QStringLiteral("PROGRAMACAO_DATA_FIM"));
        if (coluna < 0)
            return false;
        const TVariant fim = c.Value(record, coluna);
        return !fim.isNullOrUnassigned() && fim.toDateTime().date() >= QDate::currentDate();
    };
    materialFormMostrarGrade(GridIrradiacoes, dm->cdsIrradiacao, QStringLiteral("ID"));
    // The recording line belongs to the current record, so it is rebuilt on each move. Passing
    // this form as context drops the connection when the form is destroyed.
    connect(&t, &TDataSet::scrolled, this, [this] { atualizarGravacao(); });
    // The data module may outlive this form: the handler must not reach a closed one.
    QPointer<TFormMaterialMan> proprio(this);
    // The handler already on the field is kept and runs first, so the layout is computed after
    // whatever that handler changed in the record. Assigning without chaining would silently
    // disable it.
    t.FieldByName(QStringLiteral("FORMATO_ID")).OnChange =
        [proprio, anterior = t.FieldByName(QStringLiteral("FORMATO_ID")).OnChange](TField &f) {
            if (anterior)
                anterior(f);
            if (proprio)
                proprio->AjustarLayoutPorFormato();
        };
}

// Live means AO_VIVO holds the text 1; a null, any other value or a closed dataset counts as not
// live.
bool TFormMaterialMan::aoVivo() const
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsTextos->Active())
        return false;
    return dm->cdsTextos->FieldByName(QStringLiteral("AO_VIVO")).AsString() == u"1";
}

// Decides which rows show and whether file code and length can be typed. A live format hides the
// announcer and offers the audio box; the audio row then shows only when the box is ticked. A
// format that is not live always shows the audio row and never the box.
void TFormMaterialMan::AjustarLayoutPorFormato()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsTextos->Active())
        return;
    const bool gravacao = materialFormParametro("UtilizarGravacao", true).toBool();
    const bool vivo = aoVivo();
    // Reads the box rather than the field, so the layout follows a click at once, even if the
    // binding has not written the value yet.
    const bool comAudio = CheckUtilizarAudio->isChecked();
    PanelGravacao->setVisible(gravacao);
    LayoutDetalhes->setRowVisible(FrameLocutor, !vivo);
    LayoutDetalhes->setRowVisible(CheckUtilizarAudio, vivo);
    LayoutDetalhes->setRowVisible(PanelAudio, !vivo || comAudio);
    // With the recording workflow on, a recorded format keeps both fields locked, while a live one
    // with audio ticked unlocks them. With the workflow off they are open for either format.
    // Read-only mode locks them in all cases.
    const bool arquivoLivre = !SomenteLeitura() && (!gravacao || (vivo && comAudio));
    EditArquivo->setEnabled(arquivoLivre);
    EditTempo->setEnabled(arquivoLivre);
}

// Refreshes the recording line and the Regravar action from the current record. It must run after
// anything that changes GRAVADO, REJEITADO or DATAHORA, as Regravar and OkECopia do.
void TFormMaterialMan::atualizarGravacao()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsTextos->Active())
        return;
    TQueryDataSet &t = *dm->cdsTextos;
    const TField &quando = t.FieldByName(QStringLiteral("DATAHORA"));
    const QString operador = t.FieldByName(QStringLiteral("OPERADOR_NOME")).AsString();
    // A record with a date reads like "05/03/2024 14:30 por Ana"; without one the label is
    // emptied, so nothing from the previous record stays on screen.
    LabelGravacao->setText(
        quando.IsNull()
            ? QString()
            : QStringLiteral("%1 por %2")
                  .arg(quando.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")), operador));
    const bool gravacao = materialFormParametro("UtilizarGravacao", true).toBool();
    // Only a material the studio has finished with, recorded or rejected, can be sent back. One
    // still waiting has both flags off and leaves the action disabled.
    const bool gravadoOuRejeitado = t.FieldByName(QStringLiteral("GRAVADO")).AsString() == u"1"
                                    || t.FieldByName(QStringLiteral("REJEITADO")).AsString() == u"1";
    ActionRegravar->setVisible(gravacao);
    ActionRegravar->setEnabled(gravadoOuRejeitado && !SomenteLeitura());
    // The tool button only triggers the action and does not follow its state by itself, so the
    // state is copied here.
    ButtonRegravar->setEnabled(ActionRegravar->isEnabled());
}

// Novo is left alone since it needs no current row; the other two need an open dataset with at
// least one record.
void TFormMaterialMan::atualizarAcoesIrradiacao()
{
    TDmMaterial *dm = DmMaterial();
    const bool atual = dm && dm->cdsIrradiacao->Active() && !dm->cdsIrradiacao->IsEmpty();
    ActionEditarIrradiacao->setEnabled(atual);
    ActionExcluirIrradiacao->setEnabled(atual);
}

// Completes the form once the record is in place. Company rows and text are loaded before the
// layout and recording state are computed, and the integration's adjustments run last so that they
// act on the finished form.
void TFormMaterialMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    TQueryDataSet &t = *dm->cdsTextos;
    // An existing material fetches its company rows; a new one already has them.
    if (t.State() != TDataSetState::dsInsert)
        dm->CarregarEmpresas(t.FieldByName(QStringLiteral("CODIGO")).AsString());
    GridEmpresas->setEnabled(!SomenteLeitura());
    FrameTexto->Carregar();
    AjustarLayoutPorFormato();
    atualizarGravacao();
    atualizarAcoesIrradiacao();
    // Focus goes to the first thing left to fill: the client when it is missing, otherwise the
    // description.
    if (t.FieldByName(QStringLiteral("CLIENTE_ID")).IsNull())
        FrameCliente->setFocus();
    else
        EditDescricao->setFocus();
    GetIntegracaoFactory().ConfigurarFormMaterialMan(*this);
}

// Loads the heavier tabs only when they are shown. Contracts are read again on each visit, while
// broadcasts are fetched once per form so that returning to the tab keeps the rows and their
// state.
void TFormMaterialMan::paginaMostrada(int indice)
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsTextos->Active())
        return;
    QWidget *pagina = PageControl->widget(indice);
    ExecutarNaTela([&] {
        if (pagina == TabContratos) {
            dm->CarregarContratos();
        } else if (pagina == TabIrradiacoes && !m_irradiacoesAbertas) {
            m_irradiacoesAbertas = true;
            // NovaIrradiacao may have opened the broadcasts already; fetching again would replace
            // those rows.
            if (!dm->cdsIrradiacao->Active())
                dm->cdsTextos->FetchDetail(*dm->cdsIrradiacao);
            atualizarAcoesIrradiacao();
        }
    });
}

void TFormMaterialMan::Validar()
{
    TFormBaseEditDx::Validar();
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    // Ticking the audio box makes the file code mandatory. A code made only of spaces is trimmed
    // and refused, and the exception carries the field to point the user to.
    if (CheckUtilizarAudio->isChecked()
        && dm->cdsTextos->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe o código do material!"), EditArquivo);
}

// Moves into the dataset what no binding writes, the rich text and the announcer's name, and so
// must run before the updates are applied.
void TFormMaterialMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    TQueryDataSet &t = *dm->cdsTextos;
    // An untouched text is not written back, so merely opening and saving a material does not
    // rewrite TEXTO. The flag is cleared afterwards so that a second save without typing skips it
    // again.
    if (FrameTexto->MemoTexto()->document()->isModified()) {
        FrameTexto->Gravar();
        FrameTexto->MemoTexto()->document()->setModified(false);
    }
    // The announcer's name as the combo shows it; a blank one is stored as none.
    TField &nome = t.FieldByName(QStringLiteral("LOCUTOR_NOME"));
    const QString locutor = FrameLocutor->Combo->currentText().trimmed();
    // The field may be read-only, so the flag is lifted for this write and then put back as it was
    // found, not simply set to true.
    const bool ro = nome.ReadOnly();
    nome.SetReadOnly(false);
    if (locutor.isEmpty())
        nome.Clear();
    else
        nome.SetAsString(locutor);
    nome.SetReadOnly(ro);
}

// Returns true only when Gravar reports zero errors. Otherwise the error is presented here and
// false tells the caller that the save did not happen.
bool TFormMaterialMan::AplicarAtualizacoes()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return TFormBaseEditDx::AplicarAtualizacoes();
    // The material with its company rows and broadcasts, in one call.
    if (dm->Gravar() == 0)
        return true;
    QString mensagem;
    // Takes the first message found, in the order material, companies, broadcasts. If the material
    // has none and the companies say "X", the user sees "X" and the broadcasts' message is
    // ignored; with none at all a general sentence is used.
    for (TQueryDataSet *ds : {dm->cdsTextos, dm->cdsMaterialEmpresa, dm->cdsIrradiacao})
        if (mensagem.isEmpty())
            mensagem = ds->ReconcileMessage;
    TratarExcecaoDaTela(
        EValidationError(mensagem.isEmpty() ? QStringLiteral("Não foi possível gravar as alterações.") : mensagem));
    return false;
}

// Saves the current material and goes on with a copy of it in the same form. The save comes first
// because Duplicar works from the current record, and the text, layout and recording line are then
// refreshed since the record under them has changed.
void TFormMaterialMan::OkECopia()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    GravarEContinuar();
    dm->Duplicar();
    FrameTexto->Carregar();
    PageControl->setCurrentWidget(cxTabSheetDetalhes);
    AjustarLayoutPorFormato();
    atualizarGravacao();
    EditDescricao->setFocus();
}

// Returns the question by reference so that it can be replaced, for instance to answer without a
// dialog. The default ignores the widget it receives and uses the common confirmation box.
std::function<bool(QWidget *, const QString &)> &TFormMaterialMan::PerguntaRegravar()
{
    static std::function<bool(QWidget *, const QString &)> pergunta = [](QWidget *, const QString &texto) {
        return Confirmar(texto);
    };
    return pergunta;
}

void TFormMaterialMan::Regravar()
{
    TDmMaterial *dm = DmMaterial();
    // The action's enabled state is the rule for who may be re-recorded, so it is tested again
    // here for calls that do not come through the action.
    if (!dm || !ActionRegravar->isEnabled())
        return;
    if (!PerguntaRegravar()(
            this,
            QStringLiteral("Se o material já estiver no ar ele será retirado e enviado para regravação, confirma?")))
        return;
    // The module's Regravar changes fields, so the record is put in edit state first; one already
    // being edited or inserted is left as it is, keeping the user's pending changes.
    if (!materialFormEditando(*dm->cdsTextos))
        dm->cdsTextos->Edit();
    dm->Regravar();
    atualizarGravacao();
}

// Replaces the broadcast editor for every material form, not just one instance, and stays in force
// until it is set again.
void TFormMaterialMan::SetEditarIrradiacao(TEditarIrradiacao editar)
{
    materialFormEditarIrradiacao() = std::move(editar);
}

void TFormMaterialMan::NovaIrradiacao()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm)
        return;
    // The broadcast hangs on a stored material.
    GravarEContinuar();
    // The user can reach this before the broadcasts were ever fetched, and the editor needs an
    // open dataset to insert into.
    if (!dm->cdsIrradiacao->Active())
        dm->cdsTextos->FetchDetail(*dm->cdsIrradiacao);
    materialFormEditarIrradiacao()(this, *dm, true);
    atualizarAcoesIrradiacao();
}

void TFormMaterialMan::EditarIrradiacao()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsIrradiacao->Active() || dm->cdsIrradiacao->IsEmpty())
        return;
    materialFormEditarIrradiacao()(this, *dm, false);
    atualizarAcoesIrradiacao();
}

// Deletes the selected broadcasts, or the current one when none is selected, and sends the
// deletions together. If sending fails, they are undone in the dataset and the error goes on to
// the caller.
void TFormMaterialMan::ExcluirIrradiacoes()
{
    TDmMaterial *dm = DmMaterial();
    if (!dm || !dm->cdsIrradiacao->Active() || dm->cdsIrradiacao->IsEmpty())
        return;
    TQueryDataSet &ir = *dm->cdsIrradiacao;
    // The ids are gathered before anything is deleted because record numbers shift: with rows 1
    // and 3 selected, deleting row 1 turns row 3 into row 2. Ids keep pointing at the right
    // broadcasts.
    QStringList ids;
    for (int record : GridIrradiacoes->SelectedRecords())
        ids << ir.ValueAt(record, ir.FieldByName(QStringLiteral("ID"))).toString();
    if (ids.isEmpty())
        ids << ir.FieldByName(QStringLiteral("ID")).AsString();
    try {
        // Each row is found again by its id, and an id no longer present is skipped.
        for (const QString &id : ids)
            if (ir.Locate(QStringLiteral("ID"), TVariant(id)))
                ir.Delete();
        if (ir.ApplyUpdates(0) != 0)
            throw EValidationError(ir.ReconcileMessage.isEmpty() ? QStringLiteral("Não foi possível excluir.")
                                                                 : ir.ReconcileMessage);
    } catch (...) {
        // Without this the deleted rows would stay missing from the grid and go out with the next
        // save.
        ir.CancelUpdates();
        throw;
    }
    atualizarAcoesIrradiacao();
}

// ---- consult ----

TFormMaterialCon::TFormMaterialCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormMaterialCon"));
    setWindowTitle(QStringLiteral("Materiais"));
    // The form acts as its own editor: Novo and Editar below are what the base calls for those
    // commands.
    Editor = this;
    PesquisarOnShow = true;
    ManFormClass = &TFormMaterialMan::staticMetaObject;
    // Called inside the constructor, this reaches the override of this same class, which fills
    // m_dm. The methods below use m_dm without testing it, so this call must stay.
    SetDataModule(new TDmMaterial(this));
    ButtonSelecionarOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonSelecionarOk->setObjectName(QStringLiteral("ButtonSelecionarOk"));
    ButtonSelecionarOk->hide();
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(ButtonSelecionarOk);
    LayoutConteudo->addLayout(rodape);
    connect(ButtonSelecionarOk, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ConfirmarSelecao(); }); });
    // The base's "Selecionar" closes on the focused row; here it confirms the selection.
    disconnect(ActionSelecionar, &QAction::triggered, this, nullptr);
    // Must come after the disconnect, which drops every link from this signal to the form; in the
    // reverse order this one would be lost too.
    connect(ActionSelecionar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ConfirmarSelecao(); }); });
}

// Keeps a typed pointer beside the base's own. A module of another class leaves the previous m_dm
// in place.
void TFormMaterialCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDmMaterial *>(value))
        m_dm = dm;
}

// Runs the list as a picker and reports success only if at least one code was chosen. The old list
// is cleared first, so a cancelled pick cannot return the codes of an earlier one.
bool TFormMaterialCon::Selecionar()
{
    m_selecionados.clear();
    ButtonSelecionarOk->setVisible(MostrarCheckBoxSelecionar);
    // With check boxes each click adds or removes a row without holding a key. The ordinary mode
    // is restored after the pick, because the same form also serves as the normal list.
    Grid->View().setSelectionMode(MostrarCheckBoxSelecionar ? QAbstractItemView::MultiSelection
                                                            : QAbstractItemView::ExtendedSelection);
    const bool ok = TFormBaseConsultaCadastro::Selecionar();
    ButtonSelecionarOk->hide();
    Grid->View().setSelectionMode(QAbstractItemView::ExtendedSelection);
    return ok && !m_selecionados.isEmpty();
}

// Turns a grid record number into the material's code; a negative number, meaning no record, gives
// an empty text that ConfirmarSelecao discards.
QString TFormMaterialCon::codigo(int record) const
{
    TQueryDataSet &t = *m_dm->cdsTextos;
    return record < 0 ? QString() : t.ValueAt(record, t.FieldByName(QStringLiteral("CODIGO"))).toString();
}

// Collects the codes of the selected rows, or of the focused one when nothing is selected, and
// closes with mrOk. If no code results, the form stays open and the user can choose again.
void TFormMaterialCon::ConfirmarSelecao()
{
    m_selecionados.clear();
    std::vector<int> linhas = Grid->SelectedRecords();
    if (linhas.empty() && Grid->FocusedRecord() >= 0)
        linhas.push_back(Grid->FocusedRecord());
    // Empty codes and repeats are dropped while the order of the rows is kept: rows with 12,
    // empty, 15 and 12 give 12 and 15.
    for (int record : linhas)
        if (const QString c = codigo(record); !c.isEmpty() && !m_selecionados.contains(c))
            m_selecionados << c;
    if (m_selecionados.isEmpty())
        return;
    TQueryDataSet &t = *m_dm->cdsTextos;
    // The filter is removed only after the codes are read, since doing so can renumber the records
    // that linhas refers to.
    t.SetFiltered(false);
    Fechar(mrOk);
}

bool TFormMaterialCon::Novo(TQueryDataSet &)
{
    // The edit form receives the list's own data module rather than the dataset passed in; true
    // starts a new material, and Editar passes false to open the current one.
    return AbrirEdicaoCadastro<TFormMaterialMan>(this, m_dm, true);
}

bool TFormMaterialCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormMaterialMan>(this, m_dm, false);
}

// ---- feature ----

TMaterialModule::TMaterialModule()
{
    ID = MaterialModuloIDs::Materiais;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Materiais");
    // The forms and the data module are given as classes, not objects, so registering the feature
    // creates no window and opens no dataset.
    FormClass = &TFormMaterialCon::staticMetaObject;
    ManFormClass = &TFormMaterialMan::staticMetaObject;
    DataModuleClass = &TDmMaterial::staticMetaObject;
}

// Makes the feature known to the program. A second call finds the module and returns before
// creating another, so calling it more than once does not duplicate the menu entry.
void RegistrarMateriais()
{
    // The edit form's format look-up reads the formats' data module.
    GetLookup().Registrar(TDMFormato::staticMetaObject);
    TModuleManager &m = GetModuleManager();
    if (m.FindModule(MaterialModuloIDs::Materiais))
        return;
    auto *modulo = new TMaterialModule;
    // The menu settings are completed before registration, so the manager receives the module
    // fully described.
    DefinirModulosMenu(*modulo, {2});
    m.RegisterModule(modulo);
}
