#pragma once

// The generator's way to the server: the days through TProgMusData (the day, the day before
// and the day after of the day being generated), creation from the weekday's model, the songs'
// nearest executions ("dspIntervaloMusica") and what a run reads once: the catalogue with its
// groups and execution hours, the profiles, the performer groups, the work list's songs and
// the conflict settings.
//
//   TProgMusEntradaGeracao entrada = CarregarEntradaGeracao(listaId);
//   TProgMusFonteServidor fonte;
//   TProgMusGerador job(fonte, entrada.catalogo, entrada.perfis, entrada.lista, entrada.config, entrada.grupos, relogio);

#include "MusicalServidor.h"
#include "ProgMusGerador.h"

#include <QMap>

#include <memory>

class IDataSetProvider;
class TDmModelo;
class TProgMusData;

struct TProgMusEntradaGeracao
{
    std::vector<TProgMusMusica> catalogo;
    QHash<QString, TProgMusPerfil> perfis;
    std::vector<TProgMusItemLista> lista;
    std::vector<QStringList> grupos;
    TProgMusConfigChoques config;
};

// Reads a run's input in the session's company; `listaId` empty: no work list.
// `pausa`, when given, runs between the catalogue's pages (a cancel may raise there). The reads
// go through `provedor` (a worker's own), else through the data modules' default provider.
TProgMusEntradaGeracao CarregarEntradaGeracao(const QString &listaId, const std::function<void()> &pausa = {},
                                              IDataSetProvider *provedor = nullptr);
// The conflict settings of the company.
TProgMusConfigChoques ConfigChoquesDosParametros();

class TProgMusFonteServidor : public IProgMusFonte
{
public:
    // The days through `provedor` and the operations through `canal` (a worker's own), else
    // through the default provider and the session's channel.
    explicit TProgMusFonteServidor(IDataSetProvider *provedor = nullptr, const TMusicalServidor::TCanal &canal = {});
    ~TProgMusFonteServidor() override;

    bool Existe(const QDate &dia) override;
    QString ModeloDoDia(const QDate &dia) override;
    void Criar(const QDate &dia, const QString &modelo) override;
    TProgMusDia Abrir(const QDate &dia) override;
    QHash<QString, TProgMusExecucoes> Execucoes(const QDate &dia) override;
    void Gravar(const QDate &dia, const TProgMusDia &linhas) override;
    void Excluir(const QDate &dia) override;

private:
    // A day of the run: its data set, and whether it holds the day as the server has it (read
    // or saved by this run), so that the day before (just saved) and the day after (read as the
    // neighbour, generated next) are not read again.
    struct TDiaAberto
    {
        std::unique_ptr<TProgMusData> dm;
        bool lido = false;
    };
    TDiaAberto &dia(const QDate &d);

    IDataSetProvider *m_provedor = nullptr;
    TMusicalServidor::TCanal m_canal;
    std::unique_ptr<TDmModelo> m_modelos;
    std::map<QDate, TDiaAberto> m_dias;
};
