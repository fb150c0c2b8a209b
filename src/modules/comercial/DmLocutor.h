#pragma once

// The announcers who read live materials and programs; saving or deleting one needs the right
// "Comercial - Alterar Locutores". Names are unique ("Locutor já cadastrado!").

#include "core/CustomDM.h"

class TDmLocutor : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLocutor(QObject *owner = nullptr);

    TQueryDataSet *cdsLocutores = nullptr;

    void OpenLookups() override;

};
