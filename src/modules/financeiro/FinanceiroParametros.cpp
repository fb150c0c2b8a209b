/*
 * Registers the finance settings with their defaults and supplies the stock text of the collection
 * letter. RegistrarParametrosFinanceiro makes one pass over the names, and finParametro, through
 * which each of them goes, skips a name the manager already holds, so running the registration
 * twice adds nothing. The letter text is itself one of the defaults.
 */
#include "FinanceiroParametros.h"

#include "core/ParamManager.h"

namespace {

// The scope is per company unless the call passes another one. Remote storage and no encryption
// are fixed here for the whole list, so a setting that needs other values must be registered
// directly on the manager.
void finParametro(TParamManager &m, const char *nome, const QVariant &padrao, TParamSystemScope escopo = ssCompany)
{
    const QString n = QString::fromLatin1(nome);
    if (!m.HasParam(n))
        m.RegisterParam(n, padrao, escopo, psRemote, peEncryptionOff);
}

} // namespace

QString FinanceiroTextoCartaCobrancaPadrao()
{
    // Each list item is one paragraph; the join puts a blank line between two of them and none
    // after the last.
    return QStringList{
        QStringLiteral("Assim, solicitamos a quitação dos títulos em questão, evitando seu encaminhamento ao "
                       "departamento jurídico."),
        QStringLiteral(
            "No caso de eventual desacordo comercial ou de documentos já quitados, apresentamos nossas escusas e "
            "solicitamos seu contato no prazo máximo de 10 (dez) dias a fim de resolver tal pendência."),
        QStringLiteral(
            "Contando com sua compreensão ao exposto e colocando-nos ao seu inteiro dispor para esclarecer quaisquer "
            "dúvidas sobre o assunto."),
        QStringLiteral(
            "Vimos pelo presente informar que não localizamos em nosso sistema o pagamento dos títulos abaixo "
            "discriminados, oriundos de contratos firmados com nossa emissora."),
    }
        .join(QStringLiteral("\r\n\r\n"));
}

void RegistrarParametrosFinanceiro(TParamManager &m)
{
    // Typed as QString, so that these defaults enter the QVariant as text, just as 0 enters as an
    // int and false as a bool.
    const QString vazio;
    // Invoices.
    finParametro(m, "NF_CFOP", vazio);
    finParametro(m, "NFSerie", QStringLiteral("1"));
    finParametro(m, "QuantidadeDuplicatas", 0);
    finParametro(m, "NF_IgnorarCanceladaSomatorio", false);
    finParametro(m, "NFSC_SERVICO_UNICO", false);
    finParametro(m, "NFSC", false);
    finParametro(m, "DESCRICAO_NF", vazio);
    finParametro(m, "NF_InfoAdicional",
                 QStringLiteral("Isento de AIDF conforme artigo 2º, inciso I da portaria CAT 79/2003;\r\n"
                                "Não incidência de ICMS, conforme Art. 155, inciso II, § 2º, inciso X alinea \"d\" da "
                                "Constituição Federal."));
    finParametro(m, "NF_DescontoAgencia", QStringLiteral("Desconto da Agência"), ssGlobal);
    finParametro(m, "LayoutNotaFiscal", vazio);
    // Receipts.
    finParametro(m, "DESCRICAO_RECIBO", vazio);
    finParametro(m, "LayoutRecibo", vazio);
    finParametro(m, "CabecalhoRecibo", vazio);
    finParametro(m, "PermitirExcluirRecibos", false);
    // Collection: fine and interest, slip instructions, return files.
    finParametro(m, "CobrancaMulta", 0.0);
    // Written 0.0 to make the default a double; a plain 0 would register an int.
    finParametro(m, "CobrancaJurosAoMes", 0.0);
    finParametro(m, "INSTRUCOES_BOLETO", vazio);
    finParametro(m, "BaixarLancamentoLiquidado", true);
    // Checks.
    finParametro(m, "IMP_CHEQUE", 0);
    finParametro(m, "PORTA_IMP_CHEQUE", vazio);
    finParametro(m, "LayoutCheque", vazio);
    finParametro(m, "LayoutChequeCopia", vazio);
    // Collection letter.
    finParametro(m, "CartaCobrancaTitulo", QStringLiteral("Comunicado de Débito"));
    finParametro(m, "CartaCobrancaTexto", FinanceiroTextoCartaCobrancaPadrao());
    finParametro(m, "LayoutCartaCobranca", vazio);
    // Overdue clients and cost centres.
    finParametro(m, "DiasNotificarClienteEmAtraso", 7);
    // The dot is part of the key, so a lookup must spell it the same way.
    finParametro(m, "C.CustoObrigatorioPagamento", false);
    finParametro(m, "C.CustoObrigatorioRecebimento", false);
}
