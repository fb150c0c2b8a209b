#pragma once

// What the editor of a station without breaks shows, without widgets: the grid model over the
// day break (its rows keep pointing at their insertions under any sort of the view), the alert
// tree's groups and texts built from one clash check, the titles not yet programmed (the
// worker's query and the insertions made from its rows) and the day's totals.
//
//   TInsercoesSemBreakModel modelo;  modelo.SetBreak(&dia.Break(0));
//   TProgComChoques choques(ambiente);  choques.VerificarChoques(dia.Break(0).Insercoes());
//   for (const TGrupoAlerta &g : TAlertasSemBreak::Montar(choques)) ...

#include "ProgComChoques.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TBreakCom;
class TInsercao;
class TInsercaoList;
class TProgCom;
class TRpcChannel;
class TRpcMessage;

// ---- the grid -----------------------------------------------------------------------------

class TInsercoesSemBreakModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColuna {
        colID,
        colContratoID,
        colTituloID,
        colPrograma,
        colHorario,
        colCliente,
        colTitulo,
        colRamo,
        colApresentador,
        colMaterial,
        colTempo,
        colDeterminado,
        colCalhau,
        colVinheta,
        colAssociado,
        colCount
    };
    // The row of the day break an index of this model shows.
    static constexpr int PapelInsercao = Qt::UserRole + 1;
    static constexpr int PapelOrdem = Qt::UserRole + 2;
    // Drags inside the grid carry the source row; drags from the alert tree the item's address.
    static inline const QString MimeLinha = QStringLiteral("application/x-orbenta-insercao-linha");
    static inline const QString MimeNaoProgramado = QStringLiteral("application/x-orbenta-nao-programado");

    explicit TInsercoesSemBreakModel(QObject *parent = nullptr);

    // Refills from the break (none: empty).
    void SetBreak(TBreakCom *bk);
    TBreakCom *Break() const { return m_break; }
    TInsercao *Insercao(int linha) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // Accepting a drop is the editor's: it maps the target row and changes the day.
    std::function<bool(const QMimeData *, int linhaDestino)> AoSoltar;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    TBreakCom *m_break = nullptr;
};

// ---- the alert tree -----------------------------------------------------------------------

struct TItemAlerta
{
    QString Texto;
    TInsercao *Insercao = nullptr;
};

struct TGrupoAlerta
{
    QString Titulo;
    bool Selecionado = false;
    std::vector<TItemAlerta> Itens;
};

namespace TAlertasSemBreak {
// The groups of the clashes of one check, in the tree's order; a kind without clashes has none.
std::vector<TGrupoAlerta> Montar(const TProgComChoques &choques);
// "Alertas (%d)": the sum of the four kinds.
QString TituloPainel(const TProgComChoques &choques);
QString DescricaoAlerta(const TChoqueComercial &c);
} // namespace TAlertasSemBreak

// ---- titles not programmed ----------------------------------------------------------------

struct TLinhaNaoProgramado
{
    QString TituloID, Titulo, RamoID, ProgramaID, Programa, TituloAssociado, RamoDescricao, Cliente, Posicionamento;
    std::int64_t Tempo = 0;
    int Posicao = 0;
    int Diferenca = 0;
};

namespace TNaoProgramados {
// The day's titles still short of insertions ("dspTitulosNaoProgramados"), over the worker's
// own message.
std::vector<TLinhaNaoProgramado> Consultar(TRpcMessage &message, TRpcChannel &channel, const QDate &data);
// One insertion per missing one (DIFERENCA of each row) into `lista`, which owns them; stops at
// once when `parar` is set. Gives how many were made.
int CriarInsercoes(const std::vector<TLinhaNaoProgramado> &linhas, const QDate &data, TInsercaoList &lista,
                   const std::atomic<bool> *parar = nullptr);
inline QString TituloRaiz(int n)
{
    return n < 0 ? QStringLiteral("Titulos não programados ()") : QStringLiteral("Titulos não programados (%1)").arg(n);
}
} // namespace TNaoProgramados

// ---- totals -------------------------------------------------------------------------------

struct TTotaisDiaTextos
{
    QString Total;
    QString Calhau;
};
TTotaisDiaTextos TotaisDia(const TProgCom &prog);
