#pragma once

// The occupancy and verification consults of the commercial module: "Ocupação Comercial" (the
// breaks of the coming days with their free and occupied time, and the free time per hour),
// "Ocupação por Ramo de Atividades", "Ocupação por Título", "Verificar Irradiação" (scheduled
// against aired per client and day, with the rows behind a cell), "Tempo Vendido x Tempo
// Veiculado", "Situação do Cliente", "Ocupação por Cliente" and "Ressarcimento de IR - Horário
// Político"; and the check-combo configurators of companies, branches and formats they filter by.
// RegistrarConsultasOcupacao registers them as features of the commercial module. "Ocupação
// Comercial" is in OcupacaoComercialForm.cpp, the others in OcupacaoTelas.cpp; their rules are in
// OcupacaoRegras.h and their data in OcupacaoData.h.
//
//   auto *consulta = new TFormVerificarIrradiacao(nullptr);
//   consulta->show();

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/consulta/BaseConsultaPivot.h"
#include "ui/controles/CheckComboBox.h"

#include <QLabel>

#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class TDataSet;
class TDmClienteSituacao;
class TDmIrradiacao;
class TDmOcupacaoRamo;
class TDmTempoVendido;
class TDMFormato;
class THorarioFrame;
class TOcupacaoPorClienteDataDM;
class TOcupacaoTituloDataDM;
class TPeriodoFrame;
class TProgCom;
class TRamoDM;
class TRessarcimentoHorarioPoliticoDM;

// ---- check-combo configurators ------------------------------------------------------------

class TConfiguradorComboEmpresas : public TCheckComboHelper
{
    Q_OBJECT
public:
    explicit TConfiguradorComboEmpresas(TCheckComboBox *combo) : TCheckComboHelper(combo) {}
    // Nothing ticked but the current company.
    void PreencherFiltroPadrao() override;

protected:
    void CarregarCodigos() override;
    void MensagemValidacao(QString &texto) const override
    {
        texto = QStringLiteral("Selecionar uma ou mais empresas.");
    }
    void DescricaoDoCodigo(const QString &codigo, QString &descricao) override;

private:
    QHash<QString, QString> m_nomes;
};

class TConfiguradorComboRamoAtividades : public TCheckComboHelper
{
    Q_OBJECT
public:
    explicit TConfiguradorComboRamoAtividades(TCheckComboBox *combo);
    void PreencherFiltroPadrao() override { Limpar(); }

protected:
    void Configurar() override;
    void CarregarCodigos() override;
    void MensagemValidacao(QString &texto) const override
    {
        texto = QStringLiteral("Selecionar uma ou mais ramos de atividades.");
    }
    void DescricaoDoCodigo(const QString &codigo, QString &descricao) override;

private:
    TRamoDM *m_dmRamo = nullptr;
};

class TConfiguradorComboFormatos : public TCheckComboHelper
{
    Q_OBJECT
public:
    explicit TConfiguradorComboFormatos(TCheckComboBox *combo);
    void PreencherFiltroPadrao() override { Limpar(); }

protected:
    void Configurar() override;
    void CarregarCodigos() override;
    void MensagemValidacao(QString &texto) const override { texto = QStringLiteral("Selecionar um ou mais Formatos."); }
    void DescricaoDoCodigo(const QString &codigo, QString &descricao) override;

private:
    TDMFormato *m_dmFormato = nullptr;
};

// ---- commercial occupancy -----------------------------------------------------------------

class TFormOcupacaoComercial : public TFormBaseConsulta
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormOcupacaoComercial(QWidget *parent = nullptr);
    ~TFormOcupacaoComercial() override;

    TPeriodoFrame *Periodo = nullptr;
    QTabWidget *Abas = nullptr;
    TGridView *GridDisponiveis = nullptr;
    TGridView *GridOcupados = nullptr;
    TGridView *GridHorarios = nullptr;
    // Under the tabs: what the cell colours mean, one swatch and text each.
    QWidget *Legenda = nullptr;
    QLabel *LegendaInsercoes = nullptr;
    int SegundosParaPrecoMedio() const { return m_segundos; }
    // The reference spot's seconds (the setting "SegundosParaPrecoMedio" when the form is made).
    void SetSegundosParaPrecoMedio(int segundos);
    const std::vector<std::unique_ptr<TProgCom>> &Progs() const { return m_progs; }
    // The clock the colours compare with (the tests fix it).
    std::function<QDateTime()> Agora;

    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;
    IPrintControl *GetPrintControl() override;
    bool GradeComFoco() override;
    void FocarGrade() override;
    // Lays the days out in the three tabs (the search loads them through the store).
    void Montar(std::vector<std::unique_ptr<TProgCom>> progs);

private:
    void montarBreaks(TGridView &grid, std::unique_ptr<TDataSet> &ds, bool ocupados);
    void montarHorarios();
    std::vector<std::unique_ptr<TProgCom>> m_progs;
    TQueryDataSet *m_dias = nullptr;
    std::unique_ptr<TDataSet> m_dsDisponiveis, m_dsOcupados, m_dsHorarios;
    IPrintControl *m_print[3] = {};
    int m_segundos = 1;
};

// ---- branches and titles ------------------------------------------------------------------

class TFormOcupacaoRamo : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormOcupacaoRamo(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    QTabWidget *Niveis = nullptr;
    QWidget *Grafico = nullptr;
    TDmOcupacaoRamo *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AplicarFiltros() override {}
    QString GetTituloRelatorio() override;

private:
    TDmOcupacaoRamo *m_dm = nullptr;
};

class TFormOcupacaoTituloCon : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormOcupacaoTituloCon(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    TOcupacaoTituloDataDM *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AplicarFiltros() override {}
    QString GetTituloRelatorio() override;

private:
    TOcupacaoTituloDataDM *m_dm = nullptr;
};

// ---- broadcast verification and sold airtime ------------------------------------------------

class TFormVerificarIrradiacao : public TFormBaseConsultaPivot
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormVerificarIrradiacao(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    TGridView *GridProgramado = nullptr;
    TGridView *GridIrradiado = nullptr;
    // The duplicated-material warning (none while duplicates are blocked).
    QLabel *AvisoMaterialDuplicado = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionAbrirTitulo = nullptr;
    QAction *ActionAbrirMaterial = nullptr;
    TDmIrradiacao *Dm() const { return m_dm; }
    // The text of a data cell turns red when any record under it aired a count other than the
    // scheduled one (empty counts as 0).
    bool CelulaDivergente(const QList<int> &registros) const;
    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;
    // The lower grids follow the selected cells.
    void SelecaoAlterada();

private:
    void atualizarAcoes();
    TDmIrradiacao *m_dm = nullptr;
};

class TFormTempoVendido : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormTempoVendido(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    TDmTempoVendido *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

private:
    TDmTempoVendido *m_dm = nullptr;
};

// ---- clients ----------------------------------------------------------------------------------

class TFormClienteSituacaoCon : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormClienteSituacaoCon(QWidget *parent = nullptr);
    TCheckComboBox *ComboEmpresa = nullptr;
    TConfiguradorComboEmpresas *ConfiguradorComboEmpresa() const { return m_configurador; }
    QAction *ActionAbrirCliente = nullptr;
    QAction *ActionAbrirContratos = nullptr;
    TDmClienteSituacao *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AbrirDataSet() override;
    void AposPesquisar() override;
    void AplicarFiltros() override {}
    QString GetTituloRelatorio() override;
    void AbrirRegistro() override;

private:
    TDmClienteSituacao *m_dm = nullptr;
    TConfiguradorComboEmpresas *m_configurador = nullptr;
};

class TFormOcupacaoPorCliente : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormOcupacaoPorCliente(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    THorarioFrame *FaixaHoraria = nullptr;
    TOcupacaoPorClienteDataDM *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AplicarFiltros() override {}
    void AposAbrir() override;
    QString GetTituloRelatorio() override;

private:
    TOcupacaoPorClienteDataDM *m_dm = nullptr;
};

class TFormRessarcimentoHorarioPolitico : public TFormBaseConsultaPivot
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormRessarcimentoHorarioPolitico(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    TCheckComboBox *ComboRamo = nullptr;
    TCheckComboBox *ComboFormato = nullptr;
    TConfiguradorComboRamoAtividades *ConfiguradorComboRamo = nullptr;
    TConfiguradorComboFormatos *ConfiguradorComboFormato = nullptr;
    TRessarcimentoHorarioPoliticoDM *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

private:
    TRessarcimentoHorarioPoliticoDM *m_dm = nullptr;
};

namespace OcupacaoTelasIDs {
inline const QString OcupacaoComercial = QStringLiteral("{5B0E27C1-3A6D-4F81-9C2E-7D4A1B8E6F30}");
inline const QString OcupacaoRamo = QStringLiteral("{8C3F41D2-6B7E-4A92-8D1F-2E5B9C0A7D41}");
inline const QString OcupacaoTitulo = QStringLiteral("{1D4A52E3-7C8F-4BA3-9E20-3F6C0D1B8E52}");
inline const QString VerificarIrradiacao = QStringLiteral("{6867E267-AD7F-4483-B0D5-735B1A64E523}");
inline const QString TempoVendido = QStringLiteral("{2E5B63F4-8D90-4CB4-AF31-4A7D1E2C9F63}");
inline const QString ClienteSituacao = QStringLiteral("{3F6C7405-9EA1-4DC5-B042-5B8E2F3DA074}");
inline const QString OcupacaoPorCliente = QStringLiteral("{4A7D8516-AFB2-4ED6-8153-6C9F304EB185}");
inline const QString RessarcimentoHorarioPolitico = QStringLiteral("{5B8E9627-B0C3-4FE7-9264-7DA0415FC296}");
} // namespace OcupacaoTelasIDs

// Registers the eight consults as features of the commercial module (once per module manager).
void RegistrarConsultasOcupacao();
