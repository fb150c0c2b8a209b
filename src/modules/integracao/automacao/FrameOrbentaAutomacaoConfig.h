#pragma once

// The settings page of Orbenta Automação: what the playlist carries and where it goes, whether
// the auxiliary channels count in the proof of broadcast, the on-air servers (address, audio
// library flag, login, connection test) and the access token the playout system presents to
// the server.

#include "ServidorAutomacao.h"

#include "ui/main/IntegracaoFactory.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TcxDirectoryEdit;

class TFrameOrbentaAutomacaoConfig : public TFrameBaseConfig
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameOrbentaAutomacaoConfig(QWidget *owner = nullptr);
    ~TFrameOrbentaAutomacaoConfig() override;

    void LerParametros() override;
    void GravarParametros() override;

    // The page's actions (the buttons call them).
    void Adicionar();
    // `confirmar` answers the question "Excluir servidor %s?".
    void Remover(const std::function<bool(const QString &pergunta)> &confirmar = {});
    void Selecionar(int index);
    void TestarConexao();
    void GerarToken(const std::function<bool(const QString &pergunta)> &confirmar = {});
    TServidoresAutomacao &Servidores() { return *m_servidores; }

    QCheckBox *CheckExportarComercial = nullptr;
    QCheckBox *CheckStopLocal = nullptr;
    QCheckBox *CheckStopRede = nullptr;
    QCheckBox *CheckExportarMusical = nullptr;
    TcxDirectoryEdit *EditCaminhoExportacao = nullptr;
    QCheckBox *CheckCanalAuxiliar = nullptr;
    QLineEdit *EditEndereco = nullptr;
    QCheckBox *CheckBiblioteca = nullptr;
    QLineEdit *EditUsuario = nullptr;
    QLineEdit *EditSenha = nullptr;
    QPushButton *ButtonTestar = nullptr;
    QToolButton *ButtonAdicionar = nullptr;
    QToolButton *ButtonRemover = nullptr;
    QListWidget *ListaServidores = nullptr;
    QLineEdit *EditToken = nullptr;
    QPushButton *ButtonGerarToken = nullptr;

private:
    void mostrar();
    void atualizarLista();
    void habilitar();

    std::unique_ptr<TServidoresAutomacao> m_servidores;
    bool m_mostrando = false;
    bool m_tokenGerado = false;
};
