#pragma once

// The station's playout (automation) system as the rest of the client sees it. One adapter
// class per playout system derives from TIntegracaoFactory, answers the capability questions
// (does the system keep file paths, which clock synchronisations exist ...), creates the
// system's workers (audio file player, exporter, log importer, settings frame, screens) and
// validates audio file names the way the system requires. Each adapter registers one instance
// at start-up; the company setting "PlayerID" names the station's system, and when it names no
// registered adapter the default adapter "Sistema Indefinido" (a plain TIntegracaoFactory)
// answers. No screen asks which system is configured: each asks the current adapter, every time.
//
//   GetIntegracaoManager().RegisterFactory(std::make_unique<TMeuAdaptador>());
//   GetIntegracaoFactory().ValidarMusica(arquivo);            // EValidationError when refused
//   auto player = GetIntegracaoFactory().CriarArquivoPlayer();

#include <QDate>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TArquivoPlayer;
class TCustomDM;
class TRadioExp;
class TValidadorArquivo;

// Base of the settings frames the configuration dialogs place in their pages. Derived frames
// call the base operation first, then handle their own controls. Every frame gets the program's
// standard look when it is shown.
class TFrameBaseConfig : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameBaseConfig(QWidget *owner = nullptr);
    virtual void Validar() {}
    virtual void GravarParametros() {}
    virtual void LerParametros() {}

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_configurado = false;
};

// Reads the playout system's broadcast logs, sends them to the server in one call and moves the
// processed files; runs on the import thread with its own server message.
class IImportadorIrradiacao
{
public:
    virtual ~IImportadorIrradiacao() = default;
    virtual void Importar() = 0;
    // What the station's staff must see of the run (refused files and lines, a run stopped),
    // each said once: the main window's import log shows them.
    virtual QStringList Avisos() const { return {}; }
};

// An adapter holds no state: it may be asked from any screen at any time, and for its importer
// by the log-import thread's constructor.
class TIntegracaoFactory
{
public:
    virtual ~TIntegracaoFactory() = default;

    // The song catalogue shows the path column, and the audio frame its browse button, only
    // when the system keeps folders with the file names.
    virtual bool ArmazenarCaminhoArquivos() const { return true; }
    // Hooks before a row is deleted: a program item's audio file, a material text, a song
    // (after the song's player removed its automation item).
    virtual void BeforeDeleteArquivoDeItemDePrograma(TCustomDM &) const {}
    virtual void BeforeDeleteMaterial(TCustomDM &) const {}
    virtual void BeforeDeleteMusica(TCustomDM &) const {}
    // Called when the clients data module is created: the base hides the field
    // SAGAX_ABREVIACAO of the module's main data set.
    virtual void ConfigurarCliente(TCustomDM &clientes) const;
    // Called when these edit forms are shown.
    virtual void ConfigurarFormMaterialMan(QWidget &) const {}
    virtual void ConfigurarFormMusicaMan(QWidget &) const {}
    virtual void ConfigurarFormItemDeProgramaArquivoMan(QWidget &) const {}
    virtual void ConfigurarFormVinhetaMan(QWidget &) const {}
    // One per data module that plays or measures audio; the caller owns it.
    virtual std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const;
    // The system's exporter, owned by `owner`; null: the system exports nothing.
    virtual TRadioExp *CriarExportacao(QObject *owner) const;
    // The frame of the song edit form's "Áudio" tab, owned by `owner`; null when no module
    // provides one (the music module registers the general one, DefinirFrameAudioManPadrao).
    virtual QWidget *CriarFrameAudioMan(QWidget *owner) const;
    // Null when the adapter imports no broadcast logs.
    virtual std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const { return nullptr; }
    // No allowed set, no forbidden set, at most 260 characters, no minimum.
    virtual std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const;
    // Caption of the audio file columns and fields.
    virtual QString DisplayLabelCampoArquivo() const { return QStringLiteral("Arquivo"); }
    // The music-rights report comes from the automation's broadcast log instead of the schedule.
    virtual bool ECADLogAutomacao() const { return false; }
    // Screens opened in a tab by the main window; null when the adapter has none. The song
    // import defaults to the one the playout module registers (DefinirFormImportacaoMusicaPadrao).
    virtual const QMetaObject *FormClassImportacaoMusica() const;
    virtual const QMetaObject *FormClassAutomacaoLogCon() const { return nullptr; }
    // Raises "Sistema de automação não configurado!" for an adapter without ID.
    virtual const QMetaObject *FormClassExportacao() const;
    // The adapter's page of the general settings dialog (a TFrameBaseConfig with a
    // Q_INVOKABLE (QWidget *) constructor); defaults to the playout module's general page.
    virtual const QMetaObject *FrameClassConfig() const;
    // The adapter's braced GUID text, the value kept in "PlayerID"; empty for the default adapter.
    virtual QString ID() const { return {}; }
    virtual QString NomeSistema() const { return QStringLiteral("Sistema Indefinido"); }
    virtual bool PermiteDefinirEOM() const { return false; }
    virtual bool SincronismoRelogioAproximado() const { return false; }
    virtual bool SincronismoRelogioExato() const { return false; }
    virtual bool SolicitarExtensaoGravacao() const { return false; }
    // Raise EValidationError "<DisplayLabelCampoArquivo> inválido: \r\n\r\n<problems>" when the
    // file name does not pass the adapter's validator.
    virtual void ValidarComercial(const QString &nomeArquivo) const;
    virtual void ValidarMusica(const QString &nomeArquivo) const;
    virtual void ValidarItensDeProgramas(const QString &nomeArquivo) const;
    // A picked program-item file is stored without its extension.
    virtual bool RemoverExtensaoArquivo() const { return false; }
    // The export renames an existing destination file to a numbered copy before writing.
    virtual bool ManterHistoricoExportacao() const { return false; }
    virtual bool RealizarMergeDuranteExportacao() const { return false; }
    // The music module imports this adapter's broadcast logs every 30 minutes.
    virtual bool ImportarIrradiacaoMusical() const { return false; }
    // The adapter's own commands in the "Inserir" menu of the music schedule and model editors:
    // a chosen command reaches `inserir` with its text. The submenu belongs to `menuInserir`, so
    // it goes with the editor that owns the menu. The base adds nothing.
    virtual void AdicionarComandosEspecificos(QMenu &menuInserir,
                                              std::function<void(const QString &comando)> inserir) const
    {
        Q_UNUSED(menuInserir);
        Q_UNUSED(inserir);
    }

    // The longest file name the adapter's validator accepts (the music settings dialog leaves
    // room for the rest of an announcement file's name).
    int TamanhoMaximoNomeArquivo() const;

protected:
    // The shared body of the three validations.
    void ValidarArquivo(const QString &nomeArquivo) const;
};

// The registry of adapters, one per process. It owns the adapters it was given and the default
// adapter; adapters are kept in the order of their IDs, compared without regard to letter case.
class TIntegracaoManager
{
public:
    TIntegracaoManager();
    ~TIntegracaoManager();
    TIntegracaoManager(const TIntegracaoManager &) = delete;
    TIntegracaoManager &operator=(const TIntegracaoManager &) = delete;

    // Adds the adapter under its ID; a second adapter with an ID already registered (in any
    // letter case) is refused with EError.
    void RegisterFactory(std::unique_ptr<TIntegracaoFactory> factory);
    int FactoryCount() const;
    // The registered adapters in ID order; the default adapter is not among them.
    TIntegracaoFactory &GetFactory(int index) const;
    // The adapter whose ID equals the setting "PlayerID" (letter case ignored), else the
    // default adapter; never null.
    TIntegracaoFactory &GetFactory() const;
    // The registered adapter of that ID, or null.
    TIntegracaoFactory *Localizar(const QString &id) const;
    TIntegracaoFactory &DefaultFactory() const;
    // Forgets every registered adapter (tests that register their own).
    void Limpar();

    // What the default adapter offers from the modules above this one, registered at start-up
    // by the module that builds each screen.
    void DefinirFrameConfigPadrao(const QMetaObject *frameClass) { m_frameConfigPadrao = frameClass; }
    const QMetaObject *FrameConfigPadrao() const { return m_frameConfigPadrao; }
    void DefinirFormImportacaoMusicaPadrao(const QMetaObject *formClass) { m_formImportacaoPadrao = formClass; }
    const QMetaObject *FormImportacaoMusicaPadrao() const { return m_formImportacaoPadrao; }
    void DefinirFrameAudioManPadrao(std::function<QWidget *(QWidget *owner)> criar)
    {
        m_frameAudioPadrao = std::move(criar);
    }
    // The export dialog every adapter with an ID opens (the playout module's).
    void DefinirFormExportacaoPadrao(const QMetaObject *formClass) { m_formExportacaoPadrao = formClass; }
    const QMetaObject *FormExportacaoPadrao() const { return m_formExportacaoPadrao; }
    QWidget *CriarFrameAudioManPadrao(QWidget *owner) const;

private:
    std::vector<std::unique_ptr<TIntegracaoFactory>> m_lista;
    mutable std::unique_ptr<TIntegracaoFactory> m_padrao;
    const QMetaObject *m_frameConfigPadrao = nullptr;
    const QMetaObject *m_formImportacaoPadrao = nullptr;
    const QMetaObject *m_formExportacaoPadrao = nullptr;
    std::function<QWidget *(QWidget *)> m_frameAudioPadrao;
};

// The manager, created on first call and freed at program end.
TIntegracaoManager &GetIntegracaoManager();
// The current adapter: ask for it whenever it is needed, so a changed "PlayerID" takes effect
// at the next call.
TIntegracaoFactory &GetIntegracaoFactory();
// The same for a user's action that goes to the playout system (an export): the server's
// settings are read again first, so that a system chosen meanwhile at another workstation (the
// administrator's) serves it without a restart. Main thread; a failed read keeps the settings
// as they were.
TIntegracaoFactory &GetIntegracaoFactoryAtualizada();

// The broadcast-log import thread: created by the main window, frees itself when it ends.
// A failure of the importer is logged ("Erro ao executar importação") and goes no further;
// `finished` reaches the main thread.
class TImportaIrradiacaoThread : public QThread
{
    Q_OBJECT

public:
    explicit TImportaIrradiacaoThread(std::unique_ptr<IImportadorIrradiacao> importador);
    ~TImportaIrradiacaoThread() override;

signals:
    // The run's notices, at its end (also after a failure); queued to the main thread.
    void Avisos(const QStringList &avisos);
    // The run's end, after its notices: the failure's message, empty when it went through.
    void Terminada(const QString &erro);

protected:
    void run() override;

private:
    std::unique_ptr<IImportadorIrradiacao> m_importador;
};

namespace TFormExportacao {
// Makes the export dialog of that class (a Q_INVOKABLE (QWidget *) constructor), presets its
// "Data" property with the day, shows it modally and frees it.
void Exportar(const QMetaObject *formClass, const QDate &dia);
} // namespace TFormExportacao
