// The listener desk's raffles on the server: the raffles held, their winners and participants,
// and the operations that hold them. OuvintesService.Sortear builds the participant list from
// the raffle's typed settings, draws (SorteioRegras) and stores the raffle with its effects in
// one transaction; CancelarSorteio stores it as cancelled and takes its effects back;
// RealizarPremiacaoManual awards a prize without a draw.

#include "PremiosArea.h"
#include "PremiosServidor.h"
#include "SorteioRegras.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include "base/Guid.h"

#include <QCborMap>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace SorteioServidor {
namespace {

using namespace ProviderDecl;
using namespace PremiosServidor;
namespace D = PremiosDireitosServidor;

// The company comes from the session and not from the client's request. The three providers below
// bind it in their fixed condition, so a client cannot ask for another company's raffles.
const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// The raffle screens are the draw's (37) and the held raffles' (38).
const TAccess direitoSorteios{TAccess::akRight, D::SorteiosRealizados, D::Sortear};

// Lists the raffles held, newest first. The joins are LEFT because much of a raffle is optional: a
// prize given by hand has no promotion, city or region, and a raffle that was not cancelled has no
// CANCELADO_POR. An inner join on one of these would drop such raffles from the list.
TProviderDef sorteioProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSorteio");
    p.from = QStringLiteral("FROM SORTEIOS S LEFT JOIN PREMIOS P ON P.IDPREMIO = S.PREMIO_ID"
                            " LEFT JOIN PROMOCOES PR ON PR.PROMOCAO_ID = S.PROMOCAO_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = S.REALIZADO_POR"
                            " LEFT JOIN USUARIOS UC ON UC.CODIGO = S.CANCELADO_POR"
                            " LEFT JOIN TBL_CIDADE C ON C.CODIGO = S.CIDADE_ID"
                            " LEFT JOIN PRACAS PC ON PC.PRACA_ID = S.PRACA_ID");
    p.fixedWhere = QStringLiteral("S.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("S.REALIZADO_EM DESC");
    p.params = {sessionCompany};
    // USUARIOS is joined twice, as U for who held the raffle and as UC for who cancelled it, so
    // the two name columns must keep their own alias.
    p.columns = {hidden(keyCol("SORTEIO_ID", "S.SORTEIO_ID", T::ftFixedChar, 38)),
                 hidden(readCol("PROMOCAO_ID", "S.PROMOCAO_ID", T::ftString, 38, "Promoção")),
                 hidden(readCol("PREMIO_ID", "S.PREMIO_ID", T::ftString, 38, "Prêmio")),
                 readCol("QUANTIDADE_OUVINTES", "S.QUANTIDADE_OUVINTES", T::ftInteger, 0, "Quantidade Sorteados"),
                 readCol("AUTOMATICO", "S.AUTOMATICO", T::ftFixedChar, 1, "Automático"),
                 readCol("REALIZADO_EM", "S.REALIZADO_EM", T::ftTimeStamp, 0, "Realizado em"),
                 hidden(readCol("REALIZADO_POR", "S.REALIZADO_POR", T::ftString, 38)),
                 readCol("REALIZADO_POR_NOME", "U.NOME", T::ftString, 50, "Realizado por"),
                 readCol("PREMIO_DESCRICAO", "P.DESCRICAO", T::ftString, 50, "Prêmio"),
                 readCol("PROMOCAO_NOME", "PR.NOME", T::ftString, 30, "Promoção"),
                 readCol("IDADE_MINIMA", "S.IDADE_MINIMA", T::ftInteger, 0, "Idade Mínima"),
                 readCol("IDADE_MAXIMA", "S.IDADE_MAXIMA", T::ftInteger, 0, "Idade Máxima"),
                 readCol("SEXO", "S.SEXO", T::ftString, 10, "Sexo"),
                 hidden(readCol("CIDADE_ID", "S.CIDADE_ID", T::ftString, 38)),
                 readCol("CIDADE_NOME", "C.CIDADE", T::ftString, 50, "Cidade"),
                 hidden(readCol("PRACA_ID", "S.PRACA_ID", T::ftString, 38)),
                 readCol("PRACA_NOME", "PC.PRACA_NOME", T::ftString, 30, "Praça"),
                 readCol("INFO_ADICIONAL", "S.INFO_ADICIONAL", T::ftString, 30, "Informação Adicional"),
                 readCol("SOMENTE_RG", "S.SOMENTE_RG", T::ftFixedChar, 1, "Somente RG"),
                 readCol("SOMENTE_PASSAPORTE", "S.SOMENTE_PASSAPORTE", T::ftFixedChar, 1, "Somente Passaporte"),
                 readCol("EXCLUIR_INSCRICOES", "S.EXCLUIR_INSCRICOES", T::ftFixedChar, 1, "Excluir Inscrições"),
                 readCol("CANCELADO_EM", "S.CANCELADO_EM", T::ftTimeStamp, 0, "Cancelado em"),
                 hidden(readCol("CANCELADO_POR", "S.CANCELADO_POR", T::ftString, 38)),
                 readCol("CANCELADO_POR_NOME", "UC.NOME", T::ftString, 50, "Cancelado por"),
                 hidden(readCol("EMPRESA_ID", "S.EMPRESA_ID", T::ftString, 38)),
                 readCol("DIAS_SEM_GANHAR", "S.DIAS_SEM_GANHAR", T::ftSmallint, 0, "Dias Sem Ganhar"),
                 hidden(readCol("POR_PARTICIPACAO", "S.POR_PARTICIPACAO", T::ftFixedChar, 1)),
                 readCol("PARTICIPACAO_INICIO", "S.PARTICIPACAO_INICIO", T::ftTimeStamp, 0),
                 readCol("PARTICIPACAO_FIM", "S.PARTICIPACAO_FIM", T::ftTimeStamp, 0)};
    p.read = direitoSorteios;
    return p;
}

// Lists the winners by name. The company filter goes through the raffle, since the winner rows are
// stored with the raffle's id and without a company. A winner row without its raffle or its
// listener does not show, because both joins are inner.
TProviderDef sorteadoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSorteado");
    p.from = QStringLiteral("FROM SORTEADOS SD JOIN SORTEIOS S ON S.SORTEIO_ID = SD.SORTEIO_ID"
                            " JOIN OUVINTES O ON O.CODIGO = SD.OUVINTE");
    p.fixedWhere = QStringLiteral("S.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("O.NOME");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "SD.CODIGO", T::ftString, 38)),
                 hidden(readCol("OUVINTE", "SD.OUVINTE", T::ftString, 38)),
                 readCol("ENTREGUE", "SD.ENTREGUE", T::ftFixedChar, 1, "Situação"),
                 readCol("DT_ENTREGA", "SD.DT_ENTREGA", T::ftTimeStamp, 0, "Entregue em"),
                 hidden(readCol("ENTREGADOR", "SD.ENTREGADOR", T::ftString, 38)),
                 hidden(readCol("SORTEIO_ID", "SD.SORTEIO_ID", T::ftString, 38)),
                 readCol("OUVINTE_NOME", "O.NOME", T::ftString, 50, "Ouvinte")};
    p.read = direitoSorteios;
    return p;
}

// Lists who took part in a raffle, as stored at the draw. A prize given by hand stores no
// participants, so its list is empty.
TProviderDef participanteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspParticipante");
    p.from = QStringLiteral("FROM SORTEIOS_PARTICIPANTES SP JOIN SORTEIOS S ON S.SORTEIO_ID = SP.SORTEIO_ID"
                            " JOIN OUVINTES O ON O.CODIGO = SP.OUVINTE_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = SP.INSCRITO_POR");
    p.fixedWhere = QStringLiteral("S.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("O.NOME");
    p.params = {sessionCompany};
    TProviderColumn sorteio = hidden(readCol("SORTEIO_ID", "SP.SORTEIO_ID", T::ftString, 38));
    // The key is the pair of raffle and listener: the same listener can be in many raffles, but
    // the draw stores a listener once per raffle.
    sorteio.key = true;
    TProviderColumn ouvinte = hidden(readCol("OUVINTE_ID", "SP.OUVINTE_ID", T::ftString, 38));
    ouvinte.key = true;
    p.columns = {sorteio, ouvinte, readCol("OUVINTE_NOME", "O.NOME", T::ftString, 50, "Nome"),
                 readCol("INSCRITO_EM", "SP.INSCRITO_EM", T::ftTimeStamp, 0, "Inscrito em"),
                 readCol("INSCRITO_POR_NOME", "U.NOME", T::ftString, 50, "Inscrito por")};
    p.read = direitoSorteios;
    return p;
}

// The raffle's settings as the client sends them (the record "Sorteio").
struct TConfiguracao
{
    // Empty text means that the filter is not set; lerParticipantes then adds no condition for it,
    // and the raffle stores NULL for city, region and information.
    QString promocao, premio, sexo, cidade, praca, info;
    int quantidade = 0;
    int idadeMinima = 0;
    // An age range of 0 to 250 stands for no age filter, and lerParticipantes tests for exactly
    // these two values. Change the limit here, in lerConfiguracao and in that test together.
    int idadeMaxima = 250;
    bool porParticipacao = false, somenteRg = false, somentePassaporte = false, excluirInscricoes = false;
    // An invalid date leaves that end of the period open.
    QDateTime inicio, fim;
};

// Turns the client's record into typed settings without refusing a missing field: it takes its
// default here, and validar decides afterwards what is unacceptable.
TConfiguracao lerConfiguracao(const QCborMap &m)
{
    auto texto = [&](const char *k) { return m.value(QLatin1String(k)).toString().trimmed(); };
    auto inteiro = [&](const char *k, int padrao) {
        const QCborValue v = m.value(QLatin1String(k));
        // The clamp comes before the cast, so a 64-bit number cannot wrap when it becomes an int:
        // 5000000000 gives 100000. A value that is not an integer, such as the text "5", gives the
        // default.
        return v.isInteger() ? int(std::clamp<qint64>(v.toInteger(), -100000, 100000)) : padrao;
    };
    // The text "1" turns a flag on; anything else, a missing field included, leaves it off.
    auto flag = [&](const char *k) { return texto(k) == u"1"; };
    auto quando = [&](const char *k) {
        const QCborValue v = m.value(QLatin1String(k));
        // A missing date is a valid answer and must not reach the conversion, which is there for
        // values that were really sent.
        if (v.isNull() || v.isUndefined())
            return QDateTime();
        return RpcValue::toDateTime(v, QString::fromLatin1(k)).toDateTime();
    };
    TConfiguracao c;
    c.promocao = texto("PROMOCAO_ID");
    c.premio = texto("PREMIO_ID");
    c.sexo = texto("SEXO");
    c.cidade = texto("CIDADE_ID");
    c.praca = texto("PRACA_ID");
    c.info = texto("INFO_ADICIONAL").left(30);
    c.quantidade = inteiro("QUANTIDADE_OUVINTES", 0);
    c.idadeMinima = inteiro("IDADE_MINIMA", 0);
    // A maximum above 250 is brought down to 250, so that 300 still counts as no upper limit in
    // the age test of lerParticipantes.
    c.idadeMaxima = std::min(inteiro("IDADE_MAXIMA", 250), 250);
    c.porParticipacao = flag("POR_PARTICIPACAO");
    c.somenteRg = flag("SOMENTE_RG");
    c.somentePassaporte = flag("SOMENTE_PASSAPORTE");
    c.excluirInscricoes = flag("EXCLUIR_INSCRICOES");
    c.inicio = quando("PARTICIPACAO_INICIO");
    c.fim = quando("PARTICIPACAO_FIM");
    return c;
}

// The client's validations, in its order, held whatever the client checked.
void validar(const TConfiguracao &c)
{
    // One end of the period is enough: a start without an end takes the participations from then
    // on. For a draw over entries the period may be left out altogether.
    if (c.porParticipacao && !c.inicio.isValid() && !c.fim.isValid())
        ServerFaults::refuse(QStringLiteral("Informe o período das participações!"));
    if (c.inicio.isValid() && c.fim.isValid() && c.fim < c.inicio)
        ServerFaults::refuse(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    if (c.promocao.isEmpty())
        ServerFaults::refuse(QStringLiteral("Selecione uma promoção!"));
    if (c.premio.isEmpty())
        ServerFaults::refuse(QStringLiteral("Selecione um prêmio!"));
    if (c.quantidade <= 0)
        ServerFaults::refuse(QStringLiteral("Quantidade precisa ser maior que zero!"));
    // As the maximum is capped at 250, a minimum of 251 or more is refused here too, and so is a
    // negative maximum.
    if (c.idadeMinima < 0 || c.idadeMaxima < c.idadeMinima)
        ServerFaults::refuse(QStringLiteral("Idade fim precisa ser maior ou igual a idade início!"));
}

// The days a prize keeps its winner out of new raffles; refuses a prize the company may not give.
int diasDoPremio(TDatabase &db, const QString &premio, const QString &empresa)
{
    // A prize without a company belongs to every company; otherwise it must be the caller's, and
    // it must be released. The row is read straight after the check, so this relies on refuse not
    // returning.
    TSqlQuery q(db,
                QStringLiteral("SELECT DIASSEMGANHAR FROM PREMIOS WHERE IDPREMIO = ? AND LIBERADO = '1'"
                               " AND (EMPRESA = ? OR EMPRESA IS NULL)"),
                {premio, empresa});
    if (!q.next())
        ServerFaults::refuse(QStringLiteral("Prêmio não disponível."));
    return q.value(0).toInt();
}

// A text the entry's information must contain, as a LIKE pattern taken literally.
QString padraoContendo(const QString &texto)
{
    // The escape character has to be doubled first. Done last, it would also double the marks put
    // before % and _. For example, 50%_a! becomes 50%_a!!, then 50!%_a!!, then 50!%!_a!!, and the
    // result is wrapped in a % on both sides.
    QString t = texto;
    t.replace(QLatin1Char('!'), QLatin1String("!!"));
    t.replace(QLatin1Char('%'), QLatin1String("!%"));
    t.replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

struct TParticipacao
{
    // An empty value is what tells sortear that there is no entry to mark as used.
    QString entrada; // the registration (empty for a participation)
    QVariant inscritoEm, inscritoPor;
};

// One row per entry of the listeners the settings admit, by listener code.
void lerParticipantes(TDatabase &db, const TConfiguracao &c, const QString &empresa,
                      std::vector<SorteioRegras::TEntrada> &entradas, std::vector<TParticipacao> &detalhes)
{
    // Builds one SELECT for both sources. The two column lists must keep the same order and number
    // of columns, because the loop at the end reads them by position whichever source was chosen.
    const bool inscricoes = !c.porParticipacao;
    QString sql = inscricoes ? QStringLiteral("SELECT O.CODIGO, O.NOME, O.TELEFONE, O.VENCIMENTOSORTEIO, I.ID,"
                                              " I.DATA_HORA, I.INSCRITO_POR FROM PROMOCOES_INSCRICOES I")
                             : QStringLiteral("SELECT O.CODIGO, O.NOME, O.TELEFONE, O.VENCIMENTOSORTEIO, I.ID,"
                                              " I.DATAHORA, I.ATENDENTE FROM PARTICIPACOES I");
    sql += QStringLiteral(" JOIN OUVINTES O ON O.CODIGO = I.OUVINTE");
    // The listener holds a district, the district its city and the city its region. A city filter
    // therefore needs the first join, and a region filter needs both.
    if (!c.cidade.isEmpty() || !c.praca.isEmpty())
        sql += QStringLiteral(" LEFT JOIN BAIRROS B ON B.CODIGO = O.BAIRRO");
    if (!c.praca.isEmpty())
        sql += QStringLiteral(" LEFT JOIN TBL_CIDADE C ON C.CODIGO = B.CIDADE");
    // A listener is left out when the company has banned that telephone. The conditions and their
    // values grow side by side: each ? added to the list needs its value appended in the same
    // order.
    QStringList onde{QStringLiteral("O.EMPRESA_ID = ?"),
                     QStringLiteral("NOT EXISTS (SELECT BN.TELEFONE FROM BANIDOS BN WHERE BN.EMPRESA_ID = O.EMPRESA_ID"
                                    " AND BN.TELEFONE = O.TELEFONE)")};
    QVariantList valores{empresa};
    // The column name goes into the SQL as text because a name cannot be bound as a value. It is
    // one of two constants and does not come from the client.
    const char *quando = inscricoes ? "I.DATA_HORA" : "I.DATAHORA";
    if (inscricoes) {
        // An entry already marked with a raffle was used up and does not come back, unless that
        // raffle is cancelled and the mark cleared. Participations have no such mark and can count
        // again in a later raffle.
        onde << QStringLiteral("I.SORTEIO_ID IS NULL") << QStringLiteral("I.PROMOCAO_ID = ?")
             << QStringLiteral("I.EMPRESA_ID = ?");
        valores << c.promocao << empresa;
    } else {
        onde << QStringLiteral("I.EMPRESA = ?");
        valores << empresa;
    }
    if (c.inicio.isValid()) {
        onde << QStringLiteral("%1 >= ?").arg(QLatin1String(quando));
        valores << c.inicio;
    }
    if (c.fim.isValid()) {
        // The end is inclusive to the moment, not to the day: an end at 00:00 takes in nothing
        // later on that day.
        onde << QStringLiteral("%1 <= ?").arg(QLatin1String(quando));
        valores << c.fim;
    }
    if (!c.cidade.isEmpty()) {
        onde << QStringLiteral("B.CIDADE = ?");
        valores << c.cidade;
    }
    if (!c.praca.isEmpty()) {
        onde << QStringLiteral("C.PRACA_ID = ?");
        valores << c.praca;
    }
    if (c.somenteRg)
        onde << QStringLiteral("O.RG IS NOT NULL AND O.RG <> ''");
    if (c.somentePassaporte)
        onde << QStringLiteral("O.PASSAPORTE <> '0'");
    // Participations have no information column, so the text is ignored for them instead of
    // breaking the query.
    if (!c.info.isEmpty() && inscricoes) {
        onde << QStringLiteral("I.INFORMACOES LIKE ? ESCAPE '!'");
        valores << padraoContendo(c.info);
    }
    // With the full range no condition is added, so listeners without a birth date still take
    // part. As soon as one limit is set, a NULL birth date fails the comparison and the listener
    // is out.
    if (c.idadeMinima != 0 || c.idadeMaxima != 250) {
        // Born from the day after the (maximum + 1)th birthday back to the minimum one.
        const QDate hoje = QDate::currentDate();
        // For ages 18 to 30 on 15 June 2030, the births run from 16 June 1999 up to, but not
        // including, 16 June 2012. Who was born on 16 June 1999 turns 31 tomorrow and is still in;
        // who was born on 15 June 2012 turns 18 today and is in as well.
        onde << QStringLiteral("O.DATANASCIMENTO >= ?") << QStringLiteral("O.DATANASCIMENTO < ?");
        valores << QDateTime(hoje.addYears(-(c.idadeMaxima + 1)).addDays(1), QTime(0, 0))
                << QDateTime(hoje.addYears(-c.idadeMinima).addDays(1), QTime(0, 0));
    }
    // Any other value, such as an empty text or "Ambos", adds no condition and admits both.
    if (c.sexo.compare(u"Feminino", Qt::CaseInsensitive) == 0)
        onde << QStringLiteral("O.SEXO = 'F'");
    else if (c.sexo.compare(u"Masculino", Qt::CaseInsensitive) == 0)
        onde << QStringLiteral("O.SEXO = 'M'");
    sql += QStringLiteral(" WHERE ") + onde.join(QStringLiteral(" AND "));
    // The date as second key puts a listener's earliest entry first, which is the one sortear
    // stores for the participant.
    sql += QStringLiteral(" ORDER BY O.CODIGO, %1").arg(QLatin1String(quando));
    TSqlQuery q(db, sql, valores);
    while (q.next()) {
        const QVariant venc = q.value(3);
        // Both lists get one element per row, so the same index means the same entry in each;
        // sortear depends on this. The code is trimmed because a CHAR column may come padded, and
        // it is compared later with the winners' codes.
        entradas.push_back({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
                            venc.isNull() ? QDateTime() : venc.toDateTime()});
        detalhes.push_back({inscricoes ? q.value(4).toString() : QString(), q.value(5), q.value(6)});
    }
}

// Stores one winner row, blocks the listener for `dias` days from `agora` (keeping the date it
// had for a cancel) and takes the prize out of stock.
void gravarGanhador(TDatabase &db, const QString &sorteio, const QString &ouvinte, int dias, const QDateTime &agora)
{
    // Read before the update below overwrites it. cancelarSorteio puts this date back from
    // VENCIMENTO_ANTERIOR, and NULL there means that the listener had no block.
    const QVariant anterior =
        TSqlQuery::scalar(db, QStringLiteral("SELECT VENCIMENTOSORTEIO FROM OUVINTES WHERE CODIGO = ?"), {ouvinte});
    const QString codigo = Guid::create();
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO SORTEADOS (CODIGO, SORTEIO_ID, OUVINTE, ENTREGUE, VENCIMENTO_ANTERIOR)"
                                   " VALUES (?, ?, ?, '0', ?)"),
                    {codigo, sorteio, ouvinte, anterior.isNull() ? QVariant() : anterior});
    const QDateTime ate = agora.addDays(dias);
    // A block is extended but not shortened. With 30 days, a listener blocked for 10 more goes to
    // 30, and one blocked for 45 more stays at 45. With 0 days the date is not touched.
    if (dias > 0 && (anterior.isNull() || anterior.toDateTime() < ate))
        TSqlQuery::exec(db, QStringLiteral("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ? WHERE CODIGO = ?"),
                        {ate, ouvinte});
    // The call gets the winner row's code and not the prize, so the row has to be stored before
    // it.
    AcertarMovimento(db, codigo, QStringLiteral("0"));
}

void publicar(TServerContext &context, const QString &cliente)
{
    // Tells which lists have changed, so call it after the commit: a client that reads again
    // earlier would still get the old rows. An operation that changes a further list needs its
    // provider's name here.
    for (const char *p : {"dspSorteio", "dspPremiados", "dspPremio", "dspMovPremio", "dspProximoSorteio",
                          "dspParticipantes", "dspOuvintes"})
        context.publishChange(QString::fromLatin1(p), cliente);
}

// Sortear(in Sorteio, out SorteioID): the draw in the server's time over the participant list.
void sortear(TServerContext &context, TRpcCall &call)
{
    // The right and the settings are checked before the transaction opens. Inside it come the
    // days, the participants, the draw and the writes, with the commit as the last step, so a
    // refusal on the way leaves before the commit.
    const TSession session = context.requireSession(call.clientId());
    TDatabase &db = context.db();
    ExigirDireito(db, session, D::Sortear);
    const TConfiguracao c = lerConfiguracao(call.in().asRecord(QStringLiteral("Sorteio")));
    validar(c);
    const QString empresa = session.companyId;
    const QString id = Guid::create();
    {
        TScopedTransaction tx(db);
        int dias = diasDoPremio(db, c.premio, empresa);
        TSqlQuery promo(db,
                        QStringLiteral("SELECT DIASSEMGANHAR FROM PROMOCOES WHERE PROMOCAO_ID = ?"
                                       " AND (EMPRESA = ? OR EMPRESA IS NULL)"),
                        {c.promocao, empresa});
        if (!promo.next())
            ServerFaults::refuse(QStringLiteral("Promoção não encontrada."));
        // The longer of the two waits counts: 30 days for the prize and 90 for the promotion give
        // 90. This figure is stored with the raffle and used for each winner's block.
        dias = std::max(dias, promo.value(0).toInt());
        std::vector<SorteioRegras::TEntrada> entradas;
        std::vector<TParticipacao> detalhes;
        lerParticipantes(db, c, empresa, entradas, detalhes);
        // One moment serves the whole raffle: the draw, the stored time and the start of the
        // winners' blocks.
        const QDateTime agora = QDateTime::currentDateTime();
        // A company parameter, and not the client, decides how the draw is told to treat listeners
        // who are still blocked.
        const bool bloqueados = ParametroLigado(db, QStringLiteral("OuvintesSortearBloqueados"), empresa);
        const auto ganhadores =
            SorteioRegras::Sortear(entradas, c.quantidade, agora, bloqueados, SorteioRegras::Fonte());
        // QUANTIDADE_OUVINTES holds the number asked for, not the number of winners found. The '1'
        // for AUTOMATICO tells a draw from a prize given by hand, which stores '0'.
        TSqlQuery::exec(
            db,
            QStringLiteral("INSERT INTO SORTEIOS (SORTEIO_ID, EMPRESA_ID, PROMOCAO_ID, PREMIO_ID, QUANTIDADE_OUVINTES,"
                           " AUTOMATICO, REALIZADO_EM, REALIZADO_POR, IDADE_MINIMA, IDADE_MAXIMA, SEXO, CIDADE_ID,"
                           " PRACA_ID, INFO_ADICIONAL, SOMENTE_RG, SOMENTE_PASSAPORTE, EXCLUIR_INSCRICOES,"
                           " DIAS_SEM_GANHAR, POR_PARTICIPACAO, PARTICIPACAO_INICIO, PARTICIPACAO_FIM)"
                           " VALUES (?, ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id,
             empresa,
             c.promocao,
             c.premio,
             c.quantidade,
             agora,
             session.userId,
             c.idadeMinima,
             c.idadeMaxima,
             c.sexo.isEmpty() ? QStringLiteral("Ambos") : c.sexo,
             c.cidade.isEmpty() ? QVariant() : QVariant(c.cidade),
             c.praca.isEmpty() ? QVariant() : QVariant(c.praca),
             c.info.isEmpty() ? QVariant() : QVariant(c.info),
             c.somenteRg ? "1" : "0",
             c.somentePassaporte ? "1" : "0",
             c.excluirInscricoes ? "1" : "0",
             dias,
             c.porParticipacao ? "1" : "0",
             c.inicio.isValid() ? QVariant(c.inicio) : QVariant(),
             c.fim.isValid() ? QVariant(c.fim) : QVariant()});
        // Filled completely before the entries are walked, since the loop below must know of each
        // entry whether its listener won.
        QSet<QString> vencedores;
        for (const SorteioRegras::TGanhador &g : ganhadores) {
            gravarGanhador(db, id, g.codigo, dias, agora);
            vencedores.insert(g.codigo);
        }
        // Each listener once among the participants, with the first entry; a winner's entries
        // (all of them, with "Excluir Inscrições") leave the next raffle.
        QSet<QString> vistos;
        // Take entries A, A, B with A as the winner: A and B are stored once each as participants,
        // and both of A's entries are marked with this raffle. B's entry stays free, unless
        // "Excluir Inscrições" is on.
        for (std::size_t i = 0; i < entradas.size(); ++i) {
            const QString &ouvinte = entradas[i].codigo;
            if (!vistos.contains(ouvinte)) {
                vistos.insert(ouvinte);
                TSqlQuery::exec(
                    db,
                    QStringLiteral("INSERT INTO SORTEIOS_PARTICIPANTES (SORTEIO_ID, OUVINTE_ID, INSCRITO_EM,"
                                   " INSCRITO_POR) VALUES (?, ?, ?, ?)"),
                    {id, ouvinte, detalhes[i].inscritoEm, detalhes[i].inscritoPor});
            }
            // This mark is the one lerParticipantes filters on, and cancelarSorteio finds the
            // entries to free by it.
            if (!detalhes[i].entrada.isEmpty() && (c.excluirInscricoes || vencedores.contains(ouvinte)))
                TSqlQuery::exec(db, QStringLiteral("UPDATE PROMOCOES_INSCRICOES SET SORTEIO_ID = ? WHERE ID = ?"),
                                {id, detalhes[i].entrada});
        }
        tx.commit();
    }
    call.setOut(QStringLiteral("SorteioID"), RpcValue::fromString(id));
    publicar(context, call.clientId());
}

// CancelarSorteio(in SorteioID): right 38 or 37; the raffle stays, cancelled; its entries wait for the next
// raffle again, and the winners not yet given their prize are unblocked and the prize is back
// in stock.
void cancelarSorteio(TServerContext &context, TRpcCall &call)
{
    // Undoes what sortear or realizarPremiacaoManual stored. Participants and winner rows are
    // kept, so the cancelled raffle can still be looked at.
    const TSession session = context.requireSession(call.clientId());
    TDatabase &db = context.db();
    // Discarded after the draw (37) or cancelled from the raffles held (38).
    if (!TemDireito(db, session, D::SorteiosRealizados))
        ExigirDireito(db, session, D::Sortear);
    const QString id = call.in().asString(QStringLiteral("SorteioID")).trimmed();
    {
        TScopedTransaction tx(db);
        // The company is part of the search, so another company's raffle is reported as not found.
        TSqlQuery s(db, QStringLiteral("SELECT CANCELADO_EM FROM SORTEIOS WHERE SORTEIO_ID = ? AND EMPRESA_ID = ?"),
                    {id, session.companyId});
        if (!s.next())
            ServerFaults::refuse(QStringLiteral("Sorteio não encontrado."));
        // A second cancel has to stop here: it would give the prize back to the stock twice and
        // could overwrite a block set since the first one.
        if (!s.value(0).isNull())
            ServerFaults::refuse(QStringLiteral("Este sorteio já foi cancelado."));
        TSqlQuery::exec(db,
                        QStringLiteral("UPDATE SORTEIOS SET CANCELADO_EM = ?, CANCELADO_POR = ? WHERE SORTEIO_ID = ?"),
                        {QDateTime::currentDateTime(), session.userId, id});
        TSqlQuery::exec(db, QStringLiteral("UPDATE PROMOCOES_INSCRICOES SET SORTEIO_ID = NULL WHERE SORTEIO_ID = ?"),
                        {id});
        struct TGanho
        {
            QString codigo, ouvinte;
            QVariant anterior;
        };
        std::vector<TGanho> ganhos;
        // A prize already delivered stays with its winner: that winner keeps the block, and the
        // stock is not touched. The rows are gathered first and changed in a second loop, so that
        // nothing is updated while the query is still being read.
        TSqlQuery w(db,
                    QStringLiteral("SELECT CODIGO, OUVINTE, VENCIMENTO_ANTERIOR FROM SORTEADOS"
                                   " WHERE SORTEIO_ID = ? AND ENTREGUE <> '1'"),
                    {id});
        while (w.next())
            ganhos.push_back({w.value(0).toString(), w.value(1).toString(), w.value(2)});
        for (const TGanho &g : ganhos) {
            // Puts back the date from before the raffle, where NULL clears the block. A listener
            // who had 10 days left and was moved to 30 gets the earlier date again.
            TSqlQuery::exec(db, QStringLiteral("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ? WHERE CODIGO = ?"),
                            {g.anterior.isNull() ? QVariant() : g.anterior, g.ouvinte});
            AcertarMovimento(db, g.codigo, QStringLiteral("3"));
        }
        tx.commit();
    }
    publicar(context, call.clientId());
}

// RealizarPremiacaoManual(in OuvinteID, in PremioID, out SorteioID): a prize given without a
// draw; a listener still blocked only while "PermitirBloqueadosManual" is on (the client asked
// the operator).
void realizarPremiacaoManual(TServerContext &context, TRpcCall &call)
{
    // Follows the path of a draw with a single winner chosen by the operator, and shares
    // gravarGanhador with it, so the block, the stock and a later cancel work the same way.
    const TSession session = context.requireSession(call.clientId());
    TDatabase &db = context.db();
    ExigirDireito(db, session, D::Premiados);
    const QString ouvinte = call.in().asString(QStringLiteral("OuvinteID")).trimmed();
    const QString premio = call.in().asString(QStringLiteral("PremioID")).trimmed();
    if (ouvinte.isEmpty())
        ServerFaults::refuse(QStringLiteral("Você precisa selecionar um ouvinte!"));
    if (premio.isEmpty())
        ServerFaults::refuse(QStringLiteral("Você precisa selecionar um prêmio!"));
    const QString id = Guid::create();
    {
        TScopedTransaction tx(db);
        // The listener must belong to the session's company; the date read here also serves the
        // block check.
        TSqlQuery o(db, QStringLiteral("SELECT VENCIMENTOSORTEIO FROM OUVINTES WHERE CODIGO = ? AND EMPRESA_ID = ?"),
                    {ouvinte, session.companyId});
        if (!o.next())
            ServerFaults::refuse(QStringLiteral("Ouvinte não encontrado."));
        const QDateTime agora = QDateTime::currentDateTime();
        // A block that ends exactly now no longer holds. The parameter is looked up only for a
        // listener who is still blocked.
        if (!o.value(0).isNull() && o.value(0).toDateTime() > agora
            && !ParametroLigado(db, QStringLiteral("PermitirBloqueadosManual"), session.companyId))
            ServerFaults::refuse(QStringLiteral("Desculpe, este ouvinte não pode ser premiado antes de %1.")
                                     .arg(o.value(0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
        // There is no promotion here, so the prize's own days count alone.
        const int dias = diasDoPremio(db, premio, session.companyId);
        // Promotion, filters and period stay out of the row, and the quantity is fixed at 1.
        TSqlQuery::exec(db,
                        QStringLiteral("INSERT INTO SORTEIOS (SORTEIO_ID, EMPRESA_ID, PREMIO_ID, QUANTIDADE_OUVINTES,"
                                       " AUTOMATICO, REALIZADO_EM, REALIZADO_POR, DIAS_SEM_GANHAR)"
                                       " VALUES (?, ?, ?, 1, '0', ?, ?, ?)"),
                        {id, session.companyId, premio, agora, session.userId, dias});
        gravarGanhador(db, id, ouvinte, dias, agora);
        tx.commit();
    }
    call.setOut(QStringLiteral("SorteioID"), RpcValue::fromString(id));
    publicar(context, call.clientId());
}

} // namespace
} // namespace SorteioServidor

// Adds the prize area's own providers and then the three raffle lists. A provider defined above is
// unknown to the registry until it is added here.
void registerPremiosProviders(TProviderRegistry &registry)
{
    using namespace SorteioServidor;
    PremiosServidor::RegistrarProvidersPremios(registry);
    registry.add(sorteioProvider());
    registry.add(sorteadoProvider());
    registry.add(participanteProvider());
}

// Ties the operation names the client calls to their handlers. The names are part of the protocol,
// so renaming one here breaks the callers, while the C++ functions can be renamed freely.
std::vector<TAreaOperation> premiosOperacoes()
{
    using namespace SorteioServidor;
    const QString s = QStringLiteral("OuvintesService");
    return {PremiosServidor::OperacaoAtualizarEstoque(),
            {s, QStringLiteral("Sortear"), sortear},
            {s, QStringLiteral("CancelarSorteio"), cancelarSorteio},
            {s, QStringLiteral("RealizarPremiacaoManual"), realizarPremiacaoManual}};
}
