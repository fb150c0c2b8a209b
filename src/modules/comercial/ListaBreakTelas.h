#pragma once

// The break list screens: "Listas de Breaks", the dialog of the lists (new, edit, delete, copy)
// with a page that assigns a list to each weekday's setting, and "Lista de Breaks", the edit form
// of one list with the quick filling of break times and the bulk change of durations in a range.
// The dialog is reached from the commercial main window (RegistrarTelasListaBreak at start-up).
//
//   TFormListaBreakCon dialogo(nullptr);
//   dialogo.exec();                       // OK writes the weekday settings that were chosen

#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDataSetModel;
class TDmListaBreak;
class TFrameGeradorHorarios;
struct TPreparedReport;

class TFormListaBreakMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    static inline const QString TextoSemTempoCriar = QStringLiteral("Especifique o tempo para criação dos breaks.");

    Q_INVOKABLE explicit TFormListaBreakMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditDescricao = nullptr;
    QTableView *GridBreaks = nullptr;
    QLabel *LabelRodape = nullptr;
    TFrameGeradorHorarios *FrameGerador = nullptr;
    QLineEdit *EditTempo = nullptr;
    QLineEdit *MaskEditInicio = nullptr;
    QLineEdit *MaskEditFim = nullptr;
    QLineEdit *EditTempoBreak = nullptr;
    QTabWidget *PagePreenchimento = nullptr;
    QAction *ActionCriarBreaks = nullptr;
    QAction *ActionAlterarBreaks = nullptr;
    // "&Imprimir" (Ctrl+P): the breaks grid as shown, titled "Lista de Breaks - " and the
    // description; enabled while the list has a break.
    QAction *ActionImprimir = nullptr;
    QPushButton *ButtonImprimir = nullptr;

    void CriarBreaks();
    // The page model of the printout; Imprimir hands it to the preview (tests to Visualizar).
    TPreparedReport PrepararImpressao() const;
    void Imprimir();
    std::function<void(const TPreparedReport &)> Visualizar;
    void AlterarTempo();
    // "n horário(s)" and the sum of the durations as "hh:mm:ss".
    void AtualizarRodape();

protected:
    void FormShow() override;
    bool AplicarAtualizacoes() override;

private:
    TDmListaBreak *m_dm = nullptr;
    TDataSetModel *m_model = nullptr;
};

class TFormListaBreakCon : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormListaBreakCon(QWidget *owner = nullptr);

    TDmListaBreak *FDm = nullptr;
    QTableView *Grid = nullptr;
    QAction *ActionNovo = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionCopiar = nullptr;
    // Sunday first, bound to "BREAKS_DOM" ... "BREAKS_SAB".
    std::vector<QComboBox *> CombosDias;

    void Novo();
    void Editar();
    void Excluir();
    void Copiar();
    void AtualizarAcoes();
    // Refills the weekday combos from the lists (each keeps its chosen list).
    void PreencherCombos();

protected:
    void FormShow() override;
    void Confirmar() override;

private:
    void abrirEdicao(bool novo);
    TDataSetModel *m_model = nullptr;
};

// Registers the "Listas de Breaks" screen of the commercial main window.
void RegistrarTelasListaBreak();
