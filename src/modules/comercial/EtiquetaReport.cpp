/*
 * Prints address labels from any data set by separating roles, such as NOME1 or CEP, from real
 * field names. Campos says which field plays each role; from it come both the memo text, which
 * names roles, and the alias list, which turns them back into fields. The sheet layouts are built
 * once as templates with an empty memo, and UsarLayout completes a copy of the chosen one. Campos
 * and the data set have to be set before Imprimir, which asks for the layout, applies it and shows
 * the report.
 */
#include "EtiquetaReport.h"

#include "LayoutEtiquetaForm.h"

#include "data/DataSet.h"
#include "report/DataSetReportSource.h"

#include "base/Exceptions.h"

// The data source of the labels: the printed data set read through the role names.
class TEtiquetaReportSource : public IReportDataSource
{
public:
    // Each pair is the role first and the field of the data set second.
    TEtiquetaReportSource(TDataSet *dataSet, QList<std::pair<QString, QString>> aliases)
        : m_fonte(dataSet), m_aliases(std::move(aliases))
    {}

    QStringList fieldNames() const override
    {
        QStringList nomes;
        for (const auto &a : m_aliases)
            nomes << a.first;
        return nomes;
    }
    void first() override { m_fonte.first(); }
    void next() override { m_fonte.next(); }
    bool eof() const override { return m_fonte.eof(); }
    // Role names match without regard to case, and a role that was not mapped gives an invalid
    // QVariant instead of an error.
    QVariant value(const QString &field) const override
    {
        for (const auto &a : m_aliases)
            if (a.first.compare(field, Qt::CaseInsensitive) == 0)
                return m_fonte.value(a.second);
        return QVariant();
    }
    void setLink(const QStringList &fields, const QVariantList &values) override { m_fonte.setLink(fields, values); }

private:
    TDataSetReportSource m_fonte;
    QList<std::pair<QString, QString>> m_aliases;
};

namespace {

// A 10-pixel inner gap on a 96 dpi sheet, in millimetres.
constexpr double etiquetaFolga = 10 * 25.4 / 96;
// The dot-matrix grid: 10 characters an inch, 6 lines an inch.
constexpr double etiquetaCaractere = 25.4 / 10;
constexpr double etiquetaLinha = 25.4 / 6;

// Builds a sheet layout with measures in millimetres; passo is the distance from the start of one
// column to the start of the next.
TLayoutEtiqueta etiquetaLaser(const QString &nome, double largura, double altura, double margemEsq, double margemSup,
                              double margemInf, int colunas, double larguraColuna, double passo, double alturaBanda,
                              double larguraMemo)
{
    TReportLayout layout;
    layout.name = QStringLiteral("Etiquetas");
    TReportPage page;
    page.width = largura;
    page.height = altura;
    page.leftMargin = margemEsq;
    page.topMargin = margemSup;
    page.bottomMargin = margemInf;
    page.columns = colunas;
    // With 67 mm columns every 70 mm the gap is 3. On a 216 mm sheet with three columns and a left
    // margin of 5, the right margin is 216 - 5 - 201 - 6 = 4.
    page.columnGap = passo - larguraColuna;
    // The right margin is what the columns leave, so each column starts exactly one pitch on.
    page.rightMargin = largura - margemEsq - colunas * larguraColuna - (colunas - 1) * page.columnGap;
    TReportBand banda = TReportBand::make(btMasterData, QStringLiteral("MasterData1"), alturaBanda);
    // The band finds its rows by this name, the same one under which UsarLayout registers the data
    // source.
    banda.dataSet = TDmEtiquetaReport::NomeFonteDados;
    // The memo starts empty and is found again by its name in UsarLayout. A gap of about 2.65 mm
    // on both sides leaves some 61.7 mm of a 67 mm label for text.
    TReportObject memo = TReportObject::memo(
        TDmEtiquetaReport::NomeMemo, {etiquetaFolga, 0, larguraMemo - 2 * etiquetaFolga, alturaBanda}, QString());
    memo.font.family = QStringLiteral("Arial");
    memo.font.size = 8;
    // Without wrapping, a long address stays on its own line and does not push the following ones
    // down.
    memo.wordWrap = false;
    memo.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    banda.objects << memo;
    page.bands << banda;
    layout.pages << page;
    return {nome, layout, false};
}

TLayoutEtiqueta etiquetaMatricial()
{
    TReportLayout layout;
    layout.name = QStringLiteral("Etiquetas");
    TReportPage page;
    // The sheet sits on the character grid: 208.28 mm is 82 characters of 2.54 mm.
    page.width = 208.28;
    page.height = 323.85;
    page.leftMargin = 0;
    page.topMargin = 0;
    page.bottomMargin = 0;
    page.columns = 2;
    page.columnGap = 0;
    // Each column is 101.6 mm, or 40 characters, so two of them leave 5.08 mm, the width of 2
    // characters.
    page.rightMargin = page.width - 2 * 101.6;
    // Nine lines of about 4.23 mm make a label 38.1 mm high.
    const double alturaBanda = 9 * etiquetaLinha;
    TReportBand banda = TReportBand::make(btMasterData, QStringLiteral("MasterData1"), alturaBanda);
    banda.dataSet = TDmEtiquetaReport::NomeFonteDados;
    TReportObject memo = TReportObject::memo(TDmEtiquetaReport::NomeMemo,
                                             {etiquetaCaractere, 0, 38 * etiquetaCaractere, alturaBanda}, QString());
    // A fixed-width font gives every character the same advance, in keeping with a layout measured
    // in characters.
    memo.font.family = QStringLiteral("DejaVu Sans Mono");
    memo.font.size = 10;
    // Text beyond the memo is not cut: the label is wider than its 38 characters.
    memo.wordWrap = false;
    memo.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    banda.objects << memo;
    page.bands << banda;
    layout.pages << page;
    return {QStringLiteral("Pimaco 8936 - 2 por linha"), layout, true};
}

// For "NOME1" the result is [<frxEtiqueta."NOME1">], an expression the report resolves for each
// record.
QString etiquetaCampo(const char *papel)
{
    return QStringLiteral("[<frxEtiqueta.\"%1\">]").arg(QLatin1StringView(papel));
}

} // namespace

TDmEtiquetaReport::TDmEtiquetaReport(QObject *parent) : TCustomDmReport(nullptr, parent), m_layouts(CriarLayouts())
{
    setObjectName(QStringLiteral("DmEtiquetaReport"));
}

// Defined here, where the TEtiquetaReportSource held by m_fonte is a complete type.
TDmEtiquetaReport::~TDmEtiquetaReport() = default;

// The position in this list is the index UsarLayout takes, so the order matters to whoever passes
// one.
QList<TLayoutEtiqueta> TDmEtiquetaReport::CriarLayouts()
{
    return {etiquetaLaser(QStringLiteral("Pimaco 6080/6180/6280/62580"), 216, 280, 5, 12, 12, 3, 67, 70, 25.5, 67),
            etiquetaLaser(QStringLiteral("Pimaco 6081/6181/6281/62581"), 215.9, 279.4, 5, 12.7, 12, 2, 103, 103, 25.4,
                          102.9),
            etiquetaMatricial()};
}

// The report lets go of the old source before it is freed, so it is not left with a dangling
// pointer. The new source is made in UsarLayout; the data set itself is kept as a plain pointer
// and has to outlive the printing.
void TDmEtiquetaReport::SetDataSet(TDataSet *dataSet)
{
    m_dataSet = dataSet;
    setDataSource(NomeFonteDados, nullptr);
    m_fonte.reset();
}

// The members of c hold field names, not values, so an empty one means the role is left out of the
// label for all records. With only nome1, cep and cidade set, the text is a NOME1 line followed by
// the formatted CEP, " - " and CIDADE.
QString TDmEtiquetaReport::TextoEtiqueta(const TCamposEtiqueta &c)
{
    QString texto;
    const std::pair<const QString *, const char *> linhas[] = {{&c.aosCuidados, "AOS_CUIDADOS"},
                                                               {&c.nome1, "NOME1"},
                                                               {&c.nome2, "NOME2"},
                                                               {&c.endereco, "ENDERECO"},
                                                               {&c.bairro, "BAIRRO"}};
    for (const auto &[campo, papel] : linhas)
        if (!campo->isEmpty())
            texto += etiquetaCampo(papel) + u'\n';
    // The last line: postal code, city and state, separated by " - ".
    if (!c.cep.isEmpty())
        texto += QStringLiteral("[(FormatarCEP(<frxEtiqueta.\"CEP\">))]");
    if (!c.cidade.isEmpty())
        texto += QStringLiteral(" - ") + etiquetaCampo("CIDADE");
    if (!c.uf.isEmpty())
        texto += QStringLiteral(" - ") + etiquetaCampo("UF");
    return texto;
}

// Uses the same non-empty test as TextoEtiqueta, so each role the text mentions has an alias. A
// new role has to be added to both methods.
QList<std::pair<QString, QString>> TDmEtiquetaReport::Aliases(const TCamposEtiqueta &c)
{
    QList<std::pair<QString, QString>> out;
    const std::pair<const QString *, const char *> papeis[] = {{&c.aosCuidados, "AOS_CUIDADOS"},
                                                               {&c.nome1, "NOME1"},
                                                               {&c.nome2, "NOME2"},
                                                               {&c.endereco, "ENDERECO"},
                                                               {&c.bairro, "BAIRRO"},
                                                               {&c.cidade, "CIDADE"},
                                                               {&c.cep, "CEP"},
                                                               {&c.uf, "UF"}};
    for (const auto &[campo, papel] : papeis)
        if (!campo->isEmpty())
            out.append({QString::fromLatin1(papel), *campo});
    return out;
}

// Needs a valid index and a data set already given. Campos is read at this moment, so changes made
// to it later have no effect until the next call.
void TDmEtiquetaReport::UsarLayout(int indice)
{
    ORBENTA_ASSERT(indice >= 0 && indice < m_layouts.size());
    ORBENTA_ASSERT_MSG(m_dataSet, QStringLiteral("TDmEtiquetaReport sem DataSet"));
    // Works on a copy, so the template keeps its empty memo and can be used again with other
    // fields.
    TReportLayout layout = m_layouts[indice].layout;
    layout.name = QStringLiteral("Etiquetas");
    TReportObject *memo = layout.object(NomeMemo);
    ORBENTA_ASSERT_MSG(memo, QStringLiteral("Layout de etiqueta sem ") + NomeMemo);
    memo->text = TextoEtiqueta(Campos);
    m_fonte = std::make_unique<TEtiquetaReportSource>(m_dataSet, Aliases(Campos));
    setDataSource(NomeFonteDados, m_fonte.get());
    DefinirLayout(layout);
    // The page jump is turned on for the laser sheets and off for the dot-matrix one.
    OpcoesMatricial().saltoPagina = !m_layouts[indice].matricial;
}

void TDmEtiquetaReport::Imprimir(QWidget *parent)
{
    const std::optional<int> escolhido = TFormLayoutEtiqueta::ObterLayout(*this, parent);
    // When no layout is chosen, nothing has been changed yet, so there is nothing to undo.
    if (!escolhido)
        return;
    // Comes before the data set is touched, because it also asserts that there is one.
    UsarLayout(*escolhido);
    // The controls of the printed data set stay off while the labels are prepared.
    m_dataSet->DisableControls();
    // The destructor turns the controls back on even if Visualizar throws, and not before it has
    // returned.
    struct Reativar
    {
        TDataSet *ds;
        ~Reativar() { ds->EnableControls(); }
    } reativar{m_dataSet};
    Visualizar(parent);
}

namespace TClienteEtiqueta {

// The values are field names of the client data set. Clearing aosCuidados keeps that line off the
// label; roles not mentioned keep what TCamposEtiqueta starts with.
TCamposEtiqueta CamposCliente()
{
    TCamposEtiqueta c;
    c.nome1 = QStringLiteral("NOMEFANTASIA");
    c.nome2 = QStringLiteral("RAZAOSOCIAL");
    c.endereco = QStringLiteral("ENDERECO_COMPLETO");
    c.cidade = QStringLiteral("CIDADE_NOME");
    c.aosCuidados.clear();
    return c;
}

// The invoice number takes the first name line, above the company name. The city field is CIDADE
// here, not CIDADE_NOME as for clients.
TCamposEtiqueta CamposNotaFiscal()
{
    TCamposEtiqueta c;
    c.nome1 = QStringLiteral("NUMERO");
    c.nome2 = QStringLiteral("RAZAOSOCIAL");
    c.endereco = QStringLiteral("ENDERECO_COMPLETO");
    c.cidade = QStringLiteral("CIDADE");
    c.bairro = QStringLiteral("BAIRRO");
    c.cep = QStringLiteral("CEP");
    c.aosCuidados.clear();
    return c;
}

void ImprimirClientes(TDataSet &cdsClientes, QWidget *parent)
{
    // The report object lives only for this call, so the fields and the data set are set afresh
    // each time before Imprimir.
    TDmEtiquetaReport etiquetas;
    etiquetas.Campos = CamposCliente();
    etiquetas.SetDataSet(&cdsClientes);
    etiquetas.Imprimir(parent);
}

void ImprimirNotasFiscais(TDataSet &cdsNF, QWidget *parent)
{
    TDmEtiquetaReport etiquetas;
    etiquetas.Campos = CamposNotaFiscal();
    etiquetas.SetDataSet(&cdsNF);
    etiquetas.Imprimir(parent);
}

} // namespace TClienteEtiqueta

const QList<TSettingDeclaration> &DeclaracoesEtiqueta()
{
    // The default repeats the layout name given in etiquetaMatricial letter for letter; renaming
    // that layout means changing it here too. The list is built on the first call and the same one
    // is returned afterwards.
    static const QList<TSettingDeclaration> lista = {{TDmEtiquetaReport::NomeParametro,
                                                      QStringLiteral("Pimaco 8936 - 2 por linha"),
                                                      TSettingStorage::Remote, TSettingScope::Company, false}};
    return lista;
}
