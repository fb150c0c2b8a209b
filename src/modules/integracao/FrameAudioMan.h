#pragma once

// The "Áudio" part of the song edit form: the song's audio file (with its folder when the
// playout system keeps folders), playing it, a suggested file name, and the request to the
// recording studio with the instructions for it. It works on any data module that offers
// IMusicaAudio; the default adapter makes it (the playout module registers it at start-up).
//
//   QWidget *audio = GetIntegracaoFactory().CriarFrameAudioMan(abaAudio);
//   audio->setProperty("DataModule", QVariant::fromValue<QObject *>(musicaDM));

#include <QWidget>

class IMusicaAudio;
class QAction;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TDataSource;
class TcxFileNameEdit;

class TFrameAudioMan : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *DataModule READ DataModule WRITE SetDataModule)

public:
    Q_INVOKABLE explicit TFrameAudioMan(QWidget *owner = nullptr);

    QObject *DataModule() const { return m_dataModule; }
    // The module must offer IMusicaAudio; the edit then shows the song's file.
    virtual void SetDataModule(QObject *dataModule);
    bool ArmazenarCaminho() const { return m_armazenarCaminho; }

    QLabel *LabelArquivo = nullptr;
    TcxFileNameEdit *EditArquivoAudio = nullptr;
    QToolButton *ButtonReproduzir = nullptr;
    QToolButton *ButtonGerarNome = nullptr;
    QGroupBox *GrupoGravacao = nullptr;
    QAction *ActionSolicitarGravacao = nullptr;
    QAction *ActionCancelarSolicitacao = nullptr;
    QPlainTextEdit *MemoObsGravacao = nullptr;

    // Enables the recording actions and the instructions from GRAVADA.
    void AtualizarAcoes();

private:
    void arquivoAlterado(const QString &texto);
    void mostrarArquivo();
    IMusicaAudio &musica() const;

    QObject *m_dataModule = nullptr;
    IMusicaAudio *m_musica = nullptr;
    TDataSource *m_fonte = nullptr;
    bool m_armazenarCaminho = true;
    bool m_mostrando = false;
    QString m_pastaInicial;
};
