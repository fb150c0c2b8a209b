#pragma once

// The DigiSpot TV adapter. Export: the day as one new Access database "ddmmyyyy.mdb" (table
// PLAYLIST: a row per break, "Break: hh:nn - dd/mm/yyyy", and per spot, song or program item
// with its duration from DigiSpot's spot catalogue "vspot.mdb"), built in the temporary folder
// and copied into every folder of "DigiSpot_CaminhoComercial". Import: DigiSpot's daily logs
// (Access files whose names begin with ddmmyyyy, table CPVLIST) of the origin folders, today's
// excepted; once the server stored their rows they move into "DigiSpot_ComprovanteDestino".

#include "../AdaptadoresAccess.h"
#include "../FrameConfigParametros.h"
#include "../RadioExp.h"

#include "playout/AccessEscritor.h"

#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QHash>

#include <array>
#include <functional>

class TProgramacao;
class TTabelaAccess;

ORBENTA_EXCEPTION(ESpotNaoEncontrado, EExpectedError)

// DigiSpot's spot catalogue: the table PLAYLIST of vspot.mdb, read once.
class TDigiSpot
{
public:
    // Reads the catalogue (the reader's EError passes on).
    void SetCaminhoBanco(const QString &caminho);
    void Carregar(const TTabelaAccess &tabela);
    // Positions on the spot; ESpotNaoEncontrado "Spot %s não foi encontrado no cadastro!".
    void SetCodigoSpot(const QString &codigo);
    int Hora() const { return m_atual[0]; }
    int Minuto() const { return m_atual[1]; }
    int Segundo() const { return m_atual[2]; }
    int Dcm() const { return m_atual[3]; }

private:
    QHash<QString, std::array<int, 4>> m_spots;
    std::array<int, 4> m_atual{};
};

class TDigiSpotExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TDigiSpotExportacao(QObject *owner = nullptr);
    void LerParametros() override;

    static TTabelaAccessDef Definicao();
    // The rows of the day's table; spots missing from the catalogue are logged and left out.
    QList<QVariantList> Linhas(const TProgramacao &prog, TDigiSpot &catalogo);

    bool ExportarDigiSpot = false; // "DigiSpot_ExportarComercial"
    QString BancoVSpot; // "DigiSpot_BancoDadosVSpot"
    QStringList PastasCopia; // "DigiSpot_CaminhoComercial"
    QString PastaTemporaria; // the system's unless a test says otherwise
    int NumeroBloco = 0;
    int OrdemSpot = 0;
    QString CaminhoArquivoTemp;
    QString NomeBanco;
    int Falhas = 0;

protected:
    void DoExecutar() override;

private:
    void exportar();
};

class TDigiSpotImportacao : public TImportaIrradiacaoLogs
{
public:
    TDigiSpotImportacao();
    TDigiSpotImportacao(const QStringList &origem, const QString &destino);

    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };
    // The records of one log (day from the name, time from each row; rows that are not a
    // moment are skipped); EError for a name that does not begin with a day.
    static std::vector<std::pair<QString, TDateTime>> Ler(const TTabelaAccess &tabela, const QString &nome);

    QStringList FListaArquivos;
    QStringList FArquivosMover;

protected:
    void CarregarRegistros() override;
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
    void MoverArquivosProcessados() override;

private:
    QStringList FPastaOrigem;
    QString FPastaDestino;
};

class TFrameDigiSpotConfig : public TFrameConfigParametros
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameDigiSpotConfig(QWidget *owner = nullptr);
};

class TDigiSpotFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdDigiSpot = QStringLiteral("{EA4DD902-08C5-4E02-8782-FBDE0D75371C}");
    QString ID() const override { return IdDigiSpot; }
    QString NomeSistema() const override { return QStringLiteral("DigiSpot TV"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TDigiSpotExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TDigiSpotImportacao>();
    }
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    const QMetaObject *FrameClassConfig() const override { return &TFrameDigiSpotConfig::staticMetaObject; }
};

void RegistrarDigiSpot();
