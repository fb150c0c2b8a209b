#pragma once

// The M3U playlist adapter: for stations whose player reads plain playlists, the day is one
// extended M3U file ("yyyymmdd.m3u", Windows-1252, CR LF) with the full path of every audio
// file: songs and program items from the music schedule, the recorded insertions of the
// commercial breaks. It imports no logs and has no settings page of its own.
//
//   "#EXTM3U"
//   "#EXTINF:0,Performer - Song"
//   "C:\Musicas\0001.mp3"

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TM3UExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TM3UExportacao(QObject *owner = nullptr);

    // The playlist of the day as the exporter writes it (also without writing it); the entries
    // left out for a path the file's code page cannot hold are said in avisos.
    static QStringList Playlist(const TProgramacao &prog, bool musical, bool comercial, const QString &caminhoMusicas,
                                const QString &caminhoItens, const QString &caminhoComerciais,
                                QStringList *avisos = nullptr);
    // The path the playout machine reads: the configured folder (as the settings hold it), the
    // file's sub-folder under it when its own folder (CAMINHO) lies inside that folder as this
    // workstation reaches both (the share mapping), and the file name, with the folder's
    // separator and composed accents.
    static QString CaminhoArquivo(const QString &pasta, const QString &caminhoArquivo, const QString &arquivo);
    static QString NomeArquivo(const QDate &dia);

protected:
    void DoExecutar() override;
};

class TM3UFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdM3U = QStringLiteral("{74589111-58A7-410D-B9A1-A262F6AC802E}");
    QString ID() const override { return IdM3U; }
    QString NomeSistema() const override { return QStringLiteral("M3U"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TM3UExportacao(owner); }
};
