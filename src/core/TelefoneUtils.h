#pragma once

// Phone numbers are stored as digits only and shown with the Brazilian mask:
// "(99) 99999-9999", "(99) 9999-9999", or only the hyphen for other lengths.
//
//   TTelefoneUtils::FormatarComMascara(QStringLiteral("11987654321"));   // "(11) 98765-4321"

#include <QString>

#include <vector>

class TField;

class TTelefoneUtils
{
public:
    TTelefoneUtils() = delete;

    static QString FormatarComMascara(const QString &telefone);
    // An empty value passes; otherwise it must have exactly `numeroDigitos` characters, else
    // EValidationError "\"<label>\" inválido. Informe os <n> dígitos". The field hook passes the
    // field's display label and value.
    static void ValidarTelefone(const QString &rotulo, const QString &valor, int numeroDigitos);
    // The field forms (DataSetRoutines.cpp): the mask on display, digits only on edit, and the
    // check of a field's value by its display label.
    static void LigarEventosParaFormatacao(const std::vector<TField *> &ListaCampos);
    static void ValidarTelefone(const TField &Campo, int NumeroDigitosTelefone);
};
