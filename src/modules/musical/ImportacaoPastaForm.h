#pragma once

// "Importação de Músicas": the folder import's screen over TDmImportacaoMusicasPasta. The
// folder starts at "CAMINHO_MUSICAS"; "Carregar" lists the folder's new audio files, the rows
// may be corrected and ticked, "Importar" stores them with the multiple edit's shared values.
// The default song import of the playout base (the music module registers it).

#include "integracao/ImportacaoMusicasPlayer.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class TDmImportacaoMusicasPasta;
class TcxDirectoryEdit;

class TFormImportacaoMusicasPasta : public TFormImportacaoMusicasBase, public IFormCloseQuery
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormImportacaoMusicasPasta(QWidget *owner = nullptr);
    ~TFormImportacaoMusicasPasta() override;

    TcxDirectoryEdit *EditPasta = nullptr;
    QPushButton *ButtonCarregar = nullptr;
    QPushButton *ButtonImportar = nullptr;
    QPushButton *ButtonCancelar = nullptr;
    QCheckBox *CheckIgnorarTags = nullptr;
    QTableWidget *Grade = nullptr;
    // The folder's files the last load left out, one line each with its reason.
    QLabel *LabelIgnorados = nullptr;
    QPlainTextEdit *ListaIgnorados = nullptr;
    QAction *ActionMarcarTodos = nullptr;
    QAction *ActionDesmarcarTodos = nullptr;

    TDmImportacaoMusicasPasta &DM() { return *m_dm; }
    void Carregar();
    void Importar();
    void Cancelar();
    // Refused while an operation runs.
    bool FormCloseQuery() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pastaAlterada();
    void preencherGrade();
    void mostrarIgnorados();
    void linhaEditada(int row, int column);
    void ajustarBotoes();
    // Runs a load or an import with the screen busy (only "Cancelar" on).
    void ocupado(const std::function<void()> &trabalho);
    std::vector<int> linhasSelecionadas() const;
    void marcar(bool valor);

    TDmImportacaoMusicasPasta *m_dm = nullptr;
    bool m_ocupado = false;
    bool m_cancelar = false;
    bool m_preenchendo = false;
};
