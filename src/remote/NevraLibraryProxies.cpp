/*
 * Turns typed C++ calls on the services of NevraLibrary into named remote requests, and the
 * answers back into C++ values. A synchronous method packs its in parameters, passes them with the
 * operation's name to call(), and picks the wanted values from the answer by name. The
 * asynchronous commercial proxy splits the same path in two: an Invoke_ method packs and hands
 * over to beginCall(), and its Retrieve_ partner, where there is one, unpacks what endCall() gives
 * for the same name, so Invoke_ has to come first. The factories hand the finished proxies out as
 * interfaces.
 */
#include "NevraLibraryProxies.h"

using namespace RpcValue;

namespace {

// The name under which a function's return value is looked up in an answer; out parameters are
// looked up under their own names. Both the synchronous and the asynchronous proxies use this
// constant, so changing its text changes what all those lookups ask for.
const QString Result = QStringLiteral("Result");

// The in parameters of one call, by name in declaration order.
TRpcParams P(std::initializer_list<std::pair<const char *, QCborValue>> items)
{
    // The items are added in the order the caller wrote them: P({{"Usuario", text("ana")},
    // {"Grupo", text("vendas")}}) adds Usuario and then Grupo. A single parameter still needs both
    // pairs of braces, the outer one for the list and the inner one for the name and its value.
    TRpcParams params;
    // The names are narrow literals read as Latin-1, which is exact for the plain ASCII names used
    // here. A name with an accented letter in a UTF-8 source would not survive, because its two
    // bytes would become two characters.
    for (const auto &[name, value] : items)
        params.add(QString::fromLatin1(name), value);
    return params;
}

// A short form for the parameter lists below. The conversion itself comes from RpcValue; the
// declared return type supplies the QCborValue that the pairs of P() hold.
QCborValue text(const QString &v)
{
    return fromString(v);
}
// Date counterpart of text(). Sending each TDateTime through this one function keeps dates encoded
// alike in the synchronous and the asynchronous requests.
QCborValue when(TDateTime v)
{
    return fromDateTime(v);
}

// Builds the five parameters that Login, Login2 and Login3 share, so the three forms differ in the
// operation name and in what they read back. A change to a name or to the order here reaches all
// three requests at once.
TRpcParams productLogin(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                        const QString &NomeComputador, const QString &VersaoCliente)
{
    return P({{"NomeUsuario", text(NomeUsuario)},
              {"Senha", text(Senha)},
              {"ModuloID", fromInteger(ModuloID)},
              {"NomeComputador", text(NomeComputador)},
              {"VersaoCliente", text(VersaoCliente)}});
}

} // namespace

// --- AdminService ---

TAdminService_Proxy::TAdminService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, NevraLibrary::LibraryName)
{}

bool TAdminService_Proxy::TrocarSenha(const QString &SenhaAtual, const QString &SenhaNova, QString &MensagemErro)
{
    const TRpcParams out =
        call(QStringLiteral("TrocarSenha"), P({{"SenhaAtual", text(SenhaAtual)}, {"SenhaNova", text(SenhaNova)}}));
    // Result is read before MensagemErro is assigned, so if call() or this read throws, the
    // caller's string keeps its old content. The assignment does not depend on the flag: a true
    // result overwrites the string as well.
    const bool result = out.asBoolean(Result);
    MensagemErro = out.asString(QStringLiteral("MensagemErro"));
    return result;
}

// The answer is discarded because the operation has neither a result nor an out parameter. A
// return without an exception is all that tells the caller it went through.
void TAdminService_Proxy::TrocarEmpresa(const QString &EmpresaID)
{
    call(QStringLiteral("TrocarEmpresa"), P({{"EmpresaID", text(EmpresaID)}}));
}

void TAdminService_Proxy::Ping()
{
    // The empty braces stand for a request without parameters. No value is read from the answer,
    // so the caller learns just that the call ended without an exception.
    call(QStringLiteral("Ping"), {});
}

QString TAdminService_Proxy::ObterSenhaSMTP()
{
    // With one value wanted, it is read straight from the temporary answer instead of through a
    // local. An empty string is returned like any other text and raises no error in this method.
    return call(QStringLiteral("ObterSenhaSMTP"), {}).asString(Result);
}

// User and group are both plain strings, so swapping them at a call site still compiles and sends
// each one under the other's name.
void TAdminService_Proxy::IncluirUsuarioGrupo(const QString &Usuario, const QString &Grupo)
{
    call(QStringLiteral("IncluirUsuarioGrupo"), P({{"Usuario", text(Usuario)}, {"Grupo", text(Grupo)}}));
}

void TAdminService_Proxy::ExcluirUsuarioGrupo(const QString &Usuario, const QString &Grupo)
{
    // Same two parameters in the same order as IncluirUsuarioGrupo; the operation name alone
    // separates adding from removing.
    call(QStringLiteral("ExcluirUsuarioGrupo"), P({{"Usuario", text(Usuario)}, {"Grupo", text(Grupo)}}));
}

// --- AutomacaoService ---

TAutomacaoService_Proxy::TAutomacaoService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcProxy(message, channel, NevraLibrary::LibraryName)
{
    // This class derives from TRpcProxy directly and registers LibRO itself, whereas the
    // constructors here that build on TAppServer_Proxy make no such call. It runs for each proxy
    // created, so registration is requested again with every new instance.
    LibRO::registerLibrary();
}

void TAutomacaoService_Proxy::ConsultarMetadados(const QString &AccessToken, const QString &CodigosArquivos,
                                                 QString &Metadados)
{
    // The access token is an ordinary parameter and is not kept by this method, so the caller
    // supplies it on each call. The file codes and the metadata are each one string, handed over
    // without being split or parsed here.
    const TRpcParams out = call(QStringLiteral("ConsultarMetadados"),
                                P({{"AccessToken", text(AccessToken)}, {"CodigosArquivos", text(CodigosArquivos)}}));
    Metadados = out.asString(QStringLiteral("Metadados"));
}

// --- ComercialService ---

TComercialService_Proxy::TComercialService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, NevraLibrary::LibraryName)
{}

void TComercialService_Proxy::ExcluirInsercoes(const QString &TituloID)
{
    call(QStringLiteral("ExcluirInsercoes"), P({{"TituloID", text(TituloID)}}));
}

void TComercialService_Proxy::ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio,
                                                         TDateTime DataFim)
{
    // The two dates are told apart by name in the request, and nothing here compares or reorders
    // them. The caller has to pass the start before the end.
    call(QStringLiteral("ExcluirInsercoesPorPeriodo"),
         P({{"TituloID", text(TituloID)}, {"DataInicio", when(DataInicio)}, {"DataFim", when(DataFim)}}));
}

bool TComercialService_Proxy::ImportarIrradicao(const TRegistroIrradicaoArray &Registros)
{
    // P() takes QCborValue items, and the batch is already encoded bytes, so it is added to a
    // fresh TRpcParams through addEncoded() instead. The single Boolean that comes back covers the
    // batch as a whole.
    return call(QStringLiteral("ImportarIrradicao"),
                TRpcParams().addEncoded(QStringLiteral("Registros"), Registros.encoded()))
        .asBoolean(Result);
}

QString TComercialService_Proxy::ObterEmailCliente(const QString &CodigoCliente)
{
    return call(QStringLiteral("ObterEmailCliente"), P({{"CodigoCliente", text(CodigoCliente)}})).asString(Result);
}

bool TComercialService_Proxy::ContratoPiExiste(const QString &Contrato, const QString &PI)
{
    return call(QStringLiteral("ContratoPiExiste"), P({{"Contrato", text(Contrato)}, {"PI", text(PI)}}))
        .asBoolean(Result);
}

bool TComercialService_Proxy::ExecutarRodizioTitulo(const QString &Titulos)
{
    // Titulos is one string and goes out unsplit and unchecked, so the caller must build it in the
    // form the service expects. ExecutarRodizioMaterial follows the same path with a single
    // MaterialID.
    return call(QStringLiteral("ExecutarRodizioTitulo"), P({{"Titulos", text(Titulos)}})).asBoolean(Result);
}

bool TComercialService_Proxy::ExecutarRodizioMaterial(const QString &MaterialID)
{
    return call(QStringLiteral("ExecutarRodizioMaterial"), P({{"MaterialID", text(MaterialID)}})).asBoolean(Result);
}

void TComercialService_Proxy::ExcluirProgramacao(TDateTime AData)
{
    // AData is handed on with whatever time of day it carries; this method does not cut it down to
    // the date. ExisteProgComercial treats its argument the same way, so passing the same value to
    // both makes them ask about the same moment.
    call(QStringLiteral("ExcluirProgramacao"), P({{"AData", when(AData)}}));
}

bool TComercialService_Proxy::ExisteProgComercial(TDateTime AData)
{
    return call(QStringLiteral("ExisteProgComercial"), P({{"AData", when(AData)}})).asBoolean(Result);
}

void TComercialService_Proxy::AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo)
{
    call(QStringLiteral("AlterarUnidadesPorSegundo"),
         P({{"ANovaUnidadePorSegundo", fromInteger(ANovaUnidadePorSegundo)}}));
}

bool TComercialService_Proxy::ObterProximoNumeroContrato(QString &ANumeroFormatado, const QString &AEmpresa)
{
    // AEmpresa is the one value sent. ANumeroFormatado comes first in the signature but is an out
    // parameter, so whatever the caller's string held before the call plays no part in the
    // request.
    const TRpcParams out = call(QStringLiteral("ObterProximoNumeroContrato"), P({{"AEmpresa", text(AEmpresa)}}));
    const bool result = out.asBoolean(Result);
    // The number is stored whether the flag is true or false, so the caller has to test the
    // returned flag before using the text.
    ANumeroFormatado = out.asString(QStringLiteral("ANumeroFormatado"));
    return result;
}

bool TComercialService_Proxy::CopiarContrato(const QString &AOrigemContratoID, const QString &ADestinoEmpresaID)
{
    // The source is a contract identifier and the destination a company identifier, both plain
    // strings, so the compiler cannot catch a swap. Just the Boolean is read back; no identifier
    // of a copy is returned.
    return call(QStringLiteral("CopiarContrato"),
                P({{"AOrigemContratoID", text(AOrigemContratoID)}, {"ADestinoEmpresaID", text(ADestinoEmpresaID)}}))
        .asBoolean(Result);
}

// --- ComercialService, asynchronous ---

TComercialService_AsyncProxy::TComercialService_AsyncProxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcAsyncProxy(message, channel, NevraLibrary::LibraryName)
{
    // The asynchronous proxy also stands directly on an RPC base class instead of
    // TAppServer_Proxy, so it requests the LibRO registration in its own constructor.
    LibRO::registerLibrary();
}

void TComercialService_AsyncProxy::Invoke_AS_ApplyUpdates(const QString &ProviderName, const QByteArray &Delta,
                                                          qint32 MaxErrors, const QString &OwnerData)
{
    // OwnerData is one in-out value split over two methods: it is sent here, and its new content
    // comes back from Retrieve_AS_ApplyUpdates. Delta is packed as binary, not as text, so its
    // bytes are not taken for characters.
    beginCall(QStringLiteral("AS_ApplyUpdates"), P({{"ProviderName", text(ProviderName)},
                                                    {"Delta", fromBinary(Delta)},
                                                    {"MaxErrors", fromInteger(MaxErrors)},
                                                    {"OwnerData", text(OwnerData)}}));
}

QByteArray TComercialService_AsyncProxy::Retrieve_AS_ApplyUpdates(qint32 &ErrorCount, QString &OwnerData)
{
    // Three values come out of one answer, so it is kept in a local and endCall() runs once.
    // Calling endCall() again for each value would ask for the answer to the same request several
    // times.
    const TRpcParams out = endCall(QStringLiteral("AS_ApplyUpdates"));
    const QByteArray result = out.asBinary(Result);
    ErrorCount = out.asInteger(QStringLiteral("ErrorCount"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return result;
}

void TComercialService_AsyncProxy::Invoke_AS_GetRecords(const QString &ProviderName, qint32 Count, qint32 Options,
                                                        const QString &CommandText, const QByteArray &Params,
                                                        const QString &OwnerData)
{
    // Params and OwnerData travel in both directions: the values given here are the input, and
    // Retrieve_AS_GetRecords delivers their replacements. Count is the number asked for, while the
    // number delivered returns under a different name, RecsOut.
    beginCall(QStringLiteral("AS_GetRecords"), P({{"ProviderName", text(ProviderName)},
                                                  {"Count", fromInteger(Count)},
                                                  {"Options", fromInteger(Options)},
                                                  {"CommandText", text(CommandText)},
                                                  {"Params", fromBinary(Params)},
                                                  {"OwnerData", text(OwnerData)}}));
}

QByteArray TComercialService_AsyncProxy::Retrieve_AS_GetRecords(qint32 &RecsOut, QByteArray &Params, QString &OwnerData)
{
    const TRpcParams out = endCall(QStringLiteral("AS_GetRecords"));
    const QByteArray result = out.asBinary(Result);
    // The caller's variables are filled one after another. If reading Params throws, RecsOut has
    // already changed while OwnerData has not, so the three are to be used together only after a
    // normal return.
    RecsOut = out.asInteger(QStringLiteral("RecsOut"));
    Params = out.asBinary(QStringLiteral("Params"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return result;
}

void TComercialService_AsyncProxy::Invoke_AS_DataRequest(const QString &ProviderName, const QByteArray &Data)
{
    beginCall(QStringLiteral("AS_DataRequest"), P({{"ProviderName", text(ProviderName)}, {"Data", fromBinary(Data)}}));
}

QByteArray TComercialService_AsyncProxy::Retrieve_AS_DataRequest()
{
    // The whole reply is one binary value, so no local answer is needed, and the caller receives
    // the bytes undecoded.
    return endCall(QStringLiteral("AS_DataRequest")).asBinary(Result);
}

void TComercialService_AsyncProxy::Invoke_AS_GetProviderNames()
{
    beginCall(QStringLiteral("AS_GetProviderNames"), {});
}

QStringList TComercialService_AsyncProxy::Retrieve_AS_GetProviderNames()
{
    QStringList names;
    // The names are converted one by one and keep the order of the answer, duplicates included. An
    // empty array skips the loop and gives an empty list. endCall() stands in the loop header,
    // which is evaluated once, so the answer is taken a single time.
    for (const QCborValue &name : endCall(QStringLiteral("AS_GetProviderNames")).asArray(Result))
        names << toString(name, QStringLiteral("TProviderNames"));
    return names;
}

void TComercialService_AsyncProxy::Invoke_AS_GetParams(const QString &ProviderName, const QString &OwnerData)
{
    beginCall(QStringLiteral("AS_GetParams"),
              P({{"ProviderName", text(ProviderName)}, {"OwnerData", text(OwnerData)}}));
}

QByteArray TComercialService_AsyncProxy::Retrieve_AS_GetParams(QString &OwnerData)
{
    // One answer carries both the binary result and the returned OwnerData, so it is held until
    // both have been taken out.
    const TRpcParams out = endCall(QStringLiteral("AS_GetParams"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return out.asBinary(Result);
}

void TComercialService_AsyncProxy::Invoke_AS_RowRequest(const QString &ProviderName, const QByteArray &Row,
                                                        qint32 RequestType, const QString &OwnerData)
{
    // RequestType goes out as a plain integer with no check against a set of known values, and Row
    // goes out as binary. OwnerData is again the outgoing half of a value that
    // Retrieve_AS_RowRequest gives back.
    beginCall(QStringLiteral("AS_RowRequest"), P({{"ProviderName", text(ProviderName)},
                                                  {"Row", fromBinary(Row)},
                                                  {"RequestType", fromInteger(RequestType)},
                                                  {"OwnerData", text(OwnerData)}}));
}

QByteArray TComercialService_AsyncProxy::Retrieve_AS_RowRequest(QString &OwnerData)
{
    const TRpcParams out = endCall(QStringLiteral("AS_RowRequest"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
    return out.asBinary(Result);
}

void TComercialService_AsyncProxy::Invoke_AS_Execute(const QString &ProviderName, const QString &CommandText,
                                                     const QByteArray &Params, const QString &OwnerData)
{
    beginCall(QStringLiteral("AS_Execute"), P({{"ProviderName", text(ProviderName)},
                                               {"CommandText", text(CommandText)},
                                               {"Params", fromBinary(Params)},
                                               {"OwnerData", text(OwnerData)}}));
}

void TComercialService_AsyncProxy::Retrieve_AS_Execute(QByteArray &Params, QString &OwnerData)
{
    // Unlike the other Retrieve_AS_ methods this one does not look up Result: the operation has no
    // return value, and its output is Params and OwnerData alone.
    const TRpcParams out = endCall(QStringLiteral("AS_Execute"));
    Params = out.asBinary(QStringLiteral("Params"));
    OwnerData = out.asString(QStringLiteral("OwnerData"));
}

void TComercialService_AsyncProxy::Invoke_ExcluirInsercoes(const QString &TituloID)
{
    // This operation has no Retrieve_ partner in the class, as it yields neither a result nor an
    // out parameter. The same goes for ExcluirInsercoesPorPeriodo, ExcluirProgramacao and
    // AlterarUnidadesPorSegundo.
    beginCall(QStringLiteral("ExcluirInsercoes"), P({{"TituloID", text(TituloID)}}));
}

void TComercialService_AsyncProxy::Invoke_ExcluirInsercoesPorPeriodo(const QString &TituloID, TDateTime DataInicio,
                                                                     TDateTime DataFim)
{
    beginCall(QStringLiteral("ExcluirInsercoesPorPeriodo"),
              P({{"TituloID", text(TituloID)}, {"DataInicio", when(DataInicio)}, {"DataFim", when(DataFim)}}));
}

void TComercialService_AsyncProxy::Invoke_ImportarIrradicao(const TRegistroIrradicaoArray &Registros)
{
    // The records are turned into bytes while this method runs, so the request does not depend on
    // Registros afterwards and the caller may change or destroy the array once the method has
    // returned.
    beginCall(QStringLiteral("ImportarIrradicao"),
              TRpcParams().addEncoded(QStringLiteral("Registros"), Registros.encoded()));
}

bool TComercialService_AsyncProxy::Retrieve_ImportarIrradicao()
{
    return endCall(QStringLiteral("ImportarIrradicao")).asBoolean(Result);
}

void TComercialService_AsyncProxy::Invoke_ObterEmailCliente(const QString &CodigoCliente)
{
    beginCall(QStringLiteral("ObterEmailCliente"), P({{"CodigoCliente", text(CodigoCliente)}}));
}

QString TComercialService_AsyncProxy::Retrieve_ObterEmailCliente()
{
    // The literal repeats the one Invoke_ObterEmailCliente gave to beginCall(). The two halves of
    // an operation are tied together by this text alone, so they have to be changed together.
    return endCall(QStringLiteral("ObterEmailCliente")).asString(Result);
}

void TComercialService_AsyncProxy::Invoke_ContratoPiExiste(const QString &Contrato, const QString &PI)
{
    beginCall(QStringLiteral("ContratoPiExiste"), P({{"Contrato", text(Contrato)}, {"PI", text(PI)}}));
}

bool TComercialService_AsyncProxy::Retrieve_ContratoPiExiste()
{
    return endCall(QStringLiteral("ContratoPiExiste")).asBoolean(Result);
}

void TComercialService_AsyncProxy::Invoke_ExecutarRodizioTitulo(const QString &Titulos)
{
    beginCall(QStringLiteral("ExecutarRodizioTitulo"), P({{"Titulos", text(Titulos)}}));
}

bool TComercialService_AsyncProxy::Retrieve_ExecutarRodizioTitulo()
{
    return endCall(QStringLiteral("ExecutarRodizioTitulo")).asBoolean(Result);
}

void TComercialService_AsyncProxy::Invoke_ExecutarRodizioMaterial(const QString &MaterialID)
{
    beginCall(QStringLiteral("ExecutarRodizioMaterial"), P({{"MaterialID", text(MaterialID)}}));
}

bool TComercialService_AsyncProxy::Retrieve_ExecutarRodizioMaterial()
{
    return endCall(QStringLiteral("ExecutarRodizioMaterial")).asBoolean(Result);
}

void TComercialService_AsyncProxy::Invoke_ExcluirProgramacao(TDateTime AData)
{
    beginCall(QStringLiteral("ExcluirProgramacao"), P({{"AData", when(AData)}}));
}

void TComercialService_AsyncProxy::Invoke_ExisteProgComercial(TDateTime AData)
{
    // Although it takes the same single date as Invoke_ExcluirProgramacao, this request has an
    // answer worth fetching, and the Boolean is picked up by Retrieve_ExisteProgComercial.
    beginCall(QStringLiteral("ExisteProgComercial"), P({{"AData", when(AData)}}));
}

bool TComercialService_AsyncProxy::Retrieve_ExisteProgComercial()
{
    return endCall(QStringLiteral("ExisteProgComercial")).asBoolean(Result);
}

void TComercialService_AsyncProxy::Invoke_AlterarUnidadesPorSegundo(qint32 ANovaUnidadePorSegundo)
{
    beginCall(QStringLiteral("AlterarUnidadesPorSegundo"),
              P({{"ANovaUnidadePorSegundo", fromInteger(ANovaUnidadePorSegundo)}}));
}

void TComercialService_AsyncProxy::Invoke_ObterProximoNumeroContrato(const QString &AEmpresa)
{
    // The out parameter of the synchronous form is missing from this half; it appears in the
    // Retrieve_ method, where the formatted number first becomes available.
    beginCall(QStringLiteral("ObterProximoNumeroContrato"), P({{"AEmpresa", text(AEmpresa)}}));
}

bool TComercialService_AsyncProxy::Retrieve_ObterProximoNumeroContrato(QString &ANumeroFormatado)
{
    const TRpcParams out = endCall(QStringLiteral("ObterProximoNumeroContrato"));
    // Same order as in the synchronous form: the flag is read before the caller's string is
    // touched, so an exception up to this point leaves ANumeroFormatado as it was.
    const bool result = out.asBoolean(Result);
    ANumeroFormatado = out.asString(QStringLiteral("ANumeroFormatado"));
    return result;
}

void TComercialService_AsyncProxy::Invoke_CopiarContrato(const QString &AOrigemContratoID,
                                                         const QString &ADestinoEmpresaID)
{
    beginCall(QStringLiteral("CopiarContrato"),
              P({{"AOrigemContratoID", text(AOrigemContratoID)}, {"ADestinoEmpresaID", text(ADestinoEmpresaID)}}));
}

bool TComercialService_AsyncProxy::Retrieve_CopiarContrato()
{
    return endCall(QStringLiteral("CopiarContrato")).asBoolean(Result);
}

// --- FinanceiroService ---

TFinanceiroService_Proxy::TFinanceiroService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, NevraLibrary::LibraryName)
{}

qint32 TFinanceiroService_Proxy::ProximoNossoNumero()
{
    // No company or account is passed, so the caller cannot choose here which numbering the value
    // is drawn from.
    return call(QStringLiteral("ProximoNossoNumero"), {}).asInteger(Result);
}

QCborArray TFinanceiroService_Proxy::BaixarRetorno(const QCborArray &Titulos, bool BaixarLiquidado)
{
    // Both arguments convert to CBOR values by themselves, so they are added directly without the
    // helpers. The returned array is not decoded either: reading the entry for each title is up to
    // the caller.
    return call(QStringLiteral("BaixarRetorno"), TRpcParams()
                                                     .add(QStringLiteral("Titulos"), Titulos)
                                                     .add(QStringLiteral("BaixarLiquidado"), BaixarLiquidado))
        .asArray(Result);
}

// --- MusicalService ---

TMusicalService_Proxy::TMusicalService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, NevraLibrary::LibraryName)
{}

void TMusicalService_Proxy::CopiarModelo(const QString &CodigoOrigem, const QString &NomeModelo)
{
    call(QStringLiteral("CopiarModelo"), P({{"CodigoOrigem", text(CodigoOrigem)}, {"NomeModelo", text(NomeModelo)}}));
}

bool TMusicalService_Proxy::ExisteProgMusical(TDateTime Data, const QString &EmpresaID)
{
    return call(QStringLiteral("ExisteProgMusical"), P({{"Data", when(Data)}, {"EmpresaID", text(EmpresaID)}}))
        .asBoolean(Result);
}

bool TMusicalService_Proxy::ProximoNumeroCD(qint32 &Numero)
{
    const TRpcParams out = call(QStringLiteral("ProximoNumeroCD"), {});
    // The flag and the number are separate values of one answer. Numero is overwritten even when
    // the flag is false, so the flag decides whether it may be used.
    const bool result = out.asBoolean(Result);
    Numero = out.asInteger(QStringLiteral("Numero"));
    return result;
}

void TMusicalService_Proxy::CopiarProgramacao(const QString &EmpresaOrigem, TDateTime DataOrigem,
                                              qint32 HoraInicioOrigem, qint32 HoraFimOrigem,
                                              const QString &EmpresaDestino, TDateTime DataDestino,
                                              qint32 HoraInicioDestino, bool Bloco)
{
    // Dates and hours are sent as separate parameters and are not combined here. The source has a
    // start and an end hour, the destination a start hour only, so the length of the copied
    // stretch is given by the source side. The unit of the hour integers is not checked.
    call(QStringLiteral("CopiarProgramacao"), P({{"EmpresaOrigem", text(EmpresaOrigem)},
                                                 {"DataOrigem", when(DataOrigem)},
                                                 {"HoraInicioOrigem", fromInteger(HoraInicioOrigem)},
                                                 {"HoraFimOrigem", fromInteger(HoraFimOrigem)},
                                                 {"EmpresaDestino", text(EmpresaDestino)},
                                                 {"DataDestino", when(DataDestino)},
                                                 {"HoraInicioDestino", fromInteger(HoraInicioDestino)},
                                                 {"Bloco", fromBoolean(Bloco)}}));
}

// --- OuvintesService ---

TOuvintesService_Proxy::TOuvintesService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TAppServer_Proxy(message, channel, NevraLibrary::LibraryName)
{}

void TOuvintesService_Proxy::IncluirOuvinteEmPromocao(const QString &Ouvinte, const QString &Promocao,
                                                      const QString &InfoAdicional)
{
    call(QStringLiteral("IncluirOuvinteEmPromocao"),
         P({{"Ouvinte", text(Ouvinte)}, {"Promocao", text(Promocao)}, {"InfoAdicional", text(InfoAdicional)}}));
}

void TOuvintesService_Proxy::AtualizarEstoque()
{
    call(QStringLiteral("AtualizarEstoque"), {});
}

void TOuvintesService_Proxy::ImportarParticipacoes(const QString &Participacoes, QString &Erros)
{
    // The right-hand side is evaluated completely before the assignment, so an exception leaves
    // Erros unchanged. After a normal return it holds the text of this call, and nothing from
    // earlier calls is appended to.
    Erros = call(QStringLiteral("ImportarParticipacoes"), P({{"Participacoes", text(Participacoes)}}))
                .asString(QStringLiteral("Erros"));
}

QString TOuvintesService_Proxy::Sortear(const QCborMap &Sorteio)
{
    // The C++ return value comes from the out parameter SorteioID and not from Result. The draw's
    // description is already a CBOR map and is added without conversion.
    return call(QStringLiteral("Sortear"), TRpcParams().add(QStringLiteral("Sorteio"), Sorteio))
        .asString(QStringLiteral("SorteioID"));
}

void TOuvintesService_Proxy::CancelarSorteio(const QString &SorteioID)
{
    call(QStringLiteral("CancelarSorteio"), P({{"SorteioID", text(SorteioID)}}));
}

QString TOuvintesService_Proxy::RealizarPremiacaoManual(const QString &OuvinteID, const QString &PremioID)
{
    // As in Sortear, the identifier returned is the answer's SorteioID, so the caller can treat a
    // manual award and a draw alike when keeping it.
    return call(QStringLiteral("RealizarPremiacaoManual"),
                P({{"OuvinteID", text(OuvinteID)}, {"PremioID", text(PremioID)}}))
        .asString(QStringLiteral("SorteioID"));
}

// --- NevraLoginService ---

TNevraLoginService_Proxy::TNevraLoginService_Proxy(TRpcMessage &message, TRpcChannel &channel)
    : TRpcProxy(message, channel, NevraLibrary::LibraryName)
{
    // The login proxy is built on TRpcProxy, like the automation proxy, and so makes its own
    // registration request before a login can be sent through it.
    LibRO::registerLibrary();
}

void TNevraLoginService_Proxy::Login(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                                     const QString &NomeComputador, const QString &VersaoCliente, TUsuario &Usuario)
{
    const TRpcParams out =
        call(QStringLiteral("Login"), productLogin(NomeUsuario, Senha, ModuloID, NomeComputador, VersaoCliente));
    // The record is decoded into a local and moved to the caller at the end. If the answer lacks a
    // usable record and decoding throws, Usuario keeps its earlier content instead of being half
    // filled.
    TUsuario user;
    user.fromCbor(out.asRecord(QStringLiteral("Usuario")));
    Usuario = std::move(user);
}

void TNevraLoginService_Proxy::Login2(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                                      const QString &NomeComputador, const QString &VersaoCliente, TUsuario &Usuario,
                                      bool &NovaVersaoDisponivel)
{
    const TRpcParams out =
        call(QStringLiteral("Login2"), productLogin(NomeUsuario, Senha, ModuloID, NomeComputador, VersaoCliente));
    TUsuario user;
    user.fromCbor(out.asRecord(QStringLiteral("Usuario")));
    // The second value is also read before either of the caller's variables is written. An
    // exception in any of the reads thus leaves both Usuario and NovaVersaoDisponivel as they
    // were.
    const bool newer = out.asBoolean(QStringLiteral("NovaVersaoDisponivel"));
    Usuario = std::move(user);
    NovaVersaoDisponivel = newer;
}

void TNevraLoginService_Proxy::Logout()
{
    // The request names no user, and no local object is changed: a TUsuario filled by an earlier
    // login keeps its fields, so the caller has to drop it.
    call(QStringLiteral("Logout"), {});
}

void TNevraLoginService_Proxy::Login3(const QString &NomeUsuario, const QString &Senha, qint32 ModuloID,
                                      const QString &NomeComputador, const QString &VersaoCliente, QString &UsuarioID,
                                      bool &NovaVersaoDisponivel)
{
    const TRpcParams out =
        call(QStringLiteral("Login3"), productLogin(NomeUsuario, Senha, ModuloID, NomeComputador, VersaoCliente));
    // This form reads just an identifier in place of a whole record. Both values go through locals
    // first, so the caller gets either both or neither.
    const QString id = out.asString(QStringLiteral("UsuarioID"));
    const bool newer = out.asBoolean(QStringLiteral("NovaVersaoDisponivel"));
    UsuarioID = id;
    NovaVersaoDisponivel = newer;
}

// --- factories ---

std::unique_ptr<IAdminService> CoAdminService::Create(TRpcMessage &m, TRpcChannel &c)
{
    // make_unique creates the concrete proxy, and the return converts it to the interface pointer.
    // The caller owns the proxy; message and channel are passed on by reference and stay owned by
    // whoever created them.
    return std::make_unique<TAdminService_Proxy>(m, c);
}
std::unique_ptr<IAutomacaoService> CoAutomacaoService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TAutomacaoService_Proxy>(m, c);
}
std::unique_ptr<IComercialService> CoComercialService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TComercialService_Proxy>(m, c);
}
std::unique_ptr<IComercialService_Async> CoComercialService_Async::Create(TRpcMessage &m, TRpcChannel &c)
{
    // Same service as CoComercialService but a separate object of an unrelated interface, so a
    // caller who needs both blocking and asynchronous calls creates two proxies.
    return std::make_unique<TComercialService_AsyncProxy>(m, c);
}
std::unique_ptr<IFinanceiroService> CoFinanceiroService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TFinanceiroService_Proxy>(m, c);
}
std::unique_ptr<IMusicalService> CoMusicalService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TMusicalService_Proxy>(m, c);
}
std::unique_ptr<IOuvintesService> CoOuvintesService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TOuvintesService_Proxy>(m, c);
}
std::unique_ptr<INevraLoginService> CoNevraLoginService::Create(TRpcMessage &m, TRpcChannel &c)
{
    return std::make_unique<TNevraLoginService_Proxy>(m, c);
}
