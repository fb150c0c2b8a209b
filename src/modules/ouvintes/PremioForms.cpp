/*
 * Builds the screens for prize stock and for winners on top of TDMPremio and TDmPremiado. The
 * consults turn their filter controls into conditions on the data set before it opens, and colour
 * rows by the state letter stored in each record. A prize is edited in TFormPremioMan, which opens
 * TFormPremioMovimentoMan for one movement at a time; both work on the same data module, so a
 * movement posted in the dialog stays pending in the prize's detail set until the prize is saved.
 * The winners' actions first move the data set to the row focused in the grid, then change it or
 * open the listener.
 */
#include "PremioForms.h"

#include "OuvintesModulos.h"
#include "PremioData.h"
#include "PromocaoData.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "core/SeamRegistry.h"
#include "data/CamposDataSet.h"
#include "remote/NevraLibraryProxies.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Stock minimum and waiting days share this range: zero up to the largest signed 16-bit value, so
// neither can be typed as negative.
QSpinBox *premioSpin(QWidget *parent, const char *nome)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(0, 32767);
    return s;
}

// A unit cost in its four places: the money binding rounds what is typed to cents.
class TCustoUnitarioBinding : public TCurrencyBinding
{
public:
    TCustoUnitarioBinding(QDoubleSpinBox *spin, TDataSource *source, const QString &fieldName)
        : TCurrencyBinding(spin, source, fieldName)
    {
        // A QDoubleSpinBox starts with two decimals and rounds what it is given, so the value the
        // base constructor may have shown is loaded again once four places are allowed; 1.2345
        // would otherwise stay as 1.23 or 1.24.
        spin->setDecimals(4);
        Recarregar();
    }

protected:
    TVariant Ler() const override
    {
        // An emptied editor is stored as null, which keeps "no cost given" apart from a cost of
        // zero.
        if (TextoVazio())
            return TVariant::null();
        return TVariant(TCurrency::fromDouble(static_cast<QDoubleSpinBox *>(Editor())->value()));
    }
};

int premioRetirada()
{
    // Days a winner has to collect a prize, as shown in the confirmation of AtualizarEstoque.
    // Without the RetiradaPremios parameter the answer is 7.
    const TParamManager &p = GetParamManager();
    if (!p.HasParam(QStringLiteral("RetiradaPremios")))
        return 7;
    return p.GetParamValue(QStringLiteral("RetiradaPremios")).toInt();
}

} // namespace

// ---- a stock movement ----

TFormPremioMovimentoMan::TFormPremioMovimentoMan(TDMPremio *dm, QWidget *owner)
    : TFormBaseDialog(owner), m_dm(dm), m_fonte(new TDataSource(this))
{
    setObjectName(QStringLiteral("TFormPremioMovimentoMan"));
    setWindowTitle(QStringLiteral("Movimentação de Estoque"));
    QWidget *d = TabDetalhes;
    EditData = new TEditData(d);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditDescricao = new QLineEdit(d);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditQuantidade = new QSpinBox(d);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    // Unlike the prize's own spin boxes this one goes below zero, because a movement can also take
    // items out: entries of 10 and -3 leave a stock of 7.
    EditQuantidade->setRange(-32768, 32767);
    EditCustoUnitario = new QDoubleSpinBox(d);
    EditCustoUnitario->setObjectName(QStringLiteral("EditCustoUnitario"));
    EditCustoTotal = new QLineEdit(d);
    EditCustoTotal->setObjectName(QStringLiteral("EditCustoTotal"));
    EditCustoTotal->setReadOnly(true);
    LayoutDetalhes->addRow(QStringLiteral("Data:"), EditData);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade:"), EditQuantidade);
    LayoutDetalhes->addRow(QStringLiteral("Custo Unitário:"), EditCustoUnitario);
    LayoutDetalhes->addRow(QStringLiteral("Custo Total:"), EditCustoTotal);
    // The data set must already be in insert or edit when the dialog is built, which Executar sees
    // to; the bindings below attach to its current record.
    m_fonte->SetDataSet(dm->cdsMovPremio);
    new TDateBinding(EditData, m_fonte, QStringLiteral("DATA"));
    new TEditBinding(EditDescricao, m_fonte, QStringLiteral("DESCRICAO"));
    new TSpinBinding(EditQuantidade, m_fonte, QStringLiteral("QUANTIDADE"));
    new TCustoUnitarioBinding(EditCustoUnitario, m_fonte, QStringLiteral("CUSTOUNITARIO"));
    // These handlers capture the dialog but live in the data module's fields, which outlast it.
    // Executar removes them after the dialog is gone, so a dialog created in another way has to
    // clear them too.
    CampoDe(*dm->cdsMovPremio, "QUANTIDADE").OnChange = [this](TField &) { AtualizarCustoTotal(); };
    CampoDe(*dm->cdsMovPremio, "CUSTOUNITARIO").OnChange = [this](TField &) { AtualizarCustoTotal(); };
    // Loading an existing movement is not counted on to raise a change, so the total is worked out
    // once here; afterwards the two handlers keep it current.
    AtualizarCustoTotal();
    setMinimumWidth(420);
}

// Reads the record, not the editors, so the total follows once a binding has written its field. A
// quantity of 3 at 1.2345 shows 3.7035, and the four places keep the text from hiding part of the
// product.
void TFormPremioMovimentoMan::AtualizarCustoTotal()
{
    EditCustoTotal->setText(m_dm->CalcularCustoTotal().toString(4));
}

void TFormPremioMovimentoMan::Confirmar()
{
    // Posting comes before the base class confirms: if Post throws, the base step is not reached
    // and Executar still finds the record open for cancelling.
    m_dm->cdsMovPremio->Post();
    TFormBaseDialog::Confirmar();
}

// Puts the movement in insert or edit, runs the dialog modally and returns whether it was
// accepted. The caller is expected to have placed the data set on the right movement, since Edit
// works on the current one.
bool TFormPremioMovimentoMan::Executar(TDMPremio *dm, bool novo, QWidget *owner)
{
    TQueryDataSet &m = *dm->cdsMovPremio;
    if (novo)
        m.Append();
    else
        m.Edit();
    // The inner block destroys the dialog, and its bindings with it, before the handlers are
    // cleared and the record is cancelled.
    bool ok = false;
    {
        TFormPremioMovimentoMan f(dm, owner);
        ok = f.exec() == QDialog::Accepted;
    }
    // From here on the captured dialog no longer exists; a later change of either field, from
    // anywhere, would call into it if these stayed set.
    CampoDe(m, "QUANTIDADE").OnChange = nullptr;
    CampoDe(m, "CUSTOUNITARIO").OnChange = nullptr;
    // The state is tested because a refused dialog may leave the record already out of insert and
    // edit, and then there is nothing to cancel.
    if (!ok && (m.State() == TDataSetState::dsInsert || m.State() == TDataSetState::dsEdit))
        m.Cancel();
    return ok;
}

// ---- the prize's edit form ----

TFormPremioMan::TFormPremioMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormPremioMan"));
    setWindowTitle(QStringLiteral("Manutenção de Estoque"));
    QWidget *d = cxTabSheetDetalhes;
    EditDescricao = new QLineEdit(d);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditEstoqueMinimo = premioSpin(d, "EditEstoqueMinimo");
    EditDiasSemGanhar = premioSpin(d, "EditDiasSemGanhar");
    CheckDisponivel = new QCheckBox(QStringLiteral("Disponível"), d);
    CheckDisponivel->setObjectName(QStringLiteral("CheckDisponivel"));
    CheckTodasEmpresas = new QCheckBox(QStringLiteral("Todas as empresas"), d);
    CheckTodasEmpresas->setObjectName(QStringLiteral("CheckTodasEmpresas"));
    EditQuantidade = new QLineEdit(d);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    // Stock is shown but not typed: it is changed by adding, editing or deleting movements.
    EditQuantidade->setReadOnly(true);
    EditQuantidade->setMaximumWidth(100);
    auto *mov = new QWidget(d);
    auto *ml = new QVBoxLayout(mov);
    ml->setContentsMargins(0, 0, 0, 0);
    BarraMovimentos = new QToolBar(QStringLiteral("Movimentação"), mov);
    BarraMovimentos->setObjectName(QStringLiteral("BarraMovimentos"));
    ActionNovoMovimento = BarraMovimentos->addAction(QStringLiteral("Novo"));
    ActionNovoMovimento->setObjectName(QStringLiteral("ActionNovoMovimento"));
    ActionEditarMovimento = BarraMovimentos->addAction(QStringLiteral("Editar"));
    ActionEditarMovimento->setObjectName(QStringLiteral("ActionEditarMovimento"));
    ActionExcluirMovimento = BarraMovimentos->addAction(QStringLiteral("Excluir"));
    ActionExcluirMovimento->setObjectName(QStringLiteral("ActionExcluirMovimento"));
    GridMovimentos = new TGridView(mov);
    GridMovimentos->setObjectName(QStringLiteral("GridMovimentos"));
    ml->addWidget(BarraMovimentos);
    ml->addWidget(GridMovimentos, 1);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Estoque Mínimo:"), EditEstoqueMinimo);
    LayoutDetalhes->addRow(QStringLiteral("Dias sem ganhar:"), EditDiasSemGanhar);
    LayoutDetalhes->addRow(CheckDisponivel);
    LayoutDetalhes->addRow(CheckTodasEmpresas);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade:"), EditQuantidade);
    LayoutDetalhes->addRow(QStringLiteral("Movimentação:"), mov);
    // The handlers go through ExecutarNaTela instead of being called directly because some of them
    // throw EValidationError, and Qt does not support exceptions leaving a slot.
    connect(ActionNovoMovimento, &QAction::triggered, this, [this] { ExecutarNaTela([this] { NovoMovimento(); }); });
    connect(ActionEditarMovimento, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { EditarMovimento(); }); });
    connect(ActionExcluirMovimento, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ExcluirMovimento(); }); });
    connect(GridMovimentos, &TGridView::recordDoubleClicked, this,
            [this](int) { ExecutarNaTela([this] { EditarMovimento(); }); });
    resize(520, 520);
}

void TFormPremioMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // A data module of another class gives null here; no binding is made then, and the other
    // methods test m_dm before using it.
    m_dm = qobject_cast<TDMPremio *>(value);
    if (!m_dm)
        return;
    // CheckTodasEmpresas gets no binding because it stands for an EMPRESA without a value, not for
    // a field of its own: IniciarEdicao fills it and PrepararGravacao writes it back.
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TSpinBinding(EditEstoqueMinimo, DataSource, QStringLiteral("ESTOQUEMINIMO"));
    new TSpinBinding(EditDiasSemGanhar, DataSource, QStringLiteral("DIASSEMGANHAR"));
    new TCheckBinding(CheckDisponivel, DataSource, QStringLiteral("LIBERADO"));
    new TEditBinding(EditQuantidade, DataSource, QStringLiteral("QUANTIDADE"));
}

void TFormPremioMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!m_dm)
        return;
    TQueryDataSet &m = *m_dm->cdsMovPremio;
    // Movements are loaded on first show only if nobody opened them before. A prize being inserted
    // has none on the server, so its set opens empty; for an existing prize the detail is fetched.
    // It has to be open either way, or a movement could not be appended.
    if (!m.Active()) {
        if (m_dm->cdsPremio->State() == TDataSetState::dsInsert)
            m.OpenEmpty();
        else
            m_dm->cdsPremio->FetchDetail(m);
    }
    GridMovimentos->SetDataSet(&m);
    GridMovimentos->Controller().CriarColunasDosCampos(GridMovimentos->objectName());
    atualizarAcoes();
}

void TFormPremioMan::IniciarEdicao()
{
    TFormBaseEditDx::IniciarEdicao();
    if (!m_dm)
        return;
    // An EMPRESA that is null or empty marks a prize shared by all companies, so both tick the
    // box.
    const TField &e = CampoDe(*m_dm->cdsPremio, "EMPRESA");
    CheckTodasEmpresas->setChecked(e.IsNull() || e.AsString().isEmpty());
}

void TFormPremioMan::atualizarAcoes()
{
    // Without a module, with the set closed or with no movement left there is nothing to edit or
    // delete. IsEmpty is asked last, after the set is known to be open.
    const bool vazio = !m_dm || !m_dm->cdsMovPremio->Active() || m_dm->cdsMovPremio->IsEmpty();
    ActionEditarMovimento->setEnabled(!vazio);
    ActionExcluirMovimento->setEnabled(!vazio);
}

void TFormPremioMan::NovoMovimento()
{
    if (!m_dm)
        return;
    // The prize enters edit before its movement does, so that the change belongs to an open edit
    // of the prize. A prize already in insert or edit is left as it is, since its typed values are
    // still pending.
    if (m_dm->cdsPremio->State() == TDataSetState::dsBrowse)
        m_dm->cdsPremio->Edit();
    TFormPremioMovimentoMan::Executar(m_dm, true, this);
    // The first movement added enables Edit and Delete. EditarMovimento skips this step because
    // editing does not alter the number of movements.
    atualizarAcoes();
}

void TFormPremioMan::EditarMovimento()
{
    if (!m_dm || m_dm->cdsMovPremio->IsEmpty())
        return;
    // The grid counts rows from 0 and the data set from 1, so focused row 0 is RecNo 1 and row 4
    // is RecNo 5. With no focused row the index is negative and the data set keeps its current
    // record.
    if (GridMovimentos->FocusedRecord() >= 0)
        m_dm->cdsMovPremio->SetRecNo(GridMovimentos->FocusedRecord() + 1);
    // A movement with SORTEADO_ID came from an award and must keep matching it. The test comes
    // after the row is selected, so it looks at the right movement, and before Edit, so a refusal
    // leaves the prize untouched.
    if (!CampoDe(*m_dm->cdsMovPremio, "SORTEADO_ID").IsNull())
        throw EValidationError(QStringLiteral("O movimento de uma premiação não pode ser alterado."));
    if (m_dm->cdsPremio->State() == TDataSetState::dsBrowse)
        m_dm->cdsPremio->Edit();
    TFormPremioMovimentoMan::Executar(m_dm, false, this);
}

void TFormPremioMan::ExcluirMovimento()
{
    if (!m_dm || m_dm->cdsMovPremio->IsEmpty())
        return;
    if (GridMovimentos->FocusedRecord() >= 0)
        m_dm->cdsMovPremio->SetRecNo(GridMovimentos->FocusedRecord() + 1);
    // Same rule as for editing, checked before the question so the operator is not asked to
    // confirm something that will be refused.
    if (!CampoDe(*m_dm->cdsMovPremio, "SORTEADO_ID").IsNull())
        throw EValidationError(QStringLiteral("O movimento de uma premiação não pode ser excluído."));
    if (!::Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    if (m_dm->cdsPremio->State() == TDataSetState::dsBrowse)
        m_dm->cdsPremio->Edit();
    // Removed from the detail set now; the buttons are then refreshed because this may have been
    // the last movement.
    m_dm->cdsMovPremio->Delete();
    atualizarAcoes();
}

void TFormPremioMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    if (!m_dm)
        return;
    TDataSet &p = *m_dm->cdsPremio;
    // EMPRESA is written next and needs an open edit. The check box is unbound, so ticking it
    // alone does not put the prize in edit.
    if (p.State() != TDataSetState::dsEdit && p.State() != TDataSetState::dsInsert)
        p.Edit();
    // Mirror of IniciarEdicao: ticked stores null, unticked stores the current company. Unticking
    // a shared prize therefore makes it belong to the company in use when it is saved.
    if (CheckTodasEmpresas->isChecked())
        CampoDe(p, "EMPRESA").Clear();
    else
        CampoDe(p, "EMPRESA").SetAsString(GetParamManager().CompanyID());
}

void TFormPremioMan::AposGravar()
{
    TFormBaseEditDx::AposGravar();
    if (m_dm)
        m_dm->AcertarEstoqueGravado();
}

// ---- the prizes' consult ----

TFormPremioCon::TFormPremioCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormPremioCon"));
    setWindowTitle(QStringLiteral("Estoque de Prêmios"));
    auto *label = new QLabel(QStringLiteral("Situação:"), LayoutControlFiltros);
    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    // Each item carries the LIBERADO value to look for; the empty one of "[Todas]" makes
    // AplicarFiltros add no condition.
    ComboSituacao->addItem(QStringLiteral("[Todas]"), QString());
    ComboSituacao->addItem(QStringLiteral("Disponível"), QStringLiteral("1"));
    ComboSituacao->addItem(QStringLiteral("Não Disponível"), QStringLiteral("0"));
    label->setBuddy(ComboSituacao);
    LayoutFiltros->addWidget(label);
    LayoutFiltros->addWidget(ComboSituacao);
    ManFormClass = &TFormPremioMan::staticMetaObject;
}

void TFormPremioCon::AplicarFiltros()
{
    // The base class sets its own conditions first and this one is added to them.
    TFormBaseConsultaCadastro::AplicarFiltros();
    auto *dm = qobject_cast<TDMPremio *>(DataModule());
    const QString s = ComboSituacao->currentData().toString();
    if (dm && !s.isEmpty())
        dm->cdsPremio->AddCondition(QStringLiteral("LIBERADO"), qcEqual, TVariant(s), false);
}

// A prize whose LIBERADO is "0" is drawn as cancelled. The bounds are tested before the value is
// read: with three records, rows 0 to 2 are looked up and any other answers false.
bool TFormPremioCon::RegistroCancelado(int record)
{
    auto *dm = qobject_cast<TDMPremio *>(DataModule());
    if (!dm || !dm->cdsPremio->Active())
        return false;
    TQueryDataSet &ds = *dm->cdsPremio;
    return record >= 0 && record < ds.RecordCount()
           && ds.ValueAt(record, ds.FieldByName(QStringLiteral("LIBERADO"))).toString() == u"0";
}

// ---- the winners' consult ----

std::function<bool(QWidget *)> &TFormPremiadoCon::AbrirPremiacaoManual()
{
    // A local static is built on first use, so the seam declaration below and the start-up
    // registration can reach it whatever the order in which static objects are created. The
    // reference returned lets the registration assign the dialog.
    static std::function<bool(QWidget *)> abrir;
    return abrir;
}

// The raffles' registration gives the winners' consult its manual award.
static const TSeamDeclaration seamPremiacaoManual(QStringLiteral("TFormPremiadoCon::AbrirPremiacaoManual"),
                                                  [] { return bool(TFormPremiadoCon::AbrirPremiacaoManual()); }, {3});

TFormPremiadoCon::TFormPremiadoCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormPremiadoCon"));
    setWindowTitle(QStringLiteral("Ouvintes Premiados"));
    m_dm = new TDmPremiado(this);
    auto *label = new QLabel(QStringLiteral("&Período:"), LayoutControlFiltros);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    label->setBuddy(Periodo);
    auto *labelSituacao = new QLabel(QStringLiteral("S&ituação:"), LayoutControlFiltros);
    ComboSituacao = new QComboBox(LayoutControlFiltros);
    ComboSituacao->setObjectName(QStringLiteral("ComboSituacao"));
    ComboSituacao->addItem(QStringLiteral("[ Todos ]"), QString());
    for (const char *v : {"0", "1", "2", "3"})
        ComboSituacao->addItem(TTextoPremios::Situacao(QString::fromLatin1(v)), QString::fromLatin1(v));
    labelSituacao->setBuddy(ComboSituacao);
    for (QWidget *w : std::initializer_list<QWidget *>{label, Periodo, labelSituacao, ComboSituacao})
        LayoutFiltros->addWidget(w);
    LabelRegistros = new QLabel(QStringLiteral("0 registro(s)"), this);
    LabelRegistros->setObjectName(QStringLiteral("LabelRegistros"));
    LayoutConteudo->addWidget(LabelRegistros);
    auto acao = [this](const char *texto, const char *nome) {
        QAction *a = BarraFerramentas->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    ActionEntregue = acao("Entregue", "ActionEntregue");
    ActionCancelar = acao("Cancelar", "ActionCancelar");
    ActionPremiacaoManual = acao("Premiação Manual", "ActionPremiacaoManual");
    ActionAtualizarEstoque = acao("Atualizar Estoque", "ActionAtualizarEstoque");
    ActionAbrirOuvinte = acao("Abrir Cadastro do Ouvinte", "ActionAbrirOuvinte");
    connect(ActionEntregue, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Entregue(); }); });
    connect(ActionCancelar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Cancelar(); }); });
    connect(ActionPremiacaoManual, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { PremiacaoManual(); }); });
    connect(ActionAtualizarEstoque, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AtualizarEstoque(); }); });
    connect(ActionAbrirOuvinte, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AbrirCadastroOuvinte(); }); });
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so
    // FiltroPadrao can preset the box without starting a search.
    connect(ComboSituacao, &QComboBox::activated, this, [this](int) { ExecutarNaTela([this] { Pesquisar(); }); });
    Perguntar = [](const QString &pergunta) { return ::Confirmar(pergunta); };
    SetDataSet(m_dm->cds);
    // Prizes still waiting for delivery ("0") stand out in bold; RegistroCancelado handles "2" and
    // "3", which leaves delivered ones plain.
    Grid->Model().RegistroNegrito = [this](int record) {
        TQueryDataSet &ds = *m_dm->cds;
        return ds.Active() && record >= 0 && record < ds.RecordCount()
               && ds.ValueAt(record, ds.FieldByName(QStringLiteral("ENTREGUE"))).toString() == u"0";
    };
    atualizarAcoes();
}

void TFormPremiadoCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    // Index 1 is code "0", so the consult starts with the prizes not yet delivered.
    ComboSituacao->setCurrentIndex(1);
}

void TFormPremiadoCon::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    TQueryDataSet &c = *m_dm->cds;
    // The company condition is added on each search, whatever the other filters hold, so winners
    // of other companies stay out.
    TDmPremiado::CondicaoEmpresa(c);
    if (!Periodo->InicioVazio())
        c.AddCondition(QStringLiteral("REALIZADO_EM"), qcMajorOrEqual,
                       TVariant(TDateTime::fromDate(Periodo->DataInicio())), false);
    // The end is the midnight after the last day, compared with "less than", so the whole last day
    // counts. A period from 1 to 7 March takes times from 1 March 00:00 up to but not including 8
    // March 00:00. An empty start or end leaves that side open.
    if (!Periodo->FimVazio())
        c.AddCondition(QStringLiteral("REALIZADO_EM"), qcLess,
                       TVariant(TDateTime::fromDate(Periodo->DataFim().addDays(1))), false);
    const QString s = ComboSituacao->currentData().toString();
    if (!s.isEmpty())
        c.AddCondition(QStringLiteral("ENTREGUE"), qcEqual, TVariant(s), false);
}

void TFormPremiadoCon::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    LabelRegistros->setText(QStringLiteral("%1 registro(s)").arg(m_dm->cds->RecordCount()));
    atualizarAcoes();
}

// Expired ("2") and cancelled ("3") winners are both drawn as cancelled.
bool TFormPremiadoCon::RegistroCancelado(int record)
{
    TQueryDataSet &ds = *m_dm->cds;
    if (!ds.Active() || record < 0 || record >= ds.RecordCount())
        return false;
    const QString e = ds.ValueAt(record, ds.FieldByName(QStringLiteral("ENTREGUE"))).toString();
    return e == u"2" || e == u"3";
}

void TFormPremiadoCon::atualizarAcoes()
{
    // These three actions need a winner to act on. The manual award and the stock update stay
    // enabled with an empty list, because they do not use the current row.
    const bool lista = m_dm->cds->Active() && !m_dm->cds->IsEmpty();
    ActionEntregue->setEnabled(lista);
    ActionCancelar->setEnabled(lista);
    ActionAbrirOuvinte->setEnabled(lista);
}

namespace {

// Brings the data set to the focused row before an action reads or changes the current record,
// with the same step from 0-based row to 1-based RecNo as the movements. Callers check first that
// the list is open and not empty.
void premiadoFocado(TGridView *grid, TQueryDataSet &ds)
{
    if (grid->FocusedRecord() >= 0)
        ds.SetRecNo(grid->FocusedRecord() + 1);
}

} // namespace

// Works as a switch: pressed on "0" it stores "1", pressed again it goes back to "0". A cancelled
// winner ("3") also returns to "0". No new search follows here, so the row is not filtered again
// at once.
void TFormPremiadoCon::Entregue()
{
    TQueryDataSet &c = *m_dm->cds;
    if (!c.Active() || c.IsEmpty())
        return;
    premiadoFocado(Grid, c);
    ExecutarComCursorEspera(
        [&] { m_dm->ModificarSituacao(TDmPremiado::SituacaoAposEntregue(CampoDe(c, "ENTREGUE").AsString())); });
}

void TFormPremiadoCon::Cancelar()
{
    TQueryDataSet &c = *m_dm->cds;
    if (!c.Active() || c.IsEmpty())
        return;
    // The row is fixed before the question appears, so the winner confirmed is the one changed.
    premiadoFocado(Grid, c);
    if (!Perguntar(QStringLiteral("Deseja realmente cancelar esta premiação?")))
        return;
    m_dm->ModificarSituacao(QStringLiteral("3"));
}

void TFormPremiadoCon::PremiacaoManual()
{
    // Evaluated left to right: without a registered dialog nothing happens, a dialog not closed
    // with OK stops there, and a list that was never opened is not searched just because an award
    // was made.
    if (AbrirPremiacaoManual() && AbrirPremiacaoManual()(this) && m_dm->cds->Active())
        Pesquisar();
}

void TFormPremiadoCon::AtualizarEstoque()
{
    // The number of days appears in the question alone; the server call below takes no argument.
    if (!Perguntar(TTextoPremios::ConfirmacaoAtualizarEstoque(premioRetirada())))
        return;
    // The channel is obtained first, so a missing connection throws before the wait cursor is
    // shown.
    const TOuvintesServidor::TCanal canal = TOuvintesServidor::Canal();
    ExecutarComCursorEspera([&] { CoOuvintesService::Create(*canal.message, *canal.channel)->AtualizarEstoque(); });
    // The server may have changed delivery states, so an open list is read again; a closed one
    // stays closed.
    if (m_dm->cds->Active())
        Pesquisar();
}

void TFormPremiadoCon::AbrirCadastroOuvinte()
{
    TQueryDataSet &c = *m_dm->cds;
    if (!c.Active() || c.IsEmpty())
        return;
    premiadoFocado(Grid, c);
    // The winner's OUVINTE value is the key handed to the listener module, which opens its own
    // editor.
    GetModuleManager().GetModule<TOuvinteConModule>().Editar(CampoDe(c, "OUVINTE").AsString());
}
