/*
 * Turns a contract title's records into a TProgTitulo that is ready to run. Executar finds the
 * title, copies its data, adds slots from the schedule rows of the period and, when deletion is
 * allowed, checks the balance and removes the earlier insertions; it does not start the placer
 * itself. BeginUpdate and EndUpdate switch the server's notifications off and on around such work.
 * The two functions that build ambients connect all this to the server, the parameters and the
 * lookup data.
 */
#include "ProgTituloConfig.h"

#include "ComercialDireitos.h"
#include "ComercialTypes.h"
#include "ContratoData.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "ProgManualTitulo.h"
#include "ProgTitulo.h"
#include "SaldoInsercoes.h"
#include "ServicoComercial.h"

#include "remote/LibROProxies.h"
#include "remote/NevraLibraryProxies.h"

#include "core/Analytics.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

namespace {

// Only the time of day counts, and seconds are dropped: 10:30:45 gives 630.
int progTitCfgMinutos(const TField &f)
{
    const QTime t = f.AsDateTime().toDateTime().time();
    return t.hour() * 60 + t.minute();
}

// Only the exact text "1" is true; an empty field or any other value is false.
bool progTitCfgFlag(TQueryDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString() == u"1";
}

} // namespace

// A parameter that does not exist counts as off.
bool ProgTituloParametroAtivo(const char *nome)
{
    const TParamManager &m = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return m.HasParam(n) && m.GetParamValue(n).toBool();
}

// The program lookups are opened at once here, so a failure to open them surfaces while the
// ambient is being built.
TProgManualAmbiente ProgManualAmbienteDoPrograma(const QString &contratoID)
{
    TProgManualAmbiente ambiente;
    auto programas = std::make_shared<TDmPrograma>();
    programas->OpenLookups();
    ambiente.ObterPrograma = [programas](const QDate &d, std::int64_t horario) {
        return programas->ObterPrograma(TTimeFormat::FramesToDateTime(horario), TDateTime::fromDate(d));
    };
    // The parameter is read and the balance opened anew at each check, so a check does not work
    // with figures from an earlier one. The validator is also called when the rule is off, with
    // `ativo` telling it so.
    ambiente.VerificarSaldo = [contratoID](const TProgTitulo &prog) {
        TDmSaldoInsercoes saldo;
        const bool ativo = ProgTituloParametroAtivo("ProgramarQuandoTiverSaldo");
        if (ativo)
            saldo.Abrir(contratoID);
        TSaldoInsercoesValidador(saldo, ativo).Validar(prog);
    };
    ambiente.ExigirDireito = [] { ComercialExigirDireito(TituloDireitos::ProgramarContratos); };
    return ambiente;
}

TProgTituloConfigAmbiente TProgTituloConfigAmbiente::DoPrograma()
{
    TProgTituloConfigAmbiente a;
    auto formatos = std::make_shared<TDMFormato>();
    auto aberto = std::make_shared<bool>(false);
    // The format data set is opened at the first lookup and shared by later ones. An unknown
    // format gives false and leaves `tempo` and `aoVivo` untouched.
    a.Formato = [formatos, aberto](const QString &formatoID, std::int64_t &tempo, bool &aoVivo) {
        if (!*aberto) {
            formatos->cdsFormato->Open();
            *aberto = true;
        }
        TQueryDataSet &f = *formatos->cdsFormato;
        if (!f.Locate(QStringLiteral("ID"), TVariant(formatoID)))
            return false;
        tempo = f.FieldByName(QStringLiteral("TEMPO")).AsInteger();
        aoVivo = f.FieldByName(QStringLiteral("AO_VIVO")).AsString() == u"1";
        return true;
    };
    a.ExcluirInsercoes = [](const QString &tituloID) { ServicoComercial()->ExcluirInsercoes(tituloID); };
    a.ExcluirInsercoesPorPeriodo = [](const QString &tituloID, const QDate &inicio, const QDate &fim) {
        ServicoComercial()->ExcluirInsercoesPorPeriodo(tituloID, TDateTime::fromDate(inicio), TDateTime::fromDate(fim));
    };
    // Both parameters are read once, here; a later change is seen only by an ambient built after
    // it.
    a.ProgramacaoRetroativa = ProgTituloParametroAtivo("ProgramarComDataRetroativa");
    a.ProgramarQuandoTiverSaldo = ProgTituloParametroAtivo("ProgramarQuandoTiverSaldo");
    a.DesativarNotificacoes = [] {
        const TCanalComercial c = CanalComercial();
        CoDataSnapService::Create(*c.Message, *c.Channel)->DisableNotifications();
    };
    a.AtivarNotificacoes = [] {
        const TCanalComercial c = CanalComercial();
        CoDataSnapService::Create(*c.Message, *c.Channel)->EnableNotifications();
    };
    a.ProgramacaoAlterada = [] {
        TNotificationService::Instance().SendMessage(MsgProgramacaoTitulosAlterada);
        GetAnalytics().TrackEvent(QStringLiteral("Comercial"), QStringLiteral("Contrato Programado"));
    };
    return a;
}

TProgTituloConfig::TProgTituloConfig(TContratoDM &contrato, TProgTituloConfigAmbiente ambiente)
    : FContrato(contrato), m_ambiente(std::move(ambiente)), FSaldoInsercoes(std::make_unique<TDmSaldoInsercoes>())
{}

TProgTituloConfig::~TProgTituloConfig() = default;

void TProgTituloConfig::BeginUpdate()
{
    if (m_ambiente.DesativarNotificacoes)
        m_ambiente.DesativarNotificacoes();
}

// Notifications are back on before the change is announced. Calls are not counted, so in a nested
// pair the inner EndUpdate already switches them on. The announcement goes out whether or not
// anything was changed.
void TProgTituloConfig::EndUpdate()
{
    if (m_ambiente.AtivarNotificacoes)
        m_ambiente.AtivarNotificacoes();
    if (m_ambiente.ProgramacaoAlterada)
        m_ambiente.ProgramacaoAlterada();
}

// Reads the current row of cdsTitulos, so Executar must have moved to the title first. It must
// also run before adicionarSlots, which uses m_aoVivo, and AdicionarTitulo, which reads
// ProgramacaoRetroativa.
void TProgTituloConfig::copiarTitulo(TProgTitulo &prog)
{
    TQueryDataSet &t = *FContrato.cdsTitulos;
    TQueryDataSet &c = *FContrato.cdsContratos;
    const auto s = [&t](const char *campo) { return t.FieldByName(QString::fromLatin1(campo)).AsString(); };
    prog.TituloID = s("CODIGO");
    prog.TituloDescricao = s("DESCRICAO") + u' ' + s("FORMATO_DESCRICAO");
    prog.ContratoID = s("CONTRATO");
    prog.ClienteID = s("CLIENTE_ID");
    prog.RamoID = s("RAMO_ID");
    prog.Ramo2ID = s("RAMO2_ID");
    prog.Ramo3ID = s("RAMO3_ID");
    prog.ProgramacaoRetroativa = m_ambiente.ProgramacaoRetroativa;
    // The client's name and the contract number are optional: without an open contract row, `prog`
    // keeps the values it had.
    if (c.Active() && !c.IsEmpty()) {
        prog.NomeCliente = c.FieldByName(QStringLiteral("NOMEFANTASIA")).AsString();
        prog.CodigoContrato = c.FieldByName(QStringLiteral("NUMERO")).AsString();
    }
    prog.FormatoID = s("FORMATO_ID");
    std::int64_t tempo = 0;
    bool aoVivo = false;
    if (!m_ambiente.Formato || !m_ambiente.Formato(prog.FormatoID, tempo, aoVivo))
        throw EValidationError(QStringLiteral("Formato do título não encontrado."));
    prog.Tempo = tempo;
    m_aoVivo = aoVivo;
}

// Adds one slot per schedule row of the title whose day lies in the period, both ends included.
// Slots that AdicionarTitulo drops as past are not reported, so `prog` may end up with none. The
// filter stays on cdsTituloProgramacao afterwards.
void TProgTituloConfig::adicionarSlots(TProgTitulo &prog)
{
    TQueryDataSet &t = *FContrato.cdsTitulos;
    TQueryDataSet &p = *FContrato.cdsTituloProgramacao;
    p.SetFiltered(false);
    p.SetFilter(p.FieldByName(QStringLiteral("TITULO_ID")), fcEqual, TVariant(TituloID));
    p.SetFiltered(true);
    bool posicaoOk = false;
    // Text that is not a number, an empty field included, clears posicaoOk, and the slot then gets
    // -1, meaning no position.
    const int posicao = t.FieldByName(QStringLiteral("POSICAO")).AsString().trimmed().toInt(&posicaoOk);
    const TOrdemNoBreak posicionamento =
        TOPECUtils::Posicionamento(t.FieldByName(QStringLiteral("POSICIONAMENTO")).AsString());
    const int regra = t.FieldByName(QStringLiteral("REGRA_RAMO")).AsString().trimmed().toInt();
    const QString restritos = t.FieldByName(QStringLiteral("RESTRITOS")).AsString();
    for (p.First(); !p.Eof(); p.Next()) {
        const QDate dia = p.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
        if (dia < DataInicio || dia > DataFim)
            continue;
        auto s = std::make_unique<TTitulo>();
        s->Data = dia;
        s->ProgramaID = p.FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
        s->HoraInicio = progTitCfgMinutos(p.FieldByName(QStringLiteral("HORA_INICIO")));
        s->HoraFim = progTitCfgMinutos(p.FieldByName(QStringLiteral("HORA_FIM")));
        s->Quantidade = p.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger();
        s->Posicao = posicaoOk ? posicao : -1;
        s->Posicionamento = posicionamento;
        // Clamped so that the cast gives one of the values 0 to 2: a stored 7 becomes 2, and text
        // that is not a number has already become 0.
        s->ChoqueRamo = TRegraChoqueRamo(std::clamp(regra, 0, 2));
        // Splitting an empty string would give a list with one empty entry, so that case is
        // handled apart.
        s->HorariosNaoPermitidos = restritos.isEmpty() ? QStringList() : restritos.split(u',');
        s->IgnorarTempoBreak = progTitCfgFlag(t, "IGNORAR_TEMPO");
        s->IgnorarBreaksOutrosProgramas = progTitCfgFlag(t, "IGNORAR_BREAK_OUTROS_PROGRAMAS");
        // Two different permissions: this one lets other titles of the same contract or client
        // share the break, the next lets this title appear in it more than once.
        s->PermitirTituloMesmoBreak = progTitCfgFlag(t, "OUTROS_TITULOS");
        s->PermitirMaisDeUmaInsercaoMesmoBreak = progTitCfgFlag(t, "OUTRAS_INSERCOES");
        s->NaoColarVinheta = progTitCfgFlag(t, "NAO_COLAR_VINHETA");
        s->PermitirMaisUmAoVivoPorBreak = progTitCfgFlag(t, "VARIOS_AO_VIVO_MESMO_BREAK");
        s->AoVivo = m_aoVivo;
        s->BreakLocal = progTitCfgFlag(t, "BREAK_LOCAL");
        s->BreakRede = progTitCfgFlag(t, "BREAK_REDE");
        // A slot without insertions has nothing to place (and the balance needs at least one).
        if (s->Quantidade >= 1)
            prog.AdicionarTitulo(std::move(s));
    }
}

// Needs both data sets open, a title and a valid period. If no slot is left or PermitirExcluir is
// false, it stops once `prog` is filled, with neither balance check nor deletion.
void TProgTituloConfig::Executar(TProgTitulo &prog)
{
    ORBENTA_ASSERT_MSG(!TituloID.isEmpty(), "ProgTituloConfig: TituloID");
    ORBENTA_ASSERT_MSG(DataInicio.isValid() && DataFim.isValid(), "ProgTituloConfig: período");
    TQueryDataSet &t = *FContrato.cdsTitulos;
    ORBENTA_ASSERT_MSG(t.Active() && FContrato.cdsTituloProgramacao->Active(), "ProgTituloConfig: títulos abertos");
    // Locate runs only when the current row is another title, so a cursor already in place is not
    // moved.
    if (t.FieldByName(QStringLiteral("CODIGO")).AsString() != TituloID
        && !t.Locate(QStringLiteral("CODIGO"), TVariant(TituloID)))
        throw EValidationError(QStringLiteral("Título não encontrado."));
    copiarTitulo(prog);
    adicionarSlots(prog);
    // Nothing to program: the earlier insertions stay.
    if (prog.TitulosCount() == 0 || !PermitirExcluir)
        return;
    // The balance first, counting as free what the deletion gives back; only then the deletion.
    const QDate de = ProgramarPeriodo ? DataInicio : QDate();
    // Both dates stay null when ProgramarPeriodo is false, the case in which the deletion below
    // takes no period. The range counted as free and the range deleted must stay the same.
    const QDate ate = ProgramarPeriodo ? DataFim : QDate();
    if (m_ambiente.ProgramarQuandoTiverSaldo) {
        FSaldoInsercoes->Abrir(prog.ContratoID);
        FSaldoInsercoes->AbrirReprogramaveis(TituloID, de, ate);
    }
    // No result is used here, so only an exception from Validar keeps the deletion from running.
    TSaldoInsercoesValidador(*FSaldoInsercoes, m_ambiente.ProgramarQuandoTiverSaldo).Validar(prog);
    // Both deletion functions are called without testing that they are set, so an ambient that
    // allows deletion must provide them.
    if (ProgramarPeriodo)
        m_ambiente.ExcluirInsercoesPorPeriodo(TituloID, DataInicio, DataFim);
    else
        m_ambiente.ExcluirInsercoes(TituloID);
}

// Fills in missing dates from the contract, then moves the start up to today and the end back to
// the contract's end. For a contract from 1 to 31 March with today the 10th, empty dates become 10
// to 31 March. If the contract ended on the 5th, the result is 10 to 5 March, a period in which
// adicionarSlots finds no day.
void AjustarPeriodoProgramacao(QDate &inicio, QDate &fim, const QDate &inicioContrato, const QDate &fimContrato,
                               const QDate &hoje)
{
    if (!inicio.isValid())
        inicio = inicioContrato;
    if (inicio < hoje)
        inicio = hoje;
    if (!fim.isValid() || fim > fimContrato)
        fim = fimContrato;
}
