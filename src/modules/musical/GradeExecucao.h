#pragma once

// The execution grid's data: when a song and the other songs of its performer were or will
// be played, day by day and hour by hour around the schedule's date. TGradeExecucaoDM reads
// the plays from "ProviderGradeExecucao" on the worker that asks (its own copy of the message
// over the shared channel, no data set); TGradeExecucao lays them out as the grid shows them:
// the latest day first, "M" the focused song, "I" another song of the performer, "+" more
// than one play in the hour.
//
//   auto plays = TGradeExecucaoDM::Abrir(message, channel, pedido);
//   TGradeExecucao grade = TGradeExecucao::Montar(pedido, plays);

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TRpcChannel;
class TRpcMessage;

struct TGradeExecucaoPedido
{
    QString musicaId;
    QString interprete;
    QDate data; // the schedule's day
    int hora = 0; // the schedule's hour
    int diasTras = 3;
    int diasFrente = 3;

    QDate Inicio() const { return data.addDays(-diasTras); }
    QDate Fim() const { return data.addDays(diasFrente); }
    bool operator==(const TGradeExecucaoPedido &) const = default;
};

struct TExecucaoMusica
{
    QDate data;
    int hora = 0;
    QString musicaId;
};

struct TGradeExecucao
{
    struct TLinha
    {
        QDate data;
        QString rotulo; // "dd/mm ddd"
        std::vector<QChar> horas; // 24 cells: ' ', 'M', 'I' or '+'
    };
    std::vector<TLinha> linhas; // the latest day first

    static TGradeExecucao Montar(const TGradeExecucaoPedido &pedido, const std::vector<TExecucaoMusica> &execucoes);
    static QString RotuloData(const QDate &data);
    static const QStringList &Legenda();
};

class TGradeExecucaoDM
{
public:
    // The plays of the performer's songs between the request's first and last day, ordered by
    // day and hour. Runs on any thread; raises on a failed call.
    static std::vector<TExecucaoMusica> Abrir(TRpcMessage &message, TRpcChannel &channel,
                                              const TGradeExecucaoPedido &pedido);
};
