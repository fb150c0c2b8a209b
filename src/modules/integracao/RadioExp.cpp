/*
 * Runs a playout export from checks to the stored log, with the schedule, the file list and three
 * outcome fields (failed writes, saved, cancelled) as the state its steps share. DoExecutar resets
 * that state and prepares the schedule; a derived class then fills FArquivosExportacaoLista and
 * calls SalvarArquivos, which counts failures instead of stopping at them. DoAposExecutar reads
 * the outcome to choose the closing line and stores the log. Disk writes run on a worker thread,
 * while settings, log lines and schedule handling stay with the caller.
 */
#include "RadioExp.h"

#include "comercial/LogExportacaoData.h"
#include "comercial/ProgComCalhau.h"
#include "comercial/ProgramacaoBO.h"

#include "ui/main/IntegracaoFactory.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/Abort.h"
#include "core/TrabalhoForaDaJanela.h"
#include "core/Logging.h"
#include "core/OrbentaLibArquivos.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A setting that is registered but holds an invalid QVariant also gives `padrao`, so callers can
// convert the result without testing it.
QVariant radioExpParametro(const char *nome, const QVariant &padrao)
{
    const TParamManager &params = GetParamManager();
    const QString chave = QString::fromLatin1(nome);
    if (!params.HasParam(chave))
        return padrao;
    const QVariant v = params.GetParamValue(chave);
    return v.isValid() ? v : padrao;
}

void radioExpGravarBytes(const QString &caminho, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so a
    // failure at any of the three steps leaves an earlier file as it was.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EExpectedError(QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(caminho, f.errorString()));
}

// Runs one write on a worker and waits for it with the window still drawing (user input held,
// as during the whole run): a destination on a share may keep a write waiting for long. Answers
// the failure's message, empty when it went.
QString radioExpGravarFora(std::function<void()> gravar)
{
    QFutureWatcher<QString> vigia;
    QEventLoop espera;
    // Connected before setFuture, so that a write that ends at once cannot finish unnoticed.
    QObject::connect(&vigia, &QFutureWatcherBase::finished, &espera, &QEventLoop::quit);
    vigia.setFuture(QtConcurrent::run([gravar = std::move(gravar)]() -> QString {
        // Failures become text here because the caller expects a message, not an exception. An
        // EError without a message gets a fixed text, since an empty answer means success.
        try {
            gravar();
            return {};
        } catch (const EError &e) {
            return e.message().isEmpty() ? QStringLiteral("falha ao gravar") : e.message();
        } catch (const std::exception &e) {
            return QString::fromLocal8Bit(e.what());
        }
    }));
    // A quit() that arrives before exec() has no effect, so the loop is entered only while the
    // write is still pending.
    if (!vigia.isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    return vigia.result();
}

} // namespace

void TExportacaoGeradorBase::EscreverLog(const QString &texto)
{
    if (texto.isEmpty())
        return;
    // Tested after the empty-line return, so an empty text passes even when OnLog or Exportador is
    // not set.
    ORBENTA_ASSERT_MSG(OnLog && Exportador, QStringLiteral("Evento OnLog não configurado na classe de exportação."));
    TLog::Instance().LogMessage(QStringLiteral("Exportação da Programação - ") + texto);
    OnLog(*Exportador, texto, false);
}

TRadioExp::TRadioExp(QObject *owner) : TLoggedComponent(owner)
{
    setObjectName(QStringLiteral("RadioExp"));
    // Inside a constructor the virtual call reaches this class's version only; an adapter's
    // override takes effect when LerParametros is called again on the finished object.
    LerParametros();
    // The day comes from the server on a worker, the dialog drawing meanwhile.
    CarregarDia = [](TProgramacao &prog) { ExecutarForaDaJanela([&prog] { TProgramacaoDAO().Carregar(prog); }); };
    ProgramarCalhaus = [](TProgramacao &prog) { TProgComCalhau::ProgramaCalhausAutomaticamente(prog.Comercial()); };
    // This and the next function look up their answer at each call, so a change of adapter or
    // setting after construction is seen by the next run.
    ManterHistoricoExportacao = [] { return GetIntegracaoFactory().ManterHistoricoExportacao(); };
    BloquearSemMusical = [] { return radioExpParametro("ExportacaoSemMusical", true).toBool(); };
    GravarLog = [](const QDate &dia, const QString &texto) { TDmLogExportacao().Adicionar(dia, texto); };
}

TRadioExp::~TRadioExp()
{
    liberarProg();
}

void TRadioExp::LerParametros()
{
    ExportarMusical = radioExpParametro("EXPORTARMUSICAL", true).toBool();
    ExportarComercial = radioExpParametro("EXPORTARCOMERCIAL", true).toBool();
    PastasDestino = radioExpParametro("CAMINHO_EXPORTACAO", QString()).toString();
    FCaminhoMusicas = radioExpParametro("CAMINHO_MUSICAS", QString()).toString();
    FCaminhoItens = radioExpParametro("CAMINHO_ITENS", QString()).toString();
    FCaminhoComerciais = radioExpParametro("CAMINHO_COM", QString()).toString();
}

// Deletes the schedule only when CarregarProgramacao created it; one received through SetProg is
// merely forgotten.
void TRadioExp::liberarProg()
{
    if (m_ownProg)
        delete m_prog;
    m_prog = nullptr;
    m_ownProg = false;
}

void TRadioExp::SetData(const QDate &data)
{
    if (m_ownProg)
        liberarProg();
    m_data = data;
}

void TRadioExp::SetProg(TProgramacao *prog)
{
    liberarProg();
    m_prog = prog;
    // With the date cleared, DoAposExecutar takes the log's day from the schedule itself.
    m_data = QDate();
}

QString TRadioExp::ComDelimitador(const QString &pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(u'/') || pasta.endsWith(u'\\'))
        return pasta;
    // A backslash is added only when the folder has backslashes and no slash: "C:\AP" becomes
    // "C:\AP\", while "/mnt/ap", "AP" and mixed paths get "/". An empty folder stays empty.
    return pasta + (pasta.contains(u'\\') && !pasta.contains(u'/') ? u'\\' : u'/');
}

void TRadioExp::Validar()
{
    if (!m_data.isValid() && !m_prog)
        throw EValidationError(QStringLiteral("Data e programação não especificadas!"));
    if (!ExportarMusical && !ExportarComercial)
        throw EValidationError(
            QStringLiteral("Você precisa selecionar programação Musical e/ou Comercial para exportar!"));
}

// Does nothing when a schedule is already held, so it can be called from several places in one
// run.
void TRadioExp::CarregarProgramacao()
{
    if (m_prog)
        return;
    EscreverLog(QStringLiteral("Carregando programação..."));
    // The unique_ptr keeps the new schedule until loading succeeds; if CarregarDia throws, it is
    // freed and m_prog stays null.
    auto prog = std::make_unique<TProgramacao>(TProgComAmbiente::DoPrograma());
    prog->SetData(m_data);
    CarregarDia(*prog);
    m_prog = prog.release();
    m_ownProg = true;
}

void TRadioExp::LogarValidacao()
{
    FLogList.clear();
    if (ExportarMusical)
        m_prog->LogarValidacaoMusical(FLogList);
    if (ExportarComercial) {
        m_prog->VerificarExistenciaProgramacaoMusical(BloquearSemMusical());
        m_prog->LogarValidacaoComercial(FLogList);
    }
    if (!FLogList.isEmpty())
        EscreverLog(FLogList.join(QStringLiteral("\r\n")));
}

void TRadioExp::DoExecutar()
{
    m_falhasGravacao = 0;
    m_salvou = false;
    m_cancelado = false;
    try {
        Log.clear();
        FArquivosExportacaoLista.clear();
        Validar();
        CarregarProgramacao();
        // The fillers act before the checks, so LogarValidacao examines the schedule as it will be
        // exported.
        ProgramarCalhaus(*m_prog);
        LogarValidacao();
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Exportação da Programação"), e);
        EscreverLog(QStringLiteral("Erro: ") + e.message());
        EscreverLog(QStringLiteral("Exportação cancelada!"));
        // The last line is now "Exportação cancelada!", which the "Erro" test in DoAposExecutar
        // does not recognise; this flag tells it that the run was cancelled.
        m_cancelado = true;
        Abort();
    }
}

void TRadioExp::SalvarArquivos()
{
    EscreverLog(QStringLiteral("Salvando arquivos..."));
    // "C:\AP, /mnt/ap" gives "C:\AP\" and "/mnt/ap/"; blank entries between commas are dropped.
    QStringList pastas;
    for (const QString &p : PastasDestino.split(u',', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            pastas << ComDelimitador(p.trimmed());
    for (const auto &arquivo : FArquivosExportacaoLista) {
        // Tested inside the loop, so missing folders are an error only when there is a file to
        // write.
        if (pastas.isEmpty())
            throw EValidationError(QStringLiteral("Pastas de destino não definidas!"));
        for (const QString &pasta : std::as_const(pastas)) {
            const QString caminho = pasta + arquivo->Nome;
            QString erro;
            // Failures of the path mapping arrive as exceptions and those of the worker as text;
            // both end in `erro`, so one bad folder does not keep the file from the others.
            try {
                // The folder as this workstation reaches it (a Windows share mapped to a mount).
                const QString local = TMapeamentoCaminhos::CaminhoDoParametro(caminho, ParametroPastasDestino);
                const bool historico = ManterHistoricoExportacao();
                const bool texto = arquivo->TemConteudo;
                const QStringList conteudo = arquivo->Conteudo;
                const QByteArray xml = arquivo->XML;
                // The worker gets its own copies and touches neither the exporter nor the file
                // list.
                erro = radioExpGravarFora([local, historico, texto, conteudo, xml] {
                    // The earlier file must be renamed before the write, which would otherwise
                    // replace it. If the rename fails, nothing is written to this folder.
                    if (historico && QFileInfo::exists(local)) {
                        const QString copia = NomeArquivoUnico(local);
                        if (!QFile::rename(local, copia))
                            throw EValidationError(
                                QStringLiteral("Não foi possível renomear %1 para %2").arg(local, copia));
                    }
                    if (texto)
                        TArquivoTextoPlayout::Salvar(local, conteudo);
                    if (!xml.isEmpty())
                        radioExpGravarBytes(local, xml);
                });
            } catch (const EError &e) {
                erro = e.message();
            }
            if (erro.isEmpty()) {
                EscreverLog(QStringLiteral("Salvo: ") + caminho);
            } else {
                ++m_falhasGravacao;
                EscreverLog(QStringLiteral("Erro ao salvar ") + caminho + QStringLiteral(": ") + erro);
            }
        }
        TLog::Instance().LogMessage(QStringLiteral("Conteúdo do arquivo de exportação: ") + arquivo->Nome
                                    + QStringLiteral("\r\n") + arquivo->Conteudo.join(QStringLiteral("\r\n")));
    }
    m_salvou = true;
}

void TRadioExp::DoAposExecutar()
{
    // Tells whether the log already closes with an error. If the first of two folders fails and
    // the second succeeds, the last line is "Salvo: ...", so the count of 1 produces the closing
    // error line; if the second fails, its own "Erro ao salvar" line closes the log.
    const bool terminouComErro = !Log.isEmpty() && Log.last().startsWith(QLatin1String("Erro"));
    if (!m_cancelado && !terminouComErro) {
        if (m_falhasGravacao > 0)
            EscreverLog(
                QStringLiteral("Erro: o arquivo não foi salvo em %1 pasta(s) de destino.").arg(m_falhasGravacao));
        else if (m_salvou)
            EscreverLog(LinhaExportacaoConcluida);
    }
    // Stays invalid when neither date nor schedule was given, and then there is no day to store
    // the log under.
    const QDate dia = m_data.isValid() ? m_data : (m_prog ? m_prog->Data() : QDate());
    if (!dia.isValid())
        return;
    try {
        GravarLog(dia, Log.join(QStringLiteral("\r\n")));
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Gravar log da exportação"), e);
        // Written after the log text was joined, so this line is not part of what GravarLog
        // received. The failure is reported and not thrown on.
        EscreverLog(QStringLiteral("Erro ao gravar o log da exportação: ") + e.message());
    }
}

void TRadioExp::UsarParametrosProprios(const QString &pastas, const QString &musical, const QString &comercial)
{
    PastasDestino = Parametro(pastas, QString()).toString();
    // Kept with the folders so that SalvarArquivos passes the mapping the setting they really came
    // from.
    ParametroPastasDestino = pastas;
    if (!musical.isEmpty())
        ExportarMusical = Parametro(musical, false).toBool();
    if (!comercial.isEmpty())
        ExportarComercial = Parametro(comercial, false).toBool();
}

void TRadioExp::SalvarArquivo(const QString &nome, const QStringList &linhas)
{
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome = nome;
    arquivo->Conteudo = linhas;
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    // Writes the whole list, including files queued earlier; clearing it afterwards keeps a second
    // call from writing them again.
    SalvarArquivos();
    FArquivosExportacaoLista.clear();
}

QVariant TRadioExp::Parametro(const QString &nome, const QVariant &padrao)
{
    return radioExpParametro(nome.toLatin1().constData(), padrao);
}

bool TRadioExp::ProgramacaoPossuiBreakDeRede()
{
    // Loads the schedule if needed, so a date or a schedule must have been set before.
    CarregarProgramacao();
    for (const auto &bk : m_prog->Comercial().Breaks())
        if (bk->Rede())
            return true;
    return false;
}

// One insertion with a non-blank file name is enough; a break without insertions gives false.
bool TRadioExp::VerificarBlocoInsercaoGravada(const TBreakCom &bk)
{
    for (const TInsercao *ins : bk.Insercoes())
        if (!ins->Arquivo.trimmed().isEmpty())
            return true;
    return false;
}

// One insertion that is not live decides for false; a break without insertions therefore gives
// true.
bool TRadioExp::VerificarBlocoInsercaoAoVivo(const TBreakCom &bk)
{
    for (const TInsercao *ins : bk.Insercoes())
        if (!ins->AoVivo)
            return false;
    return true;
}

#include "moc_RadioExp.cpp"
