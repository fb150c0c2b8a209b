#pragma once

// Commissions of the contracts' receivables, one data module per beneficiary (the server
// computes them): TDmComissaoContato (main and second sales contact), TDmComissaoAgencia,
// TDMComissaoGerente, TDmComissaoRepresentante. A selection of rows of one beneficiary becomes
// one payable entry through a generator, which links the rows to it; the entry and the links
// are saved in one server call, and a cancelled entry leaves no link.
//
//   TComissaoAgenciaGeradorLancamento g(financeiro);
//   g.SetComissao(agencias);
//   g.Criar();          // validates the (selected) rows, appends the entry, links the rows
//   ... the entry form edits financeiro.cdsLanc ...
//   g.Salvar();         // or g.Cancelar()

#include "core/CustomDM.h"

#include <QDate>

class TDmFinanceiro;

namespace ComissaoDireitos {
inline constexpr int Contatos = 71;
inline constexpr int Gerentes = 72;
inline constexpr int Representantes = 73;
inline constexpr int Agencias = 74;
inline constexpr int TodosContatos = 88; // "Visualiza comissão de todos os contatos"
} // namespace ComissaoDireitos

// What tells the four families apart.
struct TFamiliaComissao
{
    const char *dataSet;
    const char *provider;
    const char *chave;
    const char *valor; // the commission amount
    const char *percentual;
    const char *beneficiario; // the beneficiary's id
    const char *nome; // the beneficiary's name
    const char *vinculo; // the payment link (contacts: the main contact's; the second's is COMISSAO_CONTATO2)
    const char *rotuloNome;
    const char *rotuloPercentual;
    const char *rotuloValor;
};

class TDmComissaoBase : public TCustomDM
{
    Q_OBJECT

public:
    TDmComissaoBase(const TFamiliaComissao &familia, QObject *owner);

    TQueryDataSet *cdsComissao = nullptr;
    const TFamiliaComissao &Familia() const { return m_familia; }

    // The company's rows of the period (PEMPRESA is the session's on the server).
    void Abrir(const QDate &DataFim, const QDate &DataInicio);
    // The link field of the current row (contacts: by the row's contact).
    virtual QString CampoVinculo() const { return QString::fromLatin1(m_familia.vinculo); }
    // The payment link of the current row; "Essa comissão ainda não tem lançamento gerado!".
    QString ObterLancamentoIDPagamentoDeComissao() const;

protected:
    virtual void prepararParametros() {}

private:
    TFamiliaComissao m_familia;
};

class TDmComissaoContato : public TDmComissaoBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmComissaoContato(QObject *owner = nullptr);
    void Abrir(const QString &ContatoID, const QDate &DataFim, const QDate &DataInicio);
    bool IsContatoPrincipal() const;
    QString CampoVinculo() const override;
};

class TDmComissaoAgencia : public TDmComissaoBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmComissaoAgencia(QObject *owner = nullptr);
};

class TDMComissaoGerente : public TDmComissaoBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDMComissaoGerente(QObject *owner = nullptr);
};

class TDmComissaoRepresentante : public TDmComissaoBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmComissaoRepresentante(QObject *owner = nullptr);
};

class TComissaoGeradorLancamentoBase
{
public:
    explicit TComissaoGeradorLancamentoBase(TDmFinanceiro &financeiro) : FFinanceiro(&financeiro) {}
    virtual ~TComissaoGeradorLancamentoBase() = default;

    void SetComissao(TDmComissaoBase *value) { FComissao = value; }

    // Validates the rows of the commission data set as it stands (the consult restricts it to
    // the selected rows), appends the payable entry and links every row to it.
    void Criar();
    // Applies the entries and the commissions in one call; a refusal cancels both. True when saved.
    bool Salvar();
    // The entry form was cancelled: the links and the entry go.
    void Cancelar();

    virtual QString GetDescricaoLancamento() const = 0;
    virtual QString GetNomeComissionados() const = 0;
    virtual void VincularLancamento(const QString &lancamento);
    virtual void RegistrarEventoDeUso() const;
    virtual QString GetPessoaID() const;
    virtual bool LancamentoJaGerado() const;

protected:
    TDmFinanceiro *FFinanceiro = nullptr;
    TDmComissaoBase *FComissao = nullptr;
};

class TComissaoContatoGeradorLancamento : public TComissaoGeradorLancamentoBase
{
public:
    using TComissaoGeradorLancamentoBase::TComissaoGeradorLancamentoBase;
    QString GetDescricaoLancamento() const override { return QStringLiteral("Pagamento de Comissão de Contato"); }
    QString GetNomeComissionados() const override { return QStringLiteral("Contatos"); }
    QString GetPessoaID() const override;
};

class TComissaoAgenciaGeradorLancamento : public TComissaoGeradorLancamentoBase
{
public:
    using TComissaoGeradorLancamentoBase::TComissaoGeradorLancamentoBase;
    QString GetDescricaoLancamento() const override { return QStringLiteral("Pagamento de Comissão de Agência"); }
    QString GetNomeComissionados() const override { return QStringLiteral("Agências"); }
};

class TComissaoGerenteGeradorLancamento : public TComissaoGeradorLancamentoBase
{
public:
    using TComissaoGeradorLancamentoBase::TComissaoGeradorLancamentoBase;
    QString GetDescricaoLancamento() const override { return QStringLiteral("Pagamento de Comissão de Gerente"); }
    QString GetNomeComissionados() const override { return QStringLiteral("Gerentes"); }
};

class TComissaoRepresentanteGeradorLancamento : public TComissaoGeradorLancamentoBase
{
public:
    using TComissaoGeradorLancamentoBase::TComissaoGeradorLancamentoBase;
    QString GetDescricaoLancamento() const override { return QStringLiteral("Pagamento de Comissão de Representante"); }
    QString GetNomeComissionados() const override { return QStringLiteral("Representantes"); }
};
