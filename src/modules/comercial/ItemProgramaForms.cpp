/*
 * Builds the edit forms of program items and of their audio files, and registers the two features
 * behind their lookup frames. The constructors only create and lay out the widgets; SetDataModule
 * then ties them to the record's fields, and FormShow adjusts what depends on the playout system
 * and the parameters. The file rules and the playing are left to the data module, which is reached
 * through a cast, so a module of another class turns those steps off.
 */
#include "ItemProgramaForms.h"

#include "DmItemPrograma.h"
#include "DmPrograma.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

QLineEdit *itemFormEdit(QWidget *parent, const char *name, int largura)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

} // namespace

// ---- items ----

TFormItemDeProgramaItemMan::TFormItemDeProgramaItemMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormItemDeProgramaItemMan"));
    setWindowTitle(QStringLiteral("Item de Programa"));
    FramePrograma = new TFrameLookupV2(cxTabSheetDetalhes);
    FramePrograma->setObjectName(QStringLiteral("FramePrograma"));
    FramePrograma->setMinimumWidth(280);
    EditDescricao = itemFormEdit(cxTabSheetDetalhes, "EditDescricao", 280);
    LayoutDetalhes->addRow(QStringLiteral("Programa:"), FramePrograma);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    resize(460, 220);
}

void TFormItemDeProgramaItemMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    FramePrograma->SetEntityModuleClass(TItemDeProgramaProgramaModule::staticMetaObject);
    // The frame is bound to the field object itself, so it needs a data set at this point; the
    // description below is bound by field name through DataSource instead.
    if (DataSet())
        FramePrograma->SetDataBinding(&DataSet()->FieldByName(QStringLiteral("CODIGOPROGRAMA")));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
}

// ---- files ----

TFormItemDeProgramaArquivoMan::TFormItemDeProgramaArquivoMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormItemDeProgramaArquivoMan"));
    setWindowTitle(QStringLiteral("Arquivo de Item de Programa"));
    FrameItem = new TFrameLookupV2(cxTabSheetDetalhes);
    FrameItem->setObjectName(QStringLiteral("FrameItem"));
    FrameItem->setMinimumWidth(300);
    auto *linhaArquivo = new QWidget(cxTabSheetDetalhes);
    auto *arquivoLayout = new QHBoxLayout(linhaArquivo);
    arquivoLayout->setContentsMargins(0, 0, 0, 0);
    EditArquivo = new TcxFileNameEdit(linhaArquivo);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    EditArquivo->setMinimumWidth(300);
    EditArquivo->SetFiltro(
        QStringLiteral("Arquivos de áudio (*.mp3 *.mp2 *.wav *.ogg *.flac *.wma *.aac *.m4a);;Todos (*)"));
    ButtonReproduzir = new QToolButton(linhaArquivo);
    ButtonReproduzir->setObjectName(QStringLiteral("ButtonReproduzir"));
    ButtonReproduzir->setText(QStringLiteral("▶"));
    ButtonReproduzir->setToolTip(QStringLiteral("Reproduzir"));
    arquivoLayout->addWidget(EditArquivo, 1);
    arquivoLayout->addWidget(ButtonReproduzir);
    EditTempo = itemFormEdit(cxTabSheetDetalhes, "EditTempo", 120);
    ComboRitmo = new QComboBox(cxTabSheetDetalhes);
    ComboRitmo->setObjectName(QStringLiteral("ComboRitmo"));
    // Introduction and EOM share this group so that FormShow can show or hide both with one call.
    GroupEOM = new QGroupBox(cxTabSheetDetalhes);
    GroupEOM->setObjectName(QStringLiteral("GroupEOM"));
    auto *eom = new QFormLayout(GroupEOM);
    EditIntroducao = new QLineEdit(GroupEOM);
    EditIntroducao->setObjectName(QStringLiteral("EditIntroducao"));
    EditEOM = itemFormEdit(GroupEOM, "EditEOM", 120);
    eom->addRow(QStringLiteral("Introdução:"), EditIntroducao);
    eom->addRow(QStringLiteral("EOM:"), EditEOM);
    LayoutDetalhes->addRow(QStringLiteral("Item de Programa:"), FrameItem);
    LayoutDetalhes->addRow(QStringLiteral("Arquivo:"), linhaArquivo);
    LayoutDetalhes->addRow(QStringLiteral("Tempo:"), EditTempo);
    LayoutDetalhes->addRow(QStringLiteral("Ritmo:"), ComboRitmo);
    LayoutDetalhes->addRow(GroupEOM);
    connect(ButtonReproduzir, &QToolButton::clicked, this, &TFormItemDeProgramaArquivoMan::reproduzir);
    resize(520, 320);
}

void TFormItemDeProgramaArquivoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    FrameItem->SetEntityModuleClass(TItemDeProgramaItemModule::staticMetaObject);
    if (DataSet())
        FrameItem->SetDataBinding(&DataSet()->FieldByName(QStringLiteral("CODIGOITEM")));
    new TEditBinding(EditArquivo->Edit(), DataSource, QStringLiteral("ARQUIVO"));
    // A name picked in the dialog is written at once, as typing it and leaving the editor does.
    connect(EditArquivo->Botao(), &QToolButton::clicked, this, [this] {
        // The data set is fetched on each click instead of being captured, since it may have been
        // closed or replaced after the connection was made. A read-only form must not change the
        // record from here either.
        TDataSet *ds = DataSet();
        if (!ds || !ds->Active() || SomenteLeitura())
            return;
        TField &arquivo = ds->FieldByName(QStringLiteral("ARQUIVO"));
        // When the text already equals the field, as after picking the same file again, the record
        // is not put into edit state for nothing.
        if (EditArquivo->Text() == arquivo.AsString())
            return;
        // A field takes a value only while its record is being edited or inserted. A new record is
        // already in dsInsert and must stay there, so Edit is called only from the other states.
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            ds->Edit();
        arquivo.SetAsString(EditArquivo->Text());
    });
    new TEditBinding(EditTempo, DataSource, QStringLiteral("TEMPO"));
    // Nine entries, "1" to "9", each with the same digit in its first two strings, so the value
    // kept in RITMO is the number the user sees.
    std::vector<TImageComboBinding::TItem> ritmos;
    for (int i = 1; i <= 9; ++i)
        ritmos.push_back({QString::number(i), QString::number(i), QString()});
    new TImageComboBinding(ComboRitmo, DataSource, QStringLiteral("RITMO"), ritmos);
    new TEditBinding(EditIntroducao, DataSource, QStringLiteral("INTRODUCAO"));
    new TEditBinding(EditEOM, DataSource, QStringLiteral("EOM"));
}

void TFormItemDeProgramaArquivoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    auto *dm = qobject_cast<TDmItemDeProgramaArquivo *>(DataModule());
    // Decided again on each show, from the playout options of the current data module. With a
    // module of another class the cast gives null and the group is hidden.
    GroupEOM->setVisible(dm && dm->Playout().permiteDefinirEOM);
    // The integration receives the form after the default visibility is set, so what it changes on
    // the group stays; called earlier, it would be overwritten by the line above.
    GetIntegracaoFactory().ConfigurarFormItemDeProgramaArquivoMan(*this);
    const TParamManager &params = GetParamManager();
    // The file dialog starts in the items' folder.
    if (params.HasParam(QStringLiteral("CAMINHO_ITENS")))
        EditArquivo->SetPastaInicial(params.GetParamValue(QStringLiteral("CAMINHO_ITENS")).toString());
}

void TFormItemDeProgramaArquivoMan::Validar()
{
    // The general checks come first; if they raise, the file rule is not reached.
    TFormBaseEditDx::Validar();
    auto *dm = qobject_cast<TDmItemDeProgramaArquivo *>(DataModule());
    // The rule gets the editor along with the data set and the playout options, so it works with
    // the widget as well as with the stored values.
    if (dm && DataSet())
        TDmItemDeProgramaArquivo::ValidarArquivo(*DataSet(), dm->Playout(), EditArquivo);
}

void TFormItemDeProgramaArquivoMan::reproduzir()
{
    auto *dm = qobject_cast<TDmItemDeProgramaArquivo *>(DataModule());
    if (!dm)
        return;
    // Refusals such as those of ArquivoReproduzivel arrive as exceptions, and an exception must
    // not escape from a Qt slot into the event loop, so the call goes through ExecutarNaTela.
    ExecutarNaTela([dm] { dm->Reproduzir(); });
}

// ---- features ----

TItemDeProgramaProgramaModule::TItemDeProgramaProgramaModule()
{
    ID = ItemProgramaModuloIDs::Programa;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Item de Programa");
    // Only the program lookup of the item form reaches programs through it.
    InMenu = false;
    // No ManFormClass is set, unlike in the item feature below: this one names the data to look up
    // but no edit form.
    DataModuleClass = &TDmPrograma::staticMetaObject;
}

TItemDeProgramaItemModule::TItemDeProgramaItemModule()
{
    ID = ItemProgramaModuloIDs::Item;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Item de Programa");
    DataModuleClass = &TDmItemDeProgramaItem::staticMetaObject;
    // The form is named by its meta-object. Creating an object that way needs a constructor marked
    // Q_INVOKABLE, as the form's is; without the mark QMetaObject::newInstance returns null.
    ManFormClass = &TFormItemDeProgramaItemMan::staticMetaObject;
}

void RegistrarItensDePrograma()
{
    TModuleManager &m = GetModuleManager();
    for (TModule *modulo :
         std::initializer_list<TModule *>{new TItemDeProgramaProgramaModule, new TItemDeProgramaItemModule}) {
        // The menu setting is made before the module is handed over, so the manager receives it
        // complete.
        DefinirModulosMenu(*modulo, {2});
        m.RegisterModule(modulo);
    }
    GetLookup().Registrar(TDmItemDeProgramaItem::staticMetaObject);
    // The programs the item forms look up, also where the commercial registers are not loaded.
    GetLookup().Registrar(TDmPrograma::staticMetaObject);
}
