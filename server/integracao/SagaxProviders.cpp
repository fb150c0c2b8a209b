// The providers of the Sagax media system's records: producers, content types and classes, the
// production managers (the users flagged as Sagax producers, the named list that stands for a
// query of the client's), the contents with their joined names, the contents not aired since a
// date, and the contents of an export.

#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

namespace {

using namespace ProviderDecl;

// The producers, types and classes are registers of the administration module.
constexpr TAccess sagaxCadastroWrite{TAccess::akRight, 8};
// The contents are edited from the music and the commercial modules.
constexpr TAccess sagaxConteudoWrite{TAccess::akRight, 1, 2};

// The label passes through fromUtf8 because these labels carry accents and come in as plain char
// pointers. The size is 0, as a flag has no length to limit.
TProviderColumn sagaxFlag(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftBoolean, 0), QString::fromUtf8(label));
}

TProviderColumn sagaxData(const char *field, const char *sql, const char *label)
{
    return labelled(col(field, sql, T::ftTimeStamp, 0), QString::fromUtf8(label));
}

// For columns the client sees but does not write. It serves the names that come from joined
// tables, and also SITUACAO and CAMINHO_ETERE, which sit in the content row itself.
TProviderColumn sagaxLido(const char *field, const char *sql, int size, const char *label)
{
    return textCol(field, sql, size, label, false);
}

// Types carry no company, so there is no fixed condition and each session reads the same list.
// Writing asks for right 8.
TProviderDef sagaxTipoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxTipo");
    p.from = QStringLiteral("FROM SAGAX_TIPO T");
    p.orderBy = QStringLiteral("T.NOME");
    // The 12 characters of NOME match the VARCHAR(12) of the table. SAGAX_ID is required because
    // its column is NOT NULL and has no default to fall back on.
    p.columns = {hidden(keyCol("SAGAX_TIPO_ID", "T.SAGAX_TIPO_ID")), requiredCol(textCol("NOME", "T.NOME", 12, "Nome")),
                 requiredCol(labelled(col("SAGAX_ID", "T.SAGAX_ID", T::ftInteger, 0), QStringLiteral("Sagax ID")))};
    p.table = QStringLiteral("SAGAX_TIPO");
    p.read = anySession;
    p.insert = p.modify = p.remove = sagaxCadastroWrite;
    return p;
}

TProviderDef sagaxClasseProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxClasse");
    p.from = QStringLiteral("FROM SAGAX_CLASSE C");
    p.orderBy = QStringLiteral("C.NOME");
    p.columns = {hidden(keyCol("SAGAX_CLASSE_ID", "C.SAGAX_CLASSE_ID")),
                 requiredCol(textCol("NOME", "C.NOME", 12, "Nome"))};
    p.table = QStringLiteral("SAGAX_CLASSE");
    p.read = anySession;
    p.insert = p.modify = p.remove = sagaxCadastroWrite;
    return p;
}

// The class, the type and the manager are returned as bare ids in hidden columns. No name is
// joined here, so a screen that shows them has to look them up in the other lists.
TProviderDef sagaxProdutoraProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxProdutora");
    p.from = QStringLiteral("FROM SAGAX_PRODUTORA P");
    p.orderBy = QStringLiteral("P.NOME");
    p.columns = {hidden(keyCol("SAGAX_PRODUTORA_ID", "P.SAGAX_PRODUTORA_ID")),
                 requiredCol(textCol("NOME", "P.NOME", 30, "Nome")),
                 requiredCol(textCol("ABREVIACAO", "P.ABREVIACAO", 3, "Abreviação")),
                 requiredCol(labelled(col("SAGAX_ID", "P.SAGAX_ID", T::ftInteger, 0), QStringLiteral("Sagax ID"))),
                 sagaxFlag("ENVIAR_DIRETO_EDICAO", "P.ENVIAR_DIRETO_EDICAO", "Enviar Direto Para Edição"),
                 sagaxFlag("NAO_ENVIAR_DECUPAGEM", "P.NAO_ENVIAR_DECUPAGEM", "Não enviar para decupagem"),
                 sagaxFlag("PRIORIZAR_ENVIO_STORAGE", "P.PRIORIZAR_ENVIO_STORAGE", "Priorizar envio storage"),
                 hidden(col("SAGAX_CLASSE_ID", "P.SAGAX_CLASSE_ID", T::ftFixedChar, 38)),
                 hidden(col("SAGAX_TIPO_ID", "P.SAGAX_TIPO_ID", T::ftFixedChar, 38)),
                 sagaxFlag("NAO_ENVIAR_PRODUCAO", "P.NAO_ENVIAR_PRODUCAO", "Não Enviar Produção"),
                 hidden(col("RESPONSAVEL_ID", "P.RESPONSAVEL_ID", T::ftFixedChar, 38))};
    p.table = QStringLiteral("SAGAX_PRODUTORA");
    p.read = anySession;
    p.insert = p.modify = p.remove = sagaxCadastroWrite;
    // Looked up by name once the columns are in place, so reordering the list above does not break
    // the check. The lambda copies the number, since it lives on in the definition after this
    // function returns.
    const int abreviacao = p.columnIndex(QStringLiteral("ABREVIACAO"));
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The check looks at the value the row ends up with, taken from both the new and the old
        // row, so it holds for inserts and for updates.
        const TVariant v = finalValue(row, old, abreviacao);
        // The length is counted without outer blanks: "ABC" passes, while "AB " counts 2 and is
        // refused. A null gets past this test and is left to the required column and to the NOT
        // NULL of the table.
        if (!v.isNullOrUnassigned() && v.toString().trimmed().size() != 3)
            ServerFaults::refuse(QStringLiteral("Abreviação deve ter 3 caracteres!"));
    };
    return p;
}

// The production managers: the users flagged as Sagax producers.
TProviderDef sagaxResponsaveisProvider()
{
    // No table and no write access are set, as this is only a pick list. CODIGO is the user's id,
    // the value that RESPONSAVEL_ID holds in producers and contents.
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxResponsaveis");
    p.from = QStringLiteral("FROM USUARIOS U");
    p.fixedWhere = QStringLiteral("U.SAGAX_PRODUTOR = 1");
    p.orderBy = QStringLiteral("U.NOMECOMPLETO");
    p.columns = {hidden(col("CODIGO", "U.CODIGO", T::ftFixedChar, 38, false)),
                 sagaxLido("NOMECOMPLETO", "U.NOMECOMPLETO", 50, "Nome")};
    p.read = anySession;
    return p;
}

// The columns every content read shares; the joined names are read only.
QList<TProviderColumn> sagaxConteudoColunas(bool nomesCadastros, int larguraPrograma)
{
    // Both content lists start from these columns, and sagaxConteudoRegras finds some of them by
    // name, so a renamed field has to be renamed there too. The required ones are NOT NULL without
    // a default in the table.
    QList<TProviderColumn> c = {
        hidden(keyCol("SAGAX_CONTEUDO_ID", "C.SAGAX_CONTEUDO_ID")),
        textCol("CODIGO", "C.CODIGO", 32, "Código"),
        hidden(col("CLIENTE_ID", "C.CLIENTE_ID", T::ftFixedChar, 38)),
        requiredCol(labelled(col("SAGAX_PRODUTORA_ID", "C.SAGAX_PRODUTORA_ID", T::ftFixedChar, 38),
                             QStringLiteral("Produtora"))),
        requiredCol(
            labelled(col("RESPONSAVEL_ID", "C.RESPONSAVEL_ID", T::ftFixedChar, 38), QStringLiteral("Responsável"))),
        requiredCol(labelled(col("SAGAX_TIPO_ID", "C.SAGAX_TIPO_ID", T::ftFixedChar, 38), QStringLiteral("Tipo"))),
        requiredCol(
            labelled(col("SAGAX_CLASSE_ID", "C.SAGAX_CLASSE_ID", T::ftFixedChar, 38), QStringLiteral("Classe"))),
        textCol("PALAVRA_CHAVE", "C.PALAVRA_CHAVE", 50, "Palavras-chave"),
        requiredCol(sagaxData("EXPIRACAO", "C.EXPIRACAO", "Expiração")),
        sagaxData("REMOVER_STORAGE", "C.REMOVER_STORAGE", "Remover Storage"),
        sagaxFlag("ENVIAR_LTO", "C.ENVIAR_LTO", "Enviar LTO"),
        sagaxFlag("PERMANENTE", "C.PERMANENTE", "Permanente"),
        sagaxFlag("WEB_PUBLICAR", "C.WEB_PUBLICAR", "Publicar Web"),
        sagaxData("WEB_INICIO", "C.WEB_INICIO", "Web Início"),
        sagaxData("WEB_FIM", "C.WEB_FIM", "Web Fim"),
        hidden(sagaxFlag("MOBILE_PUBLICAR", "C.MOBILE_PUBLICAR", "Publicar Mobile")),
        hidden(sagaxData("MOBILE_INICIO", "C.MOBILE_INICIO", "Mobile Início")),
        hidden(sagaxData("MOBILE_FIM", "C.MOBILE_FIM", "Mobile Fim")),
        sagaxFlag("ENVIAR_DIRETO_EDICAO", "C.ENVIAR_DIRETO_EDICAO", "Enviar Direto Edição"),
        sagaxFlag("NAO_ENVIAR_QC", "C.NAO_ENVIAR_QC", "Não Enviar CQ"),
        sagaxFlag("NAO_ENVIAR_PRODUCAO", "C.NAO_ENVIAR_PRODUCAO", "Não Enviar Produção"),
        sagaxFlag("NAO_ENVIAR_DECUPAGEM", "C.NAO_ENVIAR_DECUPAGEM", "Não Enviar Decupagem"),
        sagaxFlag("PRIORIZAR_ENVIO_STORAGE", "C.PRIORIZAR_ENVIO_STORAGE", "Priorizar Envio Storage"),
        textCol("DIRECAO", "C.DIRECAO", 50, "Direção"),
        requiredCol(sagaxData("ESTREIA", "C.ESTREIA", "Estréia")),
        sagaxFlag("REQUER_DIREITO_EXIBICAO", "C.REQUER_DIREITO_EXIBICAO", "Direitos Exibição"),
        hidden(col("CADASTRADO_POR", "C.CADASTRADO_POR", T::ftFixedChar, 38)),
    };
    // These four names use the aliases P, K, T and R, which sagaxConteudoJuncoes does not supply.
    // Pass true only when the provider's own FROM joins those tables, or the query names unknown
    // aliases.
    if (nomesCadastros)
        c << sagaxLido("PRODUTORA_NOME", "P.NOME", 30, "Produtora") << sagaxLido("CLASSE_NOME", "K.NOME", 12, "Classe")
          << sagaxLido("TIPO_NOME", "T.NOME", 12, "Tipo")
          << sagaxLido("RESPONSAVEL_NOME", "R.NOMECOMPLETO", 50, "Responsável");
    const QByteArray programa = QByteArray::number(larguraPrograma);
    // The aliases CL, M, X, PR and CP come from sagaxConteudoJuncoes, so a FROM that uses this
    // list must include it. MUSICA_ID, MATERIAL_ID and ARQUIVO_ID stay writable though hidden,
    // because they tie the content to its item.
    c << labelled(col("DURACAO", "C.DURACAO", T::ftInteger, 0, false), QStringLiteral("Duração"))
      << hidden(col("MUSICA_ID", "C.MUSICA_ID", T::ftFixedChar, 38))
      << hidden(col("MATERIAL_ID", "C.MATERIAL_ID", T::ftFixedChar, 38))
      << sagaxData("CADASTRADO_EM", "C.CADASTRADO_EM", "Cadastrado em")
      << sagaxLido("CLIENTE_NOME", "CL.NOMEFANTASIA", 50, "Cliente")
      << sagaxLido("MUSICA_INTERPRETE", "M.INTERPRETE", 50, "Intérprete")
      << sagaxLido("MUSICA_NOME", "M.NOME", 50, "Música")
      << sagaxLido("MATERIAL_DESCRICAO", "X.DESCRICAO", 50, "Material")
      << sagaxLido("PROGRAMA_NOME", "PR.DESCRICAO", larguraPrograma, "Programa")
      << sagaxLido("CADASTRADO_POR_NOME", "CP.NOMECOMPLETO", 50, "Cadastrado por")
      << hidden(col("ARQUIVO_ID", "C.ARQUIVO_ID", T::ftFixedChar, 38))
      // The state and the media path are Sagax's: the client reads them.
      << sagaxLido("SITUACAO", "C.SITUACAO", 10, "Situação")
      << sagaxLido("CAMINHO_ETERE", "C.CAMINHO_ETERE", 200, "Caminho Etere")
      << textCol("PROGRAMA_MATERIAL", "C.PROGRAMA_MATERIAL", 50, "Programa")
      << labelled(col("OBSERVACOES", "C.OBSERVACOES", T::ftMemo, 0), QStringLiteral("Observações"))
      << sagaxData("ALTERADO_EM", "C.ALTERADO_EM", "Alterado em");
    return c;
}

// Appended to a FROM that calls the contents C, hence the leading blank. The joins are LEFT
// because a content with a song has no file, and an inner join would drop it. The program is
// reached in three steps, from the file to its item and then to PROGRAMAS, so PROGRAMA_NOME is
// null for a content without a file. The aliases M and IA are also needed by
// sagaxConteudoDaEmpresa.
const QString sagaxConteudoJuncoes =
    QStringLiteral(" LEFT JOIN CLIENTES CL ON CL.CODIGO = C.CLIENTE_ID"
                   " LEFT JOIN MUSICAS M ON M.CODIGO = C.MUSICA_ID"
                   " LEFT JOIN TEXTOS X ON X.CODIGO = C.MATERIAL_ID"
                   " LEFT JOIN ITENS_PROGRAMA_ARQUIVO IA ON IA.ARQUIVOS_ID = C.ARQUIVO_ID"
                   " LEFT JOIN ITENS_PROGRAMA IP ON IP.ITENS_ID = IA.CODIGOITEM"
                   " LEFT JOIN PROGRAMAS PR ON PR.PROGRAMA_ID = IP.CODIGOPROGRAMA"
                   " LEFT JOIN USUARIOS CP ON CP.CODIGO = C.CADASTRADO_POR");

// The contents the session's company works with: its songs, its program files and the
// materials available in it (or in no company).
const QString sagaxConteudoDaEmpresa = QStringLiteral(
    "(C.MUSICA_ID IS NULL OR M.EMPRESA_ID = :PEMPRESA)"
    " AND (C.ARQUIVO_ID IS NULL OR IA.EMPRESA_ID = :PEMPRESA)"
    " AND (C.MATERIAL_ID IS NULL"
    " OR EXISTS (SELECT 1 FROM MATERIAL_EMPRESA ME WHERE ME.MATERIAL_ID = C.MATERIAL_ID"
    " AND ME.EMPRESA_ID = :PEMPRESA AND ME.DISPONIVEL = '1')"
    " OR NOT EXISTS (SELECT 1 FROM MATERIAL_EMPRESA ME WHERE ME.MATERIAL_ID = C.MATERIAL_ID AND ME.DISPONIVEL = '1'))");

// The company is taken from the session and not from the client's request. This one parameter
// fills all three uses of :PEMPRESA in the condition above.
const TProviderParam sagaxEmpresaDaSessao{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// A content's song and program file are of the session's company.
void sagaxExigirDaEmpresa(const TRowContext &ctx, const TVariant &musica, const TVariant &arquivo)
{
    // A session with full access may work across companies, so neither lookup is made for it.
    if (ctx.fullAccess)
        return;
    // An empty link is skipped, since a content need not have both a song and a file. Whether it
    // has enough links is decided in sagaxConteudoRegras.
    const auto exigir = [&](const QString &sql, const TVariant &id) {
        if (id.isNullOrUnassigned() || id.toString().trimmed().isEmpty())
            return;
        // Denied unless a company is found and equals the session's. A record whose company is
        // null is therefore refused just like one of another company.
        const QVariant empresa = TSqlQuery::scalar(ctx.db, sql, {id.toString()});
        if (!empresa.isValid() || empresa.isNull() || empresa.toString().trimmed() != ctx.session.companyId)
            ServerFaults::deny(QStringLiteral("Registro de outra empresa: acesso negado."));
    };
    exigir(QStringLiteral("SELECT EMPRESA_ID FROM MUSICAS WHERE CODIGO = ?"), musica);
    exigir(QStringLiteral("SELECT EMPRESA_ID FROM ITENS_PROGRAMA_ARQUIVO WHERE ARQUIVOS_ID = ?"), arquivo);
}

// A content belongs to exactly one song, material or program-item file; a new one gets its
// state "Novo" and the user who registered it, from the server.
void sagaxConteudoRegras(TProviderDef &p)
{
    // These lookups need p.columns already filled, so the caller assigns the columns before it
    // calls this function. The lambdas below keep copies of the numbers and no reference to p.
    const int musica = p.columnIndex(QStringLiteral("MUSICA_ID"));
    const int material = p.columnIndex(QStringLiteral("MATERIAL_ID"));
    const int arquivo = p.columnIndex(QStringLiteral("ARQUIVO_ID"));
    const int cliente = p.columnIndex(QStringLiteral("CLIENTE_ID"));
    const int cadastradoPor = p.columnIndex(QStringLiteral("CADASTRADO_POR"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // A material alone does not satisfy this rule: it counts only together with its client.
        // With only MATERIAL_ID set, all three texts are empty and the write is refused; with only
        // MUSICA_ID set, both this test and the next one pass.
        if (finalText(row, old, musica).isEmpty() && finalText(row, old, arquivo).isEmpty()
            && finalText(row, old, cliente).isEmpty())
            ServerFaults::refuse(QStringLiteral("Música, cliente ou arquivo são obrigatórios para o Sagax!"));
        if (!finalText(row, old, cliente).isEmpty() && finalText(row, old, material).isEmpty())
            ServerFaults::refuse(QStringLiteral("Conteúdo de cliente precisa estar associado ao um material!"));
        // An empty old row means an insert. The user is then written over whatever the client sent
        // in CADASTRADO_POR.
        if (old.empty())
            row[std::size_t(cadastradoPor)] = TVariant(ctx.session.userId);
        // The song and the program file are of the session's company, before and after.
        if (!old.empty())
            sagaxExigirDaEmpresa(ctx, old[std::size_t(musica)], old[std::size_t(arquivo)]);
        // The stored links were checked first because the final ones are not enough: a content of
        // another company could otherwise be taken over by pointing it at a song of one's own.
        sagaxExigirDaEmpresa(ctx, finalValue(row, old, musica), finalValue(row, old, arquivo));
    };
    // A deletion has no new row, so the stored links alone decide.
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        sagaxExigirDaEmpresa(ctx, old[std::size_t(musica)], old[std::size_t(arquivo)]);
    };
}

TProviderDef sagaxConteudoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxConteudo");
    p.from = QStringLiteral("FROM SAGAX_CONTEUDO C"
                            " LEFT JOIN SAGAX_PRODUTORA P ON P.SAGAX_PRODUTORA_ID = C.SAGAX_PRODUTORA_ID"
                            " LEFT JOIN SAGAX_CLASSE K ON K.SAGAX_CLASSE_ID = C.SAGAX_CLASSE_ID"
                            " LEFT JOIN SAGAX_TIPO T ON T.SAGAX_TIPO_ID = C.SAGAX_TIPO_ID"
                            " LEFT JOIN USUARIOS R ON R.CODIGO = C.RESPONSAVEL_ID")
             + sagaxConteudoJuncoes;
    // Oldest registration first. CADASTRADO_EM may be null in the table, and where such rows fall
    // depends on the database's ordering of nulls.
    p.orderBy = QStringLiteral("C.CADASTRADO_EM");
    p.fixedWhere = sagaxConteudoDaEmpresa;
    p.params = {sagaxEmpresaDaSessao};
    // True is allowed here because the FROM above joins P, K, T and R itself.
    p.columns = sagaxConteudoColunas(true, 30);
    p.table = QStringLiteral("SAGAX_CONTEUDO");
    // SITUACAO is read only for the client, so a new row has to get its first state here.
    p.insertDefaults = {{QStringLiteral("SITUACAO"), QStringLiteral("Novo")}};
    p.read = anySession;
    p.insert = p.modify = p.remove = sagaxConteudoWrite;
    // Comes after the columns are assigned, as the rules look up their positions.
    sagaxConteudoRegras(p);
    return p;
}

// The contents with a code whose media was not aired on or after PDATA.
TProviderDef sagaxConteudoNaoUtilizadoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxConteudoNaoUtilizado");
    p.from = QStringLiteral("FROM SAGAX_CONTEUDO C") + sagaxConteudoJuncoes;
    // Airings are matched by the media code, so a content without a code could never match and is
    // left out. A content aired on 10 March is dropped when PDATA is 1 March and listed when it is
    // 11 March; one never aired is listed for any date. The company condition can follow the AND
    // as it stands, because its ORs are inside parentheses.
    p.fixedWhere = QStringLiteral("C.CODIGO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM IRRADIACAO I"
                                  " WHERE I.ARQUIVO = C.CODIGO AND I.DATAHORA >= :PDATA) AND ")
                   + sagaxConteudoDaEmpresa;
    p.orderBy = QStringLiteral("C.CODIGO");
    p.params = {{QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}, sagaxEmpresaDaSessao};
    // False, because this FROM joins no producer, class, type or manager. The program name is also
    // given 50 characters here instead of 30.
    p.columns = sagaxConteudoColunas(false, 50);
    p.columns << sagaxData("DISPONIVEL_EM", "C.DISPONIVEL_EM", "Disponível em")
              << sagaxFlag("SELECIONADO", "0", "Selecionado"); // the client's tick, always unticked here
    p.read = anySession;
    // Without this refusal a null PDATA would make the date comparison unknown for every airing.
    // NOT EXISTS would then be true, and every content with a code would be listed as not aired.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *dia = params.FindParam(QStringLiteral("PDATA"));
        if (!dia || dia->Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Data inválida."));
    };
    return p;
}

// The contents an export looks its items up in, by the id of the song, material or file.
TProviderDef sagaxExportacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSagaxExportacao");
    p.from = QStringLiteral("FROM SAGAX_CONTEUDO C LEFT JOIN SAGAX_TIPO T ON T.SAGAX_TIPO_ID = C.SAGAX_TIPO_ID");
    p.fixedWhere = QStringLiteral("C.CODIGO IS NOT NULL");
    // The same expression as the ID column, so the rows come in the order of their ID; change both
    // together.
    p.orderBy = QStringLiteral("COALESCE(C.MUSICA_ID, C.MATERIAL_ID, C.ARQUIVO_ID)");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    // ID is the first link that is not null, in the order song, material, file: with no song and
    // material X, it is X. It is not a key, since the table allows several contents for one item,
    // and each gives a row with the same ID.
    p.columns = {col("ID", "COALESCE(C.MUSICA_ID, C.MATERIAL_ID, C.ARQUIVO_ID)", T::ftFixedChar, 38, false),
                 col("CODIGO", "C.CODIGO", T::ftString, 32, false),
                 col("DURACAO", "C.DURACAO", T::ftInteger, 0, false),
                 col("CAMINHO_ETERE", "C.CAMINHO_ETERE", T::ftString, 200, false),
                 col("EXPIRACAO", "C.EXPIRACAO", T::ftTimeStamp, 0, false),
                 col("SITUACAO", "C.SITUACAO", T::ftString, 10, false),
                 col("TIPO_NOME", "T.NOME", T::ftString, 12, false)};
    p.read = anySession;
    return p;
}

} // namespace

// The builders are local to this file, so a new provider is reachable only once it is added here.
void registerSagaxProviders(TProviderRegistry &registry)
{
    registry.add(sagaxTipoProvider());
    registry.add(sagaxClasseProvider());
    registry.add(sagaxProdutoraProvider());
    registry.add(sagaxResponsaveisProvider());
    registry.add(sagaxConteudoProvider());
    registry.add(sagaxConteudoNaoUtilizadoProvider());
    registry.add(sagaxExportacaoProvider());
}
