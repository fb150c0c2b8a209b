/*
 * Builds a two-level report of persons and their contacts and fills it from a TClienteDM.
 * LayoutResumido describes the bands and names the data sources Clientes and Contatos; Vincular
 * copies the current rows as text into two memory sources and registers them under those same
 * names. PorContato binds and then previews. The layout, the column lists and the order of the
 * values in each appended row have to agree, since they are tied together by name and position
 * only.
 */
#include "ClienteReportData.h"

#include "DmClientes.h"

#include "data/Field.h"
#include "data/QueryDataSet.h"

#include <algorithm>
#include <vector>

namespace {

TReportObject clienteReportMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 9;
    // Without wrapping, a long text stays on one line, which suits the fixed band heights.
    o.wordWrap = false;
    return o;
}

QString clienteReportTexto(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

} // namespace

TDmClienteReport::TDmClienteReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutResumido());
    setTitulo(NomeRelatorio);
}

TDmClienteReport::~TDmClienteReport() = default;

TReportLayout TDmClienteReport::LayoutResumido()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p = layout.pages.first();
    // The columns are shares of this printable width. With a width of 190 the person line splits
    // into 95, 38 and 57, and the contact line, indented by 8, shares the remaining 182.
    const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;
    TReportBand cliente = TReportBand::make(btMasterData, QStringLiteral("MasterDataCliente"), 6);
    cliente.dataSet = QStringLiteral("Clientes");
    cliente.objects << clienteReportMemo(QStringLiteral("MemoNomeFantasia"), {0, 1, largura * 0.5, 5},
                                         QStringLiteral("[Clientes.\"NOMEFANTASIA\"]"), true)
                    << clienteReportMemo(QStringLiteral("MemoFone"), {largura * 0.5, 1, largura * 0.2, 5},
                                         QStringLiteral("[Clientes.\"FONE\"]"), true)
                    << clienteReportMemo(QStringLiteral("MemoRamo"), {largura * 0.7, 1, largura * 0.3, 5},
                                         QStringLiteral("[Clientes.\"RAMO_NOME\"]"), true);
    // The line above a person spans the name column only, because just the first memo gets the
    // frame.
    cliente.objects.first().frame = fsTop;
    TReportBand contato = TReportBand::make(btDetailData, QStringLiteral("DetailDataContato"), 4.5);
    contato.dataSet = QStringLiteral("Contatos");
    contato.master = cliente.name;
    // A contact belongs under the person whose CODIGO equals its CLIENTE, so both columns must be
    // in the memory sources even though no memo shows them.
    contato.masterFields = {QStringLiteral("CODIGO")};
    contato.detailFields = {QStringLiteral("CLIENTE")};
    const double x = 8, resto = largura - x;
    contato.objects << clienteReportMemo(QStringLiteral("MemoContatoNome"), {x, 0, resto * 0.4, 4.5},
                                         QStringLiteral("[Contatos.\"NOME\"]"))
                    << clienteReportMemo(QStringLiteral("MemoContatoTelefone"), {x + resto * 0.4, 0, resto * 0.2, 4.5},
                                         QStringLiteral("[Contatos.\"TELEFONE\"]"))
                    << clienteReportMemo(QStringLiteral("MemoContatoCelular"), {x + resto * 0.6, 0, resto * 0.2, 4.5},
                                         QStringLiteral("[Contatos.\"CELULAR\"]"))
                    << clienteReportMemo(QStringLiteral("MemoContatoCargo"), {x + resto * 0.8, 0, resto * 0.2, 4.5},
                                         QStringLiteral("[Contatos.\"CARGO\"]"));
    p.bands << cliente << contato;
    layout.name = NomeRelatorio;
    return layout;
}

void TDmClienteReport::Vincular(TClienteDM &dm)
{
    TQueryDataSet &clientes = *dm.cdsClientes;
    TQueryDataSet &contatos = *dm.cdsContatosClientes;
    // The contacts of every listed person in one read, all of them visible.
    clientes.FetchAllDetails({&contatos}, false);
    m_clientes = std::make_unique<TMemoryReportDataSource>(QStringList{
        QStringLiteral("CODIGO"), QStringLiteral("NOMEFANTASIA"), QStringLiteral("FONE"), QStringLiteral("RAMO_NOME")});
    // The copy moves the cursor over all rows, so the current row is remembered here and restored
    // afterwards if the bookmark is still valid.
    const TBookmark marca = clientes.GetBookmark();
    for (clientes.First(); !clientes.Eof(); clientes.Next())
        m_clientes->append({clienteReportTexto(clientes, "CODIGO"), clienteReportTexto(clientes, "NOMEFANTASIA"),
                            clienteReportTexto(clientes, "FONE"), clienteReportTexto(clientes, "RAMO_NOME")});
    if (clientes.BookmarkValid(marca))
        clientes.GotoBookmark(marca);
    m_contatos = std::make_unique<TMemoryReportDataSource>(
        QStringList{QStringLiteral("CLIENTE"), QStringLiteral("NOME"), QStringLiteral("TELEFONE"),
                    QStringLiteral("CELULAR"), QStringLiteral("CARGO")});
    // By name inside each person.
    std::vector<QVariantList> linhas;
    for (contatos.First(); !contatos.Eof(); contatos.Next())
        linhas.push_back({clienteReportTexto(contatos, "CLIENTE"), clienteReportTexto(contatos, "NOME"),
                          clienteReportTexto(contatos, "TELEFONE"), clienteReportTexto(contatos, "CELULAR"),
                          clienteReportTexto(contatos, "CARGO")});
    // Rows are sorted by name (index 1) across all persons; the band's CLIENTE link groups them by
    // person. Equal names stay in the order they were read.
    std::stable_sort(linhas.begin(), linhas.end(), [](const QVariantList &a, const QVariantList &b) {
        return QString::localeAwareCompare(a[1].toString(), b[1].toString()) < 0;
    });
    for (const QVariantList &l : linhas)
        m_contatos->append(l);
    // The report gets plain pointers while this object owns the sources. A second Vincular
    // replaces both sources, so they must be registered again here before anything is printed.
    setDataSource(QStringLiteral("Clientes"), m_clientes.get());
    setDataSource(QStringLiteral("Contatos"), m_contatos.get());
}

void TDmClienteReport::PorContato(TClienteDM &dm, QWidget *parent)
{
    Vincular(dm);
    TCustomDmReport::Visualizar(parent);
}
