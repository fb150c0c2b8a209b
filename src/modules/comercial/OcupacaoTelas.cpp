/*
 * Builds the occupancy query screens: branches, titles, aired against scheduled spots, sold
 * airtime, client situation, hours per client and political-airtime compensation. Each constructor
 * creates a data module, adds filter widgets and binds the module's dataset to the inherited grid
 * or pivot; FiltroPadrao then sets the starting filter values and AbrirDataSet passes the current
 * ones to the module. The check-combo configurators feed the multi-select filters from lookup
 * datasets, loading codes first and resolving descriptions by code. The module is the shared state
 * of a screen: cell styles, actions and detail grids read its current rows instead of keeping
 * copies. RegistrarConsultasOcupacao hands the form classes over by meta-object without creating a
 * form.
 */
#include "OcupacaoTelas.h"
#include "OcupacaoTelasApoio.h"

#include "BreakCom.h"
#include "ContratoConsultas.h"
#include "ContratoData.h"
#include "ContratoMan.h"
#include "ContratoRegras.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "ClienteModulos.h"
#include "OcupacaoData.h"
#include "MaterialForms.h"
#include "OcupacaoRegras.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgTituloForms.h"

#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/EntityModule.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/BaseMain.h"

#include "core/DmEmpresa.h"
#include "core/OrbentaLib.h"
#include "base/IniFile.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

#include <cmath>

using namespace OcupacaoTelasApoio;

// ---- configurators ----------------------------------------------------------------------------

void TConfiguradorComboEmpresas::CarregarCodigos()
{
    // The company dataset belongs to the shared TDmEmpresa, so it may already be open; it is
    // opened only when it is not and is left open afterwards.
    TDmEmpresa &empresas = GetDmEmpresa();
    TQueryDataSet &ds = *empresas.cdsEmpresas;
    if (!ds.Active())
        ds.Open();
    // The code list and the name map are rebuilt together, so that every code in m_codigos has its
    // name in m_nomes. Clearing just one would leave names of companies that are gone, or repeat
    // the codes on a second load.
    m_codigos.clear();
    m_nomes.clear();
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QString id = ds.ValueAt(r, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
        m_codigos << id;
        m_nomes.insert(id, ds.ValueAt(r, ds.FieldByName(QStringLiteral("NOME"))).toString());
    }
}

// Answers from the map filled by CarregarCodigos, without touching the dataset, so that method
// must have run first. An unknown code raises EError instead of giving an empty name, and
// descricao is then left unchanged.
void TConfiguradorComboEmpresas::DescricaoDoCodigo(const QString &codigo, QString &descricao)
{
    if (!m_nomes.contains(codigo))
        throw EError(QStringLiteral("Registro não encontrado."));
    descricao = m_nomes.value(codigo);
}

void TConfiguradorComboEmpresas::PreencherFiltroPadrao()
{
    // Clearing first makes the current company the sole selection; without it, earlier check marks
    // would stay next to it.
    Limpar();
    Selecionar(GetParamManager().CompanyID());
}

TConfiguradorComboRamoAtividades::TConfiguradorComboRamoAtividades(TCheckComboBox *combo) : TCheckComboHelper(combo) {}

// Must run before CarregarCodigos and DescricaoDoCodigo: both dereference m_dmRamo, which is
// created here, and read the dataset opened here.
void TConfiguradorComboRamoAtividades::Configurar()
{
    m_dmRamo = new TRamoDM(this);
    m_dmRamo->cdsRamos->Open();
}

void TConfiguradorComboRamoAtividades::CarregarCodigos()
{
    TQueryDataSet &ds = *m_dmRamo->cdsRamos;
    // The list is emptied before the rows are appended, so a repeated load does not double the
    // codes.
    m_codigos.clear();
    for (int r = 0; r < ds.RecordCount(); ++r)
        m_codigos << ds.ValueAt(r, ds.FieldByName(QStringLiteral("RAMO_ID"))).toString();
}

void TConfiguradorComboRamoAtividades::DescricaoDoCodigo(const QString &codigo, QString &descricao)
{
    TQueryDataSet &ds = *m_dmRamo->cdsRamos;
    // Locate does more than test for the code: it positions the dataset on the matching record,
    // and the DESCRICAO read below takes its value from that record. This moves the cursor of
    // cdsRamos for anything else that uses it.
    if (!ds.Locate(QStringLiteral("RAMO_ID"), TVariant(codigo)))
        throw EError(QStringLiteral("Registro não encontrado."));
    descricao = ds.FieldByName(QStringLiteral("DESCRICAO")).AsString();
}

TConfiguradorComboFormatos::TConfiguradorComboFormatos(TCheckComboBox *combo) : TCheckComboHelper(combo) {}

// Creates the format module that the two methods below rely on, so it has to come before them.
void TConfiguradorComboFormatos::Configurar()
{
    m_dmFormato = new TDMFormato(this);
    m_dmFormato->cdsFormato->Open();
}

void TConfiguradorComboFormatos::CarregarCodigos()
{
    TQueryDataSet &ds = *m_dmFormato->cdsFormato;
    m_codigos.clear();
    for (int r = 0; r < ds.RecordCount(); ++r)
        m_codigos << ds.ValueAt(r, ds.FieldByName(QStringLiteral("ID"))).toString();
}

void TConfiguradorComboFormatos::DescricaoDoCodigo(const QString &codigo, QString &descricao)
{
    TQueryDataSet &ds = *m_dmFormato->cdsFormato;
    // As with the branches, the description is read from the record on which Locate has just
    // placed the cursor; a code that is not found raises EError before the read.
    if (!ds.Locate(QStringLiteral("ID"), TVariant(codigo)))
        throw EError(QStringLiteral("Registro não encontrado."));
    descricao = ds.FieldByName(QStringLiteral("DESCRICAO")).AsString();
}

// ---- branches -----------------------------------------------------------------------------

namespace {

// The pie of the branches' shares, in ascending order of branch.
class TOcupacaoPizza : public QWidget
{
public:
    // The dataset is borrowed: the pie neither opens nor deletes it, and copes with a null or
    // closed one by painting just the background.
    TOcupacaoPizza(TDataSet *ds, QWidget *parent) : QWidget(parent), m_ds(ds) {}

protected:
    // Reads the dataset afresh on each paint and caches nothing, so after new data a plain
    // update() is enough to bring the chart up to date.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        if (!m_ds || !m_ds->Active())
            return;
        std::vector<std::pair<QString, double>> fatias;
        const TField &descricao = m_ds->FieldByName(QStringLiteral("DESCRICAO"));
        const TField &ocupado = m_ds->FieldByName(QStringLiteral("TEMPO_OCUPADO"));
        double total = 0;
        for (int r = 0; r < m_ds->RecordCount(); ++r) {
            const double v = double(m_ds->ValueAt(r, ocupado).toInt());
            fatias.emplace_back(m_ds->ValueAt(r, descricao).toString(), v);
            total += v;
        }
        // Pairs compare by description first and by value second, so slices and legend follow the
        // branch names and not the row order of the dataset, which the grid may show sorted by
        // share.
        std::sort(fatias.begin(), fatias.end());
        p.setRenderHint(QPainter::Antialiasing);
        p.drawText(QRect(0, 4, width(), 20), Qt::AlignHCenter, QStringLiteral("Ocupação"));
        // With no rows or no occupied time only the heading is drawn; going on would divide by a
        // zero total.
        if (total <= 0)
            return;
        // The pie takes at most half the width, leaving the rest for the legend, and keeps 30
        // pixels above and 10 below. A 600 x 400 widget gives min(300, 360) = 300, so the legend
        // squares start at x = 330.
        const int lado = std::min(width() / 2, height() - 40);
        const QRect area(10, 30, lado, lado);
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // 90 * 16 therefore starts at twelve o'clock, and the negative spans passed to drawPie run
        // clockwise.
        int inicio = 90 * 16;
        int y = 30;
        for (std::size_t i = 0; i < fatias.size(); ++i) {
            // Spreads the hues evenly round the colour circle: four slices get 0, 90, 180 and 270.
            // As i stays below the count, the hue stays below 360, the end of the range fromHsv
            // accepts.
            const QColor cor = QColor::fromHsv(int(i * 360 / std::max<std::size_t>(1, fatias.size())), 160, 230);
            // 5760 is a full circle in sixteenths of a degree (360 * 16). A branch with a quarter
            // of the total gets 1440, which is 90 degrees.
            const int angulo = int(std::lround(fatias[i].second / total * 5760));
            p.setBrush(cor);
            p.drawPie(area, inicio, -angulo);
            inicio -= angulo;
            p.fillRect(QRect(lado + 30, y + 3, 12, 12), cor);
            // The two-argument arg() replaces both markers in one pass, so a branch name that
            // itself contains a text like %2 is printed as it is.
            p.drawText(QPoint(lado + 48, y + 14),
                       QStringLiteral("%1: %2%").arg(fatias[i].first,
                                                     QLocale().toString(fatias[i].second * 100 / total, 'f', 2)));
            y += 20;
        }
    }

private:
    TDataSet *m_ds;
};

} // namespace

TFormOcupacaoRamo::TFormOcupacaoRamo(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormOcupacaoRamo"));
    setWindowTitle(QStringLiteral("Ocupação por Ramo de Atividades"));
    m_dm = new TDmOcupacaoRamo(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("&Período:"));
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsOcupacaoRamo);
    // The table and the chart as two levels.
    Niveis = new QTabWidget(LayoutControlConteudo);
    Niveis->setObjectName(QStringLiteral("Niveis"));
    // The grid leaves the content layout before it becomes a tab page; from then on the tab widget
    // is what the layout arranges.
    LayoutConteudo->removeWidget(Grid);
    Niveis->addTab(Grid, QStringLiteral("Dados"));
    Grafico = new TOcupacaoPizza(m_dm->cdsOcupacaoRamo, Niveis);
    Niveis->addTab(Grafico, QStringLiteral("Gráfico"));
    Niveis->setTabPosition(QTabWidget::South);
    LayoutConteudo->addWidget(Niveis);
}

void TFormOcupacaoRamo::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
}

void TFormOcupacaoRamo::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    Periodo->Validar(false);
}

void TFormOcupacaoRamo::AbrirDataSet()
{
    // The end date is the first argument and the start date the second, as in the other period
    // queries here. Both are dates, so swapping them would compile unnoticed.
    m_dm->Abrir(Periodo->DataFim(), Periodo->DataInicio());
    TGridDataController &c = Grid->Controller();
    // The column is looked up by field name after each opening, so the largest shares come first
    // again on every search. A negative index means the grid has no such column, and the order is
    // then left alone.
    const int percentual = c.IndexOfField(QStringLiteral("PERCENTUAL"));
    if (percentual >= 0)
        c.OrdenarPor(percentual, Qt::DescendingOrder);
    // The pie holds only a pointer to the dataset, so it has to be told to repaint once the rows
    // have changed.
    Grafico->update();
}

QString TFormOcupacaoRamo::GetTituloRelatorio()
{
    // The period text is appended directly to the window title, so any separator between the two
    // has to come from PeriodoPorExtenso.
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- titles -------------------------------------------------------------------------------

TFormOcupacaoTituloCon::TFormOcupacaoTituloCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormOcupacaoTituloCon"));
    setWindowTitle(QStringLiteral("Ocupação por Título"));
    m_dm = new TOcupacaoTituloDataDM(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("Período de Distribuição:"));
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsOcupacaoTitulo);
    // QUANTIDADE is summed with the others but left out of the time footer in the next call,
    // because it is a count and not a duration.
    ocupacaoSomar(*Grid, {QStringLiteral("QUANTIDADE"), QStringLiteral("TEMPO"), QStringLiteral("TEMPOTOTAL")});
    ocupacaoRodapeTempo(*Grid, {QStringLiteral("TEMPO"), QStringLiteral("TEMPOTOTAL")});
}

void TFormOcupacaoTituloCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
}

void TFormOcupacaoTituloCon::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    Periodo->Validar(false);
}

void TFormOcupacaoTituloCon::AbrirDataSet()
{
    m_dm->Abrir(Periodo->DataFim(), Periodo->DataInicio());
}

QString TFormOcupacaoTituloCon::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- broadcast verification ---------------------------------------------------------------

TFormVerificarIrradiacao::TFormVerificarIrradiacao(QWidget *parent) : TFormBaseConsultaPivot(parent)
{
    setObjectName(QStringLiteral("TFormVerificarIrradiacao"));
    setWindowTitle(QStringLiteral("Verificar Irradiação"));
    m_dm = new TDmIrradiacao(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("&Período:"));
    TPivotEngine &e = PivotGrid->engine();
    e.addField({QStringLiteral("Cliente"), QStringLiteral("DESCRICAO"), paRow});
    e.addField({QStringLiteral("Data"), QStringLiteral("DATA"), paColumn});
    // The one-letter figures name themselves on their field headers.
    const auto comDica = [](TPivotField f, const char *dica) {
        // f is taken by value, so the hint is set on a copy, which is returned ready for addField.
        f.hint = QString::fromUtf8(dica);
        return f;
    };
    e.addField(comDica({QStringLiteral("P"), QStringLiteral("TOTAL"), paData}, "Programadas"));
    e.addField(comDica({QStringLiteral("I"), QStringLiteral("IRRADIADO"), paData}, "Irradiadas"));
    e.addField(comDica({QStringLiteral("B"), QStringLiteral("CALHAUS"), paNone}, "Calhaus"));
    e.addField(comDica({QStringLiteral("C"), QStringLiteral("INSERCOES"), paNone}, "Contratadas"));
    // Captions go through fromUtf8 because one of them has an accented letter; the field names are
    // plain ASCII, for which fromLatin1 is enough.
    for (const auto &[nome, campo] : {std::pair{"Formato", "FORMATO"}, std::pair{"Material", "MATERIAL"},
                                      std::pair{"Titulos", "TITULOS"}, std::pair{"Código do Cliente", "CLIENTE_ID"}})
        e.addField({QString::fromUtf8(nome), QString::fromLatin1(campo), paNone});
    SetDataSet(m_dm->cdsVerificarIrradiacao);
    // The duplicated-material warning heads the content (none while duplicates are blocked).
    AvisoMaterialDuplicado = CriarAvisoMaterialDuplicado(LayoutControlConteudo);
    if (AvisoMaterialDuplicado)
        LayoutConteudo->insertWidget(0, AvisoMaterialDuplicado);

    auto *baixo = new QSplitter(Qt::Horizontal, LayoutControlConteudo);
    GridProgramado = new TGridView(baixo);
    GridProgramado->setObjectName(QStringLiteral("GridProgramado"));
    GridProgramado->SetDataSet(m_dm->cdsProgramado);
    GridIrradiado = new TGridView(baixo);
    GridIrradiado->setObjectName(QStringLiteral("GridIrradiado"));
    GridIrradiado->SetDataSet(m_dm->cdsIrradiado);
    // Prepares both detail grids alike: columns come from the dataset fields, with the width of a
    // "0" in the grid's font as the measure, then rows are sorted by the grid's own time field.
    // They start disabled, since no client and day is chosen yet; SelecaoAlterada enables them.
    for (auto [g, campo] : {std::pair{GridProgramado, "HORARIO"}, std::pair{GridIrradiado, "DATAHORA"}}) {
        g->Controller().CriarColunasDosCampos(g->objectName(), g->fontMetrics().horizontalAdvance(u'0'));
        const int i = g->Controller().IndexOfField(QString::fromLatin1(campo));
        if (i >= 0)
            g->Controller().OrdenarPor(i, Qt::AscendingOrder);
        g->AplicarColunas();
        g->setEnabled(false);
    }
    // The pivot is taken out of the content layout and put above the pair of detail grids, so the
    // user can drag the border between summary and detail.
    auto *divisor = new QSplitter(Qt::Vertical, LayoutControlConteudo);
    LayoutConteudo->removeWidget(PivotGrid);
    divisor->addWidget(PivotGrid);
    divisor->addWidget(baixo);
    LayoutConteudo->addWidget(divisor);

    ActionAbrirContrato = BarraFerramentas->addAction(QStringLiteral("Abrir Contrato"));
    ActionAbrirTitulo = BarraFerramentas->addAction(QStringLiteral("Abrir Título"));
    ActionAbrirMaterial = BarraFerramentas->addAction(QStringLiteral("Abrir Material"));
    // The same action objects serve the toolbar and the context menu, so the enabling done in
    // atualizarAcoes holds for both. With ActionsContextMenu, Qt builds the menu from the actions
    // added to the view.
    for (QAction *a : {ActionAbrirContrato, ActionAbrirTitulo, ActionAbrirMaterial})
        GridProgramado->View().addAction(a);
    GridProgramado->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionAbrirContrato, &QAction::triggered, this, [this] {
        executar([this] {
            // The module is created before the form that will use it, hence without a parent;
            // making it a child of the form afterwards ties its lifetime to the form's, and no
            // separate delete is needed.
            auto *dm = new TContratoDM(nullptr);
            auto *form = new TFormContratoMan(this);
            dm->setParent(form);
            form->SetDataModule(dm);
            form->Editar(m_dm->cdsProgramado->FieldByName(QStringLiteral("CONTRATO_ID")).AsString());
        });
    });
    connect(ActionAbrirTitulo, &QAction::triggered, this, [this] {
        executar([this] {
            TContratoDM dm;
            TQueryDataSet &contratos = *dm.DataSet();
            // Earlier conditions are cleared so that the contract ID is the one added here, and
            // the module is opened on that contract before it is passed on to the title form.
            contratos.ClearConditions();
            contratos.AddCondition(
                QStringLiteral("ID"), qcEqual,
                TVariant(m_dm->cdsProgramado->FieldByName(QStringLiteral("CONTRATO_ID")).AsString()));
            contratos.Open();
            AbrirFormTitulo(this, dm, m_dm->cdsProgramado->FieldByName(QStringLiteral("TITULO_ID")).AsString());
        });
    });
    connect(ActionAbrirMaterial, &QAction::triggered, this, [this] {
        executar([this] {
            // The ID is trimmed, so a value of blanks counts as no material and no form is
            // created. atualizarAcoes applies the same test when it enables the action.
            const QString material = m_dm->cdsProgramado->FieldByName(QStringLiteral("TEXTO_ID")).AsString().trimmed();
            if (!material.isEmpty())
                (new TFormMaterialMan(this))->Editar(material);
        });
    });
    // Both signals are needed: the actions depend on whether there are rows, which changes with
    // the data, and on the current row's TEXTO_ID, which changes as the cursor moves.
    connect(m_dm->cdsProgramado, &TDataSet::dataSetChanged, this, &TFormVerificarIrradiacao::atualizarAcoes);
    connect(m_dm->cdsProgramado, &TDataSet::scrolled, this, &TFormVerificarIrradiacao::atualizarAcoes);
    connect(PivotGrid, &TPivotGrid::selectionChanged, this, &TFormVerificarIrradiacao::SelecaoAlterada);

    // Alternating column backgrounds; red text where aired differs from scheduled.
    PivotGrid->setCellStyle([this](const TPivotMatrixCell &cell, TPivotCellStyle &style) {
        // Totals keep the style they came with; stripes and the red mark are for ordinary data
        // cells only.
        if (cell.kind != ckData || cell.total || cell.grandTotal)
            return;
        style.background = palette().color(cell.columnNode % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
        style.foreground = CelulaDivergente(PivotGrid->engine().drillDown(cell.rowNode, cell.columnNode))
                               ? QColor(Qt::red)
                               : palette().color(QPalette::Text);
    });
    atualizarAcoes();
}

// True as soon as one source row differs, with null counted as 0: 3 scheduled and null aired
// differ, null and 0 do not. Rows are compared singly, not summed, so rows of 3/2 and 2/3 mark the
// cell although both columns add up to 5.
bool TFormVerificarIrradiacao::CelulaDivergente(const QList<int> &registros) const
{
    TQueryDataSet &ds = *m_dm->cdsVerificarIrradiacao;
    const TField &total = ds.FieldByName(QStringLiteral("TOTAL"));
    const TField &irradiado = ds.FieldByName(QStringLiteral("IRRADIADO"));
    for (int r : registros) {
        const TVariant p = ds.ValueAt(r, total);
        const TVariant i = ds.ValueAt(r, irradiado);
        if ((p.isNullOrUnassigned() ? 0 : p.toInt()) != (i.isNullOrUnassigned() ? 0 : i.toInt()))
            return true;
    }
    return false;
}

void TFormVerificarIrradiacao::FiltroPadrao()
{
    TFormBaseConsultaPivot::FiltroPadrao();
    // Both ends of the period start at yesterday, a day that is already over, and not at today as
    // in the branch and title queries.
    const QDate ontem = QDate::currentDate().addDays(-1);
    Periodo->SetDataInicio(ontem);
    Periodo->SetDataFim(ontem);
}

void TFormVerificarIrradiacao::AntesDePesquisar()
{
    TFormBaseConsultaPivot::AntesDePesquisar();
    Periodo->Validar(false);
}

void TFormVerificarIrradiacao::AbrirDataSet()
{
    ExecutarComCursorEspera([this] { m_dm->AbrirVerificarIrradiacao(Periodo->DataFim(), Periodo->DataInicio()); });
    // The details still follow the selection made before the search; this call filters them again
    // from the new rows, or empties them when nothing is selected. It runs after the wait cursor's
    // scope has ended.
    SelecaoAlterada();
}

QString TFormVerificarIrradiacao::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// Brings the two lower grids in line with the pivot selection. Only the first selected source row
// counts: its client and day filter the details, even when the selection spans several clients or
// days. The indexes refer to rows of cdsVerificarIrradiacao, so they are used only while that
// dataset is active.
void TFormVerificarIrradiacao::SelecaoAlterada()
{
    const QList<int> linhas = PivotGrid->selectedSourceRows();
    TQueryDataSet &ds = *m_dm->cdsVerificarIrradiacao;
    const bool temLinha = !linhas.isEmpty() && ds.Active();
    if (temLinha) {
        const int r = linhas.first();
        m_dm->FiltrarHorarios(ds.ValueAt(r, ds.FieldByName(QStringLiteral("CLIENTE_ID"))).toString(),
                              ds.ValueAt(r, ds.FieldByName(QStringLiteral("DATA"))).toDateTime().date());
    }
    // Enabling has to precede the final atualizarAcoes, which reads the state of GridProgramado.
    // Filtering may already have triggered that method through the dataset signals, with the
    // previous state still in place; the last call settles the result.
    GridProgramado->setEnabled(temLinha);
    GridIrradiado->setEnabled(temLinha);
    GridProgramado->setVisible(true);
    if (!temLinha) {
        // Disabled grids show nothing.
        m_dm->FiltrarHorarios(QStringLiteral("-"), QDate(1900, 1, 1));
    }
    atualizarAcoes();
}

void TFormVerificarIrradiacao::atualizarAcoes()
{
    TQueryDataSet &p = *m_dm->cdsProgramado;
    // The grid's enabled state stands for a valid pivot selection, so a row left in the dataset is
    // not enough to allow the actions.
    const bool atual = p.Active() && !p.IsEmpty() && GridProgramado->isEnabled();
    ActionAbrirContrato->setEnabled(atual);
    ActionAbrirTitulo->setEnabled(atual);
    // The current record's field is read only when atual is true, because && stops at a false left
    // side; an inactive or empty dataset is never asked for TEXTO_ID.
    ActionAbrirMaterial->setEnabled(atual && !p.FieldByName(QStringLiteral("TEXTO_ID")).AsString().trimmed().isEmpty());
}

// ---- sold airtime -------------------------------------------------------------------------

TFormTempoVendido::TFormTempoVendido(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormTempoVendido"));
    setWindowTitle(QStringLiteral("Tempo Vendido x Tempo Veiculado"));
    m_dm = new TDmTempoVendido(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("&Período:"));
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsMateriais);
    // The two client name fields stay in the dataset, and only their grid columns are hidden. A
    // column that is not found is skipped.
    for (const char *oculto : {"CLIENTE_RAZAO", "CLIENTE_FANTASIA"}) {
        const int i = Grid->Controller().IndexOfField(QString::fromLatin1(oculto));
        if (i >= 0)
            Grid->Controller().Column(i).visible = false;
    }
    // One list feeds both calls, so each summed column is also shown as time in the footer. A new
    // duration column needs to be added only here.
    const QStringList tempos{QStringLiteral("TEMPOVEICULADO"), QStringLiteral("TEMPOVENDIDO"),
                             QStringLiteral("DIFERENCA"), QStringLiteral("TOTAL")};
    ocupacaoSomar(*Grid, tempos);
    ocupacaoRodapeTempo(*Grid, tempos);
    // Comes last, after the visibility and footer settings have been made on the controller.
    Grid->AplicarColunas();
}

void TFormTempoVendido::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    // Thirty days back up to today, both ends included, makes 31 calendar days: on 31 March the
    // range starts on 1 March.
    Periodo->SetDataInicio(QDate::currentDate().addDays(-30));
    Periodo->SetDataFim(QDate::currentDate());
}

// The period check sits in this hook here, while the other screens with a period do it in
// AntesDePesquisar.
void TFormTempoVendido::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    Periodo->Validar(false);
}

void TFormTempoVendido::AbrirDataSet()
{
    m_dm->Abrir(Periodo->DataFim(), Periodo->DataInicio());
}

QString TFormTempoVendido::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- client situation ---------------------------------------------------------------------

TFormClienteSituacaoCon::TFormClienteSituacaoCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormClienteSituacaoCon"));
    setWindowTitle(QStringLiteral("Situação do Cliente"));
    // The reference length is set through a static call, so it is not tied to this form; it is
    // done before the data module is created.
    TPrecoMedio::DefinirSegundos(ocupacaoSegundos());
    m_dm = new TDmClienteSituacao(this);
    ComboEmpresa = new TCheckComboBox(LayoutControlFiltros);
    ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
    ComboEmpresa->setMinimumWidth(220);
    // Positions 0 and 1 put the label and the combo ahead of the filters already in the layout;
    // the label must go in first to stand on the left.
    LayoutFiltros->insertWidget(0, ocupacaoRotulo(LayoutControlFiltros, QStringLiteral("Empresa:"), ComboEmpresa));
    LayoutFiltros->insertWidget(1, ComboEmpresa);
    m_configurador = TCheckComboHelper::Criar<TConfiguradorComboEmpresas>(ComboEmpresa);
    SetDataSet(m_dm->cds);
    // Rows are grouped by situation when that column exists; AposPesquisar later expands the
    // groups.
    const int situacao = Grid->Controller().IndexOfField(QStringLiteral("SITUACAO"));
    if (situacao >= 0)
        Grid->Controller().Agrupar(situacao);
    ActionAbrirCliente = BarraFerramentas->addAction(QStringLiteral("Abrir Cliente"));
    ActionAbrirCliente->setShortcut(QKeySequence(Qt::Key_F5));
    ActionAbrirContratos = BarraFerramentas->addAction(QStringLiteral("Abrir Contratos"));
    ActionAbrirContratos->setShortcut(QKeySequence(Qt::Key_F6));
    connect(ActionAbrirCliente, &QAction::triggered, this, [this] { executar([this] { AbrirRegistro(); }); });
    connect(ActionAbrirContratos, &QAction::triggered, this, [this] {
        executar([this] {
            // Without a current record there is no client code to open, so the action does
            // nothing.
            if (!m_dm->cds->Active() || m_dm->cds->IsEmpty())
                return;
            TFormContratoCon::Abrir(m_dm->cds->FieldByName(QStringLiteral("CODIGO")).AsString());
            // The search is repeated whatever happened in the contract window, as no result is
            // tested here, so changed contracts can show in the situation at once.
            Pesquisar();
        });
    });
}

void TFormClienteSituacaoCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    m_configurador->PreencherFiltroPadrao();
}

void TFormClienteSituacaoCon::AbrirDataSet()
{
    m_dm->Abrir(m_configurador->Selecionadas());
}

void TFormClienteSituacaoCon::AposPesquisar()
{
    TFormBaseConsultaGrid::AposPesquisar();
    // The situations' groups open: the clients are what the consult is for (and what prints).
    Grid->ExpandirTodos();
}

QString TFormClienteSituacaoCon::GetTituloRelatorio()
{
    // The companies come from the combo's checked texts. Filling both markers in a single arg()
    // call keeps a percent sign in a company name from being taken for a marker.
    return QStringLiteral("%1 - %2").arg(windowTitle(), ComboEmpresa->TextoMarcados());
}

void TFormClienteSituacaoCon::AbrirRegistro()
{
    if (!m_dm->cds->Active() || m_dm->cds->IsEmpty())
        return;
    // The cast gives null both when no client module is found and when the one found is not a
    // TEntityModule; in either case nothing opens. The list is searched again only if Editar
    // returns true, so an edit that reports false keeps the present rows.
    auto *modulo = dynamic_cast<TEntityModule *>(GetModuleManager().FindModule(ClienteModuloIDs::Clientes));
    if (modulo && modulo->Editar(m_dm->cds->FieldByName(QStringLiteral("CODIGO")).AsString()))
        Pesquisar();
}

// ---- occupancy per client -----------------------------------------------------------------

TFormOcupacaoPorCliente::TFormOcupacaoPorCliente(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormOcupacaoPorCliente"));
    setWindowTitle(QStringLiteral("Ocupação por Cliente"));
    m_dm = new TOcupacaoPorClienteDataDM(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("Período:"));
    FaixaHoraria = new THorarioFrame(LayoutControlFiltros);
    FaixaHoraria->setObjectName(QStringLiteral("FaixaHoraria"));
    LayoutFiltros->insertWidget(
        2, ocupacaoRotulo(LayoutControlFiltros, QStringLiteral("Faixa Horária:"), FaixaHoraria->EditInicio));
    LayoutFiltros->insertWidget(3, FaixaHoraria);
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsOcupacaoPorCliente);
    // The hour columns of the chosen range in the light 3-D colour.
    Grid->Model().EstiloCelula = [this](int, int column, int role) -> QVariant {
        // Called for each cell and role. An empty QVariant means no override, so other roles and
        // columns outside the range keep their usual look.
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return {};
        const TGridColumn &c = Grid->Controller().Column(column);
        // Hour columns are recognised by the field name alone: two characters, the first a digit,
        // such as "08". Renaming those fields, or adding another field with a name of that form,
        // would change what gets shaded.
        if (!c.field || c.field->FieldName().size() != 2 || !c.field->FieldName().at(0).isDigit())
            return {};
        const int hora = c.field->FieldName().toInt();
        // Both limits belong to the range: 8 to 18 shades "08" up to "18", eleven columns. They
        // come from the data module and not from the editors, so changing the filter does not by
        // itself move the shading.
        if (hora < m_dm->FaixaInicio() || hora > m_dm->FaixaFim())
            return {};
        return role == Qt::BackgroundRole ? QVariant(QBrush(palette().color(QPalette::Light)))
                                          : QVariant(QBrush(palette().color(QPalette::WindowText)));
    };
}

void TFormOcupacaoPorCliente::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
    // These values stand if GetIni throws; the same figures are the defaults of the two reads, for
    // a file that lacks the keys.
    int inicio = 8;
    int fim = 18;
    try {
        TIniFile &ini = GetIni();
        inicio = ini.readInteger(QStringLiteral("HorarioFrame"), QStringLiteral("HoraInicio"), 8);
        fim = ini.readInteger(QStringLiteral("HorarioFrame"), QStringLiteral("HoraFim"), 18);
    } catch (const std::exception &) {
        // Without a settings file the range is 8 to 18.
    }
    // The clamp guards against odd values in the settings file, since QTime is invalid for an hour
    // outside 0 to 23: a stored 30 becomes 23. The end is set to 59:59 so that the last hour
    // counts in full, 18 giving 18:59:59.
    FaixaHoraria->SetHoraInicio(QTime(std::clamp(inicio, 0, 23), 0, 0));
    FaixaHoraria->SetHoraFim(QTime(std::clamp(fim, 0, 23), 59, 59));
}

void TFormOcupacaoPorCliente::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    Periodo->Validar(false);
    FaixaHoraria->Validar();
}

void TFormOcupacaoPorCliente::AbrirDataSet()
{
    // Only the hours are passed on; the minutes and seconds of the editors are dropped, so an end
    // of 18:59:59 arrives as 18.
    m_dm->Abrir(FaixaHoraria->HoraInicio().hour(), FaixaHoraria->HoraFim().hour(), Periodo->DataFim(),
                Periodo->DataInicio());
}

void TFormOcupacaoPorCliente::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    try {
        TIniFile &ini = GetIni();
        // Stores the range held by the data module under the same section and keys that
        // FiltroPadrao reads, so the form next starts with the hours last searched.
        ini.writeInteger(QStringLiteral("HorarioFrame"), QStringLiteral("HoraInicio"), m_dm->FaixaInicio());
        ini.writeInteger(QStringLiteral("HorarioFrame"), QStringLiteral("HoraFim"), m_dm->FaixaFim());
        ini.save();
    } catch (const std::exception &) {
        // The range is a convenience: not remembered when the file cannot be written.
    }
    // The shading depends on the module's range, which is not cell data; repainting the viewport
    // makes the cells ask EstiloCelula again with the new limits. It stands outside the try block,
    // so it also happens when saving fails.
    Grid->View().viewport()->update();
}

QString TFormOcupacaoPorCliente::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- political-airtime compensation -------------------------------------------------------

TFormRessarcimentoHorarioPolitico::TFormRessarcimentoHorarioPolitico(QWidget *parent) : TFormBaseConsultaPivot(parent)
{
    setObjectName(QStringLiteral("TFormRessarcimentoHorarioPolitico"));
    setWindowTitle(QStringLiteral("Ressarcimento de IR - Horário Político"));
    m_dm = new TRessarcimentoHorarioPoliticoDM(this);
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("Período:"));
    ComboRamo = new TCheckComboBox(LayoutControlFiltros);
    ComboRamo->setObjectName(QStringLiteral("ComboRamo"));
    ComboRamo->setMaxVisibleItems(24);
    ComboRamo->setToolTip(QStringLiteral("Considera o cadastro do cliente"));
    ComboRamo->setMinimumWidth(200);
    ComboFormato = new TCheckComboBox(LayoutControlFiltros);
    ComboFormato->setObjectName(QStringLiteral("ComboFormato"));
    ComboFormato->setMinimumWidth(160);
    // Indexes 2 to 5 are filled in ascending order, which keeps each label directly before its
    // combo. Inserting out of order would shift the earlier ones.
    LayoutFiltros->insertWidget(2,
                                ocupacaoRotulo(LayoutControlFiltros, QStringLiteral("Ramo de Atividades:"), ComboRamo));
    LayoutFiltros->insertWidget(3, ComboRamo);
    LayoutFiltros->insertWidget(4, ocupacaoRotulo(LayoutControlFiltros, QStringLiteral("Formatos:"), ComboFormato));
    LayoutFiltros->insertWidget(5, ComboFormato);
    // Each configurator is bound to its combo at creation, so the combos have to exist by now.
    ConfiguradorComboRamo = TCheckComboHelper::Criar<TConfiguradorComboRamoAtividades>(ComboRamo);
    ConfiguradorComboFormato = TCheckComboHelper::Criar<TConfiguradorComboFormatos>(ComboFormato);
    TPivotEngine &e = PivotGrid->engine();
    e.addField({QStringLiteral("Data"), QStringLiteral("DATA"), paColumn});
    e.addField({QStringLiteral("Hora"), QStringLiteral("HORA"), paRow});
    e.addField({QStringLiteral("Qtde Inserções"), QStringLiteral("QTDE_INSERCOES"), paData});
    SetDataSet(m_dm->cdsRessarcimentoHorarioPolitico);
}

void TFormRessarcimentoHorarioPolitico::FiltroPadrao()
{
    TFormBaseConsultaPivot::FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    // daysInMonth gives the last day of the current month, leap years included, so in February
    // 2024 the period runs from the 1st to the 29th.
    Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    ConfiguradorComboRamo->PreencherFiltroPadrao();
    ConfiguradorComboFormato->PreencherFiltroPadrao();
}

void TFormRessarcimentoHorarioPolitico::AntesDePesquisar()
{
    TFormBaseConsultaPivot::AntesDePesquisar();
    Periodo->Validar(false);
}

void TFormRessarcimentoHorarioPolitico::AbrirDataSet()
{
    const QStringList formatos = ConfiguradorComboFormato->Selecionadas();
    const QStringList ramos = ConfiguradorComboRamo->Selecionadas();
    // Branches come before formats; both are string lists, so the compiler would not notice them
    // swapped, and the mistake would filter each field by the other's codes.
    m_dm->Abrir(ramos, formatos, Periodo->DataFim(), Periodo->DataInicio());
}

QString TFormRessarcimentoHorarioPolitico::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- registration -------------------------------------------------------------------------

void RegistrarConsultasOcupacao()
{
    // Each row joins a screen ID, a group text, a caption and the form's meta-object. Each form
    // class needs its own Q_OBJECT: without it, staticMetaObject would silently name the base
    // class's. Captions repeat the window titles set in the constructors, so a renamed screen has
    // to be changed in both places.
    ocupacaoRegistrar({
        {OcupacaoTelasIDs::OcupacaoComercial, "OPEC", "Ocupação Comercial", &TFormOcupacaoComercial::staticMetaObject},
        {OcupacaoTelasIDs::OcupacaoRamo, "OPEC", "Ocupação por Ramo de Atividades",
         &TFormOcupacaoRamo::staticMetaObject},
        {OcupacaoTelasIDs::OcupacaoTitulo, "OPEC", "Ocupação por Título", &TFormOcupacaoTituloCon::staticMetaObject},
        {OcupacaoTelasIDs::VerificarIrradiacao, "OPEC", "Verificar Irradiação",
         &TFormVerificarIrradiacao::staticMetaObject},
        {OcupacaoTelasIDs::TempoVendido, "OPEC", "Tempo Vendido x Tempo Veiculado",
         &TFormTempoVendido::staticMetaObject},
        {OcupacaoTelasIDs::ClienteSituacao, "&Relatórios", "Situação do Cliente",
         &TFormClienteSituacaoCon::staticMetaObject},
        {OcupacaoTelasIDs::OcupacaoPorCliente, "OPEC", "Ocupação por Cliente",
         &TFormOcupacaoPorCliente::staticMetaObject},
        {OcupacaoTelasIDs::RessarcimentoHorarioPolitico, "&Relatórios", "Ressarcimento de IR - Horário Político",
         &TFormRessarcimentoHorarioPolitico::staticMetaObject},
    });
}
