/*
 * Drives the client proxies of LibRO and NevraLibrary against an in-process server that answers
 * from the declarations. A proxy call packs its arguments, goes through the fixture's local
 * channel to a handler of TRemoteTestServer, and brings back sample values as the result and out
 * parameters. The expected values (7, "s-" or "b-" plus a parameter name, 45351.5) are therefore
 * those made by sampleValue in RemoteTestServer.h, and both files have to change together. The
 * server also notes which operations were reached, and the largest test ends by comparing that set
 * with the declared one. The remaining tests send mismatched requests, use the adapter and the
 * asynchronous proxies, and swap in a service that throws.
 */
#include "RemoteTestServer.h"

#include "remote/LibROProxies.h"
#include "remote/NevraLibraryProxies.h"
#include "remote/ServerMethods.h"

#include <QThread>

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>

namespace {

// The member order matters: channel is built from remote.server, so remote has to be declared
// first and destroyed last. GoogleTest makes a new fixture for each test, so the set of called
// operations starts empty every time.
class RemoteProxies : public ::testing::Test
{
protected:
    TRemoteTestServer remote;
    TRpcLocalChannel channel{remote.server};
    TRpcMessage message;
};

// Runs the seven AS_ operations that several services share through IAppServer. The server records
// calls under the interface name, so "ComercialService.AS_Execute" and "MusicalService.AS_Execute"
// are separate entries, and each service that offers these operations has to be passed through
// here once.
void callAppServer(IAppServer &s)
{
    // Starts at a value the server does not send, so a 7 afterwards can only have come from the
    // decoded answer.
    qint32 errors = -1;
    QString owner = QStringLiteral("PEMPRESA = 1");
    EXPECT_EQ(s.AS_ApplyUpdates(QStringLiteral("dspParam"), QByteArray("delta"), 0, errors, owner),
              QByteArray("b-Result"));
    EXPECT_EQ(errors, 7);
    EXPECT_EQ(owner, QStringLiteral("PEMPRESA = 1")); // in-out, given back
    qint32 recs = 0;
    QByteArray params("p");
    EXPECT_EQ(s.AS_GetRecords(QStringLiteral("dspParam"), -1, recs, 0, QString(), params, owner),
              QByteArray("b-Result"));
    EXPECT_EQ(recs, 7);
    // The test server fills only pure out parameters. Had this one been declared so, it would come
    // back as "b-" plus its name; getting "p" again shows that it travels in both directions.
    EXPECT_EQ(params, QByteArray("p"));
    EXPECT_EQ(s.AS_DataRequest(QStringLiteral("dspParam"), QByteArray("d")), QByteArray("b-Result"));
    EXPECT_EQ(s.AS_GetProviderNames(), (QStringList{"dspParam", "dspCliente"}));
    EXPECT_EQ(s.AS_GetParams(QStringLiteral("dspParam"), owner), QByteArray("b-Result"));
    EXPECT_EQ(s.AS_RowRequest(QStringLiteral("dspParam"), QByteArray("r"), 1, owner), QByteArray("b-Result"));
    s.AS_Execute(QStringLiteral("dspParam"), QStringLiteral("cmd"), params, owner);
}

// Adding an operation to the declarations means adding a call here, or the comparison at the end
// fails. The blocks share one message and one channel, so the proxies also have to work one after
// another on the same pair.
TEST_F(RemoteProxies, EveryOperationOfBothLibrariesIsCalledAsDeclared)
{
    // LibRO
    {
        TLoginService_Proxy login(message, channel);
        TUserInfo user;
        bool newer = false;
        login.Login(QStringLiteral("admin"), QStringLiteral("segredo"), QStringLiteral("1.0"), user);
        // The accented name comes from sampleUser and checks that text outside ASCII survives the
        // trip.
        EXPECT_EQ(user.FullName, QStringLiteral("José da Silva"));
        login.Login2(QStringLiteral("admin"), QStringLiteral("segredo"), QStringLiteral("1.0"), QStringLiteral("00:11"),
                     user);
        login.Login3(QStringLiteral("admin"), QStringLiteral("segredo"), QStringLiteral("1.0"), QStringLiteral("00:11"),
                     user, newer);
        EXPECT_TRUE(newer);
        // An assertion that stops the test, because the next line reads record 0.
        ASSERT_EQ(user.AvailableCompanies.Count(), 1);
        EXPECT_EQ(user.AvailableCompanies[0]->CompanyName, QStringLiteral("Rádio Ação"));
        login.Logout();
        EXPECT_EQ(login.InformacoesServidor(), QStringLiteral("s-Result"));
        EXPECT_TRUE(login.Reconectar(QStringLiteral("segredo-da-sessao")));
    }
    {
        TBaseDataSnapService_Proxy base(message, channel);
        callAppServer(base);
        base.GerarLog(QStringLiteral("1"), QStringLiteral("linha"));
    }
    {
        auto dataSnap = CoDataSnapService::Create(message, channel);
        callAppServer(*dataSnap);
        dataSnap->GerarLog(QStringLiteral("1"), QStringLiteral("linha"));
        // Each delta carries its provider's name as its bytes. The server builds one result per
        // delta it decoded, so a lost, repeated or reordered record would show up in the loop
        // below.
        TDeltaArray deltas;
        for (const char *provider : {"dspContrato", "dspContratoProduto", "dspContratoParcela"}) {
            TDeltaToApply *d = deltas.Add();
            d->Provider = QString::fromLatin1(provider);
            d->Delta = QByteArray(provider);
        }
        const TUpdateResultArray results = dataSnap->ApplyDeltas(deltas, 0);
        // Has to stop the test on a wrong count, since the loop indexes both arrays up to 2.
        ASSERT_EQ(results.Count(), 3);
        for (qsizetype i = 0; i < 3; ++i)
            EXPECT_EQ(results[i]->ProviderName, deltas[i]->Provider); // same order, echoing the provider
        EXPECT_EQ(dataSnap->GetGeneratorValue(QStringLiteral("TEXTOS_GEN")), 7);
        dataSnap->ExecuteSQL(QStringLiteral("DELETE FROM X"));
        EXPECT_EQ(dataSnap->GetServerDateTime().value(), 45351.5);
        EXPECT_EQ(dataSnap->GetDatabaseDateTime().value(), 45351.5);
        dataSnap->DisableNotifications();
        dataSnap->EnableNotifications();
    }
    {
        auto download = CoDownloadService::Create(message, channel);
        QByteArray data;
        qint64 size = 0;
        download->Update(1, data, size);
        EXPECT_EQ(data, QByteArray("b-FileData"));
        // 2 to the power 40 does not fit in 32 bits: its low 32 bits are all zero, so a size
        // narrowed on the way would arrive as 0.
        EXPECT_EQ(size, qint64(1) << 40);
        EXPECT_TRUE(download->Backup(1, data, size));
        // The sample text is built from the declared parameter name, which is FilaData for Backup
        // but FileData for Update. Changing the spelling here alone would break the expectation.
        EXPECT_EQ(data, QByteArray("b-FilaData")); // spelled so
    }

    // NevraLibrary
    {
        auto admin = CoAdminService::Create(message, channel);
        callAppServer(*admin);
        QString reason;
        EXPECT_TRUE(admin->TrocarSenha(QStringLiteral("a"), QStringLiteral("b"), reason));
        EXPECT_EQ(reason, QStringLiteral("s-MensagemErro"));
        admin->TrocarEmpresa(QStringLiteral("{E1}"));
        admin->Ping();
        admin->IncluirUsuarioGrupo(QStringLiteral("{U}"), QStringLiteral("{G}"));
        admin->ExcluirUsuarioGrupo(QStringLiteral("{U}"), QStringLiteral("{G}"));
        EXPECT_EQ(admin->ObterSenhaSMTP(), QStringLiteral("s-Result"));
    }
    {
        QString meta;
        CoAutomacaoService::Create(message, channel)
            ->ConsultarMetadados(QStringLiteral("token"), QStringLiteral("1,2"), meta);
        EXPECT_EQ(meta, QStringLiteral("s-Metadados"));
    }
    {
        auto comercial = CoComercialService::Create(message, channel);
        callAppServer(*comercial);
        const TDateTime day(45351);
        comercial->ExcluirInsercoes(QStringLiteral("{T}"));
        // The period runs from day to 30 days after it, as two separate date parameters.
        comercial->ExcluirInsercoesPorPeriodo(QStringLiteral("{T}"), day, day.addDays(30));
        TRegistroIrradicaoArray aired;
        TRegistroIrradiacao *r = aired.Add();
        r->Arquivo = QStringLiteral("C:\\Audio\\spot.mp3");
        // 3,600,000 ms is one hour, which gives the record a time of day besides its date.
        r->DataHora = day.addMs(3'600'000);
        EXPECT_TRUE(comercial->ImportarIrradicao(aired));
        EXPECT_EQ(comercial->ObterEmailCliente(QStringLiteral("12")), QStringLiteral("s-Result"));
        EXPECT_TRUE(comercial->ContratoPiExiste(QStringLiteral("100"), QStringLiteral("PI-1")));
        EXPECT_TRUE(comercial->ExecutarRodizioTitulo(QStringLiteral("{T1},{T2}")));
        EXPECT_TRUE(comercial->ExecutarRodizioMaterial(QStringLiteral("{M}")));
        comercial->ExcluirProgramacao(day);
        EXPECT_TRUE(comercial->ExisteProgComercial(day));
        comercial->AlterarUnidadesPorSegundo(30);
        QString numero;
        EXPECT_TRUE(comercial->ObterProximoNumeroContrato(numero, QStringLiteral("{E1}")));
        EXPECT_EQ(numero, QStringLiteral("s-ANumeroFormatado"));
        EXPECT_TRUE(comercial->CopiarContrato(QStringLiteral("{C}"), QStringLiteral("{E2}")));
    }
    {
        auto financeiro = CoFinanceiroService::Create(message, channel);
        callAppServer(*financeiro);
        EXPECT_EQ(financeiro->ProximoNossoNumero(), 7);
        // The rows go as a plain CBOR array of maps, here a single row, and not as one of the
        // typed record arrays.
        financeiro->BaixarRetorno(QCborArray{QCborMap{{QStringLiteral("Numero"), 1}}}, false);
    }
    {
        auto musical = CoMusicalService::Create(message, channel);
        callAppServer(*musical);
        musical->CopiarModelo(QStringLiteral("{M}"), QStringLiteral("Modelo novo"));
        EXPECT_TRUE(musical->ExisteProgMusical(TDateTime(45351), QStringLiteral("{E1}")));
        qint32 cd = 0;
        EXPECT_TRUE(musical->ProximoNumeroCD(cd));
        EXPECT_EQ(cd, 7);
        musical->CopiarProgramacao(QStringLiteral("{E1}"), TDateTime(45351), 6, 12, QStringLiteral("{E2}"),
                                   TDateTime(45352), 8, true);
    }
    {
        auto ouvintes = CoOuvintesService::Create(message, channel);
        callAppServer(*ouvintes);
        ouvintes->IncluirOuvinteEmPromocao(QStringLiteral("{O}"), QStringLiteral("{P}"), QStringLiteral("camiseta M"));
        ouvintes->AtualizarEstoque();
        QString erros;
        ouvintes->ImportarParticipacoes(QStringLiteral("{\"data\":[]}"), erros);
        EXPECT_EQ(erros, QStringLiteral("s-Erros"));
        // The draw's settings are handed over as a free CBOR map whose keys are field names.
        QCborMap sorteio;
        sorteio.insert(QStringLiteral("PROMOCAO_ID"), QStringLiteral("{P}"));
        EXPECT_EQ(ouvintes->Sortear(sorteio), QStringLiteral("s-SorteioID"));
        ouvintes->CancelarSorteio(QStringLiteral("{S}"));
        EXPECT_EQ(ouvintes->RealizarPremiacaoManual(QStringLiteral("{O}"), QStringLiteral("{P}")),
                  QStringLiteral("s-SorteioID"));
    }
    {
        auto login = CoNevraLoginService::Create(message, channel);
        TUsuario user;
        bool newer = false;
        QString id;
        login->Login(QStringLiteral("admin"), QStringLiteral("x"), 8, QStringLiteral("ESTUDIO1"), QStringLiteral("1.0"),
                     user);
        // The declared type decides which record the server sends: for TUserInfo it cuts the
        // sample down to the base record, otherwise it sends the whole TUsuario. Finding ContatoID
        // here shows that the full record arrived and was decoded.
        EXPECT_EQ(user.ContatoID, QStringLiteral("{C}"));
        login->Login2(QStringLiteral("admin"), QStringLiteral("x"), 8, QStringLiteral("ESTUDIO1"),
                      QStringLiteral("1.0"), user, newer);
        login->Logout();
        // Unlike the two calls before it, this one gives back the user's ID as text instead of
        // filling a user record.
        login->Login3(QStringLiteral("admin"), QStringLiteral("x"), 8, QStringLiteral("ESTUDIO1"),
                      QStringLiteral("1.0"), id, newer);
        EXPECT_EQ(id, QStringLiteral("s-UsuarioID"));
        EXPECT_TRUE(newer);
    }
    // Equality works in both directions: a declared operation that was not called above fails the
    // test, and so does a recorded name that is not declared.
    EXPECT_EQ(remote.called, remote.declared());
}

// Goes to the channel directly, because the typed signatures of the proxies leave no way to send
// these requests. It covers a value of the wrong type, parameters in the wrong order and a name
// that is not declared.
TEST_F(RemoteProxies, ARequestThatDoesNotMatchItsDeclarationIsRefused)
{
    TRpcParams wrong;
    wrong.add(QStringLiteral("AData"), RpcValue::fromString(QStringLiteral("2024-02-29"))); // not a date-time
    EXPECT_THROW(channel.call(message, NevraLibrary::LibraryName, QStringLiteral("ComercialService"),
                              QStringLiteral("ExisteProgComercial"), wrong),
                 EROServerException);
    // The company comes before the date here, the reverse of the order in which the proxy's
    // ExisteProgMusical takes them. Having both values present is not enough; their order is part
    // of the declaration.
    TRpcParams swapped;
    swapped.add(QStringLiteral("EmpresaID"), RpcValue::fromString(QStringLiteral("{E}")))
        .add(QStringLiteral("Data"), RpcValue::fromDateTime(TDateTime(45351)));
    EXPECT_THROW(channel.call(message, NevraLibrary::LibraryName, QStringLiteral("MusicalService"),
                              QStringLiteral("ExisteProgMusical"), swapped),
                 EROServerException);
    // The declared operation is spelled ImportarIrradicao. This name differs by one letter, and it
    // is refused with an exception class of its own rather than the one for bad parameters.
    EXPECT_THROW(channel.call(message, NevraLibrary::LibraryName, QStringLiteral("ComercialService"),
                              QStringLiteral("ImportarIrradiacao"), {}),
                 EROUnknownOperation);
}

// Both adapters share the fixture's message and channel, yet each has to hold its own proxy,
// because every Create call makes a new one.
TEST_F(RemoteProxies, TheServerMethodsAdapterWrapsAFreshProxyEachTime)
{
    auto first = std::make_shared<TROServerMethodsAdapter>(CoDataSnapService::Create(message, channel));
    auto second = std::make_shared<TROServerMethodsAdapter>(CoDataSnapService::Create(message, channel));
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->service(), second->service());
    EXPECT_EQ(first->GetServerDateTime().value(), 45351.5); // the server's clock
    EXPECT_EQ(first->GetGeneratorValue(QStringLiteral("MUSICAS_GEN")), 7);
    first->DisableNotifications();
    first->EnableNotifications();
    // The adapter gives nullptr here without recording a call on the server, which the next line
    // confirms.
    EXPECT_EQ(first->Baixar(QStringLiteral("x"), 10), nullptr);
    EXPECT_FALSE(remote.called.contains(QStringLiteral("DataSnapService.Baixar")));
}

// An Invoke_ method sends the request and returns. The answer is then awaited, either by polling
// AnswerReceived or by blocking in waitForAnswer, and the Retrieve_ method of the same operation
// decodes it.
TEST_F(RemoteProxies, AsyncCommercialProxyBeginsPollsAndEnds)
{
    TComercialService_AsyncProxy async(message, channel);
    TRegistroIrradicaoArray aired;
    aired.Add()->Arquivo = QStringLiteral("spot.mp3");
    async.Invoke_ImportarIrradicao(aired);
    // Polls at most 500 times with 2 ms between, so about one second, and leaves as soon as the
    // answer is there.
    for (int i = 0; i < 500 && !async.AnswerReceived(); ++i)
        QThread::msleep(2);
    ASSERT_TRUE(async.AnswerReceived());
    // Asking for the answer of another operation throws and must not use up the waiting one. That
    // is why this line stands before the matching Retrieve_ call.
    EXPECT_THROW(async.Retrieve_CopiarContrato(), ERpcError);
    EXPECT_TRUE(async.Retrieve_ImportarIrradicao());

    // The same proxy takes a second request once the first answer has been retrieved.
    async.Invoke_ObterProximoNumeroContrato(QStringLiteral("{E1}"));
    ASSERT_TRUE(async.waitForAnswer(5000));
    QString numero;
    EXPECT_TRUE(async.Retrieve_ObterProximoNumeroContrato(numero));
    EXPECT_EQ(numero, QStringLiteral("s-ANumeroFormatado"));

    TDownloadService_AsyncProxy download(message, channel);
    download.Invoke_Backup(1);
    ASSERT_TRUE(download.waitForAnswer(5000));
    QByteArray data;
    qint64 size = 0;
    EXPECT_TRUE(download.Retrieve_Backup(data, size));
    EXPECT_EQ(data, QByteArray("b-FilaData"));
}

// An exception thrown inside a server handler has to reach the caller as the same class with the
// same text, so client code can catch ELoginError or EClientOutdated by type.
TEST_F(RemoteProxies, ServerFaultsArriveAsTheLibrarysClasses)
{
    auto login = std::make_shared<TDeclaredService>(LibRO::LibraryName, QStringLiteral("LoginService"));
    login->addOperation(QStringLiteral("Logout"),
                        [](TRpcCall &) { throw ELoginError(QStringLiteral("Usuário ou senha inválidos!")); });
    login->addOperation(QStringLiteral("InformacoesServidor"),
                        [](TRpcCall &) { throw EClientOutdated(QStringLiteral("Aplicativo desatualizado")); });
    // Takes the place of the full LoginService that the fixture's server had registered. Only the
    // two operations added above remain available.
    remote.server.registerService(LibRO::LibraryName, QStringLiteral("LoginService"), login);
    TLoginService_Proxy proxy(message, channel);
    try {
        proxy.Logout();
        // Reached only if Logout returns normally. An exception of another class is not caught
        // here and fails the test as well.
        FAIL();
    } catch (const ELoginError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário ou senha inválidos!"));
    }
    EXPECT_THROW(proxy.InformacoesServidor(), EClientOutdated);
    // Login was not added to the replacement service, so the call ends as an unknown operation.
    // This also proves that the earlier registration is no longer used.
    EXPECT_THROW(proxy.Login(QString(), QString(), QString(), *std::make_unique<TUserInfo>()), EROUnknownOperation);
}

} // namespace
