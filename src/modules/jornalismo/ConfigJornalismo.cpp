/*
 * Lets the user choose the newsroom's default font and registers the dialog, its settings and the
 * other newsroom registers with the program. The dialog binds its two editors to settings through
 * m_parametros, which loads them in the constructor and writes them when the dialog closes with
 * OK. The setting names in the form must match those in DeclaracoesConfigJornalismo, which supply
 * type, default and scope.
 */
#include "ConfigJornalismo.h"

#include "JornalismoModulos.h"

#include "core/IntercomSessao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"

#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TFormConfigJornalismo::TFormConfigJornalismo(QWidget *owner) : TFormOvbExecOkCancel(owner)
{
    setObjectName(QStringLiteral("TFormConfigJornalismo"));
    setWindowTitle(QStringLiteral("Configuração"));
    // The cast is unchecked: it relies on the base form having a vertical box layout.
    auto *raiz = static_cast<QVBoxLayout *>(layout());
    auto *grupo = new QGroupBox(QStringLiteral("Fonte Padrão"), this);
    auto *lg = new QFormLayout(grupo);
    ComboFonte = new QFontComboBox(grupo);
    ComboFonte->setObjectName(QStringLiteral("ComboFonte"));
    EditTamanho = new QSpinBox(grupo);
    EditTamanho->setObjectName(QStringLiteral("EditTamanho"));
    // Must come before the values are loaded: a spin box starts with the range 0 to 99 and would
    // cut a stored 120 down to 99. The lower limit of 1 also keeps the preview's point size
    // positive, as QFont requires.
    EditTamanho->setRange(1, 200);
    lg->addRow(QStringLiteral("Fonte:"), ComboFonte);
    lg->addRow(QStringLiteral("Tamanho:"), EditTamanho);
    PainelPrevia = new QLabel(QStringLiteral("Orbenta Jornalismo"), grupo);
    PainelPrevia->setObjectName(QStringLiteral("PainelPrevia"));
    PainelPrevia->setAlignment(Qt::AlignCenter);
    PainelPrevia->setFrameShape(QFrame::StyledPanel);
    PainelPrevia->setMinimumHeight(80);
    lg->addRow(PainelPrevia);
    // Inserting at the footer's index puts the group just above the buttons, and the stretch of 1
    // gives it the spare height.
    raiz->insertWidget(raiz->indexOf(Rodape), grupo, 1);

    // A font the machine lacks is kept by name (QFontComboBox offers only installed ones).
    ComboFonte->setEditable(true);
    // lineEdit() is null for a combo box that is not editable, so the binding has to follow
    // setEditable.
    m_parametros.Texto(ComboFonte->lineEdit(), QStringLiteral("FonteJornalismoNome"), true);
    m_parametros.Spin(EditTamanho, QStringLiteral("FonteJornalismoTamanho"));
    m_parametros.Carregar();
    atualizarPrevia();
    // Connected only after loading, so the preview is drawn once with the final values instead of
    // once per loaded setting.
    connect(ComboFonte, &QFontComboBox::currentTextChanged, this, [this] { atualizarPrevia(); });
    connect(EditTamanho, &QSpinBox::valueChanged, this, [this] { atualizarPrevia(); });
    resize(420, 260);
}

void TFormConfigJornalismo::atualizarPrevia()
{
    QFont fonte(ComboFonte->currentText());
    fonte.setPointSize(EditTamanho->value());
    PainelPrevia->setFont(fonte);
}

// Saving sits in done because accepting and cancelling both end here. Only OK writes; when the
// write fails, returning without the base call leaves the dialog open with the typed values.
void TFormConfigJornalismo::done(int result)
{
    if (result == mrOk && !ExecutarNaTela([this] { m_parametros.Gravar(); }))
        return;
    TFormOvbExecOkCancel::done(result);
}

TConfigJornalismoModule::TConfigJornalismoModule()
{
    ID = IdConfigJornalismo;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Configuração");
    Modal = true;
    // The form is handed over as a meta-object, through which Qt can only create it by a
    // constructor marked Q_INVOKABLE.
    FormClass = &TFormConfigJornalismo::staticMetaObject;
}

// The list is static, so the returned reference stays valid for the whole run. Without a stored
// value the font is Times New Roman, size 12, kept per company.
const QList<TSettingDeclaration> &DeclaracoesConfigJornalismo()
{
    static const QList<TSettingDeclaration> lista = {
        {QStringLiteral("FonteJornalismoNome"), QStringLiteral("Times New Roman"), TSettingStorage::Remote,
         TSettingScope::Company, false},
        {QStringLiteral("FonteJornalismoTamanho"), 12, TSettingStorage::Remote, TSettingScope::Company, false}};
    return lista;
}

void RegistrarModulosJornalismo()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesConfigJornalismo());
    RegistrarCadastrosJornalismo();
    TModuleManager &m = GetModuleManager();
    // A second call stops here, so the module is created and registered only once; the
    // declarations and registers above are run on each call.
    if (m.FindModule(IdConfigJornalismo))
        return;
    auto *modulo = new TConfigJornalismoModule;
    // The newsroom window's entry; the server asks the newsroom module's right (4).
    DefinirModulosMenu(*modulo, {4});
    m.RegisterModule(modulo);
}
