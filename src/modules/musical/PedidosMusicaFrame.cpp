/*
 * Shows one song's requests per day, reading them with its own query data set and passing the same
 * rows to a grid and to a hand-painted bar chart. The song comes from the data source handed to
 * SetDataSource, and nothing is read until that is set. A load starts when the page is shown or
 * when another period is picked while it is visible. The requesters' profile is a callback shared
 * by the frames and registered through a static method.
 */
#include "PedidosMusicaFrame.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "ui/CursorEspera.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A static local is created on first use, so a callback can be registered before any frame exists.
// It stays empty until SetPerfilOuvinte fills it.
TFramePedidosMusica::TPerfilOuvinte &pedidosPerfilOuvinte()
{
    static TFramePedidosMusica::TPerfilOuvinte perfil;
    return perfil;
}

} // namespace

TGraficoPedidos::TGraficoPedidos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Grafico"));
    setMinimumHeight(120);
}

void TGraficoPedidos::SetDados(QList<std::pair<QString, int>> dados)
{
    m_dados = std::move(dados);
    update();
}

// Bars are scaled to the busiest day: with 100 pixels of height and counts 2, 4 and 8, they are
// 25, 50 and 100 high.
void TGraficoPedidos::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    if (m_dados.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nenhum pedido no período"));
        return;
    }
    // Starting at 1 keeps the division below valid when the counts are all 0.
    int maior = 1;
    for (const auto &d : m_dados)
        maior = std::max(maior, d.second);
    const int rotulo = fontMetrics().height() + 4;
    // One line of text is kept free above the bars for the counts and one below for the days.
    const QRect area = rect().adjusted(8, rotulo, -8, -rotulo);
    const double largura = double(area.width()) / double(m_dados.size());
    for (int i = 0; i < m_dados.size(); ++i) {
        const int altura = int(double(area.height()) * m_dados[i].second / maior);
        // A bar fills 70% of its day's share of the width, with 15% left free on either side.
        const QRectF barra(area.left() + i * largura + largura * 0.15, area.bottom() - altura, largura * 0.7, altura);
        p.fillRect(barra, QColor(52, 101, 164));
        // The count's box is 20 pixels wider than the bar on both sides, so that the number still
        // fits over a thin bar.
        p.drawText(QRectF(barra.left() - 20, barra.top() - rotulo, barra.width() + 40, rotulo), Qt::AlignCenter,
                   QString::number(m_dados[i].second));
        p.drawText(QRectF(area.left() + i * largura, area.bottom() + 2, largura, rotulo), Qt::AlignCenter,
                   m_dados[i].first);
    }
}

// Register the callback before the frames are built: the constructor decides there and then
// whether the button shows, while the click reads the callback afresh.
void TFramePedidosMusica::SetPerfilOuvinte(TPerfilOuvinte perfil)
{
    pedidosPerfilOuvinte() = std::move(perfil);
}

TFramePedidosMusica::TFramePedidosMusica(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabPedidos"));
    // This data set is created outside a data module, so its provider is set by hand.
    m_pedidos = std::make_unique<TQueryDataSet>();
    m_pedidos->setObjectName(QStringLiteral("cdsPedidosMusica"));
    m_pedidos->SetProvider(TCustomDM::DefaultProvider());
    m_pedidos->SetProviderName(QStringLiteral("dspPedidosMusica"));
    m_pedidos->Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA"));
    m_pedidos->Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PMUSICA"));
    m_pedidos->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PINICIO"));
    m_pedidos->AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Data"))
        .SetTag(15);
    m_pedidos->AddField(QStringLiteral("PEDIDOS"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Pedidos"));

    auto *l = new QVBoxLayout(this);
    CheckDisponivel = new QCheckBox(QStringLiteral("Música Disponível para Pedido Musical"), this);
    CheckDisponivel->setObjectName(QStringLiteral("CheckDisponivelPedido"));
    l->addWidget(CheckDisponivel);
    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Mostrar:"), this));
    ComboPeriodo = new QComboBox(this);
    ComboPeriodo->setObjectName(QStringLiteral("ComboPeriodo"));
    // The item's data is the number of days that InicioPeriodo subtracts.
    ComboPeriodo->addItem(QStringLiteral("Últimos 7 dias"), 7);
    ComboPeriodo->addItem(QStringLiteral("Últimos 30 dias"), 30);
    ComboPeriodo->addItem(QStringLiteral("Últimos 6 meses"), 180);
    linha->addWidget(ComboPeriodo);
    linha->addStretch(1);
    ButtonPerfilOuvinte = new QPushButton(QStringLiteral("Perfil Ouvinte"), this);
    ButtonPerfilOuvinte->setObjectName(QStringLiteral("ButtonPerfilOuvinte"));
    ButtonPerfilOuvinte->setVisible(bool(pedidosPerfilOuvinte()));
    linha->addWidget(ButtonPerfilOuvinte);
    l->addLayout(linha);
    auto *abas = new QTabWidget(this);
    GridDados = new TGridView(abas);
    GridDados->setObjectName(QStringLiteral("GridDados"));
    GridDados->SetDataSet(m_pedidos.get());
    // The columns are made from the data set's fields, so the fields must have been added before
    // this point.
    GridDados->Controller().CriarColunasDosCampos(GridDados->objectName());
    GridDados->AplicarColunas();
    abas->addTab(GridDados, QStringLiteral("Dados"));
    Grafico = new TGraficoPedidos(abas);
    abas->addTab(Grafico, QStringLiteral("Gráfico"));
    l->addWidget(abas, 1);

    // Connected after the items are added, since the first addItem already changes the current
    // index. A change made while the page is hidden loads nothing, as showEvent reads the period
    // anyway.
    connect(ComboPeriodo, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible())
            ExecutarNaTela([this] { CarregarPedidosMusica(); });
    });
    connect(ButtonPerfilOuvinte, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            if (!pedidosPerfilOuvinte() || !m_source || !m_source->DataSet())
                return;
            const TDataSet &m = *m_source->DataSet();
            pedidosPerfilOuvinte()(
                m.FieldByName(QStringLiteral("CODIGO")).AsString(), m.FieldByName(QStringLiteral("NOME")).AsString(),
                m.FieldByName(QStringLiteral("INTERPRETE")).AsString(), QDate::currentDate(), InicioPeriodo());
        });
    });
}

// Defined here because the header only forward-declares TQueryDataSet, and unique_ptr needs the
// complete type to delete it.
TFramePedidosMusica::~TFramePedidosMusica() = default;

// Keeps a plain pointer that the frame does not own. Each call makes another binding for the same
// check box, so call it once per frame.
void TFramePedidosMusica::SetDataSource(TDataSource *source)
{
    m_source = source;
    new TCheckBinding(CheckDisponivel, source, QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL"));
}

// With 7 days chosen on 10 March this gives 3 March. With no item selected the data reads as 0 and
// the result is today.
QDate TFramePedidosMusica::InicioPeriodo() const
{
    return QDate::currentDate().addDays(-ComboPeriodo->currentData().toInt());
}

void TFramePedidosMusica::CarregarPedidosMusica()
{
    if (!m_source || !m_source->DataSet())
        return;
    const QString musica = m_source->DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString();
    TQueryDataSet &ds = *m_pedidos;
    ExecutarComCursorEspera([&] {
        ds.DisableControls();
        // Runs when the lambda ends, so the controls are enabled again before the chart's list is
        // built, or when Open throws.
        const auto fim = qScopeGuard([&ds] { ds.EnableControls(); });
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
        ds.Params().ParamByName(QStringLiteral("PMUSICA")).SetValue(TVariant(musica));
        ds.Params().ParamByName(QStringLiteral("PINICIO")).SetValue(TVariant(TDateTime::fromDate(InicioPeriodo())));
        ds.Open();
    });
    QList<std::pair<QString, int>> dados;
    const TField &dia = ds.FieldByName(QStringLiteral("DATA"));
    const TField &pedidos = ds.FieldByName(QStringLiteral("PEDIDOS"));
    for (int i = 0; i < ds.RecordCount(); ++i)
        dados.append({ds.ValueAt(i, dia).toDateTime().date().toString(QStringLiteral("dd/MM")),
                      int(ds.ValueAt(i, pedidos).toInt())});
    Grafico->SetDados(std::move(dados));
}

// Reading on every show picks up a song that was selected while the page was hidden.
void TFramePedidosMusica::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ExecutarNaTela([this] { CarregarPedidosMusica(); });
}
