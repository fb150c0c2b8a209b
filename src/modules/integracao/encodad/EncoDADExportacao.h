#pragma once

// The Enco DAD adapter. The export is the whole day, music and commercials, as one list of
// timed events "yyyymmdd.pgm": every event carries its own start to the second, computed from
// the durations and pulled back before the next fixed time (a break, a synchronism, the next
// hour), and the exact and approximate synchronisms are flagged HARD and SOFT. Audio is named
// by Enco DAD's numeric cut codes (five digits).
//
//   08:00:00,"00123","Águas de Março","Elis"
//   10:30:00,"HARD"
//
// The import reads the daily play logs "mmddyy.PLY" ("cut|hh:nn:ss" a line) of the folders of
// "EncoDAD_PastaIrradiacaoOrigem" and moves each read log into "EncoDAD_PastaIrradiacaoDestino".
// The log of today (or of a later day), and one changed in the last minutes, waits; a log whose
// name is not a day, or with a line that is not a record, goes to "erros" beside it.

#include "../ImportaIrradiacao.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;
class TItemMus;

class TEncoDADExportacaoGerador
{
public:
    bool FExportarComercial = false;
    bool FExportarMusical = false;

    // Empties `resultado` and writes the day's events into it.
    void Gerar(const TProgramacao &programacao, QStringList &resultado) const;
    // The cut code: the file name without extension as five digits when it is an integer,
    // else the file name as it is.
    static QString Codigo(const QString &arquivo);
};

class TEncoDADExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TEncoDADExportacao(QObject *owner = nullptr);

    void LerParametros() override;
    static QString NomeArquivo(const QDate &dia);

    TEncoDADExportacaoGerador FGerador;
    QStringList FProgramacao;

protected:
    void DoExecutar() override;
};

// Reads one play log: the day from its name, a record from every line.
class TEncoDADImportacaoCarregador
{
public:
    // The day of a log name "mmddyy.PLY" (years of the 2000s); invalid when it is not one.
    static QDate DataArquivo(const QString &nome);
    // The records of a log of that day. Blank lines are skipped and so is a last line that is
    // not a record (the system's closing line); any other line that is not "cut|time" raises
    // EValidationError naming the file and the line. Double quotes around a field are dropped.
    static std::vector<std::pair<QString, TDateTime>> Carregar(const QDate &dia, const QByteArray &conteudo,
                                                               const QString &nome);
};

class TEncoDADImportacao : public TImportaIrradiacaoPasta
{
public:
    // The folders and the destination of the settings.
    TEncoDADImportacao();
    TEncoDADImportacao(const QStringList &origem, QString destino);

    // The day the logs are judged against (today's log is still being written).
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

protected:
    bool Adiar(const QFileInfo &arquivo) const override;
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
    void MoverLido(const QString &caminho) override;

private:
    QString m_destino;
};

class TEncoDADFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdEncoDAD = QStringLiteral("{6F63C483-0746-4E87-B549-706A3BC7C8AD}");
    QString ID() const override { return IdEncoDAD; }
    QString NomeSistema() const override { return QStringLiteral("Enco DAD"); }
    bool ArmazenarCaminhoArquivos() const override { return true; }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    bool SincronismoRelogioAproximado() const override { return true; }
    bool SincronismoRelogioExato() const override { return true; }
    const QMetaObject *FrameClassConfig() const override;
};
