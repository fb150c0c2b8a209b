#pragma once

// TFormBaseEditDx is the richer edit form: a page "Detalhes" for the form's editors, a page "Log"
// with the record's history (shown when the data set keeps one), and the footer actions
// "Excluir" (soft delete after the full save sequence) and "Restaurar" with the label
// "Registro excluído!".
//
//   class TFormCidade : public TFormBaseEditDx { ... editors on TabDetalhes ... };

#include "BaseEditForm.h"

#include <functional>

class QFormLayout;
class QLabel;
class QTabWidget;
class QAction;
class QToolBar;
class TDmLogClient;
class TGridView;

class TFormBaseEditDx : public TFormBaseEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBaseEditDx(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormBaseEditDx() override;

    virtual void MarcarComoExcluido();

    bool CarregarCaptionsDosCampos = false;
    bool MostrarExcluirRestaurar = true;

    // The history of a record: a detail of the edited data set keyed by "LOG_ID" over the
    // server's log. By default a TDmLogClient owned by the form, on the edited data set's
    // provider; a program may supply another data set.
    using TFabricaHistorico = std::function<TQueryDataSet *(TFormBaseEditDx &form)>;
    static void SetFabricaHistorico(TFabricaHistorico fabrica);

    void SetDataSet(TDataSet *value) override;

    void ActionExcluirExecute();
    void ActionRestaurarExecute();
    void AtualizarAcoesExclusao();

    QTabWidget *PageControl = nullptr;
    QWidget *cxTabSheetDetalhes = nullptr;
    QFormLayout *LayoutDetalhes = nullptr;
    QWidget *TabHistorico = nullptr;
    TGridView *GridLog = nullptr;
    QToolBar *BarraHistorico = nullptr;
    QAction *ActionExportarHistoricoHTML = nullptr;
    TQueryDataSet *Historico() const { return m_historico; }
    // Fetches the history of the current record (made on first use).
    void AbrirHistorico();
    QPushButton *ButtonExcluir = nullptr;
    QPushButton *ButtonRestaurar = nullptr;
    QWidget *LayoutGroupRestaurar = nullptr;
    QLabel *LabelExcluido = nullptr;
    bool ExcluirHabilitado() const { return m_excluir; }
    bool RestaurarHabilitado() const { return m_restaurar; }

protected:
    void FormShow() override;

private:
    void aplicarVisibilidade();
    void atualizarExportar();

    bool m_excluir = false;
    bool m_restaurar = false;
    TQueryDataSet *m_historico = nullptr;
    TDmLogClient *m_dmLog = nullptr;
};
