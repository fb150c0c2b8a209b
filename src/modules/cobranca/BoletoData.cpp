/*
 * Prepares the rows that the slip and booklet layouts print, and draws the banks' marks they show.
 * The constructor draws one mark for each bank in the table, defines the fields and installs two
 * handlers: one gives a new row its default payment place, the other completes a row just before
 * it is posted. Whoever fills a row supplies the texts and leaves LOGO and CODIGO_BARRAS_IMAGEM to
 * the second handler.
 */
#include "BoletoData.h"

#include "CodigoBarrasI25.h"

#include "data/QueryDataSet.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// The colours are 0xAARRGGBB values. The name is read as UTF-8 because of "ITAÚ", while the code
// is plain digits and is matched as text, so leading zeros count: "001" matches and "1" does not.
struct TMarcaBanco
{
    const char *codigo;
    const char *nome;
    QRgb fundo;
    QRgb texto;
};

// Plain marks of our own: each bank's short name in colours close to its own.
const TMarcaBanco marcasBancos[] = {
    {"001", "BANCO DO BRASIL", 0xfffcef00, 0xff0038a8}, {"033", "SANTANDER", 0xffec0000, 0xffffffff},
    {"104", "CAIXA", 0xff005ca9, 0xffffffff},           {"133", "CRESOL", 0xff00843d, 0xffffffff},
    {"237", "BRADESCO", 0xffcc092f, 0xffffffff},        {"341", "ITAÚ", 0xffec7000, 0xff003399},
    {"353", "SANTANDER", 0xffec0000, 0xffffffff},       {"409", "UNIBANCO", 0xff00529b, 0xffffffff},
    {"422", "SAFRA", 0xff0b2240, 0xffc8a96a},           {"748", "SICREDI", 0xff3fa110, 0xffffffff},
    {"756", "SICOOB", 0xff003641, 0xff00ae9d},
};

TField &boletoCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho = 100)
{
    // The size is passed on for strings only; for the other types it is 0 whatever the caller
    // gave. Of the sizes used below, 18 holds a formatted CNPJ (00.000.000/0000-00) and 9 a CEP
    // with its hyphen (00000-000).
    return ds.AddField(QString::fromLatin1(nome), tipo, tipo == TFieldType::ftString ? tamanho : 0);
}

} // namespace

// Returns an empty array for a code outside the table, which callers take as "no logo". Drawing
// text needs a running QGuiApplication, and so does building a TDmBoleto, whose constructor calls
// this.
QByteArray DesenharLogoBanco(const QString &codigoBanco)
{
    for (const TMarcaBanco &m : marcasBancos) {
        if (codigoBanco != QLatin1String(m.codigo))
            continue;
        QImage imagem(240, 60, QImage::Format_RGB32);
        imagem.fill(QColor::fromRgb(m.fundo));
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        QFont fonte(QStringLiteral("DejaVu Sans"));
        fonte.setBold(true);
        // Long names get the smaller letters to fit 240 pixels: "BANCO DO BRASIL" has 15
        // characters and takes 20, "SANTANDER" has 9 and takes 29. The count is made after
        // decoding, so an accented letter counts once.
        fonte.setPixelSize(QString::fromUtf8(m.nome).size() > 10 ? 20 : 29);
        p.setFont(fonte);
        p.setPen(QColor::fromRgb(m.texto));
        p.drawText(imagem.rect(), Qt::AlignCenter, QString::fromUtf8(m.nome));
        // The painter must let go of the image before it is converted and saved.
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Two colours and their blends: an indexed picture keeps the slips' PDF small.
        imagem.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).save(&buffer, "PNG");
        return png;
    }
    return {};
}

TDmBoleto::TDmBoleto(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmBoleto"));
    for (const TMarcaBanco &m : marcasBancos)
        m_logos.insert(QStringLiteral("cxImageCollectionBanco") + QString::fromLatin1(m.codigo),
                       DesenharLogoBanco(QString::fromLatin1(m.codigo)));

    cdsBoletos = new TQueryDataSet(this);
    cdsBoletos->setObjectName(QStringLiteral("cdsBoletos"));
    cdsBoletos->OfflineMode = true;
    TQueryDataSet &b = *cdsBoletos;
    using T = TFieldType;
    boletoCampo(b, "BANCO", T::ftString);
    boletoCampo(b, "CEDENTE", T::ftString);
    boletoCampo(b, "VENCIMENTO", T::ftDate);
    boletoCampo(b, "VALOR", T::ftCurrency);
    boletoCampo(b, "EMISSAO", T::ftDate);
    boletoCampo(b, "CODIGO_CEDENTE", T::ftString);
    boletoCampo(b, "NOSSO_NUMERO", T::ftString);
    boletoCampo(b, "NOME_SACADO", T::ftString);
    boletoCampo(b, "CPF_CNPJ_SACADO", T::ftString, 18);
    boletoCampo(b, "CPF_CNPJ_CEDENTE", T::ftString, 18);
    boletoCampo(b, "ENDERECO_COMPLETO_CEDENTE", T::ftString);
    boletoCampo(b, "NUMERO_DOCUMENTO", T::ftString);
    boletoCampo(b, "ENDERECO_SACADO", T::ftString);
    boletoCampo(b, "BAIRRO_SACADO", T::ftString);
    boletoCampo(b, "CIDADE_SACADO", T::ftString);
    boletoCampo(b, "UF_SACADO", T::ftString);
    boletoCampo(b, "CEP_SACADO", T::ftString, 9);
    boletoCampo(b, "BANCO_COM_DIGITO", T::ftString);
    boletoCampo(b, "LINHA_DIGITAVEL", T::ftString);
    boletoCampo(b, "LOCAL_PAGAMENTO", T::ftString);
    boletoCampo(b, "CARTEIRA", T::ftString);
    boletoCampo(b, "ESPECIE_DOC", T::ftString);
    boletoCampo(b, "ESPECIE", T::ftString);
    boletoCampo(b, "ACEITE", T::ftString);
    boletoCampo(b, "CODIGO_BARRAS", T::ftString);
    boletoCampo(b, "MENSAGEM", T::ftMemo);
    boletoCampo(b, "INSTRUCAO", T::ftMemo);
    boletoCampo(b, "EMAIL", T::ftString, 150);
    boletoCampo(b, "LOGO", T::ftBlob);
    // The bar code's picture, drawn from CODIGO_BARRAS when the row is posted.
    boletoCampo(b, "CODIGO_BARRAS_IMAGEM", T::ftBlob);
    // All fields have to be defined before this call creates the data set from them.
    b.CreateDataSet();
    b.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("LOCAL_PAGAMENTO"))
            .SetAsString(QStringLiteral("Pagável em qualquer banco até o vencimento"));
    };
    // The first three characters of BANCO_COM_DIGITO choose the logo: "237-2" gives "237". When a
    // logo is found BANCO is cleared, because the layouts put name and logo in the same place;
    // with no logo the name stays and is printed.
    b.BeforePost = [this](TDataSet &d) {
        const QByteArray logo = Logo(d.FieldByName(QStringLiteral("BANCO_COM_DIGITO")).AsString().left(3));
        if (!logo.isEmpty()) {
            d.FieldByName(QStringLiteral("BANCO")).Clear();
            d.FieldByName(QStringLiteral("LOGO")).SetValue(TVariant(logo));
        }
        // With no code there is nothing to draw, and the picture field is left alone.
        const QString codigo = d.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString();
        if (!codigo.isEmpty())
            d.FieldByName(QStringLiteral("CODIGO_BARRAS_IMAGEM")).SetValue(TVariant(CodigoBarrasI25Png(codigo)));
    };
}

QByteArray TDmBoleto::Logo(const QString &codigoBanco) const
{
    // The prefix must be the one used when the constructor fills the map. An unknown code gives an
    // empty array.
    return m_logos.value(QStringLiteral("cxImageCollectionBanco") + codigoBanco);
}
