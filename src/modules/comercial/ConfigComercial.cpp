/*
 * Builds the commercial settings dialog, declares its settings with their defaults and registers
 * its menu module. The dialog is a two-column tree with bold category rows and one editor per
 * setting. The constructor ties each editor to a setting name in m_parametros, the first FormShow
 * loads the values, and Confirmar writes them. The names tied there must match those in
 * DeclaracoesConfigComercial, which RegistrarModulosComercial registers before the module.
 */
#include "ConfigComercial.h"
#include "ProgComAmbiente.h"
#include "EtiquetaReport.h"

#include "core/IntercomSessao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/main/BaseMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *configComercialCategoria(QTreeWidget *grade, const QString &caption)
{
    auto *item = new QTreeWidgetItem(grade, {caption});
    QFont fonte = item->font(0);
    fonte.setBold(true);
    item->setFont(0, fonte);
    // Spanning has an effect only on an item that is already in a tree, which the constructor call
    // above ensures by passing the grid as parent.
    item->setFirstColumnSpanned(true);
    return item;
}

// Adds a row under a category and places the editor in its second column. The template returns the
// editor with its own type, so callers can store it without a cast. The category must already
// belong to a tree, since its treeWidget() is used to place the editor; the tree then owns the
// editor.
template <class W>
W *configComercialLinha(QTreeWidgetItem *categoria, const QString &caption, W *editor, const char *nome)
{
    editor->setObjectName(QString::fromLatin1(nome));
    auto *linha = new QTreeWidgetItem(categoria, {caption});
    categoria->treeWidget()->setItemWidget(linha, 1, editor);
    return editor;
}

QDoubleSpinBox *configComercialMilimetros(QWidget *parent)
{
    auto *spin = new QDoubleSpinBox(parent);
    // Two decimals match the factor of 100 given to Escala, so one step of the last digit is one
    // unit of the stored number.
    spin->setRange(0, 1000);
    spin->setDecimals(2);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

} // namespace

TFormConfigComercial::TFormConfigComercial(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormConfigComercial"));
    setWindowTitle(QStringLiteral("Configuração"));
    Propriedades = new QTreeWidget(TabDetalhes);
    Propriedades->setObjectName(QStringLiteral("Propriedades"));
    Propriedades->setColumnCount(2);
    Propriedades->setHeaderHidden(true);
    Propriedades->setRootIsDecorated(true);
    Propriedades->setSelectionMode(QAbstractItemView::NoSelection);
    Propriedades->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Propriedades->header()->setStretchLastSection(true);
    LayoutDetalhes->addRow(Propriedades);

    QWidget *v = Propriedades->viewport();
    QTreeWidgetItem *comprovante = configComercialCategoria(Propriedades, QStringLiteral("Comprovante / Previsão"));
    CheckImprimirLogo =
        configComercialLinha(comprovante, QStringLiteral("Imprimir Logo"), new QCheckBox(v), "CheckImprimirLogo");
    EditAlturaCabecalho = configComercialLinha(comprovante, QStringLiteral("Altura Cabeçalho (mm)"),
                                               configComercialMilimetros(v), "EditAlturaCabecalho");
    EditMargemEsquerda = configComercialLinha(comprovante, QStringLiteral("Margem Esquerda Cabeçalho (mm)"),
                                              configComercialMilimetros(v), "EditMargemEsquerda");
    ComboPraca = configComercialLinha(comprovante, QStringLiteral("Praça"), new QComboBox(v), "ComboPraca");
    // The choice is carried by the item's data, not its caption, and has the same type as the
    // declared default: a bool here, an integer for the announcer spacing. Captions can change
    // without touching stored values.
    ComboPraca->addItem(QStringLiteral("Obter do cadastro da empresa"), false);
    ComboPraca->addItem(QStringLiteral("Solicitar no momento da impressão"), true);
    QTreeWidgetItem *choques = configComercialCategoria(Propriedades, QStringLiteral("Choques"));
    ComboEspacoLocutor = configComercialLinha(choques, QStringLiteral("Espaço para mesmo locutor"), new QComboBox(v),
                                              "ComboEspacoLocutor");
    ComboEspacoLocutor->addItem(QStringLiteral("1"), 1);
    ComboEspacoLocutor->addItem(QStringLiteral("2"), 2);
    QTreeWidgetItem *automacao = configComercialCategoria(Propriedades, QStringLiteral("Sistema de Automação"));
    CheckPlayerRemoto = configComercialLinha(automacao, QStringLiteral("Estou trabalhando em uma rede externa"),
                                             new QCheckBox(v), "CheckPlayerRemoto");
    // Categories start collapsed, so they are expanded once all rows exist.
    Propriedades->expandAll();

    TParametrosDialogo &p = m_parametros;
    p.Check(CheckImprimirLogo, QStringLiteral("Comprovante_ImprimirLogo"));
    // The setting holds hundredths of a millimetre: the default 1580 stands for 15.80 mm, and 2400
    // in the margin below for 24.00 mm.
    p.Escala(EditAlturaCabecalho, QStringLiteral("Comprovante_AlturaCabecalho"), 100);
    p.Escala(EditMargemEsquerda, QStringLiteral("Comprovante_MargemEsquerdaCab"), 100);
    p.Dado(ComboPraca, QStringLiteral("Comprovante_SolicitarPraca"));
    p.Dado(ComboEspacoLocutor, QStringLiteral("ChoqueComercialEspacoLocutor"));
    p.Check(CheckPlayerRemoto, QStringLiteral("PlayerRemoto"));
    resize(520, 340);
}

void TFormConfigComercial::FormShow()
{
    TFormBaseDialog::FormShow();
    // A form can be shown more than once. Loading only the first time keeps a later show from
    // overwriting what the user has typed but not yet confirmed.
    if (m_carregado)
        return;
    m_carregado = true;
    m_parametros.Carregar();
}

void TFormConfigComercial::Confirmar()
{
    // The base class confirms first, so nothing is written if it throws.
    TFormBaseDialog::Confirmar();
    m_parametros.Gravar();
}

TConfigComercialModule::TConfigComercialModule()
{
    ID = IdConfigComercial;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Configuração");
    Modal = true;
    FormClass = &TFormConfigComercial::staticMetaObject;
}

const QList<TSettingDeclaration> &DeclaracoesConfigComercial()
{
    using S = TSettingScope;
    // Settings belong to the company unless another scope is given; only PlayerRemoto does so,
    // with UserCompany.
    const auto c = [](const char *nome, const QVariant &padrao, S escopo = S::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const QList<TSettingDeclaration> lista = {
        c("Comprovante_ImprimirLogo", true),      c("Comprovante_AlturaCabecalho", 1580),
        c("Comprovante_MargemEsquerdaCab", 2400), c("Comprovante_SolicitarPraca", false),
        c("ChoqueComercialEspacoLocutor", 1),     c("PlayerRemoto", false, S::UserCompany)};
    return lista;
}

void RegistrarModulosComercial()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesConfigComercial());
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesProgComercial());
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesEtiqueta());
    TModuleManager &m = GetModuleManager();
    // The ID is a known constant, so a repeated call ends here before a second module is created.
    // The declarations above are still passed on each call.
    if (m.FindModule(IdConfigComercial))
        return;
    auto *modulo = new TConfigComercialModule;
    // The commercial window's entry; the server asks the commercial module's right (2).
    DefinirModulosMenu(*modulo, {2});
    m.RegisterModule(modulo);
}
