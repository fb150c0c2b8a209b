#pragma once

// The Digiradio and DigiradioOnAir adapters: the day as two new Access databases, one of the
// commercial breaks and one of the music schedule, built in the temporary folder and then put
// in place (Digiradio: "ddmmyyyy.mdb" into "DIGIRADIOCOMERCIAL" and "DIGIRADIOMUSICAL";
// DigiradioOnAir: ddmmyy + "M1.mdb" and ddmmyy + "M2.mdb" into every folder of its lists).
// A destination file is replaced by a rename of a complete copy, so a failed step leaves the
// previous file; stale temporary files are removed before a run builds new ones.
//
// Digiradio's table PLAYPROG: a row per block (Nbloco "001", Exibido "N", Hora, Minuto), its files
// without extension in Spot1..Spot30 (a 31st opens a further row of the same time); a commercial
// block ends with the spot "Digon", a music block with "Digoff".
// DigiradioOnAir's table PLAYLIST: a row per break ("Break", "Programa:", its time) and per item
// (file without extension, description, duration as Hor, Min, Seg).

#include "../FrameConfigParametros.h"
#include "../RadioExp.h"

#include "playout/AccessEscritor.h"

#include "ui/main/IntegracaoFactory.h"

#include <functional>

class TProgramacao;

// Helpers of both exporters.
namespace DigiradioArquivos {
// Copies the file into the folder under `nome` through a temporary copy renamed over the old
// file; EError when it cannot (the old file then stays).
void SubstituirArquivo(const QString &origem, const QString &pasta, const QString &nome);

enum class TEtapaBanco { Nenhuma, Criar, Preencher };
// The day's database built anew (a file left at that path is removed first): created with its
// table, then filled. Answers the step that failed, with its message in `erro`.
TEtapaBanco CriarBancoDoDia(const QString &arquivo, const TTabelaAccessDef &def, const QList<QVariantList> &linhas,
                            QString &erro);
} // namespace DigiradioArquivos

// The rows of one PLAYPROG table.
class TDigiradioTabela
{
public:
    static TTabelaAccessDef Definicao();
    using TLog = std::function<void(const QString &)>;
    explicit TDigiradioTabela(TLog log) : m_log(std::move(log)) {}

    void NovoBloco(int hora, int minuto);
    bool BlocoAberto() const { return !Linhas.isEmpty(); }
    // An empty file adds nothing; a name of more than 10 characters is logged and left out.
    void AdicionarSpot(const QString &arquivo, const QString &descricao);

    // The commercial and music tables of the day.
    static QList<QVariantList> Comercial(const TProgramacao &prog, const TLog &log);
    static QList<QVariantList> Musical(const TProgramacao &prog, const TLog &log);

    QList<QVariantList> Linhas;

private:
    TLog m_log;
    int m_spots = 0;
};

class TDigiradioExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TDigiradioExportacao(QObject *owner = nullptr);

    // Where the databases are built; the system's temporary folder unless a test says otherwise.
    QString PastaTemporaria;
    QString FArquivoComercial, FArquivoMusical;
    QString FArquivoTempComercial, FArquivoTempMusical;
    // The failed steps of the run.
    int Falhas = 0;

protected:
    void DoExecutar() override;

private:
    void exportar(const QString &tipo, const QString &temp, const QString &final, const QList<QVariantList> &linhas);
};

class TDigiradioOnAirExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TDigiradioOnAirExportacao(QObject *owner = nullptr);
    void LerParametros() override;

    static TTabelaAccessDef Definicao();
    static QList<QVariantList> Comercial(const TProgramacao &prog, const std::function<void(const QString &)> &log);
    static QList<QVariantList> Musical(const TProgramacao &prog, const std::function<void(const QString &)> &log);
    static QString NomeComercial(const QDate &dia);
    static QString NomeMusical(const QDate &dia);

    QString PastaTemporaria;
    QStringList PastasComercial, PastasMusical;
    int Falhas = 0;

protected:
    void DoExecutar() override;

private:
    void exportar(const QString &tipo, const QString &temp, const QStringList &pastas,
                  const QList<QVariantList> &linhas);
};

class TFrameConfigDigiradio : public TFrameConfigParametros
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameConfigDigiradio(QWidget *owner = nullptr);
};

class TFrameDigiradioOnAirConfig : public TFrameConfigParametros
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameDigiradioOnAirConfig(QWidget *owner = nullptr);
};

class TDigiradioFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdDigiradio = QStringLiteral("{A156DCFC-28A4-4E1E-8A83-F4CCFAFA2AD6}");
    QString ID() const override { return IdDigiradio; }
    QString NomeSistema() const override { return QStringLiteral("Digiradio"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TDigiradioExportacao(owner); }
    const QMetaObject *FrameClassConfig() const override { return &TFrameConfigDigiradio::staticMetaObject; }
};

class TDigiradioOnAirFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdDigiradioOnAir = QStringLiteral("{59BEE587-2713-4E93-BA7E-32E55E494864}");
    QString ID() const override { return IdDigiradioOnAir; }
    QString NomeSistema() const override { return QStringLiteral("DigiradioOnAir"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TDigiradioOnAirExportacao(owner); }
    const QMetaObject *FrameClassConfig() const override { return &TFrameDigiradioOnAirConfig::staticMetaObject; }
};

void RegistrarDigiradio();
