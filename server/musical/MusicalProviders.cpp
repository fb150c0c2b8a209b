// The song catalogue's providers: songs and their group links, the small registries, CDs,
// execution hours, music profiles and performer groups. Songs, CDs, links and profiles belong
// to the session's company; the registries are one list for all companies.

#include "MusicalArea.h"

#include "server/ConditionParser.h"
#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

namespace {

using namespace ProviderDecl;

// Every provider below whose SQL names :PEMPRESA must list this parameter. Its value is taken from
// the session and not from the client, so a caller cannot choose another company's rows by sending
// a different code.
const TProviderParam musicalSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// "Musical - Cadastro de Músicas" in the session's company, as the songs consult checks.
void musicalRequireCatalogueRight(const TRowContext &ctx)
{
    // Full access is tested first, so such a session passes even when it has no company.
    if (ctx.fullAccess)
        return;
    // The right is looked up for the session's company, not for a company named in the row.
    // Without a company there is nothing to look up, and the code falls through to the refusal.
    if (!ctx.session.companyId.isEmpty()
        && TUserStore(ctx.db).hasRight(ctx.session.userId, ctx.session.companyId, MusicalDireitos::CadastroMusicas))
        return;
    // The function returns no result, so the write and delete hooks that call it rely on deny not
    // returning; otherwise they would go on with the operation.
    ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

// The shared registers of the catalogue (styles, origins, music groups, CD categories, labels,
// execution hours, performer groups) are read by every session and written by users who may
// open the music module, whose screens edit them.
constexpr TAccess musicalRegisterWrite{TAccess::akRight, 1};

// A registry of one description: styles, origins, music groups, CD categories.
TProviderDef musicalRegistry(const char *name, const char *table, const char *alias, int size)
{
    // Builds the whole definition from a table, an alias and a length. "ESTILOS", "E" and 30 give
    // FROM ESTILOS E, ordered by E.DESCRICAO, with E.CODIGO as hidden key and a required
    // description of 30 characters.
    TProviderDef p;
    p.name = QString::fromLatin1(name);
    const QString a = QString::fromLatin1(alias);
    p.from = QStringLiteral("FROM %1 %2").arg(QString::fromLatin1(table), a);
    p.orderBy = a + QStringLiteral(".DESCRICAO");
    // keyCol and textCol take plain character pointers, so these two arrays own the text and must
    // stay alive until both calls are done.
    const QByteArray codigo = (a + QStringLiteral(".CODIGO")).toLatin1();
    const QByteArray descricao = (a + QStringLiteral(".DESCRICAO")).toLatin1();
    p.columns = {hidden(keyCol("CODIGO", codigo.constData())),
                 requiredCol(textCol("DESCRICAO", descricao.constData(), size, "Descrição"))};
    // The FROM text serves reading and carries the alias; this is the bare table that writes go
    // to. The providers below that only read leave it unset.
    p.table = QString::fromLatin1(table);
    p.read = anySession;
    // One access value for all three kinds of write. No company column is set, since the rows are
    // shared by all companies.
    p.insert = p.modify = p.remove = musicalRegisterWrite;
    return p;
}

// Labels are kept apart from musicalRegistry because their text column is NOME and not DESCRICAO;
// access and shared ownership are the same as for the other registers.
TProviderDef musicalLabelsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspGravadora");
    p.from = QStringLiteral("FROM GRAVADORAS G");
    p.orderBy = QStringLiteral("G.NOME");
    p.columns = {hidden(keyCol("CODIGO", "G.CODIGO")), requiredCol(textCol("NOME", "G.NOME", 30, "Nome"))};
    p.table = QStringLiteral("GRAVADORAS");
    p.read = anySession;
    p.insert = p.modify = p.remove = musicalRegisterWrite;
    return p;
}

// A row is a named set of execution hours: a description and seven hidden columns of 24
// characters, one per weekday from Sunday to Saturday. Songs point to it through HORASEXEC.
TProviderDef musicalHoursProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspHorasExec");
    p.from = QStringLiteral("FROM HORAS_EXEC H");
    p.orderBy = QStringLiteral("H.DESCRICAO");
    p.columns = {hidden(keyCol("CODIGO", "H.CODIGO")),
                 requiredCol(textCol("DESCRICAO", "H.DESCRICAO", 30, "Descrição"))};
    // Must run after the assignment above, which replaces the whole list. The weekdays take
    // positions 2 to 8, behind CODIGO (0) and DESCRICAO (1), and the check in beforeWrite counts
    // on that.
    for (const char *dia : {"HORASDOM", "HORASSEG", "HORASTER", "HORASQUA", "HORASQUI", "HORASSEX", "HORASSAB"}) {
        const QByteArray sql = QByteArray("H.") + dia;
        p.columns.append(hidden(col(dia, sql.constData(), T::ftFixedChar, 24)));
    }
    p.table = QStringLiteral("HORAS_EXEC");
    p.read = anySession;
    p.insert = p.modify = p.remove = musicalRegisterWrite;
    // A weekday's hours are exactly 24 characters.
    p.beforeWrite = [](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        // Starts at 2 to skip CODIGO and DESCRICAO, and takes every later column for a weekday, so
        // a column of another kind added to this provider needs this loop changed. Null or
        // unassigned days pass; a text of 23 or 25 characters is refused.
        for (std::size_t i = 2; i < row.size(); ++i)
            if (!row[i].isNullOrUnassigned() && row[i].toString().size() != 24)
                ServerFaults::refuse(QStringLiteral("As horas de execução de cada dia precisam de 24 posições."));
    };
    return p;
}

// ID is the key that songs refer to through CDS_ID, while CODIGO is the number people see, held as
// text. The ProximoNumeroCD operation parses those codes to propose the next one, so a code that
// is no number is allowed but does not count there.
TProviderDef musicalCdsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCd");
    p.from = QStringLiteral("FROM CDS C");
    p.fixedWhere = QStringLiteral("C.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("C.CODIGO");
    p.params = {musicalSessionCompany};
    p.columns = {hidden(keyCol("ID", "C.ID")),
                 requiredCol(textCol("CODIGO", "C.CODIGO", 10, "Código")),
                 requiredCol(textCol("INTERPRETE", "C.INTERPRETE", 50, "Intérprete")),
                 requiredCol(textCol("TITULO", "C.TITULO", 50, "Título")),
                 hidden(col("CATEGORIA", "C.CATEGORIA", T::ftFixedChar, 38)),
                 col("ESTILO", "C.ESTILO", T::ftFixedChar, 38),
                 col("ORIGEM", "C.ORIGEM", T::ftFixedChar, 38),
                 col("GRAVADORA", "C.GRAVADORA", T::ftFixedChar, 38),
                 labelled(col("DATACADASTRO", "C.DATACADASTRO", T::ftTimeStamp, 0), QStringLiteral("Data Cadastro")),
                 hidden(col("EMPRESA_ID", "C.EMPRESA_ID", T::ftFixedChar, 38))};
    p.table = QStringLiteral("CDS");
    // These two settings tie the row's company to the session, while fixedWhere above limits what
    // is read. They are stated separately, so a change of the company rule has to be made in both
    // places.
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    return p;
}

// The songs a generation run may draw, with only what the generator reads: the session
// company's songs neither deleted nor marked not programmable, without joins. (The whole
// "dspMusica" row is four times the bytes, and the generator reads the catalogue in pages.)
TProviderDef musicalSongsForGenerationProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMusicasGeracao");
    p.from = QStringLiteral("FROM MUSICAS M");
    // A null flag counts as its usual value: a null EXCLUIDA becomes '0' and a null DISPONIVEL
    // becomes '1', so the song stays in. Without COALESCE the comparison with null would be
    // unknown and the song would silently drop out.
    p.fixedWhere = QStringLiteral(
        "M.EMPRESA_ID = :PEMPRESA AND COALESCE(M.EXCLUIDA, '0') <> '1' AND COALESCE(M.DISPONIVEL, '1') <> '0'");
    // In code order, so that a page of codes is read through the key alone.
    p.orderBy = QStringLiteral("M.CODIGO");
    p.params = {musicalSessionCompany};
    // ESTILO, ORIGEM and HORASEXEC are the bare codes, as there are no joins to supply
    // descriptions. A field the generator starts to need must be added here as well as to
    // "dspMusica".
    p.columns = {
        keyCol("CODIGO", "M.CODIGO"),
        col("INTERPRETE", "M.INTERPRETE", T::ftString, 250),
        col("NOME", "M.NOME", T::ftString, 100),
        col("SEXO", "M.SEXO", T::ftFixedChar, 1),
        col("INTERVALO", "M.INTERVALO", T::ftInteger, 0),
        col("HORASEXEC", "M.HORASEXEC", T::ftFixedChar, 38),
        col("ANO", "M.ANO", T::ftString, 4),
        col("ESTILO", "M.ESTILO", T::ftFixedChar, 38),
        col("ORIGEM", "M.ORIGEM", T::ftFixedChar, 38),
        col("ARQUIVO", "M.ARQUIVO", T::ftString, 260),
        col("RITMO", "M.RITMO", T::ftSmallint, 0),
        col("TEMPO", "M.TEMPO", T::ftInteger, 0),
        col("ULTIMA_EXECUCAO", "M.ULTIMA_EXECUCAO", T::ftTimeStamp, 0),
    };
    p.read = anySession;
    return p;
}

// The songs of the session's company, with the CD and registry descriptions joined. PGRUPO and
// PLISTA are the named filters of a profile's candidates: the songs of a music group, the songs
// of a work list (empty: no filter).
TProviderDef musicalSongsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMusica");
    // Left joins, so a song without CD, style, origin, label or execution hours is still listed,
    // with those descriptions null. An inner join would hide such songs from the catalogue.
    p.from = QStringLiteral("FROM MUSICAS M LEFT JOIN CDS C ON C.ID = M.CDS_ID"
                            " LEFT JOIN ESTILOS E ON E.CODIGO = M.ESTILO"
                            " LEFT JOIN ORIGENS O ON O.CODIGO = M.ORIGEM"
                            " LEFT JOIN GRAVADORAS G ON G.CODIGO = M.GRAVADORA"
                            " LEFT JOIN HORAS_EXEC H ON H.CODIGO = M.HORASEXEC");
    // Each filter switches itself off: with a null or empty PGRUPO the COALESCE test is true and
    // the subquery does not matter. With a group's code the song must be among that group's links.
    // When both are given, both must hold. IN is used instead of a join so that a song linked more
    // than once still gives one row.
    p.fixedWhere = QStringLiteral("M.EMPRESA_ID = :PEMPRESA"
                                  " AND (COALESCE(:PGRUPO, '') = '' OR M.CODIGO IN (SELECT MG.MUSICA FROM MUSICASGRUPO "
                                  "MG WHERE MG.GRUPO = :PGRUPO))"
                                  " AND (COALESCE(:PLISTA, '') = '' OR M.CODIGO IN (SELECT LM.MUSICA FROM "
                                  "LISTAS_TRABALHO_MUSICAS LM WHERE LM.LISTA = :PLISTA))");
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.params = {musicalSessionCompany,
                {QStringLiteral("PGRUPO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PLISTA"), T::ftString, TParamSource::psClient}};
    // The columns of the joined tables C, E, O, G and H pass false as last argument, because
    // writes go to MUSICAS alone; to change a song's style one writes ESTILO, not
    // ESTILO_DESCRICAO. MUSICA_ID repeats the key M.CODIGO under a second name and is read only
    // for the same reason.
    p.columns = {
        hidden(keyCol("CODIGO", "M.CODIGO")),
        requiredCol(textCol("INTERPRETE", "M.INTERPRETE", 250, "Intérprete")),
        requiredCol(textCol("NOME", "M.NOME", 100, "Música")),
        textCol("ANO", "M.ANO", 4, "Ano"),
        hidden(col("ORIGEM", "M.ORIGEM", T::ftFixedChar, 38)),
        hidden(col("ESTILO", "M.ESTILO", T::ftFixedChar, 38)),
        hidden(col("GRAVADORA", "M.GRAVADORA", T::ftFixedChar, 38)),
        requiredCol(
            labelled(col("CADASTRADO_EM", "M.CADASTRADO_EM", T::ftTimeStamp, 0), QStringLiteral("Cadastrado em"))),
        labelled(col("ATUALIZADO_EM", "M.ATUALIZADO_EM", T::ftTimeStamp, 0, false), QStringLiteral("Atualizado em")),
        hidden(labelled(col("INFORMACOES", "M.INFORMACOES", T::ftMemo, 0), QStringLiteral("Informações"))),
        textCol("AUTOR", "M.AUTOR", 250, "Autor(es)"),
        flagCol("SEXO", "M.SEXO", "Vocal"),
        hidden(flagCol("CADASTRO_OUVINTES", "M.CADASTRO_OUVINTES", "CADASTRO_OUVINTES")),
        hidden(col("CDS_ID", "M.CDS_ID", T::ftFixedChar, 38)),
        textCol("CD_TITULO", "C.TITULO", 50, "Título CD", false),
        textCol("CD_INTERPRETE", "C.INTERPRETE", 50, "Intérprete CD", false),
        textCol("CODIGOCD", "C.CODIGO", 10, "Código CD", false),
        textCol("FAIXACD", "M.FAIXACD", 5, "Faixa CD"),
        hidden(col("MUSICA_ID", "M.CODIGO", T::ftFixedChar, 38, false)),
        hidden(col("EMPRESA_ID", "M.EMPRESA_ID", T::ftFixedChar, 38)),
        labelled(col("TEMPO", "M.TEMPO", T::ftInteger, 0), QStringLiteral("Tempo")),
        labelled(col("INTRODUCAO", "M.INTRODUCAO", T::ftInteger, 0), QStringLiteral("Introdução")),
        labelled(col("EOM", "M.EOM", T::ftInteger, 0), QStringLiteral("EOM")),
        hidden(col("FINAL", "M.FINAL", T::ftString, 1)),
        labelled(col("RITMO", "M.RITMO", T::ftSmallint, 0), QStringLiteral("Ritmo")),
        hidden(col("HORASEXEC", "M.HORASEXEC", T::ftFixedChar, 38)),
        hidden(
            labelled(col("INTERVALO", "M.INTERVALO", T::ftInteger, 0), QStringLiteral("Intervalo Mínimo de Execução"))),
        hidden(flagCol("DISPONIVEL", "M.DISPONIVEL", "Programável")),
        textCol("CAMINHO", "M.CAMINHO", 100, "Caminho"),
        textCol("ARQUIVO", "M.ARQUIVO", 260, "Arquivo"),
        hidden(col("KL_CAT_CODIGO", "M.KL_CAT_CODIGO", T::ftString, 38)),
        hidden(flagCol("GRAVADA", "M.GRAVADA", "GRAVADA")),
        hidden(textCol("OBS_GRAVACAO", "M.OBS_GRAVACAO", 200, "OBS_GRAVACAO")),
        hidden(col("DATA_GRAVACAO", "M.DATA_GRAVACAO", T::ftTimeStamp, 0)),
        hidden(flagCol("DISPONIVEL_PEDIDO_MUSICAL", "M.DISPONIVEL_PEDIDO_MUSICAL", "Disponível no Pedido Musical")),
        labelled(col("ULTIMA_EXECUCAO", "M.ULTIMA_EXECUCAO", T::ftTimeStamp, 0), QStringLiteral("Última Execução")),
        labelled(col("CODIGO_ECAD_OBRA_MUSICAL", "M.CODIGO_ECAD_OBRA_MUSICAL", T::ftInteger, 0),
                 QStringLiteral("Código ECAD da Obra Musical")),
        labelled(col("CODIGO_ECAD_FONOGRAMA", "M.CODIGO_ECAD_FONOGRAMA", T::ftInteger, 0),
                 QStringLiteral("Código ECAD do Fonograma")),
        textCol("CODIGO_ISWC_OBRA_MUSICAL", "M.CODIGO_ISWC_OBRA_MUSICAL", 11, "Código ISWC"),
        textCol("CODIGO_ISRC_FONOGRAMA", "M.CODIGO_ISRC_FONOGRAMA", 12, "Código ISRC"),
        flagCol("EXCLUIDA", "M.EXCLUIDA", "Excluída"),
        textCol("ESTILO_DESCRICAO", "E.DESCRICAO", 30, "Estilo", false),
        textCol("ORIGEM_DESCRICAO", "O.DESCRICAO", 30, "Origem", false),
        textCol("GRAVADORA_DESCRICAO", "G.NOME", 30, "Gravadora", false),
        textCol("HORAS_EXECUCAO_DESCRICAO", "H.DESCRICAO", 30, "Horas de Execução", false),
    };
    p.table = QStringLiteral("MUSICAS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // EXCLUIDA needs its '0': the performers lookup and the most requested songs compare it with
    // '0' directly, so a song with a null there would be missing from both, although the
    // generation provider would still take it.
    p.insertDefaults = {{QStringLiteral("DISPONIVEL"), QStringLiteral("1")},
                        {QStringLiteral("GRAVADA"), QStringLiteral("0")},
                        {QStringLiteral("CADASTRO_OUVINTES"), QStringLiteral("0")},
                        {QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL"), QStringLiteral("1")},
                        {QStringLiteral("EXCLUIDA"), QStringLiteral("0")},
                        {QStringLiteral("TEMPO"), 0}};
    // The positions are looked up once the columns are set, and the hook below captures them by
    // value, since it runs long after this function has returned.
    const int ouvintesCol = p.columnIndex(QStringLiteral("CADASTRO_OUVINTES"));
    const int tempoCol = p.columnIndex(QStringLiteral("TEMPO"));
    // Songs need the catalogue right; the listener desk registers a requested song without it.
    p.beforeWrite = [ouvintesCol, tempoCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                            const std::vector<TVariant> &old) {
        // An empty old row means an insert. Only a new song flagged '1' in CADASTRO_OUVINTES goes
        // without the right; setting the flag while changing an existing song gives no exemption,
        // because old is then filled.
        const bool ouvinte = old.empty() && finalValue(row, old, ouvintesCol).toString() == u"1";
        if (!ouvinte)
            musicalRequireCatalogueRight(ctx);
        // Null and 0 are both accepted as a duration; only a negative one is refused.
        const TVariant tempo = finalValue(row, old, tempoCol);
        if (!tempo.isNullOrUnassigned() && tempo.toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Tempo inválido!"));
    };
    // There is no exemption here: deleting a song that the listener desk registered needs the
    // catalogue right too.
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &) { musicalRequireCatalogueRight(ctx); };
    // ARQUIVOS('a.mp3/b.mp3'): the songs whose file name is one of these, without letter case
    // (a folder import asks for the names of its folder instead of reading the catalogue).
    p.namedConditions = {
        {QStringLiteral("ARQUIVOS"), {T::ftString}, [](const TNamedConditionCall &call) {
             QStringList marcas;
             // The slash can part the list because file names do not contain it. Empty parts are
             // dropped, so 'a.mp3//b.mp3/' gives two names and an empty argument gives none.
             const QStringList nomes = call.args.value(0).toString().split(u'/', Qt::SkipEmptyParts);
             // Each name becomes one bound value of the query, so the list is capped: 1000 names
             // pass, 1001 are refused. A caller with a larger folder has to ask in several parts.
             if (nomes.size() > 1000)
                 ServerFaults::refuse(QStringLiteral("Nomes de arquivos demais numa consulta: %1.").arg(nomes.size()));
             // The name is folded here and the column by ORB_FOLD in the SQL; the two must fold
             // alike, or names that differ only in letter case would stop matching. Binding keeps
             // the names themselves out of the SQL text.
             for (const QString &nome : nomes)
                 marcas << call.bind(TConditionParser::fold(nome));
             // With no names the condition is false for every song, since an IN with an empty list
             // is not standard SQL and leaving the condition out would return the whole catalogue.
             // Two names give ORB_FOLD(M.ARQUIVO) IN (first marker, second marker).
             return marcas.isEmpty()
                        ? QStringLiteral("1 = 0")
                        : QStringLiteral("ORB_FOLD(M.ARQUIVO) IN (%1)").arg(marcas.join(QStringLiteral(", ")));
         }}};
    return p;
}

// The music groups a song belongs to in the session's company.
TProviderDef musicalSongGroupsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspGruposMusica");
    p.from = QStringLiteral("FROM MUSICASGRUPO MG JOIN GRUPOS_MUSICAIS G ON G.CODIGO = MG.GRUPO");
    p.fixedWhere = QStringLiteral("MG.MUSICA = :PMUSICA AND MG.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("G.DESCRICAO");
    p.params = {musicalSessionCompany, {QStringLiteral("PMUSICA"), T::ftString, TParamSource::psClient}};
    // Group and song together are the key of a link, so one song can have many groups and one
    // group many songs. The description comes from the joined group and is not written.
    p.columns = {keyCol("GRUPO", "MG.GRUPO"), keyCol("MUSICA", "MG.MUSICA"),
                 textCol("DESCRICAO", "G.DESCRICAO", 30, "Descrição", false),
                 hidden(col("EMPRESA_ID", "MG.EMPRESA_ID", T::ftFixedChar, 38))};
    p.table = QStringLiteral("MUSICASGRUPO");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    const int musicaCol = p.columnIndex(QStringLiteral("MUSICA"));
    // A link is the catalogue's, except the one the listener desk gives a song it registers.
    const auto check = [musicaCol](const TRowContext &ctx, const QString &musica, bool insert) {
        // Looking the song up with the session's company makes another company's song look the
        // same as one that does not exist: both are refused before any right is considered. A null
        // flag ends in the same refusal.
        const QVariant song = TSqlQuery::scalar(
            ctx.db, QStringLiteral("SELECT CADASTRO_OUVINTES FROM MUSICAS WHERE CODIGO = ? AND EMPRESA_ID = ?"),
            {musica, ctx.session.companyId});
        if (!song.isValid() || song.isNull())
            ServerFaults::refuse(QStringLiteral("Música não encontrada."));
        // The right is skipped only when both hold: the link is being inserted and the song's
        // stored flag is '1'. Changing or removing a link of that same song needs the right, as
        // does inserting one for a song flagged '0'.
        if (!(insert && song.toString() == u"1"))
            musicalRequireCatalogueRight(ctx);
    };
    // Writing a link is judged by the song it will belong to after the write; an empty old row
    // tells check that it is an insert.
    p.beforeWrite = [check, musicaCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                       const std::vector<TVariant> &old) {
        check(ctx, finalValue(row, old, musicaCol).toString(), old.empty());
    };
    // A deletion has no new row, so the song is read from the old one. Passing false for insert
    // means that the right is needed whatever the song's flag.
    p.beforeDelete = [check, musicaCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        check(ctx, old[std::size_t(musicaCol)].toString(), false);
    };
    return p;
}

// The groups a song does not belong to (yet).
TProviderDef musicalFreeGroupsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspGruposDisponiveis");
    p.from = QStringLiteral("FROM GRUPOS_MUSICAIS G");
    // The counterpart of "dspGruposMusica": adding a link moves a group from this list to that
    // one. The company test sits inside the subquery, so only links of the session's company hide
    // a group. A song without links gets every group.
    p.fixedWhere =
        QStringLiteral("NOT EXISTS (SELECT 1 FROM MUSICASGRUPO MG WHERE MG.GRUPO = G.CODIGO AND MG.MUSICA = :PMUSICA"
                       " AND MG.EMPRESA_ID = :PEMPRESA)");
    p.orderBy = QStringLiteral("G.DESCRICAO");
    p.params = {musicalSessionCompany, {QStringLiteral("PMUSICA"), T::ftString, TParamSource::psClient}};
    TProviderColumn codigo = col("CODIGO", "G.CODIGO", T::ftFixedChar, 38, false);
    codigo.key = true;
    p.columns = {codigo, textCol("DESCRICAO", "G.DESCRICAO", 30, "Descrição", false)};
    p.read = anySession;
    return p;
}

// The performers of the company's songs, one row each.
TProviderDef musicalPerformersProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspInterpretesLookup");
    // EMPRESA_ID has to be part of the inner select, although it is no column of the result,
    // because fixedWhere filters on it from outside. Deleted songs are left out first, so a
    // performer whose songs are all deleted does not appear.
    p.from = QStringLiteral("FROM (SELECT DISTINCT EMPRESA_ID, INTERPRETE FROM MUSICAS WHERE EXCLUIDA = '0') I");
    p.fixedWhere = QStringLiteral("I.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("I.INTERPRETE");
    p.params = {musicalSessionCompany};
    TProviderColumn interprete = textCol("INTERPRETE", "I.INTERPRETE", 250, "Intérprete", false);
    // The name can serve as the key because DISTINCT leaves it once per company and only one
    // company is read.
    interprete.key = true;
    p.columns = {interprete};
    p.read = anySession;
    return p;
}

// A profile stores the criteria for choosing songs: group, style, origin, a range of years, a
// range of rhythms and three flags. Group, style and origin are optional, hence the left joins,
// which keep a profile that leaves them empty in the list.
TProviderDef musicalProfilesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPerfilMusica");
    p.from = QStringLiteral("FROM PERFIS_MUSICAIS P LEFT JOIN GRUPOS_MUSICAIS G ON G.CODIGO = P.GRUPO"
                            " LEFT JOIN ESTILOS E ON E.CODIGO = P.ESTILO LEFT JOIN ORIGENS O ON O.CODIGO = P.ORIGEM");
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DESCRICAO");
    p.params = {musicalSessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "P.CODIGO")),
                 requiredCol(textCol("DESCRICAO", "P.DESCRICAO", 50, "Descrição")),
                 hidden(col("GRUPO", "P.GRUPO", T::ftFixedChar, 38)),
                 textCol("GRUPO_DESCRICAO", "G.DESCRICAO", 30, "Grupo", false),
                 hidden(col("ESTILO", "P.ESTILO", T::ftFixedChar, 38)),
                 textCol("ESTILO_DESCRICAO", "E.DESCRICAO", 30, "Estilo", false),
                 hidden(col("ORIGEM", "P.ORIGEM", T::ftFixedChar, 38)),
                 textCol("ORIGEM_DESCRICAO", "O.DESCRICAO", 30, "Origem", false),
                 textCol("ANOINI", "P.ANOINI", 4, "Ano Início"),
                 textCol("ANOFIM", "P.ANOFIM", 4, "Ano Fim"),
                 labelled(col("RITMOINI", "P.RITMOINI", T::ftSmallint, 0), QStringLiteral("Ritmo Início")),
                 labelled(col("RITMOFIM", "P.RITMOFIM", T::ftSmallint, 0), QStringLiteral("Ritmo Fim")),
                 requiredCol(flagCol("GRAVADAS", "P.GRAVADAS", "Músicas Gravadas")),
                 requiredCol(flagCol("LISTA_TRABALHO", "P.LISTA_TRABALHO", "Lista de Trabalho")),
                 requiredCol(flagCol("IGNORARCHOQUE", "P.IGNORARCHOQUE", "Ignorar Choques")),
                 hidden(requiredCol(col("EMPRESA_ID", "P.EMPRESA_ID", T::ftFixedChar, 38)))};
    p.table = QStringLiteral("PERFIS_MUSICAIS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // A rhythm of 0 stands for an open end in the check below, so a new profile starts without a
    // rhythm limit that could be refused.
    p.insertDefaults = {{QStringLiteral("RITMOINI"), 0}, {QStringLiteral("RITMOFIM"), 0}};
    // An inverted year or rhythm range would select no song: refused as the screen refuses it.
    const int anoIni = p.columnIndex(QStringLiteral("ANOINI")), anoFim = p.columnIndex(QStringLiteral("ANOFIM"));
    const int ritmoIni = p.columnIndex(QStringLiteral("RITMOINI")),
              ritmoFim = p.columnIndex(QStringLiteral("RITMOFIM"));
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // Null, blank and non-numeric text all become 0, as toInt gives 0 when it fails, and the
        // tests below take 0 for an end that is not set. The years are text, so they are trimmed
        // and compared as numbers.
        const auto numero = [&](int coluna) {
            const TVariant v = finalValue(row, old, coluna);
            return v.isNullOrUnassigned() ? 0 : v.toString().trimmed().toInt();
        };
        // Both ends must be set for the test to count: 1990 to 1980 is refused, while 1990 to 1990
        // and 1990 with no end year pass. The values come from the new and the old row together,
        // so that changing one end is judged against the other.
        if (numero(anoIni) > 0 && numero(anoFim) > 0 && numero(anoIni) > numero(anoFim))
            ServerFaults::refuse(QStringLiteral("O Ano Início não pode ser maior que o Ano Fim."));
        // The same rule for the rhythm: 3 to 2 is refused, 0 to 2 passes because 0 is an open
        // start.
        if (numero(ritmoIni) > 0 && numero(ritmoFim) > 0 && numero(ritmoIni) > numero(ritmoFim))
            ServerFaults::refuse(QStringLiteral("O Ritmo Início não pode ser maior que o Ritmo Fim."));
    };
    return p;
}

// Performer groups: one row per performer of a group; a performer is in one group at most.
TProviderDef musicalPerformerGroupsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspGrupoInterprete");
    p.from = QStringLiteral("FROM GRUPOS_INTERPRETE GI");
    p.orderBy = QStringLiteral("GI.GRUPOINTERPRETE_CODIGO, GI.INTERPRETE");
    // There is no separate row for a group: it exists as long as some performer carries its code.
    // Both columns are part of the key, and the order above keeps the performers of one group
    // together.
    p.columns = {
        requiredCol(labelled(keyCol("GRUPOINTERPRETE_CODIGO", "GI.GRUPOINTERPRETE_CODIGO"), QStringLiteral("Código"))),
        labelled(keyCol("INTERPRETE", "GI.INTERPRETE", T::ftString, 50), QStringLiteral("Intérprete"))};
    p.table = QStringLiteral("GRUPOS_INTERPRETE");
    p.read = anySession;
    p.insert = p.modify = p.remove = musicalRegisterWrite;
    return p;
}

// A song's plays in the company's schedules, newest first.
TProviderDef musicalHistoryProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspHistoricoMusica");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL PM");
    // Rows of the schedule whose CODIGO is not 'M' are left out even if they name the song. The
    // company is checked on the schedule row itself, so the song's own table is not needed.
    p.fixedWhere = QStringLiteral("PM.EMPRESA = :PEMPRESA AND PM.MUSICA_ID = :PMUSICA AND PM.CODIGO = 'M'");
    p.orderBy = QStringLiteral("PM.DATA DESC, PM.HORA DESC");
    p.params = {musicalSessionCompany, {QStringLiteral("PMUSICA"), T::ftString, TParamSource::psClient}};
    // The row's own ID is the key, as DATA and HORA alone need not tell two plays of a song apart;
    // it is hidden because it only serves to identify the row.
    TProviderColumn id = hidden(col("ID", "PM.ID", T::ftFixedChar, 38, false));
    id.key = true;
    p.columns = {id, labelled(col("DATA", "PM.DATA", T::ftTimeStamp, 0, false), QStringLiteral("Data")),
                 labelled(col("HORA", "PM.HORA", T::ftSmallint, 0, false), QStringLiteral("Hora"))};
    p.read = anySession;
    return p;
}

} // namespace

// The builders above are local to this source file, so this function is the only way their
// definitions reach the registry: a new provider that is not added here stays unknown to clients.
void registerMusicalProviders(TProviderRegistry &registry)
{
    // The four registries share one builder and differ in name, table, alias and description
    // length. An alias only has to be unique within its own query, which is why others above reuse
    // G, E, O and C.
    registry.add(musicalRegistry("dspGrupoMusical", "GRUPOS_MUSICAIS", "G", 50));
    registry.add(musicalRegistry("DSPEstilo", "ESTILOS", "E", 30));
    registry.add(musicalRegistry("DSPOrigem", "ORIGENS", "O", 30));
    registry.add(musicalRegistry("dspCateg", "CATEGORIAS_CD", "C", 50));
    registry.add(musicalLabelsProvider());
    registry.add(musicalHoursProvider());
    registry.add(musicalCdsProvider());
    registry.add(musicalSongsProvider());
    registry.add(musicalSongsForGenerationProvider());
    registry.add(musicalSongGroupsProvider());
    registry.add(musicalFreeGroupsProvider());
    registry.add(musicalPerformersProvider());
    registry.add(musicalProfilesProvider());
    registry.add(musicalPerformerGroupsProvider());
    registry.add(musicalHistoryProvider());
}
