#pragma once

// The song screens: the song edit form (details with the CD of the song, its music groups,
// additional information with the ECAD link, the playout system's audio page, the play
// history), the songs consult with its filters, colours and multiple edit, and the multiple
// edit dialog. The interval frame shows a song's minimum interval in days and hours. The edit
// form is built in MusicaManForm.cpp; its rules are TMusicaDM's and MusicaRegras'.
//
//   auto *form = new TFormMusicaMan(nullptr);
//   form->SetDataModule(musicaDM);
//   form->Editar(true);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <QStyledItemDelegate>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TFrameLookupV2;
class TFramePedidosMusica;
class TDmPedidoMusicalMaisPedidas;
class TLookupComboBox;
class TMusicaDM;
class TMusicaParam;

// Days and hours of an interval kept in hours.
class TFrameIntervaloMusica : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameIntervaloMusica(QWidget *parent = nullptr);
    QSpinBox *EditDias = nullptr;
    QSpinBox *EditHoras = nullptr;
    int Intervalo() const;
    void SetIntervalo(int horas);
};

// Paints song rows in the recorded or schedulable colour (settings "COR_MUSICA_GRAVADA",
// "COR_MUSICA_PROGRAMAVEL") from the grid data set's file and schedulable fields.
class TMusicaGridViewStyles : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TMusicaGridViewStyles(QString arquivo, QString disponivel, QObject *parent = nullptr);
    static void Aplicar(class TGridView &grid, const QString &arquivo, const QString &disponivel);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QString m_arquivo;
    QString m_disponivel;
};

class TFormMusicaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMusicaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QComboBox *EditInterprete = nullptr;
    QLineEdit *EditNome = nullptr;
    TFrameLookupV2 *FrameEstilo = nullptr;
    TFrameLookupV2 *FrameOrigem = nullptr;
    TFrameLookupV2 *FrameGravadora = nullptr;
    TFrameLookupV2 *FrameHorasExecucao = nullptr;
    QLineEdit *EditCadastradoEm = nullptr;
    QLineEdit *EditTempo = nullptr;
    QLineEdit *EditIntroducao = nullptr;
    QComboBox *ComboRitmo = nullptr;
    QLineEdit *EditAno = nullptr;
    QComboBox *ComboVocal = nullptr;
    TFrameIntervaloMusica *FrameIntervalo = nullptr;
    QGroupBox *GroupCD = nullptr;
    QLineEdit *EditCodigoCD = nullptr;
    QLineEdit *EditDisco = nullptr;
    QLineEdit *EditFaixa = nullptr;
    QLineEdit *EditCDInterprete = nullptr;
    QLineEdit *EditCDTitulo = nullptr;
    QPushButton *ButtonAbrirCD = nullptr;

    QWidget *TabGrupos = nullptr;
    QTableView *GridDisponiveis = nullptr;
    QTableView *GridSelecionados = nullptr;
    QPushButton *ButtonAdicionarGrupo = nullptr;
    QPushButton *ButtonRemoverGrupo = nullptr;

    QWidget *TabInformacoes = nullptr;
    QLineEdit *EditAutor = nullptr;
    QPlainTextEdit *MemoComentarios = nullptr;
    QLabel *LabelConsultaEcad = nullptr;

    QWidget *TabAudio = nullptr;
    TFramePedidosMusica *TabPedidos = nullptr;
    QWidget *TabHistoricoMusica = nullptr;
    QAction *ActionImprimirHistorico = nullptr;

    void SetDataModule(TCustomDM *value) override;
    TMusicaDM *Musica() const;
    void AdicionarGrupo();
    void RemoverGrupo();
    void ConsultarEcad();
    // Reads the duration and tags of the song's audio file (LerArquivoAudio of the song module)
    // into the form; the audio page's file choice runs it.
    bool LerArquivoAudio();
    // "Histórico de Programação: <performer> - <title>": the history grid's print preview.
    QString TituloHistorico() const;
    void ImprimirHistorico();
    void Validar() override;

protected:
    void FormShow() override;
    bool AplicarAtualizacoes() override;
    void FormClose(bool &liberar) override;

private:
    void paginaMudou(int index);
    void atualizarBotoesGrupo();
    void abrirCD();
    bool m_mudandoPagina = false;
    bool m_lendoArquivo = false;
    bool m_leituraPendente = false;
};

class TFormMusicaEdicaoMultipla : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMusicaEdicaoMultipla(QWidget *owner = nullptr);

    TLookupComboBox *ComboEstilo = nullptr;
    TLookupComboBox *ComboOrigem = nullptr;
    TLookupComboBox *ComboGravadora = nullptr;
    TLookupComboBox *ComboHorasExecucao = nullptr;
    QComboBox *ComboRitmo = nullptr;
    QComboBox *ComboAno = nullptr;
    QComboBox *ComboSexo = nullptr;
    TFrameIntervaloMusica *FrameIntervalo = nullptr;
    QCheckBox *CheckProgramavel = nullptr;
    QListWidget *ListaGrupos = nullptr;
    QCheckBox *CheckRemoverGrupos = nullptr;

    // The dialog fills this parameter object on OK (it keeps a pointer to it).
    void ObterParamDaMusica(TMusicaParam *Param);

protected:
    void Confirmar() override;

private:
    TMusicaParam *m_param = nullptr;
};

enum TTipoPesquisa { tpGeral, tpSemCD, tpPedidoMusical };

// The song picker other screens choose a song with (the CD screens, the listener desk): all
// songs, the songs without a CD, or the songs listeners may request. One instance per run.
class TFormPesquisaMusica : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPesquisaMusica(QWidget *parent = nullptr);
    static TFormPesquisaMusica *Instancia();
    // Frees the picker of the run: a session that starts starts without the last one's.
    static void Liberar();

    bool Selecionar() override;
    bool Selecionar(TTipoPesquisa TipoPesquisa);
    void AplicarFiltros() override;

    QString Codigo;
    QString Interprete;
    QString Nome;
    TMusicaDM *MusicaDM() const { return m_dm; }
    // For a listener the grid first shows the most requested songs; a search shows its results.
    TDmPedidoMusicalMaisPedidas *MaisPedidas() const { return m_maisPedidas; }
    void AntesDePesquisar() override;
    // "Novo", offered while "CADASTRO_MUSICA_OUVINTES" is on: a song the listener desk
    // registers ("Nova Música"), chosen at once when saved.
    void Novo() override;

private:
    void mostrarNaGrade(TQueryDataSet *ds);
    void configurarNovo();
    bool m_novaEscolhida = false;
    TMusicaDM *m_dm = nullptr;
    TDmPedidoMusicalMaisPedidas *m_maisPedidas = nullptr;
    TTipoPesquisa m_tipo = tpGeral;
};

class TFormMusicaCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMusicaCon(QWidget *parent = nullptr);

    TMusicaDM *MusicaDM() const { return m_dm; }
    TLookupComboBox *ComboGravadora = nullptr;
    TLookupComboBox *ComboGrupo = nullptr;
    TLookupComboBox *ComboEstilo = nullptr;
    TLookupComboBox *ComboOrigem = nullptr;
    QComboBox *ComboAnoInicio = nullptr;
    QComboBox *ComboAnoFim = nullptr;
    QComboBox *ComboRitmoInicio = nullptr;
    QComboBox *ComboRitmoFim = nullptr;
    QComboBox *ComboProgramaveis = nullptr;
    QComboBox *ComboGravadas = nullptr;
    QCheckBox *CheckOuvintes = nullptr;
    QCheckBox *CheckExcluidas = nullptr;
    QAction *ActionReproduzir = nullptr;
    // The one song selected (or focused, when none is selected); empty with two or more.
    QString MusicaSelecionada() const;
    // "Reproduzir": plays that song with the system's player.
    void Reproduzir();

    void AplicarFiltros() override;
    void FiltroPadrao() override;
    void Editar() override;
    // The songs of a profile's filters, shown modally (the profile form's "Consultar Músicas").
    void AbrirPerfil(const QString &Grupo, const QString &Estilo, const QString &Origem, const QString &AnoIni,
                     const QString &AnoFim, int RitmoIni, int RitmoFim, bool Gravadas);
    // The multiple edit of the selected songs; false when the user gave up.
    bool EditarSelecionadas();

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TMusicaDM *m_dm = nullptr;
    TMusicaDM *m_player = nullptr;
};
