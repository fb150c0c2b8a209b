#pragma once

// The remittance files (arquivos de remessa) that register receivable titles at a bank, in the
// two CNAB families: CNAB 400 (header, the records of each title, trailer; 400 characters a
// line) and CNAB 240 (file header, one batch with segments P, Q, R, S per title, batch and file
// trailers; 240 characters a line). A writer derives from TRemessa400 or TRemessa240 and is
// registered in the factory for its bank code and billing type; RemessaFactory() holds every
// bank writer of the program.
//
//   std::unique_ptr<TRemessa> r = RemessaFactory().ObterRemessa("341", tcComRegistro400);
//   r->Beneficiario().SetCNPJ(...); r->SetNumero(42);
//   TRegistroRemessa &reg = r->AdicionarRegistro(); reg.Titulo().SetValor(...);
//   r->GerarRemessa();             // ECNAB and its subclasses for what cannot be written
//   GravarArquivoCNAB(nome, r->Conteudo());

#include "CNABComum.h"
#include "Titulo.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum TOcorrenciaRemessa { orRemessa, orBaixa };
enum TTipoCobranca { tcComRegistro240, tcComRegistro400, tcSemRegistro400 };

namespace Remessa {

// The beneficiary (cedente) of a remittance (not the slip engine's beneficiary).
class TBeneficiario
{
public:
    const QString &CNPJ() const { return m_cnpj; }
    void SetCNPJ(const QString &cnpj) { m_cnpj = SomenteDigitos(cnpj); }
    QString Nome;
    int Agencia = 0;
    qint64 Conta = 0;
    QString ContaDV;
    QString Codigo; // the beneficiary code or agreement at the bank
    int VariacaoCarteira = 0;

private:
    QString m_cnpj;
};

} // namespace Remessa

// One title of the remittance.
class TRegistroRemessa
{
public:
    int DiasProtestar = 0; // 0: no protest
    bool ImprimirBoletoNoBanco = true; // the bank prints the slip and numbers the title
    TOcorrenciaRemessa Ocorrencia = orRemessa;
    Titulo::TTitulo &Titulo() { return m_titulo; }
    const Titulo::TTitulo &Titulo() const { return m_titulo; }

private:
    Titulo::TTitulo m_titulo;
};

class TRemessa
{
public:
    TRemessa();
    virtual ~TRemessa();
    TRemessa(const TRemessa &) = delete;
    TRemessa &operator=(const TRemessa &) = delete;

    // The writer's class name (TBanco341CNAB400Remessa ...).
    virtual QString NomeClasse() const = 0;

    Remessa::TBeneficiario &Beneficiario() { return m_beneficiario; }
    const Remessa::TBeneficiario &Beneficiario() const { return m_beneficiario; }
    QString CodigoTransmissao;
    QDate DataProcessamento; // today at creation
    QStringList Mensagens; // instruction lines for the payer
    int Numero = 0; // the file's sequence number at the bank
    int NumeroSequencial = 0; // of the current line
    TCurrency ValorTotal;

    virtual bool SuportaProtesto() const { return false; }
    QString NomeRemessa() const { return GetNomeRemessa(); }
    TRegistroRemessa &AdicionarRegistro();
    const std::vector<std::unique_ptr<TRegistroRemessa>> &Registros() const { return m_registros; }
    // Validates every title and writes the lines; afterwards Conteudo() holds the file.
    virtual void GerarRemessa();
    const QStringList &Conteudo() const { return m_conteudo; }
    void GravarRemessa(const QString &arquivo) const { GravarArquivoCNAB(arquivo, m_conteudo); }

protected:
    virtual QString GetNomeRemessa() const;
    virtual void ValidarTitulo(const Titulo::TTitulo &) {}
    void GerarComum();
    // Appends one record; a line of another width than the layout's is a writer's fault.
    void Adicionar(const QString &linha, int largura);
    static QString CodigoEspecie(TEspecie especie);
    static QString CodigoOcorrencia(TOcorrenciaRemessa ocorrencia);

    std::vector<std::unique_ptr<TRegistroRemessa>> m_registros;

private:
    Remessa::TBeneficiario m_beneficiario;
    QStringList m_conteudo;
};

class TRemessa400 : public TRemessa
{
public:
    void GerarRemessa() override;

protected:
    virtual void GerarHeader() = 0;
    virtual void GerarDetalhes() = 0;
    virtual void GerarTrailer() = 0;
    void Adicionar400(const QString &linha) { Adicionar(linha, 400); }
    // Positions 395-400 of a line: the line's number (the header starts at 1, every further line
    // adds 1 before it is written).
    QString Sequencial() const { return NumeroComZeros(NumeroSequencial, 6); }
};

class TRemessa240 : public TRemessa
{
public:
    void GerarRemessa() override;
    int NumeroSequencialSegmento = 0; // of the current record of the batch

protected:
    virtual void GerarHeaderArquivo() = 0;
    virtual void GerarHeaderLote() { NumeroSequencialSegmento = 0; }
    virtual void GerarSegmentoP(const TRegistroRemessa &) { ++NumeroSequencialSegmento; }
    virtual void GerarSegmentoQ(const TRegistroRemessa &) { ++NumeroSequencialSegmento; }
    virtual void GerarSegmentoR(const TRegistroRemessa &) { ++NumeroSequencialSegmento; }
    virtual void GerarSegmentoS(const TRegistroRemessa &) { ++NumeroSequencialSegmento; }
    virtual void GerarTrailerLote() = 0;
    virtual void GerarTrailerArquivo() = 0;
    void Adicionar240(const QString &linha) { Adicionar(linha, 240); }
    QString SegmentoNumero() const { return NumeroComZeros(NumeroSequencialSegmento, 5); }
};

// Bank code and billing type to the writer of that bank.
class TRemessaFactory
{
public:
    using TCriar = std::function<std::unique_ptr<TRemessa>()>;
    // A code registered twice for one type is a programming error.
    void RegistrarRemessa(const QString &codigoBanco, TTipoCobranca tipo, TCriar criar);
    // A new writer, owned by the caller; EBancoNaoSuportado when none is registered.
    std::unique_ptr<TRemessa> ObterRemessa(const QString &codigoBanco, TTipoCobranca tipo) const;
    QStringList Bancos(TTipoCobranca tipo) const;

private:
    struct TEntrada
    {
        QString codigo;
        TCriar criar;
    };
    std::vector<TEntrada> &Lista(TTipoCobranca tipo);
    const std::vector<TEntrada> &Lista(TTipoCobranca tipo) const;
    std::vector<TEntrada> m_comRegistro240;
    std::vector<TEntrada> m_comRegistro400;
    std::vector<TEntrada> m_semRegistro400;
};

// The program's registry, filled on first use with every bank writer.
TRemessaFactory &RemessaFactory();

// The writers' registrations, one per bank file (RemessaFactory calls them in this order).
void RegistrarRemessa001(TRemessaFactory &f);
void RegistrarRemessa033(TRemessaFactory &f);
void RegistrarRemessa104(TRemessaFactory &f);
void RegistrarRemessa133(TRemessaFactory &f);
void RegistrarRemessa237(TRemessaFactory &f);
void RegistrarRemessa341(TRemessaFactory &f);
void RegistrarRemessa409(TRemessaFactory &f);
void RegistrarRemessa422(TRemessaFactory &f);
void RegistrarRemessa748(TRemessaFactory &f);
void RegistrarRemessa756(TRemessaFactory &f);
