/*
 * Registers the core and session settings in a manager backed by a temporary folder and fake
 * stores, then reads them as a fresh installation would. It pins defaults, scopes and encryption
 * flags, and shows that the current user decides which value a user setting returns.
 */
#include "ParamTestSupport.h"

#include "core/CoreSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(CoreSettings, FreshInstallationDefaultsAndScopes)
{
    QTemporaryDir dir;
    TParamManager m;
    m.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
    m.SetRemoteBackendFactory([] { return std::make_unique<FakeBackend>(); });
    m.SetSecretStore(std::make_shared<FakeKeyring>());
    RegisterCoreSettings(m);
    RegisterSessionSettings(m);

    EXPECT_EQ(m.AppDataCompanyFolder(), QStringLiteral("Orbenta"));
    // Adding or removing a setting in either registration function changes this total, so it has
    // to be updated with them.
    EXPECT_EQ(m.ParamNames().size(), 81);
    for (const QString &name : m.ParamNames())
        EXPECT_LE(name.size(), TParamManager::MaxNameLength) << qPrintable(name);

    // Company and user are chosen before values are read or written, since some settings belong to
    // one or the other.
    m.SetCompanyID(QStringLiteral("{A}"));
    m.SetUserID(QStringLiteral("{U1}"));
    EXPECT_EQ(m.ParamByName(QStringLiteral("UnidadesPorSegundo")).AsInteger(), 1);
    EXPECT_EQ(m.GetParamValue(QStringLiteral("COR_-_BG")), QVariant(16777215));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("UtilizarGravacao")), QVariant(true));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("EmpresaID")).toString(), QString());
    EXPECT_EQ(m.ParamByName(QStringLiteral("EmpresaID")).PersistenceScope(), psSession);
    EXPECT_EQ(m.ParamByName(QStringLiteral("EmpresaInicial")).SystemScope(), ssUser);
    EXPECT_EQ(m.ParamByName(QStringLiteral("LembrarSenha")).Encryption(), peEncryptionOn);
    EXPECT_EQ(m.ParamByName(QStringLiteral("LembrarUsuario")).PersistenceScope(), psLocal);
    // The listener web service's key is the company's and a secret; its address the installation's.
    EXPECT_EQ(m.ParamByName(QStringLiteral("PalistoAPIKey")).Encryption(), peEncryptionOn);
    EXPECT_EQ(m.ParamByName(QStringLiteral("PalistoAPIKey")).SystemScope(), ssCompany);
    EXPECT_EQ(m.ParamByName(QStringLiteral("PalistoAPIURL")).SystemScope(), ssGlobal);

    // One user's start company does not affect another's.
    m.SetParamValue(QStringLiteral("EmpresaInicial"), QStringLiteral("{A}"));
    m.SetUserID(QStringLiteral("{U2}"));
    // The value saved under {U1} is not visible to {U2}, who gets the empty default.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), QString());

    // Names are unique per manager, so running the registration twice throws.
    EXPECT_THROW(RegisterCoreSettings(m), EParamAlreadyRegistered);
}
