/*
 * Provides a content list that can play its records, a list of unused contents that can expire the
 * ticked ones, and an edit form for producers. Both lists own a TSagaxDM and run their actions
 * through executar. The unused list checks its date in AntesDePesquisar and passes it to the query
 * in AplicarFiltros, while the edit form builds its fields once a data module arrives.
 * RegistrarTelasSagax ties the screens to modules and expects the producer module to be registered
 * already.
 */
#include "SagaxTelas.h"

#include "SagaxDM.h"
#include "SagaxModulos.h"

#include "ui/CursorEspera.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/main/BaseMain.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>

namespace {

const QString sagaxModuloConteudo = QStringLiteral("{9C1B7E52-3D47-4F0A-A8E6-5B2C71D04F93}");
const QString sagaxModuloNaoUtilizado = QStringLiteral("{2E8F4A61-7B95-4C3D-9A10-F6D52B83E7C4}");

// The action is owned by the screen and added to both the screen and the toolbar, so it belongs to
// the window as well as showing as a button. The object name is converted as Latin-1, the visible
// text as UTF-8, so only the text may hold accents.
QAction *sagaxAcao(QWidget *tela, QToolBar *barra, const char *nome, const char *texto)
{
    auto *a = new QAction(QString::fromUtf8(texto), tela);
    a->setObjectName(QString::fromLatin1(nome));
    tela->addAction(a);
    barra->addAction(a);
    return a;
}

} // namespace

// ---- "Conteúdo Sagax" ---------------------------------------------------------------------------

TFormSagaxConteudoCon::TFormSagaxConteudoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormSagaxConteudoCon"));
    setWindowTitle(QStringLiteral("Conteúdo Sagax"));
    FSagaxDM = new TSagaxDM(this);
    // Contents are made and changed in the item editors only.
    FSagaxDM->cdsConteudo->setProperty("ReadOnly", true);
    SetDataModule(FSagaxDM);
    // The inherited actions are disabled as well as hidden, so they cannot be triggered by a
    // shortcut either.
    for (QAction *a : {ActionNovo, ActionEditar, ActionExcluir}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    ActionReproduzir = sagaxAcao(this, BarraFerramentas, "ActionReproduzir", "Reproduzir");
    connect(ActionReproduzir, &QAction::triggered, this, [this] { executar([this] { Reproduzir(); }); });
    PesquisarOnShow = true;
}

void TFormSagaxConteudoCon::AbrirRegistro()
{
    // While the screen is used to pick a record, opening one must keep the base behaviour; only in
    // normal browsing does it play the content.
    if (Selecionando())
        TFormBaseConsultaCadastro::AbrirRegistro();
    else
        Reproduzir();
}

void TFormSagaxConteudoCon::Reproduzir()
{
    TQueryDataSet &ds = *FSagaxDM->cdsConteudo;
    // With no open query or no rows there is no current content, so the command ends quietly.
    if (!ds.Active() || ds.IsEmpty())
        return;
    FSagaxDM->ReproduzirConteudo();
}

// ---- "Sagax - Conteúdo Não Utilizado" -------------------------------------------------------------

TFormSagaxConteudoNaoUtilizado::TFormSagaxConteudoNaoUtilizado(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormSagaxConteudoNaoUtilizado"));
    setWindowTitle(QStringLiteral("Sagax - Conteúdo Não Utilizado"));
    FSagaxDM = new TSagaxDM(this);
    TQueryDataSet &ds = *FSagaxDM->cdsConteudoNaoUtilizado;
    SetDataSet(&ds);
    // Names the field that holds each row's tick; Expirar reads the same field to find the chosen
    // rows.
    CampoSelecao = &ds.FieldByName(QStringLiteral("SELECIONADO"));

    auto *filtro = new QWidget(LayoutControlFiltros);
    auto *lo = new QHBoxLayout(filtro);
    lo->setContentsMargins(0, 0, 0, 0);
    EditUltimaVeiculacao = new QDateEdit(filtro);
    EditUltimaVeiculacao->setObjectName(QStringLiteral("EditUltimaVeiculacao"));
    EditUltimaVeiculacao->setCalendarPopup(true);
    EditUltimaVeiculacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditUltimaVeiculacao->setMinimumWidth(120);
    // The earliest date stands for an empty filter.
    EditUltimaVeiculacao->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows this text instead of the date when the field is at its minimum. It is a space
    // because an empty string would turn the feature off and show 01/01/1900.
    EditUltimaVeiculacao->setSpecialValueText(QStringLiteral(" "));
    lo->addWidget(new QLabel(QStringLiteral("Última veiculação:"), filtro));
    lo->addWidget(EditUltimaVeiculacao);
    lo->addStretch();
    if (QLayout *filtros = LayoutControlFiltros->layout())
        filtros->addWidget(filtro);

    ActionExpirar = sagaxAcao(this, BarraFerramentas, "ActionExpirar", "Expirar");
    ActionExpirar->setEnabled(false);
    connect(ActionExpirar, &QAction::triggered, this, [this] { executar([this] { Expirar(); }); });
    // Expirar is available only while the list is open and has rows. It does not depend on ticks:
    // with none, Expirar changes no content and just reads the list again.
    const auto atualizar = [this] {
        const TQueryDataSet &d = *FSagaxDM->cdsConteudoNaoUtilizado;
        ActionExpirar->setEnabled(d.Active() && !d.IsEmpty());
    };
    // The three signals share one handler, so opening, closing, reloading or moving through the
    // list refreshes the button. They are connected to this, which ends the connections with the
    // form.
    for (auto sinal : {&TDataSet::dataSetChanged, &TDataSet::stateChanged, &TDataSet::scrolled})
        connect(&ds, sinal, this, atualizar);
    // Runs last because it needs the date field built above; it gives the filter its starting
    // date.
    LimparFiltros();
}

void TFormSagaxConteudoNaoUtilizado::LimparFiltros()
{
    TFormBaseConsultaGrid::LimparFiltros();
    // The null check covers a call made before the constructor has created the field. The default
    // is thirty days back: on 31 March the filter starts at 1 March.
    if (EditUltimaVeiculacao)
        EditUltimaVeiculacao->setDate(Hoje().addDays(-30));
}

void TFormSagaxConteudoNaoUtilizado::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    const QDate dia = EditUltimaVeiculacao->date();
    // The minimum date is what the user sees as blank, so it is refused like an invalid one. The
    // exception carries the field along with the message.
    if (!dia.isValid() || dia == EditUltimaVeiculacao->minimumDate())
        throw EValidationError(QStringLiteral("Data inválida."), EditUltimaVeiculacao);
    // Today itself is accepted; only later dates are refused.
    if (dia > Hoje())
        throw EValidationError(QStringLiteral("A data da última veiculação não pode ser maior que a data atual!"),
                               EditUltimaVeiculacao);
}

void TFormSagaxConteudoNaoUtilizado::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    // PDATA takes the day chosen in the filter, which AntesDePesquisar checks for being blank or
    // in the future.
    FSagaxDM->cdsConteudoNaoUtilizado->Params()
        .ParamByName(QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(EditUltimaVeiculacao->date())));
}

void TFormSagaxConteudoNaoUtilizado::Expirar()
{
    TQueryDataSet &lista = *FSagaxDM->cdsConteudoNaoUtilizado;
    TQueryDataSet &conteudo = *FSagaxDM->cdsConteudo;
    // Drops changes still pending in the list before closing it, then reopens it so that it shows
    // what the database now holds. Both the normal and the failing path end here.
    const auto fim = [&lista] {
        lista.CancelUpdates();
        lista.Close();
        lista.Open();
    };
    ExecutarComCursorEspera([&] {
        // The keys are collected in a first pass, so the updates do not depend on the list's
        // current row. This pass also leaves the list at its end, which does not matter because
        // fim reopens it.
        QStringList marcados;
        TField &selecionado = lista.FieldByName(QStringLiteral("SELECIONADO"));
        TField &chave = lista.FieldByName(QStringLiteral("SAGAX_CONTEUDO_ID"));
        for (lista.First(); !lista.Eof(); lista.Next())
            if (selecionado.AsBoolean())
                marcados << chave.AsString();
        // Read once, so all contents of one run get the same day even if midnight passes during
        // the loop.
        const TDateTime hoje = TDateTime::fromDate(Hoje());
        try {
            for (const QString &id : marcados) {
                // Each content is loaded alone by its key, so an edit and its ApplyUpdates concern
                // just that record.
                conteudo.Close();
                conteudo.GetRecordByPK(TVariant(id));
                conteudo.Edit();
                conteudo.FieldByName(QStringLiteral("EXPIRACAO")).SetAsDateTime(hoje);
                conteudo.FieldByName(QStringLiteral("REMOVER_STORAGE")).SetAsDateTime(hoje);
                conteudo.PostOrCancel();
                // Zero tolerated errors: any refusal gives a nonzero count. With A, B and C ticked
                // and B refused, A is already applied and C is never reached.
                if (conteudo.ApplyUpdates(0) != 0) {
                    // Copied before CancelUpdates, so the reason does not depend on what the
                    // cancelled dataset still keeps.
                    const QString motivo = conteudo.ReconcileMessage;
                    conteudo.CancelUpdates();
                    throw EValidationError(motivo.isEmpty() ? QStringLiteral("Não foi possível gravar as alterações.")
                                                            : motivo);
                }
            }
        } catch (...) {
            // The list is refreshed even on failure, since earlier contents may already have
            // changed; the original exception then goes on to the caller.
            fim();
            throw;
        }
        fim();
    });
}

// ---- "Produtora Sagax" ----------------------------------------------------------------------------

TFormSagaxProdutoraMan::TFormSagaxProdutoraMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormSagaxProdutoraMan"));
    setWindowTitle(QStringLiteral("Produtora Sagax"));
    resize(460, 420);
}

void TFormSagaxProdutoraMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    // The bindings need a dataset, so the fields are built here and not in the constructor.
    // Finding EditNome means they already exist, and a later call must not add them twice.
    if (!DataSet() || findChild<QLineEdit *>(QStringLiteral("EditNome")))
        return;
    const auto edit = [this](const char *nome, const char *campo, int largura) {
        auto *e = new QLineEdit(cxTabSheetDetalhes);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaximumWidth(largura);
        new TEditBinding(e, DataSource, QString::fromLatin1(campo));
        return e;
    };
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), edit("EditNome", "NOME", 320));
    LayoutDetalhes->addRow(QStringLiteral("Abreviação:"), edit("EditAbreviacao", "ABREVIACAO", 60));
    LayoutDetalhes->addRow(QStringLiteral("Sagax ID:"), edit("EditSagaxID", "SAGAX_ID", 100));

    auto *grupo = new QGroupBox(QStringLiteral("Opções Padrão Novos Conteúdos"), cxTabSheetDetalhes);
    grupo->setObjectName(QStringLiteral("GroupOpcoesPadrao"));
    auto *g = new QFormLayout(grupo);
    auto *listas = GetLookup().Obter<TSagaxDM>();
    // Opens the lookup datasets before the combos are bound to them. They come from the shared
    // lookup module, not from the record being edited.
    listas->OpenLookups();
    const auto combo = [&](const char *rotulo, const char *nome, const char *campo, TQueryDataSet *lista,
                           const char *chave, const char *texto) {
        auto *c = new QComboBox(grupo);
        c->setObjectName(QString::fromLatin1(nome));
        // The first column name is the field of the edited record and the next two belong to the
        // list: its key and its displayed text. They can differ, as with RESPONSAVEL_ID, which is
        // matched against CODIGO.
        new TLookupComboBinding(c, DataSource, QString::fromLatin1(campo), lista, QString::fromLatin1(chave),
                                QString::fromLatin1(texto));
        g->addRow(QString::fromUtf8(rotulo), c);
    };
    combo("Tipo:", "ComboTipo", "SAGAX_TIPO_ID", listas->cdsSagaxTipo, "SAGAX_TIPO_ID", "NOME");
    combo("Classe:", "ComboClasse", "SAGAX_CLASSE_ID", listas->cdsSagaxClasse, "SAGAX_CLASSE_ID", "NOME");
    combo("Responsável Produção:", "ComboResponsavel", "RESPONSAVEL_ID", listas->cdsSagaxProdutores, "CODIGO",
          "NOMECOMPLETO");
    for (const auto &[texto, campo] : {std::pair{"Enviar Direto Para Edição", "ENVIAR_DIRETO_EDICAO"},
                                       {"Não enviar para decupagem", "NAO_ENVIAR_DECUPAGEM"},
                                       {"Priorizar envio storage", "PRIORIZAR_ENVIO_STORAGE"},
                                       {"Não Enviar Produção", "NAO_ENVIAR_PRODUCAO"}}) {
        auto *c = new QCheckBox(QString::fromUtf8(texto), grupo);
        // The object name is built from the column, for example CheckNAO_ENVIAR_PRODUCAO, so
        // renaming a column here also renames its widget.
        c->setObjectName(QStringLiteral("Check") + QString::fromLatin1(campo));
        new TCheckBinding(c, DataSource, QString::fromLatin1(campo));
        g->addRow(c);
    }
    LayoutDetalhes->addRow(grupo);
}

// ---- registration -------------------------------------------------------------------------------

void RegistrarTelasSagax()
{
    TModuleManager &m = GetModuleManager();
    // One identifier guards the whole function, so a second call registers neither module again.
    if (m.FindModule(sagaxModuloConteudo))
        return;
    // Takes effect only if the producer module is registered first; otherwise the cast gives null
    // and the edit form is silently not attached.
    if (auto *produtora = qobject_cast<TEntityModule *>(m.FindModule(SagaxModuloIDs::Produtora)))
        produtora->ManFormClass = &TFormSagaxProdutoraMan::staticMetaObject;
    auto *conteudo = new TVisualModule;
    conteudo->ID = sagaxModuloConteudo;
    conteudo->MenuCategory = QStringLiteral("&Cadastros");
    conteudo->MenuCaption = QStringLiteral("Sagax - Conteúdo");
    conteudo->FormClass = &TFormSagaxConteudoCon::staticMetaObject;
    DefinirModulosMenu(*conteudo, {1, 2});
    m.RegisterModule(conteudo);
    auto *naoUtilizado = new TVisualModule;
    naoUtilizado->ID = sagaxModuloNaoUtilizado;
    naoUtilizado->MenuCategory = QStringLiteral("&Consultas");
    naoUtilizado->MenuCaption = QStringLiteral("Sagax - Conteúdo Não Utilizado");
    naoUtilizado->FormClass = &TFormSagaxConteudoNaoUtilizado::staticMetaObject;
    // Kept out of the menu; the screen name registered below is the way in that this function
    // provides.
    naoUtilizado->InMenu = false;
    m.RegisterModule(naoUtilizado);
    // The administration window opens it by its screen's name.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormSagaxConteudoNaoUtilizado"), [](TBaseMainForm &principal) {
        if (auto *modulo = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(sagaxModuloNaoUtilizado)))
            principal.AbrirModulo(*modulo);
    });
}

#include "moc_SagaxTelas.cpp"
