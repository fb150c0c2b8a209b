#pragma once

// The commission consults of the finance module: "Comissão Contatos" (TFormComissaoDetalhada,
// right 71; a user without right 88 sees only his own sales contact), "Comissão Agências"
// (74), "Comissão Gerentes" (72) and "Comissão Representantes" (73). Each lists the period's
// commissions and turns the selected rows of one beneficiary into one payable entry ("Gerar
// Lançamento"), shown in the entry form and saved with the rows' links in one call; it also
// opens the row's contract, receivable and commission payment.

#include "ui/consulta/BaseConsultaGrid.h"

#include <functional>
#include <memory>

class QComboBox;
class TComissaoGeradorLancamentoBase;
class TDmComissaoBase;
class TDmFinanceiro;
class TPeriodoFrame;

class TFormComissaoBaseCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    TFormComissaoBaseCon(int direito, TDmComissaoBase *dm, QWidget *parent);
    ~TFormComissaoBaseCon() override;

    TPeriodoFrame *Periodo = nullptr;
    QAction *ActionGerarLancamento = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionAbrirLancamentoRecebimento = nullptr;
    QAction *ActionAbrirLancamentoPagamento = nullptr;
    TDmComissaoBase *Comissao() const { return m_dm; }

    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;

    // The selected rows to one payable entry (the entry form edits it; true when saved).
    bool GerarLancamento();

    // The entry form on a new entry of a module, saving into it only (true on OK); and on a
    // stored entry, saving to the server. Tests answer them.
    using TEditarNovo = std::function<bool(QWidget *parent, TDmFinanceiro &financeiro)>;
    static void SetEditarLancamentoNovo(TEditarNovo editar);
    using TEditarLancamento = std::function<bool(QWidget *parent, const QString &codigo)>;
    static void SetEditarLancamento(TEditarLancamento editar);

protected:
    virtual std::unique_ptr<TComissaoGeradorLancamentoBase> criarGerador(TDmFinanceiro &financeiro) = 0;
    // Contacts refresh only after a confirmed form; the others always.
    virtual bool atualizarSempre() const { return true; }
    void abrirEntrada(const QString &codigo);

private:
    void atualizarAcoesComissao();
    TDmComissaoBase *m_dm = nullptr;
    TDmFinanceiro *m_financeiro = nullptr;
};

class TFormComissaoDetalhada : public TFormComissaoBaseCon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormComissaoDetalhada(QWidget *parent = nullptr);
    QComboBox *ComboContato = nullptr;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

protected:
    void FormShow() override;
    std::unique_ptr<TComissaoGeradorLancamentoBase> criarGerador(TDmFinanceiro &financeiro) override;
    bool atualizarSempre() const override { return false; }
};

class TFormComissaoAgenciaCon : public TFormComissaoBaseCon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormComissaoAgenciaCon(QWidget *parent = nullptr);

protected:
    std::unique_ptr<TComissaoGeradorLancamentoBase> criarGerador(TDmFinanceiro &financeiro) override;
};

class TFormComissaoGerenteCon : public TFormComissaoBaseCon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormComissaoGerenteCon(QWidget *parent = nullptr);

protected:
    std::unique_ptr<TComissaoGeradorLancamentoBase> criarGerador(TDmFinanceiro &financeiro) override;
};

class TFormComissaoRepresentanteCon : public TFormComissaoBaseCon
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormComissaoRepresentanteCon(QWidget *parent = nullptr);

protected:
    std::unique_ptr<TComissaoGeradorLancamentoBase> criarGerador(TDmFinanceiro &financeiro) override;
};

// The four screens of the finance module's "Consultas".
void RegistrarModulosComissao();
