// orbenta-leitor-mdb: prints one table of an Access (Jet) database for the client, which runs it
// as a child process so that a damaged or half-written file can only end this process, never the
// client. The file is opened read-only and closed before the process ends.
//
//   orbenta-leitor-mdb <file> <table>
//
// Output (stdout), one record a line; a record is a tag letter followed by fields, each field
// either "~" (null) or "<decimal byte count>:<bytes>" (bytes may hold anything, line breaks too):
//   "O"                           once, first
//   "H" name type name type ...   the columns; type is libmdb's column type number
//   "R" value value ...           one row; date-times as the number of days since 30/12/1899
//   "F" count                     the end, with the number of rows; absent when reading failed
//   "E" message                   a failure; the exit status is then 2
// glib first: mdbtools.h includes it inside its extern "C" block, which C++ headers refuse.
#include <glib.h>
#include <mdbtools.h>

#include <sys/resource.h>

#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    // A damaged file must not make this reader take the workstation's memory.
    const rlimit limite{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &limite);

    Emitir("O");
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
        // The null flags come from the row itself: a bound empty text and a null look alike.
        std::vector<bool> nulo(colunas, false);
        std::vector<std::string> datas(colunas);
        int inicio = 0;
        size_t tamanho = 0;
        if (mdb_find_row(mdb, int(tabela->cur_row) - 1, &inicio, &tamanho) == 0) {
            const int lidos = mdb_crack_row(tabela, inicio, tamanho, campos.data());
            for (int f = 0; f < lidos && f < int(colunas); ++f) {
                const int c = campos[size_t(f)].colnum;
                if (c < 0 || c >= int(colunas))
                    continue;
                nulo[size_t(c)] = campos[size_t(f)].is_null != 0;
                if (tipos[size_t(c)] == MDB_DATETIME && !nulo[size_t(c)] && campos[size_t(f)].siz == 8 &&
                    campos[size_t(f)].value) {
                    double dias = 0;
                    std::memcpy(&dias, campos[size_t(f)].value, sizeof dias);
                    char texto[64];
                    std::snprintf(texto, sizeof texto, "%.17g", dias);
                    datas[size_t(c)] = texto;
                }
            }
        }
        std::string linha = "R";
        for (unsigned int i = 0; i < colunas; ++i) {
            if (nulo[i]) {
                linha += '~';
            } else if (tipos[i] == MDB_DATETIME) {
                Campo(linha, datas[i]);
            } else {
                const int n = tamanhos[i] < 0 ? 0 : (tamanhos[i] > MDB_BIND_SIZE ? MDB_BIND_SIZE : tamanhos[i]);
                Campo(linha, valores[i].data(), std::strlen(valores[i].data()) < size_t(n)
                                                     ? std::strlen(valores[i].data()) : size_t(n));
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
