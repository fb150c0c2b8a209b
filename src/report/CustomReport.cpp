/*
 * Turns a layout, the bound data sources and the variables into prepared pages, then prints,
 * previews, exports or mails them. m_layoutPadrao keeps the compiled layout, while m_layout is the
 * one that prints and may come from the store or the editor. Preparar feeds a fresh engine, and
 * Executar wraps that work with the wait cursor and disabled controls. Mailing builds on
 * ExportarPDF and passes the file to a mailer shared by the whole program. A report class must
 * call DefinirLayoutPadrao before printing, since the constructor fills neither layout.
 */
#include "CustomReport.h"

#include "ParamLayoutStore.h"
#include "core/ParamManager.h"

#include "core/SeamRegistry.h"

#include "DataSetReportSource.h"

#include "ReportEngine.h"
#include "ReportExpression.h"
#include "ReportLayoutEditor.h"
#include "ReportLayoutXml.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"

#include "core/Analytics.h"
#include "data/DataSet.h"
#include "ui/CursorEspera.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

TCustomDmReport::TMailer &mailer()
{
    // A function-local static is built on first use, so the seam declaration below and setMailer
    // can reach it in any order of static initialisation. It stays empty until setMailer fills it.
    static TCustomDmReport::TMailer m;
    return m;
}

const QString SemPermissao = QStringLiteral("Você não tem permissão para executar esta tarefa.");

} // namespace

// The program's store of the users' layouts: their blob settings. A report made without a store
// of its own uses it, so a layout the user saved is the one that prints next time.
static IReportLayoutStore &layoutsDoPrograma()
{
    static TParamLayoutStore store(GetParamManager());
    return store;
}

// The store is kept as a plain pointer and not deleted here, so it must outlive the report. No
// layout is loaded yet: NomeParametroLayout called from this constructor would run the base
// version, which returns an empty name.
TCustomDmReport::TCustomDmReport(IReportLayoutStore *store, QObject *parent)
    : QObject(parent), m_store(store ? store : &layoutsDoPrograma())
{}

TCustomDmReport::~TCustomDmReport() = default;

void TCustomDmReport::DefinirLayoutPadrao(const TReportLayout &layout)
{
    m_layoutPadrao = layout;
    for (TReportPage &p : m_layoutPadrao.pages)
        p.setA4();
    // m_layout must hold the compiled layout before CarregarLayout runs, because that method
    // leaves it in place when there is no blob or the blob fails to load. The A4 paper set above
    // does not reach a stored layout, which replaces m_layout whole.
    m_layout = m_layoutPadrao;
    CarregarLayout();
}

void TCustomDmReport::CarregarLayout()
{
    m_erroLayout.clear();
    const QString nome = NomeParametroLayout();
    if (nome.isEmpty() || !m_store)
        return;
    try {
        const QByteArray blob = m_store->LerLayout(nome);
        if (blob.isEmpty())
            return;
        // Reading into a local first means an exception leaves m_layout untouched. A blob without
        // a name takes over the current one, which Nome and the attachment's file name rely on.
        TReportLayout stored = TReportLayoutXml::read(blob);
        if (stored.name.isEmpty())
            stored.name = m_layout.name;
        m_layout = stored;
    } catch (const EError &e) {
        // A stored layout that does not load (or cannot be read) must not stop the printing:
        // the compiled one stays.
        m_erroLayout = e.message();
    }
}

void TCustomDmReport::SalvarLayout()
{
    const QString nome = NomeParametroLayout();
    ORBENTA_ASSERT_MSG(!nome.isEmpty(), QStringLiteral("NomeParametroLayout vazio"));
    ORBENTA_ASSERT(m_store);
    if (!m_store->PodeGravarLayout())
        throw EValidationError(SemPermissao);
    m_store->GravarLayout(nome, TReportLayoutXml::write(m_layout));
}

void TCustomDmReport::RestaurarLayoutPadrao()
{
    const QString nome = NomeParametroLayout();
    ORBENTA_ASSERT_MSG(!nome.isEmpty(), QStringLiteral("NomeParametroLayout vazio"));
    ORBENTA_ASSERT(m_store);
    if (!m_store->PodeGravarLayout())
        throw EValidationError(SemPermissao);
    // The store is cleared first: if it throws, the layout in use stays as it was.
    m_store->GravarLayout(nome, QByteArray());
    m_layout = m_layoutPadrao;
    m_erroLayout.clear();
}

void TCustomDmReport::DefinirLayout(const TReportLayout &layout)
{
    // Validation throws before the assignment, so a rejected layout leaves the current one in use.
    // The change lives in memory until SalvarLayout writes it.
    TReportLayoutXml::validate(layout);
    m_layout = layout;
}

void TCustomDmReport::DefinirPapelA4()
{
    for (TReportPage &p : m_layout.pages)
        p.setA4();
}

void TCustomDmReport::DefinirPagina(const QPageLayout &layout)
{
    for (TReportPage &p : m_layout.pages)
        p.setPageLayout(layout);
}

void TCustomDmReport::setDataSource(const QString &name, IReportDataSource *source)
{
    m_sources.insert(name, source);
}

void TCustomDmReport::setDataSet(const QString &name, TDataSet *dataSet, bool somenteRegistroAtual)
{
    if (!dataSet) {
        m_dataSets.remove(name);
        m_sources.remove(name);
        return;
    }
    auto source = std::make_shared<TDataSetReportSource>(dataSet, somenteRegistroAtual);
    // m_dataSets owns the adapter and m_sources holds the same object as a raw pointer for the
    // engine. Both maps must change together, as here and in the null branch, or m_sources would
    // point to a deleted adapter.
    m_dataSets.insert(name, source);
    m_sources.insert(name, source.get());
}

TDataSet *TCustomDmReport::DataSet(const QString &name) const
{
    const auto it = m_dataSets.constFind(name);
    return it == m_dataSets.cend() ? nullptr : it.value()->dataSet();
}

void TCustomDmReport::Executar(const std::function<void()> &trabalho)
{
    ExecutarComCursorEspera([&] {
        // The list records what was disabled, so the guard's destructor enables those same data
        // sets even if the work rebinds a name. A data set bound under two names is disabled twice
        // and enabled twice, which keeps the calls paired.
        QList<TDataSet *> desativados;
        for (const auto &source : std::as_const(m_dataSets)) {
            source->dataSet()->DisableControls();
            desativados << source->dataSet();
        }
        struct Reativar
        {
            QList<TDataSet *> &lista;
            ~Reativar()
            {
                for (TDataSet *ds : lista)
                    ds->EnableControls();
            }
        } reativar{desativados};
        trabalho();
    });
}

void TCustomDmReport::setVariable(const QString &name, const QVariant &value)
{
    m_variables.insert(name, value);
}

QMap<QString, QStringList> TCustomDmReport::CamposDosDados() const
{
    QMap<QString, QStringList> out;
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        out.insert(it.key(), it.value() ? it.value()->fieldNames() : QStringList());
    return out;
}

QStringList TCustomDmReport::Variaveis() const
{
    QStringList out = m_variables.keys();
    out.sort(Qt::CaseInsensitive);
    return out;
}

void TCustomDmReport::setFrameRate(int framesPorSegundo, bool dropFrame)
{
    m_framesPorSegundo = framesPorSegundo;
    m_dropFrame = dropFrame;
}

void TCustomDmReport::setNome(const QString &nome)
{
    // Both layouts get the name, so RestaurarLayoutPadrao does not bring back the old one.
    m_layout.name = nome;
    m_layoutPadrao.name = nome;
}

QString TCustomDmReport::NomeSeguro(const QString &nome, int maxLength)
{
    // Replacement is one for one and the cut comes last: "CD 12/3: Ao vivo" with maxLength 8 gives
    // "CD 12_3_".
    QString s;
    for (const QChar c : nome)
        s += (QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20) ? QChar(u'_') : c;
    return s.left(maxLength);
}

void TCustomDmReport::Editar(QWidget *parent)
{
    TReportLayoutEditor::Executar(*this, parent);
}

bool TCustomDmReport::PodeVisualizarNoEditor() const
{
    for (const auto &source : m_dataSets)
        if (!source->dataSet()->Active())
            return false;
    return true;
}

TPreparedReport TCustomDmReport::Preparar()
{
    return PrepararLayout(m_layout);
}

TPreparedReport TCustomDmReport::PrepararLayout(const TReportLayout &original)
{
    // The hook runs before anything is copied, so data, variables or layout changes it makes still
    // reach the engine. AjustarLayout then works on a copy; on m_layout itself its changes would
    // pile up with each run and end up in the blob SalvarLayout writes.
    AntesDeImprimir();
    TReportLayout layout = original;
    AjustarLayout(layout);
    TReportEngine engine(layout);
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        engine.setDataSource(it.key(), it.value());
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        engine.setVariable(it.key(), it.value());
    engine.setMeasurer(m_measurer);
    if (m_clock)
        engine.setClock(m_clock);
    engine.setFrameRate(m_framesPorSegundo, m_dropFrame);
    return engine.prepare();
}

bool TCustomDmReport::Imprimir(QPrinter &printer, QString *erro)
{
    bool ok = false;
    Executar([&] {
        TPreparedReport report;
        try {
            report = Preparar();
        } catch (const EReportError &e) {
            if (erro)
                *erro = e.message();
            return;
        }
        ok = TReportRenderer::print(report, printer, erro);
    });
    return ok;
}

bool TCustomDmReport::ExportarPDF(const QString &fileName, QString *erro)
{
    ORBENTA_ASSERT_MSG(!fileName.isEmpty(), QStringLiteral("ExportarPDF sem nome de arquivo"));
    bool ok = false;
    Executar([&] {
        try {
            const TPreparedReport report = Preparar();
            ok = TReportRenderer::exportPdf(report, fileName, erro);
        } catch (const EReportError &e) {
            if (erro)
                *erro = e.message();
        }
        // Runs after a failed export too, because the catch above has already handled the
        // EReportError.
        AposImprimir();
    });
    return ok;
}

void TCustomDmReport::Visualizar(QWidget *parent)
{
    GetAnalytics().TrackEvent(QStringLiteral("Impressão"), QString::fromLatin1(metaObject()->className()));
    TPreparedReport report;
    // Pages are prepared in full first, so the modal preview opens with the cursor and controls
    // already restored. An EReportError is not caught here and reaches the caller.
    Executar([&] { report = Preparar(); });
    TReportPreview::Executar(report, this, parent);
    AposImprimir();
}

QString TCustomDmReport::NomeArquivoAnexo() const
{
    const QString nome = Nome().trimmed().isEmpty() ? QStringLiteral("Anexo") : Nome();
    return NomeSeguro(nome, 45) + QStringLiteral(".pdf");
}

TReportMailAttachment TCustomDmReport::PrepararAnexo()
{
    TReportMailAttachment a;
    // A folder only this user can read (mode 0700), removed with the attachment.
    a.folder = std::make_shared<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("orbenta-XXXXXX")));
    if (!a.folder->isValid())
        throw EExpectedError(
            QStringLiteral("Não foi possível criar a pasta temporária do anexo: %1").arg(a.folder->errorString()));
    a.path = QDir(a.folder->path()).filePath(NomeArquivoAnexo());
    QString erro;
    if (!ExportarPDF(a.path, &erro))
        throw EExpectedError(QStringLiteral("Não foi possível gerar o PDF do relatório: %1").arg(erro));
    a.assunto = Nome();
    a.nomeDestinatario = m_nomeDestinatario;
    a.enderecoDestinatario = m_enderecoDestinatario;
    return a;
}

// A report's mail button opens the program's compose-and-send dialog.
static const TSeamDeclaration seamReportMailer(QStringLiteral("TCustomDmReport::setMailer"),
                                               [] { return bool(mailer()); });

void TCustomDmReport::setMailer(TMailer m)
{
    mailer() = std::move(m);
}

bool TCustomDmReport::hasMailer()
{
    return static_cast<bool>(mailer());
}

void TCustomDmReport::EnviarPorEmail()
{
    if (!mailer())
        throw EExpectedError(QStringLiteral("O envio de relatórios por e-mail não está disponível."));
    // The local keeps the temporary folder alive during the call. A mailer that needs the PDF
    // after returning must keep a copy of the attachment, whose shared pointer holds the folder.
    const TReportMailAttachment anexo = PrepararAnexo();
    mailer()(anexo);
}

#include "moc_CustomReport.cpp"
