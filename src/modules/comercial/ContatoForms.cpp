// The sales contacts' screens of ClienteForms.h: a contact with its targets, a target, and
// the consult.

#include "ClienteForms.h"
#include "ClienteFormsApoio.h"
#include "ClienteReportData.h"
#include "DmItemPrograma.h"

#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"
#include "financeiro/LancMan.h"
#include "ComercialEdicao.h"

#include "ClienteModulos.h"
#include "ComercialModulos.h"
#include "DmCadastrosCliente.h"
#include "DmClientes.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "EtiquetaReport.h"
#include "PessoaFrame.h"

#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "data/DataSetModel.h"
#include "ui/CursorEspera.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/Pergunta.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ClienteFormsApoio;

// ---- sales contacts ----

TFormContatoMan::TFormContatoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContatoMan"));
    setWindowTitle(QStringLiteral("Contato"));
    QWidget *d = cxTabSheetDetalhes;
    // The commission percentage, the active flag and the commission type belong to the contact's
    // own record, while the targets further down live in a second dataset with its own grid and
    // actions.
    FramePessoa = new TFramePessoa(d);
    FramePessoa->Combo->setToolTip(QStringLiteral("Pagamentos de comissão serão associados a essa pessoa."));
    ComboTipoComissao = new QComboBox(d);
    ComboTipoComissao->setObjectName(QStringLiteral("ComboTipoComissao"));
    EditComissao = new QDoubleSpinBox(d);
    EditComissao->setObjectName(QStringLiteral("EditComissao"));
    // The bounds are wider than any percentage, so the spin box does not clamp an entry: 150
    // reaches the record as 150, not as 100.
    EditComissao->setRange(-1000, 1000);
    EditComissao->setDecimals(2);
    CheckAtivo = new QCheckBox(QStringLiteral("&Ativo"), d);
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    LayoutDetalhes->addRow(QStringLiteral("Pessoa:"), FramePessoa);
    LayoutDetalhes->addRow(QStringLiteral("Tipo de Comissão:"), ComboTipoComissao);
    LayoutDetalhes->addRow(QStringLiteral("Comissão (%):"), EditComissao);
    LayoutDetalhes->addRow(CheckAtivo);

    TabMetas = new QWidget(PageControl);
    auto *metas = new QVBoxLayout(TabMetas);
    metas->addWidget(
        clienteBarra(TabMetas, ActionNovaMeta, ActionEditarMeta, ActionExcluirMeta, QStringLiteral("Nova")));
    GridMetas = clienteGrid(TabMetas, "GridMetas");
    metas->addWidget(GridMetas, 1);
    // Inserting at the index of the history tab puts the targets directly before it and moves
    // history one place to the right.
    PageControl->insertTab(PageControl->indexOf(TabHistorico), TabMetas, QStringLiteral("Metas"));
    connect(ActionNovaMeta, &QAction::triggered, this, &TFormContatoMan::NovaMeta);
    connect(ActionEditarMeta, &QAction::triggered, this, &TFormContatoMan::EditarMeta);
    connect(ActionExcluirMeta, &QAction::triggered, this, &TFormContatoMan::ExcluirMeta);
    // A double click calls EditarMeta directly and so bypasses the enabled state of
    // ActionEditarMeta; the method makes its own test for a row.
    connect(GridMetas, &QTableView::doubleClicked, this, &TFormContatoMan::EditarMeta);
    resize(560, 420);
}

TContatoDM *TFormContatoMan::dm() const
{
    // The cast gives null when no module is set or when it is of another type, so each caller in
    // this form tests the result before using it.
    return qobject_cast<TContatoDM *>(DataModule());
}

void TFormContatoMan::SetDataModule(TCustomDM *value)
{
    // The base has to take the module first: dm() reads it back through DataModule(), and the
    // bindings below depend on it.
    TFormBaseEditDx::SetDataModule(value);
    TContatoDM *contato = dm();
    if (!contato)
        return;
    FramePessoa->SetDataBinding(&contato->cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")));
    // The record keeps the one-letter code and the combo shows the caption, so "C" in TIPOCOMISSAO
    // appears as "Por Contrato". A changed letter would no longer match the rows already stored.
    new TImageComboBinding(ComboTipoComissao, DataSource, QStringLiteral("TIPOCOMISSAO"),
                           {{QStringLiteral("P"), QStringLiteral("Proporcional à Meta"), QString()},
                            {QStringLiteral("C"), QStringLiteral("Por Contrato"), QString()},
                            {QStringLiteral("F"), QStringLiteral("Fixa"), QString()}});
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    // The percentage as typed: the data module checks its range before the post.
    connect(EditComissao, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        TDataSet *d = DataSet();
        // Nothing is written when the field already holds the value, so merely showing a contact
        // does not put its record into edit. A closed dataset and a read-only form are left alone
        // too.
        if (!d || !d->Active() || SomenteLeitura() || d->FieldByName(QStringLiteral("COMISSAO")).AsFloat() == v)
            return;
        // The dataset must be in an editing state before the field is assigned.
        clienteEmEdicao(*d);
        d->FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(v);
    });
    m_modeloMetas = new TDataSetModel(contato->cdsMetas, GridMetas);
    m_modeloMetas->setFields(contato->cdsMetas->FieldList(QStringLiteral("MES;ANO;VALOR")));
    GridMetas->setModel(m_modeloMetas);
    // setModel gives the view a new selection model, so this connection has to come after it. Rows
    // count from 0 and RecNo from 1: selecting row 2 moves the dataset to record 3, which is the
    // one that editing and deleting then act on.
    connect(GridMetas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && dm())
            dm()->cdsMetas->SetRecNo(i.row() + 1);
        atualizarAcoesMeta();
    });
}

void TFormContatoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TContatoDM *contato = dm();
    if (!contato)
        return;
    {
        // The percentage has no binding object, so it is loaded by hand with signals blocked.
        // Otherwise a stored 12.345, rounded to two decimals by the spin box, would differ from
        // the field and be written back, leaving the record in edit without any typing.
        const QSignalBlocker b(EditComissao);
        EditComissao->setValue(contato->cdsContatos->FieldByName(QStringLiteral("COMISSAO")).AsFloat());
    }
    // A contact still being inserted has no saved targets to read; NovaMeta loads the dataset
    // later, once the contact has been saved.
    if (contato->cdsContatos->State() != TDataSetState::dsInsert)
        ExecutarNaTela([contato] { contato->CarregarMetas(); });
    atualizarAcoesMeta();
}

void TFormContatoMan::atualizarAcoesMeta()
{
    // Editing stays enabled on a read-only form so that a target can still be opened, while adding
    // and deleting are switched off. Adding needs no current row.
    const bool linha = dm() && clienteTemLinha(dm()->cdsMetas);
    ActionNovaMeta->setEnabled(!SomenteLeitura());
    ActionEditarMeta->setEnabled(linha);
    ActionExcluirMeta->setEnabled(linha && !SomenteLeitura());
}

void TFormContatoMan::NovaMeta()
{
    TContatoDM *contato = dm();
    // A target belongs to a contact, so the contact is saved first. If that does not succeed, no
    // target is started.
    if (!contato || !clienteSalvarMestre(*this, *contato, *contato->cdsContatos))
        return;
    // The targets are still closed here when the contact was new at the time the form was shown,
    // because FormShow skipped the load.
    if (!contato->cdsMetas->Active())
        contato->CarregarMetas();
    // The last argument selects a new record; EditarMeta passes false to open the current one.
    clienteEditarDetalhe<TFormContatoMetaMan>(this, contato, *contato->cdsMetas, true);
    atualizarAcoesMeta();
}

void TFormContatoMan::EditarMeta()
{
    TContatoDM *contato = dm();
    if (contato && clienteTemLinha(contato->cdsMetas))
        clienteEditarDetalhe<TFormContatoMetaMan>(this, contato, *contato->cdsMetas, false);
}

void TFormContatoMan::ExcluirMeta()
{
    TContatoDM *contato = dm();
    // The order of the tests matters: the user is asked to confirm only when there is a row to
    // delete.
    if (!contato || !clienteTemLinha(contato->cdsMetas) || !ClientesPerguntaExclusao()(this))
        return;
    // Both steps share one call, so an exception raised by Delete also keeps ApplyUpdates from
    // running.
    ExecutarNaTela([&] {
        contato->cdsMetas->Delete();
        contato->cdsMetas->ApplyUpdates(0);
    });
    // The deleted target may have been the last one, in which case editing and deleting must be
    // switched off.
    atualizarAcoesMeta();
}

TFormContatoMetaMan::TFormContatoMetaMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContatoMetaMan"));
    setWindowTitle(QStringLiteral("Manutenção de Meta"));
    MostrarExcluirRestaurar = false;
    ComboMes = new QComboBox(cxTabSheetDetalhes);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    EditAno = new QSpinBox(cxTabSheetDetalhes);
    EditAno->setObjectName(QStringLiteral("EditAno"));
    // The accepted years follow the system date at the moment the form is built; the spin box
    // takes no year outside these two bounds.
    const auto [primeiro, ultimo] = TClienteRegras::AnosMeta(QDate::currentDate().year());
    EditAno->setRange(primeiro, ultimo);
    EditMeta = new QDoubleSpinBox(cxTabSheetDetalhes);
    EditMeta->setObjectName(QStringLiteral("EditMeta"));
    LayoutDetalhes->addRow(QStringLiteral("Mês:"), ComboMes);
    LayoutDetalhes->addRow(QStringLiteral("Ano:"), EditAno);
    LayoutDetalhes->addRow(QStringLiteral("Meta:"), EditMeta);
    resize(360, 220);
}

void TFormContatoMetaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // The module is the one the contact form is using, so this form is pointed at its targets
    // dataset before the controls are bound to MES, ANO and VALOR.
    if (auto *contato = qobject_cast<TContatoDM *>(value))
        SetDataSet(contato->cdsMetas);
    static const char *const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // MES holds the month as 1 to 12 while the array counts from 0, so "Janeiro" at index 0 is
    // stored as "1" and "Dezembro" at index 11 as "12". The names are read as UTF-8 because of the
    // "ç" in "Março".
    std::vector<TImageComboBinding::TItem> itens;
    for (int m = 0; m < 12; ++m)
        itens.push_back({QString::number(m + 1), QString::fromUtf8(meses[m]), QString()});
    new TImageComboBinding(ComboMes, DataSource, QStringLiteral("MES"), itens);
    new TSpinBinding(EditAno, DataSource, QStringLiteral("ANO"));
    new TCurrencyBinding(EditMeta, DataSource, QStringLiteral("VALOR"));
}

TFormContatoCon::TFormContatoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormContatoCon"));
    setWindowTitle(QStringLiteral("Contatos"));
    m_dm = new TContatoDM(this);
    // The form is its own editor: Novo and Editar below open the contact form for it.
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsContatos);
}

bool TFormContatoCon::RegistroCancelado(int record)
{
    // The value is read by record index, which leaves the dataset's cursor where it is. The range
    // test comes first, so an index outside the rows gives false, and only the text "0" in ATIVO
    // marks a contact as cancelled.
    TQueryDataSet &ds = *m_dm->cdsContatos;
    return ds.Active() && record >= 0 && record < ds.RecordCount()
           && ds.ValueAt(record, ds.FieldByName(QStringLiteral("ATIVO"))).toString() == u"0";
}

void TFormContatoCon::SetDataModule(TCustomDM *value)
{
    // A null module or one of another type leaves the consult's own module in place, so the base
    // receives a contacts module in either case.
    if (auto *dm = qobject_cast<TContatoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

bool TFormContatoCon::Novo(TQueryDataSet &)
{
    // The edit form works on the consult's own data module; true asks for a new contact, and
    // Editar passes false for the current one.
    return AbrirEdicaoCadastro<TFormContatoMan>(this, m_dm, true);
}

bool TFormContatoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContatoMan>(this, m_dm, false);
}
