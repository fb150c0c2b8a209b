#pragma once

// The work lists of the company ("dspListas") and the songs of one list ("dspMusicasLista"): the
// songs a station wants played a number of times a day during a period. The generator reads
// the songs in force on a day (Filtrar, the same rule as ProgMusListaFiltrar); the list screens
// add songs (VerificarMusicaDuplicada, AtualizarDadosDaMusica).
//
//   TListaTrabalhoDM listas;
//   listas.CarregarMusicas(listaId);
//   listas.Filtrar(QDate(2026, 12, 21));

#include "ProgMusSorteio.h"

#include "core/CustomDM.h"

#include <QDate>

class TMusicaDM;

class TListaTrabalhoDM : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TListaTrabalhoDM(QObject *owner = nullptr);

    TQueryDataSet *cdsListas = nullptr;
    TQueryDataSet *cdsMusicasLista = nullptr;

    void OpenLookups() override;
    void CarregarMusicas(const QString &listaId);
    // Only the songs in force on the day: not deleted, the day inside their optional dates.
    void Filtrar(const QDate &dataProgramacao);
    // Raises "Esta música já foi inserida na lista!" when the loaded list holds the song.
    void VerificarMusicaDuplicada(const QString &musicaId) const;
    // Copies performer, title, label, style and the deleted flag of the current song.
    void AtualizarDadosDaMusica(const TMusicaDM &musica);
    // The loaded list's songs as the generator reads them (the filter applies).
    std::vector<TProgMusItemLista> Itens() const;
    void CompanyChanged(bool &destroy) override { destroy = true; }

private:
    QString m_lista;
    QDate m_filtro;
};
