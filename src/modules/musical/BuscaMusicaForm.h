#pragma once

// The schedule editor's song search "Busca Música" and the execution grid below it. The grid
// queries the plays of the focused song's performer on a worker (its own copy of the message
// over the shared channel) and draws only the newest request's result; a worker whose frame
// was destroyed meanwhile drops its result without touching it.
//
//   QString codigo;
//   if (TFormBuscMusicaMusical::Executar(hora, codigo, data)) ...

#include "GradeExecucao.h"

#include "ui/forms/BaseForm.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class TDmBuscaMusicaMusicalDataClient;
class TDMPerfilMusical;
class TGridView;
class TIniFile;
class TLookupComboBox;
class TMusicaDM;

class TFrameGradeExecucao : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameGradeExecucao(QWidget *parent = nullptr);
    ~TFrameGradeExecucao() override;

    QTableWidget *StringGrid = nullptr;
    QWidget *PanelConfigurar = nullptr;
    QSpinBox *EditDiasTras = nullptr;
    QSpinBox *EditDiasFrente = nullptr;
    QMenu *MenuContexto = nullptr;

    // Queries the plays of the song's performer around the date, unless nothing changed or the
    // song or the performer is empty.
    void Atualizar(int hora, const QString &codigo, const QString &interprete, const QDate &dia);
    // Forgets the song (the next Atualizar always queries) and empties the cells.
    void Limpar();
    void Configurar();
    void FecharConfiguracao();
    bool RequisicoesRemotasAtivas() const { return m_requisicoesAtivas; }
    // The result drawn last (for tests and the drawing).
    const TGradeExecucao &Grade() const { return m_grade; }
    // How many results were drawn.
    int Desenhos() const { return m_desenhos; }
    // Waits for every query worker of the program to finish (shutdown, tests).
    static void AguardarConsultas();
    // The query the workers run; replaceable by tests that hold a query back.
    using TConsulta = std::function<std::vector<TExecucaoMusica>(const TGradeExecucaoPedido &)>;
    static void SetConsulta(TConsulta consulta);
    // The frame under a list in a splitter: shown or not (`alternar`, the screen's action) and its
    // height, kept in the screen's settings file ("GradeExecucaoVisivel", "AlturaGradeExecucao").
    // GravarLayout raises when the file cannot be written.
    void LerLayout(TIniFile &ini, QAction &alternar, QSplitter &splitter);
    void GravarLayout(TIniFile &ini, const QAction &alternar) const;

signals:
    void desenhada();

private:
    struct TEstado;
    void desenhar(const TGradeExecucaoPedido &pedido, const std::vector<TExecucaoMusica> &execucoes);
    void consultar();
    void requisicoesAtivadas(QObject *);
    void requisicoesDesativadas(QObject *);

    std::shared_ptr<TEstado> m_estado;
    TGradeExecucaoPedido m_pedido;
    bool m_temPedido = false;
    bool m_requisicoesAtivas = true;
    TGradeExecucao m_grade;
    int m_desenhos = 0;
    int m_inicioLista = 7;
    int m_fimLista = 18;
};

class TFormBuscMusicaMusical : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBuscMusicaMusical(QWidget *owner = nullptr);
    ~TFormBuscMusicaMusical() override;

    // The one search form of the run: shows it modally with the schedule's hour and date;
    // true with the focused song's key on OK. With a profile, its filters are applied on show.
    static bool Executar(int HoraProgramacao, QString &Codigo, const QDate &DataProgramacao);
    static bool Executar(int HoraProgramacao, const QString &Perfil, QString &Codigo, const QDate &DataProgramacao);
    // Frees the form (company change, shutdown).
    static void Liberar();
    static TFormBuscMusicaMusical *Instancia();

    QLineEdit *EditPesquisar = nullptr;
    QComboBox *ComboBoxCampos = nullptr;
    QPushButton *ButtonPesquisar = nullptr;
    QPushButton *ButtonSelecionar = nullptr;
    QPushButton *ButtonFiltro = nullptr;
    QWidget *PanelFiltro = nullptr;
    TLookupComboBox *ComboPerfil = nullptr;
    TLookupComboBox *ComboGrupo = nullptr;
    TLookupComboBox *ComboEstilo = nullptr;
    TLookupComboBox *ComboOrigem = nullptr;
    TLookupComboBox *ComboGravadora = nullptr;
    QComboBox *ComboRitmoInicio = nullptr;
    QComboBox *ComboRitmoFim = nullptr;
    QComboBox *ComboAnoInicio = nullptr;
    QComboBox *ComboAnoFim = nullptr;
    QCheckBox *CheckProgramaveis = nullptr;
    QCheckBox *CheckGravadas = nullptr;
    QSpinBox *EditDias = nullptr;
    TGridView *Grid = nullptr;
    QSplitter *Splitter = nullptr;
    TFrameGradeExecucao *GradeExecucao = nullptr;
    // "Selecionar", "Reproduzir" (Ctrl+R), "Reproduzir Automaticamente" (on/off), "Grade de
    // Execução" (Ctrl+G, on/off), "Abrir Cadastro da Música"; the grid's context menu holds them.
    QAction *ActionSelecionar = nullptr;
    QAction *ActionReproduzir = nullptr;
    QAction *ActionReproduzirAutomaticamente = nullptr;
    QAction *ActionGradeExecucao = nullptr;
    QAction *ActionAbrirCadastroMusica = nullptr;
    QMenu *MenuContexto = nullptr;

    TDmBuscaMusicaMusicalDataClient *BuscaMusicaDM() const { return m_busca; }
    void Pesquisar();
    // Applies a profile's filters and searches; a work-list profile is refused.
    void AplicarPerfil(const QString &perfil);
    void AlternarFiltro();
    QString CodigoFocado() const;
    // The schedule hour the search was opened for (its execution grid marks it).
    int HoraProgramacao() const { return m_hora; }

protected:
    void DoAfterShow() override;

private:
    void linhaMudou();
    void empresaAlterada(QObject *);
    void criarAcoes();
    void reproduzir();
    void abrirCadastroMusica();
    void alternarGradeExecucao(bool visivel);
    void lerLayout();
    void gravarLayout();
    TDmBuscaMusicaMusicalDataClient *m_busca = nullptr;
    TMusicaDM *m_musica = nullptr; // plays the focused song; made on first use
    TDMPerfilMusical *m_perfis = nullptr;
    QString m_perfil;
    int m_hora = 0;
    QDate m_data;
};
