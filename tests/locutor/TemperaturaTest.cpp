// The studio temperature without a window: each source's page as the monitors and the weather
// service send it (a local web server of the test's own), the comma list of the folders, the
// file's bytes, the registry's IDs and the updater's cycle (the order, a failing handler, no
// overlapping readings, the event on the main thread).

#include "../mail/FakeHttpServer.h"
#include "../main/MainTestSupport.h"

#include "locutor/ListaVirgulas.h"
#include "locutor/LocutorModulo.h"
#include "locutor/OpenWeather.h"
#include "locutor/TemperaturaArquivo.h"
#include "locutor/TemperaturaAtualizador.h"
#include "locutor/TemperaturaProviders.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <map>
#include <mutex>

namespace {

using namespace ProvedoresTemperatura;

// Only hexadecimal digits, so it appears in a URL without escaping and the tests can search for it
// as it is.
const QString Chave = QStringLiteral("0123456789abcdef0123456789abcdef");

// Gives the bytes without text conversion, so "\r\n" stays visible, and returns "(missing)" when
// the file cannot be opened. That keeps an absent file apart from an empty one, which is a valid
// state after a failed reading.
QByteArray lerBytes(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The pages of the sources, by path; the last request's path and query are kept.
class Fontes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistrarModulosLocutor();
        // One route takes all paths and looks them up in paginas, so a test changes an answer
        // without touching the running server. The lock is needed because this runs on a server
        // thread while the test writes the map.
        http.server.Get(R"(/(.*))", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            ultimo = req.path;
            if (!req.params.empty()) {
                ultimo += '?';
                // The values are already decoded, and the pairs come in the container's order, not
                // necessarily that of the request. Tests therefore look for single pairs; the "&"
                // after each one lets them match a value to its end.
                for (const auto &[k, v] : req.params)
                    ultimo += k + '=' + v + '&';
            }
            const auto it = paginas.find(req.path);
            // A path nobody filled answers 404 with a JSON body, which is how the tests get a
            // failing address.
            if (it == paginas.end()) {
                res.status = 404;
                res.set_content(R"({"cod":"404","message":"city not found"})", "application/json");
                return;
            }
            res.set_content(it->second, "text/plain");
        });
        http.start();
        // Replaces the source of the OpenWeather settings for the whole process and keeps the
        // former one. The lambda refers to this fixture, so TearDown has to put the former one
        // back.
        anterior = TOpenWeather::SetConfiguracao([this](const QString &key) -> QVariant {
            if (key == TOpenWeather::ChaveAPIKey)
                return Chave;
            if (key == TOpenWeather::ChaveURL)
                return http.url("/data/2.5/");
            return {};
        });
    }
    void TearDown() override { TOpenWeather::SetConfiguracao(anterior); }

    // Adds or replaces a page; the next request for that path gets the new body.
    void pagina(const std::string &caminho, const std::string &corpo)
    {
        std::lock_guard lock(mutex);
        paginas[caminho] = corpo;
    }
    std::string ultimoPedido()
    {
        std::lock_guard lock(mutex);
        return ultimo;
    }
    // A whole monitor document with the given text as Temperature1, put in without escaping. The
    // neighbouring elements, such as Humidity1 with 52.0, make sure the value is taken by name and
    // not by being the first number.
    static std::string teracom(const char *temperatura)
    {
        return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Monitor><Device>TCW122B-CM</Device>)"
                           "<ID>00:04:A3:0B:00:01</ID><Hostname>ESTUDIO</Hostname><FW>v1.3</FW>"
                           "<Sensor1Description>Estúdio</Sensor1Description><Temperature1>")
               + temperatura + "</Temperature1><TempAlarm1>0</TempAlarm1><Humidity1>52.0</Humidity1></Monitor>";
    }
    // Takes the same way as the program: finds the source by ID, creates it with its factory and
    // reads once, on the calling thread. An unknown ID gives -1000, which no test expects and
    // which cannot be mistaken for the -99 of a failed reading.
    int ler(const QString &id, const QString &url)
    {
        const TProviderRegistrado *p = TTemperaturaManager::Instance().ProviderPorID(id);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning int does not allow.
        EXPECT_NE(p, nullptr);
        return p ? p->Classe.Criar(url)->Temperatura() : -1000;
    }

    FakeHttpServer http;
    std::mutex mutex;
    std::map<std::string, std::string> paginas;
    std::string ultimo;
    TSettingsSource anterior;
};

} // namespace

TEST(ListaVirgulasTest, FoldersWithBlanksAreQuotedAndReadBack)
{
    struct Caso
    {
        QStringList itens;
        QString texto;
    };
    // Each pair is checked in both directions. An item with a blank or a comma gets quotes, a
    // quote inside it is doubled, and a backslash stays as it is; an empty list is an empty text.
    const Caso casos[] = {
        {{QStringLiteral("/srv/a"), QStringLiteral("/srv/b")}, QStringLiteral("/srv/a,/srv/b")},
        {{QStringLiteral("/srv/estúdio 2"), QStringLiteral("/srv/a,b")},
         QStringLiteral("\"/srv/estúdio 2\",\"/srv/a,b\"")},
        {{QStringLiteral("C:\\Playout \"X\"")}, QStringLiteral("\"C:\\Playout \"\"X\"\"\"")},
        {{}, QString()},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TListaVirgulas::Juntar(c.itens), c.texto);
        EXPECT_EQ(TListaVirgulas::Separar(c.texto), c.itens) << c.texto.toStdString();
    }
    // Read leniently: blanks outside quotes end an item, the file's line break is no item.
    EXPECT_EQ(TListaVirgulas::Separar(QStringLiteral(" /a , /b /c")),
              (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    EXPECT_EQ(TListaVirgulas::Separar(QStringLiteral("-5\r\n")), QStringList{QStringLiteral("-5")});
}

// Settings already stored hold these IDs as text, so the lookup compares them exactly and the
// registered spelling must not be tidied up.
TEST_F(Fontes, TheRegistryKeepsTheStoredIdsCharacterForCharacter)
{
    const auto &lista = TTemperaturaManager::Instance().Providers();
    // Stops the test before the indexes below could run past the end.
    ASSERT_GE(lista.size(), 3u); // (the updater tests add a source of their own)
    EXPECT_EQ(lista[0].Nome, QStringLiteral("Teracom"));
    EXPECT_EQ(lista[1].Nome, QStringLiteral("Sensatronics"));
    EXPECT_EQ(lista[2].Nome, QStringLiteral("OpenWeather"));
    EXPECT_EQ(lista[0].ID, QStringLiteral("{BA04DAE5-6170-4AC0-9631-F55C26A26C71}}"));
    EXPECT_NE(TTemperaturaManager::Instance().ProviderPorID(QStringLiteral("{BA04DAE5-6170-4AC0-9631-F55C26A26C71}}")),
              nullptr);
    EXPECT_EQ(TTemperaturaManager::Instance().ProviderPorID(QStringLiteral("{BA04DAE5-6170-4AC0-9631-F55C26A26C71}")),
              nullptr)
        << "one closing brace selects nothing";
    EXPECT_EQ(TTemperaturaManager::Instance().ProviderPorID(QStringLiteral("{6ba7ceaa-4e1d-40ab-9d64-8eb33ebf8529}")),
              nullptr)
        << "letter case counts";
    // Only the third source has PesquisarCidade set; it is also the one for which the settings
    // dialog shows its city button.
    EXPECT_FALSE(lista[0].Classe.PesquisarCidade);
    EXPECT_FALSE(lista[1].Classe.PesquisarCidade);
    EXPECT_TRUE(lista[2].Classe.PesquisarCidade);
}

// The fraction is cut, not rounded, so 23.5 gives 23 and -1.5 gives -1. A text that is not wholly
// a number with a decimal point is refused: "23,5" gives -99 and not 23.
TEST_F(Fontes, TeracomReadsTheWholeDegreesOfTemperature1)
{
    const struct
    {
        const char *texto;
        int esperado;
    } casos[] = {{"23.5", 23}, {"-1.5", -1}, {"23", 23}, {"23,5", -99}, {"", -99}, {"abc", -99}};
    for (const auto &c : casos) {
        pagina("/status.xml", teracom(c.texto));
        EXPECT_EQ(ler(IdTeracom, http.url("/status.xml")), c.esperado) << c.texto;
    }
    pagina("/status.xml", "<Outro><Temperature1>20</Temperature1></Outro>");
    EXPECT_EQ(ler(IdTeracom, http.url("/status.xml")), -99) << "the root is not Monitor";
    pagina("/status.xml", "<Monitor><Device>x</Device></Monitor>");
    EXPECT_EQ(ler(IdTeracom, http.url("/status.xml")), -99) << "no Temperature1";
    // The document ends after the first digit. Taking the 2 read so far would show a believable
    // but wrong temperature, so an incomplete document counts as no reading.
    pagina("/status.xml", "<Monitor><Temperature1>2");
    EXPECT_EQ(ler(IdTeracom, http.url("/status.xml")), -99) << "a cut document";
    // The answer here is the 404 with its JSON body; like the refused connection below, it ends in
    // -99 and not in an exception for the caller.
    EXPECT_EQ(ler(IdTeracom, http.url("/nao-existe")), -99);
    EXPECT_EQ(ler(IdTeracom, QStringLiteral("http://127.0.0.1:1/status.xml")), -99) << "unreachable";
}

// The number must stand between two bars, so "Sensor 1|72.9" without the second one is no reading.
// The result is cut toward zero: 72.9°F is 22.7°C and gives 22, 0°F is -17.8°C and gives -17, and
// -40 is the same on both scales.
TEST_F(Fontes, SensatronicsTurnsTheFahrenheitBetweenTheBarsIntoCelsius)
{
    const struct
    {
        const char *pagina;
        int esperado;
    } casos[] = {{"Sensor 1|72.9|F", 22},
                 {"Sensor 1|32|F", 0},
                 {"Sensor 1|0|F", -17},
                 {"Sensor 1|-40.0|F", -40},
                 {"Sensor 1|72.9", -99},
                 {"sem barras", -99},
                 {"", -99}};
    for (const auto &c : casos) {
        pagina("/temp", c.pagina);
        EXPECT_EQ(ler(IdSensatronics, http.url("/temp")), c.esperado) << c.pagina;
    }
    // Cutting toward zero makes 31, 32 and 33°F all 0°C; rounding would give -1, 0 and 1.
    EXPECT_EQ(TTemperaturaProvider::FahrenheitParaCelsius(33), 0) << "0.55 truncated";
    EXPECT_EQ(TTemperaturaProvider::FahrenheitParaCelsius(31), 0) << "-0.55 truncated toward zero";
}

// The pages are all sent with status 200, so the body alone decides. Without a numeric "temp"
// inside "main" the result is -99, and so it is for 1e300, which no int can hold. Fractions are
// cut toward zero: -0.4 gives 0 and -3.7 gives -3.
TEST_F(Fontes, OpenWeatherReadsTheTemperatureOfMainForTheCoordinates)
{
    const struct
    {
        const char *corpo;
        int esperado;
    } casos[] = {{R"({"coord":{"lon":-47.06,"lat":-22.9},"main":{"temp":23.9,"humidity":60},"name":"Campinas"})", 23},
                 {R"({"main":{"temp":-0.4}})", 0},
                 {R"({"main":{"temp":-3.7}})", -3},
                 {R"({"cod":401,"message":"Invalid API key"})", -99},
                 {R"({"main":{"pressure":1012}})", -99},
                 {R"({"main":{"temp":1e300}})", -99},
                 {"not json", -99}};
    for (const auto &c : casos) {
        pagina("/data/2.5/weather", c.corpo);
        EXPECT_EQ(ler(IdOpenWeather, QStringLiteral("lat=-22.90; lon=-47.06")), c.esperado) << c.corpo;
    }
    // The two items go in as they are, after the fixed ones, and the key last.
    const std::string pedido = ultimoPedido();
    EXPECT_NE(pedido.find("lang=pt_br&"), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("units=metric&"), std::string::npos) << pedido;
    // The latitude keeps its final zero: it is passed on as text and not converted to a number and
    // back.
    EXPECT_NE(pedido.find("lat=-22.90&"), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("lon=-47.06&"), std::string::npos) << pedido;
    EXPECT_NE(pedido.find("appid=" + Chave.toStdString()), std::string::npos) << pedido;

    // Without ";" the second item is empty; the service then answers without "main".
    pagina("/data/2.5/weather", R"({"cod":"400","message":"wrong longitude"})");
    EXPECT_EQ(ler(IdOpenWeather, QStringLiteral("lat=-22.90")), -99);
    // Called directly and not through ler, to see the exception itself: blank coordinates are
    // refused with a validation error.
    EXPECT_THROW(TOpenWeather::ConsultarTemperatura(QStringLiteral("  ")), EValidationError);
}

TEST_F(Fontes, TheKeyNeverShowsInTheMessageOfAFailure)
{
    try {
        // "/fora/" has no page, so the request below ends in a 404. The source this call returns
        // can be dropped, because TearDown restores the one from before SetUp.
        TOpenWeather::SetConfiguracao([this](const QString &key) -> QVariant {
            return key == TOpenWeather::ChaveAPIKey ? QVariant(Chave) : QVariant(http.url("/fora/"));
        });
        TOpenWeather::ConsultarTemperatura(QStringLiteral("lat=1;lon=2"));
        // Without this line the test would pass if nothing were thrown, since the checks are all
        // in the catch block.
        ADD_FAILURE() << "a 404 must fail";
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Verifique a conexão com o OpenWeather [")))
            << e.message().toStdString();
        // Both checks are needed: the key must be absent, and "appid=***" shows that the address
        // is still in the message with just the key masked.
        EXPECT_FALSE(e.message().contains(Chave)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("appid=***"))) << e.message().toStdString();
    }
    // The key goes over a secure connection only (this machine excepted).
    TOpenWeather::SetConfiguracao([](const QString &key) -> QVariant {
        // Plain http to another host. The fixture's own address is plain http as well and is
        // accepted because the server runs on this machine.
        return key == TOpenWeather::ChaveAPIKey ? QVariant(Chave) : QVariant(QStringLiteral("http://10.1.1.1/"));
    });
    EXPECT_THROW(TOpenWeather::ConsultarTemperatura(QStringLiteral("lat=1;lon=2")), EExpectedError);
    // The log masks the key wherever the web client writes the URL.
    EXPECT_EQ(TLog::Instance().Redactor().RedactText(QStringLiteral("URL: https://x/weather?q=a&appid=") + Chave),
              QStringLiteral("URL: https://x/weather?q=a&appid=***"));
}

// ConsultarCidade only builds and returns the URL, while CoordenadasDaCidade sends the request and
// reads the answer; the two are checked apart.
TEST_F(Fontes, TheCitySearchGivesItsUrlAndTheCoordinatesTheServiceHas)
{
    try {
        TOpenWeather::ConsultarCidade(QStringLiteral("  "));
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nome da Cidade não informado. Não é possível consultar as coordenadas "
                                              "(lat e log) no site OpenWeather."));
    }
    // The name loses its outer blanks, gets ",brazil" appended and is escaped as UTF-8: "ã"
    // becomes %C3%A3, the inner blank %20 and the comma %2C. The key comes last, and unmasked,
    // since this is the address for the request.
    EXPECT_EQ(TOpenWeather::ConsultarCidade(QStringLiteral(" São Paulo ")),
              http.url("/data/2.5/weather?lang=pt_br&units=metric&q=S%C3%A3o%20Paulo%2Cbrazil&appid=") + Chave);
    pagina("/data/2.5/weather", R"({"coord":{"lon":-47.0608,"lat":-22.9056},"main":{"temp":25.1},"name":"Campinas"})");
    // Rounded to two decimals and not cut: -22.9056 becomes -22.91. The text has the
    // "lat=...;lon=..." form that ConsultarTemperatura takes.
    EXPECT_EQ(TOpenWeather::CoordenadasDaCidade(QStringLiteral("Campinas")), QStringLiteral("lat=-22.91;lon=-47.06"));
    pagina("/data/2.5/weather", R"({"cod":"404","message":"city not found"})");
    // The page comes with status 200, so it is the missing "coord" in the body that leads to the
    // validation error.
    EXPECT_THROW(TOpenWeather::CoordenadasDaCidade(QStringLiteral("Xyz")), EValidationError);
}

// Saves to a list of three folders whose middle one does not exist, which shows that a folder that
// fails does not keep the later ones from getting their file.
TEST(TemperaturaArquivoTest, TheFileHoldsTheDigitsAndALineBreakOrNothing)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("playout"));
    const QString b = dir.filePath(QStringLiteral("estúdio 2"));
    const QString ausente = dir.filePath(QStringLiteral("nao-existe"));
    QDir().mkpath(a);
    QDir().mkpath(b);
    const QString lista = TListaVirgulas::Juntar({a, ausente, b});
    TTemperaturaArquivo::Salvar(-5, lista);
    // The line break is "\r\n" on each platform, hence the comparison of raw bytes.
    EXPECT_EQ(lerBytes(a + QStringLiteral("/Temperatura.txt")), QByteArray("-5\r\n"));
    EXPECT_EQ(lerBytes(b + QStringLiteral("/Temperatura.txt")), QByteArray("-5\r\n"));
    EXPECT_FALSE(QFileInfo::exists(ausente)) << "a missing folder is skipped, not made";
    EXPECT_EQ(TTemperaturaArquivo::Ler(a), -5);
    TTemperaturaArquivo::Salvar(23, lista);
    EXPECT_EQ(lerBytes(b + QStringLiteral("/Temperatura.txt")), QByteArray("23\r\n"));
    TTemperaturaArquivo::Salvar(-99, lista);
    // A failed reading leaves an empty file, neither a deleted one nor the text "-99", so a
    // program that reads the folder never finds the old temperature.
    EXPECT_EQ(lerBytes(a + QStringLiteral("/Temperatura.txt")), QByteArray());
    EXPECT_EQ(TTemperaturaArquivo::Ler(a), -99);
    EXPECT_EQ(TTemperaturaArquivo::Ler(ausente), -99);
    // The slash at the end of the folder must not be doubled in the path.
    EXPECT_EQ(TTemperaturaArquivo::ArquivoTemperatura(a + u'/'), a + QStringLiteral("/Temperatura.txt"));
    // A file another program left with text in it.
    QFile f(a + QStringLiteral("/Temperatura.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("quente\r\n");
    f.close();
    // Text that is not a number reads as -99, the same as an empty or absent file.
    EXPECT_EQ(TTemperaturaArquivo::Ler(a), -99);
    // A blank list writes nothing anywhere.
    TTemperaturaArquivo::Salvar(10, QStringLiteral("  "));
    // The file still holds "quente". Had the 10 been written there, this would read 10.
    EXPECT_EQ(TTemperaturaArquivo::Ler(a), -99);
}

namespace {

// A source of the test's own: each reading counts the readings running at once and waits until
// the test lets it go.
struct TFonteTeste
{
    std::atomic<int> rodando{0};
    // The highest number of readings seen inside Temperatura at the same moment; 1 means they
    // never overlapped.
    std::atomic<int> maximo{0};
    std::atomic<int> leituras{0};
    // While true, a reading that has started does not finish, which lets a test look at the
    // updater in the middle of one.
    std::atomic<bool> segurar{false};
    std::atomic<int> valor{21};
    std::atomic<bool> falhar{false};
};
// Global because the factory receives just the URL, so the sources it creates have no other way to
// reach the test. The fields are atomic, as readings run on a worker while the test looks on.
TFonteTeste g_fonte;

class TProviderTeste : public TTemperaturaProvider
{
public:
    using TTemperaturaProvider::TTemperaturaProvider;
    int Temperatura() override
    {
        const int agora = ++g_fonte.rodando;
        int m = g_fonte.maximo;
        // Raises maximo to agora unless it is already as high. When the exchange fails, m is
        // reloaded with the current value, so the loop ends either with this thread's number
        // stored or with a higher one found there.
        while (agora > m && !g_fonte.maximo.compare_exchange_weak(m, agora)) {
        }
        // The wait comes after rodando was counted, so a test that sees rodando at 1 knows that a
        // reading is in progress and held.
        while (g_fonte.segurar)
            QThread::msleep(2);
        ++g_fonte.leituras;
        --g_fonte.rodando;
        return g_fonte.valor;
    }
};

// Not in the form of the real IDs; the registry compares plain text, so any unique string works.
const QString IdTeste = QStringLiteral("{TESTE-TEMPERATURA}");

// Registers the test source and gives the updater its settings from a map, so no parameter manager
// or web server is involved.
class Atualizador : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is shared by the whole process, so this entry stays after the test and the
        // registry test can only ask for "at least" three sources. The factory captures nothing,
        // so what stays behind does not refer to a fixture that is gone.
        TTemperaturaManager::Instance().RegistrarProvider(
            {[](const QString &url) { return std::make_unique<TProviderTeste>(url); }, false, {}}, IdTeste,
            QStringLiteral("Teste"));
        // g_fonte outlives each test, so its counters start anew here. rodando needs no reset,
        // since each reading takes back its own count at the end.
        g_fonte.maximo = 0;
        g_fonte.leituras = 0;
        g_fonte.segurar = false;
        g_fonte.valor = 21;
        QDir().mkpath(dir.filePath(QStringLiteral("a")));
        valores[QStringLiteral("TemperaturaProvider")] = IdTeste;
        valores[QStringLiteral("TemperaturaSalvarEm")] = dir.filePath(QStringLiteral("a"));
    }
    // The map is read under a lock because a reading may ask for its settings on the worker. The
    // returned function refers to this fixture; the updaters are locals of the tests and so are
    // destroyed before it.
    TSettingsSource settings()
    {
        return [this](const QString &key) {
            std::lock_guard lock(mutex);
            return valores.value(key);
        };
    }
    QByteArray arquivo() { return lerBytes(dir.filePath(QStringLiteral("a/Temperatura.txt"))); }

    QTemporaryDir dir;
    std::mutex mutex;
    QHash<QString, QVariant> valores;
};

} // namespace

TEST_F(Atualizador, AReadingKeepsTheValueTellsTheWindowAndWritesTheFiles)
{
    // An updater of the test's own and not the shared Instance(), so no window or stored setting
    // takes part.
    TTemperaturaAtualizador a(settings());
    EXPECT_EQ(a.Temperatura(), -99);
    EXPECT_TRUE(a.Timer()->isActive());
    // In milliseconds: 600000 is ten minutes.
    EXPECT_EQ(a.Timer()->interval(), 600000);
    QList<int> vistos;
    QByteArray arquivoNoEvento = "(not called)";
    // Reads the file from inside the event, which is how the test learns the order. "(not called)"
    // would mean no event came and "(missing)" that it came before the file was written.
    a.SetOnTemperaturaModificada([&](int t) {
        vistos << t;
        arquivoNoEvento = arquivo();
    });
    // Reads on the calling thread and returns when value, event and files are done, so the checks
    // follow without waiting.
    a.Atualizar();
    EXPECT_EQ(a.Temperatura(), 21);
    EXPECT_EQ(vistos, QList<int>{21});
    EXPECT_EQ(arquivoNoEvento, QByteArray("(missing)")) << "the window hears first, the files come after";
    EXPECT_EQ(arquivo(), QByteArray("21\r\n"));
    EXPECT_TRUE(a.Timer()->isActive()) << "the next tick a whole interval later";

    // A handler that fails: logged; the value is kept and the files are still written.
    g_fonte.valor = -5;
    // The value is now -5, so the checks below cannot be met by what the first reading left
    // behind.
    a.SetOnTemperaturaModificada([](int) { throw EError(QStringLiteral("painel destruído")); });
    EXPECT_NO_THROW(a.Atualizar());
    EXPECT_EQ(a.Temperatura(), -5);
    EXPECT_EQ(arquivo(), QByteArray("-5\r\n"));

    // A source nobody registered: -99, and the files are emptied.
    {
        std::lock_guard lock(mutex);
        valores[QStringLiteral("TemperaturaProvider")] = QStringLiteral("{NINGUEM}");
    }
    // Removes the throwing handler; an empty function means that nobody is told.
    a.SetOnTemperaturaModificada({});
    a.Atualizar();
    EXPECT_EQ(a.Temperatura(), -99);
    // An empty file and not "(missing)": the file stays in its folder without the old -5.
    EXPECT_EQ(arquivo(), QByteArray());
}

// Holds a worker's reading halfway, tries to start another, asks for an immediate one while the
// first still runs, and then counts what took place.
TEST_F(Atualizador, TheTimersReadingRunsOnAWorkerNeverTwiceAndTellsOnTheMainThread)
{
    TTemperaturaAtualizador a(settings());
    QThread *threadDoEvento = nullptr;
    int eventos = 0;
    a.SetOnTemperaturaModificada([&](int) {
        threadDoEvento = QThread::currentThread();
        ++eventos;
    });
    // Set before the start, or the reading could be over before the checks below look at it.
    g_fonte.segurar = true;
    ASSERT_TRUE(a.IniciarLeitura());
    // Waits until the worker is inside Temperatura; a started reading may not have got that far
    // yet.
    ASSERT_TRUE(processarAte([] { return g_fonte.rodando == 1; }));
    EXPECT_FALSE(a.IniciarLeitura()) << "a tick while one runs is dropped";
    // A reading asked for now waits for the running one (let go by another thread: this one
    // waits).
    std::thread soltar([] {
        // The pause gives the main thread time to enter Atualizar and wait there while the reading
        // is still held.
        QThread::msleep(50);
        g_fonte.segurar = false;
    });
    a.Atualizar();
    // A std::thread destroyed without join would end the whole program.
    soltar.join();
    EXPECT_EQ(g_fonte.maximo, 1) << "two readings ran at once";
    // The worker's reading and that of Atualizar; the dropped tick left none behind for later.
    EXPECT_EQ(g_fonte.leituras, 2);
    a.AguardarLeitura();
    // The worker's event needs the main thread's event loop, which stands still while Atualizar
    // blocks, so the events are run until both have arrived.
    ASSERT_TRUE(processarAte([&] { return eventos == 2; }));
    EXPECT_EQ(threadDoEvento, QThread::currentThread()) << "the worker's event is delivered on the main thread";
    EXPECT_EQ(arquivo(), QByteArray("21\r\n"));
}
