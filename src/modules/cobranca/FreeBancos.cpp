// The slip rules of the eleven banks, one class per bank, each registered by its name
// "TFreeBanco" + code in the engine's registry. padN(x) below is CompletarAEsquerda(x, N, '0').

#include "FreeBoleto.h"

namespace {

// The shared left-filling with zeros that gives bar code fields their fixed width: "42" at width 7
// becomes "0000042".
QString pad(const QString &texto, int largura)
{
    return TFreeBoleto::CompletarAEsquerda(texto, largura);
}
// Goes through a number first, which drops leading zeros before the filling: an agency "0123" at
// width 3 becomes "123", where plain padding would start from four characters.
QString padNumero(const QString &texto, int largura)
{
    return pad(QString::number(TFreeBoleto::Numero(texto)), largura);
}

// The digits of `texto` times the weights at the same positions of `pesos`, summed.
int somaPonderada(const QString &texto, const QString &pesos)
{
    int soma = 0;
    // The weights start again when the text is longer than they are: bank 353 sets twelve digits
    // against 23456789, so the last four take 2, 3, 4 and 5. The weight string must not be empty,
    // as its size is the divisor.
    for (qsizetype i = 0; i < texto.size(); ++i)
        soma += TFreeBoleto::Digito(texto.at(i)) * TFreeBoleto::Digito(pesos.at(i % pesos.size()));
    return soma;
}

// From the last digit to the first with the weights 2 to 9, then 2 again.
int somaPesos2a9(const QString &texto)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += TFreeBoleto::Digito(texto.at(i)) * peso;
        // After 9 the weight returns to 2. For "123" the sum is 3*2 + 2*3 + 1*4 = 16.
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma;
}

// Sets a default and keeps what the caller has already chosen. Where a bank assigns a field
// directly instead, the caller's value is replaced.
void seVazio(QString &campo, const QString &valor)
{
    if (campo.isEmpty())
        campo = valor;
}

// Stops at the first broken rule, so the user sees one message at a time. Being noreturn, it lets
// the checks below go on without an else. Fields padded before the failure stay padded.
[[noreturn]] void falhar(const QString &mensagem)
{
    throw EFreeBoleto(mensagem);
}

// ---------------------------------------------------------------------------------------------
class TFreeBanco001 : public TFreeClasseBanco
{
public:
    // Modulo 11 can give 10, which does not fit in one position; this bank prints X for it.
    static QString Digito(const QString &t)
    {
        const QString r = TFreeBoleto::Modulo11(t, 9);
        return r == QLatin1String("10") ? QStringLiteral("X") : r;
    }
    // The length of the convênio selects the layout, and each one fills the 25 positions of the
    // bar code's free field. With 4 digits it is 4 + 7 + 4 + 8 + 2, with 6 it is 6 + 17 + 2, and
    // with 7 it is 6 + 7 + 10 + 2. Agencia, Codigo and Carteira are joined as they stand, so they
    // must already have their full width.
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        const QString &conv = c.Banco001.Convenio;
        switch (conv.size()) {
        case 4: return pad(conv, 4) + pad(b.NossoNumero, 7) + c.Agencia + c.Codigo + b.Carteira;
        case 6: return pad(conv, 6) + pad(b.NossoNumero, 17) + QStringLiteral("21");
        case 7: return QStringLiteral("000000") + pad(conv, 7) + pad(b.NossoNumero, 10) + b.Carteira;
        // Reached if this is called without ChecarDadosIniciais, which refuses other lengths.
        default: return {};
        }
    }
    QString GetCodigoBanco() override { return QStringLiteral("001"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("001-9"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        // The agency is cut to four characters and its digit is calculated afresh, so a digit
        // typed after the agency is not printed.
        const TBeneficiario &c = b.Beneficiario();
        const QString ag = c.Agencia.left(4);
        return QStringLiteral("%1-%2 / %3-%4").arg(ag, Digito(ag), c.ContaCorrente, c.DigitoConta());
    }
    // A convênio of 6 or 7 digits gives 17 digits in all and no check digit. The 4-digit one is
    // widened to 6, followed by 5 digits of the number and the digit: convênio 1234 and number 56
    // print as 00123400056 plus a dash and the digit.
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        const QString &conv = b.Beneficiario().Banco001.Convenio;
        if (conv.size() == 6)
            return pad(conv, 6) + pad(b.NossoNumero, 11);
        if (conv.size() == 7)
            return pad(conv, 7) + pad(b.NossoNumero, 10);
        const QString t = pad(conv, 6) + pad(b.NossoNumero, 5);
        return t + QLatin1Char('-') + Digito(t);
    }
    QString GetNomeBanco() override { return QStringLiteral("Banco do Brasil"); }
    // Settles the convênio that the layouts above branch on. The reference matters: when the
    // convênio is empty, the beneficiary's code is written into it, and the other methods then
    // read that value.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        QString &conv = b.Beneficiario().Banco001.Convenio;
        if (conv.isEmpty())
            conv = b.Beneficiario().Codigo;
        if (conv.isEmpty())
            falhar(QStringLiteral("É necessário informar o código do beneficiário (convênio)!"));
        if (conv.size() > 7)
            falhar(QStringLiteral("Convênios com mais de 7 dígitos não são suportados!"));
        if (conv.size() == 4 && b.NossoNumero.size() > 7)
            falhar(QStringLiteral("O tamanho do Nosso Número não pode ser maior que 7 caracteres!"));
        if ((conv.size() == 6 || conv.size() == 7) && b.NossoNumero.size() > 10)
            falhar(QStringLiteral("O tamanho do Nosso Número não pode ser maior que 10 caracteres!"));
        // The bank has no slip layout for the other lengths.
        if (conv.size() != 4 && conv.size() != 6 && conv.size() != 7)
            falhar(QStringLiteral("Convênios de %1 dígitos não são suportados: o convênio deve ter 4, 6 ou 7 dígitos!")
                       .arg(conv.size()));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.Aceite, QStringLiteral("N"));
        seVazio(b.Carteira, QStringLiteral("18"));
        seVazio(b.EspecieDoc, QStringLiteral("DS"));
        // Replaces any payment place set earlier, unlike the four defaults above.
        b.LocalPagamento = QStringLiteral("Pagável em qualquer banco");
        b.ExibirTaxaMultaJurosEmReais = true;
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco033 : public TFreeClasseBanco
{
public:
    // The code's length is the switch between the two layouts of this bank. The digit, the free
    // field, both printed texts and the checks ask it, so they have to change together.
    static bool Longo(const TFreeBoleto &b) { return b.Beneficiario().Codigo.size() == 11; }
    static QString Digito(const TFreeBoleto &b)
    {
        if (Longo(b)) {
            // Ten digits against ten weights, and the digit brings the sum up to the next multiple
            // of 10. Agency 123 and number 43 give 7 + 6 + 3 + 28 + 9 = 53, so the digit is 7.
            const int soma = somaPonderada(padNumero(b.Beneficiario().Agencia, 3) + pad(b.NossoNumero, 7),
                                           QStringLiteral("7319731973"));
            return QString::number(soma % 10 == 0 ? 0 : 10 - soma % 10);
        }
        // For number 42 the sum is 2*2 + 4*3 = 16, the remainder is 5 and the digit 6. Remainders
        // 0 and 1 would lead to 11 and 10, which are not single digits, so they become 0.
        const int r = somaPesos2a9(pad(b.NossoNumero, 12)) % 11;
        if (r == 0 || r == 1)
            return QStringLiteral("0");
        return r == 10 ? QStringLiteral("1") : QString::number(11 - r);
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const QString &codigo = b.Beneficiario().Codigo;
        // The 7-digit layout is 1 + 7 + 13 + 1 + 3 = 25 positions, the 13 being the 12-digit
        // number followed by its check digit. It ends with the carteira, which is why the checks
        // restrict that value.
        if (!Longo(b))
            return QStringLiteral("9") + codigo + pad(b.NossoNumero + Digito(b), 13) + QStringLiteral("0") + b.Carteira;
        // The long layout has 11 + 7 + 2 + 3 = 23 digits here, and the two check digits found
        // below complete the 25.
        const QString base = codigo + pad(b.NossoNumero, 7) + QStringLiteral("00") + QStringLiteral("033");
        QString d1 = TFreeBoleto::Modulo10(base);
        // The second digit covers the first one too. A remainder of 1 yields no usable second
        // digit, so the first is raised by one, 9 going to 0, and the second is calculated again
        // from the changed text.
        for (;;) {
            int resto = 0;
            const QString d2 = TFreeBoleto::Modulo11(base + d1, 7, &resto);
            if (resto != 1)
                return base + d1 + d2;
            d1 = d1 == QLatin1String("9") ? QStringLiteral("0") : QString::number(d1.toInt() + 1);
        }
    }
    QString GetCodigoBanco() override { return QStringLiteral("033"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("033-7"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const QString &c = b.Beneficiario().Codigo;
        // The 11 digits are grouped 3, 2, 5 and 1: 12345678901 prints as 123.45.67890.1.
        if (Longo(b))
            return c.mid(0, 3) + QLatin1Char('.') + c.mid(3, 2) + QLatin1Char('.') + c.mid(5, 5) + QLatin1Char('.')
                   + c.mid(10, 1);
        return b.Beneficiario().Agencia + QLatin1Char(' ') + c;
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        if (Longo(b))
            return padNumero(b.Beneficiario().Agencia, 3) + QLatin1Char(' ') + pad(b.NossoNumero, 7) + QLatin1Char('-')
                   + Digito(b);
        return pad(b.NossoNumero, 12) + QLatin1Char('-') + Digito(b);
    }
    QString GetNomeBanco() override { return QStringLiteral("Santander"); }
    // Also normalises the slip: the number is stored back at 7 or 12 digits, according to the
    // layout. The carteira and the account digit are tested for the 7-digit code alone; the long
    // layout does not put the carteira in its free field.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        const qsizetype n = b.Beneficiario().Codigo.size();
        if (n != 7 && n != 11)
            falhar(QStringLiteral("O código do beneficiário deve ter 7 ou 11 dígitos!"));
        if (n == 11) {
            if (b.NossoNumero.size() > 7)
                falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"));
            b.NossoNumero = pad(b.NossoNumero, 7);
        } else {
            if (b.NossoNumero.size() > 12)
                falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 12 caracteres!"));
            b.NossoNumero = pad(b.NossoNumero, 12);
            if (b.Carteira != QLatin1String("101") && b.Carteira != QLatin1String("102")
                && b.Carteira != QLatin1String("201"))
                falhar(QStringLiteral("A carteira deve ser 101 (Cobrança Simples Rápida COM Registro),\r"
                                      "102 (Cobrança simples SEM Registro) ou 201 (Penhor)"));
            if (b.Beneficiario().ContaDV.isNull())
                falhar(QStringLiteral("Informe o dígito da conta corrente."));
        }
        if (b.Beneficiario().Agencia.isEmpty())
            falhar(QStringLiteral("Defina a agência bancária!"));
    }
    // These three fields are assigned, so values given by the caller do not survive. The carteira
    // has no default here.
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        b.Especie = QStringLiteral("R$");
        b.EspecieDoc = QStringLiteral("DS");
        b.Aceite = QStringLiteral("N");
        if (b.Carteira == QLatin1String("101"))
            b.SetCarteiraDescricao(QStringLiteral("Cobrança Simples RCR"));
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco104 : public TFreeClasseBanco
{
public:
    // Any two-character result of modulo 11 is reduced to 0, so the digit fills exactly one
    // position.
    static QString Digito(const QString &t)
    {
        const QString r = TFreeBoleto::Modulo11(t, 9);
        return r.size() == 2 ? QStringLiteral("0") : r;
    }
    // Carteiras 01 and 02 use a 17-digit number and spread it over the free field; 12 and 14 use
    // the other layouts.
    static bool ModoR(const TFreeBoleto &b)
    {
        return b.Carteira == QLatin1String("01") || b.Carteira == QLatin1String("02");
    }
    // Looks at the fifth to seventh digits of the code: 123487000012345 with carteira 14
    // qualifies.
    static bool S870(const TFreeBoleto &b)
    {
        return b.Carteira == QLatin1String("14") && b.Beneficiario().Codigo.mid(4, 3) == QLatin1String("870");
    }
    // The leading digits of the bank's number: 1 or 2 for carteiras 01 and 02 (the conversion to a
    // number drops the zero), 9 for 12, and for 14 either 8 or 82 depending on S870.
    static QString Prefixo(const TFreeBoleto &b)
    {
        if (ModoR(b))
            return QString::number(b.Carteira.toInt());
        if (b.Carteira == QLatin1String("12"))
            return QStringLiteral("9");
        return S870(b) ? QStringLiteral("8") : QStringLiteral("82");
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const QString &codigo = b.Beneficiario().Codigo;
        // Built from the printed number, so the positions read below depend on the exact format
        // that GetNossoNumero returns, including the dash and digit at its end.
        const QString nn = GetNossoNumero(b);
        if (ModoR(b)) {
            // Codes below 1100000 get their check digit appended, so a 6-digit code fills the same
            // 7 positions as a larger 7-digit one.
            const QString c = TFreeBoleto::Numero(codigo) < 1100000 ? codigo + Digito(codigo) : codigo;
            // Interleaves the 17-digit number with its first two digits. Number 42 in carteira 01
            // is 14000000000000042 and contributes 000, 1, 000, 4 and 000000042. With the 7
            // positions of the code that makes 24, and the digit over all of them is the 25th.
            const QString livre = c + nn.mid(2, 3) + nn.at(0) + nn.mid(5, 3) + nn.at(1) + nn.mid(8, 9);
            return livre + Digito(livre);
        }
        // 5 digits from the end of the code, 4 of the agency, the fixed 87 and 14 of the number
        // make 25.
        if (S870(b))
            return codigo.right(5) + pad(b.Beneficiario().Agencia, 4) + QStringLiteral("87") + pad(b.NossoNumero, 14);
        // Drops the dash and check digit, leaving 10 digits before the 15 of the code.
        return nn.left(nn.size() - 2) + codigo;
    }
    QString GetCodigoBanco() override { return QStringLiteral("104"); }
    QString GetCodigoBancoComDigito() override { return GetCodigoBanco() + QStringLiteral("-0"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const QString &codigo = b.Beneficiario().Codigo;
        QString t = codigo + QLatin1Char('-') + Digito(codigo);
        if (ModoR(b))
            return b.Beneficiario().Agencia + QLatin1Char('/') + t;
        // The second position counts the point just inserted: 123487000012345 becomes
        // 1234.870.00012345, followed by the dash and digit.
        t.insert(4, QLatin1Char('.'));
        t.insert(8, QLatin1Char('.'));
        return t;
    }
    // Outside carteiras 01 and 02 the zeros go between prefix and number, up to the width chosen
    // by ChecarDadosIniciais. Number 42 in carteira 12 gives 9000000042, and in a 14 without 870
    // it gives 8200000042. That check has to run first on the same object.
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        const QString prefixo = Prefixo(b);
        const QString t = ModoR(b) ? prefixo + QStringLiteral("4") + pad(b.NossoNumero, 15)
                                   : prefixo + pad(b.NossoNumero, m_tamanhoNossoNumero - int(prefixo.size()));
        return t + QLatin1Char('-') + Digito(t);
    }
    QString GetNomeBanco() override { return QStringLiteral("Caixa"); }
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        const QString &codigo = b.Beneficiario().Codigo;
        if (ModoR(b)) {
            m_tamanhoNossoNumero = 17;
            if (codigo.size() > 7)
                falhar(QStringLiteral("Código do Beneficiário precisa ter até %1 dígitos!").arg(7));
        } else {
            if (b.Carteira != QLatin1String("12") && b.Carteira != QLatin1String("14"))
                falhar(QStringLiteral("Carteira %1 não suportada!").arg(b.Carteira));
            if (codigo.size() != 15)
                falhar(QStringLiteral("Código do Beneficiário precisa ter %1 dígitos!").arg(15));
            // Both branches set the width anew, so one left by an earlier slip does not carry
            // over. The 15 belongs to the 870 codes, whose free field takes 14 digits after the
            // prefix 8.
            m_tamanhoNossoNumero = S870(b) ? 15 : 10;
        }
        if (b.NossoNumero.size() > m_tamanhoNossoNumero)
            falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que %1 caracteres!")
                       .arg(m_tamanhoNossoNumero));
        if (b.Beneficiario().Agencia.isEmpty())
            falhar(QStringLiteral("Defina a agência bancária!"));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.Aceite, QStringLiteral("N"));
        seVazio(b.EspecieDoc, QStringLiteral("DS"));
        if (b.Carteira == QLatin1String("01"))
            b.SetCarteiraDescricao(QStringLiteral("RG"));
        else if (b.Carteira == QLatin1String("02"))
            b.SetCarteiraDescricao(QStringLiteral("SR"));
        b.LocalPagamento = QStringLiteral("Em toda a rede bancária e seus correspondentes até o valor limite");
        // Assigns the whole list, so messages already on the slip are replaced.
        b.Mensagem = QStringList{
            QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)"),
            QStringLiteral("Para pessoas com deficiência auditiva ou de fala: 0800 726 2492"),
            QStringLiteral("Ouvidoria: 0800 725 7474"),
            QStringLiteral("caixa.gov.br"),
        };
    }

private:
    // State passed from ChecarDadosIniciais to GetNossoNumero. The initial 10 would be too short
    // for an 870 code, which is one reason the check cannot be skipped.
    int m_tamanhoNossoNumero = 10;
};

// ---------------------------------------------------------------------------------------------
// Banks 133 and 237 share the digit rule: modulo 11 of carteira + number, "P" for remainder 1.
QString digitoCarteiraP(const QString &t)
{
    int resto = 0;
    const QString r = TFreeBoleto::Modulo11(t, 7, &resto);
    // Subtracting remainders 1 and 0 from 11 would give 10 and 11, neither of which is one
    // character, so they become P and 0. Other remainders use the digit Modulo11 returned.
    if (resto == 1)
        return QStringLiteral("P");
    return resto == 0 ? QStringLiteral("0") : r;
}

class TFreeBanco133 : public TFreeClasseBanco
{
public:
    // 4 + 2 + 11 + 7 + 1 = 25 positions. The fields are padded at each use because this bank's
    // check measures them without storing the padded form; bank 237 does the reverse.
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return pad(c.Agencia, 4) + b.Carteira + pad(b.NossoNumero, 11) + pad(c.ContaCorrente, 7) + QStringLiteral("0");
    }
    QString GetCodigoBanco() override { return QStringLiteral("133"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("133-0"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return pad(c.Agencia, 4) + QLatin1Char('/') + pad(c.ContaCorrente, 7) + QLatin1Char('-') + c.DigitoConta();
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        // The digit is taken over the padded number without the slash, so it matches the digits
        // that are printed.
        return b.Carteira + QLatin1Char('/') + pad(b.NossoNumero, 11) + QLatin1Char('-')
               + digitoCarteiraP(b.Carteira + pad(b.NossoNumero, 11));
    }
    QString GetNomeBanco() override { return QStringLiteral("Cresol"); }
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        if (b.NossoNumero.size() > 11)
            falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 11 caracteres!"));
        if (b.Beneficiario().ContaCorrente.size() > 7)
            falhar(QStringLiteral("A conta corrente não pode ter mais que 7 dígitos!"));
        if (b.Beneficiario().Agencia.size() > 4)
            falhar(QStringLiteral("A agência deve ter 4 dígitos!"));
        if (b.Carteira.size() != 2)
            falhar(QStringLiteral("A carteira deve possuir 2 dígitos!"));
    }
    // The carteira is fixed at 09 whatever the caller chose. Since it enters both the free field
    // and the check digit, this has to run before either is asked for.
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        b.Especie = QStringLiteral("R$");
        b.EspecieDoc = QStringLiteral("DM");
        b.Aceite = QStringLiteral("N");
        b.Carteira = QStringLiteral("09");
        b.LocalPagamento = QStringLiteral("Pagar preferencialmente na Rede Cresol");
    }
};

// Same field order as bank 133, but the padding is done once in ChecarDadosIniciais and the other
// methods join the fields bare. Asking for the free field before that check could give fewer than
// 25 positions.
class TFreeBanco237 : public TFreeClasseBanco
{
public:
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return c.Agencia + b.Carteira + b.NossoNumero + c.ContaCorrente + QStringLiteral("0");
    }
    QString GetCodigoBanco() override { return QStringLiteral("237"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("237-2"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return c.Agencia.left(4) + QLatin1Char('/') + c.ContaCorrente + QLatin1Char('-') + c.DigitoConta();
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        return b.Carteira + QLatin1Char('/') + b.NossoNumero + QLatin1Char('-')
               + digitoCarteiraP(b.Carteira + b.NossoNumero);
    }
    QString GetNomeBanco() override { return QStringLiteral("Bradesco"); }
    // Each field is measured before it is padded and then stored back through the reference:
    // number 11, account 7, agency 4. With the 2-digit carteira and the closing zero these make up
    // the 25 positions.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TBeneficiario &c = b.Beneficiario();
        if (b.NossoNumero.size() > 11)
            falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 11 caracteres!"));
        b.NossoNumero = pad(b.NossoNumero, 11);
        if (c.ContaCorrente.size() > 7)
            falhar(QStringLiteral("A conta corrente não pode ter mais que 7 dígitos!"));
        c.ContaCorrente = pad(c.ContaCorrente, 7);
        if (c.Agencia.size() > 4)
            falhar(QStringLiteral("A agência deve ter 4 dígitos!"));
        c.Agencia = pad(c.Agencia, 4);
        if (b.Carteira.size() != 2)
            falhar(QStringLiteral("A carteira deve possuir 2 dígitos!"));
    }
    // The carteira gets no default, so a slip that leaves it empty is refused by the length check.
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("DM"));
        seVazio(b.Aceite, QStringLiteral("N"));
        b.LocalPagamento = QStringLiteral("Pagável preferencialmente na Rede Bradesco ou Bradesco Expresso");
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco341 : public TFreeClasseBanco
{
public:
    // A substring search, so it is meaningful for a complete three-digit carteira: "10" or an
    // empty text would match as well. ChecarDadosIniciais tests the length before it asks.
    static bool GrupoA(const QString &c) { return QStringLiteral("106 107 122 142 143 195 196 198").contains(c); }
    static bool GrupoB(const QString &c) { return QStringLiteral("126 131 146 150 168").contains(c); }
    // For the carteiras of GrupoB the digit covers carteira and number, 11 digits; for the others
    // agency and account come in front, 20 digits in all. The same digit appears in print and in
    // the free field.
    static QString Dac(const TFreeBoleto &b)
    {
        if (GrupoB(b.Carteira))
            return TFreeBoleto::Modulo10(pad(b.Carteira, 3) + pad(b.NossoNumero, 8));
        return TFreeBoleto::Modulo10(padNumero(b.Beneficiario().Agencia, 4) + pad(b.Beneficiario().ContaCorrente, 5)
                                     + pad(b.Carteira, 3) + pad(b.NossoNumero, 8));
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        if (GrupoA(b.Carteira)) {
            // GrupoA carries the document number and the beneficiary's code in place of agency and
            // account: 3 + 8 + 7 + 5 = 23, then a digit over those and a closing zero.
            const QString t = b.Carteira + pad(b.NossoNumero, 8) + pad(b.Documento, 7) + pad(c.Codigo, 5);
            return t + TFreeBoleto::Modulo10(t) + QStringLiteral("0");
        }
        // The general layout is 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25. The agency goes through a number,
        // so extra zeros in front of it do not widen the field.
        return b.Carteira + pad(b.NossoNumero, 8) + Dac(b) + padNumero(c.Agencia, 4) + pad(c.ContaCorrente, 5)
               + c.DigitoConta() + QStringLiteral("000");
    }
    QString GetCodigoBanco() override { return QStringLiteral("341"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("341-7"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return c.Agencia + QLatin1Char('/') + c.ContaCorrente + QLatin1Char('-') + c.DigitoConta();
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        return b.Carteira + QLatin1Char('/') + pad(b.NossoNumero, 8) + QLatin1Char('-') + Dac(b);
    }
    QString GetNomeBanco() override { return QStringLiteral("Itau"); }
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        const TBeneficiario &c = b.Beneficiario();
        // The bank's number has 8 digits: a longer one would be cut in the bar code.
        if (b.NossoNumero.trimmed().size() > 8)
            falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 8 caracteres!"));
        b.NossoNumero = pad(b.NossoNumero, 8);
        if (c.ContaCorrente.size() != 5)
            falhar(QStringLiteral("A conta corrente deve ter 5 caracteres!"));
        // Outside GrupoA the account digit occupies a position of its own in the free field, so a
        // null or blank one is refused.
        if (c.ContaDV.isNull() || c.ContaDV.isSpace())
            falhar(QStringLiteral("Especifique o dígito da ContaCorrente!"));
        if (c.Agencia.isEmpty())
            falhar(QStringLiteral("Defina a agência bancária!"));
        if (b.Carteira.size() != 3)
            falhar(QStringLiteral("A carteira deve ter 3 caracteres!"));
        // The code is demanded for GrupoA because its layout includes it; the other carteiras do
        // not use it.
        if (GrupoA(b.Carteira) && c.Codigo.trimmed().isEmpty())
            falhar(QStringLiteral("Para a carteira ") + b.Carteira
                   + QStringLiteral(" é necessário definir o código do beneficiário!"));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("DP"));
        seVazio(b.Aceite, QStringLiteral("N"));
        b.LocalPagamento =
            QStringLiteral("Até o vencimento, preferencialmente no Itaú. Após o vencimento, somente no Itaú");
        b.ExibirTaxaMultaJurosEmReais = true;
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco353 : public TFreeClasseBanco
{
public:
    static QString GetDigitoNossoNum(const TFreeBoleto &b)
    {
        // The weights run from the left here. Number 42, padded to twelve digits, gives 4*4 + 2*5
        // = 26, remainder 4 and digit 7. Remainders 0 and 1 are used as they are, and 10 gives the
        // two characters 01.
        int r = somaPonderada(pad(b.NossoNumero, 12), QStringLiteral("23456789")) % 11;
        if (r != 0 && r != 1 && r != 10)
            r = 11 - r;
        return r == 10 ? QStringLiteral("01") : QString::number(r);
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        // 1 + 7 + 13 + 1 + 3 = 25. The ending 102 is fixed; the carteira, which defaults here to
        // the letters COB, does not enter the bar code.
        return QStringLiteral("9") + b.Beneficiario().Codigo.left(7) + pad(b.NossoNumero, 13) + QStringLiteral("0")
               + QStringLiteral("102");
    }
    QString GetCodigoBanco() override { return QStringLiteral("353"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("353-0"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        return b.Beneficiario().Agencia + QStringLiteral(" / ") + b.Beneficiario().Codigo;
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        return pad(b.NossoNumero, 12) + QLatin1Char('-') + GetDigitoNossoNum(b);
    }
    QString GetNomeBanco() override { return QStringLiteral("Santander"); }
    // Stores the number back at 7 digits; the free field and the printed text widen it further, to
    // 13 and 12. The code must have exactly 7 characters, the width it takes in the free field.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        if (b.NossoNumero.size() > 7)
            falhar(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"));
        b.NossoNumero = pad(b.NossoNumero, 7);
        if (b.Beneficiario().Codigo.size() != 7)
            falhar(QStringLiteral("O Código do Beneficiário deve ter 7 caracteres!"));
        if (b.Beneficiario().Agencia.isEmpty())
            falhar(QStringLiteral("Defina a agência bancária!"));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("DM - CI"));
        seVazio(b.Aceite, QStringLiteral("N"));
        seVazio(b.Carteira, QStringLiteral("COB"));
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco409 : public TFreeClasseBanco
{
public:
    // Multiplying by 10 before the remainder does the work of subtracting from 11: "123" sums to
    // 16, and 160 leaves 6, as does 11 - 5. Results 0 and 10 both become 0.
    static QString Digito(const QString &t)
    {
        const int r = (somaPesos2a9(t) * 10) % 11;
        return (r == 0 || r == 10) ? QStringLiteral("0") : QString::number(r);
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        // 1 + 7 + 2 + 15 = 25 positions for a code of 7 digits, which is joined without padding.
        if (b.Carteira == QLatin1String("1"))
            return QStringLiteral("5") + c.Codigo + QStringLiteral("00") + pad(b.NossoNumero, 15);
        if (b.Carteira == QLatin1String("4")) {
            const QString n = pad(b.NossoNumero, 10);
            const QString d1 = Digito(n);
            // The second digit covers a leading 1, the number and the first digit. GetNossoNumero
            // repeats this calculation for print, so the two must stay alike.
            const QString d2 = Digito(QStringLiteral("1") + n + d1);
            // 2 + 6 + 4 + 1 + 10 + 1 + 1 = 25. The due date is part of the field, so changing it
            // changes the bar code. The agency is used bare and relies on the padding to 4 in
            // ChecarDadosIniciais.
            return QStringLiteral("04") + b.Vencimento.toString(QStringLiteral("yyMMdd")) + c.Agencia
                   + Digito(c.Agencia) + n + d1 + d2;
        }
        return {};
    }
    QString GetCodigoBanco() override { return QStringLiteral("409"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("409-0"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return c.Agencia + QLatin1Char('/') + c.ContaCorrente + QLatin1Char('-') + c.DigitoConta();
    }
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        if (b.Carteira == QLatin1String("1")) {
            int resto = 0;
            const QString r = TFreeBoleto::Modulo11(b.NossoNumero, 9, &resto);
            const QString e = (resto == 0 || resto == 10) ? QStringLiteral("0") : r.left(1);
            return b.NossoNumero + QLatin1Char('-') + e;
        }
        if (b.Carteira == QLatin1String("4")) {
            const QString n = pad(b.NossoNumero, 10);
            const QString d1 = Digito(n);
            // Prints 1, the ten-digit number and the two check digits, separated by a slash, a
            // dash and a slash. The leading 1 is the one that counts in the second digit.
            return QStringLiteral("1/") + n + QLatin1Char('-') + d1 + QLatin1Char('/')
                   + Digito(QStringLiteral("1") + n + d1);
        }
        return {};
    }
    QString GetNomeBanco() override { return QStringLiteral("Unibanco"); }
    // Stores the number, account and agency back at 10, 6 and 4 digits, each after its length
    // test, as the methods above read some of them without padding.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        TBeneficiario &c = b.Beneficiario();
        if (b.NossoNumero.size() > 10)
            falhar(QStringLiteral("O tamanho do Nosso Número não pode ser maior que 10 caracteres!"));
        b.NossoNumero = pad(b.NossoNumero, 10);
        if (c.ContaCorrente.size() > 6)
            falhar(QStringLiteral("A conta corrente não pode ter mais que 6 dígitos!"));
        c.ContaCorrente = pad(c.ContaCorrente, 6);
        if (c.Agencia.size() > 4)
            falhar(QStringLiteral("A agência deve ter no máximo 4 dígitos!"));
        c.Agencia = pad(c.Agencia, 4);
        if (b.Carteira.size() != 1)
            falhar(QStringLiteral("A carteira deve possuir 1 dígito!"));
        // Only carteiras 1 and 4 have a slip layout at this bank.
        if (b.Carteira != QLatin1String("1") && b.Carteira != QLatin1String("4"))
            falhar(QStringLiteral("Carteira %1 não suportada!").arg(b.Carteira));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("RC"));
        seVazio(b.Aceite, QStringLiteral("N"));
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco422 : public TFreeClasseBanco
{
public:
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        // 1 + 5 + 8 + 1 + 9 + 1 = 25. Padding the account digit to one position turns a missing
        // digit into 0, which keeps the fields after it in place.
        return QStringLiteral("7") + pad(c.Agencia, 5) + pad(c.ContaCorrente, 8) + pad(c.DigitoConta(), 1)
               + pad(b.NossoNumero, 9) + b.Carteira;
    }
    QString GetCodigoBanco() override { return QStringLiteral("422"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("422-7"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return pad(c.Agencia, 5) + QLatin1Char('/') + pad(c.ContaCorrente, 8) + QLatin1Char('-') + c.DigitoConta();
    }
    QString GetNossoNumero(TFreeBoleto &b) override { return pad(b.NossoNumero, 9); }
    QString GetNomeBanco() override { return QStringLiteral("Banco Safra S.A."); }
    // The carteira closes the free field in a single position, hence the exact length.
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        if (b.Carteira.size() != 1)
            falhar(QStringLiteral("A carteira deve ter %1 caracteres!").arg(1));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        b.Especie = QStringLiteral("R$");
        b.EspecieDoc = QStringLiteral("DS");
        b.Aceite = QStringLiteral("N");
        b.LocalPagamento = QStringLiteral("Pagável em qualquer banco");
        // The notice is appended, not assigned, so earlier messages remain, and running the
        // defaults twice on one slip would add it twice.
        if (b.Carteira == QLatin1String("2"))
            b.Mensagem << QStringLiteral(
                "\nESTE BOLETO REPRESENTA DUPLICATA CEDIDA FIDUCIARIAMENTE AO BANCO SAFRA S/A, "
                "FICANDO VEDADO O PAGAMENTO DE QUALQUER OUTRA FORMA QUE NÃO ATRAVÉS DO PRESENTE BOLETO.");
    }
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco748 : public TFreeClasseBanco
{
public:
    // Not static like the digit rules of the other banks, because the issue year in m_ano is among
    // the 19 digits it covers: 4 + 2 + 5 + 2 + 1 + 5. A result of 10 becomes 0.
    QString Digito(const TFreeBoleto &b) const
    {
        const TBeneficiario &c = b.Beneficiario();
        const QString r = TFreeBoleto::Modulo11(pad(c.Agencia, 4) + pad(c.ContaCorrente, 2) + pad(c.Codigo, 5) + m_ano
                                                    + QStringLiteral("2") + pad(b.NossoNumero, 5),
                                                9);
        return r == QLatin1String("10") ? QStringLiteral("0") : r;
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        QString n = GetNossoNumero(b);
        // Takes the punctuation out of the printed number to get its nine digits: for year 24 and
        // number 42, 24/200042-d becomes 24200042d.
        n.remove(n.indexOf(QLatin1Char('-')), 1);
        n.remove(n.indexOf(QLatin1Char('/')), 1);
        // With a one-character carteira this is 1 + 1 + 9 + 4 + 2 + 5 + 2 = 24 digits, and the
        // check digit added below is the 25th. Remainders 0 and 1 give 0 there.
        const QString t = b.Carteira + QStringLiteral("1") + pad(n, 9) + pad(c.Agencia, 4) + pad(c.ContaCorrente, 2)
                          + pad(c.Codigo, 5) + QStringLiteral("10");
        int resto = 0;
        const QString f = TFreeBoleto::Modulo11(t, 9, &resto);
        return t + ((resto == 0 || resto == 1) ? QStringLiteral("0") : f);
    }
    QString GetCodigoBanco() override { return QStringLiteral("748"); }
    QString GetCodigoBancoComDigito() override { return GetCodigoBanco() + QStringLiteral("-X"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        return pad(c.Agencia, 4) + QLatin1Char('.') + pad(c.ContaCorrente, 2) + QLatin1Char('.') + pad(c.Codigo, 5);
    }
    // Year, slash, a fixed 2, five digits of the number, and the digit. The free field is cut out
    // of this text, so changing the punctuation affects it too.
    QString GetNossoNumero(TFreeBoleto &b) override
    {
        return m_ano + QStringLiteral("/2") + pad(b.NossoNumero, 5) + QLatin1Char('-') + Digito(b);
    }
    QString GetNomeBanco() override { return QStringLiteral("SICREDI"); }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        // Must run before the number, its digit or the free field is asked for, and again if the
        // issue date changes, since all of them use this year.
        m_ano = b.Emissao.toString(QStringLiteral("yy"));
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("DI"));
        seVazio(b.Aceite, QStringLiteral("N"));
        b.LocalPagamento =
            QStringLiteral("PAGÁVEL PREFERENCIALMENTE EM CANAIS ELETRÔNICOS DA SUA INSTITUIÇÃO FINANCEIRA");
    }

private:
    // Two-digit issue year of the slip last given to InicializaDadosPadroes; empty until then.
    QString m_ano;
};

// ---------------------------------------------------------------------------------------------
class TFreeBanco756 : public TFreeClasseBanco
{
public:
    static QString Digito(const TFreeBoleto &b)
    {
        const TBeneficiario &c = b.Beneficiario();
        // 4 + 10 + 7 digits against 21 weights, so none is reused. Agency 1234, code 567 and
        // number 43 sum to 60 + 60 + 37 = 157, remainder 3, digit 8. Remainders 0 and 1 give 0.
        const int r = somaPonderada(pad(c.Agencia, 4) + pad(c.Codigo, 10) + pad(b.NossoNumero, 7),
                                    QStringLiteral("319731973197319731973"))
                      % 11;
        return (r == 0 || r == 1) ? QStringLiteral("0") : QString::number(11 - r);
    }
    QString GetCampoLivre(TFreeBoleto &b) override
    {
        const TBeneficiario &c = b.Beneficiario();
        const QString cart = b.Carteira.trimmed();
        // The carteira is split around the agency: 101 puts 1 before it and 01 after it. The total
        // is 1 + 4 + 2 + 7 + 8 + 3 = 25, where the 8 is the number with its digit and the last
        // three are the constant 001.
        return pad(cart.left(1), 1) + pad(c.Agencia.trimmed(), 4) + pad(cart.mid(1, 2), 2) + pad(c.Codigo.trimmed(), 7)
               + pad(b.NossoNumero + Digito(b), 8) + QString::asprintf("%.3d", 1);
    }
    QString GetCodigoBanco() override { return QStringLiteral("756"); }
    QString GetCodigoBancoComDigito() override { return QStringLiteral("756-0"); }
    QString GetAgenciaCodigoBeneficiario(TFreeBoleto &b) override
    {
        return b.Beneficiario().Agencia + QLatin1Char('/') + b.Beneficiario().Codigo;
    }
    // The number is printed with the length it was given; Digito pads it for itself, so leading
    // zeros do not alter the digit.
    QString GetNossoNumero(TFreeBoleto &b) override { return b.NossoNumero + QLatin1Char('-') + Digito(b); }
    QString GetNomeBanco() override { return QStringLiteral("SICOOB"); }
    void ChecarDadosIniciais(TFreeBoleto &b) override
    {
        TFreeClasseBanco::ChecarDadosIniciais(b);
        // Three characters are needed because the free field takes the first and the other two
        // separately.
        if (b.Carteira.size() != 3)
            falhar(QStringLiteral("A carteira deve ter %1 caracteres!").arg(3));
    }
    void InicializaDadosPadroes(TFreeBoleto &b) override
    {
        seVazio(b.Especie, QStringLiteral("R$"));
        seVazio(b.EspecieDoc, QStringLiteral("DI"));
        seVazio(b.Aceite, QStringLiteral("N"));
        // Here a payment place supplied by the caller is kept, unlike at the banks that assign it.
        seVazio(b.LocalPagamento, QStringLiteral("Pagável em qualquer banco até o vencimento."));
    }
};

// Registers a factory and not an object. Each call makes a new rule object, so the width kept by
// bank 104 and the year kept by bank 748 are not shared between two of them.
template <class T> void registrar(const char *nome)
{
    TFreeBancoRegistro::Registrar(QString::fromLatin1(nome), [] { return std::make_unique<T>(); });
}

} // namespace

// Exposed for the tests of bank 353's digit alone.
QString DigitoNossoNumero353(const TFreeBoleto &boleto)
{
    return TFreeBanco353::GetDigitoNossoNum(boleto);
}

// A new bank needs its class above and a line here, with the three-digit code in the name
// including leading zeros, as in 001 and 033. The class and the text are written separately, and
// the compiler does not check that they agree.
void RegistrarBancosBoleto()
{
    registrar<TFreeBanco001>("TFreeBanco001");
    registrar<TFreeBanco033>("TFreeBanco033");
    registrar<TFreeBanco104>("TFreeBanco104");
    registrar<TFreeBanco133>("TFreeBanco133");
    registrar<TFreeBanco237>("TFreeBanco237");
    registrar<TFreeBanco341>("TFreeBanco341");
    registrar<TFreeBanco353>("TFreeBanco353");
    registrar<TFreeBanco409>("TFreeBanco409");
    registrar<TFreeBanco422>("TFreeBanco422");
    registrar<TFreeBanco748>("TFreeBanco748");
    registrar<TFreeBanco756>("TFreeBanco756");
}
