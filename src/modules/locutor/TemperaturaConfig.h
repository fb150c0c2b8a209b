#pragma once

// "Configurar Temperatura": the company's temperature source ("Provedor:", "[ Nenhum ]" or one
// of the registered sources), its address ("Endereço:", a monitor's page or OpenWeather's
// coordinates, which "Consultar Cidade" finds by the city's name), the installation's
// OpenWeather key (shown for that source only, masked) and the folders the file
// "Temperatura.txt" is written to ("Salvar em:", edited as a list). OK stores the settings;
// the announcer's window then reads the temperature anew.
//
//   if (TFormTemperaturaConfig::Executar(this)) TTemperaturaAtualizador::Instance().Atualizar();

#include "ui/forms/BaseDialog.h"

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFormTemperaturaConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTemperaturaConfig(QWidget *owner = nullptr);

    // Shows the dialog modally; true on OK.
    static bool Executar(QWidget *owner = nullptr);

    QComboBox *ComboProvider = nullptr;
    QLineEdit *EditEndereco = nullptr;
    QToolButton *ButtonConsultarCidade = nullptr;
    QAction *ActionConsultarCidade = nullptr;
    QLineEdit *EditChaveAPI = nullptr;
    QLineEdit *EditSalvarEm = nullptr;
    QPushButton *ButtonSalvarEm = nullptr;

    // The ID of the chosen source; empty for "[ Nenhum ]".
    QString ProviderEscolhido() const;
    // The folder-list editor over "Salvar em:"; true when the list was confirmed.
    bool EditarPastas();

protected:
    void Confirmar() override;

private:
    void providerAlterado();
    void consultarCidade();
    QString m_chaveLida;
};

// The list editor of "Salvar em:": folders added through the folder dialog ("Adicionar") and
// removed ("Remover").
class TFormListaPastas : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormListaPastas(const QStringList &pastas, QWidget *owner = nullptr);

    QListWidget *ListaPastas = nullptr;
    QStringList Pastas() const;
    void Adicionar();
    void Remover();

    // The folder dialog (parent, start) -> the chosen folder or empty; replaced by tests.
    using TEscolherPasta = std::function<QString(QWidget *, const QString &)>;
    static TEscolherPasta SetEscolherPasta(TEscolherPasta escolher);
};

// OpenWeather's city search of the dialog: asks the city's name ("Nome da Cidade") and answers
// the coordinates the service has for it (empty when cancelled).
QString PesquisarCidadeOpenWeather();
