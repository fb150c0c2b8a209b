#pragma once

// The promotions' screens. `TFormPromocaoCon` ("Promoções") lists the promotions that overlap
// the period (today by default), inactive ones grey; `TFormPromocaoMan` ("Promoção") edits one:
// its period, rules and channels, "Todas as empresas", the description (required for one
// offered on-line while the listener web service is configured), and the tab "Ouvintes" with
// the entries waiting for the next raffle and all the entries ("Excluir" of waiting entries
// with right 62, saved with the promotion).
//
// `TFormOuvintePromocoes` ("Inscrever em Promoções") enrols one listener in the promotions the
// desk offers today and records the participation.

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class TDmPromocao;
class TDmPromocaoAtiva;
class TEditData;
class TGridView;
class TPeriodoFrame;

class TFormPromocaoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPromocaoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditNome = nullptr;
    QLineEdit *EditCodigo = nullptr;
    TEditData *EditInicio = nullptr;
    TEditData *EditFim = nullptr;
    QCheckBox *CheckAtiva = nullptr;
    QSpinBox *EditDiasSemGanhar = nullptr;
    QCheckBox *CheckAcumular = nullptr;
    QCheckBox *CheckSolicitarInformacoes = nullptr;
    QLineEdit *EditInformacoes = nullptr;
    QCheckBox *CheckTodasEmpresas = nullptr;
    QCheckBox *CheckAtendimento = nullptr;
    QCheckBox *CheckAplicativo = nullptr;
    QCheckBox *CheckWebsite = nullptr;
    QPlainTextEdit *MemoDescricao = nullptr;
    QWidget *TabOuvintes = nullptr;
    QComboBox *ComboVisao = nullptr;
    TGridView *GridOuvintes = nullptr;
    QToolBar *BarraOuvintes = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionExcluirOuvintes = nullptr;

    // Deletes the selected waiting entries (after the confirmation); saved with the promotion.
    void ExcluirOuvintes();
    // The view shown: 0 "Próximo Sorteio", 1 "Participantes".
    void MostrarVisao(int indice);

protected:
    void FormShow() override;
    void IniciarEdicao() override;
    void Validar() override;
    void PrepararGravacao() override;

private:
    void atualizarAcoesOuvintes();
    TDmPromocao *m_dm = nullptr;
    bool m_podeExcluir = false;
};

class TFormPromocaoCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPromocaoCon(QWidget *parent = nullptr);

    TPeriodoFrame *Periodo = nullptr;

protected:
    void AplicarFiltros() override;
    void FiltroPadrao() override;
    bool RegistroCancelado(int record) override;
};

class TFormOuvintePromocoes : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormOuvintePromocoes(const QString &ouvinteId, const QString &nome, QWidget *owner = nullptr);
    ~TFormOuvintePromocoes() override;

    QListWidget *ListaPromocoes = nullptr;
    TDmPromocaoAtiva *Promocoes() const { return m_promocoes; }
    // The extra information of a promotion that asks for it; empty to cancel. Tests replace it.
    std::function<bool(const QString &promocao, const QString &pergunta, QString &resposta)> PerguntarInformacao;
    // Enrols the listener in the ticked promotions and records one phone participation; the
    // number enrolled.
    int Inscrever();

protected:
    void Confirmar() override;

private:
    QString m_ouvinte;
    TDmPromocaoAtiva *m_promocoes = nullptr;
};
