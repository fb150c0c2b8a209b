// One file, though long: most of it is the typed property tables of pages, bands and objects,
// which the undoable edits below read and write; the designer's window is in its own unit and
// this model is tested without it.

#include "ReportDesignerModel.h"

#include <QLineF>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

// The typed properties of pages, bands and objects: one table per kind, read and written by
// name, with the checks that keep a layout printable.
namespace ReportDesignerProps {

using TTipoPropriedade = TReportDesignerModel::TTipoPropriedade;
using enum TReportDesignerModel::TTipoPropriedade;

// One row of a property table: how a property is shown, read and written. gravar returns false to
// refuse a value, and the edit that called it is then dropped whole, so a refused value leaves the
// layout untouched.
template <typename T> struct TPropriedade
{
    // The key used by acharPropriedade(). It is read as Latin-1, while the label is read as UTF-8,
    // so keep keys in plain ASCII.
    const char *nome;
    const char *rotulo;
    TTipoPropriedade tipo;
    // The allowed texts of a tpEscolha property; the other types leave it empty.
    QStringList escolhas;
    std::function<QVariant(const T &)> ler;
    std::function<bool(T &, const QVariant &)> gravar;
};

// Lengths are millimetres and never negative; sizes must leave something to print.
bool medida(double &campo, const QVariant &v, double minimo = 0.0)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is not a number, a value under the minimum or one above 5000 is refused before the
    // field is touched.
    if (!ok || d < minimo || d > 5000.0)
        return false;
    campo = d;
    return true;
}

// The pointer to member is captured by value, so one factory serves any boolean of pages, bands
// and objects.
template <typename T> TPropriedade<T> booleano(const char *nome, const char *rotulo, bool T::*campo)
{
    return {nome,
            rotulo,
            tpBooleano,
            {},
            [campo](const T &t) { return QVariant(t.*campo); },
            [campo](T &t, const QVariant &v) {
                t.*campo = v.toBool();
                return true;
            }};
}

template <typename T>
TPropriedade<T> texto(const char *nome, const char *rotulo, QString T::*campo, TTipoPropriedade tipo = tpTexto)
{
    return {nome,
            rotulo,
            tipo,
            {},
            [campo](const T &t) { return QVariant(t.*campo); },
            [campo](T &t, const QVariant &v) {
                t.*campo = v.toString();
                return true;
            }};
}

// Writing goes through medida(), so each plain number in the tables has a lower limit, zero unless
// given, and the common upper limit.
template <typename T>
TPropriedade<T> numero(const char *nome, const char *rotulo, double T::*campo, double minimo = 0.0)
{
    return {nome,
            rotulo,
            tpNumero,
            {},
            [campo](const T &t) { return QVariant(t.*campo); },
            [campo, minimo](T &t, const QVariant &v) { return medida(t.*campo, v, minimo); }};
}

// A list is edited as a single text with semicolons: "A; B;" is stored as A and B and reads back
// as "A;B".
template <typename T> TPropriedade<T> lista(const char *nome, const char *rotulo, QStringList T::*campo)
{
    return {nome,
            rotulo,
            tpTexto,
            {},
            [campo](const T &t) { return QVariant((t.*campo).join(u';')); },
            [campo](T &t, const QVariant &v) {
                QStringList l;
                for (const QString &s : v.toString().split(u';', Qt::SkipEmptyParts))
                    l << s.trimmed();
                t.*campo = l;
                return true;
            }};
}

// Walks the enum by number, so it relies on the band types being contiguous from btReportTitle to
// btGroupFooter; a type placed outside that range would not be offered.
QStringList nomesBandas()
{
    QStringList l;
    for (int t = btReportTitle; t <= btGroupFooter; ++t)
        l << bandTypeName(TBandType(t));
    return l;
}

// The position in these lists carries the meaning: the readers pick a text by index and the
// writers turn the index back into a value. Reordering one requires the same change in its readers
// and writers.
const QStringList Alinhamentos = {QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita"),
                                  QStringLiteral("Justificado")};
const QStringList Orientacoes = {QStringLiteral("Retrato"), QStringLiteral("Paisagem")};
const QStringList Molduras = {QStringLiteral("Nenhuma"), QStringLiteral("Toda"), QStringLiteral("Embaixo"),
                              QStringLiteral("Em cima")};

// Gives the index in Alinhamentos. Vertical flags are ignored, and an alignment without any of the
// three tested flags counts as left.
int indiceAlinhamento(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return 1;
    if (a & Qt::AlignRight)
        return 2;
    if (a & Qt::AlignJustify)
        return 3;
    return 0;
}

const QList<TPropriedade<TReportPage>> &propriedadesPagina()
{
    // Built once, on the first call, and kept for the life of the program, so pointers to its
    // entries stay valid. The order here is the order InfoPropriedades() reports.
    static const QList<TPropriedade<TReportPage>> p = {
        texto("name", "Nome", &TReportPage::name),
        numero("width", "Largura (mm)", &TReportPage::width, 10.0),
        numero("height", "Altura (mm)", &TReportPage::height, 10.0),
        {"orientation", "Orientação", tpEscolha, Orientacoes,
         [](const TReportPage &t) { return QVariant(Orientacoes.at(t.orientation == roLandscape ? 1 : 0)); },
         [](TReportPage &t, const QVariant &v) {
             const int i = Orientacoes.indexOf(v.toString());
             if (i < 0)
                 return false;
             t.orientation = i == 1 ? roLandscape : roPortrait;
             return true;
         }},
        numero("leftMargin", "Margem esquerda", &TReportPage::leftMargin),
        numero("topMargin", "Margem superior", &TReportPage::topMargin),
        numero("rightMargin", "Margem direita", &TReportPage::rightMargin),
        numero("bottomMargin", "Margem inferior", &TReportPage::bottomMargin),
        {"columns",
         "Colunas",
         tpInteiro,
         {},
         [](const TReportPage &t) { return QVariant(t.columns); },
         [](TReportPage &t, const QVariant &v) {
             // Text that is no number converts to 0 and is refused by the same range test.
             const int n = v.toInt();
             if (n < 1 || n > 20)
                 return false;
             t.columns = n;
             return true;
         }},
        numero("columnGap", "Espaço entre colunas", &TReportPage::columnGap),
        booleano("printIfEmpty", "Imprimir vazia", &TReportPage::printIfEmpty),
    };
    return p;
}

const QList<TPropriedade<TReportBand>> &propriedadesBanda()
{
    // The type's reader and its choices both use bandTypeName(), so the current value is one of
    // the offered texts.
    static const QList<TPropriedade<TReportBand>> p = {
        texto("name", "Nome", &TReportBand::name),
        {"type", "Tipo", tpEscolha, nomesBandas(), [](const TReportBand &b) { return QVariant(bandTypeName(b.type)); },
         [](TReportBand &b, const QVariant &v) { return bandTypeFromName(v.toString(), b.type); }},
        numero("height", "Altura (mm)", &TReportBand::height),
        booleano("stretch", "Estica", &TReportBand::stretch),
        booleano("visible", "Visível", &TReportBand::visible),
        booleano("startNewPage", "Nova página", &TReportBand::startNewPage),
        texto("dataSet", "Conjunto de dados", &TReportBand::dataSet),
        texto("master", "Banda mestre", &TReportBand::master),
        lista("masterFields", "Campos do mestre", &TReportBand::masterFields),
        lista("detailFields", "Campos do detalhe", &TReportBand::detailFields),
        texto("dataBand", "Banda de dados", &TReportBand::dataBand),
        texto("condition", "Condição do grupo", &TReportBand::condition),
        texto("group", "Grupo", &TReportBand::group),
        texto("beforePrint", "Antes de imprimir", &TReportBand::beforePrint),
        booleano("reprintOnNewPage", "Repetir em nova página", &TReportBand::reprintOnNewPage),
        booleano("printOnFirstPage", "Na primeira página", &TReportBand::printOnFirstPage),
        booleano("printOnLastPage", "Na última página", &TReportBand::printOnLastPage),
    };
    return p;
}

// One factory for the four numbers of an object's rectangle: lado 0 is x, 1 is y, 2 is the width
// and 3 the height.
TPropriedade<TReportObject> retangulo(const char *nome, const char *rotulo, int lado)
{
    return {nome,
            rotulo,
            tpNumero,
            {},
            [lado](const TReportObject &o) {
                const QRectF &r = o.rect;
                return QVariant(lado == 0 ? r.x() : lado == 1 ? r.y() : lado == 2 ? r.width() : r.height());
            },
            [lado](TReportObject &o, const QVariant &v) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                // A line may run in any direction; a box has no negative side.
                if (!ok || d > 5000.0 || d < (o.kind == okLine && lado >= 2 ? -5000.0 : 0.0))
                    return false;
                QRectF &r = o.rect;
                // Position and size are independent here: moving keeps the size, and resizing
                // keeps the left or top edge. With x 10 and width 40, setting x to 15 leaves the
                // width at 40 and the right edge at 55.
                if (lado == 0)
                    r.moveLeft(d);
                else if (lado == 1)
                    r.moveTop(d);
                else if (lado == 2)
                    r.setWidth(d);
                else
                    r.setHeight(d);
                return true;
            }};
}

const QList<TPropriedade<TReportObject>> &propriedadesObjeto()
{
    static const QList<TPropriedade<TReportObject>> p = {
        texto("name", "Nome", &TReportObject::name),
        retangulo("x", "Esquerda (mm)", 0),
        retangulo("y", "Topo (mm)", 1),
        retangulo("width", "Largura (mm)", 2),
        retangulo("height", "Altura (mm)", 3),
        texto("text", "Texto", &TReportObject::text, tpMemo),
        texto("field", "Campo", &TReportObject::field),
        texto("format", "Formato", &TReportObject::format),
        {"font.family",
         "Fonte",
         tpTexto,
         {},
         [](const TReportObject &o) { return QVariant(o.font.family); },
         [](TReportObject &o, const QVariant &v) {
             // A blank font name is refused, so the object keeps the family it had.
             if (v.toString().trimmed().isEmpty())
                 return false;
             o.font.family = v.toString().trimmed();
             return true;
         }},
        {"font.size",
         "Tamanho",
         tpNumero,
         {},
         [](const TReportObject &o) { return QVariant(o.font.size); },
         [](TReportObject &o, const QVariant &v) { return medida(o.font.size, v, 1.0); }},
        {"font.bold",
         "Negrito",
         tpBooleano,
         {},
         [](const TReportObject &o) { return QVariant(o.font.bold); },
         [](TReportObject &o, const QVariant &v) {
             o.font.bold = v.toBool();
             return true;
         }},
        {"font.italic",
         "Itálico",
         tpBooleano,
         {},
         [](const TReportObject &o) { return QVariant(o.font.italic); },
         [](TReportObject &o, const QVariant &v) {
             o.font.italic = v.toBool();
             return true;
         }},
        {"font.underline",
         "Sublinhado",
         tpBooleano,
         {},
         [](const TReportObject &o) { return QVariant(o.font.underline); },
         [](TReportObject &o, const QVariant &v) {
             o.font.underline = v.toBool();
             return true;
         }},
        {"font.condensed",
         "Condensado (matricial)",
         tpBooleano,
         {},
         [](const TReportObject &o) { return QVariant(o.font.condensed); },
         [](TReportObject &o, const QVariant &v) {
             o.font.condensed = v.toBool();
             return true;
         }},
        {"font.color",
         "Cor",
         tpTexto,
         {},
         [](const TReportObject &o) { return QVariant(o.font.color.name()); },
         [](TReportObject &o, const QVariant &v) {
             // Accepts what QColor can parse, such as "#ff0000" or a colour name; other text is
             // refused. The reader returns the "#rrggbb" form.
             const QColor c = QColor::fromString(v.toString());
             if (!c.isValid())
                 return false;
             o.font.color = c;
             return true;
         }},
        {"alignment", "Alinhamento", tpEscolha, Alinhamentos,
         [](const TReportObject &o) { return QVariant(Alinhamentos.at(indiceAlinhamento(o.alignment))); },
         [](TReportObject &o, const QVariant &v) {
             // In the order of Alinhamentos, since the index found there is used here.
             static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
             const int i = Alinhamentos.indexOf(v.toString());
             if (i < 0)
                 return false;
             // Only the horizontal part is replaced; the vertical flags of the object are carried
             // over.
             o.alignment = (o.alignment & Qt::AlignVertical_Mask) | h[i];
             return true;
         }},
        booleano("wordWrap", "Quebra linhas", &TReportObject::wordWrap),
        booleano("stretch", "Estica", &TReportObject::stretch),
        booleano("hideZeros", "Oculta zeros", &TReportObject::hideZeros),
        booleano("visible", "Visível", &TReportObject::visible),
        {"frame", "Moldura", tpEscolha, Molduras,
         [](const TReportObject &o) {
             return QVariant(Molduras.at(o.frame == fsAll ? 1 : o.frame == fsBottom ? 2 : o.frame == fsTop ? 3 : 0));
         },
         [](TReportObject &o, const QVariant &v) {
             // In the order of Molduras, and the inverse of the index chosen by the reader above.
             static const int f[] = {fsNone, fsAll, fsBottom, fsTop};
             const int i = Molduras.indexOf(v.toString());
             if (i < 0)
                 return false;
             o.frame = f[i];
             return true;
         }},
        numero("frameWidth", "Espessura", &TReportObject::frameWidth),
    };
    return p;
}

// The match is exact, including case, and an unknown name gives null, which callers must test. The
// pointer leads into one of the static tables and need not be freed.
template <typename T> const TPropriedade<T> *acharPropriedade(const QList<TPropriedade<T>> &lista, const QString &nome)
{
    for (const auto &p : lista)
        if (nome == QLatin1String(p.nome))
            return &p;
    return nullptr;
}

} // namespace ReportDesignerProps

using namespace ReportDesignerProps;

// One edit: the layout and selection before and after it.
class TReportDesignerCommand : public QUndoCommand
{
public:
    // The state before the edit is passed in, but the state after it is copied from the model
    // here. The model must therefore hold the new layout and selection before the command is
    // created.
    TReportDesignerCommand(TReportDesignerModel &model, const QString &texto, TReportLayout antes,
                           TReportDesignerModel::TSelecao selAntes, QList<TReportDesignerModel::TObjetoRef> objAntes,
                           bool estrutura, QString fundir)
        : QUndoCommand(texto), m_model(model), m_antes(std::move(antes)), m_depois(model.m_layout),
          m_selAntes(selAntes), m_selDepois(model.m_selecao), m_objAntes(std::move(objAntes)),
          m_objDepois(model.m_objetos), m_estrutura(estrutura), m_fundir(std::move(fundir))
    {}

    // An id of -1 tells QUndoStack never to merge this command. The shared id 1 only makes it ask
    // mergeWith(), which decides.
    int id() const override { return m_fundir.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *outro) override
    {
        // The cast holds because the stack calls this only for commands with equal ids, and the
        // model pushes no other command class.
        const auto *c = static_cast<const TReportDesignerCommand *>(outro);
        // The key names the page, band, object and property, so successive changes of one property
        // of one object form a single undo step, and a change elsewhere starts a new one.
        if (c->m_fundir != m_fundir)
            return false;
        // Takes over the later result and keeps its own earlier state: 5 to 6 followed by 6 to 7
        // becomes one step from 5 to 7.
        m_depois = c->m_depois;
        m_selDepois = c->m_selDepois;
        m_objDepois = c->m_objDepois;
        return true;
    }
    void undo() override { m_model.aplicar(m_antes, m_selAntes, m_objAntes, m_estrutura); }
    void redo() override
    {
        // The change is in the model already when the command is pushed.
        if (m_primeiro) {
            // QUndoStack::push() calls redo() at once. Applying the layout then would repeat the
            // signals that the edit sends itself.
            m_primeiro = false;
            return;
        }
        m_model.aplicar(m_depois, m_selDepois, m_objDepois, m_estrutura);
    }

private:
    // The stack is a child of the model, so its commands do not outlive the model they refer to.
    TReportDesignerModel &m_model;
    TReportLayout m_antes;
    TReportLayout m_depois;
    TReportDesignerModel::TSelecao m_selAntes;
    TReportDesignerModel::TSelecao m_selDepois;
    QList<TReportDesignerModel::TObjetoRef> m_objAntes;
    QList<TReportDesignerModel::TObjetoRef> m_objDepois;
    bool m_estrutura;
    QString m_fundir;
    bool m_primeiro = true;
};

TReportDesignerModel::TReportDesignerModel(const TReportLayout &layout, QObject *parent)
    : QObject(parent), m_layout(layout), m_pilha(new QUndoStack(this))
{
    // A layout with pages starts with its first page selected, without a band or object.
    m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
}

TReportDesignerModel::~TReportDesignerModel() = default;

void TReportDesignerModel::Reiniciar(const TReportLayout &layout)
{
    // Any drag in progress is forgotten; its later ConcluirEdicao() finds the flag down and does
    // nothing.
    m_editando = false;
    // The old commands hold whole layouts of the previous report, and undoing one would bring it
    // back. Clearing also returns the stack to its clean state, so Modificado() is false
    // afterwards.
    m_pilha->clear();
    m_layout = layout;
    m_objetos.clear();
    m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
    emit alterado(true);
    emit selecaoAlterada();
}

bool TReportDesignerModel::Modificado() const
{
    // The clean mark is a position in the stack, so undoing back to the saved state makes the
    // report unmodified again.
    return !m_pilha->isClean();
}

void TReportDesignerModel::MarcarSalvo()
{
    m_pilha->setClean();
}

// ---- selection --------------------------------------------------------------------------------

const TReportPage *TReportDesignerModel::pagina(int page) const
{
    // An index out of range, including -1 for no selection, gives null; banda() and objeto() build
    // on this. The pointer leads into the current layout, so do not keep it across an edit, which
    // replaces that layout.
    return page >= 0 && page < m_layout.pages.size() ? &m_layout.pages[page] : nullptr;
}

const TReportBand *TReportDesignerModel::banda(int page, int band) const
{
    const TReportPage *p = pagina(page);
    return p && band >= 0 && band < p->bands.size() ? &p->bands[band] : nullptr;
}

const TReportObject *TReportDesignerModel::objeto(int page, TObjetoRef ref) const
{
    const TReportBand *b = banda(page, ref.band);
    return b && ref.object >= 0 && ref.object < b->objects.size() ? &b->objects[ref.object] : nullptr;
}

// The three lookups for writing take the layout as a parameter because edits work on a copy. They
// apply the current selection's indexes to it and return null where the selection does not reach
// that level.
TReportPage *TReportDesignerModel::paginaSelecionada(TReportLayout &layout) const
{
    const int p = m_selecao.page;
    return p >= 0 && p < layout.pages.size() ? &layout.pages[p] : nullptr;
}

TReportBand *TReportDesignerModel::bandaSelecionada(TReportLayout &layout) const
{
    TReportPage *p = paginaSelecionada(layout);
    const int b = m_selecao.band;
    return p && b >= 0 && b < p->bands.size() ? &p->bands[b] : nullptr;
}

TReportObject *TReportDesignerModel::objetoSelecionado(TReportLayout &layout) const
{
    TReportBand *b = bandaSelecionada(layout);
    const int o = m_selecao.object;
    return b && o >= 0 && o < b->objects.size() ? &b->objects[o] : nullptr;
}

void TReportDesignerModel::Selecionar(int page, int band, int object)
{
    m_selecao = {page, band, object};
    m_objetos.clear();
    // Selecting a page or a band leaves the object list empty; the list and the main selection
    // must agree, since deleting and moving use the list.
    if (band >= 0 && object >= 0)
        m_objetos << TObjetoRef{band, object};
    // Indexes that do not exist are corrected before the signal, so listeners see only a valid
    // selection.
    limparSelecaoInvalida();
    emit selecaoAlterada();
}

void TReportDesignerModel::SelecionarObjetos(int page, const QList<TObjetoRef> &objetos)
{
    m_objetos.clear();
    // References to missing objects and repeated ones are dropped, while the order is kept.
    for (const TObjetoRef &r : objetos)
        if (objeto(page, r) && !m_objetos.contains(r))
            m_objetos << r;
    // The first object becomes the main one, whose properties are read and written. With nothing
    // left, the selection falls back to the page.
    if (m_objetos.isEmpty())
        m_selecao = {page, -1, -1};
    else
        m_selecao = {page, m_objetos.first().band, m_objetos.first().object};
    limparSelecaoInvalida();
    emit selecaoAlterada();
}

void TReportDesignerModel::AlternarObjeto(int page, TObjetoRef ref)
{
    // The selection lives on one page, so toggling an object on another page starts a new list
    // there.
    QList<TObjetoRef> lista = page == m_selecao.page ? m_objetos : QList<TObjetoRef>();
    if (lista.contains(ref))
        lista.removeAll(ref);
    else
        lista << ref;
    SelecionarObjetos(page, lista);
}

void TReportDesignerModel::limparSelecaoInvalida()
{
    // After an undo or a deletion the selected page may be gone. The first page then takes over,
    // and the object references, which belonged to the other page, are dropped.
    if (!pagina(m_selecao.page)) {
        m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
        m_objetos.clear();
        return;
    }
    // A missing band takes the object index with it, because an object index means nothing without
    // its band.
    if (!banda(m_selecao.page, m_selecao.band))
        m_selecao.band = m_selecao.object = -1;
    else if (!objeto(m_selecao.page, {m_selecao.band, m_selecao.object}))
        m_selecao.object = -1;
    const int page = m_selecao.page;
    // The list is checked against the corrected page, so every remaining reference can be looked
    // up without a null result.
    m_objetos.removeIf([this, page](TObjetoRef r) { return !objeto(page, r); });
}

// ---- edits ------------------------------------------------------------------------------------

bool TReportDesignerModel::editar(const QString &texto, const std::function<bool(TReportLayout &)> &mudanca,
                                  bool estrutura, const QString &fundir)
{
    // A drag in progress owns the layout until it ends.
    if (m_editando)
        return false;
    // The change runs on a copy, so a refused or half-done change never reaches the layout. The
    // change may also set the selection directly, which is why the old one is saved first; it must
    // do so only when it is going to return true.
    TReportLayout copia = m_layout;
    const TSelecao selAntes = m_selecao;
    const QList<TObjetoRef> objAntes = m_objetos;
    if (!mudanca(copia))
        return false;
    // Writing the value that is already there succeeds, but adds no undo step and sends no signal.
    if (copia == m_layout && m_selecao == selAntes)
        return true;
    // The new layout must be in place before the command is built, since the command copies its
    // final state from the model. The old one is moved, not copied, into the command.
    TReportLayout antes = std::move(m_layout);
    m_layout = std::move(copia);
    // Done before the push, so the selection stored for redo is already valid.
    limparSelecaoInvalida();
    m_pilha->push(new TReportDesignerCommand(*this, texto, std::move(antes), selAntes, objAntes, estrutura, fundir));
    emit alterado(estrutura);
    if (!(m_selecao == selAntes) || m_objetos != objAntes)
        emit selecaoAlterada();
    return true;
}

void TReportDesignerModel::aplicar(const TReportLayout &layout, const TSelecao &selecao,
                                   const QList<TObjetoRef> &objetos, bool estrutura)
{
    // Undo and redo end here: the whole layout and the selection are replaced together, because
    // the references in the selection fit only the layout they were made for.
    m_layout = layout;
    m_selecao = selecao;
    m_objetos = objetos;
    limparSelecaoInvalida();
    emit alterado(estrutura);
    emit selecaoAlterada();
}

void TReportDesignerModel::IniciarEdicao()
{
    // Opens a drag: the layout is saved whole, and until ConcluirEdicao() the provisional changes
    // go straight into the model while editar() refuses others.
    m_antesEdicao = m_layout;
    m_editando = true;
}

void TReportDesignerModel::EditarProvisorio(const std::function<void(TReportLayout &)> &mudanca)
{
    if (!m_editando)
        return;
    // Changes the real layout with no undo step, so the view follows the pointer; the saved copy
    // is what makes the drag undoable in the end.
    mudanca(m_layout);
    emit alterado(false);
}

void TReportDesignerModel::ConcluirEdicao(const QString &texto)
{
    if (!m_editando)
        return;
    // Lowered before the signal below, so a listener reacting to it can make ordinary edits again.
    m_editando = false;
    // A press and release that ends where it began leaves no undo step.
    if (m_layout == m_antesEdicao)
        return;
    // However many moves the drag made, it becomes one command. The current selection serves as
    // both the earlier and the later one, and the empty key keeps two drags from merging.
    m_pilha->push(new TReportDesignerCommand(*this, texto, std::move(m_antesEdicao), m_selecao, m_objetos, false, {}));
    // The saved layout was moved into the command, so the member is reset to a defined, empty
    // state.
    m_antesEdicao = {};
    // Once more, now that the drag is over: the inspector shows where it ended.
    emit alterado(false);
}

// ---- properties -------------------------------------------------------------------------------

QList<TReportDesignerModel::TInfoPropriedade> TReportDesignerModel::InfoPropriedades() const
{
    QList<TInfoPropriedade> out;
    // A generic lambda, because the three tables hold rows of different types.
    const auto juntar = [&out](const auto &lista) {
        for (const auto &p : lista)
            out << TInfoPropriedade{QLatin1String(p.nome), QString::fromUtf8(p.rotulo), p.tipo, p.escolhas};
    };
    // The innermost selected level decides: object, then band, then page. Propriedade() and
    // DefinirPropriedade() follow the same order, so the names listed here are the ones they
    // accept.
    if (objeto(m_selecao.page, {m_selecao.band, m_selecao.object}))
        juntar(propriedadesObjeto());
    else if (banda(m_selecao.page, m_selecao.band))
        juntar(propriedadesBanda());
    else if (pagina(m_selecao.page))
        juntar(propriedadesPagina());
    return out;
}

QStringList TReportDesignerModel::Propriedades() const
{
    QStringList nomes;
    for (const TInfoPropriedade &p : InfoPropriedades())
        nomes << p.nome;
    return nomes;
}

QVariant TReportDesignerModel::Propriedade(const QString &nome) const
{
    // A name that does not belong to the selected level gives an invalid QVariant; it is not
    // looked up in the outer levels.
    if (const TReportObject *o = objeto(m_selecao.page, {m_selecao.band, m_selecao.object})) {
        const auto *p = acharPropriedade(propriedadesObjeto(), nome);
        return p ? p->ler(*o) : QVariant();
    }
    if (const TReportBand *b = banda(m_selecao.page, m_selecao.band)) {
        const auto *p = acharPropriedade(propriedadesBanda(), nome);
        return p ? p->ler(*b) : QVariant();
    }
    if (const TReportPage *pg = pagina(m_selecao.page)) {
        const auto *p = acharPropriedade(propriedadesPagina(), nome);
        return p ? p->ler(*pg) : QVariant();
    }
    return {};
}

bool TReportDesignerModel::DefinirPropriedade(const QString &nome, const QVariant &valor)
{
    // The key for merging undo steps: "0/2/1/width" is the width of object 1 in band 2 of page 0.
    const QString fundir =
        QStringLiteral("%1/%2/%3/%4").arg(m_selecao.page).arg(m_selecao.band).arg(m_selecao.object).arg(nome);
    const QString texto = QStringLiteral("Alterar %1").arg(nome);
    // Names need checks against the whole layout, which the table's writer cannot see, so they are
    // handled apart from the other properties.
    if (nome == QLatin1String("name")) {
        // Names are the links between bands and the keys of stored objects: unique and not empty.
        const QString novo = valor.toString().trimmed();
        const QString atual = Propriedade(nome).toString();
        if (novo.isEmpty())
            return false;
        // Changing only the case is let through: for "memo1" to "Memo1", NomeUnico() would find
        // the object's own name and report it as taken.
        if (novo.compare(atual, Qt::CaseInsensitive) != 0 && NomeUnico(novo) != novo)
            return false;
        // No merge key is given, so each rename is its own undo step. The references changed with
        // it are part of the same step.
        return editar(
            texto,
            [&](TReportLayout &l) {
                if (TReportObject *o = objetoSelecionado(l)) {
                    o->name = novo;
                } else if (TReportBand *b = bandaSelecionada(l)) {
                    // Bands that point at this one follow the new name.
                    for (TReportBand &outra : paginaSelecionada(l)->bands)
                        for (QString *ref : {&outra.master, &outra.dataBand, &outra.group})
                            if (ref->compare(atual, Qt::CaseInsensitive) == 0)
                                *ref = novo;
                    b->name = novo;
                } else if (TReportPage *p = paginaSelecionada(l)) {
                    p->name = novo;
                } else {
                    // Nothing is selected, so the edit is refused.
                    return false;
                }
                return true;
            },
            true);
    }
    // Both an unknown property and a value its writer refuses return false, and editar() then
    // discards the copy.
    return editar(
        texto,
        [&](TReportLayout &l) {
            if (TReportObject *o = objetoSelecionado(l)) {
                const auto *p = acharPropriedade(propriedadesObjeto(), nome);
                return p && p->gravar(*o, valor);
            }
            if (TReportBand *b = bandaSelecionada(l)) {
                const auto *p = acharPropriedade(propriedadesBanda(), nome);
                return p && p->gravar(*b, valor);
            }
            if (TReportPage *pg = paginaSelecionada(l)) {
                const auto *p = acharPropriedade(propriedadesPagina(), nome);
                return p && p->gravar(*pg, valor);
            }
            return false;
        },
        nome == QLatin1String("type"), fundir);
}

QString TReportDesignerModel::NomeUnico(const QString &base) const
{
    // Pages, bands and objects share one set of names, compared without regard to case.
    const auto usado = [this](const QString &nome) {
        for (const TReportPage &p : m_layout.pages) {
            if (p.name.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
            for (const TReportBand &b : p.bands) {
                if (b.name.compare(nome, Qt::CaseInsensitive) == 0)
                    return true;
                for (const TReportObject &o : b.objects)
                    if (o.name.compare(nome, Qt::CaseInsensitive) == 0)
                        return true;
            }
        }
        return false;
    };
    if (!usado(base))
        return base;
    // Tries numbers from 1 until one is free: with "Memo" and "Memo1" taken, the result is
    // "Memo2". A layout holds a finite number of names, so the loop ends.
    for (int i = 1;; ++i) {
        const QString nome = base + QString::number(i);
        if (!usado(nome))
            return nome;
    }
}

// ---- structure --------------------------------------------------------------------------------

void TReportDesignerModel::AdicionarBanda(TBandType tipo)
{
    // The page is added by an edit of its own, so undoing a band added to an empty layout takes
    // two steps.
    if (m_layout.pages.isEmpty())
        AdicionarPagina();
    if (!pagina(m_selecao.page))
        m_selecao = {0, -1, -1};
    // Refers into the current layout and is used only before editar(), which replaces that layout.
    const TReportPage &atual = *pagina(m_selecao.page);
    TReportBand b = TReportBand::make(tipo, NomeUnico(bandTypeName(tipo)), 6.0);
    // A data header, footer or group belongs to the nearest master band above it.
    if (tipo == btHeader || tipo == btFooter || tipo == btGroupHeader || tipo == btDetailData) {
        // Starts at the selected band and goes up, stopping at the first master band. With a title
        // at 0, a master at 1 and band 2 selected, it looks at 2, then links to 1. With no band
        // selected the loop does not run and the link stays empty.
        for (int i = std::min<int>(m_selecao.band, int(atual.bands.size()) - 1); i >= 0; --i)
            if (atual.bands[i].type == btMasterData) {
                (tipo == btDetailData ? b.master : b.dataBand) = atual.bands[i].name;
                break;
            }
    }
    // The new band goes right below the selected one, or to the end of the page when none is
    // selected.
    const int onde = m_selecao.band >= 0 ? m_selecao.band + 1 : int(atual.bands.size());
    editar(
        QStringLiteral("Nova banda"),
        [&](TReportLayout &l) {
            l.pages[m_selecao.page].bands.insert(onde, b);
            // Set inside the edit, so the command records the new band as the selection to restore
            // on redo.
            m_selecao = {m_selecao.page, onde, -1};
            m_objetos.clear();
            return true;
        },
        true);
}

void TReportDesignerModel::AdicionarObjeto(TObjectKind tipo)
{
    // An object needs a band to live in; with only a page selected the call does nothing.
    const TReportBand *b = banda(m_selecao.page, m_selecao.band);
    if (!b)
        return;
    TReportObject o;
    // 40 mm wide at the band's top-left corner and 5 mm high, or as high as the band if that is
    // less, so a 3 mm band gets a 3 mm object.
    const QRectF rect(0, 0, 40, std::min(5.0, b->height));
    switch (tipo) {
    case okMemo: o = TReportObject::memo(NomeUnico(QStringLiteral("Memo")), rect, QStringLiteral("Texto")); break;
    case okPicture: o = TReportObject::picture(NomeUnico(QStringLiteral("Picture")), rect, QString()); break;
    case okRichText: o = TReportObject::richText(NomeUnico(QStringLiteral("Rich")), rect, QString()); break;
    // A line is given by its two ends and not by the rectangle: here a flat one, 40 mm long.
    case okLine: o = TReportObject::line(NomeUnico(QStringLiteral("Line")), {0, 0}, {40, 0}); break;
    }
    editar(
        QStringLiteral("Novo objeto"),
        [&](TReportLayout &l) {
            // The band was found above and the copy has the same indexes, so the lookup cannot be
            // null.
            TReportBand &destino = *bandaSelecionada(l);
            destino.objects.append(o);
            m_selecao.object = int(destino.objects.size()) - 1;
            m_objetos = {TObjetoRef{m_selecao.band, m_selecao.object}};
            return true;
        },
        true);
}

bool TReportDesignerModel::InserirMemo(const QString &texto, int page, QPointF pontoMm)
{
    // The caption counts as part of the band, so a text dropped on it is accepted too.
    const int b = BandaEm(page, pontoMm);
    if (b < 0)
        return false;
    const QRectF corpo = RetanguloBanda(page, b);
    const double altura = banda(page, b)->height;
    // The point is made relative to the band's body and rounded to whole millimetres. A drop on
    // the caption or left of the margin gives a negative value, which becomes 0.
    QRectF rect(std::max(0.0, std::round(pontoMm.x() - corpo.left())),
                std::max(0.0, std::round(pontoMm.y() - corpo.top())), 40, std::min(5.0, altura));
    // Moves the memo up if it would hang out of the band: in a 10 mm band, a drop at 8 mm puts the
    // 5 mm memo at 5.
    if (rect.bottom() > altura)
        rect.moveTop(std::max(0.0, altura - rect.height()));
    const TReportObject memo = TReportObject::memo(NomeUnico(QStringLiteral("Memo")), rect, texto);
    return editar(
        QStringLiteral("Novo memo"),
        [&](TReportLayout &l) {
            QList<TReportObject> &objetos = l.pages[page].bands[b].objects;
            objetos.append(memo);
            m_selecao = {page, b, int(objetos.size()) - 1};
            m_objetos = {TObjetoRef{b, m_selecao.object}};
            return true;
        },
        true);
}

bool TReportDesignerModel::InserirMemo(const QString &texto)
{
    const int page = PaginaAtual();
    const TReportPage *p = pagina(page);
    if (!p || p->bands.isEmpty())
        return false;
    // A band selected on the current page has priority over the data set named in the text.
    int b = m_selecao.page == page ? m_selecao.band : -1;
    if (b < 0) {
        // "[Clientes."NOME"]" belongs in the data band of "Clientes".
        const QString dataSet = texto.section(u'[', 1).section(u'.', 0, 0).trimmed();
        // For "[Clientes."NOME"]" the part between the bracket and the dot is Clientes, and the
        // first band with that data set is taken. A text without a bracket gives an empty name,
        // matches nothing and goes to the first band.
        for (int i = 0; i < p->bands.size() && b < 0; ++i)
            if (!dataSet.isEmpty() && p->bands[i].dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
                b = i;
        if (b < 0)
            b = 0;
    }
    // Below what the band holds already, at its left edge; the band grows to take the memo.
    double topo = 0;
    // Both edges are compared because a line drawn upwards has its bottom above its top.
    for (const TReportObject &o : p->bands[b].objects)
        topo = std::max(topo, std::max(o.rect.top(), o.rect.bottom()));
    const TReportObject memo = TReportObject::memo(NomeUnico(QStringLiteral("Memo")), {0, topo, 40, 5}, texto);
    return editar(
        QStringLiteral("Novo memo"),
        [&](TReportLayout &l) {
            TReportBand &destino = l.pages[page].bands[b];
            destino.objects.append(memo);
            // With objects down to 4 mm in a 6 mm band, the memo ends at 9 and the band grows to
            // 9. A band that is high enough keeps its height.
            destino.height = std::max(destino.height, memo.rect.bottom());
            m_selecao = {page, b, int(destino.objects.size()) - 1};
            m_objetos = {TObjetoRef{b, m_selecao.object}};
            return true;
        },
        true);
}

void TReportDesignerModel::ExcluirSelecao()
{
    // Deletes the innermost thing selected: the objects, else the band, else the page.
    if (!m_objetos.isEmpty()) {
        QList<TObjetoRef> lista = m_objetos;
        // Highest index first, so the others keep theirs while removing.
        std::sort(lista.begin(), lista.end(),
                  [](TObjetoRef a, TObjetoRef b) { return a.band != b.band ? a.band > b.band : a.object > b.object; });
        // The page and the list are taken before the edit, because the change itself resets the
        // selection.
        const int page = m_selecao.page;
        editar(
            QStringLiteral("Excluir"),
            [&](TReportLayout &l) {
                for (const TObjetoRef &r : lista)
                    l.pages[page].bands[r.band].objects.removeAt(r.object);
                // The band stays selected, so a second call deletes the band.
                m_selecao.object = -1;
                m_objetos.clear();
                return true;
            },
            true);
    } else if (banda(m_selecao.page, m_selecao.band)) {
        editar(
            QStringLiteral("Excluir banda"),
            [&](TReportLayout &l) {
                l.pages[m_selecao.page].bands.removeAt(m_selecao.band);
                // The page remains selected. The index is used for the removal first and cleared
                // after it.
                m_selecao.band = -1;
                return true;
            },
            true);
    } else if (pagina(m_selecao.page) && m_layout.pages.size() > 1) {
        // The last page stays: a layout without pages prints nothing.
        editar(
            QStringLiteral("Excluir página"),
            [&](TReportLayout &l) {
                l.pages.removeAt(m_selecao.page);
                // The test above left at least one page, so page 0 exists.
                m_selecao = {0, -1, -1};
                return true;
            },
            true);
    }
}

void TReportDesignerModel::AdicionarPagina()
{
    TReportPage nova;
    // The new page takes its paper and margins from the current one; bands, columns and the other
    // settings start at their defaults.
    if (const TReportPage *atual = pagina(PaginaAtual())) {
        nova.width = atual->width;
        nova.height = atual->height;
        nova.orientation = atual->orientation;
        nova.leftMargin = atual->leftMargin;
        nova.topMargin = atual->topMargin;
        nova.rightMargin = atual->rightMargin;
        nova.bottomMargin = atual->bottomMargin;
    }
    // The number is the page count plus one, which may be taken after a deletion: with Page1 and
    // Page3 left, "Page3" is in use and the result is "Page31".
    nova.name = NomeUnico(QStringLiteral("Page%1").arg(m_layout.pages.size() + 1));
    editar(
        QStringLiteral("Nova página"),
        [&](TReportLayout &l) {
            l.pages.append(nova);
            m_selecao = {int(l.pages.size()) - 1, -1, -1};
            m_objetos.clear();
            return true;
        },
        true);
}

// ---- geometry ---------------------------------------------------------------------------------

void TReportDesignerModel::MoverSelecao(QPointF delta)
{
    const int page = m_selecao.page;
    const QList<TObjetoRef> lista = m_objetos;
    if (lista.isEmpty())
        return;
    // Nothing moves past the band's left or top edge, and the objects keep their distances.
    double dx = delta.x(), dy = delta.y();
    // The shift is limited by the object nearest the edge: with left edges at 3 and 10 and a shift
    // of -5, both move by -3, to 0 and 7. The rectangle is normalized because a line may run left
    // or up.
    for (const TObjetoRef &r : lista) {
        const QRectF n = objeto(page, r)->rect.normalized();
        dx = std::max(dx, -n.left());
        dy = std::max(dy, -n.top());
    }
    // Each call is its own undo step. If the limits reduced the shift to nothing, editar() sees
    // equal layouts and adds none.
    editar(
        QStringLiteral("Mover"),
        [&](TReportLayout &l) {
            for (const TObjetoRef &r : lista)
                l.pages[page].bands[r.band].objects[r.object].rect.translate(dx, dy);
            return true;
        },
        false);
}

bool TReportDesignerModel::DefinirRetangulo(int page, TObjetoRef ref, const QRectF &rect)
{
    const TReportObject *o = objeto(page, ref);
    if (!o)
        return false;
    // The normalized form gives the true left and top edges of a line with negative width or
    // height. Such sizes are allowed for lines only, and a rectangle outside the band's left or
    // top edge is refused, not moved.
    const QRectF n = rect.normalized();
    if (n.left() < 0 || n.top() < 0 || (o->kind != okLine && (rect.width() < 0 || rect.height() < 0)))
        return false;
    return editar(
        QStringLiteral("Redimensionar"),
        [&](TReportLayout &l) {
            l.pages[page].bands[ref.band].objects[ref.object].rect = rect;
            return true;
        },
        false);
}

bool TReportDesignerModel::DefinirAlturaBanda(int page, int band, double altura)
{
    // The same range that the height property accepts.
    if (!banda(page, band) || altura < 0 || altura > 5000)
        return false;
    return editar(
        QStringLiteral("Altura da banda"),
        [&](TReportLayout &l) {
            l.pages[page].bands[band].height = altura;
            return true;
        },
        false);
}

QSizeF TReportDesignerModel::TamanhoDesenho(int page) const
{
    const TReportPage *p = pagina(page);
    if (!p)
        return {};
    // The bands are stacked below the top margin, each with its caption strip. The strip exists
    // only in the design view, so the sum may exceed the paper, and the result then grows beyond
    // its height.
    double y = p->topMargin;
    for (const TReportBand &b : p->bands)
        y += FaixaTitulo + b.height;
    return {p->paperWidth(), std::max(p->paperHeight(), y + p->bottomMargin)};
}

QRectF TReportDesignerModel::RetanguloTitulo(int page, int band) const
{
    const TReportPage *p = pagina(page);
    if (!banda(page, band))
        return {};
    // Adds up the captions and bodies of the bands above. It must advance exactly as
    // TamanhoDesenho() does, or the last band would not fit the drawn page.
    double y = p->topMargin;
    for (int i = 0; i < band; ++i)
        y += FaixaTitulo + p->bands[i].height;
    return {p->leftMargin, y, p->paperWidth() - p->leftMargin - p->rightMargin, FaixaTitulo};
}

QRectF TReportDesignerModel::RetanguloBanda(int page, int band) const
{
    const QRectF t = RetanguloTitulo(page, band);
    // A band that does not exist gives a null caption, and leaving here keeps the lookup below
    // from using a null pointer.
    if (t.isNull())
        return {};
    return {t.left(), t.bottom(), t.width(), banda(page, band)->height};
}

QRectF TReportDesignerModel::RetanguloObjeto(int page, TObjetoRef ref) const
{
    const TReportObject *o = objeto(page, ref);
    if (!o)
        return {};
    // Objects are stored relative to their band's body, so changing a band's height moves those
    // below it without touching their rectangles.
    return o->rect.translated(RetanguloBanda(page, ref.band).topLeft());
}

int TReportDesignerModel::BandaEm(int page, QPointF ponto) const
{
    const TReportPage *p = pagina(page);
    if (!p)
        return -1;
    for (int b = 0; b < p->bands.size(); ++b) {
        // Caption and body count as one strip. The top edge belongs to it and the bottom edge does
        // not, so a point on the border of two bands belongs to the lower one. Sideways the whole
        // paper counts, margins included.
        const QRectF r = RetanguloTitulo(page, b).united(RetanguloBanda(page, b));
        if (ponto.y() >= r.top() && ponto.y() < r.bottom() && ponto.x() >= 0 && ponto.x() <= p->paperWidth())
            return b;
    }
    return -1;
}

TReportDesignerModel::TObjetoRef TReportDesignerModel::ObjetoEm(int page, QPointF ponto, double tolerancia) const
{
    const TReportPage *p = pagina(page);
    if (!p)
        return {};
    // The last drawn is on top: search backwards.
    for (int b = int(p->bands.size()) - 1; b >= 0; --b) {
        const QList<TReportObject> &objetos = p->bands[b].objects;
        for (int o = int(objetos.size()) - 1; o >= 0; --o) {
            const QRectF r = RetanguloObjeto(page, {b, o});
            if (objetos[o].kind == okLine) {
                // Built from the stored corners, which keeps the line's direction; the normalized
                // box could give the other diagonal.
                const QLineF linha(r.topLeft(), r.bottomRight());
                const QPointF d = linha.p2() - linha.p1();
                const double len2 = d.x() * d.x() + d.y() * d.y();
                // Position of the nearest point along the line, limited to its ends. For a line
                // from (0,0) to (40,0) and the point (10,1), t is 400 / 1600 = 0.25, the nearest
                // point is (10,0) and the distance is 1. A line of no length is treated as a
                // point, which avoids dividing by zero.
                const double t =
                    len2 <= 0 ? 0 : std::clamp(QPointF::dotProduct(ponto - linha.p1(), d) / len2, 0.0, 1.0);
                if (QLineF(ponto, linha.p1() + t * d).length() <= tolerancia)
                    return {b, o};
            } else if (r.normalized().contains(ponto)) {
                // Boxes are hit by their whole area, without the tolerance.
                return {b, o};
            }
        }
    }
    return {};
}

QList<TReportDesignerModel::TObjetoRef> TReportDesignerModel::ObjetosEm(int page, const QRectF &area) const
{
    QList<TObjetoRef> out;
    const TReportPage *p = pagina(page);
    if (!p)
        return out;
    // The area may have been dragged up or to the left, which gives it a negative width or height.
    const QRectF a = area.normalized();
    for (int b = 0; b < p->bands.size(); ++b)
        for (int o = 0; o < p->bands[b].objects.size(); ++o) {
            // Touching the area is enough; an object need not lie wholly inside it. Results come
            // in band and drawing order.
            const QRectF r = RetanguloObjeto(page, {b, o}).normalized();
            // A flat line has no area: its box grows a hair so it can be caught.
            if (a.intersects(r.adjusted(-0.01, -0.01, 0.01, 0.01)))
                out << TObjetoRef{b, o};
        }
    return out;
}

#include "moc_ReportDesignerModel.cpp"
