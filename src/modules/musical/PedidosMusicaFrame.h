#pragma once

// The song form's "Pedidos" page: whether listeners may request the song ("Música Disponível
// para Pedido Musical"), and the song's listener requests per day over the chosen period
// ("Últimos 7 dias", "Últimos 30 dias", "Últimos 6 meses") as a grid and a bar chart. The
// listener desk may offer the requesters' profile ("Perfil Ouvinte") through SetPerfilOuvinte.
//
//   auto *pedidos = new TFramePedidosMusica(pageControl);
//   pedidos->SetDataSource(dataSource);     // the song form's source over cdsMusica

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class TDataSource;
class TGridView;
class TQueryDataSet;

// The bars of the requests per day.
class TGraficoPedidos : public QWidget
{
    Q_OBJECT

public:
    explicit TGraficoPedidos(QWidget *parent = nullptr);
    void SetDados(QList<std::pair<QString, int>> dados);
    const QList<std::pair<QString, int>> &Dados() const { return m_dados; }
    QSize sizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<std::pair<QString, int>> m_dados;
};

class TFramePedidosMusica : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePedidosMusica(QWidget *parent = nullptr);
    ~TFramePedidosMusica() override;

    QCheckBox *CheckDisponivel = nullptr;
    QComboBox *ComboPeriodo = nullptr;
    TGridView *GridDados = nullptr;
    TGraficoPedidos *Grafico = nullptr;
    QPushButton *ButtonPerfilOuvinte = nullptr;
    TQueryDataSet *cdsPedidosMusica() const { return m_pedidos.get(); }

    void SetDataSource(TDataSource *source);
    // The first day of the chosen period (today − 7, − 30 or − 180).
    QDate InicioPeriodo() const;
    // Reads the song's requests since the period's start.
    void CarregarPedidosMusica();

    // The listener desk's profile of a song's requesters between two days (song id, name,
    // performer, end, start); the button shows only when one is set.
    using TPerfilOuvinte =
        std::function<void(const QString &, const QString &, const QString &, const QDate &, const QDate &)>;
    static void SetPerfilOuvinte(TPerfilOuvinte perfil);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<TQueryDataSet> m_pedidos;
    TDataSource *m_source = nullptr;
};
