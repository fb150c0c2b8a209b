/*
 * Puts together the report layout editor: a toolbar, the structure, data and function lists, a
 * property panel, the design page and a preview. Edits go through the designer model, whose
 * signals come back here to rebuild the tree and the panel and to start a short timer for the
 * preview. Several flags keep these rebuilds from setting off further edits or from deleting a
 * field that is in use. Saving hands the model's layout to the report and then stores it, while
 * opening a file or restoring the default changes the report first and restarts the model from it.
 */
#include "ReportLayoutEditor.h"

#include "ReportDesignCanvas.h"
#include "ReportExpression.h"
#include "ReportFunctions.h"
#include "ReportLayoutXml.h"
#include "ReportPreview.h"

#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QUndoStack>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The data and function lists: a dragged item carries its expression as text, which the page
// turns into a memo where it is dropped.
class TReportExpressionList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Returning null keeps Qt from starting a drag, which is how headings without an expression
    // stay put. Only the first of the dragged items is used. The caller takes ownership of the
    // returned object.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty())
            return nullptr;
        auto *m = new QMimeData;
        m->setText(items.first()->data(0, Qt::UserRole).toString());
        return m;
    }
};

QString tipoObjeto(TObjectKind k)
{
    // There is no default case, so a compiler can warn when a new object kind has no caption here.
    switch (k) {
    case okMemo: return QStringLiteral("Memo");
    case okPicture: return QStringLiteral("Imagem");
    case okRichText: return QStringLiteral("Texto rico");
    case okLine: return QStringLiteral("Linha");
    }
    return {};
}

} // namespace

// Members are initialised in the order the class declares them, so m_model has to come before
// m_canvas, and m_painel before m_form. Widgets created here without a parent get one when they
// are put into a tab, layout or scroll area below. The signals are connected before the first
// fill, and the preview is made at once at the end rather than by the timer.
TReportLayoutEditor::TReportLayoutEditor(TCustomDmReport &report, QWidget *parent)
    : QWidget(parent), m_report(report), m_model(new TReportDesignerModel(report.Layout(), this)),
      m_arvore(new QTreeWidget), m_dados(new TReportExpressionList), m_funcoes(new TReportExpressionList),
      m_descricao(new QLabel), m_canvas(new TReportDesignCanvas(*m_model)), m_abas(new QTabWidget),
      m_painel(new QWidget), m_form(new QFormLayout(m_painel)), m_erro(new QLabel), m_preview(new TReportPreview),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ReportLayoutEditor"));
    // The dialogs are held in replaceable functions, so the rest of the class asks and informs
    // without calling a dialog directly. The "::" is needed because the member Confirmar hides the
    // global function of the same name.
    Confirmar = [](const QString &pergunta) { return ::Confirmar(pergunta); };
    Informar = [](const QString &mensagem) { MostrarAlerta(mensagem); };
    EscolherArquivo = [this](bool salvar) {
        const QString filtro = QStringLiteral("Layouts de relatório (*.xml)");
        return salvar ? QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como"), QString(), filtro)
                      : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(), filtro);
    };

    // This layout must exist before montarBarra runs, because that method adds the toolbar through
    // layout().
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    montarBarra();

    // Left: structure, data and functions above the inspector.
    auto *divisor = new QSplitter(Qt::Horizontal, this);
    auto *esquerda = new QSplitter(Qt::Vertical, divisor);
    auto *listas = new QTabWidget(esquerda);
    listas->setObjectName(QStringLiteral("AbasListas"));
    m_arvore->setObjectName(QStringLiteral("ArvoreLayout"));
    m_arvore->setHeaderHidden(true);
    listas->addTab(m_arvore, QStringLiteral("Estrutura"));
    m_dados->setObjectName(QStringLiteral("ListaDados"));
    m_dados->setHeaderHidden(true);
    listas->addTab(m_dados, QStringLiteral("Dados"));
    auto *painelFuncoes = new QWidget;
    auto *layoutFuncoes = new QVBoxLayout(painelFuncoes);
    layoutFuncoes->setContentsMargins(0, 0, 0, 0);
    m_funcoes->setObjectName(QStringLiteral("ListaFuncoes"));
    m_funcoes->setHeaderHidden(true);
    m_descricao->setObjectName(QStringLiteral("DescricaoFuncao"));
    m_descricao->setWordWrap(true);
    m_descricao->setMinimumHeight(48);
    m_descricao->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layoutFuncoes->addWidget(m_funcoes, 1);
    layoutFuncoes->addWidget(m_descricao);
    listas->addTab(painelFuncoes, QStringLiteral("Funções"));
    m_funcoes->setRootIsDecorated(false);
    // Both lists act alike: dragging an item or double-clicking it makes a memo from the
    // expression in its UserRole. A heading has no expression, so a double click on it does
    // nothing.
    for (QTreeWidget *lista : {m_dados, m_funcoes}) {
        lista->setDragEnabled(true);
        lista->setDragDropMode(QAbstractItemView::DragOnly);
        connect(lista, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
            const QString expressao = item->data(0, Qt::UserRole).toString();
            if (!expressao.isEmpty())
                m_model->InserirMemo(expressao);
        });
    }
    // The item is null when the list has no current entry, and the description is then cleared.
    // The text was stored under UserRole + 1 by montarListas.
    connect(m_funcoes, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_descricao->setText(item ? item->data(0, Qt::UserRole + 1).toString() : QString());
    });
    esquerda->addWidget(listas);
    auto *rolagem = new QScrollArea(esquerda);
    m_painel->setObjectName(QStringLiteral("PainelPropriedades"));
    rolagem->setWidget(m_painel);
    rolagem->setWidgetResizable(true);
    esquerda->addWidget(rolagem);
    esquerda->setSizes({300, 420});

    // Right: the page being designed and the preview.
    auto *rolagemPagina = new QScrollArea;
    rolagemPagina->setBackgroundRole(QPalette::Dark);
    rolagemPagina->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rolagemPagina->setWidget(m_canvas);
    m_abas->setObjectName(QStringLiteral("AbasEditor"));
    m_abas->addTab(rolagemPagina, QStringLiteral("Desenho"));
    auto *direita = new QWidget;
    auto *layoutDireita = new QVBoxLayout(direita);
    layoutDireita->setContentsMargins(0, 0, 0, 0);
    m_erro->setObjectName(QStringLiteral("ErroPreview"));
    m_erro->setStyleSheet(QStringLiteral("color: #b00020"));
    m_erro->setWordWrap(true);
    m_erro->hide();
    layoutDireita->addWidget(m_erro);
    layoutDireita->addWidget(m_preview, 1);
    // The preview must stay the second tab, as AtualizarPreview enables and disables it by index
    // 1.
    m_abas->addTab(direita, QStringLiteral("Visualização"));
    divisor->addWidget(esquerda);
    divisor->addWidget(m_abas);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({340, 860});
    principal->addWidget(divisor, 1);

    // Each change starts the 250 ms over, so a run of keystrokes or a drag leads to one preview
    // after it pauses rather than one per change.
    m_timer->setSingleShot(true);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &TReportLayoutEditor::AtualizarPreview);
    // While montarArvore fills the tree, the current item changes without the user choosing
    // anything; m_montando keeps that from being sent to the model as a selection.
    connect(m_arvore, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_montando || !item)
            return;
        // The item holds its page, band and object indexes, with -1 for a level that does not
        // apply: {0, 2, -1} is the third band of the first page.
        const QVariantList s = item->data(0, Qt::UserRole).toList();
        m_model->Selecionar(s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt());
    });
    connect(m_model, &TReportDesignerModel::alterado, this, &TReportLayoutEditor::alterado);
    connect(m_model, &TReportDesignerModel::selecaoAlterada, this, [this] {
        montarArvore();
        // A widget of the panel is never deleted inside its own signal.
        if (m_editandoPainel)
            agendarPainel();
        else
            montarPainel();
    });

    montarListas();
    montarArvore();
    montarPainel();
    AtualizarPreview();
}

TReportLayoutEditor::~TReportLayoutEditor() = default;

void TReportLayoutEditor::montarBarra()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraEditor"));
    layout()->addWidget(barra);
    // Adds a button to the bar and returns its action, so that callers can go on to set a shortcut
    // or a starting state. The function is copied into the connection, which outlives this method.
    const auto acao = [&](const QString &texto, const std::function<void()> &f) {
        QAction *a = barra->addAction(texto);
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    acao(QStringLiteral("Salvar"), [this] { Salvar(); });
    acao(QStringLiteral("Abrir..."), [this] {
        // An empty name means the dialog was cancelled, and nothing is opened or saved.
        const QString f = EscolherArquivo(false);
        if (!f.isEmpty())
            AbrirArquivo(f);
    });
    acao(QStringLiteral("Salvar como..."), [this] {
        const QString f = EscolherArquivo(true);
        if (!f.isEmpty())
            SalvarComo(f);
    });
    acao(TCustomDmReport::CaptionRestaurar, [this] { RestaurarPadrao(); });
    barra->addSeparator();
    // Short captions on the bar; what the step was shows as the tip.
    QUndoStack *pilha = m_model->PilhaDesfazer();
    // The stack must not move while the model is in a provisional edit, so undo does nothing until
    // that ends; redo below follows the same rule.
    QAction *desfazer = acao(QStringLiteral("Desfazer"), [this, pilha] {
        if (!m_model->EditandoProvisorio())
            pilha->undo();
    });
    desfazer->setObjectName(QStringLiteral("ActionDesfazer"));
    desfazer->setShortcut(QKeySequence::Undo);
    // canUndoChanged reports changes only, so the starting state has to be set by hand.
    desfazer->setEnabled(false);
    connect(pilha, &QUndoStack::canUndoChanged, desfazer, &QAction::setEnabled);
    connect(pilha, &QUndoStack::undoTextChanged, desfazer, &QAction::setToolTip);
    QAction *refazer = acao(QStringLiteral("Refazer"), [this, pilha] {
        if (!m_model->EditandoProvisorio())
            pilha->redo();
    });
    refazer->setObjectName(QStringLiteral("ActionRefazer"));
    refazer->setShortcut(QKeySequence::Redo);
    refazer->setEnabled(false);
    connect(pilha, &QUndoStack::canRedoChanged, refazer, &QAction::setEnabled);
    connect(pilha, &QUndoStack::redoTextChanged, refazer, &QAction::setToolTip);
    barra->addSeparator();
    acao(QStringLiteral("Nova página"), [this] { m_model->AdicionarPagina(); });
    auto *menuBanda = new QMenu(this);
    // Walks the enum by number, so TBandType must run without gaps from btReportTitle to
    // btGroupFooter; a type added after btGroupFooter would not appear in the menu. Each handler
    // captures its own copy of t.
    for (int t = btReportTitle; t <= btGroupFooter; ++t)
        connect(menuBanda->addAction(bandTypeName(TBandType(t))), &QAction::triggered, this,
                [this, t] { AdicionarBanda(TBandType(t)); });
    auto *botaoBanda = new QToolButton(this);
    botaoBanda->setText(QStringLiteral("Nova banda"));
    botaoBanda->setMenu(menuBanda);
    botaoBanda->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(botaoBanda);
    acao(QStringLiteral("Novo memo"), [this] { AdicionarObjeto(okMemo); });
    acao(QStringLiteral("Nova imagem"), [this] { AdicionarObjeto(okPicture); });
    acao(QStringLiteral("Novo texto rico"), [this] { AdicionarObjeto(okRichText); });
    acao(QStringLiteral("Nova linha"), [this] { AdicionarObjeto(okLine); });
    acao(QStringLiteral("Excluir"), [this] { ExcluirSelecao(); });
    barra->addSeparator();
    // The work hangs on toggled, which carries the new state, so the triggered handler is left
    // empty. The tick is set before the connection is made and so does not call setGrade.
    QAction *grade = acao(QStringLiteral("Alinhar à grade"), [] {});
    grade->setCheckable(true);
    grade->setChecked(true);
    connect(grade, &QAction::toggled, this, [this](bool on) { m_canvas->setGrade(on ? 1.0 : 0.0); });
    // Dividing and multiplying by the same factor makes one step out cancel one step in, as long
    // as the canvas accepts both values.
    acao(QStringLiteral("Reduzir"), [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    acao(QStringLiteral("Ampliar"), [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
}

// Receives each change of the model. `estrutura` tells whether the tree has to be rebuilt; the
// preview timer and layoutAlterado follow in either case.
void TReportLayoutEditor::alterado(bool estrutura)
{
    if (estrutura)
        montarArvore();
    // The field being typed into keeps its widget; every other change shows in the panel.
    if (!m_editandoPainel && !m_model->EditandoProvisorio())
        agendarPainel();
    m_timer->start();
    emit layoutAlterado();
}

// Puts the rebuild off until control is back in the event loop, when the signal of the panel's
// widget has finished. Several requests before then lead to a single rebuild.
void TReportLayoutEditor::agendarPainel()
{
    if (m_painelAgendado)
        return;
    m_painelAgendado = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a request made during it can be scheduled again.
        m_painelAgendado = false;
        montarPainel();
    });
}

// ---- tree, lists and panel --------------------------------------------------------------------

void TReportLayoutEditor::montarArvore()
{
    // Rebuilds the whole tree from the model and then marks the model's selection in it.
    // m_montando stays set until the current item has been chosen, since both clearing the tree
    // and choosing that item emit currentItemChanged.
    m_montando = true;
    m_arvore->clear();
    QTreeWidgetItem *atual = nullptr;
    const TReportLayout &layout = m_model->Layout();
    const TSelecao selecao = m_model->Selecao();
    for (int p = 0; p < layout.pages.size(); ++p) {
        const TReportPage &page = layout.pages[p];
        auto *ip = new QTreeWidgetItem(m_arvore, {QStringLiteral("Página: %1").arg(page.name)});
        // The indexes, not pointers, tie an item to the layout, so they hold just until the next
        // structural change, after which the tree is built again. The handler in the constructor
        // reads them back in this order.
        ip->setData(0, Qt::UserRole, QVariantList{p, -1, -1});
        if (selecao == TSelecao{p, -1, -1})
            atual = ip;
        for (int b = 0; b < page.bands.size(); ++b) {
            const TReportBand &band = page.bands[b];
            auto *ib = new QTreeWidgetItem(ip, {QStringLiteral("%1: %2").arg(bandTypeName(band.type), band.name)});
            ib->setData(0, Qt::UserRole, QVariantList{p, b, -1});
            if (selecao == TSelecao{p, b, -1})
                atual = ib;
            for (int o = 0; o < band.objects.size(); ++o) {
                const TReportObject &obj = band.objects[o];
                auto *io = new QTreeWidgetItem(ib, {QStringLiteral("%1: %2").arg(tipoObjeto(obj.kind), obj.name)});
                io->setData(0, Qt::UserRole, QVariantList{p, b, o});
                if (selecao == TSelecao{p, b, o})
                    atual = io;
            }
        }
    }
    m_arvore->expandAll();
    // If no page, band or object matches the model's selection, the tree is left without a current
    // item.
    if (atual)
        m_arvore->setCurrentItem(atual);
    m_montando = false;
}

// Fills both lists by adding to them without clearing first, so it is meant to run once, from the
// constructor.
void TReportLayoutEditor::montarListas()
{
    // The expression kept in UserRole is what a drag or a double click puts into the memo; the
    // visible text is just the label.
    const auto item = [](QTreeWidgetItem *pai, const QString &texto, const QString &expressao) {
        auto *i = new QTreeWidgetItem(pai, {texto});
        i->setData(0, Qt::UserRole, expressao);
        i->setToolTip(0, expressao);
        return i;
    };
    // Each data set becomes a heading with its fields below. Field NOME of Clientes gets the
    // expression [Clientes."NOME"]; the heading gets none and so cannot be dragged.
    const QMap<QString, QStringList> dados = m_report.CamposDosDados();
    for (auto it = dados.cbegin(); it != dados.cend(); ++it) {
        auto *conjunto = new QTreeWidgetItem(m_dados, {it.key()});
        for (const QString &campo : it.value())
            item(conjunto, campo, QStringLiteral("[%1.\"%2\"]").arg(it.key(), campo));
    }
    auto *variaveis = new QTreeWidgetItem(m_dados, {QStringLiteral("Variáveis")});
    for (const QString &v : m_report.Variaveis())
        item(variaveis, v, QStringLiteral("[<%1>]").arg(v));
    // These names use the same angle brackets as the report's variables, while Date and Time below
    // are written as bracketed expressions, the form also used for functions.
    for (const char *v : {"Page", "TotalPages", "Line"})
        item(variaveis, QLatin1String(v), QStringLiteral("[<%1>]").arg(QLatin1String(v)));
    item(variaveis, QStringLiteral("Date"), QStringLiteral("[(Date)]"));
    item(variaveis, QStringLiteral("Time"), QStringLiteral("[(Time)]"));
    m_dados->expandAll();

    for (const TReportFunctionInfo &f : TReportFunctions::catalog()) {
        // The catalogue's sample call is wrapped as an expression: Trim becomes [(Trim(''))].
        auto *i = item(m_funcoes->invisibleRootItem(), f.name, QStringLiteral("[(%1)]").arg(f.call));
        i->setData(0, Qt::UserRole + 1, f.declaration + QStringLiteral("\n") + f.description);
        i->setToolTip(0, f.description);
    }
}

// Builds one row for each property the model reports for the current selection. Each widget gets
// its value before its signal is connected, so filling the panel does not write anything back to
// the model.
void TReportLayoutEditor::montarPainel()
{
    // removeRow also deletes the row's widgets, which is why this method must not run inside a
    // signal from one of them.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // Edits from the panel do not rebuild the panel under the field being typed into.
    const auto definir = [this](const QString &nome, const QVariant &valor) {
        // The flag is up while the model applies the value, because the model's signals come back
        // during that call and alterado and the selection handler test it. The result tells the
        // field whether the value was accepted.
        m_editandoPainel = true;
        const bool ok = m_model->DefinirPropriedade(nome, valor);
        m_editandoPainel = false;
        return ok;
    };
    for (const TReportDesignerModel::TInfoPropriedade &info : m_model->InfoPropriedades()) {
        const QString nome = info.nome;
        const QVariant valor = m_model->Propriedade(nome);
        QWidget *w = nullptr;
        switch (info.tipo) {
        case TReportDesignerModel::tpTexto: {
            auto *e = new QLineEdit(valor.toString());
            // editingFinished also comes when the field merely loses focus, so an unchanged text
            // is not sent. If the model refuses the new one, the field goes back to the value the
            // model holds.
            connect(e, &QLineEdit::editingFinished, this, [this, e, nome, definir] {
                if (e->text() != m_model->Propriedade(nome).toString() && !definir(nome, e->text()))
                    e->setText(m_model->Propriedade(nome).toString());
            });
            w = e;
            break;
        }
        case TReportDesignerModel::tpMemo: {
            auto *e = new QPlainTextEdit(valor.toString());
            e->setMaximumHeight(80);
            // A memo is sent on each change of its text, not when the field is left, so the page
            // and the timed preview follow the typing.
            connect(e, &QPlainTextEdit::textChanged, this, [e, nome, definir] { definir(nome, e->toPlainText()); });
            w = e;
            break;
        }
        case TReportDesignerModel::tpNumero:
        case TReportDesignerModel::tpInteiro: {
            auto *e = new QDoubleSpinBox;
            e->setDecimals(info.tipo == TReportDesignerModel::tpInteiro ? 0 : 1);
            // Width and height may be negative because a line that runs to the left or upwards has
            // such a rectangle; the other numbers start at 0.
            e->setRange(nome == QLatin1String("width") || nome == QLatin1String("height") ? -5000 : 0, 5000);
            e->setValue(valor.toDouble());
            connect(e, &QDoubleSpinBox::valueChanged, this, [this, e, nome, definir](double v) {
                if (!definir(nome, v)) {
                    // The refused value is replaced with signals blocked, or setting it would call
                    // this handler again.
                    const QSignalBlocker bloqueio(e);
                    e->setValue(m_model->Propriedade(nome).toDouble());
                }
            });
            w = e;
            break;
        }
        case TReportDesignerModel::tpBooleano: {
            auto *e = new QCheckBox;
            e->setChecked(valor.toBool());
            connect(e, &QCheckBox::toggled, this, [nome, definir](bool v) { definir(nome, v); });
            w = e;
            break;
        }
        case TReportDesignerModel::tpEscolha: {
            auto *e = new QComboBox;
            e->addItems(info.escolhas);
            // A value missing from the list gives index -1, which shows an empty choice instead of
            // a wrong one.
            e->setCurrentIndex(info.escolhas.indexOf(valor.toString()));
            connect(e, &QComboBox::currentTextChanged, this, [nome, definir](const QString &v) { definir(nome, v); });
            w = e;
            break;
        }
        }
        // Gives each field a name that can be looked up, such as "prop_width" for the property
        // width.
        w->setObjectName(QStringLiteral("prop_") + nome);
        m_form->addRow(info.rotulo, w);
    }
}

// ---- preview ----------------------------------------------------------------------------------

void TReportLayoutEditor::AtualizarPreview()
{
    // An update that was still waiting would only repeat this one, so it is cancelled.
    m_timer->stop();
    // With no data the tab is disabled and the reason is stored and shown, without trying to
    // prepare the report.
    const bool podeVisualizar = m_report.PodeVisualizarNoEditor();
    m_abas->setTabEnabled(1, podeVisualizar);
    if (!podeVisualizar) {
        m_erroPreview = QStringLiteral("Os dados do relatório não estão abertos: não há visualização.");
        m_erro->setText(m_erroPreview);
        m_erro->show();
        return;
    }
    try {
        // Checked first, so a layout that fails ends in the message below without the report being
        // prepared.
        TReportLayoutXml::validate(m_model->Layout());
        // The page is remembered because a new report is put in the preview. If it has fewer
        // pages, the last one is shown: index 4 with three pages left becomes 2.
        const int pagina = m_preview->currentPage();
        m_preview->setReport(m_report.PrepararLayout(m_model->Layout()));
        m_preview->goToPage(std::min(pagina, m_preview->pageCount() - 1));
        m_erroPreview.clear();
    } catch (const EError &e) {
        // The last good preview stays below the message until the layout prints again.
        m_erroPreview = e.message();
    }
    // Both outcomes meet here: after a success the text is empty and the label is hidden.
    m_erro->setText(m_erroPreview);
    m_erro->setVisible(!m_erroPreview.isEmpty());
}

// ---- storing ----------------------------------------------------------------------------------

bool TReportLayoutEditor::Salvar()
{
    // The model is marked as saved last, once the report has accepted the layout and stored it. An
    // EError from either step is shown, the model stays unmarked and the result is false.
    try {
        m_report.DefinirLayout(m_model->Layout());
        m_report.SalvarLayout();
        m_model->MarcarSalvo();
        return true;
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
}

bool TReportLayoutEditor::AbrirArquivo(const QString &arquivo)
{
    // Opening a file does more than show it: the layout becomes the report's own and is stored at
    // once.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        Informar(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
        return false;
    }
    // One byte past the limit is enough for the reader to refuse the file.
    const QByteArray xml = f.read(TReportLayoutXml::MaxBytes + 1);
    try {
        // Read in full before the report is touched, so a file that cannot be read as a layout
        // leaves the report as it was. On any error the model also keeps its current content.
        const TReportLayout lido = TReportLayoutXml::read(xml);
        m_report.DefinirLayout(lido);
        m_report.SalvarLayout();
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
    // Restarted from the report rather than from the file's layout, so the editor shows what the
    // report now holds.
    m_model->Reiniciar(m_report.Layout());
    AtualizarPreview();
    return true;
}

// Writes a copy to a file and leaves the rest alone: the report's stored layout does not change
// and the model is not marked as saved.
bool TReportLayoutEditor::SalvarComo(const QString &arquivo)
{
    try {
        // A layout that fails the check is refused before the file is opened for writing.
        TReportLayoutXml::validate(m_model->Layout());
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
    QSaveFile f(arquivo);
    const QByteArray xml = TReportLayoutXml::write(m_model->Layout());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure in any of
    // the three steps leaves an existing file untouched. A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
        Informar(QStringLiteral("Não foi possível salvar o arquivo!\n%1").arg(f.errorString()));
        return false;
    }
    return true;
}

void TReportLayoutEditor::RestaurarPadrao()
{
    // Asked first because the model is restarted below and the edits in it are given up.
    if (!Confirmar(TCustomDmReport::MensagemRestaurar1 + u'\n' + TCustomDmReport::MensagemRestaurar2))
        return;
    try {
        m_report.RestaurarLayoutPadrao();
    } catch (const EError &e) {
        Informar(e.message());
        return;
    }
    // Reached only when the report has restored its default; after an error the editor keeps the
    // layout being edited.
    m_model->Reiniciar(m_report.Layout());
    AtualizarPreview();
}

// Runs the editor in a modal window and returns when it closes. The editor is a child of the
// dialog and is destroyed with it, so `report`, which it holds by reference, has to last just for
// this call.
void TReportLayoutEditor::Executar(TCustomDmReport &report, QWidget *parent)
{
    QDialog janela(parent);
    janela.setWindowTitle(QStringLiteral("Editor de Relatório - %1").arg(report.Nome()));
    auto *layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TReportLayoutEditor(report, &janela);
    layout->addWidget(editor);
    janela.resize(1200, 800);
    janela.exec();
}

#include "moc_ReportLayoutEditor.cpp"
