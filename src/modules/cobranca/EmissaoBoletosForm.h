#pragma once

// "Emissão de Boletos": the open receivables of the current company; the user selects the rows
// of one account and issues them as slips ("Emitir Boletos") or as a booklet ("Emitir
// Carnês"), previewed with print, PDF and mail. A second issue keeps each entry's number.

#include "ui/consulta/BaseConsultaGrid.h"

class TDmFinanceiro;
class QAction;

class TFormEmissaoBoletos : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEmissaoBoletos(QWidget *parent = nullptr);

    QAction *ActionEmitirBoletos = nullptr;
    QAction *ActionEmitirCarnes = nullptr;
    TDmFinanceiro *Dm() const { return m_dm; }

    void AplicarFiltros() override;
    // Issues the selected entries (the focused one when none is selected) as slips (0) or a
    // booklet (1) and previews them.
    void EmitirCobranca(int tipo);
    // The keys of the entries the next issue takes.
    QStringList LancamentosSelecionados() const;

    // What previews the rows; the program's preview unless replaced (tests).
    using TVisualizar = std::function<void(TDataSet *, int)>;
    static void SetVisualizar(TVisualizar visualizar);

private:
    TDmFinanceiro *m_dm = nullptr;
};

// The issue of the entries a finance module shows (its filter narrowed to the chosen ones), then
// their preview: what "Emissão de Boletos" and the entries consult both do.
void EmitirCobrancaDosLancamentos(TDmFinanceiro &financeiro, int tipo, QWidget *parent);

// Registers the slip issue screen in the finance module's "Faturamento" menu.
void RegistrarModulosCobranca();
