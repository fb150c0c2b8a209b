/*
 * Turns the report's songs into fixed-width text lines and saves them as a zipped file. Gerar
 * copies the data set's rows into Programacao and passes on to GerarLinhas, which writes a header,
 * one block per day and a closing line with totals. The small functions at the top pad or cut each
 * value so that columns stay aligned. Salvar takes the finished lines but names the file from
 * Programacao, so it must follow Gerar, or a filled Programacao, on the same object.
 */
#include "ECADExportacao.h"

#include "ECADDataDM.h"

#include "core/StringUtils.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "playout/ArquivoTextoPlayout.h"
#include "playout/CamposFixos.h"
#include "ui/ZipUtils.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QDir>
#include <QFile>

namespace {

// Appends a text field of the report: controls and line breaks become blanks, a character the
// code page cannot hold becomes "?" (one byte, so the widths stay), then cut or padded. Plain
// ASCII, nearly every catalogue text, goes straight through.
void ecadTexto(QString &linha, const QString &texto, int largura)
{
    // The line already holds earlier fields, so the width is measured from here and not from the
    // line's start.
    const qsizetype inicio = linha.size();
    bool simples = true;
    // Only the part that can fit is tested, so an accent beyond the cut does not force the slower
    // path.
    const qsizetype n = std::min<qsizetype>(texto.size(), largura);
    for (qsizetype i = 0; i < n && simples; ++i) {
        const char16_t c = texto[i].unicode();
        simples = c >= 0x20 && c < 0x7F;
    }
    if (simples) {
        linha.append(QStringView(texto).left(n));
    } else {
        // A character outside the BMP is two code units that become one "?": 2 × largura code
        // units always give the field's characters.
        const QString limpo = TCamposFixos::LimparTexto(texto.left(2 * qsizetype(largura)));
        for (const char32_t c : limpo.toUcs4()) {
            if (linha.size() - inicio >= largura)
                break;
            const QString ch = QString::fromUcs4(&c, 1);
            linha += TWin1252Codec::canEncode(ch) ? ch : QStringLiteral("?");
        }
    }
    // Pads what is missing; both branches stop at the width, so the count is never negative.
    linha.append(QString(largura - (linha.size() - inicio), u' '));
}

QString ecadTexto(const QString &texto, int largura)
{
    QString out;
    out.reserve(largura);
    ecadTexto(out, texto, largura);
    return out;
}

// A number right-aligned with zeros; one that does not fit the width (or is negative) is
// written as zeros, so a line never grows.
QString ecadNumero(qint64 valor, int largura)
{
    // The limit is 10 to the power of the width. For width 2 it is 100: 7 becomes "07", 99 stays,
    // and 100 becomes "00".
    qint64 limite = 1;
    for (int i = 0; i < largura; ++i)
        limite *= 10;
    if (valor < 0 || valor >= limite)
        valor = 0;
    return QString::number(valor).rightJustified(largura, u'0');
}

QString ecadDia(const QDate &d)
{
    return d.toString(QStringLiteral("ddMMyyyy"));
}

QString ecadMes(const QDate &d)
{
    return d.toString(QStringLiteral("MMyyyy"));
}

QString ecadQuote(const QString &texto)
{
    return QStringLiteral("\"") + texto + QStringLiteral("\"");
}

// A live song ("V") needs its authors and a mechanical one ("M") its performers. The message names
// the song with the other reference, as the required one is empty.
void ecadVerificarMusica(const TECADMusica &m)
{
    if (m.TipoExecucao == QLatin1String("V") && m.ReferenciaAutoral().isEmpty())
        throw EValidationError(QStringLiteral("Referência Autoral é obrigatória para música ")
                               + ecadQuote(m.Nome + QStringLiteral(" - ") + m.ReferenciaInterprete()));
    if (m.TipoExecucao == QLatin1String("M") && m.ReferenciaInterprete().isEmpty())
        throw EValidationError(QStringLiteral("Referência a Interprete é obrigatória para música ")
                               + ecadQuote(m.Nome + QStringLiteral(" - ") + m.ReferenciaAutoral()));
}

// Field order and widths are the record format: 4 + 50 + 13 + 13 + 95 + 250 + 250 + 45 + 11 + 12 +
// 1 + 6 + 4 = 754 characters. Changing one width shifts all the fields after it, and the reserve
// above them should follow.
QString ecadLinhaMusica(const TECADMusica &m)
{
    const int ano = m.AnoGravacao >= 0 && m.AnoGravacao <= 9999 ? m.AnoGravacao : 0;
    QString l;
    l.reserve(754);
    l += QLatin1String("PMD1");
    ecadTexto(l, m.CodigoMusicaNaRadio, 50);
    l += ecadNumero(m.CodigoECADDaObraMusical, 13);
    l += ecadNumero(m.CodigoECADDoFonograma, 13);
    ecadTexto(l, m.Nome, 95);
    ecadTexto(l, m.ReferenciaAutoral(), 250);
    ecadTexto(l, m.ReferenciaInterprete(), 250);
    ecadTexto(l, m.Gravadora, 45);
    ecadTexto(l, m.CodigoISWCDaObraMusical, 11);
    ecadTexto(l, m.CodigoISRCDoFonograma, 12);
    ecadTexto(l, m.TipoExecucao, 1);
    // An invalid time reports -1 for hour, minute and second, which ecadNumero writes as "00".
    const QTime t = m.MomentoDaExecucao.time();
    l += ecadNumero(t.hour(), 2) + ecadNumero(t.minute(), 2) + ecadNumero(t.second(), 2);
    l += ecadNumero(ano, 4);
    return l;
}

} // namespace

QString TECADMusica::NormalizarReferencia(const QString &texto)
{
    const QString r = TStringUtils::RemoverQuebrasLinha(texto.trimmed());
    // One pass doing what the replacements do in turn: ":" ";" "," become "/", then one blank
    // right before a "/" goes, then one blank right after a "/".
    QString out;
    // The result never grows, since characters are replaced one for one or dropped.
    out.reserve(r.size());
    bool aposBarra = false;
    for (QChar c : r) {
        if (c == u':' || c == u';' || c == u',')
            c = u'/';
        if (c == u'/') {
            // Takes back a blank already copied: "A ; B , C" ends as "A/B/C". Only one blank goes
            // on each side, so "A  ;B" with two blanks gives "A /B".
            if (!out.isEmpty() && out.back() == u' ' && !aposBarra)
                out.chop(1);
            out += c;
            aposBarra = true;
            continue;
        }
        // Clearing the flag here limits the removal to a single blank; a second one is copied.
        if (c == u' ' && aposBarra) {
            aposBarra = false;
            continue;
        }
        aposBarra = false;
        out += c;
    }
    return out;
}

void TECADExportacao::SetCNPJ(const QString &cnpj)
{
    // Punctuation is dropped, so the formatted and the plain number give the same field. Input
    // without digits leaves it empty, which validarEmissora rejects.
    m_cnpj = TStringUtils::SomenteNumeros(cnpj);
}

// Throws at the first missing item, so the user sees one message at a time. Text made only of
// blanks counts as missing.
void TECADExportacao::validarEmissora() const
{
    if (CodigoECAD <= 0)
        throw EValidationError(QStringLiteral("Código ECAD não preenchido."));
    if (RazaoSocial.trimmed().isEmpty())
        throw EValidationError(
            QStringLiteral("Razão Social da emissora não preenchido. Ela vem da pessoa da empresa: no "
                           "Orbenta Admin, em \"Empresas\", edite a empresa e preencha a Razão Social da pessoa "
                           "escolhida em \"Pessoa:\"."));
    if (m_cnpj.isEmpty())
        throw EValidationError(QStringLiteral("CNPJ da emissora não preenchido."));
    if (Email.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("E-mail do usuário não preenchido."));
}

// Copies the rows in data set order without moving the cursor. ds must be open and have all the
// fields named below.
std::vector<TECADMusica> TECADExportacao::MusicasDoDataSet(TDataSet &ds)
{
    std::vector<TECADMusica> out;
    out.reserve(std::size_t(std::max(ds.RecordCount(), 0)));
    const auto campo = [&ds](const char *nome) -> const TField & { return ds.FieldByName(QString::fromLatin1(nome)); };
    // The fields are looked up by name once, before the loop, instead of again for each row.
    const TField &musica = campo("MUSICA_ID"), &obra = campo("CODIGO_ECAD_OBRA_MUSICAL"),
                 &fonograma = campo("CODIGO_ECAD_FONOGRAMA"), &nome = campo("NOME"), &autor = campo("AUTOR"),
                 &interprete = campo("INTERPRETE"), &gravadora = campo("GRAVADORA"),
                 &iswc = campo("CODIGO_ISWC_OBRA_MUSICAL"), &isrc = campo("CODIGO_ISRC_FONOGRAMA"),
                 &tipo = campo("TIPO_EXECUCAO"), &data = campo("DATA"), &horario = campo("HORARIO"),
                 &anoCampo = campo("ANO");
    for (int i = 0; i < ds.RecordCount(); ++i) {
        const auto texto = [&ds, i](const TField &f) { return ds.ValueAt(i, f).toString(); };
        TECADMusica m;
        m.CodigoMusicaNaRadio = texto(musica);
        m.CodigoECADDaObraMusical = ds.ValueAt(i, obra).toInt();
        m.CodigoECADDoFonograma = ds.ValueAt(i, fonograma).toInt();
        m.Nome = texto(nome);
        m.SetReferenciaAutoral(texto(autor));
        m.SetReferenciaInterprete(texto(interprete));
        m.Gravadora = texto(gravadora);
        m.CodigoISWCDaObraMusical = texto(iswc);
        m.CodigoISRCDoFonograma = texto(isrc);
        m.TipoExecucao = texto(tipo);
        // The day comes from DATA and only the clock time from HORARIO, so the day blocks in
        // GerarLinhas follow DATA.
        m.MomentoDaExecucao =
            TDateTime::compose(ds.ValueAt(i, data).toDateTime().date(), ds.ValueAt(i, horario).toDateTime().time());
        bool ok = false;
        // ANO is text; anything that is not a whole number becomes 0 and is written as "0000".
        const int ano = texto(anoCampo).trimmed().toInt(&ok);
        m.AnoGravacao = ok ? ano : 0;
        out.push_back(std::move(m));
    }
    return out;
}

void TECADExportacao::Gerar(TECADDataDM &dm, QStringList &resultado, const QDate &hoje)
{
    // Checked before the rows are read, so a missing station field leaves Programacao as it was.
    validarEmissora();
    ORBENTA_ASSERT(dm.cdsECAD->Active());
    Programacao = MusicasDoDataSet(*dm.cdsECAD);
    GerarLinhas(resultado, hoje);
}

// Can also be called directly once Programacao is filled, which is why it validates the station
// again. When a song fails its check the exception leaves resultado with the lines written so far,
// so a caller must not use them.
void TECADExportacao::GerarLinhas(QStringList &resultado, const QDate &hoje) const
{
    resultado.clear();
    validarEmissora();
    ORBENTA_ASSERT(!Programacao.empty());
    const QString codigo = ecadNumero(CodigoECAD, 9);
    // The first song sets the month in the header and opens the first day block.
    QDate dia = Programacao.front().MomentoDaExecucao.date();
    resultado << codigo + ecadTexto(RazaoSocial, 45) + ecadTexto(m_cnpj, 14) + ecadMes(dia) + ecadDia(hoje)
                     + ecadTexto(Email, 45) + ecadTexto(VersaoAplicacao, 20) + QString(50, u' ')
                     + ecadTexto(CodigoSoftware, 20);
    resultado << QStringLiteral("PMD0") + ecadDia(dia);
    int musicas = 0;
    for (const TECADMusica &m : Programacao) {
        ecadVerificarMusica(m);
        const QDate data = m.MomentoDaExecucao.date();
        // A block closes when the day changes from one song to the next, so songs must come
        // grouped by day; a day that returns later would open a second block.
        if (data != dia) {
            resultado << QStringLiteral("PMD9") + ecadDia(dia);
            dia = data;
            resultado << QStringLiteral("PMD0") + ecadDia(dia);
        }
        resultado << ecadLinhaMusica(m);
        ++musicas;
    }
    resultado << QStringLiteral("PMD9") + ecadDia(dia);
    // The extra 1 counts this closing line itself. Two songs on one day and one on the next give a
    // header, four day marks and three songs, so the totals are 3 songs and 9 lines. The month is
    // that of the last song.
    resultado << codigo + ecadMes(dia) + ecadNumero(musicas, 8) + ecadNumero(resultado.size() + 1, 8);
}

// Code 123 with a first song in June 2026 gives "000000123062026.exp". Salvar relies on the
// extension being four characters long.
QString TECADExportacao::ObterNomeArquivo() const
{
    ORBENTA_ASSERT(!Programacao.empty());
    return ecadNumero(CodigoECAD, 9) + ecadMes(Programacao.front().MomentoDaExecucao.date()) + QStringLiteral(".exp");
}

// Returns the path that Zipar reports. The folder must exist, as opening the file does not create
// it.
QString TECADExportacao::Salvar(const QString &pasta, const QStringList &linhas) const
{
    const QString exp = QDir(pasta).filePath(ObterNomeArquivo());
    // The ".exp" only lives until it is zipped: a plain write (the archive is what stays), and
    // nothing is left behind when writing or zipping fails.
    {
        const QByteArray bytes = TArquivoTextoPlayout::Codificar(linhas);
        QFile f(exp);
        // The flush is part of the test so that a write error held back by buffering, such as a
        // full disk, is reported here.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
            // Read before close, which resets the error text.
            const QString erro = f.errorString();
            f.close();
            QFile::remove(exp);
            throw EExpectedError(QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(exp, erro));
        }
    }
    QString zip = exp;
    zip.chop(4);
    zip += QStringLiteral(".zip");
    bool criado = false;
    try {
        // The block above has ended, so the text file is closed and complete before it is zipped
        // and can be removed afterwards.
        zip = TZipUtils::Zipar(exp, zip, criado, 0);
    } catch (...) {
        QFile::remove(exp);
        throw;
    }
    QFile::remove(exp);
    return zip;
}
