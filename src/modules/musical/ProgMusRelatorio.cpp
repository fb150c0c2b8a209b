/*
 * Prepares the print of a day: a layout with one detail band per item code, and the in-memory data
 * those bands read. The master source holds only a running ID for each printed row. The row's
 * texts go under the same ID to the source of its code, so the band of that code prints it. The
 * layout and the data both walk impressaoCodigos and build the same source names, so the two have
 * to stay in step.
 */
#include "ProgMusRelatorio.h"

#include "ProgMusStyles.h"
#include "TotaisRegras.h"

#include "core/TimeFormat.h"
#include "report/ReportLayout.h"

namespace {

// A letter's place here is its index in m_porCodigo: H is 0, M is 1. Codes that have a style but
// are missing here, such as U, get no band, and PrepararRelatorio leaves their rows out.
const char impressaoCodigos[] = "HMIBCOL";

TReportObject impressaoMemo(const QString &nome, double x, double w, const QString &texto,
                            const TEstiloGradeMusical &estilo)
{
    TReportObject o = TReportObject::memo(nome, {x, 0, w, 4.5}, texto);
    o.font.size = 8;
    o.wordWrap = true;
    o.stretch = true;
    if (estilo.texto.isValid())
        o.font.color = estilo.texto;
    return o;
}

} // namespace

TDmProgramacaoMusicalReport::TDmProgramacaoMusicalReport(IReportLayoutStore *store, QObject *parent)
    : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutProgramacao());
    setTitulo(NomeRelatorio);
}

TDmProgramacaoMusicalReport::~TDmProgramacaoMusicalReport() = default;

// The master band holds only the row; the detail band of the row's item code prints it, in
// that code's colours (report units of the layout are 0.265 mm).
TReportLayout TDmProgramacaoMusicalReport::LayoutProgramacao()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p = layout.pages.first();
    TReportBand mestre = TReportBand::make(btMasterData, QStringLiteral("MasterData"), 0.01);
    mestre.dataSet = QStringLiteral("DatasetMusical");
    p.bands << mestre;
    // The full width of 718.1 units becomes about 190 mm.
    const double u = 0.2646;
    const TDmProgMusStyles &estilos = GetDmProgMusStyles();
    for (const char *c = impressaoCodigos; *c; ++c) {
        const QString codigo = QString(QLatin1Char(*c));
        const QString fonte = QStringLiteral("DatasetMusical_") + codigo;
        const TEstiloGradeMusical &estilo = estilos.Estilo(QLatin1Char(*c));
        TReportBand b = TReportBand::make(btDetailData, QStringLiteral("Detail") + codigo, 4.5);
        b.dataSet = fonte;
        b.master = mestre.name;
        b.masterFields = {QStringLiteral("ID")};
        b.detailFields = {QStringLiteral("ID")};
        // The background goes into the band first, so that the texts come over it.
        TReportObject fundo =
            TReportObject::memo(QStringLiteral("MemoBack") + codigo, {0, 0, 718.1 * u, 4.5}, QString());
        if (estilo.fundo.isValid())
            fundo.fillColor = estilo.fundo;
        // For code M and the field TEMPO this gives [DatasetMusical_M."TEMPO"].
        const auto campo = [&fonte](const char *nome) {
            return QStringLiteral("[%1.\"%2\"]").arg(fonte, QString::fromLatin1(nome));
        };
        b.objects << fundo
                  << impressaoMemo(QStringLiteral("MemoInterprete") + codigo, 0, 211.7 * u,
                                   campo("MUSICA_INTERPRETE_PROGRAMA_NOME"), estilo)
                  << impressaoMemo(QStringLiteral("MemoNome") + codigo, 221.3 * u, 211.7 * u,
                                   campo("MUSICA_NOME_ITEM_DESCRICAO"), estilo)
                  << impressaoMemo(QStringLiteral("MemoInfo") + codigo, 435.5 * u, 75.6 * u, campo("TEMPO"), estilo)
                  << impressaoMemo(QStringLiteral("MemoMusica_CD") + codigo, 510.5 * u, 90.7 * u, campo("MUSICA_CD"),
                                   estilo)
                  << impressaoMemo(QStringLiteral("MemoMusica_Arquivo") + codigo, 604.7 * u, 113.4 * u,
                                   campo("ARQUIVO_NOME"), estilo);
        p.bands << b;
    }
    layout.name = NomeRelatorio;
    return layout;
}

void TDmProgramacaoMusicalReport::PrepararRelatorio(const TProgMusDia &linhas, const TExtras &extras, int AHoraInicio,
                                                    int AHoraFim, const QString &itens)
{
    m_horaInicio = AHoraInicio;
    m_horaFim = AHoraFim;
    m_itens = itens;
    // The colours of the moment: a change in the editor's colours shows in the next print.
    DefinirLayoutPadrao(LayoutProgramacao());
    const QStringList campos{QStringLiteral("ID"),
                             QStringLiteral("MUSICA_INTERPRETE_PROGRAMA_NOME"),
                             QStringLiteral("MUSICA_NOME_ITEM_DESCRICAO"),
                             QStringLiteral("TEMPO"),
                             QStringLiteral("MUSICA_CD"),
                             QStringLiteral("ARQUIVO_NOME")};
    // New sources replace those of an earlier call, so the names are bound again at the end. The
    // base gets plain pointers and the members keep the ownership.
    m_linhas = std::make_unique<TMemoryReportDataSource>(QStringList{QStringLiteral("ID")});
    m_porCodigo.clear();
    for (const char *c = impressaoCodigos; *c; ++c)
        m_porCodigo.push_back(std::make_unique<TMemoryReportDataSource>(campos));
    int n = 0;
    for (const TProgMusLinha &l : linhas) {
        if (!TotaisRegras::LinhaImpressa(l.hora, l.codigo, AHoraInicio, AHoraFim, itens))
            continue;
        const char *onde = std::strchr(impressaoCodigos, l.codigo);
        // strchr also finds the terminating zero, so a row with code 0 would get index 7, past the
        // seven sources; the second test stops it.
        if (!onde || !l.codigo)
            continue;
        // Counted after both filters, so a skipped row uses up no number, and master and detail
        // share the ID.
        const QString id = QString::number(++n);
        m_linhas->append({id});
        const QString tempo = l.tempoCalc ? TTimeFormat::FramesToTimeCode(*l.tempoCalc) : QString();
        // A row without an entry gets two empty texts.
        const auto extra = extras.value(l.id);
        // The values follow the order of campos; the description stands in for an empty name.
        m_porCodigo[std::size_t(onde - impressaoCodigos)]->append(
            {id, l.interprete, l.nome.isEmpty() ? l.descricao : l.nome, tempo, extra.first, extra.second});
    }
    setDataSource(QStringLiteral("DatasetMusical"), m_linhas.get());
    for (const char *c = impressaoCodigos; *c; ++c)
        setDataSource(QStringLiteral("DatasetMusical_") + QLatin1Char(*c),
                      m_porCodigo[std::size_t(c - impressaoCodigos)].get());
}
