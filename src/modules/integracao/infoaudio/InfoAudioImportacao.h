#pragma once

// InfoAudio's daily broadcast logs: "ddmmyy.log" in the folders of "InfoAudioLogIrradiacao".
// Yesterday's log is read, and on Mondays those of Friday, Saturday and Sunday. A line
// "MOVED hh:mm:ss code" (time in columns 7-14, code in 16-21) is an aired item; every other line
// is ignored. The logs stay where InfoAudio writes them: each is read at every run of its
// look-back window (the server stores a repeated record once).

#include "../AdaptadoresAccess.h"

class TInfoAudioImportacaoCarregador
{
public:
    // The day of a log from its name ("ddmmyy", years of the 2000s); invalid when it has none.
    static QDate DiaDoArquivo(const QString &nome);
    // The records of one log. A name without a day gives none (a warning in the program's log);
    // a MOVED line whose time does not read, or without a code, is logged and skipped.
    // `recusas` (when given) gets the same warnings, for the import log.
    static void Carregar(const QByteArray &conteudo, const QString &nome,
                         std::vector<std::pair<QString, TDateTime>> &registros, QStringList *recusas = nullptr);
};

class TInfoAudioImportacao : public TImportaIrradiacaoLogs
{
public:
    TInfoAudioImportacao();
    explicit TInfoAudioImportacao(const QStringList &pastas);

    // The workstation's day the look-back counts from; replaced by tests.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };
    // The days whose logs a run on `hoje` reads: yesterday; on Mondays Sunday, Saturday, Friday.
    static QList<QDate> DiasImportar(const QDate &hoje);

    QStringList FListaArquivos;

protected:
    void CarregarRegistros() override;
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
    void MoverArquivosProcessados() override;

private:
    QStringList FPastaImportar;
};
