#pragma once

// The AudioPlay adapter: the day as two playlists, "M" + ddmmyy + ".AP" (songs and program
// items) and "C" + ddmmyy + ".AP" (the commercial breaks), one line an item: the block's time
// ("hh:nn", the hour at minute 0 or the last break's start) and the file, with no separator
// ("10:30SONG001"). Proof of play: the rows "Spot" of AudioPlay's Access table "Comprovante"
// (file "AP_IRRADIACAO"); once the server stored them, exactly the rows read are deleted there.

#include "../FrameConfigParametros.h"
#include "../ImportaIrradiacao.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TAudioPlayExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TAudioPlayExportacao(QObject *owner = nullptr);

    // The lines; songs without a file are logged through `log`.
    static QStringList PlaylistMusical(const TProgramacao &prog, const std::function<void(const QString &)> &log);
    static QStringList PlaylistComercial(const TProgramacao &prog);

    QStringList Comercial;
    QStringList Musical;

protected:
    void DoExecutar() override;
};

class TAudioPlayImportaIrradiacao : public TImportaIrradiacao
{
public:
    TAudioPlayImportaIrradiacao();
    explicit TAudioPlayImportaIrradiacao(QString caminho);

    // The rows read (the "Spot" rows), deleted once the server stored their records.
    QList<QVariantList> FLidas;

protected:
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;

private:
    QString FCaminho;
};

class TFrameConfigAudioPlay : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameConfigAudioPlay(QWidget *owner = nullptr);
};

class TAudioPlayFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdAudioPlay = QStringLiteral("{8A631A4C-0C1A-4881-A139-8907A0C28D14}");
    QString ID() const override { return IdAudioPlay; }
    QString NomeSistema() const override { return QStringLiteral("AudioPlay"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TAudioPlayExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TAudioPlayImportaIrradiacao>();
    }
    const QMetaObject *FrameClassConfig() const override { return &TFrameConfigAudioPlay::staticMetaObject; }
};

void RegistrarAudioPlay();
