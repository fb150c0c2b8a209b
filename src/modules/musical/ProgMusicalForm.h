#pragma once

// "TFormProgMusical": the music schedule of one day of the current company, edited row by row.
// The grid shows the day's rows (hour headers, slots, songs, breaks, comments ...) coloured by
// item code, with the hour ruler at the left and the execution grid of the focused song below.
// Every insertion, replace, profile draw and drag is saved at once; deletions, moves, swaps and
// profile changes wait for the next save (the next saved edit, the 30-second timer, an export
// from the main window, closing the tab). A day before today is read-only unless
// "ProgramacaoMusicalRetroativa". The rules on rows are ProgMusEdicao's; those that read records
// (songs, conflicts, the profile draw, program-item files, the search) ProgMusInsercao's.
//
//   auto *f = new TFormProgMusical(sheet);
//   f->SetData(QDate::currentDate());
//   f->SetHora(14);

#include "MusicaisConsultas.h"
#include "ProgMusDia.h"
#include "ProgMusEdicao.h"
#include "ProgMusInsercao.h"

#include "remote/LibROEvents.h"
#include "ui/forms/BaseForm.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;
class TDMPerfilMusical;
class TDmItemDeProgramaArquivo;
class TDmProgMusChoques;
class TDataSet;
class TFrameGradeExecucao;
class TGridView;
class TMusicaDM;
class TPerfilSelecionarView;
class TProgMusData;
class TProgMusItensDeProgramas;

// The grid's rows: the day's rows with their computed values, the style of their code and the
// row chosen for a swap in italics.
class TProgMusGradeModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColuna {
        cPrevisao,
        cInterprete,
        cNome,
        cTempo,
        cPerfil,
        cHora,
        cPosicao,
        cRitmo,
        cArquivo,
        cCD,
        cAutor,
        cIntroducao,
        cAutomatico,
        cColunas
    };
    explicit TProgMusGradeModelo(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void Definir(TProgMusDia linhas);
    const TProgMusDia &Linhas() const { return m_linhas; }
    void SetTroca(int hora, int posicao);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    // A drop of the row `origem` on the row `destino` (the editor moves it).
    std::function<void(int origem, int destino)> OnSoltar;

private:
    TProgMusDia m_linhas;
    int m_trocaHora = -1, m_trocaPosicao = -1;
};

// The editors' grid as the consults' grids see it: the texts of the visible columns of a table
// view, in their visual order, in a data set of their own under a hidden TGridView. The export
// to a spreadsheet and the print of the schedule and model editors go through it.
class TProgMusGradeEspelho : public QObject
{
    Q_OBJECT
public:
    TProgMusGradeEspelho(const QTableView &view, QWidget *owner);
    ~TProgMusGradeEspelho() override;
    TGridView &Grid() const { return *m_grid; }
    // The file dialog, then the spreadsheet.
    static void Exportar(const QTableView &view, QWidget *owner, const QString &titulo);
    // The print preview of the grid under `titulo`.
    static void Imprimir(const QTableView &view, QWidget *owner, const QString &titulo);

private:
    std::unique_ptr<TDataSet> m_dados;
    TGridView *m_grid = nullptr;
};

// The header's context menu through which the user shows or hides the offered columns.
void ProgMusPersonalizarColunas(QTableView &view, const QList<int> &oferecidas);

class TFormProgMusical : public TFormBase, public IEvents, public IEditorProgramacaoMusical
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormProgMusical(QWidget *owner = nullptr);
    ~TFormProgMusical() override;

    QWidget *Janela() override { return this; }
    QDate Data() const override { return m_data; }
    void SetData(const QDate &data);
    int Hora() const override { return m_hora; }
    void SetHora(int hora);
    bool SomenteLeitura() const override { return m_somenteLeitura; }

    void AtualizarProgramacao();
    void SalvarProgramacao();
    void InserirMusica(const QString &musicaCodigo) override;
    // "Substituir Música" with the song already chosen.
    void SubstituirMusica(const QString &musicaCodigo);

    // The day as the grid shows it, and the focused row (-1: none).
    const TProgMusDia &Linhas() const { return m_modelo->Linhas(); }
    int Focado() const;
    void Focar(int indice);
    void IrParaHora(int hora);
    TProgMusData &ProgMusData() const { return *FProgMusData; }

    QTableView *tvProg = nullptr;
    QTableWidget *GridHoras = nullptr;
    TFrameGradeExecucao *GradeExecucao = nullptr;
    QSplitter *Splitter = nullptr;
    QToolBar *ToolBar = nullptr;
    QMenu *MenuGrid = nullptr;
    QTimer *TimerGrade = nullptr;
    QTimer *TimerSalvar = nullptr;

    QAction *ActionMusica = nullptr, *ActionEspaco = nullptr, *ActionComentario = nullptr, *ActionLocutor = nullptr;
    QAction *ActionOuvinte = nullptr, *ActionLinha = nullptr, *ActionPrograma = nullptr, *ActionBreak = nullptr;
    QAction *ActionSincronismoAproximado = nullptr, *ActionSincronismoExato = nullptr;
    QAction *ActionExcluir = nullptr, *ActionMoverCima = nullptr, *ActionMoverBaixo = nullptr,
            *ActionTrocarPosicao = nullptr;
    QAction *ActionEditar = nullptr, *ActionAlterarPerfil = nullptr, *ActionTrocarMusicaPerfil = nullptr;
    QAction *ActionMusicasPerfil = nullptr, *ActionSubstituirMusica = nullptr, *ActionAbrirCadastroMusica = nullptr;
    QAction *ActionReproduzir = nullptr, *ActionTotais = nullptr, *ActionExportar = nullptr, *ActionAtualizar = nullptr;
    QAction *ActionLocalizar = nullptr, *ActionLocalizarProxima = nullptr, *ActionProximoEspaco = nullptr,
            *ActionBuscaHora = nullptr;
    QAction *ActionGradeHoras = nullptr, *ActionGradeExecucao = nullptr, *ActionAlinharPrevisao = nullptr,
            *ActionZerarPrevisao = nullptr;
    QAction *ActionAlterarFonte = nullptr, *ActionCorTexto = nullptr, *ActionCorFundo = nullptr;
    QAction *ActionTrocarItemPrograma = nullptr, *ActionAbrirCadastroItemPrograma = nullptr;
    QMenu *MenuInserir = nullptr;

    // The row chosen for a swap; (-1, -1) when none.
    std::pair<int, int> ItemTroca() const { return {m_trocaHora, m_trocaPosicao}; }
    void LimparTroca();
    // The special commands of the playout adapter: inserts code "K" with the command's text.
    void InserirComandoEspecifico(const QString &comando);
    // A drop of one row on another (the grid's drag and drop).
    void Soltar(int origem, int destino);

    // IEvents: the server's change events of the day.
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void criarAcoes();
    void atualizarAcoes();
    void abrirDia();
    void recarregar(const QString &focarId = {});
    void recalcular();
    void salvar();
    bool salvarAoFechar();
    void atualizar(int tipo);
    void inserir(char codigo);
    bool escolherMusica(int focado, TProgMusNovaLinha &nova);
    bool confirmarChoques(int indice, const TProgMusNovaLinha &nova);
    void trocarMusicaPerfil();
    void alterarPerfil();
    void excluir();
    void mover(bool paraCima);
    void trocarPosicao();
    void editar();
    void localizarProxima();
    void proximoEspaco();
    void buscaHora();
    void linhaMudou();
    void tickGrade();
    void tickSalvar();
    void alternarPrevisao(bool alinhar);
    void escolherCor(bool fundo);
    void lerLayout();
    void gravarLayout();
    TDmProgMusChoques &choques();
    void escolherPerfil(QString &codigo, QString &descricao, bool &ok);
    bool escolherItemPrograma(TProgMusNovaLinha &nova);
    void preencherItensDePrograma();
    void trocarItemPrograma();
    void reproduzir();

    TProgMusData *FProgMusData = nullptr;
    TProgMusData *FProgOntem = nullptr;
    TProgMusData *FProgAmanha = nullptr;
    TMusicaDM *FDmMusica = nullptr;
    TDMPerfilMusical *FPerfilMusical = nullptr;
    TPerfilSelecionarView *FPerfilSelecionarView = nullptr;
    // The audio files of the day's program items (drawn and swapped by FProgMusItemPrograma),
    // and the company's files the program-item picker offers (made on first use).
    TDmItemDeProgramaArquivo *FItemDeProgramaArquivoLookup = nullptr;
    TDmItemDeProgramaArquivo *FItemDeProgramaArquivo = nullptr;
    std::unique_ptr<TProgMusItensDeProgramas> FProgMusItemPrograma;
    TProgMusGradeModelo *m_modelo = nullptr;
    std::unique_ptr<TDmProgMusChoques> m_choques;
    QString FPerfilAberto;
    ProgMusInsercao::TProgMusLocalizador m_localizador;
    QDate m_data;
    int m_hora = -1;
    bool m_somenteLeitura = false;
    int m_trocaHora = -1, m_trocaPosicao = -1;
    bool FSubstituir = false;
    bool FSelecionarMusicaPerfil = false;
    QString FInserirMusicaExternaCodigo;
    QString FInserirComandoEspecificoComando;
    bool FPrimeiraPassadaGrade = false;
    bool m_registrado = false;
};
