#pragma once

// The schedule editor's song search as values: the typed text and the field it is looked for
// in, the registry filters, year and rhythm ranges, schedulable and recorded songs, days since
// the last play and the listener desk's songs kept apart. Executar sends them as the typed
// parameters of "dspBuscaMusica"; no SQL text leaves the client, and the server binds the text
// as a pattern of its own.
//
//   TDmBuscaMusicaMusicalDataClient busca;
//   busca.FConteudoDigitado = "roberto";
//   busca.FTipoDePesquisa = tpInterprete;
//   busca.Executar();

#include "core/CustomDM.h"

enum TTipoDePesquisa { tpTodos, tpInterprete, tpNomeMusica };

class TDmBuscaMusicaMusicalDataClient : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmBuscaMusicaMusicalDataClient(QObject *owner = nullptr);

    TQueryDataSet *cdsBuscarMusica = nullptr;

    QString FConteudoDigitado;
    TTipoDePesquisa FTipoDePesquisa = tpTodos;
    QString FEstiloID;
    QString FOrigemID;
    QString FGravadoraID;
    QString FGrupoID;
    int FAnoInicio = 0;
    int FAnoFim = 0;
    int FRitmoInicio = 0;
    int FRitmoFim = 0;
    int FUltimaExecucaoEmDias = 0;
    bool FProgramavel = false;
    bool FGravada = false;
    bool FSepararMusicasOuvintes = false;

    // Closes, sets the parameters from the state above and opens on the first row.
    void Executar();
    // The parameters as Executar sends them.
    void PreencherParametros(TParams &params) const;
};
