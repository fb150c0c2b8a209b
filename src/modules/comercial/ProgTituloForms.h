#pragma once

// The title screens: the title's edit form "Manutenção de Título" (its rules, restricted times
// and month grids), the period dialog of a programming run and the window that runs the placer
// and shows its log. The contract screens open the title form through AbrirFormTitulo. The
// title form is in ProgTituloForms.cpp with its manual page and forecast in TituloManPaginas.cpp;
// the two dialogs are in ProgramarInsercoesForm.cpp.
//
//   AbrirFormTitulo(this, contratoDM, tituloId);     // empty id: a new title of the contract

#include "ProgTituloConfig.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QToolButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TBreakCom;
class TContratoDM;
class TDMFormato;
class TPeriodoFrame;
class TProgCom;
class TProgComData;
class TProgManualTitulo;
class TProgTitulo;
class TRamoDM;
class TFormTituloPreencherGrades;
class TFrameTituloMateriais;
class TTituloGrade;
struct TSlotTitulo;

// The page the title form opens on.
enum class TPaginaTitulo { Inicial, Horarios, Materiais };

// Opens the title form on the contract module's title `tituloID` (empty: a new title of the
// contract's current record); true when the user confirmed it.
bool AbrirFormTitulo(QWidget *owner, TContratoDM &contrato, const QString &tituloID,
                     TPaginaTitulo pagina = TPaginaTitulo::Inicial);
// The same, reading the contract `contratoID` first (screens that know only the two ids).
bool AbrirTituloDoContrato(QWidget *owner, const QString &contratoID, const QString &tituloID,
                           TPaginaTitulo pagina = TPaginaTitulo::Inicial);

// The rotation of a title's materials on the server with the "Rodízio de Materiais" window;
// its "Cancelar" asks the server to stop (the run is then undone and its message raised).
void ExecutarRodizioTituloComProgresso(const QString &tituloID, QWidget *owner = nullptr);

class TFormProgramarInsercoesPeriodo : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormProgramarInsercoesPeriodo(QWidget *owner = nullptr);

    QRadioButton *rbTodo = nullptr;
    QRadioButton *rbPeriodo = nullptr;
    TPeriodoFrame *PeriodoFrame = nullptr;

protected:
    void Confirmar() override;

private:
    void escolhaAlterada();
};

// Runs its placers once shown and lists their log; "Fechar" only once they ended.
class TFormProgramarInsercoes : public QDialog
{
    Q_OBJECT

public:
    explicit TFormProgramarInsercoes(QWidget *owner = nullptr);
    ~TFormProgramarInsercoes() override;

    void AdicionarProg(std::unique_ptr<TProgTitulo> prog);
    // The report of the last placer's failures (header, reasons, footer); empty without any.
    const QStringList &RelatorioFalhas() const { return m_relatorio; }
    QStringList LinhasLog() const;
    // Saves the report in the user's own folder and hands it to the desktop; gives the path.
    QString AbrirRelatorioFalhas();
    // Runs the placers now (the show does it once by itself).
    void Executar();

    QListWidget *MemoLog = nullptr;
    QLabel *LabelLog = nullptr;
    QPushButton *ButtonFechar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void adicionarLinha(const QString &linha);
    void emoldurarRelatorio(const TProgTitulo &prog);

    std::vector<std::unique_ptr<TProgTitulo>> FProgs;
    QStringList m_relatorio;
    bool m_executou = false;
    bool m_rodando = false;
};

class TFormTituloMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTituloMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormTituloMan() override;

    void SetDataModule(TCustomDM *value) override;

    // "Programar &Inserções" without the period dialog: programs [inicio, fim] (empty dates:
    // the whole contract) and gives the run's log window back, already run.
    void ProgramarInsercoes(bool apenasPeriodo, QDate inicio, QDate fim);
    void ActionProgramarInsercoesExecute();
    // Builds (once) and shows the month of the contract whose first day is `mes`.
    void MostrarMes(int indice);
    TTituloGrade *Grade() const { return m_grade.get(); }
    // Writes the grids into the title's programming rows (done before every save).
    void GravarGrades();
    void AdicionarRestrito(const QString &horario);
    // "Preenchimento Rápido": the dialog (made once, its choices kept), then the fill.
    void ActionPreenchimentoRapidoExecute();
    // "Limpar Preenchimento Rápido": on confirmation the title's slots after today go and the
    // months are read again.
    void ActionLimparPreenchimentoRapidoExecute();
    TFormTituloPreencherGrades &PreenchimentoRapido();
    // Fills the months of the dialog's range with its pattern (the dates cut to the contract).
    void AplicarPreenchimentoRapido();
    QPushButton *ButtonPreenchimentoRapido = nullptr;
    QPushButton *ButtonLimparPreenchimentoRapido = nullptr;
    // "Excluir Horário" (also Delete in the month grid): the month's selected rows go.
    QPushButton *ButtonExcluirLinha = nullptr;
    void ExcluirLinhasDoMes();

    QLineEdit *EditDescricao = nullptr;
    QComboBox *ComboFormato = nullptr;
    QComboBox *ComboRamo = nullptr;
    QComboBox *ComboRamo2 = nullptr;
    QComboBox *ComboRamo3 = nullptr;
    // Beside the format and the three branches: "Novo" and "Editar" of their registers.
    QToolButton *ButtonCadastroFormato = nullptr;
    QToolButton *ButtonCadastroRamo = nullptr;
    QToolButton *ButtonCadastroRamo2 = nullptr;
    QToolButton *ButtonCadastroRamo3 = nullptr;
    // Opens the register of the format (or of a branch) on a new record, or on the one the
    // title names, reads its list again and, for a new one, puts it into the title.
    void AbrirCadastro(const QString &campo, bool novo);
    QComboBox *ComboRegraRamo = nullptr;
    QComboBox *ComboPosicionamento = nullptr;
    QSpinBox *SpinPosicao = nullptr;
    QComboBox *ComboTipoRodizio = nullptr;
    QCheckBox *CheckCalhau = nullptr;
    std::vector<QCheckBox *> ChecksRegras;
    // The inner pages of the first page: "Distribuição", "Regras" and "Restrições".
    QTabWidget *PageControlProgramacao = nullptr;
    QWidget *TabRegras = nullptr;
    QWidget *TabRestricoes = nullptr;
    QLineEdit *EditRestrito = nullptr;
    QListWidget *ListRestritos = nullptr;
    QLabel *LabelRestritos = nullptr;
    QWidget *TabDistribuicao = nullptr;
    QTabWidget *TabsMeses = nullptr;
    QLabel *LabelTotal = nullptr;
    QPushButton *ButtonProgramar = nullptr;
    // Manual page (stations with breaks): one day's breaks, offered and holding the title.
    QWidget *TabManual = nullptr;
    QDateEdit *EditDataManual = nullptr;
    QLabel *LabelDiaSemana = nullptr;
    QListWidget *ListDisponiveis = nullptr;
    QListWidget *ListSelecionados = nullptr;
    // "%d bloco(s)" under each list.
    QLabel *LabelQtdDisponiveis = nullptr;
    QLabel *LabelQtdSelecionados = nullptr;
    QCheckBox *CheckIgnorarTempo = nullptr;
    QCheckBox *CheckIgnorarRamo = nullptr;
    QPushButton *ButtonIncluir = nullptr;
    QPushButton *ButtonIncluirTodos = nullptr;
    QPushButton *ButtonExcluir = nullptr;
    QPushButton *ButtonExcluirTodos = nullptr;
    void CarregarDiaManual();
    void SalvarDiaManual();
    // Ticked (or all) rows of a manual list, as their breaks.
    void IncluirManual(bool todos);
    void ExcluirManual(bool todos);
    void IncluirNoBreak(int linhaDisponivel); // the double click

    // "Horários": deleting the title's insertions, all or those of a period.
    QWidget *TabHorarios = nullptr;
    QRadioButton *rbExcluirTodas = nullptr;
    QRadioButton *rbExcluirPeriodo = nullptr;
    TPeriodoFrame *PeriodoExclusao = nullptr;
    QPushButton *ButtonExcluirInsercoes = nullptr;
    // After the confirmation: the server deletes; the period may not reach into the past.
    void ExcluirInsercoes();
    // The title's scheduled insertions, reopened whenever the page shows and after a deletion.
    QTableView *GridPrevisao = nullptr;
    QLabel *LabelPrevisao = nullptr; // "%d registros"
    void AbrirPrevisao();

    // "Materiais": the title's materials and their editing group.
    QWidget *TabMateriais = nullptr;
    TFrameTituloMateriais *FrameMateriais = nullptr;
    // "Associar a:" (stations without breaks): the title of the contract this one goes before.
    QComboBox *ComboAssociado = nullptr;
    // The server's rotation of the title's materials with its progress window; the contract
    // module's flag is cleared and the programming change announced.
    void ExecutarRodizio();

    // The last programming run's window (kept until the next run, for its report).
    TFormProgramarInsercoes *UltimaProgramacao() const { return m_ultimaProgramacao.get(); }

protected:
    void FormShow() override;
    void SalvarAlteracoes() override;
    void FormClose(bool &liberar) override;

private:
    void montarGrades();
    void atualizarTotal();
    void atualizarCaption();
    void gravarRestritos();
    void montarPaginaManual();
    void montarPaginaHorarios();
    void atualizarRodapePrevisao();
    void listarManual();
    std::vector<TBreakCom *> breaksDaLista(QListWidget *lista, bool todos) const;
    void montarPaginaMateriais();
    void paginaAlterada();
    void posicionamentoAlterado();
    QWidget *m_paginaAnterior = nullptr;
    int m_rodizios = 0; // rotations run by this form

    TContratoDM *FContratoDM = nullptr;
    TDMFormato *FormatoDM = nullptr;
    TRamoDM *FRamos = nullptr;
    bool m_semBreaks = false;
    std::unique_ptr<std::vector<TSlotTitulo>> m_slots;
    std::unique_ptr<TTituloGrade> m_grade;
    QString m_tituloDaGrade;
    std::unique_ptr<TFormProgramarInsercoes> m_ultimaProgramacao;
    std::unique_ptr<TFormTituloPreencherGrades> FPreenchimentoRapido;
    std::unique_ptr<TProgComData> FProgComData;
    std::unique_ptr<TProgCom> FProgManual;
    std::unique_ptr<TProgManualTitulo> m_manual;
    std::vector<TBreakCom *> m_disponiveis, m_selecionados;
};
