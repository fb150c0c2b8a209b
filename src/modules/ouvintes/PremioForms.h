#pragma once

// The prizes' and winners' screens. `TFormPremioCon` ("Estoque de Prêmios") lists the prizes of
// the company and of every company, those not available drawn as cancelled; `TFormPremioMan`
// ("Manutenção de Estoque") edits one with its movements, each in `TFormPremioMovimentoMan`
// ("Movimentação de Estoque", with the total cost). `TFormPremiadoCon` ("Ouvintes Premiados")
// lists the winners by period and delivery state, sets a prize as delivered or cancelled, opens
// the manual award and asks the server to let the prizes not collected in time lapse.

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBar;
class TDataSource;
class TDMPremio;
class TDmPremiado;
class TEditData;
class TGridView;
class TPeriodoFrame;

class TFormPremioMovimentoMan : public TFormBaseDialog
{
    Q_OBJECT

public:
    TFormPremioMovimentoMan(TDMPremio *dm, QWidget *owner = nullptr);

    TEditData *EditData = nullptr;
    QLineEdit *EditDescricao = nullptr;
    QSpinBox *EditQuantidade = nullptr;
    QDoubleSpinBox *EditCustoUnitario = nullptr;
    QLineEdit *EditCustoTotal = nullptr;

    // Edits the current movement (a new one when `novo`); posted on OK, cancelled otherwise.
    static bool Executar(TDMPremio *dm, bool novo, QWidget *owner);
    void AtualizarCustoTotal();

protected:
    void Confirmar() override;

private:
    TDMPremio *m_dm;
    TDataSource *m_fonte;
};

class TFormPremioMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPremioMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditDescricao = nullptr;
    QSpinBox *EditEstoqueMinimo = nullptr;
    QSpinBox *EditDiasSemGanhar = nullptr;
    QCheckBox *CheckDisponivel = nullptr;
    QCheckBox *CheckTodasEmpresas = nullptr;
    QLineEdit *EditQuantidade = nullptr;
    QToolBar *BarraMovimentos = nullptr;
    QAction *ActionNovoMovimento = nullptr;
    QAction *ActionEditarMovimento = nullptr;
    QAction *ActionExcluirMovimento = nullptr;
    TGridView *GridMovimentos = nullptr;

    void NovoMovimento();
    void EditarMovimento();
    void ExcluirMovimento();

protected:
    void FormShow() override;
    void IniciarEdicao() override;
    void PrepararGravacao() override;
    void AposGravar() override;

private:
    void atualizarAcoes();
    TDMPremio *m_dm = nullptr;
};

class TFormPremioCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPremioCon(QWidget *parent = nullptr);

    QComboBox *ComboSituacao = nullptr;

protected:
    void AplicarFiltros() override;
    bool RegistroCancelado(int record) override;
};

class TFormPremiadoCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPremiadoCon(QWidget *parent = nullptr);

    TPeriodoFrame *Periodo = nullptr;
    QComboBox *ComboSituacao = nullptr;
    QLabel *LabelRegistros = nullptr;
    QAction *ActionEntregue = nullptr;
    QAction *ActionCancelar = nullptr;
    QAction *ActionPremiacaoManual = nullptr;
    QAction *ActionAtualizarEstoque = nullptr;
    QAction *ActionAbrirOuvinte = nullptr;
    TDmPremiado *DmPremiado() const { return m_dm; }

    void Entregue();
    void Cancelar();
    void PremiacaoManual();
    void AtualizarEstoque();
    void AbrirCadastroOuvinte();
    // The manual award dialog; the raffle screens fill it at start-up (true: closed with OK).
    static std::function<bool(QWidget *parent)> &AbrirPremiacaoManual();
    // Asks the operator; tests replace it.
    std::function<bool(const QString &pergunta)> Perguntar;

protected:
    void FiltroPadrao() override;
    void AplicarFiltros() override;
    void AposAbrir() override;
    bool RegistroCancelado(int record) override;

private:
    void atualizarAcoes();
    TDmPremiado *m_dm = nullptr;
};
