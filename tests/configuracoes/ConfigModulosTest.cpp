// The modules' configuration dialogs over the real settings registrations: each setting is
// registered with its default and scope, a dialog shows the stored values, OK writes what the
// user changed (in the setting's own type) and Cancel nothing, the listener dialog refuses a
// prize period of zero, and each dialog is the entry of its own module's window only.

#include "../main/MainTestSupport.h"

#include "comercial/ConfigComercial.h"
#include "jornalismo/ConfigJornalismo.h"
#include "musical/ConfigMusical.h"
#include "ouvintes/ConfigOuvintes.h"

#include "core/ModuleManager.h"
#include "core/ParamItem.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Checks four configuration dialogs against the parameter manager behind them. The fixture
// registers the settings for each test, sets a company, collects the errors that screens report
// and supplies two music models. The tests then set widget values, click OK or Cancel and read the
// settings back from the manager, comparing QVariants so that the stored type counts too. One test
// checks the registration table itself, and the last one checks how the dialogs are attached to
// module menus. The parameters must be registered before a dialog is built or a value is read.
void registrarTodos()
{
    PrepararParametros();
    RegistrarModulosMusical();
    RegistrarModulosComercial();
    RegistrarModulosOuvintes();
    RegistrarModulosJornalismo();
}

// The result of save is not checked, so a screenshot that cannot be written does not fail a test.
void salvarTela(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/") + QLatin1String(nome) + QStringLiteral(".png"));
}

// One expected registration. The default is a QVariant, so a row fixes its type as well as its
// value: the text "0" and the number 0 are different defaults.
struct Registro
{
    const char *nome;
    QVariant padrao;
    TParamSystemScope escopo;
};

// Each test gets a new fixture, so erros starts empty and holds only the messages of that test.
class ConfigModulos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registrarTodos();
        // Most settings in the table have company scope, so a company is chosen before any of them
        // is read or written.
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        // Replaces the handler that screens report exceptions to, so a refused OK lands in erros
        // as text that a test can compare.
        anterior = SetTratadorExcecaoDaTela([this](const std::exception &e) { erros << QString::fromUtf8(e.what()); });
        // The models are given out of alphabetical order on purpose: the music test expects Adulto
        // before Sábado Dance, which shows that the dialog sorts them.
        TFormConfigMusical::SetFonteModelos([] {
            return QList<QPair<QString, QString>>{{QStringLiteral("{M2}"), QStringLiteral("Sábado Dance")},
                                                  {QStringLiteral("{M1}"), QStringLiteral("Adulto")}};
        });
    }
    // The installed handler captures this, so the former one must be put back before the fixture
    // is destroyed.
    void TearDown() override { SetTratadorExcecaoDaTela(anterior); }
    TTratadorExcecaoDaTela anterior;
    QStringList erros;
};

} // namespace

TEST_F(ConfigModulos, EverySettingIsRegisteredWithItsDefaultAndScope)
{
    const Registro tabela[] = {{"COR_MUSICA_GRAVADA", 0, ssCompany},
                               {"PlayerRemoto", false, ssUserCompany},
                               {"PrefixoArquivoLocucao", QString(), ssCompany},
                               {"InicioLista", 7, ssCompany},
                               {"FimLista", 18, ssCompany},
                               {"TIPO_CHOQUE_MUSICAL", 0, ssCompany},
                               {"MUSICAL_INT_MUSICA", 4, ssCompany},
                               {"MUSICAL_INT_INTERPRETE", 2, ssCompany},
                               {"CHOQUEHORADIAANT", 1, ssCompany},
                               {"EVITAR_CHOQUE_FEMININO", false, ssCompany},
                               {"MUSICAL_INT_MUSICA_LISTA", 4, ssCompany},
                               {"MUSICAL_INT_INTERP_LISTA", 2, ssCompany},
                               {"ModeloMusicalSabado", QString(), ssCompany},
                               {"CADASTRO_MUSICA_OUVINTES", QStringLiteral("0"), ssCompany},
                               {"MusicasSeparadasOuvintes", false, ssCompany},
                               {"MusicaGravadaPedidoMusical", false, ssCompany},
                               {"ECAD_CODIGO_EMISSORA", 0, ssCompany},
                               {"RetiradaPremios", 7, ssCompany},
                               {"OuvinteComCampoRGObrigatorio", false, ssGlobal},
                               {"ATEND_PROMO_MUSICA", QStringLiteral("1"), ssCompany},
                               {"OuvintesExibirCaixaMensagem", false, ssCompany},
                               {"OuvintesSortearBloqueados", false, ssCompany},
                               {"PermitirBloqueadosManual", false, ssCompany},
                               {"Comprovante_ImprimirLogo", true, ssCompany},
                               {"Comprovante_AlturaCabecalho", 1580, ssCompany},
                               {"Comprovante_MargemEsquerdaCab", 2400, ssCompany},
                               {"Comprovante_SolicitarPraca", false, ssCompany},
                               {"ChoqueComercialEspacoLocutor", 1, ssCompany},
                               {"FonteJornalismoNome", QStringLiteral("Times New Roman"), ssCompany},
                               {"FonteJornalismoTamanho", 12, ssCompany}};
    for (const Registro &r : tabela) {
        // Adds the setting's name to a failure message, since all rows share the same checks.
        SCOPED_TRACE(r.nome);
        // Stops the test on a missing name, before ParamByName is asked for it.
        ASSERT_TRUE(GetParamManager().HasParam(QString::fromLatin1(r.nome)));
        const TParamItem &p = GetParamManager().ParamByName(QString::fromLatin1(r.nome));
        EXPECT_EQ(p.DefaultValue(), r.padrao);
        // QVariant equality converts between numeric types, so 0 would equal false in the check
        // above; comparing the types tells an integer setting from a boolean one.
        EXPECT_EQ(p.DefaultValue().metaType(), r.padrao.metaType());
        EXPECT_EQ(p.SystemScope(), r.escopo);
        EXPECT_EQ(p.PersistenceScope(), psRemote);
    }
}

TEST_F(ConfigModulos, MusicDialogShowsTheStoredValuesAndOkWritesTheChangesInTheirOwnTypes)
{
    TParamManager &m = GetParamManager();
    // Values that differ from the registered defaults, 9 against 4 here, show that the dialog
    // reads what is stored and does not just show defaults.
    m.SetParamValue(QStringLiteral("MUSICAL_INT_MUSICA"), 9);
    m.SetParamValue(QStringLiteral("ModeloMusicalSabado"), QStringLiteral("{M2}"));
    m.SetParamValue(QStringLiteral("COR_MUSICA_GRAVADA"), 0x0000FF); // red in the low byte
    {
        TFormConfigMusical dialog(nullptr);
        dialog.show();
        EXPECT_TRUE(dialog.PageControl->tabBar()->isVisible());
        EXPECT_EQ(dialog.PageControl->count(), 6);
        // The CD database the song screens look discs up in, a service that still answers.
        EXPECT_EQ(dialog.EditServidorCD->text(), QStringLiteral("http://gnudb.gnudb.org"));
        // The index of this combo is the number itself, so a stored 9 selects entry 9.
        EXPECT_EQ(dialog.ComboIntMusica->currentIndex(), 9);
        EXPECT_EQ(dialog.ComboInicioLista->currentIndex(), 7);
        EXPECT_EQ(dialog.ComboChoqueHoraDiaAnterior->currentIndex(), 1);
        EXPECT_EQ(dialog.CorMusicaGravada->Cor(), 0x0000FF);
        EXPECT_EQ(TBotaoCor::DeNumero(0x0000FF), QColor(Qt::red));
        // Models sorted by description, an empty choice first.
        QComboBox *sabado = dialog.ComboModelos.at(6);
        // Two models and the empty choice make three entries; the assertion also guards the item
        // reads that follow.
        ASSERT_EQ(sabado->count(), 3);
        EXPECT_EQ(sabado->itemText(1), QStringLiteral("Adulto"));
        // The setting holds the id {M2}, while the combo shows the description that belongs to it.
        EXPECT_EQ(sabado->currentText(), QStringLiteral("Sábado Dance"));
        salvarTela(dialog, "TFormConfigMusical");

        dialog.CheckCadastroMusicaOuvintes->setChecked(true);
        dialog.CheckPlayerRemoto->setChecked(true);
        // The spaces around the text are there to be trimmed: LOC_ is what must be stored. The
        // server address below is tested the same way.
        dialog.EditPrefixoLocucao->setText(QStringLiteral("  LOC_ "));
        dialog.EditCodigoECAD->setText(QStringLiteral("123"));
        dialog.EditServidorCD->setText(QStringLiteral(" http://cddb.radio.local "));
        // The first combo is Sunday and the one at index 6 is Saturday. Entry 1 is Adulto after
        // sorting, so ModeloMusicalDomingo must end up as {M1}.
        dialog.ComboModelos.at(0)->setCurrentIndex(1);
        dialog.ComboFimLista->setCurrentIndex(20);
        dialog.ButtonOK->click();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
    // The dialog is already destroyed here, so these values come from the manager alone. This
    // setting was registered as text, so a ticked box must be stored as the string "1" and not as
    // true.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("CADASTRO_MUSICA_OUVINTES")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("PlayerRemoto")), QVariant(true));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("PrefixoArquivoLocucao")), QVariant(QStringLiteral("LOC_")));
    // Typed as text in the dialog but registered as an integer, so the stored value must be the
    // number 123.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("ECAD_CODIGO_EMISSORA")), QVariant(123));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("FREEDB_SERVIDOR")).toString(), QStringLiteral("http://cddb.radio.local"));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("ModeloMusicalDomingo")), QVariant(QStringLiteral("{M1}")));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("FimLista")), QVariant(20));
    // Not changed in the dialog, so OK must leave the 9 set at the start, still as an integer.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("MUSICAL_INT_MUSICA")), QVariant(9));
}

TEST_F(ConfigModulos, CancelWritesNothing)
{
    TParamManager &m = GetParamManager();
    // Compared with the value from before the dialog, so the test does not depend on a particular
    // default.
    const QVariant antes = m.GetParamValue(QStringLiteral("Comprovante_AlturaCabecalho"));
    TFormConfigComercial dialog(nullptr);
    dialog.show();
    dialog.EditAlturaCabecalho->setValue(99);
    dialog.CheckImprimirLogo->setChecked(!dialog.CheckImprimirLogo->isChecked());
    dialog.ButtonCancelar->click();
    EXPECT_EQ(m.GetParamValue(QStringLiteral("Comprovante_AlturaCabecalho")), antes);
}

TEST_F(ConfigModulos, CommercialHeaderIsShownInMillimetresAndStoredInHundredths)
{
    TParamManager &m = GetParamManager();
    {
        TFormConfigComercial dialog(nullptr);
        dialog.show();
        // The defaults 1580 and 2400 are hundredths of a millimetre: 1580 / 100 = 15.8 and 2400 /
        // 100 = 24.0.
        EXPECT_DOUBLE_EQ(dialog.EditAlturaCabecalho->value(), 15.8);
        EXPECT_DOUBLE_EQ(dialog.EditMargemEsquerda->value(), 24.0);
        EXPECT_EQ(dialog.ComboEspacoLocutor->currentText(), QStringLiteral("1"));
        salvarTela(dialog, "TFormConfigComercial");
        // Two decimals use the full resolution of the setting: 12.35 mm must be stored as 1235.
        dialog.EditAlturaCabecalho->setValue(12.35);
        dialog.ComboPraca->setCurrentIndex(1);
        // This combo's index is not its value: entry 1 stands for 2, as the stored result below
        // shows.
        dialog.ComboEspacoLocutor->setCurrentIndex(1);
        dialog.ButtonOK->click();
    }
    EXPECT_EQ(m.GetParamValue(QStringLiteral("Comprovante_AlturaCabecalho")), QVariant(1235));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("Comprovante_SolicitarPraca")), QVariant(true));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("ChoqueComercialEspacoLocutor")), QVariant(2));
}

TEST_F(ConfigModulos, AZeroPrizePeriodKeepsTheListenerDialogOpenAndWritesNothing)
{
    TParamManager &m = GetParamManager();
    TFormConfig dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.EditRetiradaPremios->value(), m.GetParamValue(QStringLiteral("RetiradaPremios")).toInt());
    salvarTela(dialog, "TFormConfig");
    dialog.EditRetiradaPremios->setValue(0);
    // A second, valid change made along with the bad one shows that a refused OK writes none of
    // the fields.
    dialog.CheckRGObrigatorio->setChecked(true);
    dialog.ButtonOK->click();
    // The whole list is compared, so exactly one message must have been reported.
    EXPECT_EQ(erros, QStringList{QStringLiteral("Prazo de retirada precisa ser maior que zero!")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m.GetParamValue(QStringLiteral("OuvinteComCampoRGObrigatorio")), QVariant(false));
    // A text flag keeps its text form: "1" stays "1" after OK.
    dialog.EditRetiradaPremios->setValue(3);
    // The box ticked before the refusal is still ticked, so this OK stores it together with the
    // new period of 3.
    dialog.ButtonOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(m.GetParamValue(QStringLiteral("RetiradaPremios")), QVariant(3));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("OuvinteComCampoRGObrigatorio")), QVariant(true));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("ATEND_PROMO_MUSICA")), QVariant(QStringLiteral("1")));
}

TEST_F(ConfigModulos, NewsroomPreviewFollowsTheFontAndOkWritesIt)
{
    TParamManager &m = GetParamManager();
    // Created on the heap with deletion on close turned off, because OK closes the dialog and the
    // test deletes it itself at the end.
    auto *dialog = new TFormConfigJornalismo(nullptr);
    dialog->SetDestruirAoFechar(false);
    dialog->show();
    EXPECT_EQ(dialog->ComboFonte->currentText(), m.GetParamValue(QStringLiteral("FonteJornalismoNome")).toString());
    dialog->EditTamanho->setValue(20);
    // Checked before OK is clicked: the preview follows the widgets, not the stored settings.
    EXPECT_EQ(dialog->PainelPrevia->font().pointSize(), 20);
    dialog->ComboFonte->setEditText(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialog->PainelPrevia->font().family(), QStringLiteral("DejaVu Sans"));
    salvarTela(*dialog, "TFormConfigJornalismo");
    dialog->ButtonOK->click();
    EXPECT_EQ(m.GetParamValue(QStringLiteral("FonteJornalismoTamanho")), QVariant(20));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("FonteJornalismoNome")), QVariant(QStringLiteral("DejaVu Sans")));
    delete dialog;
}

TEST_F(ConfigModulos, EachDialogIsTheEntryOfItsOwnModuleWithItsRight)
{
    struct Caso
    {
        QString id;
        int modulo;
        int direito;
        const QMetaObject *form;
    };
    // The listener dialog is the only one here that expects a right other than 0.
    const Caso casos[] = {{IdConfigMusical, 1, 0, &TFormConfigMusical::staticMetaObject},
                          {IdConfigComercial, 2, 0, &TFormConfigComercial::staticMetaObject},
                          {IdConfigOuvintes, 3, 52, &TFormConfig::staticMetaObject},
                          {IdConfigJornalismo, 4, 0, &TFormConfigJornalismo::staticMetaObject}};
    for (const Caso &c : casos) {
        TModule *m = GetModuleManager().FindModule(c.id);
        // The assertions end the test before a null pointer is used, once for the lookup and once
        // for the cast.
        ASSERT_NE(m, nullptr);
        auto *visual = qobject_cast<TVisualModule *>(m);
        ASSERT_NE(visual, nullptr);
        // Comparing with a list of one element also rules out a dialog that shows up in a second
        // module's menu.
        EXPECT_EQ(ModulosMenu(*m), QList<int>{c.modulo});
        EXPECT_EQ(DireitoMenu(*m), c.direito);
        EXPECT_TRUE(visual->Modal);
        // Classes are compared by the address of their static meta-object, so a base class of the
        // form would not pass.
        EXPECT_EQ(visual->FormClass, c.form);
        EXPECT_EQ(m->Category(), QStringLiteral("Ferramentas"));
    }
}
