/*
 * Builds three promotion screens in code: an edit form, the filtered list that names it as its
 * editor, and a dialog that enrols one listener. The edit form creates its widgets first, ties
 * them to fields when SetDataModule receives a TDmPromocao, and handles the company choice, which
 * has no binding, by reading it in IniciarEdicao and writing it in PrepararGravacao. Its second
 * tab shows one of two detail data sets in a single grid, picked by the combo index. The dialog
 * reads the offered promotions once, while it is built, and finds each ticked one again by its id
 * before calling the server.
 */
#include "PromocaoForms.h"

#include "PromocaoData.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption and hint may hold accents and are read as UTF-8, while the object name is expected
// to be plain Latin-1. The parent owns the box, so callers never delete it. A null hint leaves the
// box without a tooltip.
QCheckBox *promoCheck(QWidget *parent, const char *texto, const char *nome, const char *dica = nullptr)
{
    auto *c = new QCheckBox(QString::fromUtf8(texto), parent);
    c->setObjectName(QString::fromLatin1(nome));
    if (dica)
        c->setToolTip(QString::fromUtf8(dica));
    return c;
}

// The right is passed as decimal text, so 62 is asked for as "62", and for the company that is
// current at the moment of the call.
bool promoTemDireito(int direito)
{
    return GetAutorizacao().HasPermission(QString::number(direito), GetParamManager().CompanyID());
}

} // namespace

// ---- the promotion's edit form ----

TFormPromocaoMan::TFormPromocaoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormPromocaoMan"));
    setWindowTitle(QStringLiteral("Promoção"));
    QWidget *d = cxTabSheetDetalhes;
    EditNome = new QLineEdit(d);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditCodigo = new QLineEdit(d);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setReadOnly(true);
    EditCodigo->setMaximumWidth(100);
    EditInicio = new TEditData(d);
    EditInicio->setObjectName(QStringLiteral("EditInicio"));
    EditFim = new TEditData(d);
    EditFim->setObjectName(QStringLiteral("EditFim"));
    CheckAtiva = promoCheck(d, "Ati&va", "CheckAtiva");
    EditDiasSemGanhar = new QSpinBox(d);
    EditDiasSemGanhar->setObjectName(QStringLiteral("EditDiasSemGanhar"));
    CheckAcumular =
        promoCheck(d, "A&cumular participações do mesmo ouvinte (quem participar mais, tem mais chances de ganhar)",
                   "CheckAcumular");
    CheckSolicitarInformacoes =
        promoCheck(d, "&Solicitar informações adicionais ao ouvinte", "CheckSolicitarInformacoes");
    EditInformacoes = new QLineEdit(d);
    EditInformacoes->setObjectName(QStringLiteral("EditInformacoes"));
    CheckTodasEmpresas = promoCheck(d, "&Todas as empresas", "CheckTodasEmpresas");
    auto *grupo = new QGroupBox(QStringLiteral("Disponível"), d);
    grupo->setObjectName(QStringLiteral("GroupDisponivel"));
    auto *gl = new QHBoxLayout(grupo);
    CheckAtendimento =
        promoCheck(grupo, "Atendimento", "CheckAtendimento", "Permite inscrições via atendimento telefônico");
    CheckAplicativo = promoCheck(grupo, "Aplicativo", "CheckAplicativo", "Permite inscrições via aplicativo");
    CheckWebsite = promoCheck(grupo, "Website", "CheckWebsite", "Permite inscrições via website");
    for (QCheckBox *c : {CheckAtendimento, CheckAplicativo, CheckWebsite})
        gl->addWidget(c);
    gl->addStretch();
    MemoDescricao = new QPlainTextEdit(d);
    MemoDescricao->setObjectName(QStringLiteral("MemoDescricao"));
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(EditInicio);
    periodo->addWidget(new QLabel(QStringLiteral("a"), d));
    periodo->addWidget(EditFim);
    periodo->addWidget(CheckAtiva);
    periodo->addStretch();
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("Código:"), EditCodigo);
    LayoutDetalhes->addRow(QStringLiteral("Período:"), periodo);
    LayoutDetalhes->addRow(QStringLiteral("Dias sem ganhar:"), EditDiasSemGanhar);
    LayoutDetalhes->addRow(CheckAcumular);
    LayoutDetalhes->addRow(CheckSolicitarInformacoes);
    LayoutDetalhes->addRow(QStringLiteral("Informações a solicitar:"), EditInformacoes);
    LayoutDetalhes->addRow(CheckTodasEmpresas);
    LayoutDetalhes->addRow(grupo);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), MemoDescricao);
    // The signal fires only when the tick changes, so it cannot set the first state of the field;
    // IniciarEdicao does that from the record.
    connect(CheckSolicitarInformacoes, &QCheckBox::toggled, EditInformacoes, &QWidget::setEnabled);

    TabOuvintes = new QWidget(PageControl);
    TabOuvintes->setObjectName(QStringLiteral("TabOuvintes"));
    auto *ol = new QVBoxLayout(TabOuvintes);
    BarraOuvintes = new QToolBar(QStringLiteral("Ouvintes"), TabOuvintes);
    BarraOuvintes->setObjectName(QStringLiteral("BarraOuvintes"));
    ActionImprimir = BarraOuvintes->addAction(QStringLiteral("Imprimir"));
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    ActionExcluirOuvintes = BarraOuvintes->addAction(QStringLiteral("Excluir"));
    ActionExcluirOuvintes->setObjectName(QStringLiteral("ActionExcluirOuvintes"));
    ComboVisao = new QComboBox(TabOuvintes);
    ComboVisao->setObjectName(QStringLiteral("ComboVisao"));
    ComboVisao->addItems({QStringLiteral("Próximo Sorteio"), QStringLiteral("Participantes")});
    BarraOuvintes->addWidget(ComboVisao);
    ol->addWidget(BarraOuvintes);
    GridOuvintes = new TGridView(TabOuvintes);
    GridOuvintes->setObjectName(QStringLiteral("GridOuvintes"));
    ol->addWidget(GridOuvintes, 1);
    PageControl->insertTab(1, TabOuvintes, QStringLiteral("Ouvintes"));
    // Connected after the combo is filled, because adding the first item already changes the
    // current index and would call MostrarVisao before the grid exists.
    connect(ComboVisao, &QComboBox::currentIndexChanged, this,
            [this](int i) { ExecutarNaTela([this, i] { MostrarVisao(i); }); });
    // Entries are loaded when the tab is opened, so editing only the details never fetches them.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl->currentWidget() == TabOuvintes)
            ExecutarNaTela([this] { MostrarVisao(ComboVisao->currentIndex()); });
    });
    connect(ActionExcluirOuvintes, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ExcluirOuvintes(); }); });
    connect(ActionImprimir, &QAction::triggered, this, [this] {
        ExecutarNaTela([this] {
            const QString titulo = ComboVisao->currentIndex() == 0 ? QStringLiteral("Inscritos para Próximo Sorteio")
                                                                   : QStringLiteral("Todos Participantes");
            // No print control means nothing is printed. The title takes the name from the edit
            // box, so a name typed but not yet saved appears in it.
            if (IPrintControl *print = PrintControl::CriarParaGrid(this, *GridOuvintes, true))
                print->PrintPreview(titulo + QStringLiteral(" - Promoção: ") + EditNome->text());
        });
    });
    ActionImprimir->setVisible(PrintControl::Disponivel());
    // Read once, when the form is built, and used only to show or hide the delete action;
    // ExcluirOuvintes asks for the right again.
    m_podeExcluir = promoTemDireito(OuvintesPromocaoDireitos::ExcluirDoProximoSorteio);
    resize(620, 600);
}

// A module of another type leaves m_dm null, and the methods below that use it test for that
// first. CheckTodasEmpresas gets no binding, since it stands for an empty EMPRESA and not for a
// field value of its own.
void TFormPromocaoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmPromocao *>(value);
    if (!m_dm)
        return;
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TEditBinding(EditCodigo, DataSource, QStringLiteral("CODIGO"));
    new TDateBinding(EditInicio, DataSource, QStringLiteral("INICIO"));
    new TDateBinding(EditFim, DataSource, QStringLiteral("FIM"));
    new TCheckBinding(CheckAtiva, DataSource, QStringLiteral("ATIVA"));
    new TSpinBinding(EditDiasSemGanhar, DataSource, QStringLiteral("DIASSEMGANHAR"));
    new TCheckBinding(CheckAcumular, DataSource, QStringLiteral("ACUMULARINSCRICOES"));
    new TCheckBinding(CheckSolicitarInformacoes, DataSource, QStringLiteral("SOLICITARINFORMACOES"));
    new TEditBinding(EditInformacoes, DataSource, QStringLiteral("INFORMACOESADICIONAIS"));
    new TCheckBinding(CheckAtendimento, DataSource, QStringLiteral("TELEFONE_DISPONIVEL"));
    new TCheckBinding(CheckAplicativo, DataSource, QStringLiteral("APLICATIVO_DISPONIVEL"));
    new TCheckBinding(CheckWebsite, DataSource, QStringLiteral("WEBSITE_DISPONIVEL"));
    new TMemoBinding(MemoDescricao, DataSource, QStringLiteral("DESCRICAO"));
    connect(GridOuvintes, &TGridView::focusedRecordChanged, this, [this] { atualizarAcoesOuvintes(); });
}

void TFormPromocaoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    // The entries of a promotion being made do not exist yet.
    const bool novo = m_dm && m_dm->cdsPromocoes->State() == TDataSetState::dsInsert;
    PageControl->setTabVisible(PageControl->indexOf(TabOuvintes), !novo);
    atualizarAcoesOuvintes();
}

void TFormPromocaoMan::IniciarEdicao()
{
    TFormBaseEditDx::IniciarEdicao();
    if (!m_dm)
        return;
    const TDataSet &p = *m_dm->cdsPromocoes;
    // A promotion without a company belongs to all of them, and null and empty text count alike:
    // null ticks the box, "3" leaves it clear.
    CheckTodasEmpresas->setChecked(CampoDe(p, "EMPRESA").IsNull() || CampoDe(p, "EMPRESA").AsString().isEmpty());
    EditInformacoes->setEnabled(CampoDe(p, "SOLICITARINFORMACOES").AsString() == u"1");
}

// Index 0 picks the entries waiting for the raffle, any other index all participants. Both share
// the grid, so each switch replaces its data set and columns.
void TFormPromocaoMan::MostrarVisao(int indice)
{
    if (!m_dm)
        return;
    TQueryDataSet *detalhe = indice == 0 ? m_dm->cdsProximoSorteio : m_dm->cdsParticipantes;
    // A detail set that is already open is not fetched again, so switching views keeps deletions
    // that are still unsaved. A promotion being inserted has nothing to fetch.
    if (!detalhe->Active() && m_dm->cdsPromocoes->State() != TDataSetState::dsInsert)
        m_dm->cdsPromocoes->FetchDetail(*detalhe);
    GridOuvintes->SetDataSet(detalhe);
    // The columns come from the fields of the data set, so this must follow SetDataSet.
    GridOuvintes->Controller().CriarColunasDosCampos(GridOuvintes->objectName());
    atualizarAcoesOuvintes();
}

// Hidden and disabled are separate answers: the action disappears in the participants view or
// without the right, and is merely disabled while the waiting list is closed, empty or has no row
// chosen.
void TFormPromocaoMan::atualizarAcoesOuvintes()
{
    const bool proximo = ComboVisao->currentIndex() == 0;
    ActionExcluirOuvintes->setVisible(proximo && m_podeExcluir);
    // Only while an entry is chosen in the list.
    ActionExcluirOuvintes->setEnabled(
        proximo && m_dm && m_dm->cdsProximoSorteio->Active() && !m_dm->cdsProximoSorteio->IsEmpty()
        && (GridOuvintes->FocusedRecord() >= 0 || !GridOuvintes->SelectedRecords().empty()));
}

// Removes rows from the local data set only after the user confirms. The view is tested here too,
// because the method is public and can be called without the action.
void TFormPromocaoMan::ExcluirOuvintes()
{
    if (!m_dm || ComboVisao->currentIndex() != 0)
        return;
    std::vector<int> linhas = GridOuvintes->SelectedRecords();
    // A selection takes precedence; the focused row counts only when nothing is selected.
    if (linhas.empty() && GridOuvintes->FocusedRecord() >= 0)
        linhas.push_back(GridOuvintes->FocusedRecord());
    if (linhas.empty() || !::Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    TQueryDataSet &d = *m_dm->cdsProximoSorteio;
    // Sorting through reverse iterators gives descending order. Rows 2, 5 and 7 go as 7, 5, 2;
    // going upwards, deleting row 2 would move row 5 to 4 and the next deletion would hit the
    // wrong entry.
    std::sort(linhas.rbegin(), linhas.rend());
    for (int linha : linhas) {
        GetAutorizacao().CheckPermission(QString::number(OuvintesPromocaoDireitos::ExcluirDoProximoSorteio),
                                         GetParamManager().CompanyID());
        // Grid rows count from 0 and record numbers from 1, so row 4 is record 5.
        d.SetRecNo(linha + 1);
        d.Delete();
    }
    // The promotion is put in edit so that saving sends the deletions with it.
    if (m_dm->cdsPromocoes->State() == TDataSetState::dsBrowse)
        m_dm->cdsPromocoes->Edit();
    atualizarAcoesOuvintes();
}

// The description is required only when two things hold together: the key parameter has a value
// other than blanks, and the promotion is offered on-line. Otherwise it may stay empty.
void TFormPromocaoMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (!m_dm)
        return;
    const TParamManager &params = GetParamManager();
    const bool chave = params.HasParam(QStringLiteral("PalistoAPIKey"))
                       && !params.GetParamValue(QStringLiteral("PalistoAPIKey")).toString().trimmed().isEmpty();
    const TField &descricao = CampoDe(*m_dm->cdsPromocoes, "DESCRICAO");
    // A description made only of spaces is treated as missing. The focus moves before the
    // exception is thrown, so the user lands on the field to fill.
    if (chave && m_dm->DisponivelPalisto() && (descricao.IsNull() || descricao.AsString().trimmed().isEmpty())) {
        MemoDescricao->setFocus();
        throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(descricao.DisplayLabel()));
    }
}

void TFormPromocaoMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    if (!m_dm)
        return;
    TDataSet &p = *m_dm->cdsPromocoes;
    // Ticking CheckTodasEmpresas does not touch the data set, so the record can still be in browse
    // here and must enter edit before EMPRESA is written.
    if (p.State() != TDataSetState::dsEdit && p.State() != TDataSetState::dsInsert)
        p.Edit();
    // The reverse of the test in IniciarEdicao. With the box clear, the current company is
    // written, whatever company the record held before.
    if (CheckTodasEmpresas->isChecked())
        CampoDe(p, "EMPRESA").Clear();
    else
        CampoDe(p, "EMPRESA").SetAsString(GetParamManager().CompanyID());
}

// ---- the promotions' consult ----

TFormPromocaoCon::TFormPromocaoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormPromocaoCon"));
    setWindowTitle(QStringLiteral("Promoções"));
    auto *label = new QLabel(QStringLiteral("Período:"), LayoutControlFiltros);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    label->setBuddy(Periodo);
    LayoutFiltros->addWidget(label);
    LayoutFiltros->addWidget(Periodo);
    // The editor is passed as a meta-object, from which Qt can create it because its constructor
    // is marked Q_INVOKABLE; removing that mark would break creation by class.
    ManFormClass = &TFormPromocaoMan::staticMetaObject;
}

// Both ends are today, which through AplicarFiltros lists the promotions running today.
void TFormPromocaoCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
}

// Two ranges overlap when each starts before the other ends, so FIM is compared with the start of
// the period and INICIO with its end. An empty end adds no condition and leaves that side open.
void TFormPromocaoCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    auto *dm = qobject_cast<TDmPromocao *>(DataModule());
    TQueryDataSet &p = *dm->cdsPromocoes;
    // The promotions that overlap the period.
    if (!Periodo->InicioVazio())
        p.AddCondition(QStringLiteral("FIM"), qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())),
                       false);
    // The limit is midnight after the last day, excluded, so the whole last day counts. For a
    // period from day 10 to 12, a promotion starting on day 12 at 18:00 is below day 13 and is
    // listed.
    if (!Periodo->FimVazio())
        p.AddCondition(QStringLiteral("INICIO"), qcLess, TVariant(TDateTime::fromDate(Periodo->DataFim().addDays(1))),
                       false);
}

// Only the text "0" in ATIVA marks a row as inactive; a null value does not. The value is read by
// row number and not from the current record, and a row out of range gives false.
bool TFormPromocaoCon::RegistroCancelado(int record)
{
    auto *dm = qobject_cast<TDmPromocao *>(DataModule());
    if (!dm || !dm->cdsPromocoes->Active())
        return false;
    TQueryDataSet &ds = *dm->cdsPromocoes;
    return record >= 0 && record < ds.RecordCount()
           && ds.ValueAt(record, ds.FieldByName(QStringLiteral("ATIVA"))).toString() == u"0";
}

// ---- enrolling a listener ----

TFormOuvintePromocoes::TFormOuvintePromocoes(const QString &ouvinteId, const QString &nome, QWidget *owner)
    : TFormBaseDialog(owner), m_ouvinte(ouvinteId)
{
    setObjectName(QStringLiteral("TFormOuvintePromocoes"));
    setWindowTitle(QStringLiteral("Inscrever em Promoções"));
    m_promocoes = new TDmPromocaoAtiva(this);
    auto *label = new QLabel(QStringLiteral("Ouvinte: ") + nome, TabDetalhes);
    label->setObjectName(QStringLiteral("LabelOuvinte"));
    LayoutDetalhes->addRow(label);
    ListaPromocoes = new QListWidget(TabDetalhes);
    ListaPromocoes->setObjectName(QStringLiteral("ListaPromocoes"));
    LayoutDetalhes->addRow(QStringLiteral("Promoções:"), ListaPromocoes);
    m_promocoes->CarregarPromocoes();
    TQueryDataSet &c = *m_promocoes->cds;
    for (c.First(); !c.Eof(); c.Next()) {
        auto *item = new QListWidgetItem(CampoDe(c, "NOME").AsString(), ListaPromocoes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The id travels with the item, so Inscrever does not depend on list rows and records
        // sharing an order.
        item->setData(Qt::UserRole, CampoDe(c, "PROMOCAO_ID").AsString());
        item->setToolTip(CampoDe(c, "NOME").AsString() + QStringLiteral("\n\n") + CampoDe(c, "DESCRICAO").AsString());
    }
    c.First();
    // The previous answer is offered as the starting text, so one that was too long can be
    // shortened and not typed again. False means the user cancelled.
    PerguntarInformacao = [this](const QString &promocao, const QString &pergunta, QString &resposta) {
        bool ok = false;
        resposta = QInputDialog::getText(this, promocao, pergunta, QLineEdit::Normal, resposta, &ok);
        return ok;
    };
    resize(420, 360);
}

TFormOuvintePromocoes::~TFormOuvintePromocoes() = default;

// Goes through the ticked promotions in list order and sends each one at once, not as a batch. If
// the user cancels the question of the third, the first two stay enrolled and the result is 2.
int TFormOuvintePromocoes::Inscrever()
{
    TQueryDataSet &c = *m_promocoes->cds;
    int inscritas = 0;
    for (int i = 0; i < ListaPromocoes->count(); ++i) {
        QListWidgetItem *item = ListaPromocoes->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Moves the data set to the item's promotion, since the fields read below come from the
        // current record. An id that is not found is skipped and not counted.
        if (!c.Locate(QStringLiteral("PROMOCAO_ID"), TVariant(item->data(Qt::UserRole).toString())))
            continue;
        QString info;
        if (CampoDe(c, "SOLICITARINFORMACOES").AsString() == u"1") {
            // Asked again while the answer is too long; cancelling stops here.
            for (;;) {
                if (!PerguntarInformacao(CampoDe(c, "NOME").AsString(), CampoDe(c, "INFORMACOESADICIONAIS").AsString(),
                                         info))
                    return inscritas;
                // Exactly 250 characters pass and 251 ask again. Nothing has been sent for this
                // promotion yet.
                if (info.size() <= 250)
                    break;
                MostrarAlerta(QStringLiteral("Informação adicional grande demais, máximo 250 caracteres!"));
            }
        }
        TOuvintesServidor::IncluirOuvinteEmPromocao(m_ouvinte, CampoDe(c, "PROMOCAO_ID").AsString(), info);
        // Cleared only after the server call returns, so if a later promotion fails or is
        // cancelled, a second attempt does not send this one again.
        item->setCheckState(Qt::Unchecked);
        ++inscritas;
    }
    // One participation stands for the whole run: three ticked promotions make three server calls
    // but a single record, with a duration of 0 seconds.
    if (inscritas > 0) {
        TDmParticipacao participacao;
        participacao.RegistrarParticipacaoViaTelefone(m_ouvinte, 0);
    }
    return inscritas;
}

// Enrolment happens inside the confirmation itself, and a count of zero becomes a validation
// error.
void TFormOuvintePromocoes::Confirmar()
{
    if (Inscrever() == 0)
        throw EValidationError(QStringLiteral("Selecione uma promoção!"));
}
