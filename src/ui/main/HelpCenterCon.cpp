#include "HelpCenterCon.h"

#include "BaseMain.h"
#include "HelpCenter.h"

#include "core/ParamManager.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The page's console messages name the script's address, which for the sign-in page holds the
// token: they are not passed to the program's log.
class THelpCenterPagina : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
};

} // namespace

TFormHelpCenterCon::TFormHelpCenterCon(QUrl endereco, QString pastaDados, QWidget *owner)
    : TFormBase(owner), m_endereco(std::move(endereco)), m_pastaDados(std::move(pastaDados))
{
    setObjectName(QStringLiteral("TFormHelpCenterCon"));
    setWindowTitle(QStringLiteral("Help Center"));
    setProperty("iconeAba", QStringLiteral("help-contents"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One profile per user and company folder, named after it, so two users of one machine
    // never share cookies.
    const QString nome = QStringLiteral("HelpCenter-") + QString::number(qHash(m_pastaDados), 16);
    m_profile = new QWebEngineProfile(nome, this);
    m_profile->setPersistentStoragePath(m_pastaDados);
    m_profile->setCachePath(m_pastaDados + QStringLiteral("Cache"));
    // The sign-in address carries the token: nothing keyed by it goes to disk.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("Navegador"));
    m_view->setPage(new THelpCenterPagina(m_profile, m_view));
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_profile->clearAllVisitedLinks();
        emit carregado(ok);
    });
}

TFormHelpCenterCon::~TFormHelpCenterCon()
{
    // The page goes before its profile.
    delete m_view;
    m_view = nullptr;
}

void TFormHelpCenterCon::FormShow()
{
    TFormBase::FormShow();
    if (m_navegou)
        return;
    m_navegou = true;
    QDir().mkpath(m_pastaDados);
    m_view->setUrl(m_endereco);
}

void RegistrarHelpCenterCon()
{
    TBaseMainForm::RegistrarTela(TBaseMainForm::TelaHelpCenter, [](TBaseMainForm &principal) {
        TParamManager &params = GetParamManager();
        const auto valor = [&params](const QString &nome) {
            return params.HasParam(nome) ? params.GetParamValue(nome).toString() : QString();
        };
        const QUrl endereco =
            THelpCenter::URLSessao(valor(QStringLiteral("PalistoAPIURL")), valor(QStringLiteral("PalistoAPIKey")),
                                   principal.UsuarioHelpCenter());
        const QString pasta =
            THelpCenter::PastaArquivosUsuario(params.AppDataFolder(), params.CompanyID(), params.UserID());
        principal.AdicionarForm(new TFormHelpCenterCon(endereco, pasta));
    });
}

#include "moc_HelpCenterCon.cpp"
