/*
 * Extends the edit form with a tabbed page area, a log page filled on demand, and soft delete and
 * restore in the footer. Setting the data set decides whether the log page is offered; selecting
 * that page builds the history once, as a detail of the edited data set, and fetches it for the
 * current record. Two flags worked out from the record's deletion field drive the footer buttons,
 * and visibility also depends on the form being editable and the record not being new. The history
 * is detached from the data set when the form is destroyed.
 */
#include "BaseEditDx.h"

#include "DataBinding.h"
#include "TratamentoExcecao.h"

#include "core/Analytics.h"
#include "core/DmLogClient.h"
#include "ui/aparencia/ExpressBarsFactory.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"
#include "core/DataSetAttributes.h"
#include "ui/MessageBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QAction>
#include <QToolBar>

namespace {
// A static inside the function exists from its first use, whatever order the program's other
// statics are built in. While it is empty, AbrirHistorico uses the default log client.
TFormBaseEditDx::TFabricaHistorico &fabricaHistorico()
{
    static TFormBaseEditDx::TFabricaHistorico f;
    return f;
}
} // namespace

// The factory is shared by the forms of the whole program. A form that has already made its
// history keeps it; an empty function brings the default back for later ones.
void TFormBaseEditDx::SetFabricaHistorico(TFabricaHistorico fabrica)
{
    fabricaHistorico() = std::move(fabrica);
}

TFormBaseEditDx::TFormBaseEditDx(QWidget *owner, bool destruirAoFechar) : TFormBaseEdit(owner, destruirAoFechar)
{
    PageControl = new QTabWidget(Conteudo);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    cxTabSheetDetalhes = new QWidget(PageControl);
    cxTabSheetDetalhes->setObjectName(QStringLiteral("cxTabSheetDetalhes"));
    LayoutDetalhes = new QFormLayout(cxTabSheetDetalhes);
    // Editors keep the width they ask for instead of stretching across the page.
    LayoutDetalhes->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    LayoutDetalhes->setLabelAlignment(Qt::AlignLeft);
    PageControl->addTab(cxTabSheetDetalhes, QStringLiteral("Detalhes"));
    TabHistorico = new QWidget(PageControl);
    // The page is a child of PageControl but not yet one of its tabs. Left visible, it would be
    // drawn over the current page until SetDataSet adds it.
    TabHistorico->hide();
    TabHistorico->setObjectName(QStringLiteral("TabHistorico"));
    auto *layoutLog = new QVBoxLayout(TabHistorico);
    ActionExportarHistoricoHTML = new QAction(QStringLiteral("Exportar"), this);
    ActionExportarHistoricoHTML->setObjectName(QStringLiteral("ActionExportarHistoricoHTML"));
    ActionExportarHistoricoHTML->setProperty("category", QStringLiteral("ExportarHistorico"));
    // Stays off until a history with rows is open; atualizarExportar switches it.
    ActionExportarHistoricoHTML->setEnabled(false);
    BarraHistorico = GetExpressBarsFactory().CreateToolBar(TabHistorico, {ActionExportarHistoricoHTML},
                                                           QStringLiteral("ExportarHistorico"));
    layoutLog->addWidget(BarraHistorico);
    GridLog = new TGridView(TabHistorico);
    GridLog->setObjectName(QStringLiteral("GridLog"));
    GridLog->Controller().SetViewName(GridLog->objectName());
    GridLog->SetSortingAllowed(false);
    layoutLog->addWidget(GridLog);
    connect(ActionExportarHistoricoHTML, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { GridUtils::ExportarGrid(*GridLog, tgeHtml, windowTitle()); }); });
    LayoutConteudo->addWidget(PageControl);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The page is compared by widget, not by number, because its index depends on which pages
        // are present.
        if (PageControl->widget(index) == TabHistorico)
            ExecutarNaTela([this] { AbrirHistorico(); });
    });

    ButtonExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    ButtonExcluir->setObjectName(QStringLiteral("ActionExcluir"));
    ButtonExcluir->setAutoDefault(false);
    LayoutGroupRestaurar = new QWidget(this);
    LayoutGroupRestaurar->setObjectName(QStringLiteral("LayoutGroupRestaurar"));
    auto *grupo = new QHBoxLayout(LayoutGroupRestaurar);
    grupo->setContentsMargins(0, 0, 0, 0);
    ButtonRestaurar = new QPushButton(QStringLiteral("Restaurar"), LayoutGroupRestaurar);
    ButtonRestaurar->setObjectName(QStringLiteral("ActionRestaurar"));
    ButtonRestaurar->setAutoDefault(false);
    LabelExcluido = new QLabel(QStringLiteral("Registro excluído!"), LayoutGroupRestaurar);
    grupo->addWidget(ButtonRestaurar);
    grupo->addWidget(LabelExcluido);
    // Positions 0 and 1 lie before the stretch that the base form put in the footer, so these
    // controls stand at the left and OK and Cancelar at the right.
    LayoutRodape->insertWidget(0, ButtonExcluir);
    LayoutRodape->insertWidget(1, LayoutGroupRestaurar);
    connect(ButtonExcluir, &QPushButton::clicked, this, &TFormBaseEditDx::ActionExcluirExecute);
    connect(ButtonRestaurar, &QPushButton::clicked, this, &TFormBaseEditDx::ActionRestaurarExecute);
    ButtonExcluir->hide();
    LayoutGroupRestaurar->hide();
}

// The data set can outlive the form, while the history is normally the form's child and dies with
// it. It is taken out of the detail list here, before the children are destroyed, so that the data
// set keeps no pointer to it.
TFormBaseEditDx::~TFormBaseEditDx()
{
    auto *q = qobject_cast<TQueryDataSet *>(DataSet());
    if (!q || !m_historico)
        return;
    // The list is searched first because the form may by now hold a data set that never had this
    // history as a detail.
    for (int i = 0; i < q->DetailsCount(); ++i)
        if (&q->GetDetail(i) == m_historico) {
            q->RemoveDetail(*m_historico);
            break;
        }
}

void TFormBaseEditDx::SetDataSet(TDataSet *value)
{
    // Testing the index as well as LogAtivo keeps the page from being added twice. removeTab does
    // not delete the page, so it can come back with another data set.
    TFormBaseEdit::SetDataSet(value);
    auto *q = qobject_cast<TQueryDataSet *>(value);
    const int index = PageControl->indexOf(TabHistorico);
    if (q && q->LogAtivo && index < 0)
        PageControl->addTab(TabHistorico, QStringLiteral("Log"));
    else if ((!q || !q->LogAtivo) && index >= 0)
        PageControl->removeTab(index);
}

void TFormBaseEditDx::AbrirHistorico()
{
    auto *q = qobject_cast<TQueryDataSet *>(DataSet());
    if (!q)
        return;
    // The history, its key link and its columns are set up once; later calls skip to the fetch at
    // the end.
    if (!m_historico) {
        GetAnalytics().TrackEvent(QStringLiteral("Log"), objectName());
        if (fabricaHistorico()) {
            m_historico = fabricaHistorico()(*this);
        } else {
            m_dmLog = new TDmLogClient(q->Provider(), this);
            m_historico = &m_dmLog->cdsLog;
        }
        if (!m_historico)
            return;
        // A history supplied without a parent is taken over by the form and freed with it; one
        // that has a parent stays with its owner.
        if (!m_historico->parent())
            m_historico->setParent(this);
        // Keyed by the log's LOG_ID (the id of the logged record): its parameter where the
        // history's data set has one, else its field.
        if (m_historico->Params().FindParam(QStringLiteral("LOG_ID")))
            q->AddDetail(*m_historico, QStringLiteral("LOG_ID"));
        else
            q->AddDetail(*m_historico, &m_historico->FieldByName(QStringLiteral("LOG_ID")));
        GridLog->SetDataSet(m_historico);
        // One column: the description, shown as a memo preview.
        TGridDataController &c = GridLog->Controller();
        c.CriarColunasDosCampos(GridLog->objectName(), GridLog->fontMetrics().horizontalAdvance(u'0'));
        for (int i = 0; i < c.ColumnCount(); ++i) {
            TGridColumn &col = c.Column(i);
            // Columns are made for the fields and then hidden except DESCRICAO, which gets at
            // least 400: a width of 250 becomes 400, one of 600 stays.
            const bool descricao = col.field && col.field->FieldName() == QStringLiteral("DESCRICAO");
            col.visible = descricao;
            if (descricao) {
                col.caption = QStringLiteral("Descrição");
                col.editor = TGridEditorKind::geMemo;
                col.width = std::max(col.width, 400);
            }
        }
        GridLog->AplicarColunas();
        // Connected in the set-up branch only; outside it, each visit to the page would add
        // another connection.
        connect(m_historico, &TDataSet::dataSetChanged, this, &TFormBaseEditDx::atualizarExportar);
    }
    // Runs on each call, so the log follows the record that is current now and not the one it was
    // first opened for.
    q->FetchDetail(*m_historico);
    atualizarExportar();
}

void TFormBaseEditDx::atualizarExportar()
{
    ActionExportarHistoricoHTML->setEnabled(m_historico && m_historico->Active() && !m_historico->IsEmpty());
}

void TFormBaseEditDx::FormShow()
{
    TFormBaseEdit::FormShow();
    // Opt-in: only labels with a buddy that carries a binding are rewritten, so free text labels
    // on the form keep their words.
    if (CarregarCaptionsDosCampos)
        for (QLabel *label : findChildren<QLabel *>())
            if (QWidget *buddy = label->buddy())
                if (auto *b = buddy->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly); b && b->Field())
                    label->setText(b->Field()->DisplayLabel() + u':');
    AtualizarAcoesExclusao();
}

// Compares the deletion field with the value that marks a deleted record and sets the two flags as
// opposites. If that value is "S", a record holding "N" offers Excluir and one holding "S" offers
// Restaurar. With no such field, or a closed data set, both are off.
void TFormBaseEditDx::AtualizarAcoesExclusao()
{
    auto *q = qobject_cast<TQueryDataSet *>(DataSet());
    if (q && q->ExcluidoField() && q->Active()) {
        const bool excluido = q->ExcluidoField()->Value() == q->ValorRegistroExcluido;
        m_excluir = !excluido;
        m_restaurar = excluido;
    } else {
        m_excluir = m_restaurar = false;
    }
    aplicarVisibilidade();
}

void TFormBaseEditDx::aplicarVisibilidade()
{
    // A new record has nothing stored to delete or restore, so neither control is shown for it,
    // nor in a read-only form.
    const bool pode = MostrarExcluirRestaurar && DataSet() && !SomenteLeitura() && !ViewModel().IsNovo();
    ButtonExcluir->setEnabled(m_excluir);
    ButtonRestaurar->setEnabled(m_restaurar);
    ButtonExcluir->setVisible(pode && m_excluir);
    LayoutGroupRestaurar->setVisible(pode && m_restaurar);
}

void TFormBaseEditDx::MarcarComoExcluido()
{
    auto *q = qobject_cast<TQueryDataSet *>(DataSet());
    ORBENTA_ASSERT(q);
    q->MarcarRegistroComoExcluido();
}

// Saves what is on the screen first, so a record that fails validation is not marked. If a step
// fails, the message is shown, the rest is skipped and the form stays open.
void TFormBaseEditDx::ActionExcluirExecute()
{
    if (!Confirmar(QStringLiteral("Confirma exclusão deste registro?")))
        return;
    if (!ExecutarNaTela([this] {
            Gravar();
            MarcarComoExcluido();
            IniciarEdicao();
        }))
        return;
    // The record is back in edit mode here, so this runs the normal OK path: Gravar once more,
    // then closing with mrOk.
    ActionOkExecute();
}

// Unlike Excluir, this neither saves first nor closes the form. The flags are turned only after
// the steps before them succeed, so a failed restore leaves the buttons as they were.
void TFormBaseEditDx::ActionRestaurarExecute()
{
    ExecutarNaTela([this] {
        auto *q = qobject_cast<TQueryDataSet *>(DataSet());
        ORBENTA_ASSERT(q);
        q->MarcarRegistroComoAtivo();
        IniciarEdicao();
        m_restaurar = false;
        m_excluir = true;
        aplicarVisibilidade();
    });
}

#include "moc_BaseEditDx.cpp"
