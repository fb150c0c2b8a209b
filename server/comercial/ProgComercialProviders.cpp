// The providers of the day's commercial schedule: "dspComercial" (the insertions of a period
// with the names and rules of their titles, materials, vignettes, contracts and clients joined in),
// "dspListaBreaks" (the break lists; a new list with ORIGEM_COPIA gets the breaks of that
// list), "dspBreaks" (the breaks of the lists) and "dspSaldoInsercoes" (a contract's balance of
// insertions per program and format).

#include "ProgComercialArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/ProviderService.h"
#include "server/Providers.h"
#include "server/ScheduleEvents.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// The value is taken from the session, not sent by the client; the fixedWhere of the four
// providers below filters on it.
const TProviderParam progComEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Right 19 is what the schedule, list and break providers ask for to insert, modify and remove;
// their reads take anySession.
TAccess progComDireito()
{
    return TAccess{TAccess::akRight, ProgComercialDireitos::AlterarProgramacaoComercial};
}

// The read-only rule of the client, kept by the server: a day before today, or today a break
// that started more than the tolerance ago at a station with breaks, is not written unless the
// company programs past days.
void progComExigirGravavel(const TRowContext &ctx, const QDate &dia, const QTime &horario)
{
    // The clock is read once, so the date and the time of day below belong to the same instant.
    // Two readings around midnight could pair the old date with the new day's time.
    const QDateTime agora = ProgComercialRegras::Agora();
    const int inicio = horario.msecsSinceStartOfDay() / 1000;
    const int agoraSegundos = agora.time().msecsSinceStartOfDay() / 1000;
    // With the tolerance of 60 seconds, a break of 10:00:00 (36000) is still writable at 10:01:00,
    // as 36060 < 36060 is false, and is past at 10:01:01. The setting is queried last, so a future
    // day costs no query. Where it is on, the whole of today stays writable.
    const bool passado =
        dia < agora.date()
        || (dia == agora.date() && inicio + ProgComercialRegras::ToleranciaSegundos < agoraSegundos
            && !ProgComercialRegras::ParametroEmpresa(ctx.db, ctx.session.companyId, "ProgramacaoComercialSemBreaks"));
    // The setting that opens past days is read only once the row is known to be past, and it lifts
    // both cases: earlier days and today's started breaks.
    if (passado && !ProgComercialRegras::ParametroEmpresa(ctx.db, ctx.session.companyId, "ProgramarComDataRetroativa"))
        ServerFaults::refuse(QStringLiteral("Breaks no passado não podem ser alterados!"));
}

// Collects the change notice of a day in the caller's list. A call that writes twenty insertions
// of one day leaves one notice, because an equal text is not added twice. Without a list, or with
// an invalid day, it does nothing.
void progComAnunciar(const TRowContext &ctx, const QDate &dia)
{
    if (ctx.announcements && dia.isValid()) {
        const QString texto = TextoAlteracaoProgramacao(ctx.session.companyId, ProgComercial, dia);
        if (!ctx.announcements->contains(texto))
            ctx.announcements->append(texto);
    }
}

// The stored row's day and time, read from the table (a delta's old dates are not compared).
bool progComArmazenada(TDatabase &db, const QString &id, QDate &dia, QTime &horario)
{
    // When the row is gone the function answers false and leaves dia and horario as the caller
    // passed them. The day is taken from DATA, and HORARIO gives just its time of day.
    TSqlQuery q(db, QStringLiteral("SELECT DATA, HORARIO FROM PROG_COMERCIAL WHERE ID = ?"), {id});
    if (!q.next())
        return false;
    dia = TProviderService::readDateTime(q.value(0)).date();
    horario = TProviderService::readDateTime(q.value(1)).time();
    return true;
}

// Builds the schedule's definition. The col and keyCol columns belong to PROG_COMERCIAL itself,
// while the readCol ones come from the joined tables. The joins are LEFT joins, so an insertion
// without a title, material, vignette or program is still listed, with nulls in their columns.
TProviderDef progComProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspComercial");
    // The title's contract names the client; a filler material without a title names its own.
    p.from = QStringLiteral("FROM PROG_COMERCIAL C"
                            " LEFT JOIN PROGRAMAS P ON P.PROGRAMA_ID = C.PROGRAMA_ID"
                            " LEFT JOIN TITULO T ON T.CODIGO = C.TITULO_ID"
                            " LEFT JOIN CONTRATOS K ON K.ID = T.CONTRATO"
                            " LEFT JOIN TEXTOS X ON X.CODIGO = C.TEXTO_ID"
                            " LEFT JOIN CLIENTES CL ON CL.CODIGO = COALESCE(K.CLIENTE, X.CLIENTE_ID)"
                            " LEFT JOIN RAMO R ON R.RAMO_ID = T.RAMO_ID"
                            " LEFT JOIN LOCUTORES LC ON LC.CODIGO = X.LOCUTOR"
                            " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                            // A vignette insertion names its vignette: the title, file and time are the vignette's.
                            " LEFT JOIN VINHETAS V ON V.CODIGO = C.VINHETA_ID AND V.EMPRESA_ID = C.EMPRESA"
                            // A filler material placed without a title carries its filler's theme (one filler per
                            // material and company), so the one-theme-per-break rule holds after a reload.
                            " LEFT JOIN CALHAU CH ON CH.MATERIAL_ID = C.TEXTO_ID AND CH.EMPRESA_ID = C.EMPRESA"
                            " AND (C.TITULO_ID IS NULL OR C.TITULO_ID = '')");
    // Both ends of each range are included. HORARIO is compared as a whole timestamp, date part
    // too, so the client's two HORARIO bounds must carry dates that fit the stored ones and not a
    // bare time of day.
    p.fixedWhere = QStringLiteral("C.EMPRESA = :PEMPRESA AND C.DATA >= :DATA_INICIO AND C.DATA <= :DATA_FIM"
                                  " AND C.HORARIO >= :HORARIO_INICIO AND C.HORARIO <= :HORARIO_FIM");
    // Day, break, then index in the break. This is the column order of IDX_PROG_COMERCIAL_DIA
    // after EMPRESA, which fixedWhere holds to one value, so a change here can cost the index's
    // help with sorting.
    p.orderBy = QStringLiteral("C.DATA, C.HORARIO, C.POSICAO");
    p.params = {progComEmpresa,
                {QStringLiteral("DATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("DATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("HORARIO_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("HORARIO_FIM"), T::ftTimeStamp, TParamSource::psClient}};
    // DATA, POSICAO and HORARIO are NOT NULL without a default in the table, and insertDefaults
    // has no value for them, so they are marked as required.
    TProviderColumn data = col("DATA", "C.DATA", T::ftTimeStamp, 0);
    data.required = true;
    TProviderColumn posicao = col("POSICAO", "C.POSICAO", T::ftSmallint, 0);
    posicao.required = true;
    TProviderColumn horarioCol = col("HORARIO", "C.HORARIO", T::ftTimeStamp, 0);
    horarioCol.required = true;
    // TEMPO takes the first time found in the order material, vignette, format: a material of 30
    // wins over a format of 15, and a title placed without a material shows the format's 15.
    // TITULO and ARQUIVO fall back to the vignette in the same way.
    p.columns = {
        keyCol("ID", "C.ID"),
        data,
        posicao,
        col("TITULO_ID", "C.TITULO_ID", T::ftString, 38),
        col("TEXTO_ID", "C.TEXTO_ID", T::ftString, 38),
        readCol("CONTRATO_NUMERO", "K.NUMERO", T::ftString, 20),
        readCol("CONTRATO_ID", "T.CONTRATO", T::ftFixedChar, 38),
        readCol("RAMO_ID", "T.RAMO_ID", T::ftString, 38),
        readCol("RAMO_ATIVIDADE", "R.DESCRICAO", T::ftString, 50),
        readCol("TITULO", "COALESCE(T.DESCRICAO, V.DESCRICAO)", T::ftString, 38),
        readCol("TEMPO", "COALESCE(X.TEMPO, V.TEMPO, F.TEMPO)", T::ftInteger, 0),
        readCol("TEXTO", "X.DESCRICAO", T::ftString, 50),
        col("CALHAU", "C.CALHAU", T::ftFixedChar, 1),
        readCol("ARQUIVO", "COALESCE(X.ARQUIVO, V.ARQUIVO)", T::ftString, 50),
        readCol("LOCUTOR", "X.LOCUTOR", T::ftString, 38),
        col("VINHETA_ID", "C.VINHETA_ID", T::ftString, 38),
        col("TIPO", "C.TIPO", T::ftFixedChar, 1),
        col("EMPRESA", "C.EMPRESA", T::ftString, 38),
        horarioCol,
        col("DETERMINADO", "C.DETERMINADO", T::ftFixedChar, 1),
        readCol("LOCUTOR_NOME", "LC.LOCUTOR", T::ftString, 50),
        readCol("FORMATO_ID", "T.FORMATO_ID", T::ftFixedChar, 38),
        readCol("CLIENTE_ID", "CL.CODIGO", T::ftString, 38),
        readCol("CLIENTE_NOME", "CL.NOMEFANTASIA", T::ftString, 50),
        readCol("REGRA_RAMO", "T.REGRA_RAMO", T::ftFixedChar, 1),
        col("ORDEM", "C.ORDEM", T::ftFixedChar, 1),
        readCol("PROGRAMA_NOME", "P.DESCRICAO", T::ftString, 30),
        col("PROGRAMA_ID", "C.PROGRAMA_ID", T::ftString, 38),
        readCol("TITULO_ASSOCIADO", "T.TITULO_ASSOCIADO", T::ftString, 38),
        readCol("TITULO_POSICAO", "T.POSICAO", T::ftInteger, 0),
        readCol("TITULO_CALHAU", "T.CALHAU", T::ftFixedChar, 1),
        readCol("UTILIZAR_AUDIO", "X.UTILIZAR_AUDIO", T::ftFixedChar, 1),
        col("FIXO", "C.FIXO", T::ftString, 1),
        readCol("AO_VIVO", "F.AO_VIVO", T::ftFixedChar, 1),
        readCol("NAO_COLAR_VINHETA", "T.NAO_COLAR_VINHETA", T::ftFixedChar, 1),
        readCol("CLIENTE_COR", "CL.COR_COMERCIAL", T::ftInteger, 0),
        readCol("CALHAU_TEMA", "CH.TEMA", T::ftString, 50),
        readCol("RAMO2_ID", "T.RAMO2_ID", T::ftFixedChar, 38),
        readCol("RAMO3_ID", "T.RAMO3_ID", T::ftFixedChar, 38),
    };
    p.table = QStringLiteral("PROG_COMERCIAL");
    p.companyColumn = QStringLiteral("EMPRESA");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    p.insert = p.modify = p.remove = progComDireito();
    // The same values as the table's own defaults. TIPO "0" with CALHAU "0" is also what
    // dspSaldoInsercoes counts, so an insertion sent with a title but without these fields is
    // counted against its contract.
    p.insertDefaults = {{QStringLiteral("CALHAU"), QStringLiteral("0")},
                        {QStringLiteral("DETERMINADO"), QStringLiteral("0")},
                        {QStringLiteral("FIXO"), QStringLiteral("0")},
                        {QStringLiteral("TIPO"), QStringLiteral("0")},
                        {QStringLiteral("ORDEM"), QStringLiteral("L")}};
    // The positions are looked up once p.columns is filled, and the hooks capture them by value
    // because p is local to this function.
    const int idCol = p.columnIndex(QStringLiteral("ID"));
    const int dataCol = p.columnIndex(QStringLiteral("DATA"));
    const int horaCol = p.columnIndex(QStringLiteral("HORARIO"));
    // Runs for inserts and updates alike; an empty old means an insert. An update has to pass the
    // date rule twice, so moving an insertion from tomorrow to yesterday gets through the first
    // check and is refused by the second.
    p.beforeWrite = [idCol, dataCol, horaCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                              const std::vector<TVariant> &old) {
        QDate dia;
        QTime horario;
        if (!old.empty()) {
            // The row as stored now must be writable, and so must the place it moves to.
            const QString id = old[std::size_t(idCol)].toString();
            if (progComArmazenada(ctx.db, id, dia, horario)) {
                progComExigirGravavel(ctx, dia, horario);
                // The day the insertion leaves is announced as well as the one it reaches. When
                // both are the same day, progComAnunciar keeps a single notice.
                progComAnunciar(ctx, dia);
            }
        }
        // An unassigned field in an update means it was not changed, so the day read from the
        // table stands in for it. If just HORARIO changes, the new time is checked against the
        // stored day. An insert has no stored row and goes through finalValue. This needs
        // progComArmazenada to have run first.
        const TVariant novoDia = row[std::size_t(dataCol)].isUnassigned() && !old.empty()
                                     ? TVariant(TDateTime::fromDate(dia))
                                     : finalValue(row, old, dataCol);
        // The time follows the same rule: an update of DATA alone is checked with the stored time
        // on the new day.
        const TVariant novoHorario = row[std::size_t(horaCol)].isUnassigned() && !old.empty()
                                         ? TVariant(TDateTime::fromTime(horario))
                                         : finalValue(row, old, horaCol);
        // Catches an insert that lacks either value and an update that sets one to null, before
        // the conversions below.
        if (novoDia.isNullOrUnassigned() || novoHorario.isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Inserção sem data ou horário."));
        const QDate d = novoDia.toDateTime().date();
        // The first toDateTime gets the variant's TDateTime and the second turns it into Qt's
        // type, for its time of day. The date part of HORARIO is not looked at here: the rule
        // takes the day from DATA.
        progComExigirGravavel(ctx, d, novoHorario.toDateTime().toDateTime().time());
        progComAnunciar(ctx, d);
    };
    // Deleting goes by the stored day and time too, not by those the client sent. A row that no
    // longer exists has nothing to check or announce.
    p.beforeDelete = [idCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        QDate dia;
        QTime horario;
        if (progComArmazenada(ctx.db, old[std::size_t(idCol)].toString(), dia, horario)) {
            progComExigirGravavel(ctx, dia, horario);
            progComAnunciar(ctx, dia);
        }
    };
    return p;
}

// Builds the break lists' definition. Besides plain editing, its insert can fill the new list with
// the breaks of an existing one, so the client need not send them again.
TProviderDef progComListasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspListaBreaks");
    p.from = QStringLiteral("FROM LISTAS_BREAKS L");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("L.DESCRICAO");
    p.params = {progComEmpresa};
    TProviderColumn descricao = labelled(col("DESCRICAO", "L.DESCRICAO", T::ftString, 50), QStringLiteral("Descrição"));
    descricao.required = true;
    // The list a new list is copied from: taken by the insert, never stored.
    TProviderColumn origemCopia = col("ORIGEM_COPIA", "CAST(NULL AS CHAR(38))", T::ftString, 38, false);
    origemCopia.hidden = true;
    // The column is a constant NULL in the select and does not exist in LISTAS_BREAKS, so there is
    // no stored value to compare it with.
    origemCopia.compare = false;
    p.columns = {hidden(keyCol("CODIGO", "L.CODIGO", T::ftString)), descricao, origemCopia,
                 hidden(col("EMPRESA_ID", "L.EMPRESA_ID", T::ftString, 38))};
    p.table = QStringLiteral("LISTAS_BREAKS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    // Removing a list needs no hook for its breaks: the reference in BREAKS_LISTA is declared ON
    // DELETE CASCADE, so they go with it.
    p.insert = p.modify = p.remove = progComDireito();
    const int codigoCol = p.columnIndex(QStringLiteral("CODIGO"));
    const int origemCol = p.columnIndex(QStringLiteral("ORIGEM_COPIA"));
    // The copy is one INSERT from a SELECT that swaps the source's code for the new one, so row
    // must already hold CODIGO here. A source with breaks at 0800 and 0930 gives two rows with the
    // same CONTRATO and REDE. As the key is CODIGOLISTA with HORA, a client that also sends an
    // 0800 break for the new list would collide with the copied one.
    p.beforeWrite = [codigoCol, origemCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                           const std::vector<TVariant> &old) {
        // Copying belongs to the insert alone; an ORIGEM_COPIA sent with an update is ignored.
        if (!old.empty() || row[std::size_t(origemCol)].isNullOrUnassigned())
            return;
        // The codes are CHAR(38) in the table and may arrive padded with blanks. A value of
        // nothing but blanks counts as no source.
        const QString origem = row[std::size_t(origemCol)].toString().trimmed();
        if (origem.isEmpty())
            return;
        const QVariant empresa = TSqlQuery::scalar(
            ctx.db, QStringLiteral("SELECT EMPRESA_ID FROM LISTAS_BREAKS WHERE CODIGO = ?"), {origem});
        // A source that does not exist and one of another company get the same answer. The company
        // is trimmed because EMPRESA_ID is a padded CHAR(38).
        if (!empresa.isValid() || empresa.toString().trimmed() != ctx.session.companyId)
            ServerFaults::refuse(QStringLiteral("Lista de breaks de origem não encontrada."));
        // The breaks wait for their list's row, which the insert writes next (the reference
        // is checked at the commit).
        TSqlQuery::exec(ctx.db,
                        QStringLiteral("INSERT INTO BREAKS_LISTA (CODIGOLISTA, HORA, CONTRATO, REDE)"
                                       " SELECT ?, HORA, CONTRATO, REDE FROM BREAKS_LISTA WHERE CODIGOLISTA = ?"),
                        {row[std::size_t(codigoCol)].toString(), origem});
    };
    return p;
}

// The list of a break row must be one of the session's company.
void progComExigirListaDaEmpresa(const TRowContext &ctx, const TVariant &lista)
{
    const QVariant empresa = TSqlQuery::scalar(
        ctx.db, QStringLiteral("SELECT EMPRESA_ID FROM LISTAS_BREAKS WHERE CODIGO = ?"), {lista.toString()});
    // A list inserted in the same call is not there yet when its breaks come first; the
    // reference is checked at the commit, and its own row is scoped by its provider.
    if (empresa.isValid() && empresa.toString().trimmed() != ctx.session.companyId)
        ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
}

// Accepts the "hhnn" form of BREAKS_LISTA.HORA: "0830" gives 8 and 30 and passes, "2400" fails on
// the hour and "830" on its length. The lower bounds matter because toInt reads signs: "-130"
// would give an hour of -1.
bool progComHoraValida(const QString &hora)
{
    if (hora.size() != 4)
        return false;
    bool okH = false, okM = false;
    const int h = hora.left(2).toInt(&okH), m = hora.mid(2).toInt(&okM);
    return okH && okM && h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

// Builds the definition of the breaks inside the lists. A break row has no company of its own, so
// both reading and writing reach the company through its list.
TProviderDef progComBreaksProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspBreaks");
    p.from = QStringLiteral("FROM BREAKS_LISTA B JOIN LISTAS_BREAKS L ON L.CODIGO = B.CODIGOLISTA");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("B.CODIGOLISTA, B.HORA");
    p.params = {progComEmpresa};
    // HORA and CODIGOLISTA together are the key, as in the table's primary key, so a list holds
    // one break per time.
    TProviderColumn hora = labelled(keyCol("HORA", "B.HORA", T::ftFixedChar, 4), QStringLiteral("Horário"));
    TProviderColumn contrato = labelled(col("CONTRATO", "B.CONTRATO", T::ftInteger, 0), QStringLiteral("Tempo (s)"));
    contrato.required = true;
    TProviderColumn rede = labelled(col("REDE", "B.REDE", T::ftFixedChar, 1), QStringLiteral("Local / Rede"));
    rede.required = true;
    // Reads as NULL in every row, since BREAKS_LISTA has no such column, and so it is left out of
    // the comparison.
    TProviderColumn dias = col("DIAS_SEMANA", "CAST(NULL AS CHAR(7))", T::ftString, 7, false);
    dias.compare = false;
    p.columns = {hidden(keyCol("CODIGOLISTA", "B.CODIGOLISTA", T::ftString)), hora, contrato, dias, rede};
    // No companyColumn is set, because the table has none. The company check therefore rests on
    // the two hooks below, and a new way of writing breaks needs the same check.
    p.table = QStringLiteral("BREAKS_LISTA");
    p.read = anySession;
    p.insert = p.modify = p.remove = progComDireito();
    p.insertDefaults = {{QStringLiteral("CONTRATO"), 1}, {QStringLiteral("REDE"), QStringLiteral("0")}};
    const int listaCol = p.columnIndex(QStringLiteral("CODIGOLISTA"));
    const int horaCol = p.columnIndex(QStringLiteral("HORA"));
    p.beforeWrite = [listaCol, horaCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                        const std::vector<TVariant> &old) {
        // On an update the list the break is in now is checked first, so a row cannot be taken out
        // of another company's list by naming one of the session's own as its new list.
        if (!old.empty())
            progComExigirListaDaEmpresa(ctx, old[std::size_t(listaCol)]);
        // The list the row goes to. On an insert this is the one check of the list; on an update
        // it is skipped when CODIGOLISTA did not change, the line above having covered it.
        if (!row[std::size_t(listaCol)].isUnassigned())
            progComExigirListaDaEmpresa(ctx, row[std::size_t(listaCol)]);
        if (!row[std::size_t(horaCol)].isUnassigned() && !progComHoraValida(row[std::size_t(horaCol)].toString()))
            ServerFaults::refuse(QStringLiteral("Horário inválido!"));
    };
    p.beforeDelete = [listaCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        progComExigirListaDaEmpresa(ctx, old[std::size_t(listaCol)]);
    };
    return p;
}

// A contract's balance of insertions per program and format: contracted are the sold, bonus and
// given-back quantities of each product times its items' quantities; programmed are the
// contract insertions (kind "0", fillers left out) of the contract's titles in the schedule,
// in the program the row names and the title's format. SALDO is contracted minus programmed.
TProviderDef progComSaldoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSaldoInsercoes");
    // Each half of the union fills one quantity and puts 0 in the other, so the outer sums give
    // both without joining products to insertions, which would multiply them. It has to be UNION
    // ALL: two insertions of the same title in one program are identical rows, and a plain UNION
    // would count them once.
    p.from = QStringLiteral("FROM (SELECT U.CONTRATO_ID, U.PROGRAMA_ID, U.FORMATO_ID, SUM(U.CONTRATADA) AS CONTRATADA,"
                            " SUM(U.PROGRAMADA) AS PROGRAMADA FROM ("
                            "  SELECT CP.CONTRATO_ID, PI.PROGRAMA_ID, PI.FORMATO_ID,"
                            "   (CP.QUANTIDADE_VENDIDA + CP.QUANTIDADE_BONIFICADA + CP.QUANTIDADE_COMPENSADA) * "
                            "PI.QUANTIDADE AS CONTRATADA,"
                            "   0 AS PROGRAMADA"
                            "  FROM CONTRATOS_PRODUTOS CP JOIN PRODUTO_ITEM PI ON PI.PRODUTO_ID = CP.PRODUTO_ID"
                            "  UNION ALL"
                            "  SELECT T.CONTRATO, C.PROGRAMA_ID, T.FORMATO_ID, 0, 1"
                            "  FROM PROG_COMERCIAL C JOIN TITULO T ON T.CODIGO = C.TITULO_ID"
                            "  WHERE C.TIPO = '0' AND C.CALHAU = '0') U"
                            " GROUP BY U.CONTRATO_ID, U.PROGRAMA_ID, U.FORMATO_ID) S"
                            " JOIN CONTRATOS K ON K.ID = S.CONTRATO_ID"
                            " LEFT JOIN CLIENTES CL ON CL.CODIGO = K.CLIENTE"
                            " LEFT JOIN PROGRAMAS P ON P.PROGRAMA_ID = S.PROGRAMA_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = S.FORMATO_ID");
    // The contract id comes from the client, so the contract's company is tested as well; another
    // company's contract gives no rows.
    p.fixedWhere = QStringLiteral("S.CONTRATO_ID = :PCONTRATO_ID AND K.EMPRESA = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DESCRICAO, F.DESCRICAO");
    p.params = {progComEmpresa, {QStringLiteral("PCONTRATO_ID"), T::ftString, TParamSource::psClient}};
    // The inner GROUP BY leaves one row per program and format within the contract, so the two ids
    // identify a row. The program can be null, for instance when it was deleted and its insertions
    // had the reference set to null.
    TProviderColumn programa = readCol("PROGRAMA_ID", "S.PROGRAMA_ID", T::ftString, 38);
    programa.key = programa.hidden = true;
    TProviderColumn formato = readCol("FORMATO_ID", "S.FORMATO_ID", T::ftString, 38);
    formato.key = formato.hidden = true;
    // A product with 10 sold, 2 bonus and 1 given back, whose item has quantity 3, contracts (10 +
    // 2 + 1) * 3 = 39; with 5 insertions programmed SALDO is 34. A program with 2 insertions and
    // nothing contracted still has its row, with a SALDO of -2.
    p.columns = {labelled(readCol("CONTRATO_NUMERO", "K.NUMERO", T::ftString, 20), QStringLiteral("Contrato")),
                 labelled(readCol("CLIENTE", "CL.NOMEFANTASIA", T::ftString, 50), QStringLiteral("Cliente")),
                 programa,
                 labelled(readCol("PROGRAMA_DESCRICAO", "P.DESCRICAO", T::ftString, 30), QStringLiteral("Programa")),
                 formato,
                 labelled(readCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50), QStringLiteral("Formato")),
                 labelled(readCol("QTDE_CONTRATADA", "S.CONTRATADA", T::ftInteger, 0), QStringLiteral("Contratadas")),
                 labelled(readCol("QTDE_PROGRAMADA", "S.PROGRAMADA", T::ftInteger, 0), QStringLiteral("Programadas")),
                 labelled(readCol("SALDO", "S.CONTRATADA - S.PROGRAMADA", T::ftInteger, 0), QStringLiteral("Saldo"))};
    // No table and no write access are set: the rows are sums, with no stored row behind them to
    // change.
    p.read = anySession;
    return p;
}

} // namespace

void registerProgComercialProviders(TProviderRegistry &registry)
{
    registry.add(progComProvider());
    registry.add(progComListasProvider());
    registry.add(progComBreaksProvider());
    registry.add(progComSaldoProvider());
}
