/*
 * Builds four inputs in the constructor and ties them to data only later, when SetDataModule
 * receives a TMusicaDM. From then on they edit the song's fields, InicializarNovo marks the new
 * record as a listener entry, and Validar refuses it while performer or title is empty. Each
 * override runs the base version first and adds its own step after it.
 */
#include "MusicaNovaOuvintes.h"

#include "DmCadastrosMusica.h"
#include "MusicaDM.h"

#include "core/LookupData.h"
#include "data/CamposDataSet.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/forms/DataBinding.h"

#include "base/Exceptions.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

TLookupComboBox *novaMusicaLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(220);
    return combo;
}

} // namespace

TFormMusicaNovaOuvintes::TFormMusicaNovaOuvintes(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEdit(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormMusicaNovaOuvintes"));
    setWindowTitle(QStringLiteral("Nova Música"));
    DataModuleClass = &TMusicaDM::staticMetaObject;
    auto *campos = new QWidget(Conteudo);
    auto *form = new QFormLayout(campos);
    EditInterprete = new QLineEdit(campos);
    EditInterprete->setObjectName(QStringLiteral("EditInterprete"));
    EditInterprete->setMinimumWidth(300);
    EditNome = new QLineEdit(campos);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    TLookup &l = GetLookup();
    // Both choice lists come from the modules GetLookup hands out, not from the song module, so
    // the combos have their lists before a data module is set.
    ComboEstilo = novaMusicaLookup(campos, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboGravadora = novaMusicaLookup(campos, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    form->addRow(QStringLiteral("&Intérprete:"), EditInterprete);
    form->addRow(QStringLiteral("&Nome:"), EditNome);
    form->addRow(QStringLiteral("&Estilo:"), ComboEstilo);
    form->addRow(QStringLiteral("&Gravadora:"), ComboGravadora);
    LayoutConteudo->addWidget(campos);
}

void TFormMusicaNovaOuvintes::SetDataModule(TCustomDM *value)
{
    TFormBaseEdit::SetDataModule(value);
    // A null pointer or a module of another type gives null here, and the inputs then stay
    // unbound.
    auto *dm = qobject_cast<TMusicaDM *>(value);
    if (!dm)
        return;
    new TEditBinding(EditInterprete, DataSource, QStringLiteral("INTERPRETE"));
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    ComboEstilo->SetDataBinding(&CampoDe(*dm->cdsMusica, "ESTILO"));
    ComboGravadora->SetDataBinding(&CampoDe(*dm->cdsMusica, "GRAVADORA"));
}

// The mark is set by code because the form has no input for it; without a data set it is skipped.
void TFormMusicaNovaOuvintes::InicializarNovo()
{
    TFormBaseEdit::InicializarNovo();
    // Kept apart in the catalogue when the station asks so ("MusicasSeparadasOuvintes").
    if (DataSet())
        CampoDe(*DataSet(), "CADASTRO_OUVINTES").SetAsString(QStringLiteral("1"));
}

// Performer is checked before title, so with both empty only the performer's message appears.
// Style and label are not checked here.
void TFormMusicaNovaOuvintes::Validar()
{
    TFormBaseEdit::Validar();
    if (CampoVazio(*DataSet(), "INTERPRETE"))
        throw EValidationError(QStringLiteral("Informe o intérprete."));
    if (CampoVazio(*DataSet(), "NOME"))
        throw EValidationError(QStringLiteral("Informe o nome da música."));
}
