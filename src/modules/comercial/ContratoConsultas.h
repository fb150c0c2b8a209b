#pragma once

// The consults of the contract screens: "Contratos" (by situation and period, a salesperson
// held to his own contracts, copy to another company), "Vendas Consolidadas" (sold products
// per period, or per sales week with the week's distribution and balance) and "Títulos
// Programados" (the titles of a day with their insertions).
//
//   auto *consulta = new TFormContratoCon(nullptr);
//   consulta->show();

#include "ui/consulta/BaseConsultaCadastro.h"

#include <QPointer>
#include <QSet>

#include <memory>

class QCheckBox;
class TArquivoPlayer;
class TGridView;
class QGroupBox;
class QLabel;
class QSpinBox;
class TContratoDM;
class TDmVendasConsolidadasData;
class TEditData;
class TPeriodoFrame;
class TTitulosProgramadosDM;

class TFormContratoCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContratoCon(QWidget *parent = nullptr);

    static inline const QString MensagemCopia = QStringLiteral("Cópia do contrato realizada com sucesso!");

    QComboBox *ComboSituacao = nullptr;
    TPeriodoFrame *Periodo = nullptr;
    QGroupBox *GrupoContato = nullptr;
    QComboBox *ComboContato = nullptr;
    QAction *ActionCopiarContrato = nullptr;
    TContratoDM *DmContrato() const { return m_dm; }

    // Lists one client's contracts of the current company, modally.
    static void Abrir(const QString &ClienteID);
    // "Copiar Contrato...": the dialog, the server's copy, the message, the list refreshed when
    // the copy stays in the current company.
    void CopiarContrato();
    // The company the copy dialog chooses (replaceable by tests); empty: cancelled.
    std::function<QString()> EscolherEmpresaDestino;

    void AplicarFiltros() override;
    void FiltroPadrao() override;
    void OrdenacaoPadrao() override;
    QString GetTituloRelatorio() override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    void situacaoAlterada();
    bool grupoContatoHabilitado() const;
    TContratoDM *m_dm = nullptr;
};

class TFormVendasConsolidadas : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormVendasConsolidadas(QWidget *parent = nullptr);
    ~TFormVendasConsolidadas() override;

    TPeriodoFrame *Periodo = nullptr;
    QSpinBox *EditSemana = nullptr;
    QLabel *LabelInicioSemana = nullptr;
    TDmVendasConsolidadasData *Dm() const { return m_dm; }

    void AplicarFiltros() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;
    void AbrirRegistro() override;

private:
    void semanaAlterada();
    TDmVendasConsolidadasData *m_dm = nullptr;
};

class TFormTitulosProgramados : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTitulosProgramados(QWidget *parent = nullptr);
    ~TFormTitulosProgramados() override;

    TEditData *EditData = nullptr;
    QAction *ActionAbrirTitulo = nullptr;
    QAction *ActionAbrirMateriais = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionReproduzir = nullptr;
    // The insertions are the titles grid's detail level: each title row expands to a grid of
    // its insertions ("GridInsercoes"). InsercoesDoTitulo expands a title row (a record of
    // cdsTitulosProgramados) and gives its grid, nullptr when it has no insertions;
    // GridInsercoesAtual is the insertions grid the user last focused.
    TGridView *InsercoesDoTitulo(int registroTitulo);
    TGridView *GridInsercoesAtual() const { return m_insercoesAtual; }
    // The focused title's form, or its contract's; the consult searches again when it was saved.
    // `materiais`: the title form on its "Materiais" page.
    void AbrirTitulo(bool materiais = false);
    void AbrirContrato();
    // Plays the focused insertion's material file.
    void Reproduzir();
    QLineEdit *EditFiltrar = nullptr;
    QCheckBox *CheckSemMaterial = nullptr;
    QCheckBox *CheckQuantidadeErrada = nullptr;
    TTitulosProgramadosDM *Dm() const { return m_dm; }

    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AplicarFiltros() override {}
    QString GetTituloRelatorio() override;

private:
    void atualizarAcoes();
    QString tituloId(int registroTitulo) const;
    QWidget *criarInsercoes(int registroTitulo, QWidget *parent);
    TTitulosProgramadosDM *m_dm = nullptr;
    std::unique_ptr<TArquivoPlayer> FArquivoAutomacao;
    // The titles that have insertions on the day, read with the insertions.
    QSet<QString> m_titulosComInsercoes;
    QPointer<TGridView> m_insercoesAtual;
};
