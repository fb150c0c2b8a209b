#include "PrincModulos.h"

#include "AnotaFlutua.h"
#include "IntegracaoFactory.h"
#include "LogExportacaoPendenteFrame.h"

#include "core/EmailSettings.h"
#include "core/IntercomSessao.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/RestClient.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TFormPrincModulo::TFormPrincModulo(const QString &caption, std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TBaseMainForm(std::move(sessao), owner)
{
    setProperty("designCaption", caption);
}

void TFormPrincModulo::CriarFrameExportacaoPendente()
{
    m_frameExportacao = new TFrameLogExportacaoPendenteFrame(this);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(box->indexOf(PageControl), m_frameExportacao);
    // The playout consults of these windows. "Cadastros" is made first so that it stays the
    // first group of the menu (hidden while empty).
    ObterMenuCategoria(QStringLiteral("&Cadastros"));
    QMenu *consultas = ObterMenuCategoria(QStringLiteral("Consultas"));
    consultas->addAction(ActionAutomacaoLog);
    consultas->addAction(ActionLogExportacao);
}

void TFormPrincModulo::EmpresaTrocada()
{
    TBaseMainForm::EmpresaTrocada();
    if (m_frameExportacao)
        m_frameExportacao->Atualizar();
}

TFormPrincipal::TFormPrincipal(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Comercial"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    criarAcoesComercial();
    CriarFrameExportacaoPendente();
    TimerImportarIrradiacao->start();
}

TFormPrincMusical::TFormPrincMusical(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormPrincModulo(QStringLiteral("Musical"), std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincMusical"));
    CriarFrameExportacaoPendente();
}

void TFormPrincMusical::EmpresaTrocada()
{
    if (GetIntegracaoFactory().ImportarIrradiacaoMusical())
        TimerImportarIrradiacao->start();
    else
        TimerImportarIrradiacao->stop();
    TFormPrincModulo::EmpresaTrocada();
}

std::unique_ptr<TBaseMainForm> CriarFormPrincipal(const TModulo &modulo, std::shared_ptr<ISessaoPrincipal> sessao)
{
    switch (modulo.numero) {
    case 1: return std::make_unique<TFormPrincMusical>(std::move(sessao));
    case 2: return std::make_unique<TFormPrincipal>(std::move(sessao));
    case 3: return std::make_unique<TFormPrincOuvintes>(std::move(sessao));
    case 4: return std::make_unique<TFormPrincJornalismo>(std::move(sessao));
    case 5: return std::make_unique<TFormPrincLocutor>(std::move(sessao));
    case 6: return std::make_unique<TFormPrincGravacao>(std::move(sessao));
    case 7: return std::make_unique<TFormPrincFinanceiro>(std::move(sessao));
    default: return nullptr;
    }
}

void RegistrarModulosPrincipais()
{
    RegistrarAnotaFlutua();
    // The listener web service's address and token (secret): the help centre and attachments.
    RegistrarDeclaracoes(GetParamManager(), TRestClientConfigurador::declaracoes());
}

#include "moc_PrincModulos.cpp"
