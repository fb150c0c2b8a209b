// A whole session written to the log at its most verbose: login over TCP with the password
// remembered, a secret setting written to the server (and once refused), a save with a refused
// record, logout.
// Neither the password nor the secret may appear in the file, as text or encoded.

#include "ServerRoadFixture.h"

#include "core/CoreSettings.h"
#include "core/Logging.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/SessionInit.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QFile>

namespace {

// The # here and the $ below change under percent-encoding, so that form differs from the plain
// text and is a search of its own.
const QString Senha = QStringLiteral("Pr1vada#Senha-do-Admin");
const QString Segredo = QStringLiteral("Caixa$Postal-S3creta");

struct Prompt : ILoginPrompt
{
    bool Executar(QString &usuario, QString &senha) override
    {
        usuario = QStringLiteral("admin");
        senha = Senha;
        return true;
    }
    // Answering true takes the password through the code that remembers it as well as through the
    // login itself.
    bool LembrarSenha() const override { return true; }
};

struct Ui : ISessionUi
{
    // Collected instead of shown, so that a failed login can print the reasons in the assertion.
    QStringList errors;
    std::unique_ptr<ILoginPrompt> CriarFormLogin() override { return std::make_unique<Prompt>(); }
    bool ConfiguracaoExiste(const QString &iniPath) override { return QFile::exists(iniPath); }
    void MostrarErro(const QString &texto) override { errors << texto; }
    bool Atualizar() override { return false; }
};

// The forms a secret could take in a log line.
QStringList encodings(const QString &secret)
{
    // Bytes are taken from both UTF-8 and UTF-16, since an ASCII letter is one byte in the first
    // and two in the second and the Base64 texts therefore differ.
    const QByteArray utf8 = secret.toUtf8();
    return {
        secret,
        QString::fromLatin1(utf8.toBase64()),
        QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
        QString::fromLatin1(utf8.toHex()),
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2).toBase64()),
        QString::fromLatin1(utf8.toPercentEncoding())};
}

} // namespace

TEST(LogSecrets, NoPasswordOrSecretSettingInTheMostVerboseLog)
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("orbenta.log"));
    {
        // The settings must be on disk before the log is started below. The file name in them is
        // relative and has to end up at logFile.
        QFile sic(dir.filePath(QStringLiteral("log.sic")));
        ASSERT_TRUE(sic.open(QIODevice::WriteOnly));
        sic.write("enabled = true\nlevel = trace\nfile = orbenta.log\n");
    }
    // The installed dialect is shared by the whole process, so one left by an earlier test is
    // removed first.
    TSQLUtils::Uninstall();
    TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
    // The server gets the same password that the prompt types in, so the login succeeds with the
    // very text searched for at the end.
    auto server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), Senha);
    // Port 0 lets the system pick a free port, which is then written to the client's settings.
    server->listen(QHostAddress::LocalHost, 0);
    const QString companyId =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
    const QString ini = dir.filePath(QStringLiteral("ClientConnection.ini"));
    {
        TIniFile f(ini);
        f.writeString(QStringLiteral("Servidor0"), QStringLiteral("Endereco"), QStringLiteral("127.0.0.1"));
        f.writeInteger(QStringLiteral("Servidor0"), QStringLiteral("PortaTCP"), server->serverPort());
        f.save();
    }

    ASSERT_TRUE(TLog::Instance().Iniciar(dir.filePath(QStringLiteral("orbenta")), dir.filePath(QStringLiteral("cfg")),
                                         QStringLiteral("orbenta -comercial")));
    // At a lower level the search at the end could pass merely because little was written.
    ASSERT_EQ(TLog::Instance().Config().level, TLogLevel::llTrace);

    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
    TParamManager &params = GetParamManager();
    params.SetAppDataRoot(dir.filePath(QStringLiteral("home")), QStringLiteral("orbenta"));
    params.SetSecretStore(std::make_shared<TMemorySecrets>());
    // The parameter manager outlives this test, so settings registered earlier in the process must
    // not be registered again.
    if (!params.HasParam(QStringLiteral("LembrarSenha")))
        RegisterSessionSettings(params);
    if (!params.HasParam(QStringLiteral("SMTP_SENHA_USUARIO")))
        params.RegisterParam(QStringLiteral("SMTP_SENHA_USUARIO"), QString(), ssUserCompany, psRemote, peEncryptionOn);
    TCoreServices::RegistrarClasses(params);
    {
        TNevraClientConnection connection;
        // The function holds a reference to connection. Being declared after it, core is destroyed
        // first and never sees a dead connection.
        TCoreServices core(connection.Message(), [&connection] { return &connection.Channel(); });
        Ui ui;
        ASSERT_TRUE(TSessionInit::Login(connection, ui, params, ini)) << ui.errors.join(u'\n').toStdString();
        connection.AdminService()->TrocarEmpresa(companyId);
        params.SetCompanyID(companyId);

        params.SetParamValue(QStringLiteral("SMTP_SENHA_USUARIO"), Segredo);
        EXPECT_EQ(params.GetParamValue(QStringLiteral("SMTP_SENHA_USUARIO")).toString(), Segredo);
        // The same secret as a row of another user: the server refuses it and the refused row
        // is logged.
        const QString usuario = params.UserID();
        // The setting is scoped to user and company, so changing the user id makes the next write
        // target another user's row. The real id is put back afterwards for the rest of the
        // session.
        params.SetUserID(QStringLiteral("{00000000-0000-0000-0000-0000000000FF}"));
        EXPECT_THROW(params.SetParamValue(QStringLiteral("SMTP_SENHA_USUARIO"), Segredo), EError);
        params.SetUserID(usuario);

        TEmpresaDM dm;
        // Logging is switched on per data set, so that the rows themselves reach the log.
        for (TClientDataSet *ds : dm.DataSets())
            static_cast<TQueryDataSet *>(ds)->LogAtivo = true;
        dm.cdsEmpresa->Open();
        ASSERT_TRUE(dm.cdsEmpresa->Locate(QStringLiteral("CODIGO"), TVariant(companyId)));
        dm.cdsModelo->Open();
        dm.cdsParam->Open();
        // The same description twice makes the server refuse a record, which sends the save
        // through the error path.
        for (const char *descricao : {"Manhã", "Manhã"}) {
            dm.cdsModelo->Append();
            dm.cdsModelo->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(companyId);
            dm.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QString::fromUtf8(descricao));
            dm.cdsModelo->Post();
        }
        EXPECT_THROW(dm.ApplyUpdates(0), EValidationError); // a refused record is logged too
        // Removing one of the two equal rows leaves a single insert, which the second save
        // accepts.
        ASSERT_TRUE(dm.cdsModelo->Locate(QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Manhã"))));
        dm.cdsModelo->Delete();
        EXPECT_EQ(dm.ApplyUpdates(0), 0);
        connection.LogOut();
    }
    params.CloseRemote();
    // The log is closed before it is read, so that its last lines are in the file.
    TLog::Instance().Finalizar();

    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The run was logged, at every level.
    EXPECT_TRUE(log.contains(QStringLiteral("iniciado"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("TCustomDM.ReconcileError"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SMTP_SENHA_USUARIO"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("finalizado."))) << log.toStdString();
    // Two secrets in six forms make twelve searches. Ignoring case also catches hex written in
    // capitals.
    for (const QString &secret : {Senha, Segredo})
        for (const QString &form : encodings(secret))
            EXPECT_FALSE(log.contains(form, Qt::CaseInsensitive)) << form.toStdString() << " in\n" << log.toStdString();
}
