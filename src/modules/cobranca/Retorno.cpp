/*
 * Turns the bytes of a bank's return file into title records. TRetorno decodes the bytes into
 * upper-case lines, fixes the layout from the first line, brings every line to that width and asks
 * the registry for the bank's reader, which then fills one record a title. These checks come
 * before the first record is made, because the readers pick fields by position. An error raised
 * while a line is read leaves with the file's name and line number. The registry is shared by the
 * whole program and fills itself on first use, so nobody has to prepare it.
 */
#include "Retorno.h"

#include "RetornoLeitores.h"

#include "base/Win1252Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Messages show the name without its folder.
QString retornoNome(const QString &arquivo)
{
    return QFileInfo(arquivo).fileName();
}

// Raises the error again with the file and line in front of its message, keeping its class.
[[noreturn]] void retornoNaLinha(const EError &e, const QString &arquivo, int linha)
{
    const QString texto =
        QStringLiteral("Arquivo \"%1\", linha %2: %3").arg(retornoNome(arquivo)).arg(linha).arg(e.message());
    // ECNAB and its descendants are cloned, so raise() throws the same class with the longer
    // message and callers can still catch it by type. Any other EError leaves as a plain ECNAB.
    if (dynamic_cast<const ECNAB *>(&e)) {
        std::unique_ptr<EError> copia(e.clone());
        copia->setMessage(texto);
        copia->raise();
    }
    throw ECNAB(texto);
}

// The text of the file: UTF-8 when it is valid UTF-8 beyond ASCII (or says so by its mark),
// else Windows-1252, the banks' usual code page.
QString retornoDecodificar(QByteArray bytes)
{
    // The three bytes of the mark are dropped, because left in place they would add a character to
    // the first line and shift its columns.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && (static_cast<unsigned char>(c) < 0x80);
    if (ascii)
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end of the data count as an error instead of being
    // held for a next call. A Windows-1252 "Ç" (0xC7) followed by a letter is not valid UTF-8, so
    // such a file falls through to the code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (!utf8.hasError())
        return texto;
    return TWin1252Codec::decode(bytes);
}

// The line cut to the layout's width when only blanks come after it; otherwise as it is.
QString retornoSemBrancosAlem(const QString &linha, int largura)
{
    // With a width of 240, a line of 243 ending in three blanks is cut to 240. One with text past
    // 240 keeps its length, so the caller's width check can refuse it.
    if (linha.size() > largura && linha.mid(largura).trimmed().isEmpty())
        return linha.left(largura);
    return linha;
}

} // namespace

TRegistroRetorno &TRetorno::AdicionarRegistro()
{
    // Records are held by pointer, so the reference returned here stays good while the list grows.
    // It ends when the next content is loaded.
    m_registros.push_back(std::make_unique<TRegistroRetorno>());
    return *m_registros.back();
}

void TRetorno::LerRetorno(const QString &arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened leaves the records of an earlier load in place, as they are
    // cleared in LerConteudo.
    if (!f.open(QIODevice::ReadOnly))
        throw EErroAbrirArquivo(QStringLiteral("Erro ao abrir aquivo: %1").arg(f.errorString()));
    LerConteudo(f.readAll(), arquivo);
}

void TRetorno::LerConteudo(const QByteArray &original, const QString &arquivo)
{
    // Everything from an earlier load goes first, so a failure further down cannot leave old
    // records beside the new file's state.
    m_conteudo.clear();
    m_registros.clear();
    m_leitor.reset();
    m_tipo = TLeitorRetornoFactory::tcUnknown;
    m_banco.clear();
    const QString nome = retornoNome(arquivo);

    QByteArray bytes = original;
    // Drops the marks at the very end, however many; one elsewhere is refused below as control
    // character 26.
    while (bytes.endsWith('\x1A'))
        bytes.chop(1);
    // One pass: control characters mean another kind of file (a DOS end-of-file mark at the
    // end was dropped above); whether any byte is beyond ASCII or a lower-case letter.
    int linhaByte = 1;
    bool ascii = true, minusculas = false;
    for (char c : std::as_const(bytes)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20) {
            ascii = ascii && u < 0x80;
            minusculas = minusculas || (u >= 'a' && u <= 'z');
        } else if (u == '\n') {
            ++linhaByte;
        } else if (u != '\r' && u != '\t') {
            throw EFormatoArquivoInvalido(
                QStringLiteral("Arquivo \"%1\", linha %2: o arquivo não é um retorno bancário em texto (caractere de "
                               "controle %3).")
                    .arg(nome)
                    .arg(linhaByte)
                    .arg(int(u)));
        }
    }
    // Decoding comes before the widths are measured, because they count characters: "Ç" takes two
    // bytes in UTF-8 but one column.
    m_conteudo = (ascii ? QString::fromLatin1(bytes) : retornoDecodificar(bytes)).split(u'\n');
    for (QString &l : m_conteudo) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        // The letters the layouts hold (segments, layout marks) are read in upper case.
        if (minusculas || !ascii)
            l = l.toUpper();
    }
    // Only blank lines at the end go, including the empty piece left by a final line break. The
    // last line must be the trailer for the checks below.
    while (!m_conteudo.isEmpty() && m_conteudo.last().trimmed().isEmpty())
        m_conteudo.removeLast();
    if (m_conteudo.isEmpty())
        throw EFormatoArquivoInvalido(QStringLiteral("O arquivo de retorno \"%1\" está vazio.").arg(nome));

    // The layout: the first line's width, blanks past it ignored.
    const QString primeira = m_conteudo.first();
    // 400 is tried first, so a first line of 400 characters is CNAB 400 even if it is blank after
    // 240. The first line gets no padding here: one of 239 characters is refused, although later
    // CNAB 240 lines may be short.
    if (retornoSemBrancosAlem(primeira, 400).size() == 400)
        m_tipo = TLeitorRetornoFactory::tcCNAB400;
    else if (retornoSemBrancosAlem(primeira, 240).size() == 240)
        m_tipo = TLeitorRetornoFactory::tcCNAB240;
    else
        throw EFormatoArquivoInvalido(QStringLiteral("Layout do arquivo inválido: ") + nome);
    const int largura = m_tipo == TLeitorRetornoFactory::tcCNAB400 ? 400 : 240;
    for (int i = 0; i < m_conteudo.size(); ++i) {
        QString &l = m_conteudo[i];
        l = retornoSemBrancosAlem(l, largura);
        // CNAB 240 lines end in blank filler, which some programs strip.
        if (largura == 240 && l.size() < 240)
            l = l.leftJustified(240, u' ');
        if (l.size() != largura)
            throw EFormatoArquivoInvalido(
                QStringLiteral(
                    "Arquivo \"%1\", linha %2: a linha tem %3 caracteres; as linhas do layout CNAB %4 têm %4.")
                    .arg(nome)
                    .arg(i + 1)
                    .arg(l.size())
                    .arg(largura));
    }

    // The bank's code is in columns 1 to 3 of a CNAB 240 header and 77 to 79 of a CNAB 400 one. An
    // unknown bank stops the load before any record exists.
    m_banco = m_tipo == TLeitorRetornoFactory::tcCNAB240 ? RetornoCampo(primeira, 1, 3) : RetornoCampo(primeira, 77, 3);
    m_leitor = LeitorRetornoFactory().ObterLeitorRetorno(m_banco, m_tipo);

    const int n = int(m_conteudo.size());
    if (m_tipo == TLeitorRetornoFactory::tcCNAB400) {
        // Two lines are a header and a trailer without titles, which gives an empty list and no
        // error.
        if (n < 3)
            return;
        // Without its trailer the file was cut short: its last title would be taken for it.
        if (!m_conteudo.last().startsWith(u'9'))
            throw EFormatoArquivoInvalido(QStringLiteral("Arquivo \"%1\", linha %2: a última linha não é o trailer do "
                                                         "arquivo (registro \"9\"); o arquivo está incompleto.")
                                              .arg(nome)
                                              .arg(n));
        for (int i = 1; i < n - 1; ++i) {
            TRegistroRetorno &r = AdicionarRegistro();
            r.Linha = i + 1;
            try {
                m_leitor->LerDetalhe(m_conteudo.at(i), r);
            } catch (const EError &e) {
                retornoNaLinha(e, arquivo, i + 1);
            }
        }
        return;
    }

    // CNAB 240: the record type at 8 (0 file header, 1 batch header, 3 detail, 5 batch trailer,
    // 9 file trailer); a title is its segment T and the U that follows it, in any number of batches.
    if (RetornoCampo(m_conteudo.last(), 8, 1) != u"9")
        throw EFormatoArquivoInvalido(QStringLiteral("Arquivo \"%1\", linha %2: a última linha não é o trailer do "
                                                     "arquivo (registro \"9\"); o arquivo está incompleto.")
                                          .arg(nome)
                                          .arg(n));
    // The title still waiting for its segment U. A T sets it; a U or a batch header or trailer
    // clears it, so a U cannot join a title of another batch or one that already had its U.
    TRegistroRetorno *atual = nullptr;
    for (int i = 1; i < n - 1; ++i) {
        const QString &l = m_conteudo.at(i);
        const QString tipo = RetornoCampo(l, 8, 1);
        try {
            if (tipo == u"1" || tipo == u"5") {
                atual = nullptr;
                continue;
            }
            if (tipo != u"3")
                throw ECNAB(QStringLiteral("registro do tipo \"%1\" não esperado (posição 8).").arg(tipo));
            const QString segmento = RetornoCampo(l, 14, 1);
            if (segmento == u"T") {
                atual = &AdicionarRegistro();
                atual->Linha = i + 1;
                // The reader gets the same record twice, first with T and then with U. Other
                // segments between the two are passed over and do not break the pair.
                m_leitor->LerDetalhe(l, *atual);
            } else if (segmento == u"U") {
                if (!atual)
                    throw ECNAB(QStringLiteral("segmento U sem o segmento T do título."));
                m_leitor->LerDetalhe(l, *atual);
                atual = nullptr;
            }
        } catch (const EError &e) {
            retornoNaLinha(e, arquivo, i + 1);
        }
    }
}

// ---- readers ------------------------------------------------------------------------------

TOcorrenciaRetorno TLeitorRetorno400::ClassePorListas(const QString &codigo, const QList<int> &confirmada,
                                                      const QList<int> &rejeitada, const QList<int> &liquidacao,
                                                      const QList<int> &ignorar)
{
    // Codes are compared as numbers, so "06" and " 6" both match 6. The lists are searched in the
    // order confirmed, rejected, settled, ignored, and the first one holding the code decides.
    bool ok = false;
    const int c = codigo.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("ocorrência \"%1\" não é um número (posição 109).").arg(codigo));
    if (confirmada.contains(c))
        return TOcorrenciaRetorno::orEntradaConfirmada;
    if (rejeitada.contains(c))
        return TOcorrenciaRetorno::orEntradaRejeitada;
    if (liquidacao.contains(c))
        return TOcorrenciaRetorno::orLiquidacao;
    if (ignorar.contains(c))
        return TOcorrenciaRetorno::orIgnorar;
    throw ECNAB(QStringLiteral("Ocorrência %1 não suportada").arg(codigo));
}

TOcorrenciaRetorno TLeitorRetorno240::ConverterOcorrencia(const QString &)
{
    ORBENTA_ASSERT_MSG(false, QStringLiteral("ConverterOcorrencia não se aplica ao CNAB 240"));
    return TOcorrenciaRetorno::orIgnorar;
}

// Called once for T and once for U on the same record, so LerSegmentoU adds to what LerSegmentoT
// has already filled in.
void TLeitorRetorno240::LerDetalhe(const QString &linha, TRegistroRetorno &registro)
{
    const QString segmento = RetornoCampo(linha, 14, 1);
    if (segmento == u"T")
        LerSegmentoT(linha, registro);
    else if (segmento == u"U")
        LerSegmentoU(linha, registro);
}

// ---- registry -----------------------------------------------------------------------------

void TLeitorRetornoFactory::RegistrarLeitorRetorno(const QString &codigoBanco, TCriarLeitor criar, TTipoCobranca tipo)
{
    ORBENTA_ASSERT(tipo == tcCNAB240 || tipo == tcCNAB400);
    auto &lista = tipo == tcCNAB240 ? m_lista240 : m_lista400;
    // emplace would silently keep the first reader of a bank registered twice, so the repeat is
    // caught here.
    ORBENTA_ASSERT_MSG(!lista.count(codigoBanco), QStringLiteral("Leitor já registrado para o banco: ") + codigoBanco);
    lista.emplace(codigoBanco, std::move(criar));
}

std::unique_ptr<TLeitorRetorno> TLeitorRetornoFactory::ObterLeitorRetorno(const QString &codigoBanco,
                                                                          TTipoCobranca tipo) const
{
    const auto &lista = tipo == tcCNAB240 ? m_lista240 : m_lista400;
    const auto it = lista.find(codigoBanco);
    // tcUnknown needs its own test, because the choice above would send it to the CNAB 400 list.
    if (tipo == tcUnknown || it == lista.end())
        throw EBancoNaoSuportado(QStringLiteral("Banco não suportado: ") + codigoBanco);
    return it->second();
}

void TLeitorRetornoFactory::RegistrarOcorrencia(const QString &banco, const QString &codigo, const QString &descricao,
                                                TOcorrenciaRetorno comportamento)
{
    if (Ocorrencia(banco, codigo))
        throw ECNAB(QStringLiteral("Ocorrência %1 já registrada no banco %2").arg(codigo, banco));
    // Each event is allocated on its own, so pointers handed out by Ocorrencia() stay valid when
    // the vector grows.
    m_ocorrencias.push_back(
        std::make_unique<TOcorrenciaDetalhada>(TOcorrenciaDetalhada{banco, codigo, descricao, comportamento}));
}

const TOcorrenciaDetalhada *TLeitorRetornoFactory::Ocorrencia(const QString &banco, const QString &codigo) const
{
    // The code is compared as text here, so "6" does not find an event registered as "06".
    for (const auto &o : m_ocorrencias)
        if (o->Banco == banco && o->Codigo == codigo)
            return o.get();
    return nullptr;
}

TLeitorRetornoFactory &LeitorRetornoFactory()
{
    // Filled once, before the first file is read, by every bank's unit; freed at exit.
    static TLeitorRetornoFactory fabrica;
    // The registry exists before this runs, and the initializer runs once. The bank units must
    // register on the object passed to them: calling LeitorRetornoFactory() from there would
    // re-enter this unfinished initialization.
    static const bool registrada = [] {
        RegistrarLeitoresRetorno(fabrica);
        return true;
    }();
    Q_UNUSED(registrada);
    return fabrica;
}

QList<int> RetornoCodigos(const char *lista)
{
    // "09, 10, 21-25": the codes and ranges as the banks' manuals list them.
    QList<int> codigos;
    for (const QString &parte : QString::fromLatin1(lista).split(u',', Qt::SkipEmptyParts)) {
        // A single code has the same first and last part, so the loop adds it once. "09, 21-23"
        // gives 9, 21, 22 and 23, and a range written backwards adds nothing.
        const QStringList limites = parte.trimmed().split(u'-');
        const int de = limites.first().toInt(), ate = limites.last().toInt();
        for (int c = de; c <= ate; ++c)
            codigos << c;
    }
    return codigos;
}
