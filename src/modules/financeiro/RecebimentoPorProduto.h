#pragma once

// "Recebimento por Produto": the settled receivable instalments of the current company's
// contracts in a period, once per product of the contract, with the product's share of what
// was received; "Abrir Contrato" opens the row's contract and searches again afterwards.
//
//   TDmRecebimentoPorProduto dm;
//   dm.Abrir(inicio, fim);

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaGrid.h"

#include <QDate>

#include <functional>

class TPeriodoFrame;

class TDmRecebimentoPorProduto : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmRecebimentoPorProduto(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // The current company's instalments settled between the two days (both whole).
    void Abrir(const QDate &DataInicio, const QDate &DataFim);
};

class TFormRecebimentoPorProdutoCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormRecebimentoPorProdutoCon(QWidget *parent = nullptr);

    TPeriodoFrame *PeriodoFrame = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    TDmRecebimentoPorProduto *Dm() const { return m_dm; }

    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

    // The contract form on a contract id (the start-up fills it with the contract edit form).
    using TAbrirContrato = std::function<bool(const QString &contrato, QWidget *parent)>;
    static void SetAbrirContrato(TAbrirContrato abrir);
    void AbrirContratoDaLinha();

private:
    TDmRecebimentoPorProduto *m_dm = nullptr;
};

// The screen "TFormRecebimentoPorProdutoCon" of the finance main window.
void RegistrarRecebimentoPorProduto();
