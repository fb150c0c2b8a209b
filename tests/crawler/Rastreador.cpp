/*
 * Walks the menus and tool bar of a main window, triggers their entries and explores the tabs and
 * windows that open, recording faults on the way. PercorrerMenus leads through visitarEntrada and
 * percorrerTela to clicarAcaoDaTela, while a timer runs responder beside them, because triggering
 * an action that opens a modal window does not return until that window is answered. Both sides
 * share the context put before faults, the mode for the next window and the counters that tell
 * whether an entry opened something. Qt warnings arrive through a process-wide handler, to be
 * installed before the crawl starts.
 */
#include "Rastreador.h"

#include "../journey/JornadaApoio.h"

#include "core/CampoDuracao.h"
#include "data/DataSet.h"
#include "data/Field.h"
#include "ui/forms/DataBinding.h"
#include "ui/main/BaseMain.h"
#include "ui/main/FormTabSheet.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace rastreio {

namespace {

// Guards the list below, since Qt calls the message handler from whichever thread logs the
// message.
QMutex mutexAvisos;
QStringList avisos;
// The handler that was in place before, called by capturar so that messages still reach their
// usual output.
QtMessageHandler anterior = nullptr;

// The offscreen platform's notes about what it cannot do are no faults of the program.
bool avisoDaPlataforma(const QString &aviso)
{
    return aviso.startsWith(QLatin1String("This plugin does not support"));
}

// The text is stored before the previous handler runs, because a fatal message ends the program.
// The lock is released by then, so that handler runs without holding it.
void capturar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if ((tipo == QtWarningMsg || tipo == QtCriticalMsg || tipo == QtFatalMsg) && !avisoDaPlataforma(texto)) {
        QMutexLocker trava(&mutexAvisos);
        avisos << texto;
    }
    if (anterior)
        anterior(tipo, contexto, texto);
}

// Qt marks the shortcut letter with an ampersand: "&Salvar" becomes "Salvar", which can then be
// compared or logged.
QString semAtalho(QString texto)
{
    return texto.remove(u'&');
}

// Labels on hidden pages are included too, as the search does not look at visibility. Each plain
// text editor is cut at 1500 characters so that a long report does not flood the list.
QString textoDaJanela(QWidget *w)
{
    QStringList partes;
    for (auto *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            partes << l->text();
    for (auto *e : w->findChildren<QPlainTextEdit *>())
        partes << e->toPlainText().left(1500);
    return partes.join(u" | ");
}

// Compares the whole text, ignoring case, shortcut marks and outer spaces: "&salvar" matches
// "Salvar", but "Salvar como" does not.
bool textoEm(const QString &texto, std::initializer_list<const char *> textos)
{
    const QString t = semAtalho(texto).trimmed();
    return std::any_of(textos.begin(), textos.end(),
                       [&](const char *c) { return t.compare(QString::fromUtf8(c), Qt::CaseInsensitive) == 0; });
}

// Object names are tried first, in the order given, and captions are a fallback for forms that
// name their buttons otherwise. Hidden or disabled buttons are passed over, so a button on a tab
// that is not showing is not found. Returns null when nothing fits.
QPushButton *botao(QWidget *form, std::initializer_list<const char *> nomes, std::initializer_list<const char *> textos)
{
    const auto usavel = [](QPushButton *b) { return b->isVisible() && b->isEnabled(); };
    for (const char *nome : nomes)
        for (auto *b : form->findChildren<QPushButton *>(QString::fromLatin1(nome)))
            if (usavel(b))
                return b;
    for (auto *b : form->findChildren<QPushButton *>())
        if (usavel(b) && textoEm(b->text(), textos))
            return b;
    return nullptr;
}

// A screen's own action that would close it or leave the program: the crawl closes screens itself.
bool fechaTela(QAction *a)
{
    return textoEm(a->text(), {"Fechar", "Sair", "Sair do sistema"})
           || a->objectName().contains(QStringLiteral("Fechar"));
}

// The rank used to sort a screen's actions, lowest first: search, new, edit, the rest, delete.
// Tests run from top to bottom and the first match wins. Deletes come last so that the other
// actions still have records to work on. The match is case-sensitive and looks at both object name
// and caption.
int ordem(QAction *a)
{
    const QString nome = a->objectName() + u' ' + semAtalho(a->text());
    // The search first, so that the screen's list holds the records the other actions work on.
    if (nome.contains(QStringLiteral("Pesquisar")))
        return -1;
    if (nome.contains(QStringLiteral("Novo")) || nome.contains(QStringLiteral("Incluir"))
        || nome.contains(QStringLiteral("Adicionar")))
        return 0;
    if (nome.contains(QStringLiteral("Editar")) || nome.contains(QStringLiteral("Alterar")))
        return 1;
    if (nome.contains(QStringLiteral("Excluir")) || nome.contains(QStringLiteral("Remover"))
        || nome.contains(QStringLiteral("Apagar")))
        return 3;
    return 2;
}

// Goes through the rank and not the name, so an action that mentions both a search and a new
// record counts as a search.
bool ehNovo(QAction *a)
{
    return ordem(a) == 0;
}

// A valid value for a text editor: of its bound field's type when it has one.
QString valorPara(QLineEdit *edit, int numero)
{
    // The binding is looked up as a child object of the editor; an editor without one falls
    // through to the choices at the end.
    if (auto *ligacao = edit->findChild<TFieldBinding *>(); ligacao && ligacao->Field()) {
        // A duration typed as a person does, digits alone: two minutes.
        if (CampoDuracao(*ligacao->Field()))
            return QStringLiteral("000200");
        switch (ligacao->Field()->DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftFMTBcd: return QString::number(numero);
        case TFieldType::ftDate:
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp: return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        case TFieldType::ftTime: return QStringLiteral("08:00");
        case TFieldType::ftFixedChar:
            // A code of one or two characters has no room for the generic text. Longer fixed
            // fields go on to the validator test and the text below.
            if (ligacao->Field()->Size() <= 2)
                return QStringLiteral("1");
            break;
        default: break;
        }
    }
    // A validator may refuse letters, so a bare number is the better guess here.
    if (edit->validator())
        return QString::number(numero);
    // The running number keeps typed names distinct, so records that must not repeat a name can be
    // kept.
    return QStringLiteral("Rastreio %1").arg(numero);
}

// A new record's duration starts at zero ("00:00:00"), which a person types over.
bool duracaoZerada(QLineEdit *edit)
{
    auto *ligacao = edit->findChild<TFieldBinding *>();
    TField *f = ligacao ? ligacao->Field() : nullptr;
    // A null field is not a zero duration: its editor is expected to be empty, which preencher
    // tests separately.
    return f && CampoDuracao(*f) && !f->IsNull() && f->AsInteger() == 0;
}

// What a typed number, amount, date or duration must have become in its field; empty when it
// holds it (or the editor is no such field's, or a rule of the screen replaced the value).
QString lidoDiferente(QLineEdit *edit, const QString &digitado)
{
    // Called right after typing, while the dataset is still being edited. In another state, or
    // with a null field, there is nothing to compare and the empty result means no fault.
    auto *ligacao = edit->findChild<TFieldBinding *>();
    TField *f = ligacao ? ligacao->Field() : nullptr;
    if (!f || f->IsNull() || !f->DataSet()
        || (f->DataSet()->State() != TDataSetState::dsEdit && f->DataSet()->State() != TDataSetState::dsInsert))
        return {};
    bool igual = true;
    if (CampoDuracao(*f)) {
        // The typed digits go through the same kind of conversion before comparing, since "000200"
        // is not itself the number stored.
        igual = f->AsInteger() == DuracaoDigitada(digitado);
    } else {
        switch (f->DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: igual = f->AsInteger() == digitado.toLongLong(); break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        // qFuzzyCompare works relative to the size of its arguments and is unreliable at zero,
        // hence the 1 added to both sides: 0 against 0 is compared as 1 against 1.
        case TFieldType::ftFMTBcd: igual = qFuzzyCompare(f->AsFloat() + 1, digitado.toDouble() + 1); break;
        case TFieldType::ftDate:
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp:
            // The time of day is left out, as just a date was typed.
            igual = f->AsDateTime().toDateTime().date() == QDate::fromString(digitado, QStringLiteral("dd/MM/yyyy"));
            break;
        // Texts and plain times are not compared, so a screen may reformat them freely.
        default: return {};
        }
    }
    return igual ? QString()
                 : QStringLiteral("\"%1\" digitado em \"%2\" ficou \"%3\"")
                       .arg(digitado, f->DisplayLabel(), f->DisplayText());
}

} // namespace

// To be called once: a second call would store capturar as its own predecessor, and each message
// would then call it without end.
void InstalarCapturaAvisos()
{
    anterior = qInstallMessageHandler(capturar);
}

// Returns a copy taken under the lock, so callers can go through it while other threads still log.
// Entries are never removed, so a size noted earlier remains a valid starting index for what came
// later.
QStringList AvisosCapturados()
{
    QMutexLocker trava(&mutexAvisos);
    return avisos;
}

bool AvisoDeFalha(const QString &aviso)
{
    // The pattern is built once and matched anywhere in the text, ignoring case, so short words
    // such as "null" also match inside longer ones.
    static const QRegularExpression falhas(
        QStringLiteral(
            "QObject::connect|No such (signal|slot)|null|nullptr|Cannot (find|open|create)|invalid (model|index)|"
            "wrong model|QAbstractItemView|QSortFilterProxyModel|QHeaderView|QWidget::|QLayout|QAction|ASSERT|"
            "not found|não encontrad"),
        QRegularExpression::CaseInsensitiveOption);
    return falhas.match(aviso).hasMatch();
}

bool MensagemDeFalha(const QString &texto)
{
    // Aimed at the texts of message boxes: errors of the program itself, such as "Field 'NOME' not
    // found", as opposed to a rule of a screen telling the user what is missing.
    static const QRegularExpression falhas(
        QStringLiteral(
            "Campo não encontrado|Field '.*' not found|Conjunto de dados fechado|Dataset (not|is not) (open|active)|"
            "Assert|EAssertionFailed|Exceção desconhecida|Access violation|sem módulo|Classe de formulário inválida|"
            "Erro de comunicação com o servidor|Um componente necessário|not implemented|não implementad|"
            "Provider .* not found|Provedor .* não|Unknown (provider|method)|no such (table|column)|SQL (logic )?error|"
            "syntax error|constraint failed|Parâmetro não encontrado|Parameter .* not found|List index out of bounds|"
            "Invalid (variant|pointer|class)|Classe não registrada"),
        QRegularExpression::CaseInsensitiveOption);
    return falhas.match(texto).hasMatch();
}

TRastreador::TRastreador(TBaseMainForm &janela, QString modulo, QString passagem, const QString &diario)
    : m_janela(janela), m_modulo(std::move(modulo)), m_passagem(std::move(passagem))
{
    // An empty path means no diary; registrar then keeps its lines in memory alone.
    if (!diario.isEmpty()) {
        QDir().mkpath(QFileInfo(diario).absolutePath());
        m_diario.setFileName(diario);
        m_diario.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // The folder that the answer to a directory dialog will pick, created ahead because the dialog
    // expects an existing one.
    QDir(m_pastaArquivos.path()).mkpath(QStringLiteral("pasta"));
    // A window is answered once the program waits for input on it: after its event loop went
    // to wait (aboutToBlock) with no handler processing events from inside itself since (awake).
    QAbstractEventDispatcher *laco = QAbstractEventDispatcher::instance();
    // Both connections are kept so that the destructor can cut them; the dispatcher belongs to the
    // thread and lives on after the crawl.
    m_aoBloquear = connect(laco, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_ocioso = true; });
    m_aoAcordar = connect(laco, &QAbstractEventDispatcher::awake, this, [this] { m_ocioso = false; });
    connect(&m_timer, &QTimer::timeout, this, &TRastreador::responder);
    m_timer.start(10);
    // Qt finds the slot by its name at run time, so renaming abrirUrl has to be done here as well.
    // Links are then counted instead of starting a browser or mail program.
    for (const char *esquema : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "abrirUrl");
}

TRastreador::~TRastreador()
{
    // The handlers are registered for the whole process and point at this object, so they go when
    // it does.
    for (const char *esquema : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    disconnect(m_aoBloquear);
    disconnect(m_aoAcordar);
}

// Installed on a modal window at its first answer. Hiding it sets the attempts back to zero, so a
// dialog object that is reused starts over and is not taken for one that refuses to close. The
// event itself is passed on.
bool TRastreador::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::Hide)
        objeto->setProperty("rastreioTentativas", 0);
    return QObject::eventFilter(objeto, evento);
}

// The counter lets visitarEntrada accept an entry whose whole effect is to open a link.
void TRastreador::abrirUrl(const QUrl &url)
{
    ++m_urlsAbertas;
    registrar(QStringLiteral("    abre no sistema: ") + url.toString());
}

// The stored fault carries module, pass and place, since it is read away from its surroundings;
// the diary line needs none of that because it follows the step it belongs to.
void TRastreador::falha(const QString &texto)
{
    const QString linha = m_contexto + QStringLiteral(": ") + texto;
    m_falhas << linha;
    registrar(QStringLiteral("    FALHA: ") + texto);
}

// Flushed line by line, so that after a crash the diary still ends with the step that was running.
void TRastreador::registrar(const QString &linha)
{
    m_visitados << linha;
    if (m_diario.isOpen()) {
        m_diario.write(linha.toUtf8() + '\n');
        m_diario.flush();
    }
}

// Works in three stages: tabs already open at start, then the menu bar, then the tool bar. An
// action found in both bars runs from the menu and is merely noted as visited from the tool bar.
void TRastreador::PercorrerMenus()
{
    assentar(200);
    // The screens the main window opens by itself at start.
    for (int i = 0; i < m_janela.PageControl->count(); ++i) {
        auto *folha = qobject_cast<TFormTabSheet *>(m_janela.PageControl->widget(i));
        QWidget *tela = folha ? folha->Form() : nullptr;
        if (!tela)
            continue;
        const QString aqui = QStringLiteral("[aberta ao iniciar] ") + m_janela.PageControl->tabText(i);
        m_contexto = m_modulo + u'/' + m_passagem + QStringLiteral(" | ") + aqui;
        registrar(aqui);
        registrar(QStringLiteral("    tela: ") + QString::fromLatin1(tela->metaObject()->className()));
        percorrerTela(tela, aqui, 0);
    }
    // Every entry then starts from an empty work area, so that one that shows its open tab
    // again is seen opening it.
    fecharAbasDesde(0, QString(), 0);
    for (QAction *a : m_janela.MenuPrincipal->actions())
        visitarEntrada(a, QString());
    if (m_janela.dxBarManagerToolbar)
        for (QAction *a : m_janela.dxBarManagerToolbar->actions())
            visitarEntrada(a, QStringLiteral("[barra]"));
}

void TRastreador::percorrerMenu(QMenu *menu, const QString &caminho)
{
    // The list is taken first: an entry may rebuild the menu (the company entries).
    const QList<QAction *> acoes = menu->actions();
    // A QPointer turns null when its action is destroyed, so an entry removed by an earlier one is
    // skipped and not called through a dangling pointer.
    QList<QPointer<QAction>> vivas;
    for (QAction *a : acoes)
        vivas << a;
    for (const QPointer<QAction> &a : vivas)
        if (a)
            visitarEntrada(a, caminho);
}

// Decides whether an entry works by comparing the state before and after its trigger. Submenus are
// followed with their path, and just the final entries are triggered and counted.
void TRastreador::visitarEntrada(QAction *acao, const QString &caminho)
{
    if (acao->isSeparator() || !acao->isVisible())
        return;
    const QString texto = semAtalho(acao->text());
    const QString aqui = caminho.isEmpty() ? texto : caminho + QStringLiteral(" > ") + texto;
    if (QMenu *sub = acao->menu()) {
        percorrerMenu(sub, aqui);
        return;
    }
    // ORBENTA_RASTREIO_FILTRO=texto crawls only the entries whose path holds the text (a
    // developer's re-run of one screen; CI sets nothing).
    static const QString filtro = qEnvironmentVariable("ORBENTA_RASTREIO_FILTRO");
    // Comes before the counting, so with a filter set the menu total covers the matching entries
    // alone.
    if (!filtro.isEmpty() && !aqui.contains(filtro, Qt::CaseInsensitive))
        return;
    if (m_visitadas.contains(acao)) {
        registrar(aqui + QStringLiteral(" (visitada)"));
        return;
    }
    // Marked and counted before the enabled test, so a disabled entry counts as an entry of the
    // menu and is not listed twice.
    m_visitadas.insert(acao);
    ++m_entradasMenu;
    m_contexto = m_modulo + u'/' + m_passagem + QStringLiteral(" | ") + aqui;
    registrar(aqui);
    if (!acao->isEnabled()) {
        registrar(QStringLiteral("    desabilitada"));
        return;
    }
    // From here on the state is noted: tab count, current tab, visible windows and counters. It
    // has to be complete before the trigger, because the differences are what tells the entry's
    // effect.
    const int abas = m_janela.PageControl->count();
    QWidget *abaAtual = m_janela.PageControl->currentWidget();
    QSet<QWidget *> janelas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            janelas.insert(w);
    const int modais = m_modaisAbertos;
    const int caixas = m_caixas;
    const int urls = m_urlsAbertas;
    const int avisosAntes = AvisosCapturados().size();
    const int falhasAntes = m_falhas.size();
    // The entry may go while it runs (a company switch rebuilds the company entries).
    const bool marcavel = acao->isCheckable();
    // The open time: until the entry's tab is built (its trigger returned) or its first window
    // came up (noted by the answer to it).
    m_relogioEntrada.start();
    // A non-empty value means the entry's first window has not been timed yet; responderModal
    // notes the time and clears it.
    m_entradaAtual = aqui;
    // If the entry opens a modal window, this call returns after that window closed. The timer
    // answers it meanwhile, from inside the window's own event loop.
    acao->trigger();
    const qint64 ms = m_relogioEntrada.elapsed();
    m_entradaAtual.clear();
    assentar();
    const int abasAgora = m_janela.PageControl->count();
    // An entry whose screen is open already shows that tab again.
    const bool mostrouAba = abasAgora == abas && m_janela.PageControl->currentWidget() != abaAtual;
    if (mostrouAba)
        registrar(QStringLiteral("    mostra a aba aberta: ")
                  + m_janela.PageControl->tabText(m_janela.PageControl->currentIndex()));
    // New tabs are expected at the end, so those from the old count onwards belong to this entry.
    // The upper limit was read before the crawl of the first one and does not move.
    for (int i = abas; i < abasAgora; ++i) {
        auto *folha = qobject_cast<TFormTabSheet *>(m_janela.PageControl->widget(i));
        QWidget *tela = folha ? folha->Form() : m_janela.PageControl->widget(i);
        const QString classe = tela ? QString::fromLatin1(tela->metaObject()->className()) : QStringLiteral("?");
        m_tempos.append({ms, aqui + QStringLiteral(" (") + classe + u')'});
        registrar(QStringLiteral("    tela: ") + classe + QStringLiteral(" \"") + m_janela.PageControl->tabText(i)
                  + u'"');
        if (tela)
            percorrerTela(tela, aqui, 0);
    }
    fecharAbasDesde(abas, aqui, 0);
    fecharJanelasNovas(janelas, aqui);
    const QStringList todos = AvisosCapturados();
    for (int i = avisosAntes; i < todos.size(); ++i) {
        registrar(QStringLiteral("    aviso: ") + todos.at(i));
        if (AvisoDeFalha(todos.at(i)))
            falha(QStringLiteral("aviso do Qt: ") + todos.at(i));
    }
    // Any sign of life will do, such as a tab, a window, a message box or a link. A fault already
    // recorded also counts, so that one broken entry is not reported a second time as opening
    // nothing. Checkable entries are exempt, as they may just switch a setting.
    const bool abriu = abasAgora > abas || mostrouAba || m_modaisAbertos > modais || m_caixas > caixas
                       || m_urlsAbertas > urls || m_falhas.size() > falhasAntes;
    if (!abriu && !marcavel)
        falha(QStringLiteral("a entrada não abre nada"));
}

// Keeps events running for at least the given time, and beyond it while a wait cursor is showing,
// up to 10 seconds in total. With 200 and no wait cursor it returns after about 200 ms; with a
// cursor that never goes away, after 10 seconds.
void TRastreador::assentar(int minimoMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < minimoMs || (QApplication::overrideCursor() && t.elapsed() < 10'000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The tabs are gone through before the actions and once more after them, when the lists may hold
// records. The screen can be destroyed by one of its own actions, so the guarded pointer is tested
// before each further use.
void TRastreador::percorrerTela(QWidget *tela, const QString &caminho, int profundidade)
{
    QPointer<QWidget> vivo(tela);
    assentar(100);
    if (!vivo)
        return;
    jornada::salvarTela(*tela, QString::fromLatin1(tela->metaObject()->className()));
    percorrerAbas(tela, caminho);
    const QList<QAction *> acoes = acoesDaTela(tela);
    QList<QPointer<QAction>> acoesVivas;
    for (QAction *a : acoes)
        acoesVivas << a;
    // A new record begun (and cancelled) before anything else, as the user who opens the screen
    // to add one does; then the search, new records kept, edits, the rest, deletes.
    for (const QPointer<QAction> &a : acoesVivas)
        if (vivo && a && ehNovo(a) && a->isEnabled() && a->isVisible()) {
            // The mode makes the first window this action opens be cancelled. One such action is
            // enough, hence the break; the same action is run again below with its window
            // confirmed.
            clicarAcaoDaTela(tela, a, caminho, profundidade, TModoModal::Cancelar);
            break;
        }
    for (const QPointer<QAction> &a : acoesVivas) {
        if (!vivo)
            return;
        // Visibility and enabling are read when the action's turn comes, because an earlier one,
        // such as a search that found records, may have changed them.
        if (!a || !a->isVisible())
            continue;
        if (!a->isEnabled()) {
            registrar(QStringLiteral("    ação desabilitada: ") + semAtalho(a->text()));
            continue;
        }
        clicarAcaoDaTela(tela, a, caminho, profundidade, TModoModal::Confirmar);
    }
    // The edit of several records at once: every row of the screen's lists selected.
    bool selecionou = false;
    if (vivo)
        for (QAbstractItemView *lista : tela->findChildren<QAbstractItemView *>()) {
            // Lists with fewer than two rows are left out: one selected row is what the ordinary
            // edit above already had.
            const auto modo = lista->selectionMode();
            if (!lista->isVisible() || !lista->model() || lista->model()->rowCount() < 2
                || (modo != QAbstractItemView::ExtendedSelection && modo != QAbstractItemView::MultiSelection))
                continue;
            lista->selectAll();
            selecionou = true;
        }
    if (selecionou)
        for (const QPointer<QAction> &a : acoesVivas)
            if (vivo && a && ordem(a) == 1 && a->isVisible() && a->isEnabled()) {
                registrar(QStringLiteral("    todas as linhas selecionadas"));
                clicarAcaoDaTela(tela, a, caminho, profundidade, TModoModal::Confirmar);
            }
    if (vivo)
        percorrerAbas(tela, caminho);
}

void TRastreador::percorrerAbas(QWidget *tela, const QString &caminho)
{
    // Changing the page runs code of the screen, which may destroy the tab widget, so the pointer
    // is tested on each round. The page that was showing at the start is brought back at the end.
    for (QTabWidget *abas : tela->findChildren<QTabWidget *>()) {
        QPointer<QTabWidget> vivo(abas);
        if (!abas->isVisible())
            continue;
        const int atual = abas->currentIndex();
        for (int i = 0; vivo && i < abas->count(); ++i) {
            if (!abas->isTabEnabled(i) || !abas->isTabVisible(i))
                continue;
            // Set before the page changes, so that a fault raised by showing it names the tab.
            m_contexto = m_modulo + u'/' + m_passagem + QStringLiteral(" | ") + caminho + QStringLiteral(" | aba ")
                         + abas->tabText(i);
            abas->setCurrentIndex(i);
            assentar(30);
        }
        if (vivo)
            abas->setCurrentIndex(atual);
    }
}

// Collects from tool bars, context menus and the remaining actions shown somewhere. The same
// action often appears in several of these, and the set of seen ones keeps it from being run
// twice. Actions without text are skipped, having nothing to log.
QList<QAction *> TRastreador::acoesDaTela(QWidget *tela) const
{
    QList<QAction *> acoes;
    QSet<QAction *> vistas;
    const auto juntar = [&](const QList<QAction *> &lista) {
        for (QAction *a : lista) {
            if (!a || a->isSeparator() || vistas.contains(a) || a->text().isEmpty())
                continue;
            vistas.insert(a);
            if (QMenu *sub = a->menu()) {
                // A submenu is flattened by one level; entries that open a further menu are not
                // taken.
                for (QAction *s : sub->actions())
                    if (s && !s->isSeparator() && !vistas.contains(s) && !s->menu() && !fechaTela(s)) {
                        vistas.insert(s);
                        acoes << s;
                    }
                continue;
            }
            if (!fechaTela(a))
                acoes << a;
        }
    };
    for (QToolBar *barra : tela->findChildren<QToolBar *>())
        juntar(barra->actions());
    // The context menus: on the widgets that show their actions, and the screen's own menus.
    for (QWidget *w : tela->findChildren<QWidget *>())
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu)
            juntar(w->actions());
    for (QMenu *m : tela->findChildren<QMenu *>())
        juntar(m->actions());
    // Actions that are shown somewhere on the screen (buttons bound to them included).
    for (QAction *a : tela->findChildren<QAction *>())
        if (!a->associatedObjects().isEmpty())
            juntar({a});
    // The sort is stable, so actions of equal rank keep the order in which they were collected,
    // tool bars first.
    std::stable_sort(acoes.begin(), acoes.end(), [](QAction *a, QAction *b) { return ordem(a) < ordem(b); });
    return acoes;
}

void TRastreador::clicarAcaoDaTela(QWidget *tela, QAction *acao, const QString &caminho, int profundidade,
                                   TModoModal modo)
{
    const QString nome =
        semAtalho(acao->text()) + (modo == TModoModal::Cancelar ? QStringLiteral(" (cancelado)") : QString());
    m_contexto = m_modulo + u'/' + m_passagem + QStringLiteral(" | ") + caminho + QStringLiteral(" | ") + nome;
    registrar(QStringLiteral("    ação: ") + nome);
    QTabWidget *pagina = m_janela.PageControl;
    const int abas = pagina->count();
    QSet<QWidget *> janelas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            janelas.insert(w);
    const int avisosAntes = AvisosCapturados().size();
    // Read by responderModal for the next new modal window, so it must be set before the trigger.
    m_modoPrimeiro = modo;
    QPointer<QWidget> vivo(tela);
    acao->trigger();
    assentar();
    // Put back even when no window opened; otherwise a pending cancel would hit the first window
    // of some later action.
    m_modoPrimeiro = TModoModal::Confirmar;
    for (int i = abas; i < pagina->count(); ++i) {
        auto *folha = qobject_cast<TFormTabSheet *>(pagina->widget(i));
        QWidget *nova = folha ? folha->Form() : nullptr;
        registrar(QStringLiteral("      tela: ")
                  + (nova ? QString::fromLatin1(nova->metaObject()->className()) : QStringLiteral("?")));
        // Depth limits the crawl: a screen opened from an entry's screen is explored, while one
        // opened from that second screen is logged and closed. Without the test, two screens that
        // open each other would never end.
        if (nova && profundidade == 0)
            percorrerTela(nova, caminho + QStringLiteral(" > ") + nome, profundidade + 1);
    }
    fecharAbasDesde(abas, caminho, profundidade);
    fecharJanelasNovas(janelas, caminho);
    const QStringList todos = AvisosCapturados();
    for (int i = avisosAntes; i < todos.size(); ++i) {
        registrar(QStringLiteral("      aviso: ") + todos.at(i));
        if (AvisoDeFalha(todos.at(i)))
            falha(QStringLiteral("aviso do Qt: ") + todos.at(i));
    }
    // Closing tabs may have left another page in front. The screen is a child of its tab page, so
    // the page to show is its parent; a screen in a separate window needs nothing.
    if (vivo && vivo->window() == &m_janela)
        m_janela.PageControl->setCurrentWidget(vivo->parentWidget());
}

void TRastreador::fecharAbasDesde(int indice, const QString &caminho, int profundidade)
{
    Q_UNUSED(caminho);
    Q_UNUSED(profundidade);
    QTabWidget *pagina = m_janela.PageControl;
    // Goes from the last tab down to the given index, so the tabs that stay keep their positions.
    // The limit of 20 rounds ends the loop should closing a tab open another.
    for (int tentativa = 0; pagina->count() > indice && tentativa < 20; ++tentativa) {
        const int i = pagina->count() - 1;
        QWidget *folha = pagina->widget(i);
        QPointer<QWidget> viva(folha);
        if (!m_janela.FecharAba(i)) {
            registrar(QStringLiteral("    a aba não fecha: ") + pagina->tabText(i));
            // A screen that refuses to close (changes it keeps) is taken away as the window's
            // own close would after its question.
            if (viva) {
                pagina->removeTab(i);
                // removeTab takes the page out without deleting it, so the deletion follows, left
                // to the event loop because handlers of the page may still be running.
                viva->deleteLater();
            }
        }
        assentar(20);
    }
}

// Deals with windows that are not modal and so are not answered by the timer. Those visible before
// the action are kept, and menus, tips and popups are ignored, since they come and go by
// themselves.
void TRastreador::fecharJanelasNovas(const QSet<QWidget *> &antes, const QString &caminho)
{
    Q_UNUSED(caminho);
    QList<QPointer<QWidget>> janelas;
    for (QWidget *w : QApplication::topLevelWidgets())
        janelas << w;
    for (const QPointer<QWidget> &w : janelas) {
        if (!w || !w->isVisible() || antes.contains(w) || w == &m_janela || qobject_cast<QMenu *>(w))
            continue;
        if (w->inherits("QTipLabel") || w->windowFlags().testFlag(Qt::ToolTip) || w->windowType() == Qt::Popup)
            continue;
        registrar(QStringLiteral("    janela: ") + QString::fromLatin1(w->metaObject()->className())
                  + QStringLiteral(" \"") + w->windowTitle() + u'"');
        // Counted with the modal windows, so an entry that opens a window of its own is seen to
        // have opened something.
        ++m_modaisAbertos;
        w->close();
    }
    assentar(20);
}

// Runs on each tick of the timer and answers nothing at first sight. A window is remembered on one
// tick and answered on a later one, after the program has been seen waiting for input on it.
void TRastreador::responder()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) {
        m_modalVisto = nullptr;
        return;
    }
    if (m_modalVisto != w) {
        m_modalVisto = w;
        m_desdeVisto.start();
        // An idle moment from before the window appeared must not count for it.
        m_ocioso = false;
        return;
    }
    // A window whose program never goes idle, for example because a handler keeps processing
    // events, is waited for up to 15 seconds. It is then reported and answered all the same, so
    // that the crawl goes on.
    if (!m_ocioso && m_desdeVisto.elapsed() < 15'000)
        return;
    // One answer is already queued; further ticks must not queue a second for the same window.
    if (w->property("rastreioAgendado").toBool())
        return;
    if (!m_ocioso)
        falha(QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" nunca esperou pela entrada"));
    // The answer runs from the window's own event loop, not from inside this timer: a window
    // that answer opens is then answered by this timer in turn.
    w->setProperty("rastreioAgendado", true);
    QPointer<QWidget> alvo(w);
    QTimer::singleShot(0, this, [this, alvo] {
        if (!alvo)
            return;
        // Both marks are cleared before answering, because the answer may run event loops of its
        // own and the window may still be open afterwards, in need of another round.
        alvo->setProperty("rastreioAgendado", false);
        m_modalVisto = nullptr;
        responderModal(alvo);
    });
}

// Picks the answer by the kind of window: error report, message box, file dialog, system dialog,
// preview or login, and finally the program's own forms. The attempt count lives as a property on
// the window, so nested windows each keep their own.
void TRastreador::responderModal(QWidget *modal)
{
    const int tentativa = modal->property("rastreioTentativas").toInt();
    modal->setProperty("rastreioTentativas", tentativa + 1);
    if (tentativa == 0) {
        // A window shown again (a picker the program keeps) is a new window to answer.
        modal->installEventFilter(this);
        ++m_modaisAbertos;
        // The mode is taken over by this window and reset at once, so windows opened from it are
        // confirmed.
        modal->setProperty("rastreioModo", int(m_modoPrimeiro));
        m_modoPrimeiro = TModoModal::Confirmar;
    }
    const QString classe = QString::fromLatin1(modal->metaObject()->className());
    auto *dialogo = qobject_cast<QDialog *>(modal);
    // Attempts 0, 1 and 2 are ordinary answers; the fourth round records the fault and forces the
    // window away, or the trigger that opened it would never return.
    if (tentativa >= 3) {
        falha(classe + QStringLiteral(" não fecha"));
        if (dialogo)
            dialogo->done(QDialog::Rejected);
        modal->hide();
        return;
    }
    if (tentativa == 0)
        registrar(QStringLiteral("      janela: ") + classe + QStringLiteral(" \"") + modal->windowTitle() + u'"');
    // The first window gives the entry's opening time. Clearing the name keeps later windows of
    // the same entry out of the list.
    if (tentativa == 0 && !m_entradaAtual.isEmpty()) {
        m_tempos.append({m_relogioEntrada.elapsed(), m_entradaAtual + QStringLiteral(" (") + classe + u')'});
        m_entradaAtual.clear();
    }

    if (classe == QLatin1String("TFormRelatorioErro")) {
        falha(QStringLiteral("relatório de erro: ") + textoDaJanela(modal));
        if (QPushButton *ok = modal->findChild<QPushButton *>(QStringLiteral("ButtonOk")); ok && ok->isVisible())
            ok->click();
        else if (dialogo)
            dialogo->reject();
        return;
    }
    if (auto *caixa = qobject_cast<QMessageBox *>(modal)) {
        ++m_caixas;
        const QString texto = caixa->text();
        registrar(QStringLiteral("      caixa: ") + texto);
        // The icon and the text must both point to a fault, so a message about a missing value is
        // logged as a box and nothing more.
        if (caixa->icon() == QMessageBox::Critical && MensagemDeFalha(texto))
            falha(QStringLiteral("erro: ") + texto);
        // A changed form being cancelled is dropped, as the crawl closes every form it opens.
        QAbstractButton *b = jornada::BotaoDescartar(*caixa);
        // Without a discard button, a question is answered with Yes, so that deletes really run;
        // then Ok and the default button are tried. Rejecting is left for boxes that offer none of
        // these.
        if (!b)
            b = caixa->button(QMessageBox::Yes);
        if (!b)
            b = caixa->button(QMessageBox::Ok);
        if (!b)
            b = caixa->defaultButton();
        if (b)
            b->click();
        else
            caixa->reject();
        return;
    }
    if (auto *arquivo = qobject_cast<QFileDialog *>(modal)) {
        // The dialog came back after the first answer, so the same choice would be refused again.
        if (tentativa > 0) {
            arquivo->reject();
            return;
        }
        if (arquivo->acceptMode() == QFileDialog::AcceptSave) {
            QString sufixo = arquivo->defaultSuffix();
            static const QRegularExpression extensao(QStringLiteral("\\*\\.(\\w+)"));
            // Without a default suffix the first one in the name filter is used: "Texto (*.txt
            // *.csv)" gives "txt". The counter is shared with the typed texts, so a file name does
            // not repeat and no overwrite question comes up.
            if (sufixo.isEmpty())
                if (const auto m = extensao.match(arquivo->selectedNameFilter()); m.hasMatch())
                    sufixo = m.captured(1);
            const QString caminho = QDir(m_pastaArquivos.path())
                                        .filePath(QStringLiteral("arquivo%1%2")
                                                      .arg(++m_contadorTexto)
                                                      .arg(sufixo.isEmpty() ? QString() : u'.' + sufixo));
            registrar(QStringLiteral("      grava em: ") + caminho);
            arquivo->selectFile(caminho);
            // accept is protected in QFileDialog and public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(arquivo)->accept();
        } else if (arquivo->fileMode() == QFileDialog::Directory) {
            arquivo->setDirectory(QDir(m_pastaArquivos.path()).filePath(QStringLiteral("pasta")));
            arquivo->selectFile(QDir(m_pastaArquivos.path()).filePath(QStringLiteral("pasta")));
            static_cast<QDialog *>(arquivo)->accept();
        } else {
            // Dialogs that ask for an existing file are refused, as the temporary folder has none
            // prepared.
            arquivo->reject();
        }
        return;
    }
    if (classe.startsWith(QLatin1String("QPrint")) || classe == QLatin1String("QPageSetupDialog")
        || classe == QLatin1String("QColorDialog") || classe == QLatin1String("QFontDialog")
        || modal->findChild<QWidget *>(QString(), Qt::FindChildrenRecursively) == nullptr) {
        if (dialogo)
            dialogo->reject();
        else
            modal->close();
        return;
    }
    bool previa = false;
    // The preview is recognised by class name among the children, so the window that holds it can
    // be of another class.
    for (QWidget *w : modal->findChildren<QWidget *>())
        if (w->inherits("TReportPreview")) {
            previa = true;
            break;
        }
    // The session's own windows: the password is never changed, the user is never switched.
    if (previa || classe == QLatin1String("TFormTrocarSenha") || classe.startsWith(QLatin1String("TFormLogin"))) {
        if (previa)
            registrar(QStringLiteral("      prévia de relatório"));
        cancelar(modal);
        return;
    }
    const auto modo = TModoModal(modal->property("rastreioModo").toInt());
    // Filling and confirming happen on the first answer alone. If the form stays open, for example
    // because it refused a value, the next round falls through to the cancel at the end.
    if (tentativa == 0 && modo == TModoModal::Confirmar) {
        // A window that lists records to pick from: its search first, then its first row.
        bool pesquisou = false;
        for (QAction *a : modal->findChildren<QAction *>())
            if (!pesquisou && a->isVisible() && a->isEnabled() && a->objectName() == QLatin1String("ActionPesquisar")) {
                registrar(QStringLiteral("        pesquisa"));
                a->trigger();
                pesquisou = true;
            }
        // The button is a fallback for forms without a search action, and is not pressed when the
        // action already ran.
        if (QPushButton *b = botao(modal, {"ButtonPesquisar"}, {"Pesquisar"}); b && !pesquisou) {
            registrar(QStringLiteral("        pesquisa"));
            b->click();
            pesquisou = true;
        }
        if (pesquisou)
            QCoreApplication::processEvents();
        for (QAbstractItemView *lista : modal->findChildren<QAbstractItemView *>())
            if (lista->isVisible() && lista->model() && lista->model()->rowCount() > 0
                && !lista->currentIndex().isValid())
                lista->setCurrentIndex(lista->model()->index(0, 0));
        // Filled before the window's actions and buttons are tried, since some of them need
        // values, and before the confirmation.
        preencher(modal);
        // The window's own tool bars and context menus, on the first window of a screen's action
        // (the windows those open are answered, not crawled).
        QPointer<QWidget> aberto(modal);
        // Zero means no other window is having its actions or buttons tried. Windows opened from
        // there find a higher count and skip this part, which keeps windows that open each other
        // from going on without end.
        const bool primeira = m_acoesModais == 0;
        if (primeira) {
            ++m_acoesModais;
            const QList<QAction *> acoes = acoesDaTela(modal);
            QList<QPointer<QAction>> lista;
            for (QAction *a : acoes)
                if (!textoEm(a->text(), {"OK", "Cancelar", "Confirmar", "Salvar", "Gravar", "Selecionar"}))
                    lista << a;
            for (const QPointer<QAction> &a : lista) {
                if (!aberto)
                    break;
                if (!a || !a->isVisible() || !a->isEnabled())
                    continue;
                registrar(QStringLiteral("        ação da janela: ") + semAtalho(a->text()));
                a->trigger();
                QCoreApplication::processEvents();
            }
            // Lowered before the return below, so the count is balanced even when an action closed
            // the window.
            --m_acoesModais;
            if (!aberto)
                return;
        }
        // The form's own buttons, as its user tries them ("Reproduzir" the song's audio,
        // "Consultar Músicas" of a profile ...): each push button that neither confirms, cancels
        // nor searches; the windows they open are answered in turn.
        QList<QPointer<QAbstractButton>> botoes;
        // Playback buttons are tried in nested windows too, the others just in the first. Buttons
        // inside a button box are left out with those that confirm or cancel, because pressing
        // them would end the window before its turn.
        for (QAbstractButton *b : modal->findChildren<QAbstractButton *>()) {
            const bool reproduz =
                b->objectName().contains(QStringLiteral("Reproduzir")) || textoEm(b->text(), {"Reproduzir"});
            const bool proprio =
                primeira && qobject_cast<QPushButton *>(b) && !b->isCheckable() && !b->text().trimmed().isEmpty()
                && !qobject_cast<QDialogButtonBox *>(b->parentWidget())
                && !textoEm(b->text(), {"OK", "Cancelar", "Fechar", "Sim", "Não", "Confirmar", "Salvar", "Gravar",
                                        "Aplicar", "Selecionar", "Inserir", "Pesquisar", "Sair"});
            if (reproduz || proprio)
                botoes << b;
        }
        ++m_acoesModais;
        // The page of a QTabWidget sits in an inner stacked widget, so its tab widget is two
        // parents up. The walk goes from the button to the window and shows the right page at each
        // level of nested tabs.
        for (const QPointer<QAbstractButton> &b : botoes) {
            if (!aberto)
                break;
            if (!b)
                continue;
            // The tab the button is on, shown first.
            for (QWidget *w = b; w && w != modal; w = w->parentWidget())
                if (auto *abas =
                        qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                    if (abas->indexOf(w) >= 0)
                        abas->setCurrentWidget(w);
            QCoreApplication::processEvents();
            // Tested again after the events ran, as showing the tab may have removed, hidden or
            // disabled the button.
            if (b && b->isVisibleTo(modal) && b->isEnabled()) {
                registrar(QStringLiteral("        botão: ") + semAtalho(b->text()));
                b->click();
                QCoreApplication::processEvents();
            }
        }
        --m_acoesModais;
        if (!aberto)
            return;
        jornada::salvarTela(*modal, classe);
        // Confirming may leave the window open, which the attempt count deals with. Cancelling
        // here is for forms that offer nothing to confirm with.
        if (!confirmar(modal))
            cancelar(modal);
        return;
    }
    cancelar(modal);
}

// Gives values to the empty editors a user could reach and leaves present ones alone, so defaults
// set by the form survive. Since hidden widgets are skipped, the pages of tab widgets are shown
// one by one and filled in turn.
void TRastreador::preencher(QWidget *form)
{
    const auto preencherVisiveis = [this, form] {
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled())
                continue;
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                // Besides filled and read-only editors, password fields and masked ones are
                // skipped. A duration at zero shows text but still counts as empty.
                if (edit->isReadOnly() || (!edit->text().isEmpty() && !duracaoZerada(edit))
                    || edit->echoMode() != QLineEdit::Normal || !edit->inputMask().isEmpty())
                    continue;
                // These line editors are the inner part of a spin box or combo box, which is
                // handled below through the outer widget.
                if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
                    || qobject_cast<QComboBox *>(edit->parentWidget()))
                    continue;
                const QString valor = valorPara(edit, ++m_contadorTexto);
                jornada::digitar(edit, valor);
                // What was typed is read back from the field, so an editor that loses or turns
                // a typed price, date or duration fails the crawl on any screen.
                if (const QString erro = lidoDiferente(edit, valor); !erro.isEmpty())
                    falha(erro);
            } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
                if (!spin->isReadOnly() && spin->value() == 0 && spin->maximum() >= 1) {
                    // setValue does not announce the end of editing, so the signal is sent by hand
                    // for code that stores the value when the user leaves the editor.
                    spin->setValue(std::max(1, spin->minimum()));
                    emit spin->editingFinished();
                }
            } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
                if (!dspin->isReadOnly() && dspin->value() == 0 && dspin->maximum() >= 1) {
                    dspin->setValue(std::max(1.0, dspin->minimum()));
                    emit dspin->editingFinished();
                }
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                if (!combo->currentText().isEmpty())
                    continue;
                // An editable box with no item chosen gets a typed text, as a person entering a
                // new name would do.
                if (combo->isEditable() && combo->lineEdit() && (combo->count() == 0 || combo->currentIndex() < 0)) {
                    jornada::digitar(combo->lineEdit(), QStringLiteral("Rastreio %1").arg(++m_contadorTexto));
                    continue;
                }
                if (combo->currentIndex() >= 0 || combo->count() == 0)
                    continue;
                int i = 0;
                // Looks for the first item that is not blank, stopping at the last so the index
                // stays valid: with "", " " and "Pop" it ends at 2.
                while (i < combo->count() - 1 && combo->itemText(i).trimmed().isEmpty())
                    ++i;
                combo->setCurrentIndex(i);
                // Choosing an item from code does not send activated, which stands for a choice by
                // the user, so it is sent here.
                emit combo->activated(i);
            } else if (auto *texto = qobject_cast<QPlainTextEdit *>(w)) {
                if (!texto->isReadOnly() && texto->toPlainText().isEmpty())
                    texto->setPlainText(QStringLiteral("Rastreio"));
            } else if (auto *rico = qobject_cast<QTextEdit *>(w)) {
                if (!rico->isReadOnly() && rico->toPlainText().isEmpty())
                    rico->setPlainText(QStringLiteral("Rastreio"));
            }
        }
    };
    preencherVisiveis();
    // The editors of the other tabs, each shown in turn, then the first tab again.
    for (QTabWidget *abas : form->findChildren<QTabWidget *>()) {
        if (!abas->isVisible())
            continue;
        const int atual = abas->currentIndex();
        // The page already showing was filled above and is skipped; a page that is disabled cannot
        // be reached by a user either.
        for (int i = 0; i < abas->count(); ++i) {
            if (i == atual || !abas->isTabEnabled(i))
                continue;
            abas->setCurrentIndex(i);
            QCoreApplication::processEvents();
            preencherVisiveis();
        }
        abas->setCurrentIndex(atual);
    }
}

// True means that something was pressed, not that the form accepted it. Known names and captions
// come first, then a button box's accept button, whatever its caption, and last a selection
// action.
bool TRastreador::confirmar(QWidget *form)
{
    QPushButton *ok = botao(
        form,
        {"ButtonOk", "ButtonOK", "ActionOK", "BtnOk", "ButtonSim", "ButtonConfirmar", "ButtonSalvar", "ButtonGravar"},
        {"OK", "Sim", "Confirmar", "Salvar", "Gravar", "Aplicar", "Selecionar", "Inserir"});
    if (!ok)
        if (auto *caixa = form->findChild<QDialogButtonBox *>())
            for (QAbstractButton *b : caixa->buttons())
                if (caixa->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isVisible() && b->isEnabled()) {
                    ok = qobject_cast<QPushButton *>(b);
                    break;
                }
    if (!ok) {
        // A consult opened to pick a record confirms through its "Selecionar" action.
        for (QAction *a : form->findChildren<QAction *>())
            if (a->isVisible() && a->isEnabled() && textoEm(a->text(), {"Selecionar"})) {
                registrar(QStringLiteral("        confirma: ") + semAtalho(a->text()));
                a->trigger();
                return true;
            }
        return false;
    }
    registrar(QStringLiteral("        confirma: ") + semAtalho(ok->text()));
    ok->click();
    return true;
}

// Prefers the form's own button, so that its cancel code runs as it does for a user. A dialog
// without one is rejected, and a plain window is closed.
void TRastreador::cancelar(QWidget *form)
{
    QPushButton *cancela =
        botao(form, {"ButtonCancelar", "ButtonCancel", "BtnCancelar", "ButtonFechar"}, {"Cancelar", "Fechar"});
    if (cancela) {
        registrar(QStringLiteral("        cancela: ") + semAtalho(cancela->text()));
        cancela->click();
    } else if (auto *d = qobject_cast<QDialog *>(form)) {
        registrar(QStringLiteral("        cancela"));
        d->reject();
    } else {
        form->close();
    }
}

QStringList TRastreador::TemposAbertura() const
{
    // Sorted on a copy, as the method is const and the members keep the order of the visit. The
    // slowest come first, and equal times stay in visiting order.
    auto tempos = m_tempos;
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList linhas;
    for (const auto &[ms, tela] : tempos)
        linhas << QStringLiteral("%1 ms  %2").arg(ms, 6).arg(tela);
    return linhas;
}

// Replaces the list of an earlier run of the same module and pass. The fault section is written
// when there are faults, and the path is returned even if the file could not be opened.
QString TRastreador::GravarLista(const QString &pasta) const
{
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).filePath(m_modulo + u'-' + m_passagem + QStringLiteral(".txt"));
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QStringList linhas;
        linhas
            << QStringLiteral("Módulo %1, banco %2: %3 entradas de menu").arg(m_modulo, m_passagem).arg(m_entradasMenu);
        linhas << m_visitados;
        linhas << QString() << QStringLiteral("Tempos de abertura:") << TemposAbertura();
        if (!m_falhas.isEmpty())
            linhas << QString() << QStringLiteral("Falhas:") << m_falhas;
        f.write(linhas.join(u'\n').toUtf8() + '\n');
    }
    return caminho;
}

} // namespace rastreio
