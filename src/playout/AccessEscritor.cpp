// One file, though long: the writer's in-place changes (delete, append, replace, the primary
// index laid out again) and its whole rewrite share the file lock, the value checks and the
// table positions read from the file; kept together, a page is never written two ways. The page
// format itself is in AccessJet.

#include "playout/AccessEscritor.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "playout/AccessBanco.h"
#include "playout/AccessJet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSaveFile>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using AccessJet::Coluna;
using AccessJet::Tabela;
using AccessJet::Valor;
using AccessJet::Versao;

// A whole database as the writer holds it: its format and its user tables.
// Where a table of an existing file lives: its definition page, its number of indexes and the
// page and number of each of its rows, in the order of Tabela::Linhas.
struct EscritorLugarTabela
{
    int PaginaDefinicao = 0;
    int Indices = -1;
    QList<QPair<int, int>> Linhas;
};

struct EscritorBanco
{
    Versao Formato = Versao::Jet3;
    QList<Tabela> Tabelas;
    // By table name, as the reader answered them.
    QHash<QString, EscritorLugarTabela> Lugares;
    // What a rewrite could not carry; a change made in place keeps it as it is.
    QStringList Recusados;
    bool Relacionamentos = false;
};

// The longest name Jet gives a table or a column.
constexpr int EscritorNomeMaximo = 64;

std::uint8_t EscritorTipoJet(TColunaAccessDef::TTipo tipo)
{
    switch (tipo) {
    case TColunaAccessDef::TTipo::Inteiro: return AccessJet::Inteiro32;
    case TColunaAccessDef::TTipo::Texto: return AccessJet::Texto;
    case TColunaAccessDef::TTipo::DataHora: return AccessJet::DataHora;
    case TColunaAccessDef::TTipo::Duplo: return AccessJet::Duplo;
    case TColunaAccessDef::TTipo::Booleano: return AccessJet::Booleano;
    }
    return AccessJet::Texto;
}

void EscritorValidarNome(Versao versao, const QString &nome, const QString &oQue)
{
    if (nome.trimmed().isEmpty())
        throw EError(QStringLiteral("Nome de %1 vazio num banco Access.").arg(oQue));
    if (nome.size() > EscritorNomeMaximo || !AccessJet::TextoCabe(versao, nome))
        throw EError(QStringLiteral("Nome de %1 inválido num banco Access: %2").arg(oQue, nome));
}

Tabela EscritorTabelaDeDef(Versao versao, const TTabelaAccessDef &def)
{
    EscritorValidarNome(versao, def.Nome, QStringLiteral("tabela"));
    if (def.Colunas.isEmpty())
        throw EError(QStringLiteral("A tabela %1 não tem colunas.").arg(def.Nome));
    if (def.Colunas.size() > 255)
        throw EError(QStringLiteral("A tabela %1 tem colunas demais.").arg(def.Nome));
    Tabela t;
    t.Nome = def.Nome;
    QSet<QString> nomes;
    for (const TColunaAccessDef &c : def.Colunas) {
        EscritorValidarNome(versao, c.Nome, QStringLiteral("coluna"));
        if (nomes.contains(c.Nome.toLower()))
            throw EError(QStringLiteral("A tabela %1 repete a coluna %2.").arg(def.Nome, c.Nome));
        nomes.insert(c.Nome.toLower());
        Coluna j{c.Nome, EscritorTipoJet(c.Tipo), 0};
        if (c.Tipo == TColunaAccessDef::TTipo::Texto) {
            if (c.Tamanho < 1 || c.Tamanho > 255)
                throw EError(QStringLiteral("A coluna %1 da tabela %2 tem um tamanho de texto inválido (%3).")
                                 .arg(c.Nome, def.Nome)
                                 .arg(c.Tamanho));
            j.Tamanho = c.Tamanho;
        }
        t.Colunas.append(j);
    }
    if (!def.ChavePrimaria.isEmpty()) {
        for (qsizetype i = 0; i < t.Colunas.size(); ++i)
            if (t.Colunas.at(i).Nome.compare(def.ChavePrimaria, Qt::CaseInsensitive) == 0)
                t.Chave = int(i);
        if (t.Chave < 0)
            throw EError(
                QStringLiteral("A chave primária %1 não é uma coluna da tabela %2.").arg(def.ChavePrimaria, def.Nome));
        if (!def.NomeIndice.isEmpty()) {
            EscritorValidarNome(versao, def.NomeIndice, QStringLiteral("índice"));
            t.NomeIndice = def.NomeIndice;
        }
    }
    return t;
}

QByteArray EscritorLE(std::uint64_t v, int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

template <typename T> QByteArray EscritorBytes(T v)
{
    QByteArray b(int(sizeof v), '\0');
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

[[noreturn]] void EscritorRecusar(const Tabela &t, int linha, const Coluna &c, const QString &motivo)
{
    throw EError(QStringLiteral("Tabela %1, linha %2, coluna %3: %4").arg(t.Nome).arg(linha + 1).arg(c.Nome, motivo));
}

bool EscritorInteiro(const QVariant &v, qint64 &n)
{
    bool ok = false;
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15)
            return false;
        n = qint64(d);
        return true;
    }
    if (v.metaType().id() == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        return true;
    }
    n = v.toString().trimmed().toLongLong(&ok);
    if (!ok && v.canConvert<qlonglong>() && v.metaType().id() != QMetaType::QString)
        n = v.toLongLong(&ok);
    return ok;
}

bool EscritorDouble(const QVariant &v, double &d)
{
    bool ok = false;
    if (v.metaType().id() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    else
        d = v.toDouble(&ok);
    return ok && std::isfinite(d);
}

QByteArray EscritorHexParaBytes(const QString &hex, bool &ok)
{
    const QByteArray b = QByteArray::fromHex(hex.toLatin1());
    ok = b.size() * 2 == hex.size();
    return b;
}

// A value handed over by the caller (or read back from the file), checked against its column and
// encoded the way the row stores it.
Valor EscritorCodificar(Versao versao, const Tabela &t, int linha, const Coluna &c, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        if (c.Tipo == AccessJet::Booleano)
            return {false, QByteArray(1, '\0')}; // Jet keeps no null for a Yes/No column
        return {};
    }
    qint64 n = 0;
    double d = 0;
    switch (c.Tipo) {
    case AccessJet::Booleano: {
        if (v.metaType().id() == QMetaType::Bool)
            return {false, QByteArray(1, v.toBool() ? '\1' : '\0')};
        if (!EscritorInteiro(v, n) || (n != 0 && n != 1 && n != -1))
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é Sim/Não: %1").arg(v.toString()));
        return {false, QByteArray(1, n != 0 ? '\1' : '\0')};
    }
    case AccessJet::Byte:
    case AccessJet::Inteiro16:
    case AccessJet::Inteiro32: {
        const qint64 minimo =
            c.Tipo == AccessJet::Byte
                ? 0
                : (c.Tipo == AccessJet::Inteiro16 ? -32768 : std::numeric_limits<std::int32_t>::min());
        const qint64 maximo = c.Tipo == AccessJet::Byte
                                  ? 255
                                  : (c.Tipo == AccessJet::Inteiro16 ? 32767 : std::numeric_limits<std::int32_t>::max());
        if (!EscritorInteiro(v, n))
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é um número inteiro: %1").arg(v.toString()));
        if (n < minimo || n > maximo)
            EscritorRecusar(t, linha, c, QStringLiteral("número fora da faixa da coluna: %1").arg(n));
        return {false, EscritorLE(std::uint64_t(n), AccessJet::TamanhoFixo(c.Tipo))};
    }
    case AccessJet::Moeda: {
        // Currency: the amount in ten-thousandths; the file's own value comes as that integer.
        if (v.metaType().id() == QMetaType::LongLong && EscritorInteiro(v, n))
            return {false, EscritorLE(std::uint64_t(n), 8)};
        if (!EscritorDouble(v, d) || std::fabs(d) > 9.0e14)
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é um número: %1").arg(v.toString()));
        return {false, EscritorLE(std::uint64_t(qint64(std::llround(d * 10000.0))), 8)};
    }
    case AccessJet::Simples:
        if (!EscritorDouble(v, d))
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é um número: %1").arg(v.toString()));
        return {false, EscritorBytes(float(d))};
    case AccessJet::Duplo:
        if (!EscritorDouble(v, d))
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é um número: %1").arg(v.toString()));
        return {false, EscritorBytes(d)};
    case AccessJet::DataHora: {
        if (v.metaType() == QMetaType::fromType<TDateTime>())
            d = v.value<TDateTime>().value();
        else if (v.metaType().id() == QMetaType::QDateTime)
            d = TDateTime::fromDateTime(v.toDateTime()).value();
        else if (v.metaType().id() == QMetaType::QDate)
            d = TDateTime::fromDate(v.toDate()).value();
        else if (!EscritorDouble(v, d))
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é uma data e hora: %1").arg(v.toString()));
        if (!std::isfinite(d) || d < -657434.0 || d > 2958465.999999)
            EscritorRecusar(t, linha, c, QStringLiteral("data e hora fora da faixa do Access"));
        return {false, EscritorBytes(d)};
    }
    case AccessJet::Texto:
    case AccessJet::Memo: {
        if (v.metaType().id() == QMetaType::QByteArray || !v.canConvert<QString>())
            EscritorRecusar(t, linha, c, QStringLiteral("valor não é um texto"));
        const QString texto = v.toString();
        if (!AccessJet::TextoCabe(versao, texto))
            EscritorRecusar(t, linha, c,
                            QStringLiteral("o texto tem caracteres que um banco Access 97 não guarda: %1").arg(texto));
        if (c.Tipo == AccessJet::Texto && texto.size() > c.Tamanho)
            EscritorRecusar(t, linha, c,
                            QStringLiteral("texto com %1 caracteres numa coluna de %2: %3")
                                .arg(texto.size())
                                .arg(c.Tamanho)
                                .arg(texto));
        const bool memo = c.Tipo == AccessJet::Memo;
        const QByteArray bytes = AccessJet::CodificarTexto(versao, texto, memo);
        return {false, memo ? AccessJet::MemoEmLinha(bytes) : bytes};
    }
    case AccessJet::Binario:
    case AccessJet::RepId: {
        bool ok = true;
        const QByteArray bytes =
            v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : EscritorHexParaBytes(v.toString(), ok);
        if (!ok || (c.Tipo == AccessJet::RepId && bytes.size() != 16)
            || (c.Tipo == AccessJet::Binario && bytes.size() > c.Tamanho))
            EscritorRecusar(t, linha, c, QStringLiteral("valor binário inválido"));
        return {false, bytes};
    }
    default: EscritorRecusar(t, linha, c, QStringLiteral("tipo de coluna que este sistema não grava"));
    }
}

// The value the way TTabelaAccess holds it (for ExcluirLinhas' question).
QVariant EscritorComoLeitura(Versao versao, const Coluna &c, const Valor &v)
{
    if (c.Tipo == AccessJet::Booleano)
        return QString(QLatin1Char(!v.Bytes.isEmpty() && v.Bytes.at(0) ? '1' : '0'));
    if (v.Nulo)
        return {};
    auto inteiro = [&](int bytes) {
        qint64 n = 0;
        for (int i = bytes - 1; i >= 0; --i)
            n = (n << 8) | std::uint8_t(v.Bytes.at(i));
        if (bytes < 8 && c.Tipo != AccessJet::Byte && (n & (qint64(1) << (8 * bytes - 1))))
            n -= qint64(1) << (8 * bytes);
        return n;
    };
    switch (c.Tipo) {
    case AccessJet::Byte: return QString::number(inteiro(1));
    case AccessJet::Inteiro16: return QString::number(inteiro(2));
    case AccessJet::Inteiro32: return QString::number(inteiro(4));
    case AccessJet::Moeda: return TAccessBanco::TextoMoeda(inteiro(8));
    case AccessJet::Simples: {
        float f = 0;
        std::memcpy(&f, v.Bytes.constData(), 4);
        return TAccessBanco::TextoSimples(f);
    }
    case AccessJet::Duplo:
    case AccessJet::DataHora: {
        double d = 0;
        std::memcpy(&d, v.Bytes.constData(), 8);
        if (c.Tipo == AccessJet::DataHora)
            return d;
        return TAccessBanco::TextoDuplo(d);
    }
    case AccessJet::Texto: return AccessJet::DecodificarTexto(versao, v.Bytes);
    case AccessJet::Memo: return AccessJet::DecodificarTexto(versao, v.Bytes.mid(12));
    default: return QString::fromLatin1(v.Bytes.toHex());
    }
}

// The key of a primary index: present and never repeated.
void EscritorVerificarChave(const Tabela &t)
{
    if (t.Chave < 0)
        return;
    QSet<QByteArray> vistos;
    for (qsizetype i = 0; i < t.Linhas.size(); ++i) {
        const Valor &v = t.Linhas.at(i).at(t.Chave);
        if (v.Nulo)
            EscritorRecusar(t, int(i), t.Colunas.at(t.Chave), QStringLiteral("a chave primária não pode ficar vazia"));
        if (vistos.contains(v.Bytes))
            EscritorRecusar(t, int(i), t.Colunas.at(t.Chave), QStringLiteral("valor repetido na chave primária"));
        vistos.insert(v.Bytes);
    }
}

void EscritorVerificarLinhas(Versao versao, const Tabela &t)
{
    EscritorVerificarChave(t);
    for (qsizetype i = 0; i < t.Linhas.size(); ++i) {
        try {
            AccessJet::CodificarLinha(versao, t, t.Linhas.at(i));
        } catch (const EError &) {
            throw EError(QStringLiteral("Tabela %1, linha %2: a linha é longa demais para um banco Access.")
                             .arg(t.Nome)
                             .arg(i + 1));
        }
    }
}

QList<Valor> EscritorLinha(Versao versao, const Tabela &t, int numero, const QVariantList &valores)
{
    if (valores.size() != t.Colunas.size())
        throw EError(QStringLiteral("Tabela %1, linha %2: %3 valores para %4 colunas.")
                         .arg(t.Nome)
                         .arg(numero + 1)
                         .arg(valores.size())
                         .arg(t.Colunas.size()));
    QList<Valor> linha;
    linha.reserve(valores.size());
    for (qsizetype i = 0; i < valores.size(); ++i)
        linha.append(EscritorCodificar(versao, t, numero, t.Colunas.at(i), valores.at(i)));
    return linha;
}

// The lock files Jet and the Access engine keep beside an open database.
QStringList EscritorArquivosBloqueio(const QString &arquivo)
{
    const QFileInfo info(arquivo);
    const QString base = info.absoluteDir().filePath(info.completeBaseName());
    return {base + QStringLiteral(".ldb"), base + QStringLiteral(".LDB"), base + QStringLiteral(".laccdb")};
}

// The whole file locked for writing while a change is made, and its state when the change
// started: a playout system that respects locks waits, and one that wrote meanwhile is seen.
class EscritorBloqueio
{
public:
    explicit EscritorBloqueio(const QString &arquivo) : m_arquivo(arquivo)
    {
        const QFileInfo info(arquivo);
        if (!info.isFile())
            throw EError(QStringLiteral("Banco de dados Access não encontrado: %1").arg(arquivo));
        for (const QString &ldb : EscritorArquivosBloqueio(arquivo))
            if (QFileInfo::exists(ldb))
                throw EBancoAccessEmUso(
                    QStringLiteral("O banco de dados %1 está aberto pelo sistema de playout (arquivo de bloqueio %2)"
                                   " e não foi alterado; tente de novo quando ele o liberar.")
                        .arg(arquivo, QFileInfo(ldb).fileName()));
        m_fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            throw EBancoAccessEmUso(
                QStringLiteral("O banco de dados %1 não pode ser aberto com exclusividade (%2) e não foi alterado;"
                               " tente de novo quando o sistema de playout o liberar.")
                    .arg(arquivo, QString::fromLocal8Bit(std::strerror(errno))));
        struct flock trava
        {};
        trava.l_type = F_WRLCK;
        trava.l_whence = SEEK_SET;
        // An open-file-description lock where there is one: it conflicts with every other open of
        // the file, in this process too, and with the POSIX locks a file server takes for its clients.
#ifdef F_OFD_SETLK
        const int comando = F_OFD_SETLK;
#else
        const int comando = F_SETLK;
#endif
        if (::fcntl(m_fd, comando, &trava) != 0) {
            ::close(m_fd);
            m_fd = -1;
            throw EBancoAccessEmUso(
                QStringLiteral("O banco de dados %1 está em uso pelo sistema de playout e não foi alterado;"
                               " tente de novo quando ele o liberar.")
                    .arg(arquivo));
        }
        m_tamanho = info.size();
        m_alterado = info.lastModified().toMSecsSinceEpoch();
    }
    ~EscritorBloqueio()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EscritorBloqueio(const EscritorBloqueio &) = delete;
    EscritorBloqueio &operator=(const EscritorBloqueio &) = delete;

    // Before the new file replaces it: the file is as it was read.
    void VerificarInalterado() const
    {
        QFileInfo info(m_arquivo);
        info.refresh();
        if (info.size() != m_tamanho || info.lastModified().toMSecsSinceEpoch() != m_alterado)
            throw EBancoAccessEmUso(
                QStringLiteral("O banco de dados %1 foi alterado pelo sistema de playout durante a gravação e não"
                               " foi substituído; tente de novo.")
                    .arg(m_arquivo));
        for (const QString &ldb : EscritorArquivosBloqueio(m_arquivo))
            if (QFileInfo::exists(ldb))
                throw EBancoAccessEmUso(
                    QStringLiteral("O banco de dados %1 foi aberto pelo sistema de playout durante a gravação"
                                   " (arquivo de bloqueio %2) e não foi alterado; tente de novo.")
                        .arg(m_arquivo, QFileInfo(ldb).fileName()));
    }

    // The locked file's descriptor, for a change made in its own pages.
    int Descritor() const
    {
        return m_fd;
    }

private:
    QString m_arquivo;
    int m_fd = -1;
    qint64 m_tamanho = 0;
    qint64 m_alterado = 0;
};

void EscritorGravar(const QString &arquivo, const EscritorBanco &banco, const EscritorBloqueio *bloqueio = nullptr)
{
    const QByteArray bytes = AccessJet::Gerar(banco.Formato, banco.Tabelas, TDateTime::now().value());
    // The new file is written beside the old one and renamed over it only when complete.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(bytes) != bytes.size())
        throw EError(
            QStringLiteral("Não foi possível gravar o banco de dados Access %1: %2").arg(arquivo, saida.errorString()));
    if (bloqueio)
        bloqueio->VerificarInalterado();
    if (!saida.commit())
        throw EError(
            QStringLiteral("Não foi possível gravar o banco de dados Access %1: %2").arg(arquivo, saida.errorString()));
}

void EscritorRecusarObjetos(const QString &arquivo, const EscritorBanco &banco)
{
    if (!banco.Recusados.isEmpty())
        throw EError(
            QStringLiteral(
                "O banco de dados Access %1 tem objetos que este sistema não regrava (%2); ele não foi alterado.")
                .arg(arquivo, banco.Recusados.join(QStringLiteral(", "))));
}

// Deletes rows of a table without indexes in the file's own pages: each row's entry in its data
// page's row table gets Jet's deleted flag (0x8000, with 0x4000 for the older readers) and the
// table's row count drops by as many;
// no other byte of the file changes, so every other table, index, query, relationship and
// property stays as it is. Answers false, with nothing written, when a page is not what the
// reader described (the caller then rewrites, or refuses).
bool EscritorExcluirNoLugar(const EscritorBloqueio &bloqueio, Versao versao, const EscritorLugarTabela &lugar,
                            const QList<int> &linhas, const Tabela *indexada = nullptr)
{
    const bool jet4 = versao == Versao::Jet4;
    const qsizetype tamanho = jet4 ? 4096 : 2048;
    // Jet 4's data pages hold a 4-byte stamp before their row count; its definition block a
    // 4-byte field before the table's row count.
    const int contagem = jet4 ? 0x0C : 0x08;
    const int linhasTabela = jet4 ? 16 : 12;
    const auto le16 = [](const QByteArray &p, int pos) {
        return int(std::uint8_t(p.at(pos))) | (int(std::uint8_t(p.at(pos + 1))) << 8);
    };
    const auto le32 = [](const QByteArray &p, int pos) {
        return std::uint32_t(std::uint8_t(p.at(pos))) | (std::uint32_t(std::uint8_t(p.at(pos + 1))) << 8)
               | (std::uint32_t(std::uint8_t(p.at(pos + 2))) << 16)
               | (std::uint32_t(std::uint8_t(p.at(pos + 3))) << 24);
    };
    QHash<int, QByteArray> paginas;
    const auto pagina = [&](int numero) -> QByteArray * {
        if (numero <= 0)
            return nullptr;
        auto it = paginas.find(numero);
        if (it == paginas.end()) {
            QByteArray p(tamanho, '\0');
            if (::pread(bloqueio.Descritor(), p.data(), size_t(tamanho), off_t(numero) * off_t(tamanho)) != tamanho)
                return nullptr;
            it = paginas.insert(numero, p);
        }
        return &it.value();
    };
    for (const int i : linhas) {
        if (i < 0 || i >= lugar.Linhas.size())
            return false;
        const auto [numero, linha] = lugar.Linhas.at(i);
        QByteArray *p = pagina(numero);
        if (!p || p->at(0) != 0x01 || le32(*p, 4) != std::uint32_t(lugar.PaginaDefinicao) || linha < 0
            || linha >= le16(*p, contagem))
            return false;
        const int pos = contagem + 2 + 2 * linha;
        const int deslocamento = le16(*p, pos);
        // Already deleted, or an overflow pointer: not the row that was read.
        if ((deslocamento & 0xC000) != 0)
            return false;
        // Jet's deleted flag, 0x8000, and with it 0x4000: the readers built on libmdb's older
        // code (this system's libmdb, mdb-reader) take 0x4000 for the deleted flag, and Jet
        // never follows the overflow pointer of a deleted row.
        (*p)[pos + 1] = char(std::uint8_t(((deslocamento | 0xC000) >> 8) & 0xFF));
    }
    QByteArray *tdef = pagina(lugar.PaginaDefinicao);
    if (!tdef || tdef->at(0) != 0x02)
        return false;
    const std::uint32_t total = le32(*tdef, linhasTabela);
    if (total < std::uint32_t(linhas.size()))
        return false;
    const std::uint32_t restantes = total - std::uint32_t(linhas.size());
    for (int b = 0; b < 4; ++b)
        (*tdef)[linhasTabela + b] = char((restantes >> (8 * b)) & 0xFF);
    if (indexada) {
        // The primary index laid out again in its own pages for the rows that stay.
        Tabela ficam = *indexada;
        ficam.Linhas.clear();
        QList<QPair<int, int>> lugares;
        for (qsizetype i = 0; i < indexada->Linhas.size(); ++i)
            if (!linhas.contains(int(i))) {
                ficam.Linhas.append(indexada->Linhas.at(i));
                lugares.append(lugar.Linhas.at(i));
            }
        const QByteArray definicao = *tdef;
        const QList<QPair<int, QByteArray>> indice =
            AccessJet::IndiceNoLugar(versao, ficam, lugares, lugar.PaginaDefinicao, definicao, [&](int numero) {
                const QByteArray *p = pagina(numero);
                return p ? *p : QByteArray();
            });
        if (indice.isEmpty())
            return false;
        for (const auto &[numero, bytes] : indice)
            paginas.insert(numero, bytes);
    }
    bloqueio.VerificarInalterado();
    for (auto it = paginas.cbegin(); it != paginas.cend(); ++it)
        if (::pwrite(bloqueio.Descritor(), it.value().constData(), size_t(tamanho), off_t(it.key()) * off_t(tamanho))
            != tamanho)
            throw EError(QStringLiteral("Não foi possível gravar o banco de dados Access: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fsync(bloqueio.Descritor());
    return true;
}

// Appends rows to a table without indexes in the file's own pages, as Jet does: each row goes
// below the lowest row of one of the table's data pages that has room for it and its entry in
// the row table (the pages already in the table's usage map, so no map changes), the page's free
// space and row count follow, and the table's row count grows by as many. No other byte of the
// file changes. Answers false, with nothing written, when the rows do not fit the pages the table
// has or a page is not what the reader described (the caller then rewrites, or refuses).
bool EscritorInserirNoLugar(const EscritorBloqueio &bloqueio, Versao versao, const EscritorLugarTabela &lugar,
                            const QList<QByteArray> &linhas, const Tabela *indexada = nullptr)
{
    const bool jet4 = versao == Versao::Jet4;
    const qsizetype tamanho = jet4 ? 4096 : 2048;
    const int contagem = jet4 ? 0x0C : 0x08;
    const int linhasTabela = jet4 ? 16 : 12;
    const int maximoPorPagina = 255;
    const auto le16 = [](const QByteArray &p, int pos) {
        return int(std::uint8_t(p.at(pos))) | (int(std::uint8_t(p.at(pos + 1))) << 8);
    };
    const auto por16 = [](QByteArray &p, int pos, int v) {
        p[pos] = char(v & 0xFF);
        p[pos + 1] = char((v >> 8) & 0xFF);
    };
    const auto le32 = [](const QByteArray &p, int pos) {
        return std::uint32_t(std::uint8_t(p.at(pos))) | (std::uint32_t(std::uint8_t(p.at(pos + 1))) << 8)
               | (std::uint32_t(std::uint8_t(p.at(pos + 2))) << 16)
               | (std::uint32_t(std::uint8_t(p.at(pos + 3))) << 24);
    };
    const auto ler = [&](int numero, QByteArray &p) {
        p = QByteArray(tamanho, '\0');
        return numero > 0
               && ::pread(bloqueio.Descritor(), p.data(), size_t(tamanho), off_t(numero) * off_t(tamanho)) == tamanho;
    };
    // The table's data pages, the last one first (where Jet appends).
    QList<int> numeros;
    for (const auto &l : lugar.Linhas)
        if (!numeros.contains(l.first))
            numeros.prepend(l.first);
    if (numeros.isEmpty())
        return false;
    QHash<int, QByteArray> paginas;
    for (const int n : std::as_const(numeros)) {
        QByteArray p;
        if (!ler(n, p) || p.at(0) != 0x01 || le32(p, 4) != std::uint32_t(lugar.PaginaDefinicao))
            return false;
        paginas.insert(n, p);
    }
    QSet<int> mudadas;
    QList<QPair<int, int>> postas;
    for (const QByteArray &linha : linhas) {
        bool posta = false;
        for (const int n : std::as_const(numeros)) {
            QByteArray &p = paginas[n];
            const int quantas = le16(p, contagem);
            if (quantas >= maximoPorPagina)
                continue;
            int menor = int(tamanho);
            for (int i = 0; i < quantas; ++i)
                menor = std::min(menor, le16(p, contagem + 2 + 2 * i) & 0x1FFF);
            const int fimTabela = contagem + 2 + 2 * (quantas + 1);
            const int inicio = menor - int(linha.size());
            const int livre = le16(p, 2);
            if (inicio < fimTabela || livre < int(linha.size()) + 2)
                continue;
            std::copy(linha.begin(), linha.end(), p.begin() + inicio);
            postas.append({n, quantas});
            por16(p, contagem + 2 + 2 * quantas, inicio);
            por16(p, contagem, quantas + 1);
            por16(p, 2, livre - int(linha.size()) - 2);
            mudadas.insert(n);
            posta = true;
            break;
        }
        if (!posta)
            return false;
    }
    QByteArray tdef;
    if (!ler(lugar.PaginaDefinicao, tdef) || tdef.at(0) != 0x02)
        return false;
    const std::uint32_t total = le32(tdef, linhasTabela) + std::uint32_t(linhas.size());
    for (int b = 0; b < 4; ++b)
        tdef[linhasTabela + b] = char((total >> (8 * b)) & 0xFF);
    paginas.insert(lugar.PaginaDefinicao, tdef);
    mudadas.insert(lugar.PaginaDefinicao);
    if (indexada) {
        // The primary index laid out again in its own pages, the new rows among the others.
        const QList<QPair<int, QByteArray>> indice = AccessJet::IndiceNoLugar(
            versao, *indexada, lugar.Linhas + postas, lugar.PaginaDefinicao, tdef, [&](int numero) {
                QByteArray p;
                return ler(numero, p) ? p : QByteArray();
            });
        if (indice.isEmpty())
            return false;
        for (const auto &[numero, bytes] : indice) {
            paginas.insert(numero, bytes);
            mudadas.insert(numero);
        }
    }
    bloqueio.VerificarInalterado();
    for (const int n : std::as_const(mudadas))
        if (::pwrite(bloqueio.Descritor(), paginas.value(n).constData(), size_t(tamanho), off_t(n) * off_t(tamanho))
            != tamanho)
            throw EError(QStringLiteral("Não foi possível gravar o banco de dados Access: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fsync(bloqueio.Descritor());
    return true;
}

// Replaces every row of a table without indexes in the file's own pages: the data pages that
// held its rows are laid out again with the new rows (nothing points into them: no index, no
// relationship), the ones left over keep no row, and the table's row count becomes the new one.
// No other page changes. Answers false, with nothing written, when the new rows need more pages
// than the table has or a page is not what the reader described (the caller then rewrites).
bool EscritorSubstituirNoLugar(const EscritorBloqueio &bloqueio, Versao versao, const EscritorLugarTabela &lugar,
                               const QList<QByteArray> &linhas, const Tabela *indexada = nullptr)
{
    const bool jet4 = versao == Versao::Jet4;
    const int tamanho = jet4 ? 4096 : 2048;
    const int contagem = jet4 ? 0x0C : 0x08;
    const int cabecalho = contagem + 2;
    const int linhasTabela = jet4 ? 16 : 12;
    const int maximoPorPagina = 255;
    const auto por16 = [](QByteArray &p, int pos, int v) {
        p[pos] = char(v & 0xFF);
        p[pos + 1] = char((v >> 8) & 0xFF);
    };
    const auto le32 = [](const QByteArray &p, int pos) {
        return std::uint32_t(std::uint8_t(p.at(pos))) | (std::uint32_t(std::uint8_t(p.at(pos + 1))) << 8)
               | (std::uint32_t(std::uint8_t(p.at(pos + 2))) << 16)
               | (std::uint32_t(std::uint8_t(p.at(pos + 3))) << 24);
    };
    const auto ler = [&](int numero, QByteArray &p) {
        p = QByteArray(tamanho, '\0');
        return numero > 0
               && ::pread(bloqueio.Descritor(), p.data(), size_t(tamanho), off_t(numero) * off_t(tamanho)) == tamanho;
    };
    QList<int> numeros;
    for (const auto &l : lugar.Linhas)
        if (!numeros.contains(l.first))
            numeros.append(l.first);
    std::sort(numeros.begin(), numeros.end());
    QList<QByteArray> paginas;
    for (const int n : std::as_const(numeros)) {
        QByteArray p;
        if (!ler(n, p) || p.at(0) != 0x01 || le32(p, 4) != std::uint32_t(lugar.PaginaDefinicao))
            return false;
        // The header as it is (type, tdef page, Jet 4's stamp); the rows laid out again.
        std::fill(p.begin() + contagem, p.end(), '\0');
        por16(p, 2, tamanho - cabecalho);
        paginas.append(p);
    }
    qsizetype atual = 0;
    int usado = 0, quantas = 0;
    QList<QPair<int, int>> postas;
    for (const QByteArray &l : linhas) {
        if (atual >= paginas.size())
            return false;
        if (quantas > 0 && (cabecalho + 2 * (quantas + 1) + usado + l.size() > tamanho || quantas >= maximoPorPagina)) {
            if (++atual >= paginas.size())
                return false;
            usado = 0;
            quantas = 0;
        }
        if (cabecalho + 2 + l.size() > tamanho)
            return false;
        QByteArray &p = paginas[atual];
        usado += int(l.size());
        const int inicio = tamanho - usado;
        std::copy(l.begin(), l.end(), p.begin() + inicio);
        por16(p, cabecalho + 2 * quantas, inicio);
        postas.append({numeros.at(atual), quantas});
        ++quantas;
        por16(p, contagem, quantas);
        por16(p, 2, tamanho - cabecalho - 2 * quantas - usado);
    }
    QByteArray tdef;
    if (!ler(lugar.PaginaDefinicao, tdef) || tdef.at(0) != 0x02)
        return false;
    const std::uint32_t total = std::uint32_t(linhas.size());
    for (int b = 0; b < 4; ++b)
        tdef[linhasTabela + b] = char((total >> (8 * b)) & 0xFF);
    // The primary index laid out again in its own pages for the new rows.
    QList<QPair<int, QByteArray>> indice;
    if (indexada) {
        indice = AccessJet::IndiceNoLugar(versao, *indexada, postas, lugar.PaginaDefinicao, tdef, [&](int numero) {
            QByteArray p;
            return ler(numero, p) ? p : QByteArray();
        });
        if (indice.isEmpty())
            return false;
    }
    bloqueio.VerificarInalterado();
    const auto gravar = [&](int n, const QByteArray &p) {
        if (::pwrite(bloqueio.Descritor(), p.constData(), size_t(tamanho), off_t(n) * off_t(tamanho)) != tamanho)
            throw EError(QStringLiteral("Não foi possível gravar o banco de dados Access: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    };
    for (qsizetype i = 0; i < paginas.size(); ++i)
        gravar(numeros.at(i), paginas.at(i));
    if (indice.isEmpty())
        gravar(lugar.PaginaDefinicao, tdef);
    for (const auto &[numero, bytes] : std::as_const(indice))
        gravar(numero, bytes); // the definition with its index row count among them
    ::fsync(bloqueio.Descritor());
    return true;
}

// Every user table of an existing file, read whole by the reader, as the writer holds them.
// With `paraReescrever`, what a rewrite could not carry refuses the change; otherwise it is left
// in Recusados for the caller (a change in place keeps it).
EscritorBanco EscritorLerBanco(const QString &arquivo, bool paraReescrever = true)
{
    const QList<TRegistroLeitorMdb> registros = TAccessBanco::DecodificarRegistros(
        TAccessBanco::ExecutarLeitor(arquivo, {QStringLiteral("--banco"), QFileInfo(arquivo).absoluteFilePath()}));
    const auto invalida = []() { return EError(QStringLiteral("Resposta inválida do leitor de bancos Access.")); };
    EscritorBanco banco;
    QList<Tabela> &tabelas = banco.Tabelas;
    QStringList recusados;
    bool versaoLida = false;
    for (const TRegistroLeitorMdb &r : registros) {
        switch (r.Tag) {
        case 'V': {
            // The file is written back in its own format; a newer engine's file (Access 2007 on)
            // is not one this writer makes, so it is left alone.
            const QString v = r.Campos.isEmpty() ? QString() : r.Campos.first().toString();
            if (v == QLatin1String("3"))
                banco.Formato = Versao::Jet3;
            else if (v == QLatin1String("4"))
                banco.Formato = Versao::Jet4;
            else
                throw EError(
                    QStringLiteral("O banco de dados Access %1 é de uma versão do Access (2007 ou posterior) que este "
                                   "sistema não regrava; ele não foi alterado.")
                        .arg(arquivo));
            versaoLida = true;
            break;
        }
        case 'X':
            if (!r.Campos.isEmpty())
                recusados.append(r.Campos.first().toString());
            if (r.Campos.size() == 2 && r.Campos.at(1).toString() == QLatin1String("relacionamento"))
                banco.Relacionamentos = true;
            break;
        case 'P':
            if (tabelas.isEmpty() || r.Campos.size() != 2)
                throw invalida();
            banco.Lugares[tabelas.last().Nome] = {
                r.Campos.at(0).toString().toInt(), r.Campos.at(1).toString().toInt(), {}};
            break;
        case 'L':
            if (tabelas.isEmpty() || r.Campos.size() != 2)
                throw invalida();
            banco.Lugares[tabelas.last().Nome].Linhas.append(
                {r.Campos.at(0).toString().toInt(), r.Campos.at(1).toString().toInt()});
            break;
        case 'T':
            if (r.Campos.size() != 1)
                throw invalida();
            tabelas.append(Tabela{r.Campos.first().toString(), {}, -1, {}, {}});
            break;
        case 'C': {
            if (!versaoLida || tabelas.isEmpty() || r.Campos.size() != 3)
                throw invalida();
            const int tipo = r.Campos.at(1).toString().toInt();
            const Coluna c{r.Campos.at(0).toString(), std::uint8_t(tipo), r.Campos.at(2).toString().toInt()};
            if (tipo == AccessJet::Ole
                || (AccessJet::TamanhoFixo(std::uint8_t(tipo)) < 0 && tipo != AccessJet::Texto
                    && tipo != AccessJet::Memo && tipo != AccessJet::Binario))
                throw EError(QStringLiteral("A tabela %1 tem uma coluna (%2) de um tipo que este sistema não regrava.")
                                 .arg(tabelas.last().Nome, c.Nome));
            tabelas.last().Colunas.append(c);
            break;
        }
        case 'K':
            if (tabelas.isEmpty() || r.Campos.isEmpty() || r.Campos.size() > 2)
                throw invalida();
            for (qsizetype i = 0; i < tabelas.last().Colunas.size(); ++i)
                if (tabelas.last().Colunas.at(i).Nome == r.Campos.first().toString())
                    tabelas.last().Chave = int(i);
            if (r.Campos.size() == 2 && !r.Campos.at(1).toString().isEmpty())
                tabelas.last().NomeIndice = r.Campos.at(1).toString();
            // A primary index this writer cannot lay out (a text key) would be lost.
            if (tabelas.last().Chave >= 0
                && !AccessJet::ChaveIndexavel(tabelas.last().Colunas.at(tabelas.last().Chave).Tipo))
                recusados.append(QStringLiteral("chave primária %1 da tabela %2")
                                     .arg(tabelas.last().NomeIndice, tabelas.last().Nome));
            break;
        case 'R': {
            if (tabelas.isEmpty())
                throw invalida();
            Tabela &t = tabelas.last();
            QVariantList valores = r.Campos;
            for (qsizetype i = 0; i < valores.size() && i < t.Colunas.size(); ++i)
                if (t.Colunas.at(i).Tipo == AccessJet::Moeda && valores.at(i).isValid())
                    valores[i] = QVariant(valores.at(i).toString().toLongLong());
            t.Linhas.append(EscritorLinha(banco.Formato, t, int(t.Linhas.size()), valores));
            break;
        }
        default: break;
        }
    }
    banco.Recusados = recusados;
    if (paraReescrever)
        EscritorRecusarObjetos(arquivo, banco);
    return banco;
}

Tabela &EscritorTabela(EscritorBanco &banco, const QString &arquivo, const QString &nome)
{
    for (Tabela &t : banco.Tabelas)
        if (t.Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return t;
    throw EError(QStringLiteral("Tabela não encontrada: %1 (%2)").arg(nome, arquivo));
}

} // namespace

void TAccessEscritor::CriarBanco(const QString &arquivo, const QList<TTabelaAccessDef> &tabelas)
{
    CriarBanco(arquivo, tabelas, TFormatoAccess::Jet3);
}

void TAccessEscritor::CriarBanco(const QString &arquivo, const QList<TTabelaAccessDef> &tabelas, TFormatoAccess formato)
{
    if (QFileInfo::exists(arquivo))
        throw EError(QStringLiteral("O arquivo já existe: %1").arg(arquivo));
    EscritorBanco banco;
    banco.Formato = formato == TFormatoAccess::Jet4 ? Versao::Jet4 : Versao::Jet3;
    QSet<QString> nomes;
    for (const TTabelaAccessDef &def : tabelas) {
        if (nomes.contains(def.Nome.toLower()))
            throw EError(QStringLiteral("A tabela %1 aparece duas vezes.").arg(def.Nome));
        if (def.Nome.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            throw EError(QStringLiteral("Nome de tabela reservado ao Access: %1").arg(def.Nome));
        nomes.insert(def.Nome.toLower());
        Tabela t = EscritorTabelaDeDef(banco.Formato, def);
        for (const QVariantList &l : def.Linhas)
            t.Linhas.append(EscritorLinha(banco.Formato, t, int(t.Linhas.size()), l));
        EscritorVerificarLinhas(banco.Formato, t);
        banco.Tabelas.append(std::move(t));
    }
    EscritorGravar(arquivo, banco);
}

TFormatoAccess TAccessEscritor::Formato(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EError(
            QStringLiteral("Não foi possível abrir o banco de dados Access %1: %2").arg(arquivo, f.errorString()));
    const QByteArray inicio = f.read(0x18);
    if (inicio.size() < 0x18 || inicio.at(0) != 0 || inicio.mid(4, 15) != QByteArrayLiteral("Standard Jet DB"))
        throw EError(QStringLiteral("O arquivo não é um banco de dados Access (Jet): %1").arg(arquivo));
    switch (inicio.at(0x14)) {
    case 0x00: return TFormatoAccess::Jet3;
    case 0x01: return TFormatoAccess::Jet4;
    default:
        throw EError(QStringLiteral("O banco de dados Access %1 é de uma versão do Access (2007 ou posterior) que este "
                                    "sistema não grava.")
                         .arg(arquivo));
    }
}

void TAccessEscritor::VerificarLivre(const QString &arquivo)
{
    const EscritorBloqueio bloqueio(arquivo);
}

void TAccessEscritor::InserirLinhas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &linhas)
{
    const EscritorBloqueio bloqueio(arquivo);
    EscritorBanco banco = EscritorLerBanco(arquivo, false);
    Tabela &t = EscritorTabela(banco, arquivo, tabela);
    const qsizetype lidas = t.Linhas.size();
    for (const QVariantList &l : linhas)
        t.Linhas.append(EscritorLinha(banco.Formato, t, int(t.Linhas.size()), l));
    EscritorVerificarLinhas(banco.Formato, t);
    if (linhas.isEmpty())
        return;
    // A table without indexes, in a file without relationships, gets its rows in its own pages
    // when they have room; otherwise the rewrite, which refuses what it cannot carry.
    // A table whose one index is its primary key, which this writer lays out, gets them in place
    // too when its index's pages hold the new entries.
    const EscritorLugarTabela lugar = banco.Lugares.value(t.Nome);
    if ((lugar.Indices == 0 || lugar.Indices == 1) && !banco.Relacionamentos && lugar.Linhas.size() == lidas) {
        QList<QByteArray> novas;
        for (qsizetype i = lidas; i < t.Linhas.size(); ++i)
            novas.append(AccessJet::CodificarLinha(banco.Formato, t, t.Linhas.at(i)));
        if (EscritorInserirNoLugar(bloqueio, banco.Formato, lugar, novas, lugar.Indices == 1 ? &t : nullptr))
            return;
    }
    EscritorRecusarObjetos(arquivo, banco);
    EscritorGravar(arquivo, banco, &bloqueio);
}

int TAccessEscritor::ExcluirLinhas(const QString &arquivo, const QString &tabela,
                                   const std::function<bool(const QVariantList &)> &excluir)
{
    const EscritorBloqueio bloqueio(arquivo);
    EscritorBanco banco = EscritorLerBanco(arquivo, false);
    Tabela &t = EscritorTabela(banco, arquivo, tabela);
    QList<QList<Valor>> ficam;
    QList<int> saem;
    for (qsizetype n = 0; n < t.Linhas.size(); ++n) {
        const QList<Valor> &l = t.Linhas.at(n);
        QVariantList valores;
        for (qsizetype i = 0; i < l.size(); ++i)
            valores.append(EscritorComoLeitura(banco.Formato, t.Colunas.at(i), l.at(i)));
        if (excluir(valores))
            saem.append(int(n));
        else
            ficam.append(l);
    }
    const int excluidas = int(saem.size());
    if (excluidas == 0)
        return 0;
    // A table without indexes, in a file without relationships, loses its rows in its own pages,
    // whatever else the file holds; any other goes through the rewrite, which refuses what it
    // cannot carry.
    const EscritorLugarTabela lugar = banco.Lugares.value(t.Nome);
    if (lugar.Indices == 0 && !banco.Relacionamentos && lugar.Linhas.size() == t.Linhas.size()
        && EscritorExcluirNoLugar(bloqueio, banco.Formato, lugar, saem))
        return excluidas;
    // A table whose one index is its primary key, which this writer lays out, loses its rows in
    // place too, its index laid out again in the index's own pages.
    if (lugar.Indices == 1 && !banco.Relacionamentos && lugar.Linhas.size() == t.Linhas.size()
        && EscritorExcluirNoLugar(bloqueio, banco.Formato, lugar, saem, &t))
        return excluidas;
    EscritorRecusarObjetos(arquivo, banco);
    t.Linhas = ficam;
    EscritorGravar(arquivo, banco, &bloqueio);
    return excluidas;
}

void TAccessEscritor::SubstituirLinhas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &linhas)
{
    const EscritorBloqueio bloqueio(arquivo);
    EscritorBanco banco = EscritorLerBanco(arquivo, false);
    Tabela &t = EscritorTabela(banco, arquivo, tabela);
    const qsizetype lidas = t.Linhas.size();
    t.Linhas.clear();
    for (const QVariantList &l : linhas)
        t.Linhas.append(EscritorLinha(banco.Formato, t, int(t.Linhas.size()), l));
    EscritorVerificarLinhas(banco.Formato, t);
    // A table without indexes, in a file without relationships, is laid out again in its own
    // data pages when they hold the new rows; otherwise the rewrite, which refuses what it
    // cannot carry.
    // A table whose one index is its primary key, which this writer lays out, too, its index laid
    // out again in its own pages when they hold the new entries.
    const EscritorLugarTabela lugar = banco.Lugares.value(t.Nome);
    if ((lugar.Indices == 0 || lugar.Indices == 1) && !banco.Relacionamentos && lugar.Linhas.size() == lidas
        && lidas > 0) {
        QList<QByteArray> novas;
        for (const QList<Valor> &l : std::as_const(t.Linhas))
            novas.append(AccessJet::CodificarLinha(banco.Formato, t, l));
        if (EscritorSubstituirNoLugar(bloqueio, banco.Formato, lugar, novas, lugar.Indices == 1 ? &t : nullptr))
            return;
    }
    EscritorRecusarObjetos(arquivo, banco);
    EscritorGravar(arquivo, banco, &bloqueio);
}
