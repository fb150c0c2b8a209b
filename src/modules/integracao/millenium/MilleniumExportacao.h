#pragma once

// The Millenium adapter: the day's music schedule (songs and program items) as one
// semicolon-separated file "yyyymmdd.csv" with a header line, into the folders of
// "Millenium_CaminhoExportacao". Every item of a block carries the block's time: the hour at
// minute 0, or the start of the last break. No commercials, no log import.
//
//   "DATA;HORARIO;TAG;CATEGORIA;AUDIO;ARQUIVO;TEMPO;EMEDIA"
//   "15/03/2025;08:30;10;<Auto>;Águas de Março;C:\Musicas\0001.mp3;205000;0"

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TMilleniumExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TMilleniumExportacao(QObject *owner = nullptr);

    void LerParametros() override;

    static QStringList Playlist(const TProgramacao &prog);
    static QString NomeArquivo(const QDate &dia);

    QStringList FPlaylist;

protected:
    void DoExecutar() override;
};

class TMilleniumFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdMillenium = QStringLiteral("{60A7E32D-1A85-48AF-8723-27D8E0DB72EB}");
    QString ID() const override { return IdMillenium; }
    QString NomeSistema() const override { return QStringLiteral("Millenium"); }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    const QMetaObject *FrameClassConfig() const override;
};
