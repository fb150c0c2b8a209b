// orbenta-leitor-mdb: prints one table of an Access (Jet) database for the client, which runs it
// as a child process so that a damaged or half-written file can only end this process, never the
// client. The file is opened read-only and closed before the process ends.
//
//   orbenta-leitor-mdb <file> <table>
//   orbenta-leitor-mdb --banco <file>      every user table whole, for a rewrite of the file
//
// Output (stdout), one record a line; a record is a tag letter followed by fields, each field
// either "~" (null) or "<decimal byte count>:<bytes>" (bytes may hold anything, line breaks too):
//   "O"                           once, first
//   "H" name type name type ...   the columns; type is libmdb's column type number
//   "R" value value ...           one row; date-times as the number of days since 30/12/1899,
//                                 doubles and singles exactly ("%.17g", "%.9g"), a currency as
//                                 its ten-thousandths, a Yes/No as "1" or "0" (never null)
//   "F" count                     the end, with the number of rows; absent when reading failed
//   "E" message                   a failure; the exit status is then 2
// With --banco: "O", "V" and the Jet version ("3" or "4"), then for each user table "T" name,
// "P" its definition page and its number of indexes,
// one "C" name type length per column (length: a text's characters, a binary's bytes), "K" and
// the column and the name of a one-column primary key, its "R" rows, each after an "L" with its
// page and its number on that page (every value as text: numbers in decimal,
// date-times as days, booleans "1"/"0", binary values in hex), and at the end "F" and the number
// of tables. "X" name type names an object that a rewrite could not carry (a query, form,
// report, macro, module or linked table, an index other than a one-column primary key, a
// relationship).
// glib first: mdbtools.h includes it inside its extern "C" block, which C++ headers refuse.
#include <glib.h>
#include <mdbtools.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Campo(std::string &linha, const char *dados, size_t tamanho)
{
    linha += std::to_string(tamanho);
    linha += ':';
    linha.append(dados, tamanho);
}

void Campo(std::string &linha, const std::string &texto)
{
    Campo(linha, texto.data(), texto.size());
}

void Emitir(const std::string &linha)
{
    std::fwrite(linha.data(), 1, linha.size(), stdout);
    std::fputc('\n', stdout);
}

int Falha(const std::string &mensagem)
{
    std::string linha = "E";
    Campo(linha, mensagem);
    Emitir(linha);
    std::fflush(stdout);
    return 2;
}

// Whether the row just fetched is a deleted one. Jet marks a deleted row with 0x8000 in its
// entry of the page's row table (0x4000 is an overflow pointer); the libmdb of this system takes
// the two flags the other way round and hands a deleted row over as a live one, so a row the
// playout system deleted would be read, imported and written back. Its entry is read here.
// A data page holding no row at all (Jet leaves one when its rows go, and a replace in place
// leaves the pages it no longer needs so) is handed over by that libmdb as one row of garbage:
// it is no row either.
bool LinhaExcluida(MdbHandle *mdb, MdbTableDef *tabela)
{
    if (tabela->cur_row == 0)
        return false;
    if (int(tabela->cur_row) > mdb_get_int16(mdb->pg_buf, int(mdb->fmt->row_count_offset)))
        return true;
    const int pos = int(mdb->fmt->row_count_offset) + 2 + 2 * (int(tabela->cur_row) - 1);
    if (pos + 1 >= int(mdb->fmt->pg_size))
        return false;
    return (mdb_get_int16(mdb->pg_buf, pos) & 0x8000) != 0;
}

// Every value of one row as text, the way --banco hands it over.
bool LinhaComoTexto(MdbHandle *mdb, MdbTableDef *tabela, std::vector<MdbField> &campos,
                    const std::vector<std::vector<char>> &valores, const std::vector<int> &tamanhos, std::string &linha,
                    std::string &erro)
{
    const unsigned int colunas = tabela->num_cols;
    std::vector<const MdbField *> porColuna(colunas, nullptr);
    int inicio = 0;
    size_t tamanho = 0;
    if (mdb_find_row(mdb, int(tabela->cur_row) - 1, &inicio, &tamanho) != 0) {
        erro = "Uma linha da tabela não pôde ser localizada.";
        return false;
    }
    const int lidos = mdb_crack_row(tabela, inicio, tamanho, campos.data());
    for (int f = 0; f < lidos && f < int(colunas); ++f) {
        const int c = campos[size_t(f)].colnum;
        if (c >= 0 && c < int(colunas))
            porColuna[size_t(c)] = &campos[size_t(f)];
    }
    linha = "R";
    char texto[64];
    for (unsigned int i = 0; i < colunas; ++i) {
        auto *coluna = static_cast<MdbColumn *>(g_ptr_array_index(tabela->columns, i));
        const MdbField *campo = porColuna[i];
        const bool nulo = !campo || campo->is_null;
        if (coluna->col_type == MDB_BOOL) {
            linha += nulo ? "1:0" : "1:1";
            continue;
        }
        if (nulo) {
            linha += '~';
            continue;
        }
        const auto *bytes = static_cast<const unsigned char *>(campo->value);
        const int n = campo->siz;
        auto fixo = [&](int esperado) { return bytes && n >= esperado; };
        switch (coluna->col_type) {
        case MDB_BYTE:
            if (!fixo(1))
                break;
            Campo(linha, std::to_string(int(bytes[0])));
            continue;
        case MDB_INT: {
            if (!fixo(2))
                break;
            std::int16_t v;
            std::memcpy(&v, bytes, 2);
            Campo(linha, std::to_string(v));
            continue;
        }
        case MDB_LONGINT: {
            if (!fixo(4))
                break;
            std::int32_t v;
            std::memcpy(&v, bytes, 4);
            Campo(linha, std::to_string(v));
            continue;
        }
        case MDB_MONEY: {
            if (!fixo(8))
                break;
            std::int64_t v;
            std::memcpy(&v, bytes, 8);
            Campo(linha, std::to_string(v));
            continue;
        }
        case MDB_FLOAT: {
            if (!fixo(4))
                break;
            float v;
            std::memcpy(&v, bytes, 4);
            std::snprintf(texto, sizeof texto, "%.9g", double(v));
            Campo(linha, texto);
            continue;
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            if (!fixo(8))
                break;
            double v;
            std::memcpy(&v, bytes, 8);
            std::snprintf(texto, sizeof texto, "%.17g", v);
            Campo(linha, texto);
            continue;
        }
        case MDB_BINARY:
        case MDB_REPID: {
            std::string hex;
            for (int k = 0; k < n && bytes; ++k) {
                std::snprintf(texto, sizeof texto, "%02x", bytes[k]);
                hex += texto;
            }
            Campo(linha, hex);
            continue;
        }
        case MDB_TEXT:
        case MDB_MEMO: {
            const int t = tamanhos[i] < 0 ? 0 : (tamanhos[i] > MDB_BIND_SIZE ? MDB_BIND_SIZE : tamanhos[i]);
            const size_t real = std::strlen(valores[i].data());
            Campo(linha, valores[i].data(), real < size_t(t) ? real : size_t(t));
            continue;
        }
        default:
            erro = std::string("A coluna ") + coluna->name + " tem um tipo de dado que não pode ser regravado.";
            return false;
        }
        erro = std::string("Um valor da coluna ") + coluna->name + " está danificado.";
        return false;
    }
    return true;
}

// Every user table of the file, for a rewrite of it (see the header).
int Banco(const char *arquivo)
{
    MdbHandle *mdb = mdb_open(arquivo, MDB_NOFLAGS);
    if (!mdb)
        return Falha("Não foi possível abrir o banco de dados Access.");
    struct stat info
    {};
    if (stat(arquivo, &info) != 0 || info.st_size % mdb->fmt->pg_size != 0) {
        mdb_close(mdb);
        return Falha("O arquivo está danificado ou incompleto: seu tamanho não é um número inteiro de páginas.");
    }
    std::string versao = "V";
    Campo(versao, IS_JET3(mdb) ? "3" : std::to_string(mdb->f->jet_version + 3));
    Emitir(versao);
    // The catalogue is read from MSysObjects itself, for the object types as Jet stores them.
    MdbTableDef *objetos = nullptr;
    if (!mdb_read_catalog(mdb, MDB_ANY)
        || !(objetos = mdb_read_table_by_name(mdb, const_cast<char *>("MSysObjects"), MDB_TABLE))
        || !mdb_read_columns(objetos)) {
        mdb_close(mdb);
        return Falha("O catálogo do banco de dados Access não pôde ser lido.");
    }
    std::vector<char> nome(MDB_BIND_SIZE + 1), tipo(MDB_BIND_SIZE + 1), flags(MDB_BIND_SIZE + 1);
    int tn = 0, tt = 0, tf = 0;
    if (mdb_bind_column_by_name(objetos, const_cast<char *>("Name"), nome.data(), &tn) < 0
        || mdb_bind_column_by_name(objetos, const_cast<char *>("Type"), tipo.data(), &tt) < 0
        || mdb_bind_column_by_name(objetos, const_cast<char *>("Flags"), flags.data(), &tf) < 0) {
        mdb_free_tabledef(objetos);
        mdb_close(mdb);
        return Falha("O catálogo do banco de dados Access não pôde ser lido.");
    }
    std::vector<std::string> tabelas;
    mdb_rewind_table(objetos);
    while (mdb_fetch_row(objetos)) {
        const long t = std::strtol(tipo.data(), nullptr, 10);
        // Flags is a signed Long Integer: the system flag 0x80000000 reads as a negative number.
        const long fs = std::strtol(flags.data(), nullptr, 10);
        const bool sistema = (static_cast<unsigned long>(fs) & 0x80000002UL) != 0;
        if (t == 1 && !sistema) {
            tabelas.emplace_back(nome.data());
        } else if (t == 4 || t == 5 || t == 6 || t < 0) {
            std::string x = "X";
            Campo(x, nome.data(), std::strlen(nome.data()));
            Campo(x, std::to_string(t));
            Emitir(x);
        }
    }
    mdb_free_tabledef(objetos);

    // Relationships between tables: a rewrite would lose them.
    if (MdbTableDef *relacoes = mdb_read_table_by_name(mdb, const_cast<char *>("MSysRelationships"), MDB_ANY)) {
        if (mdb_read_columns(relacoes)) {
            std::vector<char> relacao(MDB_BIND_SIZE + 1);
            int rn = 0;
            const bool comNome =
                mdb_bind_column_by_name(relacoes, const_cast<char *>("szRelationship"), relacao.data(), &rn) >= 0;
            mdb_rewind_table(relacoes);
            while (mdb_fetch_row(relacoes)) {
                std::string x = "X";
                const std::string descricao = "relacionamento " + std::string(comNome ? relacao.data() : "");
                Campo(x, descricao);
                Campo(x, "relacionamento");
                Emitir(x);
            }
        }
        mdb_free_tabledef(relacoes);
    }

    for (const std::string &nomeTabela : tabelas) {
        MdbTableDef *tabela = mdb_read_table_by_name(mdb, const_cast<char *>(nomeTabela.c_str()), MDB_TABLE);
        if (!tabela || !mdb_read_columns(tabela)) {
            if (tabela)
                mdb_free_tabledef(tabela);
            mdb_close(mdb);
            return Falha("A tabela " + nomeTabela + " não pôde ser lida.");
        }
        mdb_read_indices(tabela);
        std::string t = "T";
        Campo(t, nomeTabela);
        Emitir(t);
        // Where the table lives, for a change made in place: its definition page and how many
        // indexes its rows are kept in.
        std::string p = "P";
        Campo(p, std::to_string(tabela->entry ? tabela->entry->table_pg : 0));
        Campo(p, std::to_string(tabela->num_real_idxs));
        Emitir(p);
        const unsigned int colunas = tabela->num_cols;
        std::vector<std::vector<char>> valores(colunas, std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> tamanhos(colunas, 0);
        for (unsigned int i = 0; i < colunas; ++i) {
            auto *coluna = static_cast<MdbColumn *>(g_ptr_array_index(tabela->columns, i));
            int tamanho = coluna->col_size;
            if (coluna->col_type == MDB_TEXT && !IS_JET3(mdb))
                tamanho /= 2; // Jet 4 keeps two bytes a character
            std::string c = "C";
            Campo(c, coluna->name, std::strlen(coluna->name));
            Campo(c, std::to_string(coluna->col_type));
            Campo(c, std::to_string(tamanho));
            Emitir(c);
            mdb_bind_column(tabela, int(i + 1), valores[i].data(), &tamanhos[i]);
        }
        for (unsigned int k = 0; tabela->indices && k < tabela->num_idxs; ++k) {
            auto *indice = static_cast<MdbIndex *>(g_ptr_array_index(tabela->indices, k));
            if (indice->index_type == 1 && indice->num_keys == 1 && indice->key_col_num[0] >= 1
                && unsigned(indice->key_col_num[0]) <= colunas) {
                auto *coluna = static_cast<MdbColumn *>(g_ptr_array_index(tabela->columns, indice->key_col_num[0] - 1));
                std::string chave = "K";
                Campo(chave, coluna->name, std::strlen(coluna->name));
                Campo(chave, indice->name, std::strlen(indice->name));
                Emitir(chave);
            } else {
                // Any other index (secondary, of several columns, of a relationship) is one a
                // rewrite would lose.
                std::string x = "X";
                const std::string descricao = "índice " + std::string(indice->name) + " da tabela " + nomeTabela;
                Campo(x, descricao);
                Campo(x, "indice");
                Emitir(x);
            }
        }
        mdb_rewind_table(tabela);
        std::vector<MdbField> campos(colunas > 0 ? colunas : 1);
        std::string linha, erro;
        unsigned int lidas = 0;
        while (mdb_fetch_row(tabela)) {
            if (LinhaExcluida(mdb, tabela))
                continue;
            // The row's page and its number there, before its values.
            std::string local = "L";
            Campo(local, std::to_string(tabela->cur_phys_pg));
            Campo(local, std::to_string(tabela->cur_row - 1));
            Emitir(local);
            if (!LinhaComoTexto(mdb, tabela, campos, valores, tamanhos, linha, erro)) {
                mdb_free_tabledef(tabela);
                mdb_close(mdb);
                return Falha(erro);
            }
            Emitir(linha);
            ++lidas;
        }
        // A rewrite must carry every row: pages lost or unreadable end it here.
        const bool incompleta = lidas != tabela->num_rows;
        mdb_free_tabledef(tabela);
        if (incompleta) {
            mdb_close(mdb);
            return Falha("A tabela " + nomeTabela + " está danificada: nem todas as suas linhas puderam ser lidas.");
        }
    }
    mdb_close(mdb);
    std::string fim = "F";
    Campo(fim, std::to_string(tabelas.size()));
    Emitir(fim);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A damaged file must not make this reader take the workstation's memory.
    // (Not in an AddressSanitizer build: its shadow memory alone is terabytes of address space.)
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit limite{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &limite);
#endif

    Emitir("O");
    if (argc == 3 && std::strcmp(argv[1], "--banco") == 0)
        return Banco(argv[2]);
    if (argc != 3)
        return Falha("uso: orbenta-leitor-mdb <arquivo> <tabela>");

    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return Falha("Não foi possível abrir o banco de dados Access.");
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return Falha("O catálogo do banco de dados Access não pôde ser lido.");
    }
    MdbTableDef *tabela = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
    if (!tabela) {
        mdb_close(mdb);
        return Falha(std::string("Tabela não encontrada: ") + argv[2]);
    }
    if (!mdb_read_columns(tabela)) {
        mdb_free_tabledef(tabela);
        mdb_close(mdb);
        return Falha("As colunas da tabela não puderam ser lidas.");
    }
    const unsigned int colunas = tabela->num_cols;
    std::string cabecalho = "H";
    std::vector<std::vector<char>> valores(colunas, std::vector<char>(MDB_BIND_SIZE + 1));
    std::vector<int> tamanhos(colunas, 0);
    std::vector<int> tipos(colunas, 0);
    for (unsigned int i = 0; i < colunas; ++i) {
        auto *coluna = static_cast<MdbColumn *>(g_ptr_array_index(tabela->columns, i));
        tipos[i] = coluna->col_type;
        Campo(cabecalho, coluna->name, std::strlen(coluna->name));
        Campo(cabecalho, std::to_string(coluna->col_type));
        mdb_bind_column(tabela, int(i + 1), valores[i].data(), &tamanhos[i]);
    }
    Emitir(cabecalho);

    mdb_rewind_table(tabela);
    std::vector<MdbField> campos(colunas > 0 ? colunas : 1);
    long linhas = 0;
    while (mdb_fetch_row(tabela)) {
        if (LinhaExcluida(mdb, tabela))
            continue;
        // The null flags come from the row itself: a bound empty text and a null look alike.
        // Numbers are printed here, exactly: libmdb's own texts drop digits.
        std::vector<bool> nulo(colunas, false);
        std::vector<std::string> numeros(colunas);
        int inicio = 0;
        size_t tamanho = 0;
        if (mdb_find_row(mdb, int(tabela->cur_row) - 1, &inicio, &tamanho) == 0) {
            const int lidos = mdb_crack_row(tabela, inicio, tamanho, campos.data());
            for (int f = 0; f < lidos && f < int(colunas); ++f) {
                const int c = campos[size_t(f)].colnum;
                if (c < 0 || c >= int(colunas))
                    continue;
                const MdbField &campo = campos[size_t(f)];
                nulo[size_t(c)] = campo.is_null != 0;
                const int tipo = tipos[size_t(c)];
                char texto[64] = "";
                if (tipo == MDB_BOOL) {
                    // Jet keeps no null in a Yes/No column: the null flag is its value.
                    numeros[size_t(c)] = nulo[size_t(c)] ? "0" : "1";
                    nulo[size_t(c)] = false;
                } else if (nulo[size_t(c)] || !campo.value) {
                } else if ((tipo == MDB_DATETIME || tipo == MDB_DOUBLE) && campo.siz == 8) {
                    double v = 0;
                    std::memcpy(&v, campo.value, sizeof v);
                    std::snprintf(texto, sizeof texto, "%.17g", v);
                    numeros[size_t(c)] = texto;
                } else if (tipo == MDB_FLOAT && campo.siz == 4) {
                    float v = 0;
                    std::memcpy(&v, campo.value, sizeof v);
                    std::snprintf(texto, sizeof texto, "%.9g", double(v));
                    numeros[size_t(c)] = texto;
                } else if (tipo == MDB_MONEY && campo.siz == 8) {
                    std::int64_t v = 0;
                    std::memcpy(&v, campo.value, sizeof v);
                    numeros[size_t(c)] = std::to_string(v);
                }
            }
        }
        std::string linha = "R";
        for (unsigned int i = 0; i < colunas; ++i) {
            if (nulo[i]) {
                linha += '~';
            } else if (tipos[i] == MDB_DATETIME || tipos[i] == MDB_DOUBLE || tipos[i] == MDB_FLOAT
                       || tipos[i] == MDB_MONEY || tipos[i] == MDB_BOOL) {
                if (numeros[i].empty())
                    linha += '~';
                else
                    Campo(linha, numeros[i]);
            } else {
                const int n = tamanhos[i] < 0 ? 0 : (tamanhos[i] > MDB_BIND_SIZE ? MDB_BIND_SIZE : tamanhos[i]);
                Campo(linha, valores[i].data(),
                      std::strlen(valores[i].data()) < size_t(n) ? std::strlen(valores[i].data()) : size_t(n));
            }
        }
        Emitir(linha);
        ++linhas;
    }
    mdb_free_tabledef(tabela);
    mdb_close(mdb);
    std::string fim = "F";
    Campo(fim, std::to_string(linhas));
    Emitir(fim);
    std::fflush(stdout);
    return 0;
}
