// CNAB 240 return readers of banks 133 and 756 (same positions) with the event codes each
// bank registers; all readers are registered from here too.

#include "Retorno.h"
#include "RetornoLeitores.h"

namespace {

// Serves both banks with one class, since the bank code in the line itself picks the set of events
// to look in. Segment T fills the numbers and the event, segment U the value and the dates, so a
// record is complete only after both were read into it.
class TRetornoCNAB240 : public TLeitorRetorno240
{
public:
    QString ObterCodigoBanco(const QString &l) override { return RetornoCampo(l, 1, 3); }
    QString ObterCodigoMovimento(const QString &l) override { return RetornoCampo(l, 16, 2); }
    void LerSegmentoT(const QString &l, TRegistroRetorno &r) override
    {
        r.SetNumeroBanco(RetornoCampo(l, 38, 20));
        r.SetNumero(RetornoCampo(l, 106, 25));
        const QString movimento = ObterCodigoMovimento(l);
        // The key is the bank and the two-character code as text, so "06" must have been
        // registered with its zero. Both numbers are already in the record if the lookup fails and
        // this throws.
        const TOcorrenciaDetalhada *o = LeitorRetornoFactory().Ocorrencia(ObterCodigoBanco(l), movimento);
        if (!o)
            throw ECNAB(QStringLiteral("Ocorrência %1 não suportada").arg(movimento));
        r.OcorrenciaDetalhada = o;
        // The general class comes from the registered event, so changing how a code is treated is
        // done in the lists of RegistrarRetorno240, not here.
        r.Ocorrencia = o->Comportamento;
    }
    void LerSegmentoU(const QString &l, TRegistroRetorno &r) override
    {
        // Fifteen digits with two implied decimals: "000000000012345" is 123.45.
        r.ValorFinal = RetornoValor(l, 78, 15);
        r.DataOcorrencia = RetornoData240(l, 138);
        r.DataCredito = RetornoData240(l, 146);
    }
};

// One row of the tables below, which retorno240Registrar turns into registered events.
struct TCodigoRetorno240
{
    // Two digits with the leading zero, exactly as the line carries them.
    const char *codigo;
    // UTF-8 bytes, since they are decoded with fromUtf8; the accents depend on it.
    const char *descricao;
};

// The codes both banks register, with their descriptions as the banks give them.
const TCodigoRetorno240 retorno240Comuns[] = {
    {"02", "Entrada Confirmada"},
    {"03", "Entrada Rejeitada"},
    {"04", "Transferência de Carteira/Entrada"},
    {"05", "Transferência de Carteira/Baixa"},
    {"06", "Liquidação"},
    {"07", "Confirmação do Recebimento da Instrução de Desconto"},
    {"08", "Confirmação do Recebimento do Cancelamento do Desconto"},
    {"09", "Baixa"},
    {"11", "Títulos em Carteira (Em Ser)"},
    {"12", "Confirmação Recebimento Instrução de Abatimento"},
    {"13", "Confirmação Recebimento Instrução de Cancelamento Abatimento"},
    {"14", "Confirmação Recebimento Instrução Alteração de Vencimento"},
    {"17", "Liquidação Após Baixa ou Liquidação Título Não Registrado"},
    {"19", "Confirmação Recebimento Instrução de Protesto"},
    {"20", "Confirmação Recebimento Instrução de Sustação/Cancelamento de Protesto"},
    {"23", "Remessa a Cartório (Aponte em Cartório)"},
    {"24", "Retirada de Cartório e Manutenção em Carteira"},
    {"25", "Protestado e Baixado (Baixa por Ter Sido Protestado)"},
    {"26", "Instrução Rejeitada"},
    {"27", "Confirmação do Pedido de Alteração de Outros Dados"},
    {"28", "Débito de Tarifas/Custas"},
    {"29", "Ocorrências do Pagador"},
    {"30", "Alteração de Dados Rejeitada"},
    {"33", "Confirmação da Alteração dos Dados do Rateio de Crédito"},
    {"34", "Confirmação do Cancelamento dos Dados do Rateio de Crédito"},
    {"35", "Confirmação do Desagendamento do Débito Automático"},
    {"36", "Confirmação de envio de e-mail/SMS"},
    {"37", "Envio de e-mail/SMS rejeitado"},
    {"38", "Confirmação de alteração do Prazo Limite de Recebimento (a data deve ser"},
    {"39", "Confirmação de Dispensa de Prazo Limite de Recebimento\""},
    {"40", "Confirmação da alteração do número do título dado pelo beneficiário"},
    {"41", "Confirmação da alteração do número controle do Participante"},
    {"42", "Confirmação da alteração dos dados do Pagador"},
    {"43", "Confirmação da alteração dos dados do Sacador/Avalista"},
    {"44", "Título pago com cheque devolvido"},
    {"45", "Título pago com cheque compensado"},
    {"46", "Instrução para cancelar protesto confirmada"},
    {"47", "Instrução para protesto para fins falimentares confirmada"},
    {"48", "Confirmação de instrução de transferência de carteira/modalidade de cobrança"},
    {"49", "Alteração de contrato de cobrança"},
    {"50", "Título pago com cheque pendente de liquidação"},
    {"51", "Título DDA reconhecido pelo pagador"},
    {"52", "Título DDA não reconhecido pelo pagador"},
    {"53", "Título DDA recusado pela CIP"},
    {"54", "Confirmação da Instrução de Baixa de Título Negativado sem Protesto"},
};

// Not among the payment codes of the bank, so 73 is registered as an ignored event.
const TCodigoRetorno240 retorno240Banco133[] = {
    {"73", "Confirmação recebimento pedido de negativação"},
};

// Of these only 15 is a payment, through liquidacao756; the rest are ignored. None repeats a code
// of the common table.
const TCodigoRetorno240 retorno240Banco756[] = {
    {"15", "Franco de Pagamento"},
    {"55", "Confirmação de Pedido de Dispensa de Multa"},
    {"56", "Confirmação do Pedido de Cobrança de Multa"},
    {"57", "Confirmação do Pedido de Alteração de Cobrança de Juros"},
    {"58", "Confirmação do Pedido de Alteração do Valor/Data de Desconto"},
    {"59", "Confirmação do Pedido de Alteração do Beneficiário do Título"},
    {"60", "Confirmação do Pedido de Dispensa de Juros de Mora\""},
};

// Registers one table for one bank. N is deduced from the array, so rows can be added without
// keeping a count, and the payment codes are passed in because the same table is classed
// differently by each bank.
template <std::size_t N> void retorno240Registrar(TLeitorRetornoFactory &fabrica, const QString &banco,
                                                  const TCodigoRetorno240 (&codigos)[N], const QList<int> &liquidacao)
{
    for (const TCodigoRetorno240 &c : codigos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        const int n = codigo.toInt();
        // Codes 2 and 3 are decided before the list is consulted. A code that fits nowhere is
        // still registered, as ignored: without an entry LerSegmentoT would refuse the line
        // instead of passing over the event.
        const TOcorrenciaRetorno classe = n == 2                   ? TOcorrenciaRetorno::orEntradaConfirmada
                                          : n == 3                 ? TOcorrenciaRetorno::orEntradaRejeitada
                                          : liquidacao.contains(n) ? TOcorrenciaRetorno::orLiquidacao
                                                                   : TOcorrenciaRetorno::orIgnorar;
        fabrica.RegistrarOcorrencia(banco, codigo, QString::fromUtf8(c.descricao), classe);
    }
}

} // namespace

void RegistrarRetorno240(TLeitorRetornoFactory &fabrica)
{
    using F = TLeitorRetornoFactory;
    // The same common code can differ between the banks: 45 is a payment for 133 and ignored for
    // 756, while 5 is the reverse.
    const QList<int> liquidacao133{6, 17, 45}, liquidacao756{5, 6, 15, 17};
    const QString b133 = QStringLiteral("133"), b756 = QStringLiteral("756");
    fabrica.RegistrarLeitorRetorno(
        b133, [] { return std::make_unique<TRetornoCNAB240>(); }, F::tcCNAB240);
    // The common table is registered once for each bank, as the lookup goes by bank.
    retorno240Registrar(fabrica, b133, retorno240Comuns, liquidacao133);
    retorno240Registrar(fabrica, b133, retorno240Banco133, liquidacao133);
    fabrica.RegistrarLeitorRetorno(
        b756, [] { return std::make_unique<TRetornoCNAB240>(); }, F::tcCNAB240);
    retorno240Registrar(fabrica, b756, retorno240Comuns, liquidacao756);
    retorno240Registrar(fabrica, b756, retorno240Banco756, liquidacao756);
}

// A new unit of readers has to be called from here to take part. No pair of bank and format
// repeats among the four: 756 occurs twice, once for CNAB 240 above and once for CNAB 400.
void RegistrarLeitoresRetorno(TLeitorRetornoFactory &fabrica)
{
    RegistrarRetorno001033104(fabrica);
    RegistrarRetorno240(fabrica);
    RegistrarRetorno237341409(fabrica);
    RegistrarRetorno422748756(fabrica);
}
