/*
 * Sets up the category edit form and the module that offers it. The form creates two line edits,
 * ties them to their fields once a data module arrives, and on validation checks that the typed
 * folder can be reached. The module only fills in its description: identifier, captions and the
 * classes to use.
 */
#include "KLCategoriaForms.h"

#include "KLAudio.h"

#include "playout/MapeamentoCaminhos.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/DataBinding.h"

#include "core/Abort.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

TFormKLCategoriaMan::TFormKLCategoriaMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormKLCategoriaMan"));
    setWindowTitle(QStringLiteral("Categoria KL Áudio"));
    EditDescricao = new QLineEdit(cxTabSheetDetalhes);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditDescricao->setMinimumWidth(280);
    EditCaminho = new QLineEdit(cxTabSheetDetalhes);
    EditCaminho->setObjectName(QStringLiteral("EditCaminho"));
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Caminho:"), EditCaminho);
    // The message box is the default answerer; replacing this after construction changes who
    // answers in Validar.
    Perguntar = [](const QString &texto) { return Confirmar(texto); };
    resize(480, 200);
}

void TFormKLCategoriaMan::SetDataModule(TCustomDM *value)
{
    // The base takes the data module first; the bindings below are then given DataSource.
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("KL_CAT_DESCRICAO"));
    new TEditBinding(EditCaminho, DataSource, QStringLiteral("KL_CAT_CAMINHO"));
}

void TFormKLCategoriaMan::Validar()
{
    TFormBaseEditDx::Validar();
    const QString caminho = EditCaminho->text().trimmed();
    // The path is tested as this workstation reaches it, while the field keeps what was typed.
    if (QFileInfo(TMapeamentoCaminhos::CaminhoLocal(caminho)).isDir())
        return;
    // A yes lets validation finish normally; a no ends it through Abort().
    if (!Perguntar(
            QStringLiteral("Este caminho é inválido ou não está acessível no momento. Deseja usá-lo mesmo assim?")))
        Abort();
}

TKLCategoriaModule::TKLCategoriaModule()
{
    ID = IdModulo;
    MenuCategory = QStringLiteral("Cadastros");
    MenuCaption = QStringLiteral("KL Áudio - Categorias");
    InMenu = false;
    // The song screen's look-up opens it; it needs no right of its own.
    RequirePermission = false;
    // Only meta-objects are handed over, so the form needs its Q_INVOKABLE constructor to be
    // created from one.
    DataModuleClass = &TDMKLCategoria::staticMetaObject;
    ManFormClass = &TFormKLCategoriaMan::staticMetaObject;
    PesquisarOnShow = true;
}
