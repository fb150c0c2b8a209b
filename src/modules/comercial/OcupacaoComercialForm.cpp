// The commercial occupancy consult of OcupacaoTelas.h: the free and occupied time of each
// break over a period, and the free time of each hour.

#include "OcupacaoTelas.h"
#include "OcupacaoTelasApoio.h"

#include "BreakCom.h"
#include "ContratoConsultas.h"
#include "ContratoData.h"
#include "ContratoMan.h"
#include "ContratoRegras.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "ClienteModulos.h"
#include "OcupacaoData.h"
#include "MaterialForms.h"
#include "OcupacaoRegras.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgTituloForms.h"

#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/EntityModule.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/BaseMain.h"

#include "core/DmEmpresa.h"
#include "core/OrbentaLib.h"
#include "base/IniFile.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/DataSet.h"
#include "data/Field.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

#include <cmath>

using namespace OcupacaoTelasApoio;

// ---- commercial occupancy -----------------------------------------------------------------

TFormOcupacaoComercial::TFormOcupacaoComercial(QWidget *parent) : TFormBaseConsulta(parent)
{
    setObjectName(QStringLiteral("TFormOcupacaoComercial"));
    setWindowTitle(QStringLiteral("Ocupação Comercial"));
    // The clock is a replaceable member: the default period and the colours of past breaks and
    // hours all read the time through it.
    Agora = [] { return QDateTime::currentDateTime(); };
    Periodo = ocupacaoPeriodo(*this, QStringLiteral("Período"));
    // The consult's data set: the days searched, one row each (the tabs are built from them).
    m_dias = new TQueryDataSet(this);
    m_dias->setObjectName(QStringLiteral("cdsDias"));
    m_dias->AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp, 0);
    SetDataSet(m_dias);
    Abas = new QTabWidget(LayoutControlConteudo);
    Abas->setObjectName(QStringLiteral("Abas"));
    GridDisponiveis = new TGridView(Abas);
    GridOcupados = new TGridView(Abas);
    GridHorarios = new TGridView(Abas);
    // The first and third tabs stay untitled here because their titles carry the reference spot
    // length, which SetSegundosParaPrecoMedio writes.
    Abas->addTab(GridDisponiveis, QString());
    Abas->addTab(GridOcupados, QStringLiteral("Breaks Ocupados"));
    Abas->addTab(GridHorarios, QString());
    Legenda = new QWidget(LayoutControlConteudo);
    Legenda->setObjectName(QStringLiteral("Legenda"));
    auto *legenda = new QHBoxLayout(Legenda);
    legenda->setContentsMargins(0, 0, 0, 0);
    // Adds a colour sample and its text to the legend, and returns the text label so that the one
    // entry whose wording changes can be kept.
    const auto item = [&](std::uint32_t cor, const QString &texto) {
        auto *amostra = new QLabel(Legenda);
        amostra->setFixedSize(16, 16);
        amostra->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(ocupacaoCor(cor).name()));
        auto *rotulo = new QLabel(texto, Legenda);
        legenda->addWidget(amostra);
        legenda->addWidget(rotulo);
        legenda->addSpacing(12);
        return rotulo;
    };
    item(ClarearCor(OcupacaoRegras::CorVerde, 50), QStringLiteral("Break a irradiar (1º, 3º, 5º e 7º dias)"));
    item(ClarearCor(OcupacaoRegras::CorAzul, 50), QStringLiteral("Break a irradiar (2º, 4º e 6º dias)"));
    item(OcupacaoRegras::CorPrata, QStringLiteral("Break ou hora já passados"));
    LegendaInsercoes = item(OcupacaoRegras::CorValor(100), QString());
    legenda->addStretch();
    // Has to come after the tabs and LegendaInsercoes exist, since it writes into both.
    SetSegundosParaPrecoMedio(ocupacaoSegundos());
    LayoutConteudo->addWidget(Abas);
    LayoutConteudo->addWidget(Legenda);
    // A row of the break grids puts the i-th break of each day side by side, so sorting by one
    // day's column would shuffle the other days.
    for (TGridView *g : {GridDisponiveis, GridOcupados, GridHorarios})
        g->SetSortingAllowed(false);
}

// Sets the reference spot length, raising zero or negative values to 1, and rewrites the texts
// that show it. Grids already filled are not recalculated: their counts and colours keep the
// length in force when they were built, until the next Montar.
void TFormOcupacaoComercial::SetSegundosParaPrecoMedio(int segundos)
{
    m_segundos = segundos < 1 ? 1 : segundos;
    Abas->setTabText(0, QStringLiteral("Breaks Disponíveis (%1s)").arg(m_segundos));
    Abas->setTabText(2, QStringLiteral("Horários Disponíveis (%1s)").arg(m_segundos));
    LegendaInsercoes->setText(
        QStringLiteral("Quanto mais forte o vermelho, mais tempo livre ou ocupado (em inserções de %1s)")
            .arg(m_segundos));
}

// The data sets are members and are destroyed before the base class deletes the child grids, so
// the grids let go of them first.
TFormOcupacaoComercial::~TFormOcupacaoComercial()
{
    for (TGridView *g : {GridDisponiveis, GridOcupados, GridHorarios})
        g->SetDataSet(nullptr);
}

void TFormOcupacaoComercial::FiltroPadrao()
{
    TFormBaseConsulta::FiltroPadrao();
    const QDateTime agora = Agora();
    Periodo->SetDataInicio(agora.date());
    // 720 hours are 30 days: opened on 10 March at 08:00, the period ends on 9 April, 31 days with
    // both ends counted. These are elapsed hours, so near midnight a clock change can move the end
    // by one day.
    Periodo->SetDataFim(agora.addSecs(720 * 3600).date());
}

void TFormOcupacaoComercial::AntesDePesquisar()
{
    TFormBaseConsulta::AntesDePesquisar();
    Periodo->Validar(false);
}

// Creates one TProgCom for each day, both ends included, has the store fill them together and
// passes them to Montar. An inverted period creates none.
void TFormOcupacaoComercial::AbrirDataSet()
{
    std::vector<std::unique_ptr<TProgCom>> progs;
    const TProgComAmbiente ambiente = TProgComAmbiente::DoPrograma();
    for (QDate d = Periodo->DataInicio(); d <= Periodo->DataFim(); d = d.addDays(1))
        progs.push_back(std::make_unique<TProgCom>(d, ambiente));
    // Borrowed pointers for the store; progs keeps ownership until Montar takes it.
    std::vector<TProgCom *> dias;
    for (auto &p : progs)
        dias.push_back(p.get());
    TProgComData store(ambiente, nullptr);
    // The whole period in one request.
    ExecutarComCursorEspera([&] { store.Carregar(dias); });
    Montar(std::move(progs));
}

// Takes ownership of the loaded days and rebuilds the day list and the three grids from them. It
// does no loading itself, so it works with any programmes already filled. m_progs is replaced
// first because the grid builders read from it.
void TFormOcupacaoComercial::Montar(std::vector<std::unique_ptr<TProgCom>> progs)
{
    m_progs = std::move(progs);
    if (m_dias->Active())
        m_dias->Close();
    m_dias->CreateDataSet();
    for (const auto &prog : m_progs) {
        m_dias->Append();
        m_dias->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(prog->Data()));
        m_dias->Post();
    }
    m_dias->First();
    montarBreaks(*GridDisponiveis, m_dsDisponiveis, false);
    montarBreaks(*GridOcupados, m_dsOcupados, true);
    montarHorarios();
}

// Three columns per day of the first seven: the break's time, its free (or occupied) time and
// the reference spots that time holds (or the insertions it has).
void TFormOcupacaoComercial::montarBreaks(TGridView &grid, std::unique_ptr<TDataSet> &ds, bool ocupados)
{
    // Only the break grids are limited to the visible days; montarHorarios goes through the whole
    // of m_progs.
    const int dias = OcupacaoRegras::DiasVisiveis(int(m_progs.size()));
    std::vector<std::vector<OcupacaoRegras::TBreakOcupacao>> breaks;
    std::size_t linhas = 0;
    for (int d = 0; d < dias; ++d) {
        breaks.push_back(OcupacaoRegras::Breaks(*m_progs[std::size_t(d)]));
        // The longest day sets the number of rows: days with 3, 5 and 4 breaks give 5 rows.
        linhas = std::max(linhas, breaks.back().size());
    }
    // The columns point to fields of the previous data set, so the grid is detached and cleared
    // before the new one is attached. The previous set itself stays alive until the end of the
    // method, because the old cell style still refers to it.
    grid.SetDataSet(nullptr);
    grid.Controller().RemoverColunas();
    auto novo = std::make_unique<TDataSet>();
    using T = TFieldType;
    const int segundos = m_segundos;
    for (int d = 0; d < dias; ++d) {
        const QDate dia = m_progs[std::size_t(d)]->Data();
        // Field names are a letter plus the day's index from zero: H0, T0 and N0 for the first
        // day, H1, T1 and N1 for the second. The cell style below reads both parts back from the
        // name.
        TField &h = novo->AddField(QStringLiteral("H%1").arg(d), T::ftTimeStamp, 0);
        h.SetDisplayLabel(QLocale().toString(dia, QStringLiteral("dd/MM ddd")));
        h.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : v.toDateTime().time().toString(QStringLiteral("HH:mm"));
        };
        TField &t = novo->AddField(QStringLiteral("T%1").arg(d), T::ftInteger, 0);
        t.SetDisplayLabel(ocupados ? QStringLiteral("Ocupado") : QStringLiteral("Disponível"));
        t.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() || v.toInt() <= 0
                       ? QString()
                       : TTimeFormat::HoraMinutoSegundoComPontosReduzido(v.toInt());
        };
        TField &n = novo->AddField(QStringLiteral("N%1").arg(d), T::ftInteger, 0);
        n.SetDisplayLabel(QStringLiteral("Inserções"));
        n.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() || v.toInt() <= 0 ? QString() : QString::number(v.toInt());
        };
    }
    novo->CreateDataSet();
    for (std::size_t i = 0; i < linhas; ++i) {
        novo->Append();
        for (int d = 0; d < dias; ++d) {
            const auto &lista = breaks[std::size_t(d)];
            // A day with fewer breaks leaves its three fields null on this row, and they are
            // painted as empty.
            if (i >= lista.size())
                continue;
            const OcupacaoRegras::TBreakOcupacao &b = lista[i];
            novo->FieldByName(QStringLiteral("H%1").arg(d)).SetAsDateTime(b.Horario);
            const std::int64_t tempo = ocupados ? b.Ocupado : b.Disponivel;
            // Zero is not stored: a null cell shows no text and gets the empty colour instead of a
            // shade of the value scale.
            if (tempo > 0)
                novo->FieldByName(QStringLiteral("T%1").arg(d)).SetAsInteger(tempo);
            // In the occupied grid this is the break's own number of insertions; in the free grid
            // it is worked out from the free time and the reference length.
            const int n = ocupados ? b.Insercoes : OcupacaoRegras::Insercoes(b.Disponivel, segundos);
            if (n > 0)
                novo->FieldByName(QStringLiteral("N%1").arg(d)).SetAsInteger(n);
        }
        novo->Post();
    }
    novo->First();
    grid.SetDataSet(novo.get());
    TGridDataController &c = grid.Controller();
    c.CriarColunasDosCampos(grid.objectName(), grid.fontMetrics().horizontalAdvance(u'0'));
    // Only the insertion counts get a footer sum; the time columns have none.
    for (int d = 0; d < dias; ++d) {
        const int i = c.IndexOfField(QStringLiteral("N%1").arg(d));
        if (i >= 0)
            c.Column(i).summary = TSummaryKind::skSum;
    }
    grid.AplicarColunas();
    TDataSet *dados = novo.get();
    const QDateTime agora = Agora();
    // The style captures the reference length and the current time by value, so a break does not
    // turn to "past" while the grid stays open, only on the next build. The data set is held as a
    // plain pointer, which ds keeps alive after the move below.
    grid.Model().EstiloCelula = [&grid, dados, segundos, agora](int record, int column, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        const TGridColumn &col = grid.Controller().Column(column);
        if (!col.field)
            return {};
        const TVariant v = dados->ValueAt(record, *col.field);
        if (v.isNullOrUnassigned())
            return QBrush(ocupacaoCor(OcupacaoRegras::CorVazia));
        const QString nome = col.field->FieldName();
        // The day's index follows the letter: "T3" gives 3.
        const int dia = nome.mid(1).toInt();
        if (nome.startsWith(u'H'))
            return QBrush(ocupacaoCor(OcupacaoRegras::CorHorario(dia, v.toDateTime(), TDateTime::fromDateTime(agora))));
        // N cells already hold a count, while T cells hold seconds and are converted first. In the
        // occupied grid the two can differ in shade, because N is the real number of insertions
        // and T is the time measured in reference spots.
        const int n = nome.startsWith(u'N') ? int(v.toInt()) : OcupacaoRegras::Insercoes(v.toInt(), segundos);
        // The count is tripled for the break grids, so 4 insertions ask for CorValor(12); the hour
        // grid passes its count unscaled.
        return QBrush(ocupacaoCor(OcupacaoRegras::CorValor(3 * n)));
    };
    // The previous data set is freed here, once neither the grid nor its style refers to it.
    // Moving the pointer does not move the object, so the address given to the grid stays valid.
    ds = std::move(novo);
}

// One row per day of the whole period, with the free time of each hour.
void TFormOcupacaoComercial::montarHorarios()
{
    GridHorarios->SetDataSet(nullptr);
    GridHorarios->Controller().RemoverColunas();
    auto novo = std::make_unique<TDataSet>();
    using T = TFieldType;
    TField &campoData = novo->AddField(QStringLiteral("DATA"), T::ftTimeStamp, 0);
    campoData.SetDisplayLabel(QStringLiteral("Data"));
    campoData.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString()
                                      : QLocale().toString(v.toDateTime().date(), QStringLiteral("dd/MM ddd"));
    };
    QStringList horas;
    for (int h = 0; h < 24; ++h) {
        // The field name is the hour in two digits, "00" to "23", and the cell style turns it back
        // into a number; the title is shorter, so field "07" shows as "7h".
        TField &f = novo->AddField(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), T::ftInteger, 0);
        f.SetDisplayLabel(QStringLiteral("%1h").arg(h));
        f.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : TTimeFormat::HoraMinutoSegundoComPontosReduzido(v.toInt());
        };
        horas << f.FieldName();
    }
    novo->CreateDataSet();
    for (const auto &prog : m_progs) {
        novo->Append();
        novo->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(prog->Data()));
        const auto livre = OcupacaoRegras::LivrePorHora(*prog);
        // Hours without free time stay null, which keeps them blank and apart from the value
        // colours.
        for (int h = 0; h < 24; ++h)
            if (livre[std::size_t(h)] > 0)
                novo->FieldByName(horas[h]).SetAsInteger(livre[std::size_t(h)]);
        novo->Post();
    }
    novo->First();
    GridHorarios->SetDataSet(novo.get());
    GridHorarios->Controller().CriarColunasDosCampos(GridHorarios->objectName(),
                                                     GridHorarios->fontMetrics().horizontalAdvance(u'0'));
    // horas holds the 24 hour fields without DATA, so the date column stays out of the totals.
    ocupacaoSomar(*GridHorarios, horas);
    ocupacaoRodapeTempo(*GridHorarios, horas, true);
    GridHorarios->AplicarColunas();
    TDataSet *dados = novo.get();
    const int segundos = m_segundos;
    const QDateTime agora = Agora();
    GridHorarios->Model().EstiloCelula = [this, dados, segundos, agora](int record, int column, int role) -> QVariant {
        if (role != Qt::BackgroundRole)
            return {};
        const TGridColumn &col = GridHorarios->Controller().Column(column);
        if (!col.field || col.field->FieldName() == QLatin1String("DATA"))
            return {};
        const QDate dia = dados->ValueAt(record, dados->FieldByName(QStringLiteral("DATA"))).toDateTime().date();
        // Tested before the null check, so a past hour is silver even when it had no free time.
        if (OcupacaoRegras::HoraPassada(dia, col.field->FieldName().toInt(), agora))
            return QBrush(ocupacaoCor(OcupacaoRegras::CorPrata));
        const TVariant v = dados->ValueAt(record, *col.field);
        if (v.isNullOrUnassigned())
            return QBrush(ocupacaoCor(OcupacaoRegras::CorVazia));
        return QBrush(ocupacaoCor(OcupacaoRegras::CorValor(OcupacaoRegras::Insercoes(v.toInt(), segundos))));
    };
    m_dsHorarios = std::move(novo);
}

// The tab's title already includes the reference length, so the printed heading shows which spot
// length the figures were based on. The three texts are replaced in one pass, so a percent sign
// inside one of them is not expanded again.
QString TFormOcupacaoComercial::GetTituloRelatorio()
{
    return QStringLiteral("%1 - %2%3")
        .arg(windowTitle(), Abas->tabText(Abas->currentIndex()), Periodo->PeriodoPorExtenso());
}

// Returns the print control of the current tab, created on first request and then reused. Reuse
// works across searches because Montar refills the same grid objects. The range check covers -1,
// which Qt gives when no tab is current, and keeps the index within the three grids.
IPrintControl *TFormOcupacaoComercial::GetPrintControl()
{
    const int aba = Abas->currentIndex();
    if (aba < 0 || aba > 2)
        return nullptr;
    if (!m_print[aba])
        m_print[aba] = PrintControl::CriarParaGrid(this, *qobject_cast<TGridView *>(Abas->widget(aba)), true);
    return m_print[aba];
}

bool TFormOcupacaoComercial::GradeComFoco()
{
    QWidget *atual = Abas->currentWidget();
    // Keyboard focus lies in a widget inside the grid, such as its view, so the test is for an
    // ancestor and not for the grid itself. With no focus widget the result is false.
    return atual && atual->isAncestorOf(focusWidget());
}

void TFormOcupacaoComercial::FocarGrade()
{
    // Focus goes to the grid's inner view, which lies below the current tab and so satisfies
    // GradeComFoco.
    if (auto *g = qobject_cast<TGridView *>(Abas->currentWidget()))
        g->View().setFocus();
}
