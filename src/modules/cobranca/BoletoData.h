#pragma once

// TDmBoleto holds the rows of the slips of one issue run ("cdsBoletos", in memory only): one row
// per slip with everything the slip and booklet layouts print, and one logo picture per bank.
// A row posted with a bank whose logo exists prints the logo instead of the bank's name; its
// bar code picture (CODIGO_BARRAS_IMAGEM, interleaved 2 of 5) is drawn from CODIGO_BARRAS.
//
//   TDmBoleto boletos;
//   TCobrancaGeradorBoletos().Executar(financeiro, boletos);
//   VisualizarCobranca(boletos.cdsBoletos, TipoCobranca::Boleto);

#include "core/CustomDM.h"

#include <QByteArray>
#include <QMap>

class TQueryDataSet;
class TDataSet;

class TDmBoleto : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmBoleto(QObject *owner = nullptr);

    TQueryDataSet *cdsBoletos = nullptr;

    // The logo picture (PNG) of a bank, by its 3-digit code; empty when there is none.
    QByteArray Logo(const QString &codigoBanco) const;
    // The names of the logos ("cxImageCollectionBanco001" ...).
    QStringList NomesLogos() const { return m_logos.keys(); }

private:
    QMap<QString, QByteArray> m_logos;
};

// The banks' marks drawn by the program: the bank's name in its colours in a plain box.
QByteArray DesenharLogoBanco(const QString &codigoBanco);
