/*
 * Implements the windows that search, pick and edit songs, with the interval control and row
 * colours they use. The consult gathers its controls into a TFiltrosMusica for
 * AplicarFiltrosMusica, and sends an edit of two or more selected rows through the multiple edit
 * dialog, whose values EditarMusicas then writes. The picker is one shared form that hands its
 * choice back in Codigo, Interprete and Nome; its grid can switch between the search results and
 * the most requested songs. In both windows the colours are computed from the data set the grid
 * shows at that moment.
 */
#include "MusicaForms.h"

#include "DmCadastrosMusica.h"
#include "MusicaDM.h"
#include "MusicaNovaOuvintes.h"
#include "MusicaFiltros.h"
#include "MusicaRegras.h"
#include "MusicalParametros.h"
#include "PedidoMusicalMaisPedidas.h"

#include "core/Autorizacao.h"
#include "core/LookupData.h"
#include "data/CamposDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/ParametrosDialogo.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QListWidget>
#include <QSpinBox>
#include <QToolBar>

namespace {

// "1" or "true" (any letter case) only: a setting of another type reads as off.
bool musicaParamLigado(const char *nome)
{
    const QString v = MusicalParametros::Texto(nome).toLower();
    return v == u"1" || v == u"true";
}

// Builds a lookup combo for the consult's filters and for the multiple edit alike; musicaChave
// reads the chosen key back.
TLookupComboBox *musicaFiltroLookup(QWidget *parent, const char *name, TQueryDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(140);
    return combo;
}

// Years from the current one down to 1950, under "[ Todos ]" when asked.
void musicaAnos(QComboBox *combo, bool todos)
{
    if (todos)
        combo->addItem(QStringLiteral("[ Todos ]"));
    for (int ano = QDate::currentDate().year(); ano >= 1950; --ano)
        combo->addItem(QString::number(ano));
}

// Offers the rhythms 1 to 9. Zero is not offered because it stands for "no limit" in the filters
// and is the default of TMusicaParam::Ritmo.
void musicaRitmos(QComboBox *combo, bool todos)
{
    if (todos)
        combo->addItem(QStringLiteral("[ Todos ]"));
    for (int r = 1; r <= 9; ++r)
        combo->addItem(QString::number(r));
}

QComboBox *musicaCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

QString musicaComboValor(const QComboBox *combo)
{
    return combo->currentIndex() <= 0 && combo->itemText(0).startsWith(u'[') ? QString() : combo->currentText();
}

// A null or unassigned choice becomes an empty text, which the filters take as "no condition".
QString musicaChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

// ---- interval frame ----

TFrameIntervaloMusica::TFrameIntervaloMusica(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameIntervalo"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditDias = new QSpinBox(this);
    EditDias->setObjectName(QStringLiteral("EditDias"));
    EditDias->setRange(0, 9999);
    EditHoras = new QSpinBox(this);
    EditHoras->setObjectName(QStringLiteral("EditHoras"));
    // Hours stop at 23 because a whole day belongs in the other box.
    EditHoras->setRange(0, 23);
    layout->addWidget(new QLabel(QStringLiteral("Dias"), this));
    layout->addWidget(EditDias);
    layout->addWidget(new QLabel(QStringLiteral("Horas"), this));
    layout->addWidget(EditHoras);
    layout->addStretch();
}

// The two boxes joined into one number; SetIntervalo does the reverse. Both leave the arithmetic
// to MusicaRegras, so a change of unit there must be made in both directions.
int TFrameIntervaloMusica::Intervalo() const
{
    return MusicaRegras::Intervalo(EditDias->value(), EditHoras->value());
}

void TFrameIntervaloMusica::SetIntervalo(int horas)
{
    // A spin box limits what it is given to its range, so a day count above 9999 would show as
    // 9999.
    EditDias->setValue(MusicaRegras::IntervaloDias(horas));
    EditHoras->setValue(MusicaRegras::IntervaloHoras(horas));
}

// ---- colours ----

TMusicaGridViewStyles::TMusicaGridViewStyles(QString arquivo, QString disponivel, QObject *parent)
    : QStyledItemDelegate(parent), m_arquivo(std::move(arquivo)), m_disponivel(std::move(disponivel))
{}

namespace {

// The colour of a recorded or schedulable song's row; invalid for any other song.
QColor corDaMusica(const TDataSet *ds, int record, const QString &campoArquivo, const QString &campoDisponivel)
{
    // Both fields must exist in the data set, so a grid showing another list simply gets no
    // colour. A negative record, used when there is no row, stops here as well.
    if (!ds || record < 0 || !ds->FindField(campoArquivo) || !ds->FindField(campoDisponivel))
        return {};
    const QString arquivo = ds->ValueAt(record, ds->FieldByName(campoArquivo)).toString();
    const TVariant disponivel = ds->ValueAt(record, ds->FieldByName(campoDisponivel));
    // A song with no availability value is judged as "0".
    const MusicaRegras::TEstiloMusica estilo = MusicaRegras::EstiloMusica(
        arquivo, disponivel.isNullOrUnassigned() ? QStringLiteral("0") : disponivel.toString());
    if (estilo == MusicaRegras::emNormal)
        return {};
    const char *cor = estilo == MusicaRegras::emGravada ? "COR_MUSICA_GRAVADA" : "COR_MUSICA_PROGRAMAVEL";
    const TParamManager &p = GetParamManager();
    // A parameter that does not exist and one that holds 0 are treated alike: both lead to the
    // fixed colours below.
    const int numero = p.HasParam(QString::fromLatin1(cor)) ? p.GetParamValue(QString::fromLatin1(cor)).toInt() : 0;
    // An unset colour (black) still tells recorded songs apart: they get the default accent.
    return numero != 0 ? TBotaoCor::DeNumero(numero)
                       : (estilo == MusicaRegras::emGravada ? QColor(0, 0, 160) : QColor(0, 120, 0));
}

} // namespace

// Colours the grid's rows through its model. The field names are copied into the function, and the
// data set is asked of the grid at each call, so the colours go on working when the picker's grid
// is switched to another list.
void TMusicaGridViewStyles::Aplicar(TGridView &grid, const QString &arquivo, const QString &disponivel)
{
    // The colour is the cell's style: the grid's own painting (masks, readable colours on any
    // skin, selection) stays, where a delegate of its own replaced it.
    TGridView *g = &grid;
    grid.Model().EstiloCelula = [g, arquivo, disponivel](int record, int, int role) -> QVariant {
        // Only the text colour is answered here; for other roles the result is empty.
        if (role != Qt::ForegroundRole)
            return {};
        const QColor cor = corDaMusica(g->DataSet(), record, arquivo, disponivel);
        return cor.isValid() ? QVariant(QBrush(cor)) : QVariant();
    };
}

// The same colouring as Aplicar, done as a delegate. The view's index is first mapped to a record
// of the data set; with a model of another kind the record is -1 and the text keeps its colour.
void TMusicaGridViewStyles::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call comes first because it fills the option, palette included, and could overwrite
    // a colour set before it.
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const TGridModel *>(index.model());
    TDataSet *ds = model && model->Controller() ? model->Controller()->DataSet() : nullptr;
    const QColor cor = corDaMusica(ds, model ? model->RecordOf(index) : -1, m_arquivo, m_disponivel);
    if (cor.isValid())
        option->palette.setColor(QPalette::Text, cor);
}

// ---- multiple edit dialog ----

TFormMusicaEdicaoMultipla::TFormMusicaEdicaoMultipla(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormMusicaEdicaoMultipla"));
    setWindowTitle(QStringLiteral("Edição Múltipla de Músicas"));
    TLookup &l = GetLookup();
    ComboEstilo = musicaFiltroLookup(TabDetalhes, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = musicaFiltroLookup(TabDetalhes, "ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboGravadora = musicaFiltroLookup(TabDetalhes, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    ComboHorasExecucao = musicaFiltroLookup(TabDetalhes, "ComboHorasExecucao", *l.Obter<THorasExecDM>()->cdsHorasExec);
    ComboRitmo = musicaCombo(TabDetalhes, "ComboRitmo");
    // The blank first entry means "leave as it is": its text converts to 0, the unset value of
    // Ritmo. ComboAno works the same way, and the blank of ComboSexo carries no data, which reads
    // as an empty text.
    ComboRitmo->addItem(QString());
    musicaRitmos(ComboRitmo, false);
    ComboAno = musicaCombo(TabDetalhes, "ComboAno");
    ComboAno->addItem(QString());
    musicaAnos(ComboAno, false);
    ComboSexo = musicaCombo(TabDetalhes, "ComboSexo");
    ComboSexo->addItem(QString());
    ComboSexo->addItem(QStringLiteral("Feminino"), QStringLiteral("F"));
    ComboSexo->addItem(QStringLiteral("Masculino"), QStringLiteral("M"));
    FrameIntervalo = new TFrameIntervaloMusica(TabDetalhes);
    CheckProgramavel = new QCheckBox(TabDetalhes);
    CheckProgramavel->setObjectName(QStringLiteral("CheckProgramavel"));
    // Three states are needed to tell "set to yes" and "set to no" from "do not touch"; the
    // partial state it starts in is the last of these.
    CheckProgramavel->setTristate(true);
    CheckProgramavel->setCheckState(Qt::PartiallyChecked);
    ListaGrupos = new QListWidget(TabDetalhes);
    ListaGrupos->setObjectName(QStringLiteral("ListaGrupos"));
    auto *grupos = l.Obter<TDMGrupoMusical>();
    // The groups are opened before the loop reads them; until then RecordCount() could not be
    // relied on.
    grupos->OpenLookups();
    TQueryDataSet &g = *grupos->cdsGrupoMusical;
    // Rows are read by index, without moving the current record of this shared lookup list.
    for (int i = 0; i < g.RecordCount(); ++i) {
        auto *item =
            new QListWidgetItem(g.ValueAt(i, g.FieldByName(QStringLiteral("DESCRICAO"))).toString(), ListaGrupos);
        // The key travels with the item, so sorting the list by description afterwards cannot
        // separate a group from its key.
        item->setData(Qt::UserRole, g.ValueAt(i, g.FieldByName(QStringLiteral("CODIGO"))).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ListaGrupos->sortItems();
    CheckRemoverGrupos = new QCheckBox(QStringLiteral("Remover grupos já existentes"), TabDetalhes);
    CheckRemoverGrupos->setObjectName(QStringLiteral("CheckRemoverGrupos"));
    LayoutDetalhes->addRow(QStringLiteral("Estilo:"), ComboEstilo);
    LayoutDetalhes->addRow(QStringLiteral("Origem:"), ComboOrigem);
    LayoutDetalhes->addRow(QStringLiteral("Gravadora:"), ComboGravadora);
    LayoutDetalhes->addRow(QStringLiteral("Horas de Execução:"), ComboHorasExecucao);
    LayoutDetalhes->addRow(QStringLiteral("Ritmo:"), ComboRitmo);
    LayoutDetalhes->addRow(QStringLiteral("Ano:"), ComboAno);
    LayoutDetalhes->addRow(QStringLiteral("Sexo:"), ComboSexo);
    LayoutDetalhes->addRow(QStringLiteral("Intervalo Mínimo de Execução"), FrameIntervalo);
    LayoutDetalhes->addRow(QStringLiteral("Programável:"), CheckProgramavel);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Grupos Musicais"), TabDetalhes));
    LayoutDetalhes->addRow(ListaGrupos);
    LayoutDetalhes->addRow(CheckRemoverGrupos);
    resize(460, 560);
}

// Takes the object that Confirmar will fill. The dialog keeps just the pointer, so the object must
// outlive the dialog's run, and this call must come before the user confirms.
void TFormMusicaEdicaoMultipla::ObterParamDaMusica(TMusicaParam *Param)
{
    ORBENTA_ASSERT(Param);
    m_param = Param;
}

// Copies the controls into the caller's object and then lets the base finish the dialog. Nothing
// is written before this point, so a cancelled dialog leaves the object as it was.
void TFormMusicaEdicaoMultipla::Confirmar()
{
    ORBENTA_ASSERT(m_param);
    TMusicaParam &p = *m_param;
    p.Estilo = musicaChave(ComboEstilo);
    p.Origem = musicaChave(ComboOrigem);
    p.Gravadora = musicaChave(ComboGravadora);
    p.HoraExecucao = musicaChave(ComboHorasExecucao);
    p.Sexo = ComboSexo->currentData().toString();
    p.Ritmo = ComboRitmo->currentText().toInt();
    p.Ano = ComboAno->currentText().toInt();
    p.IntervaloExecucao = FrameIntervalo->Intervalo();
    // The partial state has to be tested first, because isChecked() is also true for a partially
    // checked box and would turn "do not touch" into "1".
    p.Programavel = CheckProgramavel->checkState() == Qt::PartiallyChecked
                        ? QString()
                        : (CheckProgramavel->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QStringList grupos;
    for (int i = 0; i < ListaGrupos->count(); ++i)
        if (ListaGrupos->item(i)->checkState() == Qt::Checked)
            grupos << ListaGrupos->item(i)->data(Qt::UserRole).toString();
    // Ticked groups with keys 3 and 7 give "3,7". With none ticked the text is empty, and
    // AlteraGrupos() is then true only if the removal box is ticked.
    p.GruposMusicais = grupos.join(u',');
    p.RemoverGruposMusicais = CheckRemoverGrupos->isChecked();
    TFormBaseDialog::Confirmar();
}

// ---- songs consult ----

TFormMusicaCon::TFormMusicaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormMusicaCon"));
    setWindowTitle(QStringLiteral("Músicas"));
    // The right to the songs is checked before the data module and the filters are created.
    GetAutorizacao().CheckPermission(QString::number(MusicaDireitos::CadastroMusicas), GetParamManager().CompanyID());
    m_dm = new TMusicaDM(this);
    TLookup &l = GetLookup();
    // The filters in two rows beside the search box.
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosMusica"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    int coluna = 0;
    int linha = 0;
    // Puts a label and its control, or a pair of controls, in the next free cells of the grid.
    // Each call uses two columns and the row ends at column 10, so five filters fit in a row. The
    // position is held in coluna and linha, which makes the order of the calls below the order on
    // screen.
    const auto rotulo = [area, grade, &coluna, &linha](const QString &texto, QWidget *buddy,
                                                       QWidget *segundo = nullptr) {
        auto *label = new QLabel(texto, area);
        // The letter after "&" in the label moves the focus to this control; for a pair it is the
        // first of the two.
        label->setBuddy(buddy);
        grade->addWidget(label, linha, coluna);
        if (segundo) {
            auto *par = new QHBoxLayout;
            par->addWidget(buddy);
            par->addWidget(segundo);
            grade->addLayout(par, linha, coluna + 1);
        } else {
            grade->addWidget(buddy, linha, coluna + 1);
        }
        coluna += 2;
        if (coluna >= 10) {
            coluna = 0;
            ++linha;
        }
    };
    ComboGravadora = musicaFiltroLookup(area, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    ComboGrupo = musicaFiltroLookup(area, "ComboGrupo", *l.Obter<TDMGrupoMusical>()->cdsGrupoMusical);
    ComboEstilo = musicaFiltroLookup(area, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = musicaFiltroLookup(area, "ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboAnoInicio = musicaCombo(area, "ComboAnoInicio");
    ComboAnoFim = musicaCombo(area, "ComboAnoFim");
    musicaAnos(ComboAnoInicio, true);
    musicaAnos(ComboAnoFim, true);
    ComboRitmoInicio = musicaCombo(area, "ComboRitmoInicio");
    ComboRitmoFim = musicaCombo(area, "ComboRitmoFim");
    musicaRitmos(ComboRitmoInicio, true);
    musicaRitmos(ComboRitmoFim, true);
    ComboProgramaveis = musicaCombo(area, "ComboProgramaveis");
    ComboGravadas = musicaCombo(area, "ComboGravadas");
    for (QComboBox *c : {ComboProgramaveis, ComboGravadas})
        c->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Sim"), QStringLiteral("Não")});
    CheckOuvintes = new QCheckBox(QStringLiteral("Cadastradas no Pedido Musical"), area);
    CheckOuvintes->setObjectName(QStringLiteral("CheckOuvintes"));
    CheckExcluidas = new QCheckBox(QStringLiteral("Excluídas"), area);
    CheckExcluidas->setObjectName(QStringLiteral("CheckExcluidas"));
    rotulo(QStringLiteral("Gra&vadora:"), ComboGravadora);
    rotulo(QStringLiteral("Gr&upo:"), ComboGrupo);
    rotulo(QStringLiteral("&Estilo:"), ComboEstilo);
    rotulo(QStringLiteral("&Origem:"), ComboOrigem);
    rotulo(QStringLiteral("&Anos:"), ComboAnoInicio, ComboAnoFim);
    rotulo(QStringLiteral("&Ritmo:"), ComboRitmoInicio, ComboRitmoFim);
    rotulo(QStringLiteral("&Programáveis:"), ComboProgramaveis);
    rotulo(QStringLiteral("&Gravadas:"), ComboGravadas);
    // After eight filters the position is row 1, column 6: five filled row 0 and three took
    // columns 0 to 5. The two boxes therefore take columns 6-7 and 8-9 and complete the second
    // row.
    grade->addWidget(CheckOuvintes, linha, coluna, 1, 2);
    grade->addWidget(CheckExcluidas, linha, coluna + 2, 1, 2);
    LayoutFiltros->addWidget(area);
    // Hiding the box also switches its filter off, as AplicarFiltros looks at whether it is
    // hidden.
    CheckOuvintes->setVisible(musicaParamLigado("MusicasSeparadasOuvintes"));
    Editor = this;
    // A station's catalogue is large: the consult lists songs when the user searches.
    PesquisarOnShow = false;
    SetDataSet(m_dm->cdsMusica);
    TMusicaGridViewStyles::Aplicar(*Grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
    // "Reproduzir" plays the one selected song with the system's player.
    ActionReproduzir = new QAction(QStringLiteral("Reproduzir"), this);
    ActionReproduzir->setObjectName(QStringLiteral("ActionReproduzir"));
    ActionReproduzir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    BarraFerramentas->addAction(ActionReproduzir);
    connect(ActionReproduzir, &QAction::triggered, this, [this] { executar([this] { Reproduzir(); }); });
    // The action follows MusicaSelecionada, whose answer depends on the focused row, the selection
    // and the loaded data, hence the three connections below. The direct call at the end sets the
    // state before any signal arrives.
    const auto atualizar = [this] { ActionReproduzir->setEnabled(!MusicaSelecionada().isEmpty()); };
    connect(Grid, &TGridView::focusedRecordChanged, this, atualizar);
    connect(m_dm->cdsMusica, &TDataSet::dataSetChanged, this, atualizar);
    connect(Grid->View().selectionModel(), &QItemSelectionModel::selectionChanged, this, atualizar);
    atualizar();
}

// The key of the song to play, or empty when there is no single one: the data set is closed, the
// list has no such row, or two or more rows are selected.
QString TFormMusicaCon::MusicaSelecionada() const
{
    TQueryDataSet &ds = *m_dm->cdsMusica;
    if (!ds.Active())
        return {};
    const std::vector<int> linhas = Grid->SelectedRecords();
    // One song: the one selected, or the focused one when nothing is selected.
    const int linha = linhas.size() == 1 ? linhas.front() : (linhas.empty() ? Grid->FocusedRecord() : -1);
    // The upper limit matters as well as the -1: the row number comes from the grid and is checked
    // against the data set before it is used to read.
    if (linha < 0 || linha >= ds.RecordCount())
        return {};
    return ds.ValueAt(linha, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
}

void TFormMusicaCon::Reproduzir()
{
    const QString codigo = MusicaSelecionada();
    if (codigo.isEmpty())
        return;
    // As the editor's song search plays: the song read by its key into a module of its own, so
    // the consult's rows stay as they are.
    if (!m_player)
        m_player = new TMusicaDM(this);
    m_player->Reproduzir(codigo);
}

void TFormMusicaCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    for (TLookupComboBox *c : {ComboGravadora, ComboGrupo, ComboEstilo, ComboOrigem})
        c->Limpar();
    for (QComboBox *c :
         {ComboAnoInicio, ComboAnoFim, ComboRitmoInicio, ComboRitmoFim, ComboProgramaveis, ComboGravadas})
        c->setCurrentIndex(0);
    CheckOuvintes->setChecked(false);
    CheckExcluidas->setChecked(false);
}

void TFormMusicaCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TFiltrosMusica f;
    // isHidden() is true only for a box hidden on purpose, whereas isVisible() would also be false
    // while the window itself is not yet shown. A hidden box leaves the filter unset; a shown but
    // unticked one asks for songs with "0".
    if (!CheckOuvintes->isHidden())
        f.cadastradasOuvintes = CheckOuvintes->isChecked();
    f.anoInicio = musicaComboValor(ComboAnoInicio);
    f.anoFim = musicaComboValor(ComboAnoFim);
    f.ritmoInicio = musicaComboValor(ComboRitmoInicio).toInt();
    f.ritmoFim = musicaComboValor(ComboRitmoFim).toInt();
    f.gravadora = musicaChave(ComboGravadora);
    f.grupo = musicaChave(ComboGrupo);
    f.estilo = musicaChave(ComboEstilo);
    f.origem = musicaChave(ComboOrigem);
    f.programaveis = TFiltrosMusica::TSimNao(ComboProgramaveis->currentIndex());
    f.gravadas = TFiltrosMusica::TSimNao(ComboGravadas->currentIndex());
    f.excluidas = CheckExcluidas->isChecked();
    AplicarFiltrosMusica(*m_dm, f);
}

// With two or more rows selected the edit goes to the multiple edit dialog; with one or none the
// base class carries on as for a single song.
void TFormMusicaCon::Editar()
{
    if (Grid->SelectedRecords().size() >= 2) {
        executar([this] { EditarSelecionadas(); });
        return;
    }
    TFormBaseConsultaCadastro::Editar();
}

// Edits the selected songs together after a confirmation and the values dialog; declining either
// returns false with nothing changed.
bool TFormMusicaCon::EditarSelecionadas()
{
    const std::vector<int> linhas = Grid->SelectedRecords();
    if (!::Confirmar(QStringLiteral("Deseja realmente editar todas as músicas selecionadas?")))
        return false;
    TMusicaParam param;
    TFormMusicaEdicaoMultipla dialogo(this);
    dialogo.ObterParamDaMusica(&param);
    if (dialogo.exec() != mrOk)
        return false;
    TQueryDataSet &ds = *m_dm->cdsMusica;
    // Row numbers are turned into keys before anything is written, since EditarMusicas moves
    // through the data set and finds its songs by CODIGO.
    QStringList codigos;
    for (int linha : linhas)
        codigos << ds.ValueAt(linha, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
    // The list shows the songs as the server keeps them now, not what the grid had drawn, with
    // the place and the selection kept.
    ExecutarComCursorEspera([&] {
        GridUtils::ExecutarMantendoPosicaoGrid(*Grid, [&] {
            EditarMusicas(*m_dm, codigos, param);
            if (ds.Active() && ds.CanRefresh())
                ds.Refresh();
        });
    });
    return true;
}

// Opens the consult already filtered by a profile's values. It starts from the default filters, so
// what an earlier use left behind does not mix with the new values.
void TFormMusicaCon::AbrirPerfil(const QString &Grupo, const QString &Estilo, const QString &Origem,
                                 const QString &AnoIni, const QString &AnoFim, int RitmoIni, int RitmoFim,
                                 bool Gravadas)
{
    FiltroPadrao();
    ComboGrupo->SetValor(Grupo.isEmpty() ? TVariant::null() : TVariant(Grupo));
    ComboEstilo->SetValor(Estilo.isEmpty() ? TVariant::null() : TVariant(Estilo));
    ComboOrigem->SetValor(Origem.isEmpty() ? TVariant::null() : TVariant(Origem));
    const auto escolher = [](QComboBox *combo, const QString &texto) {
        const int i = texto.isEmpty() ? 0 : combo->findText(texto);
        combo->setCurrentIndex(i < 0 ? 0 : i);
    };
    escolher(ComboAnoInicio, AnoIni);
    escolher(ComboAnoFim, AnoFim);
    escolher(ComboRitmoInicio, RitmoIni > 0 ? QString::number(RitmoIni) : QString());
    escolher(ComboRitmoFim, RitmoFim > 0 ? QString::number(RitmoFim) : QString());
    ComboGravadas->setCurrentIndex(Gravadas ? 1 : 0);
    ComboProgramaveis->setCurrentIndex(1);
    // Both switches must be set before the window runs: the first keeps the default filters from
    // replacing the ones chosen above, the second searches as soon as it is shown.
    FiltroPadraoOnShow = false;
    PesquisarOnShow = true;
    ExecutarModal();
}

bool TFormMusicaCon::Novo(TQueryDataSet &)
{
    // A new song before any search: the data set opens empty to take it.
    if (!m_dm->cdsMusica->Active())
        m_dm->cdsMusica->OpenEmpty();
    auto *form = new TFormMusicaMan(this);
    // The editor works on the consult's own data module, so a new song goes into the data set that
    // the grid shows. The module must be given before Novo runs.
    form->SetDataModule(m_dm);
    return form->Novo(true);
}

// Opens the song editor on the consult's current song, in the same shared module as Novo.
bool TFormMusicaCon::Editar(TQueryDataSet &)
{
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(m_dm);
    return form->Editar(true);
}

// ---- song picker ----

TFormPesquisaMusica::TFormPesquisaMusica(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormPesquisaMusica"));
    setWindowTitle(QStringLiteral("Pesquisa de Música"));
    m_dm = new TMusicaDM(this);
    m_maisPedidas = new TDmPedidoMusicalMaisPedidas(this);
    SetDataSet(m_dm->cdsPesquisaMusica);
    // A picker: only the search and the choice (and a new song where the station allows it).
    for (QAction *a : {ActionEditar, ActionExcluir})
        if (a) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    configurarNovo();
    TMusicaGridViewStyles::Aplicar(*Grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
}

// Shows or hides "new song" according to the station's setting. Selecionar calls it again each
// time, because the shared form can outlive a change of that setting.
void TFormPesquisaMusica::configurarNovo()
{
    const bool permitido = musicaParamLigado("CADASTRO_MUSICA_OUVINTES");
    ActionNovo->setVisible(permitido);
    ActionNovo->setEnabled(permitido);
}

// Registers a new song from the picker and makes it the choice. The setting is tested here too, so
// a call that does not come from the action is also refused.
void TFormPesquisaMusica::Novo()
{
    if (!musicaParamLigado("CADASTRO_MUSICA_OUVINTES"))
        return;
    TQueryDataSet &musica = *m_dm->cdsMusica;
    // Closing and opening empty drops the songs loaded earlier, so the values read after the form
    // come from the song just registered.
    musica.Close();
    musica.OpenEmpty();
    auto *form = new TFormMusicaNovaOuvintes(this);
    form->SetDataModule(m_dm);
    if (!form->Novo(true))
        return;
    Codigo = CampoDe(musica, "CODIGO").AsString();
    Interprete = CampoDe(musica, "INTERPRETE").AsString();
    Nome = CampoDe(musica, "NOME").AsString();
    // Tells Selecionar that the choice is already in the three fields and must not be replaced by
    // the grid's current row.
    m_novaEscolhida = true;
    // The window closes itself only while it is being used to choose a song.
    if (Selecionando())
        Fechar(mrOk);
}

namespace {

// Holds the shared picker. The QPointer becomes null by itself when the form is destroyed, so no
// dangling pointer is left and Instancia can build a new one.
QPointer<TFormPesquisaMusica> &pesquisaMusicaInstancia()
{
    static QPointer<TFormPesquisaMusica> instancia;
    return instancia;
}

} // namespace

// Creates the picker at the first request and returns the same one afterwards. It has no parent to
// delete it; Liberar does that.
TFormPesquisaMusica *TFormPesquisaMusica::Instancia()
{
    QPointer<TFormPesquisaMusica> &instancia = pesquisaMusicaInstancia();
    if (!instancia)
        instancia = new TFormPesquisaMusica(nullptr);
    return instancia;
}

// Harmless when the picker was never created, since deleting a null pointer does nothing.
void TFormPesquisaMusica::Liberar()
{
    delete pesquisaMusicaInstancia().data();
}

bool TFormPesquisaMusica::Selecionar()
{
    return Selecionar(tpGeral);
}

// Runs the picker for one kind of search and returns true when a song with a key was chosen. The
// previous choice is cleared first, so its values cannot be taken for the new one.
bool TFormPesquisaMusica::Selecionar(TTipoPesquisa TipoPesquisa)
{
    // The results on screen were filtered for the other kind, so they are dropped; with the same
    // kind they stay for the next use.
    if (TipoPesquisa != m_tipo)
        m_dm->cdsPesquisaMusica->Close();
    m_tipo = TipoPesquisa;
    Codigo.clear();
    Interprete.clear();
    Nome.clear();
    m_novaEscolhida = false;
    configurarNovo();
    // For a listener's request the grid opens on the most requested songs, and a search by the
    // user replaces them.
    if (m_tipo == tpPedidoMusical) {
        m_maisPedidas->Abrir(500);
        mostrarNaGrade(m_maisPedidas->cdsMaisPedidas);
    }
    // Runs when the method returns or throws, after the choice has been read below. It returns the
    // grid to the search results and closes the most requested list, which must still be open
    // while the chosen row is read.
    const auto voltar = qScopeGuard([this] { AntesDePesquisar(); });
    if (!TFormBaseConsultaCadastro::Selecionar())
        return false;
    // A song just registered here is the choice.
    if (m_novaEscolhida)
        return !Codigo.isEmpty();
    // The chosen row: of the most requested songs while they are shown, else of the results.
    TQueryDataSet &lista = *m_maisPedidas->cdsMaisPedidas;
    TQueryDataSet &ds = lista.Active() && !lista.IsEmpty() ? lista : *m_dm->cdsPesquisaMusica;
    Codigo = ds.FieldByName(QStringLiteral("CODIGO")).AsString();
    Interprete = ds.FieldByName(QStringLiteral("INTERPRETE")).AsString();
    Nome = ds.FieldByName(QStringLiteral("NOME")).AsString();
    return !Codigo.isEmpty();
}

void TFormPesquisaMusica::mostrarNaGrade(TQueryDataSet *ds)
{
    // Already showing this list: the columns and the focused row are left alone.
    if (Grid->DataSet() == ds)
        return;
    Grid->SetDataSet(ds);
    // The columns are built from the fields of the data set just assigned, so this has to follow
    // SetDataSet.
    Grid->Controller().CriarColunasDosCampos(Grid->objectName());
    Grid->AplicarColunas();
    Grid->SetHeaderVisible(true);
    Grid->FocarPrimeiraLinha();
}

// Besides preceding a search, this is the cleanup that Selecionar runs on its way out. With the
// most requested list already closed, the part below does nothing, so repeated calls do no harm.
void TFormPesquisaMusica::AntesDePesquisar()
{
    TFormBaseConsultaCadastro::AntesDePesquisar();
    // A search shows its own results again.
    if (m_maisPedidas->cdsMaisPedidas->Active()) {
        // The grid is moved to the other data set before this one is closed, so it is not left
        // showing a closed list.
        mostrarNaGrade(m_dm->cdsPesquisaMusica);
        m_maisPedidas->cdsMaisPedidas->Close();
    }
}

// Adds the conditions of the current kind of search: songs whose CDS_ID is null for tpSemCD, and
// the request rules for tpPedidoMusical, with a station setting deciding whether only recorded
// songs are asked for. tpGeral adds nothing to the base filters.
void TFormPesquisaMusica::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    if (m_tipo == tpSemCD)
        m_dm->cdsPesquisaMusica->AddCondition(QStringLiteral("CDS_ID"), qcIsNull);
    else if (m_tipo == tpPedidoMusical)
        m_dm->AdicionarCondicoesPedidoMusical(musicaParamLigado("MusicaGravadaPedidoMusical"));
}
