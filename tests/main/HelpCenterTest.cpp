// The help centre's address: every query value percent-encoded, whatever the user's name holds,
// and never the station's access token; and when the entry is offered at all.

#include "ui/main/HelpCenter.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <QVariantMap>

namespace {

// Checks the help centre's static functions without a window or a page: how the address is built,
// when the entry is offered and where the user's files go. Each address row is compared in its
// encoded form and then decoded again, so a value lost or split on the way is noticed. The
// settings and the network state are passed in as functions, which lets a test change a map or a
// flag and simply ask again.
struct UrlCase
{
    const char *name;
    QString base;
    THelpCenterUsuario usuario;
    QString expected;
};

class HelpCenterUrl : public ::testing::TestWithParam<UrlCase>
{};

} // namespace

// The first comparison fixes the exact text, including the order of the parameters; the later ones
// read the address as a server would.
TEST_P(HelpCenterUrl, EncodesEveryValueAndCarriesNoToken)
{
    const QUrl url = THelpCenter::URL(GetParam().base, GetParam().usuario);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), GetParam().expected);
    const QUrlQuery query(url);
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("access_token")));
    // Read back, the values are the user's own.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user_name"), QUrl::FullyDecoded), GetParam().usuario.nomeCompleto);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user_email"), QUrl::FullyDecoded), GetParam().usuario.email);
    // One row has a station named "st&station_id=2". Were its "&" left bare, the query would hold
    // two stations instead of one.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("station_id")).size(), 1);
}

// The base may end in a slash or not without doubling it, and a path such as /api/ is kept. In "Zé
// & Cia=1#2" a bare "&" would end the name and a bare "#" the whole query. Empty values keep their
// parameter, as in "user_email=".
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpCenterUrl,
    ::testing::Values(
        UrlCase{"PlainName",
                QStringLiteral("https://palisto.example.com"),
                {QStringLiteral("ana@radio.com.br"), QStringLiteral("Ana Lima"), QStringLiteral("st1")},
                QStringLiteral("https://palisto.example.com/help_center/user_session?user_email=ana%40radio.com.br"
                               "&user_name=Ana%20Lima&station_id=st1")},
        UrlCase{"QueryDelimitersInTheName",
                QStringLiteral("https://palisto.example.com/"),
                {QStringLiteral("a+b@x.com"), QStringLiteral("Zé & Cia=1#2"), QStringLiteral("st&station_id=2")},
                QStringLiteral("https://palisto.example.com/help_center/user_session?user_email=a%2Bb%40x.com"
                               "&user_name=Z%C3%A9%20%26%20Cia%3D1%232&station_id=st%26station_id%3D2")},
        UrlCase{"BaseWithPath",
                QStringLiteral("https://x.example.com/api/"),
                {QString(), QStringLiteral("Ana"), QString()},
                QStringLiteral(
                    "https://x.example.com/api/help_center/user_session?user_email=&user_name=Ana&station_id=")}),
    [](const ::testing::TestParamInfo<UrlCase> &row) { return std::string(row.param.name); });

// Starts with everything present, then takes away one condition at a time and restores it before
// the next, so each refusal has a single cause.
TEST(HelpCenter, IsOfferedOnlyWithAnAddressATokenAndANetwork)
{
    bool rede = true;
    // The probe refers to a local variable, so the previous one has to be back before the test
    // ends.
    const auto anterior = THelpCenter::SetTemConexao([&rede] { return rede; });
    QVariantMap valores{{QStringLiteral("PalistoAPIURL"), QStringLiteral("https://palisto.example.com")},
                        {QStringLiteral("PalistoAPIKey"), QStringLiteral("tok")}};
    // Captures the map by reference, so the changes below are seen at the next call.
    const auto settings = [&valores](const QString &k) { return valores.value(k); };
    EXPECT_TRUE(THelpCenter::Validar(settings));
    rede = false;
    EXPECT_FALSE(THelpCenter::Validar(settings));
    rede = true;
    valores[QStringLiteral("PalistoAPIKey")] = QString();
    EXPECT_FALSE(THelpCenter::Validar(settings));
    valores[QStringLiteral("PalistoAPIKey")] = QStringLiteral("tok");
    // Having some address is not enough: one that does not lead to a web service counts as none.
    valores[QStringLiteral("PalistoAPIURL")] = QStringLiteral("javascript:alert(1)");
    EXPECT_FALSE(THelpCenter::Validar(settings));
    THelpCenter::SetTemConexao(anterior);
}

// The parts of the user's id that climb out of the folder are dropped, so "../../x" becomes "x".
// The result is the root, "Browser", the company and the user, and ends in a slash.
TEST(HelpCenter, UserFolderStaysInsideTheApplicationFolder)
{
    EXPECT_EQ(THelpCenter::PastaArquivosUsuario(QStringLiteral("/home/a/.config/Orbenta/orbenta"),
                                                QStringLiteral("{E1}"), QStringLiteral("../../x")),
              QStringLiteral("/home/a/.config/Orbenta/orbenta/Browser/{E1}/x/"));
}
