#include "BaseConsulta.h"

#include "ConsultaErros.h"
#include "ui/grid/GridLayout.h"
#include "ui/CursorEspera.h"
#include "ui/controles/CheckComboBox.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/grid/PrintControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormBaseConsulta::TFormBaseConsulta(QWidget *parent) : TFormBase(parent)
{
    // A consult opens in a tab of the work area or as a window of its own.
    setWindowFlag(Qt::Window, parent == nullptr);
    GridLayout::MarcarComoFormulario(this);
    setWindowState(Qt::WindowMaximized);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    new QHBoxLayout(Panel1);
    main->addWidget(Panel1);

    LayoutControlFiltros = new QWidget(this);
    LayoutControlFiltros->setObjectName(QStringLiteral("LayoutControlFiltros"));
    LayoutFiltros = new QHBoxLayout(LayoutControlFiltros);
    LayoutFiltros->setContentsMargins(6, 4, 6, 4);
    main->addWidget(LayoutControlFiltros);

    BarraFerramentas = new QToolBar(this);
    BarraFerramentas->setObjectName(QStringLiteral("BarraFerramentas"));
    BarraFerramentas->setMovable(false);
    BarraFerramentas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    main->addWidget(BarraFerramentas);

    LayoutControlConteudo = new QWidget(this);
    LayoutControlConteudo->setObjectName(QStringLiteral("LayoutControlConteudo"));
    LayoutConteudo = new QVBoxLayout(LayoutControlConteudo);
    LayoutConteudo->setContentsMargins(0, 0, 0, 0);
    main->addWidget(LayoutControlConteudo, 1);

    auto action = [this](const QString &name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        addAction(a);
        return a;
    };
    ActionPesquisar =
        action(QStringLiteral("ActionPesquisar"), QStringLiteral("Pesquisar"), QStringLiteral("Executar Pesquisa"));
    ActionImprimir = action(QStringLiteral("ActionImprimir"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    ActionImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionExportarExcel = action(QStringLiteral("ActionExportarExcel"), QStringLiteral("Excel"), {});
    ActionExportarHtml = action(QStringLiteral("ActionExportarHtml"), QStringLiteral("Html"), {});
    ActionExportarXml = action(QStringLiteral("ActionExportarXml"), QStringLiteral("Xml"), {});
    ActionExportarTxt = action(QStringLiteral("ActionExportarTxt"), QStringLiteral("Texto"), {});
    ActionSelecionarTodos = action(QStringLiteral("ActionSelecionarTodos"), QStringLiteral("Selecionar Todos"), {});
    ActionSelecionarNenhum = action(QStringLiteral("ActionSelecionarNenhum"), QStringLiteral("Selecionar Nenhum"), {});

    MenuExportar = new QMenu(QStringLiteral("Exportar"), this);
    MenuExportar->addAction(ActionExportarExcel);
    MenuExportar->addAction(ActionExportarHtml);
    MenuExportar->addAction(ActionExportarTxt);
    MenuExportar->addAction(ActionExportarXml);
    BotaoExportar = new QToolButton(this);
    BotaoExportar->setObjectName(QStringLiteral("BotaoExportar"));
    BotaoExportar->setText(QStringLiteral("Exportar"));
    BotaoExportar->setToolTip(QStringLiteral("Exporta dados para diversos formatos"));
    BotaoExportar->setMenu(MenuExportar);
    BotaoExportar->setPopupMode(QToolButton::InstantPopup);
    BarraFerramentas->addWidget(BotaoExportar);
    BarraFerramentas->addAction(ActionImprimir);
    BarraFerramentas->addSeparator();
    BarraFerramentas->addAction(ActionPesquisar);
    // Printing needs the report engine, which installs the print controls when it is present.
    ActionImprimir->setVisible(PrintControl::Disponivel());
    connect(ActionImprimir, &QAction::triggered, this, [this] { executar([this] { Imprimir(); }); });

    connect(ActionPesquisar, &QAction::triggered, this, [this] { executar([this] { Pesquisar(); }); });
    connect(ActionExportarExcel, &QAction::triggered, this, [this] { executar([this] { exportar(0); }); });
    connect(ActionExportarHtml, &QAction::triggered, this, [this] { executar([this] { exportar(1); }); });
    connect(ActionExportarXml, &QAction::triggered, this, [this] { executar([this] { exportar(2); }); });
    connect(ActionExportarTxt, &QAction::triggered, this, [this] { executar([this] { exportar(3); }); });
    connect(ActionSelecionarTodos, &QAction::triggered, this, [this] { executar([this] { MarcarTodos(true); }); });
    connect(ActionSelecionarNenhum, &QAction::triggered, this, [this] { executar([this] { MarcarTodos(false); }); });
    atualizarAcoes();
}

TFormBaseConsulta::~TFormBaseConsulta() = default;

void TFormBaseConsulta::executar(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        TratarErroConsulta(e);
    }
}

void TFormBaseConsulta::SetDataSet(TQueryDataSet *value)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = value;
    if (m_dataSet) {
        connect(m_dataSet, &TDataSet::dataSetChanged, this, &TFormBaseConsulta::atualizarAcoes);
        connect(m_dataSet, &TDataSet::stateChanged, this, &TFormBaseConsulta::atualizarAcoes);
    }
    atualizarAcoes();
}

void TFormBaseConsulta::atualizarAcoes()
{
    const bool records = m_dataSet && m_dataSet->Active() && !m_dataSet->IsEmpty();
    for (QAction *a : {ActionImprimir, ActionExportarExcel, ActionExportarHtml, ActionExportarXml, ActionExportarTxt})
        a->setEnabled(records);
    // Marking rows needs the screen's selection field; a consult without one offers no marking.
    for (QAction *a : {ActionSelecionarTodos, ActionSelecionarNenhum}) {
        a->setVisible(CampoSelecao != nullptr);
        a->setEnabled(records && CampoSelecao != nullptr);
    }
    BotaoExportar->setEnabled(records || (m_dataSet && m_dataSet->Active() && ExportaListaVazia()));
}

void TFormBaseConsulta::AbrirDataSet()
{
    ORBENTA_ASSERT(m_dataSet);
    m_dataSet->Open();
}

void TFormBaseConsulta::Pesquisar()
{
    ORBENTA_ASSERT_MSG(m_dataSet, objectName() + QStringLiteral(": DataSource.DataSet = nil"));
    ExecutarComCursorEspera([this] { ExecutarPesquisa(*m_dataSet, *this); });
}

void TFormBaseConsulta::DoAfterShow()
{
    // The default filter and the search belong to the first showing only.
    if (m_afterShowDone)
        return;
    m_afterShowDone = true;
    ORBENTA_ASSERT_MSG(m_dataSet, objectName() + QStringLiteral(": DataSource.DataSet = nil"));
    if (FiltroPadraoOnShow)
        executar([this] { FiltroPadrao(); });
    // The search on show comes after the window is up; a record the user began in between
    // ("Novo" pressed at once) is not thrown away by it.
    const TDataSetState estado = m_dataSet->State();
    if (PesquisarOnShow && estado != TDataSetState::dsInsert && estado != TDataSetState::dsEdit)
        ActionPesquisar->trigger();
}

TModalResult TFormBaseConsulta::ExecutarModal()
{
    // A consult already on screen is shown again as a modal window (modality only takes effect
    // on showing).
    if (isVisible())
        hide();
    // A consult made inside another form (a profile's "Consultar Músicas") is a child widget
    // until now: run modal, it must be a window of its own, above that form.
    if (!isWindow())
        setWindowFlags(windowFlags() | Qt::Dialog);
    return TModalResult(exec());
}

void TFormBaseConsulta::keyPressEvent(QKeyEvent *event)
{
    // Esc is the consult's own (it clears the filters or cancels a modal run, see TeclaEsc),
    // never the dialog's reject; Enter presses no default button.
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFormBase::keyPressEvent(event);
}

void TFormBaseConsulta::FormShow()
{
    TFormBase::FormShow();
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    Panel1->setVisible(!Panel1->findChildren<QWidget *>().isEmpty());
    if (m_dataSet && m_dataSet->Active())
        executar([this] { AposAbrir(); });
}

// ---- keys -------------------------------------------------------------------------------------

bool TFormBaseConsulta::teclaEspecial(QObject *, int)
{
    return false;
}

bool TFormBaseConsulta::eventFilter(QObject *watched, QEvent *event)
{
    // The form base watches the application's events: the keys of every control of this form
    // (also of one added later) pass here, each once per control they reach.
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && w && (w == this || isAncestorOf(w))) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Each key is seen once, by the widget that got it first (not again as it bubbles up).
        // (An event passed on to the parent arrives again at the same address with a parent of
        // its first receiver as the watched object.)
        static const QEvent *visto = nullptr;
        static QPointer<QObject> primeiro;
        bool novo = true;
        if (event == visto && primeiro && primeiro != watched)
            for (QObject *o = primeiro->parent(); o; o = o->parent())
                if (o == watched)
                    novo = false;
        if (novo) {
            visto = event;
            primeiro = watched;
        }
        if (mods == Qt::NoModifier && !ke->isAutoRepeat() && novo) {
            if (teclaEspecial(watched, ke->key()))
                return true;
            switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: QTimer::singleShot(0, this, [this] { executar([this] { TeclaEnter(); }); }); break;
            case Qt::Key_Delete: QTimer::singleShot(0, this, [this] { executar([this] { TeclaDelete(); }); }); break;
            case Qt::Key_Escape:
                QTimer::singleShot(0, this, [this] { executar([this] { TeclaEsc(); }); });
                return Modal();
            default: break;
            }
        }
    }
    return TFormBase::eventFilter(watched, event);
}

void TFormBaseConsulta::TeclaEnter()
{
    if (GradeComFoco() && m_dataSet && m_dataSet->Active() && !m_dataSet->IsEmpty())
        AbrirRegistro();
    else
        ActionPesquisar->trigger();
}

void TFormBaseConsulta::TeclaDelete()
{
    if (GradeComFoco() && m_dataSet && m_dataSet->Active() && !m_dataSet->IsEmpty())
        Excluir();
}

void TFormBaseConsulta::TeclaEsc()
{
    if (Modal())
        Fechar(mrCancel);
    else
        LimparFiltros();
}

// ---- filters, selection, printing -------------------------------------------------------------

void TFormBaseConsulta::LimparFiltros()
{
    for (QWidget *w : LayoutControlFiltros->findChildren<QWidget *>()) {
        if (!w->isEnabled())
            continue;
        if (auto *check = qobject_cast<TCheckComboBox *>(w)) {
            check->Limpar();
            if (check->count() > 0)
                check->SetMarcado(0, true);
        } else if (auto *lookup = qobject_cast<TLookupComboBox *>(w)) {
            lookup->Limpar();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
        } else if (auto *date = qobject_cast<TEditData *>(w)) {
            date->Limpar();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The line edit inside a combo box or a date editor belongs to it.
            if (!qobject_cast<QComboBox *>(edit->parentWidget())
                && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                edit->clear();
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            box->setChecked(false);
        }
    }
}

void TFormBaseConsulta::MarcarTodos(bool selecionado)
{
    ORBENTA_ASSERT(m_dataSet && CampoSelecao);
    ExecutarComCursorEspera([&] {
        TQueryDataSet &ds = *m_dataSet;
        const bool filterDetails = ds.FilterDetails();
        ds.SetFilterDetails(false);
        ds.DisableControls();
        const TBookmark bookmark = ds.GetBookmark();
        try {
            for (ds.First(); !ds.Eof(); ds.Next()) {
                ds.Edit();
                CampoSelecao->SetAsBoolean(selecionado);
                ds.Post();
            }
        } catch (...) {
            ds.Cancel();
            ds.EnableControls();
            ds.SetFilterDetails(filterDetails);
            throw;
        }
        if (ds.BookmarkValid(bookmark))
            ds.GotoBookmark(bookmark);
        ds.EnableControls();
        ds.SetFilterDetails(filterDetails);
    });
    AposMarcar();
}

bool TFormBaseConsulta::PerguntarTituloRelatorio(QString &titulo)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Título do Relatório"),
                                               QStringLiteral("Informe o título para este relatório"),
                                               QLineEdit::Normal, GetTituloRelatorio(), &ok);
    if (ok)
        titulo = text;
    return ok;
}

void TFormBaseConsulta::Imprimir()
{
    QString titulo;
    if (!PerguntarTituloRelatorio(titulo))
        return;
    if (IPrintControl *print = GetPrintControl())
        print->PrintPreview(titulo);
}

void TFormBaseConsulta::exportar(int) {}

#include "moc_BaseConsulta.cpp"
