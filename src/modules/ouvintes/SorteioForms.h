#pragma once

// The raffles' screens. `TFormSorteioMan` ("Sorteio") collects a new raffle's settings and has
// the server draw it; the operator accepts the winners or discards the raffle in
// `TFormConfirmarSorteio` ("Sorteio Realizado"), which stores it as cancelled. A raffle held
// opens read-only with its winners and participants. `TFormSorteioCon` ("Sorteios") lists the
// raffles of a period and cancels one; `TFormManPremiados` ("Premiação Manual") awards a prize
// without a draw.

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDMPremio;
class TDmOuvinte;
class TDmPromocao;
class TDmSorteio;
class TGridView;
class TIdadeFrame;
class TPeriodoFrame;

class TFormConfirmarSorteio : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormConfirmarSorteio(TDmSorteio *dm, QWidget *owner = nullptr);

    TGridView *GridGanhadores = nullptr;
    QPushButton *ButtonAbrirOuvinte = nullptr;

    // Shows the winners; true when the operator accepts them.
    static bool Executar(TDmSorteio *dm, QWidget *owner = nullptr);

private:
    TDmSorteio *m_dm;
};

class TFormSorteioMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSorteioMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QGroupBox *GrupoSorteio = nullptr;
    QGroupBox *GrupoDetalhes = nullptr;
    QComboBox *ComboPromocao = nullptr;
    QLineEdit *EditInfoAdicional = nullptr;
    QComboBox *ComboPremio = nullptr;
    QSpinBox *EditQuantidade = nullptr;
    TIdadeFrame *Idade = nullptr;
    QComboBox *ComboSexo = nullptr;
    QComboBox *ComboCidade = nullptr;
    QComboBox *ComboPraca = nullptr;
    QComboBox *ComboTipo = nullptr;
    QDateTimeEdit *EditInicio = nullptr;
    QDateTimeEdit *EditFim = nullptr;
    QCheckBox *CheckAutomatico = nullptr;
    QCheckBox *CheckRg = nullptr;
    QCheckBox *CheckPassaporte = nullptr;
    QCheckBox *CheckExcluir = nullptr;
    QLabel *LabelRealizado = nullptr;
    QLabel *LabelCancelado = nullptr;
    QLabel *LabelDias = nullptr;
    QWidget *TabOuvintes = nullptr;
    TGridView *GridGanhadores = nullptr;
    TGridView *GridParticipantes = nullptr;

    // The accept-or-discard question after the draw; the program's is TFormConfirmarSorteio.
    std::function<bool(TDmSorteio *)> ConfirmarSorteio;
    // The import offered before a new raffle while the listener web service is configured;
    // empty: not offered.
    static std::function<void(QWidget *)> &ImportarInscricoes();

protected:
    void FormShow() override;
    void Validar() override;
    void PrepararGravacao() override;

private:
    void carregarListas();
    void promocaoEscolhida();
    void copiarConfiguracao();
    TDmSorteio *m_dm = nullptr;
    TDmPromocao *m_promocoes = nullptr;
    TDMPremio *m_premios = nullptr;
    bool m_listas = false;
};

class TFormSorteioCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSorteioCon(QWidget *parent = nullptr);

    TPeriodoFrame *Periodo = nullptr;
    QAction *ActionCancelarSorteio = nullptr;
    std::function<bool(const QString &)> Perguntar;

    void CancelarSorteio();

protected:
    void FiltroPadrao() override;
    void AplicarFiltros() override;
    bool RegistroCancelado(int record) override;
    QString GetTituloRelatorio() override;
};

class TFormManPremiados : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormManPremiados(QWidget *owner = nullptr);

    QLineEdit *EditTelefone = nullptr;
    QComboBox *ComboNome = nullptr;
    QComboBox *ComboPremio = nullptr;
    TDmOuvinte *DmOuvinte() const { return m_ouvintes; }
    TDMPremio *DmPremio() const { return m_premios; }
    TDmSorteio *DmSorteio() const { return m_sorteio; }
    // "Este ouvinte não deveria ser premiado antes de ..."; tests replace it.
    std::function<bool(const QString &)> Perguntar;

    // The listeners whose phone or mobile holds the digits typed, in the name list.
    void BuscarPorTelefone();
    // The award of the chosen listener and prize; EValidationError when one is missing or the
    // listener is still blocked; false when the operator declines a blocked listener.
    bool Premiar();

protected:
    void Confirmar() override;

private:
    TDmOuvinte *m_ouvintes = nullptr;
    TDMPremio *m_premios = nullptr;
    TDmSorteio *m_sorteio = nullptr;
};
