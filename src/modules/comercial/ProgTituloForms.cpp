/*
 * Builds and drives the edit form of one contract title: its rules, restricted times, month grids,
 * materials and the runs that place its insertions. Screen edits pass through bindings or the
 * month grids into the datasets of a TContratoDM, and SalvarAlteracoes sends them to the server in
 * one save. Materials are then redistributed over the placed insertions when the data module says
 * so. SetDataModule must run before the form is shown, because FormShow reads the current title
 * and builds the grids from it. The free functions at the end open the form for a loaded contract
 * or for a contract fetched by id.
 */
#include "ProgTituloForms.h"

#include "ComercialDireitos.h"
#include "ComercialModulos.h"
#include "ComercialTypes.h"
#include "ContratoData.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "BreakCom.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgManualTitulo.h"
#include "ProgTitulo.h"
#include "ProgTituloConfig.h"
#include "RodizioMateriais.h"

#include "ui/ProgressoDX.h"
#include "SaldoInsercoes.h"
#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"
#include "TituloGrade.h"
#include "TituloGradeDados.h"
#include "TituloMateriais.h"
#include "TituloPreencherGrades.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"
#include "data/Field.h"

#include "core/Logging.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The program column shows the program's name and is edited with a list of the programs.
class TProgramaDelegate : public QStyledItemDelegate
{
public:
    // Takes its own copy of the id and name pairs, so the column keeps working without the program
    // dataset.
    TProgramaDelegate(std::vector<std::pair<QString, QString>> programas, QObject *parent)
        : QStyledItemDelegate(parent), m_programas(std::move(programas))
    {}
    // Searches the list for the id held by the cell. An id that is not in the list is shown as it
    // is, so the cell never looks empty when it holds something.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        for (const auto &[id, nome] : m_programas)
            if (id == value.toString())
                return nome;
        return value.toString();
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // The name is the visible text and the id travels as item data; setEditorData and
        // setModelData both work on that id.
        for (const auto &[id, nome] : m_programas)
            combo->addItem(nome, id);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findData answers -1 for an id that is not listed. The max turns it into 0, so the editor
        // opens on the first program instead of with nothing selected.
        combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole))));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Stores the id and not the visible name, because displayText looks programs up by id.
        model->setData(index, static_cast<QComboBox *>(editor)->currentData(), Qt::EditRole);
    }

private:
    std::vector<std::pair<QString, QString>> m_programas;
};

} // namespace

// ---- the title form -----------------------------------------------------------------------

TFormTituloMan::TFormTituloMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("FormTituloMan"));
    setWindowTitle(QStringLiteral("Manutenção de Título"));
    // Read before any widget is made, because it decides which controls, pages and rules exist or
    // show for the rest of the form's life.
    m_semBreaks = ProgTituloParametroAtivo("ProgramacaoComercialSemBreaks");
    PageControl->setTabText(PageControl->indexOf(cxTabSheetDetalhes), QStringLiteral("Programação"));
    QWidget *p = cxTabSheetDetalhes;
    EditDescricao = new QLineEdit(p);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditDescricao->setMinimumWidth(360);
    // The first page holds the title's name and format above three inner pages.
    PageControlProgramacao = new QTabWidget(p);
    PageControlProgramacao->setObjectName(QStringLiteral("PageControlProgramacao"));
    PageControlProgramacao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    TabRegras = new QWidget(PageControlProgramacao);
    TabRegras->setObjectName(QStringLiteral("TabRegras"));
    auto *layoutRegras = new QFormLayout(TabRegras);
    // The object names given here and below are also lookup keys: ExcluirLinhasDoMes, for one,
    // finds its grid by name.
    const auto combo = [](QWidget *pai, const char *nome) {
        auto *c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->setMinimumWidth(260);
        return c;
    };
    ComboFormato = combo(p, "ComboFormato");
    ComboRamo = combo(TabRegras, "ComboRamo");
    ComboRamo2 = combo(TabRegras, "ComboRamo2");
    ComboRamo3 = combo(TabRegras, "ComboRamo3");
    ComboRegraRamo = combo(TabRegras, "ComboRegraRamo");
    ComboPosicionamento = combo(TabRegras, "ComboPosicionamento");
    ComboTipoRodizio = combo(p, "ComboTipoRodizio");
    SpinPosicao = new QSpinBox(TabRegras);
    SpinPosicao->setObjectName(QStringLiteral("SpinPosicao"));
    SpinPosicao->setMinimum(0);
    CheckCalhau = new QCheckBox(QStringLiteral("&Calhau"), p);
    CheckCalhau->setObjectName(QStringLiteral("CheckCalhau"));
    CheckCalhau->setVisible(m_semBreaks);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(CheckCalhau);
    // A combo with the "..." button of its register.
    const auto comCadastro = [this](QComboBox *c, QToolButton *&botao, const char *campo, const char *nome) {
        // Moves the combo from its first parent into a row widget with the button and returns that
        // row for the form layout. The button comes back through the reference, so the caller's
        // member is set by the time addRow runs.
        auto *linha = new QWidget(c->parentWidget());
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        c->setParent(linha);
        h->addWidget(c, 1);
        botao = new QToolButton(linha);
        botao->setObjectName(QString::fromLatin1(nome));
        botao->setText(QStringLiteral("..."));
        botao->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(botao);
        // The field name is copied into a QString that the menu handlers capture by value, since
        // they run long after this lambda has returned.
        const QString f = QString::fromLatin1(campo);
        connect(menu->addAction(QStringLiteral("Novo")), &QAction::triggered, this,
                [this, f] { ExecutarNaTela([this, f] { AbrirCadastro(f, true); }); });
        connect(menu->addAction(QStringLiteral("Editar")), &QAction::triggered, this,
                [this, f] { ExecutarNaTela([this, f] { AbrirCadastro(f, false); }); });
        botao->setMenu(menu);
        h->addWidget(botao);
        return linha;
    };
    LayoutDetalhes->addRow(QStringLiteral("Formato:"),
                           comCadastro(ComboFormato, ButtonCadastroFormato, "FORMATO_ID", "ButtonCadastroFormato"));
    auto *posicao = new QHBoxLayout;
    posicao->addWidget(ComboPosicionamento, 1);
    posicao->addWidget(SpinPosicao);
    layoutRegras->addRow(QStringLiteral("Ramo Principal:"),
                         comCadastro(ComboRamo, ButtonCadastroRamo, "RAMO_ID", "ButtonCadastroRamo"));
    layoutRegras->addRow(QStringLiteral("Ramo Adicional:"),
                         comCadastro(ComboRamo2, ButtonCadastroRamo2, "RAMO2_ID", "ButtonCadastroRamo2"));
    layoutRegras->addRow(QStringLiteral("Ramo Adicional:"),
                         comCadastro(ComboRamo3, ButtonCadastroRamo3, "RAMO3_ID", "ButtonCadastroRamo3"));
    layoutRegras->addRow(QStringLiteral("Choque de Ramos:"), ComboRegraRamo);
    layoutRegras->addRow(QStringLiteral("Posicionamento:"), posicao);
    // "Associar a:" only matters without fixed breaks.
    ComboAssociado = combo(TabRegras, "ComboAssociado");
    // Starts disabled; FormShow and posicionamentoAlterado enable it only when the position is
    // "N".
    ComboAssociado->setEnabled(false);
    if (m_semBreaks)
        layoutRegras->addRow(QStringLiteral("Associar a:"), ComboAssociado);
    else
        ComboAssociado->hide();
    // The rules that only matter for fixed breaks are hidden without them.
    const struct
    {
        // soComBreaks marks a rule that is hidden when the station has no fixed breaks. The order
        // of the rows is also a contract with the field list in SetDataModule.
        const char *texto, *nome;
        bool soComBreaks;
    } regras[] = {
        {"I&gnorar limite de tempo do break", "CheckIgnorarTempo", true},
        {"Ignorar breaks exclusivo de programas", "CheckIgnorarBreakOutrosProgramas", false},
        {"Não permitir colar &vinheta", "CheckNaoColarVinheta", true},
        {"Permitir títulos do mesmo contrato dentro do &mesmo break", "CheckOutrosTitulos", true},
        {"Permitir mais de uma inserção no mesmo break", "CheckOutrasInsercoes", true},
        {"Permitir mais de uma inserção ao vivo no mesmo break", "CheckVariosAoVivo", true},
        {"Programar em breaks rede", "CheckBreakRede", true},
        {"Programar em breaks locais", "CheckBreakLocal", true},
    };
    // A hidden rule still gets its check box and its place in ChecksRegras. Skipping it would
    // shift the later boxes onto the wrong fields when SetDataModule binds them by index.
    for (const auto &r : regras) {
        auto *c = new QCheckBox(QString::fromUtf8(r.texto), TabRegras);
        c->setObjectName(QString::fromLatin1(r.nome));
        c->setVisible(!(m_semBreaks && r.soComBreaks));
        layoutRegras->addRow(c);
        ChecksRegras.push_back(c);
    }
    if (m_semBreaks) {
        ComboRegraRamo->setVisible(false);
        // The label is a separate widget of the form layout, so hiding the combo alone would leave
        // its text standing there.
        layoutRegras->labelForField(ComboRegraRamo)->setVisible(false);
    }

    // "Restrições": break times the title must not be placed at.
    TabRestricoes = new QWidget(PageControlProgramacao);
    TabRestricoes->setObjectName(QStringLiteral("TabRestricoes"));
    auto *lr = new QVBoxLayout(TabRestricoes);
    auto *linha = new QHBoxLayout;
    EditRestrito = new QLineEdit(TabRestricoes);
    EditRestrito->setObjectName(QStringLiteral("EditRestrito"));
    EditRestrito->setInputMask(QStringLiteral("99:99"));
    auto *adicionar = new QPushButton(QStringLiteral("Adicionar"), TabRestricoes);
    adicionar->setObjectName(QStringLiteral("ButtonAdicionarRestrito"));
    linha->addWidget(new QLabel(QStringLiteral("Horário:"), TabRestricoes));
    linha->addWidget(EditRestrito);
    linha->addWidget(adicionar);
    linha->addStretch();
    ListRestritos = new QListWidget(TabRestricoes);
    ListRestritos->setObjectName(QStringLiteral("ListRestritos"));
    ListRestritos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LabelRestritos = new QLabel(TabRestricoes);
    lr->addLayout(linha);
    lr->addWidget(ListRestritos);
    lr->addWidget(LabelRestritos);
    connect(adicionar, &QPushButton::clicked, this, [this] { AdicionarRestrito(EditRestrito->text()); });
    connect(EditRestrito, &QLineEdit::returnPressed, this, [this] { AdicionarRestrito(EditRestrito->text()); });

    // "Distribuição": one grid per contract month, built when its tab is first shown.
    TabDistribuicao = new QWidget(PageControlProgramacao);
    TabDistribuicao->setObjectName(QStringLiteral("TabDistribuicao"));
    auto *ld = new QVBoxLayout(TabDistribuicao);
    TabsMeses = new QTabWidget(TabDistribuicao);
    TabsMeses->setObjectName(QStringLiteral("TabsMeses"));
    LabelTotal = new QLabel(TabDistribuicao);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    // Belongs to the outer page and not to the distribution tab, so it stays in view whichever
    // inner page is open.
    ButtonProgramar = new QPushButton(QStringLiteral("Programar &Inserções"), p);
    ButtonProgramar->setObjectName(QStringLiteral("ButtonProgramar"));
    ButtonProgramar->setVisible(!m_semBreaks);
    auto *novaLinha = new QPushButton(QStringLiteral("Adicionar Horário"), TabDistribuicao);
    novaLinha->setObjectName(QStringLiteral("ButtonAdicionarLinha"));
    ButtonExcluirLinha = new QPushButton(QStringLiteral("Excluir Horário"), TabDistribuicao);
    ButtonExcluirLinha->setObjectName(QStringLiteral("ButtonExcluirLinha"));
    ButtonPreenchimentoRapido = new QPushButton(QStringLiteral("Preenchimento Rápido"), TabDistribuicao);
    ButtonPreenchimentoRapido->setObjectName(QStringLiteral("ButtonPreenchimentoRapido"));
    ButtonLimparPreenchimentoRapido = new QPushButton(QStringLiteral("Limpar Preenchimento Rápido"), TabDistribuicao);
    ButtonLimparPreenchimentoRapido->setObjectName(QStringLiteral("ButtonLimparPreenchimentoRapido"));
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(LabelTotal);
    rodape->addStretch();
    rodape->addWidget(ButtonPreenchimentoRapido);
    rodape->addWidget(ButtonLimparPreenchimentoRapido);
    rodape->addWidget(novaLinha);
    rodape->addWidget(ButtonExcluirLinha);
    ld->addWidget(TabsMeses);
    ld->addLayout(rodape);
    PageControlProgramacao->addTab(TabDistribuicao, QStringLiteral("Distribuição"));
    PageControlProgramacao->addTab(TabRegras, QStringLiteral("Regras"));
    // A station without fixed breaks has no restricted break times.
    if (m_semBreaks)
        TabRestricoes->hide();
    else
        PageControlProgramacao->addTab(TabRestricoes, QStringLiteral("Restrições"));
    PageControlProgramacao->setCurrentWidget(TabDistribuicao);
    LayoutDetalhes->addRow(PageControlProgramacao);
    auto *programar = new QHBoxLayout;
    programar->addStretch();
    programar->addWidget(ButtonProgramar);
    LayoutDetalhes->addRow(programar);
    // Months are built on demand: changing the tab is what creates the grid of a month not seen
    // before.
    connect(TabsMeses, &QTabWidget::currentChanged, this,
            [this](int i) { ExecutarNaTela([this, i] { MostrarMes(i); }); });
    connect(ButtonPreenchimentoRapido, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ActionPreenchimentoRapidoExecute(); }); });
    connect(ButtonLimparPreenchimentoRapido, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ActionLimparPreenchimentoRapidoExecute(); }); });
    connect(ButtonProgramar, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ActionProgramarInsercoesExecute(); }); });
    if (!m_semBreaks)
        montarPaginaManual();
    // The two pages are created after the detail page because the materials page takes over
    // ComboTipoRodizio, which was made above with the detail page as parent.
    montarPaginaHorarios();
    montarPaginaMateriais();
    // Recorded once the pages are in place and before the signal below is connected, so inserting
    // pages does not run paginaAlterada on a half-built form.
    m_paginaAnterior = PageControl->currentWidget();
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { ExecutarNaTela([this] { paginaAlterada(); }); });
    connect(ButtonExcluirLinha, &QPushButton::clicked, this, [this] { ExcluirLinhasDoMes(); });
    connect(novaLinha, &QPushButton::clicked, this, [this] {
        // MostrarMes has to come before Mes: it creates the table view only for a month not built
        // yet, so a month first touched through Mes would stay without a view.
        const int i = TabsMeses->currentIndex();
        if (m_grade && i >= 0) {
            MostrarMes(i);
            m_grade->Mes(i).AdicionarLinha();
        }
    });
    resize(900, 620);
}

TFormTituloMan::~TFormTituloMan() = default;

// Opens the register behind a lookup field, to add a record or to edit the chosen one, then
// refreshes the lookup list. Only a new record changes the title, whose field then takes the new
// key.
void TFormTituloMan::AbrirCadastro(const QString &campo, bool novo)
{
    const bool formato = campo == QStringLiteral("FORMATO_ID");
    // FORMATO_ID leads to the format register; the three branch fields share the branch register.
    auto *modulo = qobject_cast<TEntityModule *>(
        &GetModuleManager().GetModule(formato ? TFormatoModule::staticMetaObject : TRamoModule::staticMetaObject));
    ORBENTA_ASSERT(modulo);
    TQueryDataSet &lista = formato ? *FormatoDM->cdsFormato : *FRamos->cdsRamos;
    TDataSet &titulo = *DataSet();
    // The register's form may still hold the module until its own deferred deletion: the module
    // goes after it.
    TCustomDM *dm = modulo->GetDataModule(this);
    // Releases the module on every way out of the method, early returns and exceptions included.
    struct TLiberar
    {
        TCustomDM *dm;
        ~TLiberar() { dm->deleteLater(); }
    } liberar{dm};
    QString escolhido;
    if (novo) {
        if (!modulo->Novo(dm))
            return;
        // The key is read while the register's module is still alive; an empty escolhido further
        // down means an existing record was edited.
        escolhido = dm->DataSet()->PKField()->AsString();
    } else {
        // With nothing chosen in the field there is no record to edit, so the command ends
        // quietly.
        const QString id = titulo.FieldByName(campo).AsString().trimmed();
        if (id.isEmpty() || !modulo->Editar(dm, id))
            return;
    }
    // Needed after an edit too, since the description shown in the combo may have changed.
    lista.Refresh();
    if (escolhido.isEmpty())
        return;
    // Only a title at rest has to be put in edit; one being inserted or edited already accepts the
    // value.
    if (titulo.State() == TDataSetState::dsBrowse)
        titulo.Edit();
    titulo.FieldByName(campo).SetAsString(escolhido);
}

// Binds the form to the contract's data module, which must be a TContratoDM. The lookup datasets
// are opened before the combos that list them are bound, and the materials frame gets the same
// module so that it works on the same title.
void TFormTituloMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    FContratoDM = qobject_cast<TContratoDM *>(value);
    ORBENTA_ASSERT(FContratoDM);
    SetDataSet(FContratoDM->cdsTitulos);
    FrameMateriais->SetContrato(*FContratoDM);
    // The format and branch lists are created once, owned by the form, and kept if the module is
    // set again.
    if (!FormatoDM) {
        FormatoDM = new TDMFormato(this);
        FormatoDM->cdsFormato->Open();
        FRamos = new TRamoDM(this);
        FRamos->cdsRamos->Open();
    }
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TLookupComboBinding(ComboFormato, DataSource, QStringLiteral("FORMATO_ID"), FormatoDM->cdsFormato,
                            QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
    // Choosing a format ticks "Ignorar ramo" exactly when the title has no main branch, and
    // the manual lists follow.
    connect(ComboFormato, &QComboBox::currentTextChanged, this, [this] {
        TDataSet *ds = DataSet();
        // A station without breaks has no manual page.
        if (!ds || !ds->Active() || !CheckIgnorarRamo)
            return;
        const bool semRamo = ds->FieldByName(QStringLiteral("RAMO_ID")).AsString().trimmed().isEmpty();
        // setChecked signals only a real change. When the tick already has the right value nothing
        // would be signalled, so the lists are refreshed directly instead.
        if (CheckIgnorarRamo->isChecked() != semRamo)
            CheckIgnorarRamo->setChecked(semRamo);
        else
            listarManual();
    });
    const std::pair<QComboBox *, const char *> ramos[] = {
        {ComboRamo, "RAMO_ID"}, {ComboRamo2, "RAMO2_ID"}, {ComboRamo3, "RAMO3_ID"}};
    for (const auto &[c, campo] : ramos)
        new TLookupComboBinding(c, DataSource, QString::fromLatin1(campo), FRamos->cdsRamos, QStringLiteral("RAMO_ID"),
                                QStringLiteral("DESCRICAO"));
    std::vector<TImageComboBinding::TItem> regras;
    // The field stores the rule as the text "0", "1" or "2", and the descriptions come from the
    // same number.
    for (int i = 0; i < 3; ++i)
        regras.push_back({QString::number(i), TChoqueRamo::Descricao(i), QString()});
    new TImageComboBinding(ComboRegraRamo, DataSource, QStringLiteral("REGRA_RAMO"), regras);
    std::vector<TImageComboBinding::TItem> lugares{{QStringLiteral("A"), QStringLiteral("Abre Break"), QString()},
                                                   {QStringLiteral("L"), QStringLiteral("Livre no Break"), QString()},
                                                   {QStringLiteral("F"), QStringLiteral("Fecha Break"), QString()}};
    // The position "N" ties the title to another one, so it is offered only where ComboAssociado
    // is shown.
    if (m_semBreaks)
        lugares.push_back({QStringLiteral("N"), QStringLiteral("Antes da Inserção Associada"), QString()});
    new TImageComboBinding(ComboPosicionamento, DataSource, QStringLiteral("POSICIONAMENTO"), lugares);
    new TLookupComboBinding(ComboAssociado, DataSource, QStringLiteral("TITULO_ASSOCIADO"),
                            FContratoDM->cdsTitulosLookup, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    // Runs after the binding has posted the choice.
    connect(ComboPosicionamento, &QComboBox::activated, this,
            [this] { ExecutarNaTela([this] { posicionamentoAlterado(); }); });
    new TSpinBinding(SpinPosicao, DataSource, QStringLiteral("POSICAO"));
    new TImageComboBinding(ComboTipoRodizio, DataSource, QStringLiteral("TIPO_RODIZIO"),
                           {{QStringLiteral("S"), QStringLiteral("Sequencial"), QString()},
                            {QStringLiteral("A"), QStringLiteral("Aleatório"), QString()}});
    new TCheckBinding(CheckCalhau, DataSource, QStringLiteral("CALHAU"));
    // Paired by index with the rules of the constructor: index 6, for instance, is CheckBreakRede
    // there and BREAK_REDE here. A rule added, removed or moved in one list must be changed in the
    // other at the same place.
    const char *campos[] = {"IGNORAR_TEMPO",    "IGNORAR_BREAK_OUTROS_PROGRAMAS", "NAO_COLAR_VINHETA", "OUTROS_TITULOS",
                            "OUTRAS_INSERCOES", "VARIOS_AO_VIVO_MESMO_BREAK",     "BREAK_REDE",        "BREAK_LOCAL"};
    for (std::size_t i = 0; i < ChecksRegras.size(); ++i)
        new TCheckBinding(ChecksRegras[i], DataSource, QString::fromLatin1(campos[i]));
    connect(EditDescricao, &QLineEdit::textChanged, this, [this] { atualizarCaption(); });
}

void TFormTituloMan::atualizarCaption()
{
    const QString d = EditDescricao->text().trimmed();
    setWindowTitle(d.isEmpty() ? QStringLiteral("Manutenção de Título") : QStringLiteral("Título - ") + d);
}

// Loads what the bindings do not cover: the restricted times, the month grids, the list of titles
// to associate and the materials. It works on the title the dataset stands on, so that must be
// positioned before the form is shown.
void TFormTituloMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    ListRestritos->clear();
    const QString restritos = FContratoDM->cdsTitulos->FieldByName(QStringLiteral("RESTRITOS")).AsString();
    // Splitting an empty text would give one empty entry, which would show as a blank time and be
    // counted.
    if (!restritos.isEmpty())
        ListRestritos->addItems(restritos.split(u','));
    LabelRestritos->setText(QStringLiteral("%1 horário(s)").arg(ListRestritos->count()));
    atualizarCaption();
    ExecutarComCursorEspera([this] { montarGrades(); });
    if (m_semBreaks) {
        TQueryDataSet &lookup = *FContratoDM->cdsTitulosLookup;
        // The list depends on the contract, so it is closed, given the contract's code and opened
        // again; an open query would keep the rows of the earlier value.
        lookup.Close();
        lookup.Params()
            .ParamByName(QStringLiteral("CONTRATO"))
            .SetValue(FContratoDM->cdsTitulos->FieldByName(QStringLiteral("CONTRATO")).Value());
        lookup.Open();
        ComboAssociado->setEnabled(FContratoDM->cdsTitulos->FieldByName(QStringLiteral("POSICIONAMENTO")).AsString()
                                   == u"N");
    }
    FrameMateriais->Abrir();
    // The page may have been chosen before the form was shown, so the starting point for the next
    // page change is taken again here.
    m_paginaAnterior = PageControl->currentWidget();
    // A page preselected before showing got no treatment from paginaAlterada, which ignores
    // changes while the form is hidden. The forecast is therefore opened here.
    if (PageControl->currentWidget() == TabHorarios)
        AbrirPrevisao();
    else if (PageControl->currentIndex() == 0)
        EditDescricao->setFocus();
}

// Keeps position and associated title consistent: any position other than "N" empties
// TITULO_ASSOCIADO, so no link remains that the user can no longer see or edit.
void TFormTituloMan::posicionamentoAlterado()
{
    if (!m_semBreaks)
        return;
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    const bool antes = t.FieldByName(QStringLiteral("POSICIONAMENTO")).AsString() == u"N";
    TField &associado = t.FieldByName(QStringLiteral("TITULO_ASSOCIADO"));
    if (!antes && !associado.IsNull()) {
        // Clearing needs the dataset in edit. A title already being inserted or edited is left in
        // its state.
        if (t.State() == TDataSetState::dsBrowse)
            t.Edit();
        associado.Clear();
    }
    // After the clearing: the binding's refresh enables its editor again.
    ComboAssociado->setEnabled(antes);
}

void TFormTituloMan::montarPaginaMateriais()
{
    TabMateriais = new QWidget(PageControl);
    TabMateriais->setObjectName(QStringLiteral("TabMateriais"));
    auto *l = new QVBoxLayout(TabMateriais);
    auto *rodizio = new QFormLayout;
    // The combo was created on the detail page; here it moves to the page where it is shown, while
    // the binding made in SetDataModule still finds it through the same member.
    ComboTipoRodizio->setParent(TabMateriais);
    rodizio->addRow(QStringLiteral("Tipo de Rodízio para Materiais Sem Quantidade Específica:"), ComboTipoRodizio);
    l->addLayout(rodizio);
    FrameMateriais = new TFrameTituloMateriais(TabMateriais);
    l->addWidget(FrameMateriais, 1);
    PageControl->insertTab(PageControl->indexOf(cxTabSheetDetalhes) + 1, TabMateriais, QStringLiteral("Materiais"));
    // A new title is stored (and kept in edit) before its first link, so the link has its id.
    FrameMateriais->AntesDeAdicionar = [this] {
        if (FContratoDM->cdsTitulos->State() == TDataSetState::dsInsert)
            GravarEContinuar();
    };
    // The save itself rotates when a change made it due; otherwise the rotation runs here.
    FrameMateriais->OnForcarRodizio = [this] {
        // The counter tells whether the save already rotated. If it goes from 2 to 3 the work is
        // done; if it is still 2 the rotation runs here, so one request never rotates twice.
        const int antes = m_rodizios;
        GravarEContinuar();
        if (m_rodizios == antes)
            ExecutarRodizio();
    };
}

// Does the work owed to the page being left before the new one is used: storing a title still
// being inserted, saving a changed manual day and rotating the materials over it.
void TFormTituloMan::paginaAlterada()
{
    QWidget *anterior = m_paginaAnterior;
    // Updated ahead of the early return, so the record of the current page stays right even when
    // the change happens while the form is hidden.
    m_paginaAnterior = PageControl->currentWidget();
    if (!isVisible() || !FContratoDM)
        return;
    // Leaving a page stores a title still being inserted, so materials and slots have its id.
    if (FContratoDM->cdsTitulos->State() == TDataSetState::dsInsert)
        GravarEContinuar();
    if (anterior && anterior == TabManual && m_manual && m_manual->Alterado()) {
        SalvarDiaManual();
        ExecutarRodizio();
    }
    if (PageControl->currentWidget() == TabMateriais)
        FrameMateriais->Abrir();
}

// Rebuilds the month tabs from the slots in the dataset, discarding whatever the old grids held. A
// caller that wants to keep typed values must run GravarGrades first.
void TFormTituloMan::montarGrades()
{
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    TQueryDataSet &c = *FContratoDM->cdsContratos;
    const QString titulo = t.FieldByName(QStringLiteral("CODIGO")).AsString();
    const QDate inicio = c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date();
    const QDate fim = c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date();
    // Removing and adding tabs would fire currentChanged and call MostrarMes on pages that are
    // half gone or not complete. With the signals blocked, the month in view has to be built by
    // the explicit call at the end.
    QSignalBlocker bloqueio(TabsMeses);
    while (TabsMeses->count() > 0) {
        QWidget *w = TabsMeses->widget(0);
        // removeTab only detaches the page, so it is deleted by hand. The views go before m_grade
        // because they show its month models.
        TabsMeses->removeTab(0);
        delete w;
    }
    // The grid works on the vector behind m_slots, so it has to be gone before that vector is
    // replaced below.
    m_grade.reset();
    // Opened from the contract screen only the titles were fetched: the slots come with the title.
    if (!FContratoDM->cdsTituloProgramacao->Active())
        t.FetchDetail(*FContratoDM->cdsTituloProgramacao);
    m_slots = std::make_unique<std::vector<TSlotTitulo>>(LerSlotsDoTitulo(*FContratoDM->cdsTituloProgramacao, titulo));
    // Kept beside the slots so that GravarGrades writes them back under the title they were read
    // for, even if the dataset has moved since.
    m_tituloDaGrade = titulo;
    // Without both contract dates there are no months. m_grade stays null, and the methods that
    // use it test for that.
    if (!inicio.isValid() || !fim.isValid())
        return;
    m_grade = std::make_unique<TTituloGrade>(*m_slots, inicio, fim, &Guid::create);
    const QDate hoje = QDate::currentDate();
    // The first month is shown when today's month is not part of the contract.
    int atual = 0;
    for (int i = 0; i < m_grade->MesesCount(); ++i) {
        const QDate d = m_grade->PrimeiroDia(i);
        auto *pagina = new QWidget(TabsMeses);
        auto *l = new QVBoxLayout(pagina);
        l->setContentsMargins(0, 0, 0, 0);
        TabsMeses->addTab(pagina,
                          QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("MMMM/yyyy")));
        if (d.year() == hoje.year() && d.month() == hoje.month())
            atual = i;
    }
    TabsMeses->setCurrentIndex(atual);
    MostrarMes(atual);
    atualizarTotal();
}

// Builds the view of a month the first time it is asked for and does nothing on later calls, so it
// can be called freely before any access to the month.
void TFormTituloMan::MostrarMes(int indice)
{
    if (!m_grade || indice < 0 || indice >= m_grade->MesesCount())
        return;
    // Has to be asked before the next line, because Mes builds the month and the answer would then
    // be the same for a new and an old one.
    const bool novo = !m_grade->MesConstruido(indice);
    TTituloGradeMes &mes = m_grade->Mes(indice);
    if (!novo)
        return;
    // Shared with the callback below, which looks hours up long after this method ends; the
    // dataset lives as long as the callback does.
    auto programas = std::make_shared<TDmPrograma>();
    programas->cdsProgramas->Open();
    std::vector<std::pair<QString, QString>> lista;
    TQueryDataSet &p = *programas->cdsProgramas;
    for (p.First(); !p.Eof(); p.Next())
        lista.emplace_back(p.FieldByName(QStringLiteral("PROGRAMA_ID")).AsString(),
                           p.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    // Gives a program's hours as minutes of the day, so 08:30 becomes 8 * 60 + 30 = 510. For an
    // unknown program or a missing hour it returns false and leaves both outputs untouched.
    mes.HorarioDoPrograma = [programas](const QString &id, int &ini, int &fim) {
        TQueryDataSet &ds = *programas->cdsProgramas;
        if (!ds.Locate(QStringLiteral("PROGRAMA_ID"), TVariant(id)))
            return false;
        const TField &hi = ds.FieldByName(QStringLiteral("HORA_INICIO"));
        const TField &hf = ds.FieldByName(QStringLiteral("HORA_FIM"));
        if (hi.IsNull() || hf.IsNull())
            return false;
        const QTime a = hi.AsDateTime().toDateTime().time(), b = hf.AsDateTime().toDateTime().time();
        ini = a.hour() * 60 + a.minute();
        fim = b.hour() * 60 + b.minute();
        return true;
    };
    auto *view = new QTableView(TabsMeses->widget(indice));
    view->setObjectName(QStringLiteral("GradeMes"));
    view->setModel(&mes);
    view->setItemDelegateForColumn(TTituloGradeMes::ColunaPrograma, new TProgramaDelegate(std::move(lista), view));
    view->horizontalHeader()->setMinimumSectionSize(22);
    view->setColumnWidth(TTituloGradeMes::ColunaPrograma, 120);
    // The model has a column for each of 31 days whatever the month; those that DiaVisivel refuses
    // are hidden, so column numbers stay the same in all months.
    for (int d = 1; d <= 31; ++d) {
        view->setColumnWidth(TTituloGradeMes::ColunaDia(d), 26);
        view->setColumnHidden(TTituloGradeMes::ColunaDia(d), !mes.DiaVisivel(d));
    }
    view->verticalHeader()->setVisible(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The shortcut acts only while the table itself has the focus, so pressing Delete inside an
    // open cell editor does not remove rows.
    auto *excluir = new QShortcut(QKeySequence::Delete, view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(excluir, &QShortcut::activated, this, [this] { ExcluirLinhasDoMes(); });
    TabsMeses->widget(indice)->layout()->addWidget(view);
    // Made once per month, since a month already built left the method above. A second connection
    // would only refresh the total twice.
    connect(&mes, &TTituloGradeMes::TotalAlterado, this, [this] { atualizarTotal(); });
}

void TFormTituloMan::ExcluirLinhasDoMes()
{
    const int i = TabsMeses->currentIndex();
    // A month not built yet has no table and so no selection to delete.
    if (!m_grade || i < 0 || i >= m_grade->MesesCount() || !m_grade->MesConstruido(i))
        return;
    auto *view = TabsMeses->widget(i)->findChild<QTableView *>(QStringLiteral("GradeMes"));
    if (!view || !view->selectionModel())
        return;
    // The selected rows, else the current one; from the last, so the indexes stay valid.
    std::vector<int> linhas;
    for (const QModelIndex &l : view->selectionModel()->selectedRows())
        linhas.push_back(l.row());
    if (linhas.empty() && view->currentIndex().isValid())
        linhas.push_back(view->currentIndex().row());
    // Sorting through the reverse iterators gives descending order: rows 2, 5, 3 become 5, 3, 2.
    // Deleting 5 first leaves 3 and 2 where they were. The sort also puts equal rows side by side,
    // which unique needs.
    std::sort(linhas.rbegin(), linhas.rend());
    linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
    for (int l : linhas)
        m_grade->Mes(i).ExcluirLinha(l);
}

void TFormTituloMan::atualizarTotal()
{
    LabelTotal->setText(QStringLiteral("Total Inserções: %1").arg(m_grade ? m_grade->TotalInsercoes() : 0));
}

// Creates the quick fill dialog on first use and keeps it, so the user's last choices are there
// the next time.
TFormTituloPreencherGrades &TFormTituloMan::PreenchimentoRapido()
{
    if (!FPreenchimentoRapido) {
        TQueryDataSet &c = *FContratoDM->cdsContratos;
        const QDate inicio = c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date();
        FPreenchimentoRapido = std::make_unique<TFormTituloPreencherGrades>(this);
        // Starts at the later of today and the contract's start. For a contract beginning on 1
        // March, opening it on 20 February proposes 1 March and opening it on 10 March proposes 10
        // March.
        FPreenchimentoRapido->SetDataInicio(QDate::currentDate() > inicio ? QDate::currentDate() : inicio);
        FPreenchimentoRapido->SetDataFim(c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date());
    }
    return *FPreenchimentoRapido;
}

void TFormTituloMan::ActionPreenchimentoRapidoExecute()
{
    if (PreenchimentoRapido().exec() != mrOk)
        return;
    ExecutarComCursorEspera([this] { AplicarPreenchimentoRapido(); });
}

void TFormTituloMan::ActionLimparPreenchimentoRapidoExecute()
{
    if (!Confirmar(QStringLiteral("Deseja limpar distribuições futuras?")))
        return;
    // The grids are rebuilt from the dataset, so typed values must be stored first, then the
    // future ones removed, and only then the grids read again. In another order the typed values
    // would be lost.
    ExecutarComCursorEspera([this] {
        // What was typed in the months stays up to today.
        GravarGrades();
        FContratoDM->ExcluirPreenchimentoRapidoNoFuturo();
        // montarGrades goes to the current month, so the tab the user was on is remembered and
        // restored if it still exists.
        const int atual = TabsMeses->currentIndex();
        montarGrades();
        if (atual >= 0 && atual < TabsMeses->count()) {
            TabsMeses->setCurrentIndex(atual);
            // setCurrentIndex signals nothing when the index is already the current one; this call
            // makes sure the month is built in that case too.
            MostrarMes(atual);
        }
        atualizarTotal();
    });
}

// Fills the months from the choices in the dialog, after pulling its dates inside the contract.
// The corrected dates are written back to the dialog, so they show when it is opened again.
void TFormTituloMan::AplicarPreenchimentoRapido()
{
    TFormTituloPreencherGrades &d = PreenchimentoRapido();
    TQueryDataSet &c = *FContratoDM->cdsContratos;
    const QDate ini = c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date();
    const QDate fimContrato = c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date();
    // A missing start becomes the contract's start, while a missing end is not replaced: the check
    // below then leaves the grids as they are.
    if (!d.DataInicio().isValid() || d.DataInicio() < ini)
        d.SetDataInicio(ini);
    if (d.DataFim().isValid() && d.DataFim() > fimContrato)
        d.SetDataFim(fimContrato);
    const QDate de = d.DataInicio(), ate = d.DataFim();
    if (!m_grade || !ate.isValid())
        return;
    // Only the months the range touches are built and filled.
    for (int i = 0; i < m_grade->MesesCount(); ++i) {
        // A month is skipped when the next one starts on or before the range does, or when it
        // starts after the range ends. For 10 March to 5 May, February and June are skipped and
        // March, April and May are filled.
        const QDate primeiro = m_grade->PrimeiroDia(i);
        if (primeiro.addMonths(1) <= de || primeiro > ate)
            continue;
        // Builds the view together with the month, which Mes on the next line would not do.
        MostrarMes(i);
        m_grade->Mes(i).Preencher(de, ate, d.ProgramaID(), d.HoraInicioIndet(), d.HoraFimIndet(), d.DiasSemana(),
                                  d.QuantidadeIndet(), d.HorariosDeterminados());
    }
    atualizarTotal();
}

// Adds a break time to the restricted list and writes the whole list to the title at once. A time
// that cannot be read is refused with an exception pointing at the edit box.
void TFormTituloMan::AdicionarRestrito(const QString &horario)
{
    const QString h = horario.trimmed();
    if (MinutosDoTextoHorario(h) < 0)
        throw EValidationError(QStringLiteral("Horário inválido!"), EditRestrito);
    // A time already listed is not added again, but the rest still runs and leaves the box ready
    // for the next entry.
    if (ListRestritos->findItems(h, Qt::MatchExactly).isEmpty())
        ListRestritos->addItem(h);
    LabelRestritos->setText(QStringLiteral("%1 horário(s)").arg(ListRestritos->count()));
    EditRestrito->selectAll();
    EditRestrito->setFocus();
    gravarRestritos();
}

// Joins the times with commas, the form FormShow splits again: 08:15 and 12:30 become
// "08:15,12:30". An empty list stores an empty text.
void TFormTituloMan::gravarRestritos()
{
    QStringList l;
    for (int i = 0; i < ListRestritos->count(); ++i)
        l << ListRestritos->item(i)->text();
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    if (t.State() == TDataSetState::dsBrowse)
        t.Edit();
    t.FieldByName(QStringLiteral("RESTRITOS")).SetAsString(l.join(u','));
}

void TFormTituloMan::GravarGrades()
{
    if (!m_grade)
        return;
    // The grid first brings its months back into m_slots, and only then are the slots copied to
    // the dataset. Nothing goes to the server here; SalvarAlteracoes does that.
    m_grade->SalvarGrade();
    GravarSlotsDoTitulo(*FContratoDM->cdsTituloProgramacao, m_tituloDaGrade, *m_slots);
}

// Saves everything the form holds, in a fixed order: the manual day, the posted title, the slots
// of the grids, then one save of the data module. The rotation comes last because it works on the
// server by title code and needs the stored data.
void TFormTituloMan::SalvarAlteracoes()
{
    SalvarDiaManual();
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert)
        t.Post();
    GravarGrades();
    // Asked before the save and acted on after it, so a save that fails throws before any rotation
    // starts.
    const bool rodizio = FContratoDM->ExecutarRodizioTitulo();
    // Any result other than zero counts as failure. The message kept by the title dataset is
    // preferred, with a general text when there is none.
    if (FContratoDM->Gravar() != 0)
        throw EValidationError(FContratoDM->cdsTitulos->ReconcileMessage.isEmpty()
                                   ? QStringLiteral("Não foi possível gravar as alterações.")
                                   : FContratoDM->cdsTitulos->ReconcileMessage);
    if (rodizio)
        ExecutarRodizio();
}

void TFormTituloMan::FormClose(bool &liberar)
{
    TFormBaseEditDx::FormClose(liberar);
    // Links were applied at once: the rotation is due even when the title's edit was cancelled.
    ExecutarNaTela([this] {
        if (!FContratoDM || !FContratoDM->ExecutarRodizioTitulo())
            return;
        TQueryDataSet &t = *FContratoDM->cdsTitulos;
        // The rotation needs a title the server knows, so an empty dataset, a title still being
        // inserted or one without a code is passed over.
        if (t.Active() && !t.IsEmpty() && t.State() != TDataSetState::dsInsert
            && !t.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed().isEmpty())
            ExecutarRodizio();
    });
}

// Redistributes the title's materials, then marks the work as done and notifies the rest of the
// program that the title's programming changed.
void TFormTituloMan::ExecutarRodizio()
{
    const QString titulo = FContratoDM->cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
    ExecutarRodizioTituloComProgresso(titulo, this);
    // Reached only when the rotation did not throw. After a failure the counter and the due mark
    // keep their values, so closing the form can try again.
    ++m_rodizios;
    FContratoDM->LimparExecutarRodizioTitulo();
    TNotificationService::Instance().SendMessage(MsgProgramacaoTitulosAlterada);
}

void TFormTituloMan::ActionProgramarInsercoesExecute()
{
    // Checked before the dialog opens, so a user without the right is not asked for dates.
    // ProgramarInsercoes checks again because it can be called without passing here.
    ComercialExigirDireito(TituloDireitos::ProgramarContratos);
    TFormProgramarInsercoesPeriodo dialogo(this);
    if (dialogo.exec() != mrOk)
        return;
    const bool periodo = dialogo.rbPeriodo->isChecked();
    // Without the period option both dates go as null and are settled by
    // AjustarPeriodoProgramacao.
    ProgramarInsercoes(periodo, periodo ? dialogo.PeriodoFrame->DataInicio() : QDate(),
                       periodo ? dialogo.PeriodoFrame->DataFim() : QDate());
}

// Saves the title, feeds the placer through TProgTituloConfig and runs it in the progress window.
// The log and EndUpdate happen whether the run ends well, has nothing to place or throws.
void TFormTituloMan::ProgramarInsercoes(bool apenasPeriodo, QDate inicio, QDate fim)
{
    ComercialExigirDireito(TituloDireitos::ProgramarContratos);
    // The title and its grids are saved first, and the title stays in edit.
    SalvarAlteracoes();
    TQueryDataSet &t = *FContratoDM->cdsTitulos;
    TQueryDataSet &c = *FContratoDM->cdsContratos;
    const QString titulo = t.FieldByName(QStringLiteral("CODIGO")).AsString();
    // Takes both dates by reference and corrects them in place, so config receives real dates from
    // here on.
    AjustarPeriodoProgramacao(inicio, fim, c.FieldByName(QStringLiteral("DATAI")).AsDateTime().date(),
                              c.FieldByName(QStringLiteral("DATAF")).AsDateTime().date(), QDate::currentDate());
    auto janela = std::make_unique<TFormProgramarInsercoes>(this);
    auto prog = std::make_unique<TProgTitulo>(TProgTituloAmbiente::DoPrograma());
    // The window takes ownership of the placer in the next line; this reference keeps it reachable
    // and is good for as long as the window lives.
    TProgTitulo &engine = *prog;
    janela->AdicionarProg(std::move(prog));
    TProgTituloConfig config(*FContratoDM, TProgTituloConfigAmbiente::DoPrograma());
    // From here each way out must reach EndUpdate, which is why everything that can fail next sits
    // inside the try.
    config.BeginUpdate();
    // The closing steps shared by success and failure: log the title's fields and the window's
    // summary lines, then EndUpdate. It reads janela by reference, so it must run while this
    // method still owns the window.
    const auto fimDaExecucao = [&] {
        TLogMethod metodo(QStringLiteral("Programação do Título: ")
                              + t.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                          QString());
        std::vector<std::pair<QString, QVariant>> detalhe;
        for (int i = 0; i < t.FieldCount(); ++i)
            detalhe.emplace_back(t.Fields(i).FieldName(), t.Fields(i).AsString());
        TLog::Instance().LogFields(QStringLiteral("Detalhe do Título"), detalhe);
        TLog::Instance().LogMessage(QStringLiteral("Resumo da Programação"));
        for (const QString &l : janela->LinhasLog())
            TLog::Instance().LogMessage(l);
        config.EndUpdate();
    };
    try {
        config.DataInicio = inicio;
        config.DataFim = fim;
        config.TituloID = titulo;
        config.ProgramarPeriodo = apenasPeriodo;
        config.PermitirExcluir = true;
        config.Executar(engine);
        // Thrown inside the try on purpose, so that an empty run is logged and closed like any
        // other before the user sees the message.
        if (engine.TitulosCount() == 0)
            throw EValidationError(QStringLiteral("Nada para programar!"));
        janela->exec();
    } catch (...) {
        fimDaExecucao();
        throw;
    }
    // Comes before the move below; afterwards janela would be null and its log lines out of reach.
    fimDaExecucao();
    // Keeps the finished window after the method returns and destroys the one of the run before.
    m_ultimaProgramacao = std::move(janela);
    // What was placed is shown: the slots page comes forward (its show reads the forecast).
    if (TabHorarios && PageControl->indexOf(TabHorarios) >= 0)
        PageControl->setCurrentWidget(TabHorarios);
}

// Waits for the server to distribute the title's materials, showing a progress window that can be
// cancelled.
void ExecutarRodizioTituloComProgresso(const QString &tituloID, QWidget *owner)
{
    TFormProgressoDX::ExecutarComProgresso(
        [&](TFormProgressoDX &p) {
            p.setWindowTitle(QStringLiteral("Rodízio de Materiais"));
            // Set by the cancel button and read by the function handed to AguardarRodizio. It can
            // be a local because the wait takes place inside this same function.
            bool cancelado = false;
            p.setPodeCancelar(true);
            p.OnCancelar = [&cancelado] { cancelado = true; };
            p.MostrarMensagem(
                QStringLiteral("Aguarde. O sistema está distribuindo os materiais nos horários programados. "
                               "O tempo deste procedimento é proporcional a quantidade de inserções."),
                true);
            // An empty range makes the bar show continuous movement, since there is no count of
            // steps to report.
            p.Barra()->setRange(0, 0);
            p.BotaoCancelar()->setVisible(true);
            AguardarRodizio(RodizioTitulosDoPrograma(), tituloID, {}, [&cancelado] { return cancelado; });
        },
        owner);
}

// Opens the form on a title of a contract already loaded, or on a new title when the id is empty,
// and returns what the form's own Novo or Editar answers.
bool AbrirFormTitulo(QWidget *owner, TContratoDM &contrato, const QString &tituloID, TPaginaTitulo pagina)
{
    // Created with the option of destroying itself on closing, so no one deletes it here.
    auto *form = new TFormTituloMan(owner, true);
    form->SetDataModule(&contrato);
    // Chosen before the form is shown: paginaAlterada only notes the page while hidden, and
    // FormShow then loads what it needs.
    if (pagina == TPaginaTitulo::Horarios)
        form->PageControl->setCurrentWidget(form->TabHorarios);
    else if (pagina == TPaginaTitulo::Materiais)
        form->PageControl->setCurrentWidget(form->TabMateriais);
    TQueryDataSet &t = *contrato.cdsTitulos;
    if (tituloID.isEmpty())
        return form->Novo(false);
    // Locate also leaves the dataset standing on the title, which Editar and FormShow take as the
    // one to edit. An id from another contract is not found and ends in the exception.
    if (!t.Active() || !t.Locate(QStringLiteral("CODIGO"), TVariant(tituloID)))
        throw EValidationError(QStringLiteral("Título não encontrado."));
    return form->Editar(false);
}

bool AbrirTituloDoContrato(QWidget *owner, const QString &contratoID, const QString &tituloID, TPaginaTitulo pagina)
{
    // The module lives only until this function returns, so the form must be finished with it by
    // the time AbrirFormTitulo returns.
    TContratoDM dm;
    // The condition goes in before opening, so only the wanted contract is read.
    dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(contratoID), false);
    dm.cdsContratos->Open();
    if (dm.cdsContratos->IsEmpty())
        throw EValidationError(QStringLiteral("Registro não encontrado."));
    // The titles are details of the contract and must be loaded before AbrirFormTitulo looks for
    // one, as it refuses a closed title dataset.
    dm.cdsContratos->FetchDetails();
    return AbrirFormTitulo(owner, dm, tituloID, pagina);
}
