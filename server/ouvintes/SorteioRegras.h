#pragma once

// The draw of a raffle over its participant list, apart from the database so that a test can
// fix the random source: the entries (one per registration or participation, in listener code
// order) are split into free and blocked by the server's time, topped up with blocked ones when
// the setting allows, and drawn without repeating a listener or a phone.
//
//   auto ganhadores = SorteioRegras::Sortear(entradas, 3, agora, false, SorteioRegras::Fonte());

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace SorteioRegras {

struct TEntrada
{
    QString codigo; // the listener
    QString nome;
    QString telefone;
    QDateTime vencimento; // blocked until then; invalid: never blocked
};

struct TGanhador
{
    QString codigo;
    QString nome;
};

// A uniformly random number in [0, limite), limite above 0.
using TFonteAleatoria = std::function<quint32(quint32 limite)>;

// The operating system's randomness (libsodium's randombytes_uniform).
TFonteAleatoria FonteDoSistema();
// The source the server's draws use: the system's unless a test set another; empty restores it.
void SetFonte(TFonteAleatoria fonte);
TFonteAleatoria Fonte();

// At most `quantidade` winners; refuses (ServerFaults::refuse) with the raffle's messages when
// there is no entry or too few free ones. An entry is one chance.
std::vector<TGanhador> Sortear(const std::vector<TEntrada> &entradas, int quantidade, const QDateTime &agora,
                               bool sortearBloqueados, const TFonteAleatoria &aleatorio);

} // namespace SorteioRegras
