#include "playout/AccessJet.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace AccessJet {

namespace {

// Where the two formats differ: page size, headers and the sizes of the definition entries.
struct JetFormato
{
    bool Jet4 = false;
    int Pagina = 2048;
    // A data page: type, 1, free space, table definition page (Jet 4: 4 more bytes), row count,
    // then the row offsets.
    int ContagemLinhas = 8;
    int CabecalhoDados = 10;
    // The table definition: where the real indexes' counts start, the size of each entry.
    int InicioTdef = 43;
    int ContagemIndice = 8;
    int EntradaColuna = 18;
    int IndiceReal = 39;
    int IndiceLogico = 20;
    // Index pages: previous and next page, the entry mask and the first entry.
    int AnteriorIndice = 8;
    int MascaraIndice = 0x16;
    int EntradasIndice = 0xF8;
    // The bytes of a type 0 usage map as Jet writes it (a longer one is written when needed).
    int MapaUso = 128;
    // The page 0 header scrambled with RC4.
    int Cabecalho = 126;
};

JetFormato JetFormatoDe(Versao versao)
{
    JetFormato f;
    if (versao == Versao::Jet4) {
        f.Jet4 = true;
        f.Pagina = 4096;
        f.ContagemLinhas = 12;
        f.CabecalhoDados = 14;
        f.InicioTdef = 63;
        f.ContagemIndice = 12;
        f.EntradaColuna = 25;
        f.IndiceReal = 52;
        f.IndiceLogico = 28;
        f.AnteriorIndice = 12;
        f.MascaraIndice = 0x1B;
        f.EntradasIndice = 0x1E0;
        f.MapaUso = 64;
        f.Cabecalho = 128;
    }
    return f;
}

// Rows are addressed by one byte inside a page.
constexpr int MaximoLinhasPagina = 255;
// The system tables' catalogue flag, and the object ids of the catalogue's containers.
constexpr std::uint32_t FlagSistema = 0x80000000u;
constexpr std::int32_t IdBancos = 0x0F000000;
constexpr std::int32_t IdTabelas = 0x0F000001;
constexpr std::int32_t IdRelacionamentos = 0x0F000002;
constexpr std::int16_t TipoTabela = 1;
constexpr std::int16_t TipoContainer = 3;
// Jet 4 repeats this number in the table definition, its columns and its indexes.
constexpr std::uint32_t JetMarcaTabela4 = 1625;
// A memo is stored compressed only up to this many characters.
constexpr int JetMemoComprimivel = 1024;

void JetPor16(QByteArray &b, int pos, std::uint16_t v)
{
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char((v >> 8) & 0xFF);
}

void JetPor32(QByteArray &b, int pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char((v >> (8 * i)) & 0xFF);
}

void JetAnexar16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void JetAnexar32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray JetInt32(std::int32_t v)
{
    QByteArray b;
    JetAnexar32(b, std::uint32_t(v));
    return b;
}

QByteArray JetInt16(std::int16_t v)
{
    QByteArray b;
    JetAnexar16(b, std::uint16_t(v));
    return b;
}

QByteArray JetDouble(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

QByteArray JetUcs2(const QString &texto)
{
    QByteArray b;
    b.reserve(texto.size() * 2);
    for (QChar c : texto)
        JetAnexar16(b, c.unicode());
    return b;
}

// The header of page 0 is scrambled with RC4 under a key every Jet file shares.
void JetRc4(QByteArray &dados, int inicio, int tamanho)
{
    const std::array<std::uint8_t, 4> chave{0xC7, 0xDA, 0x39, 0x6B};
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + chave[size_t(i) % chave.size()]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    for (int k = 0, i = 0, j = 0; k < tamanho; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[size_t(i)]) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
        dados[inicio + k] = char(std::uint8_t(dados[inicio + k]) ^ s[size_t((s[size_t(i)] + s[size_t(j)]) & 0xFF)]);
    }
}

QByteArray JetPaginaZero(const JetFormato &f, double dataCriacao)
{
    QByteArray p(f.Pagina, '\0');
    p[1] = 0x01;
    const QByteArray assinatura("Standard Jet DB");
    std::copy(assinatura.begin(), assinatura.end(), p.begin() + 4);
    p[0x14] = f.Jet4 ? 0x01 : 0x00;
    // Inside the scrambled part: the default sort order ("General") and code page 1252; the
    // page key (0x3E) stays zero: no encryption.
    JetPor16(p, 0x3A, 0x0409);
    JetPor16(p, 0x3C, 1252);
    if (f.Jet4) {
        JetPor16(p, 0x6E, 0x0409);
        std::memcpy(p.data() + 0x72, &dataCriacao, 8);
        // Jet 4 keeps the password (40 bytes at 0x42) masked with the creation day's number:
        // the mask itself stands for no password.
        const auto dia = std::uint32_t(std::int32_t(dataCriacao));
        for (int i = 0; i < 40; ++i)
            p[0x42 + i] = char((dia >> (8 * (i % 4))) & 0xFF);
    }
    JetRc4(p, 0x18, f.Cabecalho);
    return p;
}

// A usage map of type 0: the first page it covers, then one bit per page.
QByteArray JetMapaUso(const JetFormato &f, const QList<int> &paginas)
{
    int inicio = paginas.isEmpty() ? 0 : *std::min_element(paginas.begin(), paginas.end());
    int fim = paginas.isEmpty() ? 0 : *std::max_element(paginas.begin(), paginas.end());
    const int bytes = std::max(f.MapaUso, (fim - inicio) / 8 + 1);
    if (5 + bytes + f.CabecalhoDados + 2 > f.Pagina)
        throw EError(QStringLiteral("O banco de dados Access ficaria grande demais."));
    QByteArray m(5 + bytes, '\0');
    m[0] = 0x00;
    JetPor32(m, 1, std::uint32_t(inicio));
    for (int p : paginas)
        m[5 + (p - inicio) / 8] = char(std::uint8_t(m[5 + (p - inicio) / 8]) | (1 << ((p - inicio) % 8)));
    return m;
}

// Rows packed into data pages, from the end of each page towards its row table.
QList<QByteArray> JetPaginasDados(const JetFormato &f, const QList<QByteArray> &linhas, std::uint32_t tdef,
                                  QList<QPair<int, int>> *posicoes)
{
    QList<QByteArray> paginas;
    QByteArray atual;
    int usado = 0;
    int quantas = 0;
    auto fechar = [&]() {
        JetPor16(atual, 2, std::uint16_t(f.Pagina - f.CabecalhoDados - 2 * quantas - usado));
        JetPor16(atual, f.ContagemLinhas, std::uint16_t(quantas));
        paginas.append(atual);
    };
    auto abrir = [&]() {
        atual = QByteArray(f.Pagina, '\0');
        atual[0] = 0x01;
        atual[1] = 0x01;
        JetPor32(atual, 4, tdef);
        usado = 0;
        quantas = 0;
    };
    abrir();
    for (const QByteArray &l : linhas) {
        if (quantas > 0
            && (f.CabecalhoDados + 2 * (quantas + 1) + usado + l.size() > f.Pagina || quantas >= MaximoLinhasPagina)) {
            fechar();
            abrir();
        }
        usado += int(l.size());
        const int inicio = f.Pagina - usado;
        std::copy(l.begin(), l.end(), atual.begin() + inicio);
        JetPor16(atual, f.CabecalhoDados + 2 * quantas, std::uint16_t(inicio));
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

struct JetLayout
{
    QList<int> Fixos; // per column: offset in the fixed part, -1 for a variable column
    QList<int> Variaveis; // per column: its position among the variable ones, -1 for a fixed one
    int TamanhoFixos = 0;
    int QuantasVariaveis = 0;
};

JetLayout JetDisposicao(const Tabela &t)
{
    JetLayout l;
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

// A column, index or table name: Jet 3 one length byte and Windows-1252, Jet 4 two length bytes
// and UCS-2 (names are never compressed).
QByteArray JetNome(const JetFormato &f, const QString &nome)
{
    const QByteArray b = f.Jet4 ? JetUcs2(nome) : TWin1252Codec::encode(nome);
    if (nome.size() > 64)
        throw EError(QStringLiteral("Nome longo demais para um banco Access: %1").arg(nome));
    QByteArray r;
    if (f.Jet4)
        JetAnexar16(r, std::uint16_t(b.size()));
    else
        r.append(char(b.size()));
    r += b;
    return r;
}

// One entry of an integer index: ascending, not null, the number big-endian with its sign bit
// turned so that bytes compare as numbers do; then the row's page (3 bytes, big-endian) and row.
QByteArray JetChaveIndice(const Coluna &c, const Valor &v)
{
    QByteArray e;
    e.append(char(0x7F));
    const int n = TamanhoFixo(c.Tipo);
    for (int i = n - 1; i >= 0; --i)
        e.append(v.Bytes.at(i));
    if (c.Tipo != Byte)
        e[1] = char(std::uint8_t(e.at(1)) ^ 0x80);
    return e;
}

// One entry of a text index in Jet's "General" sort order: ascending, not null, each character
// by its sort weight, trailing blanks dropped, ended by a 0 byte. The writer lays out the
// weights of digits only ("0" to "9" weigh 0x56 to 0x5F, a byte each, with no case or accent
// bytes after them); a key holding anything else gets no index (empty answer).
QByteArray JetChaveTexto(Versao versao, const Valor &v)
{
    if (v.Nulo)
        return {};
    QString texto = DecodificarTexto(versao, v.Bytes);
    while (texto.endsWith(u' '))
        texto.chop(1);
    if (texto.isEmpty())
        return {};
    QByteArray e;
    e.append(char(0x7F));
    for (const QChar ch : std::as_const(texto)) {
        if (ch < u'0' || ch > u'9')
            return {};
        e.append(char(0x56 + (ch.unicode() - u'0')));
    }
    e.append('\0');
    return e;
}

QByteArray JetPonteiroIndice(int pagina, int linha)
{
    QByteArray e;
    e.append(char((pagina >> 16) & 0xFF));
    e.append(char((pagina >> 8) & 0xFF));
    e.append(char(pagina & 0xFF));
    e.append(char(linha));
    return e;
}

struct JetEntradaIndice
{
    QByteArray Chave;
    QByteArray Ponteiro;
    int Filho = 0;
};

// One index page (0x04 leaf, 0x03 node) holding these entries.
QByteArray JetPaginaIndice(const JetFormato &f, char tipo, std::uint32_t tdef, const QList<JetEntradaIndice> &entradas,
                           int anterior, int proxima)
{
    QByteArray p(f.Pagina, '\0');
    p[0] = tipo;
    p[1] = 0x01;
    JetPor32(p, 4, tdef);
    JetPor32(p, f.AnteriorIndice, std::uint32_t(anterior));
    JetPor32(p, f.AnteriorIndice + 4, std::uint32_t(proxima));
    int pos = f.EntradasIndice;
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        QByteArray e = entradas.at(i).Chave + entradas.at(i).Ponteiro;
        if (tipo == 0x03) {
            const int filho = entradas.at(i).Filho;
            e.append(char((filho >> 24) & 0xFF));
            e.append(char((filho >> 16) & 0xFF));
            e.append(char((filho >> 8) & 0xFF));
            e.append(char(filho & 0xFF));
        }
        std::copy(e.begin(), e.end(), p.begin() + pos);
        pos += int(e.size());
        // The mask marks where every entry after the first starts, and where the last ends.
        const int bit = pos - f.EntradasIndice;
        p[f.MascaraIndice + bit / 8] = char(std::uint8_t(p.at(f.MascaraIndice + bit / 8)) | (1 << (bit % 8)));
    }
    JetPor16(p, 2, std::uint16_t(f.Pagina - pos));
    return p;
}

struct JetTabelaPronta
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

QByteArray JetTdef(const JetFormato &f, const JetTabelaPronta &t)
{
    const Tabela &d = t.Def;
    const JetLayout l = JetDisposicao(d);
    const int indices = t.ComIndice ? 1 : 0;
    // The fixed block; Jet 4 has 20 more bytes before the table type than Jet 3.
    const int deslocamento = f.Jet4 ? 20 : 0;
    QByteArray p(f.InicioTdef, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    if (!f.Jet4) {
        p[2] = 'V';
        p[3] = 'C';
    } else {
        JetPor32(p, 12, JetMarcaTabela4);
    }
    JetPor32(p, f.Jet4 ? 16 : 12, std::uint32_t(d.Linhas.size()));
    p[20 + deslocamento] = t.Sistema ? char(0x53) : char(0x4E);
    JetPor16(p, 21 + deslocamento, std::uint16_t(d.Colunas.size()));
    JetPor16(p, 23 + deslocamento, std::uint16_t(l.QuantasVariaveis));
    JetPor16(p, 25 + deslocamento, std::uint16_t(d.Colunas.size()));
    JetPor32(p, 27 + deslocamento, std::uint32_t(indices));
    JetPor32(p, 31 + deslocamento, std::uint32_t(indices));
    JetPor32(p, 35 + deslocamento, t.MapaUsadas);
    JetPor32(p, 39 + deslocamento, t.MapaLivres);
    if (t.ComIndice) {
        QByteArray contagem(f.ContagemIndice, '\0');
        JetPor32(contagem, 4, std::uint32_t(d.Linhas.size()));
        p += contagem;
    }
    for (qsizetype i = 0; i < d.Colunas.size(); ++i) {
        const Coluna &c = d.Colunas.at(i);
        const bool fixa = l.Fixos.at(i) >= 0;
        const bool texto = c.Tipo == Texto || c.Tipo == Memo;
        // Jet 4 inserts 4 bytes after the type, so every later field moves by 4; the flags gain a
        // second byte and 4 unknown bytes follow them.
        const int k = f.Jet4 ? 4 : 0;
        QByteArray e(f.EntradaColuna, '\0');
        e[0] = char(c.Tipo);
        if (f.Jet4)
            JetPor32(e, 1, JetMarcaTabela4);
        JetPor16(e, 1 + k, std::uint16_t(i));
        JetPor16(e, 3 + k, std::uint16_t(fixa ? 0 : l.Variaveis.at(i)));
        JetPor16(e, 5 + k, std::uint16_t(i));
        if (texto) {
            JetPor16(e, 7 + k, 0x0409);
            if (!f.Jet4)
                JetPor16(e, 9, 1252);
        }
        e[13 + (f.Jet4 ? 2 : 0)] = char(fixa ? 0x03 : 0x02);
        if (f.Jet4 && texto)
            e[16] = 0x01; // compressed unicode
        const int posFixo = f.Jet4 ? 21 : 14;
        JetPor16(e, posFixo, std::uint16_t(fixa ? l.Fixos.at(i) : 0));
        int tamanho = fixa ? TamanhoFixo(c.Tipo) : c.Tamanho;
        if (c.Tipo == Texto && f.Jet4)
            tamanho = 2 * c.Tamanho;
        if (c.Tipo == Booleano)
            tamanho = 1;
        if (c.Tipo == Memo || c.Tipo == Ole)
            tamanho = 0;
        JetPor16(e, posFixo + 2, std::uint16_t(tamanho));
        p += e;
    }
    for (const Coluna &c : d.Colunas)
        p += JetNome(f, c.Nome);
    if (t.ComIndice) {
        // The real index: (Jet 4: a marker), ten key columns, its usage map, its root page and
        // its flags (Jet 4: 4 bytes before them and 5 after).
        QByteArray r(f.IndiceReal, '\0');
        const int k = f.Jet4 ? 4 : 0;
        if (f.Jet4)
            JetPor32(r, 0, JetMarcaTabela4);
        for (int c = 0; c < 10; ++c) {
            JetPor16(r, k + 3 * c, c == 0 ? std::uint16_t(d.Chave) : std::uint16_t(0xFFFF));
            r[k + 3 * c + 2] = char(c == 0 ? 0x01 : 0x00);
        }
        JetPor32(r, k + 30, t.MapaIndice);
        JetPor32(r, k + 34, std::uint32_t(t.RaizIndice));
        r[k + 38 + (f.Jet4 ? 4 : 0)] = char(0x09); // unique, required
        p += r;
        // The logical index: its number, the real index behind it, no foreign key, primary.
        QByteArray g(f.IndiceLogico, '\0');
        if (f.Jet4)
            JetPor32(g, 0, JetMarcaTabela4);
        JetPor32(g, k + 9, 0xFFFFFFFFu);
        g[k + 19] = char(0x01);
        p += g;
        p += JetNome(f, d.NomeIndice.isEmpty() ? QStringLiteral("PrimaryKey") : d.NomeIndice);
    }
    JetAnexar16(p, 0xFFFF);
    if (p.size() > f.Pagina)
        throw EError(QStringLiteral("A tabela %1 tem colunas demais para um banco Access.").arg(d.Nome));
    JetPor32(p, 8, std::uint32_t(p.size() - 8));
    if (f.Jet4)
        JetPor16(p, 2, std::uint16_t(std::max<qsizetype>(0, f.Pagina - p.size() - 8)));
    p.resize(f.Pagina, '\0');
    return p;
}

Tabela JetSistema(const QString &nome, const QList<Coluna> &colunas)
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

bool ChaveIndexavel(std::uint8_t tipo)
{
    return tipo == Byte || tipo == Inteiro16 || tipo == Inteiro32;
}

bool TextoCabe(Versao versao, const QString &texto)
{
    return versao == Versao::Jet4 || TWin1252Codec::canEncode(texto);
}

QByteArray CodificarTexto(Versao versao, const QString &texto, bool memo)
{
    if (versao == Versao::Jet3)
        return TWin1252Codec::encode(texto);
    const QByteArray ucs2 = JetUcs2(texto);
    // A character whose low byte is 0 would read as a mode switch: such a text stays UCS-2.
    bool comprimivel = !texto.isEmpty() && (!memo || texto.size() <= JetMemoComprimivel);
    for (QChar c : texto)
        comprimivel = comprimivel && (c.unicode() & 0xFF) != 0;
    if (!comprimivel)
        return ucs2;
    QByteArray z("\xFF\xFE", 2);
    bool umByte = true;
    for (QChar c : texto) {
        const bool cabe = c.unicode() <= 0xFF;
        if (cabe != umByte) {
            z.append('\0');
            umByte = cabe;
        }
        if (cabe)
            z.append(char(c.unicode()));
        else
            JetAnexar16(z, c.unicode());
    }
    // Plain UCS-2 that starts with 0xFF 0xFE would read as compressed: then the compressed form.
    if (z.size() < ucs2.size() || ucs2.startsWith(QByteArray("\xFF\xFE", 2)))
        return z;
    return ucs2;
}

QString DecodificarTexto(Versao versao, const QByteArray &bytes)
{
    if (versao == Versao::Jet3)
        return TWin1252Codec::decode(bytes);
    QString r;
    if (bytes.size() >= 2 && std::uint8_t(bytes.at(0)) == 0xFF && std::uint8_t(bytes.at(1)) == 0xFE) {
        bool umByte = true;
        for (qsizetype i = 2; i < bytes.size();) {
            const auto b = std::uint8_t(bytes.at(i));
            if (b == 0) {
                umByte = !umByte;
                ++i;
            } else if (umByte) {
                r.append(QChar(char16_t(b)));
                ++i;
            } else if (i + 1 < bytes.size()) {
                r.append(QChar(char16_t(b | (std::uint8_t(bytes.at(i + 1)) << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return r;
    }
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        r.append(QChar(char16_t(std::uint8_t(bytes.at(i)) | (std::uint8_t(bytes.at(i + 1)) << 8))));
    return r;
}

QByteArray MemoEmLinha(const QByteArray &bytes)
{
    QByteArray m(12, '\0');
    JetPor32(m, 0, std::uint32_t(bytes.size()) | 0x80000000u);
    return m + bytes;
}

QByteArray CodificarLinha(Versao versao, const Tabela &tabela, const QList<Valor> &linha)
{
    const JetFormato f = JetFormatoDe(versao);
    const JetLayout l = JetDisposicao(tabela);
    const int colunas = int(tabela.Colunas.size());
    const int mascara = (colunas + 7) / 8;
    // Jet 3 counts columns and variable offsets in one byte each, Jet 4 in two.
    const int contagem = f.Jet4 ? 2 : 1;
    QByteArray r;
    if (f.Jet4)
        JetAnexar16(r, std::uint16_t(colunas));
    else
        r.append(char(colunas));
    r += QByteArray(l.TamanhoFixos, '\0');
    QByteArray nulos(mascara, '\0');
    QList<int> deslocamentos(l.QuantasVariaveis + 1, 0);
    for (int i = 0; i < colunas; ++i) {
        const Valor &v = linha.at(i);
        const Coluna &c = tabela.Colunas.at(i);
        const bool presente = c.Tipo == Booleano ? (!v.Nulo && !v.Bytes.isEmpty() && v.Bytes.at(0) != 0) : !v.Nulo;
        if (presente)
            nulos[i / 8] = char(std::uint8_t(nulos.at(i / 8)) | (1 << (i % 8)));
        if (l.Fixos.at(i) >= 0 && c.Tipo != Booleano && !v.Nulo)
            std::copy(v.Bytes.begin(), v.Bytes.begin() + TamanhoFixo(c.Tipo), r.begin() + contagem + l.Fixos.at(i));
    }
    for (int i = 0; i < colunas; ++i) {
        if (l.Variaveis.at(i) < 0)
            continue;
        deslocamentos[l.Variaveis.at(i)] = int(r.size());
        if (!linha.at(i).Nulo)
            r += linha.at(i).Bytes;
    }
    const int eod = int(r.size());
    if (l.QuantasVariaveis > 0) {
        deslocamentos[l.QuantasVariaveis] = eod;
        if (f.Jet4) {
            // Two bytes an offset, last first, then the number of variable columns.
            for (int i = l.QuantasVariaveis; i >= 0; --i)
                JetAnexar16(r, std::uint16_t(deslocamentos.at(i)));
            JetAnexar16(r, std::uint16_t(l.QuantasVariaveis));
        } else {
            // Jet 3 keeps one byte per offset; the jump table says where each further 256 starts.
            int saltos = 0;
            for (;;) {
                const int total = eod + l.QuantasVariaveis + 1 + saltos + 1 + mascara;
                const int n = (total - 1) / 256;
                if (n == saltos)
                    break;
                saltos = n;
            }
            for (int i = l.QuantasVariaveis; i >= 0; --i)
                r.append(char(deslocamentos.at(i) & 0xFF));
            for (int j = saltos - 1; j >= 0; --j) {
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
    }
    r += nulos;
    if (f.CabecalhoDados + 2 + r.size() > f.Pagina)
        throw EError(QStringLiteral("Uma linha da tabela %1 não cabe numa página do banco Access (%2 bytes).")
                         .arg(tabela.Nome)
                         .arg(r.size()));
    return r;
}

QByteArray Gerar(Versao versao, const QList<Tabela> &tabelas, double dataCriacao)
{
    const JetFormato f = JetFormatoDe(versao);
    const QList<Coluna> colunasObjetos{
        {QStringLiteral("Id"), Inteiro32, 0},        {QStringLiteral("ParentId"), Inteiro32, 0},
        {QStringLiteral("Name"), Texto, 255},        {QStringLiteral("Type"), Inteiro16, 0},
        {QStringLiteral("DateCreate"), DataHora, 0}, {QStringLiteral("DateUpdate"), DataHora, 0},
        {QStringLiteral("Owner"), Binario, 255},     {QStringLiteral("Flags"), Inteiro32, 0},
        {QStringLiteral("Database"), Memo, 0},       {QStringLiteral("Connect"), Memo, 0},
        {QStringLiteral("ForeignName"), Texto, 255}, {QStringLiteral("RmtInfoShort"), Binario, 255},
        {QStringLiteral("RmtInfoLong"), Ole, 0},     {QStringLiteral("Lv"), Ole, 0},
        {QStringLiteral("LvProp"), Ole, 0},          {QStringLiteral("LvModule"), Ole, 0},
        {QStringLiteral("LvExtra"), Ole, 0}};
    QList<JetTabelaPronta> todas;
    auto sistema = [&](const Tabela &t) {
        JetTabelaPronta p;
        p.Def = t;
        p.Sistema = true;
        todas.append(p);
    };
    sistema(JetSistema(QStringLiteral("MSysObjects"), colunasObjetos));
    sistema(JetSistema(QStringLiteral("MSysACEs"), {{QStringLiteral("ACM"), Inteiro32, 0},
                                                    {QStringLiteral("FInheritable"), Booleano, 0},
                                                    {QStringLiteral("ObjectId"), Inteiro32, 0},
                                                    {QStringLiteral("SID"), Binario, 255}}));
    sistema(JetSistema(QStringLiteral("MSysQueries"), {{QStringLiteral("Attribute"), Byte, 0},
                                                       {QStringLiteral("Expression"), Memo, 0},
                                                       {QStringLiteral("Flag"), Inteiro16, 0},
                                                       {QStringLiteral("LvExtra"), Ole, 0},
                                                       {QStringLiteral("Name1"), Memo, 0},
                                                       {QStringLiteral("Name2"), Memo, 0},
                                                       {QStringLiteral("ObjectId"), Inteiro32, 0},
                                                       {QStringLiteral("Order"), Binario, 255}}));
    sistema(JetSistema(QStringLiteral("MSysRelationships"), {{QStringLiteral("ccolumn"), Inteiro32, 0},
                                                             {QStringLiteral("grbit"), Inteiro32, 0},
                                                             {QStringLiteral("icolumn"), Inteiro32, 0},
                                                             {QStringLiteral("szColumn"), Texto, 64},
                                                             {QStringLiteral("szObject"), Texto, 64},
                                                             {QStringLiteral("szReferencedColumn"), Texto, 64},
                                                             {QStringLiteral("szReferencedObject"), Texto, 64},
                                                             {QStringLiteral("szRelationship"), Texto, 64}}));
    for (const Tabela &t : tabelas) {
        JetTabelaPronta p;
        p.Def = t;
        todas.append(p);
    }
    // Page 0 the header, page 1 the global map, then one definition page per table.
    int proxima = 2;
    for (JetTabelaPronta &t : todas)
        t.PaginaTdef = proxima++;

    // The catalogue: its containers, then every table (the id of a table is its definition page).
    auto objeto = [&](std::int32_t id, std::int32_t pai, const QString &nome, std::int16_t tipo, std::uint32_t flags) {
        QList<Valor> v(colunasObjetos.size());
        v[0] = {false, JetInt32(id)};
        v[1] = {false, JetInt32(pai)};
        v[2] = {false, CodificarTexto(versao, nome)};
        v[3] = {false, JetInt16(tipo)};
        v[4] = {false, JetDouble(dataCriacao)};
        v[5] = {false, JetDouble(dataCriacao)};
        v[7] = {false, JetInt32(std::int32_t(flags))};
        todas[0].Def.Linhas.append(v);
    };
    objeto(IdBancos, IdBancos, QStringLiteral("Databases"), TipoContainer, 0);
    objeto(IdTabelas, IdBancos, QStringLiteral("Tables"), TipoContainer, 0);
    objeto(IdRelacionamentos, IdBancos, QStringLiteral("Relationships"), TipoContainer, 0);
    for (const JetTabelaPronta &t : todas)
        objeto(t.PaginaTdef, IdTabelas, t.Def.Nome, TipoTabela, t.Sistema ? FlagSistema : 0);

    QList<QByteArray> paginas; // from page 2 + number of tables on
    const int primeiraLivre = proxima;
    auto acrescentar = [&](const QByteArray &p) {
        paginas.append(p);
        return primeiraLivre + int(paginas.size()) - 1;
    };
    for (JetTabelaPronta &t : todas) {
        QList<QByteArray> linhas;
        linhas.reserve(t.Def.Linhas.size());
        for (const QList<Valor> &l : t.Def.Linhas)
            linhas.append(CodificarLinha(versao, t.Def, l));
        QList<QPair<int, int>> posicoes;
        const QList<QByteArray> dados = JetPaginasDados(f, linhas, std::uint32_t(t.PaginaTdef), &posicoes);
        for (const QByteArray &d : dados)
            t.PaginasDados.append(acrescentar(d));
        if (t.Def.Chave < 0)
            continue;
        const Coluna &chave = t.Def.Colunas.at(t.Def.Chave);
        const bool texto = chave.Tipo == Texto;
        if (!texto && !ChaveIndexavel(chave.Tipo))
            continue;
        QList<JetEntradaIndice> entradas;
        bool indexavel = true;
        for (qsizetype i = 0; i < t.Def.Linhas.size() && indexavel; ++i) {
            const Valor &v = t.Def.Linhas.at(i).at(t.Def.Chave);
            const QByteArray k = texto ? JetChaveTexto(versao, v) : JetChaveIndice(chave, v);
            indexavel = !k.isEmpty();
            entradas.append({k, JetPonteiroIndice(t.PaginasDados.at(posicoes.at(i).first), posicoes.at(i).second), 0});
        }
        // A text key of other characters than this writer weighs goes without index. An empty
        // table gets its index all the same, a root leaf holding no entry, as Jet makes it for
        // "CREATE INDEX" on a table without rows: the playout system fills it as it adds rows.
        t.ComIndice = indexavel;
        if (!t.ComIndice)
            continue;
        std::sort(entradas.begin(), entradas.end(),
                  [](const JetEntradaIndice &a, const JetEntradaIndice &b) { return a.Chave < b.Chave; });
        // Leaves first, then each level of nodes over the one below, up to a single root.
        char tipo = 0x04;
        for (;;) {
            qsizetype maiorChave = 0;
            for (const JetEntradaIndice &e : std::as_const(entradas))
                maiorChave = std::max(maiorChave, e.Chave.size());
            const int tamanhoEntrada = int(maiorChave) + 4 + (tipo == 0x03 ? 4 : 0);
            const int porPagina = std::max(1, (f.Pagina - f.EntradasIndice - 1) / std::max(1, tamanhoEntrada));
            const int quantas = std::max<int>(1, int((entradas.size() + porPagina - 1) / porPagina));
            const int primeira = primeiraLivre + int(paginas.size());
            QList<JetEntradaIndice> acima;
            for (int k = 0; k < quantas; ++k) {
                const QList<JetEntradaIndice> parte = entradas.mid(qsizetype(k) * porPagina, porPagina);
                const int pagina =
                    acrescentar(JetPaginaIndice(f, tipo, std::uint32_t(t.PaginaTdef), parte,
                                                k > 0 ? primeira + k - 1 : 0, k + 1 < quantas ? primeira + k + 1 : 0));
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
    for (const JetTabelaPronta &t : todas) {
        mapas.append(JetMapaUso(f, t.PaginasDados));
        mapas.append(JetMapaUso(f, t.PaginasDados));
        if (t.ComIndice)
            mapas.append(JetMapaUso(f, t.PaginasIndice));
    }
    QList<QPair<int, int>> posicoesMapas;
    const QList<QByteArray> paginasMapas = JetPaginasDados(f, mapas, 0, &posicoesMapas);
    QList<int> numerosMapas;
    for (const QByteArray &m : paginasMapas)
        numerosMapas.append(acrescentar(m));
    auto ponteiro = [&](int k) {
        return std::uint32_t(numerosMapas.at(posicoesMapas.at(k).first)) << 8
               | std::uint32_t(posicoesMapas.at(k).second);
    };
    int k = 0;
    for (JetTabelaPronta &t : todas) {
        t.MapaUsadas = ponteiro(k++);
        t.MapaLivres = ponteiro(k++);
        if (t.ComIndice)
            t.MapaIndice = ponteiro(k++);
    }

    const int total = primeiraLivre + int(paginas.size());
    QList<int> usadas;
    for (int p = 0; p < total; ++p)
        usadas.append(p);
    QList<QByteArray> global = JetPaginasDados(f, {JetMapaUso(f, usadas)}, 0, nullptr);
    if (global.size() != 1)
        throw EError(QStringLiteral("O banco de dados Access ficaria grande demais."));

    QByteArray arquivo;
    arquivo.reserve(qsizetype(total) * f.Pagina);
    arquivo += JetPaginaZero(f, dataCriacao);
    arquivo += global.first();
    for (const JetTabelaPronta &t : todas)
        arquivo += JetTdef(f, t);
    for (const QByteArray &p : paginas)
        arquivo += p;
    return arquivo;
}

QList<QPair<int, QByteArray>> IndiceNoLugar(Versao versao, const Tabela &tabela, const QList<QPair<int, int>> &lugares,
                                            int paginaTdef, const QByteArray &tdef,
                                            const std::function<QByteArray(int pagina)> &lerPagina)
{
    const JetFormato f = JetFormatoDe(versao);
    const auto le16 = [](const QByteArray &p, qsizetype pos) {
        return int(std::uint8_t(p.at(pos))) | (int(std::uint8_t(p.at(pos + 1))) << 8);
    };
    const auto le32 = [](const QByteArray &p, qsizetype pos) {
        return std::uint32_t(std::uint8_t(p.at(pos))) | (std::uint32_t(std::uint8_t(p.at(pos + 1))) << 8)
               | (std::uint32_t(std::uint8_t(p.at(pos + 2))) << 16)
               | (std::uint32_t(std::uint8_t(p.at(pos + 3))) << 24);
    };
    if (tdef.size() != f.Pagina || tdef.at(0) != 0x02 || le32(tdef, 4) != 0 || tabela.Chave < 0
        || tabela.Chave >= tabela.Colunas.size() || lugares.size() != tabela.Linhas.size())
        return {};
    const int deslocamento = f.Jet4 ? 20 : 0;
    const int colunas = le16(tdef, 25 + deslocamento);
    if (le32(tdef, 31 + deslocamento) != 1 || colunas != tabela.Colunas.size())
        return {};
    // The columns' entries, then their names, then the real index.
    qsizetype pos = f.InicioTdef + f.ContagemIndice;
    for (int i = 0; i < colunas; ++i) {
        // Column numbers as the reader gave the columns: in their entries' order.
        if (pos + f.EntradaColuna > tdef.size() || le16(tdef, pos + 1 + (f.Jet4 ? 4 : 0)) != i)
            return {};
        pos += f.EntradaColuna;
    }
    for (int i = 0; i < colunas; ++i) {
        if (pos + 2 > tdef.size())
            return {};
        pos += (f.Jet4 ? 2 + le16(tdef, pos) : 1 + std::uint8_t(tdef.at(pos)));
    }
    const int k = f.Jet4 ? 4 : 0;
    if (pos + f.IndiceReal > tdef.size() || le16(tdef, pos + k) != tabela.Chave || tdef.at(pos + k + 2) != 0x01)
        return {};
    for (int c = 1; c < 10; ++c)
        if (le16(tdef, pos + k + 3 * c) != 0xFFFF)
            return {};
    const int raiz = int(le32(tdef, pos + k + 34));

    // The tree as it is, level by level from the root; a node's entries end with their child's page.
    QHash<int, QByteArray> lidas;
    const auto pagina = [&](int numero) -> const QByteArray * {
        auto it = lidas.find(numero);
        if (it == lidas.end()) {
            QByteArray p = lerPagina(numero);
            if (p.size() != f.Pagina || (p.at(0) != 0x03 && p.at(0) != 0x04) || le32(p, 4) != std::uint32_t(paginaTdef))
                return nullptr;
            it = lidas.insert(numero, p);
        }
        return &it.value();
    };
    QList<QList<int>> niveis{{raiz}};
    QList<QList<int>> filhos; // per level above the leaves: how many children each page has
    for (;;) {
        const QList<int> &nivel = niveis.last();
        const QByteArray *primeira = pagina(nivel.first());
        if (!primeira)
            return {};
        const char tipo = primeira->at(0);
        QList<int> abaixo;
        QList<int> quantos;
        for (const int numero : nivel) {
            const QByteArray *p = pagina(numero);
            if (!p || p->at(0) != tipo)
                return {};
            if (tipo == 0x04)
                continue;
            int inicio = f.EntradasIndice;
            int n = 0;
            for (int bit = 1; f.MascaraIndice + bit / 8 < f.EntradasIndice && f.EntradasIndice + bit <= f.Pagina;
                 ++bit) {
                if (!(std::uint8_t(p->at(f.MascaraIndice + bit / 8)) & (1 << (bit % 8))))
                    continue;
                const int fim = f.EntradasIndice + bit;
                if (fim - inicio < 8)
                    return {};
                abaixo.append(int((std::uint32_t(std::uint8_t(p->at(fim - 4))) << 24)
                                  | (std::uint32_t(std::uint8_t(p->at(fim - 3))) << 16)
                                  | (std::uint32_t(std::uint8_t(p->at(fim - 2))) << 8) | std::uint8_t(p->at(fim - 1))));
                inicio = fim;
                ++n;
            }
            if (n == 0)
                return {};
            quantos.append(n);
        }
        if (tipo == 0x04)
            break;
        filhos.append(quantos);
        for (const int a : std::as_const(abaixo))
            for (const QList<int> &v : std::as_const(niveis))
                if (v.contains(a))
                    return {};
        niveis.append(abaixo);
        if (niveis.size() > 8)
            return {};
    }

    // The entries of the rows there are now, in key order, each key once.
    const Coluna &chave = tabela.Colunas.at(tabela.Chave);
    const bool texto = chave.Tipo == Texto;
    if (!texto && !ChaveIndexavel(chave.Tipo))
        return {};
    QList<JetEntradaIndice> entradas;
    for (qsizetype i = 0; i < tabela.Linhas.size(); ++i) {
        const Valor &v = tabela.Linhas.at(i).at(tabela.Chave);
        const QByteArray e = texto ? JetChaveTexto(versao, v) : (v.Nulo ? QByteArray() : JetChaveIndice(chave, v));
        if (e.isEmpty())
            return {};
        entradas.append({e, JetPonteiroIndice(lugares.at(i).first, lugares.at(i).second), 0});
    }
    std::sort(entradas.begin(), entradas.end(),
              [](const JetEntradaIndice &a, const JetEntradaIndice &b) { return a.Chave < b.Chave; });
    for (qsizetype i = 1; i < entradas.size(); ++i)
        if (entradas.at(i).Chave == entradas.at(i - 1).Chave)
            return {};

    const auto cabe = [&](const QList<JetEntradaIndice> &parte, bool no) {
        qsizetype bytes = 0;
        for (const JetEntradaIndice &e : parte)
            bytes += e.Chave.size() + 4 + (no ? 4 : 0);
        return f.EntradasIndice + bytes < f.Pagina;
    };
    QList<QPair<int, QByteArray>> saida;
    // The leaves: the entries spread evenly, none left empty (but a lone root of an empty table).
    const QList<int> &folhas = niveis.last();
    if (entradas.size() < folhas.size() && !(entradas.isEmpty() && folhas.size() == 1))
        return {};
    QList<JetEntradaIndice> acima;
    qsizetype inicio = 0;
    for (qsizetype j = 0; j < folhas.size(); ++j) {
        const qsizetype fim = (entradas.size() * (j + 1)) / folhas.size();
        const QList<JetEntradaIndice> parte = entradas.mid(inicio, fim - inicio);
        inicio = fim;
        if (!cabe(parte, false))
            return {};
        saida.append(
            {folhas.at(j), JetPaginaIndice(f, 0x04, std::uint32_t(paginaTdef), parte, j > 0 ? folhas.at(j - 1) : 0,
                                           j + 1 < folhas.size() ? folhas.at(j + 1) : 0)});
        if (!parte.isEmpty())
            acima.append({parte.last().Chave, parte.last().Ponteiro, folhas.at(j)});
    }
    // Each node over the same pages as before, from the lowest level up.
    for (qsizetype n = niveis.size() - 2; n >= 0; --n) {
        const QList<int> &nivel = niveis.at(n);
        QList<JetEntradaIndice> proximo;
        qsizetype usado = 0;
        for (qsizetype j = 0; j < nivel.size(); ++j) {
            const QList<JetEntradaIndice> parte = acima.mid(usado, filhos.at(n).at(j));
            usado += filhos.at(n).at(j);
            if (parte.size() != filhos.at(n).at(j) || !cabe(parte, true))
                return {};
            saida.append(
                {nivel.at(j), JetPaginaIndice(f, 0x03, std::uint32_t(paginaTdef), parte, j > 0 ? nivel.at(j - 1) : 0,
                                              j + 1 < nivel.size() ? nivel.at(j + 1) : 0)});
            proximo.append({parte.last().Chave, parte.last().Ponteiro, nivel.at(j)});
        }
        if (usado != acima.size())
            return {};
        acima = proximo;
    }
    // The index's row count in the definition.
    QByteArray novaTdef = tdef;
    JetPor32(novaTdef, f.InicioTdef + 4, std::uint32_t(entradas.size()));
    saida.append({paginaTdef, novaTdef});
    return saida;
}

} // namespace AccessJet
