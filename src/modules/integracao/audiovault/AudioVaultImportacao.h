#pragma once

// The import of AudioVAULT's broadcast history: one Access database a day ("yymmdd.mdb" or
// "yyyymmdd.mdb") in the folders of "AVPASTALERLOG"; the days before today are read (table
// "History") and, once the server stored their rows, moved into "AVPASTAMOVERLOG".

#include "AudioVaultEventos.h"

#include "../ImportaIrradiacao.h"

#include <functional>

class TImportaIrradiacaoAudioVault : public TImportaIrradiacao
{
public:
    // The folders and options of the settings.
    TImportaIrradiacaoAudioVault();
    TImportaIrradiacaoAudioVault(QString pastaImportar, QString pastaMover, bool utc, bool parciais);

    // The workstation's day the files are judged against; replaced by tests.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

    QStringList FArquivosImportar;
    QStringList FArquivosMover;

protected:
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;

private:
    bool PastaMoverUsavel();
    QString FPastaImportar;
    QString FPastaMover;
    TAudioVaultImportacaoCarregador FCarregador;
};
