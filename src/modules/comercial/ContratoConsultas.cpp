/*
 * Implements three consult screens of the commercial module: contracts, consolidated sales and
 * scheduled titles. Each constructor builds the filter controls, ties the grid to a data module
 * and installs the callbacks that colour or embolden rows. FiltroPadrao fills in the starting
 * filters, and AplicarFiltros turns them into query conditions, except for the scheduled titles,
 * whose AbrirDataSet hands them to the data module. The row actions open the contract or title
 * forms, and a form that reports a change leads to a new search through Pesquisar.
 */
#include "ContratoConsultas.h"
#include "ComercialEdicao.h"

#include "ContratoConsultaFiltro.h"
#include "ContratoData.h"
#include "ContratoDialogos.h"
#include "ContratoMan.h"
#include "DmClientes.h"
#include "MaterialData.h"
#include "ProgTituloForms.h"
#include "ServicoComercial.h"
#include "TitulosProgramadosData.h"
#include "VendasConsolidadasData.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"
#include "ui/main/IntegracaoFactory.h"
#include "audio/ArquivoPlayer.h"

#include "base/IniFile.h"

#include "data/Field.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/DmUsuario.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <algorithm>

namespace {

// The permission check takes this number as text, together with the current company, so the right
// can differ from one company to another.
inline constexpr int consultasDireitoContratosDeTodos = 15;

QLabel *consultasRotulo(QWidget *parent, const QString &texto, QWidget *buddy)
{
    auto *l = new QLabel(texto, parent);
    // With a buddy set, the mnemonic of a text such as "&Contato:" moves the focus to the control
    // beside the label.
    l->setBuddy(buddy);
    return l;
}

} // namespace

// ---- contracts -------------------------------------------------------------------------------

TFormContratoCon::TFormContratoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormContratoCon"));
    setWindowTitle(QStringLiteral("Contratos"));
    Editor = this;
    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    ComboSituacao->addItems(TContratoConsultaFiltro::Situacoes());
    // Because the combo is editable, its text can be cleared or match no entry, so AplicarFiltros
    // looks the text up instead of relying on the current index.
    ComboSituacao->setEditable(true);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    GrupoContato = new QGroupBox(LayoutControlFiltros);
    GrupoContato->setObjectName(QStringLiteral("GrupoContato"));
    auto *gc = new QHBoxLayout(GrupoContato);
    gc->setContentsMargins(4, 0, 4, 0);
    ComboContato = new QComboBox(GrupoContato);
    ComboContato->setObjectName(QStringLiteral("ComboContato"));
    ComboContato->setToolTip(
        QStringLiteral("Ao selecionar um contato, somente os contratos deste contato serão pesquisados"));
    ComboContato->setMinimumWidth(180);
    gc->addWidget(consultasRotulo(GrupoContato, QStringLiteral("&Contato:"), ComboContato));
    gc->addWidget(ComboContato);
    // The positions from 0 to 3 put these controls ahead of the ones the base has already placed
    // in the layout.
    LayoutFiltros->insertWidget(0, consultasRotulo(LayoutControlFiltros, QStringLiteral("Situação:"), ComboSituacao));
    LayoutFiltros->insertWidget(1, ComboSituacao);
    LayoutFiltros->insertWidget(2, Periodo);
    LayoutFiltros->insertWidget(3, GrupoContato);
    // Connected only after the combo is filled and Periodo exists: adding the first items moves
    // the current index from -1 to 0, which would already run situacaoAlterada.
    connect(ComboSituacao, &QComboBox::currentIndexChanged, this, [this] { situacaoAlterada(); });

    m_dm = new TContratoDM(this);
    SetDataModule(m_dm);
    ActionCopiarContrato = new QAction(QStringLiteral("Copiar Contrato..."), this);
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->View().addAction(ActionCopiarContrato);
    connect(ActionCopiarContrato, &QAction::triggered, this, [this] { ExecutarNaTela([this] { CopiarContrato(); }); });
    // Contracts running today in bold.
    Grid->Model().RegistroNegrito = [this](int record) {
        const TVariant datai =
            Grid->Controller().Value(record, Grid->Controller().IndexOfField(QStringLiteral("DATAI")));
        const TVariant dataf =
            Grid->Controller().Value(record, Grid->Controller().IndexOfField(QStringLiteral("DATAF")));
        // The null tests come before the conversion to dates; a contract with either end missing
        // is not shown in bold.
        return !datai.isNullOrUnassigned() && !dataf.isNullOrUnassigned()
               && TContratoConsultaFiltro::NoAr(datai.toDateTime().date(), dataf.toDateTime().date(),
                                                QDate::currentDate());
    };
    // The choice of company is held in a replaceable member, so CopiarContrato does not depend on
    // this dialog. An empty result means that the dialog was not accepted.
    EscolherEmpresaDestino = [this] {
        TContratoCopiaForm dialogo(this);
        return dialogo.exec() == mrOk ? dialogo.EmpresaDestino() : QString();
    };
}

bool TFormContratoCon::Novo(TQueryDataSet &)
{
    // The edit form shares the consult's data module; true starts a new contract, false in Editar
    // opens the current one.
    return AbrirEdicaoCadastro<TFormContratoMan>(this, m_dm, true);
}

bool TFormContratoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContratoMan>(this, m_dm, false);
}

bool TFormContratoCon::grupoContatoHabilitado() const
{
    // A user not tied to a contact may choose freely, and the permission is not even asked for.
    // One who is tied to a contact needs the right in the current company.
    return GetDmUsuario().UsuarioContato().isEmpty()
           || GetAutorizacao().HasPermission(QString::number(consultasDireitoContratosDeTodos),
                                             GetParamManager().CompanyID());
}

void TFormContratoCon::situacaoAlterada()
{
    // The dates start out invalid, and an invalid date empties its end of the period. Choosing a
    // situation therefore replaces whatever had been typed there.
    QDate inicio, fim;
    TContratoConsultaFiltro::PeriodoDaSituacao(TSituacaoContrato(ComboSituacao->currentIndex()), QDate::currentDate(),
                                               inicio, fim);
    Periodo->SetDataInicio(inicio);
    Periodo->SetDataFim(fim);
}

void TFormContratoCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *DataSet();
    // The consult lists the contracts of the current company only; CopiarContrato relies on this
    // when it decides whether to search again.
    ds.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
    // The server holds a salesperson without right 15 to his own contact whatever is asked.
    const QString contato =
        GrupoContato->isEnabled() ? ComboContato->currentData().toString() : GetDmUsuario().UsuarioContato();
    // The contact condition is added even when the contact is empty, which is how "every contact
    // allowed" is requested.
    ds.AddCondition(TContratoConsultaFiltro::CondicaoContato(contato));
    // findText compares the whole text and its case, so "no ar" does not find "No Ar" and gives
    // -1. Both that and a blank text become scNenhuma, which Condicoes accepts only when the
    // period is empty.
    const int indice = ComboSituacao->findText(ComboSituacao->currentText());
    const TSituacaoContrato situacao =
        ComboSituacao->currentText().trimmed().isEmpty() || indice < 0 ? scNenhuma : TSituacaoContrato(indice);
    QList<TCondicaoDataContrato> condicoes;
    try {
        condicoes = TContratoConsultaFiltro::Condicoes(situacao, Periodo->DataInicio(), Periodo->DataFim());
    } catch (const EValidationError &e) {
        // The message is kept and the combo is attached to the exception, as the control the error
        // is about.
        throw EValidationError(e.message(), ComboSituacao);
    }
    // There are at most two conditions. "No Ar" with its proposed period, from today with an open
    // end, gives just one: DATAF on or after today.
    for (const TCondicaoDataContrato &c : condicoes)
        ds.AddCondition(c.campo, c.condicao, TVariant(TDateTime::fromDate(c.data)), false);
}

void TFormContratoCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    const bool habilitado = grupoContatoHabilitado();
    // AplicarFiltros reads this enabled state to decide between the chosen contact and the user's
    // own.
    GrupoContato->setEnabled(habilitado);
    ComboContato->clear();
    // The blank entry carries an empty id and stands for no particular contact. When the group is
    // disabled it remains the only entry.
    ComboContato->addItem(QString(), QString());
    const QString proprio = GetDmUsuario().UsuarioContato();
    if (habilitado) {
        ExecutarNaTela([this] {
            // A separate, temporary module reads the contacts, so the consult's own data module is
            // not touched; it is destroyed when the block ends.
            TContatoDM contatos;
            TQueryDataSet &c = *contatos.cdsContatos;
            c.Open();
            for (c.First(); !c.Eof(); c.Next())
                ComboContato->addItem(c.FieldByName(QStringLiteral("NOME")).AsString(),
                                      c.FieldByName(QStringLiteral("CODIGO")).AsString());
        });
    }
    // Salespeople start on contracts that ended in the last 15 days or end in the next 15, and the
    // search runs as the form opens. Other users start on the running contracts.
    if (!proprio.isEmpty()) {
        ComboSituacao->setCurrentIndex(scVencidosVencendo);
        // Called explicitly because setCurrentIndex emits nothing when the index is already the
        // current one; dates typed earlier would otherwise stay in the period. The same holds for
        // the other branch.
        situacaoAlterada();
        // The user's own contact is found only if the list was loaded above. With the group
        // disabled the search gives -1, and AplicarFiltros supplies the contact instead.
        const int i = ComboContato->findData(proprio);
        if (i >= 0)
            ComboContato->setCurrentIndex(i);
        PesquisarOnShow = true;
    } else {
        ComboSituacao->setCurrentIndex(scNoAr);
        situacaoAlterada();
    }
}

void TFormContratoCon::OrdenacaoPadrao()
{
    // Contracts that end last come first; those with the same end are ordered by their start, the
    // latest first.
    TGridDataController &c = Grid->Controller();
    c.OrdenarPor(c.IndexOfField(QStringLiteral("DATAF")), Qt::DescendingOrder);
    c.OrdenarPor(c.IndexOfField(QStringLiteral("DATAI")), Qt::DescendingOrder, true);
}

QString TFormContratoCon::GetTituloRelatorio()
{
    return QStringLiteral("%1 - %2").arg(windowTitle(), ComboSituacao->currentText()) + Periodo->PeriodoPorExtenso();
}

void TFormContratoCon::CopiarContrato()
{
    TDataSet &ds = *m_dm->cdsContratos;
    // Without a current contract there is nothing to copy, so the user is not asked for a company.
    if (!ds.Active() || ds.IsEmpty())
        return;
    // An unset callback counts as a cancelled choice, the same as an empty company.
    const QString destino = EscolherEmpresaDestino ? EscolherEmpresaDestino() : QString();
    if (destino.isEmpty())
        return;
    const QString origem = ds.FieldByName(QStringLiteral("ID")).AsString();
    // Stays false until the service reports success, so the event, the message and the new search
    // below are reached only after a completed copy.
    bool copiado = false;
    ExecutarComCursorEspera([&] { copiado = ServicoComercial()->CopiarContrato(origem, destino); });
    if (!copiado)
        return;
    GetAnalytics().TrackEvent(QStringLiteral("Comercial"), QStringLiteral("Contrato Copiado"));
    MostrarInformacao(MensagemCopia);
    // A copy made to another company would not appear in this list, which is limited to the
    // current one, so the search is repeated only when both are the same. The company id is
    // trimmed before the comparison.
    if (destino == GetParamManager().CompanyID().trimmed() && DataSet()->CanRefresh())
        Pesquisar();
}

void TFormContratoCon::Abrir(const QString &ClienteID)
{
    // The client id must not be empty. The assertion checks this in debug builds only, so callers
    // have to guarantee it.
    Q_ASSERT(!ClienteID.isEmpty());
    // The form lives on the stack, which works because ExecutarModal returns only after the
    // consult has been closed.
    TFormContratoCon consulta(nullptr);
    TQueryDataSet &ds = *consulta.DataSet();
    ds.Close();
    // Conditions already on the dataset are dropped, leaving company and client as the only two.
    ds.ClearConditions();
    ds.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
    ds.AddCondition(QStringLiteral("CLIENTE"), qcEqual, TVariant(ClienteID), false);
    ds.Open();
    // The rows are already loaded, and a search on showing would apply the screen's filters over
    // them. The default filter is switched off as well, because FiltroPadrao turns PesquisarOnShow
    // back on for a user tied to a contact.
    consulta.PesquisarOnShow = false;
    consulta.FiltroPadraoOnShow = false;
    consulta.ExecutarModal();
}

// ---- consolidated sales ----------------------------------------------------------------------

TFormVendasConsolidadas::TFormVendasConsolidadas(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormVendasConsolidadas"));
    setWindowTitle(QStringLiteral("Vendas Consolidadas"));
    m_dm = new TDmVendasConsolidadasData(this);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    LayoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Período:"), LayoutControlFiltros));
    LayoutFiltros->insertWidget(1, Periodo);
    EditSemana = new QSpinBox(LayoutControlFiltros);
    EditSemana->setObjectName(QStringLiteral("EditSemana"));
    // Zero stands for no week chosen, so a valid week starts at 1.
    EditSemana->setRange(0, 99999);
    LabelInicioSemana = new QLabel(LayoutControlFiltros);
    LabelInicioSemana->setObjectName(QStringLiteral("LabelInicioSemana"));
    LabelInicioSemana->setToolTip(QStringLiteral("Data início da semana"));
    if (m_dm->Customizado()) {
        LayoutFiltros->insertWidget(2, consultasRotulo(LayoutControlFiltros, QStringLiteral("Semana:"), EditSemana));
        LayoutFiltros->insertWidget(3, EditSemana);
        LayoutFiltros->insertWidget(4, LabelInicioSemana);
    } else {
        // Outside the customised mode the two controls are in no layout, so they must be hidden or
        // they would appear over the corner of the filter panel. They still exist, which lets the
        // other methods use EditSemana without testing for it.
        EditSemana->hide();
        LabelInicioSemana->hide();
    }
    connect(EditSemana, &QSpinBox::valueChanged, this, [this] { semanaAlterada(); });
    SetDataSet(m_dm->DataSet());
    // The week's balance: red below zero, blue above.
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        // An empty QVariant leaves the cell in its default style. Only the text colour of the
        // balance column is handled.
        if (role != Qt::ForegroundRole || !m_dm->Customizado())
            return {};
        const TGridColumn &c = Grid->Controller().Column(column);
        // A column may have no field behind it, so the pointer is tested before the name is read.
        if (!c.field || c.field->FieldName() != QStringLiteral("SALDO_VENDAS_DISTRIBUICOES"))
            return {};
        // A balance of -3 is painted red, 5 blue, and 0 keeps the default colour.
        const qint64 saldo = Grid->Controller().Value(record, column).toInt();
        return saldo < 0 ? QVariant(QBrush(Qt::red)) : saldo > 0 ? QVariant(QBrush(Qt::blue)) : QVariant();
    };
    // The spin box starts at 0 and has sent no signal yet, so the label needs this first call to
    // show its placeholder.
    semanaAlterada();
}

TFormVendasConsolidadas::~TFormVendasConsolidadas()
{
    // The week comes back the next time the consult opens.
    try {
        // An exception must not leave a destructor, as that would end the program; the catch below
        // therefore takes everything derived from std::exception.
        GetIni().writeInteger(QStringLiteral("VendasConsolidadas"), QStringLiteral("EditSemana"), EditSemana->value());
    } catch (const std::exception &) {
        // The settings file is a convenience: the week is simply not remembered.
    }
}

void TFormVendasConsolidadas::semanaAlterada()
{
    // Week 0 has no start date, so the label shows the date pattern instead.
    LabelInicioSemana->setText(
        EditSemana->value() > 0
            ? TTarvinSemanaUtils::InicioSemana(EditSemana->value()).toString(QStringLiteral("dd/MM/yyyy"))
            : QStringLiteral("dd/mm/aaaa"));
}

void TFormVendasConsolidadas::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    TQueryDataSet &ds = *DataSet();
    // The two ends are independent: with only a start, the consult returns the sales from that day
    // on.
    if (!Periodo->InicioVazio())
        ds.AddCondition(QStringLiteral("DATA"), qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())),
                        false);
    if (!Periodo->FimVazio())
        ds.AddCondition(QStringLiteral("DATA"), qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())),
                        false);
    // The week goes to the data module rather than becoming a condition here, and only in the
    // customised mode.
    if (m_dm->Customizado())
        m_dm->DefinirSemana(EditSemana->value());
}

void TFormVendasConsolidadas::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    try {
        // The spin box clamps the stored number to 0 to 99999, and a change of value refreshes the
        // label through semanaAlterada. A setting that cannot be read counts as week 0.
        EditSemana->setValue(
            GetIni().readInteger(QStringLiteral("VendasConsolidadas"), QStringLiteral("EditSemana"), 0));
    } catch (const std::exception &) {
        EditSemana->setValue(0);
    }
}

QString TFormVendasConsolidadas::GetTituloRelatorio()
{
    // In the customised mode the report title names the week and leaves the period out.
    if (m_dm->Customizado())
        return QStringLiteral("%1 - Semana %2").arg(windowTitle()).arg(EditSemana->value());
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

void TFormVendasConsolidadas::AbrirRegistro()
{
    TDataSet &ds = *DataSet();
    if (!ds.Active() || ds.IsEmpty())
        return;
    // The module is created without an owner and then handed to the form, so it lives exactly as
    // long as the form, which in turn is owned by this consult.
    auto *dm = new TContratoDM(nullptr);
    auto *form = new TFormContratoMan(this);
    dm->setParent(form);
    form->SetDataModule(dm);
    // ID is the contract's id in this dataset. The sales are searched again only when the form
    // returns true.
    if (form->Editar(ds.FieldByName(QStringLiteral("ID")).AsString()))
        Pesquisar();
}

// ---- scheduled titles ------------------------------------------------------------------------

TFormTitulosProgramados::TFormTitulosProgramados(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormTitulosProgramados"));
    setWindowTitle(QStringLiteral("Títulos Programados"));
    m_dm = new TTitulosProgramadosDM(this);
    EditData = new TEditData(LayoutControlFiltros);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditFiltrar = new QLineEdit(LayoutControlFiltros);
    EditFiltrar->setObjectName(QStringLiteral("EditFiltrar"));
    CheckSemMaterial = new QCheckBox(QStringLiteral("&Sem material"), LayoutControlFiltros);
    CheckSemMaterial->setObjectName(QStringLiteral("CheckSemMaterial"));
    CheckQuantidadeErrada = new QCheckBox(QStringLiteral("&Quantidade errada"), LayoutControlFiltros);
    CheckQuantidadeErrada->setObjectName(QStringLiteral("CheckQuantidadeErrada"));
    LayoutFiltros->insertWidget(0, consultasRotulo(LayoutControlFiltros, QStringLiteral("&Data:"), EditData));
    LayoutFiltros->insertWidget(1, EditData);
    LayoutFiltros->insertWidget(2, consultasRotulo(LayoutControlFiltros, QStringLiteral("&Filtrar:"), EditFiltrar));
    LayoutFiltros->insertWidget(3, EditFiltrar);
    LayoutFiltros->insertWidget(4, CheckSemMaterial);
    LayoutFiltros->insertWidget(5, CheckQuantidadeErrada);
    // This screen narrows its rows with EditFiltrar, so the base's own search group is not shown.
    GrupoPesquisarEm->hide();
    SetDataSet(m_dm->cdsTitulosProgramados);
    // Typing filters the titles already open without running a new search. Before the first search
    // there is nothing to filter; AbrirDataSet applies the text then.
    connect(EditFiltrar, &QLineEdit::textChanged, this, [this] {
        if (m_dm->cdsTitulosProgramados->Active())
            ExecutarNaTela([this] { m_dm->Filtrar(EditFiltrar->text(), CheckQuantidadeErrada->isChecked()); });
    });
    // The titles' actions, and the insertions as the detail level of the titles grid.
    ActionAbrirTitulo = new QAction(QStringLiteral("Abrir Título"), this);
    ActionAbrirContrato = new QAction(QStringLiteral("Abrir Contrato"), this);
    ActionAbrirMateriais = new QAction(QStringLiteral("Abrir Materiais"), this);
    ActionReproduzir = new QAction(QStringLiteral("Reproduzir"), this);
    // The first callback only looks the title up in a set, so the grid can tell which rows expand
    // without building anything. The second creates the insertions grid when it is asked for.
    Grid->SetDetalhe([this](int record) { return m_titulosComInsercoes.contains(tituloId(record)); },
                     [this](int record, QWidget *dono) { return criarInsercoes(record, dono); });
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->View().addAction(ActionAbrirTitulo);
    Grid->View().addAction(ActionAbrirContrato);
    // Inserted before ActionAbrirContrato, so the menu reads title, materials, contract.
    // ActionReproduzir is absent here because it belongs to the insertion grids.
    Grid->View().insertAction(ActionAbrirContrato, ActionAbrirMateriais);
    connect(ActionAbrirMateriais, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirTitulo(true); }); });
    connect(ActionAbrirTitulo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirTitulo(); }); });
    connect(ActionAbrirContrato, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirContrato(); }); });
    connect(ActionReproduzir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Reproduzir(); }); });
    // The double click goes through the action, and triggering a disabled action does nothing, so
    // the rules of atualizarAcoes apply here as well.
    connect(Grid, &TGridView::recordDoubleClicked, ActionAbrirTitulo, &QAction::trigger);
    connect(Grid, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoes(); });
    // A title whose contracted and programmed counts differ in red.
    Grid->Model().EstiloCelula = [this](int record, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        // The column argument is ignored, so the whole row turns red: 10 contracted against 8
        // programmed is marked, 10 against 10 is not. If either field has no column, no row is
        // marked.
        TGridDataController &c = Grid->Controller();
        const int contratadas = c.IndexOfField(QStringLiteral("CONTRATADAS"));
        const int programadas = c.IndexOfField(QStringLiteral("PROGRAMADAS"));
        if (contratadas < 0 || programadas < 0)
            return {};
        return c.Value(record, contratadas).toInt() != c.Value(record, programadas).toInt() ? QVariant(QBrush(Qt::red))
                                                                                            : QVariant();
    };
}

TFormTitulosProgramados::~TFormTitulosProgramados()
{
    // The grid outlives this part of the form and is hidden (and asked for its rows) as the
    // base's destructor closes it; its detail callbacks read this form's members.
    Grid->EsquecerDetalhe();
}

void TFormTitulosProgramados::atualizarAcoes()
{
    // The title's actions need both a focused title and module 2 as the current one. Playing
    // depends only on a focused insertion, whatever the module.
    const bool titulo = ModuloAtual() == 2 && Grid->FocusedRecord() >= 0;
    ActionAbrirTitulo->setEnabled(titulo);
    ActionAbrirContrato->setEnabled(titulo);
    ActionAbrirMateriais->setEnabled(titulo);
    ActionReproduzir->setEnabled(m_insercoesAtual && m_insercoesAtual->FocusedRecord() >= 0);
}

QString TFormTitulosProgramados::tituloId(int registroTitulo) const
{
    TQueryDataSet &t = *m_dm->cdsTitulosProgramados;
    if (!t.Active() || registroTitulo < 0)
        return {};
    // The id is trimmed here and in AbrirDataSet alike; the lookup in m_titulosComInsercoes
    // depends on both forms being the same.
    return t.ValueAt(registroTitulo, t.FieldByName(QStringLiteral("TITULO_ID"))).toString().trimmed();
}

QWidget *TFormTitulosProgramados::criarInsercoes(int registroTitulo, QWidget *parent)
{
    TQueryDataSet &todas = *m_dm->cdsInsercoesTitulosProgramados;
    if (!todas.Active())
        return nullptr;
    // Every insertion of the day is read with the titles; each title's grid shows its own on a
    // cursor of its own over the same rows.
    auto *grid = new TGridView(parent);
    grid->setObjectName(QStringLiteral("GridInsercoes"));
    // The grid owns the cloned dataset, so both go away together.
    auto *insercoes = new TQueryDataSet(grid);
    insercoes->CloneCursor(todas, false);
    // The handlers that format the displayed text are copied field by field, so that the clone
    // shows values as the source does. Pairing by index relies on both having the same field
    // order.
    for (int i = 0; i < todas.FieldCount(); ++i)
        insercoes->Fields(i).OnGetValueText = todas.Fields(i).OnGetValueText;
    // Each clone is restricted to one title; quotes in the id are doubled to keep the filter text
    // well formed.
    insercoes->SetFilter(
        QStringLiteral("TITULO_ID = '%1'").arg(tituloId(registroTitulo).replace(u'\'', QStringLiteral("''"))));
    insercoes->SetFiltered(true);
    grid->SetDataSet(insercoes);
    grid->Controller().SetKeyFieldNames(QStringLiteral("COMERCIAL_ID"));
    // With a grid helper, the columns come from its configuration; without one, they are created
    // from the fields and then applied.
    if (TGridHelper *helper = GridHelper())
        helper->Configurar(*grid);
    else {
        grid->Controller().CriarColunasDosCampos(grid->objectName());
        grid->AplicarColunas();
    }
    grid->SetFilterBoxAlwaysVisible(false);
    // As tall as its rows, up to ten of them; more scroll inside it.
    const int linhas = std::clamp(grid->RowCount(), 1, 10);
    grid->setFixedHeight(grid->Header()->sizeHint().height() + linhas * (grid->fontMetrics().height() + 6) + 6);
    grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->View().addAction(ActionReproduzir);
    // A QPointer turns null when its grid is destroyed, so the remembered insertions grid cannot
    // be left pointing at a deleted one.
    const QPointer<TGridView> guarda(grid);
    connect(grid, &TGridView::focusedRecordChanged, this, [this, guarda, registroTitulo](int) {
        m_insercoesAtual = guarda;
        // An insertion's title is the current title: the title's actions act on it.
        if (Grid->FocusedRecord() != registroTitulo)
            Grid->SetFocusedRecord(registroTitulo);
        // Runs after the title has been focused, since the title's actions depend on
        // Grid->FocusedRecord().
        atualizarAcoes();
    });
    connect(grid, &TGridView::recordDoubleClicked, this, [this, guarda] {
        // The grid is remembered before the action is triggered, because Reproduzir takes the
        // insertion from m_insercoesAtual.
        m_insercoesAtual = guarda;
        ActionReproduzir->trigger();
    });
    return grid;
}

TGridView *TFormTitulosProgramados::InsercoesDoTitulo(int registroTitulo)
{
    // The row is expanded first so that its detail exists. The result is null when the title has
    // no insertions grid.
    Grid->ExpandirDetalhe(registroTitulo);
    return qobject_cast<TGridView *>(Grid->Detalhe(registroTitulo));
}

void TFormTitulosProgramados::AbrirTitulo(bool materiais)
{
    const int record = Grid->FocusedRecord();
    // The action's state is tested here too, so a direct call obeys the same conditions as the
    // menu.
    if (record < 0 || !ActionAbrirTitulo->isEnabled())
        return;
    TQueryDataSet &t = *m_dm->cdsTitulosProgramados;
    // Both ids are read by the focused record's index, not through the dataset's cursor, and
    // before the form opens.
    const QString titulo = t.ValueAt(record, t.FieldByName(QStringLiteral("TITULO_ID"))).toString().trimmed();
    const QString contrato = t.ValueAt(record, t.FieldByName(QStringLiteral("CONTRATO_ID"))).toString().trimmed();
    if (AbrirTituloDoContrato(this, contrato, titulo, materiais ? TPaginaTitulo::Materiais : TPaginaTitulo::Inicial))
        Pesquisar();
}

void TFormTitulosProgramados::AbrirContrato()
{
    const int record = Grid->FocusedRecord();
    if (record < 0 || !ActionAbrirContrato->isEnabled())
        return;
    TQueryDataSet &t = *m_dm->cdsTitulosProgramados;
    auto *form = new TFormContratoMan(this);
    // The contract is identified by the focused title's CONTRATO_ID; the list is read again only
    // if the form returns true.
    if (form->Editar(t.ValueAt(record, t.FieldByName(QStringLiteral("CONTRATO_ID"))).toString().trimmed()))
        Pesquisar();
}

void TFormTitulosProgramados::Reproduzir()
{
    // No insertion has been focused since the last search, or its grid no longer exists, so there
    // is nothing to play.
    if (!m_insercoesAtual || !m_insercoesAtual->DataSet())
        return;
    const int record = m_insercoesAtual->FocusedRecord();
    if (record < 0)
        return;
    TDataSet &ins = *m_insercoesAtual->DataSet();
    const QString arquivo = ins.ValueAt(record, ins.FieldByName(QStringLiteral("ARQUIVO"))).toString().trimmed();
    // Raised as a validation error rather than ignored, so the user learns why nothing plays; the
    // action runs this method inside ExecutarNaTela.
    if (arquivo.isEmpty())
        throw EValidationError(QStringLiteral("Essa inserção não tem nenhum material associado!"));
    // The player is created on the first playback and kept for the later ones, so opening the
    // consult alone does not create it.
    if (!FArquivoAutomacao)
        FArquivoAutomacao = GetIntegracaoFactory().CriarArquivoPlayer();
    TDmMaterial::ReproduzirArquivo(*FArquivoAutomacao, arquivo);
}

void TFormTitulosProgramados::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    // The date is the one filter a search cannot do without, so it starts as today.
    EditData->SetData(QDate::currentDate());
}

void TFormTitulosProgramados::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    // Stops the search when the date is empty, so AbrirDataSet can use EditData->Data() without
    // testing it; the exception names the control concerned.
    if (EditData->Vazio())
        throw EValidationError(QStringLiteral("Data inválida."), EditData);
}

void TFormTitulosProgramados::AbrirDataSet()
{
    // One call reads the titles and the insertions of the day. The "no material" choice is part of
    // this query, whereas the text and the wrong-quantity choice are applied afterwards by
    // Filtrar.
    m_dm->Consultar(EditData->Data(), CheckSemMaterial->isChecked());
    // The set is rebuilt from the new insertions, so a title with several of them is held once and
    // a title with none does not expand.
    m_titulosComInsercoes.clear();
    TQueryDataSet &insercoes = *m_dm->cdsInsercoesTitulosProgramados;
    const TField &titulo = insercoes.FieldByName(QStringLiteral("TITULO_ID"));
    for (int i = 0, n = insercoes.RecordCount(); i < n; ++i)
        m_titulosComInsercoes.insert(insercoes.ValueAt(i, titulo).toString().trimmed());
    // An insertion focused in the previous results must not remain the one to play, so it is
    // forgotten before the actions are updated.
    m_insercoesAtual.clear();
    // The text and the wrong-quantity choice may have been set before this search, so they are
    // applied to the fresh rows.
    m_dm->Filtrar(EditFiltrar->text(), CheckQuantidadeErrada->isChecked());
    atualizarAcoes();
    GetAnalytics().TrackEvent(QStringLiteral("Comercial"), QStringLiteral("Títulos Programados"));
}

QString TFormTitulosProgramados::GetTituloRelatorio()
{
    QString titulo =
        QStringLiteral("%1 - %2").arg(windowTitle(), EditData->Data().toString(QStringLiteral("dd/MM/yyyy")));
    // Each ticked choice is appended in turn, so with both the title ends in " - Sem material -
    // Quantidade errada". The filter text is not mentioned in it.
    if (CheckSemMaterial->isChecked())
        titulo = QStringLiteral("%1 - Sem material").arg(titulo);
    if (CheckQuantidadeErrada->isChecked())
        titulo = QStringLiteral("%1 - Quantidade errada").arg(titulo);
    return titulo;
}
