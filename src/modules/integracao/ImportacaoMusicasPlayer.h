#pragma once

// Copying the songs of a playout system's audio library into the song catalogue.
// TFormImportacaoMusicasBase is the layout of every song-import screen (work area, status bar
// with a progress bar, actions); TFormImportacaoMusicasPlayer is the import itself: an adapter
// derives from it, loads its library (CarregarMusicasPlayer, DataSetPlayer), names the file key
// of the current library record (ArquivoAtual) and fills a new catalogue record from it
// (PreencherMusica). Songs already in the catalogue (same ARQUIVO) are counted, not touched;
// the new ones are sent to the server every 500 and at the end.

#include "ui/forms/BaseForm.h"
#include "ui/main/FormTabSheet.h"

#include <functional>
#include <memory>

class QAction;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TCustomDM;
class TDataSet;

class TFormImportacaoMusicasBase : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormImportacaoMusicasBase(QWidget *owner = nullptr);

    QWidget *AreaLayout = nullptr;
    QStatusBar *BarraStatus = nullptr;
    QProgressBar *BarraProgresso = nullptr;
    QList<QAction *> Acoes;
};

class TFormImportacaoMusicasPlayer : public TFormImportacaoMusicasBase, public IFormCloseQuery
{
    Q_OBJECT

public:
    explicit TFormImportacaoMusicasPlayer(QWidget *owner = nullptr);
    ~TFormImportacaoMusicasPlayer() override;

    // How the catalogue module is made: the music module registers its song data module, made
    // with automation updates switched off so that importing writes nothing back to the
    // playout system.
    using TCriadorCatalogo = std::function<std::unique_ptr<TCustomDM>(QObject *owner)>;
    static TCriadorCatalogo DefinirCriadorCatalogo(TCriadorCatalogo criador);

    // The action "Importar".
    void Importar();
    bool Importando() const { return m_importando; }
    // Refused while the import runs: "Aguarde o término da importação das músicas.".
    bool FormCloseQuery() override;

    // The trimmed text of that field of the library's current record; ArquivoAtual when empty.
    QString LerCampo(const QString &fieldName);

    QAction *ActionImportar = nullptr;
    QPushButton *ButtonImportar = nullptr;
    QLabel *LabelTexto = nullptr;
    QLabel *LabelCadastradas = nullptr;
    QLabel *LabelDisponiveis = nullptr;
    QLabel *LabelImportadas = nullptr;
    QLabel *LabelErros = nullptr;
    QPlainTextEdit *MemoLog = nullptr;

    int Cadastradas() const { return m_cadastradas; }
    int Disponiveis() const { return m_disponiveis; }
    int Importadas() const { return m_importadas; }
    int Erros() const { return m_erros; }

protected:
    // The file key of the library's current record.
    virtual QString ArquivoAtual() = 0;
    virtual TDataSet *DataSetPlayer() = 0;
    virtual void CarregarMusicasPlayer() = 0;
    // Fills the catalogue's new record (in insert state) from the library's current record.
    virtual void PreencherMusica() = 0;
    // Clean-up after every run; the base closes the catalogue.
    virtual void FinalizarImportacao();

    // The catalogue module, made on first need.
    TCustomDM &DM();
    // Sends the pending inserts of the catalogue to the server.
    virtual void AplicarCatalogo();
    virtual void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void Log(const QString &texto);

private:
    void importarRegistros(TDataSet &biblioteca, TDataSet &catalogo);
    void mostrarContadores();

    std::unique_ptr<TCustomDM> m_dm;
    bool m_importando = false;
    int m_cadastradas = 0;
    int m_disponiveis = 0;
    int m_importadas = 0;
    int m_erros = 0;
};
