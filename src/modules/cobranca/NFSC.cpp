/*
 * Turns a batch of invoices into the fixed-width text records of three files and builds the names
 * of those files. PreencherArquivos drives it: it completes each master with the batch's values,
 * links the recipient data and the items to that master, and asks each record to format itself.
 * FormatarRegistro picks the layout from the record's version, the layout method joins padded
 * fields and checks the total width, and the digest is appended last. Recipient and item records
 * read the customer and the invoice number through the master pointer, so the master has to be
 * filled first.
 */
#include "NFSC.h"

#include <algorithm>

namespace {

// "%.Nd": the number in at least `largura` digits (a negative one with its sign before them).
// Written digit by digit: a month's batch formats millions of fields.
QString num(qint64 valor, int largura)
{
    char buf[40];
    int n = 0;
    const bool negativo = valor < 0;
    // Negating in unsigned arithmetic also holds for the lowest qint64, whose positive value
    // doesn't fit in qint64.
    quint64 v = negativo ? 0 - quint64(valor) : quint64(valor);
    do {
        // Digits are stored last first, so the padding and the sign go at the end and the copy
        // below reverses it all: num(7, 3) stores "700" and returns "007". The limit of 38 leaves
        // room in buf for the sign.
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 38);
    // The width is a minimum: a larger number keeps its digits and lengthens the record, which
    // verificado then refuses. The sign comes on top of the width, so num(-5, 3) gives "-005".
    while (n < largura && n < 38)
        buf[n++] = '0';
    if (negativo)
        buf[n++] = '-';
    QString s(n, Qt::Uninitialized);
    QChar *out = s.data();
    for (int i = 0; i < n; ++i)
        out[i] = QLatin1Char(buf[n - 1 - i]);
    return s;
}

// "%-N.Ns": left-aligned, padded with blanks and cut to the width.
QString txt(const QString &valor, int largura)
{
    QString s(largura, u' ');
    // Text beyond the width is dropped without an error, unlike an oversized number.
    std::copy_n(valor.constData(), std::min<qsizetype>(valor.size(), largura), s.data());
    return s;
}

// "%11.11d", a negative value "%10.10d": eleven characters either way.
QString valor11(qint64 centavos)
{
    // The sign takes the place of one digit: -1234 gives "-0000001234" and 1234 gives
    // "00000001234".
    return centavos < 0 ? num(centavos, 10) : num(centavos, 11);
}

// "YYYYMMDD"; empty for no date.
QString data(QDate d)
{
    // No date gives no characters rather than blanks, so a record that needs the date comes out
    // short and fails the width check.
    return d.isValid() ? num(d.year(), 4) + num(d.month(), 2) + num(d.day(), 2) : QString();
}

// "YYMM"; empty for no date.
QString mesReferencia(QDate d)
{
    return d.isValid() ? num(d.year() % 100, 2) + num(d.month(), 2) : QString();
}

qint64 truncar(double valor)
{
    // Truncated toward zero; the tolerance keeps 0.65 * 10000 at 6500 rather than 6499.
    return valor < 0 ? -static_cast<qint64>(-valor + 1e-7) : static_cast<qint64>(valor + 1e-7);
}

QString verificado(const QString &texto, int esperado)
{
    // The width is that of the record before its digest. Since txt fixes its own width, a mismatch
    // comes from a number too large for its field or from a missing date.
    if (texto.size() != esperado)
        throw ENFSCError(QStringLiteral("Registro NFSC com %1 caracteres em vez de %2: um valor excede o seu campo.")
                             .arg(texto.size())
                             .arg(esperado));
    return texto;
}

} // namespace

void TNFSCArquivoBase::SetDataEmissao(QDate dataEmissao)
{
    // On the master this must come before SetMestre, which copies the date and version to the
    // other records. Until it is called the version is vv1x, which FormatarRegistro refuses.
    m_dataEmissao = dataEmissao;
    VersaoLayout = TNFSCHelper::ObterVersaoValidador(dataEmissao);
}

QString TNFSCArquivoBase::FormatarRegistro() const
{
    QString texto;
    switch (VersaoLayout) {
    case TVersaoValidador::vv2x: texto = FormatarRegistro2x(); break;
    case TVersaoValidador::vv3x: texto = FormatarRegistro3x(); break;
    case TVersaoValidador::vv1x:
        throw ENFSCError(QStringLiteral("Sistema não gera arquivos para o validador versão 1.x"));
    }
    // The digest covers the whole record text, closing blanks included, so nothing may change in
    // the text after this point.
    return texto + TNFSCHelper::ChaveDigital(texto, VersaoLayout);
}

QString TNFSCArquivoBase::ObterSituacaoDocumento() const
{
    switch (SituacaoDocumento) {
    case TSituacaoDocumento::sdSParaDocumentoCancelado: return QStringLiteral("S");
    case TSituacaoDocumento::sdRParaDocumentoSubstituicao: return QStringLiteral("R");
    case TSituacaoDocumento::sdNParaDocumentoNormal: break;
    }
    return QStringLiteral("N");
}

// Master

void TNFSCArquivoMestre::SetCNPJCPF(const QString &valor)
{
    // The indicator is written only by the 3.x master. Any other digit count leaves it at its
    // earlier value.
    m_cnpjcpf = TNFSCHelper::Digitos(valor);
    if (m_cnpjcpf.size() == 14)
        IndicacaoTipoInformacaoCampo1 = 1;
    else if (m_cnpjcpf.size() == 11)
        IndicacaoTipoInformacaoCampo1 = 2;
    else if (m_cnpjcpf.isEmpty())
        IndicacaoTipoInformacaoCampo1 = 3;
}

void TNFSCArquivoMestre::SetIE(const QString &valor)
{
    m_ie = TNFSCHelper::Digitos(valor);
    if (m_ie.isEmpty())
        m_ie = QStringLiteral("ISENTO");
}

void TNFSCArquivoMestre::SetUF(const QString &valor)
{
    m_uf = valor.trimmed();
    if (m_uf.isEmpty())
        m_uf = QStringLiteral("EX");
}

QString TNFSCArquivoMestre::comum() const
{
    // The first 183 columns, equal in position in both layouts. ClasseConsumoOuTipoAssinante
    // depends on the version, so the same column holds 6 in 2.x and 0 in 3.x.
    return TNFSCHelper::DigitosComoNumero(m_cnpjcpf, 14) + txt(m_ie, 14) + txt(RazaoSocial.trimmed(), 35) + txt(m_uf, 2)
           + num(ClasseConsumoOuTipoAssinante(), 1) + num(FaseOuTipoUtilizacao(), 1) + num(GrupoTensao(), 2)
           + txt(CodigoIdentificacaoConsumirOuAssinante.trimmed(), 12) + data(m_dataEmissao) + num(Modelo, 2)
           + txt(Serie, 3) + num(Numero, 9) + txt(CodigoAutenticacaoDigital, 32)
           + num(TNFSCHelper::Centavos(ValorTotal), 12) + num(0, 12) + num(0, 12) + num(0, 12);
}

QString TNFSCArquivoMestre::FormatarRegistro2x() const
{
    // The reference is a position counted from 1 that PreencherArquivos sets, so 0 means the
    // master is being formatted outside a batch.
    if (ReferenciaPrimeiriRegistroItens <= 0)
        throw EAssertionFailed(QStringLiteral("NFSC: mestre sem referência ao primeiro item"));
    // 183 common columns plus 12 + 1 + 4 + 9 + 12 + 5 make 226.
    return verificado(comum() + num(0, 12) + ObterSituacaoDocumento() + mesReferencia(m_dataEmissao)
                          + num(ReferenciaPrimeiriRegistroItens, 9) + txt({}, 12) + txt({}, 5),
                      226);
}

QString TNFSCArquivoMestre::FormatarRegistro3x() const
{
    if (ReferenciaPrimeiriRegistroItens <= 0)
        throw EAssertionFailed(QStringLiteral("NFSC: mestre sem referência ao primeiro item"));
    // Invoices issued from 2023 on carry the two reading dates, with the issue date standing in
    // for a missing one. Earlier ones carry eight zeros in each field, whatever dates were filled
    // in.
    const bool leituras = m_dataEmissao >= QDate(2023, 1, 1);
    const auto leitura = [&](QDate d) { return leituras ? data(d.isValid() ? d : m_dataEmissao) : num(0, 8); };
    const QString substituido = SituacaoDocumento == TSituacaoDocumento::sdRParaDocumentoSubstituicao
                                    ? mesReferencia(m_dataEmissao) + u'_' + num(Modelo, 2) + u'_' + txt(Serie, 3) + u'_'
                                          + num(Numero, 9) + u'_' + data(m_dataEmissao)
                                    : QString();
    // The 12 columns after the common part repeat the total here, where 2.x writes zeros.
    return verificado(comum() + num(TNFSCHelper::Centavos(ValorTotal), 12) + ObterSituacaoDocumento()
                          + mesReferencia(m_dataEmissao) + num(ReferenciaPrimeiriRegistroItens, 9) + txt({}, 12)
                          + num(IndicacaoTipoInformacaoCampo1, 1) + num(TipoCliente, 2) + num(0, 2) + txt({}, 12)
                          + TNFSCHelper::DigitosComoNumero(CNPJEmitente, 14) + txt(NumeroCodigoFaturaComercial, 20)
                          + num(TNFSCHelper::Centavos(ValorTotalFaturaComercial), 12) + leitura(DataLeituraAnterior)
                          + leitura(DataLeituraAtual) + txt({}, 50) + num(0, 8) + txt(substituido, 30) + txt({}, 5),
                      393);
}

// Recipient data

void TNFSCArquivoDados::SetMestre(const TNFSCArquivoMestre *mestre)
{
    // The master isn't owned and must outlive this record. The values below are copied, so a later
    // change to the master's date, version or status needs another call; PreencherArquivos makes
    // one just before formatting.
    m_mestre = mestre;
    if (mestre) {
        m_dataEmissao = mestre->DataEmissao();
        VersaoLayout = mestre->VersaoLayout;
        SituacaoDocumento = mestre->SituacaoDocumento;
    }
}

void TNFSCArquivoDados::SetCEP(const QString &valor)
{
    m_cep = TNFSCHelper::Digitos(valor);
}

QString TNFSCArquivoDados::Municipio() const
{
    return CodigoMunicipio == 9999999 ? QStringLiteral("Exterior") : m_municipio;
}

void TNFSCArquivoDados::SetTelefoneContato(const QString &valor)
{
    QString d = TNFSCHelper::Digitos(valor);
    // The zero goes before the cut to 11: a 12-digit number with a trunk zero would otherwise lose
    // its last digit.
    if (d.startsWith(u'0'))
        d.remove(0, 1);
    m_telefone = d.left(11);
}

QString TNFSCArquivoDados::comum(bool v3) const
{
    if (!m_mestre)
        throw EAssertionFailed(QStringLiteral("NFSC: dados sem mestre"));
    const TNFSCArquivoMestre &m = *m_mestre;
    // The layouts swap the treatment of two fields: 3.x writes the CEP as a number and the phone
    // as text, 2.x the other way round. Name, tax id, IE and UF come from the master, so both
    // records of an invoice agree on them.
    return TNFSCHelper::DigitosComoNumero(m.CNPJCPF(), 14) + txt(m.IE(), 14) + txt(m.RazaoSocial.trimmed(), 35)
           + txt(Logradouro.trimmed(), 45) + num(Numero, 5) + txt(Complemento.trimmed(), 15)
           + (v3 ? TNFSCHelper::DigitosComoNumero(m_cep, 8) : txt(m_cep, 8)) + txt(Bairro.trimmed(), 15)
           + txt(Municipio().trimmed(), 30) + txt(m.UF(), 2)
           + (v3 ? txt(m_telefone, 12) : TNFSCHelper::DigitosComoNumero(m_telefone, 12))
           + txt(m.CodigoIdentificacaoConsumirOuAssinante.trimmed(), 12) + txt({}, 12) + txt({}, 2);
}

QString TNFSCArquivoDados::FormatarRegistro2x() const
{
    return verificado(comum(false) + txt({}, 5), 226);
}

QString TNFSCArquivoDados::FormatarRegistro3x() const
{
    const TNFSCArquivoMestre &m = *m_mestre;
    return verificado(comum(true) + data(m.DataEmissao()) + num(m.Modelo, 2) + txt(m.Serie, 3) + num(m.Numero, 9)
                          + num(CodigoMunicipio, 7) + txt({}, 5),
                      255);
}

// Item

void TNFSCArquivoItem::SetMestre(const TNFSCArquivoMestre *mestre)
{
    m_mestre = mestre;
    if (mestre) {
        m_dataEmissao = mestre->DataEmissao();
        VersaoLayout = mestre->VersaoLayout;
        SituacaoDocumento = mestre->SituacaoDocumento;
    }
}

QString TNFSCArquivoItem::comum() const
{
    if (!m_mestre)
        throw EAssertionFailed(QStringLiteral("NFSC: item sem mestre"));
    const TNFSCArquivoMestre &m = *m_mestre;
    // Item has three digits, so a thousandth item in one invoice makes the record too wide and
    // verificado raises.
    return TNFSCHelper::DigitosComoNumero(m.CNPJCPF(), 14) + txt(m.UF(), 2) + num(m.ClasseConsumoOuTipoAssinante(), 1)
           + num(m.FaseOuTipoUtilizacao(), 1) + num(m.GrupoTensao(), 2) + data(m_dataEmissao) + num(m.Modelo, 2)
           + txt(m.Serie, 3) + num(m.Numero, 9) + num(CFOP, 4) + num(Item, 3)
           + txt(CodigoServicoOuFornecimento.trimmed(), 10) + txt(DescricaoServicoOuFornecimento.trimmed(), 40)
           + num(599, 4) + txt(QStringLiteral("Pacote"), 6);
}

QString TNFSCArquivoItem::FormatarRegistro2x() const
{
    const TNFSCArquivoMestre &m = *m_mestre;
    const qint64 total = TNFSCHelper::Centavos(Total);
    // Quantidade is 1 for an item with a value and 0 otherwise; times 100 it is written as
    // "00000000100". The 3.x layout multiplies by 1000 in a 12-digit field instead.
    QString r = comum() + num(Quantidade() * 100, 11) + num(0, 11) + valor11(total);
    for (int i = 0; i < 6; ++i)
        r += num(0, 11);
    return verificado(r + num(0, 4) + m.ObterSituacaoDocumento() + mesReferencia(m.DataEmissao()) + txt({}, 5), 222);
}

QString TNFSCArquivoItem::FormatarRegistro3x() const
{
    const TNFSCArquivoMestre &m = *m_mestre;
    const qint64 total = TNFSCHelper::Centavos(Total);
    // An item of zero value carries zero rates as well as zero tax amounts.
    const bool comValor = total != 0;
    QString r = comum() + num(0, 12) + num(0, 12) + valor11(total);
    for (int i = 0; i < 5; ++i)
        r += num(0, 11);
    // Tax amounts are cut to whole centavos, not rounded: 9990 centavos at 0.65 give 64.935 and so
    // "00000000064", with the rate written as "006500". The status comes from the master, not from
    // the item's own copy.
    r += valor11(total) + num(0, 4) + m.ObterSituacaoDocumento() + mesReferencia(m.DataEmissao())
         + txt(NumeroContrato, 15) + num(Quantidade() * 1000, 12) + num(0, 11)
         + num(comValor ? truncar(AliquotaPISPASEP * 10000) : 0, 6)
         + valor11(truncar(double(total) * AliquotaPISPASEP / 100))
         + num(comValor ? truncar(AliquotaCOFINS * 10000) : 0, 6)
         + valor11(truncar(double(total) * AliquotaCOFINS / 100)) + txt({}, 1) + num(0, 2) + txt({}, 5);
    return verificado(r, 299);
}

// One invoice and the batch

TNFSCArquivoItem &TNFSC::AdicionarItem()
{
    // Each item is held by pointer, so the returned reference stays valid when further items are
    // added.
    Itens.push_back(std::make_unique<TNFSCArquivoItem>());
    return *Itens.back();
}

void TNFSCLista::SetCNPJEmitente(const QString &valor)
{
    m_cnpjEmitente = TNFSCHelper::Digitos(valor);
}

void TNFSCLista::SetNumeroLoteSubstituicao(int numero)
{
    // A number of 0 or less leaves Status as it was; ObterNomeArquivo raises if the batch is still
    // marked as a substitution.
    m_numeroSubstituicao = numero;
    if (numero > 0)
        Status = TStatus::sSubstituto;
}

TNFSC &TNFSCLista::Adicionar()
{
    // Held by pointer so that the reference, and the master pointers kept by the recipient and
    // item records, survive the growth of the list.
    Lista.push_back(std::make_unique<TNFSC>());
    return *Lista.back();
}

TVersaoValidador TNFSCLista::Versao() const
{
    if (Lista.empty())
        throw EAssertionFailed(QStringLiteral("NFSC: lote vazio"));
    // The first invoice answers for the batch, though each record is still formatted by its own
    // version.
    return Lista.front()->Mestre.VersaoLayout;
}

void TNFSCLista::PreencherArquivos(QStringList &dados, QStringList &mestre, QStringList &itens)
{
    if (Lista.empty())
        throw EAssertionFailed(QStringLiteral("NFSC: lote vazio"));
    dados.clear();
    mestre.clear();
    itens.clear();
    for (const auto &nf : Lista) {
        TNFSCArquivoMestre &m = nf->Mestre;
        // Model and issuer belong to the batch and overwrite what the master had. They are set
        // before any record is formatted because the recipient and item records read the model
        // through the master.
        m.Modelo = Modelo;
        m.CNPJEmitente = m_cnpjEmitente;
        nf->Dados.SetMestre(&m);
        dados << nf->Dados.FormatarRegistro();
        // Taken before this invoice's items are added, so it points to the first of them: if the
        // first invoice has 3 items, its master gets 1 and the next one gets 4.
        m.ReferenciaPrimeiriRegistroItens = int(itens.size()) + 1;
        int numero = 0;
        for (const auto &item : nf->Itens) {
            // Numbering restarts at 1 in each invoice, while the master's reference runs through
            // the whole batch.
            item->Item = ++numero;
            // The batch's rates replace any set on the item itself.
            item->AliquotaPISPASEP = AliquotaPISPASEP;
            item->AliquotaCOFINS = AliquotaCOFINS;
            item->SetMestre(&m);
            itens << item->FormatarRegistro();
        }
        mestre << m.FormatarRegistro();
    }
}

QString TNFSCLista::ObterNomeArquivo(TTipoArquivo tipo) const
{
    if (Lista.empty())
        throw EAssertionFailed(QStringLiteral("NFSC: lote vazio"));
    if (UF.trimmed().isEmpty())
        throw ENFSCError(QStringLiteral("UF é obrigatório para geração do lote, verifiquei o cadastro da empresa."));
    if (m_cnpjEmitente.isEmpty())
        throw ENFSCError(
            QStringLiteral("CNPJ do Emitente é obrigatório para geração do lote, verifiquei o cadastro da empresa."));
    if (Status == TStatus::sSubstituto && m_numeroSubstituicao <= 0)
        throw ENFSCError(QStringLiteral("Informe o número do lote de substituição."));
    if (Modelo == 0)
        throw ENFSCError(QStringLiteral("Modelo da nota fiscal é obrigatório."));
    // Series, month and layout are read from the first invoice alone, so the name describes the
    // batch only if its invoices share them.
    const TNFSCArquivoMestre &primeiro = Lista.front()->Mestre;
    const QString letra = tipo == TTipoArquivo::taMestre ? QStringLiteral("M")
                          : tipo == TTipoArquivo::taItem ? QStringLiteral("I")
                                                         : QStringLiteral("D");
    const bool substituto = Status == TStatus::sSubstituto;
    QString nome = txt(UF, 2);
    // The 3.x name includes the issuer, the model and a two-digit substitution number, such as
    // "S03". The 2.x name has only the letter, as in "SP0012402NM.001" for the master of series
    // 001 in February 2024.
    if (primeiro.VersaoLayout == TVersaoValidador::vv3x)
        nome += txt(m_cnpjEmitente, 14) + num(Modelo, 2) + txt(primeiro.Serie, 3)
                + mesReferencia(primeiro.DataEmissao())
                + (substituto ? u'S' + num(m_numeroSubstituicao, 2) : QStringLiteral("N01"));
    else
        nome += txt(primeiro.Serie, 3) + mesReferencia(primeiro.DataEmissao())
                + (substituto ? QStringLiteral("S") : QStringLiteral("N"));
    // The extension is fixed at ".001", so each type has a single file per batch.
    return nome + letra + QString::asprintf(".%.3d", 1);
}

QString TNFSCLista::NomeLote() const
{
    // Each call repeats the batch checks, so an incomplete batch raises here instead of giving a
    // partial name.
    return QStringLiteral("%1; %2; %3")
        .arg(ObterNomeArquivo(TTipoArquivo::taDados), ObterNomeArquivo(TTipoArquivo::taMestre),
             ObterNomeArquivo(TTipoArquivo::taItem));
}
