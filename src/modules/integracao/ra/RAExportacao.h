#pragma once

// The RA family of playout systems (RA Nevra, RA OnAir, RA Vídeo): the day as one pipe-separated
// text file "PL" + yyyymmdd + ".DAT" into the folders of "CAMINHO_EXPORTACAO". Every line begins
// with the time of its block: the item's hour at minute 0, or the start of the last break.
// RA Nevra and RA OnAir write four fields, RA Vídeo two (time and file):
//
//   "08:30|Promoção|Mercado Bom|502"        (an insertion: title, client or title, file)
//   "08:30|Águas de Março|Elis|123.wav"      (a song: name, performer, file)
//   "08:30|502"                              (RA Vídeo)

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TRAExportacaoBase : public TRadioExp
{
    Q_OBJECT

public:
    explicit TRAExportacaoBase(bool video, QObject *owner = nullptr);

    // The lines of the day; `video` gives RA Vídeo's two fields.
    static QStringList Playlist(const TProgramacao &prog, bool musical, bool comercial, bool video);
    static QString NomeArquivo(const QDate &dia);

    QStringList FPlaylist;

protected:
    void DoExecutar() override;

private:
    bool m_video = false;
};

class TRANevraExportacao : public TRAExportacaoBase
{
    Q_OBJECT
public:
    explicit TRANevraExportacao(QObject *owner = nullptr) : TRAExportacaoBase(false, owner) {}
};

class TRAOnAirExportacao : public TRAExportacaoBase
{
    Q_OBJECT
public:
    explicit TRAOnAirExportacao(QObject *owner = nullptr) : TRAExportacaoBase(false, owner) {}
};

class TRAVideoExportacao : public TRAExportacaoBase
{
    Q_OBJECT
public:
    explicit TRAVideoExportacao(QObject *owner = nullptr) : TRAExportacaoBase(true, owner) {}
};

class TRANevraFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdRANevra = QStringLiteral("{133DDB0D-0E44-47BC-8147-16E03D814B51}");
    QString ID() const override { return IdRANevra; }
    QString NomeSistema() const override { return QStringLiteral("RA Nevra"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TRANevraExportacao(owner); }
};

class TRAOnAirFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdRAOnAir = QStringLiteral("{1E28808E-6F23-4347-8B76-053BE91CB69B}");
    QString ID() const override { return IdRAOnAir; }
    QString NomeSistema() const override { return QStringLiteral("RA OnAir"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TRAOnAirExportacao(owner); }
    const QMetaObject *FrameClassConfig() const override;
    const QMetaObject *FormClassImportacaoMusica() const override;
};

class TRAVideoFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdRAVideo = QStringLiteral("{3D4E6C33-DE8D-4B01-B42E-10D8B3774E55}");
    QString ID() const override { return IdRAVideo; }
    QString NomeSistema() const override { return QStringLiteral("RA Vídeo"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TRAVideoExportacao(owner); }
};

// The three adapters and RA OnAir's setting "RAOnAir_BancoMusicas" (once).
void RegistrarRA();
