/*
 * Lists the audio files of the current company's program items and registers that list as a menu
 * feature. The form groups the grid by program and item as soon as it gets its data module, adds
 * the company to the conditions of each search and opens the groups afterwards. The module ties
 * the data module, list form and edit form together by their meta-objects, and has to be
 * registered before it can be found by its id.
 */
#include "ItemProgramaArquivoCon.h"

#include "comercial/DmItemPrograma.h"
#include "comercial/ItemProgramaForms.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

TFormItemDeProgramaArquivoCon::TFormItemDeProgramaArquivoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormItemDeProgramaArquivoCon"));
    setWindowTitle(QStringLiteral("Item de Programa"));
    ManFormClass = &TFormItemDeProgramaArquivoMan::staticMetaObject;
    PesquisarOnShow = true;
}

void TFormItemDeProgramaArquivoCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    TGridDataController &c = Grid->Controller();
    c.DesagruparTodos();
    // The order of the names sets the nesting: the program is grouped first, so its items sit
    // inside it. A field the data set lacks gives a negative index and is passed over.
    for (const char *campo : {"PROGRAMA_DESCRICAO", "ITEM_DESCRICAO"})
        if (const int i = c.IndexOfField(QString::fromLatin1(campo)); i >= 0) {
            c.OrdenarPor(i, Qt::AscendingOrder, true);
            c.Agrupar(i);
            // The group rows show the program and the item.
            c.Column(i).visible = false;
        }
    if (const int tempo = c.IndexOfField(QStringLiteral("TEMPO")); tempo >= 0) {
        c.Column(tempo).summary = TSummaryKind::skSum;
        c.Column(tempo).width = std::max(c.Column(tempo).width, 100);
        // The sum comes in as a number of frames, so only TEMPO is turned into a time code;
        // nullopt supplies no text for other columns. An empty sum shows as 00:00:00.
        c.TextoSumarioTela = [&c, tempo](int column, const TVariant &v) -> std::optional<QString> {
            if (column != tempo)
                return std::nullopt;
            return v.isNullOrUnassigned() ? QStringLiteral("00:00:00") : TTimeFormat::FramesToTimeCode(v.toInt());
        };
    }
    Grid->AplicarColunas();
}

void TFormItemDeProgramaArquivoCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    // The company is read at each call, so a search made after a change of company uses the new
    // one.
    DataSet()->AddCondition(QStringLiteral("EMPRESA_ID"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
}

void TFormItemDeProgramaArquivoCon::AposPesquisar()
{
    TFormBaseConsultaCadastro::AposPesquisar();
    Grid->ExpandirTodos();
}

TItemDeProgramaArquivoModule::TItemDeProgramaArquivoModule()
{
    ID = IdModulo;
    MenuCategory = QStringLiteral("Cadastros");
    // The music module's menu names the register by what it holds.
    MenuCaption = QStringLiteral("Programas");
    DataModuleClass = &TDmItemDeProgramaArquivo::staticMetaObject;
    FormClass = &TFormItemDeProgramaArquivoCon::staticMetaObject;
    ManFormClass = &TFormItemDeProgramaArquivoMan::staticMetaObject;
    InToolbar = true;
}

TItemDeProgramaArquivoModule &TItemDeProgramaArquivoModule::Instancia()
{
    // Registering first means callers need no set-up call of their own; once the id is known, the
    // registration returns early and adds nothing.
    RegistrarItemDeProgramaArquivo();
    auto *m = dynamic_cast<TItemDeProgramaArquivoModule *>(GetModuleManager().FindModule(IdModulo));
    ORBENTA_ASSERT(m);
    return *m;
}

void RegistrarItemDeProgramaArquivo()
{
    TModuleManager &m = GetModuleManager();
    // The item lookups of the file form reach the items through their feature.
    if (!m.FindModule(ItemProgramaModuloIDs::Item))
        RegistrarItensDePrograma();
    if (m.FindModule(TItemDeProgramaArquivoModule::IdModulo))
        return;
    auto *modulo = new TItemDeProgramaArquivoModule;
    DefinirModulosMenu(*modulo, {1});
    m.RegisterModule(modulo);
}
