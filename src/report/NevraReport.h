#pragma once

// TDmNevraReport is the report with the company header every document of the system carries:
// the logo and name of the company (data set "Empresa", fields NOME and LOGO), the title and
// subtitle, the date and time at the right, and a footer with the system's line and
// "Página n de N". A report class adds its own bands to LayoutNevra() and hands the result to
// DefinirLayoutPadrao.
//
//   TDmNevraReport report;
//   report.setDataSource("Empresa", &empresa);
//   report.setTitulo("Contratos do mês");

#include "CustomReport.h"

class TDmNevraReport : public TCustomDmReport
{
    Q_OBJECT
public:
    static inline const QString LinhaRodape = QStringLiteral("Orbenta Sistemas - gestão para emissoras de rádio e TV");

    explicit TDmNevraReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);

    QString Titulo() const { return m_titulo; }
    // Also names the report (and its exports and mails) after the title, 95 characters at most.
    void setTitulo(const QString &titulo);
    QString SubTitulo() const { return m_subTitulo; }
    void setSubTitulo(const QString &subTitulo) { m_subTitulo = subTitulo; }
    bool ImprimirLogo() const { return m_imprimirLogo; }
    void setImprimirLogo(bool imprimir) { m_imprimirLogo = imprimir; }
    // Both in hundredths of a millimetre; used when the logo is not printed.
    void setMargemEsquerda(int centesimosMm) { m_margemEsquerda = centesimosMm / 100.0; }
    void setMargemSuperior(int centesimosMm) { m_margemSuperior = centesimosMm / 100.0; }
    double MargemEsquerdaMm() const { return m_margemEsquerda; }
    double MargemSuperiorMm() const { return m_margemSuperior; }

    // The standard page: A4, header "Cabecalho" and footer "Rodape".
    static TReportLayout LayoutNevra(TReportOrientation orientation = roLandscape);

protected:
    void AjustarLayout(TReportLayout &layout) override;

private:
    QString m_titulo;
    QString m_subTitulo;
    bool m_imprimirLogo = true;
    double m_margemEsquerda = 0.0;
    double m_margemSuperior = 0.0;
    TMemoryReportDataSource m_semEmpresa{{QStringLiteral("NOME"), QStringLiteral("LOGO")}};
};
