/*
 * Builds the screens for persons: an edit form with several pages, a small form for one contact,
 * and a consult that searches, prints and opens the edit form. The consult hands its data module
 * to the person form, which hands it on to the contact form, so all three work on the same
 * datasets. The edit forms create their controls in the constructor and tie them to fields in
 * SetDataModule. Contacts are a detail of the person: they are fetched when first needed and sent
 * to the server apart from the person's own saving.
 */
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

// Gives the question by reference, so a caller can put another function in its place, for example
// one that answers without a dialog. The object is static, so a replacement holds for every later
// deletion until it is changed again. The default ignores the parent it receives.
std::function<bool(QWidget *parent)> &ClientesPerguntaExclusao()
{
    static std::function<bool(QWidget *)> pergunta = [](QWidget *) {
        return TPergunta::Perguntar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?"),
                                    QStringLiteral("Excluir"), TPergunta::ipAviso);
    };
    return pergunta;
}

// ---- person ----

TFormClienteMan::TFormClienteMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormClienteMan"));
    setWindowTitle(QStringLiteral("Pessoa"));
    QWidget *d = cxTabSheetDetalhes;
    // Three widgets share the code row, and FormShow decides which are visible: the edit with its
    // hint, or the plain label.
    EditCodigo = ComercialLineEdit(d, "EditCodigo", 100);
    LabelCodigo = new QLabel(d);
    LabelCodigo->setObjectName(QStringLiteral("LabelCodigo"));
    LabelAutonumeracao = new QLabel(QStringLiteral("Deixe em branco para autonumeração"), d);
    auto *codigo = new QWidget(d);
    auto *linhaCodigo = new QHBoxLayout(codigo);
    linhaCodigo->setContentsMargins(0, 0, 0, 0);
    linhaCodigo->addWidget(EditCodigo);
    linhaCodigo->addWidget(LabelCodigo);
    linhaCodigo->addWidget(LabelAutonumeracao, 1);
    EditNomeFantasia = ComercialLineEdit(d, "EditNomeFantasia");
    EditRazaoSocial = ComercialLineEdit(d, "EditRazaoSocial");
    EditCep = ComercialLineEdit(d, "EditCep", 100);
    ButtonBuscarCep = new QPushButton(QStringLiteral("Buscar CEP"), d);
    ButtonBuscarCep->setObjectName(QStringLiteral("ButtonBuscarCep"));
    auto *cep = new QWidget(d);
    auto *linhaCep = new QHBoxLayout(cep);
    linhaCep->setContentsMargins(0, 0, 0, 0);
    linhaCep->addWidget(EditCep);
    linhaCep->addWidget(ButtonBuscarCep);
    linhaCep->addStretch(1);
    EditEndereco = ComercialLineEdit(d, "EditEndereco");
    EditNumero = ComercialLineEdit(d, "EditNumero", 80);
    EditComplemento = ComercialLineEdit(d, "EditComplemento");
    EditBairro = ComercialLineEdit(d, "EditBairro");
    FrameCidade = clienteFrameLookup(d, "FrameCidade");
    EditFone = ComercialLineEdit(d, "EditFone");
    EditFax = ComercialLineEdit(d, "EditFax");
    EditCnpjCpf = ComercialLineEdit(d, "EditCnpjCpf", 180);
    EditIeRg = ComercialLineEdit(d, "EditIeRg", 180);
    EditInscricaoMunicipal = ComercialLineEdit(d, "EditInscricaoMunicipal", 180);
    FrameSituacao = clienteFrameLookup(d, "FrameSituacao");
    CheckAgencia = new QCheckBox(QStringLiteral("Agência"), d);
    CheckAgencia->setObjectName(QStringLiteral("CheckAgencia"));
    CheckCliente = new QCheckBox(QStringLiteral("Cliente"), d);
    CheckCliente->setObjectName(QStringLiteral("CheckCliente"));
    auto *flags = new QWidget(d);
    auto *linhaFlags = new QHBoxLayout(flags);
    linhaFlags->setContentsMargins(0, 0, 0, 0);
    linhaFlags->addWidget(CheckAgencia);
    linhaFlags->addWidget(CheckCliente);
    linhaFlags->addStretch(1);
    LabelCadastradoEm = new QLabel(d);
    LabelCadastradoEm->setObjectName(QStringLiteral("LabelCadastradoEm"));
    LabelCadastradoPor = new QLabel(d);
    LabelCadastradoPor->setObjectName(QStringLiteral("LabelCadastradoPor"));
    LayoutDetalhes->addRow(QStringLiteral("Código:"), codigo);
    LayoutDetalhes->addRow(QStringLiteral("&Nome Fantasia:"), EditNomeFantasia);
    LayoutDetalhes->addRow(QStringLiteral("Razão &Social:"), EditRazaoSocial);
    LayoutDetalhes->addRow(QStringLiteral("CEP:"), cep);
    LayoutDetalhes->addRow(QStringLiteral("&Endereço:"), EditEndereco);
    LayoutDetalhes->addRow(QStringLiteral("Número:"), EditNumero);
    LayoutDetalhes->addRow(QStringLiteral("Complemento:"), EditComplemento);
    LayoutDetalhes->addRow(QStringLiteral("&Bairro:"), EditBairro);
    LayoutDetalhes->addRow(QStringLiteral("Cidade:"), FrameCidade);
    LayoutDetalhes->addRow(QStringLiteral("Te&lefone:"), EditFone);
    LayoutDetalhes->addRow(QStringLiteral("Fa&x:"), EditFax);
    LayoutDetalhes->addRow(QStringLiteral("CNPJ ou CPF:"), EditCnpjCpf);
    LayoutDetalhes->addRow(QStringLiteral("IE ou RG:"), EditIeRg);
    LayoutDetalhes->addRow(QStringLiteral("Insc. Municipal:"), EditInscricaoMunicipal);
    LayoutDetalhes->addRow(QStringLiteral("Situação:"), FrameSituacao);
    LayoutDetalhes->addRow(flags);
    LayoutDetalhes->addRow(QStringLiteral("Cadastrado em:"), LabelCadastradoEm);
    LayoutDetalhes->addRow(QStringLiteral("Cadastrado por:"), LabelCadastradoPor);
    // One method serves both addresses; the flag picks the main one (false) or the billing one
    // (true).
    connect(ButtonBuscarCep, &QPushButton::clicked, this, [this] { BuscarCep(false); });

    // Billing.
    const int historico = PageControl->indexOf(TabHistorico);
    // The position of the history page is read just before, so that this page goes in ahead of it.
    // The next pages ask for it again, because each insertion moves history one place: if it was
    // at 1, billing takes 1 and history becomes 2.
    QFormLayout *cob = clientePagina(PageControl, TabCobranca, QStringLiteral("Cobrança"), historico);
    auto *barraCob = new QToolBar(TabCobranca);
    ActionCopiarEndereco = barraCob->addAction(QStringLiteral("Copiar Endereço"));
    ActionCopiarEndereco->setToolTip(QStringLiteral("Copia endereço principal"));
    cob->addRow(barraCob);
    EditCepCobranca = ComercialLineEdit(TabCobranca, "EditCepCobranca", 100);
    ButtonBuscarCepCobranca = new QPushButton(QStringLiteral("Buscar CEP"), TabCobranca);
    ButtonBuscarCepCobranca->setObjectName(QStringLiteral("ButtonBuscarCepCobranca"));
    auto *cepCob = new QWidget(TabCobranca);
    auto *linhaCepCob = new QHBoxLayout(cepCob);
    linhaCepCob->setContentsMargins(0, 0, 0, 0);
    linhaCepCob->addWidget(EditCepCobranca);
    linhaCepCob->addWidget(ButtonBuscarCepCobranca);
    linhaCepCob->addStretch(1);
    EditEnderecoCobranca = ComercialLineEdit(TabCobranca, "EditEnderecoCobranca");
    EditNumeroCobranca = ComercialLineEdit(TabCobranca, "EditNumeroCobranca", 80);
    EditComplementoCobranca = ComercialLineEdit(TabCobranca, "EditComplementoCobranca");
    EditBairroCobranca = ComercialLineEdit(TabCobranca, "EditBairroCobranca");
    FrameCidadeCobranca = clienteFrameLookup(TabCobranca, "FrameCidadeCobranca");
    FrameTipoCliente = clienteFrameLookup(TabCobranca, "FrameTipoCliente");
    FrameConta = clienteFrameLookup(TabCobranca, "FrameConta");
    FrameFormaPagamento = clienteFrameLookup(TabCobranca, "FrameFormaPagamento");
    cob->addRow(QStringLiteral("CEP:"), cepCob);
    cob->addRow(QStringLiteral("&Endereço:"), EditEnderecoCobranca);
    cob->addRow(QStringLiteral("Número:"), EditNumeroCobranca);
    cob->addRow(QStringLiteral("Complemento:"), EditComplementoCobranca);
    cob->addRow(QStringLiteral("&Bairro:"), EditBairroCobranca);
    cob->addRow(QStringLiteral("Cidade:"), FrameCidadeCobranca);
    cob->addRow(QStringLiteral("Conta:"), FrameConta);
    cob->addRow(QStringLiteral("Forma de Pagamento:"), FrameFormaPagamento);
    cob->addRow(QStringLiteral("Tipo de Cliente:"), FrameTipoCliente);
    connect(ButtonBuscarCepCobranca, &QPushButton::clicked, this, [this] { BuscarCep(true); });
    // The data module is asked for at the click and not captured, since none is attached while the
    // constructor runs. Without one the click does nothing.
    connect(ActionCopiarEndereco, &QAction::triggered, this, [this] {
        if (TClienteDM *cliente = dm())
            ExecutarNaTela([cliente] { cliente->CopiarEnderecoCobranca(); });
    });

    // Additional data.
    QFormLayout *info = clientePagina(PageControl, TabInformacoes, QStringLiteral("Informações Adicionais"),
                                      PageControl->indexOf(TabHistorico));
    EditSite = ComercialLineEdit(TabInformacoes, "EditSite");
    EditNascimento = new QDateTimeEdit(TabInformacoes);
    EditNascimento->setObjectName(QStringLiteral("EditNascimento"));
    EditNascimento->setCalendarPopup(true);
    MemoObs = new QPlainTextEdit(TabInformacoes);
    MemoObs->setObjectName(QStringLiteral("MemoObs"));
    EditCor = new QSpinBox(TabInformacoes);
    EditCor->setObjectName(QStringLiteral("EditCor"));
    // A QSpinBox stops at 99 by default, so without this range a larger colour number could not be
    // held. The limit covers 24 bits, 0 to 16777215.
    EditCor->setRange(0, 0xFFFFFF);
    FrameRamo = clienteFrameLookup(TabInformacoes, "FrameRamo");
    FrameRamo2 = clienteFrameLookup(TabInformacoes, "FrameRamo2");
    FrameRamo3 = clienteFrameLookup(TabInformacoes, "FrameRamo3");
    FrameContato = clienteFrameLookup(TabInformacoes, "FrameContato");
    MemoEmails = new QPlainTextEdit(TabInformacoes);
    MemoEmails->setObjectName(QStringLiteral("MemoEmails"));
    MemoEmails->setMaximumHeight(60);
    info->addRow(QStringLiteral("Site:"), EditSite);
    info->addRow(QStringLiteral("Data Nascimento:"), EditNascimento);
    info->addRow(QStringLiteral("Observações:"), MemoObs);
    info->addRow(QStringLiteral("Cor Inserções:"), EditCor);
    info->addRow(QStringLiteral("Ramo Atividade:"), FrameRamo);
    info->addRow(QStringLiteral("Ramo Adicional:"), FrameRamo2);
    info->addRow(QStringLiteral("Ramo Adicional:"), FrameRamo3);
    info->addRow(QStringLiteral("Contato:"), FrameContato);
    info->addRow(QStringLiteral("E-mails:"), MemoEmails);

    // Contact people.
    TabContatos = new QWidget(PageControl);
    auto *cont = new QVBoxLayout(TabContatos);
    // clienteBarra fills in the three actions through its arguments, so they can be connected only
    // after this call.
    cont->addWidget(clienteBarra(TabContatos, ActionNovoContato, ActionEditarContato, ActionExcluirContato,
                                 QStringLiteral("Novo")));
    GridContatos = clienteGrid(TabContatos, "GridContatos");
    cont->addWidget(GridContatos, 1);
    auto *cuidados = new QFormLayout;
    // Has no binding like the edits: recarregarAosCuidados fills it from the contact rows, and a
    // handler in SetDataModule writes the choice to the person.
    ComboAosCuidados = new QComboBox(TabContatos);
    ComboAosCuidados->setObjectName(QStringLiteral("ComboAosCuidados"));
    ComboAosCuidados->setToolTip(QStringLiteral("Usado na impressão de etiquetas"));
    cuidados->addRow(QStringLiteral("Aos Cuidados:"), ComboAosCuidados);
    cont->addLayout(cuidados);
    PageControl->insertTab(PageControl->indexOf(TabHistorico), TabContatos, QStringLiteral("Contatos"));
    connect(ActionNovoContato, &QAction::triggered, this, &TFormClienteMan::NovoContato);
    connect(ActionEditarContato, &QAction::triggered, this, &TFormClienteMan::EditarContato);
    connect(ActionExcluirContato, &QAction::triggered, this, &TFormClienteMan::ExcluirContato);
    connect(GridContatos, &QTableView::doubleClicked, this, &TFormClienteMan::EditarContato);
    // The contacts are fetched when their page is first shown, so a person opened without visiting
    // it costs no detail query. Later visits keep the rows and refresh only the combo and the
    // actions.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Compared by widget and not by number, since the page's position depends on the pages
        // inserted before it.
        if (PageControl->widget(index) != TabContatos || !dm())
            return;
        TQueryDataSet &contatos = *dm()->cdsContatosClientes;
        if (!contatos.Active())
            ExecutarNaTela([&] { dm()->cdsClientes->FetchDetail(contatos); });
        recarregarAosCuidados();
        atualizarAcoesContato();
    });

    // This page is built in every case and only hidden where it does not apply, so the binding
    // made in SetDataModule always finds its edit.
    QFormLayout *sagax = clientePagina(PageControl, TabSagax, QStringLiteral("Sagax"));
    EditAbreviacaoSagax = ComercialLineEdit(TabSagax, "EditAbreviacaoSagax", 120);
    sagax->addRow(QStringLiteral("Abreviação Sagax"), EditAbreviacaoSagax);
    // Only when the station's playout system is Sagax.
    PageControl->setTabVisible(PageControl->indexOf(TabSagax), TItemProgramaPlayout::Atual().sagax);

    // The person is saved from this form only where persons are worked with.
    if (!PodeGravarNoModulo(ModuloAtual())) {
        // The action and the button are separate objects, each with its own enabled state, so both
        // are switched off. The form can still be opened to look at the person.
        ActionOk->setEnabled(false);
        ButtonOk->setEnabled(false);
    }
    resize(620, 720);
}

// The constructor passes the running module; any number other than these three leaves OK disabled.
bool TFormClienteMan::PodeGravarNoModulo(int modulo)
{
    return modulo == 2 || modulo == 7 || modulo == 8;
}

// A parameter that does not exist counts as no, and then FormShow hides the edit for the code.
// HasParam comes first, so the value is read only when there is one.
bool TFormClienteMan::PermitirInformarCodigo()
{
    const TParamManager &m = GetParamManager();
    const QString chave = QStringLiteral("ClientePermitirInformarCodigo");
    return m.HasParam(chave) && m.GetParamValue(chave).toBool();
}

// Null while no data module is attached, and also when the attached one is of another type, which
// is why the callers test the result.
TClienteDM *TFormClienteMan::dm() const
{
    return qobject_cast<TClienteDM *>(DataModule());
}

// The base goes first, because dm() reads the module it stores and the bindings work through its
// DataSource. A module of another type leaves the controls unbound. Each call creates new
// bindings, a new model and new connections, so a form is given its data module once.
void TFormClienteMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TClienteDM *cliente = dm();
    if (!cliente)
        return;
    // One table pairs each plain edit with its field. A new edit needs its pair here, or it
    // neither shows nor stores anything. Field names do not always follow the control: EditCnpjCpf
    // works on CGC_CPF and EditSite on HOMEPAGE.
    const std::pair<QLineEdit *, const char *> edits[] = {{EditCodigo, "CODIGO2"},
                                                          {EditNomeFantasia, "NOMEFANTASIA"},
                                                          {EditRazaoSocial, "RAZAOSOCIAL"},
                                                          {EditCep, "CEP"},
                                                          {EditEndereco, "ENDERECO"},
                                                          {EditNumero, "ENDERECO_NUMERO"},
                                                          {EditComplemento, "ENDERECO_COMPLEMENTO"},
                                                          {EditBairro, "BAIRRO"},
                                                          {EditFone, "FONE"},
                                                          {EditFax, "FAX"},
                                                          {EditCnpjCpf, "CGC_CPF"},
                                                          {EditIeRg, "INSCEST_RG"},
                                                          {EditInscricaoMunicipal, "INSCRICAO_MUNICIPAL"},
                                                          {EditCepCobranca, "CEP_COBRANCA"},
                                                          {EditEnderecoCobranca, "ENDERECO_COBRANCA"},
                                                          {EditNumeroCobranca, "ENDERECO_COBRANCA_NUMERO"},
                                                          {EditComplementoCobranca, "ENDERECO_COBRANCA_COMPLEMENTO"},
                                                          {EditBairroCobranca, "BAIRRO_COBRANCA"},
                                                          {EditSite, "HOMEPAGE"},
                                                          {EditAbreviacaoSagax, "SAGAX_ABREVIACAO"}};
    for (const auto &[edit, campo] : edits)
        new TEditBinding(edit, DataSource, QString::fromLatin1(campo));
    new TCheckBinding(CheckAgencia, DataSource, QStringLiteral("AGENCIA"));
    new TCheckBinding(CheckCliente, DataSource, QStringLiteral("CLIENTE"));
    // Both flags are shown through their bindings, but the user cannot change them in this form.
    CheckAgencia->setEnabled(false);
    CheckCliente->setEnabled(false);
    new TDateBinding(EditNascimento, DataSource, QStringLiteral("DATA_NASCIMENTO"));
    new TMemoBinding(MemoObs, DataSource, QStringLiteral("OBS"));
    new TMemoBinding(MemoEmails, DataSource, QStringLiteral("EMAIL"));
    new TSpinBinding(EditCor, DataSource, QStringLiteral("COR_COMERCIAL"));
    TQueryDataSet &ds = *cliente->cdsClientes;
    // Each frame gets the module whose records it offers and the field it works on. One module can
    // serve several fields: Cidades serves the main and the billing city, and Ramos serves three
    // fields.
    clienteLigarFrame(FrameCidade, ComercialModuloIDs::Cidades, &ds.FieldByName(QStringLiteral("CIDADE")));
    clienteLigarFrame(FrameCidadeCobranca, ComercialModuloIDs::Cidades,
                      &ds.FieldByName(QStringLiteral("CIDADE_COBRANCA")));
    clienteLigarFrame(FrameSituacao, ComercialModuloIDs::SituacoesCliente, &ds.FieldByName(QStringLiteral("SITUACAO")));
    clienteLigarFrame(FrameTipoCliente, ComercialModuloIDs::TiposCliente,
                      &ds.FieldByName(QStringLiteral("TIPO_CLIENTE_ID")));
    clienteLigarFrame(FrameConta, FinanceiroModuloIDs::Contas, &ds.FieldByName(QStringLiteral("CONTA_BANCARIA_ID")));
    clienteLigarFrame(FrameFormaPagamento, FinanceiroModuloIDs::FormasDePagamento,
                      &ds.FieldByName(QStringLiteral("TIPO_CONTA_ID")));
    clienteLigarFrame(FrameRamo, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO_ID")));
    clienteLigarFrame(FrameRamo2, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO2_ID")));
    clienteLigarFrame(FrameRamo3, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO3_ID")));
    // This contact is stored in VENDEDOR, and PrepararGravacao writes its text to CONTATO. It is
    // separate from the people on the contacts page, which are rows of cdsContatosClientes.
    clienteLigarFrame(FrameContato, ClienteModuloIDs::Contatos, &ds.FieldByName(QStringLiteral("VENDEDOR")));

    // Made here and not in the constructor because the model needs the dataset, which comes with
    // the data module.
    m_modeloContatos = new TDataSetModel(cliente->cdsContatosClientes, GridContatos);
    m_modeloContatos->setFields(cliente->cdsContatosClientes->FieldList(QStringLiteral("NOME;TELEFONE;CELULAR;CARGO")));
    GridContatos->setModel(m_modeloContatos);
    // The view gets its selection model from setModel, so this connection has to follow it. Giving
    // the grid another model later would leave the handler tied to the old selection.
    connect(GridContatos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Model rows count from 0 and records from 1, so grid row 0 is record 1. Moving
                // the record along with the grid is what makes EditarContato and ExcluirContato
                // act on the row the user has chosen.
                if (i.isValid() && dm())
                    dm()->cdsContatosClientes->SetRecNo(i.row() + 1);
                atualizarAcoesContato();
            });
    // Qt sends activated only for a choice made by the user, so refilling the combo in
    // recarregarAosCuidados does not write to the person.
    connect(ComboAosCuidados, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        TDataSet *d = DataSet();
        if (!d || SomenteLeitura() || index < 0)
            return;
        // Has to come before the field is written, as a record that is only being browsed does not
        // take changes.
        clienteEmEdicao(*d);
        const QString id = ComboAosCuidados->itemData(index).toString();
        // The blank first entry means no contact. Clearing stores a null there and not an empty
        // text posing as an id.
        if (id.isEmpty())
            d->FieldByName(QStringLiteral("CONTATO_COBRANCA_ID")).Clear();
        else
            d->FieldByName(QStringLiteral("CONTATO_COBRANCA_ID")).SetAsString(id);
    });
}

// Settles how the code is shown. When codes may be typed, the edit and its hint appear. When they
// may not, an existing person shows the code as plain text, and a new one shows neither, since it
// has no code to show yet.
void TFormClienteMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDataSet *d = DataSet();
    const bool novo = d && d->State() == TDataSetState::dsInsert;
    const bool informar = PermitirInformarCodigo();
    EditCodigo->setVisible(informar);
    LabelAutonumeracao->setVisible(informar);
    LabelCodigo->setVisible(!informar && !novo);
    // These three labels have no binding; they are filled when the form is shown and do not follow
    // later changes to the record.
    if (d && d->Active()) {
        LabelCodigo->setText(clienteTexto(*d, "CODIGO2"));
        LabelCadastradoEm->setText(d->FieldByName(QStringLiteral("CADASTRADO_EM")).DisplayText());
        LabelCadastradoPor->setText(clienteTexto(*d, "USUARIO"));
    }
    atualizarAcoesContato();
}

// Runs the base's step and then completes the record with the texts of five lookups. Outside edit
// and insert it returns, because fields cannot be written in other states.
void TFormClienteMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TDataSet *d = DataSet();
    if (!d || (d->State() != TDataSetState::dsEdit && d->State() != TDataSetState::dsInsert))
        return;
    // The display texts of the lookups are stored with the person.
    const std::pair<TFrameLookupV2 *, const char *> textos[] = {{FrameSituacao, "SITUACAO_DESCRICAO"},
                                                                {FrameRamo, "RAMO_NOME"},
                                                                {FrameRamo2, "RAMO2_NOME"},
                                                                {FrameRamo3, "RAMO3_NOME"},
                                                                {FrameContato, "CONTATO"}};
    // A disabled frame is skipped, so the text already stored for it stays as it was.
    for (const auto &[frame, campo] : textos)
        if (frame->isEnabled()) {
            TField &f = d->FieldByName(QString::fromLatin1(campo));
            // A lookup without a value gives an empty text whatever the combo still displays, so
            // no description remains for a key that was removed.
            const QString texto = frame->Combo->Valor().isNullOrUnassigned() ? QString() : frame->Combo->currentText();
            // Only a different text is written, so a lookup the user did not touch leaves its text
            // field alone.
            if (f.AsString() != texto)
                f.SetAsString(texto);
        }
}

// Says only which of the two addresses to fill; finding the address and writing the fields is left
// to the data module. Without one the button does nothing.
void TFormClienteMan::BuscarCep(bool cobranca)
{
    TClienteDM *cliente = dm();
    if (!cliente)
        return;
    ExecutarNaTela([&] {
        ExecutarComCursorEspera([&] {
            if (cobranca)
                cliente->PreencherEnderecoCobrancaComCEP();
            else
                cliente->PreencherEnderecoComCEP();
        });
    });
}

// The three rules differ: adding needs a form that may write, editing needs only a contact row and
// stays available on a read-only form, and deleting needs both. It has to be called again whenever
// the current row or the set of rows changes.
void TFormClienteMan::atualizarAcoesContato()
{
    const bool linha = dm() && clienteTemLinha(dm()->cdsContatosClientes);
    ActionNovoContato->setEnabled(!SomenteLeitura());
    ActionEditarContato->setEnabled(linha);
    ActionExcluirContato->setEnabled(linha && !SomenteLeitura());
}

// Rebuilds the choices from the person's contacts and selects the one stored in the record. The
// blank entry goes in first, and it is the only one left while the contacts are not open.
void TFormClienteMan::recarregarAosCuidados()
{
    ComboAosCuidados->clear();
    ComboAosCuidados->addItem(QString(), QString());
    TClienteDM *cliente = dm();
    if (!cliente || !cliente->cdsContatosClientes->Active())
        return;
    TQueryDataSet &c = *cliente->cdsContatosClientes;
    QList<std::pair<QString, QString>> contatos;
    // Reads by row number and does not step the cursor, because editing and deleting rely on the
    // current contact.
    for (int r = 0; r < c.RecordCount(); ++r)
        contatos.append({c.ValueAt(r, c.FieldByName(QStringLiteral("NOME"))).toString(),
                         c.ValueAt(r, c.FieldByName(QStringLiteral("CODIGO"))).toString()});
    // Pairs compare by name and then by id, so contacts with equal names get a fixed order.
    // QString compares by character code, which puts a name starting with "B" before one starting
    // with "a".
    std::sort(contatos.begin(), contatos.end());
    for (const auto &[nome, id] : contatos)
        ComboAosCuidados->addItem(nome, id);
    const QString atual = DataSet() ? clienteTexto(*DataSet(), "CONTATO_COBRANCA_ID") : QString();
    // findData gives -1 for an id that is not among the contacts, and max turns it into 0, the
    // blank entry. Only the display falls back; the stored id is not changed here.
    ComboAosCuidados->setCurrentIndex(std::max(0, ComboAosCuidados->findData(atual)));
}

// A contact has to belong to a stored person, so the person is saved first. If clienteSalvarMestre
// answers false, no contact is started.
void TFormClienteMan::NovoContato()
{
    TClienteDM *cliente = dm();
    if (!cliente || !clienteSalvarMestre(*this, *cliente, *cliente->cdsClientes))
        return;
    // The contacts page normally has the rows open already; this covers a call that comes before
    // they were fetched.
    if (!cliente->cdsContatosClientes->Active())
        cliente->cdsClientes->FetchDetail(*cliente->cdsContatosClientes);
    // The last argument separates the two uses of the helper: true starts a new contact, and
    // EditarContato passes false to open the current one.
    clienteEditarDetalhe<TFormCadContato>(this, cliente, *cliente->cdsContatosClientes, true);
    recarregarAosCuidados();
    atualizarAcoesContato();
}

// A double click on the grid also lands here, without regard to the state of the action, so the
// row is checked again. The combo is rebuilt because the contact's name may have changed.
void TFormClienteMan::EditarContato()
{
    TClienteDM *cliente = dm();
    if (!cliente || !clienteTemLinha(cliente->cdsContatosClientes))
        return;
    clienteEditarDetalhe<TFormCadContato>(this, cliente, *cliente->cdsContatosClientes, false);
    recarregarAosCuidados();
}

void TFormClienteMan::ExcluirContato()
{
    TClienteDM *cliente = dm();
    // The question comes last in the condition, so the user is not asked when there is no contact
    // to delete.
    if (!cliente || !clienteTemLinha(cliente->cdsContatosClientes) || !ClientesPerguntaExclusao()(this))
        return;
    // Delete takes the contact out of the local rows and ApplyUpdates sends that on at once, so
    // the removal does not wait for the person to be saved and cancelling the person form does not
    // undo it.
    ExecutarNaTela([&] {
        cliente->cdsContatosClientes->Delete();
        cliente->cdsContatosClientes->ApplyUpdates(0);
    });
    // If the deleted contact was the one selected, its id is no longer found and the combo goes
    // back to the blank entry.
    recarregarAosCuidados();
    atualizarAcoesContato();
}

TFormCadContato::TFormCadContato(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCadContato"));
    setWindowTitle(QStringLiteral("Contato"));
    // Contacts are deleted from the person form, by ExcluirContato, so this form leaves the base's
    // delete and restore off.
    MostrarExcluirRestaurar = false;
    QWidget *d = cxTabSheetDetalhes;
    EditNome = ComercialLineEdit(d, "EditNome");
    EditCargo = ComercialLineEdit(d, "EditCargo");
    EditCpf = ComercialLineEdit(d, "EditCpf", 140);
    EditTelefone = ComercialLineEdit(d, "EditTelefone");
    EditCelular = ComercialLineEdit(d, "EditCelular");
    EditRg = ComercialLineEdit(d, "EditRg", 140);
    // The birthday is a day and a month in two fields, without a year, so it is typed in two edits
    // and not picked from a date control.
    EditAnivDia = ComercialLineEdit(d, "EditAnivDia", 40);
    EditAnivMes = ComercialLineEdit(d, "EditAnivMes", 40);
    auto *aniv = new QWidget(d);
    auto *linha = new QHBoxLayout(aniv);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(EditAnivDia);
    linha->addWidget(new QLabel(QStringLiteral("/"), aniv));
    linha->addWidget(EditAnivMes);
    linha->addStretch(1);
    EditEmail = ComercialLineEdit(d, "EditEmail");
    MemoObs = new QPlainTextEdit(d);
    MemoObs->setObjectName(QStringLiteral("MemoObs"));
    LayoutDetalhes->addRow(QStringLiteral("N&ome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("Cargo:"), EditCargo);
    LayoutDetalhes->addRow(QStringLiteral("C&PF:"), EditCpf);
    LayoutDetalhes->addRow(QStringLiteral("&Telefone:"), EditTelefone);
    LayoutDetalhes->addRow(QStringLiteral("&Celular:"), EditCelular);
    LayoutDetalhes->addRow(QStringLiteral("&RG:"), EditRg);
    LayoutDetalhes->addRow(QStringLiteral("Ani&versário:"), aniv);
    LayoutDetalhes->addRow(QStringLiteral("&E-mail:"), EditEmail);
    LayoutDetalhes->addRow(QStringLiteral("&O&bservação"), MemoObs);
    resize(460, 420);
}

void TFormCadContato::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // The data module is the person's, so the form has to be pointed at the contact rows before
    // the bindings are made. The names alone would not tell the two apart: the person has OBS and
    // EMAIL fields too.
    if (auto *cliente = qobject_cast<TClienteDM *>(value))
        SetDataSet(cliente->cdsContatosClientes);
    const std::pair<QLineEdit *, const char *> edits[] = {
        {EditNome, "NOME"},         {EditCargo, "CARGO"},      {EditCpf, "CPF"},
        {EditTelefone, "TELEFONE"}, {EditCelular, "CELULAR"},  {EditRg, "RG"},
        {EditAnivDia, "ANIV_DIA"},  {EditAnivMes, "ANIV_MES"}, {EditEmail, "EMAIL"}};
    for (const auto &[edit, campo] : edits)
        new TEditBinding(edit, DataSource, QString::fromLatin1(campo));
    new TMemoBinding(MemoObs, DataSource, QStringLiteral("OBS"));
}

// ---- persons consult ----

TFormClienteCon::TFormClienteCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormClienteCon"));
    setWindowTitle(QStringLiteral("Pessoas"));
    // The consult starts with a data module it owns, which the filters and the grid below need at
    // once; SetDataModule can put another in its place.
    m_dm = new TClienteDM(this);
    m_contatos = GetLookup().Clonar<TContatoDM>(this);
    auto *filtros = new QWidget(LayoutControlFiltros);
    auto *grade = new QGridLayout(filtros);
    grade->setContentsMargins(0, 0, 0, 0);
    int posicao = 0;
    // Two columns of label and control.
    const auto adicionar = [&](const QString &rotulo, QWidget *w) {
        // Places fill from left to right, two per row. The birthday period is the sixth control,
        // position 5: row 5 / 2 = 2, label in column (5 % 2) * 2 = 2 and control in column 3.
        const int linha = posicao / 2;
        const int coluna = (posicao % 2) * 2;
        // An empty caption leaves the label's cell free, as for the check box, which carries its
        // own text.
        if (!rotulo.isEmpty()) {
            auto *label = new QLabel(rotulo, filtros);
            // The buddy lets the letter marked with & in the caption move the focus to this
            // control.
            label->setBuddy(w);
            grade->addWidget(label, linha, coluna);
        }
        grade->addWidget(w, linha, coluna + 1);
        ++posicao;
    };
    const auto combo = [&](const char *nome, TDataSet &lista, const char *rotulo) {
        auto *c = new TLookupComboBox(filtros);
        c->setObjectName(QString::fromLatin1(nome));
        c->setMinimumWidth(200);
        TConfiguradorLookupComboBox::Executar(*c, lista, {ocComboListaFixa, ocExibirItemTodas});
        // The captions hold accented letters in UTF-8, which fromLatin1 would garble; the object
        // names are plain ASCII.
        adicionar(QString::fromUtf8(rotulo), c);
        return c;
    };
    ComboContato = combo("ComboContato", *m_contatos->cdsContatos, "&Contato:");
    ComboContato->setToolTip(
        QStringLiteral("Ao selecionar um contato, somente os clientes deste contato serão pesquisados"));
    auto *situacoes = GetLookup().Clonar<TDmSituacaoCliente>(this);
    ComboSituacao = combo("ComboSituacao", *situacoes->cdsSituacao, "&Situação:");
    ComboTipo = new QComboBox(filtros);
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
    // The order of these items is part of the search: AplicarFiltros sends the index, so 0 is
    // everyone, 1 agencies and 2 clients.
    ComboTipo->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Agência"), QStringLiteral("Cliente")});
    adicionar(QStringLiteral("Ti&po:"), ComboTipo);
    ComboCidade = combo("ComboCidade", *m_dm->Cidades()->cdsCidade, "Ci&dade:");
    auto *ramos = GetLookup().Clonar<TRamoDM>(this);
    ComboRamo = combo("ComboRamo", *ramos->cdsRamos, "&Ramo Ativ.:");
    FrameAniversario = new TPeriodoFrame(filtros);
    FrameAniversario->setObjectName(QStringLiteral("FrameAniversario"));
    adicionar(QStringLiteral("Aniversário:"), FrameAniversario);
    CheckContratosAtivos = new QCheckBox(QStringLiteral("Com Contratos Ativos"), filtros);
    CheckContratosAtivos->setObjectName(QStringLiteral("CheckContratosAtivos"));
    adicionar(QString(), CheckContratosAtivos);
    LayoutFiltros->addWidget(filtros);
    // The form acts as its own editor: Novo and Editar below are the operations it supplies.
    Editor = this;
    // The order counts. The summary goes into the dataset's view before the grid receives the
    // dataset, and garantirRodape looks at the grid's columns, so it comes after. SetDataModule
    // keeps the same order.
    prepararRodape();
    SetDataSet(m_dm->cdsClientes);
    garantirRodape();
    LimparFiltros();

    // Both prints are function members, so a caller can replace what is printed while the choice
    // of rows in Etiquetas and ResumidoComContatos stays the same.
    ImprimirEtiquetas = [](TDataSet &clientes, QWidget *pai) { TClienteEtiqueta::ImprimirClientes(clientes, pai); };
    ImprimirResumido = [](TClienteDM &dm, const QString &titulo, QWidget *pai) {
        TDmClienteReport r;
        r.setTitulo(titulo);
        r.PorContato(dm, pai);
    };
    ActionResumidoContatos = new QAction(QStringLiteral("Resumido com contatos"), this);
    ActionResumidoContatos->setObjectName(QStringLiteral("ActionResumidoContatos"));
    ActionEtiquetas = new QAction(QStringLiteral("Etiquetas"), this);
    ActionEtiquetas->setObjectName(QStringLiteral("ActionEtiquetas"));
    MenuImprimir = new QMenu(QStringLiteral("Imprimir"), this);
    MenuImprimir->addAction(ActionResumidoContatos);
    MenuImprimir->addAction(ActionEtiquetas);
    // "Imprimir" still prints the grid; its arrow holds the persons' own prints.
    if (auto *botao = qobject_cast<QToolButton *>(BarraFerramentas->widgetForAction(ActionImprimir))) {
        // The cast gives null when the toolbar has no tool button for the action, and then the
        // menu is not attached.
        botao->setMenu(MenuImprimir);
        botao->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(ActionEtiquetas, &QAction::triggered, this, [this] { executar([this] { Etiquetas(); }); });
    connect(ActionResumidoContatos, &QAction::triggered, this, [this] { executar([this] { ResumidoComContatos(); }); });
    ActionGerarLancamentos = new QAction(QStringLiteral("Gerar Lançamentos"), this);
    ActionGerarLancamentos->setObjectName(QStringLiteral("ActionGerarLancamentos"));
    // Outside the finance module the action exists but is hidden, so atualizarImpressao can set
    // its state without a special case.
    ActionGerarLancamentos->setVisible(ModuloAtual() == FinanceiroDireitos::ModuloFinanceiro);
    BarraFerramentas->addAction(ActionGerarLancamentos);
    connect(ActionGerarLancamentos, &QAction::triggered, this, [this] { executar([this] { GerarLancamentos(); }); });
    // Sets the starting state of the actions; AposAbrir brings it up to date after each opening.
    atualizarImpressao();
}

// Repeats the conditions of the action, so a call from elsewhere is held to them as well. The
// callback gets the dataset and no list of ids: GridUtils goes through the selected rows, and each
// person is taken from the current row.
void TFormClienteCon::GerarLancamentos()
{
    if (ModuloAtual() != FinanceiroDireitos::ModuloFinanceiro || !m_dm->cdsClientes->Active()
        || m_dm->cdsClientes->IsEmpty())
        return;
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true,
                                             [this] { GerarLancamentosPorCliente(*m_dm->cdsClientes, this); });
}

// Prepares the dataset's half of the row count, while garantirRodape looks after the grid's half.
// The view belongs to the dataset, so this has to be repeated when another data module arrives.
void TFormClienteCon::prepararRodape()
{
    // The grid's footer counts the rows under the trade name.
    TQueryDataSet &ds = *m_dm->cdsClientes;
    TField &nome = ds.FieldByName(QStringLiteral("NOMEFANTASIA"));
    TQueryDataSetView &padrao = ds.GetViewByName(QStringLiteral("Padrão"));
    padrao.AddSummaries({&nome}, TSummaryKind::skCount);
    // The count takes the place of %1: twelve rows read "12 registro(s)".
    padrao.SetSummaryFormat(&nome, QStringLiteral("%1 registro(s)"));
}

void TFormClienteCon::garantirRodape()
{
    // A grid layout stored before the count existed names no summary for the column; the
    // count is part of this consult, so it comes back.
    TGridDataController &c = Grid->Controller();
    const int coluna = c.IndexOfField(QStringLiteral("NOMEFANTASIA"));
    // A grid without the trade name column has no place for the count, so nothing is changed.
    if (coluna < 0)
        return;
    // Only a column without a summary gets the count; a different kind found in the stored layout
    // is kept.
    if (!c.Column(coluna).summary)
        c.Column(coluna).summary = TSummaryKind::skCount;
    // The summary has a value by now, since an empty one was filled above. The text speaks of
    // records, so it is set only for a count and not for another kind of summary.
    if (*c.Column(coluna).summary == TSummaryKind::skCount)
        c.Column(coluna).summaryFormat = QStringLiteral("%1 registro(s)");
    // The columns were changed in the controller, so the grid has to be told to take them over.
    Grid->AplicarColunas();
}

void TFormClienteCon::atualizarImpressao()
{
    // This can run before the constructor has made the actions. ActionResumidoContatos is created
    // before ActionEtiquetas, so one test covers both; ActionGerarLancamentos comes later and has
    // its own test below.
    if (!ActionEtiquetas)
        return;
    const TQueryDataSet *ds = m_dm ? m_dm->cdsClientes : nullptr;
    ActionEtiquetas->setEnabled(ds && ds->Active() && !ds->IsEmpty());
    ActionResumidoContatos->setEnabled(ActionEtiquetas->isEnabled());
    if (ActionGerarLancamentos)
        ActionGerarLancamentos->setEnabled(ModuloAtual() == FinanceiroDireitos::ModuloFinanceiro && ds && ds->Active()
                                           && !ds->IsEmpty());
}

// Each opening can turn an empty list into a filled one or the reverse, so the actions that need
// rows are set again here.
void TFormClienteCon::AposAbrir()
{
    TFormBaseConsultaCadastro::AposAbrir();
    atualizarImpressao();
}

void TFormClienteCon::Etiquetas()
{
    if (!m_dm->cdsClientes->Active() || m_dm->cdsClientes->IsEmpty())
        return;
    // The callback prints from the dataset's current row, so the selection in the grid decides
    // which persons get a label.
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, false, [this] { ImprimirEtiquetas(*m_dm->cdsClientes, this); });
}

void TFormClienteCon::ResumidoComContatos()
{
    if (!m_dm->cdsClientes->Active() || m_dm->cdsClientes->IsEmpty())
        return;
    // The title starts as the report's usual name and is asked once, before the rows are walked. A
    // refusal ends the print with nothing done.
    QString titulo = TDmClienteReport::NomeRelatorio;
    if (!PerguntarTituloRelatorio(titulo))
        return;
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, false, [&] { ImprimirResumido(*m_dm, titulo, this); });
}

void TFormClienteCon::LimparFiltros()
{
    TFormBaseConsultaCadastro::LimparFiltros();
    for (TLookupComboBox *c : {ComboContato, ComboSituacao, ComboCidade, ComboRamo})
        if (c)
            c->Limpar();
    if (ComboTipo)
        ComboTipo->setCurrentIndex(0);
    if (CheckContratosAtivos)
        CheckContratosAtivos->setChecked(false);
}

// Collects the controls into one TClienteFiltros and hands it to the data module in a single call.
// A combo without a choice gives an empty text.
void TFormClienteCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    const auto valor = [](TLookupComboBox *c) {
        return c->Valor().isNullOrUnassigned() ? QString() : c->Valor().toString();
    };
    TClienteFiltros filtros;
    filtros.contato = valor(ComboContato);
    filtros.situacao = valor(ComboSituacao);
    filtros.ramo = valor(ComboRamo);
    filtros.cidade = valor(ComboCidade);
    filtros.tipo = ComboTipo->currentIndex();
    filtros.contratosAtivos = CheckContratosAtivos->isChecked();
    // The period is checked before its dates are read.
    FrameAniversario->Validar(true);
    // The dates enter the filter only as a pair; with either end empty both keep their defaults.
    if (!FrameAniversario->InicioVazio() && !FrameAniversario->FimVazio()) {
        filtros.aniversarioDe = FrameAniversario->DataInicio();
        filtros.aniversarioAte = FrameAniversario->DataFim();
    }
    m_dm->AplicarFiltros(filtros);
}

// Takes over the argument only when it is a TClienteDM. Any other value, null included, keeps the
// present module, and the base receives m_dm and not the argument, so form and base agree on the
// module in use.
void TFormClienteCon::SetDataModule(TCustomDM *value)
{
    if (auto *dm = qobject_cast<TClienteDM *>(value))
        m_dm = dm;
    prepararRodape();
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
    garantirRodape();
    atualizarImpressao();
}

bool TFormClienteCon::Novo(TQueryDataSet &dataSet)
{
    // The consult searches on demand: a new person may come before any search.
    if (!dataSet.Active())
        dataSet.OpenEmpty();
    // The edit form works on the consult's own data module, so both share the person rows. True
    // asks for a new record, where Editar passes false for the current one.
    return AbrirEdicaoCadastro<TFormClienteMan>(this, m_dm, true);
}

// The dataset argument is not needed, because m_dm already holds the rows and the current one is
// the person to edit.
bool TFormClienteCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormClienteMan>(this, m_dm, false);
}
