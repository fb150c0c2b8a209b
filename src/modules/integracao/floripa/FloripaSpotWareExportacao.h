#pragma once

// The Floripa SpotWare adapter (a video playout). The export is the day's commercials as a
// plain list "ddmmyyyy.txt", one file a line in air order; a live insertion without a file is
// "*" and its client (or title). The import reads SpotWare's fixed-column exhibition logs
// ("*.txt" in the folders of "CaminhoImpFloripa") and moves each read log into the subfolder
// "Histórico" beside it; a log of which no line is an exhibition goes to "erros".
//
//   exhibition line: columns 41-60 "dd/mm/yyyy hh:nn:ss", columns 109-119 the material's code

#include "../ImportaIrradiacao.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TFloripaSpotWareExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TFloripaSpotWareExportacao(QObject *owner = nullptr);

    static QStringList Playlist(const TProgramacao &prog);
    static QString NomeArquivo(const QDate &dia);

    QStringList FPlaylist;

protected:
    void DoExecutar() override;
};

class TFloripaSpotWareImportaIrradiacao : public TImportaIrradiacaoPasta
{
public:
    // The folders of "CaminhoImpFloripa".
    TFloripaSpotWareImportaIrradiacao();
    explicit TFloripaSpotWareImportaIrradiacao(const QStringList &pastas);

    // One log's exhibitions. A line that is not one (short, no code, no valid moment) is
    // reported in `avisos` with the file and line and skipped; a log with lines but not one
    // exhibition raises EValidationError.
    static std::vector<std::pair<QString, TDateTime>> Ler(const QByteArray &bytes, const QString &nome,
                                                          QStringList *avisos = nullptr);

protected:
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
    void MoverLido(const QString &caminho) override;
};

class TFloripaSpotWareFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdFloripa = QStringLiteral("{6815B7FF-F767-4DF0-90A4-009440F86AB7}");
    QString ID() const override { return IdFloripa; }
    QString NomeSistema() const override { return QStringLiteral("Floripa SpotWare"); }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    const QMetaObject *FrameClassConfig() const override;
};
