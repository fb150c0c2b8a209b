#pragma once

// TDmMaterial is the materials register: each commercial spot of a client (description, text,
// audio file, time in frames, format, and its state in the recording workflow), the companies
// it is available in, the live broadcasts logged against it and the contracts that use it.
// A new material is recorded at once when the station does not use the recording workflow
// ("UtilizarGravacao"), its file named by the prefix setting and the server counter; it must
// stay available in at least one company, and withdrawing it from a company asks first
// (MsgMaterialRemovidoDaEmpresa, answered by TMaterialConfirmacaoRemocaoEmpresa).
//
//   TDmMaterial dm;
//   dm.CarregarGravar();                     // what the studio still has to record
//   dm.Rejeitar("Locução fora do tom");

#include "core/CustomDM.h"

#include <functional>
#include <memory>

class TArquivoPlayer;
class TDMFormato;

namespace MaterialDireitos {
inline constexpr int AlterarHorariosIrradiados = 12; // "Comercial - Alterar Horários Irradiados"
inline constexpr int ModuloLocutor = 5;
} // namespace MaterialDireitos

class TDmMaterial : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmMaterial(QObject *owner = nullptr);
    ~TDmMaterial() override;

    TQueryDataSet *cdsTextos = nullptr;
    TQueryDataSet *cdsIrradiacao = nullptr;
    TQueryDataSet *cdsMaterialEmpresa = nullptr;
    TQueryDataSet *cdsMaterialContratos = nullptr;
    TQueryDataSet *cdsTextosManual = nullptr;

    // Runs before the broadcasts open (screens narrow them further).
    std::function<void()> OnIrradiacaoBeforeOpen;

    void CarregarGravar();
    void CarregarGravados();
    void CarregarRejeitados();
    void CarregarContratos();
    // The materials of the company's titles on that day (the manual insertion's choice), each
    // with its situation ("Inativo", "Rejeitado", "Vencido", "Gravar", "Antecipado", "No Ar").
    void CarregarTextosManual(TDateTime data);
    // The company rows of the material; for a material not stored yet, one row per company
    // the user may work in, none available.
    void CarregarEmpresas(const QString &materialId);
    QString NomeSugerido();
    QString MontarPrefixoArquivo();
    void CompartilharMaterialNaEmpresa(const QString &EmpresaID, bool Disponivel);
    bool EmpresaModificada();
    void Duplicar();
    void Rejeitar(const QString &Motivo);
    void Regravar();
    void CancelarGravacao();
    // Plays the material's file from the materials' folder ("CAMINHO_COM"), checked first.
    void Reproduzir();
    // The same for any material's file code, through the given audio object (the screens that
    // list insertions have their own).
    static void ReproduzirArquivo(TArquivoPlayer &audio, const QString &arquivo);
    // The playout system's audio object of the current material: folder "CAMINHO_COM", name
    // ARQUIVO. Made by the installation's adapter with the module, "PlayerRemoto" read then.
    TArquivoPlayer &PrepararAudio();
    void RegistrarLeituraMaterialAoVivo();
    // Stores the material with its company rows and broadcasts in one call.
    int Gravar();

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

private:
    void novoMaterial(TDataSet &ds);
    void antesDeGravar(TDataSet &ds);
    void depoisDeGravar(TDataSet &ds);
    void formatoAlterado(TField &formato);
    void clienteAlterado(TField &cliente);
    void verificarDisponibilidade();
    TDMFormato &formatos();
    void definirSomenteLeitura(TField &f, const TVariant &valor);
    void criarTextosManual();

    std::unique_ptr<TDMFormato> FFormatos;
    std::unique_ptr<TArquivoPlayer> FAudio;
};

// The question asked when a material is withdrawn from a company; subscribed once at start to
// MsgMaterialRemovidoDaEmpresa. A refusal aborts the post silently.
class TMaterialConfirmacaoRemocaoEmpresa : public QObject
{
    Q_OBJECT

public:
    static inline const QString Texto = QStringLiteral(
        "Ao remover o material de uma empresa:\r\n\r\n"
        "1 - Qualquer calhau que use esse material será excluído;\r\n"
        "2 - O material será removido de qualquer contrato que estiver associado;\r\n"
        "3 - Se o material estiver programado em inserções futuras, essas inserções ficarão sem material.\r\n\r\n"
        "Confirma?");

    // pergunta(texto) answers true to go on; the program's asks with the warning dialog
    // ("Remover Material" / "Cancelar").
    explicit TMaterialConfirmacaoRemocaoEmpresa(std::function<bool(const QString &texto)> pergunta,
                                                QObject *parent = nullptr);
    ~TMaterialConfirmacaoRemocaoEmpresa() override;

    void Confirmar(QObject *sender);

private:
    std::function<bool(const QString &)> m_pergunta;
};
