#pragma once

// The export road every playout adapter runs: validate the request, load the day's commercial
// and music schedule, let the automatic fillers act, log the schedule's checks, let the
// system's part build its files, and write each file into every destination folder (keeping
// the earlier file as a numbered copy when the adapter asks for history). Each step writes a
// line to the run log, which is stored on the server for the schedule day when the run ends.
// A run that failed in any step ends with an error line, never with the success line.
//
//   class TMeuExportador : public TRadioExp {
//       void DoExecutar() override { TRadioExp::DoExecutar(); /* build files */ SalvarArquivos(); }
//   };

#include "core/LoggedComponent.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TBreakCom;
class TProgramacao;

inline const QString LinhaExportacaoConcluida = QStringLiteral("Exportação concluída.");

// One export file: its name (no folder) and its lines, or raw bytes (an XML document), or both.
struct TArquivoExportacao
{
    QString Nome;
    QStringList Conteudo;
    bool TemConteudo = true;
    QByteArray XML;
};

// The base of the line generators several exporters share: their log lines go to the exporter
// through OnLog (traced under "Exportação da Programação"); an empty line is ignored, and a
// generator without OnLog is a programming error.
class TExportacaoGeradorBase
{
public:
    virtual ~TExportacaoGeradorBase() = default;
    TLoggedComponent::TLogEvent OnLog;
    // The exporter that receives the lines (OnLog's sender).
    TLoggedComponent *Exportador = nullptr;
    virtual void EscreverLog(const QString &texto);
};

class TRadioExp : public TLoggedComponent
{
    Q_OBJECT

public:
    explicit TRadioExp(QObject *owner = nullptr);
    ~TRadioExp() override;

    const QDate &Data() const { return m_data; }
    // A new day releases a schedule the exporter loaded itself.
    void SetData(const QDate &data);
    TProgramacao *Prog() const { return m_prog; }
    // A schedule given from outside stays the caller's; the date is cleared.
    void SetProg(TProgramacao *prog);
    bool OwnProg() const { return m_ownProg; }

    bool ExportarMusical = true; // "EXPORTARMUSICAL"
    bool ExportarComercial = true; // "EXPORTARCOMERCIAL"
    int HoraInicio = 0;
    int HoraFim = 23;
    QString PastasDestino; // "CAMINHO_EXPORTACAO", comma-separated
    // The setting PastasDestino came from: named when one of its folders maps to nothing.
    QString ParametroPastasDestino = QStringLiteral("CAMINHO_EXPORTACAO");
    QString FCaminhoMusicas, FCaminhoItens, FCaminhoComerciais;
    std::vector<std::unique_ptr<TArquivoExportacao>> FArquivosExportacaoLista;
    QStringList FLogList;

    // What the run takes from outside; the constructor fills them from the program's settings,
    // the current adapter, the schedule store and the export log. Tests replace them.
    std::function<void(TProgramacao &)> CarregarDia;
    std::function<void(TProgramacao &)> ProgramarCalhaus; // the automatic fillers
    std::function<bool()> ManterHistoricoExportacao;
    std::function<bool()> BloquearSemMusical; // "ExportacaoSemMusical"
    std::function<void(const QDate &, const QString &)> GravarLog;

    virtual void Validar();
    virtual void LogarValidacao();
    virtual bool PermitirExportacaoParcial() const { return false; }

    void CarregarProgramacao();
    void SalvarArquivos();
    bool ProgramacaoPossuiBreakDeRede();
    static bool VerificarBlocoInsercaoGravada(const TBreakCom &bk);
    static bool VerificarBlocoInsercaoAoVivo(const TBreakCom &bk);
    // Re-reads the settings the constructor read (a dialog calls it before each run); adapters
    // with settings of their own replace the general values here.
    virtual void LerParametros();
    // The folder with a trailing separator ("/" or "\" as the folder already uses).
    static QString ComDelimitador(const QString &pasta);
    // A company setting of the playout system, or `padrao` when it is not registered.
    static QVariant Parametro(const QString &nome, const QVariant &padrao = {});

protected:
    void DoExecutar() override;
    void DoAposExecutar() override;
    // Replaces the general destination folders, and the export flags when their settings are
    // named, with the adapter's own settings.
    void UsarParametrosProprios(const QString &pastas, const QString &musical = {}, const QString &comercial = {});
    // Saves one export file of these lines (SalvarArquivos) and empties the list of export files.
    void SalvarArquivo(const QString &nome, const QStringList &linhas);

private:
    void liberarProg();

    QDate m_data;
    TProgramacao *m_prog = nullptr;
    bool m_ownProg = false;
    int m_falhasGravacao = 0;
    bool m_salvou = false;
    bool m_cancelado = false;
};
