#pragma once

// "Gerar Programação": the music schedule generator's window, a thin one over TProgMusGerador.
// It takes the period, the generation hours, the work list and its hours, runs the job on a
// worker thread (TProgMusGeracaoThread: the window answers meanwhile, one generation at a time
// in the program), lists its progress lines as they come in batches, has "Gerar" off and
// "Cancelar" on while it runs (closing refused, its tab's too) and shows the work list's attempts
// in "Resultado Lista". Registered as the music module's feature "Gerar" of the music main
// window's "Programação" menu (Ctrl+G) and tool bar; it opens in a tab of the work area, so the
// main window's menus stay usable while it runs.

#include "ProgMusGerador.h"

#include "core/ModuleManager.h"
#include "ui/forms/BaseForm.h"
#include "ui/main/FormTabSheet.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TProgMusGeracaoThread;
class TQueryDataSet;

class TFormProgMusGerar : public TFormBase, public IFormCloseQuery
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormProgMusGerar(QWidget *owner = nullptr);
    ~TFormProgMusGerar() override;

    QDateEdit *EditDataInicio = nullptr;
    QDateEdit *EditDataFim = nullptr;
    QComboBox *ComboHoraInicio = nullptr;
    QComboBox *ComboHoraFim = nullptr;
    QComboBox *ComboLista = nullptr;
    QComboBox *ComboInicioLista = nullptr;
    QComboBox *ComboFimLista = nullptr;
    QCheckBox *CheckApenasLista = nullptr;
    QCheckBox *CheckAbrirConcluir = nullptr;
    QPushButton *ButtonGerar = nullptr;
    QPushButton *ButtonCancelar = nullptr;
    QPushButton *ButtonAbrir = nullptr;
    QTabWidget *PageControl = nullptr;
    QListWidget *ListaProgresso = nullptr;
    QTreeWidget *GradeResultado = nullptr;

    bool Programando() const { return bool(m_geracao); }
    // The seed of the next run; none: from the clock.
    void DefinirSemente(std::optional<quint32> semente) { m_semente = semente; }
    // Opens a day's schedule in the music main window; none: the button stays off.
    static void DefinirAbrirProgramacao(std::function<void(const QDate &)> abrir);
    // The last run's result.
    const TProgMusResultadoGeracao &Resultado() const { return m_resultado; }

    void ButtonGerarClick();
    void ButtonCancelarClick();
    // Its tab closes only while no run goes on.
    bool FormCloseQuery() override { return !Programando(); }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void concluido(const TProgMusResultadoGeracao &r);
    void adicionarLinhas(const QStringList &linhas);
    void mostrarResultado();
    void carregarListas();

    std::unique_ptr<TProgMusGeracaoThread> m_geracao;
    std::optional<quint32> m_semente;
    QStringList m_listas; // ids by combo index
    TProgMusResultadoGeracao m_resultado;
    QDate m_dataInicio;
};

class TGerarProgMusicalModule : public TVisualModule
{
    Q_OBJECT
public:
    TGerarProgMusicalModule();
};

inline const QString IdGerarProgMusical = QStringLiteral("{F6AD97DA-F800-4ACF-8ED5-DAC334938BF8}");
void RegistrarGeracaoMusical();
