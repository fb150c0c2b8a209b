/*
 * Keeps the announcers' sheets: a data module with the fields and rights, an edit form, a list
 * form and the module that ties the three together. The description is bound straight to its
 * field, but the rich text and the company checkbox are not: FormShow copies them from the record
 * and PrepararGravacao copies them back. EMPRESA carries the sharing rule throughout, null meaning
 * all companies. The right to change sheets is checked in the data set's hooks, so it holds for
 * whatever form posts or deletes.
 */
#include "FichaLocutor.h"

#include "core/Autorizacao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "report/RichEditFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Shared by the post and delete hooks. No result is looked at, so a refusal has to arrive as an
// exception, which leaves the hook before the record is stored or removed.
void exigirDireitoFichas(TDataSet &)
{
    GetAutorizacao().CheckPermission(QString::number(FichaLocutorDireitos::AlterarFichas),
                                     GetParamManager().CompanyID());
}

} // namespace

TFichaLocutorDM::TFichaLocutorDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("FichaLocutorDM"));
    using F = TFieldType;
    cdsFichaLocutor = &AddDataSet(QStringLiteral("cdsFichaLocutor"), QStringLiteral("dspFichaLocutor"));
    TQueryDataSet &f = *cdsFichaLocutor;
    // Identifiers take 38 characters: 32 hexadecimal digits, four hyphens and two braces.
    NovoCampo(f, "FICHAID", F::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(f, "DESCRICAO", F::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(f, "EMPRESA", F::ftFixedChar, 38, "Empresa").SetVisible(false);
    // Required although hidden from the grid: the edit form fills it in PrepararGravacao, and any
    // other code that posts a sheet must set it itself.
    NovoCampo(f, "TEXTO", F::ftMemo, 0, "Texto").SetRequired(true).SetVisible(false);
    f.SetPKField(QStringLiteral("FICHAID"));
    f.SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    // A new sheet starts as the current company's own; it becomes shared only when EMPRESA is
    // cleared, as the form's checkbox does.
    f.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "FICHAID").SetAsString(Guid::create());
        CampoDe(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
    };
    f.BeforePost = exigirDireitoFichas;
    f.BeforeDelete = exigirDireitoFichas;
    SetDataSet(cdsFichaLocutor);
}

TFormFichaLocutorMan::TFormFichaLocutorMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormFichaLocutorMan"));
    setWindowTitle(QStringLiteral("Ficha do Locutor"));
    QWidget *p = cxTabSheetDetalhes;
    EditDescricao = new QLineEdit(p);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    // Same limit as the DESCRICAO field, so a longer text is stopped while typing.
    EditDescricao->setMaxLength(50);
    EditDescricao->setMinimumWidth(EditDescricao->fontMetrics().averageCharWidth() * 50);
    LayoutDetalhes->addRow(QStringLiteral("&Descrição"), EditDescricao);
    FrameTexto = new TDBRichEditFrame(p);
    FrameTexto->setObjectName(QStringLiteral("FrameTexto"));
    auto *barra = new QToolBar(p);
    barra->setObjectName(QStringLiteral("BarraFormatacao"));
    barra->addAction(FrameTexto->ActionNegrito());
    barra->addAction(FrameTexto->ActionItalico());
    barra->addAction(FrameTexto->ActionSublinhado());
    barra->addAction(QStringLiteral("Fonte..."), FrameTexto, [this] { FrameTexto->Fonte(); });
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(FrameTexto);
    CheckTodasEmpresas = new QCheckBox(QStringLiteral("&Todas as empresas"), p);
    CheckTodasEmpresas->setObjectName(QStringLiteral("CheckTodasEmpresas"));
    LayoutDetalhes->addRow(CheckTodasEmpresas);
    resize(600, 500);
}

// The cast gives null for no module or one of another class; the base call still happens, but no
// editor is bound.
void TFormFichaLocutorMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    auto *dm = qobject_cast<TFichaLocutorDM *>(value);
    if (!dm)
        return;
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    FrameTexto->setCampo(dm->cdsFichaLocutor, QStringLiteral("TEXTO"));
}

// Fills the two editors that have no automatic binding, so without an open data set there is
// nothing to read. A new record already has the current company in EMPRESA and therefore shows the
// box unticked.
void TFormFichaLocutorMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!DataSet() || !DataSet()->Active())
        return;
    CheckTodasEmpresas->setChecked(CampoDe(*DataSet(), "EMPRESA").IsNull());
    FrameTexto->Carregar();
    // Loading must not count as an edit: PrepararGravacao uses this flag to tell whether the user
    // changed the text.
    FrameTexto->MemoTexto()->document()->setModified(false);
}

// Looks at the editor and not at TEXTO, because the field receives the text only in
// PrepararGravacao. The plain text is tested, so a sheet of nothing but spaces or empty formatted
// lines is refused.
void TFormFichaLocutorMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (FrameTexto->MemoTexto()->toPlainText().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("\"Texto\" é obrigatório."), FrameTexto->MemoTexto());
}

void TFormFichaLocutorMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TDataSet &f = *DataSet();
    // An untouched text is not written again, so the field keeps its stored content. The null test
    // covers a new record, whose field still has to be filled.
    if (FrameTexto->MemoTexto()->document()->isModified() || CampoDe(f, "TEXTO").IsNull()) {
        FrameTexto->Gravar();
        // Cleared so that saving again without further typing does not rewrite the field.
        FrameTexto->MemoTexto()->document()->setModified(false);
    }
    // Written on each save: unticking the box on a shared sheet makes it belong to the company in
    // use, and the others no longer see it.
    if (CheckTodasEmpresas->isChecked())
        CampoDe(f, "EMPRESA").Clear();
    else
        CampoDe(f, "EMPRESA").SetAsString(GetParamManager().CompanyID());
}

TFormFichaLocutorCon::TFormFichaLocutorCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormFichaLocutorCon"));
    setWindowTitle(QStringLiteral("Fichas do Locutor"));
    HideFilterBar();
    // Without the search panel, but the sheets are still made, edited and deleted here.
    BarraFerramentas->show();
    ManFormClass = &TFormFichaLocutorMan::staticMetaObject;
    PesquisarOnShow = true;
}

// Puts the visible edit actions ahead of the base class's own entries; an action hidden on the
// form is left out here too.
void TFormFichaLocutorCon::MenuLinhas(QMenu &menu)
{
    for (QAction *a : {ActionNovo, ActionEditar, ActionExcluir})
        if (a->isVisible())
            menu.addAction(a);
    TFormBaseConsultaCadastro::MenuLinhas(menu);
}

TFichaLocutorConModule::TFichaLocutorConModule()
{
    ID = Id;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Fichas do Locutor");
    DataModuleClass = &TFichaLocutorDM::staticMetaObject;
    FormClass = &TFormFichaLocutorCon::staticMetaObject;
    ManFormClass = &TFormFichaLocutorMan::staticMetaObject;
}

void RegistrarFichasLocutor()
{
    TModuleManager &m = GetModuleManager();
    // A repeated call finds the module by its Id and leaves without creating a second one.
    if (m.FindModule(TFichaLocutorConModule::Id))
        return;
    auto *modulo = new TFichaLocutorConModule;
    DefinirModulosMenu(*modulo, {3, 5});
    m.RegisterModule(modulo);
}
