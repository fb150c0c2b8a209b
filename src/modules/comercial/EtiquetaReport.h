#pragma once

// Mailing labels: one label per row of a data set, on one of three label sheets (two laser
// sheets and a continuous dot-matrix form). Eight properties name the field of the printed data
// set behind each line role of a label; the layouts read the roles through the data source
// "frxEtiqueta" ("[<frxEtiqueta."NOME1">]"), so any data set prints through the same layouts.
//
//   TDmEtiquetaReport etiquetas;
//   etiquetas.Campos.nome1 = "NOMEFANTASIA";
//   etiquetas.SetDataSet(&cdsClientes);
//   etiquetas.Imprimir(this);                 // the sheet chooser, then the preview

#include "core/SettingDeclaration.h"
#include "report/CustomReport.h"

#include <optional>

class TEtiquetaReportSource;

// The field of the printed data set behind each line role; an empty name leaves the role out.
struct TCamposEtiqueta
{
    QString aosCuidados = QStringLiteral("AOS_CUIDADOS");
    QString nome1 = QStringLiteral("NOME1");
    QString nome2 = QStringLiteral("NOME2");
    QString endereco = QStringLiteral("ENDERECO");
    QString bairro = QStringLiteral("BAIRRO");
    QString cidade = QStringLiteral("CIDADE");
    QString cep = QStringLiteral("CEP");
    QString uf = QStringLiteral("UF");
};

struct TLayoutEtiqueta
{
    QString nome; // the chooser's text, kept in "LayoutEtiqueta"
    TReportLayout layout;
    bool matricial = false; // a continuous dot-matrix form
};

class TDmEtiquetaReport : public TCustomDmReport
{
    Q_OBJECT
public:
    static inline const QString NomeParametro = QStringLiteral("LayoutEtiqueta");
    static inline const QString NomeFonteDados = QStringLiteral("frxEtiqueta");
    static inline const QString NomeMemo = QStringLiteral("MemoEtiqueta");

    explicit TDmEtiquetaReport(QObject *parent = nullptr);
    ~TDmEtiquetaReport() override;

    TCamposEtiqueta Campos;

    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSetEtiquetas() const { return m_dataSet; }
    // The three sheets, in the chooser's order.
    const QList<TLayoutEtiqueta> &Layouts() const { return m_layouts; }
    // The chosen sheet made the working report: a copy named "Etiquetas", its memo's text
    // composed from the properties and the data source's roles mapped to the fields.
    void UsarLayout(int indice);
    // Lets the user choose a sheet and previews the labels; nothing happens without a choice.
    void Imprimir(QWidget *parent = nullptr);

    // The memo's text and the data source's roles (role, field of the data set), in order.
    static QString TextoEtiqueta(const TCamposEtiqueta &campos);
    static QList<std::pair<QString, QString>> Aliases(const TCamposEtiqueta &campos);
    static QList<TLayoutEtiqueta> CriarLayouts();

private:
    TDataSet *m_dataSet = nullptr;
    std::unique_ptr<TEtiquetaReportSource> m_fonte;
    QList<TLayoutEtiqueta> m_layouts;
};

// The labels of the persons of a client list and of the invoices of an invoice list.
namespace TClienteEtiqueta {
// The roles of a person: trade name, legal name, full address, district; city by its name.
TCamposEtiqueta CamposCliente();
// The roles of an invoice: its number first, then the customer's legal name and address.
TCamposEtiqueta CamposNotaFiscal();
// Each prints the labels of every row of the data set (cdsClientes, cdsNF) with its own module.
void ImprimirClientes(TDataSet &cdsClientes, QWidget *parent = nullptr);
void ImprimirNotasFiscais(TDataSet &cdsNF, QWidget *parent = nullptr);
} // namespace TClienteEtiqueta

// The setting "LayoutEtiqueta" (company, kept on the server): the last chosen sheet.
const QList<TSettingDeclaration> &DeclaracoesEtiqueta();
