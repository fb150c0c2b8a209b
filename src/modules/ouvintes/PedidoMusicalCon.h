#pragma once

// The request consults of the listener desk, each on its own `TDmPedidoMusical`, over a period
// and a time range: "Pedidos Musicais por Música" (with the label, style, zone, sex and age of
// the listeners, and the listener-desk songs apart when the catalogue keeps them so), "Pedidos
// Musicais por Gravadora" (of one style or all, with the requests per day in the footer) and
// "Pedidos Musicais por Mês" (a grid and a chart). The listener module lists them under
// "Consultas" / "Pedidos Musicais" with the rejected songs; the music module under its own.
//
//   RegistrarConsultasPedidoMusical();   // the feature modules of both windows

#include "PedidoMusicalData.h"

#include "ui/consulta/BaseConsultaGrid.h"

class QCheckBox;
class QComboBox;
class TGraficoPedidos;
class THorarioFrame;
class TIdadeFrame;
class TLookupComboBox;
class TPeriodoFrame;

// The period and time range every request consult starts with.
class TFormPedidoMusicalBaseCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    explicit TFormPedidoMusicalBaseCon(QWidget *parent = nullptr);

    TPeriodoFrame *Periodo = nullptr;
    THorarioFrame *Horario = nullptr;
    TDmPedidoMusical *Dm() const { return m_dm; }

    void FiltroPadrao() override;
    void AplicarFiltros() override;
    QString GetTituloRelatorio() override;
    // The start date with the start time, and the end date with the end time (23:59:59 when
    // the end time is empty).
    TDateTime DataHoraInicial() const;
    TDateTime DataHoraFinal() const;

protected:
    TDmPedidoMusical *m_dm = nullptr;
};

class TFormPedidoMusicalPorMusicaCon : public TFormPedidoMusicalBaseCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPedidoMusicalPorMusicaCon(QWidget *parent = nullptr);

    TLookupComboBox *ComboZona = nullptr;
    QComboBox *ComboSexo = nullptr;
    TLookupComboBox *ComboGravadora = nullptr;
    TLookupComboBox *ComboEstilo = nullptr;
    TIdadeFrame *IdadeFrame = nullptr;
    QCheckBox *CheckCadastradas = nullptr;

    // The filters as they stand.
    TFiltroPedidosPorMusica Filtro() const;

    void FiltroPadrao() override;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void AposAbrir() override;

protected:
    void showEvent(QShowEvent *event) override;
};

class TFormPedidoMusicalPorGravadoraCon : public TFormPedidoMusicalBaseCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPedidoMusicalPorGravadoraCon(QWidget *parent = nullptr);

    TLookupComboBox *ComboEstilo = nullptr;
    // Days of the period last searched, both ends included.
    int Dias() const { return m_dias; }

    void AplicarFiltros() override;
    void AbrirDataSet() override;

private:
    int m_dias = 0;
};

class TFormPedidoMusicalPorMesCon : public TFormPedidoMusicalBaseCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPedidoMusicalPorMesCon(QWidget *parent = nullptr);

    TGraficoPedidos *Grafico = nullptr;

    void FiltroPadrao() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
};

namespace PedidoMusicalModuloIDs {
// The listener module's entries.
inline const QString PorMusica = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F01}");
inline const QString PorGravadora = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F02}");
inline const QString PorMes = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F03}");
inline const QString Rejeitadas = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F04}");
// The music module's.
inline const QString MusicalPorMusica = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F11}");
inline const QString MusicalPorGravadora = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F12}");
inline const QString MusicalPorMes = QStringLiteral("{7C1E3D1A-5B0E-4F7B-9B7E-3C2A1D6E4F13}");
} // namespace PedidoMusicalModuloIDs

// The consults' feature modules: "Consultas" / "Pedidos Musicais" of the listener module (with
// rights 43 to 46 and the rejected songs) and of the music module; the catalogue's style and
// label lists with the lookup registry. Once.
void RegistrarConsultasPedidoMusical();
