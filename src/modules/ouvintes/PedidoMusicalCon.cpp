/*
 * Builds the music request consults and registers them in the menus. A shared base holds the
 * period, the time and the data module; the screens by song, by label and by month add their
 * filters and open their own data set on it. A search validates the filters in `AplicarFiltros`,
 * then `AbrirDataSet` passes the joined date and time bounds to the data module, and `AposAbrir`
 * finishes the grid or the chart. The lookup combos read lists from the lookup registry, so
 * registration has to come before the screens are built.
 */
#include "PedidoMusicalCon.h"

#include "GeografiaData.h"
#include "OuvinteCon.h"

#include "musical/DmCadastrosMusica.h"
#include "musical/MusicaisConsultas.h"
#include "musical/PedidosMusicaFrame.h"

#include "core/CoreSettings.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/EditData.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TLookupComboBox *pedidoLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(140);
    return combo;
}

// Null and unassigned both become an empty string, so callers have one form of "nothing chosen" to
// handle. Other keys lose their outer blanks: "12 " gives "12".
QString pedidoChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString().trimmed();
}

// Asked anew at each call, so a changed setting is noticed. The value is compared as lower-case
// text: "1", "true" and "True" turn it on, while anything else, or a missing parameter, counts as
// off.
bool musicasSeparadas()
{
    const TParamManager &p = GetParamManager();
    const QString chave = QStringLiteral("MusicasSeparadasOuvintes");
    if (!p.HasParam(chave))
        return false;
    const QString v = p.GetParamValue(chave).toString().toLower();
    return v == u"1" || v == u"true";
}

// A label and its editor in the filter grid.
void pedidoFiltro(QGridLayout *grade, QWidget *area, const QString &texto, QWidget *editor, int linha, int coluna)
{
    auto *label = new QLabel(texto, area);
    label->setBuddy(editor);
    // A filter takes two grid columns, so callers step by two: column 2 puts the label in 2 and
    // the editor in 3.
    grade->addWidget(label, linha, coluna);
    grade->addWidget(editor, linha, coluna + 1);
}

} // namespace

// ---- period and time --------------------------------------------------------------------------

TFormPedidoMusicalBaseCon::TFormPedidoMusicalBaseCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    // Created before anything else because the derived constructors hand its data sets to
    // `SetDataSet`.
    m_dm = new TDmPedidoMusical(this);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotulo = new QLabel(QStringLiteral("&Período:"), LayoutControlFiltros);
    rotulo->setBuddy(Periodo->EditInicio);
    Horario = new THorarioFrame(LayoutControlFiltros);
    Horario->setObjectName(QStringLiteral("Horario"));
    auto *rotuloHorario = new QLabel(QStringLiteral("&Horário:"), LayoutControlFiltros);
    rotuloHorario->setBuddy(Horario->EditInicio);
    // The shared filters fill positions 0 to 3 and the derived screens insert theirs from 4 on.
    // One more widget here would mean moving those positions too.
    LayoutFiltros->insertWidget(0, rotulo);
    LayoutFiltros->insertWidget(1, Periodo);
    LayoutFiltros->insertWidget(2, rotuloHorario);
    LayoutFiltros->insertWidget(3, Horario);
    GrupoPesquisarEm->hide();
    // The filters keep their width; the room left stays at the right.
    LayoutFiltros->addStretch(1);
}

// Starts with the whole of today, 00:00:00 to 23:59:59. Derived screens call this first and then
// change only what differs.
void TFormPedidoMusicalBaseCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
    Horario->SetHoraInicio(QTime(0, 0));
    Horario->SetHoraFim(QTime(23, 59, 59));
}

// Only validates. Period and time do not become conditions of the data set; they reach the query
// as the bounds that `AbrirDataSet` passes.
void TFormPedidoMusicalBaseCon::AplicarFiltros()
{
    Periodo->Validar(false);
    Horario->Validar();
}

// Date and time are joined into a single instant, so the time belongs to the first day only. Days
// 01/03 to 03/03 with 08:00 to 12:00 give the bounds 01/03 08:00:00 and 03/03 12:00:00.999, not a
// morning window for each day.
TDateTime TFormPedidoMusicalBaseCon::DataHoraInicial() const
{
    return TDateTime::compose(Periodo->DataInicio(), Horario->InicioVazio() ? QTime(0, 0) : Horario->HoraInicio());
}

TDateTime TFormPedidoMusicalBaseCon::DataHoraFinal() const
{
    // The end's whole last second.
    const QTime fim = Horario->FimVazio() ? QTime(23, 59, 59) : Horario->HoraFim();
    // An end of 18:30:00 becomes 18:30:00.999 and an empty one 23:59:59.999; without the
    // milliseconds, a request made within the last second would fall outside.
    return TDateTime::compose(Periodo->DataFim(), QTime(fim.hour(), fim.minute(), fim.second(), 999));
}

QString TFormPedidoMusicalBaseCon::GetTituloRelatorio()
{
    // Joined without a separator, so any space between title and period comes from
    // `PeriodoPorExtenso`.
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

// ---- by song ----------------------------------------------------------------------------------

TFormPedidoMusicalPorMusicaCon::TFormPedidoMusicalPorMusicaCon(QWidget *parent) : TFormPedidoMusicalBaseCon(parent)
{
    setObjectName(QStringLiteral("TFormPedidoMusicalPorMusicaCon"));
    setWindowTitle(QStringLiteral("Pedidos Musicais por Música"));
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosPedidos"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    // The zone list needs `TZonaDM` in this registry, which is why
    // `RegistrarConsultasPedidoMusical` makes sure of it.
    TLookup &l = GetLookup();
    ComboZona = pedidoLookup(area, "ComboZona", *l.Obter<TZonaDM>()->cds);
    ComboGravadora = pedidoLookup(area, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    ComboEstilo = pedidoLookup(area, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboSexo = new QComboBox(area);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    // The order is part of the filter: `Filtro` passes the index on, 0 for all, 1 for Feminino and
    // 2 for Masculino. Reordering the items would change what `CondicoesPedidosPorMusica`
    // receives.
    ComboSexo->addItems({QStringLiteral("[Todos]"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    IdadeFrame = new TIdadeFrame(area);
    CheckCadastradas = new QCheckBox(QStringLiteral("Cadastradas no Pedido Musical"), area);
    CheckCadastradas->setObjectName(QStringLiteral("CheckCadastradas"));
    pedidoFiltro(grade, area, QStringLiteral("&Zona:"), ComboZona, 0, 0);
    pedidoFiltro(grade, area, QStringLiteral("&Sexo:"), ComboSexo, 1, 0);
    pedidoFiltro(grade, area, QStringLiteral("&Gravadora:"), ComboGravadora, 0, 2);
    pedidoFiltro(grade, area, QStringLiteral("&Estilo:"), ComboEstilo, 1, 2);
    pedidoFiltro(grade, area, QStringLiteral("&Idade:"), IdadeFrame, 0, 4);
    grade->addWidget(CheckCadastradas, 1, 4, 1, 2);
    LayoutFiltros->insertWidget(4, area);
    CheckCadastradas->setVisible(musicasSeparadas());
    SetDataSet(m_dm->cdsPedidoMusicalPorMusica);
}

void TFormPedidoMusicalPorMusicaCon::showEvent(QShowEvent *event)
{
    // The setting may have changed since the screen was made.
    CheckCadastradas->setVisible(musicasSeparadas());
    TFormPedidoMusicalBaseCon::showEvent(event);
}

// Gathers the screen's state for `CondicoesPedidosPorMusica`. The check box is read even while
// hidden, so the setting travels beside it in `MusicasSeparadas`.
TFiltroPedidosPorMusica TFormPedidoMusicalPorMusicaCon::Filtro() const
{
    TFiltroPedidosPorMusica f;
    f.MusicasSeparadas = musicasSeparadas();
    f.CadastradasNoPedido = CheckCadastradas->isChecked();
    f.Gravadora = pedidoChave(ComboGravadora);
    f.Estilo = pedidoChave(ComboEstilo);
    f.Zona = pedidoChave(ComboZona);
    f.Sexo = ComboSexo->currentIndex();
    f.Idade = IdadeFrame->Faixa();
    // `Hoje()` returns a callable and the second pair of parentheses calls it, so the day comes
    // from the source `TDmOuvinte` holds and not straight from the system clock.
    f.Hoje = TDmOuvinte::Hoje()();
    return f;
}

void TFormPedidoMusicalPorMusicaCon::FiltroPadrao()
{
    TFormPedidoMusicalBaseCon::FiltroPadrao();
    ComboZona->Limpar();
    ComboGravadora->Limpar();
    ComboEstilo->Limpar();
    ComboSexo->setCurrentIndex(0);
    IdadeFrame->EditIdadeInicio->setValue(0);
    // With 0 at the start, the range is wider than any real age.
    IdadeFrame->EditIdadeFim->setValue(999);
    CheckCadastradas->setChecked(false);
}

void TFormPedidoMusicalPorMusicaCon::AplicarFiltros()
{
    TFormPedidoMusicalBaseCon::AplicarFiltros();
    IdadeFrame->Validar();
    TQueryDataSet &ds = *m_dm->cdsPedidoMusicalPorMusica;
    // The data set keeps its conditions between searches. Without this, changing from one zone to
    // another would leave the condition of the first in force beside the second.
    ds.ClearConditions();
    for (const QString &condicao : CondicoesPedidosPorMusica(Filtro()))
        ds.AddCondition(condicao);
}

void TFormPedidoMusicalPorMusicaCon::AbrirDataSet()
{
    // The end goes first and the start second, here and in the other two screens. Both have the
    // same type, so a swap would compile.
    m_dm->AbrirPedidosPorMusica(DataHoraFinal(), DataHoraInicial());
}

// Puts the most requested songs on top after each opening, replacing an order chosen before. The
// index is negative when the grid has no such column, and then the order is left alone.
// `AplicarColunas` brings the controller's new order to the grid.
void TFormPedidoMusicalPorMusicaCon::AposAbrir()
{
    TGridDataController &c = Grid->Controller();
    if (const int pedidos = c.IndexOfField(QStringLiteral("PEDIDOS")); pedidos >= 0) {
        c.OrdenarPor(pedidos, Qt::DescendingOrder);
        Grid->AplicarColunas();
    }
    TFormPedidoMusicalBaseCon::AposAbrir();
}

// ---- by label ---------------------------------------------------------------------------------

TFormPedidoMusicalPorGravadoraCon::TFormPedidoMusicalPorGravadoraCon(QWidget *parent)
    : TFormPedidoMusicalBaseCon(parent)
{
    setObjectName(QStringLiteral("TFormPedidoMusicalPorGravadoraCon"));
    setWindowTitle(QStringLiteral("Pedidos Musicais por Gravadora"));
    ComboEstilo = pedidoLookup(LayoutControlFiltros, "ComboEstilo", *GetLookup().Obter<TDmEstilo>()->cdsEstilo);
    auto *rotulo = new QLabel(QStringLiteral("&Estilo:"), LayoutControlFiltros);
    rotulo->setBuddy(ComboEstilo);
    LayoutFiltros->insertWidget(4, rotulo);
    LayoutFiltros->insertWidget(5, ComboEstilo);
    SetDataSet(m_dm->cdsPedidoMusicalPorGravadora);
    TGridDataController &c = Grid->Controller();
    // `c` refers to the grid's own controller and not to a local object, so capturing it by
    // reference stays valid after the constructor. `m_dias` is read through `this` when a text is
    // asked for, so it is the value of the latest search.
    c.TextoSumarioTela = [this, &c](int column, const TVariant &) -> std::optional<QString> {
        const TGridColumn &col = c.Column(column);
        if (!col.field)
            return std::nullopt;
        const int pedidos = c.IndexOfField(QStringLiteral("PEDIDOS"));
        // The sum is always taken from the requests column, whichever column is asked about,
        // because the text under the name needs it too. A missing column gives null.
        const TVariant soma = pedidos >= 0 ? c.Sumario(pedidos) : TVariant::null();
        // A sum of 150 reads "150 pedido(s)"; with no sum it reads "0 pedido(s)".
        if (col.field->FieldName() == u"PEDIDOS")
            return QStringLiteral("%1 pedido(s)").arg(soma.isNullOrUnassigned() ? 0 : soma.toInt());
        if (col.field->FieldName() == u"NOME")
            return TextoPedidosPorDia(m_dias, soma);
        return std::nullopt;
    };
}

void TFormPedidoMusicalPorGravadoraCon::AplicarFiltros()
{
    Periodo->Validar(false);
    Horario->Validar();
    // Taken after validation and kept until the next search, so the per-day text goes with the
    // rows shown even if the user edits the period without searching again.
    m_dias = Periodo->Intervalo();
}

void TFormPedidoMusicalPorGravadoraCon::AbrirDataSet()
{
    m_dm->AbrirPedidosPorGravadora(pedidoChave(ComboEstilo), DataHoraFinal(), DataHoraInicial());
}

// ---- by month ---------------------------------------------------------------------------------

TFormPedidoMusicalPorMesCon::TFormPedidoMusicalPorMesCon(QWidget *parent) : TFormPedidoMusicalBaseCon(parent)
{
    setObjectName(QStringLiteral("TFormPedidoMusicalPorMesCon"));
    setWindowTitle(QStringLiteral("Pedidos Musicais por Mês"));
    // The grid on "Dados", the chart beside it on "Gráfico".
    auto *abas = new QTabWidget(LayoutControlConteudo);
    abas->setObjectName(QStringLiteral("PageControl"));
    // The tabs take the grid's place before the grid moves into them. The other way round, the
    // grid would already have left the layout and there would be nothing to replace.
    LayoutConteudo->replaceWidget(Grid, abas);
    abas->addTab(Grid, QStringLiteral("Dados"));
    Grafico = new TGraficoPedidos(abas);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    abas->addTab(Grafico, QStringLiteral("Gráfico"));
    SetDataSet(m_dm->cdsPedidoMusicalPorMes);
}

void TFormPedidoMusicalPorMesCon::FiltroPadrao()
{
    TFormPedidoMusicalBaseCon::FiltroPadrao();
    // Only the start moves; the end stays at today as the base set it. Opened on 15/08, the screen
    // covers 01/01 to 15/08 of that year.
    Periodo->SetDataInicio(QDate(QDate::currentDate().year(), 1, 1));
}

void TFormPedidoMusicalPorMesCon::AbrirDataSet()
{
    m_dm->AbrirPedidosPorMes(DataHoraFinal(), DataHoraInicial());
}

void TFormPedidoMusicalPorMesCon::AposAbrir()
{
    TFormPedidoMusicalBaseCon::AposAbrir();
    static const char *const meses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    QList<std::pair<QString, int>> dados;
    const TQueryDataSet &ds = *m_dm->cdsPedidoMusicalPorMes;
    const TField &mes = CampoDe(ds, "MES");
    const TField &pedidos = CampoDe(ds, "PEDIDOS");
    // Rows are read by index, so the chart follows the data set's order and the grid's current
    // record does not move.
    for (int i = 0; i < ds.RecordCount(); ++i) {
        const int m = ds.ValueAt(i, mes).toInt();
        // Months count from 1 and the array from 0: 3 takes `meses[2]`, "Mar". The range test
        // keeps the index inside the array; a value such as 13 is shown as the number itself.
        dados.append({m >= 1 && m <= 12 ? QString::fromLatin1(meses[m - 1]) : QString::number(m),
                      ds.ValueAt(i, pedidos).toInt()});
    }
    Grafico->SetDados(std::move(dados));
}

// ---- registration -----------------------------------------------------------------------------

namespace {

// Keeps the address of `form`, so only a `staticMetaObject` may be passed. With `direito` 0 no
// right is attached to the menu entry.
TVisualModule *consultaPedidos(const QString &id, const char *caption, const QMetaObject &form, int modulo, int direito)
{
    auto *m = new TVisualModule;
    m->ID = id;
    m->MenuCategory = QStringLiteral("Consultas/Pedidos Musicais");
    m->MenuCaption = QString::fromUtf8(caption);
    m->FormClass = &form;
    DefinirModulosMenu(*m, {modulo});
    if (direito)
        DefinirDireitoMenu(*m, direito);
    return m;
}

} // namespace

void RegistrarConsultasPedidoMusical()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesCatalogoMusical());
    RegistrarLookupsMusical();
    // The zones of the by-song filter, also in the music module.
    TLookup &lookup = GetLookup();
    const auto &registradas = lookup.ClassesRegistradas();
    // Another registration may already have brought the zones, so they are added only if absent.
    // Comparing addresses is enough, as a class has a single `staticMetaObject`.
    if (std::find(registradas.begin(), registradas.end(), &TZonaDM::staticMetaObject) == registradas.end())
        lookup.Registrar(TZonaDM::staticMetaObject);
    TModuleManager &m = GetModuleManager();
    // This one id stands for all the consults below. The declarations and lookups above run before
    // the test, so they are repeated on a second call.
    if (m.FindModule(PedidoMusicalModuloIDs::PorMusica))
        return;
    namespace I = PedidoMusicalModuloIDs;
    // The screens by song, label and month appear twice under different ids, because an entry
    // carries one menu module and one right: with module 3 they ask for rights 43 to 45, with
    // module 1 for none. The rejected songs are listed for module 3 only.
    for (TModule *modulo : std::initializer_list<TModule *>{
             consultaPedidos(I::PorMusica, "Por Música", TFormPedidoMusicalPorMusicaCon::staticMetaObject, 3, 43),
             consultaPedidos(I::PorGravadora, "Por Gravadora", TFormPedidoMusicalPorGravadoraCon::staticMetaObject, 3,
                             44),
             consultaPedidos(I::PorMes, "Por Mês", TFormPedidoMusicalPorMesCon::staticMetaObject, 3, 45),
             consultaPedidos(I::Rejeitadas, "Músicas Rejeitadas", TFormMusicasRejeitadas::staticMetaObject, 3, 46),
             consultaPedidos(I::MusicalPorMusica, "Por Música", TFormPedidoMusicalPorMusicaCon::staticMetaObject, 1, 0),
             consultaPedidos(I::MusicalPorGravadora, "Por Gravadora",
                             TFormPedidoMusicalPorGravadoraCon::staticMetaObject, 1, 0),
             consultaPedidos(I::MusicalPorMes, "Por Mês", TFormPedidoMusicalPorMesCon::staticMetaObject, 1, 0)})
        m.RegisterModule(modulo);
}
