/*
 * Supplies the data behind the screen for a day without breaks. TInsercoesSemBreakModel shows the
 * insertions of one break as a table and passes drops on to the AoSoltar callback instead of
 * moving rows itself. TAlertasSemBreak turns a set of detected clashes into titled groups of lines
 * that point back at the insertions. TNaoProgramados fetches the titles not programmed on a date,
 * and its second step turns those rows into new insertions in a list. TotaisDia formats the day's
 * occupied time. Table and alerts work on pointers to existing insertions, so these must outlive
 * them.
 */
#include "ProgComSemBreakDados.h"

#include "BreakCom.h"
#include "ComercialTypes.h"
#include "Insercao.h"
#include "ProgCom.h"

#include "core/RemoteDataSetProvider.h"
#include "core/TimeFormat.h"
#include "data/DataPacket.h"
#include "data/Params.h"
#include "rpc/RpcMessage.h"

#include "base/DateTime.h"

#include <QMimeData>

#include <optional>

// ---- the grid -----------------------------------------------------------------------------

TInsercoesSemBreakModel::TInsercoesSemBreakModel(QObject *parent) : QAbstractTableModel(parent) {}

// The model stores the pointer and reads the break live; null gives an empty grid. The reset makes
// views drop indexes that belonged to the former break. Insertions added to or removed from the
// break directly send no signal from here.
void TInsercoesSemBreakModel::SetBreak(TBreakCom *bk)
{
    beginResetModel();
    m_break = bk;
    endResetModel();
}

// Null for no break or a row out of range, so `data` can pass any index, even an invalid one whose
// row is -1.
TInsercao *TInsercoesSemBreakModel::Insercao(int linha) const
{
    if (!m_break || linha < 0 || linha >= m_break->Insercoes().Count())
        return nullptr;
    return m_break->Insercoes().Items(linha);
}

int TInsercoesSemBreakModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_break ? 0 : m_break->Insercoes().Count();
}

int TInsercoesSemBreakModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TInsercoesSemBreakModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by the column constants: a new column needs its title at the same position.
    static const char *const titulos[colCount] = {
        "ID",           "Contrato", "Título ID", "Programa",    "Horário", "Cliente", "Título",   "Ramo de Atividade",
        "Apresentador", "Material", "Tempo",     "Determinado", "Calhau",  "Vinheta", "Associado"};
    return section >= 0 && section < colCount ? QString::fromUtf8(titulos[section]) : QVariant();
}

QVariant TInsercoesSemBreakModel::data(const QModelIndex &index, int role) const
{
    const TInsercao *i = Insercao(index.row());
    if (!i)
        return {};
    // The insertion's address travels as an integer, the same for every column; it holds only
    // while the insertion exists.
    if (role == PapelInsercao)
        return QVariant::fromValue(quintptr(i));
    const bool vinheta = i->Tipo() == tiVinhetaIntra || i->Tipo() == tiVinhetaAbre || i->Tipo() == tiVinhetaFecha;
    const int c = index.column();
    // An empty optional means an ordinary text column, which false could not say: an unticked
    // Calhau still has to be handled as a check column.
    const auto logico = [&]() -> std::optional<bool> {
        switch (c) {
        case colDeterminado: return i->Determinado;
        case colCalhau: return i->CalhauDeTitulo;
        case colVinheta: return vinheta;
        case colAssociado: return !i->TituloAssociado.isEmpty();
        default: return std::nullopt;
        }
    }();
    if (logico) {
        if (role == Qt::CheckStateRole)
            return *logico ? Qt::Checked : Qt::Unchecked;
        // Sorts unticked (0) before ticked (1); the other roles return nothing, so no text appears
        // beside the box.
        if (role == PapelOrdem)
            return int(*logico);
        return {};
    }
    // The two time columns sort by their frame count, not their formatted text; the rest fall
    // through to the display text.
    if (role == PapelOrdem) {
        if (c == colHorario)
            return qint64(i->Previsao);
        if (c == colTempo)
            return qint64(i->Tempo);
        role = Qt::DisplayRole;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (c) {
    case colID: return i->ID;
    case colContratoID: return i->ContratoID;
    case colTituloID: return i->TituloID;
    case colPrograma: return i->ProgramaNome;
    case colHorario: return TTimeFormat::FramesToTimeCode(i->Previsao);
    case colCliente: return i->ClienteNome;
    case colTitulo: return i->Titulo;
    case colRamo: return i->RamoDescricao;
    case colApresentador: return i->Locutor().Nome();
    case colMaterial: return i->MaterialDescricao;
    case colTempo: return TTimeFormat::FramesToTimeCode(i->Tempo);
    default: return {};
    }
}

Qt::ItemFlags TInsercoesSemBreakModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

QStringList TInsercoesSemBreakModel::mimeTypes() const
{
    return {MimeLinha, MimeNaoProgramado};
}

QMimeData *TInsercoesSemBreakModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *m = new QMimeData;
    // Only the first index's row is carried, as decimal text (row 12 becomes "12"), so a drag
    // stands for one insertion and the receiver must look it up in the same break.
    m->setData(MimeLinha, QByteArray::number(indexes.first().row()));
    return m;
}

bool TInsercoesSemBreakModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                              const QModelIndex &parent) const
{
    // Only over a data cell.
    return parent.isValid() && data && (data->hasFormat(MimeLinha) || data->hasFormat(MimeNaoProgramado));
}

bool TInsercoesSemBreakModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                           const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent) || !AoSoltar)
        return false;
    // On a drop over a cell Qt passes row and column as -1, so the target comes from `parent`. The
    // callback's answer tells Qt whether the drop was taken.
    return AoSoltar(data, parent.row());
}

// ---- the alert tree -----------------------------------------------------------------------

namespace {

// Either side of a clash may be null, but not both: DescricaoAlerta dereferences the result.
const TInsercao *alertaPrimeira(const TChoqueComercial &c)
{
    return c.Insercao1 ? c.Insercao1 : c.Insercao2;
}

} // namespace

QString TAlertasSemBreak::DescricaoAlerta(const TChoqueComercial &c)
{
    const TInsercao *a = alertaPrimeira(c);
    QString t = TTimeFormat::FramesToTimeCode(a->Previsao) + u' ' + a->AsString();
    if (c.Insercao1 && c.Insercao2)
        t += QStringLiteral(", ") + c.Insercao2->AsString();
    return t;
}

std::vector<TGrupoAlerta> TAlertasSemBreak::Montar(const TProgComChoques &choques)
{
    std::vector<TGrupoAlerta> grupos;
    // Shared by the two lists whose clashes may miss one side. An empty list adds no group;
    // otherwise %1 in the title becomes the count, as in "Apresentador (3)".
    const auto pares = [&](const TProgComChoques::TLista &l, const char *titulo, bool selecionado) {
        if (l.empty())
            return;
        TGrupoAlerta g{QString::fromUtf8(titulo).arg(l.size()), selecionado, {}};
        for (const auto &c : l)
            g.Itens.push_back({DescricaoAlerta(*c), const_cast<TInsercao *>(alertaPrimeira(*c))});
        grupos.push_back(std::move(g));
    };
    pares(choques.ChoquesRamo, "Ramo de Atividade (%1)", true);
    pares(choques.ChoquesApresentador, "Apresentador (%1)", false);
    if (!choques.ChoquesAssociado.empty()) {
        TGrupoAlerta g{QStringLiteral("Associados (%1)").arg(choques.ChoquesAssociado.size()), true, {}};
        // These lines describe the second insertion alone, so Insercao2 must be set in this list.
        for (const auto &c : choques.ChoquesAssociado)
            g.Itens.push_back(
                {TTimeFormat::HoraMinutoSegundoComPontos(c->Insercao2->Previsao) + u' ' + c->Insercao2->AsString(),
                 c->Insercao2});
        grupos.push_back(std::move(g));
    }
    if (!choques.ChoquesHorariosDeterminados.empty()) {
        TGrupoAlerta g{
            QStringLiteral("Determinados fora de horário (%1)").arg(choques.ChoquesHorariosDeterminados.size()),
            true,
            {}};
        // Shows the forecast time first and the insertion's own Horario in brackets, so the two
        // can be compared; Insercao2 must be set here too.
        for (const auto &c : choques.ChoquesHorariosDeterminados)
            g.Itens.push_back({TTimeFormat::FramesToTimeCode(c->Insercao2->Previsao) + u' ' + c->Insercao2->AsString()
                                   + QStringLiteral(" (") + TTimeFormat::HoraMinutoComPontos(c->Insercao2->Horario)
                                   + u')',
                               c->Insercao2});
        grupos.push_back(std::move(g));
    }
    return grupos;
}

QString TAlertasSemBreak::TituloPainel(const TProgComChoques &choques)
{
    return QStringLiteral("Alertas (%1)").arg(choques.Total());
}

// ---- titles not programmed ----------------------------------------------------------------

std::vector<TLinhaNaoProgramado> TNaoProgramados::Consultar(TRpcMessage &message, TRpcChannel &channel,
                                                            const QDate &data)
{
    TParams params;
    params.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(data)));
    TRemoteDataSetProvider provider(message, channel);
    const TColumnStore store =
        TDataPacket::decode(provider.GetRecords(QStringLiteral("dspTitulosNaoProgramados"), params, QString()));
    // Column positions are looked up once by name, before the rows, so the server may order them
    // freely.
    const auto coluna = [&](const char *nome) { return store.indexOf(QString::fromLatin1(nome)); };
    const int titulo = coluna("TITULO_ID"), nome = coluna("TITULO"), tempo = coluna("TEMPO"), ramo = coluna("RAMO_ID"),
              programa = coluna("PROGRAMA_ID"), programaNome = coluna("PROGRAMA"),
              associado = coluna("TITULO_ASSOCIADO"), posicao = coluna("POSICAO"),
              ramoDescricao = coluna("RAMO_DESCRICAO"), cliente = coluna("CLIENTE"),
              posicionamento = coluna("POSICIONAMENTO"), diferenca = coluna("DIFERENCA");
    std::vector<TLinhaNaoProgramado> linhas;
    for (std::uint32_t r = 0; r < store.rowCount(); ++r) {
        TLinhaNaoProgramado l;
        // Codes are trimmed here; Posicionamento is not, and CriarInsercoes trims it when it needs
        // it.
        l.TituloID = store.value(titulo, r).toString().trimmed();
        l.Titulo = store.value(nome, r).toString();
        l.Tempo = store.value(tempo, r).toInt();
        l.RamoID = store.value(ramo, r).toString().trimmed();
        l.ProgramaID = store.value(programa, r).toString().trimmed();
        l.Programa = store.value(programaNome, r).toString();
        l.TituloAssociado = store.value(associado, r).toString().trimmed();
        l.Posicao = int(store.value(posicao, r).toInt());
        l.RamoDescricao = store.value(ramoDescricao, r).toString();
        l.Cliente = store.value(cliente, r).toString();
        l.Posicionamento = store.value(posicionamento, r).toString();
        l.Diferenca = int(store.value(diferenca, r).toInt());
        linhas.push_back(l);
    }
    return linhas;
}

int TNaoProgramados::CriarInsercoes(const std::vector<TLinhaNaoProgramado> &linhas, const QDate &data,
                                    TInsercaoList &lista, const std::atomic<bool> *parar)
{
    int n = 0;
    // Diferenca is how many insertions the row yields: 3 adds three alike, zero or a negative
    // value none.
    for (const TLinhaNaoProgramado &l : linhas)
        for (int k = 0; k < l.Diferenca; ++k) {
            // Tested before each insertion, so a stop leaves the ones already added in `lista` and
            // returns their number; a null `parar` means no stopping.
            if (parar && parar->load())
                return n;
            auto *ins = new TInsercao;
            ins->TituloID = l.TituloID;
            ins->Titulo = l.Titulo;
            ins->Tempo = l.Tempo;
            ins->RamoID = l.RamoID;
            ins->ProgramaID = l.ProgramaID;
            ins->ProgramaNome = l.Programa;
            ins->TituloAssociado = l.TituloAssociado;
            ins->TituloPosicao = l.Posicao;
            ins->RamoDescricao = l.RamoDescricao;
            ins->ClienteNome = l.Cliente;
            ins->Data = data;
            // A blank positioning counts as "L".
            ins->Posicionamento = TOPECUtils::Posicionamento(
                l.Posicionamento.trimmed().isEmpty() ? QStringLiteral("L") : l.Posicionamento.trimmed());
            lista.Add(ins);
            ++n;
        }
    return n;
}

// ---- totals -------------------------------------------------------------------------------

TTotaisDiaTextos TotaisDia(const TProgCom &prog)
{
    const TTempoOcupado o = prog.TempoOcupado();
    const std::int64_t max = prog.TempoMax();
    TTotaisDiaTextos t;
    // Whole-number percentage, multiplied before dividing so the fraction is not lost: 45 of 60
    // gives 4500 / 60 = 75%. A day with no maximum shows 0% instead of dividing by zero.
    t.Total = TTimeFormat::FramesToTimeCode(o.Total) + QStringLiteral(" / ")
              + TTimeFormat::HoraMinutoSegundoComPontos(max) + QStringLiteral(" (")
              + QString::number(max > 0 ? o.Total * 100 / max : 0) + QStringLiteral("%)");
    // Filler is measured against the occupied time, not the maximum: 10 of 45 gives 1000 / 45 =
    // 22%, cut and not rounded.
    t.Calhau = TTimeFormat::FramesToTimeCode(o.Calhau) + QStringLiteral(" (")
               + QString::number(o.Total > 0 ? o.Calhau * 100 / o.Total : 0) + QStringLiteral("%)");
    return t;
}
