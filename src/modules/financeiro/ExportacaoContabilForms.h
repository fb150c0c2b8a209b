#pragma once

// The screens of the accounting exports, opened from the finance main window's "Ferramentas",
// "Exportar para Sistema Contábil": each lists the current company's entries of a period and
// exports the rows the grid shows, in the grid's order, to Contmatic Phoenix, Domínio Sistemas
// or Sapiens; the settings dialogs of the last two and the register of the categories Sapiens
// treats apart. The lines themselves are made by the data modules (ContmaticPhoenix.h,
// DominioSistemas.h, Sapiens.h).
//
//   RegistrarExportacaoContabil();   // screens, settings and the exceptions' module, at start-up

#include "ContmaticPhoenix.h"
#include "DominioSistemas.h"
#include "Sapiens.h"

#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

#include <functional>

class QComboBox;
class QSpinBox;
class TCategContaDM;
class TFrameLookupV2;
class TPeriodoFrame;

// What the three consults share: the period ("Período", the current month by default, both
// dates required), the printout's title, the entry form on a double click and the export
// actions in the export menu after the grid's own.
class TFormExportacaoContabilCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    explicit TFormExportacaoContabilCon(QWidget *parent = nullptr);

    TPeriodoFrame *PeriodoFrame = nullptr;

    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    QString GetTituloRelatorio() override;
    // A period without entries is exported too (an empty file).
    bool ExportaListaVazia() const override { return true; }

    // The dialogs the exports ask; tests answer them.
    using TPerguntaArquivo =
        std::function<QString(QWidget *parent, const QString &titulo, const QString &nome, const QString &filtro)>;
    using TPerguntaPasta = std::function<QString(QWidget *parent, const QString &titulo, const QString &inicio)>;
    static TPerguntaArquivo &PerguntaArquivo();
    static TPerguntaPasta &PerguntaPasta();

protected:
    QAction *AdicionarAcaoExportacao(const QString &texto, const char *nome, bool separador);
    // Opens the entry form on the row's entry; true when it was saved.
    virtual bool EditarLancamento(const QString &codigo);
    // Runs the export over the rows the grid shows; a closed list is refused.
    void ExecutarNasLinhasDaGrade(const std::function<void()> &proc);
};

class TFormContmaticPhoenixCon : public TFormExportacaoContabilCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContmaticPhoenixCon(QWidget *parent = nullptr);

    TDmContmaticPhoenix *Dm = nullptr;
    QAction *ActionContmaticPhoenix = nullptr;

    void AbrirDataSet() override;
    void ActionContmaticPhoenixExecute();
    void ExportarRegistrosComDataSetFiltradoPelaGrid(const QString &FileName);
};

class TFormDominioSistemasCon : public TFormExportacaoContabilCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormDominioSistemasCon(QWidget *parent = nullptr);

    TDmDominioSistemas *Dm = nullptr;
    QAction *ActionDominioSistemas = nullptr;
    QAction *ActionDomininioConfig = nullptr;

    void AbrirDataSet() override;
    void ActionDominioSistemasExecute();
    void ExportarRegistrosComDataSetFiltradoPelaGrid(const QString &FileName);
};

class TFormDominioSistemasConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormDominioSistemasConfig(QWidget *owner = nullptr);

    QSpinBox *EditEmpresa = nullptr;
    QSpinBox *EditFilialMatriz = nullptr;

protected:
    void FormShow() override;
    void Confirmar() override;
};

class TFormSapiensCon : public TFormExportacaoContabilCon
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSapiensCon(QWidget *parent = nullptr);

    TDmSapiens *Dm = nullptr;
    QComboBox *ComboExportacao = nullptr;
    QAction *ActionSapiensConfig = nullptr;
    QAction *ActionSapiensExportar = nullptr;

    void AbrirDataSet() override;
    void AposAbrir() override;
    void ActionSapiensExportarExecute();

protected:
    bool EditarLancamento(const QString &codigo) override;
};

class TFormSapiensConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSapiensConfig(QWidget *owner = nullptr);

    QSpinBox *EditFilial = nullptr;
    QSpinBox *EditEmpresa = nullptr;
    QSpinBox *EditContaCliente = nullptr;
    QSpinBox *EditContaClienteDesconto = nullptr;
    QSpinBox *EditContaClienteJuro = nullptr;
    QSpinBox *EditContaFornecedor = nullptr;
    QSpinBox *EditContaFornecedorDesconto = nullptr;
    QSpinBox *EditContaFornecedorJuro = nullptr;
    QPushButton *ButtonConfigurarCategorias = nullptr;

protected:
    void FormShow() override;
    void Confirmar() override;
};

// The register of the categories Sapiens treats apart (menu "Ferramentas", "Sapiens - Categoria").
class TSapiensCategoriaExcecaoModule : public TEntityModule
{
    Q_OBJECT

public:
    TSapiensCategoriaExcecaoModule();
    static inline const QString Id = QStringLiteral("{E8E3F9A2-1DC0-49C6-9B33-6DE7D573EBEA}");
};

class TFormSapiensCategoriaExcecaoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormSapiensCategoriaExcecaoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormSapiensCategoriaExcecaoMan() override;

    TFrameLookupV2 *FrameCategoria = nullptr;

    void SetDataModule(TCustomDM *value) override;

protected:
    void FormShow() override;
    void FormClose(bool &liberar) override;

private:
    void soltarFiltro();
    TCategContaDM *m_categorias = nullptr;
};

void RegistrarExportacaoContabil();
