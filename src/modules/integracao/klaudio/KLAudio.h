#pragma once

// The KL Áudio adapter: the block export (KLAudioExportacao.h), the category registry its songs
// are filed in (each category a folder), the player that finds a song's audio in its category's
// folder, the settings page, and the import of KL Áudio's broadcast logs: one folder per day
// ("yyyymmdd") of XML files, read once the day is over, then zipped and moved away.
//
//   <log><musicas><musica><txt_path_med>D:\Audio\abc.mp3</txt_path_med>
//        <dth_exec_med>20261217103005</dth_exec_med></musica>...

#include "../ImportaIrradiacao.h"

#include "audio/ArquivoPlayer.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/CustomDM.h"

#include <QDate>

#include <functional>
#include <optional>

class TQueryDataSet;

// The categories ("dspKLCategoria"): code, description, folder of the category's audio.
class TDMKLCategoria : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDMKLCategoria(QObject *owner = nullptr);
    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }
    // The folder of the category, or nothing when there is no such category.
    std::optional<QString> Caminho(const QString &codigo);

    TQueryDataSet *cdsKLCategoria = nullptr;

private:
    TLookupItemPadrao m_lookupItem;
};

// The day's music schedule with each song's category and style ("ProviderExportacaoKL"), which
// the export dialog checks for songs without an audio file.
class TDMExportacaoKL : public TCustomDM
{
    Q_OBJECT

public:
    explicit TDMExportacaoKL(QObject *owner = nullptr);
    // Opens the day of the current company.
    void Abrir(const QDate &dia);
    // The songs without an audio file, as the export log lists them.
    QStringList SongsSemArquivo();

    TQueryDataSet *cdsExportacao = nullptr;
};

class TKLAudioArquivoPlayer : public TArquivoPlayer
{
public:
    TKLAudioArquivoPlayer();
    ~TKLAudioArquivoPlayer() override;
    // The category's folder (tests give their own; the default asks the player's own copy of
    // the category module).
    std::function<std::optional<QString>(const QString &codigo)> CaminhoCategoria;
    QString GetFileName() const override;

private:
    std::unique_ptr<TDMKLCategoria> FKLCategoria;
};

// An air time of a KL Áudio log that is not a moment.
ORBENTA_EXCEPTION(EKLHorarioInvalido, EValidationError)

// The log import. A file that does not parse is reported with its name and line, sends nothing
// and still goes into its day's zip. An air time that is not a moment stops the run: nothing is
// sent, no day moves, and the day is read again at the next run. Both folders go through the
// workstation's path mapping.
class TImportaIrradiacaoKLAudio : public TImportaIrradiacao
{
public:
    // The folders of "KLImportacao" and "KLMoverLogs".
    TImportaIrradiacaoKLAudio();
    TImportaIrradiacaoKLAudio(QString path, QString logs);

    QString Path, Logs;
    // Today; days before it are read.
    QDate Hoje = QDate::currentDate();
    QStringList FArquivos, FPastas;

    using TRegistros = std::vector<std::pair<QString, TDateTime>>;
    // The records of one log; raises EValidationError naming the file and the line
    // (EKLHorarioInvalido for an air time that is not a moment).
    static TRegistros Ler(const QByteArray &bytes, const QString &nome);

protected:
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;

private:
    // "KLMoverLogs" as this workstation reaches it.
    QString m_logsLocal;
};

class TKLAudioFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdKLAudio = QStringLiteral("{5C7CB7A8-7B17-4ED8-BB7C-0A862BFB4A27}");
    QString ID() const override { return IdKLAudio; }
    QString NomeSistema() const override { return QStringLiteral("KL Áudio"); }
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override
    {
        return std::make_unique<TKLAudioArquivoPlayer>();
    }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TImportaIrradiacaoKLAudio>();
    }
    QWidget *CriarFrameAudioMan(QWidget *owner) const override;
    const QMetaObject *FormClassExportacao() const override;
    const QMetaObject *FrameClassConfig() const override;
};

// The settings, the category module with the look-up registry, and the adapter (once at start).
void RegistrarKLAudio();
