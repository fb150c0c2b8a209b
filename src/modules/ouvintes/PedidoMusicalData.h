#pragma once

// The listeners' song requests: storing a request or a rejected song as the call desk takes it
// (`IncluirPedidoMusical`, `IncluirMusicaRejeitada`), and the request statistics of the current
// company over a period: by song with the distinct listeners, by record label (of one style or
// all) and by month.
//
//   TDmPedidoMusical dm;
//   dm.IncluirPedidoMusical(ouvinte, musica);
//   dm.cdsPedidoMusicalPorMusica->AddCondition(CondicoesPedidosPorMusica(filtro).join(" AND "));
//   dm.AbrirPedidosPorMusica(fim, inicio);
//
// The by-song consult's filters travel as the server's named conditions (GRAVADORA, ESTILO,
// ZONA, SEXO, NASCIMENTO_DESDE, NASCIMENTO_ATE, CADASTRO_OUVINTES), each with its value as a
// quoted literal; `CondicoesPedidosPorMusica` writes them.

#include "OuvinteData.h"

#include "core/CustomDM.h"

#include <QDate>
#include <QStringList>

class TDmPedidoMusical : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmPedidoMusical(QObject *owner = nullptr);

    TQueryDataSet *cdsPedidoMusical = nullptr;
    TQueryDataSet *cdsMusicaRejeitada = nullptr;
    TQueryDataSet *cdsPedidoMusicalPorMusica = nullptr;
    TQueryDataSet *cdsPedidoMusicalPorGravadora = nullptr;
    TQueryDataSet *cdsPedidoMusicalPorMes = nullptr;

    // One row each, at this instant, in the current company, applied at once.
    void IncluirPedidoMusical(const QString &OuvinteID, const QString &MusicaID);
    void IncluirMusicaRejeitada(const QString &OuvinteID, const QString &MusicaID);

    // The statistics of the current company between the two instants (both included), with
    // the conditions already added to the data set.
    void AbrirPedidosPorMusica(const TDateTime &DataHoraFinal, const TDateTime &DataHoraInicial);
    void AbrirPedidosPorMes(const TDateTime &DataHoraFinal, const TDateTime &DataHoraInicial);
    // `Estilo` empty: every style.
    void AbrirPedidosPorGravadora(const QString &Estilo, const TDateTime &DataHoraFinal,
                                  const TDateTime &DataHoraInicial);

private:
    void incluir(TQueryDataSet &ds, const QString &ouvinte, const QString &musica);
    void abrir(TQueryDataSet &ds, const TDateTime &inicio, const TDateTime &fim);
};

// The filters of the by-song consult.
struct TFiltroPedidosPorMusica
{
    bool MusicasSeparadas = false; // the setting "MusicasSeparadasOuvintes"
    bool CadastradasNoPedido = false; // "Cadastradas no Pedido Musical"
    QString Gravadora;
    QString Estilo;
    QString Zona;
    int Sexo = 0; // 0 "[Todos]", 1 "Feminino", 2 "Masculino"
    TIdadeFaixa Idade;
    QDate Hoje;
};

// The named conditions of the filters, in the order they are joined by AND.
QStringList CondicoesPedidosPorMusica(const TFiltroPedidosPorMusica &filtro);

// The footer under the label's name: "7 dia(s), 6 pedidos/dia" (the requests per day
// truncated); empty when there is no sum.
QString TextoPedidosPorDia(int dias, const TVariant &soma);
