#pragma once

// The Winkochan adapter: one small file per commercial break, "hhnn" + weekday ("01" Sunday to
// "07" Saturday) + "mmyyyy" + ".Blo", whose header names the export moment, the break's
// number of insertions and this system; then one line per insertion with a file, commercials
// under a fixed validity prefix and the player's commercial folder, vignettes under the
// player's vignette folder, the hour and temperature commands alone. Music is never exported.
//
//   "|15/03/2025|07:45:10|3|<identification>|Orbenta|"
//   "31/12/2099000000C:\Comerciais\spot.mp3"

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <QDateTime>

class TBreakCom;

namespace TGeradorWinkochan {

// The 16 characters that identify this system to the Winkochan player, the same in every file.
extern const QString Identificacao;

struct TContexto
{
    QString CaminhoComerciais;
    QString CaminhoVinhetas;
    QDate Data;
    QDateTime Momento;
};

void GerarComercial(const TContexto &contexto, const TBreakCom &bk, QStringList &resultado);
QString NomeArquivo(const TContexto &contexto, const TBreakCom &bk);

} // namespace TGeradorWinkochan

class TWinkochanExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TWinkochanExportacao(QObject *owner = nullptr);

    void LerParametros() override;

    QString FCaminhoVinhetas;
    // The export moment written in every header (the clock; tests fix it).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

protected:
    void DoExecutar() override;
};

class TWinkochanFactoty : public TIntegracaoFactory
{
public:
    static inline const QString IdWinkochan = QStringLiteral("{CD422ACC-2063-4B66-AEB7-814FF9A63F62}");
    QString ID() const override { return IdWinkochan; }
    QString NomeSistema() const override { return QStringLiteral("Winkochan"); }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    const QMetaObject *FrameClassConfig() const override;
};
