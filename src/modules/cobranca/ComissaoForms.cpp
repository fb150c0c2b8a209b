/*
 * Consult screens for the commissions, one per kind of beneficiary, on a shared base form. The
 * base checks the user's right, takes over the data module, builds the period filter and the
 * actions, and reloads the rows after an edit; a subclass supplies the right, the module and the
 * generator, and the contact screen adds a contact filter. Generating a payable runs from the
 * selected grid rows through the generator to an entry editor, whose answer decides between saving
 * and cancelling. The editors are replaceable functions shared by all the screens.
 */
#include "ComissaoForms.h"

#include "ComissaoData.h"

#include "comercial/ContratoMan.h"
#include "comercial/DmClientes.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/LancMan.h"

#include "core/Autorizacao.h"
#include "core/DmUsuario.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridUtils.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

namespace {

// Returns a reference to a function-local static, so the setter below swaps the editor for every
// commission form in the process. The default one opens on the caller's data module, where Criar
// has already appended the entry, hence Editar(false).
TFormComissaoBaseCon::TEditarNovo &comEditarNovo()
{
    static TFormComissaoBaseCon::TEditarNovo editar = [](QWidget *parent, TDmFinanceiro &financeiro) {
        std::unique_ptr<TFormLancMan> form(new TFormLancMan(parent, false));
        form->SetDataModule(&financeiro);
        return form->Editar(false);
    };
    return editar;
}

TFormComissaoBaseCon::TEditarLancamento &comEditarLancamento()
{
    static TFormComissaoBaseCon::TEditarLancamento editar = [](QWidget *parent, const QString &codigo) {
        // Loads the entry into a module of its own, leaving the form's m_financeiro alone. The
        // module is declared before the form so that it outlives the form using it.
        TDmFinanceiro dm;
        dm.cdsLanc->GetRecordByPK(TVariant(codigo));
        if (dm.cdsLanc->IsEmpty())
            throw EValidationError(QStringLiteral("Lançamento não encontrado."));
        std::unique_ptr<TFormLancMan> form(new TFormLancMan(parent, false));
        form->SetDataModule(&dm);
        return form->Editar(true);
    };
    return editar;
}

// Takes part in the ownership of the module: subclasses pass in a fresh one without a parent, so a
// refused permission has to delete it here before the exception leaves the constructor. When
// permission is granted, the same pointer comes back.
TDmComissaoBase *comExigir(int direito, TDmComissaoBase *dm)
{
    try {
        GetAutorizacao().CheckPermission(QString::number(direito), GetParamManager().CompanyID());
    } catch (...) {
        delete dm;
        throw;
    }
    return dm;
}

} // namespace

void TFormComissaoBaseCon::SetEditarLancamentoNovo(TEditarNovo editar)
{
    comEditarNovo() = std::move(editar);
}

void TFormComissaoBaseCon::SetEditarLancamento(TEditarLancamento editar)
{
    comEditarLancamento() = std::move(editar);
}

TFormComissaoBaseCon::TFormComissaoBaseCon(int direito, TDmComissaoBase *dm, QWidget *parent)
    : TFormBaseConsultaGrid(parent), m_dm(comExigir(direito, dm))
{
    // From here on the form owns the module and deletes it with its other children.
    m_dm->setParent(this);
    // Holds the entries being generated; Criar empties it each time, so one instance serves the
    // whole life of the form.
    m_financeiro = new TDmFinanceiro(this);
    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosComissao"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Período:"), filtros));
    Periodo = new TPeriodoFrame(filtros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    lf->addWidget(Periodo);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);

    // After "Pesquisar" in the main bar: in the right one their width pushed "Exportar",
    // "Imprimir" and "Pesquisar" behind the bar's overflow arrow on a screen of 1024 columns.
    const auto acao = [this](const QString &texto, const char *nome) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        BarraFerramentas->addAction(a);
        return a;
    };
    ActionGerarLancamento = acao(QStringLiteral("Gerar Lançamento"), "ActionGerarLancamento");
    ActionAbrirContrato = acao(QStringLiteral("Abrir Contrato"), "ActionAbrirContrato");
    ActionAbrirLancamentoRecebimento =
        acao(QStringLiteral("Abrir Lançamento Recebimento"), "ActionAbrirLancamentoRecebimento");
    ActionAbrirLancamentoPagamento =
        acao(QStringLiteral("Abrir Lançamento Pagamento Comissão"), "ActionAbrirLancamentoPagamento");
    connect(ActionGerarLancamento, &QAction::triggered, this, [this] { executar([this] { GerarLancamento(); }); });
    connect(ActionAbrirContrato, &QAction::triggered, this, [this] {
        executar([this] {
            const QString contrato = CampoDe(*m_dm->cdsComissao, "CONTRATO_ID").AsString().trimmed();
            const bool ok = (new TFormContratoMan(this))->Editar(contrato);
            // Reopening picks up what the contract edit may have changed in the rows; it happens
            // after a saved edit, or regardless when atualizarSempre() says so.
            if (ok || atualizarSempre())
                m_dm->cdsComissao->ReOpen();
        });
    });
    // CODIGO identifies the receivable the commission comes from, while the payment action below
    // follows the link to the payable and raises an error when the row has none.
    connect(ActionAbrirLancamentoRecebimento, &QAction::triggered, this,
            [this] { executar([this] { abrirEntrada(CampoDe(*m_dm->cdsComissao, "CODIGO").AsString().trimmed()); }); });
    connect(ActionAbrirLancamentoPagamento, &QAction::triggered, this,
            [this] { executar([this] { abrirEntrada(m_dm->ObterLancamentoIDPagamentoDeComissao()); }); });
    connect(Grid, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoesComissao(); });
    SetDataSet(m_dm->cdsComissao);
    atualizarAcoesComissao();
}

TFormComissaoBaseCon::~TFormComissaoBaseCon() = default;

// Looks only at whether there are rows. Whether a row already has a payable is checked when the
// action runs, by the generator or by ObterLancamentoIDPagamentoDeComissao.
void TFormComissaoBaseCon::atualizarAcoesComissao()
{
    const TQueryDataSet &c = *m_dm->cdsComissao;
    const bool linha = c.Active() && !c.IsEmpty();
    for (QAction *a :
         {ActionGerarLancamento, ActionAbrirContrato, ActionAbrirLancamentoRecebimento, ActionAbrirLancamentoPagamento})
        a->setEnabled(linha);
}

// The code is that of a finance entry, either the receivable or the commission's payable; both go
// through the same editor.
void TFormComissaoBaseCon::abrirEntrada(const QString &codigo)
{
    const bool ok = comEditarLancamento()(this, codigo);
    if (ok || atualizarSempre())
        m_dm->cdsComissao->ReOpen();
}

// Proposes the whole current month: on 10 February 2024 the period becomes 1 to 29 February.
void TFormComissaoBaseCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    Periodo->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    Periodo->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TFormComissaoBaseCon::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    Periodo->Validar(false);
}

void TFormComissaoBaseCon::AbrirDataSet()
{
    // The end date goes first, as Abrir declares it.
    m_dm->Abrir(Periodo->DataFim(), Periodo->DataInicio());
    atualizarAcoesComissao();
}

QString TFormComissaoBaseCon::GetTituloRelatorio()
{
    return windowTitle() + u' ' + Periodo->PeriodoPorExtenso();
}

// Returns true only when the entry was saved. If Criar refuses the rows, its exception leaves
// before the editor opens; once the editor has opened, its answer leads to either Salvar or
// Cancelar, so no pending link outlives a cancelled form.
bool TFormComissaoBaseCon::GerarLancamento()
{
    std::unique_ptr<TComissaoGeradorLancamentoBase> gerador = criarGerador(*m_financeiro);
    gerador->SetComissao(m_dm);
    bool gravado = false;
    // Only Criar runs inside the callback, on the selected rows. The editor and Salvar, which
    // reopens the commissions, wait until it has returned.
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [&] { gerador->Criar(); });
    if (comEditarNovo()(this, *m_financeiro))
        gravado = gerador->Salvar();
    else
        gerador->Cancelar();
    atualizarAcoesComissao();
    return gravado;
}

// ---- the four consults ------------------------------------------------------------------------

TFormComissaoDetalhada::TFormComissaoDetalhada(QWidget *parent)
    : TFormComissaoBaseCon(ComissaoDireitos::Contatos, new TDmComissaoContato, parent)
{
    setObjectName(QStringLiteral("TFormComissaoDetalhada"));
    setWindowTitle(QStringLiteral("Comissão Contatos"));
    ActionGerarLancamento->setToolTip(QStringLiteral("Gera lançamento a pagar para as comissões selecionadas"));
    ComboContato = new QComboBox(LayoutControlFiltros);
    ComboContato->setObjectName(QStringLiteral("ComboContato"));
    ComboContato->setMinimumWidth(200);
    // The blank first item carries an empty id, which TDmComissaoContato::Abrir turns into a null
    // contact parameter.
    ComboContato->addItem(QString(), QString());
    // The clone lives only as long as this constructor; the combo keeps its own copy of each name
    // and code.
    std::unique_ptr<TContatoDM> contatos(GetLookup().Clonar<TContatoDM>(nullptr));
    TQueryDataSet &c = *contatos->cdsContatos;
    if (!c.Active())
        c.Open();
    for (c.First(); !c.Eof(); c.Next())
        ComboContato->addItem(CampoDe(c, "NOME").AsString(), CampoDe(c, "CODIGO").AsString().trimmed());
    auto *rotulo = new QLabel(QStringLiteral("Contato:"), LayoutControlFiltros);
    rotulo->setBuddy(ComboContato);
    // Position 0 holds the period panel inserted by the base constructor, so the label and the
    // combo follow it.
    LayoutFiltros->insertWidget(1, rotulo);
    LayoutFiltros->insertWidget(2, ComboContato);
}

void TFormComissaoDetalhada::FormShow()
{
    TFormComissaoBaseCon::FormShow();
    // Without right 88 the user sees his own sales contact only.
    if (!GetAutorizacao().HasPermission(QString::number(ComissaoDireitos::TodosContatos),
                                        GetParamManager().CompanyID())) {
        const int i = ComboContato->findData(GetDmUsuario().UsuarioContato());
        ComboContato->setCurrentIndex(qMax(0, i));
        ComboContato->setEnabled(false);
    }
}

void TFormComissaoDetalhada::AplicarFiltros()
{
    TFormComissaoBaseCon::AplicarFiltros();
    // The disabled combo is how FormShow records that the right is missing. A user in that state
    // with no sales contact is stopped here, before the data set is opened.
    if (!ComboContato->isEnabled() && GetDmUsuario().UsuarioContato().isEmpty())
        throw EValidationError(QStringLiteral("Você não tem permissão para visualizar a comissão de todos os contatos "
                                              "|Por favor revise seus direitos de acesso ou configure seu contato "
                                              "comercial no cadastro de usuário"));
}

// Replaces the base version because the contact has to go along with the period. The cast holds
// since this form's constructor passes a TDmComissaoContato to the base.
void TFormComissaoDetalhada::AbrirDataSet()
{
    static_cast<TDmComissaoContato *>(Comissao())
        ->Abrir(ComboContato->currentData().toString(), Periodo->DataFim(), Periodo->DataInicio());
}

QString TFormComissaoDetalhada::GetTituloRelatorio()
{
    // Both values are filled in by one arg call, so a percent sign in the title is not taken for a
    // placeholder. With no contact chosen, the title ends in " - ".
    return QStringLiteral("%1 - %2").arg(TFormComissaoBaseCon::GetTituloRelatorio(), ComboContato->currentText());
}

// The contact generator differs from the others in taking the payee from CONTATO_PESSOA_ID.
std::unique_ptr<TComissaoGeradorLancamentoBase> TFormComissaoDetalhada::criarGerador(TDmFinanceiro &financeiro)
{
    return std::make_unique<TComissaoContatoGeradorLancamento>(financeiro);
}

TFormComissaoAgenciaCon::TFormComissaoAgenciaCon(QWidget *parent)
    : TFormComissaoBaseCon(ComissaoDireitos::Agencias, new TDmComissaoAgencia, parent)
{
    setObjectName(QStringLiteral("TFormComissaoAgenciaCon"));
    setWindowTitle(QStringLiteral("Comissão Agências"));
}

// Brings the agency texts; the payee is the family's beneficiary field, AGENCIA_ID.
std::unique_ptr<TComissaoGeradorLancamentoBase> TFormComissaoAgenciaCon::criarGerador(TDmFinanceiro &financeiro)
{
    return std::make_unique<TComissaoAgenciaGeradorLancamento>(financeiro);
}

TFormComissaoGerenteCon::TFormComissaoGerenteCon(QWidget *parent)
    : TFormComissaoBaseCon(ComissaoDireitos::Gerentes, new TDMComissaoGerente, parent)
{
    setObjectName(QStringLiteral("TFormComissaoGerenteCon"));
    setWindowTitle(QStringLiteral("Comissão Gerentes"));
}

// The payee here is GERENTE_ID, read by the base generator through the family table.
std::unique_ptr<TComissaoGeradorLancamentoBase> TFormComissaoGerenteCon::criarGerador(TDmFinanceiro &financeiro)
{
    return std::make_unique<TComissaoGerenteGeradorLancamento>(financeiro);
}

TFormComissaoRepresentanteCon::TFormComissaoRepresentanteCon(QWidget *parent)
    : TFormComissaoBaseCon(ComissaoDireitos::Representantes, new TDmComissaoRepresentante, parent)
{
    setObjectName(QStringLiteral("TFormComissaoRepresentanteCon"));
    setWindowTitle(QStringLiteral("Comissão Representantes"));
}

// As with managers, the payee comes from the family table, here REPRESENTANTE_ID.
std::unique_ptr<TComissaoGeradorLancamentoBase> TFormComissaoRepresentanteCon::criarGerador(TDmFinanceiro &financeiro)
{
    return std::make_unique<TComissaoRepresentanteGeradorLancamento>(financeiro);
}

// Must run before a screen is requested by name. Registering builds no form: each one is created
// when its function is called, so the permission check in the constructor happens at every
// opening.
void RegistrarModulosComissao()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormComissaoDetalhada"),
                                 [](TBaseMainForm &p) { p.AdicionarForm(new TFormComissaoDetalhada); });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormComissaoAgenciaCon"),
                                 [](TBaseMainForm &p) { p.AdicionarForm(new TFormComissaoAgenciaCon); });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormComissaoGerenteCon"),
                                 [](TBaseMainForm &p) { p.AdicionarForm(new TFormComissaoGerenteCon); });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormComissaoRepresentanteCon"),
                                 [](TBaseMainForm &p) { p.AdicionarForm(new TFormComissaoRepresentanteCon); });
}
