#pragma once

// What the adapters of the playout systems that keep Access or SQL Server databases share:
// their start-up, and the song library of such a system copied into a data set in memory for
// the song import (TFormImportacaoMusicasPlayer walks a TDataSet).
//
//   RegistrarAdaptadoresAccess();    // once, from RegistrarIntegracao
//   PreencherBiblioteca(ds, {"NOME", "ARQUIVO"}, {{"Águas de Março", "0001"}});

#include "ImportaIrradiacao.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDataSet;

// Registers RA Nevra, RA OnAir, RA Vídeo, InfoAudio, InfoAudio 9, DigiSpot TV, Digiradio,
// DigiradioOnAir, AudioPlay and EcoPlayer with their company settings (once).
void RegistrarAdaptadoresAccess();

// Deletes from the table exactly the rows given, each once, compared value by value (the rows an
// import read, once the server stored them): rows the playout system wrote after the read stay.
// Answers how many went; the writer's EError passes on.
int ExcluirLinhasLidas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &lidas);

// (Re)creates the data set with one text field per column (a null stays null) and these rows,
// positioned on the first.
void PreencherBiblioteca(TDataSet &ds, const QStringList &colunas, const QList<QVariantList> &linhas);

// What the importers of daily log files share (InfoAudio, DigiSpot TV): the files listed are read
// whole in turn, a file that cannot be read is traced and left for the next run; once their
// records were stored the files read are moved, a failed move traced and the next one tried.
class TImportaIrradiacaoLogs : public TImportaIrradiacaoPasta
{
public:
    using TImportaIrradiacaoPasta::TImportaIrradiacaoPasta;

protected:
    // Answers the files read.
    QStringList LerArquivos(const QStringList &arquivos);
    void MoverArquivos(const QStringList &arquivos, const std::function<QString(const QString &arquivo)> &pastaDestino);
};
