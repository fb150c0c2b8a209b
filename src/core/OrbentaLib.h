#pragma once

// The program's own small routines that every screen uses: GUID texts, filter texts, dates,
// money and colour helpers, and the test that tells a lost connection from other failures. The
// file and folder helpers are in OrbentaLibArquivos.h (included here); the message boxes and the
// wait cursor, which need widgets, are in ui/MessageBoxes.h and ui/CursorEspera.h.
//
//   QString filtro;
//   AdicionarCondicaoAND(filtro, QStringLiteral("ATIVO = '1'"));
//   DividirParcelas(3, parcela, diferenca, TCurrency::parse("100.00"));   // 33.33 and 0.01

#include "core/OrbentaLibArquivos.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>

// Record keys: a braced upper-case GUID of 38 characters.
QString GerarGUID();
// 32 lower-case hexadecimal digits, without separators.
QString GerarGUIDHex();
// The text without its "-", "{" and "}".
QString LimparGUID(const QString &texto);

// Appends the condition to a WHERE text, with " AND " when the text already holds one.
void AdicionarCondicaoAND(QString &filtro, const QString &condicao);

// The value as text turned into an integer; null, empty or anything that is not an integer
// gives the default.
int VarToIntDef(const QVariant &valor, int padrao);

// True when the text is a date in the short date format of the default locale (days and
// months may also be typed with one digit).
bool DataValida(const QString &texto);

// Raises EValidationError when the end comes before the start.
void ValidarPeriodo(TDateTime dataInicio, TDateTime dataFim);
void ValidarPeriodo(const QDate &dataInicio, const QDate &dataFim);

// Whole years from the birth date to `hoje` (today when not given).
int CalcularIdade(const QDate &dataNascimento, const QDate &hoje = QDate::currentDate());

// The interest of `valor` compounded over `periodos` at `taxa` (0.01 is 1 %), to four decimals.
TCurrency CalcularJurosCompostos(int periodos, double taxa, TCurrency valor);

// Splits `valor` into `n` instalments of `parcela` (rounded to cents half away from zero on the
// exact value); `diferenca` is what one instalment must absorb so that the sum is `valor`.
void DividirParcelas(int n, TCurrency &parcela, TCurrency &diferenca, TCurrency valor);

// The colour 0xAARRGGBB (the layout of QRgb) with each channel moved towards 255 by the
// percentage; 0 or less leaves it as it is, more than 100 counts as 100. Alpha is kept.
std::uint32_t ClarearCor(std::uint32_t cor, int percentual);

// True when the exception tells of a lost or refused connection to the server rather than of a
// failure of the call itself.
bool ErroDeConexao(const std::exception &e);

// Runs the procedure; an exception of class E (or one derived from it) is swallowed, any other
// goes on.
template <typename E, typename F> void IgnorarExcecao(F &&procedimento)
{
    try {
        procedimento();
    } catch (const E &) {
    }
}
