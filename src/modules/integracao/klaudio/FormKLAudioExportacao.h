#pragma once

// The KL Áudio export dialog: the general export dialog (its hour range hidden) with the choice
// of the audio extension written into the blocks' paths ("Não mudar", ".wav", ".mp3" or another
// one, kept in "KL_ExportacaoExtensao" for the next opening), and a check of the day's songs
// without an audio file before the run ("Existem erros. Deseja exportar assim mesmo?").

#include "../FormExportacao.h"

#include <functional>

class QLineEdit;
class QProgressBar;
class QRadioButton;

class TFormKLAudioExportacaoMan : public TFormExportacaoDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormKLAudioExportacaoMan(QWidget *owner = nullptr);

    QProgressBar *Progresso = nullptr;
    QRadioButton *RbNaoMudar = nullptr;
    QRadioButton *RadioButtonWav = nullptr;
    QRadioButton *RadioButtonMp3 = nullptr;
    QRadioButton *RadioButtonOutra = nullptr;
    QLineEdit *EditExt = nullptr;

    // The day's songs without an audio file, as log lines, and the count of the day's rows
    // (default: "ProviderExportacaoKL").
    std::function<QStringList(const QDate &, int &linhas)> SongsSemArquivo;
    // The question before exporting with songs without file (tests answer it).
    std::function<bool(const QString &)> Perguntar;

    // The extension the choice gives: "", ".WAV", ".MP3" or "." + the edit.
    QString Extensao() const;
    // Checks the choice, the songs, then runs the export (the button's action).
    void ExportarKL();

private:
    void lerEscolha();
};
