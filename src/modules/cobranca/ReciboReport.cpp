/*
 * Prints one receipt from a data source of at most one row and a default layout built in code. The
 * constructor hands that layout to the base report. SetRecibo then copies the current record of
 * the receipts data set into a memory source, adds the date and the amount as ready-made text, and
 * registers the source under the name the layout's band reads. It has to run before the report is
 * shown; AntesDeImprimir later goes back to the live data set for the title.
 */
#include "ReciboReport.h"

#include "ReciboData.h"

#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"

#include <QDate>
#include <QLocale>

namespace {

TReportObject reciboMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 10;
    return o;
}

// The copied columns, in the order SetRecibo appends their values. A name added here goes out as
// text unless SetRecibo also gets a branch for its type.
const char *const CamposRecibo[] = {"NUMERO",    "EMISSAO", "SACADO",        "VALOR",        "VALOR_POR_EXTENSO",
                                    "REFERENTE", "EMPRESA", "FINANCEIRO_ID", "CANCELADO_EM", "IMPRESSO_EM",
                                    "ASSINATURA"};

} // namespace

TDmReciboReport::TDmReciboReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutRecibo());
    setTitulo(QStringLiteral("Recibo"));
}

TDmReciboReport::~TDmReciboReport() = default;

QString TDmReciboReport::DataPorExtenso(const QDate &data)
{
    // Qt counts weekdays from 1 (Monday) to 7 (Sunday) and months from 1, hence the minus 1 below:
    // 1 March 2026 has weekday 7 and month 3, which picks dias[6] and meses[2] and gives "domingo,
    // 1 de março de 2026".
    static const char *const dias[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira",   "sábado",      "domingo"};
    static const char *const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    // An invalid date has weekday 0, which would index before the start of the array.
    if (!data.isValid())
        return QString();
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(dias[data.dayOfWeek() - 1]))
        .arg(data.day())
        .arg(QString::fromUtf8(meses[data.month() - 1]))
        .arg(data.year());
}

TReportLayout TDmReciboReport::LayoutRecibo()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    TReportPage &p = layout.pages.first();
    const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;
    TReportBand b = TReportBand::make(btMasterData, QStringLiteral("MasterDataRecibo"), 150);
    // Must be the name SetRecibo passes to setDataSource; the bracketed fields below refer to the
    // same name.
    b.dataSet = DadosRecibo;
    const QString d = QStringLiteral("[DatasetRecibo.\"%1\"]");
    const double rotulo = 35;
    double y = 2;
    // Places a bold title and its value side by side, then moves y down by the height plus a gap
    // of 3. It works on y and b by reference, so the calls below stand in printing order: y goes
    // from 14 to 49, 64, 97, 106 and 121.
    const auto linha = [&](const char *nome, const QString &titulo, const QString &valor, double altura) {
        b.objects << reciboMemo(QStringLiteral("Memo%1Titulo").arg(QLatin1String(nome)),
                                {0, y, rotulo, qMax(6.0, altura)}, titulo, true)
                  << reciboMemo(QStringLiteral("Memo%1").arg(QLatin1String(nome)),
                                {rotulo, y, largura - rotulo, altura}, valor);
        y += altura + 3;
    };
    b.objects << reciboMemo(QStringLiteral("MemoNumero"), {0, y, largura * 0.6, 8},
                            QStringLiteral("Recibo N. ") + d.arg(QStringLiteral("NUMERO")), true)
              << reciboMemo(QStringLiteral("MemoValor"), {largura * 0.6, y, largura * 0.4, 8},
                            QStringLiteral("R$ ") + d.arg(QStringLiteral("VALOR_TEXTO")), true);
    // last() is MemoValor at this point; an object added in between would take the alignment
    // instead.
    b.objects.last().alignment = Qt::AlignRight | Qt::AlignTop;
    y += 12;
    linha("Sacado", QStringLiteral("Recebemos de"), d.arg(QStringLiteral("SACADO")), 32);
    // The words are worked out by the report from the numeric VALOR, not from VALOR_TEXTO, which
    // is already formatted text.
    linha("Extenso", QStringLiteral("A quantia de"), QStringLiteral("[ValorPorExtenso(<DatasetRecibo.\"VALOR\">)]"),
          12);
    linha("Referente", QStringLiteral("Referente a"), d.arg(QStringLiteral("REFERENTE")), 30);
    linha("Emissao", QStringLiteral("Emitido em"), d.arg(QStringLiteral("EMISSAO_EXTENSO")), 6);
    linha("Outras", QStringLiteral("Outras Informações"), QString(), 12);
    b.objects << reciboMemo(QStringLiteral("MemoAssinatura"), {largura * 0.3, y + 10, largura * 0.7, 16},
                            d.arg(QStringLiteral("ASSINATURA")));
    b.objects.last().frame = fsTop;
    // Replaces the 150 given at creation: with y at 121 the signature runs from 131 to 147 and the
    // band ends at 151. It has to be set before the band is copied into the page.
    b.height = y + 30;
    p.bands << b;
    layout.name = QStringLiteral("Recibo");
    return layout;
}

// Takes a snapshot: later edits or moves in the data set reach the report only through another
// call. With no data module, a closed data set or an empty one, the source keeps its columns but
// has no row.
void TDmReciboReport::SetRecibo(TReciboDM *value)
{
    m_recibo = value;
    QStringList campos;
    for (const char *c : CamposRecibo)
        campos << QString::fromLatin1(c);
    campos << QStringLiteral("EMISSAO_EXTENSO") << QStringLiteral("VALOR_TEXTO");
    m_dados = std::make_unique<TMemoryReportDataSource>(campos);
    if (m_recibo && m_recibo->cdsRecibos->Active() && !m_recibo->cdsRecibos->IsEmpty()) {
        TQueryDataSet &r = *m_recibo->cdsRecibos;
        QVariantList linha;
        for (const char *c : CamposRecibo) {
            const TField &f = CampoDe(r, c);
            // Nulls stay empty values, and numbers and dates keep their type instead of becoming
            // text.
            if (f.IsNull())
                linha << QVariant();
            else if (qstrcmp(c, "NUMERO") == 0)
                linha << QVariant::fromValue(qlonglong(f.AsInteger()));
            else if (qstrcmp(c, "VALOR") == 0)
                linha << QVariant::fromValue(f.AsCurrency());
            else if (qstrcmp(c, "EMISSAO") == 0 || qstrcmp(c, "CANCELADO_EM") == 0 || qstrcmp(c, "IMPRESSO_EM") == 0)
                linha << f.AsDateTime().toDateTime();
            else
                linha << f.AsString();
        }
        const TField &emissao = CampoDe(r, "EMISSAO");
        // From here on the order must match the two extra columns named above: the date in words,
        // then the amount.
        linha << (emissao.IsNull() ? QString() : DataPorExtenso(emissao.AsDateTime().date()));
        // The fixed Brazilian locale makes 1234.5 read "1.234,50" whatever the station's settings
        // are.
        linha << QLocale(QLocale::Portuguese, QLocale::Brazil)
                     .toString(CampoDe(r, "VALOR").AsCurrency().roundedToCents().toDouble(), 'f', 2);
        m_dados->append(linha);
    }
    // Done even without a row, because the source of an earlier call was destroyed by the
    // assignment to m_dados. The report gets a plain pointer and m_dados stays the owner.
    setDataSource(DadosRecibo, m_dados.get());
}

void TDmReciboReport::AntesDeImprimir()
{
    // Reads the record that is current at print time, while the printed row is the copy made by
    // SetRecibo, so the data set should stay on the same receipt between the two. Without a record
    // the title remains "Recibo".
    if (m_recibo && m_recibo->cdsRecibos->Active() && !m_recibo->cdsRecibos->IsEmpty())
        setTitulo(QStringLiteral("Recibo %1").arg(qlonglong(CampoDe(*m_recibo->cdsRecibos, "NUMERO").AsInteger())));
}
