#pragma once

// Small operations on fields and data sets used all over the screens: change tests that follow
// the record's update status, walks over every record that leave the user's position and the
// grids alone, aggregates, value lists, a hash of the field structure, display labels given in
// code, and copying the current record into a new one.
//
//   if (TFieldHelper::Modificado(ds.FieldByName("VALOR"))) ...
//   TDataSetHelper::ForEach(ds, [&] { total += ds.FieldByName("QTD").AsInteger(); });
//   TDataSetUtils::ClonarRegistroIgnorandoCampos(ds, {"ID"});   // a copy with a new key

#include "data/ClientDataSet.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TFieldHelper
{
public:
    // Whether the field changed in the current record (see the rules in the .cpp).
    static bool Modificado(const TField &field);
    // The new value when Modificado, else the old one.
    static TVariant ValorAtual(const TField &field);
    // The record is being inserted, or the old value is unassigned, Null, an empty text or zero.
    static bool ValorAnteriorVazio(const TField &field);
};

class TDataSetHelper
{
public:
    // Runs `method` for every record, from the first; nothing on an empty data set. Controls are
    // disabled during the walk and the position is restored afterwards when still valid.
    static void ForEach(TDataSet &dataSet, const std::function<void()> &method);
    // The same; the function sets `stop` to end the walk early.
    static void ForEach(TDataSet &dataSet, const std::function<void(bool &stop)> &method);
    // The display texts of the field over every record, sorted; without duplicates when distinct.
    static void ValoresDistintos(TDataSet &dataSet, QStringList &strings, const TField &field, bool distinct = true);
    static void ExcluirTodos(TDataSet &dataSet);
    // MD5, lower-case hexadecimal, of the field names in field order.
    static QString HashCampos(const TDataSet &dataSet);
    static bool Localizar(TDataSet &dataSet, const TField &field, const TVariant &value);
    // Some field (internally calculated ones aside) outside `fields` is Modificado.
    static bool ModificadoExceto(const TDataSet &dataSet, const std::vector<const TField *> &fields);
    // Null for an empty data set.
    static TVariant Max(TDataSet &dataSet, const TField &field);
    static TVariant Min(TDataSet &dataSet, const TField &field);
    // An integer field sums as an integer; a float or money field as money (4 decimals).
    static TVariant Sum(TDataSet &dataSet, const TField &field);
    // One label per data field, in any order; a field may not carry a label of its own already.
    static void DefinirDisplayLabels(TDataSet &dataSet, const std::vector<std::pair<QString, QString>> &pairs);
    // The key search on the current index; "%s: Registro não encontrado!" when it fails.
    static void FindKeyOuErro(TDataSet &dataSet, const std::vector<TVariant> &keyValues);
};

class TClientDataSetHelper
{
public:
    // The field's text for every record in order; sorted and without duplicates when distinct.
    static QStringList ToStringList(TDataSet &dataSet, const TField &field, bool distinct = false);
};

class TDataSetUtils
{
public:
    // Appends a record with the values of the current one; read-only fields and the ignored ones
    // keep what the new-record step gave them. The new record stays in insert state.
    static void ClonarRegistroIgnorandoCampos(TDataSet &dataSet, const QStringList &camposIgnorados);
    static void ClonarRegistro(TDataSet &dataSet);
    static void ClonarRegistroEspecificandoCampos(TDataSet &dataSet, const QStringList &campos);
};
