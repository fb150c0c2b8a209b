/*
 * Builds the tabbed settings dialog of the music module and registers it, with the settings it
 * edits, in the application. The constructor creates the controls and binds them to setting names
 * in one TParametrosDialogo. The first FormShow fills the weekday combos from a replaceable source
 * of models and then loads the values, and Confirmar writes them back through the same bindings. A
 * bound name has to be declared beforehand, which RegistrarModulosMusical does for the names
 * listed here and for those of CDDB. The array kDiasModelo is shared by the combos, their bindings
 * and the declarations, so the three agree on the weekday names.
 */
#include "ConfigMusical.h"

#include "CDDB.h"

#include "core/CustomDM.h"
#include "core/IntercomSessao.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the function that supplies the schedule models. It is a function-local static returned by
// reference, so SetFonteModelos can replace it for the whole process, and the default is built on
// the first call.
TFormConfigMusical::TFonteModelos &fonteModelosMusicais()
{
    // Storing the query as a function delays it until the dialog asks for the models. Each call
    // opens a fresh dataset with the default provider of that moment, so the list is not kept
    // between dialogs.
    static TFormConfigMusical::TFonteModelos f = [] {
        QList<QPair<QString, QString>> modelos;
        TQueryDataSet ds;
        ds.SetProvider(TCustomDM::DefaultProvider());
        ds.SetProviderName(QStringLiteral("dspModelo"));
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next())
            modelos.append({ds.FieldByName(QStringLiteral("CODIGO")).AsString(),
                            ds.FieldByName(QStringLiteral("DESCRICAO")).AsString()});
        return modelos;
    };
    return f;
}

// Fills the combo so that the position of an item equals the hour it shows: index 7 reads "7", and
// the range is 0 to 23. The bindings made with Indice rely on this, so an extra item at the top
// would shift the stored hours.
QComboBox *configMusicalHoras(QWidget *parent, const char *nome)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    for (int h = 0; h < 24; ++h)
        combo->addItem(QString::number(h));
    return combo;
}

// The caption is read as UTF-8 because it can carry accents, as in "músicas", while the object
// name is plain ASCII.
QCheckBox *configMusicalCheck(QWidget *parent, const char *nome, const char *caption)
{
    auto *check = new QCheckBox(QString::fromUtf8(caption), parent);
    check->setObjectName(QString::fromLatin1(nome));
    return check;
}

// Adds an empty page at the end of the tab widget, so the order of the calls in the constructor is
// the order of the tabs. The caller puts the layout on the returned page.
QWidget *configMusicalAba(QTabWidget *pc, const char *nome, const QString &caption)
{
    auto *aba = new QWidget(pc);
    aba->setObjectName(QString::fromLatin1(nome));
    pc->addTab(aba, caption);
    return aba;
}

// These names are part of the setting keys and of the combos' object names, not display text.
// Renaming one would make the dialog and the declarations use another setting and leave the stored
// value behind. They are unaccented because they are read as Latin-1.
const char *const kDiasModelo[] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
// Captions in the same order as kDiasModelo, Sunday first, since both arrays are read with the
// same index. The access keys are D, S, T, Q, U, X and B, so no two weekdays share a letter.
const char *const kCaptionsModelo[] = {
    "&Domingo:", "&Segunda:", "&Terça:", "&Quarta:", "Q&uinta:", "Se&xta:", "Sá&bado:"};

} // namespace

// Replaces the source of models and returns the previous one, so that a caller can put it back
// later. A dialog reads the source on its first show, so a change made after that doesn't reach
// it. The function must not be empty, because calling an empty std::function throws.
TFormConfigMusical::TFonteModelos TFormConfigMusical::SetFonteModelos(TFonteModelos fonte)
{
    TFonteModelos anterior = fonteModelosMusicais();
    fonteModelosMusicais() = std::move(fonte);
    return anterior;
}

// Creates the controls tab by tab and binds them at the end, when they all exist. No setting is
// read here: values are loaded in FormShow, after the weekday combos have their items.
TFormConfigMusical::TFormConfigMusical(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormConfigMusical"));
    setWindowTitle(QStringLiteral("Configuração"));
    PageControl->tabBar()->show();

    // "Geral"
    PageControl->setTabText(0, QStringLiteral("Geral"));
    CorMusicaGravada = new TBotaoCor(TabDetalhes);
    CorMusicaGravada->setObjectName(QStringLiteral("CorMusicaGravada"));
    CorMusicaProgramavel = new TBotaoCor(TabDetalhes);
    CorMusicaProgramavel->setObjectName(QStringLiteral("CorMusicaProgramavel"));
    LayoutDetalhes->addRow(QStringLiteral("Músicas &Gravadas:"), CorMusicaGravada);
    LayoutDetalhes->addRow(QStringLiteral("Músicas &Programáveis:"), CorMusicaProgramavel);
    CheckPlayerRemoto = configMusicalCheck(TabDetalhes, "CheckPlayerRemoto",
                                           "Estou trabalhando em uma rede externa em relação ao Sistema de Automação");
    LayoutDetalhes->addRow(CheckPlayerRemoto);
    auto *locucao = new QGroupBox(QStringLiteral("Locução"), TabDetalhes);
    auto *ll = new QFormLayout(locucao);
    EditPrefixoLocucao = new QLineEdit(locucao);
    EditPrefixoLocucao->setObjectName(QStringLiteral("EditPrefixoLocucao"));
    ll->addRow(QStringLiteral("Prefixo para arquivo:"), EditPrefixoLocucao);
    LayoutDetalhes->addRow(locucao);
    auto *lista = new QGroupBox(QStringLiteral("Lista de Trabalho"), TabDetalhes);
    auto *lh = new QHBoxLayout(lista);
    ComboInicioLista = configMusicalHoras(lista, "ComboInicioLista");
    ComboFimLista = configMusicalHoras(lista, "ComboFimLista");
    auto *faixa = new QLabel(QStringLiteral("Faixa &Horária:"), lista);
    // This label sits in a horizontal layout, which sets no buddy by itself as a form layout row
    // does. Without the buddy, Alt+H would not move the focus to the first hour.
    faixa->setBuddy(ComboInicioLista);
    lh->addWidget(faixa);
    lh->addWidget(ComboInicioLista);
    lh->addWidget(new QLabel(QStringLiteral("às"), lista));
    lh->addWidget(ComboFimLista);
    lh->addStretch();
    LayoutDetalhes->addRow(lista);

    // "Choques"
    QWidget *choques = configMusicalAba(PageControl, "TabChoques", QStringLiteral("Choques"));
    auto *lc = new QFormLayout(choques);
    ComboTipoChoque = new QComboBox(choques);
    ComboTipoChoque->setObjectName(QStringLiteral("ComboTipoChoque"));
    // The choice is bound by position, so the order of the items is part of the stored meaning.
    // The declared default 0 is "por intervalo de horas"; a new kind belongs at the end.
    ComboTipoChoque->addItems({QStringLiteral("por intervalo de horas"), QStringLiteral("por quantidade de músicas")});
    lc->addRow(QStringLiteral("&Tipo de choque a utilizar:"), ComboTipoChoque);
    auto *prog = new QGroupBox(QStringLiteral("Choque na Programação"), choques);
    auto *lp = new QFormLayout(prog);
    ComboIntMusica = configMusicalHoras(prog, "ComboIntMusica");
    ComboIntInterprete = configMusicalHoras(prog, "ComboIntInterprete");
    ComboChoqueHoraDiaAnterior = new QComboBox(prog);
    ComboChoqueHoraDiaAnterior->setObjectName(QStringLiteral("ComboChoqueHoraDiaAnterior"));
    // Bound by position as well: the declared default 1 stands for "Não permitir mesma música",
    // and 0 turns the check off.
    ComboChoqueHoraDiaAnterior->addItems({QStringLiteral("Não checar"), QStringLiteral("Não permitir mesma música"),
                                          QStringLiteral("Não permitir mesmo interprete")});
    CheckEvitarChoqueFeminino =
        configMusicalCheck(prog, "CheckEvitarChoqueFeminino", "&Evitar choque de vocal feminino");
    lp->addRow(QStringLiteral("Intervalo mínimo para mesma &música:"), ComboIntMusica);
    lp->addRow(QStringLiteral("Intervalo mínimo para mesmo &interprete:"), ComboIntInterprete);
    lp->addRow(QStringLiteral("C&hecar mesma hora do dia anterior:"), ComboChoqueHoraDiaAnterior);
    lp->addRow(CheckEvitarChoqueFeminino);
    lc->addRow(prog);
    auto *trabalho = new QGroupBox(QStringLiteral("Choque na Lista de Trabalho"), choques);
    auto *lt = new QFormLayout(trabalho);
    ComboIntMusicaLista = configMusicalHoras(trabalho, "ComboIntMusicaLista");
    ComboIntInterpreteLista = configMusicalHoras(trabalho, "ComboIntInterpreteLista");
    lt->addRow(QStringLiteral("Intervalo mínimo para a mesma mú&sica:"), ComboIntMusicaLista);
    lt->addRow(QStringLiteral("&Intervalo mínimo para o mesmo inter&prete:"), ComboIntInterpreteLista);
    lc->addRow(trabalho);

    // "Modelos"
    QWidget *modelos = configMusicalAba(PageControl, "TabModelos", QStringLiteral("Modelos"));
    auto *lm = new QFormLayout(modelos);
    // The combos stay empty until FormShow. They are appended Sunday first, and the binding loop
    // further down pairs ComboModelos[i] with kDiasModelo[i], so this order must not change.
    for (int i = 0; i < 7; ++i) {
        auto *combo = new QComboBox(modelos);
        combo->setObjectName(QStringLiteral("ComboModelo") + QLatin1String(kDiasModelo[i]));
        lm->addRow(QString::fromUtf8(kCaptionsModelo[i]), combo);
        ComboModelos.append(combo);
    }

    // "Ouvintes"
    QWidget *ouvintes = configMusicalAba(PageControl, "TabOuvintes", QStringLiteral("Ouvintes"));
    auto *lo = new QVBoxLayout(ouvintes);
    CheckCadastroMusicaOuvintes = configMusicalCheck(ouvintes, "CheckCadastroMusicaOuvintes",
                                                     "&Permitir cadastro de músicas durante pedido musical");
    CheckMusicasSeparadas =
        configMusicalCheck(ouvintes, "CheckMusicasSeparadas", "&Manter as músicas separadas do cadastro principal");
    CheckMusicaGravadaPedido = configMusicalCheck(ouvintes, "CheckMusicaGravadaPedido",
                                                  "&Consultar apenas músicas gravadas durante o pedido musical");
    lo->addWidget(CheckCadastroMusicaOuvintes);
    lo->addWidget(CheckMusicasSeparadas);
    lo->addWidget(CheckMusicaGravadaPedido);
    lo->addStretch();

    // "ECAD"
    QWidget *ecad = configMusicalAba(PageControl, "TabECAD", QStringLiteral("ECAD"));
    auto *le = new QFormLayout(ecad);
    EditCodigoECAD = new QLineEdit(ecad);
    EditCodigoECAD->setObjectName(QStringLiteral("EditCodigoECAD"));
    le->addRow(QStringLiteral("Código ECAD da Emissora:"), EditCodigoECAD);
    // The repertoire search the song form's "ECAD" link opens; the two "%s" take the title and the
    // performer.
    EditUrlConsultaECAD = new QLineEdit(ecad);
    EditUrlConsultaECAD->setObjectName(QStringLiteral("EditUrlConsultaECAD"));
    le->addRow(QStringLiteral("Endereço da consulta ao repertório:"), EditUrlConsultaECAD);

    // "CDs": the CD database the song screens look a disc up in.
    QWidget *cds = configMusicalAba(PageControl, "TabCDs", QStringLiteral("CDs"));
    auto *lcd = new QFormLayout(cds);
    EditServidorCD = new QLineEdit(cds);
    EditServidorCD->setObjectName(QStringLiteral("EditServidorCD"));
    EditServidorCD->setPlaceholderText(QStringLiteral("http://gnudb.gnudb.org"));
    lcd->addRow(QStringLiteral("Servidor de consulta de CDs (CDDB):"), EditServidorCD);
    // "CDs" of the music window's "Cadastros" (shown from the next start of the module).
    CheckExibirCD = new QCheckBox(QStringLiteral("E&xibir o cadastro de CDs"), cds);
    CheckExibirCD->setObjectName(QStringLiteral("CheckExibirCD"));
    // The empty label keeps the check box in the column of the fields, where a row made of the
    // widget alone would span both columns.
    lcd->addRow(QString(), CheckExibirCD);

    // Written by OK in the order of the tabs.
    TParametrosDialogo &p = m_parametros;
    p.Cor(CorMusicaGravada, QStringLiteral("COR_MUSICA_GRAVADA"));
    p.Cor(CorMusicaProgramavel, QStringLiteral("COR_MUSICA_PROGRAMAVEL"));
    p.Check(CheckPlayerRemoto, QStringLiteral("PlayerRemoto"));
    p.Texto(EditPrefixoLocucao, QStringLiteral("PrefixoArquivoLocucao"), true);
    p.Indice(ComboInicioLista, QStringLiteral("InicioLista"));
    p.Indice(ComboFimLista, QStringLiteral("FimLista"));
    p.Indice(ComboTipoChoque, QStringLiteral("TIPO_CHOQUE_MUSICAL"));
    p.Indice(ComboIntMusica, QStringLiteral("MUSICAL_INT_MUSICA"));
    p.Indice(ComboIntInterprete, QStringLiteral("MUSICAL_INT_INTERPRETE"));
    p.Indice(ComboChoqueHoraDiaAnterior, QStringLiteral("CHOQUEHORADIAANT"));
    p.Check(CheckEvitarChoqueFeminino, QStringLiteral("EVITAR_CHOQUE_FEMININO"));
    p.Indice(ComboIntMusicaLista, QStringLiteral("MUSICAL_INT_MUSICA_LISTA"));
    p.Indice(ComboIntInterpreteLista, QStringLiteral("MUSICAL_INT_INTERP_LISTA"));
    // Index 1, for example, binds the second combo to "ModeloMusicalSegunda". Dado is used instead
    // of Indice because the items carry the model's code as data, while their position depends on
    // the sorted list and changes when models are added.
    for (int i = 0; i < 7; ++i)
        p.Dado(ComboModelos[i], QStringLiteral("ModeloMusical") + QLatin1String(kDiasModelo[i]));
    p.Check(CheckCadastroMusicaOuvintes, QStringLiteral("CADASTRO_MUSICA_OUVINTES"));
    p.Check(CheckMusicasSeparadas, QStringLiteral("MusicasSeparadasOuvintes"));
    p.Check(CheckMusicaGravadaPedido, QStringLiteral("MusicaGravadaPedidoMusical"));
    p.Texto(EditCodigoECAD, QStringLiteral("ECAD_CODIGO_EMISSORA"), true);
    // Declared with the song catalogue when the music module starts.
    if (GetParamManager().HasParam(QStringLiteral("ECAD_URL_CONSULTA")))
        p.Texto(EditUrlConsultaECAD, QStringLiteral("ECAD_URL_CONSULTA"), true);
    else
        EditUrlConsultaECAD->setEnabled(false);
    p.Check(CheckExibirCD, QStringLiteral("ExibirCD"));
    // Declared with the CD look-up when the music module starts.
    if (GetParamManager().HasParam(QStringLiteral("FREEDB_SERVIDOR")))
        p.Texto(EditServidorCD, QStringLiteral("FREEDB_SERVIDOR"), true);
    else
        EditServidorCD->setEnabled(false);
    resize(560, 480);
}

// Prepares what depends on the session: the length limit of the prefix, the models and finally the
// values of the settings.
void TFormConfigMusical::FormShow()
{
    TFormBaseDialog::FormShow();
    // A dialog that is hidden and shown again keeps what the user has typed. Without this test the
    // combos would be rebuilt and the values loaded over the edits.
    if (m_carregado)
        return;
    m_carregado = true;
    // The prefix leaves room for the rest of the file name the playout system accepts.
    const int maximo = GetIntegracaoFactory().TamanhoMaximoNomeArquivo();
    // Ten characters are kept back for the rest of the name: a maximum of 30 leaves 20 for the
    // prefix. With a maximum of 10 or less there would be no room to type at all, so the field
    // keeps its normal limit.
    if (maximo > 10)
        EditPrefixoLocucao->setMaxLength(maximo - 10);
    // The first pair of parentheses fetches the stored function and the second one runs it. The
    // result is a list of its own, so sorting it doesn't touch the source.
    QList<QPair<QString, QString>> modelos = fonteModelosMusicais()();
    // Sorts by description under the rules of the user's language, so that accented names fall
    // where a reader expects them and not after "z".
    std::sort(modelos.begin(), modelos.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.second, b.second) < 0; });
    for (QComboBox *combo : std::as_const(ComboModelos)) {
        combo->clear();
        // The first item has an empty text and empty data, which matches the empty default of the
        // weekday settings. It lets a weekday stay without a model.
        combo->addItem(QString(), QString());
        for (const auto &[codigo, descricao] : std::as_const(modelos))
            combo->addItem(descricao, codigo);
    }
    // Loading comes last because a weekday value can only be selected once an item with that code
    // is in the combo.
    m_parametros.Carregar();
}

// Runs the base class's confirmation before saving. If that step throws, Gravar isn't reached and
// the settings stay as they were.
void TFormConfigMusical::Confirmar()
{
    TFormBaseDialog::Confirmar();
    m_parametros.Gravar();
}

// Describes the dialog to the module manager. The form is given as a meta-object, and creating an
// object from one needs an invokable constructor, which is why the dialog's constructor carries
// Q_INVOKABLE.
TConfigMusicalModule::TConfigMusicalModule()
{
    ID = IdConfigMusical;
    MenuCategory = QStringLiteral("F&erramentas");
    MenuCaption = QStringLiteral("Configuração");
    Modal = true;
    FormClass = &TFormConfigMusical::staticMetaObject;
}

// Builds the list on the first call and returns the same one afterwards, so the reference stays
// valid for the life of the program.
const QList<TSettingDeclaration> &DeclaracoesConfigMusical()
{
    using S = TSettingScope;
    // Shortens the entries below: storage is remote for them, and the scope is the company unless
    // another one is given. PlayerRemoto, for instance, is kept by user and company, because it
    // depends on where that person works.
    const auto c = [](const char *nome, const QVariant &padrao, S escopo = S::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    static const QList<TSettingDeclaration> lista = [&c] {
        // The numeric defaults of the combos are item positions. InicioLista 7 and FimLista 18
        // therefore show a work list from 7 to 18 hours, and the clash intervals start at 4 hours
        // for a song and 2 for a performer.
        QList<TSettingDeclaration> l = {c("COR_MUSICA_GRAVADA", 0),
                                        c("COR_MUSICA_PROGRAMAVEL", 0),
                                        c("PlayerRemoto", false, S::UserCompany),
                                        c("PrefixoArquivoLocucao", QString()),
                                        c("InicioLista", 7),
                                        c("FimLista", 18),
                                        c("TIPO_CHOQUE_MUSICAL", 0),
                                        c("MUSICAL_INT_MUSICA", 4),
                                        c("MUSICAL_INT_INTERPRETE", 2),
                                        c("CHOQUEHORADIAANT", 1),
                                        c("EVITAR_CHOQUE_FEMININO", false),
                                        c("MUSICAL_INT_MUSICA_LISTA", 4),
                                        c("MUSICAL_INT_INTERP_LISTA", 2)};
        // Composes the keys exactly as the dialog's binding loop does, from the same array. They
        // default to an empty string, the data of the blank item in the combos.
        for (const char *dia : kDiasModelo)
            l.append(TSettingDeclaration{QStringLiteral("ModeloMusical") + QLatin1String(dia), QString(),
                                         TSettingStorage::Remote, S::Company, false});
        l += QList<TSettingDeclaration>{c("CADASTRO_MUSICA_OUVINTES", QStringLiteral("0")),
                                        c("MusicasSeparadasOuvintes", false), c("MusicaGravadaPedidoMusical", false),
                                        c("ECAD_CODIGO_EMISSORA", 0),
                                        // "CDs" in the music window; one setting for all companies.
                                        c("ExibirCD", false, S::Installation)};
        return l;
    }();
    return lista;
}

// Declares the settings first and adds the menu entry afterwards, so the names are known before
// the dialog can be opened. The declarations run on every call, ahead of the test for an existing
// module.
void RegistrarModulosMusical()
{
    RegistrarDeclaracoes(GetParamManager(), DeclaracoesConfigMusical());
    // The CD database's address, on the dialog's "CDs" tab.
    RegistrarDeclaracoes(GetParamManager(), CDDB::Declaracoes());
    TModuleManager &m = GetModuleManager();
    // A second call finds the identifier already registered and stops, which keeps a single entry
    // in the menu.
    if (m.FindModule(IdConfigMusical))
        return;
    auto *modulo = new TConfigMusicalModule;
    // The music window's entry; the settings it writes need the music module's right (1) on
    // the server.
    DefinirModulosMenu(*modulo, {1});
    m.RegisterModule(modulo);
}
