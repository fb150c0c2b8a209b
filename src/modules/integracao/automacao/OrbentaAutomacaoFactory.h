#pragma once

// The adapter of Orbenta Automação, the suite's own playout system: its playlist export, its
// broadcast-log import from the on-air servers' databases, its audio library (length, file and
// metadata of each code) and the import of the library's songs into the catalogue.
//
//   GetIntegracaoManager().RegisterFactory(std::make_unique<TOrbentaAutomacaoFactory>());

#include "../ImportacaoMusicasPlayer.h"

#include "ui/main/IntegracaoFactory.h"

#include <memory>

class QLineEdit;
class TDmArquivo;

class TOrbentaAutomacaoFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdOrbentaAutomacao = QStringLiteral("{07DF09D9-7A44-4E61-8564-1E9A0E368238}");

    QString ID() const override { return IdOrbentaAutomacao; }
    QString NomeSistema() const override { return QStringLiteral("Orbenta Automação"); }
    bool ArmazenarCaminhoArquivos() const override { return false; }
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override;
    TRadioExp *CriarExportacao(QObject *owner) const override;
    QWidget *CriarFrameAudioMan(QWidget *owner) const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    QString DisplayLabelCampoArquivo() const override { return QStringLiteral("Código"); }
    bool ECADLogAutomacao() const override { return true; }
    const QMetaObject *FormClassImportacaoMusica() const override;
    const QMetaObject *FormClassAutomacaoLogCon() const override;
    const QMetaObject *FrameClassConfig() const override;
    bool ImportarIrradiacaoMusical() const override { return true; }
    bool PermiteDefinirEOM() const override { return true; }
    bool RemoverExtensaoArquivo() const override { return true; }
    bool SincronismoRelogioAproximado() const override { return true; }
    bool SincronismoRelogioExato() const override { return true; }
};

// The songs of the audio library (one category, "Músicas" unless told) into the catalogue.
class TFormOrbentaAutomacaoImportacaoMusicas : public TFormImportacaoMusicasPlayer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormOrbentaAutomacaoImportacaoMusicas(QWidget *owner = nullptr);
    ~TFormOrbentaAutomacaoImportacaoMusicas() override;

    QLineEdit *EditCategoria = nullptr;
    TDmArquivo &DmArquivo() { return *m_dm; }

protected:
    QString ArquivoAtual() override;
    TDataSet *DataSetPlayer() override;
    void CarregarMusicasPlayer() override;
    void PreencherMusica() override;
    void FinalizarImportacao() override;

private:
    std::unique_ptr<TDmArquivo> m_dm;
};

// Registers the adapter and its settings (once).
void RegistrarOrbentaAutomacao();
