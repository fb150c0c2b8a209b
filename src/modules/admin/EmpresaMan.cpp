/*
 * Edits one company: its register, its billing links and its invoice settings. The register and
 * the links are data sets joined as master and detail, while the invoice settings sit in
 * m_configuracoes and are copied by hand, into the controls on show and back after the save.
 * SetDataModule has to run before FormShow, which attaches the links, builds their grid and loads
 * the settings of the company in CODIGO. Opening the billing tab saves the company first, and
 * m_gravandoParaFaturamento tells AposGravar to leave the settings alone in that case. Some
 * sensitive fields stay disabled until m_desbloqueado is switched on.
 */
#include "EmpresaMan.h"

#include "CertificadoDigital.h"
#include "ConfiguracoesEmpresa.h"
#include "EmpresaCategoriaSelecao.h"
#include "EmpresaFaturamentoData.h"

#include "core/Autorizacao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/PerguntaForm.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"
#include "data/DataSetModel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QIntValidator>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Keys of the company settings. lerConfiguracoes names them when it creates TConfiguracoesEmpresa,
// so a new key belongs in that list as well as in the reads there and the writes in AposGravar.
const QString kNFSC = QStringLiteral("NFSC");
const QString kNFCOM = QStringLiteral("NFCOM");
const QString kPis = QStringLiteral("NFSC_ALIQUOTA_PISPASEP");
const QString kCofins = QStringLiteral("NFSC_ALIQUOTA_COFINS");
const QString kSerie = QStringLiteral("NFCOM_SERIE");
const QString kCertificado = QStringLiteral("NFCOM_CERTIFICADO_DIGITAL");
// Largest side of the logo in pixels, and the size of its preview. The hint beside the logo and
// the error in CarregarLogo spell out 150x150 in their texts, so they change together with this.
constexpr int kLogoMaximo = 150;

// The rates the invoices take when the company never set its own.
constexpr double kPisPadrao = 0.65;
constexpr double kCofinsPadrao = 3;
// The invoices' series when the company never set its own, as the invoices read it.
const QString kSeriePadrao = QStringLiteral("1");

// A rate typed as "0.65" from the numeric keypad is 0,65 %, not 65 %: the point is the decimal
// separator here, never the thousands one.
class TPercentualSpin : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Rewrites the text while it is being typed: where the decimal separator is a comma, "0.65"
    // turns into "0,65" before the base class judges it. One character replaces one, so the cursor
    // position stays right.
    QValidator::State validate(QString &input, int &pos) const override
    {
        input.replace(u'.', locale().decimalPoint());
        return QDoubleSpinBox::validate(input, pos);
    }
    // Repeats the swap on a copy, so the conversion does not depend on the text having passed
    // through validate.
    double valueFromText(const QString &text) const override
    {
        return QDoubleSpinBox::valueFromText(QString(text).replace(u'.', locale().decimalPoint()));
    }
};

// Four decimals, because the spin box's default of two would round a rate such as 0.6525 to 0.65.
QDoubleSpinBox *percentual(QWidget *parent, const char *name)
{
    auto *spin = new TPercentualSpin(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 100);
    spin->setDecimals(4);
    spin->setSuffix(QStringLiteral(" %"));
    return spin;
}

// The billing links as the user reads them: the category by its description, the commission
// flags as check boxes.
class TVinculosModel : public TDataSetModel
{
public:
    // The base model works on the same data set; the pointer is kept here as well to read raw
    // values by row and field. The model does not own it.
    TVinculosModel(TDataSet *links, QObject *parent) : TDataSetModel(links, parent), m_links(links) {}

    // Copies the descriptions into a hash, so painting a cell does not ask the category source
    // again. The copy is as old as the last call, which FormShow makes on each show.
    void LerCategorias()
    {
        m_categorias.clear();
        for (const auto &[id, descricao] : TFormEmpresaCategoriaSelecao::Categorias())
            m_categorias.insert(id.trimmed(), descricao);
    }

    // Overrides just two kinds of column, flags and the category; the remaining columns and roles
    // get the base model's answer.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const TField *f = fieldAt(index.column());
        // A column without a field or a row beyond the data goes straight to the base class,
        // before ValueAt is called with that row.
        if (!f || index.row() >= rowCount())
            return TDataSetModel::data(index, role);
        if (f->Tag() == 10) {
            // "1" is checked; "0" and an empty value are both unchecked.
            const bool marcado = m_links->ValueAt(index.row(), *f).toString() == u"1";
            if (role == Qt::CheckStateRole)
                return marcado ? Qt::Checked : Qt::Unchecked;
            // The empty text keeps the raw "1" or "0" from being printed beside the box.
            if (role == Qt::DisplayRole)
                return QString();
        } else if (role == Qt::DisplayRole && f->FieldName() == u"CATEGORIA_ID") {
            // Both the stored id and the hash keys are trimmed, or padding would make them differ.
            // An id the source does not know is shown as it is, so the cell does not look empty.
            const QString id = m_links->ValueAt(index.row(), *f).toString().trimmed();
            return m_categorias.value(id, id);
        }
        return TDataSetModel::data(index, role);
    }

private:
    TDataSet *m_links;
    QHash<QString, QString> m_categorias;
};

} // namespace

// Returns the function by reference, so the way of asking can be replaced, for instance by one
// without dialogs. The default asks for the file and then its password, and gives false when
// either is cancelled. The file name may already be filled in by then, so the caller must go by
// the result alone.
TFormEmpresaMan::TPedirCertificado &TFormEmpresaMan::PedirCertificado()
{
    static TPedirCertificado f = [](QWidget *parent, QString &arquivo, QString &senha) {
        arquivo = QFileDialog::getOpenFileName(parent, QStringLiteral("Certificado Digital"), QString(),
                                               QStringLiteral("Certificado PKCS#12 (*.pfx *.p12)"));
        if (arquivo.isEmpty())
            return false;
        TFormInput pergunta(parent);
        pergunta.Preparar(QStringLiteral("Certificado Digital"), QStringLiteral("Senha do certificado:"), {}, true);
        if (pergunta.exec() != mrOk)
            return false;
        senha = pergunta.Edit->text();
        return true;
    };
    return f;
}

// Also a replaceable function. The default asks the authorisation on each call and does not keep
// the answer, so a change of rights takes effect at once.
std::function<bool()> &TFormEmpresaMan::AcessoTotal()
{
    static std::function<bool()> f = [] { return GetAutorizacao().FullAccess(); };
    return f;
}

// Builds the controls without touching data: the bindings wait for SetDataModule and the links and
// settings for FormShow. The tab handler is connected after the billing tab is inserted, so the
// insertion cannot set off a save. Locking and visibility come last, because they use controls
// created above.
TFormEmpresaMan::TFormEmpresaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormEmpresaMan"));
    setWindowTitle(QStringLiteral("Empresa"));
    EditNome = new QLineEdit(cxTabSheetDetalhes);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditPraca = new QLineEdit(cxTabSheetDetalhes);
    EditPraca->setObjectName(QStringLiteral("EditPraca"));
    CheckAtiva = new QCheckBox(QStringLiteral("Ativa"), cxTabSheetDetalhes);
    CheckAtiva->setObjectName(QStringLiteral("CheckAtiva"));
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("Praça:"), EditPraca);
    LayoutDetalhes->addRow(CheckAtiva);
    FramePessoa = new TFrameLookupV2(cxTabSheetDetalhes);
    FramePessoa->setObjectName(QStringLiteral("FramePessoa"));
    LayoutDetalhes->addRow(QStringLiteral("Pessoa:"), FramePessoa);

    auto *logo = new QWidget(cxTabSheetDetalhes);
    auto *logoLayout = new QHBoxLayout(logo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    ImagemLogo = new QLabel(logo);
    ImagemLogo->setObjectName(QStringLiteral("ImagemLogo"));
    ImagemLogo->setFixedSize(kLogoMaximo, kLogoMaximo);
    ImagemLogo->setFrameShape(QFrame::StyledPanel);
    ImagemLogo->setAlignment(Qt::AlignCenter);
    auto *botoes = new QVBoxLayout;
    auto *carregar = new QPushButton(QStringLiteral("Carregar"), logo);
    auto *limpar = new QPushButton(QStringLiteral("Limpar"), logo);
    botoes->addWidget(new QLabel(QStringLiteral("Tamanho máximo de 150x150"), logo));
    botoes->addWidget(carregar);
    botoes->addWidget(limpar);
    botoes->addStretch();
    logoLayout->addWidget(ImagemLogo);
    logoLayout->addLayout(botoes);
    logoLayout->addStretch();
    LayoutDetalhes->addRow(QStringLiteral("Logo:"), logo);
    connect(carregar, &QPushButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(
            this, QStringLiteral("Logo"), QString(),
            QStringLiteral("Arquivo JPEG (*.jpg);;Arquivo PNG (*.png);;Arquivo BMP (*.bmp)"));
        // An empty name means the user cancelled, and the present logo stays.
        if (!arquivo.isEmpty())
            ExecutarNaTela([&] { CarregarLogo(arquivo); });
    });
    connect(limpar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { LimparLogo(); }); });

    EditPalistoStationID = new QLineEdit(cxTabSheetDetalhes);
    EditPalistoStationID->setObjectName(QStringLiteral("EditPalistoStationID"));
    LayoutDetalhes->addRow(QStringLiteral("Palisto Station ID:"), EditPalistoStationID);

    TabFaturamento = new QWidget(PageControl);
    TabFaturamento->setObjectName(QStringLiteral("TabFaturamento"));
    PageControl->insertTab(1, TabFaturamento, QStringLiteral("Faturamento"));
    auto *fat = new QVBoxLayout(TabFaturamento);
    auto *barra = new QToolBar(TabFaturamento);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionAdicionar = barra->addAction(QStringLiteral("Adicionar"));
    ActionAdicionar->setObjectName(QStringLiteral("ActionAdicionar"));
    connect(ActionAdicionar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AdicionarVinculo(); }); });
    ActionEditar = barra->addAction(QStringLiteral("Editar"));
    ActionEditar->setObjectName(QStringLiteral("ActionEditar"));
    connect(ActionEditar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { EditarVinculo(); }); });
    ActionRemover = barra->addAction(QStringLiteral("Remover"));
    ActionRemover->setObjectName(QStringLiteral("ActionRemover"));
    connect(ActionRemover, &QAction::triggered, this, [this] { ExecutarNaTela([this] { RemoverVinculos(); }); });
    GridFaturamento = new QTableView(TabFaturamento);
    GridFaturamento->setObjectName(QStringLiteral("GridFaturamento"));
    GridFaturamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFaturamento->horizontalHeader()->setStretchLastSection(true);
    // Without a link no contract of this company can be billed anywhere: say how one is made.
    LabelSemVinculos = new QLabel(TextoSemVinculos, TabFaturamento);
    LabelSemVinculos->setObjectName(QStringLiteral("LabelSemVinculos"));
    LabelSemVinculos->setWordWrap(true);
    fat->addWidget(barra);
    fat->addWidget(LabelSemVinculos);
    fat->addWidget(GridFaturamento);
    connect(GridFaturamento, &QTableView::doubleClicked, this, [this] { ExecutarNaTela([this] { EditarVinculo(); }); });

    auto *notas = new QGroupBox(QStringLiteral("Nota fiscal"), TabFaturamento);
    auto *notasLayout = new QFormLayout(notas);
    CheckNFSC = new QCheckBox(QStringLiteral("Usar NFSC-e (Modelo 21/22)"), notas);
    CheckNFSC->setObjectName(QStringLiteral("CheckNFSC"));
    CheckNFCOM = new QCheckBox(QStringLiteral("Usar NFCom (Modelo 61/62)"), notas);
    CheckNFCOM->setObjectName(QStringLiteral("CheckNFCOM"));
    EditPisPasep = percentual(notas, "EditPisPasep");
    EditCofins = percentual(notas, "EditCofins");
    notasLayout->addRow(CheckNFSC);
    notasLayout->addRow(CheckNFCOM);
    notasLayout->addRow(QStringLiteral("PIS/PASEP:"), EditPisPasep);
    notasLayout->addRow(QStringLiteral("COFINS:"), EditCofins);
    GroupNFCom = new QGroupBox(QStringLiteral("NFCom"), notas);
    auto *nfcom = new QFormLayout(GroupNFCom);
    EditSerieNFCom = new QLineEdit(GroupNFCom);
    EditSerieNFCom->setObjectName(QStringLiteral("EditSerieNFCom"));
    // The validator limits the series to 0 to 999, but the field can still be left empty;
    // AposGravar then stores the default series.
    EditSerieNFCom->setValidator(new QIntValidator(0, 999, EditSerieNFCom));
    nfcom->addRow(QStringLiteral("Série:"), EditSerieNFCom);
    GroupCertificado = new QGroupBox(QStringLiteral("Certificado Digital"), notas);
    auto *certificado = new QHBoxLayout(GroupCertificado);
    LabelCertificado = new QLabel(GroupCertificado);
    LabelCertificado->setObjectName(QStringLiteral("LabelCertificado"));
    LabelCertificado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    certificado->addWidget(LabelCertificado, 1);
    ButtonSelecionarCertificado = new QPushButton(QStringLiteral("Selecionar Certificado"), GroupCertificado);
    ButtonSelecionarCertificado->setObjectName(QStringLiteral("ButtonSelecionarCertificado"));
    certificado->addWidget(ButtonSelecionarCertificado, 0, Qt::AlignTop);
    connect(ButtonSelecionarCertificado, &QPushButton::clicked, this, [this] {
        QString arquivo, senha;
        if (PedirCertificado()(this, arquivo, senha))
            ExecutarNaTela([&] { SelecionarCertificado(arquivo, senha); });
    });
    notasLayout->addRow(GroupNFCom);
    notasLayout->addRow(GroupCertificado);
    // Unchecking does not bounce between the two handlers: the box that is cleared fires with on
    // false, and that branch changes no other box. Both may be off.
    fat->addWidget(notas);
    // One invoice model at most: checking one clears the other.
    connect(CheckNFCOM, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckNFSC->setChecked(false);
        AplicarVisibilidadeNFCom();
    });
    // Needs no visibility call of its own: when it clears CheckNFCOM, that box's handler hides the
    // NFCom groups.
    connect(CheckNFSC, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckNFCOM->setChecked(false);
    });

    ActionPermitirAlterarCamposDesativados = new QAction(this);
    ActionPermitirAlterarCamposDesativados->setObjectName(QStringLiteral("ActionPermitirAlterarCamposDesativados"));
    ActionPermitirAlterarCamposDesativados->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    addAction(ActionPermitirAlterarCamposDesativados);
    connect(ActionPermitirAlterarCamposDesativados, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { PermitirAlterarCamposDesativados(); }); });

    // The links refer to a stored company: opening their tab saves the company first, and a
    // save that fails keeps the previous tab.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Set while the code itself returns to the previous tab: setCurrentIndex emits this same
        // signal, and the return must not be taken for a choice of the user.
        if (m_voltandoAba)
            return;
        // Compares the widget and not the index, so the test survives a change in the order of
        // tabs. The last tab other than billing is remembered as the place to go back to.
        if (PageControl->widget(index) != TabFaturamento) {
            m_abaAnterior = index;
            return;
        }
        // A company that is merely being viewed, or has no change under way, has nothing to save,
        // and the tab just opens.
        if (!DataSet() || SomenteLeitura()
            || (DataSet()->State() != TDataSetState::dsEdit && DataSet()->State() != TDataSetState::dsInsert))
            return;
        // Read by AposGravar during the save below. It has to be cleared on failure as well as on
        // success, or the next OK would skip the invoice settings.
        m_gravandoParaFaturamento = true;
        try {
            GravarEContinuar();
            m_gravandoParaFaturamento = false;
        } catch (const std::exception &e) {
            m_gravandoParaFaturamento = false;
            // Back to the tab of the faulty field before the error points at it.
            m_voltandoAba = true;
            PageControl->setCurrentIndex(m_abaAnterior);
            m_voltandoAba = false;
            TratarExcecaoDaTela(e);
        }
    });

    // Created here, but joined to the companies in FormShow, when the form has its data set.
    m_faturamento = new TDmEmpresaFaturamento(this);
    aplicarBloqueio();
    AplicarVisibilidadeNFCom();
    resize(640, 620);
}

TFormEmpresaMan::~TFormEmpresaMan() = default;

// The base class comes first, as the lines below use the data set it puts in place. Each call
// creates new bindings, so it is meant to be called once per form, as the companies consult does.
void TFormEmpresaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TEditBinding(EditPraca, DataSource, QStringLiteral("PRACA"));
    new TCheckBinding(CheckAtiva, DataSource, QStringLiteral("ATIVA"));
    // The clients feature of the commercial registers ("Agências / Clientes / Fornecedores").
    if (TModule *pessoas = GetModuleManager().FindModule(QStringLiteral("{11C6DCCC-1CC6-40D6-A8DE-CF6D66222944}"))) {
        FramePessoa->SetEntityModuleClass(*pessoas->metaObject());
        FramePessoa->SetDataBinding(&DataSet()->FieldByName(QStringLiteral("PESSOA_ID")));
    } else {
        // Without the clients feature there is no register to look the person up in, so the field
        // is disabled and the rest of the form still works.
        FramePessoa->setEnabled(false);
    }
    new TEditBinding(EditPalistoStationID, DataSource, QStringLiteral("PALISTO_STATION_ID"));
    new TBlobImageBinding(ImagemLogo, DataSource, QStringLiteral("LOGO"));
}

// Can run again on the same form: the link to the companies and the grid model are made once,
// guarded by Master() and m_links, while the categories, buttons and settings are refreshed on
// each show.
void TFormEmpresaMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    auto *empresas = qobject_cast<TQueryDataSet *>(DataSet());
    TQueryDataSet &links = *m_faturamento->cdsEmpresaFaturamento;
    // EMPRESA_ID is the field that ties a link to its company. The links are fetched right after
    // being attached, so the grid has the rows of the company already on screen.
    if (empresas && !links.Master()) {
        empresas->AddDetail(links, &links.FieldByName(QStringLiteral("EMPRESA_ID")));
        empresas->FetchDetail(links);
    }
    if (!m_links) {
        m_links = new TVinculosModel(&links, this);
        m_links->setFields(
            links.FieldList(QStringLiteral("EMPRESA;CATEGORIA_ID;COMISSIONAR_AGENCIA;COMISSIONAR_CONTATO;"
                                           "COMISSIONAR_GERENTE;COMISSIONAR_REPRESENTANTE")));
        GridFaturamento->setModel(m_links);
        // Chains the handler that was there before instead of replacing it. Moving through the
        // links then also updates the buttons.
        links.AfterScroll = [this, anterior = links.AfterScroll](TDataSet &ds) {
            if (anterior)
                anterior(ds);
            atualizarAcoesVinculos();
        };
    }
    static_cast<TVinculosModel *>(m_links)->LerCategorias();
    atualizarAcoesVinculos();
    lerConfiguracoes();
}

// Fills the invoice controls from the stored settings, replacing the settings object of an earlier
// show. Nothing typed into these controls is stored until AposGravar.
void TFormEmpresaMan::lerConfiguracoes()
{
    // The settings of the company shown here, which need not be the session's company.
    const QString empresa = DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
    m_configuracoes = std::make_unique<TConfiguracoesEmpresa>(
        empresa, QStringList{kNFSC, kNFCOM, kPis, kCofins, kSerie, kCertificado, TCertificadoDigital::ChaveArquivo,
                             TCertificadoDigital::ChaveSenha});
    m_configuracoes->Abrir();
    // The order decides a conflict: if both models were stored as on, setting NFCOM second clears
    // NFSC through its handler.
    CheckNFSC->setChecked(m_configuracoes->LerBool(kNFSC));
    CheckNFCOM->setChecked(m_configuracoes->LerBool(kNFCOM));
    // A company without a stored rate shows 0.65 for PIS/PASEP and 3 for COFINS, and the next OK
    // stores those values as its own.
    EditPisPasep->setValue(m_configuracoes->LerDouble(kPis, kPisPadrao));
    EditCofins->setValue(m_configuracoes->LerDouble(kCofins, kCofinsPadrao));
    const QString serieNFCom = m_configuracoes->Ler(kSerie).trimmed();
    EditSerieNFCom->setText(serieNFCom.isEmpty() ? kSeriePadrao : serieNFCom);
    const QString serie = m_configuracoes->Ler(kCertificado);
    const QString arquivoCertificado = m_configuracoes->Ler(TCertificadoDigital::ChaveArquivo);
    // Without a serial number the label stays empty. With serial 123 and file a.pfx the text is
    // "Série 123 — a.pfx", which mostrarCertificado breaks into two lines.
    mostrarCertificado(
        serie.isEmpty()
            ? QString()
            : QStringLiteral("Série %1").arg(serie)
                  + (arquivoCertificado.isEmpty() ? QString() : QStringLiteral(" — %1").arg(arquivoCertificado)));
    AplicarVisibilidadeNFCom();
}

// Runs after the company is saved. The Gravar calls collect the settings and Aplicar sends them
// together.
void TFormEmpresaMan::AposGravar()
{
    TFormBaseEditDx::AposGravar();
    // The invoice settings are written on OK only, not by the save of the billing tab.
    if (!m_configuracoes || m_gravandoParaFaturamento)
        return;
    m_configuracoes->Gravar(kNFSC, CheckNFSC->isChecked());
    m_configuracoes->Gravar(kNFCOM, CheckNFCOM->isChecked());
    m_configuracoes->Gravar(kPis, EditPisPasep->value());
    m_configuracoes->Gravar(kCofins, EditCofins->value());
    const QString serieNFCom = EditSerieNFCom->text().trimmed();
    m_configuracoes->Gravar(kSerie, serieNFCom.isEmpty() ? kSeriePadrao : serieNFCom);
    // The certificate is written only if one was picked since the last save; otherwise the stored
    // serial, file and password are left as they are.
    if (m_certificadoNovo) {
        m_configuracoes->Gravar(kCertificado, m_certificadoSerie);
        m_configuracoes->Gravar(TCertificadoDigital::ChaveArquivo, m_certificadoArquivo);
        m_configuracoes->Gravar(TCertificadoDigital::ChaveSenha, m_certificadoSenha, true);
    }
    m_configuracoes->Aplicar();
    // Cleared after Aplicar: if that throws, the chosen certificate is still pending and another
    // OK writes it again. The password is dropped from memory once it has been stored.
    m_certificadoNovo = false;
    m_certificadoSenha.clear();
    const QString empresa = DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
    // The parameter manager holds the settings of the session's company, so it is reloaded when
    // that is the company just changed; for another company its values are unaffected.
    if (empresa == GetParamManager().CompanyID())
        GetParamManager().Refresh();
}

// Editing and removing need a current link. The hint on how to make one appears when the set is
// open and empty, not while it is closed. Called on show, on scroll and after the link dialog.
void TFormEmpresaMan::atualizarAcoesVinculos()
{
    const TQueryDataSet &links = *m_faturamento->cdsEmpresaFaturamento;
    const bool atual = links.Active() && !links.IsEmpty();
    ActionEditar->setEnabled(atual);
    ActionRemover->setEnabled(atual);
    LabelSemVinculos->setVisible(links.Active() && links.IsEmpty());
}

// Shared by add and edit. It does nothing while the links are closed, and editing also needs a
// row, which matters because a double click on the grid gets here without passing through the
// disabled button. The true makes the dialog store the link on OK, without waiting for the
// company's save.
void TFormEmpresaMan::abrirVinculo(bool novo)
{
    TQueryDataSet &links = *m_faturamento->cdsEmpresaFaturamento;
    if (!links.Active() || (!novo && links.IsEmpty()))
        return;
    TFormEmpresaCategoriaSelecao dialogo(this);
    if (novo)
        dialogo.Novo(&links, true);
    else
        dialogo.Editar(&links, true);
    atualizarAcoesVinculos();
}

void TFormEmpresaMan::AdicionarVinculo()
{
    abrirVinculo(true);
}

void TFormEmpresaMan::EditarVinculo()
{
    abrirVinculo(false);
}

// Reads the certificate before touching the members: a file or password that makes Ler throw
// leaves the previous choice and label in place. The new one is held in memory until AposGravar.
void TFormEmpresaMan::SelecionarCertificado(const QString &arquivo, const QString &senha)
{
    const TCertificadoDigital c = TCertificadoDigital::Ler(arquivo, senha);
    m_certificadoArquivo = arquivo;
    m_certificadoSenha = senha;
    m_certificadoSerie = c.numeroSerie;
    m_certificadoNovo = true;
    mostrarCertificado(c.Descricao());
}

// The holder, serial number, validity and file each on a line of their own: a serial number or a
// path has no space to wrap at, and a wrapped line was cut by the group's height.
void TFormEmpresaMan::mostrarCertificado(const QString &texto)
{
    // The separator must match the one lerConfiguracoes puts between serial and file, or the parts
    // would stay on one line.
    LabelCertificado->setText(QString(texto).replace(QStringLiteral(" — "), QStringLiteral("\n")));
}

void TFormEmpresaMan::RemoverVinculos()
{
    TQueryDataSet &links = *m_faturamento->cdsEmpresaFaturamento;
    if (!links.Active() || links.IsEmpty())
        return;
    if (!TFormPergunta::Perguntar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    // The selected rows, else the current one; they reach the server with the company's save.
    QList<int> linhas;
    // The row numbers are copied out before the first deletion, since deleting changes the
    // selection being read.
    if (QItemSelectionModel *selecao = GridFaturamento->selectionModel())
        for (const QModelIndex &i : selecao->selectedRows())
            linhas.append(i.row());
    if (linhas.isEmpty()) {
        links.Delete();
        return;
    }
    // Deletes from the bottom up, because a deletion moves the rows below it. With rows 1 and 3
    // selected, 3 goes first and 1 still points at the same link; the other way round, the old row
    // 3 would have become row 2.
    std::sort(linhas.begin(), linhas.end(), std::greater<>());
    // Holds back the attached controls during the loop. The catch turns them on again before
    // passing the error on; without it the grid would stay frozen after a failure.
    links.DisableControls();
    try {
        for (int linha : std::as_const(linhas))
            if (linha < links.RecordCount()) {
                // Grid rows count from 0 and record numbers from 1, so row 3 is record 4.
                links.SetRecNo(linha + 1);
                links.Delete();
            }
    } catch (...) {
        links.EnableControls();
        throw;
    }
    links.EnableControls();
}

// Checks everything before starting the edit, so a refused file leaves the company's record
// unchanged. The size is asked from the reader without decoding the whole picture. The file's
// bytes are stored as they are, neither scaled nor converted.
void TFormEmpresaMan::CarregarLogo(const QString &arquivo)
{
    QImageReader leitor(arquivo);
    const QSize tamanho = leitor.size();
    if (!tamanho.isValid())
        throw EValidationError(QStringLiteral("Não foi possível ler a imagem %1.").arg(arquivo));
    // Both sides have to fit: 150x150 is accepted, 150x151 is refused.
    if (tamanho.width() > kLogoMaximo || tamanho.height() > kLogoMaximo)
        throw EValidationError(
            QStringLiteral("Logo deve ter no máximo 150x150\nA imagem atual possui %1x%2 e não pode ser carregada.")
                .arg(tamanho.width())
                .arg(tamanho.height()));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EValidationError(QStringLiteral("Não foi possível abrir %1.").arg(arquivo));
    // Puts the record in edit before the field is written. When the change cannot be started, the
    // logo stays as it was.
    if (!DataSource->IniciarAlteracao())
        return;
    DataSet()->FieldByName(QStringLiteral("LOGO")).SetValue(TVariant(f.readAll()));
}

void TFormEmpresaMan::LimparLogo()
{
    // Writes null rather than an empty blob, so the record reads as having no logo.
    if (DataSource->IniciarAlteracao())
        DataSet()->FieldByName(QStringLiteral("LOGO")).SetValue(TVariant::null());
}

// Reached by Ctrl+Shift+F5. It is a switch: a second press locks the fields again. Users without
// full access get the error and the lock does not move.
void TFormEmpresaMan::PermitirAlterarCamposDesativados()
{
    if (!AcessoTotal()())
        throw EValidationError(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    m_desbloqueado = !m_desbloqueado;
    aplicarBloqueio();
    AplicarVisibilidadeNFCom();
}

// Locks or frees the five controls as a group. They still show their values while disabled, and
// AposGravar writes those values back either way.
void TFormEmpresaMan::aplicarBloqueio()
{
    for (QWidget *w :
         {static_cast<QWidget *>(EditPalistoStationID), static_cast<QWidget *>(CheckNFSC),
          static_cast<QWidget *>(CheckNFCOM), static_cast<QWidget *>(EditPisPasep), static_cast<QWidget *>(EditCofins)})
        w->setEnabled(m_desbloqueado);
}

// The series and the certificate matter only to NFCom, so their groups follow that check box.
void TFormEmpresaMan::AplicarVisibilidadeNFCom()
{
    const bool nfcom = CheckNFCOM->isChecked();
    GroupNFCom->setVisible(nfcom);
    GroupCertificado->setVisible(nfcom);
}
