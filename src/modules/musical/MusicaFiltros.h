#pragma once

// What the songs consult filters by and what its multiple edit does, as plain operations on the
// song module so that both run without a window: AplicarFiltrosMusica adds the consult's
// conditions to "dspMusica" (a music group through its named filter, never a subquery text);
// EditarMusicas writes a TMusicaParam into a set of songs in one save and gives the module its
// playout validation back afterwards.
//
//   TFiltrosMusica f;
//   f.gravadas = TFiltrosMusica::Nao;
//   AplicarFiltrosMusica(dm, f);
//   dm.cdsMusica->Open();

#include <QString>
#include <QStringList>

#include <optional>

class TMusicaDM;
class TMusicaParam;

struct TFiltrosMusica
{
    enum TSimNao { Todos, Sim, Nao };
    // "Cadastradas no Pedido Musical": only when the consult shows it.
    std::optional<bool> cadastradasOuvintes;
    QString anoInicio;
    QString anoFim;
    int ritmoInicio = 0;
    int ritmoFim = 0;
    QString gravadora;
    QString grupo;
    QString estilo;
    QString origem;
    TSimNao programaveis = Todos;
    TSimNao gravadas = Todos;
    bool excluidas = false;
};

// Adds the filters to the song data set's conditions and named filters; the caller opens.
void AplicarFiltrosMusica(TMusicaDM &dm, const TFiltrosMusica &filtros);

// Writes the values into each song of the keys (its group links too when the values name
// groups or remove them) and saves the songs in one call; the pending changes are dropped when
// the server refuses them. Returns the number of refused records.
int EditarMusicas(TMusicaDM &dm, const QStringList &codigos, const TMusicaParam &param);
