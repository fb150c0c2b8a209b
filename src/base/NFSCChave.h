#pragma once

// The authentication codes of the model 21/22 communication-service invoice files: the layout
// version of the state validator by issue date, the code page of each version, the MD5 of a
// record's text and the invoice's own document code (kept in NF.NFSC_MD5). Qt Core only: the
// server computes the document code on save and the client writes it into the master record.
//
//   TNFSCHelper::ObterVersaoValidador(QDate(2017, 1, 1));      // vv3x
//   TNFSCHelper::ObterAutenticacaoDigital("12.345.678/0001-95", 15, TCurrency::fromInt(1000),
//                                         QDate(2024, 2, 10), "98765432000110");

#include "Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>

enum class TVersaoValidador { vv1x, vv2x, vv3x };

class TNFSCHelper
{
public:
    // vv3x from 2017-01-01 on, vv2x from 2012-07-01 to 2016-12-31, vv1x before.
    static TVersaoValidador ObterVersaoValidador(QDate dataEmissao);
    // The text in the version's code page: ISO-8859-1 for 3.x, Windows-1252 otherwise.
    static QByteArray Codificar(const QString &texto, TVersaoValidador versao);
    // MD5 of the text in the version's code page, 32 upper-case hexadecimal digits.
    static QString ChaveDigital(const QString &texto, TVersaoValidador versao);
    static QString ObterAutenticacaoDigital(const QString &cnpjTomador, qint64 nfNumero, TCurrency nfValorTotal,
                                            QDate nfEmissao, const QString &cnpjEmitente);

    // Helpers of the record formats.
    static QString Digitos(const QString &texto);
    // The digits of the text as a number (0 when there are none), written in `largura` digits.
    static QString DigitosComoNumero(const QString &texto, int largura);
    static qint64 Centavos(TCurrency valor) { return valor.raw() / (TCurrency::Scale / 100); }
};
