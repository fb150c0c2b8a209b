#include "ReportLayoutEditor.h"

#include "ReportExpression.h"
#include "ReportLayoutXml.h"
#include "ReportPreview.h"

#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum TTipoPropriedade { tpTexto, tpNumero, tpInteiro, tpBooleano, tpEscolha, tpMemo };

template <typename T>
struct TPropriedade
{
    const char *nome;
    const char *rotulo;
    TTipoPropriedade tipo;
    QStringList escolhas;
    std::function<QVariant(const T &)> ler;
    std::function<bool(T &, const QVariant &)> gravar;
};

// Lengths are millimetres and never negative; sizes must leave something to print.
bool medida(double &campo, const QVariant &v, double minimo = 0.0)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || d < minimo || d > 5000.0)
        return false;
    campo = d;
    return true;
}

template <typename T>
TPropriedade<T> booleano(const char *nome, const char *rotulo, bool T::*campo)
{
    return {nome, rotulo, tpBooleano, {}, [campo](const T &t) { return QVariant(t.*campo); },
            [campo](T &t, const QVariant &v) { t.*campo = v.toBool(); return true; }};
}

template <typename T>
TPropriedade<T> texto(const char *nome, const char *rotulo, QString T::*campo, TTipoPropriedade tipo = tpTexto)
{
    return {nome, rotulo, tipo, {}, [campo](const T &t) { return QVariant(t.*campo); },
            [campo](T &t, const QVariant &v) { t.*campo = v.toString(); return true; }};
}

template <typename T>
TPropriedade<T> numero(const char *nome, const char *rotulo, double T::*campo, double minimo = 0.0)
{
    return {nome, rotulo, tpNumero, {}, [campo](const T &t) { return QVariant(t.*campo); },
            [campo, minimo](T &t, const QVariant &v) { return medida(t.*campo, v, minimo); }};
}

template <typename T>
TPropriedade<T> lista(const char *nome, const char *rotulo, QStringList T::*campo)
{
    return {nome, rotulo, tpTexto, {}, [campo](const T &t) { return QVariant((t.*campo).join(u';')); },
            [campo](T &t, const QVariant &v) {
                QStringList l;
                for (const QString &s : v.toString().split(u';', Qt::SkipEmptyParts))
                    l << s.trimmed();
                t.*campo = l;
                return true;
            }};
}

QStringList nomesBandas()
{
    QStringList l;
    for (int t = btReportTitle; t <= btGroupFooter; ++t)
        l << bandTypeName(TBandType(t));
    return l;
}

const QStringList Alinhamentos = {QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita"),
                                  QStringLiteral("Justificado")};
const QStringList Orientacoes = {QStringLiteral("Retrato"), QStringLiteral("Paisagem")};
const QStringList Molduras = {QStringLiteral("Nenhuma"), QStringLiteral("Toda"), QStringLiteral("Embaixo"),
                              QStringLiteral("Em cima")};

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
        {"columns", "Colunas", tpInteiro, {}, [](const TReportPage &t) { return QVariant(t.columns); },
         [](TReportPage &t, const QVariant &v) {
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

TPropriedade<TReportObject> retangulo(const char *nome, const char *rotulo, int lado)
{
    return {nome, rotulo, tpNumero, {},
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
        {"font.family", "Fonte", tpTexto, {}, [](const TReportObject &o) { return QVariant(o.font.family); },
         [](TReportObject &o, const QVariant &v) {
             if (v.toString().trimmed().isEmpty())
                 return false;
             o.font.family = v.toString().trimmed();
             return true;
         }},
        {"font.size", "Tamanho", tpNumero, {}, [](const TReportObject &o) { return QVariant(o.font.size); },
         [](TReportObject &o, const QVariant &v) { return medida(o.font.size, v, 1.0); }},
        {"font.bold", "Negrito", tpBooleano, {}, [](const TReportObject &o) { return QVariant(o.font.bold); },
         [](TReportObject &o, const QVariant &v) { o.font.bold = v.toBool(); return true; }},
        {"font.italic", "Itálico", tpBooleano, {}, [](const TReportObject &o) { return QVariant(o.font.italic); },
         [](TReportObject &o, const QVariant &v) { o.font.italic = v.toBool(); return true; }},
        {"font.underline", "Sublinhado", tpBooleano, {}, [](const TReportObject &o) { return QVariant(o.font.underline); },
         [](TReportObject &o, const QVariant &v) { o.font.underline = v.toBool(); return true; }},
        {"font.color", "Cor", tpTexto, {}, [](const TReportObject &o) { return QVariant(o.font.color.name()); },
         [](TReportObject &o, const QVariant &v) {
             const QColor c = QColor::fromString(v.toString());
             if (!c.isValid())
                 return false;
             o.font.color = c;
             return true;
         }},
        {"alignment", "Alinhamento", tpEscolha, Alinhamentos,
         [](const TReportObject &o) { return QVariant(Alinhamentos.at(indiceAlinhamento(o.alignment))); },
         [](TReportObject &o, const QVariant &v) {
             static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
             const int i = Alinhamentos.indexOf(v.toString());
             if (i < 0)
                 return false;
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

template <typename T>
const TPropriedade<T> *acharPropriedade(const QList<TPropriedade<T>> &lista, const QString &nome)
{
    for (const auto &p : lista)
        if (nome == QLatin1String(p.nome))
            return &p;
    return nullptr;
}

QString tipoObjeto(TObjectKind k)
{
    switch (k) {
    case okMemo: return QStringLiteral("Memo");
    case okPicture: return QStringLiteral("Imagem");
    case okRichText: return QStringLiteral("Texto rico");
    case okLine: return QStringLiteral("Linha");
    }
    return {};
}

} // namespace

TReportLayoutEditor::TReportLayoutEditor(TCustomDmReport &report, QWidget *parent)
    : QWidget(parent)
    , m_report(report)
    , m_layout(report.Layout())
    , m_arvore(new QTreeWidget)
    , m_painel(new QWidget)
    , m_form(new QFormLayout(m_painel))
    , m_erro(new QLabel)
    , m_preview(new TReportPreview)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ReportLayoutEditor"));
    Confirmar = [](const QString &pergunta) { return ::Confirmar(pergunta); };
    Informar = [](const QString &mensagem) { MostrarAlerta(mensagem); };
    EscolherArquivo = [this](bool salvar) {
        const QString filtro = QStringLiteral("Layouts de relatório (*.xml)");
        return salvar ? QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como"), QString(), filtro)
                      : QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(), filtro);
    };

    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraEditor"));
    principal->addWidget(barra);
    const auto acao = [&](const QString &texto, const std::function<void()> &f) {
        QAction *a = barra->addAction(texto);
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    acao(QStringLiteral("Salvar"), [this] { Salvar(); });
    acao(QStringLiteral("Abrir..."), [this] {
        const QString f = EscolherArquivo(false);
        if (!f.isEmpty())
            AbrirArquivo(f);
    });
    acao(QStringLiteral("Salvar como..."), [this] {
        const QString f = EscolherArquivo(true);
        if (!f.isEmpty())
            SalvarComo(f);
    });
    acao(TCustomDmReport::CaptionRestaurar, [this] { RestaurarPadrao(); });
    barra->addSeparator();
    auto *menuBanda = new QMenu(this);
    for (int t = btReportTitle; t <= btGroupFooter; ++t)
        connect(menuBanda->addAction(bandTypeName(TBandType(t))), &QAction::triggered, this,
                [this, t] { AdicionarBanda(TBandType(t)); });
    auto *botaoBanda = new QToolButton(this);
    botaoBanda->setText(QStringLiteral("Nova banda"));
    botaoBanda->setMenu(menuBanda);
    botaoBanda->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(botaoBanda);
    acao(QStringLiteral("Novo memo"), [this] { AdicionarObjeto(okMemo); });
    acao(QStringLiteral("Nova imagem"), [this] { AdicionarObjeto(okPicture); });
    acao(QStringLiteral("Novo texto rico"), [this] { AdicionarObjeto(okRichText); });
    acao(QStringLiteral("Nova linha"), [this] { AdicionarObjeto(okLine); });
    acao(QStringLiteral("Excluir"), [this] { ExcluirSelecao(); });

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    auto *esquerda = new QSplitter(Qt::Vertical, divisor);
    m_arvore->setObjectName(QStringLiteral("ArvoreLayout"));
    m_arvore->setHeaderHidden(true);
    esquerda->addWidget(m_arvore);
    auto *rolagem = new QScrollArea(esquerda);
    m_painel->setObjectName(QStringLiteral("PainelPropriedades"));
    rolagem->setWidget(m_painel);
    rolagem->setWidgetResizable(true);
    esquerda->addWidget(rolagem);
    esquerda->setSizes({260, 440});
    auto *direita = new QWidget(divisor);
    auto *layoutDireita = new QVBoxLayout(direita);
    layoutDireita->setContentsMargins(0, 0, 0, 0);
    m_erro->setObjectName(QStringLiteral("ErroPreview"));
    m_erro->setStyleSheet(QStringLiteral("color: #b00020"));
    m_erro->setWordWrap(true);
    m_erro->hide();
    layoutDireita->addWidget(m_erro);
    layoutDireita->addWidget(m_preview, 1);
    divisor->addWidget(esquerda);
    divisor->addWidget(direita);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({340, 860});
    principal->addWidget(divisor, 1);

    m_timer->setSingleShot(true);
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &TReportLayoutEditor::AtualizarPreview);
    connect(m_arvore, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_montando || !item)
            return;
        const QVariantList s = item->data(0, Qt::UserRole).toList();
        m_selecao = {s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt()};
        montarPainel();
    });

    m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
    montarArvore();
    montarPainel();
    AtualizarPreview();
}

TReportLayoutEditor::~TReportLayoutEditor() = default;

// ---- selection --------------------------------------------------------------------------------

TReportPage *TReportLayoutEditor::pagina()
{
    if (m_selecao.page < 0 || m_selecao.page >= m_layout.pages.size())
        return nullptr;
    return &m_layout.pages[m_selecao.page];
}

TReportBand *TReportLayoutEditor::banda()
{
    TReportPage *p = pagina();
    if (!p || m_selecao.band < 0 || m_selecao.band >= p->bands.size())
        return nullptr;
    return &p->bands[m_selecao.band];
}

TReportObject *TReportLayoutEditor::objeto()
{
    TReportBand *b = banda();
    if (!b || m_selecao.object < 0 || m_selecao.object >= b->objects.size())
        return nullptr;
    return &b->objects[m_selecao.object];
}

void TReportLayoutEditor::Selecionar(int page, int band, int object)
{
    m_selecao = {page, band, object};
    montarArvore();
    montarPainel();
}

// ---- properties -------------------------------------------------------------------------------

QStringList TReportLayoutEditor::Propriedades() const
{
    QStringList nomes;
    const auto juntar = [&nomes](const auto &lista) {
        for (const auto &p : lista)
            nomes << QLatin1String(p.nome);
    };
    if (objeto())
        juntar(propriedadesObjeto());
    else if (banda())
        juntar(propriedadesBanda());
    else if (pagina())
        juntar(propriedadesPagina());
    return nomes;
}

QVariant TReportLayoutEditor::Propriedade(const QString &nome) const
{
    if (const TReportObject *o = objeto()) {
        const auto *p = acharPropriedade(propriedadesObjeto(), nome);
        return p ? p->ler(*o) : QVariant();
    }
    if (const TReportBand *b = banda()) {
        const auto *p = acharPropriedade(propriedadesBanda(), nome);
        return p ? p->ler(*b) : QVariant();
    }
    if (const TReportPage *pg = pagina()) {
        const auto *p = acharPropriedade(propriedadesPagina(), nome);
        return p ? p->ler(*pg) : QVariant();
    }
    return {};
}

bool TReportLayoutEditor::DefinirPropriedade(const QString &nome, const QVariant &valor)
{
    if (nome == QLatin1String("name")) {
        // Names are the links between bands and the keys of stored objects: unique and not empty.
        const QString novo = valor.toString().trimmed();
        const QString atual = Propriedade(nome).toString();
        if (novo.isEmpty())
            return false;
        if (novo.compare(atual, Qt::CaseInsensitive) != 0 && nomeUnico(novo) != novo)
            return false;
        if (TReportBand *b = objeto() ? nullptr : banda()) {
            // Bands that point at this one follow the new name.
            for (TReportBand &outra : pagina()->bands) {
                for (QString *ref : {&outra.master, &outra.dataBand, &outra.group})
                    if (ref->compare(atual, Qt::CaseInsensitive) == 0)
                        *ref = novo;
            }
            b->name = novo;
        } else if (TReportObject *o = objeto()) {
            o->name = novo;
        } else if (TReportPage *p = pagina()) {
            p->name = novo;
        } else {
            return false;
        }
        alterado(true);
        return true;
    }
    bool ok = false;
    if (TReportObject *o = objeto()) {
        const auto *p = acharPropriedade(propriedadesObjeto(), nome);
        ok = p && p->gravar(*o, valor);
    } else if (TReportBand *b = banda()) {
        const auto *p = acharPropriedade(propriedadesBanda(), nome);
        ok = p && p->gravar(*b, valor);
    } else if (TReportPage *pg = pagina()) {
        const auto *p = acharPropriedade(propriedadesPagina(), nome);
        ok = p && p->gravar(*pg, valor);
    }
    if (ok)
        alterado(nome == QLatin1String("type"));
    return ok;
}

QString TReportLayoutEditor::nomeUnico(const QString &base) const
{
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
    for (int i = 1;; ++i) {
        const QString nome = base + QString::number(i);
        if (!usado(nome))
            return nome;
    }
}

// ---- structure --------------------------------------------------------------------------------

void TReportLayoutEditor::AdicionarBanda(TBandType tipo)
{
    if (m_layout.pages.isEmpty())
        m_layout.pages.append(TReportPage());
    if (!pagina())
        m_selecao = {0, -1, -1};
    TReportPage &p = *pagina();
    TReportBand b = TReportBand::make(tipo, nomeUnico(bandTypeName(tipo)), 6.0);
    // A data header, footer or group belongs to the nearest master band above it.
    if (tipo == btHeader || tipo == btFooter || tipo == btGroupHeader || tipo == btDetailData) {
        for (int i = std::min<int>(m_selecao.band, p.bands.size() - 1); i >= 0; --i)
            if (p.bands[i].type == btMasterData) {
                (tipo == btDetailData ? b.master : b.dataBand) = p.bands[i].name;
                break;
            }
    }
    const int onde = m_selecao.band >= 0 ? m_selecao.band + 1 : int(p.bands.size());
    p.bands.insert(onde, b);
    m_selecao = {m_selecao.page, onde, -1};
    alterado(true);
}

void TReportLayoutEditor::AdicionarObjeto(TObjectKind tipo)
{
    TReportBand *b = banda();
    if (!b)
        return;
    TReportObject o;
    const QRectF rect(0, 0, 40, std::min(5.0, b->height));
    switch (tipo) {
    case okMemo: o = TReportObject::memo(nomeUnico(QStringLiteral("Memo")), rect, QStringLiteral("Texto")); break;
    case okPicture: o = TReportObject::picture(nomeUnico(QStringLiteral("Picture")), rect, QString()); break;
    case okRichText: o = TReportObject::richText(nomeUnico(QStringLiteral("Rich")), rect, QString()); break;
    case okLine: o = TReportObject::line(nomeUnico(QStringLiteral("Line")), {0, 0}, {40, 0}); break;
    }
    b->objects.append(o);
    m_selecao.object = int(b->objects.size()) - 1;
    alterado(true);
}

void TReportLayoutEditor::ExcluirSelecao()
{
    if (objeto()) {
        banda()->objects.removeAt(m_selecao.object);
        m_selecao.object = -1;
    } else if (banda()) {
        pagina()->bands.removeAt(m_selecao.band);
        m_selecao.band = -1;
    } else if (pagina() && m_layout.pages.size() > 1) {
        // The last page stays: a layout without pages prints nothing.
        m_layout.pages.removeAt(m_selecao.page);
        m_selecao.page = 0;
    } else {
        return;
    }
    alterado(true);
}

void TReportLayoutEditor::alterado(bool estrutura)
{
    m_modificado = true;
    if (estrutura) {
        montarArvore();
        QTimer::singleShot(0, this, [this] { montarPainel(); });
    }
    m_timer->start();
    emit layoutAlterado();
}

// ---- tree and panel ---------------------------------------------------------------------------

void TReportLayoutEditor::montarArvore()
{
    m_montando = true;
    m_arvore->clear();
    QTreeWidgetItem *atual = nullptr;
    for (int p = 0; p < m_layout.pages.size(); ++p) {
        const TReportPage &page = m_layout.pages[p];
        auto *ip = new QTreeWidgetItem(m_arvore, {QStringLiteral("Página: %1").arg(page.name)});
        ip->setData(0, Qt::UserRole, QVariantList{p, -1, -1});
        if (m_selecao == TSelecao{p, -1, -1})
            atual = ip;
        for (int b = 0; b < page.bands.size(); ++b) {
            const TReportBand &band = page.bands[b];
            auto *ib = new QTreeWidgetItem(ip, {QStringLiteral("%1: %2").arg(bandTypeName(band.type), band.name)});
            ib->setData(0, Qt::UserRole, QVariantList{p, b, -1});
            if (m_selecao == TSelecao{p, b, -1})
                atual = ib;
            for (int o = 0; o < band.objects.size(); ++o) {
                const TReportObject &obj = band.objects[o];
                auto *io = new QTreeWidgetItem(ib, {QStringLiteral("%1: %2").arg(tipoObjeto(obj.kind), obj.name)});
                io->setData(0, Qt::UserRole, QVariantList{p, b, o});
                if (m_selecao == TSelecao{p, b, o})
                    atual = io;
            }
        }
    }
    m_arvore->expandAll();
    if (atual)
        m_arvore->setCurrentItem(atual);
    m_montando = false;
}

void TReportLayoutEditor::montarPainel()
{
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    const auto linha = [this](const char *nomeC, const char *rotulo, TTipoPropriedade tipo, const QStringList &escolhas) {
        const QString nome = QLatin1String(nomeC);
        const QVariant valor = Propriedade(nome);
        QWidget *w = nullptr;
        switch (tipo) {
        case tpTexto: {
            auto *e = new QLineEdit(valor.toString());
            connect(e, &QLineEdit::editingFinished, this, [this, e, nome] {
                if (e->text() != Propriedade(nome).toString() && !DefinirPropriedade(nome, e->text()))
                    e->setText(Propriedade(nome).toString());
            });
            w = e;
            break;
        }
        case tpMemo: {
            auto *e = new QPlainTextEdit(valor.toString());
            e->setMaximumHeight(80);
            connect(e, &QPlainTextEdit::textChanged, this, [this, e, nome] { DefinirPropriedade(nome, e->toPlainText()); });
            w = e;
            break;
        }
        case tpNumero:
        case tpInteiro: {
            auto *e = new QDoubleSpinBox;
            e->setDecimals(tipo == tpInteiro ? 0 : 1);
            e->setRange(nome == QLatin1String("width") || nome == QLatin1String("height") ? -5000 : 0, 5000);
            e->setValue(valor.toDouble());
            connect(e, &QDoubleSpinBox::valueChanged, this, [this, e, nome](double v) {
                if (!DefinirPropriedade(nome, v)) {
                    const QSignalBlocker bloqueio(e);
                    e->setValue(Propriedade(nome).toDouble());
                }
            });
            w = e;
            break;
        }
        case tpBooleano: {
            auto *e = new QCheckBox;
            e->setChecked(valor.toBool());
            connect(e, &QCheckBox::toggled, this, [this, nome](bool v) { DefinirPropriedade(nome, v); });
            w = e;
            break;
        }
        case tpEscolha: {
            auto *e = new QComboBox;
            e->addItems(escolhas);
            e->setCurrentIndex(escolhas.indexOf(valor.toString()));
            connect(e, &QComboBox::currentTextChanged, this, [this, nome](const QString &v) { DefinirPropriedade(nome, v); });
            w = e;
            break;
        }
        }
        w->setObjectName(QStringLiteral("prop_") + nome);
        m_form->addRow(QString::fromUtf8(rotulo), w);
    };
    if (objeto()) {
        for (const auto &p : propriedadesObjeto())
            linha(p.nome, p.rotulo, p.tipo, p.escolhas);
    } else if (banda()) {
        for (const auto &p : propriedadesBanda())
            linha(p.nome, p.rotulo, p.tipo, p.escolhas);
    } else if (pagina()) {
        for (const auto &p : propriedadesPagina())
            linha(p.nome, p.rotulo, p.tipo, p.escolhas);
    }
}

// ---- preview ----------------------------------------------------------------------------------

void TReportLayoutEditor::AtualizarPreview()
{
    m_timer->stop();
    try {
        TReportLayoutXml::validate(m_layout);
        const int pagina = m_preview->currentPage();
        m_preview->setReport(m_report.PrepararLayout(m_layout));
        m_preview->goToPage(std::min(pagina, m_preview->pageCount() - 1));
        m_erroPreview.clear();
    } catch (const EError &e) {
        // The last good preview stays below the message until the layout prints again.
        m_erroPreview = e.message();
    }
    m_erro->setText(m_erroPreview);
    m_erro->setVisible(!m_erroPreview.isEmpty());
}

// ---- storing ----------------------------------------------------------------------------------

bool TReportLayoutEditor::Salvar()
{
    try {
        m_report.DefinirLayout(m_layout);
        m_report.SalvarLayout();
        m_modificado = false;
        return true;
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
}

bool TReportLayoutEditor::AbrirArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        Informar(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
        return false;
    }
    // One byte past the limit is enough for the reader to refuse the file.
    const QByteArray xml = f.read(TReportLayoutXml::MaxBytes + 1);
    try {
        const TReportLayout lido = TReportLayoutXml::read(xml);
        m_report.DefinirLayout(lido);
        m_report.SalvarLayout();
        m_layout = lido;
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
    m_modificado = false;
    m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
    montarArvore();
    montarPainel();
    AtualizarPreview();
    return true;
}

bool TReportLayoutEditor::SalvarComo(const QString &arquivo)
{
    try {
        TReportLayoutXml::validate(m_layout);
    } catch (const EError &e) {
        Informar(e.message());
        return false;
    }
    QSaveFile f(arquivo);
    const QByteArray xml = TReportLayoutXml::write(m_layout);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
        Informar(QStringLiteral("Não foi possível salvar o arquivo!\n%1").arg(f.errorString()));
        return false;
    }
    return true;
}

void TReportLayoutEditor::RestaurarPadrao()
{
    if (!Confirmar(TCustomDmReport::MensagemRestaurar1 + u'\n' + TCustomDmReport::MensagemRestaurar2))
        return;
    try {
        m_report.RestaurarLayoutPadrao();
    } catch (const EError &e) {
        Informar(e.message());
        return;
    }
    m_layout = m_report.Layout();
    m_modificado = false;
    m_selecao = m_layout.pages.isEmpty() ? TSelecao{} : TSelecao{0, -1, -1};
    montarArvore();
    montarPainel();
    AtualizarPreview();
}

void TReportLayoutEditor::Executar(TCustomDmReport &report, QWidget *parent)
{
    QDialog janela(parent);
    janela.setWindowTitle(QStringLiteral("Editor de Relatório - %1").arg(report.Nome()));
    auto *layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TReportLayoutEditor(report, &janela);
    layout->addWidget(editor);
    janela.resize(1200, 800);
    janela.exec();
}
