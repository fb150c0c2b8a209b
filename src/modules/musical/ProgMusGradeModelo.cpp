// The schedule editor's grid model and its mirror for export and print (ProgMusicalForm.h).

#include "ProgMusicalForm.h"

#include "BuscaMusicaForm.h"
#include "ConfirmaChoqueForm.h"
#include "DmCadastrosMusica.h"
#include "ItemProgramaArquivoCon.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicaRegras.h"
#include "ProgMusChoques.h"
#include "ProgMusData.h"
#include "ProgMusDialogos.h"
#include "ProgMusFonte.h"
#include "ProgMusStyles.h"

#include "comercial/DmItemPrograma.h"
#include "comercial/ProgMus.h"

#include "core/ClientConnection.h"
#include "rpc/RpcChannel.h"
#include "core/LookupData.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <QScopeGuard>

#include <set>

namespace {

using namespace ProgMusCodigo;

// The data under this type is the dragged row's number as decimal text, written by mimeData and
// read back by the two drop methods. Drags without this type are refused.
const QString progMusFormMime = QStringLiteral("application/x-orbenta-progmus-linha");

QString progMusFormTempo(std::int64_t frames)
{
    return TTimeFormat::FramesToStringMMSS(frames);
}

// The forecast start is a time code of the day (hh:mm:ss and the frame at the station's rate).
QString progMusFormPrevisao(std::int64_t frames)
{
    return TTimeFormat::FramesToTimeCode(frames);
}

} // namespace

// ---- grid model -------------------------------------------------------------------------------

void TProgMusGradeModelo::Definir(TProgMusDia linhas)
{
    // A full reset makes the views drop their selection and current row, so a caller that wants to
    // keep them has to restore them afterwards.
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

// The marked slot is kept as hour and position, not as a row number, so the mark still finds its
// line after Definir has loaded rows in another order. All cells are announced as changed, which
// clears the old mark and draws the new one without searching for either; with no rows there is no
// valid index to announce.
void TProgMusGradeModelo::SetTroca(int hora, int posicao)
{
    m_trocaHora = hora;
    m_trocaPosicao = posicao;
    if (!m_linhas.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, cColunas - 1), {Qt::FontRole});
}

int TProgMusGradeModelo::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TProgMusGradeModelo::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cColunas;
}

QVariant TProgMusGradeModelo::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles are in the order of the column constants used by data(), so a new column needs
    // its title at the same place here. The export, the print and the column menu take their
    // captions from here too.
    static const char *const titulos[cColunas] = {"Previsão",    "Intérprete / Programa",
                                                  "Nome / Item", "Tempo",
                                                  "Perfil",      "Hora",
                                                  "Posição",     "Ritmo",
                                                  "Arquivo",     "CD",
                                                  "Autor",       "Introdução",
                                                  "Automático"};
    return section >= 0 && section < cColunas ? QString::fromUtf8(titulos[section]) : QVariant();
}

QVariant TProgMusGradeModelo::data(const QModelIndex &index, int role) const
{
    // The row is checked against the lines as well, so an index past the current rows gives an
    // empty value instead of reading beyond the vector.
    if (!index.isValid() || index.row() >= int(m_linhas.size()))
        return {};
    const TProgMusLinha &l = m_linhas[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case cPrevisao: return progMusFormPrevisao(l.previsao);
        case cInterprete: return l.descricaoCalc;
        // Lines of the other codes leave this column blank; their text is in descricaoCalc, one
        // column before.
        case cNome: return l.codigo == Musica || l.codigo == ItemPrograma ? l.nome : QString();
        // A missing time is blank, but a time of zero is shown, unlike the rhythm and the
        // introduction below, where zero or less is blank.
        case cTempo: return l.tempoCalc ? progMusFormTempo(*l.tempoCalc) : QString();
        case cPerfil: return l.perfilDescricao;
        case cHora: return l.hora;
        case cPosicao: return l.posicao;
        case cRitmo: return l.ritmo > 0 ? QVariant(l.ritmo) : QVariant();
        case cArquivo: return l.arquivoNome;
        case cCD: return l.cd;
        case cAutor: return l.autor;
        case cIntroducao: return l.introducao > 0 ? progMusFormTempo(l.introducao) : QString();
        default: return {};
        }
    }
    // Only this column answers the check role. The export mirror relies on that to tell a tick
    // from text.
    if (role == Qt::CheckStateRole && index.column() == cAutomatico)
        return l.automatico ? Qt::Checked : Qt::Unchecked;
    // "=" and "K" have no style and keep the grid's colours.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        const TEstiloGradeMusical &e = GetDmProgMusStyles().Estilo(QChar::fromLatin1(l.codigo));
        const QColor c = role == Qt::BackgroundRole ? e.fundo : e.texto;
        // An invalid colour becomes an empty value, which makes the view fall back to its own.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    // The column is not tested, so the whole line of the marked slot turns italic.
    if (role == Qt::FontRole && l.hora == m_trocaHora && l.posicao == m_trocaPosicao) {
        QFont f;
        f.setItalic(true);
        return f;
    }
    return {};
}

Qt::ItemFlags TProgMusGradeModelo::flags(const QModelIndex &index) const
{
    // An invalid index is the space outside the rows. It has to accept drops for the view to offer
    // a drop between or below lines, which canDropMimeData then judges.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TProgMusGradeModelo::mimeTypes() const
{
    return {progMusFormMime};
}

QMimeData *TProgMusGradeModelo::mimeData(const QModelIndexList &indexes) const
{
    // Only the row of the first index travels: a selected line gives one index per column, and a
    // drag of several lines still moves just one.
    if (indexes.isEmpty())
        return nullptr;
    auto *m = new QMimeData;
    m->setData(progMusFormMime, QByteArray::number(indexes.first().row()));
    return m;
}

bool TProgMusGradeModelo::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                          const QModelIndex &parent) const
{
    if (!data || !data->hasFormat(progMusFormMime))
        return false;
    const int destino = parent.isValid() ? parent.row() : row;
    return ProgMusEdicao::PodeArrastar(m_linhas, data->data(progMusFormMime).toInt(), destino);
}

bool TProgMusGradeModelo::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                       const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int origem = data->data(progMusFormMime).toInt();
    const int destino = parent.isValid() ? parent.row() : row;
    // The editor reloads the model; that must not happen inside the view's drop handling.
    QTimer::singleShot(0, this, [this, origem, destino] {
        if (OnSoltar)
            OnSoltar(origem, destino);
    });
    // False tells the view that nothing was moved, so it does not remove the source line after a
    // move drag; the move itself is left to OnSoltar.
    return false;
}

// ---- export, print and columns ----------------------------------------------------------------

TProgMusGradeEspelho::TProgMusGradeEspelho(const QTableView &view, QWidget *owner)
    : QObject(owner), m_dados(std::make_unique<TDataSet>())
{
    // Copies what the view shows into an in-memory data set and puts a hidden TGridView over it,
    // because the export and print helpers work on that kind of grid. Later changes in the view do
    // not reach the copy.
    const QAbstractItemModel *m = view.model();
    std::vector<int> colunas;
    for (int v = 0; v < view.horizontalHeader()->count(); ++v) {
        // Goes by the place on screen: if the user has moved column 5 to the front, it becomes C0.
        // Hidden columns are left out.
        const int c = view.horizontalHeader()->logicalIndex(v);
        if (!view.isColumnHidden(c))
            colunas.push_back(c);
    }
    // Field "C" plus i always belongs to colunas[i]; filling the rows and copying the widths below
    // count on the same numbering.
    for (std::size_t i = 0; i < colunas.size(); ++i)
        m_dados->AddField(QStringLiteral("C%1").arg(i), TFieldType::ftString, 250)
            .SetDisplayLabel(m->headerData(colunas[i], Qt::Horizontal, Qt::DisplayRole).toString());
    m_dados->CreateDataSet();
    for (int r = 0; r < m->rowCount(); ++r) {
        m_dados->Append();
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            const QModelIndex idx = m->index(r, colunas[i]);
            // A valid check state marks a tick column, written as "Sim" or left blank; other cells
            // give their display text.
            const QVariant marca = m->data(idx, Qt::CheckStateRole);
            const QString texto = marca.isValid() ? (marca.toInt() == Qt::Checked ? QStringLiteral("Sim") : QString())
                                                  : m->data(idx, Qt::DisplayRole).toString();
            if (!texto.isEmpty())
                m_dados->FieldByName(QStringLiteral("C%1").arg(i)).SetAsString(texto);
        }
        m_dados->Post();
    }
    m_dados->First();
    m_grid = new TGridView(owner);
    m_grid->hide();
    m_grid->SetDataSet(m_dados.get());
    m_grid->Controller().CriarColunasDosCampos(QStringLiteral("GridEspelho"));
    // Expects the columns just made to follow the field order. Widths have a floor of 40: a column
    // 25 wide becomes 40, one 120 wide stays 120.
    for (std::size_t i = 0; i < colunas.size(); ++i)
        m_grid->Controller().Column(int(i)).width = std::max(40, view.columnWidth(colunas[i]));
    m_grid->AplicarColunas();
}

TProgMusGradeEspelho::~TProgMusGradeEspelho()
{
    // The grid points at m_dados, so it goes here, before the members are destroyed, and not later
    // with its parent widget.
    delete m_grid;
}

void TProgMusGradeEspelho::Exportar(const QTableView &view, QWidget *owner, const QString &titulo)
{
    // The mirror lives only for this call, so the export must be done with the grid when it
    // returns.
    TProgMusGradeEspelho espelho(view, owner);
    GridUtils::ExportarGrid(espelho.Grid(), tgeXlsx, titulo);
}

void TProgMusGradeEspelho::Imprimir(const QTableView &view, QWidget *owner, const QString &titulo)
{
    TProgMusGradeEspelho espelho(view, owner);
    IPrintControl *print = PrintControl::CriarParaGrid(&espelho, espelho.Grid(), false);
    // Without a print control the caller gets an exception, and unwinding destroys the mirror and
    // its hidden grid.
    if (!print)
        throw EValidationError(QStringLiteral("Impressão indisponível."));
    print->PrintPreview(titulo);
}

void ProgMusPersonalizarColunas(QTableView &view, const QList<int> &oferecidas)
{
    QHeaderView *h = view.horizontalHeader();
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The handler outlives this call, so the column list is captured by copy. The view is captured
    // by reference, which holds because it is also the connection's context: the connection ends
    // with it.
    QObject::connect(h, &QWidget::customContextMenuRequested, &view, [&view, h, oferecidas](const QPoint &p) {
        QMenu menu(&view);
        const QAbstractItemModel *m = view.model();
        for (int c = 0; c < m->columnCount(); ++c) {
            // Columns not offered have no menu entry, so the user can neither hide them nor bring
            // them back from here.
            if (!oferecidas.contains(c))
                continue;
            QAction *a = menu.addAction(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            // The tick is set before the connection below, so showing the current state does not
            // count as a toggle.
            a->setChecked(!view.isColumnHidden(c));
            QObject::connect(a, &QAction::toggled, &view,
                             [&view, c](bool visivel) { view.setColumnHidden(c, !visivel); });
        }
        // Blocks until the menu closes, which lets the menu and its actions be local; a toggle
        // takes effect on the view at once.
        menu.exec(h->mapToGlobal(p));
    });
}
