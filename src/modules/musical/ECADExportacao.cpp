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

// A text field of the report: controls and line breaks become blanks, a character the code
// page cannot hold becomes "?" (one byte, so the widths stay), then cut or padded.
QString ecadTexto(const QString &texto, int largura)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (const char32_t c : TCamposFixos::LimparTexto(texto).toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        limpo += TWin1252Codec::canEncode(ch) ? ch : QStringLiteral("?");
    }
    return TCamposFixos::Campo(limpo, largura);
}

// A number right-aligned with zeros; one that does not fit the width (or is negative) is
// written as zeros, so a line never grows.
QString ecadNumero(qint64 valor, int largura)
{
    qint64 limite = 1;
    for (int i = 0; i < largura; ++i)
        limite *= 10;
    if (valor < 0 || valor >= limite)
        valor = 0;
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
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

void ecadVerificarMusica(const TECADMusica &m)
{
    if (m.TipoExecucao == QLatin1String("V") && m.ReferenciaAutoral().isEmpty())
        throw EValidationError(QStringLiteral("Referência Autoral é obrigatória para música ")
                               + ecadQuote(m.Nome + QStringLiteral(" - ") + m.ReferenciaInterprete()));
    if (m.TipoExecucao == QLatin1String("M") && m.ReferenciaInterprete().isEmpty())
        throw EValidationError(QStringLiteral("Referência a Interprete é obrigatória para música ")
                               + ecadQuote(m.Nome + QStringLiteral(" - ") + m.ReferenciaAutoral()));
}

QString ecadLinhaMusica(const TECADMusica &m)
{
        const int ano = m.AnoGravacao >= 0 && m.AnoGravacao <= 9999 ? m.AnoGravacao : 0;
    return QStringLiteral("PMD1") + ecadTexto(m.CodigoMusicaNaRadio, 50) + ecadNumero(m.CodigoECADDaObraMusical, 13)
           + ecadNumero(m.CodigoECADDoFonograma, 13) + ecadTexto(m.Nome, 95) + ecadTexto(m.ReferenciaAutoral(), 250)
           + ecadTexto(m.ReferenciaInterprete(), 250) + ecadTexto(m.Gravadora, 45) + ecadTexto(m.CodigoISWCDaObraMusical, 11)
           + ecadTexto(m.CodigoISRCDoFonograma, 12) + ecadTexto(m.TipoExecucao, 1)
           + m.MomentoDaExecucao.time().toString(QStringLiteral("HHmmss")) + ecadNumero(ano, 4);
}

} // namespace

QString TECADMusica::NormalizarReferencia(const QString &texto)
{
    QString r = TStringUtils::RemoverQuebrasLinha(texto.trimmed());
    for (const QChar c : {u':', u';', u','})
        r.replace(c, u'/');
    r.replace(QStringLiteral(" /"), QStringLiteral("/"));
    r.replace(QStringLiteral("/ "), QStringLiteral("/"));
    return r;
}

void TECADExportacao::SetCNPJ(const QString &cnpj)
{
    m_cnpj = TStringUtils::SomenteNumeros(cnpj);
}

void TECADExportacao::validarEmissora() const
{
    if (CodigoECAD <= 0)
        throw EValidationError(QStringLiteral("Código ECAD não preenchido."));
    if (RazaoSocial.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Razão Social da emissora não preenchido."));
    if (m_cnpj.isEmpty())
        throw EValidationError(QStringLiteral("CNPJ da emissora não preenchido."));
    if (Email.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("E-mail do usuário não preenchido."));
}

std::vector<TECADMusica> TECADExportacao::MusicasDoDataSet(TDataSet &ds)
{
    std::vector<TECADMusica> out;
    const auto texto = [&ds](const char *campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); };
    ds.First();
    while (!ds.Eof()) {
        TECADMusica m;
        m.CodigoMusicaNaRadio = texto("MUSICA_ID");
        m.CodigoECADDaObraMusical = ds.FieldByName(QStringLiteral("CODIGO_ECAD_OBRA_MUSICAL")).AsInteger();
        m.CodigoECADDoFonograma = ds.FieldByName(QStringLiteral("CODIGO_ECAD_FONOGRAMA")).AsInteger();
        m.Nome = texto("NOME");
        m.SetReferenciaAutoral(texto("AUTOR"));
        m.SetReferenciaInterprete(texto("INTERPRETE"));
        m.Gravadora = texto("GRAVADORA");
        m.CodigoISWCDaObraMusical = texto("CODIGO_ISWC_OBRA_MUSICAL");
        m.CodigoISRCDoFonograma = texto("CODIGO_ISRC_FONOGRAMA");
        m.TipoExecucao = texto("TIPO_EXECUCAO");
        const TDateTime dia = ds.FieldByName(QStringLiteral("DATA")).AsDateTime();
        const TDateTime horario = ds.FieldByName(QStringLiteral("HORARIO")).AsDateTime();
        m.MomentoDaExecucao = TDateTime::compose(dia.date(), horario.time());
        bool ok = false;
        const int ano = texto("ANO").trimmed().toInt(&ok);
        m.AnoGravacao = ok ? ano : 0;
        out.push_back(std::move(m));
        ds.Next();
    }
    return out;
}

void TECADExportacao::Gerar(TECADDataDM &dm, QStringList &resultado, const QDate &hoje)
{
    validarEmissora();
    ORBENTA_ASSERT(dm.cdsECAD->Active());
    Programacao = MusicasDoDataSet(*dm.cdsECAD);
    GerarLinhas(resultado, hoje);
}

void TECADExportacao::GerarLinhas(QStringList &resultado, const QDate &hoje) const
{
    resultado.clear();
    validarEmissora();
    ORBENTA_ASSERT(!Programacao.empty());
    const QString codigo = ecadNumero(CodigoECAD, 9);
    QDate dia = Programacao.front().MomentoDaExecucao.date();
    resultado << codigo + ecadTexto(RazaoSocial, 45) + ecadTexto(m_cnpj, 14) + ecadMes(dia) + ecadDia(hoje)
                     + ecadTexto(Email, 45) + ecadTexto(VersaoAplicacao, 20) + QString(50, u' ') + ecadTexto(CodigoSoftware, 20);
    resultado << QStringLiteral("PMD0") + ecadDia(dia);
    int musicas = 0;
    for (const TECADMusica &m : Programacao) {
        ecadVerificarMusica(m);
        const QDate data = m.MomentoDaExecucao.date();
        if (data != dia) {
            resultado << QStringLiteral("PMD9") + ecadDia(dia);
            dia = data;
            resultado << QStringLiteral("PMD0") + ecadDia(dia);
        }
        resultado << ecadLinhaMusica(m);
        ++musicas;
    }
    resultado << QStringLiteral("PMD9") + ecadDia(dia);
    resultado << codigo + ecadMes(dia) + ecadNumero(musicas, 8) + ecadNumero(resultado.size() + 1, 8);
}

QString TECADExportacao::ObterNomeArquivo() const
{
    ORBENTA_ASSERT(!Programacao.empty());
    return ecadNumero(CodigoECAD, 9) + ecadMes(Programacao.front().MomentoDaExecucao.date()) + QStringLiteral(".exp");
}

QString TECADExportacao::Salvar(const QString &pasta, const QStringList &linhas) const
{
    const QString exp = QDir(pasta).filePath(ObterNomeArquivo());
    TArquivoTextoPlayout::Salvar(exp, linhas);
    QString zip = exp;
    zip.chop(4);
    zip += QStringLiteral(".zip");
    bool criado = false;
    try {
        zip = TZipUtils::Zipar(exp, zip, criado, 0);
    } catch (...) {
        QFile::remove(exp);
        throw;
    }
    QFile::remove(exp);
    return zip;
}
