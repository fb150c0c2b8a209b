#pragma once

// The "Materiais" page of the title form: the title's materials (the spots that rotate in it),
// linking new and existing materials, removing links, opening a material, and the editing group
// that writes airing window, weekdays, quantity and order into one or several selected links.
// Links and removals are applied at once through the contract module, which marks the rotation
// as due; edited values go with the title's save.
//
//   auto *pagina = new TFrameTituloMateriais(this);
//   pagina->SetContrato(contratoDM);
//   pagina->OnForcarRodizio = [this] { ... };     // the form saves and rotates

#include <QWidget>

#include <functional>
#include <memory>
#include <set>

class QAction;
class QCheckBox;
class QGroupBox;
class QSpinBox;
class QTimeEdit;
class QToolBar;
class QToolButton;
class TContratoDM;
class TDmMaterial;
class TEditData;
class TGridView;

class TFrameTituloMateriais : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameTituloMateriais(QWidget *parent = nullptr);
    ~TFrameTituloMateriais() override;

    void SetContrato(TContratoDM &contrato) { FContratoDM = &contrato; }

    // Binds the grid to the title's materials (fetched when not yet) and shows the current row.
    void Abrir();

    QToolBar *Barra = nullptr;
    QToolButton *ButtonAdicionar = nullptr;
    QAction *ActionNovo = nullptr;
    QAction *ActionExistente = nullptr;
    QAction *ActionRemover = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionForcarRodizio = nullptr;
    TGridView *GridMateriais = nullptr;
    QGroupBox *GrupoEdicao = nullptr;
    QCheckBox *CheckAtivo = nullptr;
    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    QTimeEdit *EditHoraInicio = nullptr;
    QTimeEdit *EditHoraFim = nullptr;
    QCheckBox *CheckTodosIniFim = nullptr;
    QCheckBox *ChecksDias[7] = {}; // Sunday first, as DOM ... SAB
    QSpinBox *SpinQuantidade = nullptr;
    QSpinBox *SpinOrdem = nullptr;

    // Run before linking (the form saves a new title first, so the links have its id).
    std::function<void()> AntesDeAdicionar;
    // "Forçar Rodízio": the form saves the title and runs the rotation.
    std::function<void()> OnForcarRodizio;
    // The material screens; tests answer them. Editar gets the module holding the material.
    std::function<bool(TDmMaterial &dm)> EditarMaterial;
    std::function<QStringList(TDmMaterial &dm)> SelecionarExistentes;
    std::function<bool(const QString &)> Confirmar;

    void Novo();
    void Existente();
    void Remover();
    void Editar();
    // Writes the changed editors into the selected rows (all rows when the title has one).
    void GravarEdicao();
    // Shows the current row in the editing group and the actions' state.
    void Mostrar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizarEstado();
    QStringList chavesSelecionadas() const;
    void verificarFormato();
    void editorAlterado(const char *campo);
    void ligarEditores();
    bool confirmar(const QString &texto);

    TContratoDM *FContratoDM = nullptr;
    std::unique_ptr<TDmMaterial> FMaterialExistente;
    std::set<QString> m_alterados; // fields whose editor the user changed since the last show
    bool FHouveAlteracaoProgramacaoMaterial = false;
    bool m_mostrando = false;
    bool m_aberto = false;
};
