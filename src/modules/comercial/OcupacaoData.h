#pragma once

// The data of the occupancy, broadcast-verification and client consults of the commercial
// module. Each data module reads one server provider for a whole period in one call; the
// server fixes the company to the session's.
//
//   TDmIrradiacao dm;
//   dm.AbrirVerificarIrradiacao(fim, inicio);          // pivot rows and the rows behind them
//   dm.FiltrarHorarios(clienteId, dia);                // the lower grids of one cell

#include "core/CustomDM.h"

#include <QDate>
#include <QStringList>

// Time occupied per business branch ("ProviderOcupacaoRamo") with its share of the total.
class TDmOcupacaoRamo : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmOcupacaoRamo(QObject *owner = nullptr);
    TQueryDataSet *cdsOcupacaoRamo = nullptr;
    void Abrir(const QDate &DataFim, const QDate &DataInicio);
};

// The titles distributed in a period ("dspOcupacaoTitulo").
class TOcupacaoTituloDataDM : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOcupacaoTituloDataDM(QObject *owner = nullptr);
    TQueryDataSet *cdsOcupacaoTitulo = nullptr;
    void Abrir(const QDate &DataFim, const QDate &DataInicio);
};

// Scheduled against aired per client and day, and the scheduled and aired rows behind them.
class TDmIrradiacao : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmIrradiacao(QObject *owner = nullptr);
    TQueryDataSet *cdsVerificarIrradiacao = nullptr;
    TQueryDataSet *cdsProgramado = nullptr;
    TQueryDataSet *cdsIrradiado = nullptr;
    void AbrirVerificarIrradiacao(const QDate &DataFim, const QDate &DataInicio);
    // The two lower sets narrowed to one client's rows of one day.
    void FiltrarHorarios(const QString &ClienteID, const QDate &Data);
};

// Sold against aired time per day and material ("dspTempoVendidoMaterial").
class TDmTempoVendido : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmTempoVendido(QObject *owner = nullptr);
    TQueryDataSet *cdsMateriais = nullptr;
    void Abrir(const QDate &DataFim, const QDate &DataInicio);
};

// The clients of the chosen companies by situation ("dspClienteSituacao"), with the average
// prices shown for "SegundosParaPrecoMedio" seconds.
class TDmClienteSituacao : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmClienteSituacao(QObject *owner = nullptr);
    TQueryDataSet *cds = nullptr;
    void Abrir(const QStringList &Empresas);
};

// Insertions per client, format, branch, day and hour, with the totals of an hour range.
class TOcupacaoPorClienteDataDM : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOcupacaoPorClienteDataDM(QObject *owner = nullptr);
    TQueryDataSet *cdsOcupacaoPorCliente = nullptr;
    int FaixaInicio() const { return m_faixaInicio; }
    int FaixaFim() const { return m_faixaFim; }
    void Abrir(int FaixaInicio, int FaixaFim, const QDate &DataFim, const QDate &DataInicio);

private:
    int m_faixaInicio = 8;
    int m_faixaFim = 18;
};

// Insertions per date and hour of clients of chosen branches and materials of chosen formats.
class TRessarcimentoHorarioPoliticoDM : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TRessarcimentoHorarioPoliticoDM(QObject *owner = nullptr);
    TQueryDataSet *cdsRessarcimentoHorarioPolitico = nullptr;
    // The condition the branches and formats become (ids passed as typed values, never as SQL).
    static QString Condicao(const QStringList &Ramos, const QStringList &Formatos);
    void Abrir(const QStringList &Ramos, const QStringList &Formatos, const QDate &DataFim, const QDate &DataInicio);
};
