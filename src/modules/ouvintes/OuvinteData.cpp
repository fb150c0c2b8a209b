/*
 * Declares the data sets of the listener registry and the rules that guard them. The constructor
 * creates fields, parameters and error texts, and puts defaults and checks on the data sets' own
 * events, so they run with the post whichever screen asks for it. The methods that open a list
 * close it first, set the condition or parameter it needs, then open it again. The minimum age
 * check is not part of the post: the screen has to call it beforehand. The module takes today from
 * Hoje(), while TIdadeFaixa receives the day from its caller.
 */
#include "OuvinteData.h"

#include "core/EmailAddress.h"
#include "core/ParamManager.h"
#include "core/StringUtils.h"
#include "core/TelefoneUtils.h"
#include "data/CamposDataSet.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <cmath>

namespace {

void Datado(TField &f)
{
    // Dates without time in searches.
    f.SetTag(15);
}

} // namespace

// The reference is to one function-local static, made on the first call, so a function assigned
// through it serves every TDmOuvinte in the process until another is assigned.
std::function<bool(const QString &)> &TDmOuvinte::PerguntaIdadeMinima()
{
    static std::function<bool(const QString &)> pergunta = [](const QString &texto) { return Confirmar(texto); };
    return pergunta;
}

// Returns the stored function, not the date, hence the double call in Hoje()(). The default reads
// the clock each time, so the day moves on in a program left open past midnight.
std::function<QDate()> &TDmOuvinte::Hoje()
{
    static std::function<QDate()> hoje = [] { return QDate::currentDate(); };
    return hoje;
}

TDmOuvinte::TDmOuvinte(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmOuvinte"));
    cdsOuvintes = &AddDataSet(QStringLiteral("cdsOuvintes"), QStringLiteral("dspOuvintes"));
    TQueryDataSet &o = *cdsOuvintes;
    using F = TFieldType;
    NovoCampo(o, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(o, "NOME", F::ftString, 50, "Nome").SetRequired(true);
    NovoCampo(o, "TELEFONE", F::ftString, 20, "Telefone");
    NovoCampo(o, "CELULAR", F::ftString, 11, "Celular");
    NovoCampo(o, "RG", F::ftString, 20, "RG");
    NovoCampo(o, "SEXO", F::ftFixedChar, 1, "Sexo");
    NovoCampo(o, "EMAIL", F::ftString, 50, "E-mail");
    NovoCampo(o, "NAOENVIAREMAIL", F::ftFixedChar, 1, "Não enviar e-mail").SetTag(10);
    // ENVIADO is required but hidden, so the user cannot fill it in; the "0" set in OnNewRecord is
    // what gives a new row its value.
    NovoCampo(o, "ENVIADO", F::ftFixedChar, 1, "Enviado").SetRequired(true).SetVisible(false);
    NovoCampo(o, "BAIRRO", F::ftString, 38, "Bairro").SetVisible(false);
    NovoCampo(o, "ENDERECO", F::ftString, 50, "Endereço");
    NovoCampo(o, "CEP", F::ftFixedChar, 8, "CEP");
    NovoCampo(o, "ULTIMA_PARTICIPACAO", F::ftTimeStamp, 0, "Última Participação").SetReadOnly(true);
    NovoCampo(o, "PARTICIPACOES", F::ftSmallint, 0, "Participações");
    Datado(NovoCampo(o, "VENCIMENTOSORTEIO", F::ftTimeStamp, 0, "Fora de Sorteio até"));
    Datado(NovoCampo(o, "DATANASCIMENTO", F::ftTimeStamp, 0, "Data de Nascimento"));
    NovoCampo(o, "ATENDENTE", F::ftString, 38, "").SetVisible(false);
    NovoCampo(o, "ATENDENTE_NOME", F::ftString, 50, "").SetVisible(false);
    NovoCampo(o, "ALTERACAO", F::ftTimeStamp, 0, "Alteração").SetReadOnly(true);
    NovoCampo(o, "ULTIMAPREMIACAO", F::ftTimeStamp, 0, "Ultima Premiação").SetReadOnly(true);
    NovoCampo(o, "CODCIDADE", F::ftString, 38, "").SetVisible(false);
    NovoCampo(o, "ZONAID", F::ftString, 38, "").SetVisible(false);
    NovoCampo(o, "OBSERVACOES", F::ftMemo, 0, "Observações");
    NovoCampo(o, "CADASTRADO_EM", F::ftTimeStamp, 0, "Cadastrado em").SetReadOnly(true);
    NovoCampo(o, "CADASTRADO_POR", F::ftString, 38, "").SetVisible(false);
    NovoCampo(o, "CADASTRADO_POR_NOME", F::ftString, 50, "Cadastrado por").SetReadOnly(true);
    NovoCampo(o, "PASSAPORTE", F::ftFixedChar, 1, "Passaporte").SetTag(10);
    NovoCampo(o, "BAIRRO_NOME", F::ftString, 20, "Bairro").SetReadOnly(true);
    NovoCampo(o, "CIDADE_NOME", F::ftString, 50, "Cidade").SetReadOnly(true);
    o.SetPKField(QStringLiteral("CODIGO"));
    o.AddErrorMessage(QStringLiteral("UNQ_OUVINTES_TELEFONE_NOME"),
                      QStringLiteral("Ouvinte com mesmo nome já cadastrado neste telefone!"));
    o.AddErrorMessage(QStringLiteral("UNQ_OUVINTES_RG"), QStringLiteral("Outro ouvinte já cadastrado com o mesmo RG!"));
    o.AddErrorMessage(QStringLiteral("CK_NASCIMENTO"),
                      QStringLiteral("Data de nascimento não pode ser maior que a data atual!"));
    TTelefoneUtils::LigarEventosParaFormatacao({&CampoDe(o, "TELEFONE"), &CampoDe(o, "CELULAR")});
    // Read once, when the module is built: a later change of the parameter reaches only modules
    // created after it. Without the parameter RG stays optional.
    CampoDe(o, "RG").SetRequired(
        GetParamManager().HasParam(QStringLiteral("OuvinteComCampoRGObrigatorio"))
        && GetParamManager().GetParamValue(QStringLiteral("OuvinteComCampoRGObrigatorio")).toBool());
    if (GetParamManager().HasParam(QStringLiteral("CHECAR_IDADE_OUVINTES")))
        m_idadeMinima = GetParamManager().GetParamValue(QStringLiteral("CHECAR_IDADE_OUVINTES")).toInt();
    ConfigurarRequired(true);
    o.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "NAOENVIAREMAIL").SetAsString(QStringLiteral("0"));
        CampoDe(d, "ENVIADO").SetAsString(QStringLiteral("0"));
        CampoDe(d, "PARTICIPACOES").SetAsInteger(0);
        CampoDe(d, "PASSAPORTE").SetAsString(QStringLiteral("0"));
    };
    // What can throw comes before what changes the row, so a listener refused for the e-mail or
    // the birth date keeps the name as it was typed.
    o.BeforePost = [](TDataSet &d) {
        const QString email = CampoDe(d, "EMAIL").AsString().trimmed();
        if (!email.isEmpty())
            ValidarEmail(email);
        TField &nascimento = CampoDe(d, "DATANASCIMENTO");
        // Null, an invalid date and the value 0 all count as no birth date: they skip the
        // comparison with today and, unless already null, are cleared at the end.
        const bool zero =
            nascimento.IsNull() || !nascimento.AsDateTime().date().isValid() || nascimento.AsDateTime().value() == 0;
        // Today itself is refused: with Hoje() at 10 May 2024, a birth on 9 May passes and one on
        // 10 May throws.
        if (!zero && nascimento.AsDateTime().date() >= Hoje()())
            throw EValidationError(QStringLiteral("Data de nascimento inválida!"));
        CampoDe(d, "NOME").SetAsString(TStringUtils::FirstUpper(CampoDe(d, "NOME").AsString()));
        if (zero && !nascimento.IsNull())
            nascimento.Clear();
    };

    cdsBairros = &AddDataSet(QStringLiteral("cdsBairros"), QStringLiteral("dspBairros"));
    TQueryDataSet &b = *cdsBairros;
    NovoCampo(b, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(b, "NOME", F::ftString, 20, "Nome").SetRequired(true);
    NovoCampo(b, "CIDADE", F::ftString, 38, "Cidade").SetRequired(true).SetVisible(false);
    NovoCampo(b, "ZONAID", F::ftString, 38, "Zona").SetVisible(false);
    NovoCampo(b, "ZONA_NOME", F::ftString, 30, "Zona").SetReadOnly(true);
    b.SetPKField(QStringLiteral("CODIGO"));
    b.AddErrorMessage(QStringLiteral("UNQ_BAIRROS_NOME_CIDADE"), QStringLiteral("Bairro já cadastrado!"));
    // Captures the module rather than a city, so a new row takes the city of the latest
    // AbrirBairrosPorCidade. Before the first such call CIDADE is left unset, although it is
    // required.
    b.OnNewRecord = [this](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        if (!m_cidadeBairros.isEmpty())
            CampoDe(d, "CIDADE").SetAsString(m_cidadeBairros);
    };

    cdsPraca = &AddDataSet(QStringLiteral("cdsPraca"), QStringLiteral("dspRetornaPraca"));
    NovoCampo(*cdsPraca, "PRACA_NOME", F::ftString, 30, "Praça");
    cdsPraca->Params().CreateParam(F::ftString, QStringLiteral("PCODCID"));

    cdsOuvinteParticipacao =
        &AddDataSet(QStringLiteral("cdsOuvinteParticipacao"), QStringLiteral("dspOuvinteParticipacao"));
    TQueryDataSet &pa = *cdsOuvinteParticipacao;
    NovoCampo(pa, "ID", F::ftString, 38, "ID").SetVisible(false);
    NovoCampo(pa, "OUVINTE", F::ftString, 38, "Ouvinte").SetVisible(false);
    NovoCampo(pa, "DATAHORA", F::ftTimeStamp, 0, "Data e Hora");
    NovoCampo(pa, "ATENDENTE", F::ftString, 50, "Atendente");
    pa.SetPKField(QStringLiteral("ID"));
    // Links the calls to the current listener through OUVINTE. The edit form asks for them with
    // FetchDetail when their tab is opened.
    o.AddDetail(pa, &CampoDe(pa, "OUVINTE"));

    cdsOuvintesAniversariantes =
        &AddDataSet(QStringLiteral("cdsOuvintesAniversariantes"), QStringLiteral("dspOuvNiver"));
    TQueryDataSet &n = *cdsOuvintesAniversariantes;
    NovoCampo(n, "NOME", F::ftString, 100, "Nome");
    NovoCampo(n, "IDADE", F::ftString, 100, "Idade");
    NovoCampo(n, "DATANASCIMENTO", F::ftString, 100, "Data de Nascimento");
    NovoCampo(n, "BAIRRO", F::ftString, 100, "Bairro");
    NovoCampo(n, "CIDADE_UF", F::ftString, 100, "Cidade");
    n.Params().CreateParam(F::ftInteger, QStringLiteral("PMES"));
    n.Params().CreateParam(F::ftInteger, QStringLiteral("PDIA"));

    cdsOuvintesEnviarEmail = &AddDataSet(QStringLiteral("cdsOuvintesEnviarEmail"), QStringLiteral("dspOuvintesEmail"));
    NovoCampo(*cdsOuvintesEnviarEmail, "NOME", F::ftString, 50, "Nome");
    NovoCampo(*cdsOuvintesEnviarEmail, "EMAIL", F::ftString, 50, "E-mail");
    SetDataSet(cdsOuvintes);
}

void TDmOuvinte::ConfigurarRequired(bool status)
{
    for (const char *nome : {"TELEFONE", "SEXO", "BAIRRO"})
        CampoDe(*cdsOuvintes, nome).SetRequired(status);
}

// The old condition has to go before the new one is added, or the list would be asked for two
// cities at once. The city is remembered before the list opens, so if Open() throws,
// CidadeBairros() already names the new city while the data set is closed; a caller that wants to
// skip a reopening must test Active() too.
void TDmOuvinte::AbrirBairrosPorCidade(const QString &cidade)
{
    if (cidade.isEmpty())
        throw EError(QStringLiteral("AbrirBairrosPorCidade: cidade não informada."));
    m_cidadeBairros = cidade;
    cdsBairros->Close();
    cdsBairros->ClearConditions();
    cdsBairros->AddCondition(QStringLiteral("CIDADE"), qcEqual, TVariant(cidade), false);
    cdsBairros->Open();
}

// Goes by the CODCIDADE stored in the current listener, not by a city picked on screen, and
// reopens the shared cdsPraca, replacing whatever it held.
QString TDmOuvinte::ObterPracaDaCidade()
{
    TField &cidade = CampoDe(*cdsOuvintes, "CODCIDADE");
    if (cidade.IsNull() || cidade.AsString().isEmpty())
        return {};
    cdsPraca->Close();
    cdsPraca->Params().ParamByName(QStringLiteral("PCODCID")).SetValue(TVariant(cidade.AsString()));
    cdsPraca->Open();
    return cdsPraca->IsEmpty() ? QString() : CampoDe(*cdsPraca, "PRACA_NOME").AsString();
}

bool TDmOuvinte::ValidarIdadeMinimaOuvinte()
{
    // 0, the value when CHECAR_IDADE_OUVINTES does not exist, turns the check off. A listener
    // without a birth date passes too, with no question asked.
    if (m_idadeMinima <= 0)
        return true;
    TField &nascimento = CampoDe(*cdsOuvintes, "DATANASCIMENTO");
    if (nascimento.IsNull())
        return true;
    const qint64 dias = nascimento.AsDateTime().date().daysTo(Hoje()());
    // Whole years from days, with 365.25 as the mean year: 6600 days give 18.07, so 18, and 6500
    // give 17.79, so 17, which a minimum of 18 puts to the user.
    const int idade = int(std::trunc(double(dias) / 365.25));
    if (idade >= m_idadeMinima)
        return true;
    return PerguntaIdadeMinima()(QStringLiteral("Este ouvinte tem menos de %1 anos, confirma?").arg(m_idadeMinima));
}

void TDmOuvinte::AbrirOuvintesAniversariantes(const QDate &data)
{
    if (!data.isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
    TQueryDataSet &n = *cdsOuvintesAniversariantes;
    n.Close();
    n.Params().ParamByName(QStringLiteral("PMES")).SetValue(TVariant(data.month()));
    n.Params().ParamByName(QStringLiteral("PDIA")).SetValue(TVariant(data.day()));
    n.Open();
}

void TDmOuvinte::AbrirOuvintesEnviarEmail()
{
    // The server keeps the rule (an e-mail, and NAOENVIAREMAIL not "1"): no SQL travels.
    cdsOuvintesEnviarEmail->Close();
    cdsOuvintesEnviarEmail->Open();
}

void TIdadeFaixa::Validar() const
{
    if (minima > maxima)
        throw EValidationError(QStringLiteral("Intervalo de idade inválido!"));
}

// Whoever was born on this day completes `minima` years today. With 15 June 2024 and a minimum of
// 18 it is 15 June 2006; a later birth is still 17.
QDate TIdadeFaixa::DataNascFim(const QDate &hoje) const
{
    return hoje.addMonths(-minima * 12);
}

// The oldest listener allowed is still `maxima` today and has not completed one year more. With 15
// June 2024 and a maximum of 30, going back 31 years gives 15 June 1993, someone who turns 31
// today, so the added day starts the range at 16 June 1993.
QDate TIdadeFaixa::DataNascInicio(const QDate &hoje) const
{
    return hoje.addMonths(-(maxima + 1) * 12).addDays(1);
}
