/*
 * Holds the invoice data module and the CFOP list it draws on: fields, defaults, checks and the
 * stamps for printing, first e-mail and cancellation. cdsNF is the master, with items and due
 * dates hanging on it by NF_ID; a change of client, agency or CFOP copies that record's data into
 * the invoice, and a post recomputes the total before it validates. Posts stay in the local change
 * log until ApplyUpdates, so methods that stamp and apply also take the stamp back on refusal.
 * Printing, the NFCom calls and the success notice are functions plugged in from outside and
 * shared by the module's instances.
 */
#include "NotaFiscalData.h"

#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"

#include "core/Abort.h"
#include "core/Autorizacao.h"
#include "core/CNPJCPFUtils.h"
#include "core/DataSetHelpers.h"
#include "core/ParamManager.h"
#include "core/SeamRegistry.h"
#include "core/StringUtils.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>

namespace {

using T = TFieldType;

// Single bits, so that a field can combine them: nfObrigatorio | nfOculto is 3, a field that must
// have a value but is not shown.
enum TNfCampoFlag : unsigned { nfObrigatorio = 1, nfOculto = 2, nfLeitura = 4, nfData = 8 };

// One row of the field tables below. The size is 0 for types that need none, and flags may be left
// out for a plain visible, optional, editable field.
struct TNfCampo
{
    const char *nome;
    T tipo;
    int tamanho;
    const char *rotulo;
    unsigned flags = 0;
};

// Adds the fields in table order. A null label falls back to the field name; labels are read as
// UTF-8 for their accents, names as Latin-1.
void nfCampos(TQueryDataSet &ds, std::initializer_list<TNfCampo> campos)
{
    for (const TNfCampo &c : campos) {
        TField &f = ds.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetDisplayLabel(c.rotulo ? QString::fromUtf8(c.rotulo) : QString::fromLatin1(c.nome));
        f.SetRequired(c.flags & nfObrigatorio);
        f.SetVisible(!(c.flags & nfOculto));
        f.SetReadOnly(c.flags & nfLeitura);
        if (c.flags & nfData)
            f.SetTag(15);
    }
}

TField &nfF(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// The hook lives in a function-local static, built on first use, so it can be reached during
// start-up whatever order the translation units initialise in. The three functions below work the
// same way.
TNotaFiscalDM::TImpressao &nfImpressao()
{
    static TNotaFiscalDM::TImpressao impressao;
    return impressao;
}

TNotaFiscalDM::TEnvioNFCom &nfEnvioNFCom()
{
    static TNotaFiscalDM::TEnvioNFCom envio;
    return envio;
}

TNotaFiscalDM::TCancelamentoNFCom &nfCancelamentoNFCom()
{
    static TNotaFiscalDM::TCancelamentoNFCom cancelamento;
    return cancelamento;
}

std::function<void(const QString &)> &nfAviso()
{
    static std::function<void(const QString &)> aviso;
    return aviso;
}

// The NFCom send, its cancellation and its success box: filled at start-up, needed by the
// finance module, where invoices are printed and cancelled.
const TSeamDeclaration seamEnvioNFCom(QStringLiteral("TNotaFiscalDM::SetEnvioNFCom"),
                                      [] { return bool(nfEnvioNFCom()); }, {7});
// The lambda reads the hook when it is called, not when this object is built, so a function
// installed later in start-up is still noticed.
const TSeamDeclaration seamCancelamentoNFCom(QStringLiteral("TNotaFiscalDM::SetCancelamentoNFCom"),
                                             [] { return bool(nfCancelamentoNFCom()); }, {7});
const TSeamDeclaration seamAvisoNFCom(QStringLiteral("TNotaFiscalDM::SetAviso"), [] { return bool(nfAviso()); }, {7});

// Asks the parameter manager on each call, unlike m_nfsc and m_nfcom, which keep the value of
// their last reading.
bool nfParametroBool(const char *nome)
{
    return GetParamManager().GetParamValue(QString::fromLatin1(nome)).toBool();
}

QString nfParametroTexto(const char *nome)
{
    return GetParamManager().GetParamValue(QString::fromLatin1(nome)).toString();
}

// The money sum of a field over the rows the data set shows (a detail: its master's rows).
TCurrency nfSoma(TDataSet &ds, const char *campo)
{
    // The sum can come back null, for which this gives zero, so totals can be compared without a
    // separate test.
    const TVariant v = TDataSetHelper::Sum(ds, nfF(ds, campo));
    return v.isNullOrUnassigned() ? TCurrency() : v.toCurrency();
}

} // namespace

// Defined with the invoice report, which is the default print.
void ImprimirNotaFiscalPadrao(TNotaFiscalDM &nf, bool todas);

// Gives the invoice settings their defaults. May be called again: a name that is already
// registered keeps its registration.
void RegistrarParametrosNotaFiscal()
{
    TParamManager &m = GetParamManager();
    // Scope defaults to the company, so each company has its own values; NF_DescontoAgencia is the
    // one setting here registered as global.
    const auto registrar = [&m](const char *nome, const QVariant &padrao, TParamSystemScope escopo = ssCompany) {
        const QString n = QString::fromLatin1(nome);
        if (!m.HasParam(n))
            m.RegisterParam(n, padrao, escopo, psRemote, peEncryptionOff);
    };
    registrar("NFSC", false);
    registrar("NFSC_SERVICO_UNICO", false);
    registrar("NFSC_ALIQUOTA_PISPASEP", 0.65);
    registrar("NFSC_ALIQUOTA_COFINS", 3.0);
    registrar("NFCOM", false);
    registrar("NFCOM_CERTIFICADO_DIGITAL", QString());
    registrar("NFCOM_AMBIENTE", QStringLiteral("H"));
    registrar("NFCOM_TIPO_EMISSAO", QStringLiteral("N"));
    registrar("NFCOM_MOTIVO_CONTINGENCIA", QStringLiteral("Não foi possível acessar o webservice da SEFAZ"));
    registrar("NFCOM_DATA_HORA_CONTINGENCIA", 0.0);
    registrar("NFCOM_SERIE", 1);
    registrar("NFSerie", QStringLiteral("1"));
    registrar("NF_CFOP", QString());
    registrar("NF_IgnorarCanceladaSomatorio", false);
    registrar("NF_InfoAdicional",
              QStringLiteral("Isento de AIDF conforme artigo 2º, inciso I da portaria CAT 79/2003;\r\n"
                             "Não incidência de ICMS, conforme Art. 155, inciso II, § 2º, inciso X alinea \"d\" da "
                             "Constituição Federal."));
    registrar("DESCRICAO_NF", QString());
    registrar("NF_DescontoAgencia", QStringLiteral("Desconto da Agência"), ssGlobal);
    registrar("QuantidadeDuplicatas", 0);
    registrar("LayoutNotaFiscal", QString());
    registrar("IMPOSTOS_ICMS_CST", QStringLiteral("41"));
    registrar("IMPOSTOS_ALIQUOTA_ICMS", 0.0);
    registrar("IMPOSTOS_BASE_ICMS", 0.0);
    registrar("IMPOSTOS_CST_PIS", QStringLiteral("01"));
    registrar("IMPOSTOS_CST_COFINS", QStringLiteral("01"));
}

// ---- CFOP -------------------------------------------------------------------------------------

TDmCFOP::TDmCFOP(QObject *owner) : TCustomDM(owner)
{
    // Sets up the CFOP list of one company: the rows are filtered by the PEMPRESA parameter, and a
    // new row gets its key and company on the client side.
    setObjectName(QStringLiteral("DmCFOP"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspCFOP"));
    TQueryDataSet &c = *cds;
    nfCampos(c, {{"CFOP_ID", T::ftFixedChar, 38, "CFOP_ID", nfOculto},
                 {"EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", nfObrigatorio | nfOculto},
                 {"NUMERO", T::ftInteger, 0, "Número", nfObrigatorio},
                 {"DESCRICAO", T::ftString, 100, "Descrição", nfObrigatorio},
                 {"INTEGRACAO", T::ftString, 10, "Integração"}});
    c.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    c.SetPKField(QStringLiteral("CFOP_ID"));
    c.SetIndexFieldNames(QStringLiteral("NUMERO"));
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO"), QStringLiteral("NUMERO")});
    // Ties the constraint's name to the text the user sees when a number is repeated within a
    // company.
    c.AddErrorMessage(QStringLiteral("UNQ_CFOP_NUMERO_EMPRESA_ID"), QStringLiteral("CFOP já cadastrado!"));
    // Filled at opening and not in the constructor, so a reopened list follows the company that is
    // current at that time.
    c.BeforeOpen = [](TDataSet &d) {
        static_cast<TQueryDataSet &>(d)
            .Params()
            .ParamByName(QStringLiteral("PEMPRESA"))
            .SetValue(TVariant(GetParamManager().CompanyID()));
    };
    c.OnNewRecord = [](TDataSet &d) {
        nfF(d, "CFOP_ID").SetAsString(Guid::create());
        nfF(d, "EMPRESA_ID").SetAsString(GetParamManager().CompanyID());
    };
    SetDataSet(cds);
    m_lookupItem = {cds, QStringLiteral("CFOP_ID"), {QStringLiteral("DESCRICAO"), QStringLiteral("NUMERO")}};
}

// Opens only a closed list, so repeated calls cost nothing but also do not see rows added since;
// copiarCFOP reopens the list for that case.
void TDmCFOP::OpenLookups()
{
    if (!cds->Active())
        cds->Open();
}

// The open rows belong to the previous company, so the module asks to be destroyed instead of
// being refilled.
void TDmCFOP::CompanyChanged(bool &Destroy)
{
    Destroy = true;
}

// ---- invoices ---------------------------------------------------------------------------------

void TNotaFiscalDM::SetImpressao(TImpressao impressao)
{
    // Passing an empty function brings back the default print, since the print methods test the
    // hook before calling it.
    nfImpressao() = std::move(impressao);
}

void TNotaFiscalDM::SetEnvioNFCom(TEnvioNFCom envio)
{
    nfEnvioNFCom() = std::move(envio);
}

void TNotaFiscalDM::SetCancelamentoNFCom(TCancelamentoNFCom cancelamento)
{
    nfCancelamentoNFCom() = std::move(cancelamento);
}

void TNotaFiscalDM::SetAviso(std::function<void(const QString &)> aviso)
{
    nfAviso() = std::move(aviso);
}

// Number 15 gives "15", or "(C) 15" when cancelled. A null number gives empty text, and a
// cancelled one then shows the mark alone.
QString TNotaFiscalDM::TextoNumero(const TVariant &numero, bool cancelada)
{
    const QString texto = numero.isNullOrUnassigned() ? QString() : QString::number(numero.toInt());
    return cancelada ? QStringLiteral("(C) ") + texto : texto;
}

TNotaFiscalDM::TNotaFiscalDM(QObject *owner) : TCustomDM(owner)
{
    // The order counts: criarDetalhes attaches its datasets to cdsNF, so criarNF must have run.
    setObjectName(QStringLiteral("NotaFiscalDM"));
    criarNF();
    SetDataSet(cdsNF);
    m_nfsc = nfParametroBool("NFSC");
    m_nfcom = nfParametroBool("NFCOM");
    criarDetalhes();
}

// Builds the master dataset with its events and views, and the small query that supplies the next
// number.
void TNotaFiscalDM::criarNF()
{
    cdsNF = &AddDataSet(QStringLiteral("cdsNF"), QStringLiteral("dspNF"));
    TQueryDataSet &n = *cdsNF;
    nfCampos(n, {
                    {"NF_ID", T::ftFixedChar, 38, "NF_ID", nfOculto},
                    {"EMPRESA", T::ftString, 38, "Empresa", nfObrigatorio | nfOculto},
                    {"NUMERO", T::ftInteger, 0, "Número", nfObrigatorio},
                    {"SERIE", T::ftFixedChar, 1, "Série"},
                    {"RAZAOSOCIAL", T::ftString, 100, "Razão Social", nfObrigatorio},
                    {"CNPJ_CPF", T::ftFixedChar, 18, "CNPJ/CPF"},
                    {"ENDERECO", T::ftString, 150, "Endereço", nfObrigatorio},
                    {"ENDERECO_NUMERO", T::ftString, 10, "Número do Endereço"},
                    {"ENDERECO_COMPLEMENTO", T::ftString, 50, "Complemento"},
                    {"BAIRRO", T::ftString, 30, "Bairro"},
                    {"CEP", T::ftFixedChar, 8, "CEP"},
                    {"CIDADE", T::ftString, 50, "Cidade", nfObrigatorio},
                    {"UF", T::ftFixedChar, 2, "UF"},
                    {"PAIS", T::ftString, 20, "País"},
                    {"FONEFAX", T::ftString, 50, "Telefone"},
                    {"IE_RG", T::ftString, 30, "IE/RG"},
                    {"DATAEMISSAO", T::ftTimeStamp, 0, "Emissão", nfObrigatorio | nfData},
                    {"DATASAIDA", T::ftTimeStamp, 0, "Saída", nfObrigatorio | nfOculto | nfData},
                    {"VALORTOTAL", T::ftCurrency, 0, "Valor Total"},
                    {"ENTRADASAIDA", T::ftFixedChar, 1, "Entrada/Saída", nfOculto},
                    {"NATOP", T::ftString, 100, "Natureza de Operações"},
                    {"CLIENTE", T::ftString, 38, "Cliente", nfObrigatorio | nfOculto},
                    {"CFOP", T::ftString, 10, "Número do CFOP"},
                    {"AGENCIA_ID", T::ftFixedChar, 38, "Agência", nfOculto},
                    {"AC_RAZAOSOCIAL", T::ftString, 100, "Agência"},
                    {"AC_CNPJ_CPF", T::ftFixedChar, 18, "Agência CNPJ/CPF"},
                    {"AC_IE_RG", T::ftString, 30, "Agência IE/RG"},
                    {"AC_INSCRICAO_MUNICIPAL", T::ftString, 15, "Agência Inscrição Municipal"},
                    {"AC_ENDERECO", T::ftString, 210, "Agência Endereço"},
                    {"AC_BAIRRO", T::ftString, 30, "Agência Bairro"},
                    {"AC_CEP", T::ftFixedChar, 8, "Agência CEP"},
                    {"AC_CIDADE", T::ftString, 50, "Agência Cidade"},
                    {"AC_UF", T::ftFixedChar, 2, "Agência UF"},
                    {"CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID", nfOculto},
                    {"CONTRATO_NUMERO", T::ftString, 20, "Contrato"},
                    {"CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em", nfObrigatorio},
                    {"CADASTRADO_POR", T::ftString, 38, "Cadastrado por", nfObrigatorio | nfOculto},
                    {"CADASTRADO_POR_NOME", T::ftString, 50, "Cadastrado por"},
                    {"CANCELADA_EM", T::ftTimeStamp, 0, "Cancelada em"},
                    {"CONTRATO_PI", T::ftString, 20, "PI"},
                    {"CONTRATO_DATA_INICIO", T::ftTimeStamp, 0, "Início do Contrato"},
                    {"CONTRATO_DATA_FIM", T::ftTimeStamp, 0, "Fim do Contrato"},
                    {"INSCRICAO_MUNICIPAL", T::ftString, 15, "Inscrição Municipal"},
                    {"IMPRESSA_GERADA_EM", T::ftTimeStamp, 0, "Impressa/Gerada em"},
                    {"UNQ_NUMERO", T::ftString, 38, "UNQ_NUMERO", nfOculto},
                    {"NFSC_LOTE", T::ftString, 120, "NFSC Lote"},
                    {"NFSC_MD5", T::ftString, 32, "NFSC Chave"},
                    {"NFSC_GERADA_EM", T::ftTimeStamp, 0, "NFSC Exportada em"},
                    {"NFSC_NUMERO", T::ftInteger, 0, "NFSC Número"},
                    {"CONTATO_NOME", T::ftString, 50, "Contato"},
                    {"CFOP_ID", T::ftFixedChar, 38, "CFOP", nfObrigatorio | nfOculto},
                    {"EMAIL_ENVIADO_EM", T::ftTimeStamp, 0, "E-mail enviado em"},
                    {"TIPO_CLIENTE_INTEGRACAO", T::ftString, 10, "Tipo de Cliente"},
                    {"NFCOM_CHAVE", T::ftString, 44, "Chave NFCom"},
                    {"NFCOM_PROTOCOLO", T::ftString, 20, "Protocolo NFCom"},
                    {"NFCOM_DATA_AUTORIZACAO", T::ftTimeStamp, 0, "Autorização NFCom"},
                    {"NFCOM_STATUS_CODIGO", T::ftInteger, 0, "Código Status NFCom"},
                    {"NFCOM_XML", T::ftMemo, 0, "XML NFCom", nfOculto},
                    {"NFCOM_STATUS_DESCRICAO", T::ftMemo, 0, "Status NFCom"},
                    {"NFCOM_NUMERO", T::ftInteger, 0, "NFCom Número"},
                    {"NFCOM_SERIE", T::ftInteger, 0, "NFCom Série"},
                    {"NFCOM_AMBIENTE", T::ftString, 1, "Ambiente NFCom", nfOculto},
                    {"NFCOM_QRCODE", T::ftMemo, 0, "QR Code NFCom", nfOculto},
                    {"NFCOM_CANCELAMENTO_PROTOCOLO", T::ftString, 20, "Protocolo Cancelamento NFCom"},
                    {"NFCOM_CANCELAMENTO_DATA", T::ftTimeStamp, 0, "Cancelamento NFCom"},
                    {"NFCOM_CANCELAMENTO_XML", T::ftMemo, 0, "XML Cancelamento NFCom", nfOculto},
                });
    // CONTRATO_*, CADASTRADO_POR_NOME and UNQ_NUMERO are the server's joins: never written back.
    n.AddField(QStringLiteral("ENDERECO_COMPLETO"), T::ftString, 210, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Endereço"));
    n.AddField(QStringLiteral("CUSTOM_SERIE"), T::ftString, 10, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Série"));
    n.AddField(QStringLiteral("CUSTOM_NUMERO"), T::ftInteger, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Número"));
    n.AddField(QStringLiteral("CUSTOM_CHAVE"), T::ftString, 100, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Chave"));
    n.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    n.SetPKField(QStringLiteral("NF_ID"));
    // The last guard for the number: ObterProximoNumeroNF reserves nothing, so two users can be
    // offered the same one and the constraint turns the second away.
    n.AddErrorMessage(QStringLiteral("UNQ_NF_EMPRESA_NUMERO"), QStringLiteral("Número de NF já utilizado."));
    n.BeforeOpen = [](TDataSet &d) {
        static_cast<TQueryDataSet &>(d)
            .Params()
            .ParamByName(QStringLiteral("PEMPRESA"))
            .SetValue(TVariant(GetParamManager().CompanyID()));
    };
    n.OnNewRecord = [this](TDataSet &d) { novoRegistro(d); };
    // The steps depend on each other: the total is computed before ValidarValores tests it, and
    // the client is copied before ValidarCliente reads it. Code that must post without these
    // checks takes the handler off and puts it back, as CancelarNF does.
    n.BeforePost = [this](TDataSet &d) {
        // The proposed number is only taken on save: the one free now, unless the user typed another.
        if (d.State() == TDataSetState::dsInsert && m_numeroProposto > 0
            && nfF(d, "NUMERO").AsInteger() == m_numeroProposto)
            nfF(d, "NUMERO").SetAsInteger(m_numeroProposto = ObterProximoNumeroNF());
        AtualizarValorTotal();
        // A new invoice's checks see the client as it is now, not as it was when picked (a
        // stored invoice keeps the client's data it was issued with).
        if (d.State() == TDataSetState::dsInsert && !nfF(d, "CLIENTE").AsString().trimmed().isEmpty())
            copiarCliente(false);
        ValidarCliente();
        ValidarValores();
    };
    n.OnCalcFields = [](TDataSet &d) {
        const auto texto = [&d](const char *c) { return nfF(d, c).AsString().trimmed(); };
        // "Rua A", "12" and no complement give "Rua A 12"; the outer trim removes the blank left
        // by missing parts at the end.
        nfF(d, "ENDERECO_COMPLETO")
            .SetAsString(
                (texto("ENDERECO") + u' ' + texto("ENDERECO_NUMERO") + u' ' + texto("ENDERECO_COMPLEMENTO")).trimmed());
        // The document identity of the company's mode, by the settings read now; NFSC wins.
        TField &serie = nfF(d, "CUSTOM_SERIE"), &numero = nfF(d, "CUSTOM_NUMERO"), &chave = nfF(d, "CUSTOM_CHAVE");
        // Starts from the plain invoice's series and number with an empty key, and the modes below
        // replace what differs. NFSC mode changes number and key but leaves the series.
        serie.SetValue(nfF(d, "SERIE").Value());
        numero.SetValue(nfF(d, "NUMERO").Value());
        chave.SetAsString(QString());
        if (nfParametroBool("NFSC")) {
            numero.SetValue(nfF(d, "NFSC_NUMERO").Value());
            chave.SetValue(nfF(d, "NFSC_MD5").Value());
        } else if (nfParametroBool("NFCOM")) {
            const TVariant s = nfF(d, "NFCOM_SERIE").Value();
            // A null series becomes empty text; toInt alone would show it as 0.
            serie.SetAsString(s.isNullOrUnassigned() ? QString() : QString::number(s.toInt()));
            numero.SetValue(nfF(d, "NFCOM_NUMERO").Value());
            chave.SetValue(nfF(d, "NFCOM_CHAVE").Value());
        }
    };
    // Changes only the text shown; the stored number stays a plain integer for sorting and for the
    // queries.
    nfF(n, "NUMERO").OnGetText = [](const TField &f) {
        return TextoNumero(f.Value(), !nfF(*f.DataSet(), "CANCELADA_EM").IsNull());
    };
    // These handlers also fire when code sets the field: novoRegistro assigns CFOP_ID and thereby
    // gets CFOP and NATOP filled in.
    nfF(n, "CLIENTE").OnChange = [this](TField &) { copiarCliente(false); };
    nfF(n, "AGENCIA_ID").OnChange = [this](TField &) { copiarCliente(true); };
    nfF(n, "CFOP_ID").OnChange = [this](TField &) { copiarCFOP(); };
    TCNPJCPFUtils::LigarEventosParaFormatacao({&nfF(n, "CNPJ_CPF"), &nfF(n, "AC_CNPJ_CPF")});

    // Turns names into the field pointers the views expect, in the order they are listed.
    const auto campos = [&n](std::initializer_list<const char *> nomes) {
        std::vector<TField *> fs;
        for (const char *c : nomes)
            fs.push_back(&nfF(n, c));
        return fs;
    };
    n.CreateView(
         QStringLiteral("NFSC-e"),
         campos({"NUMERO", "DATAEMISSAO", "RAZAOSOCIAL", "CIDADE", "UF", "CEP", "VALORTOTAL", "IMPRESSA_GERADA_EM",
                 "TIPO_CLIENTE_INTEGRACAO", "NFSC_NUMERO", "NFSC_MD5", "NFSC_LOTE", "NFSC_GERADA_EM"}),
         false)
        .AddSummaries({&nfF(n, "VALORTOTAL")}, TSummaryKind::skSum);
    TQueryDataSetView &padrao = n.CreateView(
        QStringLiteral("Padrão"),
        campos({"NUMERO", "SERIE", "DATAEMISSAO", "RAZAOSOCIAL", "VALORTOTAL", "IMPRESSA_GERADA_EM"}), true);
    padrao.AddSummaries({&nfF(n, "VALORTOTAL")}, TSummaryKind::skSum);
    padrao.AddSummaries({&nfF(n, "NUMERO")}, TSummaryKind::skCount);

    // Its parameters are filled by ObterProximoNumeroNF before each opening, and it is closed
    // again after the one value is read.
    cdsProximoNumeroNF = &AddDataSet(QStringLiteral("cdsProximoNumeroNF"), QStringLiteral("dspProximoNumeroNF"));
    cdsProximoNumeroNF->AddField(QStringLiteral("NUM"), T::ftInteger);
    cdsProximoNumeroNF->Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    cdsProximoNumeroNF->Params().CreateParam(T::ftString, QStringLiteral("SERIE"));
}

// Creates items and due dates and links both to cdsNF by their NF_ID. Changes in the items flow
// back into the invoice's total.
void TNotaFiscalDM::criarDetalhes()
{
    cdsItens = &AddDataSet(QStringLiteral("cdsItens"), QStringLiteral("dspItensNF"));
    TQueryDataSet &i = *cdsItens;
    nfCampos(i, {{"CODIGO", T::ftString, 38, "CODIGO", nfOculto},
                 {"DESCRICAO", T::ftString, 500, "Descrição", nfObrigatorio},
                 {"VALOR", T::ftCurrency, 0, "Valor", nfObrigatorio},
                 {"NF_ID", T::ftFixedChar, 38, "NF_ID", nfOculto},
                 {"ITEM", T::ftInteger, 0, "Item", nfLeitura | nfOculto}});
    i.SetPKField(QStringLiteral("CODIGO"));
    i.SetIndexFieldNames(QStringLiteral("ITEM"));
    // Starts at zero and not null, so a new line has a value to add up before the user types one.
    i.OnNewRecord = [](TDataSet &d) { nfF(d, "VALOR").SetAsCurrency(TCurrency()); };
    // A saved or deleted item changes the total at once. This writes to cdsNF, so the invoice must
    // already be in edit or insert when its items are changed.
    i.AfterPost = [this](TDataSet &) { AtualizarValorTotal(); };
    i.AfterDelete = [this](TDataSet &) { AtualizarValorTotal(); };

    cdsVencimentos = &AddDataSet(QStringLiteral("cdsVencimentos"), QStringLiteral("dspVencimentosNF"));
    TQueryDataSet &v = *cdsVencimentos;
    nfCampos(v, {{"NF_VENCIMENTO_ID", T::ftFixedChar, 38, "NF_VENCIMENTO_ID", nfOculto},
                 {"NF_ID", T::ftFixedChar, 38, "NF_ID", nfOculto},
                 {"VALOR", T::ftCurrency, 0, "Valor", nfObrigatorio},
                 {"DATA", T::ftTimeStamp, 0, "Vencimento", nfData},
                 {"LANC_ID", T::ftFixedChar, 38, "LANC_ID", nfOculto}});
    v.SetPKField(QStringLiteral("NF_VENCIMENTO_ID"));
    v.SetIndexFieldNames(QStringLiteral("DATA"));
    v.AddErrorMessage(QStringLiteral("UNQ_NF_VENCIMENTOS"),
                      QStringLiteral("Não pode haver vencimentos e valores iguais."));
    v.OnNewRecord = [](TDataSet &d) { nfF(d, "VALOR").SetAsCurrency(TCurrency()); };
    // When the invoice has a CONTRATO_ID, a due date without LANC_ID is refused; an invoice with
    // no contract takes due dates freely.
    v.BeforePost = [this](TDataSet &d) {
        if (!nfF(*cdsNF, "CONTRATO_ID").AsString().trimmed().isEmpty() && nfF(d, "LANC_ID").IsNull())
            throw EValidationError(QStringLiteral("Não é permitido adicionar vencimento sem contrato."));
    };
    cdsNF->AddDetail(*cdsItens, &nfF(i, "NF_ID"));
    cdsNF->AddDetail(*cdsVencimentos, &nfF(v, "NF_ID"));
}

// Fills a new invoice from the settings, the company and the user. The emission date is today with
// no time of day, while the exit and registration fields carry the current time.
void TNotaFiscalDM::novoRegistro(TDataSet &d)
{
    TParamManager &p = GetParamManager();
    nfF(d, "ENTRADASAIDA").SetAsString(QStringLiteral("S"));
    nfF(d, "DATAEMISSAO").SetAsDateTime(TDateTime::today());
    nfF(d, "DATASAIDA").SetAsDateTime(TDateTime::now());
    nfF(d, "CADASTRADO_EM").SetAsDateTime(TDateTime::now());
    const QString cfop = nfParametroTexto("NF_CFOP").trimmed();
    // Left unset when no default is configured: the field is required, so the user then has to
    // choose a CFOP.
    if (!cfop.isEmpty())
        nfF(d, "CFOP_ID").SetAsString(cfop);
    nfF(d, "SERIE").SetAsString(nfParametroTexto("NFSerie"));
    nfF(d, "EMPRESA").SetAsString(p.CompanyID());
    nfF(d, "CADASTRADO_POR").SetAsString(p.UserID());
    // The number is also remembered in m_numeroProposto, which is how BeforePost tells an
    // untouched proposal from a number the user typed.
    nfF(d, "NUMERO").SetAsInteger(m_numeroProposto = ObterProximoNumeroNF());
    nfF(d, "NFCOM_SERIE").SetAsInteger(p.GetParamValue(QStringLiteral("NFCOM_SERIE")).toInt());
}

// Closes, sets the parameters and opens again so that each call asks the server afresh. The series
// is the one in the settings, the same that novoRegistro writes into the invoice.
int TNotaFiscalDM::ObterProximoNumeroNF()
{
    TQueryDataSet &p = *cdsProximoNumeroNF;
    p.Close();
    p.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    p.Params().ParamByName(QStringLiteral("SERIE")).SetValue(TVariant(nfParametroTexto("NFSerie")));
    p.Open();
    const int numero = int(nfF(p, "NUM").AsInteger());
    p.Close();
    return numero;
}

void TNotaFiscalDM::AtualizarValorTotal()
{
    // With the items closed there is nothing to add up, and the stored total must stay; going on
    // would overwrite it with zero.
    if (!cdsItens->Active())
        return;
    // VALORTOTAL is written next, which needs the invoice in edit or insert. BeforePost meets this
    // by itself; the item events rely on the caller.
    ORBENTA_ASSERT(cdsNF->State() == TDataSetState::dsEdit || cdsNF->State() == TDataSetState::dsInsert);
    nfF(*cdsNF, "VALORTOTAL").SetAsCurrency(nfSoma(*cdsItens, "VALOR"));
}

// The country is required from everyone, as it decides whether the Brazilian rules apply. A
// foreign client skips the document, CEP, address and telephone checks.
void TNotaFiscalDM::ValidarCliente()
{
    const TDataSet &n = *cdsNF;
    if (nfF(n, "PAIS").AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe o País no cadastro do cliente"));
    if (TCidadeComercialUtils::CidadeBrasileira(nfF(n, "PAIS")))
        ValidarClienteBrasileiro();
}

void TNotaFiscalDM::ValidarClienteBrasileiro()
{
    // Reads the setting again, so the IE/RG rule follows the current mode and not the one in force
    // when the module was created.
    m_nfsc = nfParametroBool("NFSC");
    const TDataSet &n = *cdsNF;
    const auto digitos = [&n](const char *c) { return TStringUtils::SomenteNumeros(nfF(n, c).AsString()); };
    const auto vazio = [&n](const char *c) { return nfF(n, c).AsString().trimmed().isEmpty(); };
    const qsizetype documento = digitos("CNPJ_CPF").size();
    // A CPF has 11 digits and a CNPJ 14; they are counted without punctuation, so "123.456.789-09"
    // counts as 11.
    if (documento != 11 && documento != 14)
        throw EValidationError(QStringLiteral("Informe o CNPJ/CPF no cadastro do cliente"));
    if (vazio("IE_RG") && m_nfsc)
        throw EValidationError(QStringLiteral("Informe o IE/RG no cadastro do cliente"));
    if (digitos("CEP").size() != 8)
        throw EValidationError(QStringLiteral("Informe o CEP com 8 dígitos no cadastro do cliente"));
    if (vazio("ENDERECO_NUMERO"))
        throw EValidationError(QStringLiteral("Informe o Número do Endereço no cadastro do cliente"));
    // Only digits are counted, and "S/N" has none: it passes both this test and the blank test
    // above, and the NFSC export then writes it as 0.
    if (digitos("ENDERECO_NUMERO").size() > 5)
        throw EValidationError(QStringLiteral("Informe o Número do Endereço com até 5 dígitos"));
    if (vazio("BAIRRO"))
        throw EValidationError(QStringLiteral("Informe o Bairro no cadastro do cliente"));
    if (vazio("UF"))
        throw EValidationError(QStringLiteral("Informe a UF no cadastro do cliente"));
    // Ten digits are a two-digit area code and an eight-digit number; longer values, such as
    // mobile numbers, pass.
    if (digitos("FONEFAX").size() < 10)
        throw EValidationError(QStringLiteral("Informe o Telefone com DDD no cadastro do cliente"));
}

void TNotaFiscalDM::ValidarValores()
{
    // The comparison needs both details open. When either is closed, as in a change to the invoice
    // row alone, only the test of the total below applies.
    if (cdsItens->Active() && cdsVencimentos->Active()) {
        if (cdsItens->IsEmpty())
            throw EValidationError(QStringLiteral("Nota Fiscal sem serviço"));
        if (cdsVencimentos->IsEmpty())
            throw EValidationError(QStringLiteral("Nota Fiscal sem fatura"));
        // Items of 100 and 50 match due dates of 75 and 75; due dates of 75 and 74.99 are refused,
        // as no tolerance is given.
        if (nfSoma(*cdsItens, "VALOR") != nfSoma(*cdsVencimentos, "VALOR"))
            throw EValidationError(QStringLiteral("Valor total dos serviços é diferente do total das faturas"));
    }
    // Written as "not greater than zero" so that zero and negative totals are both refused.
    if (!(nfF(*cdsNF, "VALORTOTAL").AsCurrency() > TCurrency()))
        throw EValidationError(QStringLiteral("Valor da nota fiscal deve ser maior que zero"));
}

// Copies the client's data, or the agency's into the AC_ fields, so the invoice keeps what it was
// issued with even if the record changes later. It writes to the current invoice, which must be in
// edit or insert.
void TNotaFiscalDM::copiarCliente(bool agencia)
{
    TDataSet &n = *cdsNF;
    const QString id = nfF(n, agencia ? "AGENCIA_ID" : "CLIENTE").AsString().trimmed();
    // Created on first need and owned by this module, so invoices that are only listed never pay
    // for it.
    if (!m_clientes)
        m_clientes = new TClienteDM(this);
    TQueryDataSet &c = *m_clientes->cdsClientes;
    // Read from the server each time: the client may have just been edited from the form.
    const bool achou = !id.isEmpty() && c.TryGetRecordByPK(TVariant(id));
    // When the id is blank or not found the target is cleared, so the data of a client picked
    // earlier cannot remain beside the new choice.
    const auto copiar = [&](const char *destino, const char *origem) {
        TField &d = nfF(n, destino);
        if (achou)
            d.SetValue(nfF(c, origem).Value());
        else
            d.Clear();
    };
    // The agency takes the joined address in a single field, where the client below keeps street,
    // number and complement apart for the checks and the export.
    if (agencia) {
        for (const auto &[destino, origem] : {std::pair{"AC_RAZAOSOCIAL", "RAZAOSOCIAL"},
                                              {"AC_CNPJ_CPF", "CGC_CPF"},
                                              {"AC_IE_RG", "INSCEST_RG"},
                                              {"AC_INSCRICAO_MUNICIPAL", "INSCRICAO_MUNICIPAL"},
                                              {"AC_ENDERECO", "ENDERECO_COMPLETO"},
                                              {"AC_BAIRRO", "BAIRRO"},
                                              {"AC_CEP", "CEP"},
                                              {"AC_CIDADE", "CIDADE_NOME"},
                                              {"AC_UF", "UF"}})
            copiar(destino, origem);
        // The client type belongs to the client alone, so the agency's copy ends here.
        return;
    }
    // Each pair is the invoice field, then the client field it comes from; several names differ,
    // as with FONEFAX and FONE.
    for (const auto &[destino, origem] : {std::pair{"RAZAOSOCIAL", "RAZAOSOCIAL"},
                                          {"CNPJ_CPF", "CGC_CPF"},
                                          {"IE_RG", "INSCEST_RG"},
                                          {"INSCRICAO_MUNICIPAL", "INSCRICAO_MUNICIPAL"},
                                          {"BAIRRO", "BAIRRO"},
                                          {"ENDERECO", "ENDERECO"},
                                          {"ENDERECO_NUMERO", "ENDERECO_NUMERO"},
                                          {"ENDERECO_COMPLEMENTO", "ENDERECO_COMPLEMENTO"},
                                          {"CEP", "CEP"},
                                          {"FONEFAX", "FONE"},
                                          {"CIDADE", "CIDADE_NOME"},
                                          {"UF", "UF"},
                                          {"PAIS", "PAIS"}})
        copiar(destino, origem);
    // The client's kind as the NFSC files code it (the server keeps the same copy).
    QString tipo;
    const QString tipoId = achou ? nfF(c, "TIPO_CLIENTE_ID").AsString().trimmed() : QString();
    if (!tipoId.isEmpty()) {
        if (!m_tiposCliente)
            m_tiposCliente = new TDmTipoCliente(this);
        m_tiposCliente->OpenLookups();
        if (m_tiposCliente->cds->LocateRecordByPk(tipoId))
            tipo = nfF(*m_tiposCliente->cds, "INTEGRACAO").AsString().trimmed();
    }
    // A client without a type, or whose type has no code, leaves the field null. The invoice can
    // still be saved, but ValidarNotasFiscais stops the export until the type is filled in.
    if (tipo.isEmpty())
        nfF(n, "TIPO_CLIENTE_INTEGRACAO").Clear();
    else
        nfF(n, "TIPO_CLIENTE_INTEGRACAO").SetAsString(tipo);
}

// Reloads the settings and updates both cached modes. The result tells the caller whether either
// one changed, so it must be compared before the members are overwritten.
bool TNotaFiscalDM::AtualizarModos()
{
    GetParamManager().Refresh();
    const bool nfsc = nfParametroBool("NFSC"), nfcom = nfParametroBool("NFCOM");
    const bool mudou = nfsc != m_nfsc || nfcom != m_nfcom;
    m_nfsc = nfsc;
    m_nfcom = nfcom;
    return mudou;
}

// Fills CFOP and NATOP from the chosen record. A blank or unknown id clears both, so no old number
// stays beside a new choice.
void TNotaFiscalDM::copiarCFOP()
{
    TDataSet &n = *cdsNF;
    const QString id = nfF(n, "CFOP_ID").AsString().trimmed();
    if (!m_cfop)
        m_cfop = new TDmCFOP(this);
    m_cfop->OpenLookups();
    bool achou = !id.isEmpty() && m_cfop->cds->LocateRecordByPk(id);
    // The second reading happens only after a miss and only while the list is in browse state,
    // since closing it would discard a CFOP that is being edited.
    if (!achou && !id.isEmpty() && m_cfop->cds->State() == TDataSetState::dsBrowse) {
        // Made after the list was read (from the form's own "..."): read the list again.
        m_cfop->cds->Close();
        m_cfop->cds->Open();
        achou = m_cfop->cds->LocateRecordByPk(id);
    }
    if (achou) {
        nfF(n, "CFOP").SetAsString(QString::number(nfF(*m_cfop->cds, "NUMERO").AsInteger()));
        nfF(n, "NATOP").SetValue(nfF(*m_cfop->cds, "DESCRICAO").Value());
    } else {
        nfF(n, "CFOP").Clear();
        nfF(n, "NATOP").Clear();
    }
}

// Tells whether the current invoice has an NFCom protocol. One that is still being inserted counts
// as not authorised, whatever the field holds.
bool TNotaFiscalDM::NFComJaAutorizada() const
{
    const TField &protocolo = nfF(*cdsNF, "NFCOM_PROTOCOLO");
    if (cdsNF->State() == TDataSetState::dsInsert)
        return false;
    const TVariant lido = protocolo.CurValue();
    return !lido.isNullOrUnassigned() && !lido.toString().trimmed().isEmpty();
}

// Sending again is harmless for an authorised invoice, as it returns at once. The send function is
// required and its absence is an error, while the notice is optional.
void TNotaFiscalDM::EnviarNFCom()
{
    if (NFComJaAutorizada())
        return;
    if (!nfEnvioNFCom())
        throw EValidationError(QStringLiteral("O envio da NFCom não está disponível nesta instalação."));
    // If this throws, the success notice below is not reached and ImprimirNF does not go on to
    // stamp or print.
    nfEnvioNFCom()(*this);
    const QString texto = QStringLiteral("Nota fiscal enviada com sucesso");
    if (nfAviso())
        nfAviso()(texto);
}

// Records the first printing only; a reprint returns at once and keeps the original time. The
// stamp goes to the server right away, before anything is printed.
void TNotaFiscalDM::GravarDataImpressao()
{
    TQueryDataSet &n = *cdsNF;
    if (!nfF(n, "IMPRESSA_GERADA_EM").IsNull())
        return;
    n.Edit();
    nfF(n, "IMPRESSA_GERADA_EM").SetAsDateTime(TDateTime::now());
    // This post runs the BeforePost checks as well, so an invoice whose client data or values do
    // not pass is refused here, ahead of the print.
    n.Post();
    // Takes the stamp back after a refusal and ends in edit state, so the user can correct the
    // invoice and try again.
    const auto desfazer = [&n] {
        n.Edit();
        nfF(n, "IMPRESSA_GERADA_EM").Clear();
        n.Post();
        n.Edit();
    };
    int erros = 0;
    try {
        // Zero tolerated errors: a refusal comes back either as an exception or as a positive
        // count, and both paths below withdraw the stamp.
        erros = n.ApplyUpdates(0);
    } catch (...) {
        // A refusal the server explains: the stamp goes, the message reaches the user.
        desfazer();
        throw;
    }
    if (erros > 0) {
        desfazer();
        Abort();
    }
}

// In NFCom mode the invoice is sent first, so a failed sending leaves it neither stamped nor
// printed. The mode is the cached one, as last set by the constructor or AtualizarModos.
void TNotaFiscalDM::ImprimirNF()
{
    if (m_nfcom)
        EnviarNFCom();
    GravarDataImpressao();
    if (nfImpressao())
        nfImpressao()(*this, false);
    else
        ImprimirNotaFiscalPadrao(*this, false);
    // Posting the stamp ended the edit, so the row is put back into edit state.
    if (cdsNF->State() == TDataSetState::dsBrowse)
        cdsNF->Edit();
}

// Stamps the listed invoices that have no print time, sends the stamps together and then prints
// the whole list, including those printed before.
void TNotaFiscalDM::ImprimirTodasNF()
{
    TQueryDataSet &n = *cdsNF;
    // The walk moves through the rows and posts them, so it must not begin with an invoice still
    // being edited.
    ORBENTA_ASSERT(n.State() == TDataSetState::dsBrowse);
    TDataSetHelper::ForEach(n, [&n] {
        if (nfF(n, "IMPRESSA_GERADA_EM").IsNull()) {
            n.Edit();
            nfF(n, "IMPRESSA_GERADA_EM").SetAsDateTime(TDateTime::now());
            n.Post();
        }
    });
    try {
        // The count comes first, so a list that was already stamped goes straight to the print
        // without a call to the server. On errors the stamps are dropped and nothing is printed.
        if (n.ChangeCount() > 0 && n.ApplyUpdates(0) > 0) {
            n.CancelUpdates();
            return;
        }
    } catch (...) {
        // Refused: no row keeps a stamp the server did not take.
        n.CancelUpdates();
        throw;
    }
    // Read again after the stamps are applied, so the print works on the rows as the server holds
    // them.
    n.ReOpen();
    n.FetchAllDetails(true);
    // The details of the whole list are needed only for the print; the guard closes them even if
    // the print throws.
    const auto fechar = qScopeGuard([this] {
        cdsNF->CloseDetails();
        cdsNF->SetFilterDetails(false);
    });
    if (nfImpressao())
        nfImpressao()(*this, true);
    else
        ImprimirNotaFiscalPadrao(*this, true);
}

// Keeps the time of the first e-mail, so later ones change nothing. It opens an edit only from
// browse state, as the row may already be in edit after a print. The post stays local, since this
// method does not call ApplyUpdates.
void TNotaFiscalDM::GravarDataPrimeiroEnvioPorEmail()
{
    TQueryDataSet &n = *cdsNF;
    if (!nfF(n, "EMAIL_ENVIADO_EM").IsNull())
        return;
    if (n.State() == TDataSetState::dsBrowse)
        n.Edit();
    nfF(n, "EMAIL_ENVIADO_EM").SetAsDateTime(TDateTime::now());
    n.Post();
}

// An empty list or an invoice already cancelled returns quietly, so the first cancellation time is
// kept. The cancellation is sent to the server before the method returns.
void TNotaFiscalDM::CancelarNF(const QString &justificativa)
{
    TQueryDataSet &n = *cdsNF;
    if (n.IsEmpty() || !nfF(n, "CANCELADA_EM").IsNull())
        return;
    // An authorised NFCom is cancelled by the authority first: its event's answer is stored with
    // the cancellation, and a refusal leaves the invoice as it was.
    const bool autorizada = NFComJaAutorizada();
    // Tested before the edit begins, so the refusal leaves the row untouched.
    if (autorizada && !nfCancelamentoNFCom())
        throw EValidationError(QStringLiteral("O cancelamento da NFCom não está disponível nesta instalação."));
    // In edit before the authority is called, so that the function can write its answer into this
    // same row, to be posted together with CANCELADA_EM.
    n.Edit();
    if (autorizada) {
        try {
            nfCancelamentoNFCom()(*this, justificativa);
        } catch (...) {
            n.Cancel();
            throw;
        }
    }
    nfF(n, "CANCELADA_EM").SetAsDateTime(TDateTime::now());
    // A cancellation changes no value: the checks of a save do not run for it.
    const auto antes = n.BeforePost;
    n.BeforePost = nullptr;
    // Puts the handler back on each way out, including a post or an update that throws; otherwise
    // later saves would run without their checks.
    const auto restaurar = qScopeGuard([&n, antes] { n.BeforePost = antes; });
    n.Post();
    int erros = 0;
    try {
        erros = n.ApplyUpdates(0);
    } catch (...) {
        n.CancelUpdates();
        throw;
    }
    // The reason given by the server is preferred, and the general text is used when it gave none.
    if (erros > 0) {
        n.CancelUpdates();
        throw EValidationError(n.ReconcileMessage.isEmpty() ? QStringLiteral("Não foi possível cancelar a nota fiscal.")
                                                            : n.ReconcileMessage);
    }
}

// An invoice counts as exported when NFSC_GERADA_EM is filled, the field the export stamps
// together with NFSC_LOTE.
void TNotaFiscalDM::AdicionarCondicoesSituacaoExportadaParaNFSC()
{
    cdsNF->AddCondition(nfF(*cdsNF, "NFSC_GERADA_EM"), qcIsNotNull);
}

// The exact opposite of the condition above, so an invoice falls into one search or the other.
// Adding both to the same query would return no rows.
void TNotaFiscalDM::AdicionarCondicoesSituacaoNaoExportadaParaNFSC()
{
    cdsNF->AddCondition(nfF(*cdsNF, "NFSC_GERADA_EM"), qcIsNull);
}
