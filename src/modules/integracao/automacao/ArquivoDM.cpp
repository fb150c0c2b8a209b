/*
 * Loads rows of the table ARQUIVO into cdsArquivo and writes changes of the current row back to
 * the database. The loaders build an SQL text with bound values and pass it to abrir, which fills
 * the dataset by column position. The updates go through atualizarLinha, which identifies the row
 * by the ARQUIVO_ID under the cursor, so a row has to be loaded and selected before it can be
 * changed.
 */
#include "ArquivoDM.h"

#include "core/TimeFormat.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Describes one field of cdsArquivo; tamanho is 0 for the types without a text width, and an empty
// titulo leaves the display label unset.
struct TBibliotecaColuna
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    const char *titulo;
};

// The order must be that of the column list in bibliotecaSelect, because abrir copies by position:
// DURACAO, the seventh entry, receives q->value(6). A column added or moved here has to be added
// or moved there as well.
const TBibliotecaColuna bibliotecaColunas[] = {
    {"ARQUIVO_ID", TFieldType::ftFixedChar, 32, ""},
    {"CATEGORIA", TFieldType::ftString, 50, "Categoria"},
    {"ARTISTA_CLIENTE", TFieldType::ftString, 100, "Artista / Cliente"},
    {"TITULO", TFieldType::ftString, 100, "Título"},
    {"LOCAL", TFieldType::ftString, 500, "Local"},
    {"CODIGO", TFieldType::ftString, 260, "Código"},
    {"DURACAO", TFieldType::ftInteger, 0, "Duração"},
    {"INTRODUCAO", TFieldType::ftInteger, 0, "Intro"},
    {"EOM", TFieldType::ftInteger, 0, ""},
    {"ULTIMA_MODIFICACAO_REGISTRO", TFieldType::ftTimeStamp, 0, ""},
    {"ULTIMA_MODIFICACAO_ARQUIVO", TFieldType::ftTimeStamp, 0, ""},
    {"INATIVO_DESDE", TFieldType::ftTimeStamp, 0, ""},
};

// Has to begin with "SELECT " exactly: the loaders with a row limit cut off these seven characters
// with mid(7) and put their own "SELECT FIRST (?) " in front.
const QString bibliotecaSelect =
    QStringLiteral("SELECT ARQUIVO_ID, CATEGORIA, ARTISTA_CLIENTE, TITULO, LOCAL, CODIGO, DURACAO, INTRODUCAO,"
                   " EOM, ULTIMA_MODIFICACAO_REGISTRO, ULTIMA_MODIFICACAO_ARQUIVO, INATIVO_DESDE FROM ARQUIVO");

TVariant bibliotecaValor(const QVariant &v, TFieldType tipo)
{
    // A database NULL must stay null instead of turning into 0 or an empty text, since the methods
    // that mark a row active or inactive decide by whether INATIVO_DESDE is null.
    if (v.isNull() || !v.isValid())
        return TVariant::null();
    switch (tipo) {
    case TFieldType::ftInteger: return TVariant(std::int64_t(v.toLongLong()));
    case TFieldType::ftTimeStamp: return TVariant(TDateTime::fromDateTime(v.toDateTime()));
    // Trimming also removes the blanks that pad a fixed-width column such as ARQUIVO_ID.
    default: return TVariant(v.toString().trimmed());
    }
}

} // namespace

TDmArquivo::TDmArquivo()
{
    for (const TBibliotecaColuna &c : bibliotecaColunas) {
        TField &f = cdsArquivo.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        if (*c.titulo)
            f.SetDisplayLabel(QString::fromUtf8(c.titulo));
    }
}

TDmArquivo::~TDmArquivo() = default;

void TDmArquivo::abrir(const QString &sql, const QVariantList &valores, bool acrescentar)
{
    // A closed dataset is recreated even when acrescentar is set, so the first batch of a series
    // needs no special call.
    if (!acrescentar || !cdsArquivo.Active()) {
        cdsArquivo.Close();
        cdsArquivo.CreateDataSet();
    }
    const std::unique_ptr<QSqlQuery> q = TSQLConnectionHelper(m_conexao).ExecuteQuery(sql, valores);
    // Controls are off while the rows go in, so that attached views do not follow each appended
    // row.
    cdsArquivo.DisableControls();
    while (q->next()) {
        cdsArquivo.Append();
        int i = 0;
        for (const TBibliotecaColuna &c : bibliotecaColunas)
            cdsArquivo.FieldByName(QString::fromLatin1(c.nome)).SetValue(bibliotecaValor(q->value(i++), c.tipo));
        cdsArquivo.Post();
    }
    cdsArquivo.EnableControls();
    cdsArquivo.First();
}

void TDmArquivo::CarregarBiblioteca(const QString &texto, const QString &categoria, int maxRegistros)
{
    const QString t = texto.trimmed();
    const QString cat = categoria.trimmed();
    // One or two characters without a category are too little to search for: "ab" alone closes the
    // dataset, while "abc", or "ab" together with a category, runs the query.
    if (t.size() <= 2 && cat.isEmpty()) {
        cdsArquivo.Close();
        return;
    }
    QString sql = QStringLiteral("SELECT FIRST (?) ") + bibliotecaSelect.mid(7)
                  + QStringLiteral(" WHERE (INATIVO_DESDE IS NULL)");
    // The values must follow the order of the question marks: first the limit, with a negative one
    // raised to 0, then the category if given, then the words.
    QVariantList valores{qMax(0, maxRegistros)};
    if (!cat.isEmpty()) {
        sql += QStringLiteral(" AND (CATEGORIA = ?)");
        valores << cat;
    }
    // Each word has to occur in at least one of the three columns, but different words may be
    // found in different columns. With a category and the text "ana sol" the query gets eight
    // values: the limit, the category and three for each word.
    for (const QString &palavra : t.split(u' ', Qt::SkipEmptyParts)) {
        sql +=
            QStringLiteral(" AND ( (ARTISTA_CLIENTE CONTAINING ?) OR (TITULO CONTAINING ?) OR (CODIGO CONTAINING ?) )");
        valores << palavra << palavra << palavra;
    }
    abrir(sql + QStringLiteral(" ORDER BY ARTISTA_CLIENTE, TITULO"), valores);
}

void TDmArquivo::CarregarBibliotecaPorCodigo(const QStringList &codigos, bool maiusculas)
{
    if (codigos.isEmpty())
        return;
    // Closing makes the first batch start from an empty dataset; the later ones are appended to
    // it. An empty code list returns before this and leaves the loaded rows alone.
    cdsArquivo.Close();
    for (qsizetype inicio = 0; inicio < codigos.size(); inicio += LoteCodigos) {
        const QStringList lote = codigos.mid(inicio, LoteCodigos);
        QStringList marcas;
        QVariantList valores;
        for (const QString &c : lote) {
            marcas << QStringLiteral("?");
            valores << c;
        }
        // With maiusculas only the column is put in upper case. The codes are bound as given, so
        // the caller has to pass them in upper case already.
        abrir(bibliotecaSelect + QStringLiteral(" WHERE (INATIVO_DESDE IS NULL) AND (")
                  + (maiusculas ? QStringLiteral("UPPER(CODIGO)") : QStringLiteral("CODIGO")) + QStringLiteral(" IN (")
                  + marcas.join(u',') + QStringLiteral("))"),
              valores, true);
    }
}

bool TDmArquivo::CarregarArquivoPeloCodigo(const QString &codigo)
{
    // Replaces the rows loaded before; on success the cursor is on the first match, ready for the
    // updating methods.
    CarregarBibliotecaPorCodigo({codigo});
    return cdsArquivo.Active() && !cdsArquivo.IsEmpty();
}

bool TDmArquivo::ProcurarItemNaBiblioteca(const QString &codigo)
{
    if (!cdsArquivo.Active())
        return false;
    // Searches the loaded rows only, not the database. On a match the cursor stays on that row, so
    // an update that follows applies to it; without a match the previous position is lost.
    for (cdsArquivo.First(); !cdsArquivo.Eof(); cdsArquivo.Next())
        if (cdsArquivo.FieldByName(QStringLiteral("CODIGO")).AsString().compare(codigo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TDmArquivo::CarregarBibliotecaDesatualizada(int quantidade)
{
    // Rows with the oldest change come first. As atualizarLinha stamps each row it writes with the
    // current time, updated rows go to the back and a later call brings up others.
    abrir(QStringLiteral("SELECT FIRST (?) ") + bibliotecaSelect.mid(7)
              + QStringLiteral(" WHERE INATIVO_DESDE IS NULL ORDER BY ULTIMA_MODIFICACAO_REGISTRO"),
          {qMax(0, quantidade)});
}

int TDmArquivo::CarregarVersaoBanco()
{
    return TSQLConnectionHelper(m_conexao).ExecuteScalar(QStringLiteral("SELECT VERSAO FROM VERSAO_DB")).toInt();
}

// The text in sets becomes part of the statement as it is, and its question marks must match
// valores in number and order; the id is added last for the WHERE. For GravarMetadata that makes
// four values plus the id. Only the database changes here, so a caller that needs the loaded row
// to agree must edit it too.
void TDmArquivo::atualizarLinha(const QString &sets, const QVariantList &valores)
{
    if (!cdsArquivo.Active() || cdsArquivo.IsEmpty())
        throw EValidationError(QStringLiteral("Nenhum arquivo da biblioteca selecionado."));
    const QString id = cdsArquivo.FieldByName(QStringLiteral("ARQUIVO_ID")).AsString();
    TSQLConnectionHelper(m_conexao).ExecuteNonQuery(
        QStringLiteral("UPDATE ARQUIVO SET ") + sets
            + QStringLiteral(", ULTIMA_MODIFICACAO_REGISTRO = CURRENT_TIMESTAMP WHERE ARQUIVO_ID = ?"),
        QVariantList(valores) << id);
}

void TDmArquivo::GravarMetadata(const QString &artistaCliente, const QString &titulo, std::int64_t eomMs,
                                std::int64_t introducaoMs)
{
    // The database comes first, so if the update throws, the loaded row keeps its former values.
    // Both texts are cut to 100 characters, the width of their fields.
    atualizarLinha(QStringLiteral("ARTISTA_CLIENTE = ?, TITULO = ?, EOM = ?, INTRODUCAO = ?"),
                   {artistaCliente.left(100), titulo.left(100), qlonglong(eomMs), qlonglong(introducaoMs)});
    cdsArquivo.Edit();
    cdsArquivo.FieldByName(QStringLiteral("ARTISTA_CLIENTE")).SetAsString(artistaCliente.left(100));
    cdsArquivo.FieldByName(QStringLiteral("TITULO")).SetAsString(titulo.left(100));
    cdsArquivo.FieldByName(QStringLiteral("EOM")).SetAsInteger(eomMs);
    cdsArquivo.FieldByName(QStringLiteral("INTRODUCAO")).SetAsInteger(introducaoMs);
    cdsArquivo.Post();
}

void TDmArquivo::AtualizarArquivoComMesmoCodigo(std::int64_t duracaoMs, const QDateTime &ultimaModificacaoArquivo)
{
    // EOM is a position within the audio and is kept only while the length is unchanged: with
    // 180000 loaded, a new 180000 leaves it alone and 175000 resets it to 0.
    const bool mesma =
        cdsArquivo.Active() && cdsArquivo.FieldByName(QStringLiteral("DURACAO")).AsInteger() == duracaoMs;
    atualizarLinha(mesma ? QStringLiteral("DURACAO = ?, ULTIMA_MODIFICACAO_ARQUIVO = ?")
                         : QStringLiteral("DURACAO = ?, ULTIMA_MODIFICACAO_ARQUIVO = ?, EOM = 0"),
                   {qlonglong(duracaoMs), ultimaModificacaoArquivo});
}

void TDmArquivo::MarcarRegistroComoInativo()
{
    // A moment already set is not overwritten, because ExcluirArquivosInativos counts its 20 days
    // from it.
    if (cdsArquivo.FieldByName(QStringLiteral("INATIVO_DESDE")).IsNull())
        atualizarLinha(QStringLiteral("INATIVO_DESDE = CURRENT_TIMESTAMP"), {});
}

void TDmArquivo::MarcarRegistroComoAtivo()
{
    if (!cdsArquivo.FieldByName(QStringLiteral("INATIVO_DESDE")).IsNull())
        atualizarLinha(QStringLiteral("INATIVO_DESDE = NULL"), {});
}

int TDmArquivo::ExcluirArquivosInativos()
{
    // A row inactive since 1 March 10:00 qualifies once 21 March 10:00 has passed. Active rows
    // stay, as a comparison with NULL is never true in SQL.
    return TSQLConnectionHelper(m_conexao).ExecuteNonQuery(
        QStringLiteral("DELETE FROM ARQUIVO WHERE DATEADD(-20 DAY TO CURRENT_TIMESTAMP) > INATIVO_DESDE"));
}

QString TDmArquivo::TextoDuracao(std::int64_t duracaoMs, std::int64_t introducaoMs)
{
    const QString texto = TTimeFormat::FramesToStringMMSS(OrbentaAutomacaoTempo::MsParaFrames(duracaoMs));
    // The introduction goes in front in brackets only when it is above zero; otherwise the
    // duration stands alone.
    return introducaoMs > 0 ? QStringLiteral("(%1) %2").arg(introducaoMs).arg(texto) : texto;
}
