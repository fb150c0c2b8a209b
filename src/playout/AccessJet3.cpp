/*
 * Builds a complete Jet 3 file in memory, where a page's number is simply its place in the output.
 * Gerar gives each table a definition page number first, since catalogue rows, data pages and
 * index pages quote it. It then encodes and packs the rows, builds the index trees over the places
 * the rows landed, and adds the page maps. The definition pages are produced last, because they
 * hold the map pointers and the index root, yet they go near the front of the file. One layout
 * function decides where columns sit, and both the row encoder and the definition writer use it.
 * Content that does not fit its page raises EError.
 */
#include "playout/AccessJet3.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace AccessJet3 {

namespace {

constexpr int TamanhoPagina = 2048;
// A data page: type, 1, free space, table definition page, row count, then the row offsets.
constexpr int CabecalhoDados = 10;
// Rows are addressed by one byte inside a page.
constexpr int MaximoLinhasPagina = 255;
// The table definition: its fixed block ends here.
constexpr int InicioIndicesTdef = 43;
// Index entries fill the page from here to its end, which leaves 2048 - 248 = 1800 bytes for them.
constexpr int InicioEntradasIndice = 0xF8;
// The entry mask has one bit per byte of the entry area. It runs from here to 0xF7, 226 bytes or
// 1808 bits, so even the end mark of a full area (bit 1800) stays clear of the first entry.
constexpr int InicioMascaraIndice = 0x16;
// The system tables' catalogue flag, and the object ids of the catalogue's containers.
constexpr std::uint32_t FlagSistema = 0x80000000u;
// A table's id in the catalogue is its definition page number, so the container ids must lie far
// above any page number the file can reach.
constexpr std::int32_t IdBancos = 0x0F000000;
constexpr std::int32_t IdTabelas = 0x0F000001;
constexpr std::int32_t IdRelacionamentos = 0x0F000002;
constexpr std::int16_t TipoTabela = 1;
constexpr std::int16_t TipoContainer = 3;

// Overwrites bytes in place, low byte first, so the buffer must already reach pos + 1. The
// Jet3Anexar functions are the counterparts that grow the buffer.
void Jet3Por16(QByteArray &b, int pos, std::uint16_t v)
{
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char((v >> 8) & 0xFF);
}

void Jet3Por32(QByteArray &b, int pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((v >> (8 * i)) & 0xFF);
}

void Jet3Anexar16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void Jet3Anexar32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray Jet3Int32(std::int32_t v)
{
    QByteArray b;
    Jet3Anexar32(b, std::uint32_t(v));
    return b;
}

QByteArray Jet3Int16(std::int16_t v)
{
    QByteArray b;
    Jet3Anexar16(b, std::uint16_t(v));
    return b;
}

// Copies the double in the machine's own byte order, which is the little-endian form a row needs
// when the host is little-endian.
QByteArray Jet3Double(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// The header of page 0 is scrambled with RC4 under a key every Jet 3 file shares.
void Jet3Rc4(QByteArray &dados, int inicio, int tamanho)
{
    const std::array<std::uint8_t, 4> chave{0xC7, 0xDA, 0x39, 0x6B};
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + chave[size_t(i) % chave.size()]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    // The keystream restarts with each call, so a range has to be processed in one go. XOR makes
    // the operation its own inverse: the same call over the same bytes restores them.
    for (int k = 0, i = 0, j = 0; k < tamanho; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[size_t(i)]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
        dados[inicio + k] = char(std::uint8_t(dados[inicio + k]) ^ s[size_t((s[size_t(i)] + s[size_t(j)]) & 0xFF)]);
    }
}

QByteArray Jet3PaginaZero()
{
    QByteArray p(TamanhoPagina, '\0');
    p[1] = 0x01;
    const QByteArray assinatura("Standard Jet DB");
    std::copy(assinatura.begin(), assinatura.end(), p.begin() + 4);
    p[0x14] = 0x00; // Jet 3
    // Inside the scrambled part: the default sort order ("General") and code page 1252; the
    // page key (0x3E) and the password (0x42) stay zero: no encryption, no password.
    Jet3Por16(p, 0x3A, 0x0409);
    Jet3Por16(p, 0x3C, 1252);
    // Covers bytes 0x18 to 0x95, so it must come after the sort order and code page are written.
    // The signature and the version byte lie before that range and stay readable.
    Jet3Rc4(p, 0x18, 126);
    return p;
}

// A usage map of type 0: the first page it covers, then one bit per page.
QByteArray Jet3MapaUso(const QList<int> &paginas)
{
    // Counting from the lowest page keeps the map short for a table far into the file. Pages 7 and
    // 9 give a start of 7 and bits 0 and 2, so the first map byte is 0x05. An empty list gives
    // start 0 and no bit set.
    int inicio = paginas.isEmpty() ? 0 : *std::min_element(paginas.begin(), paginas.end());
    int fim = paginas.isEmpty() ? 0 : *std::max_element(paginas.begin(), paginas.end());
    const int bytes = std::max(128, (fim - inicio) / 8 + 1);
    // A map must fit one page as a single row: 5 + 2031 bytes plus 12 of page overhead is exactly
    // 2048. That covers 16248 pages, and because Gerar also maps the whole file from page 0, it
    // caps the file at about 31.7 MB.
    if (5 + bytes + CabecalhoDados + 2 > TamanhoPagina)
        throw EError(QStringLiteral("O banco de dados Access ficaria grande demais."));
    QByteArray m(5 + bytes, '\0');
    m[0] = 0x00;
    Jet3Por32(m, 1, std::uint32_t(inicio));
    for (int p : paginas)
        m[5 + (p - inicio) / 8] = char(std::uint8_t(m[5 + (p - inicio) / 8]) | (1 << ((p - inicio) % 8)));
    return m;
}

// Rows packed into data pages, from the end of each page towards its row table.
QList<QByteArray> Jet3PaginasDados(const QList<QByteArray> &linhas, std::uint32_t tdef,
                                   QList<QPair<int, int>> *posicoes)
{
    QList<QByteArray> paginas;
    QByteArray atual;
    int usado = 0;
    int quantas = 0;
    auto fechar = [&]() {
        // The free space is what remains between the row table and the lowest row. Three rows of
        // 100 bytes leave 2048 - 10 - 6 - 300 = 1732.
        Jet3Por16(atual, 2, std::uint16_t(TamanhoPagina - CabecalhoDados - 2 * quantas - usado));
        Jet3Por16(atual, 8, std::uint16_t(quantas));
        paginas.append(atual);
    };
    auto abrir = [&]() {
        atual = QByteArray(TamanhoPagina, '\0');
        atual[0] = 0x01;
        atual[1] = 0x01;
        Jet3Por32(atual, 4, tdef);
        usado = 0;
        quantas = 0;
    };
    abrir();
    for (const QByteArray &l : linhas) {
        // The room needed includes the new row's own 2-byte offset. A row is never tested against
        // an empty page, so callers must pass rows of at most 2036 bytes; CodificarLinha and
        // Jet3MapaUso both enforce that.
        if (quantas > 0 && (CabecalhoDados + 2 * (quantas + 1) + usado + l.size() > TamanhoPagina ||
                            quantas >= MaximoLinhasPagina)) {
            fechar();
            abrir();
        }
        usado += int(l.size());
        const int inicio = TamanhoPagina - usado;
        std::copy(l.begin(), l.end(), atual.begin() + inicio);
        Jet3Por16(atual, CabecalhoDados + 2 * quantas, std::uint16_t(inicio));
        // The open page is not in the list yet, so the list's size is its index. The pair holds
        // that index and a row number from 0; the caller turns the index into a file page number.
        if (posicoes)
            posicoes->append({int(paginas.size()), quantas});
        ++quantas;
    }
    if (quantas > 0 || paginas.isEmpty())
        fechar();
    // An empty table keeps no data page at all.
    if (linhas.isEmpty())
        paginas.clear();
    return paginas;
}

struct Jet3Layout
{
    QList<int> Fixos;      // per column: offset in the fixed part, -1 for a variable column
    QList<int> Variaveis;  // per column: its position among the variable ones, -1 for a fixed one
    int TamanhoFixos = 0;
    int QuantasVariaveis = 0;
};

// Walks the columns once, keeping two running counters. For Inteiro32, Texto, Booleano, Inteiro16
// the fixed offsets are 0, -1, 4, 4 and the fixed part is 6 bytes: a boolean counts as fixed but
// takes no room, so it shares its offset with the next fixed column.
Jet3Layout Jet3Disposicao(const Tabela &t)
{
    Jet3Layout l;
    for (const Coluna &c : t.Colunas) {
        const int f = TamanhoFixo(c.Tipo);
        if (f >= 0) {
            l.Fixos.append(l.TamanhoFixos);
            l.Variaveis.append(-1);
            l.TamanhoFixos += f;
        } else {
            l.Fixos.append(-1);
            l.Variaveis.append(l.QuantasVariaveis++);
        }
    }
    return l;
}

QByteArray Jet3Nome(const QString &nome)
{
    // The limit applies to the encoded bytes, which also keeps the length within the single byte
    // written in front of the name.
    const QByteArray b = TWin1252Codec::encode(nome);
    if (b.size() > 64)
        throw EError(QStringLiteral("Nome longo demais para um banco Access: %1").arg(nome));
    QByteArray r;
    r.append(char(b.size()));
    r += b;
    return r;
}

// One entry of an integer index: ascending, not null, the number big-endian with its sign bit
// turned so that bytes compare as numbers do; then the row's page (3 bytes, big-endian) and row.
QByteArray Jet3ChaveIndice(const Coluna &c, const Valor &v)
{
    QByteArray e;
    e.append(char(0x7F));
    const int n = TamanhoFixo(c.Tipo);
    // The stored value is little-endian, so it is read backwards. An Inteiro32 of 5 becomes 7F 80
    // 00 00 05 and -1 becomes 7F 7F FF FF FF, which sorts before it. The value must carry all n
    // bytes, so a null key cannot be passed.
    for (int i = n - 1; i >= 0; --i)
        e.append(v.Bytes.at(i));
    if (c.Tipo != Byte)
        e[1] = char(std::uint8_t(e.at(1)) ^ 0x80);
    return e;
}

// Page 300, row 2 becomes 00 01 2C 02. The map pointers in the table definition hold the same two
// parts, but as a little-endian number with the row in its low byte.
QByteArray Jet3PonteiroIndice(int pagina, int linha)
{
    QByteArray e;
    e.append(char((pagina >> 16) & 0xFF));
    e.append(char((pagina >> 8) & 0xFF));
    e.append(char(pagina & 0xFF));
    e.append(char(linha));
    return e;
}

// A leaf entry is a key and the place of its row. A node entry repeats the last key and pointer of
// the page below it and names that page in Filho, which leaves do not write.
struct Jet3EntradaIndice
{
    QByteArray Chave;
    QByteArray Ponteiro;
    int Filho = 0;
};

// One index page (0x04 leaf, 0x03 node) holding these entries.
QByteArray Jet3PaginaIndice(char tipo, std::uint32_t tdef, const QList<Jet3EntradaIndice> &entradas,
                            int anterior, int proxima)
{
    QByteArray p(TamanhoPagina, '\0');
    p[0] = tipo;
    p[1] = 0x01;
    Jet3Por32(p, 4, tdef);
    Jet3Por32(p, 8, std::uint32_t(anterior));
    Jet3Por32(p, 12, std::uint32_t(proxima));
    int pos = InicioEntradasIndice;
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        QByteArray e = entradas.at(i).Chave + entradas.at(i).Ponteiro;
        if (tipo == 0x03) {
            const int f = entradas.at(i).Filho;
            e.append(char((f >> 24) & 0xFF));
            e.append(char((f >> 16) & 0xFF));
            e.append(char((f >> 8) & 0xFF));
            e.append(char(f & 0xFF));
        }
        std::copy(e.begin(), e.end(), p.begin() + pos);
        pos += int(e.size());
        // The mask marks where every entry after the first starts, and where the last ends.
        const int bit = pos - InicioEntradasIndice;
        // With 9-byte entries the first mark is bit 9, which is bit 1 of the second mask byte. The
        // mark is set after pos moves on, so the first entry's start is implied and gets no bit.
        p[InicioMascaraIndice + bit / 8] = char(std::uint8_t(p.at(InicioMascaraIndice + bit / 8)) | (1 << (bit % 8)));
    }
    Jet3Por16(p, 2, std::uint16_t(TamanhoPagina - pos));
    return p;
}

// Gerar fills this in stages: the definition page number, then the data and index pages with the
// root, then the map pointers. Jet3Tdef needs all of them, so it can run only after the last
// stage.
struct Jet3TabelaPronta
{
    Tabela Def;
    bool Sistema = false;
    int PaginaTdef = 0;
    QList<int> PaginasDados;
    QList<int> PaginasIndice;
    int RaizIndice = 0;
    std::uint32_t MapaUsadas = 0;
    std::uint32_t MapaLivres = 0;
    std::uint32_t MapaIndice = 0;
    bool ComIndice = false;
};

QByteArray Jet3Tdef(const Jet3TabelaPronta &t)
{
    const Tabela &d = t.Def;
    const Jet3Layout l = Jet3Disposicao(d);
    const int indices = t.ComIndice ? 1 : 0;
    QByteArray p(InicioIndicesTdef, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    p[2] = 'V';
    p[3] = 'C';
    Jet3Por32(p, 12, std::uint32_t(d.Linhas.size()));
    p[20] = t.Sistema ? char(0x53) : char(0x4E);
    Jet3Por16(p, 21, std::uint16_t(d.Colunas.size()));
    Jet3Por16(p, 23, std::uint16_t(l.QuantasVariaveis));
    Jet3Por16(p, 25, std::uint16_t(d.Colunas.size()));
    Jet3Por32(p, 27, std::uint32_t(indices));
    Jet3Por32(p, 31, std::uint32_t(indices));
    Jet3Por32(p, 35, t.MapaUsadas);
    Jet3Por32(p, 39, t.MapaLivres);
    // The definition is a run of sections whose order matters: index row counts, column entries,
    // column names, then the index descriptions and the index name. Without an index, its sections
    // are left out and both index counts are 0.
    if (t.ComIndice) {
        Jet3Anexar32(p, 0);
        Jet3Anexar32(p, std::uint32_t(d.Linhas.size()));
    }
    for (qsizetype i = 0; i < d.Colunas.size(); ++i) {
        const Coluna &c = d.Colunas.at(i);
        const bool fixa = l.Fixos.at(i) >= 0;
        QByteArray e(18, '\0');
        e[0] = char(c.Tipo);
        Jet3Por16(e, 1, std::uint16_t(i));
        // Variable columns are numbered among themselves, matching the order of the offsets
        // CodificarLinha writes at the end of a row. Fixed columns are located by the byte offset
        // stored at 14 instead.
        Jet3Por16(e, 3, std::uint16_t(fixa ? 0 : l.Variaveis.at(i)));
        Jet3Por16(e, 5, std::uint16_t(i));
        if (c.Tipo == Texto || c.Tipo == Memo) {
            Jet3Por16(e, 7, 0x0409);
            Jet3Por16(e, 9, 1252);
        }
        e[13] = char(fixa ? 0x03 : 0x02);
        Jet3Por16(e, 14, std::uint16_t(fixa ? l.Fixos.at(i) : 0));
        int tamanho = fixa ? TamanhoFixo(c.Tipo) : c.Tamanho;
        // A boolean is declared as 1 byte wide although it takes none in the row, so the value
        // from TamanhoFixo is replaced here.
        if (c.Tipo == Booleano)
            tamanho = 1;
        if (c.Tipo == Memo || c.Tipo == Ole)
            tamanho = 0;
        Jet3Por16(e, 16, std::uint16_t(tamanho));
        p += e;
    }
    for (const Coluna &c : d.Colunas)
        p += Jet3Nome(c.Nome);
    if (t.ComIndice) {
        QByteArray r(39, '\0');
        // There is room for ten key columns of 3 bytes each. The key has one column, so the other
        // nine slots are marked unused with 0xFFFF.
        for (int k = 0; k < 10; ++k) {
            Jet3Por16(r, 3 * k, k == 0 ? std::uint16_t(d.Chave) : std::uint16_t(0xFFFF));
            r[3 * k + 2] = char(k == 0 ? 0x01 : 0x00);
        }
        Jet3Por32(r, 30, t.MapaIndice);
        Jet3Por32(r, 34, std::uint32_t(t.RaizIndice));
        r[38] = char(0x09); // unique, required
        p += r;
        QByteArray g(20, '\0');
        Jet3Por32(g, 0, 0);
        Jet3Por32(g, 4, 0);
        Jet3Por32(g, 9, 0xFFFFFFFFu);
        g[19] = char(0x01); // primary
        p += g;
        p += Jet3Nome(QStringLiteral("PrimaryKey"));
    }
    Jet3Anexar16(p, 0xFFFF);
    // Each column costs 18 bytes plus its name and a length byte. With ten-letter names and no
    // index, 69 columns take 43 + 69 * 29 + 2 = 2046 bytes and fit, while 70 do not.
    if (p.size() > TamanhoPagina)
        throw EError(QStringLiteral("A tabela %1 tem colunas demais para um banco Access 97.").arg(d.Nome));
    // The length must be taken after the closing 0xFFFF and before the padding, or it would
    // describe the page instead of the definition.
    Jet3Por32(p, 8, std::uint32_t(p.size() - 8));
    p.resize(TamanhoPagina, '\0');
    return p;
}

// Chave keeps its default of -1, so the system tables get no index.
Tabela Jet3Sistema(const QString &nome, const QList<Coluna> &colunas)
{
    Tabela t;
    t.Nome = nome;
    t.Colunas = colunas;
    return t;
}

} // namespace

int TamanhoFixo(std::uint8_t tipo)
{
    switch (tipo) {
    case Booleano: return 0;
    case Byte: return 1;
    case Inteiro16: return 2;
    case Inteiro32:
    case Simples: return 4;
    case Moeda:
    case Duplo:
    case DataHora: return 8;
    case RepId: return 16;
    default: return -1;
    }
}

// These are the types Jet3ChaveIndice can turn into sortable bytes. In Gerar a table keyed on
// another type is still written, but without an index.
bool ChaveIndexavel(std::uint8_t tipo)
{
    return tipo == Byte || tipo == Inteiro16 || tipo == Inteiro32;
}

QByteArray MemoEmLinha(const QByteArray &bytes)
{
    QByteArray m(12, '\0');
    // The top bit marks the text as stored inside the row, and the low bits hold its length. A
    // 5-byte text gives 05 00 00 80, eight zero bytes, then the text: 17 bytes in all.
    Jet3Por32(m, 0, std::uint32_t(bytes.size()) | 0x80000000u);
    return m + bytes;
}

// Lays out the column count, the fixed part, the variable values, their offsets, the jump table,
// the variable count and the null mask. The line must hold one Valor per column, in column order.
// The trailing parts are found by reading back from the row's end.
QByteArray CodificarLinha(const Tabela &tabela, const QList<Valor> &linha)
{
    const Jet3Layout l = Jet3Disposicao(tabela);
    const int colunas = int(tabela.Colunas.size());
    const int mascara = (colunas + 7) / 8;
    QByteArray r;
    r.append(char(colunas));
    r += QByteArray(l.TamanhoFixos, '\0');
    QByteArray nulos(mascara, '\0');
    QList<int> deslocamentos(l.QuantasVariaveis + 1, 0);
    for (int i = 0; i < colunas; ++i) {
        const Valor &v = linha.at(i);
        const Coluna &c = tabela.Colunas.at(i);
        // A set bit means a value is present, but for a boolean the bit is the value itself. A
        // null boolean and a false one are therefore stored alike.
        const bool presente = c.Tipo == Booleano ? (!v.Nulo && !v.Bytes.isEmpty() && v.Bytes.at(0) != 0) : !v.Nulo;
        if (presente)
            nulos[i / 8] = char(std::uint8_t(nulos.at(i / 8)) | (1 << (i % 8)));
        // A null leaves zeros in its slot, so the fixed part keeps its full length and later
        // columns keep their offsets.
        if (l.Fixos.at(i) >= 0 && c.Tipo != Booleano && !v.Nulo)
            std::copy(v.Bytes.begin(), v.Bytes.begin() + TamanhoFixo(c.Tipo), r.begin() + 1 + l.Fixos.at(i));
    }
    for (int i = 0; i < colunas; ++i) {
        if (l.Variaveis.at(i) < 0)
            continue;
        // The offset is recorded for a null too. It then equals the next one, giving a length of
        // zero, and only the null mask tells a null from an empty value.
        deslocamentos[l.Variaveis.at(i)] = int(r.size());
        if (!linha.at(i).Nulo)
            r += linha.at(i).Bytes;
    }
    const int eod = int(r.size());
    if (l.QuantasVariaveis > 0) {
        deslocamentos[l.QuantasVariaveis] = eod;
        // Jet 3 keeps one byte per offset; the jump table says where each further 256 starts.
        int saltos = 0;
        // The jump table counts towards the row length that decides its own size, so this repeats
        // until the size settles. With values ending at 252, two variable columns and one mask
        // byte, the total is 257 and asks for one jump; with that jump it is 258, which still asks
        // for one.
        for (;;) {
            const int total = eod + l.QuantasVariaveis + 1 + saltos + 1 + mascara;
            const int n = (total - 1) / 256;
            if (n == saltos)
                break;
            saltos = n;
        }
        // Written last to first, starting with the end of the values, and cut to the low byte. The
        // jump table supplies the missing multiples of 256.
        for (int i = l.QuantasVariaveis; i >= 0; --i)
            r.append(char(deslocamentos.at(i) & 0xFF));
        for (int j = saltos - 1; j >= 0; --j) {
            // Offsets 20, 300 and 310 give the entry 1: from offset 1 on, 256 is added, so the
            // stored 44 reads as 300. The row length sets the number of jumps, so a jump may have
            // no offset that reaches it, and 0xFF says so.
            int primeiro = 0xFF;
            for (int i = 0; i <= l.QuantasVariaveis; ++i) {
                if (deslocamentos.at(i) >= 256 * (j + 1)) {
                    primeiro = i;
                    break;
                }
            }
            r.append(char(primeiro));
        }
        r.append(char(l.QuantasVariaveis));
    }
    r += nulos;
    if (CabecalhoDados + 2 + r.size() > TamanhoPagina)
        throw EError(QStringLiteral("Uma linha da tabela %1 não cabe numa página do banco Access (%2 bytes).")
                         .arg(tabela.Nome).arg(r.size()));
    return r;
}

QByteArray Gerar(const QList<Tabela> &tabelas, double dataCriacao)
{
    const QList<Coluna> colunasObjetos{
        {QStringLiteral("Id"), Inteiro32, 0},         {QStringLiteral("ParentId"), Inteiro32, 0},
        {QStringLiteral("Name"), Texto, 255},         {QStringLiteral("Type"), Inteiro16, 0},
        {QStringLiteral("DateCreate"), DataHora, 0},  {QStringLiteral("DateUpdate"), DataHora, 0},
        {QStringLiteral("Owner"), Binario, 255},      {QStringLiteral("Flags"), Inteiro32, 0},
        {QStringLiteral("Database"), Memo, 0},        {QStringLiteral("Connect"), Memo, 0},
        {QStringLiteral("ForeignName"), Texto, 255},  {QStringLiteral("RmtInfoShort"), Binario, 255},
        {QStringLiteral("RmtInfoLong"), Ole, 0},      {QStringLiteral("Lv"), Ole, 0},
        {QStringLiteral("LvProp"), Ole, 0},           {QStringLiteral("LvModule"), Ole, 0},
        {QStringLiteral("LvExtra"), Ole, 0}};
    QList<Jet3TabelaPronta> todas;
    auto sistema = [&](const Tabela &t) {
        Jet3TabelaPronta p;
        p.Def = t;
        p.Sistema = true;
        todas.append(p);
    };
    // MSysObjects must be the first table added, because the catalogue rows are appended to
    // todas[0].
    sistema(Jet3Sistema(QStringLiteral("MSysObjects"), colunasObjetos));
    sistema(Jet3Sistema(QStringLiteral("MSysACEs"),
                        {{QStringLiteral("ACM"), Inteiro32, 0}, {QStringLiteral("FInheritable"), Booleano, 0},
                         {QStringLiteral("ObjectId"), Inteiro32, 0}, {QStringLiteral("SID"), Binario, 255}}));
    sistema(Jet3Sistema(QStringLiteral("MSysQueries"),
                        {{QStringLiteral("Attribute"), Byte, 0}, {QStringLiteral("Expression"), Memo, 0},
                         {QStringLiteral("Flag"), Inteiro16, 0}, {QStringLiteral("LvExtra"), Ole, 0},
                         {QStringLiteral("Name1"), Memo, 0}, {QStringLiteral("Name2"), Memo, 0},
                         {QStringLiteral("ObjectId"), Inteiro32, 0}, {QStringLiteral("Order"), Binario, 255}}));
    sistema(Jet3Sistema(QStringLiteral("MSysRelationships"),
                        {{QStringLiteral("ccolumn"), Inteiro32, 0}, {QStringLiteral("grbit"), Inteiro32, 0},
                         {QStringLiteral("icolumn"), Inteiro32, 0}, {QStringLiteral("szColumn"), Texto, 64},
                         {QStringLiteral("szObject"), Texto, 64}, {QStringLiteral("szReferencedColumn"), Texto, 64},
                         {QStringLiteral("szReferencedObject"), Texto, 64}, {QStringLiteral("szRelationship"), Texto, 64}}));
    for (const Tabela &t : tabelas) {
        Jet3TabelaPronta p;
        p.Def = t;
        todas.append(p);
    }
    // Page 0 the header, page 1 the global map, then one definition page per table.
    int proxima = 2;
    for (Jet3TabelaPronta &t : todas)
        t.PaginaTdef = proxima++;

    // The catalogue: its containers, then every table (the id of a table is its definition page).
    auto objeto = [&](std::int32_t id, std::int32_t pai, const QString &nome, std::int16_t tipo, std::uint32_t flags) {
        // Every value starts as null, so the columns not set below, such as Owner and LvProp, stay
        // null. The indices follow the order of colunasObjetos.
        QList<Valor> v(colunasObjetos.size());
        v[0] = {false, Jet3Int32(id)};
        v[1] = {false, Jet3Int32(pai)};
        v[2] = {false, TWin1252Codec::encode(nome)};
        v[3] = {false, Jet3Int16(tipo)};
        v[4] = {false, Jet3Double(dataCriacao)};
        v[5] = {false, Jet3Double(dataCriacao)};
        v[7] = {false, Jet3Int32(std::int32_t(flags))};
        todas[0].Def.Linhas.append(v);
    };
    objeto(IdBancos, IdBancos, QStringLiteral("Databases"), TipoContainer, 0);
    objeto(IdTabelas, IdBancos, QStringLiteral("Tables"), TipoContainer, 0);
    objeto(IdRelacionamentos, IdBancos, QStringLiteral("Relationships"), TipoContainer, 0);
    // The system tables are listed as well, MSysObjects included. Adding rows to todas[0] inside
    // this loop is possible because todas itself does not change size. The catalogue must be
    // complete before the next loop encodes its rows.
    for (const Jet3TabelaPronta &t : todas)
        objeto(t.PaginaTdef, IdTabelas, t.Def.Nome, TipoTabela, t.Sistema ? FlagSistema : 0);

    QList<QByteArray> paginas; // from page 2 + number of tables on
    const int primeiraLivre = proxima;
    // Answers the number the page will have in the file. With four system tables and one user
    // table the definitions take pages 2 to 6, so the first page added is 7. Pages must be written
    // out in the order they were added.
    auto acrescentar = [&](const QByteArray &p) {
        paginas.append(p);
        return primeiraLivre + int(paginas.size()) - 1;
    };
    for (Jet3TabelaPronta &t : todas) {
        QList<QByteArray> linhas;
        linhas.reserve(t.Def.Linhas.size());
        for (const QList<Valor> &l : t.Def.Linhas)
            linhas.append(CodificarLinha(t.Def, l));
        QList<QPair<int, int>> posicoes;
        const QList<QByteArray> dados = Jet3PaginasDados(linhas, std::uint32_t(t.PaginaTdef), &posicoes);
        for (const QByteArray &d : dados)
            t.PaginasDados.append(acrescentar(d));
        t.ComIndice = t.Def.Chave >= 0 && ChaveIndexavel(t.Def.Colunas.at(t.Def.Chave).Tipo);
        if (!t.ComIndice)
            continue;
        const Coluna &chave = t.Def.Colunas.at(t.Def.Chave);
        QList<Jet3EntradaIndice> entradas;
        for (qsizetype i = 0; i < t.Def.Linhas.size(); ++i)
            entradas.append({Jet3ChaveIndice(chave, t.Def.Linhas.at(i).at(t.Def.Chave)),
                             Jet3PonteiroIndice(t.PaginasDados.at(posicoes.at(i).first), posicoes.at(i).second), 0});
        // Plain byte order is enough here because Jet3ChaveIndice already shaped the keys for it.
        std::sort(entradas.begin(), entradas.end(),
                  [](const Jet3EntradaIndice &a, const Jet3EntradaIndice &b) { return a.Chave < b.Chave; });
        // Leaves first, then each level of nodes over the one below, up to a single root.
        char tipo = 0x04;
        for (;;) {
            // An Inteiro32 key takes 9 bytes in a leaf and 13 in a node, so 199 and 138 entries
            // fit a page. A table of 1000 rows gets 6 leaves and one root node above them. An
            // empty table still gets one empty leaf, which is its root.
            const int tamanhoEntrada = int(entradas.isEmpty() ? 0 : entradas.first().Chave.size()) + 4 + (tipo == 0x03 ? 4 : 0);
            const int porPagina = std::max(1, (TamanhoPagina - InicioEntradasIndice - 1) / std::max(1, tamanhoEntrada));
            const int quantas = std::max<int>(1, int((entradas.size() + porPagina - 1) / porPagina));
            // Must be read before the level's first page is added. The pages of a level are
            // consecutive, so each one's neighbours can be numbered before they exist.
            const int primeira = primeiraLivre + int(paginas.size());
            QList<Jet3EntradaIndice> acima;
            for (int k = 0; k < quantas; ++k) {
                const QList<Jet3EntradaIndice> parte = entradas.mid(qsizetype(k) * porPagina, porPagina);
                const int pagina = acrescentar(Jet3PaginaIndice(tipo, std::uint32_t(t.PaginaTdef), parte,
                                                                k > 0 ? primeira + k - 1 : 0,
                                                                k + 1 < quantas ? primeira + k + 1 : 0));
                t.PaginasIndice.append(pagina);
                if (!parte.isEmpty())
                    acima.append({parte.last().Chave, parte.last().Ponteiro, pagina});
            }
            if (quantas == 1) {
                t.RaizIndice = t.PaginasIndice.last();
                break;
            }
            entradas = acima;
            tipo = 0x03;
        }
    }

    // The page maps live as rows of map pages at the end of the file.
    QList<QByteArray> mapas;
    // Map rows go in as used, free and, for a table with an index, index pages. The later loop
    // that hands out pointers with k must follow the same order, or tables would get each other's
    // maps.
    for (const Jet3TabelaPronta &t : todas) {
        mapas.append(Jet3MapaUso(t.PaginasDados));
        mapas.append(Jet3MapaUso(t.PaginasDados));
        if (t.ComIndice)
            mapas.append(Jet3MapaUso(t.PaginasIndice));
    }
    QList<QPair<int, int>> posicoesMapas;
    const QList<QByteArray> paginasMapas = Jet3PaginasDados(mapas, 0, &posicoesMapas);
    QList<int> numerosMapas;
    for (const QByteArray &m : paginasMapas)
        numerosMapas.append(acrescentar(m));
    auto ponteiro = [&](int k) {
        // Page number in the upper 24 bits, row in the low byte: page 300, row 2 is 0x00012C02. A
        // page holds at most 255 rows, so the row fits its byte.
        return std::uint32_t(numerosMapas.at(posicoesMapas.at(k).first)) << 8 | std::uint32_t(posicoesMapas.at(k).second);
    };
    int k = 0;
    for (Jet3TabelaPronta &t : todas) {
        t.MapaUsadas = ponteiro(k++);
        t.MapaLivres = ponteiro(k++);
        if (t.ComIndice)
            t.MapaIndice = ponteiro(k++);
    }

    // Taken after the map pages are added, so the global map covers them too, along with the
    // header and the global map's own page.
    const int total = primeiraLivre + int(paginas.size());
    QList<int> usadas;
    for (int p = 0; p < total; ++p)
        usadas.append(p);
    QList<QByteArray> global = Jet3PaginasDados({Jet3MapaUso(usadas)}, 0, nullptr);
    if (global.size() != 1)
        throw EError(QStringLiteral("O banco de dados Access ficaria grande demais."));

    QByteArray arquivo;
    arquivo.reserve(qsizetype(total) * TamanhoPagina);
    arquivo += Jet3PaginaZero();
    arquivo += global.first();
    // The order of todas is the order in which the definition pages were numbered, so each lands
    // on its PaginaTdef. Reordering the list after that numbering would break the catalogue ids
    // and the page owners.
    for (const Jet3TabelaPronta &t : todas)
        arquivo += Jet3Tdef(t);
    for (const QByteArray &p : paginas)
        arquivo += p;
    return arquivo;
}

} // namespace AccessJet3
