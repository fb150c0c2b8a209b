#pragma once

// What screens need to know about a data set and its fields beyond the packet's definition: the
// data set made read-only for a screen, and per field the edit mask, the display width in
// characters, the money flag of a float field and the limits of a number. A data module sets
// them after creating its fields; the edit forms and the binding layer read them.
//
//   SetEditMask(ds.FieldByName("CEP"), "99999-999");
//   SetDisplayWidth(ds.FieldByName("NOME"), 40);
//   SetDataSetReadOnly(ds, true);            // Visualizar

#include <QString>

#include <optional>

class TDataSet;
class TField;

struct TFieldDisplay
{
    QString editMask; // QLineEdit input mask ("99999-999;_"), empty for none
    bool saveLiterals = true; // false: the value keeps only what was typed ("01310100")
    std::optional<int> displayWidth; // characters; none: the screens' default for the type
    bool currency = false; // a float field shown and edited as money
    std::optional<double> minValue; // limits of number editors
    std::optional<double> maxValue;
    bool duracao = false; // an integer of frames shown and typed as a duration
};

bool DataSetReadOnly(const TDataSet &dataSet);
void SetDataSetReadOnly(TDataSet &dataSet, bool readOnly);

// The attributes of a field; defaults when none were set.
TFieldDisplay FieldDisplay(const TField &field);
void SetFieldDisplay(TField &field, const TFieldDisplay &display);
void SetEditMask(TField &field, const QString &mask, bool saveLiterals = true);
void SetDisplayWidth(TField &field, int width);
void SetCurrencyField(TField &field, bool currency);
void SetValueLimits(TField &field, std::optional<double> minValue, std::optional<double> maxValue);

// The display width a screen sizes an editor by: the one set, else the size of a text field;
// none for other types.
std::optional<int> EffectiveDisplayWidth(const TField &field);
