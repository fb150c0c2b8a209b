#pragma once

// The Sagax content page of the material, song and program-item file editors: the content's
// code and state (Sagax's, read-only), producer, type, class, manager, dates, the send flags,
// web and mobile publishing, notes and the media path. "Reproduzir" plays the content through
// the streaming service, "Cancelar e Substituir" replaces it by a new one; both need a code.
// The content is a detail of the editor's record and is stored with it.
//
//   auto *frame = factory.CriarFrameSagax(*form.PageControl);
//   frame->Sagax()->SetMusica(form.DataModule());

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSource;
class TSagaxDM;

class TFrameSagaxConteudoMan : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameSagaxConteudoMan(QWidget *parent = nullptr);

    TSagaxDM *Sagax() const { return FSagaxDM; }
    TDataSource *DataSource = nullptr;

    QLineEdit *EditCodigo = nullptr;
    QLabel *LabelSituacao = nullptr;
    QPushButton *ButtonReproduzir = nullptr;
    QPushButton *ButtonCancelarSubstituir = nullptr;
    QComboBox *ComboProdutora = nullptr;
    QComboBox *ComboTipo = nullptr;
    QComboBox *ComboClasse = nullptr;
    QLineEdit *EditPrograma = nullptr;
    QLineEdit *EditPalavraChave = nullptr;
    QComboBox *ComboResponsavel = nullptr;
    QLineEdit *EditDirecao = nullptr;
    QDateTimeEdit *EditEstreia = nullptr;
    QDateTimeEdit *EditExpiracao = nullptr;
    QDateTimeEdit *EditRemover = nullptr;
    QLineEdit *EditArquivo = nullptr;
    QPlainTextEdit *MemoObservacoes = nullptr;

    // Shows or hides the "Programa:" item.
    void SetProgramaVisivel(bool visivel);
    // The question before a replacement; tests replace it.
    std::function<bool(const QString &)> Confirmar;

    void Reproduzir();
    void CancelarESubstituir();

private:
    void atualizarBotoes();
    TSagaxDM *FSagaxDM = nullptr;
    QWidget *m_linhaPrograma = nullptr;
    QLabel *m_rotuloPrograma = nullptr;
};
