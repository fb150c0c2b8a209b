#pragma once

// The PertoChek check printer, driven over its serial port (4800 baud, no parity, 8 data bits,
// 1 stop bit) with the printer's four text commands: "!" and the date (ddmmyy), "%" and the
// payee, "#" and the city, "$0" and the amount in cents in 12 digits followed by the bank code.
// Each command goes out between STX and ETX; the printer answers the same way, and the answer
// is accepted when characters 2 to 4 read 0 or it starts with "=". Every failure is an
// EPertoChekError with the printer's own text for its code.
//
//   TPertoChekSer p;
//   p.Ativar(QStringLiteral("ttyUSB0"));   // only a port of the machine's list is opened
//   p.FBanco = QStringLiteral("341"); p.FValor = valor; p.FFavorecido = nome; ...
//   p.Imprimir();
//   p.Desativar();

#include "base/Currency.h"
#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSerialPort;

class EPertoChekError : public EError
{
public:
    using EError::EError;
};

class TPertoChekSer
{
public:
    TPertoChekSer();
    ~TPertoChekSer();

    // Opens the port (a name or device of PortasDisponiveis()); logged as "Porta Ativada". A
    // port not on the list is not opened (false), and the first send then fails.
    bool Ativar(const QString &APorta);
    // Sends the check: date, payee, city, then amount and bank, each answer checked.
    void Imprimir();
    // Closes the port; logged as "Porta Desativada".
    bool Desativar();

    int ErroCode() const { return FErroCode; }
    QString Porta() const { return FPorta; }

    QString FBanco;
    TCurrency FValor;
    QString FFavorecido;
    QString FCidade;
    TDateTime FData;

    // How long one answer is waited for, in milliseconds.
    int TempoResposta = 5000;

    // The serial ports of this machine the user may pick (the program's own list is Qt's;
    // tests put their pseudo-terminal there).
    using TListaPortas = std::function<QStringList()>;
    // Returns the list it replaces.
    static TListaPortas SetListaPortas(TListaPortas lista);
    static QStringList PortasDisponiveis();

    // The four commands of a check, in order.
    QStringList Comandos() const;
    // Upper-cases a to z, takes the accents off (case kept) and removes the printer's
    // forbidden punctuation.
    static QString Normalizar(const QString &texto);
    static QString DescricaoErro(int codigo);
    // Raises the code's EPertoChekError unless the answer is accepted.
    static void VerificarRetorno(const QString &retorno);

private:
    void ValidarEstado() const;
    void Enviar(const QString &comando);
    QString Receber();

    int FErroCode = 0;
    QString FPorta;
    std::unique_ptr<QSerialPort> m_porta;
};
