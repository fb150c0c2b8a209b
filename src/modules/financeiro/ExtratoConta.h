#pragma once

// The statement of a bank or cash account ("Extrato", the finance main window's "Extrato de
// Conta", right 75): the server's lines of the account for a period, a line per settled entry
// and a day line with the day's balance and whether the day's cash is closed. A click on the
// "Fechado" cell of a day line closes (right 56) or reopens (right 57) that day's cash: closing
// moves the account's closing date to the day, after checking the balance on screen is still
// the server's; reopening sets it to the day before. Entries of a closed day are refused by the
// server.
//
//   TDmExtratoConta dm;
//   dm.Abrir(contaId, inicio, fim);
//   dm.cdsExtratoConta->Locate("DATA", dia);  dm.FecharCaixa();

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaGrid.h"

#include <QDate>

class QComboBox;
class TDmContaEmpresa;
class TPeriodoFrame;

enum TTipoAtualizacao { taAbertura, taFechamento };

class TDmExtratoConta : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmExtratoConta(QObject *owner = nullptr);

    TQueryDataSet *cdsExtratoConta = nullptr;

    void Abrir(const QString &ContaID, const QDate &DataInicio, const QDate &DataFim);
    void FecharCaixa();
    void ReabrirCaixa();
    void AtualizarSituacaoConta(TTipoAtualizacao TipoAtualizacao);
    QString ContaID() const { return FContaID; }

private:
    void reabrir();
    QString FContaID;
    QDate m_inicio;
    QDate m_fim;
};

class TFormExtratoContaCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormExtratoContaCon(QWidget *parent = nullptr);

    QComboBox *ComboConta = nullptr;
    TPeriodoFrame *PeriodoFrame = nullptr;
    QAction *ActionAbrirLancamento = nullptr;
    TDmExtratoConta *Dm() const { return m_dm; }

    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;

    // A click on a cell of the record: only "Fechado" of a day line runs the cash operation.
    void CelulaClicada(int record, const QString &campo);
    void ActionAbrirLancamentoExecute();

    // The entry form on an entry; true when it was saved (tests answer it).
    using TEditarLancamento = std::function<bool(QWidget *parent, const QString &codigo)>;
    static void SetEditarLancamento(TEditarLancamento editar);

private:
    void preencherContas();
    void atualizarAcoes();
    TDmExtratoConta *m_dm = nullptr;
    TDmContaEmpresa *m_contas = nullptr;
};

// The screen "TFormExtratoContaCon" of the finance main window.
void RegistrarExtratoConta();
