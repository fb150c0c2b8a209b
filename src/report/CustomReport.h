#pragma once

// TCustomDmReport is the base of every printed document: it holds the layout compiled into the
// program and the user's own layout (a blob setting named by NomeParametroLayout), binds the
// data sources and variables, prepares the page model and prints, previews, exports and mails
// it. A report class builds its compiled layout in its constructor and hands it to
// DefinirLayoutPadrao, which sets A4 paper and loads the stored layout.
//
//   TDmCDReport report(&store);
//   report.Vincular(&cd, &musicas);
//   if (!report.ExportarPDF(path, &erro)) MostrarErro(erro);

#include "DotMatrixExport.h"
#include "PreparedReport.h"
#include "ReportDataSource.h"
#include "ReportLayout.h"
#include "TextMeasurer.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class QPrinter;
class TDataSet;
class TDataSetReportSource;
class QTemporaryDir;
class QWidget;

// Where the user's layouts live: the blob settings of the parameter manager.
class IReportLayoutStore
{
public:
    virtual ~IReportLayoutStore() = default;
    // The stored blob; empty when there is none.
    virtual QByteArray LerLayout(const QString &nomeParametro) = 0;
    // Stores the blob; an empty one clears the setting (null).
    virtual void GravarLayout(const QString &nomeParametro, const QByteArray &blob) = 0;
    // Whether the current user holds the right to change the shared layout.
    virtual bool PodeGravarLayout() = 0;
};

// A PDF of a report written for a mail, in a private temporary folder removed with this object.
struct TReportMailAttachment
{
    std::shared_ptr<QTemporaryDir> folder;
    QString path;
    QString assunto;
    QString nomeDestinatario;
    QString enderecoDestinatario;
};

class TCustomDmReport : public QObject
{
    Q_OBJECT
public:
    static inline const QString MensagemRestaurar1 =
        QStringLiteral("Esta operação removerá todas alterações efetuadas neste relatório.");
    static inline const QString MensagemRestaurar2 = QStringLiteral("Deseja realmente restaurar o layout padrão?");
    static inline const QString CaptionRestaurar = QStringLiteral("Restaurar Layout Padrão");

    // Without a store of its own, the users' layouts are the program's blob settings
    // (TParamLayoutStore on the parameter manager).
    explicit TCustomDmReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TCustomDmReport() override;

    // The name of the blob setting holding the user's layout; empty: no custom layout.
    virtual QString NomeParametroLayout() const { return {}; }
    virtual void AntesDeImprimir() {}
    virtual void AposImprimir() {}

    void CarregarLayout();
    // Raises EValidationError when the user lacks the right to change the shared layout.
    void SalvarLayout();
    void RestaurarLayoutPadrao();
    // The message of a stored layout that could not be read (the compiled one is used).
    QString ErroLayout() const { return m_erroLayout; }

    const TReportLayout &Layout() const { return m_layout; }
    const TReportLayout &LayoutPadrao() const { return m_layoutPadrao; }
    // The editor's changes; raises EReportError for a layout that is not valid.
    void DefinirLayout(const TReportLayout &layout);
    void DefinirPapelA4();
    // The preview's page set-up: paper, orientation and margins of every page (not stored).
    void DefinirPagina(const QPageLayout &layout);
    // How the dot-matrix export prints this report (a check form: no form feeds).
    TDotMatrixOptions &OpcoesMatricial() { return m_opcoesMatricial; }
    const TDotMatrixOptions &OpcoesMatricial() const { return m_opcoesMatricial; }

    void setDataSource(const QString &name, IReportDataSource *source);
    // Binds a client data set (the adapter is owned by the report); `somenteRegistroAtual` prints
    // only the record the data set stands on. While the report prints, previews or exports, the
    // controls of every bound data set are disabled.
    void setDataSet(const QString &name, TDataSet *dataSet, bool somenteRegistroAtual = false);
    // The data set bound under a name; null when none is.
    TDataSet *DataSet(const QString &name) const;
    void setVariable(const QString &name, const QVariant &value);
    // What the designer lists: the bound data sets with their fields, and the variables.
    QMap<QString, QStringList> CamposDosDados() const;
    QStringList Variaveis() const;
    void setMeasurer(ITextMeasurer *measurer) { m_measurer = measurer; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setFrameRate(int framesPorSegundo, bool dropFrame);

    QString Nome() const { return m_layout.name; }
    void setNome(const QString &nome);

    // Runs AntesDeImprimir and the engine; EReportError for a layout the data cannot fill.
    TPreparedReport Preparar();
    // The same with another layout over this report's data (the layout editor's preview).
    TPreparedReport PrepararLayout(const TReportLayout &layout);
    // False when preparing or printing failed (the reason in `erro`).
    bool Imprimir(QPrinter &printer, QString *erro = nullptr);
    bool ExportarPDF(const QString &fileName, QString *erro = nullptr);
    // Opens the preview window modally.
    void Visualizar(QWidget *parent = nullptr);
    // Opens the layout editor modally over this report's data.
    void Editar(QWidget *parent = nullptr);
    // False when a bound data set is closed: the designer then offers no preview.
    bool PodeVisualizarNoEditor() const;

    void setNomeDestinatario(const QString &nome) { m_nomeDestinatario = nome; }
    void setEnderecoDestinatario(const QString &endereco) { m_enderecoDestinatario = endereco; }
    QString NomeDestinatario() const { return m_nomeDestinatario; }
    QString EnderecoDestinatario() const { return m_enderecoDestinatario; }
    // The attachment's file name: the report's name (or "Anexo") made safe, 45 characters, ".pdf".
    QString NomeArquivoAnexo() const;
    // Writes the PDF for a mail; raises EExpectedError with the reason when it cannot.
    TReportMailAttachment PrepararAnexo();

    // The compose-and-send dialog the preview's mail button opens (installed by the mail unit).
    using TMailer = std::function<void(const TReportMailAttachment &)>;
    static void setMailer(TMailer mailer);
    static bool hasMailer();
    void EnviarPorEmail();

protected:
    // Sets A4 paper on the compiled layout, keeps it and loads the user's layout.
    void DefinirLayoutPadrao(const TReportLayout &layout);
    // Last changes to a copy of the layout before it runs (company header, margins ...).
    virtual void AjustarLayout(TReportLayout & /*layout*/) {}
    // A name made safe for a file: the characters \ / : * ? " < > | and controls become "_".
    static QString NomeSeguro(const QString &nome, int maxLength);

private:
    // Runs a print, preview or export: wait cursor, controls disabled, both undone also on failure.
    void Executar(const std::function<void()> &trabalho);

    IReportLayoutStore *m_store = nullptr;
    TReportLayout m_layoutPadrao;
    TReportLayout m_layout;
    QString m_erroLayout;
    QHash<QString, IReportDataSource *> m_sources;
    QHash<QString, std::shared_ptr<TDataSetReportSource>> m_dataSets;
    QHash<QString, QVariant> m_variables;
    ITextMeasurer *m_measurer = nullptr;
    std::function<QDateTime()> m_clock;
    int m_framesPorSegundo = 1;
    bool m_dropFrame = false;
    QString m_nomeDestinatario;
    QString m_enderecoDestinatario;
    TDotMatrixOptions m_opcoesMatricial;
};
