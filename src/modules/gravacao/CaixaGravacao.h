#pragma once

// The recording studio's boxes. A box (TFormCaixaGravacao) lists the materials of one kind —
// to record (inbox), recorded in the last 168 hours (outbox) or rejected — with the songs to
// record or recorded beside them and the summary of each announcer's recordings. A recording is
// confirmed in "Gravação de Material" (TFormConfirGrav), which composes the file name. The boxes
// of one program tell each other what changed through the notification bus
// (MsgMaterialGravado, MsgGravacaoCancelada, MsgMaterialRejeitado, MsgCaixaGravacaoAlterada);
// boxes on other computers catch up by reloading every 60 seconds while the server link is up.
//
//   auto *caixa = new TFormCaixaGravacao(nullptr);
//   caixa->Entrada();

#include "ui/forms/BaseEditDx.h"
#include "ui/forms/BaseForm.h"

#include "core/CustomDM.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QToolButton;
class TDBRichEditFrame;
class TDmMaterial;
class TFrameLookupV2;
class TGridView;
class TMusicaDM;

class TDmResumoGravacoesData : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmResumoGravacoesData(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;
    void Carregar();
};

class TFormCaixaGravacao : public TFormBase
{
    Q_OBJECT

public:
    enum TTipoCaixa { tcEntrada = 0, tcSaida = 1, tcRejeitados = 2 };

    Q_INVOKABLE explicit TFormCaixaGravacao(QWidget *owner = nullptr);
    ~TFormCaixaGravacao() override;

    void Entrada();
    void Saida();
    void Rejeitados();
    int Tipo() const { return m_tipo; }

    TDmMaterial *DmMaterial() const { return FDmMaterial; }
    TMusicaDM *DmMusica() const { return FDmMusica; }
    TDmResumoGravacoesData *ResumoGravacoes() const { return FResumoGravacoes; }

    QTabWidget *PageControl = nullptr;
    QWidget *TabMateriais = nullptr;
    QWidget *TabMusicas = nullptr;
    TGridView *GridMateriais = nullptr;
    TDBRichEditFrame *FrameTexto = nullptr;
    TGridView *GridResumo = nullptr;
    TGridView *GridMusicas = nullptr;
    QPlainTextEdit *MemoObsGravacao = nullptr;
    QAction *ActionGravar = nullptr;
    QAction *ActionRejeitar = nullptr;
    QAction *ActionCancelarGravacao = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionGravarMusica = nullptr;
    QAction *ActionExibirResumo = nullptr;
    QTimer *Timer = nullptr;

    void Gravar();
    void Rejeitar();
    void CancelarGravacao();
    void Imprimir();
    void GravarMusica();
    void ExibirResumo(bool exibir);

    void RecarregarMateriais();
    void RecarregarMusicas();
    void RecarregarResumo();
    // How many times the materials were read again (tests follow the messages with it).
    int RecargasMateriais = 0;

    // The dialogs the box asks through; tests answer them.
    struct TDialogos
    {
        // "Gravação de Material" over the box's materials; true when saved.
        std::function<bool(TFormCaixaGravacao &caixa)> ConfirmarGravacao;
        // An input box (title, prompt, value); false on cancel.
        std::function<bool(const QString &titulo, const QString &prompt, QString &valor)> Entrada;
        std::function<bool(const QString &texto)> Confirmar;
        // The server's material rotation of one material, with its progress window.
        std::function<void(const QString &materialId, QWidget *owner)> Rodizio;
    };
    static TDialogos &Dialogos();

protected:
    void FormShow() override;

private:
    void criarMateriais();
    void criarMusicas();
    void carregar(int tipo);
    void mostrarColunas();
    void atualizarAcoes();
    void atualizarTitulos();
    void executarSemTimer(const std::function<void()> &acao);
    void materiaisAlterados(QObject *sender);
    void resumoAlterado(QObject *sender);
    void requisicoesAtivadas(QObject *sender);
    void requisicoesDesativadas(QObject *sender);

    TDmMaterial *FDmMaterial = nullptr;
    TMusicaDM *FDmMusica = nullptr;
    TDmResumoGravacoesData *FResumoGravacoes = nullptr;
    int m_tipo = -1;
};

class TFormConfirGrav : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfirGrav(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormConfirGrav() override;

    void SetDataModule(TCustomDM *value) override;
    TDmMaterial *TextoDM() const { return FTextoDM; }
    QString SufixoArquivo() const { return FSufixoArquivo; }

    QLineEdit *EditPrefixo = nullptr;
    QLineEdit *EditExtensao = nullptr;
    QLabel *LabelExtensao = nullptr;
    QLineEdit *EditNomeArquivo = nullptr;
    QToolButton *ButtonCopiar = nullptr;
    QLineEdit *EditTempo = nullptr;
    TFrameLookupV2 *FrameLocutor = nullptr;
    QToolButton *ButtonReproduzir = nullptr;

    // Composes the name from the prefix, the suffix and the extension, shows it and writes it
    // to ARQUIVO.
    void ComporNome();
    void ValidarNome();
    void Copiar();

protected:
    void FormShow() override;
    void Validar() override;
    void PrepararGravacao() override;
    bool AplicarAtualizacoes() override;

private:
    TDmMaterial *FTextoDM = nullptr;
    QString FSufixoArquivo;
};
