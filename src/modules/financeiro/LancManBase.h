#pragma once

// The finance entry edit forms' shared parts. TFramePeriodicidade: the count, the periodicity
// and "Gerar" over a grid of instalments (the renegotiation form embeds it too).
// TFormLancManBase: the edit base of one entry of a TDmFinanceiro, with the due date, the
// value, "Mais parcelas >>" opening "Parcelas Adicionais", and the OK that saves the entry and
// then turns the listed instalments into entries of their own.
//
//   class TFormLancManContrato : public TFormLancManBase { ... };
//   form->SetDataModule(&financeiro);
//   form->Novo(false);

#include "ui/forms/BaseEditDx.h"

#include "core/OvbDateUtils.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolBar;
class TDataSet;
class TDataSetModel;
class TDmFinanceiro;

class TFramePeriodicidade : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePeriodicidade(QWidget *owner = nullptr);

    QSpinBox *EditQuantidade = nullptr;
    QComboBox *ComboPeriodicidade = nullptr;
    QPushButton *ButtonGerarParcelas = nullptr;
    QTableView *GridParcelasAdicionais = nullptr;
    QLabel *LabelRodape = nullptr;

    // The grid over the instalments' data set, value column and its caption.
    void SetDataSet(TDataSet *parcelas, const QString &campoValor, const QString &legendaValor);
    int Quantidade() const;
    TPeriodicidade Periodicidade() const;
    // "Informe a quantidade de parcelas" when no count was given.
    void ValidarEntrada();
    // The footer: the sum of the value column and the count of due dates.
    void AtualizarRodape();

private:
    TDataSet *m_parcelas = nullptr;
    TDataSetModel *m_modelo = nullptr;
    QString m_campoValor;
};

class TFormLancManBase : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLancManBase(QWidget *owner = nullptr, bool destruirAoFechar = true);

    static constexpr int LarguraNormal = 500;
    static constexpr int LarguraComParcelas = 715;

    void SetDataModule(TCustomDM *value) override;
    TDmFinanceiro *GetDmFinanceiro() const;

    QDateEdit *EditVencimento = nullptr;
    QLabel *LabelValor = nullptr;
    QDoubleSpinBox *EditValor = nullptr;
    QPushButton *ButtonMaisParcelas = nullptr;
    QGroupBox *GroupParcelasAdicionais = nullptr;
    TFramePeriodicidade *FramePeriodicidade = nullptr;

    // "Mais parcelas >>": the form widens and shows "Parcelas Adicionais", or back.
    virtual void AlternarMaisParcelas();
    // "Gerar": the entry validated and prepared, then the listed instalments rebuilt.
    void GerarParcelas();
    // OK: the checks of the shares and extra instalments, the save, the copies, the save again.
    void OkExecute();

    // The tab "Centros de Custo": the shares of the entry's value.
    QWidget *TabCentrosCusto = nullptr;
    QToolBar *BarraCentrosCusto = nullptr;
    QTableView *GridCentrosCusto = nullptr;
    QAction *ActionNovoCentroCusto = nullptr;
    QAction *ActionEditarCentroCusto = nullptr;
    QAction *ActionExcluirCentroCusto = nullptr;
    // "N&ovo": the entry saved first (it stays in edit), then a new share, applied with it.
    void NovoCentroCusto();
    void EditarCentroCusto();
    // "E&xcluir": the selected shares, after the confirmation.
    void ExcluirCentroCusto();
    void AtualizarAcoesCentroCusto();

protected:
    void FormShow() override;
    virtual void PaginaMostrada(int index);
    // The value field the form edits and its caption ("Valor:" on VALOR by default).
    virtual QString CampoValor() const { return QStringLiteral("VALOR"); }
    virtual QString LegendaValor() const { return QStringLiteral("Valor:"); }

private:
    bool editarCentroCusto(bool novo);
    TDataSetModel *m_modeloCentros = nullptr;
};
