/*
 * Exports a company's payables and receivables to a fixed-width accounting text file in
 * Windows-1252. Abrir loads entries and cost-centre shares under the same conditions, Registros
 * turns the rows into plain records, and the functions in the Sapiens namespace validate them,
 * choose the accounts and write the bytes. The export type steers all of this: the date field, the
 * movement, the account pair and the number of lines. Settings have to be loaded before Abrir,
 * because the grid's account columns are calculated from them, and a batch number has to be set
 * before exporting.
 */
#include "Sapiens.h"

#include "ExportacaoContabil.h"

#include "core/ClientConnection.h"
#include "core/DataSetHelpers.h"
#include "core/ParamManager.h"

#include "remote/ServerMethods.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace Sapiens {

using namespace ExportacaoContabil;

namespace {

// What differs between export types as plain text: the label, the movement letter, the date field
// used for the search and the file name prefix.
struct TTipoInfo
{
    // This text has accents and is decoded as UTF-8 by TextoTipo; the other three are plain ASCII
    // and are read as Latin-1.
    const char *texto;
    const char *movimento;
    const char *campoData;
    const char *prefixo;
};

// The type's numeric value is the index into the table, so the rows must stay in the enumeration's
// order, starting at 0. A value outside the range gives a null pointer, which the callers turn
// into an empty text.
const TTipoInfo *info(TTipoExportacao tipo)
{
    static const TTipoInfo tipos[] = {
        {"Contas a Pagar - Emissão", "D", "EMISSAO", "Cont_CaCPVa"},
        {"Contas a Pagar - Baixa", "D", "LIQUIDADO", "Cont_CaCPBa"},
        {"Contas a Receber - Emissão", "C", "NF_EMISSAO", "Cont_CaCRVa"},
        {"Contas a Receber - Baixa", "C", "LIQUIDADO", "Cont_CaCRBa"},
    };
    return tipo >= teContasPagarEmissao && tipo <= teContasReceberBaixa ? &tipos[tipo] : nullptr;
}

// Both settlement types fall into the default branch and use the settlement date.
QDate dataDoTipo(TTipoExportacao tipo, const TSapiensLancamento &l)
{
    switch (tipo) {
    case teContasPagarEmissao: return l.Emissao;
    case teContasReceberEmissao: return l.NfEmissao;
    default: return l.Liquidado;
    }
}

// Looks at the first decimal digit, not at the size of the number: 3, 31 and 3100 match; 1300 and
// 0 do not. Accounts that match are the ones that need cost-centre lines.
bool comecaCom3(int conta)
{
    return QString::number(conta).startsWith(QLatin1Char('3'));
}

// Builds the complement from optional parts, each followed by a space, and ends with the company
// name. A receivable with document 123 starts with "NF 123 ", a payable with "123 "; the cheque
// appears only in payable settlements.
QString historico(TTipoExportacao tipo, const TSapiensLancamento &l)
{
    QString h;
    if (!l.DocumentoFiscal.isEmpty())
        h += l.Movimento == QLatin1String("C") ? QStringLiteral("NF ") + l.DocumentoFiscal + QLatin1Char(' ')
                                               : l.DocumentoFiscal + QLatin1Char(' ');
    if (tipo == teContasPagarBaixa && !l.ChequeNumero.isEmpty())
        h += QStringLiteral("Cheque ") + l.ChequeNumero + QLatin1Char(' ');
    return h + l.PessoaRazaoSocial;
}

// Appends a whole number as "%.<largura>d" (the minus sign ahead of the zeros).
void numeroEm(QByteArray &saida, std::int64_t valor, int largura)
{
    // Digits are written from the end of the buffer towards its start, so no reversal is needed.
    char buffer[48];
    char *fim = buffer + sizeof buffer;
    char *p = fim;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit in the signed type.
    std::uint64_t m = valor < 0 ? std::uint64_t(0) - std::uint64_t(valor) : std::uint64_t(valor);
    // The test comes after the first digit, so zero yields "0" and not an empty text.
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m);
    // The width counts digits only: -5 with width 4 gives "-0005", five characters. One buffer
    // position stays free for the sign. A number with more digits than the width is written whole,
    // which would move the columns after it.
    while (fim - p < largura && p > buffer + 1)
        *--p = '0';
    if (valor < 0)
        *--p = '-';
    saida.append(p, fim - p);
}

// Appends a text as "%-<largura>.<largura>s" in Windows-1252: ASCII as it is, the rest through
// the code page.
void codificarEm(QByteArray &saida, const QString &texto, int largura)
{
    // Longer text is cut to the column width here; shorter text is filled with blanks below.
    const qsizetype n = std::min<qsizetype>(texto.size(), largura);
    const char16_t *c = reinterpret_cast<const char16_t *>(texto.constData());
    // Below 0x80 and from 0xA0 to 0xFF the code page's bytes are the characters' own values.
    qsizetype ascii = 0;
    // Stops at the first character whose code differs from its byte. "ã" (0xE3) passes, while "€"
    // (0x20AC) stops the scan and sends the whole text through the codec.
    while (ascii < n && (c[ascii] < 0x80 || (c[ascii] >= 0xA0 && c[ascii] <= 0xFF)))
        ++ascii;
    if (ascii == n) {
        // Writes straight into the output buffer, avoiding a temporary string for each column. The
        // unused rest of the column has to be filled because resize leaves the new bytes
        // undefined.
        const qsizetype inicio = saida.size();
        saida.resize(inicio + largura);
        char *p = saida.data() + inicio;
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(c[i]);
        std::memset(p + n, ' ', size_t(largura - n));
        return;
    }
    saida += TWin1252Codec::encode(Texto(texto, largura));
}

// The sign is dropped because the amount column has none: the debit and credit accounts on the
// line tell the direction.
std::int64_t centavosAbsolutos(TCurrency valor)
{
    const std::int64_t c = CentavosTruncados(valor);
    return c < 0 ? -c : c;
}

// Writes the bytes of the file, entry after entry: the parts of an entry line that its three
// lines share (date, history code, company, branch, batch and the history complement) are made
// once per entry; the shares are a copy the first-share adjustment may change.
class TEscritor
{
public:
    // Keeps references to the settings and the output buffer, so both must outlive the writer.
    TEscritor(TTipoExportacao tipo, const TSapiensConfig &config, QByteArray &saida)
        : m_tipo(tipo), m_config(config), m_saida(saida)
    {}

    // Writes one line for an issue or for a settlement without a difference. Otherwise a
    // settlement takes three: the original amount, the interest or discount, and the amount
    // settled. In each group of three, debits equal credits.
    void Lancamento(const TSapiensLancamento &l, const TContas &contas)
    {
        // Lets incluir reach the entry; the pointer refers to the caller's object and is only
        // meant for the duration of this call.
        m_lancamento = &l;
        const QDate dia = dataDoTipo(m_tipo, l);
        m_data.clear();
        if (dia.isValid()) {
            numeroEm(m_data, dia.day(), 2);
            numeroEm(m_data, dia.month(), 2);
            numeroEm(m_data, dia.year(), 4);
        } else {
            // Eight blanks take the place of a missing date, so the columns after it keep their
            // positions.
            m_data = QByteArray(8, ' ');
        }
        m_cauda.clear();
        numeroEm(m_cauda, l.CategoriaHistoricoPadrao.value_or(0), 4);
        numeroEm(m_cauda, m_config.Empresa, 4);
        numeroEm(m_cauda, m_config.Filial, 4);
        numeroEm(m_cauda, m_config.Lote, 10);
        codificarEm(m_cauda, historico(m_tipo, l), 250);
        m_cauda += "\r\n";
        const TSapiensConfig &c = m_config;
        if (!TipoBaixa(m_tipo)) {
            incluir(contas.Debito, contas.Credito, l.Valor);
            return;
        }
        // Above zero more was settled than was owed, which is interest; below zero is a discount.
        const TCurrency diferenca = l.ValorFinal - l.Valor;
        const TCurrency absoluta = diferenca < TCurrency() ? -diferenca : diferenca;
        if (diferenca.isZero()) {
            incluir(contas.Debito, contas.Credito, l.Valor);
        } else if (l.Movimento != QLatin1String("C")) {
            // For 100.00 paid as 110.00: debit 100.00, debit 10.00 interest, credit 110.00. Paid
            // as 95.00: debit 100.00, credit 5.00 discount, credit 95.00.
            incluir(contas.Debito, 0, l.Valor);
            if (diferenca > TCurrency())
                incluir(c.ContaFornecedorJuro, 0, absoluta);
            else
                incluir(0, c.ContaFornecedorDesconto, absoluta);
            incluir(0, contas.Credito, l.ValorFinal);
        } else {
            // The mirror image for receivables. For 100.00 received as 110.00: debit 110.00,
            // credit 10.00 interest, credit 100.00. Received as 95.00: debit 95.00, debit 5.00
            // discount, credit 100.00.
            incluir(contas.Debito, 0, l.ValorFinal);
            if (diferenca > TCurrency())
                incluir(0, c.ContaClienteJuro, absoluta);
            else
                incluir(c.ContaClienteDesconto, 0, absoluta);
            // The clients' account of the settings, also for a transfer category.
            incluir(0, c.ContaCliente, l.Valor);
        }
    }

private:
    // Writes one entry line and, where the account calls for it, the share lines that belong to
    // it. While the numbers fit their columns the line has 1 + 8 + 7 + 7 + 11 characters plus 4 +
    // 4 + 4 + 10 + 250 from the shared tail, 306 before the line end. An account of 0 means that
    // this side is not used on the line.
    void incluir(int debito, int credito, TCurrency valor)
    {
        const TSapiensLancamento &l = *m_lancamento;
        // The first character tells the record kinds apart: '0' for an entry, '1' for a share.
        m_saida += '0';
        m_saida += m_data;
        numeroEm(m_saida, debito, 7);
        numeroEm(m_saida, credito, 7);
        numeroEm(m_saida, centavosAbsolutos(valor), 11);
        m_saida += m_cauda;
        // Shares are written only if one of the two accounts begins with 3.
        if (!comecaCom3(credito) && !comecaCom3(debito))
            return;
        // A payable issue is kept out of this branch: its line carries the whole amount even when
        // the final amount differs.
        if (valor != l.ValorFinal && m_tipo != teContasPagarEmissao) {
            // A part of a settlement: each share's percentage of this line's amount.
            const int conta = debito != 0 ? debito : credito;
            // Amount and percentage both carry four decimals, so the product is divided by 100 and
            // once by the scale. 25 % of 80.00 is 250000 × 800000 / 1000000 = 200000, that is
            // 20.00. Halves round away from zero.
            for (const TSapiensRateio &r : l.Rateios) {
                // Ten-thousandths times ten-thousandths: 100 % of 100 million fits in 64 bits.
                const std::int64_t q =
                    divRoundHalfAway(r.Percentual.raw() * valor.raw(), std::int64_t(100) * TCurrency::Scale);
                rateio(conta, r.CodigoIntegracao, r.Percentual, TCurrency::fromRaw(q));
            }
            return;
        }
        // The whole entry: the shares must make up exactly 100 % and the amount; the first share
        // takes what is missing.
        std::vector<TSapiensRateio> rateios = l.Rateios;
        // Without shares there is no first one to adjust, and no share line is written.
        if (!rateios.empty()) {
            TCurrency percentual, soma;
            for (const TSapiensRateio &r : rateios) {
                percentual += r.Percentual;
                soma += r.Valor;
            }
            // Three shares of 33.33 % and 33.33 on an amount of 100.00 add up to 99.99 in both
            // columns, so the first becomes 33.34 % and 33.34. If the shares add up to too much,
            // the same sums reduce the first one.
            if (percentual != TCurrency::fromInt(100) || soma != valor) {
                rateios.front().Valor += valor - soma;
                rateios.front().Percentual += TCurrency::fromInt(100) - percentual;
            }
        }
        // These shares are booked to the category's account, while the branch above uses the
        // account of the line itself.
        for (const TSapiensRateio &r : rateios)
            rateio(l.CategoriaContabilConta.value_or(0), r.CodigoIntegracao, r.Percentual, r.Valor);
    }

    // Writes a share line: 1 + 7 + 9 + 7 + 11 characters, 35 before the line end, when the numbers
    // fit their columns.
    void rateio(int conta, const QString &codigo, TCurrency percentual, TCurrency valor)
    {
        m_saida += '1';
        numeroEm(m_saida, conta, 7);
        codificarEm(m_saida, codigo, 9);
        // The percentage in ten-thousandths of a percent: the money type's own scale.
        numeroEm(m_saida, percentual.raw(), 7);
        numeroEm(m_saida, centavosAbsolutos(valor), 11);
        m_saida += "\r\n";
    }

    TTipoExportacao m_tipo;
    const TSapiensConfig &m_config;
    QByteArray &m_saida;
    const TSapiensLancamento *m_lancamento = nullptr;
    // The date column of the current entry, eight characters, built once and repeated on each of
    // its lines.
    QByteArray m_data;
    // The columns from the history code to the line end, also built once per entry; the
    // 250-character complement is the costly part.
    QByteArray m_cauda;
};

} // namespace

QString TextoTipo(TTipoExportacao tipo)
{
    const TTipoInfo *i = info(tipo);
    return i ? QString::fromUtf8(i->texto) : QString();
}

QString MovimentoTipo(TTipoExportacao tipo)
{
    const TTipoInfo *i = info(tipo);
    return i ? QString::fromLatin1(i->movimento) : QString();
}

// The empty text for an unknown type has a meaning for the caller: Abrir then searches without
// movement and date conditions.
QString CampoDataTipo(TTipoExportacao tipo)
{
    const TTipoInfo *i = info(tipo);
    return i ? QString::fromLatin1(i->campoData) : QString();
}

QString PrefixoTipo(TTipoExportacao tipo)
{
    const TTipoInfo *i = info(tipo);
    return i ? QString::fromLatin1(i->prefixo) : QString();
}

bool TipoBaixa(TTipoExportacao tipo)
{
    return tipo == teContasPagarBaixa || tipo == teContasReceberBaixa;
}

// Returns the debit and credit accounts for an entry. Calculated grid columns, validation and file
// all come here, so a change of rule reaches the three together. An account that is not set counts
// as 0.
TContas Contas(TTipoExportacao tipo, const TSapiensConfig &config, const TSapiensLancamento &l, bool categoriaExcecao)
{
    const int categoria = l.CategoriaContabilConta.value_or(0);
    const int conta = l.ContaContabilConta.value_or(0);
    const bool transferencia = l.CategoriaTipo == QLatin1String("T");
    switch (tipo) {
    case teContasPagarEmissao: return {categoria, config.ContaFornecedor};
    // A payable settlement normally debits the suppliers' account, clearing what the issue
    // credited there. Abrir leaves exception categories out of the issue export, so their
    // settlement debits the category directly, and so does a transfer.
    case teContasPagarBaixa: return {categoriaExcecao || transferencia ? categoria : config.ContaFornecedor, conta};
    case teContasReceberEmissao: return {config.ContaCliente, categoria};
    // The exception list plays no part for receivables; only a transfer replaces the clients'
    // account.
    case teContasReceberBaixa: return {conta, transferencia ? categoria : config.ContaCliente};
    default: return {};
    }
}

// Stops at the first entry with a problem, so the user corrects one at a time. The entry's number
// goes into the message.
void ValidarRegistros(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                      const std::vector<TSapiensLancamento> &lancamentos)
{
    const auto naoPreenchido = [](const char *rotulo, int numero) {
        return EValidationError(QStringLiteral("\"%1\" não preenchido no lançamento número %2, revise o cadastro antes "
                                               "de continuar.")
                                    .arg(QString::fromUtf8(rotulo))
                                    .arg(numero));
    };
    for (const TSapiensLancamento &l : lancamentos) {
        // The three null checks have to come before Contas, which would turn a missing account
        // into 0 and hide the gap.
        if (!l.ContaContabilConta)
            throw naoPreenchido("Conta Conta Contábil", l.Numero);
        if (!l.CategoriaContabilConta)
            throw naoPreenchido("Categoria Conta Contábil", l.Numero);
        if (!l.CategoriaHistoricoPadrao)
            throw naoPreenchido("Categoria Histórico Padrão", l.Numero);
        const TContas contas = Contas(tipo, config, l, excecoes.contains(l.CategoriaId));
        // The same first-digit test as in the writer, so an entry that needs share lines cannot
        // get to the file without any.
        if ((comecaCom3(contas.Debito) || comecaCom3(contas.Credito)) && l.Rateios.empty())
            throw EValidationError(
                QStringLiteral("Lançamento %1 está sem o centro de custo, revise o cadastro antes de continuar.")
                    .arg(l.Numero));
        // This check covers the shares of every entry, also of those whose accounts produce no
        // share lines.
        for (const TSapiensRateio &r : l.Rateios)
            if (r.CodigoIntegracao.isEmpty())
                throw EValidationError(QStringLiteral("\"Código de Integração\" não preenchido no centro de custo do "
                                                      "lançamento número %1, revise o cadastro antes de continuar.")
                                           .arg(l.Numero));
    }
}

// Validates everything before the first byte is written, so a bad entry gives an exception and no
// partial file.
QByteArray GerarArquivo(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                        const std::vector<TSapiensLancamento> &lancamentos)
{
    ORBENTA_ASSERT_MSG(config.Lote != 0, QStringLiteral("Lote da exportação Sapiens não informado."));
    ValidarRegistros(tipo, config, excecoes, lancamentos);
    QByteArray saida;
    // Room for the most the entries can make (a settlement with a difference three lines, a
    // share a line for each of them): pages never written cost nothing, a reallocation copies.
    qsizetype partes = 0;
    for (const TSapiensLancamento &l : lancamentos)
        partes += qsizetype(l.Rateios.size());
    // The 2 added to each record length below is for the carriage return and line feed.
    const qsizetype porLancamento = TipoBaixa(tipo) ? 3 : 1;
    saida.reserve(porLancamento
                  * (qsizetype(lancamentos.size()) * (TamanhoLinhaLancamento + 2) + partes * (TamanhoLinhaRateio + 2)));
    TEscritor escritor(tipo, config, saida);
    for (const TSapiensLancamento &l : lancamentos)
        escritor.Lancamento(l, Contas(tipo, config, l, excecoes.contains(l.CategoriaId)));
    return saida;
}

// The same file as a list of lines without line ends, obtained by decoding the finished bytes, so
// the two outputs cannot drift apart.
QStringList Gerar(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                  const std::vector<TSapiensLancamento> &lancamentos)
{
    QStringList linhas =
        TWin1252Codec::decode(GerarArquivo(tipo, config, excecoes, lancamentos)).split(QStringLiteral("\r\n"));
    // The file ends with a line end, so the split leaves an empty last element. With no entries
    // that element is the only one, and the result is an empty list.
    linhas.removeLast();
    return linhas;
}

// Joins the type's prefix, the export date (5 March 2024 is 20240305), company with branch, and
// the batch number, separated by underscores. An unknown type has no file name.
QString NomeArquivo(TTipoExportacao tipo, const TSapiensConfig &config)
{
    if (!info(tipo))
        return {};
    return Texto(PrefixoTipo(tipo), 11) + QLatin1Char('_') + config.DataExportacao.toString(QStringLiteral("yyyyMMdd"))
           + QLatin1Char('_') + Numero(config.Empresa, 3) + Numero(config.Filial, 2) + QLatin1Char('_')
           + Numero(config.Lote, 6) + QStringLiteral(".txt");
}

} // namespace Sapiens

namespace {

// Fields start as read-only because most come from the server for display; a caller can change
// that through the returned reference.
TField &spCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                TFieldKind kind = TFieldKind::fkData)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho, kind);
    f.SetDisplayLabel(QString::fromUtf8(rotulo)).SetReadOnly(true);
    return f;
}

// Keeps a null apart from a real 0, because validation has to report a missing account.
std::optional<int> spInteiro(const TField &f)
{
    return f.IsNull() ? std::nullopt : std::optional<int>(int(f.AsInteger()));
}

// Controls of a data set disabled while it lives.
class TSemControles
{
public:
    // Disabling in the constructor and enabling in the destructor keeps the calls in pairs, even
    // when opening the data set throws.
    explicit TSemControles(TDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~TSemControles() { m_ds.EnableControls(); }
    // A copy would enable the controls a second time when destroyed, so copying is ruled out.
    TSemControles(const TSemControles &) = delete;
    TSemControles &operator=(const TSemControles &) = delete;

private:
    TDataSet &m_ds;
};

// A parameter that was not registered reads as 0, the same as one left at its default.
int spParametro(const char *nome)
{
    TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n).toInt() : 0;
}

} // namespace

TDmSapiens::TDmSapiens(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSapiens"));
    cdsLancamentos = &AddDataSet(QStringLiteral("cdsLancamentos"), QStringLiteral("dspSapiensLancamentos"));
    TQueryDataSet &ds = *cdsLancamentos;
    using T = TFieldType;
    spCampo(ds, "EMPRESA", T::ftFixedChar, 38, "Empresa").SetVisible(false);
    spCampo(ds, "CODIGO", T::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    spCampo(ds, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").SetVisible(false);
    spCampo(ds, "NUMERO", T::ftInteger, 0, "Número");
    spCampo(ds, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetTag(15);
    spCampo(ds, "NF_EMISSAO", T::ftTimeStamp, 0, "Nota Fiscal Emissão").SetTag(15);
    spCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetTag(15);
    // Debit and credit are not sent by the server; calcularContas fills them for each row.
    spCampo(ds, "DEBITO", T::ftInteger, 0, "Débito", TFieldKind::fkCalculated);
    spCampo(ds, "CREDITO", T::ftInteger, 0, "Crédito", TFieldKind::fkCalculated);
    spCampo(ds, "VALOR", T::ftCurrency, 0, "Valor");
    spCampo(ds, "VALORFINAL", T::ftCurrency, 0, "Valor Final");
    spCampo(ds, "CATEGORIA_ID", T::ftString, 38, "Categoria").SetVisible(false);
    spCampo(ds, "CATEGORIA_CONTABIL_CONTA", T::ftInteger, 0, "Categoria Conta Contábil");
    spCampo(ds, "CATEGORIA_DESCRICAO", T::ftString, 30, "Categoria Descrição");
    spCampo(ds, "CATEGORIA_HISTORICO_PADRAO", T::ftInteger, 0, "Categoria Histórico Padrão");
    spCampo(ds, "CONTA_CONTABIL_CONTA", T::ftInteger, 0, "Conta Conta Contábil");
    spCampo(ds, "CONTA_DESCRICAO", T::ftString, 30, "Conta Descrição");
    spCampo(ds, "CATEGORIA_TIPO", T::ftString, 1, "Categoria Tipo").SetVisible(false);
    spCampo(ds, "PESSOA_CNPJ_CPF", T::ftFixedChar, 18, "CNPJ / CPF");
    spCampo(ds, "PESSOA_RAZAOSOCIAL", T::ftString, 100, "Razão Social");
    spCampo(ds, "DOCUMENTO_FISCAL", T::ftString, 50, "Documento");
    spCampo(ds, "CHEQUE_NUMERO", T::ftString, 10, "Cheque");
    spCampo(ds, "CENTRO_CUSTO_QTDE", T::ftInteger, 0, "Centro de Custo");
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.OnCalcFields = [this](TDataSet &d) { calcularContas(d); };

    cdsRateio = &AddDataSet(QStringLiteral("cdsRateio"), QStringLiteral("dspSapiensRateio"));
    TQueryDataSet &r = *cdsRateio;
    spCampo(r, "FINANCEIRO_CENTRO_CUSTO_ID", T::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    spCampo(r, "FINANCEIRO_ID", T::ftFixedChar, 38, "Lançamento").SetVisible(false);
    spCampo(r, "CENTRO_CUSTO", T::ftString, 50, "Centro de Custo");
    spCampo(r, "CONTABIL_CODIGO_INTEGRACAO", T::ftString, 10, "Código de Integração");
    spCampo(r, "RATEIO_VALOR", T::ftCurrency, 0, "Valor");
    spCampo(r, "RATEIO_PERCENTUAL", T::ftCurrency, 0, "Percentual");
    // The entry's fields the search names, so the shares come with the same conditions as the
    // entries in one request (an IN list of every entry would not fit a request).
    spCampo(r, "EMPRESA", T::ftFixedChar, 38, "Empresa").SetVisible(false);
    spCampo(r, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").SetVisible(false);
    spCampo(r, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetVisible(false);
    spCampo(r, "NF_EMISSAO", T::ftTimeStamp, 0, "Nota Fiscal Emissão").SetVisible(false);
    spCampo(r, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetVisible(false);
    spCampo(r, "CATEGORIA_ID", T::ftString, 38, "Categoria").SetVisible(false);
    r.SetPKField(QStringLiteral("FINANCEIRO_CENTRO_CUSTO_ID"));

    cdsCategoriaExcecao =
        &AddDataSet(QStringLiteral("cdsCategoriaExcecao"), QStringLiteral("dspSapiensCategoriaExcecao"));
    TQueryDataSet &e = *cdsCategoriaExcecao;
    spCampo(e, "SAPIENS_CATEGORIA_EXCECAO_ID", T::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    // The only field here that can be written: the user chooses the category, and the columns
    // after it describe it.
    spCampo(e, "CATEGORIA_ID", T::ftFixedChar, 38, "Categoria").SetVisible(false).SetReadOnly(false).SetRequired(true);
    spCampo(e, "DESCRICAO", T::ftString, 100, "Categoria");
    spCampo(e, "CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil");
    spCampo(e, "CONTABIL_HISTORICO", T::ftInteger, 0, "Histórico Padrão");
    e.SetPKField(QStringLiteral("SAPIENS_CATEGORIA_EXCECAO_ID"));
    // Translates a violation of this unique constraint into a message the user understands.
    e.AddErrorMessage(QStringLiteral("UNQ_SAPIENS_CATEGORIA_EXCECAO_CATEGORIA_ID"),
                      QStringLiteral("Categoria já informada!"));
    // The exceptions are what the user maintains, so they become the module's main data set;
    // entries and shares are only read.
    SetDataSet(cdsCategoriaExcecao);
}

void TDmSapiens::OpenLookups()
{
    TCustomDM::OpenLookups();
    if (!cdsCategoriaExcecao->Active())
        cdsCategoriaExcecao->Open();
}

// Reads by row number, so the cursor of a list on screen does not move. The ids are trimmed, as
// are the ones they are compared with, since fixed-width values can carry blanks. A closed list
// gives an empty set.
QSet<QString> TDmSapiens::Excecoes() const
{
    QSet<QString> s;
    TQueryDataSet &e = *cdsCategoriaExcecao;
    if (!e.Active())
        return s;
    const TField &c = e.FieldByName(QStringLiteral("CATEGORIA_ID"));
    for (int i = 0; i < e.RecordCount(); ++i)
        s.insert(e.ValueAt(i, c).toString().trimmed());
    return s;
}

// Fills only the record fields that Sapiens::Contas reads. The result depends on m_tipo, Config
// and m_excecoes, so all three have to be in place before the entries are opened.
void TDmSapiens::calcularContas(TDataSet &d)
{
    TSapiensLancamento l;
    const auto f = [&d](const char *nome) -> const TField & { return d.FieldByName(QString::fromLatin1(nome)); };
    l.CategoriaId = f("CATEGORIA_ID").AsString().trimmed();
    l.CategoriaContabilConta = spInteiro(f("CATEGORIA_CONTABIL_CONTA"));
    l.ContaContabilConta = spInteiro(f("CONTA_CONTABIL_CONTA"));
    l.CategoriaTipo = f("CATEGORIA_TIPO").AsString();
    const Sapiens::TContas c = Sapiens::Contas(m_tipo, Config, l, m_excecoes.contains(l.CategoriaId));
    d.FieldByName(QStringLiteral("DEBITO")).SetAsInteger(c.Debito);
    d.FieldByName(QStringLiteral("CREDITO")).SetAsInteger(c.Credito);
}

// Reloads the exceptions first, then searches entries and shares. The type and exceptions kept
// here are the ones validation and export use later, so an export matches the last search.
void TDmSapiens::Abrir(const QDate &DataInicio, const QDate &DataFim, TTipoExportacao TipoExportacao)
{
    m_tipo = TipoExportacao;
    TQueryDataSet &e = *cdsCategoriaExcecao;
    // An open list is read again, so that changes made since the last search count.
    if (e.Active())
        e.Refresh();
    else
        e.Open();
    // A copy is kept for the calculated fields and the export, so later edits in the list take
    // effect only with the next search.
    m_excecoes = Excecoes();
    // Issue types show the issue date and the amount, settlement types the settlement date and
    // the amount settled.
    const bool baixa = Sapiens::TipoBaixa(m_tipo);
    TQueryDataSet &ds = *cdsLancamentos;
    ds.FieldByName(QStringLiteral("EMISSAO")).SetVisible(m_tipo == teContasPagarEmissao);
    ds.FieldByName(QStringLiteral("NF_EMISSAO")).SetVisible(m_tipo == teContasReceberEmissao);
    ds.FieldByName(QStringLiteral("LIQUIDADO")).SetVisible(baixa);
    ds.FieldByName(QStringLiteral("VALOR")).SetVisible(!baixa);
    ds.FieldByName(QStringLiteral("VALORFINAL")).SetVisible(baixa);
    // Both guards last until the end of the method, so the screen changes once, after the second
    // set is open.
    TSemControles offL(ds);
    TSemControles offR(*cdsRateio);
    const QString campo = Sapiens::CampoDataTipo(m_tipo);
    // One lambda sets the conditions of both sets: if they differed, entries could arrive without
    // their shares.
    const auto condicoes = [&](TQueryDataSet &d) {
        d.Close();
        d.ClearConditions();
        d.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
        if (!campo.isEmpty()) {
            d.AddCondition(QStringLiteral("MOVIMENTO"), qcEqual, TVariant(Sapiens::MovimentoTipo(m_tipo)), false);
            d.AddCondition(campo, qcBetween,
                           {TVariant(TDateTime::fromDate(DataInicio)), TVariant(TDateTime::fromDate(DataFim))}, false);
        }
        // Exception categories are left out of payable issues; Sapiens::Contas makes up for it
        // when they are settled.
        if (m_tipo == teContasPagarEmissao && !m_excecoes.isEmpty()) {
            d.StartGroupConditions();
            for (const QString &categoria : m_excecoes)
                d.AddCondition(QStringLiteral("CATEGORIA_ID"), qcNotEqual, TVariant(categoria), false);
            d.EndGroupConditions();
        }
    };
    condicoes(ds);
    ds.Open();
    // The shares of the same entries.
    condicoes(*cdsRateio);
    cdsRateio->Open();
}

// Turns the open rows into records that no longer depend on the data sets. With the entries closed
// the result is empty.
std::vector<TSapiensLancamento> TDmSapiens::Registros() const
{
    std::vector<TSapiensLancamento> r;
    TQueryDataSet &ds = *cdsLancamentos;
    if (!ds.Active())
        return r;
    // The shares of every entry, in cost-centre order as the server sends them.
    QHash<QString, std::vector<TSapiensRateio>> rateios;
    TQueryDataSet &rs = *cdsRateio;
    // Groups the shares by entry id in one pass, so each entry below finds its own by key instead
    // of searching the whole set.
    if (rs.Active()) {
        const auto f = [&rs](const char *nome) -> const TField & { return rs.FieldByName(QString::fromLatin1(nome)); };
        const TField &fk = f("FINANCEIRO_ID"), &cc = f("CENTRO_CUSTO"), &codigo = f("CONTABIL_CODIGO_INTEGRACAO"),
                     &valor = f("RATEIO_VALOR"), &percentual = f("RATEIO_PERCENTUAL");
        for (int i = 0; i < rs.RecordCount(); ++i)
            rateios[rs.ValueAt(i, fk).toString().trimmed()].push_back(
                {rs.ValueAt(i, cc).toString(), rs.ValueAt(i, codigo).toString().trimmed(),
                 rs.ValueAt(i, valor).toCurrency(), rs.ValueAt(i, percentual).toCurrency()});
    }
    r.reserve(size_t(ds.RecordCount()));
    const auto f = [&ds](const char *nome) -> const TField & { return ds.FieldByName(QString::fromLatin1(nome)); };
    const TField &codigo = f("CODIGO"), &movimento = f("MOVIMENTO"), &numero = f("NUMERO"), &emissao = f("EMISSAO"),
                 &nfEmissao = f("NF_EMISSAO"), &liquidado = f("LIQUIDADO"), &valor = f("VALOR"),
                 &valorFinal = f("VALORFINAL"), &categoria = f("CATEGORIA_ID"),
                 &categoriaConta = f("CATEGORIA_CONTABIL_CONTA"), &historico = f("CATEGORIA_HISTORICO_PADRAO"),
                 &conta = f("CONTA_CONTABIL_CONTA"), &tipo = f("CATEGORIA_TIPO"), &documento = f("DOCUMENTO_FISCAL"),
                 &cheque = f("CHEQUE_NUMERO"), &razao = f("PESSOA_RAZAOSOCIAL");
    // Read by cursor row: the rows in the data set's current order and filter (the grid's,
    // during an export), without moving the cursor.
    const auto texto = [&ds](int i, const TField &c) { return ds.ValueAt(i, c).toString(); };
    // Nulls stay nulls here, so ValidarRegistros can tell a missing account from account 0.
    const auto inteiro = [&ds](int i, const TField &c) {
        const TVariant v = ds.ValueAt(i, c);
        return v.isNullOrUnassigned() ? std::nullopt : std::optional<int>(int(v.toInt()));
    };
    const auto dia = [&ds](int i, const TField &c) {
        const TVariant v = ds.ValueAt(i, c);
        return v.isNullOrUnassigned() ? QDate() : v.toDateTime().date();
    };
    // Only what the type's lines read: its own date, the check of payable settlements, the
    // category where there are exceptions, the shares where there are some.
    const bool comExcecoes = !m_excecoes.isEmpty();
    // Computed once before the loop, which may run over many rows.
    const bool comRateios = !rateios.isEmpty();
    const int total = ds.RecordCount();
    for (int i = 0; i < total; ++i) {
        TSapiensLancamento l;
        l.Movimento = texto(i, movimento);
        l.Numero = inteiro(i, numero).value_or(0);
        if (m_tipo == teContasPagarEmissao)
            l.Emissao = dia(i, emissao);
        else if (m_tipo == teContasReceberEmissao)
            l.NfEmissao = dia(i, nfEmissao);
        else
            l.Liquidado = dia(i, liquidado);
        l.Valor = ds.ValueAt(i, valor).toCurrency();
        const TVariant vf = ds.ValueAt(i, valorFinal);
        // An entry without a final amount takes its own amount. The difference is then zero and a
        // settlement writes a single line.
        l.ValorFinal = vf.isNullOrUnassigned() ? l.Valor : vf.toCurrency();
        // With no exceptions the id may stay empty, since looking it up in an empty set fails
        // either way.
        if (comExcecoes)
            l.CategoriaId = texto(i, categoria).trimmed();
        l.CategoriaContabilConta = inteiro(i, categoriaConta);
        l.CategoriaHistoricoPadrao = inteiro(i, historico);
        l.ContaContabilConta = inteiro(i, conta);
        l.CategoriaTipo = texto(i, tipo);
        l.DocumentoFiscal = texto(i, documento).trimmed();
        if (m_tipo == teContasPagarBaixa)
            l.ChequeNumero = texto(i, cheque).trimmed();
        l.PessoaRazaoSocial = texto(i, razao);
        if (comRateios) {
            // The lookup does not insert, so an entry without shares keeps an empty list, and
            // ValidarRegistros decides whether that is allowed.
            const auto partes = rateios.constFind(texto(i, codigo).trimmed());
            if (partes != rateios.constEnd())
                l.Rateios = *partes;
        }
        r.push_back(std::move(l));
    }
    return r;
}

void TDmSapiens::ValidarRegistros()
{
    Sapiens::ValidarRegistros(m_tipo, Config, m_excecoes, Registros());
}

QByteArray TDmSapiens::ExportarArquivo()
{
    // Checked here as well as in GerarArquivo, so a missing batch number stops the export before
    // the rows are read.
    ORBENTA_ASSERT_MSG(Config.Lote != 0, QStringLiteral("Lote da exportação Sapiens não informado."));
    // Registros gives no entries for a closed set, and without this check the export would quietly
    // produce an empty file.
    ORBENTA_ASSERT_MSG(cdsLancamentos->Active() && cdsRateio->Active(),
                       QStringLiteral("Lançamentos do Sapiens não abertos."));
    return Sapiens::GerarArquivo(m_tipo, Config, m_excecoes, Registros());
}

void TDmSapiens::Exportar(QStringList &Arquivo)
{
    ORBENTA_ASSERT_MSG(Config.Lote != 0, QStringLiteral("Lote da exportação Sapiens não informado."));
    ORBENTA_ASSERT_MSG(cdsLancamentos->Active() && cdsRateio->Active(),
                       QStringLiteral("Lançamentos do Sapiens não abertos."));
    // Emptied before generating, so after a validation error the caller does not hold the lines of
    // an earlier export.
    Arquivo.clear();
    Arquivo = Sapiens::Gerar(m_tipo, Config, m_excecoes, Registros());
}

// Leaves Config.Lote alone, since the batch number comes from ProximoLote. It has to run before
// Abrir, or the calculated accounts would use old settings.
void TDmSapiens::CarregarConfiguracoes()
{
    Config.Empresa = spParametro("SapiensEmpresa");
    Config.Filial = spParametro("SapiensFilial");
    Config.ContaCliente = spParametro("SapiensContaCliente");
    Config.ContaClienteDesconto = spParametro("SapiensContaClienteDesconto");
    Config.ContaClienteJuro = spParametro("SapiensContaClienteJuro");
    Config.ContaFornecedor = spParametro("SapiensContaFornecedor");
    Config.ContaFornecedorDesconto = spParametro("SapiensContaFornecedorDesconto");
    Config.ContaFornecedorJuro = spParametro("SapiensContaFornecedorJuro");
}

// Returns the stored function by reference, so a caller can put another source in its place. The
// default asks the server for the next value of the SAPIENS_GEN generator.
TDmSapiens::TFonteLote &TDmSapiens::FonteLote()
{
    static TFonteLote fonte = [] {
        // The connection is looked up at each call, not when the static is created, so a later
        // reconnection is picked up.
        TClientConnection *conexao = TClientConnection::Current();
        if (!conexao)
            throw EError(QStringLiteral("Sem conexão com o servidor."));
        return int(
            TROServerMethodsAdapter(conexao->DataSnapService()).GetGeneratorValue(QStringLiteral("SAPIENS_GEN")));
    };
    return fonte;
}

int TDmSapiens::ProximoLote()
{
    const int lote = FonteLote()();
    // A batch of 0 would only fail later, at the assertions of the export, so a number that is not
    // positive is refused here.
    if (lote <= 0)
        throw EError(QStringLiteral("O servidor não deu o número do lote do Sapiens."));
    return lote;
}

// Registers the parameters that CarregarConfiguracoes reads; spParametro gives 0 for names that
// are not registered.
void RegistrarParametrosSapiens()
{
    TParamManager &m = GetParamManager();
    for (const char *nome : {"SapiensEmpresa", "SapiensFilial", "SapiensContaCliente", "SapiensContaClienteDesconto",
                             "SapiensContaClienteJuro", "SapiensContaFornecedor", "SapiensContaFornecedorDesconto",
                             "SapiensContaFornecedorJuro"}) {
        const QString n = QString::fromLatin1(nome);
        // Skipping names already present lets this run more than once. These settings are kept per
        // company, with 0 as the default.
        if (!m.HasParam(n))
            m.RegisterParam(n, 0, ssCompany, psRemote, peEncryptionOff);
    }
    // The folder is kept per user, unlike the accounting settings.
    if (!m.HasParam(QStringLiteral("SapiensPastaPadrao")))
        m.RegisterParam(QStringLiteral("SapiensPastaPadrao"), QString(), ssUser, psRemote, peEncryptionOff);
}
