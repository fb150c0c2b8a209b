#pragma once

// The main windows of the modules, on TBaseMainForm: each names its module's title and lists
// the features registered for it. The commercial and music windows show the pending-export
// strip above their tabs and run the broadcast-log import: the commercial one always, the music
// one when the playout adapter imports music logs. Their own menus grow with their subsystems.
//
//   std::unique_ptr<TBaseMainForm> w = CriarFormPrincipal(ModuloAtualInfo(), sessao);
//   w->showMaximized();

#include "BaseMain.h"

#include <QDate>

struct TModulo;
class TFrameLogExportacaoPendenteFrame;

class TFormPrincModulo : public TBaseMainForm
{
    Q_OBJECT

public:
    TFormPrincModulo(const QString &caption, std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    TFrameLogExportacaoPendenteFrame *FrameLogExportacaoPendente() const { return m_frameExportacao; }

protected:
    // The pending-export strip above the tabs (commercial and music windows).
    void CriarFrameExportacaoPendente();
    void EmpresaTrocada() override;

private:
    TFrameLogExportacaoPendenteFrame *m_frameExportacao = nullptr;
};

// "comercial". Its schedule actions open what the commercial module registers with
// RegistrarTela under the names below (an action whose screen is not registered stays hidden):
// the day's editor, the deletion of a day, the generator, the print dialog, the broadcast
// verification, the break lists and the vignette and filler registers, and the consults.
class TFormPrincipal : public TFormPrincModulo
{
    Q_OBJECT
public:
    explicit TFormPrincipal(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    static inline const QString TelaAbrirProgramacao = QStringLiteral("AbrirProgramacaoComercial");
    static inline const QString TelaExcluirProgramacao = QStringLiteral("ExcluirProgramacaoComercial");
    static inline const QString TelaGerarProgramacao = QStringLiteral("TFormProgComGerar");
    static inline const QString TelaImprimir = QStringLiteral("TFormProgComImprimir");
    static inline const QString TelaConferir = QStringLiteral("TFormVerificarIrradiacao");
    static inline const QString TelaListasBreak = QStringLiteral("TFormListaBreakCon");
    static inline const QString TelaVinhetas = QStringLiteral("TFormVinhetaCon");
    static inline const QString TelaCalhaus = QStringLiteral("TFormCalhauCon");
    static inline const QString TelaTitulosProgramados = QStringLiteral("TFormTitulosProgramados");
    static inline const QString TelaCidades = QStringLiteral("TCidadeComercialModule");
    static inline const QString TelaLocutores = QStringLiteral("TFormLocutorCon");
    static inline const QString TelaRamos = QStringLiteral("TRamoModule");

    QAction *ActionAbrirProgramacao = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionConferir = nullptr;
    QAction *ActionExportar = nullptr;
    QAction *ActionGerarProgramacao = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionListasBreak = nullptr;
    QAction *ActionVinheta = nullptr;
    QAction *ActionCalhaus = nullptr;
    QAction *ActionPainelFinanceiro = nullptr;
    QAction *ActionTitulosProgramados = nullptr;
    QAction *ActionCidades = nullptr;
    QAction *ActionLocutores = nullptr;
    QAction *ActionRamos = nullptr;
    // The consults, in menu order (each opens the screen registered under its action's
    // "tela" property).
    QList<QAction *> AcoesConsultas;

    // The day the export dialog opens on: the day of the current tab's schedule editor (a
    // form with a valid "Data" property), else today.
    QDate DiaExportacao() const;
    void Exportar();
    // "Verificar Irradiação...": refused while a broadcast-log import runs.
    void Conferir();
    // "Importar Comprovante de Irradiação": the import at once, besides the 30-minute timer.
    void ImportarIrradiacao();
    QAction *ActionImportarIrradiacao = nullptr;

protected:
    void ConfigurarAcoes() override;

private:
    void criarAcoesComercial();
};

// "musical": its "Programação" menu opens the screens the music module registers
// (RegistrarTela): "Abrir", "Copiar" (right 86), "Excluir", "Exportar..." and "Painel", which
// also opens after every company switch; the module's features "Gerar" and "Imprimir" join it.
class TFormPrincMusical : public TFormPrincModulo
{
    Q_OBJECT
public:
    explicit TFormPrincMusical(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    static constexpr int DireitoCopiaProgramacao = 86;
    static const QString IdModuloCDs;
    QAction *ActionAbrirProgramacao = nullptr;
    QAction *ActionCopiarProgramacao = nullptr;
    QAction *ActionExcluirProgramacao = nullptr;
    QAction *ActionExportarProgramacao = nullptr;
    QAction *ActionPainel = nullptr;
    QAction *ActionModelos = nullptr;

protected:
    void EmpresaTrocada() override;
    void ConfigurarAcoes() override;

private:
    // "Programação" in the order Gerar (Ctrl+G), Abrir, Copiar, Excluir, Imprimir (Ctrl+P),
    // ECAD, Exportar..., Painel; the tool bar Abrir, Gerar | Músicas, Listas de Trabalho,
    // Perfis Musicais, Modelos (the features that ask for the tool bar).
    void ordenarMenuETools();

    QHash<QAction *, QString> m_telas;
    bool m_ordenado = false;
};

#define ORBENTA_FORM_PRINC(Classe, Caption)                                                                            \
    class Classe : public TFormPrincModulo                                                                             \
    {                                                                                                                  \
        Q_OBJECT                                                                                                       \
    public:                                                                                                            \
        explicit Classe(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr)                            \
            : TFormPrincModulo(QStringLiteral(Caption), std::move(sessao), owner)                                      \
        {                                                                                                              \
            setObjectName(QStringLiteral(#Classe));                                                                    \
        }                                                                                                              \
    };

ORBENTA_FORM_PRINC(TFormPrincOuvintes, "Ouvintes")

#undef ORBENTA_FORM_PRINC

// "jornalismo": on its first show and after each company switch the texts consult the newsroom
// registers (RegistrarTela "TFormJornalismoCon") opens, then the help centre's tab, when there
// is one, comes to front.
class TFormPrincJornalismo : public TFormPrincModulo
{
    Q_OBJECT
public:
    explicit TFormPrincJornalismo(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

protected:
    void EmpresaTrocada() override;
};

// The main window of the module (by its number), and the features every module lists. The
// administration's (TFormPrincAdmin), the finance module's (TFormPrincFinanceiro) and the
// recording module's (TFormPrincGravacao) and the announcer's (TFormPrincLocutor) windows belong
// to their own modules: null for numbers 5, 6, 7 and 8.
std::unique_ptr<TBaseMainForm> CriarFormPrincipal(const TModulo &modulo, std::shared_ptr<ISessaoPrincipal> sessao);
void RegistrarModulosPrincipais();
