#pragma once

// The NFSC file set of the model 21/22 communication-service invoices: the master (one record an
// invoice), item (one a service item) and recipient data (one an invoice) records in the
// validator's layouts 2.x and 3.x, each closed by the MD5 of its own text, and the batch that
// orders them into the three files and names them. Qt Core only.
//
//   TNFSCLista lote;
//   lote.UF = "SP"; lote.SetCNPJEmitente("12.345.678/0001-95"); lote.Modelo = 21;
//   auto &nf = lote.Adicionar();            // fill nf.Mestre, nf.Dados, nf.Itens
//   QStringList dados, mestre, itens;
//   lote.PreencherArquivos(dados, mestre, itens);
//   lote.ObterNomeArquivo(TTipoArquivo::taMestre);   // "SP12345678000195" "21" "001" "2402" "N01" "M.001"

#include "base/Currency.h"
#include "base/Exceptions.h"
#include "base/NFSCChave.h"

#include <QDate>
#include <QStringList>

#include <memory>
#include <vector>

ORBENTA_EXCEPTION(ENFSCError, EValidationError)

enum class TSituacaoDocumento { sdSParaDocumentoCancelado, sdRParaDocumentoSubstituicao, sdNParaDocumentoNormal };
enum class TTipoArquivo { taMestre, taItem, taDados };
enum class TStatus { sNormal, sSubstituto };

class TNFSCArquivoBase
{
public:
    virtual ~TNFSCArquivoBase() = default;

    QDate DataEmissao() const { return m_dataEmissao; }
    // Also sets the layout version by the date.
    void SetDataEmissao(QDate data);
    TVersaoValidador VersaoLayout = TVersaoValidador::vv1x;
    TSituacaoDocumento SituacaoDocumento = TSituacaoDocumento::sdNParaDocumentoNormal;

    // The record of the object's version with its MD5 appended.
    QString FormatarRegistro() const;
    QString ObterSituacaoDocumento() const;

protected:
    virtual QString FormatarRegistro2x() const = 0;
    virtual QString FormatarRegistro3x() const = 0;

    QDate m_dataEmissao;
};

class TNFSCArquivoMestre : public TNFSCArquivoBase
{
public:
    QString CNPJCPF() const { return m_cnpjcpf; }
    // Digits only; 14 digits mark a CNPJ (1), 11 a CPF (2), none a blank field (3).
    void SetCNPJCPF(const QString &valor);
    QString CNPJEmitente;
    QString CodigoAutenticacaoDigital;
    QString CodigoIdentificacaoConsumirOuAssinante;
    QDate DataLeituraAtual;
    QDate DataLeituraAnterior;
    QString IE() const { return m_ie; }
    // Digits only; "ISENTO" when none is left.
    void SetIE(const QString &valor);
    int IndicacaoTipoInformacaoCampo1 = 0;
    int Modelo = 0;
    qint64 Numero = 0;
    QString NumeroCodigoFaturaComercial;
    QString NumeroTerminalTelefonePrincipal;
    QString RazaoSocial;
    int ReferenciaPrimeiriRegistroItens = 0;
    QString Serie;
    int TipoCliente = 0;
    QString UF() const { return m_uf; }
    // Trimmed; "EX" when empty.
    void SetUF(const QString &valor);
    TCurrency ValorTotal;
    TCurrency ValorTotalFaturaComercial;

    int ClasseConsumoOuTipoAssinante() const { return VersaoLayout == TVersaoValidador::vv2x ? 6 : 0; }
    int FaseOuTipoUtilizacao() const { return 6; }
    int GrupoTensao() const { return 0; }

protected:
    QString FormatarRegistro2x() const override;
    QString FormatarRegistro3x() const override;

private:
    QString comum() const;
    QString m_cnpjcpf;
    QString m_ie = QStringLiteral("ISENTO");
    QString m_uf = QStringLiteral("EX");
};

class TNFSCArquivoDados : public TNFSCArquivoBase
{
public:
    const TNFSCArquivoMestre *Mestre() const { return m_mestre; }
    // Copies the master's issue date and version.
    void SetMestre(const TNFSCArquivoMestre *mestre);
    QString Logradouro;
    int Numero = 0;
    QString Complemento;
    QString CEP() const { return m_cep; }
    void SetCEP(const QString &valor);
    QString Bairro;
    // "Exterior" for a foreign city (code 9999999).
    QString Municipio() const;
    void SetMunicipio(const QString &valor) { m_municipio = valor; }
    int CodigoMunicipio = 0;
    QString TelefoneContato() const { return m_telefone; }
    // The phone's digits without a leading trunk zero, at most 11.
    void SetTelefoneContato(const QString &valor);
    QString UF;

protected:
    QString FormatarRegistro2x() const override;
    QString FormatarRegistro3x() const override;

private:
    QString comum(bool v3) const;
    const TNFSCArquivoMestre *m_mestre = nullptr;
    QString m_cep, m_municipio, m_telefone;
};

class TNFSCArquivoItem : public TNFSCArquivoBase
{
public:
    const TNFSCArquivoMestre *Mestre() const { return m_mestre; }
    void SetMestre(const TNFSCArquivoMestre *mestre);
    double AliquotaCOFINS = 0;
    double AliquotaPISPASEP = 0;
    int CFOP = 0;
    QString CodigoServicoOuFornecimento;
    QString DescricaoServicoOuFornecimento;
    int Item = 0;
    QString NumeroContrato;
    TCurrency Total;

    int Quantidade() const { return Total.isZero() ? 0 : 1; }

protected:
    QString FormatarRegistro2x() const override;
    QString FormatarRegistro3x() const override;

private:
    QString comum() const;
    const TNFSCArquivoMestre *m_mestre = nullptr;
};

// One invoice of a batch.
struct TNFSC
{
    TNFSCArquivoMestre Mestre;
    TNFSCArquivoDados Dados;
    std::vector<std::unique_ptr<TNFSCArquivoItem>> Itens;

    TNFSCArquivoItem &AdicionarItem();
};

class TNFSCLista
{
public:
    std::vector<std::unique_ptr<TNFSC>> Lista;
    double AliquotaPISPASEP = 0;
    double AliquotaCOFINS = 0;
    QString CNPJEmitente() const { return m_cnpjEmitente; }
    void SetCNPJEmitente(const QString &valor);
    int Modelo = 0;
    int NumeroLoteSubstituicao() const { return m_numeroSubstituicao; }
    // A number above 0 makes the batch a substitution batch.
    void SetNumeroLoteSubstituicao(int numero);
    TStatus Status = TStatus::sNormal;
    QString UF;

    TNFSC &Adicionar();
    // Fills the three lists with the records, in batch order (master's item reference set).
    void PreencherArquivos(QStringList &dados, QStringList &mestre, QStringList &itens);
    // The file's name by the version of the batch's first invoice; checks the batch first.
    QString ObterNomeArquivo(TTipoArquivo tipo) const;
    // The three names, recipient data, master, item, joined by "; ".
    QString NomeLote() const;
    TVersaoValidador Versao() const;

private:
    QString m_cnpjEmitente;
    int m_numeroSubstituicao = 0;
};
