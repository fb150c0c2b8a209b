#include "ClienteForms.h"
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

namespace {

QTableView *clienteGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumHeight(140);
    return grid;
}

// A page of the form's tabs with a form layout.
QFormLayout *clientePagina(QTabWidget *tabs, QWidget *&pagina, const QString &titulo, int antes = -1)
{
    pagina = new QWidget(tabs);
    auto *layout = new QFormLayout(pagina);
    if (antes < 0)
        tabs->addTab(pagina, titulo);
    else
        tabs->insertTab(antes, pagina, titulo);
    return layout;
}

TFrameLookupV2 *clienteFrameLookup(QWidget *parent, const char *name)
{
    auto *frame = new TFrameLookupV2(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// Binds a lookup frame to the registered feature of that id, when the program registered it.
void clienteLigarFrame(TFrameLookupV2 *frame, const QString &moduloId, TField *campo)
{
    if (TModule *m = GetModuleManager().FindModule(moduloId)) {
        frame->SetEntityModuleClass(*m->metaObject());
        frame->SetDataBinding(campo);
    } else {
        frame->setEnabled(false);
    }
}

void clienteEmEdicao(TDataSet &ds)
{
    if (ds.State() != TDataSetState::dsEdit && ds.State() != TDataSetState::dsInsert)
        ds.Edit();
}

// Saves the master record and keeps it in edit, so a new detail row hangs on a stored record.
bool clienteSalvarMestre(TFormBaseEdit &form, TCustomDM &dm, TDataSet &mestre)
{
    try {
        form.PrepararGravacao();
        if (mestre.State() == TDataSetState::dsEdit || mestre.State() == TDataSetState::dsInsert)
            mestre.Post();
        if (dm.ApplyUpdates(0) > 0)
            return false;
        clienteEmEdicao(mestre);
        return true;
    } catch (const std::exception &e) {
        TratarExcecaoDaTela(e);
        return false;
    }
}

// A detail row edited in its own form, applied at once; the data set then holds it stored.
template <class TForm>
bool clienteEditarDetalhe(QWidget *owner, TCustomDM *dm, TQueryDataSet &detalhe, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    form->SetDataSet(&detalhe);
    return novo ? form->Novo(true) : form->Editar(true);
}

QString clienteTexto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

QToolBar *clienteBarra(QWidget *parent, QAction *&novo, QAction *&editar, QAction *&excluir, const QString &textoNovo)
{
    auto *barra = new QToolBar(parent);
    novo = barra->addAction(textoNovo);
    editar = barra->addAction(QStringLiteral("Editar"));
    excluir = barra->addAction(QStringLiteral("Excluir"));
    return barra;
}

bool clienteTemLinha(const TDataSet *ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

} // namespace

std::function<bool(QWidget *parent)> &ClientesPerguntaExclusao()
{
    static std::function<bool(QWidget *)> pergunta = [](QWidget *) {
        return TPergunta::Perguntar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?"), QStringLiteral("Excluir"),
                                    TPergunta::ipAviso);
    };
    return pergunta;
}

// ---- person ----

TFormClienteMan::TFormClienteMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormClienteMan"));
    setWindowTitle(QStringLiteral("Pessoa"));
    QWidget *d = cxTabSheetDetalhes;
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
    connect(ButtonBuscarCep, &QPushButton::clicked, this, [this] { BuscarCep(false); });

    // Billing.
    const int historico = PageControl->indexOf(TabHistorico);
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
    cont->addWidget(clienteBarra(TabContatos, ActionNovoContato, ActionEditarContato, ActionExcluirContato, QStringLiteral("Novo")));
    GridContatos = clienteGrid(TabContatos, "GridContatos");
    cont->addWidget(GridContatos, 1);
    auto *cuidados = new QFormLayout;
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
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) != TabContatos || !dm())
            return;
        TQueryDataSet &contatos = *dm()->cdsContatosClientes;
        if (!contatos.Active())
            ExecutarNaTela([&] { dm()->cdsClientes->FetchDetail(contatos); });
        recarregarAosCuidados();
        atualizarAcoesContato();
    });

    QFormLayout *sagax = clientePagina(PageControl, TabSagax, QStringLiteral("Sagax"));
    EditAbreviacaoSagax = ComercialLineEdit(TabSagax, "EditAbreviacaoSagax", 120);
    sagax->addRow(QStringLiteral("Abreviação Sagax"), EditAbreviacaoSagax);
    // Only when the station's playout system is Sagax.
    PageControl->setTabVisible(PageControl->indexOf(TabSagax), TItemProgramaPlayout::Atual().sagax);

    // The person is saved from this form only where persons are worked with.
    if (!PodeGravarNoModulo(ModuloAtual())) {
        ActionOk->setEnabled(false);
        ButtonOk->setEnabled(false);
    }
    resize(620, 720);
}

bool TFormClienteMan::PodeGravarNoModulo(int modulo)
{
    return modulo == 2 || modulo == 7 || modulo == 8;
}

bool TFormClienteMan::PermitirInformarCodigo()
{
    const TParamManager &m = GetParamManager();
    const QString chave = QStringLiteral("ClientePermitirInformarCodigo");
    return m.HasParam(chave) && m.GetParamValue(chave).toBool();
}

TClienteDM *TFormClienteMan::dm() const
{
    return qobject_cast<TClienteDM *>(DataModule());
}

void TFormClienteMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TClienteDM *cliente = dm();
    if (!cliente)
        return;
    const std::pair<QLineEdit *, const char *> edits[] = {
        {EditCodigo, "CODIGO2"}, {EditNomeFantasia, "NOMEFANTASIA"}, {EditRazaoSocial, "RAZAOSOCIAL"}, {EditCep, "CEP"},
        {EditEndereco, "ENDERECO"}, {EditNumero, "ENDERECO_NUMERO"}, {EditComplemento, "ENDERECO_COMPLEMENTO"},
        {EditBairro, "BAIRRO"}, {EditFone, "FONE"}, {EditFax, "FAX"}, {EditCnpjCpf, "CGC_CPF"}, {EditIeRg, "INSCEST_RG"},
        {EditInscricaoMunicipal, "INSCRICAO_MUNICIPAL"}, {EditCepCobranca, "CEP_COBRANCA"},
        {EditEnderecoCobranca, "ENDERECO_COBRANCA"}, {EditNumeroCobranca, "ENDERECO_COBRANCA_NUMERO"},
        {EditComplementoCobranca, "ENDERECO_COBRANCA_COMPLEMENTO"}, {EditBairroCobranca, "BAIRRO_COBRANCA"},
        {EditSite, "HOMEPAGE"}, {EditAbreviacaoSagax, "SAGAX_ABREVIACAO"}};
    for (const auto &[edit, campo] : edits)
        new TEditBinding(edit, DataSource, QString::fromLatin1(campo));
    new TCheckBinding(CheckAgencia, DataSource, QStringLiteral("AGENCIA"));
    new TCheckBinding(CheckCliente, DataSource, QStringLiteral("CLIENTE"));
    CheckAgencia->setEnabled(false);
    CheckCliente->setEnabled(false);
    new TDateBinding(EditNascimento, DataSource, QStringLiteral("DATA_NASCIMENTO"));
    new TMemoBinding(MemoObs, DataSource, QStringLiteral("OBS"));
    new TMemoBinding(MemoEmails, DataSource, QStringLiteral("EMAIL"));
    new TSpinBinding(EditCor, DataSource, QStringLiteral("COR_COMERCIAL"));
    TQueryDataSet &ds = *cliente->cdsClientes;
    clienteLigarFrame(FrameCidade, ComercialModuloIDs::Cidades, &ds.FieldByName(QStringLiteral("CIDADE")));
    clienteLigarFrame(FrameCidadeCobranca, ComercialModuloIDs::Cidades, &ds.FieldByName(QStringLiteral("CIDADE_COBRANCA")));
    clienteLigarFrame(FrameSituacao, ComercialModuloIDs::SituacoesCliente, &ds.FieldByName(QStringLiteral("SITUACAO")));
    clienteLigarFrame(FrameTipoCliente, ComercialModuloIDs::TiposCliente, &ds.FieldByName(QStringLiteral("TIPO_CLIENTE_ID")));
    clienteLigarFrame(FrameConta, FinanceiroModuloIDs::Contas, &ds.FieldByName(QStringLiteral("CONTA_BANCARIA_ID")));
    clienteLigarFrame(FrameFormaPagamento, FinanceiroModuloIDs::FormasDePagamento, &ds.FieldByName(QStringLiteral("TIPO_CONTA_ID")));
    clienteLigarFrame(FrameRamo, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO_ID")));
    clienteLigarFrame(FrameRamo2, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO2_ID")));
    clienteLigarFrame(FrameRamo3, ComercialModuloIDs::Ramos, &ds.FieldByName(QStringLiteral("RAMO3_ID")));
    clienteLigarFrame(FrameContato, ClienteModuloIDs::Contatos, &ds.FieldByName(QStringLiteral("VENDEDOR")));

    m_modeloContatos = new TDataSetModel(cliente->cdsContatosClientes, GridContatos);
    m_modeloContatos->setFields(cliente->cdsContatosClientes->FieldList(QStringLiteral("NOME;TELEFONE;CELULAR;CARGO")));
    GridContatos->setModel(m_modeloContatos);
    connect(GridContatos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && dm())
            dm()->cdsContatosClientes->SetRecNo(i.row() + 1);
        atualizarAcoesContato();
    });
    connect(ComboAosCuidados, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        TDataSet *d = DataSet();
        if (!d || SomenteLeitura() || index < 0)
            return;
        clienteEmEdicao(*d);
        const QString id = ComboAosCuidados->itemData(index).toString();
        if (id.isEmpty())
            d->FieldByName(QStringLiteral("CONTATO_COBRANCA_ID")).Clear();
        else
            d->FieldByName(QStringLiteral("CONTATO_COBRANCA_ID")).SetAsString(id);
    });
}

void TFormClienteMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDataSet *d = DataSet();
    const bool novo = d && d->State() == TDataSetState::dsInsert;
    const bool informar = PermitirInformarCodigo();
    EditCodigo->setVisible(informar);
    LabelAutonumeracao->setVisible(informar);
    LabelCodigo->setVisible(!informar && !novo);
    if (d && d->Active()) {
        LabelCodigo->setText(clienteTexto(*d, "CODIGO2"));
        LabelCadastradoEm->setText(d->FieldByName(QStringLiteral("CADASTRADO_EM")).DisplayText());
        LabelCadastradoPor->setText(clienteTexto(*d, "USUARIO"));
    }
    atualizarAcoesContato();
}

void TFormClienteMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TDataSet *d = DataSet();
    if (!d || (d->State() != TDataSetState::dsEdit && d->State() != TDataSetState::dsInsert))
        return;
    // The display texts of the lookups are stored with the person.
    const std::pair<TFrameLookupV2 *, const char *> textos[] = {
        {FrameSituacao, "SITUACAO_DESCRICAO"}, {FrameRamo, "RAMO_NOME"}, {FrameRamo2, "RAMO2_NOME"},
        {FrameRamo3, "RAMO3_NOME"}, {FrameContato, "CONTATO"}};
    for (const auto &[frame, campo] : textos)
        if (frame->isEnabled()) {
            TField &f = d->FieldByName(QString::fromLatin1(campo));
            const QString texto = frame->Combo->Valor().isNullOrUnassigned() ? QString() : frame->Combo->currentText();
            if (f.AsString() != texto)
                f.SetAsString(texto);
        }
}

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

void TFormClienteMan::atualizarAcoesContato()
{
    const bool linha = dm() && clienteTemLinha(dm()->cdsContatosClientes);
    ActionNovoContato->setEnabled(!SomenteLeitura());
    ActionEditarContato->setEnabled(linha);
    ActionExcluirContato->setEnabled(linha && !SomenteLeitura());
}

void TFormClienteMan::recarregarAosCuidados()
{
    ComboAosCuidados->clear();
    ComboAosCuidados->addItem(QString(), QString());
    TClienteDM *cliente = dm();
    if (!cliente || !cliente->cdsContatosClientes->Active())
        return;
    TQueryDataSet &c = *cliente->cdsContatosClientes;
    QList<std::pair<QString, QString>> contatos;
    for (int r = 0; r < c.RecordCount(); ++r)
        contatos.append({c.ValueAt(r, c.FieldByName(QStringLiteral("NOME"))).toString(),
                         c.ValueAt(r, c.FieldByName(QStringLiteral("CODIGO"))).toString()});
    std::sort(contatos.begin(), contatos.end());
    for (const auto &[nome, id] : contatos)
        ComboAosCuidados->addItem(nome, id);
    const QString atual = DataSet() ? clienteTexto(*DataSet(), "CONTATO_COBRANCA_ID") : QString();
    ComboAosCuidados->setCurrentIndex(std::max(0, ComboAosCuidados->findData(atual)));
}

void TFormClienteMan::NovoContato()
{
    TClienteDM *cliente = dm();
    if (!cliente || !clienteSalvarMestre(*this, *cliente, *cliente->cdsClientes))
        return;
    if (!cliente->cdsContatosClientes->Active())
        cliente->cdsClientes->FetchDetail(*cliente->cdsContatosClientes);
    clienteEditarDetalhe<TFormCadContato>(this, cliente, *cliente->cdsContatosClientes, true);
    recarregarAosCuidados();
    atualizarAcoesContato();
}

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
    if (!cliente || !clienteTemLinha(cliente->cdsContatosClientes) || !ClientesPerguntaExclusao()(this))
        return;
    ExecutarNaTela([&] {
        cliente->cdsContatosClientes->Delete();
        cliente->cdsContatosClientes->ApplyUpdates(0);
    });
    recarregarAosCuidados();
    atualizarAcoesContato();
}

TFormCadContato::TFormCadContato(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCadContato"));
    setWindowTitle(QStringLiteral("Contato"));
    MostrarExcluirRestaurar = false;
    QWidget *d = cxTabSheetDetalhes;
    EditNome = ComercialLineEdit(d, "EditNome");
    EditCargo = ComercialLineEdit(d, "EditCargo");
    EditCpf = ComercialLineEdit(d, "EditCpf", 140);
    EditTelefone = ComercialLineEdit(d, "EditTelefone");
    EditCelular = ComercialLineEdit(d, "EditCelular");
    EditRg = ComercialLineEdit(d, "EditRg", 140);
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
    if (auto *cliente = qobject_cast<TClienteDM *>(value))
        SetDataSet(cliente->cdsContatosClientes);
    const std::pair<QLineEdit *, const char *> edits[] = {
        {EditNome, "NOME"}, {EditCargo, "CARGO"}, {EditCpf, "CPF"}, {EditTelefone, "TELEFONE"}, {EditCelular, "CELULAR"},
        {EditRg, "RG"}, {EditAnivDia, "ANIV_DIA"}, {EditAnivMes, "ANIV_MES"}, {EditEmail, "EMAIL"}};
    for (const auto &[edit, campo] : edits)
        new TEditBinding(edit, DataSource, QString::fromLatin1(campo));
    new TMemoBinding(MemoObs, DataSource, QStringLiteral("OBS"));
}

// ---- persons consult ----

TFormClienteCon::TFormClienteCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormClienteCon"));
    setWindowTitle(QStringLiteral("Pessoas"));
    m_dm = new TClienteDM(this);
    m_contatos = GetLookup().Clonar<TContatoDM>(this);
    auto *filtros = new QWidget(LayoutControlFiltros);
    auto *grade = new QGridLayout(filtros);
    grade->setContentsMargins(0, 0, 0, 0);
    int posicao = 0;
    // Two columns of label and control.
    const auto adicionar = [&](const QString &rotulo, QWidget *w) {
        const int linha = posicao / 2;
        const int coluna = (posicao % 2) * 2;
        if (!rotulo.isEmpty()) {
            auto *label = new QLabel(rotulo, filtros);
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
        adicionar(QString::fromUtf8(rotulo), c);
        return c;
    };
    ComboContato = combo("ComboContato", *m_contatos->cdsContatos, "&Contato:");
    ComboContato->setToolTip(QStringLiteral("Ao selecionar um contato, somente os clientes deste contato serão pesquisados"));
    auto *situacoes = GetLookup().Clonar<TDmSituacaoCliente>(this);
    ComboSituacao = combo("ComboSituacao", *situacoes->cdsSituacao, "&Situação:");
    ComboTipo = new QComboBox(filtros);
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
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
    Editor = this;
    prepararRodape();
    SetDataSet(m_dm->cdsClientes);
    garantirRodape();
    LimparFiltros();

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
        botao->setMenu(MenuImprimir);
        botao->setPopupMode(QToolButton::MenuButtonPopup);
    }
    connect(ActionEtiquetas, &QAction::triggered, this, [this] { executar([this] { Etiquetas(); }); });
    connect(ActionResumidoContatos, &QAction::triggered, this, [this] { executar([this] { ResumidoComContatos(); }); });
    ActionGerarLancamentos = new QAction(QStringLiteral("Gerar Lançamentos"), this);
    ActionGerarLancamentos->setObjectName(QStringLiteral("ActionGerarLancamentos"));
    ActionGerarLancamentos->setVisible(ModuloAtual() == FinanceiroDireitos::ModuloFinanceiro);
    BarraFerramentas->addAction(ActionGerarLancamentos);
    connect(ActionGerarLancamentos, &QAction::triggered, this, [this] { executar([this] { GerarLancamentos(); }); });
    atualizarImpressao();
}

void TFormClienteCon::GerarLancamentos()
{
    if (ModuloAtual() != FinanceiroDireitos::ModuloFinanceiro || !m_dm->cdsClientes->Active() || m_dm->cdsClientes->IsEmpty())
        return;
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [this] { GerarLancamentosPorCliente(*m_dm->cdsClientes, this); });
}

void TFormClienteCon::prepararRodape()
{
    // The grid's footer counts the rows under the trade name.
    TQueryDataSet &ds = *m_dm->cdsClientes;
    TField &nome = ds.FieldByName(QStringLiteral("NOMEFANTASIA"));
    TQueryDataSetView &padrao = ds.GetViewByName(QStringLiteral("Padrão"));
    padrao.AddSummaries({&nome}, TSummaryKind::skCount);
    padrao.SetSummaryFormat(&nome, QStringLiteral("%1 registro(s)"));
}

void TFormClienteCon::garantirRodape()
{
    // A grid layout stored before the count existed names no summary for the column; the
    // count is part of this consult, so it comes back.
    TGridDataController &c = Grid->Controller();
    const int coluna = c.IndexOfField(QStringLiteral("NOMEFANTASIA"));
    if (coluna < 0)
        return;
    if (!c.Column(coluna).summary)
        c.Column(coluna).summary = TSummaryKind::skCount;
    if (*c.Column(coluna).summary == TSummaryKind::skCount)
        c.Column(coluna).summaryFormat = QStringLiteral("%1 registro(s)");
    Grid->AplicarColunas();
}

void TFormClienteCon::atualizarImpressao()
{
    if (!ActionEtiquetas)
        return;
    const TQueryDataSet *ds = m_dm ? m_dm->cdsClientes : nullptr;
    ActionEtiquetas->setEnabled(ds && ds->Active() && !ds->IsEmpty());
    ActionResumidoContatos->setEnabled(ActionEtiquetas->isEnabled());
    if (ActionGerarLancamentos)
        ActionGerarLancamentos->setEnabled(ModuloAtual() == FinanceiroDireitos::ModuloFinanceiro && ds && ds->Active() && !ds->IsEmpty());
}

void TFormClienteCon::AposAbrir()
{
    TFormBaseConsultaCadastro::AposAbrir();
    atualizarImpressao();
}

void TFormClienteCon::Etiquetas()
{
    if (!m_dm->cdsClientes->Active() || m_dm->cdsClientes->IsEmpty())
        return;
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, false, [this] { ImprimirEtiquetas(*m_dm->cdsClientes, this); });
}

void TFormClienteCon::ResumidoComContatos()
{
    if (!m_dm->cdsClientes->Active() || m_dm->cdsClientes->IsEmpty())
        return;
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

void TFormClienteCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *m_dm->cdsClientes;
    const auto valor = [](TLookupComboBox *c) { return c->Valor().isNullOrUnassigned() ? QString() : c->Valor().toString(); };
    if (const QString contato = valor(ComboContato); !contato.isEmpty())
        ds.AddCondition(QStringLiteral("VENDEDOR"), qcEqual, TVariant(contato));
    if (const QString situacao = valor(ComboSituacao); !situacao.isEmpty())
        ds.AddCondition(QStringLiteral("SITUACAO"), qcEqual, TVariant(situacao));
    if (const QString ramo = valor(ComboRamo); !ramo.isEmpty())
        m_dm->AddConditionalPorRamoAtividade(ramo);
    m_dm->AddConditionalPorCidade(valor(ComboCidade));
    if (ComboTipo->currentIndex() == 1)
        ds.AddCondition(QStringLiteral("AGENCIA"), qcEqual, TVariant(QStringLiteral("1")));
    else if (ComboTipo->currentIndex() == 2)
        ds.AddCondition(QStringLiteral("CLIENTE"), qcEqual, TVariant(QStringLiteral("1")));
    if (CheckContratosAtivos->isChecked())
        m_dm->AddConditionalContratoAtivo();
    FrameAniversario->Validar(true);
    if (!FrameAniversario->InicioVazio() && !FrameAniversario->FimVazio()) {
        if (FrameAniversario->DataInicio().year() != FrameAniversario->DataFim().year())
            throw EValidationError(QStringLiteral("Período inválido! O ano das datas deve ser o mesmo."));
        m_dm->AddConditionalAniversariantes(FrameAniversario->DataInicio(), FrameAniversario->DataFim());
    }
}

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
    return AbrirEdicaoCadastro<TFormClienteMan>(this, m_dm, true);
}

bool TFormClienteCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormClienteMan>(this, m_dm, false);
}

// ---- sales contacts ----

TFormContatoMan::TFormContatoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContatoMan"));
    setWindowTitle(QStringLiteral("Contato"));
    QWidget *d = cxTabSheetDetalhes;
    FramePessoa = new TFramePessoa(d);
    FramePessoa->Combo->setToolTip(QStringLiteral("Pagamentos de comissão serão associados a essa pessoa."));
    ComboTipoComissao = new QComboBox(d);
    ComboTipoComissao->setObjectName(QStringLiteral("ComboTipoComissao"));
    EditComissao = new QDoubleSpinBox(d);
    EditComissao->setObjectName(QStringLiteral("EditComissao"));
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
    metas->addWidget(clienteBarra(TabMetas, ActionNovaMeta, ActionEditarMeta, ActionExcluirMeta, QStringLiteral("Nova")));
    GridMetas = clienteGrid(TabMetas, "GridMetas");
    metas->addWidget(GridMetas, 1);
    PageControl->insertTab(PageControl->indexOf(TabHistorico), TabMetas, QStringLiteral("Metas"));
    connect(ActionNovaMeta, &QAction::triggered, this, &TFormContatoMan::NovaMeta);
    connect(ActionEditarMeta, &QAction::triggered, this, &TFormContatoMan::EditarMeta);
    connect(ActionExcluirMeta, &QAction::triggered, this, &TFormContatoMan::ExcluirMeta);
    connect(GridMetas, &QTableView::doubleClicked, this, &TFormContatoMan::EditarMeta);
    resize(560, 420);
}

TContatoDM *TFormContatoMan::dm() const
{
    return qobject_cast<TContatoDM *>(DataModule());
}

void TFormContatoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TContatoDM *contato = dm();
    if (!contato)
        return;
    FramePessoa->SetDataBinding(&contato->cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")));
    new TImageComboBinding(ComboTipoComissao, DataSource, QStringLiteral("TIPOCOMISSAO"),
                           {{QStringLiteral("P"), QStringLiteral("Proporcional à Meta"), QString()},
                            {QStringLiteral("C"), QStringLiteral("Por Contrato"), QString()},
                            {QStringLiteral("F"), QStringLiteral("Fixa"), QString()}});
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    // The percentage as typed: the data module checks its range before the post.
    connect(EditComissao, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double v) {
        TDataSet *d = DataSet();
        if (!d || !d->Active() || SomenteLeitura() || d->FieldByName(QStringLiteral("COMISSAO")).AsFloat() == v)
            return;
        clienteEmEdicao(*d);
        d->FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(v);
    });
    m_modeloMetas = new TDataSetModel(contato->cdsMetas, GridMetas);
    m_modeloMetas->setFields(contato->cdsMetas->FieldList(QStringLiteral("MES;ANO;VALOR")));
    GridMetas->setModel(m_modeloMetas);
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
        const QSignalBlocker b(EditComissao);
        EditComissao->setValue(contato->cdsContatos->FieldByName(QStringLiteral("COMISSAO")).AsFloat());
    }
    if (contato->cdsContatos->State() != TDataSetState::dsInsert)
        ExecutarNaTela([contato] { contato->CarregarMetas(); });
    atualizarAcoesMeta();
}

void TFormContatoMan::atualizarAcoesMeta()
{
    const bool linha = dm() && clienteTemLinha(dm()->cdsMetas);
    ActionNovaMeta->setEnabled(!SomenteLeitura());
    ActionEditarMeta->setEnabled(linha);
    ActionExcluirMeta->setEnabled(linha && !SomenteLeitura());
}

void TFormContatoMan::NovaMeta()
{
    TContatoDM *contato = dm();
    if (!contato || !clienteSalvarMestre(*this, *contato, *contato->cdsContatos))
        return;
    if (!contato->cdsMetas->Active())
        contato->CarregarMetas();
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
    if (!contato || !clienteTemLinha(contato->cdsMetas) || !ClientesPerguntaExclusao()(this))
        return;
    ExecutarNaTela([&] {
        contato->cdsMetas->Delete();
        contato->cdsMetas->ApplyUpdates(0);
    });
    atualizarAcoesMeta();
}

TFormContatoMetaMan::TFormContatoMetaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormContatoMetaMan"));
    setWindowTitle(QStringLiteral("Manutenção de Meta"));
    MostrarExcluirRestaurar = false;
    ComboMes = new QComboBox(cxTabSheetDetalhes);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    EditAno = new QSpinBox(cxTabSheetDetalhes);
    EditAno->setObjectName(QStringLiteral("EditAno"));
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
    if (auto *contato = qobject_cast<TContatoDM *>(value))
        SetDataSet(contato->cdsMetas);
    static const char *const meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                        "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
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
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsContatos);
}

bool TFormContatoCon::RegistroCancelado(int record)
{
    TQueryDataSet &ds = *m_dm->cdsContatos;
    return ds.Active() && record >= 0 && record < ds.RecordCount()
           && ds.ValueAt(record, ds.FieldByName(QStringLiteral("ATIVO"))).toString() == u"0";
}

void TFormContatoCon::SetDataModule(TCustomDM *value)
{
    if (auto *dm = qobject_cast<TContatoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

bool TFormContatoCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContatoMan>(this, m_dm, true);
}

bool TFormContatoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormContatoMan>(this, m_dm, false);
}

// ---- products ----

TFormProdutoMan::TFormProdutoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormProdutoMan"));
    setWindowTitle(QStringLiteral("Produto"));
    QWidget *d = cxTabSheetDetalhes;
    EditNome = ComercialLineEdit(d, "EditNome");
    MemoDescricao = new QPlainTextEdit(d);
    MemoDescricao->setObjectName(QStringLiteral("MemoDescricao"));
    MemoDescricao->setMaximumHeight(70);
    ComboFaturadoPor = new QComboBox(d);
    ComboFaturadoPor->setObjectName(QStringLiteral("ComboFaturadoPor"));
    CheckAtivo = new QCheckBox(QStringLiteral("Ativo"), d);
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    LabelTotalSegundos = new QLabel(d);
    LabelTotalSegundos->setObjectName(QStringLiteral("LabelTotalSegundos"));
    LabelTotalSegundos->setToolTip(QStringLiteral("Soma dos tempos de todos os itens do produto. Em segundos."));
    auto *barra = clienteBarra(d, ActionNovoItem, ActionEditarItem, ActionExcluirItem, QStringLiteral("&Novo"));
    barra->setWindowTitle(QStringLiteral("Items"));
    GridItens = clienteGrid(d, "GridItens");
    LayoutDetalhes->addRow(QStringLiteral("No&me:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("&Descrição:"), MemoDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Faturado por:"), ComboFaturadoPor);
    LayoutDetalhes->addRow(CheckAtivo);
    LayoutDetalhes->addRow(QStringLiteral("Total Segundos:"), LabelTotalSegundos);
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(GridItens);
    connect(ActionNovoItem, &QAction::triggered, this, &TFormProdutoMan::NovoItem);
    connect(ActionEditarItem, &QAction::triggered, this, &TFormProdutoMan::EditarItem);
    connect(ActionExcluirItem, &QAction::triggered, this, &TFormProdutoMan::ExcluirItem);
    connect(GridItens, &QTableView::doubleClicked, this, &TFormProdutoMan::EditarItem);
    resize(560, 520);
}

TProdutoDM *TFormProdutoMan::dm() const
{
    return qobject_cast<TProdutoDM *>(DataModule());
}

void TFormProdutoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TProdutoDM *produto = dm();
    if (!produto)
        return;
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TMemoBinding(MemoDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    TDmEmpresa &empresas = GetDmEmpresa();
    new TLookupComboBinding(ComboFaturadoPor, DataSource, QStringLiteral("FATURADO_POR"), empresas.cdsEmpresas,
                            QStringLiteral("CODIGO"), QStringLiteral("NOME"));
    m_modeloItens = new TDataSetModel(produto->cdsProdutosItem, GridItens);
    m_modeloItens->setFields(produto->cdsProdutosItem->FieldList(QStringLiteral("QUANTIDADE;FORMATO;PROGRAMA")));
    GridItens->setModel(m_modeloItens);
    connect(GridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && dm())
            dm()->cdsProdutosItem->SetRecNo(i.row() + 1);
        atualizar();
    });
    connect(produto->cdsProdutos, &TDataSet::recordChanged, this, [this] { atualizar(); });
}

void TFormProdutoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TProdutoDM *produto = dm();
    if (produto && produto->cdsProdutos->State() != TDataSetState::dsInsert)
        ExecutarNaTela([produto] { produto->CarregarItens(); });
    atualizar();
}

void TFormProdutoMan::atualizar()
{
    TProdutoDM *produto = dm();
    const bool linha = produto && clienteTemLinha(produto->cdsProdutosItem);
    ActionNovoItem->setEnabled(!SomenteLeitura());
    ActionEditarItem->setEnabled(linha);
    ActionExcluirItem->setEnabled(linha && !SomenteLeitura());
    if (produto && produto->cdsProdutos->Active())
        LabelTotalSegundos->setText(produto->cdsProdutos->FieldByName(QStringLiteral("TEMPO")).DisplayText());
}

void TFormProdutoMan::NovoItem()
{
    TProdutoDM *produto = dm();
    if (!produto || !clienteSalvarMestre(*this, *produto, *produto->cdsProdutos))
        return;
    if (!produto->cdsProdutosItem->Active())
        produto->CarregarItens();
    clienteEditarDetalhe<TFormProdutoItem>(this, produto, *produto->cdsProdutosItem, true);
    ExecutarNaTela([produto] { produto->ApplyUpdates(0); });
    clienteEmEdicao(*produto->cdsProdutos);
    atualizar();
}

void TFormProdutoMan::EditarItem()
{
    TProdutoDM *produto = dm();
    if (!produto || !clienteTemLinha(produto->cdsProdutosItem))
        return;
    clienteEditarDetalhe<TFormProdutoItem>(this, produto, *produto->cdsProdutosItem, false);
    atualizar();
}

void TFormProdutoMan::ExcluirItem()
{
    TProdutoDM *produto = dm();
    if (!produto || !clienteTemLinha(produto->cdsProdutosItem) || !ClientesPerguntaExclusao()(this))
        return;
    ExecutarNaTela([&] {
        produto->cdsProdutosItem->Delete();
        produto->ApplyUpdates(0);
    });
    atualizar();
}

TFormProdutoItem::TFormProdutoItem(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormProdutoItem"));
    setWindowTitle(QStringLiteral("Itens de Produto"));
    MostrarExcluirRestaurar = false;
    EditQuantidade = new QSpinBox(cxTabSheetDetalhes);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    EditQuantidade->setRange(1, 100000);
    FrameFormato = clienteFrameLookup(cxTabSheetDetalhes, "FrameFormato");
    FramePrograma = clienteFrameLookup(cxTabSheetDetalhes, "FramePrograma");
    LayoutDetalhes->addRow(QStringLiteral("Quantidade:"), EditQuantidade);
    LayoutDetalhes->addRow(QStringLiteral("Formato:"), FrameFormato);
    LayoutDetalhes->addRow(QStringLiteral("Programa:"), FramePrograma);
    resize(440, 220);
}

void TFormProdutoItem::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    auto *produto = qobject_cast<TProdutoDM *>(value);
    if (!produto)
        return;
    SetDataSet(produto->cdsProdutosItem);
    new TSpinBinding(EditQuantidade, DataSource, QStringLiteral("QUANTIDADE"));
    TQueryDataSet &i = *produto->cdsProdutosItem;
    clienteLigarFrame(FrameFormato, ComercialModuloIDs::Formatos, &i.FieldByName(QStringLiteral("FORMATO_ID")));
    clienteLigarFrame(FramePrograma, ComercialModuloIDs::Programas, &i.FieldByName(QStringLiteral("PROGRAMA_ID")));
    // The names the grid shows follow the choices.
    const auto nome = [](TFrameLookupV2 *frame, TField &campo) {
        QObject::connect(frame->Combo, &TLookupComboBox::valorAlterado, frame, [frame, &campo](const TVariant &) {
            TDataSet *ds = campo.DataSet();
            if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
                campo.SetAsString(frame->Combo->currentText());
        });
    };
    nome(FrameFormato, i.FieldByName(QStringLiteral("FORMATO")));
    nome(FramePrograma, i.FieldByName(QStringLiteral("PROGRAMA")));
}

TFormProdutoCon::TFormProdutoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormProdutoCon"));
    setWindowTitle(QStringLiteral("Produtos"));
    m_dm = new TProdutoDM(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsProdutos);
}

void TFormProdutoCon::SetDataModule(TCustomDM *value)
{
    if (auto *dm = qobject_cast<TProdutoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

bool TFormProdutoCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormProdutoMan>(this, m_dm, true);
}

bool TFormProdutoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormProdutoMan>(this, m_dm, false);
}

// ---- price lists ----

TFormTabelaPrecosMan::TFormTabelaPrecosMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormTabelaPrecosMan"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    EditNome = ComercialLineEdit(cxTabSheetDetalhes, "EditNome");
    CheckAtiva = new QCheckBox(QStringLiteral("Ativa"), cxTabSheetDetalhes);
    CheckAtiva->setObjectName(QStringLiteral("CheckAtiva"));
    auto *barra = clienteBarra(cxTabSheetDetalhes, ActionNovoItem, ActionEditarItem, ActionExcluirItem, QStringLiteral("Novo"));
    barra->setWindowTitle(QStringLiteral("TabelaPrecos"));
    GridItens = clienteGrid(cxTabSheetDetalhes, "GridItens");
    LayoutDetalhes->addRow(QStringLiteral("&Nome:"), EditNome);
    LayoutDetalhes->addRow(CheckAtiva);
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(GridItens);
    connect(ActionNovoItem, &QAction::triggered, this, &TFormTabelaPrecosMan::NovoItem);
    connect(ActionEditarItem, &QAction::triggered, this, &TFormTabelaPrecosMan::EditarItem);
    connect(ActionExcluirItem, &QAction::triggered, this, &TFormTabelaPrecosMan::ExcluirItem);
    connect(GridItens, &QTableView::doubleClicked, this, &TFormTabelaPrecosMan::EditarItem);
    resize(520, 460);
}

TTabelaPrecoDM *TFormTabelaPrecosMan::dm() const
{
    return qobject_cast<TTabelaPrecoDM *>(DataModule());
}

void TFormTabelaPrecosMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TTabelaPrecoDM *tabela = dm();
    if (!tabela)
        return;
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TCheckBinding(CheckAtiva, DataSource, QStringLiteral("ATIVA"));
    TQueryDataSet &itens = *tabela->Itens()->cds;
    m_modeloItens = new TDataSetModel(&itens, GridItens);
    m_modeloItens->setFields(itens.FieldList(QStringLiteral("PRODUTO;PRECO")));
    GridItens->setModel(m_modeloItens);
    connect(GridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && dm())
            dm()->Itens()->cds->SetRecNo(i.row() + 1);
        atualizar();
    });
}

void TFormTabelaPrecosMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TTabelaPrecoDM *tabela = dm();
    if (tabela && tabela->cdsTabelaPreco->State() != TDataSetState::dsInsert)
        ExecutarNaTela([tabela] { tabela->cdsTabelaPreco->FetchDetail(*tabela->Itens()->cds); });
    atualizar();
}

void TFormTabelaPrecosMan::atualizar()
{
    const bool linha = dm() && clienteTemLinha(dm()->Itens()->cds);
    ActionNovoItem->setEnabled(!SomenteLeitura());
    ActionEditarItem->setEnabled(linha);
    ActionExcluirItem->setEnabled(linha && !SomenteLeitura());
}

void TFormTabelaPrecosMan::NovoItem()
{
    TTabelaPrecoDM *tabela = dm();
    if (!tabela || !clienteSalvarMestre(*this, *tabela, *tabela->cdsTabelaPreco))
        return;
    TQueryDataSet &itens = *tabela->Itens()->cds;
    if (!itens.Active())
        tabela->cdsTabelaPreco->FetchDetail(itens);
    clienteEditarDetalhe<TFormTabelaPrecoItemMan>(this, tabela->Itens(), itens, true);
    atualizar();
}

void TFormTabelaPrecosMan::EditarItem()
{
    TTabelaPrecoDM *tabela = dm();
    if (tabela && clienteTemLinha(tabela->Itens()->cds))
        clienteEditarDetalhe<TFormTabelaPrecoItemMan>(this, tabela->Itens(), *tabela->Itens()->cds, false);
}

void TFormTabelaPrecosMan::ExcluirItem()
{
    TTabelaPrecoDM *tabela = dm();
    if (!tabela || !clienteTemLinha(tabela->Itens()->cds) || !ClientesPerguntaExclusao()(this))
        return;
    ExecutarNaTela([&] {
        tabela->Itens()->cds->Delete();
        tabela->Itens()->cds->ApplyUpdates(0);
    });
    atualizar();
}

TFormTabelaPrecoItemMan::TFormTabelaPrecoItemMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormTabelaPrecoItemMan"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    MostrarExcluirRestaurar = false;
    FrameProduto = clienteFrameLookup(cxTabSheetDetalhes, "FrameProduto");
    EditPreco = new QDoubleSpinBox(cxTabSheetDetalhes);
    EditPreco->setObjectName(QStringLiteral("EditPreco"));
    LayoutDetalhes->addRow(QStringLiteral("Produto:"), FrameProduto);
    LayoutDetalhes->addRow(QStringLiteral("Preço:"), EditPreco);
    resize(440, 200);
}

void TFormTabelaPrecoItemMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    auto *itens = qobject_cast<TDmTabelaPrecoItem *>(value);
    if (!itens)
        return;
    clienteLigarFrame(FrameProduto, ClienteModuloIDs::Produtos, &itens->cds->FieldByName(QStringLiteral("PRODUTO_ID")));
    new TCurrencyBinding(EditPreco, DataSource, QStringLiteral("PRECO"));
    TField &nome = itens->cds->FieldByName(QStringLiteral("PRODUTO"));
    connect(FrameProduto->Combo, &TLookupComboBox::valorAlterado, this, [this, &nome](const TVariant &) {
        TDataSet *ds = nome.DataSet();
        if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
            nome.SetAsString(FrameProduto->Combo->currentText());
    });
}

TFormTabelaPrecosCon::TFormTabelaPrecosCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormTabelaPrecosCon"));
    setWindowTitle(QStringLiteral("Lista de Preços"));
    m_dm = new TTabelaPrecoDM(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsTabelaPreco);
}

void TFormTabelaPrecosCon::SetDataModule(TCustomDM *value)
{
    if (auto *dm = qobject_cast<TTabelaPrecoDM *>(value))
        m_dm = dm;
    TFormBaseConsultaCadastro::SetDataModule(m_dm);
}

bool TFormTabelaPrecosCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormTabelaPrecosMan>(this, m_dm, true);
}

bool TFormTabelaPrecosCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormTabelaPrecosMan>(this, m_dm, false);
}
