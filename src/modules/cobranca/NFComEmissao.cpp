/*
 * Issues and cancels the electronic communication invoice (NFCom) of the invoice record a
 * TNotaFiscalDM stands on. Sending goes from the record and the settings to a document, then to
 * signed and validated XML, then to the authority, and the answer is gathered in m_retorno and
 * written back by gravarRetorno. The key, protocol and status kept in the record drive the next
 * call: they tell a send left unanswered from a rejected one, and whether there is anything to
 * cancel. RegistrarEnvioNFCom must run at start-up to connect this to the invoice module.
 */
#include "NFComEmissao.h"

#include "NotaFiscalData.h"

#include "nfcom/NFComAssinatura.h"

#include "comercial/DmCadastrosCliente.h"

#include "core/AppInfo.h"
#include "core/CNPJCPFUtils.h"
#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/StringUtils.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QLocale>

namespace {

std::function<void(TNFComConexao &)> &ajusteConexao()
{
    static std::function<void(TNFComConexao &)> ajuste;
    return ajuste;
}

QVariant parametro(const char *nome)
{
    return GetParamManager().GetParamValue(QString::fromLatin1(nome));
}

// A field the data set does not have reads as empty text, not as an error, so a mistyped name goes
// unnoticed here.
QString texto(const TDataSet &d, const char *campo)
{
    const TField *f = d.FindField(QString::fromLatin1(campo));
    return f ? f->AsString().trimmed() : QString();
}

// Keeps the digits only: "01234-567" becomes 1234567, the leading zero lost in the number. Text
// without digits gives 0.
qint64 cepNumero(const QString &cep)
{
    bool ok = false;
    const qint64 n = TStringUtils::SomenteNumeros(cep).toLongLong(&ok);
    return ok ? n : 0;
}

// A date-time setting: stored as a date-time text or as the day number of the old client.
QDateTime dataHoraParametro(const QVariant &v)
{
    QDateTime t = v.toDateTime();
    if (t.isValid())
        return t;
    bool ok = false;
    const double dias = v.toString().replace(u',', u'.').toDouble(&ok);
    if (!ok || dias <= 0)
        return {};
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(dias * 86400000.0));
}

QString moedaBrasileira(double v)
{
    return QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

} // namespace

// ---- helper ---------------------------------------------------------------------------------------

int TNFComHelper::ObterIndicadorIEDestinatario(const QString &cnpjCpf, const QString &ie)
{
    // Yields the layout's indicator: 1 for an ICMS taxpayer, 2 for one exempt from registration, 9
    // for a non-taxpayer. The length of the digits picks the path: 11 is a CPF and gives 9
    // whatever ie holds; 14 is a CNPJ, where ie decides. Validar runs before either answer.
    const QString documento = cnpjCpf.trimmed();
    ORBENTA_ASSERT_MSG(!documento.isEmpty(), QStringLiteral("CNPJ/CPF inválido"));
    const QString digitos = TStringUtils::SomenteNumeros(documento);
    if (digitos.size() == 11) {
        TCPFUtils::Validar(digitos);
        return 9;
    }
    if (digitos.size() != 14)
        throw EValidationError(QStringLiteral("Tipo documento inválido"));
    TCNPJUtils::Validar(digitos);
    // "isento" matches in any letter case and with blanks around it.
    if (ie.trimmed().toUpper() == QLatin1String("ISENTO"))
        return 2;
    if (ie.trimmed().isEmpty())
        return 9;
    return 1;
}

// 2 is contingency and 1 normal; anything but exactly "C", an empty setting included, counts as
// normal.
int TNFComHelper::ObterTipoEmissao()
{
    return parametro("NFCOM_TIPO_EMISSAO").toString() == QLatin1String("C") ? 2 : 1;
}

// 1 is production and 2 homologation. Only "P" selects production, so an unset value cannot issue
// a real invoice.
int TNFComHelper::ObterAmbiente()
{
    return parametro("NFCOM_AMBIENTE").toString() == QLatin1String("P") ? 1 : 2;
}

// The result is the code's position in the table, so 150 gives 3 and an unlisted code raises.
// StatusRetornoToInteger is the inverse and holds its own copy of the table: both must keep the
// same codes in the same order.
int TNFComHelper::IntegerToStatusRetorno(int codigo)
{
    static const int codigos[] = {100, 101, 102, 150};
    for (int i = 0; i < 4; ++i)
        if (codigos[i] == codigo)
            return i;
    throw EValidationError(QStringLiteral("Código status retorno inválido"));
}

int TNFComHelper::StatusRetornoToInteger(int status)
{
    static const int codigos[] = {100, 101, 102, 150};
    if (status < 0 || status > 3)
        throw EValidationError(QStringLiteral("Código status retorno inválido"));
    return codigos[status];
}

// ---- settings and start-up ----------------------------------------------------------------------

void RegistrarParametrosNFCom()
{
    RegistrarParametrosNotaFiscal();
    TParamManager &m = GetParamManager();
    // Settings are per company and unencrypted unless the call says otherwise. A name already
    // registered is skipped, so this can run more than once.
    const auto registrar = [&m](const char *nome, const QVariant &padrao, TParamSystemScope escopo = ssCompany,
                                TParamEncryption cifra = peEncryptionOff) {
        const QString n = QString::fromLatin1(nome);
        if (!m.HasParam(n))
            m.RegisterParam(n, padrao, escopo, psRemote, cifra);
    };
    // The company's PKCS#12 (chosen in the company form) and its password, a secret setting.
    registrar("NFCOM_CERTIFICADO_ARQUIVO", QString());
    registrar("NFCOM_CERTIFICADO_SENHA", QString(), ssCompany, peEncryptionOn);
    // The authority's answer time in milliseconds; the services' address and the CA that checks
    // them, empty for the official table and the system's CAs (a homologation proxy, a test).
    registrar("NFCOM_TIMEOUT", 5000);
    registrar("NFCOM_URL_WEBSERVICE", QString());
    registrar("NFCOM_CA_ARQUIVO", QString());
    // The software maker in the technical-responsible group (left out while the CNPJ is empty).
    registrar("NFCOM_RESPTEC_CNPJ", QString(), ssGlobal);
    registrar("NFCOM_RESPTEC_CONTATO", QString(), ssGlobal);
    registrar("NFCOM_RESPTEC_EMAIL", QString(), ssGlobal);
    registrar("NFCOM_RESPTEC_FONE", QString(), ssGlobal);
}

// The invoice module reaches this code only through these two hooks. Each call makes its own
// loader, so m_retorno starts fresh for every send or cancellation.
void RegistrarEnvioNFCom()
{
    RegistrarParametrosNFCom();
    TNotaFiscalDM::SetEnvioNFCom([](TNotaFiscalDM &nf) { TNFComLoader(nf).EnviarNFCom(); });
    TNotaFiscalDM::SetCancelamentoNFCom(
        [](TNotaFiscalDM &nf, const QString &justificativa) { TNFComLoader(nf).CancelarNFCom(justificativa); });
}

// The function runs at the end of conexao(), for every connection built from then on.
void TNFComLoader::SetAjusteConexao(std::function<void(TNFComConexao &)> ajuste)
{
    ajusteConexao() = std::move(ajuste);
}

// ---- loader ---------------------------------------------------------------------------------------

TNFComLoader::TNFComLoader(TNotaFiscalDM &nf, int finalidade) : m_nf(nf), m_finalidade(finalidade) {}

// Builds the whole document from the current invoice record, the company's person and the
// settings, without writing to the invoice. It raises when a required part is missing, and
// EnviarNFCom turns that into its XML error message.
TNFComDocumento TNFComLoader::Montar()
{
    const TDataSet &n = *m_nf.cdsNF;
    TCustomDM *pessoa = GetDmEmpresa().Pessoa();
    ORBENTA_ASSERT(pessoa && pessoa->DataSet());
    const TDataSet &e = *pessoa->DataSet();
    TCidadeComercialDM cidades;
    cidades.OpenLookups();

    TNFComDocumento d;
    d.tpAmb = TNFComHelper::ObterAmbiente();
    d.tpEmis = TNFComHelper::ObterTipoEmissao();
    const TField &numero = n.FieldByName(QStringLiteral("NFCOM_NUMERO"));
    if (numero.IsNull() || numero.AsInteger() <= 0)
        throw EValidationError(QStringLiteral("A nota fiscal não tem número de NFCom: grave-a antes de enviar."));
    d.nNF = int(numero.AsInteger());
    d.serie = int(n.FieldByName(QStringLiteral("NFCOM_SERIE")).AsInteger());
    d.cNF = TNFComChave::GerarCodigoNumerico(d.nNF);
    const QDateTime agora = QDateTime::currentDateTime();
    // Cuts the time to whole seconds: 10:15:30.250 becomes 10:15:30.000.
    d.dhEmi = agora.addMSecs(-agora.time().msec());
    const QString ufEmpresa = texto(e, "UF");
    const QString municipioEmpresa = cidades.GetCodigoIBGE(texto(e, "CIDADE_NOME"), ufEmpresa);
    d.cMunFG = municipioEmpresa;
    // The state's code comes from the municipality's, whose first two digits are the state in the
    // IBGE table: 3550308 gives 35.
    d.cUF = TCidadeComercialDM::GetCodigoIBGEDoEstado(municipioEmpresa).toInt();
    d.finNFCom = m_finalidade;
    const QString versao = AppInfo::version();
    d.verProc = versao.isEmpty() ? QStringLiteral("Não disponível!") : versao;
    if (d.tpEmis == 2) {
        d.dhCont = dataHoraParametro(parametro("NFCOM_DATA_HORA_CONTINGENCIA"));
        if (!d.dhCont.isValid())
            throw EValidationError(QStringLiteral("Informe a data e hora de início da contingência da NFCom."));
        // The same instant, rewritten with the UTC offset of dhEmi, so both times in the document
        // carry one offset.
        d.dhCont = d.dhCont.toOffsetFromUtc(d.dhEmi.offsetFromUtc());
        d.xJust = parametro("NFCOM_MOTIVO_CONTINGENCIA").toString();
    }

    d.emitCNPJ = texto(e, "CGC_CPF");
    d.emitIE = texto(e, "INSCEST_RG");
    d.emitXNome = texto(e, "RAZAOSOCIAL");
    d.emitXFant = texto(e, "NOMEFANTASIA");
    d.enderEmit = {texto(e, "ENDERECO"),
                   texto(e, "ENDERECO_NUMERO"),
                   texto(e, "ENDERECO_COMPLEMENTO"),
                   texto(e, "BAIRRO"),
                   municipioEmpresa,
                   texto(e, "CIDADE_NOME"),
                   ufEmpresa,
                   texto(e, "FONE"),
                   texto(e, "EMAIL"),
                   cepNumero(texto(e, "CEP"))};

    d.destXNome = texto(n, "RAZAOSOCIAL");
    d.destCNPJCPF = texto(n, "CNPJ_CPF");
    d.destIE = texto(n, "IE_RG");
    d.destIM = texto(n, "INSCRICAO_MUNICIPAL");
    d.indIEDest = TNFComHelper::ObterIndicadorIEDestinatario(d.destCNPJCPF, d.destIE);
    const QString ufDest = texto(n, "UF");
    d.enderDest = {texto(n, "ENDERECO"),
                   texto(n, "ENDERECO_NUMERO"),
                   texto(n, "ENDERECO_COMPLEMENTO"),
                   texto(n, "BAIRRO"),
                   cidades.GetCodigoIBGE(texto(n, "CIDADE"), ufDest),
                   texto(n, "CIDADE"),
                   ufDest,
                   texto(n, "FONEFAX"),
                   QString(),
                   cepNumero(texto(n, "CEP"))};

    // The customer's CNPJ or CPF doubles as the subscriber code.
    d.iCodAssinante = d.destCNPJCPF;
    d.nContrato = texto(n, "CONTRATO_NUMERO");
    const TField &inicio = n.FieldByName(QStringLiteral("CONTRATO_DATA_INICIO"));
    const TField &fim = n.FieldByName(QStringLiteral("CONTRATO_DATA_FIM"));
    if (!inicio.IsNull())
        d.dContratoIni = inicio.AsDateTime().date();
    if (!fim.IsNull())
        d.dContratoFim = fim.AsDateTime().date();

    // One document item: the invoice's items of positive value make it (their sum, their
    // descriptions), the deductions are told in its additional information.
    TQueryDataSet &itens = *m_nf.cdsItens;
    // The items are a detail set that may not be loaded yet; without this the loop would have no
    // open set to walk.
    if (!itens.Active())
        m_nf.cdsNF->FetchDetails();
    TNFComItem &item = d.item;
    item.cClass = TNFComHelper::CodigoDoItemParaVeiculacaoDePublicidade();
    QStringList descricoes;
    TDataSetHelper::ForEach(itens, [&] {
        const double valor = itens.FieldByName(QStringLiteral("VALOR")).AsCurrency().toDouble();
        const QString descricao = texto(itens, "DESCRICAO");
        // Items of 100 "A" and 50 "B" with one of -10 "Desconto" give vItem 150, xProd "A; B" and
        // the note "Desconto: R$ 10,00". The deduction is told but not taken off vItem. An item of
        // value zero adds its description alone.
        if (valor > 0) {
            item.vItem += valor;
            descricoes << descricao;
        } else {
            const QString sufixo = valor < 0 ? QStringLiteral(": ") + moedaBrasileira(-valor) : QString();
            // The trim removes the line break that would otherwise open the first note.
            item.infAdProd = (item.infAdProd + QStringLiteral("\r\n") + descricao + sufixo).trimmed();
        }
    });
    item.xProd = descricoes.join(QStringLiteral("; "));
    // qFaturada, vDesc and vOutro are not set here and keep the defaults of TNFComItem. vProd has
    // to be ready before the taxes, which all start from it.
    item.vProd = item.qFaturada * item.vItem - item.vDesc + item.vOutro;

    TNFComImpostoItem &imp = item.imposto;
    const double aliquotaIcms = parametro("IMPOSTOS_ALIQUOTA_ICMS").toDouble();
    // With no positive rate the ICMS fields keep their defaults.
    if (aliquotaIcms > 0) {
        imp.semCST = false;
        imp.cstICMS = parametro("IMPOSTOS_ICMS_CST").toString().trimmed();
        const double base = parametro("IMPOSTOS_BASE_ICMS").toDouble();
        // The setting is the taxed share in percent. With vProd 150, a base of 60 and a rate of
        // 18, vBCICMS is 90, pRedBC 40 and vICMS 16.2.
        imp.vBCICMS = item.vProd * (base / 100);
        imp.pRedBC = 100 - base;
        imp.pICMS = aliquotaIcms;
        imp.vICMS = imp.vBCICMS * imp.pICMS / 100;
    }
    imp.cstPIS = parametro("IMPOSTOS_CST_PIS").toString().trimmed();
    // PIS and COFINS are charged on the full vProd, without the ICMS reduction.
    imp.vBCPIS = item.vProd;
    imp.pPIS = parametro("NFSC_ALIQUOTA_PISPASEP").toDouble();
    imp.vPIS = imp.vBCPIS * imp.pPIS / 100;
    imp.cstCOFINS = parametro("IMPOSTOS_CST_COFINS").toString().trimmed();
    imp.vBCCOFINS = item.vProd;
    imp.pCOFINS = parametro("NFSC_ALIQUOTA_COFINS").toDouble();
    imp.vCOFINS = imp.vBCCOFINS * imp.pCOFINS / 100;
    // Called after the item and its taxes are complete; a value changed below this line would miss
    // the totals.
    d.Totalizar();

    d.respCNPJ = parametro("NFCOM_RESPTEC_CNPJ").toString().trimmed();
    d.respXContato = parametro("NFCOM_RESPTEC_CONTATO").toString();
    d.respEmail = parametro("NFCOM_RESPTEC_EMAIL").toString();
    d.respFone = parametro("NFCOM_RESPTEC_FONE").toString();
    return d;
}

// Gathers what the web service calls need and raises before any network use when the certificate
// is not chosen or cannot be opened.
TNFComConexao TNFComLoader::conexao()
{
    TNFComConexao c;
    TCustomDM *pessoa = GetDmEmpresa().Pessoa();
    c.uf = texto(*pessoa->DataSet(), "UF");
    c.tpAmb = TNFComHelper::ObterAmbiente();
    const QString arquivo = parametro("NFCOM_CERTIFICADO_ARQUIVO").toString().trimmed();
    if (arquivo.isEmpty())
        throw EValidationError(QStringLiteral(
            "Selecione o certificado digital da empresa (Empresas, Faturamento) antes de enviar a NFCom."));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EValidationError(QStringLiteral("Não foi possível abrir o certificado digital %1.").arg(arquivo));
    c.pkcs12 = f.readAll();
    c.senha = parametro("NFCOM_CERTIFICADO_SENHA").toString().toUtf8();
    // A zero, negative or unreadable setting becomes 1 ms.
    c.timeoutMs = qMax(1, parametro("NFCOM_TIMEOUT").toInt());
    c.caArquivo = parametro("NFCOM_CA_ARQUIVO").toString().trimmed();
    const QString url = parametro("NFCOM_URL_WEBSERVICE").toString().trimmed();
    // The lambda holds its own copy of url because it outlives this method inside the connection.
    // Trailing slashes are dropped and the service name is used twice, as folder and as page:
    // base/Servico/Servico.asmx.
    if (!url.isEmpty())
        c.endereco = [url](const QString &servico) {
            QString base = url;
            while (base.endsWith(u'/'))
                base.chop(1);
            return base + u'/' + servico + u'/' + servico + QStringLiteral(".asmx");
        };
    // Runs last, so it can override any value set above.
    if (ajusteConexao())
        ajusteConexao()(c);
    return c;
}

// Sends the current invoice and records the outcome before reporting it: after a communication
// failure or a rejection the record is saved first and the exception raised next. Errors before
// the send leave the record untouched.
void TNFComLoader::EnviarNFCom()
{
    TDataSet &n = *m_nf.cdsNF;
    TNFComConexao c = conexao();

    // The last try had no answer after sending: ask for the key first, and never send twice
    // what the authority already authorised.
    const QString chaveAnterior = texto(n, "NFCOM_CHAVE");
    const TField &statusAnterior = n.FieldByName(QStringLiteral("NFCOM_STATUS_CODIGO"));
    // A key with neither protocol nor status is the trace the communication catch below leaves
    // when FoiEnviado() is true. A rejected invoice has a nonzero status and goes straight to a
    // new document.
    if (!chaveAnterior.isEmpty() && texto(n, "NFCOM_PROTOCOLO").isEmpty()
        && (statusAnterior.IsNull() || statusAnterior.AsInteger() == 0)) {
        // This query is outside any try: if it fails too, the exception leaves the method and
        // nothing is sent again.
        const TNFComResposta r = TNFComWebService::Consultar(c, chaveAnterior);
        if (r.Autorizada()) {
            m_retorno.Numero = int(n.FieldByName(QStringLiteral("NFCOM_NUMERO")).AsInteger());
            m_retorno.Serie = int(n.FieldByName(QStringLiteral("NFCOM_SERIE")).AsInteger());
            m_retorno.CodigoStatus = r.cStatProt;
            m_retorno.MensagemRetorno = r.xMotivoProt;
            m_retorno.Chave = chaveAnterior;
            m_retorno.Protocolo = r.nProt;
            m_retorno.DataRecebimento = r.dhRecbto;
            // XML and QR code are taken from the record because they belong to the old key; a
            // document built now would not match the protocol.
            m_retorno.XML = n.FieldByName(QStringLiteral("NFCOM_XML")).AsString();
            m_retorno.QrCode = n.FieldByName(QStringLiteral("NFCOM_QRCODE")).AsString();
            gravarRetorno();
            return;
        }
    }

    QByteArray assinado;
    TNFComDocumento d;
    try {
        d = Montar();
        QString assinaturaQr;
        // In contingency the QR address also carries a signature of the key; in normal emission
        // that text stays empty.
        if (d.tpEmis == 2)
            assinaturaQr = TNFComAssinador::AssinarTexto(d.Chave().toLatin1(), c.pkcs12, c.senha);
        // The QR address must be set before Xml(d) writes the document. The schema check comes
        // last, on the signed bytes that will really be sent.
        d.qrCodNFCom = TNFComWebService::UrlQRCode(c.uf, d.tpAmb, d.Chave(), assinaturaQr);
        assinado = TNFComAssinador::Assinar(TNFComEscritor::Xml(d), c.pkcs12, c.senha);
        const QStringList erros = TNFComSchema::Validar(assinado);
        if (!erros.isEmpty())
            throw EValidationError(QStringLiteral("Erro ao montar o XML: %1").arg(erros.join(QStringLiteral("\n"))));
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("NFCom"), e);
        // The schema failure raised above already has the prefix; other errors get it here, so the
        // user never sees it twice.
        if (e.message().startsWith(QLatin1String("Erro ao montar o XML")))
            throw;
        throw EValidationError(QStringLiteral("Erro ao montar o XML: %1").arg(e.message()));
    }

    // Filled before the send, so that an unanswered try still saves the key, XML and QR code the
    // next call needs.
    m_retorno.Numero = d.nNF;
    m_retorno.Serie = d.serie;
    m_retorno.Chave = d.Chave();
    m_retorno.XML = QString::fromUtf8(assinado);
    m_retorno.QrCode = d.qrCodNFCom;
    TNFComResposta r;
    try {
        r = TNFComWebService::Enviar(c, assinado);
    } catch (const ENFComComunicacao &e) {
        TLog::Instance().LogException(QStringLiteral("NFCom"), e);
        // Unsent, with the reason; the key stays only when the send may have reached the
        // authority, so the next try asks for it first.
        if (!e.FoiEnviado())
            m_retorno.Chave.clear();
        m_retorno.CodigoStatus = 0;
        m_retorno.MensagemRetorno = e.message();
        gravarRetorno();
        throw EValidationError(QStringLiteral("A NFCom não foi enviada: %1").arg(e.message()));
    }
    m_retorno.CodigoStatus = r.cStat;
    m_retorno.MensagemRetorno = r.xMotivo;
    // Only an authorisation leaves a protocol, since CancelarNFCom takes its presence as proof of
    // an authorised invoice.
    m_retorno.Protocolo = r.Autorizada() ? r.nProt : QString();
    m_retorno.DataRecebimento = r.dhRecbto;
    gravarRetorno();
    if (!r.Autorizada())
        throw EValidationError(QStringLiteral("NFCom não autorizada: %1 - %2").arg(r.cStat).arg(r.xMotivo));
}

// Writes m_retorno over the invoice's NFCom fields and applies it to the server at once. Empty
// texts become NULL, so the traces of an earlier try do not survive.
void TNFComLoader::gravarRetorno()
{
    TQueryDataSet &n = *m_nf.cdsNF;
    // A record already in edit or insert is used as it stands, and the Post below then also stores
    // its other pending changes.
    if (n.State() == TDataSetState::dsBrowse)
        n.Edit();
    const auto campo = [&n](const char *nome) -> TField & { return n.FieldByName(QString::fromLatin1(nome)); };
    const auto textoOuNulo = [&](const char *nome, const QString &v) {
        if (v.isEmpty())
            campo(nome).Clear();
        else
            campo(nome).SetAsString(v);
    };
    if (m_retorno.Numero > 0)
        campo("NFCOM_NUMERO").SetAsInteger(m_retorno.Numero);
    // Series 0 is valid, so it is written over a field that has a value; a NULL field stays NULL
    // unless the series is positive.
    if (m_retorno.Serie > 0 || !campo("NFCOM_SERIE").IsNull())
        campo("NFCOM_SERIE").SetAsInteger(m_retorno.Serie);
    textoOuNulo("NFCOM_CHAVE", m_retorno.Chave);
    campo("NFCOM_STATUS_CODIGO").SetAsInteger(m_retorno.CodigoStatus);
    textoOuNulo("NFCOM_STATUS_DESCRICAO", m_retorno.MensagemRetorno);
    textoOuNulo("NFCOM_PROTOCOLO", m_retorno.Protocolo);
    if (m_retorno.DataRecebimento.isValid())
        campo("NFCOM_DATA_AUTORIZACAO").SetAsDateTime(TDateTime::fromDateTime(m_retorno.DataRecebimento.toLocalTime()));
    else
        campo("NFCOM_DATA_AUTORIZACAO").Clear();
    textoOuNulo("NFCOM_XML", m_retorno.XML);
    textoOuNulo("NFCOM_QRCODE", m_retorno.QrCode);
    // The environment of this send, which the printed invoice reads.
    campo("NFCOM_AMBIENTE").SetAsString(TNFComHelper::ObterAmbiente() == 1 ? QStringLiteral("P") : QStringLiteral("H"));
    n.Post();
    if (n.ApplyUpdates(0) > 0) {
        // The message is read before CancelUpdates, which discards the refused changes.
        const QString motivo = n.ReconcileMessage;
        n.CancelUpdates();
        throw EValidationError(
            motivo.isEmpty() ? QStringLiteral("Não foi possível gravar o retorno da NFCom na nota fiscal.") : motivo);
    }
}

// Registers the cancellation event and puts its protocol, date and XML into the record. It neither
// posts nor applies them: the caller has to save the invoice.
void TNFComLoader::CancelarNFCom(const QString &justificativa)
{
    TQueryDataSet &n = *m_nf.cdsNF;
    // The length is checked on the text without accents and outer blanks, the same one that goes
    // into the event.
    const QString motivo = TNFComEscritor::SemAcentos(justificativa).trimmed();
    if (motivo.size() < 15 || motivo.size() > 255)
        throw EValidationError(
            QStringLiteral("Informe a justificativa do cancelamento da NFCom, de 15 a 255 caracteres."));
    const QString chave = TStringUtils::SomenteNumeros(texto(n, "NFCOM_CHAVE"));
    const QString protocolo = n.FieldByName(QStringLiteral("NFCOM_PROTOCOLO")).CurValue().toString().trimmed();
    if (chave.size() != 44 || protocolo.isEmpty())
        throw EValidationError(QStringLiteral("A nota fiscal não tem NFCom autorizada para cancelar."));
    TNFComConexao c = conexao();
    // The environment the NFCom was authorised in.
    const QString ambiente = texto(n, "NFCOM_AMBIENTE");
    // Replaces the environment conexao() took from today's setting; an empty field leaves that
    // one.
    if (!ambiente.isEmpty())
        c.tpAmb = ambiente == QLatin1String("P") ? 1 : 2;

    TNFComCancelamento ev;
    ev.chNFCom = chave;
    ev.tpAmb = c.tpAmb;
    // The 44-digit key begins with the state (2 digits) and the year and month (4), so the CNPJ's
    // 14 digits start at index 6.
    ev.CNPJ = chave.mid(6, 14); // the issuer of the key
    const QDateTime agora = QDateTime::currentDateTime();
    ev.dhEvento = agora.addMSecs(-agora.time().msec());
    ev.nProt = protocolo;
    ev.xJust = motivo;
    QByteArray assinado;
    try {
        assinado = TNFComAssinador::Assinar(TNFComEscritor::EventoCancelamento(ev), c.pkcs12, c.senha);
        QStringList erros = TNFComSchema::Validar(assinado, QStringLiteral("eventoNFCom_v1.00.xsd"));
        // The schema leaves the event's detail open: it has its own.
        const qsizetype i = assinado.indexOf("<evCancNFCom>"), f = assinado.indexOf("</evCancNFCom>");
        if (i < 0 || f < i)
            erros << QStringLiteral("evCancNFCom ausente");
        else
            erros << TNFComSchema::Validar("<evCancNFCom xmlns=\"http://www.portalfiscal.inf.br/nfcom\">"
                                               + assinado.mid(i + 13, f + 14 - (i + 13)),
                                           QStringLiteral("evCancNFCom_v1.00.xsd"));
        if (!erros.isEmpty())
            throw EValidationError(QStringLiteral("Erro ao montar o XML: %1").arg(erros.join(QStringLiteral("\n"))));
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("NFCom"), e);
        if (e.message().startsWith(QLatin1String("Erro ao montar o XML")))
            throw;
        throw EValidationError(QStringLiteral("Erro ao montar o XML: %1").arg(e.message()));
    }

    TNFComRespostaEvento r;
    QByteArray processo;
    try {
        r = TNFComWebService::EnviarEvento(c, assinado);
        if (r.Registrado()) {
            processo = TNFComEscritor::ProcessoEvento(assinado, r.retEventoXml);
        } else if (r.cStat == 573) {
            // A duplicate: an earlier try reached the authority and went unanswered. The status
            // query holds that cancellation with its protocol.
            const TNFComRespostaEvento anterior =
                TNFComWebService::LerRespostaEvento(TNFComWebService::Consultar(c, chave).xml);
            // If the query shows no registered cancellation, r keeps the 573 answer and ends in
            // the error below.
            if (anterior.Registrado()) {
                r = anterior;
                processo = anterior.procEventoXml.isEmpty() ? TNFComEscritor::ProcessoEvento(assinado, r.retEventoXml)
                                                            : anterior.procEventoXml;
            }
        }
    } catch (const ENFComComunicacao &e) {
        TLog::Instance().LogException(QStringLiteral("NFCom"), e);
        throw EValidationError(QStringLiteral("A NFCom não foi cancelada: %1").arg(e.message()));
    }
    if (!r.Registrado())
        throw EValidationError(
            QStringLiteral("Cancelamento da NFCom não homologado: %1 - %2").arg(r.cStat).arg(r.xMotivo));
    if (n.State() == TDataSetState::dsBrowse)
        n.Edit();
    n.FieldByName(QStringLiteral("NFCOM_CANCELAMENTO_PROTOCOLO")).SetAsString(r.nProt);
    // Without a registration time in the answer, the present time stands in for it.
    if (r.dhRegEvento.isValid())
        n.FieldByName(QStringLiteral("NFCOM_CANCELAMENTO_DATA"))
            .SetAsDateTime(TDateTime::fromDateTime(r.dhRegEvento.toLocalTime()));
    else
        n.FieldByName(QStringLiteral("NFCOM_CANCELAMENTO_DATA")).SetAsDateTime(TDateTime::now());
    n.FieldByName(QStringLiteral("NFCOM_CANCELAMENTO_XML")).SetAsString(QString::fromUtf8(processo));
}
