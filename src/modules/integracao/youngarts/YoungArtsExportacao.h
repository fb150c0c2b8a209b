#pragma once

// The YoungArts - Sysrad adapter: the day's commercials as one list "yyyy-mm-dd.txt", each
// break opened by "*" and its time, then the file of each insertion that has one. An earlier
// file of the day is kept under a numbered name.
//
//   "*08:30"
//   "spot.mp3"

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

namespace TGeradorYoungArts {
void GerarComercial(const TProgramacao &programacao, QStringList &resultado);
}

class TYoungArtsExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TYoungArtsExportacao(QObject *owner = nullptr);

    void LerParametros() override;
    static QString NomeArquivo(const QDate &dia);

    QStringList Comercial;

protected:
    void DoExecutar() override;
};

class TYoungArtsFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdYoungArts = QStringLiteral("{85BBD150-D891-48BB-83A2-DA0251200B99}");
    QString ID() const override { return IdYoungArts; }
    QString NomeSistema() const override { return QStringLiteral("YoungArts - Sysrad"); }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    bool ManterHistoricoExportacao() const override { return true; }
    const QMetaObject *FrameClassConfig() const override;
};
