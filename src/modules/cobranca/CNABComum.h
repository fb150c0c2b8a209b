#pragma once

// What every CNAB file of the banks shares: the exception family of the remittance and return
// files, the fixed-width field routines the writers build their records with, the modulo-11
// check digit, and the whole-file write (the lines in Windows-1252, each ended by CR LF).
//
//   linha += FormatarTexto(TirarAcentos(nome), 30) + CompletarComZeros(codigo, 20)
//            + FormatarValor(valor, 13);

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <algorithm>

// The errors of the CNAB files; each carries its message only. They are the user's to correct (the
// file is another, or another bank's; a title lacks a datum), so they reach the user as messages.
ORBENTA_EXCEPTION(ECNAB, EValidationError)
ORBENTA_EXCEPTION(EErroAbrirArquivo, ECNAB)
ORBENTA_EXCEPTION(EFormatoArquivoInvalido, ECNAB)
ORBENTA_EXCEPTION(EBancoNaoSuportado, ECNAB)
ORBENTA_EXCEPTION(EDadosInvalidos, ECNAB)
ORBENTA_EXCEPTION(ERemessaVazia, ECNAB)
ORBENTA_EXCEPTION(ECarteiraNaoSuportada, ECNAB)
ORBENTA_EXCEPTION(EProtestoNaoSuportado, ECNAB)

// Check digit of a string of decimal digits: weights 2, 3 ... base from the rightmost digit,
// then 2 again; R = (sum x 10) mod 11; R = 10 gives valorSe10. A character that is not a digit
// raises EConvertError.
QString DigitoModulo11(const QString &numero, int base, QChar valorSe10);
// The text left-aligned in exactly tamanho characters: cut, or padded with spaces.
QString FormatarTexto(const QString &texto, int tamanho);
// The value in cents, cut toward zero, in at least tamanho digits (never cut); a negative value
// has its minus sign in front.
QString FormatarValor(TCurrency valor, int tamanho);
// The text trimmed, padded with zeros on the left to tamanho; a longer text is kept whole.
QString CompletarComZeros(const QString &texto, int tamanho);
// An integer in decimal with at least tamanho digits.
QString NumeroComZeros(qint64 numero, int tamanho);
QString SomenteDigitos(const QString &texto);
// The accented letters of Portuguese without their accents; everything else unchanged.
QString TirarAcentos(const QString &texto);
// Upper case of the ASCII letters only ("ç" stays "ç").
QString MaiusculasAscii(const QString &texto);

// valor x taxa / 100 held as money (four decimals, half to even): the interest or fine in reais
// of a rate in percent.
TCurrency ValorDaTaxa(TCurrency valor, TCurrency taxa);

// Dates of the records: "ddmmyy", "ddmmyyyy", "yyyymmdd".
QString DataDDMMAA(const QDate &data);
QString DataDDMMAAAA(const QDate &data);
QString DataAAAAMMDD(const QDate &data);
inline QString Brancos(int n)
{
    return QString(n, QLatin1Char(' '));
}
inline QString Zeros(int n)
{
    return QString(n, QLatin1Char('0'));
}

// One record built field by field into its own buffer, with the routines above as operations
// (no intermediate texts: a remittance of thousands of titles builds its lines at memory speed).
// A field that needs more room than its width (a number with more digits) is written whole, so
// the line comes out longer and the remittance refuses it.
//
//   TLinhaCNAB l(400);
//   l.Literal("102").Texto(cnpj, 14, TLinhaCNAB::SemAcentosMaiusculas).Numero(agencia, 4);
class TLinhaCNAB
{
public:
    enum TRegra { Nenhuma, SemAcentos, SemAcentosMaiusculas, MaiusculasSemAcentos };
    explicit TLinhaCNAB(int largura) : m_largura(largura) {}
    TLinhaCNAB &Literal(QLatin1StringView texto);
    TLinhaCNAB &Literal(QStringView texto);
    TLinhaCNAB &Brancos(int n) { return Repetir(u' ', n); }
    TLinhaCNAB &Zeros(int n) { return Repetir(u'0', n); }
    // FormatarTexto and the bank's rule.
    TLinhaCNAB &Texto(QStringView texto, int tamanho, TRegra regra);
    // CompletarComZeros.
    TLinhaCNAB &CompletarComZeros(QStringView texto, int tamanho);
    // NumeroComZeros.
    TLinhaCNAB &Numero(qint64 numero, int tamanho);
    // FormatarValor.
    TLinhaCNAB &Valor(TCurrency valor, int tamanho);
    TLinhaCNAB &DataDDMMAA(const QDate &data);
    TLinhaCNAB &DataDDMMAAAA(const QDate &data);
    // The line; one that grew past its buffer is returned longer than any layout.
    QString Linha() const;

private:
    static constexpr int Capacidade = 512;
    bool Cabe(qsizetype n)
    {
        if (m_n + n <= Capacidade)
            return true;
        m_excedeu = true;
        return false;
    }
    TLinhaCNAB &Repetir(char16_t c, int n)
    {
        if (n > 0 && Cabe(n)) {
            std::fill(m_buf + m_n, m_buf + m_n + n, c);
            m_n += n;
        }
        return *this;
    }
    int m_largura;
    qsizetype m_n = 0;
    bool m_excedeu = false;
    char16_t m_buf[Capacidade];
};

// The bytes of a CNAB file: the lines in Windows-1252, each ended by CR LF, no byte-order mark.
QByteArray ConteudoArquivoCNAB(const QStringList &linhas);
// Writes the file whole or not at all (a temporary file renamed over the name); a failure
// raises EErroAbrirArquivo and leaves any earlier file of that name as it was.
void GravarArquivoCNAB(const QString &arquivo, const QStringList &linhas);
