/*
 * Picks the playout adapter that serves the station and supplies the behaviour adapters inherit.
 * Registered adapters sit in a list sorted by ID; each request for the current one reads
 * "PlayerID" again and falls back to a plain base adapter when nothing matches. Several base
 * methods answer with classes or creators stored in the manager, so those must be registered
 * before they are asked for. Log import runs in a thread that deletes itself and reports by
 * signals, and the export dialog is built from its meta-object and run modally.
 */
#include "IntegracaoFactory.h"

#include "audio/ArquivoPlayer.h"
#include "playout/ValidadorArquivo.h"
#include "ui/aparencia/DXConfigurador.h"

#include "core/CustomDM.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>

#include <algorithm>

TFrameBaseConfig::TFrameBaseConfig(QWidget *owner) : QWidget(owner) {}

void TFrameBaseConfig::showEvent(QShowEvent *event)
{
    // The derived frame's controls exist only once its constructor ran, so the look is given on
    // the first show rather than in this constructor.
    if (!m_configurado) {
        // Set before the call, so a show event raised while the look is being applied does not
        // apply it again.
        m_configurado = true;
        TDXConfigurador::Configurar(this);
    }
    QWidget::showEvent(event);
}

void TIntegracaoFactory::ConfigurarCliente(TCustomDM &clientes) const
{
    // A module without a data set, or a data set without this field, is left as it is.
    if (TDataSet *ds = clientes.DataSet()) {
        if (TField *f = ds->FindField(QStringLiteral("SAGAX_ABREVIACAO")))
            f->SetVisible(false);
    }
}

std::unique_ptr<TArquivoPlayer> TIntegracaoFactory::CriarArquivoPlayer() const
{
    return std::make_unique<TArquivoPlayer>();
}

TRadioExp *TIntegracaoFactory::CriarExportacao(QObject *) const
{
    return nullptr;
}

QWidget *TIntegracaoFactory::CriarFrameAudioMan(QWidget *owner) const
{
    return GetIntegracaoManager().CriarFrameAudioManPadrao(owner);
}

std::unique_ptr<TValidadorArquivo> TIntegracaoFactory::CriarValidadorArquivo() const
{
    return std::make_unique<TValidadorArquivo>();
}

const QMetaObject *TIntegracaoFactory::FormClassImportacaoMusica() const
{
    return GetIntegracaoManager().FormImportacaoMusicaPadrao();
}

const QMetaObject *TIntegracaoFactory::FormClassExportacao() const
{
    // An empty ID marks the default adapter, which cannot export. With an ID the answer may still
    // be null when no dialog was registered; TFormExportacao::Exportar then does nothing.
    if (ID().isEmpty())
        throw EValidationError(QStringLiteral("Sistema de automação não configurado!"));
    return GetIntegracaoManager().FormExportacaoPadrao();
}

const QMetaObject *TIntegracaoFactory::FrameClassConfig() const
{
    return GetIntegracaoManager().FrameConfigPadrao();
}

void TIntegracaoFactory::ValidarArquivo(const QString &nomeArquivo) const
{
    // The current adapter's validator and label, as every caller of these checks expects, even
    // when asked through another adapter.
    const TIntegracaoFactory &atual = GetIntegracaoFactory();
    const std::unique_ptr<TValidadorArquivo> validador = atual.CriarValidadorArquivo();
    QStringList problemas;
    if (!validador->ValidarNomeArquivo(nomeArquivo, problemas)) {
        throw EValidationError(atual.DisplayLabelCampoArquivo() + QStringLiteral(" inválido: \r\n\r\n")
                               + problemas.join(QStringLiteral("\r\n")));
    }
}

// The three kinds of file share one rule here but stay separate virtuals, so an adapter can change
// the check for one kind alone.
void TIntegracaoFactory::ValidarComercial(const QString &nomeArquivo) const
{
    ValidarArquivo(nomeArquivo);
}

void TIntegracaoFactory::ValidarMusica(const QString &nomeArquivo) const
{
    ValidarArquivo(nomeArquivo);
}

void TIntegracaoFactory::ValidarItensDeProgramas(const QString &nomeArquivo) const
{
    ValidarArquivo(nomeArquivo);
}

int TIntegracaoFactory::TamanhoMaximoNomeArquivo() const
{
    // Asks the adapter it is called on, unlike ValidarArquivo, which turns to the current one. The
    // temporary validator lives until the end of the statement, long enough for the limit to be
    // read.
    return CriarValidadorArquivo()->TamanhoMaximoNome;
}

TIntegracaoManager::TIntegracaoManager() = default;

TIntegracaoManager::~TIntegracaoManager() = default;

void TIntegracaoManager::RegisterFactory(std::unique_ptr<TIntegracaoFactory> factory)
{
    ORBENTA_ASSERT(factory != nullptr);
    // Read while the adapter is still in hand, before the move below. A refused adapter is freed
    // with the parameter and the list stays unchanged.
    const QString id = factory->ID();
    if (Localizar(id))
        throw EError(QStringLiteral("Adaptador de automação já registrado: ") + id);
    // Finds the first entry with a greater ID: with "{A}" and "{C}" registered, "{b}" goes in
    // between, at index 1. Localizar's binary search depends on this order and on the same
    // case-insensitive comparison, so an adapter's ID must not change once registered.
    const auto pos = std::upper_bound(m_lista.begin(), m_lista.end(), id, [](const QString &chave, const auto &f) {
        return chave.compare(f->ID(), Qt::CaseInsensitive) < 0;
    });
    m_lista.insert(pos, std::move(factory));
}

int TIntegracaoManager::FactoryCount() const
{
    return int(m_lista.size());
}

TIntegracaoFactory &TIntegracaoManager::GetFactory(int index) const
{
    ORBENTA_ASSERT(index >= 0 && index < FactoryCount());
    return *m_lista[std::size_t(index)];
}

TIntegracaoFactory *TIntegracaoManager::Localizar(const QString &id) const
{
    // The search stops at the first ID not less than the one asked for, which need not be equal:
    // "{B}" among "{A}" and "{C}" stops at "{C}". The comparison after it turns such a near hit
    // into null.
    const auto pos = std::lower_bound(m_lista.begin(), m_lista.end(), id, [](const auto &f, const QString &chave) {
        return f->ID().compare(chave, Qt::CaseInsensitive) < 0;
    });
    if (pos != m_lista.end() && (*pos)->ID().compare(id, Qt::CaseInsensitive) == 0)
        return pos->get();
    return nullptr;
}

TIntegracaoFactory &TIntegracaoManager::DefaultFactory() const
{
    // Made on the first request, inside a const method, hence the mutable member. It stays outside
    // the list, so it is not counted and survives Limpar.
    if (!m_padrao)
        m_padrao = std::make_unique<TIntegracaoFactory>();
    return *m_padrao;
}

TIntegracaoFactory &TIntegracaoManager::GetFactory() const
{
    TParamManager &params = GetParamManager();
    const QString id = params.HasParam(QStringLiteral("PlayerID"))
                           ? params.GetParamValue(QStringLiteral("PlayerID")).toString()
                           : QString();
    // An empty setting skips the search; an ID that no adapter carries ends at the default adapter
    // as well.
    if (!id.isEmpty()) {
        if (TIntegracaoFactory *f = Localizar(id))
            return *f;
    }
    return DefaultFactory();
}

void TIntegracaoManager::Limpar()
{
    // Frees the adapters, so references obtained earlier to registered ones are no longer valid.
    // The registered default screens and frames remain.
    m_lista.clear();
}

QWidget *TIntegracaoManager::CriarFrameAudioManPadrao(QWidget *owner) const
{
    return m_frameAudioPadrao ? m_frameAudioPadrao(owner) : nullptr;
}

TIntegracaoManager &GetIntegracaoManager()
{
    static TIntegracaoManager manager;
    return manager;
}

TIntegracaoFactory &GetIntegracaoFactory()
{
    return GetIntegracaoManager().GetFactory();
}

TIntegracaoFactory &GetIntegracaoFactoryAtualizada()
{
    TParamManager &params = GetParamManager();
    // Called from another thread, or with the remote store closed, this skips the refresh and
    // answers from the settings already loaded.
    if (QThread::currentThread() == QCoreApplication::instance()->thread() && params.RemoteStore().IsOpen()) {
        try {
            params.Refresh();
        } catch (const EError &e) {
            TLog::Instance().LogException(QStringLiteral("GetIntegracaoFactoryAtualizada"), e);
        }
    }
    return GetIntegracaoFactory();
}

TImportaIrradiacaoThread::TImportaIrradiacaoThread(std::unique_ptr<IImportadorIrradiacao> importador)
    : m_importador(std::move(importador))
{
    // The thread object belongs to the thread that created it, so that thread's event loop does
    // the deletion. It must therefore be made with new and not be deleted by its creator as well.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TImportaIrradiacaoThread::~TImportaIrradiacaoThread()
{
    // Destroying a QThread that still runs aborts the program. The importer is a member and is
    // freed only after this body, so it outlives the run.
    wait();
}

void TImportaIrradiacaoThread::run()
{
    // An adapter without log import gives a null importer; the thread then ends with neither
    // Avisos nor Terminada, only finished.
    if (!m_importador)
        return;
    QString erro;
    try {
        m_importador->Importar();
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao executar importação"), e);
        // An empty text in Terminada means success, so a failure without a message gets a general
        // one.
        erro = e.message().isEmpty() ? QStringLiteral("Erro ao executar importação") : e.message();
    } catch (const std::exception &e) {
        erro = QString::fromLocal8Bit(e.what());
        TLog::Instance().LogError(QStringLiteral("Erro ao executar importação: ") + erro);
    }
    // Asked outside the try block, so a run that failed halfway still delivers the notices it
    // gathered.
    if (const QStringList avisos = m_importador->Avisos(); !avisos.isEmpty())
        emit Avisos(avisos);
    emit Terminada(erro);
}

void TFormExportacao::Exportar(const QMetaObject *formClass, const QDate &dia)
{
    // Null means there is no export dialog to open, so the call ends quietly.
    if (!formClass)
        return;
    // Made without a parent, so the unique_ptr below is the sole owner and frees the dialog after
    // exec returns.
    QObject *obj = formClass->newInstance(Q_ARG(QWidget *, nullptr));
    std::unique_ptr<QDialog> dialog(qobject_cast<QDialog *>(obj));
    if (!dialog) {
        // The cast failed, so the unique_ptr holds nothing and an object of another type must be
        // freed by hand.
        delete obj;
        return;
    }
    // Set before exec, so the day is in place when the dialog opens. A class that does not declare
    // "Data" gets a dynamic property instead, without an error.
    dialog->setProperty("Data", dia);
    dialog->exec();
}

#include "moc_IntegracaoFactory.cpp"
