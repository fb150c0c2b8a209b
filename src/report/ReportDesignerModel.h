#pragma once

// What the report designer edits, apart from its widgets: the layout, the selection (one page,
// a band of it, or objects of its bands), the typed properties of the selection, and an undo
// stack that holds every change. Every edit is one undo step that keeps the whole layout before
// and after, so undo can never leave a half-applied change; a mouse drag is applied live
// (IniciarEdicao / EditarProvisorio) and becomes one step when the button is let go.
//
// The design view stacks the bands of a page down the paper, each under a caption strip; the
// geometry functions give every band and object its rectangle in millimetres of that view.
//
//   TReportDesignerModel model(report.Layout());
//   model.SelecionarObjetos(0, {{1, 0}});
//   model.MoverSelecao({5, 0});          // one step
//   model.PilhaDesfazer()->undo();       // back where it was

#include "ReportLayout.h"

#include <QObject>
#include <QVariant>

#include <functional>

class QUndoStack;

class TReportDesignerModel : public QObject
{
    Q_OBJECT
public:
    // What the inspector stands on: a page, a band of it or an object of that band.
    struct TSelecao
    {
        int page = -1;
        int band = -1;
        int object = -1;
        bool operator==(const TSelecao &) const = default;
    };
    // An object of the selected page.
    struct TObjetoRef
    {
        int band = -1;
        int object = -1;
        bool valido() const { return band >= 0 && object >= 0; }
        bool operator==(const TObjetoRef &) const = default;
    };
    enum TTipoPropriedade { tpTexto, tpNumero, tpInteiro, tpBooleano, tpEscolha, tpMemo };
    struct TInfoPropriedade
    {
        QString nome;
        QString rotulo;
        TTipoPropriedade tipo = tpTexto;
        QStringList escolhas;
    };

    // The caption strip above each band in the design view, and the gap below the last band.
    static constexpr double FaixaTitulo = 5.0;

    explicit TReportDesignerModel(const TReportLayout &layout, QObject *parent = nullptr);
    ~TReportDesignerModel() override;

    const TReportLayout &Layout() const { return m_layout; }
    // Another layout (a file opened, the compiled layout restored): the undo history goes.
    void Reiniciar(const TReportLayout &layout);
    QUndoStack *PilhaDesfazer() const { return m_pilha; }
    // Changed since it was loaded or last saved (undoing back to that point clears it).
    bool Modificado() const;
    void MarcarSalvo();

    // ---- selection
    TSelecao Selecao() const { return m_selecao; }
    // The page the design view shows: the selected one, else the first.
    int PaginaAtual() const { return m_selecao.page >= 0 ? m_selecao.page : (m_layout.pages.isEmpty() ? -1 : 0); }
    QList<TObjetoRef> ObjetosSelecionados() const { return m_objetos; }
    bool Selecionado(TObjetoRef ref) const { return m_objetos.contains(ref); }
    void Selecionar(int page, int band = -1, int object = -1);
    // Several objects of one page; the first is the one the inspector shows.
    void SelecionarObjetos(int page, const QList<TObjetoRef> &objetos);
    // Shift-click: adds the object to the selection or takes it out.
    void AlternarObjeto(int page, TObjetoRef ref);

    // ---- properties of the selection by name ("name", "height", "text", "font.bold", "x" ...).
    // False for a name the selection does not have or a value it refuses (a negative height ...).
    QList<TInfoPropriedade> InfoPropriedades() const;
    QStringList Propriedades() const;
    QVariant Propriedade(const QString &nome) const;
    bool DefinirPropriedade(const QString &nome, const QVariant &valor);

    // ---- structure: a band goes after the selected band of the selected page, an object into
    // the selected band; names are made unique.
    void AdicionarBanda(TBandType tipo);
    void AdicionarObjeto(TObjectKind tipo);
    // A memo holding `texto` at a point of the design view; false outside every band.
    bool InserirMemo(const QString &texto, int page, QPointF pontoMm);
    // A memo holding `texto` in the selected band, or else the first data band of the data set the
    // expression names, or else the first band; below the objects already there.
    bool InserirMemo(const QString &texto);
    void ExcluirSelecao();
    // A new empty page with the paper and margins of the current one, selected.
    void AdicionarPagina();
    QString NomeUnico(const QString &base) const;

    // ---- geometry edits, each one undo step
    void MoverSelecao(QPointF deltaMm);
    bool DefinirRetangulo(int page, TObjetoRef ref, const QRectF &rectMm);
    bool DefinirAlturaBanda(int page, int band, double alturaMm);
    // A drag: the changes show at once and become one undo step named `texto` at the end.
    void IniciarEdicao();
    void EditarProvisorio(const std::function<void(TReportLayout &)> &mudanca);
    void ConcluirEdicao(const QString &texto);
    bool EditandoProvisorio() const { return m_editando; }

    // ---- design-view geometry (mm)
    QSizeF TamanhoDesenho(int page) const;
    QRectF RetanguloBanda(int page, int band) const; // the band's body, below its caption
    QRectF RetanguloTitulo(int page, int band) const; // the caption strip
    QRectF RetanguloObjeto(int page, TObjetoRef ref) const;
    int BandaEm(int page, QPointF pontoMm) const; // caption or body; -1 outside
    // The topmost object under the point (lines within `tolerancia`); invalid when none.
    TObjetoRef ObjetoEm(int page, QPointF pontoMm, double tolerancia = 1.0) const;
    QList<TObjetoRef> ObjetosEm(int page, const QRectF &areaMm) const;

    const TReportPage *pagina(int page) const;
    const TReportBand *banda(int page, int band) const;
    const TReportObject *objeto(int page, TObjetoRef ref) const;

signals:
    // `estrutura`: pages, bands or objects came or went, or were renamed.
    void alterado(bool estrutura);
    void selecaoAlterada();

private:
    friend class TReportDesignerCommand;

    // Runs `mudanca` on a copy; when it answers true and changed something, that becomes one
    // undo step. `fundir` names a change that merges with the one before it of the same name
    // (typing into a text field is one step).
    bool editar(const QString &texto, const std::function<bool(TReportLayout &)> &mudanca, bool estrutura,
                const QString &fundir = {});
    void aplicar(const TReportLayout &layout, const TSelecao &selecao, const QList<TObjetoRef> &objetos,
                 bool estrutura);
    void limparSelecaoInvalida();
    TReportObject *objetoSelecionado(TReportLayout &layout) const;
    TReportBand *bandaSelecionada(TReportLayout &layout) const;
    TReportPage *paginaSelecionada(TReportLayout &layout) const;

    TReportLayout m_layout;
    TSelecao m_selecao;
    QList<TObjetoRef> m_objetos;
    QUndoStack *m_pilha;
    bool m_editando = false;
    TReportLayout m_antesEdicao;
};
