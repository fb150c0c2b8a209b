#pragma once

// The InfoAudio settings pages and song imports. InfoAudio: export choices and folders, the log
// folders, and the Firebird library (database, user, masked password) with "Testar Conexão".
// InfoAudio 9: export choices and folders, the SQL Server connection string (masked: it may hold
// the password) and the two file-name formats. The song imports copy InfoAudio's songs
// (the Firebird view RETORNA_EVENTOS_EXTERNO, or InfoAudio 9's EVENTO tables) into the catalogue.

#include "../FrameConfigParametros.h"
#include "../ImportacaoMusicasPlayer.h"

#include "data/DataSet.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QSqlQuery;
class QSqlRecord;
class TInfoAudioArquivoPlayer;

class TFrameInfoAudioConfig : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameInfoAudioConfig(QWidget *owner = nullptr);

    // Opens a connection with the values being edited; the message box tells how it went.
    void TestarConexao();

    QLineEdit *EditBanco = nullptr;
    QLineEdit *EditUsuario = nullptr;
    QLineEdit *EditSenha = nullptr;
    QPushButton *ButtonTestar = nullptr;
};

class TFrameInfoAudio9Config : public TFrameConfigParametros
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameInfoAudio9Config(QWidget *owner = nullptr);
};

// The rows of a query (or of a list of records) as a data set of text fields.
void PreencherBiblioteca(TDataSet &ds, const QList<QSqlRecord> &registros);

class TFormInforAudioImportacaoMusicas : public TFormImportacaoMusicasPlayer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormInforAudioImportacaoMusicas(QWidget *owner = nullptr);
    ~TFormInforAudioImportacaoMusicas() override;

    TDataSet Biblioteca;

protected:
    QString ArquivoAtual() override;
    TDataSet *DataSetPlayer() override { return &Biblioteca; }
    void CarregarMusicasPlayer() override;
    void PreencherMusica() override;

private:
    std::unique_ptr<TInfoAudioArquivoPlayer> m_player;
};

class TFormInfor9AudioImportacaoMusicas : public TFormImportacaoMusicasPlayer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormInfor9AudioImportacaoMusicas(QWidget *owner = nullptr);

    TDataSet Biblioteca;
    // The songs of InfoAudio 9 (its library's query), for tests too.
    void Carregar(const QString &conexaoAdo);

protected:
    QString ArquivoAtual() override;
    TDataSet *DataSetPlayer() override { return &Biblioteca; }
    void CarregarMusicasPlayer() override;
    void PreencherMusica() override;
};
