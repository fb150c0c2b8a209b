#pragma once

// The receipt screens: TFormReciboCon ("Recibos", right 80) lists the company's receipts by
// period and situation, cancels one (or deletes it, by "PermitirExcluirRecibos"), and shows
// cancelled ones grey with "(C) " before the number; TFormReciboMan ("Impressão de Recibo")
// edits one receipt with its header text (setting "CabecalhoRecibo", shared by the company),
// prints it (first print stamped) and opens its layout ("Configurar"). TReciboModule is the
// menu entry; RegistrarModulosRecibo registers both and fills the entries consult's
// "Emitir Recibo".

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDmFinanceiro;
class TPeriodoFrame;
class TReciboDM;

class TFormReciboMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormReciboMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormReciboMan() override;

    void SetDataModule(TCustomDM *value) override;
    TReciboDM *Recibo() const;

    QPlainTextEdit *MemoCabecalho = nullptr;
    QPlainTextEdit *MemoSacado = nullptr;
    QPlainTextEdit *MemoReferente = nullptr;
    QPlainTextEdit *MemoAssinatura = nullptr;
    QLineEdit *EditNumero = nullptr;
    QWidget *EditData = nullptr;
    QWidget *EditValor = nullptr;
    QLineEdit *EditValorExtenso = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionConfigurar = nullptr;

    void Imprimir();

    // What opens the print: the report's preview unless replaced (tests export instead).
    using TVisualizacao = std::function<void(class TDmReciboReport &report, QWidget *parent)>;
    static void SetVisualizacao(TVisualizacao visualizar);

protected:
    void FormShow() override;
    void AposGravar() override;

private:
    void atualizarExtenso();
};

class TFormReciboCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormReciboCon(QWidget *parent = nullptr);

    TReciboDM *Recibo() const { return m_dm; }
    QComboBox *ComboSituacao = nullptr;
    TPeriodoFrame *Periodo = nullptr;

    // The yes/no question before a cancellation; replaced by tests.
    static std::function<bool(const QString &texto)> &PerguntaCancelamento();

protected:
    void AplicarFiltros() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;
    bool RegistroCancelado(int record) override;
    void Excluir() override;

private:
    void atualizarCancelar();
    TReciboDM *m_dm = nullptr;
};

// "Emitir Recibo" of the entries consult: a new receipt of the focused entry (no receipt yet)
// or its receipt opened for editing; true when saved.
bool EmitirReciboDoLancamento(TDmFinanceiro &financeiro, QWidget *parent);

void RegistrarModulosRecibo();
