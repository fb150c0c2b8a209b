#pragma once

// The printed check and its copy, on the report engine (settings "LayoutCheque" and
// "LayoutChequeCopia" for the layouts a station designs). The check is laid out on the check
// form itself: the value, the amount in words in two lines (characters 1 to 57, then the
// rest), "Nominal", the city and the day, month and year of the date; its dot-matrix export
// prints on continuous forms (no form feed, no printer set-up of its own). The copy is a plain
// page for the file: the date, the company, "Cópia de Cheque" and the check's values. Both
// print the current check of the data module given ("Cheque" is its cdsCheques).
//
//   TDmChequeReport r;
//   r.Visualizar(&cheque);    // Editar, Imprimir alike

#include "report/CustomReport.h"

class TCustomDM;
class TDmCheque;
class QWidget;

class TDmChequeReportBase : public TCustomDmReport
{
    Q_OBJECT

public:
    static inline const QString DadosCheque = QStringLiteral("Cheque");

    explicit TDmChequeReportBase(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);

    // Each binds the report to the check data module (a TDmCheque; anything else is a
    // programming error) and runs the designer, the preview or the print of the report base.
    void Editar(TCustomDM *dataModulo, QWidget *parent = nullptr);
    void Visualizar(TCustomDM *dataModulo, QWidget *parent = nullptr);
    // Prints through the print seam (the preview, from which the user picks the printer, unless
    // replaced).
    void Imprimir(TCustomDM *dataModulo, QWidget *parent = nullptr);

    using TImpressao = std::function<void(TDmChequeReportBase &report, QWidget *parent)>;
    static void SetImpressao(TImpressao imprimir);

protected:
    void vincular(TCustomDM *dataModulo);
};

class TDmChequeReport : public TDmChequeReportBase
{
    Q_OBJECT

public:
    explicit TDmChequeReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    QString NomeParametroLayout() const override { return QStringLiteral("LayoutCheque"); }
    static TReportLayout LayoutCheque();
};

class TDmChequeCopiaReport : public TDmChequeReportBase
{
    Q_OBJECT

public:
    explicit TDmChequeCopiaReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    QString NomeParametroLayout() const override { return QStringLiteral("LayoutChequeCopia"); }
    static TReportLayout LayoutChequeCopia();

protected:
    // "MemoEmpresa", where the layout has one, gets the current company's name.
    void AjustarLayout(TReportLayout &layout) override;
};
