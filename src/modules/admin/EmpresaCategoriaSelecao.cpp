/*
 * Lets the user edit one billing link through two combos and four check boxes bound to the link's
 * data set. The constructor builds the controls and a private companies module filtered to the
 * active ones. SetDataSet then fills the combos and creates the bindings, so the controls show
 * nothing until it has run. The categories come from a source function shared by the whole
 * program, which another module replaces through SetFonteCategorias.
 */
#include "EmpresaCategoriaSelecao.h"

#include "core/DmEmpresa.h"
#include "ui/forms/DataBinding.h"

#include "data/QueryDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// Being a local static, the source is created on first use, so it can be replaced at any moment of
// the program's start. The initial one returns an empty list.
TFormEmpresaCategoriaSelecao::TFonteCategorias &fonteCategoriasFaturamento()
{
    static TFormEmpresaCategoriaSelecao::TFonteCategorias f = [] { return QList<QPair<QString, QString>>{}; };
    return f;
}

} // namespace

// Returns the source it replaces, so a caller that plugs one in for a while can put the former
// back.
TFormEmpresaCategoriaSelecao::TFonteCategorias TFormEmpresaCategoriaSelecao::SetFonteCategorias(TFonteCategorias fonte)
{
    TFonteCategorias anterior = fonteCategoriasFaturamento();
    fonteCategoriasFaturamento() = std::move(fonte);
    return anterior;
}

// Calling an empty std::function throws, so an empty source is answered here with an empty list.
QList<QPair<QString, QString>> TFormEmpresaCategoriaSelecao::Categorias()
{
    return fonteCategoriasFaturamento() ? fonteCategoriasFaturamento()() : QList<QPair<QString, QString>>{};
}

TFormEmpresaCategoriaSelecao::TFormEmpresaCategoriaSelecao(QWidget *owner) : TFormBaseEdit(owner, false)
{
    setObjectName(QStringLiteral("TFormEmpresaCategoriaSelecao"));
    setWindowTitle(QStringLiteral("Selecione"));
    auto *form = new QFormLayout;
    ComboEmpresa = new QComboBox(Conteudo);
    ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
    ComboCategoria = new QComboBox(Conteudo);
    ComboCategoria->setObjectName(QStringLiteral("ComboCategoria"));
    form->addRow(QStringLiteral("Empresa:"), ComboEmpresa);
    form->addRow(QStringLiteral("Categoria:"), ComboCategoria);
    // Takes the member pointer by reference, so that the new check box is stored in the form's own
    // field.
    const auto check = [this, form](QCheckBox *&c, const char *nome, const char *caption) {
        c = new QCheckBox(QString::fromUtf8(caption), Conteudo);
        c->setObjectName(QString::fromLatin1(nome));
        form->addRow(c);
    };
    check(CheckAgencia, "CheckAgencia", "Comissionar Agência");
    check(CheckContato, "CheckContato", "Comissionar Contato");
    check(CheckGerente, "CheckGerente", "Comissionar Gerente");
    check(CheckRepresentante, "CheckRepresentante", "Comissionar Representante");
    LayoutConteudo->addLayout(form);
    LayoutConteudo->addStretch();
    // Its own companies module, the active ones only.
    m_empresas = new TDmEmpresa(this);
    m_empresas->FiltrarEmpresasAtivas();
    resize(420, 260);
}

TFormEmpresaCategoriaSelecao::~TFormEmpresaCategoriaSelecao() = default;

// The base class comes first, since the bindings below attach to its DataSource. The combos
// receive a copy of both lists as they stand at this call, and a later change to a company or
// category does not reach an open dialog. Each call creates six bindings; the company form makes a
// new dialog for each link it opens, so they do not pile up.
void TFormEmpresaCategoriaSelecao::SetDataSet(TDataSet *value)
{
    TFormBaseEdit::SetDataSet(value);
    std::vector<TImageComboBinding::TItem> empresas;
    TQueryDataSet &e = *m_empresas->cdsEmpresas;
    // CODIGO is a fixed-length text that may come padded with blanks. It is trimmed so the item's
    // value is the bare key.
    for (int i = 0; i < e.RecordCount(); ++i)
        empresas.push_back({e.ValueAt(i, e.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed(),
                            e.ValueAt(i, e.FieldByName(QStringLiteral("NOME"))).toString(), QString()});
    std::vector<TImageComboBinding::TItem> categorias;
    const QList<QPair<QString, QString>> lista = fonteCategoriasFaturamento()();
    for (const auto &[id, descricao] : lista)
        categorias.push_back({id, descricao, QString()});
    new TImageComboBinding(ComboEmpresa, DataSource, QStringLiteral("EMPRESA_DISPONIVEL_ID"), std::move(empresas));
    new TImageComboBinding(ComboCategoria, DataSource, QStringLiteral("CATEGORIA_ID"), std::move(categorias));
    new TCheckBinding(CheckAgencia, DataSource, QStringLiteral("COMISSIONAR_AGENCIA"));
    new TCheckBinding(CheckContato, DataSource, QStringLiteral("COMISSIONAR_CONTATO"));
    new TCheckBinding(CheckGerente, DataSource, QStringLiteral("COMISSIONAR_GERENTE"));
    new TCheckBinding(CheckRepresentante, DataSource, QStringLiteral("COMISSIONAR_REPRESENTANTE"));
}
