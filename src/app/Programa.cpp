#include "Programa.h"

#include "FiltroExcecoes.h"

#include "audio/ArquivoPlayer.h"
#include "core/DmEmpresa.h"
#include "core/OrbentaLibArquivos.h"
#include "report/CustomReport.h"
#include "report/PrintControlWrapper.h"
#include "ui/aparencia/IconesTema.h"
#include "ui/controles/EditData.h"
#include "ui/MessageBoxes.h"
#include "ui/mail/EnviarEmail.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TPrograma::TPrograma(QApplication &app) : m_app(app), m_filtro(std::make_unique<TFiltroExcecoesPrograma>())
{
    // One filter decides what the user sees of every failure, from the start-up on.
    m_filtro->Instalar();
    // The program speaks Portuguese whatever the system's locale: dates, numbers and day names
    // of every screen, and the texts of Qt's own dialogs and editors.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    carregarTraducoes();
    // Dates are typed the same way in every date editor, bound or not.
    InstalarDigitacaoDeDatas(app);
    // Icons of bars, menus and tabs: the desktop's theme, the installed one where it has none.
    TIconesTema::Iniciar();
    // The consults print their grids through the report engine.
    TPrintControlWrapper::Registrar();
    TPrintControlWrapper::SetFonteNomeEmpresa([] { return TDmEmpresa::NomeEmpresaImpressao(); });
    // A report's mail button opens the compose-and-send dialog with the report's PDF attached.
    TCustomDmReport::setMailer([](const TReportMailAttachment &anexo) {
        TFormEnviarEmail dialogo(QApplication::activeWindow());
        if (!anexo.enderecoDestinatario.isEmpty())
            dialogo.AdicionarDestinatario(anexo.enderecoDestinatario, anexo.nomeDestinatario, {});
        dialogo.SetAssunto(anexo.assunto);
        dialogo.SetCopiaRemetente(true);
        dialogo.Anexar(anexo.path);
        dialogo.exec();
    });
    // A folder the desktop's trash cannot take is deleted for good only when the user agrees.
    DefinirPerguntaExclusaoDefinitiva([](const QString &pasta) {
        return Confirmar(
            QStringLiteral(
                "Não foi possível enviar a pasta \"%1\" para a lixeira.\r\nDeseja excluí-la definitivamente?")
                .arg(QDir::toNativeSeparators(pasta)));
    });
    // An audio file name refused while it is resolved (a path the rules do not accept).
    TArquivoPlayer::DefinirAvisoRecusa([](const QString &mensagem) { MostrarErro(mensagem); });
    m_startup = std::make_unique<TStartup>();
}

TPrograma::~TPrograma()
{
    Finalizar();
    for (const auto &t : m_traducoes)
        QCoreApplication::removeTranslator(t.get());
}

void TPrograma::carregarTraducoes()
{
    // Debian's Qt translations (qt6-translations-l10n); without them Qt's texts stay English.
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogo : {"qtbase"}) {
        auto tradutor = std::make_unique<QTranslator>();
        if (tradutor->load(QLocale(), QString::fromLatin1(catalogo), QStringLiteral("_"), pasta)
            && QCoreApplication::installTranslator(tradutor.get()))
            m_traducoes.push_back(std::move(tradutor));
    }
}

bool TPrograma::Iniciar(const TModulo &modulo)
{
    return m_startup->Iniciar(m_app, modulo);
}

int TPrograma::Executar(const TModulo &modulo)
{
    if (!Iniciar(modulo))
        return CodigoSaida();
    return m_app.exec();
}

void TPrograma::Finalizar()
{
    if (m_startup)
        m_startup->Finalizar();
}
