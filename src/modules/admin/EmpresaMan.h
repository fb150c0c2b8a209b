#pragma once

// The company's edit form: the company's details and logo, its billing links (companies and
// categories it bills under) and the invoice settings of the company being edited. The invoice
// model, the rates and the station id are locked; Ctrl+Shift+F5 unlocks them for a user with
// full access, the right the server checks on those settings as well. Opening the billing tab
// saves the company first (and keeps it in edit), so that its links refer to a stored record.
//
//   GetModuleManager().GetModule<TEmpresaModule>().Editar(empresaId);

#include "ui/forms/BaseEditDx.h"

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TConfiguracoesEmpresa;
class TDataSetModel;
class TDmEmpresaFaturamento;

class TFormEmpresaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEmpresaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormEmpresaMan() override;

    QLineEdit *EditNome = nullptr;
    QLineEdit *EditPraca = nullptr;
    // "Pessoa:": the company's own person, through the clients feature when registered.
    class TFrameLookupV2 *FramePessoa = nullptr;
    QCheckBox *CheckAtiva = nullptr;
    QLabel *ImagemLogo = nullptr;
    QLineEdit *EditPalistoStationID = nullptr;
    QWidget *TabFaturamento = nullptr;
    QTableView *GridFaturamento = nullptr;
    QAction *ActionAdicionar = nullptr;
    QLabel *LabelSemVinculos = nullptr;
    static inline const QString TextoSemVinculos = QStringLiteral(
        "Nenhum vínculo de faturamento. Os contratos desta empresa só podem ser faturados depois que um vínculo for "
        "adicionado aqui (\"Adicionar\"): a empresa onde faturar e a categoria financeira de receita, do cadastro "
        "de categorias do módulo Financeiro.");
    QAction *ActionEditar = nullptr;
    QAction *ActionRemover = nullptr;
    QCheckBox *CheckNFSC = nullptr;
    QCheckBox *CheckNFCOM = nullptr;
    QDoubleSpinBox *EditPisPasep = nullptr;
    QDoubleSpinBox *EditCofins = nullptr;
    QGroupBox *GroupNFCom = nullptr;
    QLineEdit *EditSerieNFCom = nullptr;
    QGroupBox *GroupCertificado = nullptr;
    QLabel *LabelCertificado = nullptr;
    QPushButton *ButtonSelecionarCertificado = nullptr;
    QAction *ActionPermitirAlterarCamposDesativados = nullptr;

    TDmEmpresaFaturamento *Faturamento() const { return m_faturamento; }
    void SetDataModule(TCustomDM *value) override;

    // Loads a logo file: at most 150x150 pixels, else EValidationError naming its size.
    void CarregarLogo(const QString &arquivo);
    void LimparLogo();
    // "Adicionar" and "Editar" of the billing tab: the link dialog, stored on the server by its OK.
    void AdicionarVinculo();
    void EditarVinculo();
    // "Remover" of the billing tab: asks, then deletes the selected links (else the current one).
    void RemoverVinculos();
    // "Selecionar Certificado": a PKCS#12 file and its password, checked by reading it; kept
    // (path, secret password) by OK.
    void SelecionarCertificado(const QString &arquivo, const QString &senha);
    // The file and password prompts, replaced by tests: false when the user gives up.
    using TPedirCertificado = std::function<bool(QWidget *parent, QString &arquivo, QString &senha)>;
    static TPedirCertificado &PedirCertificado();
    // Ctrl+Shift+F5; refused without full access.
    void PermitirAlterarCamposDesativados();
    void AplicarVisibilidadeNFCom();
    bool CamposDesbloqueados() const { return m_desbloqueado; }

    // Who has full access; the session's rights in the program, replaced by tests.
    static std::function<bool()> &AcessoTotal();

protected:
    void FormShow() override;
    void AposGravar() override;

private:
    void lerConfiguracoes();
    void mostrarCertificado(const QString &texto);
    void aplicarBloqueio();
    void atualizarAcoesVinculos();
    void abrirVinculo(bool novo);

    TDmEmpresaFaturamento *m_faturamento = nullptr;
    TDataSetModel *m_links = nullptr;
    std::unique_ptr<TConfiguracoesEmpresa> m_configuracoes;
    bool m_desbloqueado = false;
    int m_abaAnterior = 0;
    bool m_voltandoAba = false;
    bool m_gravandoParaFaturamento = false;
    // A certificate chosen in this edit, written by OK (the password only then).
    QString m_certificadoArquivo;
    QString m_certificadoSenha;
    QString m_certificadoSerie;
    bool m_certificadoNovo = false;
};
