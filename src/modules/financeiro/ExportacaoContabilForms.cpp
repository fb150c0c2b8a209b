/*
 * Screens from which the user searches the entries of a period and saves them as accounting files,
 * with the settings dialogs two of them need. The base consult supplies the period filter, the
 * editing of an entry by double click and the running of an export over the grid's rows; each
 * derived screen opens its own data module and adds its menu actions. An export asks for
 * confirmation and a target, builds the content in memory and only then writes, so cancelling or a
 * failed validation writes no file. RegistrarExportacaoContabil registers the parameters, the
 * exceptions module and the screens.
 */
#include "ExportacaoContabilForms.h"

#include "CategContaData.h"
#include "ExportacaoContabil.h"
#include "FinanceiroData.h"
#include "FinanceiroModulos.h"
#include "LancMan.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

// Gives 0 for a parameter that is not registered, so the dialogs can be filled even then.
int ecParametro(const char *nome)
{
    TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n).toInt() : 0;
}

// maximo bounds typing and setValue alike: QSpinBox clamps, so a stored number above it would be
// shown, and saved again, as the maximum.
QSpinBox *ecSpin(QWidget *parent, const char *nome, int maximo)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(0, maximo);
    return s;
}

} // namespace

// ---- the common consult --------------------------------------------------------------------

TFormExportacaoContabilCon::TPerguntaArquivo &TFormExportacaoContabilCon::PerguntaArquivo()
{
    // The question is a replaceable function shared by all the screens: it is returned by
    // reference, so assigning another one changes what they call from then on. The default opens
    // the standard save dialog, which gives an empty name on cancel.
    static TPerguntaArquivo pergunta = [](QWidget *parent, const QString &titulo, const QString &nome,
                                          const QString &filtro) {
        return QFileDialog::getSaveFileName(parent, titulo, nome, filtro);
    };
    return pergunta;
}

TFormExportacaoContabilCon::TPerguntaPasta &TFormExportacaoContabilCon::PerguntaPasta()
{
    static TPerguntaPasta pergunta = [](QWidget *parent, const QString &titulo, const QString &inicio) {
        return QFileDialog::getExistingDirectory(parent, titulo, inicio, QFileDialog::ShowDirsOnly);
    };
    return pergunta;
}

TFormExportacaoContabilCon::TFormExportacaoContabilCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosExportacao"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Período"), filtros));
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    for (QWidget *edit :
         {static_cast<QWidget *>(PeriodoFrame->EditInicio), static_cast<QWidget *>(PeriodoFrame->EditFim)})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 70);
    lf->addWidget(PeriodoFrame);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);
    // The handler takes the entry from the dataset's current row, not from the record number of
    // the signal. The list is reopened only when the edit returns true, and AbrirDataSet then runs
    // the derived screen's own search.
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) {
        executar([this] {
            TQueryDataSet *ds = DataSet();
            if (!ds || !ds->Active() || ds->IsEmpty())
                return;
            if (EditarLancamento(ds->FieldByName(QStringLiteral("CODIGO")).AsString()))
                GridUtils::ExecutarMantendoPosicaoGrid(*Grid, [this] { AbrirDataSet(); });
        });
    });
}

void TFormExportacaoContabilCon::FiltroPadrao()
{
    const QDate hoje = QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    PeriodoFrame->SetDataInicio(inicio);
    // February 2025 has 28 days: the 1st plus 27 gives the 28th.
    PeriodoFrame->SetDataFim(inicio.addDays(inicio.daysInMonth() - 1));
}

void TFormExportacaoContabilCon::AntesDePesquisar()
{
    PeriodoFrame->Validar(false);
}

QString TFormExportacaoContabilCon::GetTituloRelatorio()
{
    return windowTitle() + QLatin1Char(' ') + PeriodoFrame->PeriodoPorExtenso();
}

QAction *TFormExportacaoContabilCon::AdicionarAcaoExportacao(const QString &texto, const char *nome, bool separador)
{
    // The separator must be added before the action to stand above it; each screen asks for one
    // with its first action.
    if (separador)
        MenuExportar->addSeparator();
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nome));
    MenuExportar->addAction(a);
    return a;
}

// Loads the entry by its key into a data module of its own, so the rows behind the grid stay as
// they are until the list is reopened. Returns what the edit form reports.
bool TFormExportacaoContabilCon::EditarLancamento(const QString &codigo)
{
    TDmFinanceiro dm;
    dm.cdsLanc->GetRecordByPK(TVariant(codigo));
    if (dm.cdsLanc->IsEmpty())
        throw EValidationError(QStringLiteral("Lançamento não encontrado."));
    auto *form = new TFormLancMan(this, false);
    // The form points to dm, so the order of declaration matters: dono, declared later, destroys
    // the form first. Deleting it also takes it off its parent's list of children, so it is not
    // freed twice.
    std::unique_ptr<TFormLancMan> dono(form);
    form->SetDataModule(&dm);
    return form->Editar(true);
}

// Runs proc under the wait cursor for the grid's rows. proc has to build the complete content in
// one go, as Exportar clears and refills its list on each call. Its result is ready when this
// returns, which the callers rely on when they save straight afterwards.
void TFormExportacaoContabilCon::ExecutarNasLinhasDaGrade(const std::function<void()> &proc)
{
    TQueryDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        throw EValidationError(QStringLiteral("Pesquise os lançamentos antes de exportar."));
    ExecutarComCursorEspera([&] { GridUtils::ExecutarNasLinhasSelecionadas(*Grid, false, proc); });
}

// ---- Contmatic Phoenix -----------------------------------------------------------------------

TFormContmaticPhoenixCon::TFormContmaticPhoenixCon(QWidget *parent) : TFormExportacaoContabilCon(parent)
{
    setObjectName(QStringLiteral("TFormContmaticPhoenixCon"));
    setWindowTitle(QStringLiteral("Exportar para Contmatic Phoenix"));
    Dm = new TDmContmaticPhoenix(this);
    ActionContmaticPhoenix =
        AdicionarAcaoExportacao(QStringLiteral("Contmatic Phoenix"), "ActionContmaticPhoenix", true);
    connect(ActionContmaticPhoenix, &QAction::triggered, this,
            [this] { executar([this] { ActionContmaticPhoenixExecute(); }); });
    SetDataSet(Dm->cds);
}

void TFormContmaticPhoenixCon::AbrirDataSet()
{
    Dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
}

void TFormContmaticPhoenixCon::ActionContmaticPhoenixExecute()
{
    if (!::Confirmar(QStringLiteral("Confirma exportação para Contmatic Phoenix?")))
        return;
    const QString arquivo = PerguntaArquivo()(this, QStringLiteral("Exportar Lançamentos"), Dm->NomeArquivo(),
                                              QStringLiteral("Arquivo Texto (*.txt *.TXT);;Todos os arquivos (*.*)"));
    if (arquivo.isEmpty())
        return;
    ExportarRegistrosComDataSetFiltradoPelaGrid(arquivo);
}

void TFormContmaticPhoenixCon::ExportarRegistrosComDataSetFiltradoPelaGrid(const QString &FileName)
{
    QStringList lista;
    // The lines are complete in memory before the file is opened; an exception from Exportar
    // leaves the chosen file untouched and shows no success message.
    ExecutarNasLinhasDaGrade([&] { Dm->Exportar(lista); });
    ExportacaoContabil::SalvarArquivo(FileName, lista);
    MostrarInformacao(QStringLiteral("Exportação realizada com sucesso."));
}

// ---- Domínio Sistemas ------------------------------------------------------------------------

TFormDominioSistemasCon::TFormDominioSistemasCon(QWidget *parent) : TFormExportacaoContabilCon(parent)
{
    setObjectName(QStringLiteral("TFormDominioSistemasCon"));
    setWindowTitle(QStringLiteral("Exportar para Domínio Sistemas"));
    Dm = new TDmDominioSistemas(this);
    ActionDominioSistemas = AdicionarAcaoExportacao(QStringLiteral("Domínio Sistemas"), "ActionDominioSistemas", true);
    ActionDomininioConfig = AdicionarAcaoExportacao(QStringLiteral("Configurações"), "ActionDomininioConfig", false);
    connect(ActionDominioSistemas, &QAction::triggered, this,
            [this] { executar([this] { ActionDominioSistemasExecute(); }); });
    // Codes changed in the dialog apply to the next export without a new search, since
    // Configuracao reads the parameters each time.
    connect(ActionDomininioConfig, &QAction::triggered, this,
            [this] { executar([] { TFormBaseDialog::Executar<TFormDominioSistemasConfig>(); }); });
    SetDataSet(Dm->cds);
}

void TFormDominioSistemasCon::AbrirDataSet()
{
    Dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
}

void TFormDominioSistemasCon::ActionDominioSistemasExecute()
{
    if (!::Confirmar(QStringLiteral("Confirma exportação para Domínio Sistemas?")))
        return;
    const QString arquivo = PerguntaArquivo()(this, QStringLiteral("Exportar Lançamentos"), Dm->NomeArquivo(),
                                              QStringLiteral("Arquivo Texto (*.txt)"));
    if (arquivo.isEmpty())
        return;
    ExportarRegistrosComDataSetFiltradoPelaGrid(arquivo);
}

void TFormDominioSistemasCon::ExportarRegistrosComDataSetFiltradoPelaGrid(const QString &FileName)
{
    QStringList lista;
    // Validation runs inside Exportar, so a missing code or account stops here, after the file was
    // chosen but before it is written.
    ExecutarNasLinhasDaGrade([&] { Dm->Exportar(lista); });
    ExportacaoContabil::SalvarArquivo(FileName, lista);
    MostrarInformacao(QStringLiteral("Exportação realizada com sucesso."));
}

TFormDominioSistemasConfig::TFormDominioSistemasConfig(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormDominioSistemasConfig"));
    setWindowTitle(QStringLiteral("Configurações Domínio Sistemas"));
    // A code of up to 9999 fits the 7-place fields of the file; 0 means not set, and the export
    // refuses it.
    EditEmpresa = ecSpin(TabDetalhes, "EditEmpresa", 9999);
    EditFilialMatriz = ecSpin(TabDetalhes, "EditFilialMatriz", 9999);
    LayoutDetalhes->addRow(QStringLiteral("Código da Empresa:"), EditEmpresa);
    LayoutDetalhes->addRow(QStringLiteral("Código da Matriz ou Filial:"), EditFilialMatriz);
}

void TFormDominioSistemasConfig::FormShow()
{
    TFormBaseDialog::FormShow();
    EditEmpresa->setValue(ecParametro("DominioEmpresa"));
    EditFilialMatriz->setValue(ecParametro("DominioFilialMatriz"));
}

// Stores the codes as typed, 0 included; the check comes only with ValidarRegistros at export
// time.
void TFormDominioSistemasConfig::Confirmar()
{
    TParamManager &p = GetParamManager();
    p.SetParamValue(QStringLiteral("DominioEmpresa"), EditEmpresa->value());
    p.SetParamValue(QStringLiteral("DominioFilialMatriz"), EditFilialMatriz->value());
}

// ---- Sapiens ---------------------------------------------------------------------------------

TFormSapiensCon::TFormSapiensCon(QWidget *parent) : TFormExportacaoContabilCon(parent)
{
    setObjectName(QStringLiteral("TFormSapiensCon"));
    setWindowTitle(QStringLiteral("Exportar para Sapiens"));
    Dm = new TDmSapiens(this);
    auto *tipo = new QWidget(LayoutControlFiltros);
    auto *lt = new QHBoxLayout(tipo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(new QLabel(QStringLiteral("Exportação:"), tipo));
    ComboExportacao = new QComboBox(tipo);
    ComboExportacao->setObjectName(QStringLiteral("ComboExportacao"));
    // The items must follow the order of TTipoExportacao, as AbrirDataSet turns the chosen index
    // straight into the type.
    for (TTipoExportacao t : {teContasPagarEmissao, teContasPagarBaixa, teContasReceberEmissao, teContasReceberBaixa})
        ComboExportacao->addItem(Sapiens::TextoTipo(t));
    // No type is preselected; until one is picked the index is -1, and AbrirDataSet passes that
    // on.
    ComboExportacao->setCurrentIndex(-1);
    lt->addWidget(ComboExportacao);
    // Inserted at 0 after the base constructor has done the same with the period, so the type ends
    // up in front of it.
    LayoutFiltros->insertWidget(0, tipo);
    // The list is the type's and the period's: no free-text search.
    if (GrupoPesquisarEm)
        GrupoPesquisarEm->hide();
    ActionSapiensConfig = AdicionarAcaoExportacao(QStringLiteral("Configurações"), "ActionSapiensConfig", true);
    ActionSapiensExportar = AdicionarAcaoExportacao(QStringLiteral("Sapiens"), "ActionSapiensExportar", false);
    connect(ActionSapiensConfig, &QAction::triggered, this,
            [this] { executar([] { TFormBaseDialog::Executar<TFormSapiensConfig>(); }); });
    connect(ActionSapiensExportar, &QAction::triggered, this,
            [this] { executar([this] { ActionSapiensExportarExecute(); }); });
    SetDataSet(Dm->cdsLancamentos);
    // Payable rows show their amounts in red, through the grid's cell style (its own painting stays).
    TGridView *grade = Grid;
    // Called for single cells and roles; an empty QVariant leaves the cell as the grid would draw
    // it. Only the text colour of VALOR and VALORFINAL is decided here.
    Grid->Model().EstiloCelula = [grade](int record, int column, int role) -> QVariant {
        const TGridDataController &c = grade->Controller();
        const TDataSet *ds = c.DataSet();
        if (role != Qt::ForegroundRole || !ds || record < 0 || column >= c.ColumnCount() || !c.Column(column).field)
            return {};
        const QString campo = c.Column(column).field->FieldName();
        if (campo != QLatin1String("VALOR") && campo != QLatin1String("VALORFINAL"))
            return {};
        // MOVIMENTO is read for the drawn record through ValueAt, so the dataset's current row
        // does not move while painting. Rows other than "D" keep the default colour.
        return ds->ValueAt(record, ds->FieldByName(QStringLiteral("MOVIMENTO"))).toString() == QLatin1String("D")
                   ? QVariant(QBrush(Qt::red))
                   : QVariant();
    };
}

void TFormSapiensCon::AbrirDataSet()
{
    // The two accounts are set before Abrir because the rows are computed with them; the export
    // later reuses exactly these values.
    Dm->Config.ContaCliente = ecParametro("SapiensContaCliente");
    Dm->Config.ContaFornecedor = ecParametro("SapiensContaFornecedor");
    Dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim(), TTipoExportacao(ComboExportacao->currentIndex()));
}

void TFormSapiensCon::AposAbrir()
{
    // The type shows its own date and amount columns (Abrir sets the fields' visibility).
    TGridDataController &colunas = Grid->Controller();
    // Each field's Visible flag is copied to its column; a column without a field keeps its state.
    // The change is handed to the grid by the AplicarColunas that follows.
    for (int i = 0; i < colunas.ColumnCount(); ++i)
        if (const TField *campo = colunas.Column(i).field)
            colunas.Column(i).visible = campo->Visible();
    Grid->AplicarColunas();
    TFormExportacaoContabilCon::AposAbrir();
    // The columns fit their contents, which differ with the type.
    if (auto *tabela = qobject_cast<QTableView *>(&Grid->View()))
        tabela->resizeColumnsToContents();
}

bool TFormSapiensCon::EditarLancamento(const QString &codigo)
{
    // The shares are reread with the entries by the search that follows.
    return TFormExportacaoContabilCon::EditarLancamento(codigo);
}

// Works in a fixed order: confirm, choose the folder, refresh the settings, stamp the run, build
// the bytes, save. Leaving at either question changes no setting and no file.
void TFormSapiensCon::ActionSapiensExportarExecute()
{
    if (!::Confirmar(QStringLiteral("Confirma exportação para o Sapiens?")))
        return;
    TParamManager &p = GetParamManager();
    QString pasta = PerguntaPasta()(this, QStringLiteral("Selecione a pasta para salvar os arquivos do Sapiens"),
                                    p.GetParamValue(QStringLiteral("SapiensPastaPadrao")).toString());
    if (pasta.isEmpty())
        return;
    // NomeArquivo is appended directly, so the folder needs its slash: "C:/saida" becomes
    // "C:/saida/". Both separators are tested because Qt uses "/" while a native path may end
    // differently.
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QDir::separator()))
        pasta += QLatin1Char('/');
    // Remembered before the export runs, so the next dialog starts here even if the export fails.
    p.SetParamValue(QStringLiteral("SapiensPastaPadrao"), pasta);
    // The client and supplier accounts stay as the last search computed the rows with.
    const int cliente = Dm->Config.ContaCliente, fornecedor = Dm->Config.ContaFornecedor;
    // Suppose the search used client account 100 and the dialog has since stored 200: whatever the
    // load brings in, the two assignments below put 100 back, and 200 counts from the next search.
    Dm->CarregarConfiguracoes();
    Dm->Config.ContaCliente = cliente;
    Dm->Config.ContaFornecedor = fornecedor;
    // Date and batch number belong to this run and have no field in the settings dialog. They are
    // put in place before ExportarArquivo builds the content.
    Dm->Config.DataExportacao = QDateTime::currentDateTime();
    Dm->Config.Lote = Dm->ProximoLote();
    QByteArray arquivo;
    ExecutarNasLinhasDaGrade([&] { arquivo = Dm->ExportarArquivo(); });
    ExportacaoContabil::SalvarBytes(pasta + Dm->NomeArquivo(), arquivo);
    MostrarInformacao(QStringLiteral("Exportação realizada com sucessos!"));
}

TFormSapiensConfig::TFormSapiensConfig(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormSapiensConfig"));
    setWindowTitle(QStringLiteral("Configurações Sapiens"));
    EditFilial = ecSpin(TabDetalhes, "EditFilial", 9999);
    EditEmpresa = ecSpin(TabDetalhes, "EditEmpresa", 9999);
    LayoutDetalhes->addRow(QStringLiteral("Código da Filial:"), EditFilial);
    LayoutDetalhes->addRow(QStringLiteral("Código da Empresa:"), EditEmpresa);
    // Builds one box with three labelled spin boxes. edits holds the addresses of the member
    // pointers, so the loop can create each control and store it in the form. Names, addresses and
    // labels are matched by index, so both arrays must keep the order plain, discount, surcharge.
    const auto grupo = [this](const QString &titulo, const char *nomes[3], QSpinBox **edits[3]) {
        auto *g = new QGroupBox(titulo, TabDetalhes);
        auto *l = new QFormLayout(g);
        const QString rotulos[] = {QStringLiteral("Baixa:"), QStringLiteral("Baixa com Desconto:"),
                                   QStringLiteral("Baixa com Acréscimo:")};
        for (int i = 0; i < 3; ++i) {
            *edits[i] = ecSpin(g, nomes[i], 9999999);
            l->addRow(rotulos[i], *edits[i]);
        }
        LayoutDetalhes->addRow(g);
    };
    const char *clientes[3] = {"EditContaCliente", "EditContaClienteDesconto", "EditContaClienteJuro"};
    QSpinBox **editsClientes[3] = {&EditContaCliente, &EditContaClienteDesconto, &EditContaClienteJuro};
    grupo(QStringLiteral("Código da Conta Contábil para Clientes"), clientes, editsClientes);
    const char *fornecedores[3] = {"EditContaFornecedor", "EditContaFornecedorDesconto", "EditContaFornecedorJuro"};
    QSpinBox **editsFornecedores[3] = {&EditContaFornecedor, &EditContaFornecedorDesconto, &EditContaFornecedorJuro};
    grupo(QStringLiteral("Código da Conta Contábil para Fornecedores"), fornecedores, editsFornecedores);
    ButtonConfigurarCategorias = new QPushButton(QStringLiteral("Configurar Categorias"), TabDetalhes);
    ButtonConfigurarCategorias->setObjectName(QStringLiteral("ButtonConfigurarCategorias"));
    ButtonConfigurarCategorias->setToolTip(QStringLiteral("Configura as exceções por categorias"));
    LayoutDetalhes->addRow(ButtonConfigurarCategorias);
    // The exceptions are edited in a temporary data module with its lookups opened first. Nothing
    // happens when the module is not registered or is not an entity module. The slot catches
    // EError itself, since it does not go through executar as the menu actions do.
    connect(ButtonConfigurarCategorias, &QPushButton::clicked, this, [this] {
        try {
            if (TModule *m = GetModuleManager().FindModule(TSapiensCategoriaExcecaoModule::Id))
                if (auto *entidade = qobject_cast<TEntityModule *>(m)) {
                    TDmSapiens dm;
                    dm.OpenLookups();
                    entidade->Selecionar(&dm);
                }
        } catch (const EError &e) {
            MostrarErro(e.message());
        }
    });
}

// Each parameter name must match the one Confirmar uses for the same control, or an edit would be
// stored where it is never shown again.
void TFormSapiensConfig::FormShow()
{
    TFormBaseDialog::FormShow();
    EditFilial->setValue(ecParametro("SapiensFilial"));
    EditEmpresa->setValue(ecParametro("SapiensEmpresa"));
    EditContaCliente->setValue(ecParametro("SapiensContaCliente"));
    EditContaClienteDesconto->setValue(ecParametro("SapiensContaClienteDesconto"));
    EditContaClienteJuro->setValue(ecParametro("SapiensContaClienteJuro"));
    EditContaFornecedor->setValue(ecParametro("SapiensContaFornecedor"));
    EditContaFornecedorDesconto->setValue(ecParametro("SapiensContaFornecedorDesconto"));
    EditContaFornecedorJuro->setValue(ecParametro("SapiensContaFornecedorJuro"));
}

// New client and supplier accounts show up with the next search, because the export puts back
// those of the last one.
void TFormSapiensConfig::Confirmar()
{
    TParamManager &p = GetParamManager();
    p.SetParamValue(QStringLiteral("SapiensFilial"), EditFilial->value());
    p.SetParamValue(QStringLiteral("SapiensEmpresa"), EditEmpresa->value());
    p.SetParamValue(QStringLiteral("SapiensContaCliente"), EditContaCliente->value());
    p.SetParamValue(QStringLiteral("SapiensContaClienteDesconto"), EditContaClienteDesconto->value());
    p.SetParamValue(QStringLiteral("SapiensContaClienteJuro"), EditContaClienteJuro->value());
    p.SetParamValue(QStringLiteral("SapiensContaFornecedor"), EditContaFornecedor->value());
    p.SetParamValue(QStringLiteral("SapiensContaFornecedorDesconto"), EditContaFornecedorDesconto->value());
    p.SetParamValue(QStringLiteral("SapiensContaFornecedorJuro"), EditContaFornecedorJuro->value());
}

// ---- the category exceptions -----------------------------------------------------------------

TSapiensCategoriaExcecaoModule::TSapiensCategoriaExcecaoModule()
{
    ID = Id;
    MenuCategory = QStringLiteral("Ferramentas");
    MenuCaption = QStringLiteral("Sapiens - Categoria");
    // Classes are passed as meta-objects, so registering the module creates neither the data
    // module nor the form.
    DataModuleClass = &TDmSapiens::staticMetaObject;
    ManFormClass = &TFormSapiensCategoriaExcecaoMan::staticMetaObject;
}

TFormSapiensCategoriaExcecaoMan::TFormSapiensCategoriaExcecaoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormSapiensCategoriaExcecaoMan"));
    setWindowTitle(QStringLiteral("Categoria - Exceção"));
    FrameCategoria = new TFrameLookupV2(cxTabSheetDetalhes);
    FrameCategoria->setObjectName(QStringLiteral("FrameCategoria"));
    FrameCategoria->setMinimumWidth(260);
    LayoutDetalhes->addRow(QStringLiteral("Categoria:"), FrameCategoria);
    if (TabHistorico)
        PageControl->setTabVisible(PageControl->indexOf(TabHistorico), false);
    resize(420, 160);
}

// Covers a form destroyed without FormClose; after a normal close the second release changes
// nothing.
TFormSapiensCategoriaExcecaoMan::~TFormSapiensCategoriaExcecaoMan()
{
    soltarFiltro();
}

void TFormSapiensCategoriaExcecaoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    auto *dm = qobject_cast<TDmSapiens *>(value);
    if (!dm)
        return;
    // Without the categories module the control is not bound and m_categorias is not obtained,
    // which is why FormShow and soltarFiltro test it.
    if (TModule *m = GetModuleManager().FindModule(FinanceiroModuloIDs::Categorias)) {
        FrameCategoria->SetEntityModuleClass(*m->metaObject());
        FrameCategoria->SetDataBinding(&dm->cdsCategoriaExcecao->FieldByName(QStringLiteral("CATEGORIA_ID")));
        // This data module comes from the common lookup store and is not the form's own, so a
        // filter set on it would outlast the form unless it is released.
        m_categorias = GetLookup().Obter<TCategContaDM>();
    }
}

void TFormSapiensCategoriaExcecaoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    // Only payable and transfer categories are excepted.
    if (m_categorias)
        m_categorias->FiltrarCategorias(QStringLiteral("D"), true);
}

void TFormSapiensCategoriaExcecaoMan::FormClose(bool &liberar)
{
    TFormBaseEditDx::FormClose(liberar);
    soltarFiltro();
}

void TFormSapiensCategoriaExcecaoMan::soltarFiltro()
{
    if (m_categorias)
        m_categorias->cdsCategorias->SetFiltered(false);
}

// ---- start-up --------------------------------------------------------------------------------

void RegistrarExportacaoContabil()
{
    RegistrarParametrosDominio();
    RegistrarParametrosSapiens();
    TModuleManager &m = GetModuleManager();
    // The test keeps a repeated call from registering the module twice.
    if (!m.FindModule(TSapiensCategoriaExcecaoModule::Id))
        m.RegisterModule(new TSapiensCategoriaExcecaoModule);
    // The form is built inside the callback, so registering a screen creates none. It gets no
    // parent here and is handed to the main window at once.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormContmaticPhoenixCon"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormContmaticPhoenixCon);
    });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormDominioSistemasCon"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormDominioSistemasCon);
    });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormSapiensCon"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormSapiensCon); });
}
