// The temperature's screens offscreen: the settings dialog over the company's settings (the
// list of sources, the city search shown for OpenWeather only, the folder list, what OK stores)
// and the announcer's window (the panel's texts, the reading at first show and after the
// dialog's OK, the panels' states kept in its settings file).

#include "../mail/FakeHttpServer.h"
#include "../main/MainTestSupport.h"
#include "../ui/ModalDriver.h"

#include "locutor/ListaVirgulas.h"
#include "locutor/LocutorModulo.h"
#include "locutor/OpenWeather.h"
#include "locutor/PrincLocutor.h"
#include "locutor/TemperaturaAtualizador.h"
#include "locutor/TemperaturaConfig.h"
#include "locutor/TemperaturaProviders.h"

#include "base/IniFile.h"
#include "ui/forms/InputForm.h"
#include "ui/main/SessaoPrincipal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using namespace ProvedoresTemperatura;

// A session double with one fixed user and company. Its EmpresaID is the same "{E1}" that SetUp
// selects in the parameter manager, so the window and the settings the tests write belong to one
// company; the two have to change together.
struct TSessaoFalsa : ISessaoPrincipal
{
    QString UsuarioNome() const override { return QStringLiteral("Lia"); }
    QString UsuarioEmail() const override { return QStringLiteral("lia@radio.example"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return QStringLiteral("{E1}"); }
    QString EmpresaNome() const override { return QStringLiteral("Rádio Um"); }
    QList<TEmpresaMenu> Empresas() const override { return {}; }
    // Grants whatever number is asked for, so no test here depends on a permission.
    bool VerificarAutorizacao(int) const override { return true; }
    void TrocarEmpresa(const QString &) override {}
    void Logout() override {}
};

// The base calls EmpresaTrocada after a company switch.
class TJanelaTeste : public TFormPrincLocutor
{
public:
    using TFormPrincLocutor::TFormPrincLocutor;
    // TSessaoFalsa::TrocarEmpresa does nothing, so a test that needs the effect of a switch has to
    // call this itself, after changing the settings.
    void Trocar() { EmpresaTrocada(); }
};

class Telas : public ::testing::Test
{
protected:
    // The company is selected before the first definir call, since the values are written for the
    // current company. The routes are added before the server starts, and http.url is asked only
    // afterwards.
    void SetUp() override
    {
        PrepararParametros();
        RegistrarModulosLocutor();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        // An exception that reaches the screens' handler ends as text in erros instead of a
        // message box. Tests then either expect the list to be empty or read the message from it.
        anterior = SetTratadorExcecaoDaTela([this](const std::exception &e) { erros << QString::fromUtf8(e.what()); });
        // Two readings the tests can tell apart: 72.9°F is 22.7°C, shown as 22, and 50°F is
        // exactly 10°C. pagina is atomic because the server answers on a thread of its own.
        http.server.Get("/temp", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(pagina.load() == 1 ? "Sensor 1|72.9|F" : "Sensor 1|50|F", "text/plain");
        });
        // Answers with Campinas whatever city is asked for, and keeps the key that came in "appid"
        // so a test can see which one was sent.
        http.server.Get("/data/2.5/weather", [this](const httplib::Request &req, httplib::Response &res) {
            chaveRecebida = req.get_param_value("appid");
            res.set_content(R"({"coord":{"lon":-47.0608,"lat":-22.9056},"main":{"temp":25.1},"name":"Campinas"})",
                            "application/json");
        });
        http.start();
        // The parameter manager outlives each test, so the keys used here are blanked first;
        // otherwise what one dialog stored would be the next test's starting point.
        definir(QStringLiteral("TemperaturaProvider"), QString());
        definir(QStringLiteral("URLTemperatura"), QString());
        definir(QStringLiteral("TemperaturaSalvarEm"), QString());
        definir(TOpenWeather::ChaveURL, http.url("/data/2.5/"));
        definir(TOpenWeather::ChaveAPIKey, QString());
    }
    // The handler set in SetUp captures this fixture, so it must be gone before the fixture is.
    void TearDown() override { SetTratadorExcecaoDaTela(anterior); }
    static void definir(const QString &nome, const QVariant &valor) { GetParamManager().SetParamValue(nome, valor); }
    static QString valor(const char *nome)
    {
        return GetParamManager().GetParamValue(QString::fromLatin1(nome)).toString();
    }

    FakeHttpServer http;
    std::atomic<int> pagina{1};
    std::string chaveRecebida;
    TTratadorExcecaoDaTela anterior;
    QStringList erros;
};

} // namespace

// Walks one dialog through a stored source, the sources with and without city search, the folder
// list and OK, then reads the stored values back once that dialog is destroyed. A second dialog
// covers an ID that matches no source.
TEST_F(Telas, TheDialogListsTheSourcesAndOkStoresWhatWasChosen)
{
    definir(QStringLiteral("TemperaturaProvider"), IdSensatronics);
    definir(QStringLiteral("URLTemperatura"), QStringLiteral("http://10.0.0.9/temp"));
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("estúdio 2"));
    {
        TFormTemperaturaConfig dialog(nullptr);
        // Needed for the isVisible checks below: a child widget reports false as long as its
        // window is hidden, whatever the dialog decided about it.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configurar Temperatura"));
        ASSERT_GE(dialog.ComboProvider->count(), 4);
        EXPECT_EQ(dialog.ComboProvider->itemText(0), QStringLiteral("[ Nenhum ]"));
        EXPECT_EQ(dialog.ComboProvider->itemText(1), QStringLiteral("Teracom"));
        EXPECT_EQ(dialog.ComboProvider->currentText(), QStringLiteral("Sensatronics"));
        EXPECT_EQ(dialog.EditEndereco->text(), QStringLiteral("http://10.0.0.9/temp"));
        EXPECT_EQ(dialog.EditEndereco->toolTip(), QStringLiteral("Caminho ou URL"));
        EXPECT_TRUE(dialog.EditSalvarEm->isReadOnly());
        EXPECT_FALSE(dialog.ButtonConsultarCidade->isVisible());
        EXPECT_FALSE(dialog.EditChaveAPI->isVisible());
        // Row 0 is "[ Nenhum ]", so a source's row is its place in the registry plus one: Teracom
        // 1, Sensatronics 2, OpenWeather 3.
        dialog.ComboProvider->setCurrentIndex(3);
        EXPECT_TRUE(dialog.ButtonConsultarCidade->isVisible()) << "OpenWeather offers the city search";
        EXPECT_TRUE(dialog.ActionConsultarCidade->isEnabled());
        EXPECT_TRUE(dialog.EditChaveAPI->isVisible());
        EXPECT_EQ(dialog.EditChaveAPI->echoMode(), QLineEdit::Password);
        dialog.ComboProvider->setCurrentIndex(0);
        EXPECT_FALSE(dialog.ButtonConsultarCidade->isVisible());
        EXPECT_FALSE(dialog.ActionConsultarCidade->isEnabled());

        // The folder list: two added through the folder dialog, one of them removed and added again.
        QStringList escolhas{a, b, a};
        // Stands in for the folder dialog and hands out a, b and a again, then an empty string.
        // The previous chooser is returned and kept, to be put back below.
        const auto escolher = TFormListaPastas::SetEscolherPasta(
            [&](QWidget *, const QString &) { return escolhas.isEmpty() ? QString() : escolhas.takeFirst(); });
        // EditarPastas blocks while the list is open, so the second function does the clicking
        // from inside it.
        ComModal([&] { EXPECT_TRUE(dialog.EditarPastas()); },
                 [&](QWidget *w) {
                     auto *lista = qobject_cast<TFormListaPastas *>(w);
                     ASSERT_NE(lista, nullptr);
                     lista->Adicionar();
                     lista->Adicionar();
                     // The chooser gives folder a for the second time here, while it is still
                     // listed, so the size stays at 2.
                     lista->Adicionar();
                     EXPECT_EQ(lista->Pastas().size(), 2) << "a folder listed once";
                     // Row 0 is a, the first one added; with it removed only b remains.
                     lista->ListaPastas->setCurrentRow(0);
                     lista->Remover();
                     EXPECT_EQ(lista->Pastas(), QStringList{b});
                     lista->ActionOKExecute();
                 });
        TFormListaPastas::SetEscolherPasta(escolher);
        EXPECT_EQ(dialog.EditSalvarEm->text(), TListaVirgulas::Juntar({b}));
        dialog.ComboProvider->setCurrentIndex(1);
        // The blanks around the address are deliberate: the stored value is compared without them
        // further down.
        dialog.EditEndereco->setText(QStringLiteral(" http://10.0.0.7/status.xml "));
        dialog.ActionOKExecute();
        EXPECT_EQ(dialog.result(), mrOk);
    }
    EXPECT_EQ(valor("TemperaturaProvider"), IdTeracom) << "the ID as registered, two closing braces";
    EXPECT_EQ(valor("URLTemperatura"), QStringLiteral("http://10.0.0.7/status.xml"));
    // The quotes are written out by hand, so this does not lean on Juntar as the check on the edit
    // field does. They are there because "estúdio 2" contains a blank.
    EXPECT_EQ(valor("TemperaturaSalvarEm"), QStringLiteral("\"%1\"").arg(b));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();

    // "[ Nenhum ]" stores an empty source; a stored ID nobody registered selects "[ Nenhum ]".
    definir(QStringLiteral("TemperaturaProvider"), QStringLiteral("{BA04DAE5-6170-4AC0-9631-F55C26A26C71}"));
    TFormTemperaturaConfig dialog(nullptr);
    EXPECT_EQ(dialog.ComboProvider->currentIndex(), 0);
    // OK without touching anything replaces the unknown ID with an empty one.
    dialog.ActionOKExecute();
    EXPECT_EQ(valor("TemperaturaProvider"), QString());
}

// "Consultar Cidade" asks the name and fills "Endereço:" with the coordinates the service has,
// with the key typed in the dialog; a blank name is refused with its message and changes nothing.
TEST_F(Telas, TheCitySearchFillsTheAddressWithTheCitysCoordinates)
{
    TFormTemperaturaConfig dialog(nullptr);
    dialog.show();
    dialog.ComboProvider->setCurrentIndex(3);
    dialog.EditChaveAPI->setText(QStringLiteral("fedcba9876543210fedcba9876543210"));
    // Builds the function that answers the name prompt. It keeps only the pointer, which is fine
    // for the string literals passed here.
    const auto responder = [](const char *nome) {
        return [nome](QWidget *w) {
            auto *entrada = qobject_cast<TFormInput *>(w);
            ASSERT_NE(entrada, nullptr);
            EXPECT_EQ(entrada->windowTitle(), QStringLiteral("Nome da Cidade"));
            entrada->Edit->setText(QString::fromUtf8(nome));
            entrada->ActionOKExecute();
        };
    };
    // The refusal does not come out of trigger() as an exception; it arrives in erros through the
    // handler set in SetUp.
    ComModal([&] { dialog.ActionConsultarCidade->trigger(); }, responder("  "));
    // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros.first(), QStringLiteral("Nome da Cidade não informado. Não é possível consultar as coordenadas "
                                            "(lat e log) no site OpenWeather."));
    EXPECT_EQ(dialog.EditEndereco->text(), QString());
    ComModal([&] { dialog.ActionConsultarCidade->trigger(); }, responder("Campinas"));
    // The service sends -22.9056 and -47.0608, longitude first; the field gets two decimals,
    // rounded, with the latitude first.
    EXPECT_EQ(dialog.EditEndereco->text(), QStringLiteral("lat=-22.91;lon=-47.06"));
    // The stored key is still blank at this point, so the one received can only have come from the
    // edit field.
    EXPECT_EQ(chaveRecebida, "fedcba9876543210fedcba9876543210");
    dialog.ActionOKExecute();
    EXPECT_EQ(valor("OpenWeatherAPIKey"), QStringLiteral("fedcba9876543210fedcba9876543210"));
    EXPECT_EQ(valor("URLTemperatura"), QStringLiteral("lat=-22.91;lon=-47.06"));
    EXPECT_EQ(valor("TemperaturaProvider"), IdOpenWeather);
}

// Follows one window from its first show through a company switch, the settings dialog and
// closing, then opens two more on the same settings file. The order matters: each stage starts
// from the source address and the page number the one before left.
TEST_F(Telas, TheWindowShowsTheTemperatureReadAtFirstShowAndAfterTheSettings)
{
    // -99 is the value for "no reading", so it must not appear as a temperature, while 0 and
    // negative values must.
    EXPECT_EQ(TFormPrincLocutor::ExibirTemperatura(-99), QStringLiteral("--"));
    EXPECT_EQ(TFormPrincLocutor::ExibirTemperatura(0), QStringLiteral("0°C"));
    EXPECT_EQ(TFormPrincLocutor::ExibirTemperatura(-3), QStringLiteral("-3°C"));

    QTemporaryDir dir;
    const QString iniJanela = GetParamManager().AppDataFolder() + QStringLiteral("TFormPrincLocutor.ini");
    // Panel states left by an earlier run would change what the window shows, so it starts without
    // a file.
    QFile::remove(iniJanela);
    definir(QStringLiteral("TemperaturaProvider"), IdSensatronics);
    definir(QStringLiteral("URLTemperatura"), http.url("/temp"));
    definir(QStringLiteral("TemperaturaSalvarEm"), dir.path());
    {
        TJanelaTeste w(std::make_shared<TSessaoFalsa>());
        EXPECT_EQ(w.PainelTemperatura->text(), QStringLiteral("--"));
        w.show();
        // The reading of the first show is waited for with events running, up to the panel's
        // change.
        ASSERT_TRUE(processarAte([&] { return w.PainelTemperatura->text() == QStringLiteral("22°C"); }))
            << w.PainelTemperatura->text().toStdString();
        QFile f(dir.filePath(QStringLiteral("Temperatura.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("22\r\n"));
        EXPECT_FALSE(w.PainelRelogio->text().isEmpty());
        EXPECT_TRUE(w.TimerRelogio->isActive());

        // A company switch ends in EmpresaTrocada: the new company's source is read at once.
        definir(QStringLiteral("URLTemperatura"), http.url("/temp-outra"));
        // The server has no route for "/temp-outra", so the reading fails and gives -99, shown as
        // "--". Nothing is waited for afterwards: the reading is over when the call returns.
        w.Trocar();
        EXPECT_EQ(w.PainelTemperatura->text(), QStringLiteral("--")) << "no such page at the other company's address";
        definir(QStringLiteral("URLTemperatura"), http.url("/temp"));

        // "Ferramentas > Configurar Temperatura": OK reads the temperature again at once.
        pagina = 2;
        // The dialog is accepted unchanged; only the page differs, now 50°F, so "10°C" proves a
        // new reading and not the old value.
        ComModal([&] { w.ActionConfigurarTemperatura->trigger(); },
                 [](QWidget *d) {
                     auto *dialog = qobject_cast<TFormTemperaturaConfig *>(d);
                     ASSERT_NE(dialog, nullptr);
                     dialog->ActionOKExecute();
                 });
        EXPECT_EQ(w.PainelTemperatura->text(), QStringLiteral("10°C"));
        EXPECT_TRUE(w.dxStatusBarInfo->actions().contains(w.ActionTemperaturaConfigurar));

        // "Exibir": the panels hide, and the choice is kept for the next start.
        w.ActionExibirTemperatura->trigger();
        EXPECT_FALSE(w.PainelTemperatura->isVisible());
        w.close();
    }
    TIniFile ini(iniJanela);
    ini.load();
    // Each default is the opposite of what is expected, so a key missing from the file fails the
    // check instead of passing by accident.
    EXPECT_FALSE(ini.readBool(QStringLiteral("Locutor"), QStringLiteral("ActionExibirTemperatura"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Locutor"), QStringLiteral("ActionRelogio"), false));
    auto w = std::make_unique<TFormPrincLocutor>(std::make_shared<TSessaoFalsa>());
    EXPECT_FALSE(w->ActionExibirTemperatura->isChecked());
    // A window that goes after the next one came leaves the next one's handler in place.
    auto seguinte = std::make_unique<TFormPrincLocutor>(std::make_shared<TSessaoFalsa>());
    // Both windows exist at this moment, and the older one is destroyed second in line, after its
    // successor has taken over the updater's event.
    w.reset();
    TTemperaturaAtualizador::Instance().Atualizar();
    // Only the text is checked: the stored choice keeps this panel hidden, but a reading must
    // still reach it.
    EXPECT_EQ(seguinte->PainelTemperatura->text(), QStringLiteral("10°C"));
    // Covers the failed reading of "/temp-outra" too: a source that does not answer raises no
    // error on screen.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
}
