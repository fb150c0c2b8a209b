#pragma once

// What a screen test reads back from a save or a post: an empty text when it went through,
// otherwise the refusal's message (or, for a save, the count of refused rows).

#include "core/CustomDM.h"
#include "data/DataSet.h"

#include "base/Exceptions.h"

#include <QString>

inline QString MensagemDeGravar(TCustomDM &dm)
{
    try {
        const int erros = dm.ApplyUpdates(0);
        return erros == 0 ? QString() : QStringLiteral("%1 recusado(s)").arg(erros);
    } catch (const EError &e) {
        return e.message();
    }
}

inline QString MensagemDePost(TDataSet &ds)
{
    try {
        ds.Post();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}
