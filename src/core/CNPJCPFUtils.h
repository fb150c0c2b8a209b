#pragma once

// Brazilian tax ids: CPF (11 digits, persons) and CNPJ (14 digits, companies), validated by
// their check digits, shown with their masks and stored as digits only.
//
//   TCPFUtils::Validar(QStringLiteral("111.444.777-35"));        // passes
//   TCNPJCPFUtils::FormatarComMascara(QStringLiteral("11222333000181"));   // "11.222.333/0001-81"

#include "base/Exceptions.h"

#include <QString>

#include <vector>

class QRandomGenerator;
class TField;

ORBENTA_EXCEPTION(ECPFInvalido, EValidationError)
ORBENTA_EXCEPTION(ECNPJInvalido, EValidationError)

class TCPFUtils
{
public:
    TCPFUtils() = delete;

    // Accepts 11 digits or the masked "999.999.999-99"; raises ECPFInvalido "CPF inválido." or
    // "Formatação do CPF inválida.".
    static void Validar(const QString &cpf);
    static bool Valido(const QString &cpf);
    static QString Formatado(const QString &cpf);
};

class TCNPJUtils
{
public:
    TCNPJUtils() = delete;

    // Any text whose digits are 14 with matching check digits; raises ECNPJInvalido
    // "CNPJ Inválido.".
    static void Validar(const QString &cnpj);
    static bool Valido(const QString &cnpj);
    static QString Formatado(const QString &cnpj);
    // A random valid CNPJ of 14 digits, drawn from `random` (the global generator when null).
    static QString Gerar(QRandomGenerator *random = nullptr);
};

class TCNPJCPFUtils
{
public:
    TCNPJCPFUtils() = delete;

    // The digits of the text with the CPF mask for 11, the CNPJ mask for 14, else bare.
    static QString FormatarComMascara(const QString &documento);
    // Shows each field with its mask and stores only the digits typed (DataSetRoutines.cpp).
    static void LigarEventosParaFormatacao(const std::vector<TField *> &ListaCampos);
};
