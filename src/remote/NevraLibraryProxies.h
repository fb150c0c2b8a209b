/*
 * Declares for each remote service an abstract interface for callers and a proxy class that
 * fulfils it by sending requests. A factory struct joins the two: Create() takes a message and a
 * channel, builds the proxy and returns it as the interface, so calling code need not name a proxy
 * class. The commercial service appears twice, once with blocking methods and once with separate
 * methods for starting a request and fetching its answer.
 */
#pragma once

// The service interfaces of "NevraLibrary" and their proxies. Five services are data-set
// services as well (IAppServer first); the automation and product login services stand alone.
// Answers are read "Result" first, then the out parameter, whatever the declaration order
// (ObterProximoNumeroContrato declares ANumeroFormatado before AEmpresa).
//
//   auto comercial = CoComercialService::Create(message, channel);
//   if (comercial->ExisteProgComercial(TDateTime::fromDate(dia))) ...

#include "LibROProxies.h"
#include "NevraLibrary.h"

#include <QCborArray>
#include <QCborMap>

// Virtual inheritance lets a proxy combine this interface with another base that also inherits
// IAppServer virtually, and still contain a single IAppServer. With plain inheritance, conversion
// of such a proxy to IAppServer would be ambiguous.
class IAdminService : public virtual IAppServer
{
public:
    // The outcome is reported in two ways: the return value says whether the change was accepted,
    // and MensagemErro receives the text of the answer. The string is replaced on success as well,
    // so it is not a test for failure.
    virtual bool TrocarSenha(const QString &SenhaAtual, const QString &SenhaNova, QString &MensagemErro) = 0;
    // There is no return value to test; a failure can reach the caller only as an exception.
    // ObterSenhaSMTP takes no company parameter, so its answer depends on the session's company
    // and not on an argument.
    virtual void TrocarEmpresa(const QString &EmpresaID) = 0;
    virtual void Ping() = 0;
    virtual void IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) = 0;
    virtual void ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) = 0;
    // The SMTP password of the session's company, for the mail sender; empty when none is set.
    virtual QString ObterSenhaSMTP() = 0;
};

// Stands on IROService alone, so the data-set operations of IAppServer are not available through
// this interface.
class IAutomacaoService : public IROService
{
public:
    // The token is part of each call instead of being set once on the proxy. Several codes have to
    // fit into the one CodigosArquivos string, and the reply arrives as one string in Metadados.
    virtual void ConsultarMetadados(const QString &AccessToken, const QString &CodigosArquivos, QString &Metadados) = 0;
};

// The methods follow two patterns. Those returning bool give an answer the caller has to look at;
// those returning void have nothing to report, so a problem shows itself just as an exception.
class IComercialService : public virtual IAppServer
{
public:
    virtual void ExcluirInsercoes(const QString &TituloID) = 0;
    // Narrows ExcluirInsercoes, which takes the title alone, to a span given by two dates. Both
    // dates have the same type, so their order at the call site matters and the compiler does not
    // check it.
    virtual void ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio, TDateTime DataFim) = 0;
    // One Boolean stands for the whole array. There is no outcome per record, so a caller who
    // needs to know which record failed cannot learn it from this method.
    virtual bool ImportarIrradicao(const TRegistroIrradicaoArray &Registros) = 0;
    virtual QString ObterEmailCliente(const QString &CodigoCliente) = 0;
    virtual bool ContratoPiExiste(const QString &Contrato, const QString &PI) = 0;
    virtual bool ExecutarRodizioTitulo(const QString &Titulos) = 0;
    virtual bool ExecutarRodizioMaterial(const QString &MaterialID) = 0;
    virtual void ExcluirProgramacao(TDateTime AData) = 0;
    virtual bool ExisteProgComercial(TDateTime AData) = 0;
    virtual void AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo) = 0;
    // The out parameter comes first here, against the habit of the other methods, which place
    // theirs last. ANumeroFormatado is text and not an integer, so it is to be kept as received,
    // with any leading zeros.
    virtual bool ObterProximoNumeroContrato(QString &ANumeroFormatado, const QString &AEmpresa) = 0;
    virtual bool CopiarContrato(const QString &AOrigemContratoID, const QString &ADestinoEmpresaID) = 0;
};

// Begin forms send the request and return; end forms take the answer once it arrived.
class IComercialService_Async
{
public:
    // This interface has no base class to supply a virtual destructor, and its factory returns a
    // unique_ptr to it. Without this line, deleting the proxy through that pointer would be
    // undefined behaviour.
    virtual ~IComercialService_Async() = default;
    // Takes no operation name, so it speaks for the proxy and not for one particular request. A
    // caller who starts a request can poll it before using the matching Retrieve_ method.
    virtual bool AnswerReceived() const = 0;

    // The data-set operations are repeated here as pairs because this interface does not derive
    // from IAppServer. In each pair the in parameters belong to the Invoke_ half and the out
    // parameters to the Retrieve_ half; an in-out value such as OwnerData appears in both.
    virtual void Invoke_AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta, qint32 MaxErrors,
                                        const QString &OwnerData) = 0;
    // Two channels of feedback return together: the binary result and ErrorCount. A normal return
    // therefore does not mean that no errors were counted.
    virtual QByteArray Retrieve_AS_ApplyUpdates(qint32 &ErrorCount, QString &OwnerData) = 0;
    virtual void Invoke_AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 Options,
                                      const QString &CommandText, const QByteArray &Params,
                                      const QString &OwnerData) = 0;
    // Params is purely an output here. The bytes handed to Invoke_AS_GetRecords are not needed
    // again, and whatever the variable holds on entry is replaced.
    virtual QByteArray Retrieve_AS_GetRecords(qint32 &RecsOut, QByteArray &Params, QString &OwnerData) = 0;
    virtual void Invoke_AS_DataRequest(const QString &ProviderName, const QByteArray &Data) = 0;
    virtual QByteArray Retrieve_AS_DataRequest() = 0;
    virtual void Invoke_AS_GetProviderNames() = 0;
    virtual QStringList Retrieve_AS_GetProviderNames() = 0;
    virtual void Invoke_AS_GetParams(const QString &ProviderName, const QString &OwnerData) = 0;
    virtual QByteArray Retrieve_AS_GetParams(QString &OwnerData) = 0;
    virtual void Invoke_AS_RowRequest(const QString &ProviderName, const QByteArray &Row, qint32 RequestType,
                                      const QString &OwnerData) = 0;
    virtual QByteArray Retrieve_AS_RowRequest(QString &OwnerData) = 0;
    virtual void Invoke_AS_Execute(const QString &ProviderName, const QString &CommandText, const QByteArray &Params,
                                   const QString &OwnerData) = 0;
    // The only Retrieve_ method without a return value; what the command produced is in the two
    // reference parameters.
    virtual void Retrieve_AS_Execute(QByteArray &Params, QString &OwnerData) = 0;

    // An operation without any output has just its Invoke_ half in this interface. Its caller can
    // ask AnswerReceived(), but there is no typed method that fetches the answer.
    virtual void Invoke_ExcluirInsercoes(const QString &TituloID) = 0;
    virtual void Invoke_ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio,
                                                   TDateTime DataFim) = 0;
    virtual void Invoke_ImportarIrradicao(const TRegistroIrradicaoArray &Registros) = 0;
    // Delivers the same single Boolean as the blocking ImportarIrradicao, and is meant to follow
    // an Invoke_ImportarIrradicao on the same proxy.
    virtual bool Retrieve_ImportarIrradicao() = 0;
    virtual void Invoke_ObterEmailCliente(const QString &CodigoCliente) = 0;
    virtual QString Retrieve_ObterEmailCliente() = 0;
    virtual void Invoke_ContratoPiExiste(const QString &Contrato, const QString &PI) = 0;
    virtual bool Retrieve_ContratoPiExiste() = 0;
    virtual void Invoke_ExecutarRodizioTitulo(const QString &Titulos) = 0;
    virtual bool Retrieve_ExecutarRodizioTitulo() = 0;
    virtual void Invoke_ExecutarRodizioMaterial(const QString &MaterialID) = 0;
    virtual bool Retrieve_ExecutarRodizioMaterial() = 0;
    virtual void Invoke_ExcluirProgramacao(TDateTime AData) = 0;
    virtual void Invoke_ExisteProgComercial(TDateTime AData) = 0;
    virtual bool Retrieve_ExisteProgComercial() = 0;
    virtual void Invoke_AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo) = 0;
    virtual void Invoke_ObterProximoNumeroContrato(const QString &AEmpresa) = 0;
    // With the request split in two, AEmpresa stays with the Invoke_ half, and this half has the
    // number as its one parameter. The returned flag still has to be tested before the number is
    // used.
    virtual bool Retrieve_ObterProximoNumeroContrato(QString &ANumeroFormatado) = 0;
    virtual void Invoke_CopiarContrato(const QString &AOrigemContratoID, const QString &ADestinoEmpresaID) = 0;
    virtual bool Retrieve_CopiarContrato() = 0;
};

class IFinanceiroService : public virtual IAppServer
{
public:
    // Returns the bare 32-bit number and leaves any padding or formatting to the caller, unlike
    // ObterProximoNumeroContrato, which delivers finished text.
    virtual qint32 ProximoNossoNumero() = 0;
    // The events of a bank return, one map per title; one answer per title, in order.
    virtual QCborArray BaixarRetorno(const QCborArray &Titulos, bool BaixarLiquidado) = 0;
};

class IMusicalService : public virtual IAppServer
{
public:
    virtual void CopiarModelo(const QString &CodigoOrigem, const QString &NomeModelo) = 0;
    // Takes the company explicitly, whereas ExisteProgComercial on the commercial interface asks
    // by date alone.
    virtual bool ExisteProgMusical(TDateTime Data, const QString &EmpresaID) = 0;
    // The number is in the out parameter and the return value is a flag. Reading the bool as if it
    // were the number would compile, since bool converts to an integer, and give 0 or 1.
    virtual bool ProximoNumeroCD(qint32 &Numero) = 0;
    // Three hours are passed, not four: the destination has no end hour. As the hours are plain
    // integers next to one another, swapping two of them goes unnoticed by the compiler.
    virtual void CopiarProgramacao(const QString &EmpresaOrigem, TDateTime DataOrigem, qint32 HoraInicioOrigem,
                                   qint32 HoraFimOrigem, const QString &EmpresaDestino, TDateTime DataDestino,
                                   qint32 HoraInicioDestino, bool Bloco) = 0;
};

class IOuvintesService : public virtual IAppServer
{
public:
    virtual void IncluirOuvinteEmPromocao(const QString &Ouvinte, const QString &Promocao,
                                          const QString &InfoAdicional) = 0;
    virtual void AtualizarEstoque() = 0;
    // There is no success flag. The text in Erros is the only result besides an exception, so a
    // caller must look at it after a normal return.
    virtual void ImportarParticipacoes(const QString &Participacoes, QString &Erros) = 0;
    // The returned identifier is what CancelarSorteio takes later, so a caller who may want to
    // cancel the draw has to keep it.
    virtual QString Sortear(const QCborMap &Sorteio) = 0;
    virtual void CancelarSorteio(const QString &SorteioID) = 0;
    // Also returns a draw identifier, although it takes a listener and a prize instead of a
    // description map.
    virtual QString RealizarPremiacaoManual(const QString &OuvinteID, const QString &PremioID) = 0;
};

// Three login forms accept the same five inputs and differ in what they return: a user record, the
// record plus a flag for a newer version, or an identifier plus that flag. Logout belongs to all
// of them and takes no argument.
class INevraLoginService : public IROService
{
public:
    virtual void Login(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID, const QString &NomeComputador,
                       const QString &VersaoCliente, TUsuario &Usuario) = 0;
    virtual void Login2(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                        const QString &NomeComputador, const QString &VersaoCliente, TUsuario &Usuario,
                        bool &NovaVersaoDisponivel) = 0;
    virtual void Logout() = 0;
    // Returns just the user's identifier, so a caller who needs the other fields of TUsuario has
    // to use one of the first two forms.
    virtual void Login3(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                        const QString &NomeComputador, const QString &VersaoCliente, QString &UsuarioID,
                        bool &NovaVersaoDisponivel) = 0;
};

// --- proxies ---

class TAdminService_Proxy : public TAppServer_Proxy, public IAdminService
{
public:
    // Message and channel are taken by reference, and the service methods do not ask for them
    // again. They must therefore stay alive as long as the proxy is used.
    TAdminService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    // Identifies the service within the library. The library name goes separately to the base
    // constructor, so the two together say where a request belongs.
    QString interfaceName() const override { return QStringLiteral("AdminService"); }

    bool TrocarSenha(const QString &SenhaAtual, const QString &SenhaNova, QString &MensagemErro) override;
    void TrocarEmpresa(const QString &EmpresaID) override;
    void Ping() override;
    void IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) override;
    void ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo) override;
    QString ObterSenhaSMTP() override;
};

// Combines the general RPC machinery with one interface. As it does not inherit TAppServer_Proxy,
// it has no data-set operations to offer.
class TAutomacaoService_Proxy : public TRpcProxy, public IAutomacaoService
{
public:
    TAutomacaoService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("AutomacaoService"); }

    void ConsultarMetadados(const QString &AccessToken, const QString &CodigosArquivos, QString &Metadados) override;
};

// The data-set operations come from TAppServer_Proxy, so just the commercial ones are declared
// here. A method added to IComercialService needs an override here too, or the class becomes
// abstract and its factory stops compiling.
class TComercialService_Proxy : public TAppServer_Proxy, public IComercialService
{
public:
    TComercialService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("ComercialService"); }

    void ExcluirInsercoes(const QString &TituloID) override;
    void ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio, TDateTime DataFim) override;
    bool ImportarIrradicao(const TRegistroIrradicaoArray &Registros) override;
    QString ObterEmailCliente(const QString &CodigoCliente) override;
    bool ContratoPiExiste(const QString &Contrato, const QString &PI) override;
    bool ExecutarRodizioTitulo(const QString &Titulos) override;
    bool ExecutarRodizioMaterial(const QString &MaterialID) override;
    void ExcluirProgramacao(TDateTime AData) override;
    bool ExisteProgComercial(TDateTime AData) override;
    void AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo) override;
    bool ObterProximoNumeroContrato(QString &ANumeroFormatado, const QString &AEmpresa) override;
    bool CopiarContrato(const QString &AOrigemContratoID, const QString &ADestinoEmpresaID) override;
};

class TComercialService_AsyncProxy : public TRpcAsyncProxy, public IComercialService_Async
{
public:
    TComercialService_AsyncProxy(TRpcMessage &message, TRpcChannel &channel);
    // The same name as in the blocking proxy: both address one service, and the asynchronous form
    // differs in how the client waits, not in whom it calls.
    QString interfaceName() const override { return QStringLiteral("ComercialService"); }
    // Joins the two bases: the interface's question is answered by the inherited answerReceived()
    // of the RPC base, so no separate state is kept in this class.
    bool AnswerReceived() const override { return answerReceived(); }

    void Invoke_AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta, qint32 MaxErrors,
                                const QString &OwnerData) override;
    QByteArray Retrieve_AS_ApplyUpdates(qint32 &ErrorCount, QString &OwnerData) override;
    void Invoke_AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 Options, const QString &CommandText,
                              const QByteArray &Params, const QString &OwnerData) override;
    QByteArray Retrieve_AS_GetRecords(qint32 &RecsOut, QByteArray &Params, QString &OwnerData) override;
    void Invoke_AS_DataRequest(const QString &ProviderName, const QByteArray &Data) override;
    QByteArray Retrieve_AS_DataRequest() override;
    void Invoke_AS_GetProviderNames() override;
    QStringList Retrieve_AS_GetProviderNames() override;
    void Invoke_AS_GetParams(const QString &ProviderName, const QString &OwnerData) override;
    QByteArray Retrieve_AS_GetParams(QString &OwnerData) override;
    void Invoke_AS_RowRequest(const QString &ProviderName, const QByteArray &Row, qint32 RequestType,
                              const QString &OwnerData) override;
    QByteArray Retrieve_AS_RowRequest(QString &OwnerData) override;
    void Invoke_AS_Execute(const QString &ProviderName, const QString &CommandText, const QByteArray &Params,
                           const QString &OwnerData) override;
    void Retrieve_AS_Execute(QByteArray &Params, QString &OwnerData) override;

    void Invoke_ExcluirInsercoes(const QString &TituloID) override;
    void Invoke_ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio, TDateTime DataFim) override;
    void Invoke_ImportarIrradicao(const TRegistroIrradicaoArray &Registros) override;
    bool Retrieve_ImportarIrradicao() override;
    void Invoke_ObterEmailCliente(const QString &CodigoCliente) override;
    QString Retrieve_ObterEmailCliente() override;
    void Invoke_ContratoPiExiste(const QString &Contrato, const QString &PI) override;
    bool Retrieve_ContratoPiExiste() override;
    void Invoke_ExecutarRodizioTitulo(const QString &Titulos) override;
    bool Retrieve_ExecutarRodizioTitulo() override;
    void Invoke_ExecutarRodizioMaterial(const QString &MaterialID) override;
    bool Retrieve_ExecutarRodizioMaterial() override;
    void Invoke_ExcluirProgramacao(TDateTime AData) override;
    void Invoke_ExisteProgComercial(TDateTime AData) override;
    bool Retrieve_ExisteProgComercial() override;
    void Invoke_AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo) override;
    void Invoke_ObterProximoNumeroContrato(const QString &AEmpresa) override;
    bool Retrieve_ObterProximoNumeroContrato(QString &ANumeroFormatado) override;
    void Invoke_CopiarContrato(const QString &AOrigemContratoID, const QString &ADestinoEmpresaID) override;
    bool Retrieve_CopiarContrato() override;
};

// Adds two operations to the inherited data-set ones. Its class body declares no data members, so
// whatever state a call needs lives in the base classes.
class TFinanceiroService_Proxy : public TAppServer_Proxy, public IFinanceiroService
{
public:
    TFinanceiroService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("FinanceiroService"); }

    qint32 ProximoNossoNumero() override;
    QCborArray BaixarRetorno(const QCborArray &Titulos, bool BaixarLiquidado) override;
};

class TMusicalService_Proxy : public TAppServer_Proxy, public IMusicalService
{
public:
    TMusicalService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("MusicalService"); }

    void CopiarModelo(const QString &CodigoOrigem, const QString &NomeModelo) override;
    bool ExisteProgMusical(TDateTime Data, const QString &EmpresaID) override;
    bool ProximoNumeroCD(qint32 &Numero) override;
    void CopiarProgramacao(const QString &EmpresaOrigem, TDateTime DataOrigem, qint32 HoraInicioOrigem,
                           qint32 HoraFimOrigem, const QString &EmpresaDestino, TDateTime DataDestino,
                           qint32 HoraInicioDestino, bool Bloco) override;
};

class TOuvintesService_Proxy : public TAppServer_Proxy, public IOuvintesService
{
public:
    TOuvintesService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("OuvintesService"); }

    void IncluirOuvinteEmPromocao(const QString &Ouvinte, const QString &Promocao,
                                  const QString &InfoAdicional) override;
    void AtualizarEstoque() override;
    void ImportarParticipacoes(const QString &Participacoes, QString &Erros) override;
    QString Sortear(const QCborMap &Sorteio) override;
    void CancelarSorteio(const QString &SorteioID) override;
    QString RealizarPremiacaoManual(const QString &OuvinteID, const QString &PremioID) override;
};

// Used before and after a session's other work, it stands apart from the data-set proxies and
// offers just the login forms and Logout.
class TNevraLoginService_Proxy : public TRpcProxy, public INevraLoginService
{
public:
    TNevraLoginService_Proxy(TRpcMessage &message, TRpcChannel &channel);
    QString interfaceName() const override { return QStringLiteral("NevraLoginService"); }

    void Login(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID, const QString &NomeComputador,
               const QString &VersaoCliente, TUsuario &Usuario) override;
    void Login2(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID, const QString &NomeComputador,
                const QString &VersaoCliente, TUsuario &Usuario, bool &NovaVersaoDisponivel) override;
    void Logout() override;
    void Login3(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID, const QString &NomeComputador,
                const QString &VersaoCliente, QString &UsuarioID, bool &NovaVersaoDisponivel) override;
};

// --- factories ---

struct CoAdminService
{
    // Static, so no CoAdminService object is ever needed; the struct is merely a name for the
    // factory. The result is the sole owner of the proxy and deletes it when it goes out of scope.
    static std::unique_ptr<IAdminService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoAutomacaoService
{
    static std::unique_ptr<IAutomacaoService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoComercialService
{
    static std::unique_ptr<IComercialService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoComercialService_Async
{
    // Returns the asynchronous interface, which is unrelated by inheritance to IComercialService.
    // A pointer from here cannot be passed where the blocking interface is expected.
    static std::unique_ptr<IComercialService_Async> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoFinanceiroService
{
    static std::unique_ptr<IFinanceiroService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoMusicalService
{
    static std::unique_ptr<IMusicalService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoOuvintesService
{
    static std::unique_ptr<IOuvintesService> Create(TRpcMessage &message, TRpcChannel &channel);
};
struct CoNevraLoginService
{
    // Each call yields a new proxy. Whether proxies work over the same connection is decided by
    // the channel passed in, not by this function.
    static std::unique_ptr<INevraLoginService> Create(TRpcMessage &message, TRpcChannel &channel);
};
