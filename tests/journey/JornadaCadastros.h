#pragma once

// The registers a contract needs, kept through their data modules as their screens keep them,
// and the contract itself: what the journeys of titles and schedules start from.

#include <QDate>
#include <QString>
#include <QTime>

class TContratoDM;

namespace jornada {

struct TCadastrosContrato
{
    QString Cliente;
    QString Contato;
    QString Ramo;
    QString Formato;
    QString ProgramaId;
    QString Produto;
    QString Tabela;
};

// The person "Padaria Central" with a sales contact, the branch "Alimentos", the format "Spot 30",
// the program (every weekday, its hours; the rotating one when asked), a product of one spot of
// the format in the program and a price table.
void criarCadastrosContrato(TCadastrosContrato &c, const QString &programa, const QTime &inicio, const QTime &fim,
                            bool rotativo = false);
// The contract of those registers from `inicio` to `fim` selling `quantidade` of the product.
void criarContrato(TContratoDM &contrato, const TCadastrosContrato &c, const QDate &inicio, const QDate &fim,
                   int quantidade);

} // namespace jornada
