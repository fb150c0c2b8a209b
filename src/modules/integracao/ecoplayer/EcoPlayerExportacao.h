#pragma once

// The EcoPlayer adapter. EcoPlayer keeps one table per day of the month in two Access databases
// of its own: music ("ECOMUSICAL", table "Musica" + dd) and commercials ("ECOCOMERCIAL", "Dia" +
// dd). The export replaces the day's table rows as one change (the new rows checked whole
// first), so a failure leaves the old day in place. Its proof of play is the table
// "Comprovante" of "EcoPlayer_Anexo": the rows of the last 30 days are read and, once the server
// stored their records, exactly those rows are deleted there.

#include "../FrameConfigParametros.h"
#include "../ImportaIrradiacao.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <QVariantMap>

#include <functional>

class TProgramacao;

class TEcoPlayerExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TEcoPlayerExportacao(QObject *owner = nullptr);
    void LerParametros() override;

    static QString TabelaMusical(const QDate &dia);
    static QString TabelaComercial(const QDate &dia);
    // The rows by column name.
    QList<QVariantMap> LinhasMusical(const TProgramacao &prog) const;
    static QList<QVariantMap> LinhasComercial(const TProgramacao &prog);
    // The rows in the order of the table's columns (columns not named stay null).
    static QList<QVariantList> NaOrdem(const QStringList &colunas, const QList<QVariantMap> &linhas);

    QString BancoMusical; // "ECOMUSICAL"
    QString BancoComercial; // "ECOCOMERCIAL"
    int Falhas = 0;

protected:
    void DoExecutar() override;

private:
    void gravar(const QString &tipo, const QString &banco, const QString &tabela, const QList<QVariantMap> &linhas);
};

class TEcoPlayerImportaIrradiacao : public TImportaIrradiacao
{
public:
    TEcoPlayerImportaIrradiacao();
    explicit TEcoPlayerImportaIrradiacao(QString banco);

    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };
    // The rows of the window, deleted once their records were stored.
    QList<QVariantList> FLidas;

protected:
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;

private:
    QString FBanco;
};

class TFrameConfigEcoPlayer : public TFrameConfigParametros
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameConfigEcoPlayer(QWidget *owner = nullptr);
};

class TEcoPlayerFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdEcoPlayer = QStringLiteral("{5B22A981-433C-4E94-964D-3E9947068815}");
    QString ID() const override { return IdEcoPlayer; }
    QString NomeSistema() const override { return QStringLiteral("EcoPlayer"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TEcoPlayerExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TEcoPlayerImportaIrradiacao>();
    }
    const QMetaObject *FrameClassConfig() const override { return &TFrameConfigEcoPlayer::staticMetaObject; }
};

void RegistrarEcoPlayer();
