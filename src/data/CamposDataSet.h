#pragma once

// The field helpers the data modules and their rules share: fields named by Latin-1 literals,
// labels in UTF-8 (the sources' own text).
//
//   NovoCampo(ds, "NOME", TFieldType::ftString, 60, "Nome").SetRequired(true);
//   if (CampoVazio(ds, "NOME")) ...
//   CampoDe(ds, "VALOR").SetAsFloat(10);

#include "DataSet.h"

// The field `nome` of the data set; raises "Campo 'X' não encontrado." when it has none.
inline TField &CampoDe(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

// A new field (a data field unless told) with its label.
inline TField &NovoCampo(TDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                         TFieldKind kind = TFieldKind::fkData)
{
    return ds.AddField(QString::fromLatin1(nome), tipo, tamanho, kind).SetDisplayLabel(QString::fromUtf8(rotulo));
}

// The field is null, or blank once trimmed.
inline bool CampoVazio(const TDataSet &ds, const char *nome)
{
    const TField &f = CampoDe(ds, nome);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}
