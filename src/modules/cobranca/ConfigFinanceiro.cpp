/*
 * Builds the finance settings dialog and moves its values between the widgets and a TParamManager.
 * The constructor lays out seven pages and then calls carregar, which fills the widgets from the
 * parameters; nothing is written until Confirmar has passed its checks and stored the values one
 * by one under the same parameter names. Texts edited in the memos pass through cfgFinTexto on the
 * way out, so they are stored with CR LF. The action behind the letter layout button is one
 * process-wide callback, set from outside through SetConfigurarLayoutCarta.
 * RegistrarConfigFinanceiro registers the parameters and then the screen that opens the dialog.
 */
#include "ConfigFinanceiro.h"

#include "NFComEmissao.h"
#include "NotaFiscalEmissor.h"
#include "NotaFiscalForms.h"

#include "core/CNPJCPFUtils.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/StringUtils.h"
#include "financeiro/FinanceiroParametros.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Holds the callback of the letter layout button in a function-local static, so it is created on
// first use and shared by all instances of the dialog. It is returned by reference because
// SetConfigurarLayoutCarta assigns through it. It starts empty, so callers test it before calling
// it.
TFormConfigFinanceiro::TConfigurarLayout &cfgFinLayoutCarta()
{
    static TFormConfigFinanceiro::TConfigurarLayout f;
    return f;
}

// Makes a percentage editor with two decimals. The spin box clamps what it is given: a stored 1200
// would show as 999.99, and a negative value as 0. The clamped number is then what Confirmar reads
// back.
QDoubleSpinBox *cfgFinPercentual(QWidget *pai, const char *nome)
{
    auto *e = new QDoubleSpinBox(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDecimals(2);
    e->setRange(0, 999.99);
    e->setSuffix(QStringLiteral(" %"));
    return e;
}

// Puts a field and an explanatory note side by side in one widget, so that both fit in a single
// form row. Adding the field to the layout makes the new container its parent; the caller's
// pointer to the field stays valid, but the field now lives and dies with the container.
QWidget *cfgFinComNota(QWidget *campo, const QString &nota)
{
    auto *w = new QWidget(campo->parentWidget());
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(campo);
    l->addWidget(new QLabel(nota, w));
    l->addStretch();
    return w;
}

// The settings keep their lines apart with CR LF, as the station's other programs write them;
// the editor shows plain line breaks.
QString cfgFinTexto(const QPlainTextEdit *memo)
{
    QString t = memo->toPlainText();
    // Existing CR LF pairs are first reduced to LF, so the next replacement cannot double the CR.
    // "a\r\nb" becomes "a\nb" and then "a\r\nb" again; without this step it would end as
    // "a\r\r\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

} // namespace

// Creates the widgets page by page and loads them at the end. A null manager is accepted and means
// the global one, resolved by manager() at each use. The order of the pages matters: Confirmar
// goes to the NFCom page by its index, 1.
TFormConfigFinanceiro::TFormConfigFinanceiro(QWidget *owner, TParamManager *manager)
    : TFormBaseDialog(owner), m_manager(manager)
{
    setObjectName(QStringLiteral("TFormConfigFinanceiro"));
    setWindowTitle(QStringLiteral("Configuração"));

    // 1. Nota Fiscal: the base's own page.
    PageControl->setTabText(0, QStringLiteral("Nota Fiscal"));
    QWidget *nf = TabDetalhes;
    FrameCFOP = new TFrameLookupV2(nf);
    FrameCFOP->setObjectName(QStringLiteral("FrameCFOP"));
    FrameCFOP->setMinimumWidth(260);
    // The frame gets its entity class from the registered CFOP module. When that module is not
    // found, this step is skipped, and the frame still receives its in-memory record below.
    if (TModule *cfop = GetModuleManager().FindModule(IdModuloCFOP()))
        FrameCFOP->SetEntityModuleClass(*cfop->metaObject());
    // The chosen CFOP lives in this in-memory record: carregar writes its ID field and Confirmar
    // reads it back, so the data source must be configured before either runs.
    FrameCFOP->ConfigureInMemoryDataSource();
    EditSerie = new QLineEdit(nf);
    EditSerie->setObjectName(QStringLiteral("EditSerie"));
    EditQuantidadeDuplicatas = new QSpinBox(nf);
    EditQuantidadeDuplicatas->setObjectName(QStringLiteral("EditQuantidadeDuplicatas"));
    EditQuantidadeDuplicatas->setRange(0, 999);
    CheckIgnorarCanceladas = new QCheckBox(
        QStringLiteral("Ignorar registros cancelados durante o somatório na consulta de notas fiscais"), nf);
    CheckIgnorarCanceladas->setObjectName(QStringLiteral("CheckIgnorarCanceladas"));
    CheckServicoUnico = new QCheckBox(
        QStringLiteral("Substituir todos os itens da NF por “Veiculação Comercial” durante a exportação"), nf);
    CheckServicoUnico->setObjectName(QStringLiteral("CheckServicoUnico"));
    PageControlNF = new QTabWidget(nf);
    PageControlNF->setObjectName(QStringLiteral("PageControlNF"));
    MemoItensServico = memo(PageControlNF, "MemoItensServico", ttItensNotaFiscal);
    MemoInfoAdicional = memo(PageControlNF, "MemoInfoAdicional", ttInfoAdicional);
    PageControlNF->addTab(MemoItensServico, QStringLiteral("Itens de Serviço"));
    PageControlNF->addTab(MemoInfoAdicional, QStringLiteral("Informações Adicionais"));
    LayoutDetalhes->addRow(QStringLiteral("CFOP:"), FrameCFOP);
    LayoutDetalhes->addRow(QStringLiteral("Série:"), EditSerie);
    LayoutDetalhes->addRow(QStringLiteral("Quantidade Duplicatas:"),
                           cfgFinComNota(EditQuantidadeDuplicatas, QStringLiteral("(0 é ilimitado)")));
    LayoutDetalhes->addRow(CheckIgnorarCanceladas);
    LayoutDetalhes->addRow(CheckServicoUnico);
    LayoutDetalhes->addRow(PageControlNF);

    // 2. NFCom
    auto *nfcom = new QWidget(PageControl);
    nfcom->setObjectName(QStringLiteral("TabNFCom"));
    auto *ln = new QVBoxLayout(nfcom);
    auto *grupoEnvio = new QGroupBox(QStringLiteral("Envio"), nfcom);
    auto *lge = new QFormLayout(grupoEnvio);
    ComboAmbienteNFCom = new QComboBox(grupoEnvio);
    ComboAmbienteNFCom->setObjectName(QStringLiteral("ComboAmbienteNFCom"));
    // The visible text is separate from the stored code, which is the item's data: "H" or "P".
    // carregar selects by position, 0 for "H" and 1 for "P", so reordering these two items would
    // also require a change there.
    ComboAmbienteNFCom->addItem(QStringLiteral("Homologação"), QStringLiteral("H"));
    ComboAmbienteNFCom->addItem(QStringLiteral("Produção"), QStringLiteral("P"));
    EditTimeoutNFCom = new QSpinBox(grupoEnvio);
    EditTimeoutNFCom->setObjectName(QStringLiteral("EditTimeoutNFCom"));
    // The limit is in milliseconds, from 1 second to 5 minutes. A stored value below 1000,
    // including one that does not convert to a number, shows as 1000 and is saved as 1000 on
    // confirmation.
    EditTimeoutNFCom->setRange(1000, 300000);
    EditTimeoutNFCom->setSingleStep(1000);
    EditTimeoutNFCom->setSuffix(QStringLiteral(" ms"));
    lge->addRow(QStringLiteral("Ambiente:"), ComboAmbienteNFCom);
    lge->addRow(QStringLiteral("Tempo limite:"), EditTimeoutNFCom);
    auto *grupoImpostos = new QGroupBox(QStringLiteral("Impostos"), nfcom);
    auto *lgi = new QFormLayout(grupoImpostos);
    ComboCSTICMS = new QComboBox(grupoImpostos);
    ComboCSTICMS->setObjectName(QStringLiteral("ComboCSTICMS"));
    // The combo is not editable, so the user can choose only from this list. carregar appends a
    // stored code that is missing here, so that it can still be shown and saved unchanged.
    ComboCSTICMS->addItems({QStringLiteral("00"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("41"),
                            QStringLiteral("51"), QStringLiteral("90")});
    EditAliquotaICMS = cfgFinPercentual(grupoImpostos, "EditAliquotaICMS");
    EditBaseICMS = cfgFinPercentual(grupoImpostos, "EditBaseICMS");
    // The base is a share of the service value, so the general percentage limit of 999.99 is
    // lowered to 100 here.
    EditBaseICMS->setMaximum(100);
    const auto cst = [](QWidget *pai, const char *nome) {
        auto *e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        // The length limit stops a third character, but a single character, letters or an empty
        // field still get through; Confirmar checks for those.
        e->setMaxLength(2);
        e->setMaximumWidth(60);
        return e;
    };
    EditCSTPIS = cst(grupoImpostos, "EditCSTPIS");
    EditCSTCOFINS = cst(grupoImpostos, "EditCSTCOFINS");
    lgi->addRow(QStringLiteral("CST do ICMS:"), ComboCSTICMS);
    lgi->addRow(QStringLiteral("Alíquota do ICMS:"),
                cfgFinComNota(EditAliquotaICMS, QStringLiteral("(0 envia sem CST do ICMS)")));
    lgi->addRow(QStringLiteral("Base de cálculo do ICMS:"),
                cfgFinComNota(EditBaseICMS, QStringLiteral("(parte do valor do serviço)")));
    lgi->addRow(QStringLiteral("CST do PIS:"), EditCSTPIS);
    lgi->addRow(QStringLiteral("CST da COFINS:"), EditCSTCOFINS);
    auto *grupoResp = new QGroupBox(QStringLiteral("Responsável técnico"), nfcom);
    auto *lgrt = new QFormLayout(grupoResp);
    const auto linha = [](QWidget *pai, const char *nome) {
        auto *e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    EditRespTecCNPJ = linha(grupoResp, "EditRespTecCNPJ");
    EditRespTecContato = linha(grupoResp, "EditRespTecContato");
    EditRespTecEmail = linha(grupoResp, "EditRespTecEmail");
    EditRespTecFone = linha(grupoResp, "EditRespTecFone");
    lgrt->addRow(QStringLiteral("CNPJ:"), cfgFinComNota(EditRespTecCNPJ, QStringLiteral("(vazio: não enviado)")));
    lgrt->addRow(QStringLiteral("Contato:"), EditRespTecContato);
    lgrt->addRow(QStringLiteral("E-mail:"), EditRespTecEmail);
    lgrt->addRow(QStringLiteral("Fone:"), EditRespTecFone);
    auto *grupoAvancado = new QGroupBox(QStringLiteral("Avançado"), nfcom);
    auto *lga = new QFormLayout(grupoAvancado);
    EditURLWebServiceNFCom = linha(grupoAvancado, "EditURLWebServiceNFCom");
    EditURLWebServiceNFCom->setPlaceholderText(QStringLiteral("vazio: os endereços oficiais da SEFAZ"));
    EditCAArquivoNFCom = linha(grupoAvancado, "EditCAArquivoNFCom");
    EditCAArquivoNFCom->setPlaceholderText(QStringLiteral("vazio: as autoridades certificadoras do sistema"));
    lga->addRow(QStringLiteral("Endereço do web service:"), EditURLWebServiceNFCom);
    lga->addRow(QStringLiteral("Arquivo da CA:"), EditCAArquivoNFCom);
    ln->addWidget(grupoEnvio);
    ln->addWidget(grupoImpostos);
    ln->addWidget(grupoResp);
    ln->addWidget(grupoAvancado);
    ln->addStretch();
    // This page must stay second, at index 1, because Confirmar switches to that index before it
    // reports an error in one of the fields above.
    PageControl->addTab(nfcom, QStringLiteral("NFCom"));

    // 3. Recibo
    auto *recibo = new QWidget(PageControl);
    recibo->setObjectName(QStringLiteral("TabRecibo"));
    auto *lr = new QVBoxLayout(recibo);
    lr->addWidget(new QLabel(QStringLiteral("Descrição do Recibo:"), recibo));
    MemoDescricaoRecibo = memo(recibo, "MemoDescricaoRecibo", ttRecibo);
    lr->addWidget(MemoDescricaoRecibo, 1);
    PageControl->addTab(recibo, QStringLiteral("Recibo"));

    // 4. Cobrança
    auto *cobranca = new QWidget(PageControl);
    cobranca->setObjectName(QStringLiteral("TabCobranca"));
    auto *lc = new QVBoxLayout(cobranca);
    auto *grupoCobranca = new QGroupBox(QStringLiteral("Cobrança"), cobranca);
    auto *lgc = new QFormLayout(grupoCobranca);
    EditMulta = cfgFinPercentual(grupoCobranca, "EditMulta");
    EditJurosAoMes = cfgFinPercentual(grupoCobranca, "EditJurosAoMes");
    lgc->addRow(QStringLiteral("Multa:"), EditMulta);
    lgc->addRow(QStringLiteral("Juros ao mês:"), EditJurosAoMes);
    lgc->addRow(new QLabel(QStringLiteral("Instruções para impressão nos boletos:"), grupoCobranca));
    MemoInstrucoesBoleto = memo(grupoCobranca, "MemoInstrucoesBoleto", ttCobranca);
    lgc->addRow(MemoInstrucoesBoleto);
    auto *grupoRetorno = new QGroupBox(QStringLiteral("Retorno"), cobranca);
    auto *lgr = new QVBoxLayout(grupoRetorno);
    CheckBaixarLiquidado = new QCheckBox(
        QStringLiteral("Permitir liquidar lançamento já liquidado durante o processamento do retorno bancário."),
        grupoRetorno);
    CheckBaixarLiquidado->setObjectName(QStringLiteral("CheckBaixarLiquidado"));
    lgr->addWidget(CheckBaixarLiquidado);
    lc->addWidget(grupoCobranca, 1);
    lc->addWidget(grupoRetorno);
    PageControl->addTab(cobranca, QStringLiteral("Cobrança"));

    // 5. Cheque
    auto *cheque = new QWidget(PageControl);
    cheque->setObjectName(QStringLiteral("TabCheque"));
    auto *lch = new QVBoxLayout(cheque);
    auto *grupoTipo = new QGroupBox(QStringLiteral("Tipo Impressora"), cheque);
    grupoTipo->setObjectName(QStringLiteral("RadioGroupTipoImpressora"));
    auto *lt = new QVBoxLayout(grupoTipo);
    auto *botoes = new QButtonGroup(this);
    // The position in this list is the number stored in IMP_CHEQUE: 0 is the first entry and 3 is
    // "Bematech". Add new types at the end, since inserting or reordering would change the meaning
    // of values already stored.
    const QStringList tipos{QStringLiteral("Matricial / Formulário Contínuo"), QStringLiteral("Schalter"),
                            QStringLiteral("Chronos"), QStringLiteral("Bematech"), QStringLiteral("PertoChek")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto *r = new QRadioButton(tipos[i], grupoTipo);
        r->setObjectName(QStringLiteral("RadioTipoImpressora%1").arg(i));
        botoes->addButton(r, i);
        lt->addWidget(r);
        // The list is filled in the same order as the button ids, so TipoImpressora and
        // SetTipoImpressora can use a list index as the stored number.
        RadioTipoImpressora.append(r);
    }
    ComboPorta = new QComboBox(cheque);
    ComboPorta->setObjectName(QStringLiteral("ComboPorta"));
    // Being editable, the combo accepts a port outside the list, and carregar can show a stored
    // one that is not in it. NoInsert keeps a typed name from being added to the list when Enter
    // is pressed.
    ComboPorta->setEditable(true);
    ComboPorta->setInsertPolicy(QComboBox::NoInsert);
    ComboPorta->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                          QStringLiteral("COM4"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                          QStringLiteral("LPT3"), QStringLiteral("LPT4")});
    auto *lporta = new QFormLayout;
    lporta->addRow(QStringLiteral("Porta:"), ComboPorta);
    lch->addWidget(grupoTipo);
    lch->addLayout(lporta);
    lch->addStretch();
    PageControl->addTab(cheque, QStringLiteral("Cheque"));

    // 6. Carta de Cobrança
    auto *carta = new QWidget(PageControl);
    carta->setObjectName(QStringLiteral("TabCartaCobranca"));
    auto *lca = new QFormLayout(carta);
    EditTituloCarta = new QLineEdit(carta);
    EditTituloCarta->setObjectName(QStringLiteral("EditTituloCarta"));
    MemoTextoCarta = new QPlainTextEdit(carta);
    MemoTextoCarta->setObjectName(QStringLiteral("MemoTextoCarta"));
    ButtonLayoutCarta = new QPushButton(QStringLiteral("Configurar Layout de Impressão"), carta);
    ButtonLayoutCarta->setObjectName(QStringLiteral("ButtonLayoutCarta"));
    // Push buttons in a QDialog are auto-default unless told otherwise. Turning that off keeps
    // Enter in another field from triggering the layout configuration.
    ButtonLayoutCarta->setAutoDefault(false);
    // Visibility is decided once, while the dialog is being built. A callback registered later
    // does not make the button appear in a dialog that already exists.
    ButtonLayoutCarta->setVisible(static_cast<bool>(cfgFinLayoutCarta()));
    connect(ButtonLayoutCarta, &QPushButton::clicked, this, [this] {
        // The callback is looked up again at the click, not captured at construction, so a
        // replaced one is used and one emptied in the meantime does nothing. Calling an empty
        // std::function would throw.
        if (cfgFinLayoutCarta())
            cfgFinLayoutCarta()(this);
    });
    lca->addRow(QStringLiteral("Título:"), EditTituloCarta);
    lca->addRow(QStringLiteral("Texto:"), MemoTextoCarta);
    lca->addRow(ButtonLayoutCarta);
    PageControl->addTab(carta, QStringLiteral("Carta de Cobrança"));

    // 7. Outras
    auto *outras = new QWidget(PageControl);
    outras->setObjectName(QStringLiteral("TabOutras"));
    auto *lo = new QVBoxLayout(outras);
    EditDiasAtraso = new QSpinBox(outras);
    EditDiasAtraso->setObjectName(QStringLiteral("EditDiasAtraso"));
    EditDiasAtraso->setRange(0, 9999);
    lo->addWidget(new QLabel(QStringLiteral("Dias de atraso para mostrar aviso no cadastro de contratos:"), outras));
    lo->addWidget(cfgFinComNota(EditDiasAtraso, QStringLiteral("(0 para não mostrar aviso)")));
    auto *grupoCusto = new QGroupBox(QStringLiteral("Preenchimento obrigatório do Centro de Custo"), outras);
    auto *lgcc = new QVBoxLayout(grupoCusto);
    CheckCustoPagamento = new QCheckBox(QStringLiteral("Contas a Pagar"), grupoCusto);
    CheckCustoPagamento->setObjectName(QStringLiteral("CheckCustoPagamento"));
    CheckCustoRecebimento = new QCheckBox(QStringLiteral("Contas a Receber"), grupoCusto);
    CheckCustoRecebimento->setObjectName(QStringLiteral("CheckCustoRecebimento"));
    lgcc->addWidget(CheckCustoPagamento);
    lgcc->addWidget(CheckCustoRecebimento);
    lo->addWidget(grupoCusto);
    lo->addStretch();
    PageControl->addTab(outras, QStringLiteral("Outras"));

    // Loading comes last because carregar touches widgets from all seven pages, and their pointers
    // must be set by then.
    carregar();
    resize(620, 560);
}

// Creates a text editor whose context menu offers an example of the tags that can be used in it.
// tipoTags travels as an int and is cast back to TTipoTags when the example opens, so callers must
// pass one of that enum's values. The parent given owns the editor.
QPlainTextEdit *TFormConfigFinanceiro::memo(QWidget *pai, const char *nome, int tipoTags)
{
    auto *m = new QPlainTextEdit(pai);
    m->setObjectName(QString::fromLatin1(nome));
    // With this policy the right click emits a signal and the editor's standard menu is not shown,
    // so the menu built below is the one the user gets.
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m, &QWidget::customContextMenuRequested, this, [this, m, tipoTags](const QPoint &pos) {
        QMenu menu(m);
        QAction *exemplo = menu.addAction(QStringLiteral("Exemplo..."));
        // exec blocks until the menu closes and returns null when it is dismissed, which never
        // equals the action, so nothing opens in that case. The position arrives in the editor's
        // coordinates and has to be mapped to the screen.
        if (menu.exec(m->mapToGlobal(pos)) == exemplo)
            TFormExemploPreenchimentoTags::Abrir(static_cast<TTipoTags>(tipoTags), this);
    });
    return m;
}

// Gives the manager passed to the constructor, or the global one when that was null. Both loading
// and saving go through here, so they work on the same set of parameters.
TParamManager &TFormConfigFinanceiro::manager() const
{
    return m_manager ? *m_manager : GetParamManager();
}

// Returns the position of the checked radio button, or -1 when none is checked. Confirmar turns
// the -1 into 0 before saving.
int TFormConfigFinanceiro::TipoImpressora() const
{
    for (int i = 0; i < RadioTipoImpressora.size(); ++i)
        if (RadioTipoImpressora[i]->isChecked())
            return i;
    return -1;
}

// An index outside the list is ignored and leaves the selection as it was. After loading such a
// value no printer type is checked, since the constructor checks none.
void TFormConfigFinanceiro::SetTipoImpressora(int indice)
{
    if (indice >= 0 && indice < RadioTipoImpressora.size())
        RadioTipoImpressora[indice]->setChecked(true);
}

// Replaces the callback for the whole process. Call it before the dialog is constructed, because
// the button's visibility is settled there; passing an empty function hides the button in dialogs
// built afterwards.
void TFormConfigFinanceiro::SetConfigurarLayoutCarta(TConfigurarLayout configurar)
{
    cfgFinLayoutCarta() = std::move(configurar);
}

// Copies the parameters into the widgets. The names used here must match those in Confirmar, or a
// setting would be read from one place and saved to another. Widgets with a range clamp what they
// receive, so confirming without edits can still store a different number from the one loaded.
void TFormConfigFinanceiro::carregar()
{
    TParamManager &p = manager();
    const auto valor = [&p](const char *nome) { return p.GetParamValue(QString::fromLatin1(nome)); };
    EditQuantidadeDuplicatas->setValue(valor("QuantidadeDuplicatas").toInt());
    EditSerie->setText(valor("NFSerie").toString());
    // The combo shows the CFOP through the frame's own record.
    TField &cfop = FrameCFOP->dxMemData().FieldByName(QStringLiteral("ID"));
    const QString idCfop = valor("NF_CFOP").toString();
    // The record has to be in edit state before the field changes, and Post completes the edit. An
    // empty parameter becomes a null ID, not an empty text, and Confirmar turns the null back into
    // an empty string.
    FrameCFOP->dxMemData().Edit();
    if (idCfop.isEmpty())
        cfop.Clear();
    else
        cfop.SetAsString(idCfop);
    FrameCFOP->dxMemData().Post();
    CheckIgnorarCanceladas->setChecked(valor("NF_IgnorarCanceladaSomatorio").toBool());
    MemoItensServico->setPlainText(valor("DESCRICAO_NF").toString());
    MemoInfoAdicional->setPlainText(valor("NF_InfoAdicional").toString());
    CheckServicoUnico->setChecked(valor("NFSC_SERVICO_UNICO").toBool());
    // NFSC is only read in this dialog; it decides whether the option can be changed. A disabled
    // check box keeps its loaded state, and Confirmar writes that state back.
    CheckServicoUnico->setEnabled(valor("NFSC").toBool());

    // Only an exact "P" selects production. An empty or other value shows as "Homologação" and is
    // saved as "H" on confirmation.
    ComboAmbienteNFCom->setCurrentIndex(valor("NFCOM_AMBIENTE").toString() == QLatin1String("P") ? 1 : 0);
    EditTimeoutNFCom->setValue(valor("NFCOM_TIMEOUT").toInt());
    const QString cstIcms = valor("IMPOSTOS_ICMS_CST").toString().trimmed();
    // setCurrentText on a combo that is not editable selects only an existing item, so an unlisted
    // code is added first. A stored "60" gives findText -1, is appended and then selected. An
    // empty code adds nothing and leaves the first item, "00", selected.
    if (!cstIcms.isEmpty() && ComboCSTICMS->findText(cstIcms) < 0)
        ComboCSTICMS->addItem(cstIcms);
    ComboCSTICMS->setCurrentText(cstIcms);
    EditAliquotaICMS->setValue(valor("IMPOSTOS_ALIQUOTA_ICMS").toDouble());
    EditBaseICMS->setValue(valor("IMPOSTOS_BASE_ICMS").toDouble());
    EditCSTPIS->setText(valor("IMPOSTOS_CST_PIS").toString());
    EditCSTCOFINS->setText(valor("IMPOSTOS_CST_COFINS").toString());
    EditRespTecCNPJ->setText(valor("NFCOM_RESPTEC_CNPJ").toString());
    EditRespTecContato->setText(valor("NFCOM_RESPTEC_CONTATO").toString());
    EditRespTecEmail->setText(valor("NFCOM_RESPTEC_EMAIL").toString());
    EditRespTecFone->setText(valor("NFCOM_RESPTEC_FONE").toString());
    EditURLWebServiceNFCom->setText(valor("NFCOM_URL_WEBSERVICE").toString());
    EditCAArquivoNFCom->setText(valor("NFCOM_CA_ARQUIVO").toString());

    MemoDescricaoRecibo->setPlainText(valor("DESCRICAO_RECIBO").toString());

    EditMulta->setValue(valor("CobrancaMulta").toDouble());
    EditJurosAoMes->setValue(valor("CobrancaJurosAoMes").toDouble());
    MemoInstrucoesBoleto->setPlainText(valor("INSTRUCOES_BOLETO").toString());
    CheckBaixarLiquidado->setChecked(valor("BaixarLancamentoLiquidado").toBool());

    // A value that does not convert to a number becomes 0 and selects the first type. A number
    // outside the list, such as 7, selects none and is saved as 0 on confirmation.
    SetTipoImpressora(valor("IMP_CHEQUE").toInt());
    ComboPorta->setCurrentText(valor("PORTA_IMP_CHEQUE").toString());

    MemoTextoCarta->setPlainText(valor("CartaCobrancaTexto").toString());
    EditTituloCarta->setText(valor("CartaCobrancaTitulo").toString());

    EditDiasAtraso->setValue(valor("DiasNotificarClienteEmAtraso").toInt());
    CheckCustoPagamento->setChecked(valor("C.CustoObrigatorioPagamento").toBool());
    CheckCustoRecebimento->setChecked(valor("C.CustoObrigatorioRecebimento").toBool());
}

// Runs the base class's confirmation, then its own checks, then the writes. A failed check leaves
// by exception before the first gravar call, so none of the settings below is changed by a refused
// confirmation.
void TFormConfigFinanceiro::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // What the authority would refuse is told here, before anything is written.
    // PIS and COFINS take only the codes the NFCom's schema lists.
    static const QStringList cstsPisCofins = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("06"),
                                              QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                              QStringLiteral("49")};
    for (QLineEdit *e : {EditCSTPIS, EditCSTCOFINS}) {
        const QString t = e->text().trimmed();
        // The shape is tested before the list, so that "1" or "0A" gets the message about two
        // digits, while a well-formed code such as "03" goes on to the next test and is told which
        // codes are accepted.
        if (t.size() != 2 || !t.front().isDigit() || !t.back().isDigit()) {
            // The page is switched first so that the field is visible when the error, which
            // carries the field, is reported.
            PageControl->setCurrentIndex(1);
            throw EValidationError(QStringLiteral("Informe o CST com 2 dígitos (ex.: 01)."), e);
        }
        if (!cstsPisCofins.contains(t)) {
            PageControl->setCurrentIndex(1);
            throw EValidationError(
                QStringLiteral("CST %1 não é aceito pela NFCom para PIS e COFINS. Use 01, 02, 06, 07, 08, 09 ou 49.")
                    .arg(t),
                e);
        }
    }
    const QString cnpjResp = TStringUtils::SomenteNumeros(EditRespTecCNPJ->text());
    // The typed text is tested, not the extracted digits. Text without a single digit, such as
    // "-", is therefore refused by the length check instead of being stored as if the field had
    // been left blank. A blank field skips the checks and stores an empty value.
    if (!EditRespTecCNPJ->text().trimmed().isEmpty()) {
        PageControl->setCurrentIndex(1);
        if (cnpjResp.size() != 14)
            throw EValidationError(QStringLiteral("Informe o CNPJ do responsável técnico com 14 dígitos."),
                                   EditRespTecCNPJ);
        TCNPJUtils::Validar(cnpjResp);
    }
    TParamManager &p = manager();
    // Counterpart of valor in carregar. Each call hands one parameter to the manager, in the type
    // its widget gives: number, boolean or text.
    const auto gravar = [&p](const char *nome, const QVariant &v) { p.SetParamValue(QString::fromLatin1(nome), v); };
    gravar("QuantidadeDuplicatas", EditQuantidadeDuplicatas->value());
    gravar("NFSerie", EditSerie->text());
    const TField &cfop = FrameCFOP->dxMemData().FieldByName(QStringLiteral("ID"));
    gravar("NF_CFOP", cfop.IsNull() ? QString() : cfop.AsString());
    gravar("NF_IgnorarCanceladaSomatorio", CheckIgnorarCanceladas->isChecked());
    gravar("DESCRICAO_NF", cfgFinTexto(MemoItensServico));
    gravar("NF_InfoAdicional", cfgFinTexto(MemoInfoAdicional));
    gravar("NFSC_SERVICO_UNICO", CheckServicoUnico->isChecked());

    // Stores the item's data, "H" or "P", and not the text shown, so the labels can be reworded
    // without affecting stored settings.
    gravar("NFCOM_AMBIENTE", ComboAmbienteNFCom->currentData());
    gravar("NFCOM_TIMEOUT", EditTimeoutNFCom->value());
    gravar("IMPOSTOS_ICMS_CST", ComboCSTICMS->currentText());
    gravar("IMPOSTOS_ALIQUOTA_ICMS", EditAliquotaICMS->value());
    gravar("IMPOSTOS_BASE_ICMS", EditBaseICMS->value());
    gravar("IMPOSTOS_CST_PIS", EditCSTPIS->text().trimmed());
    gravar("IMPOSTOS_CST_COFINS", EditCSTCOFINS->text().trimmed());
    // The extracted digits are stored, not the text as typed, so punctuation in the field is not
    // kept.
    gravar("NFCOM_RESPTEC_CNPJ", cnpjResp);
    gravar("NFCOM_RESPTEC_CONTATO", EditRespTecContato->text().trimmed());
    gravar("NFCOM_RESPTEC_EMAIL", EditRespTecEmail->text().trimmed());
    gravar("NFCOM_RESPTEC_FONE", EditRespTecFone->text().trimmed());
    gravar("NFCOM_URL_WEBSERVICE", EditURLWebServiceNFCom->text().trimmed());
    gravar("NFCOM_CA_ARQUIVO", EditCAArquivoNFCom->text().trimmed());

    gravar("DESCRICAO_RECIBO", cfgFinTexto(MemoDescricaoRecibo));

    gravar("CobrancaMulta", EditMulta->value());
    gravar("CobrancaJurosAoMes", EditJurosAoMes->value());
    gravar("INSTRUCOES_BOLETO", cfgFinTexto(MemoInstrucoesBoleto));
    gravar("BaixarLancamentoLiquidado", CheckBaixarLiquidado->isChecked());

    // With no type checked TipoImpressora gives -1, and qMax turns it into 0, the first type, so a
    // negative number is never stored.
    gravar("IMP_CHEQUE", qMax(0, TipoImpressora()));
    gravar("PORTA_IMP_CHEQUE", ComboPorta->currentText());

    gravar("CartaCobrancaTexto", cfgFinTexto(MemoTextoCarta));
    gravar("CartaCobrancaTitulo", EditTituloCarta->text());

    gravar("DiasNotificarClienteEmAtraso", EditDiasAtraso->value());
    gravar("C.CustoObrigatorioPagamento", CheckCustoPagamento->isChecked());
    gravar("C.CustoObrigatorioRecebimento", CheckCustoRecebimento->isChecked());
}

// Call once the global parameter manager can be used. The parameters are registered before the
// screen, so they are already known when the dialog is opened from the menu and reads them.
void RegistrarConfigFinanceiro()
{
    RegistrarParametrosFinanceiro(GetParamManager());
    RegistrarParametrosNFCom();
    // "Ferramentas", "Configuração" of the finance main window (right 55, checked there).
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormConfigFinanceiro"), [](TBaseMainForm &principal) {
        // The dialog lives on the stack for one modal run and is destroyed when exec returns, so
        // each opening reads the parameters afresh. The result of exec is not needed, because
        // Confirmar does the saving itself.
        TFormConfigFinanceiro dialog(&principal);
        dialog.exec();
    });
}

#include "moc_ConfigFinanceiro.cpp"
