#pragma once

// What the screens call of the playout automation adapters before those adapters exist: the
// adapter of the installation (the registered one whose ID equals the company setting
// "PlayerID", else a default "Sistema Indefinido" that offers nothing), the registry they join,
// the base of their settings frames, the broadcast-log importer the main window runs on a
// thread, and the export dialog's class-level entry. The adapters' own units register into it.
//
//   TIntegracaoManager::Registrar(std::make_unique<TMeuAdaptador>());
//   if (const QMetaObject *cls = GetIntegracaoFactory().FormClassAutomacaoLogCon()) ...

#include <QDate>
#include <QThread>
#include <QWidget>

#include <memory>

// Base of the settings frames the configuration dialogs place in their pages. Derived frames
// call the base operation first, then handle their own controls.
class TFrameBaseConfig : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameBaseConfig(QWidget *owner = nullptr) : QWidget(owner) {}
    virtual void Validar() {}
    virtual void GravarParametros() {}
    virtual void LerParametros() {}
};

// Reads the playout system's broadcast logs, sends them to the server in one call and moves the
// processed files; runs on the import thread with its own server message.
class IImportadorIrradiacao
{
public:
    virtual ~IImportadorIrradiacao() = default;
    virtual void Importar() = 0;
};

class TIntegracaoFactory
{
public:
    virtual ~TIntegracaoFactory() = default;

    // The adapter's GUID text; empty for the default adapter.
    virtual QString ID() const { return {}; }
    virtual QString NomeSistema() const { return QStringLiteral("Sistema Indefinido"); }
    // Null when the adapter has no such screen.
    virtual const QMetaObject *FormClassAutomacaoLogCon() const { return nullptr; }
    virtual const QMetaObject *FormClassImportacaoMusica() const { return nullptr; }
    virtual const QMetaObject *FrameClassConfig() const { return nullptr; }
    // Raises "Sistema de automação não configurado!" for an adapter without ID.
    virtual const QMetaObject *FormClassExportacao() const;
    // Null when the adapter imports no broadcast logs.
    virtual std::unique_ptr<IImportadorIrradiacao> CriarImportadorIrradiacao() const { return nullptr; }
    // Whether the music module imports this adapter's broadcast logs.
    virtual bool ImportaIrradiacaoMusical() const { return false; }
    // The longest file name the playout system accepts; 0: no limit.
    virtual int TamanhoMaximoNomeArquivo() const { return 0; }
};

namespace TIntegracaoManager {

void Registrar(std::unique_ptr<TIntegracaoFactory> factory);
int FactoryCount();
// Adapters sorted by ID.
TIntegracaoFactory &GetFactory(int index);
// The adapter of the installation ("PlayerID"), never null.
TIntegracaoFactory &GetFactory();
void Limpar();

} // namespace TIntegracaoManager

TIntegracaoFactory &GetIntegracaoFactory();

// The broadcast-log import thread: created by the main window, frees itself when it ends.
// A failure of the importer is logged ("Erro ao executar importação") and goes no further;
// `finished` reaches the main thread.
class TImportaIrradiacaoThread : public QThread
{
    Q_OBJECT

public:
    explicit TImportaIrradiacaoThread(std::unique_ptr<IImportadorIrradiacao> importador);
    ~TImportaIrradiacaoThread() override;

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
