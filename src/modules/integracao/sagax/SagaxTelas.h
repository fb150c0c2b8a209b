#pragma once

// The Sagax screens of the main windows: the consult of contents "Conteúdo Sagax" (read-only;
// "Reproduzir", Enter or a double click plays the content), the consult of contents not aired
// since a date with "Expirar", and the producer's edit form "Produtora Sagax".

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>

class QDateEdit;
class TSagaxDM;

class TFormSagaxConteudoCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSagaxConteudoCon(QWidget *parent = nullptr);

    TSagaxDM *Sagax() const { return FSagaxDM; }
    QAction *ActionReproduzir = nullptr;

    void AbrirRegistro() override;
    void Reproduzir();

private:
    TSagaxDM *FSagaxDM = nullptr;
};

class TFormSagaxConteudoNaoUtilizado : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSagaxConteudoNaoUtilizado(QWidget *parent = nullptr);

    TSagaxDM *Sagax() const { return FSagaxDM; }
    QDateEdit *EditUltimaVeiculacao = nullptr;
    QAction *ActionExpirar = nullptr;
    // Today, for the filter's start and the expiry; tests replace it.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

    void LimparFiltros() override;
    void AntesDePesquisar() override;
    void AplicarFiltros() override;
    // Every ticked content expires today (posted and applied one by one); a refusal stops the
    // loop with its message, the ones applied stay expired; then the list is read again.
    void Expirar();

private:
    TSagaxDM *FSagaxDM = nullptr;
};

class TFormSagaxProdutoraMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSagaxProdutoraMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;
};

// The module of "Sagax - Conteúdo" (music and commercial "&Cadastros") and the screen names the
// administration window opens.
void RegistrarTelasSagax();
