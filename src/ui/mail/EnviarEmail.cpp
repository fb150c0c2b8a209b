/*
 * Runs the e-mail composition dialog: recipients sit in an in-memory dataset, and a TEmail job
 * does the sending and reports back through signals. MemoHTML holds the body source that is saved
 * and sent; Editor is its rendered view, and lerEditor and carregarEditor copy between the two.
 * ActionEnviarExecute posts the pending row, validates, asks, stores the sender and starts the
 * job. Recipients reported as sent are taken out of the dataset, so a retry after failures goes to
 * the rows left. Settings pass through two replaceable functions, read while a form is being
 * constructed.
 */
#include "EnviarEmail.h"

#include "core/Abort.h"
#include "core/Email.h"
#include "core/EmailAddress.h"
#include "core/InternetUtils.h"
#include "core/ParamManager.h"
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QString NOME = QStringLiteral("NOME");
const QString EMAIL = QStringLiteral("EMAIL");
const QString TEXTO = QStringLiteral("TEXTO");
// These indexes must match the order of the addTab calls in montarTela.
constexpr int AbaEditar = 0;
constexpr int AbaHtml = 1;
constexpr int AbaTexto = 2;

// Returns a reference so that SetSettings can swap the reader in place for the whole process.
TSettingsSource &fonte()
{
    // The default reads the program's parameters; an unknown key gives an invalid QVariant, which
    // texto turns into an empty string.
    static TSettingsSource f = [](const QString &key) {
        TParamManager &params = GetParamManager();
        return params.HasParam(key) ? params.GetParamValue(key) : QVariant();
    };
    return f;
}

TSettingsSink &destino()
{
    static TSettingsSink f = [](const QString &key, const QVariant &value) {
        TParamManager &params = GetParamManager();
        // A key the parameter manager does not have is skipped, so the default sink never creates
        // parameters.
        if (params.HasParam(key))
            params.SetParamValue(key, value);
    };
    return f;
}

QString texto(const QString &chave)
{
    return fonte()(chave).toString().trimmed();
}

// Earlier keys win, and texto trims before the test: if the first key holds two spaces and the
// second holds "Vendas", the result is "Vendas". With no usable key the result is empty.
QString primeiroNaoVazio(const QStringList &chaves)
{
    for (const QString &c : chaves) {
        if (const QString v = texto(c); !v.isEmpty())
            return v;
    }
    return {};
}

bool corpoVazio(const QString &html)
{
    // An image counts as content even when there is no text around it.
    if (html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return false;
    // The source of an empty editor still contains markup, so emptiness is measured on the text
    // left after parsing, not on the length of the HTML.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().trimmed().isEmpty();
}

} // namespace

// Both arguments must be callable: they are later invoked untested, and an empty std::function
// throws std::bad_function_call. Call this before constructing a form whose initial sender and
// signature should come from the new source.
void TFormEnviarEmail::SetSettings(TSettingsSource source, TSettingsSink sink)
{
    fonte() = std::move(source);
    destino() = std::move(sink);
}

TFormEnviarEmail::TFormEnviarEmail(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormEnviarEmail"));
    setWindowTitle(QStringLiteral("Enviar E-mail"));
    ButtonOK->hide();
    ButtonCancelar->hide();

    // Must exist before montarTela, which hands its pointer to the grid's model.
    m_dataSet = std::make_unique<TClientDataSet>();
    m_dataSet->AddField(NOME, TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Nome"));
    m_dataSet->AddField(EMAIL, TFieldType::ftString, 200).SetDisplayLabel(QStringLiteral("E-mail"));
    // Each recipient's own text, edited through MemoTexto and not as a grid column.
    m_dataSet->AddField(TEXTO, TFieldType::ftMemo).SetVisible(false);
    m_dataSet->CreateDataSet();

    montarTela();
    // The user's own setting comes first, then the general one; the address below follows the same
    // idea over four keys.
    SetRemetenteNome(
        primeiroNaoVazio({QStringLiteral("SMTP_REMETENTE_NOME_USUARIO"), QStringLiteral("SMTP_REMETENTE_NOME")}));
    EditEndereco->setText(
        primeiroNaoVazio({QStringLiteral("SMTP_REMETENTE_USUARIO"), QStringLiteral("SMTP_USUARIO_USUARIO"),
                          QStringLiteral("SMTP_REMETENTE"), QStringLiteral("SMTP_USUARIO")}));
    PageControlCorpo->setTabVisible(AbaTexto, false);
    PageControl->setCurrentIndex(0);
    PageControlCorpo->setCurrentIndex(AbaEditar);
    GroupProgresso->hide();
    // Stays hidden until Anexar adds the first row.
    GridAnexos->hide();
    // The signature goes into MemoHTML alone, so carregarEditor has to follow for it to appear in
    // the editor.
    adicionarAssinatura();
    carregarEditor();
}

// The delegated constructor finishes the form first, so the grid and dataset are ready for
// loading. If the loading throws, the destructor still runs, because the object already counts as
// constructed.
TFormEnviarEmail::TFormEnviarEmail(QWidget *owner, TDataSet &dataSet, const QString &nomeField,
                                   const QString &emailField)
    : TFormEnviarEmail(owner)
{
    CarregarDataSet(dataSet, nomeField, emailField);
}

TFormEnviarEmail::~TFormEnviarEmail() = default;

void TFormEnviarEmail::Executar(TDataSet &dataSet, const QString &nomeField, const QString &emailField)
{
    TFormEnviarEmail dialog(ObterJanelaAtiva(), dataSet, nomeField, emailField);
    dialog.exec();
}

// Builds the widgets from top to bottom of the grid layout and connects each one where it is
// created. It reads m_dataSet but loads no settings; the constructor fills the fields afterwards.
void TFormEnviarEmail::montarTela()
{
    PageControl->setTabText(0, QStringLiteral("E-mail"));
    auto *pagina = new QWidget(TabDetalhes);
    auto *grade = new QGridLayout(pagina);
    grade->setContentsMargins(0, 0, 0, 0);
    EditNome = new QLineEdit(pagina);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditEndereco = new QLineEdit(pagina);
    EditEndereco->setObjectName(QStringLiteral("EditEndereco"));
    grade->addWidget(new QLabel(QStringLiteral("Remetente:"), pagina), 0, 0);
    grade->addWidget(EditNome, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Endereço:"), pagina), 0, 2);
    grade->addWidget(EditEndereco, 0, 3);

    auto *grupoDest = new QGroupBox(QStringLiteral("Destinatário(s)"), pagina);
    auto *layoutDest = new QVBoxLayout(grupoDest);
    GridDestinatarios = new QTableView(grupoDest);
    GridDestinatarios->setObjectName(QStringLiteral("GridDestinatarios"));
    m_model = new TDataSetModel(m_dataSet.get(), this);
    GridDestinatarios->setModel(m_model);
    GridDestinatarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDestinatarios->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridDestinatarios->horizontalHeader()->setStretchLastSection(true);
    GridDestinatarios->setMinimumHeight(110);
    layoutDest->addWidget(GridDestinatarios);
    auto *navegador = new QHBoxLayout;
    auto *incluir = new QPushButton(QStringLiteral("+"), grupoDest);
    auto *excluir = new QPushButton(QStringLiteral("-"), grupoDest);
    incluir->setToolTip(QStringLiteral("Incluir"));
    excluir->setToolTip(QStringLiteral("Excluir"));
    connect(incluir, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            // The new row is left open for typing; ActionEnviarExecute posts it if it is still
            // pending when the user sends.
            m_dataSet->Append();
            GridDestinatarios->setFocus();
        });
    });
    connect(excluir, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            if (!m_dataSet->IsEmpty())
                m_dataSet->Delete();
        });
    });
    navegador->addWidget(incluir);
    navegador->addWidget(excluir);
    navegador->addStretch();
    layoutDest->addLayout(navegador);
    grade->addWidget(grupoDest, 1, 0, 1, 4);

    ToolBar = new QToolBar(pagina);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Shared wiring for the toolbar: metodo is a pointer to a member without arguments, called on
    // this form, so a new button needs just a caption and such a method.
    const auto acao = [this](const QString &caption, void (TFormEnviarEmail::*metodo)()) {
        QAction *a = ToolBar->addAction(caption);
        connect(a, &QAction::triggered, this,
                [this, metodo] { ExecutarNaTela([this, metodo] { (this->*metodo)(); }); });
        return a;
    };
    ActionEnviar = acao(QStringLiteral("Enviar"), &TFormEnviarEmail::ActionEnviarExecute);
    ActionEnviar->setObjectName(QStringLiteral("ActionEnviar"));
    acao(QStringLiteral("Salvar"), &TFormEnviarEmail::ActionSalvarExecute);
    acao(QStringLiteral("Anexar Arquivo"), &TFormEnviarEmail::ActionAnexarExecute);
    acao(QStringLiteral("Abrir arquivo"), &TFormEnviarEmail::ActionAbrirArquivoExecute);
    acao(QStringLiteral("Abrir endereço web"), &TFormEnviarEmail::ActionAbrirEnderecoWebExecute);
    acao(QStringLiteral("Copiar Endereços"), &TFormEnviarEmail::ActionCopiarEnderecosExecute);
    grade->addWidget(ToolBar, 2, 0, 1, 4);

    EditAssunto = new QLineEdit(pagina);
    EditAssunto->setObjectName(QStringLiteral("EditAssunto"));
    grade->addWidget(new QLabel(QStringLiteral("Assunto:"), pagina), 3, 0);
    grade->addWidget(EditAssunto, 3, 1, 1, 3);

    PageControlCorpo = new QTabWidget(pagina);
    PageControlCorpo->setObjectName(QStringLiteral("PageControlCorpo"));
    Editor = new QTextEdit(PageControlCorpo);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    MemoHTML = new QPlainTextEdit(PageControlCorpo);
    MemoHTML->setObjectName(QStringLiteral("MemoHTML"));
    MemoHTML->setFont(QFont(QStringLiteral("Courier New")));
    MemoHTML->setTabChangesFocus(false);
    MemoTexto = new QPlainTextEdit(PageControlCorpo);
    MemoTexto->setObjectName(QStringLiteral("MemoTexto"));
    PageControlCorpo->addTab(Editor, QStringLiteral("Editar"));
    PageControlCorpo->addTab(MemoHTML, QStringLiteral("HTML"));
    PageControlCorpo->addTab(MemoTexto, QStringLiteral("Texto"));
    PageControlCorpo->setMinimumHeight(200);
    // The tab left decides which side is current: the editor's document or the HTML source.
    connect(PageControlCorpo, &QTabWidget::currentChanged, this, [this, anterior = AbaEditar](int atual) mutable {
        // Runs only when leaving Editar. On the way from HTML back to Editar it is skipped, so
        // edits made in the source are rendered below instead of being overwritten by the older
        // editor document.
        if (anterior == AbaEditar)
            MemoHTML->setPlainText(Editor->toHtml());
        if (atual == AbaEditar)
            carregarEditor();
        // The signal reports the new index alone, so the lambda remembers the previous one in its
        // own copy, which mutable lets it change.
        anterior = atual;
    });
    grade->addWidget(PageControlCorpo, 4, 0, 1, 4);
    // The recipient's own text in individual-text mode.
    connect(GridDestinatarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_dataSet->IsEmpty())
            MemoTexto->setPlainText(m_dataSet->FieldByName(TEXTO).AsString());
    });
    connect(MemoTexto, &QPlainTextEdit::textChanged, this, [this] {
        // Loading another row's text also fires textChanged. While the memo has no focus, this
        // test keeps that from being written back as if the user had typed it.
        if (!m_textoIndividual || m_dataSet->IsEmpty() || !MemoTexto->hasFocus())
            return;
        ExecutarNaTela([this] {
            // Each typed change is posted at once, so the row is already up to date when the user
            // changes row or sends.
            m_dataSet->Edit();
            m_dataSet->FieldByName(TEXTO).SetAsString(MemoTexto->toPlainText());
            m_dataSet->Post();
        });
    });

    GridAnexos = new QTableWidget(0, 3, pagina);
    GridAnexos->setObjectName(QStringLiteral("GridAnexos"));
    GridAnexos->setHorizontalHeaderLabels(
        {QStringLiteral("Arquivo"), QStringLiteral("Tamanho"), QStringLiteral("Caminho")});
    GridAnexos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAnexos->horizontalHeader()->setStretchLastSection(true);
    GridAnexos->setMaximumHeight(110);
    connect(GridAnexos, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // Column 2 keeps the absolute path stored by Anexar, the same one iniciarEnvio attaches;
        // the other two columns are for display.
        const QString caminho = GridAnexos->item(row, 2)->text();
        ExecutarNaTela([&caminho] { TShellUtils::Executar(caminho); });
    });
    auto *rotuloAnexos = new QLabel(QStringLiteral("Anexos:"), pagina);
    grade->addWidget(rotuloAnexos, 5, 0);
    grade->addWidget(GridAnexos, 5, 1, 1, 3);

    GroupProgresso = new QGroupBox(QStringLiteral("Progresso"), pagina);
    GroupProgresso->setObjectName(QStringLiteral("GroupProgresso"));
    auto *layoutProg = new QHBoxLayout(GroupProgresso);
    LabelProgresso = new QLabel(GroupProgresso);
    ProgressBar = new QProgressBar(GroupProgresso);
    ButtonCancelarEnvio = new QPushButton(QStringLiteral("Cancelar"), GroupProgresso);
    connect(ButtonCancelarEnvio, &QPushButton::clicked, this, &TFormEnviarEmail::ActionCancelarEnvioExecute);
    layoutProg->addWidget(LabelProgresso, 1);
    layoutProg->addWidget(ProgressBar, 1);
    layoutProg->addWidget(ButtonCancelarEnvio);
    grade->addWidget(GroupProgresso, 6, 0, 1, 4);
    LayoutDetalhes->addRow(pagina);

    MemoLog = new QPlainTextEdit(PageControl);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    PageControl->addTab(MemoLog, QStringLiteral("Log"));
    resize(760, 640);
}

QString TFormEnviarEmail::Assunto() const
{
    return EditAssunto->text();
}

void TFormEnviarEmail::SetAssunto(const QString &assunto)
{
    EditAssunto->setText(assunto);
}

QString TFormEnviarEmail::Texto() const
{
    // While Editar is showing, the latest changes live in Editor alone, so the getter copies them
    // into MemoHTML first. lerEditor is not const, hence the cast.
    const_cast<TFormEnviarEmail *>(this)->lerEditor();
    return MemoHTML->toPlainText();
}

// Replaces the whole body, which also drops the signature already there, so it is appended again
// after the new text. Pass the body without a signature: a value taken from Texto already contains
// one and would get a second.
void TFormEnviarEmail::SetTexto(const QString &html)
{
    MemoHTML->setPlainText(html);
    adicionarAssinatura();
    carregarEditor();
}

QString TFormEnviarEmail::RemetenteNome() const
{
    return EditNome->text();
}

void TFormEnviarEmail::SetRemetenteNome(const QString &nome)
{
    EditNome->setText(nome);
}

// Switches between one shared body, with the Editar and HTML tabs, and one text per recipient,
// with the Texto tab. The flag also reaches the job and turns off the empty-body question in
// Confirmar.
void TFormEnviarEmail::SetTextoIndividual(bool value)
{
    m_textoIndividual = value;
    PageControlCorpo->setTabVisible(AbaEditar, !value);
    PageControlCorpo->setTabVisible(AbaHtml, !value);
    PageControlCorpo->setTabVisible(AbaTexto, value);
    // Chosen last, when the target tab is already visible; hiding the current tab can make
    // QTabWidget select another by itself.
    PageControlCorpo->setCurrentIndex(value ? AbaTexto : AbaEditar);
}

void TFormEnviarEmail::adicionarAssinatura()
{
    QString assinatura = fonte()(QStringLiteral("AssinaturaEmail")).toString();
    if (assinatura.isEmpty())
        return;
    // The signature is inserted as HTML, where a plain line end would not break the line: "Ana",
    // CRLF, "Vendas" becomes the two words with a br tag between them.
    assinatura.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    MemoHTML->setPlainText(MemoHTML->toPlainText() + QStringLiteral("<br><br>") + assinatura);
}

// Copies source to view. Editor is overwritten, so edits not yet read by lerEditor are lost.
void TFormEnviarEmail::carregarEditor()
{
    const QString html = MemoHTML->toPlainText();
    if (html.isEmpty())
        Editor->clear();
    else
        Editor->setHtml(html);
}

void TFormEnviarEmail::lerEditor()
{
    // With another tab showing, the tab-change handler has already copied the editor, and MemoHTML
    // may hold newer source edits that this copy would destroy.
    if (PageControlCorpo->currentIndex() == AbaEditar)
        MemoHTML->setPlainText(Editor->toHtml());
}

// Adds the row as given; the tests for blank and repeated addresses are in CarregarDataSet, not
// here.
void TFormEnviarEmail::AdicionarDestinatario(const QString &endereco, const QString &nome, const QString &textoProprio)
{
    m_dataSet->Append();
    m_dataSet->FieldByName(EMAIL).SetAsString(endereco);
    m_dataSet->FieldByName(NOME).SetAsString(nome);
    m_dataSet->FieldByName(TEXTO).SetAsString(textoProprio);
    m_dataSet->Post();
}

void TFormEnviarEmail::CarregarDataSet(TDataSet &dataSet, const QString &nomeField, const QString &emailField)
{
    // Both field names must exist in the caller's dataset; this is checked before the cursor or
    // the controls are touched.
    ORBENTA_ASSERT(dataSet.FindField(nomeField) != nullptr && dataSet.FindField(emailField) != nullptr);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_dataSet->DisableControls();
    // The loop moves the caller's own cursor, so its position is kept here and put back on both
    // the normal and the failing exit.
    const TBookmark posicao = dataSet.GetBookmark();
    try {
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            const TField &email = dataSet.FieldByName(emailField);
            if (email.IsNull() || email.AsString().trimmed().isEmpty())
                continue;
            // Compares with the rows already in the list, ignoring case: the values A, blank, a
            // and B add just A and B. Loading the same dataset twice therefore adds nothing the
            // second time.
            if (m_dataSet->Locate(EMAIL, TVariant(email.AsString()), loCaseInsensitive))
                continue;
            AdicionarDestinatario(email.AsString(), dataSet.FieldByName(nomeField).AsString(), {});
        }
    } catch (...) {
        // Undoes the same three things as the normal exit below; otherwise the wait cursor and the
        // disabled controls would outlive the exception.
        if (dataSet.BookmarkValid(posicao))
            dataSet.GotoBookmark(posicao);
        m_dataSet->EnableControls();
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    if (dataSet.BookmarkValid(posicao))
        dataSet.GotoBookmark(posicao);
    m_dataSet->EnableControls();
    QGuiApplication::restoreOverrideCursor();
}

void TFormEnviarEmail::Anexar(const QString &arquivo)
{
    ORBENTA_ASSERT(!arquivo.isEmpty());
    const QFileInfo info(arquivo);
    const int linha = GridAnexos->rowCount();
    GridAnexos->insertRow(linha);
    GridAnexos->setItem(linha, 0, new QTableWidgetItem(info.fileName()));
    // Integer division rounds down: 1535 bytes shows as 1 KB and 900 bytes as 0 KB. QFileInfo also
    // reports size 0 for a file that does not exist.
    GridAnexos->setItem(linha, 1, new QTableWidgetItem(QStringLiteral("%1 KB").arg(info.size() / 1024)));
    // Kept absolute so that a later change of the working directory does not alter which file is
    // opened or attached.
    GridAnexos->setItem(linha, 2, new QTableWidgetItem(info.absoluteFilePath()));
    GridAnexos->show();
}

// Missing or invalid data throws, naming the widget concerned; a missing subject or body merely
// asks, and a refusal aborts. Returning normally means the send may go on.
void TFormEnviarEmail::Confirmar()
{
    if (m_dataSet->RecordCount() == 0)
        throw EValidationError(QStringLiteral("Informe o(s) destinatário(s)."), GridDestinatarios);
    if (EditNome->text().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe o nome do remetente."), EditNome);
    if (!EmailsValidos(EditEndereco->text().trimmed()))
        throw EValidationError(QStringLiteral("E-mail do remetente é inválido."), EditEndereco);
    // The :: selects the free function that asks the question; without it the name would resolve
    // to this method.
    if (EditAssunto->text().trimmed().isEmpty()
        && !::Confirmar(QStringLiteral("Deseja enviar este e-mail sem assunto?")))
        Abort();
    // Brings MemoHTML up to date before the emptiness test below reads it.
    lerEditor();
    if (!m_textoIndividual && corpoVazio(MemoHTML->toPlainText())
        && !::Confirmar(QStringLiteral("Deseja enviar este e-mail sem texto no corpo da mensagem?")))
        Abort();
}

void TFormEnviarEmail::ActionEnviarExecute()
{
    // A row still being added or edited is posted first, so that the count in Confirmar and the
    // loop in iniciarEnvio include it.
    if (m_dataSet->State() != TDataSetState::dsBrowse)
        m_dataSet->Post();
    Confirmar();
    // False only during the retry started by fimDoEnvio, where the user has just agreed to send.
    if (m_pedirConfirmacao) {
        const int n = m_dataSet->RecordCount();
        // Up to and including LimiteConfirmacaoSimples recipients the question is one line; above
        // it, the text also explains provider limits.
        const QString pergunta =
            n <= LimiteConfirmacaoSimples
                ? QStringLiteral("A mensagem será enviada para %1 pessoa(s). Confirma?").arg(n)
                : QStringLiteral(
                      "Esta mensagem tem %1 destinatários.\r\n\r\n"
                      "Todos os e-mails serão enviados para seu servidor de e-mails. Alguns servidores possuem "
                      "limites para a quantidade de e-mails enviados. Pode ocorrer de alguns e-mails não serem "
                      "entregues para seus destinatários ou que o servidor desconecte o Velmora antes do término "
                      "do envio.\r\n"
                      "Se isso ocorrer, entre em contato com seu provedor de e-mails para verificar se existe "
                      "algum limite.\r\n\r\nConfirma o envio?")
                      .arg(n);
        if (!::Confirmar(pergunta))
            return;
    }
    // Stored before the send starts, whatever its outcome. These are the first keys the
    // constructor looks up, so the next form can open with the same sender.
    destino()(QStringLiteral("SMTP_REMETENTE_NOME_USUARIO"), EditNome->text().trimmed());
    destino()(QStringLiteral("SMTP_REMETENTE_USUARIO"), EditEndereco->text().trimmed());
    iniciarEnvio();
}

// Returns the body for sending and, as a side effect, registers each local image with the given
// job. MemoHTML keeps its file references, so a retry with a new job can do the same work again.
QString TFormEnviarEmail::prepararHtml(TEmail &email)
{
    lerEditor();
    QString html = MemoHTML->toPlainText();
    // Local images travel as inline parts; the source in the editor keeps the local file.
    static const QRegularExpression imagem(QStringLiteral("(<img\\b[^>]*\\bsrc\\s*=\\s*[\"'])(file:///[^\"']+)([\"'])"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString saida;
    qsizetype ultimo = 0;
    auto it = imagem.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString local = QUrl(m.captured(2)).toLocalFile();
        // Each occurrence gets its own id, even when the same file is used twice; the id given to
        // AddHTMLFile must equal the one written into the source.
        const QString cid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        email.AddHTMLFile(local, cid);
        // Copies what lies between the previous URL and this one, then the new reference. For a
        // lone image whose 17-character URL starts at offset 10, this takes characters 0 to 9 and
        // sets ultimo to 27, so the closing quote comes with the next piece.
        saida += html.mid(ultimo, m.capturedStart(2) - ultimo) + QStringLiteral("cid:") + cid;
        ultimo = m.capturedEnd(2);
    }
    // With no local image ultimo is still 0 and the whole source is returned unchanged.
    saida += html.mid(ultimo);
    return saida;
}

void TFormEnviarEmail::iniciarEnvio()
{
    // A retry can get here from inside the old job's finished signal, through fimDoEnvio. Deleting
    // that object at once would destroy the sender while it is still emitting, so the deletion is
    // left to the event loop.
    if (m_email)
        m_email.release()->deleteLater();
    m_email = CriarEmail(fonte());
    TEmail *email = m_email.get();
    email->setTextoIndividual(m_textoIndividual);
    m_enviado = false;
    // The handlers belong to the new job, so repeated sends do not pile up duplicate connections.
    connect(email, &TEmail::log, this, [this](const QString &linha) {
        MemoLog->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                 + QStringLiteral(": ") + linha);
    });
    connect(email, &TEmail::progresso, this, [this, email](int enviados, int falhas) {
        LabelProgresso->setText(QStringLiteral("Enviados %1, Falhas ao enviar %2").arg(enviados).arg(falhas));
        // Failures advance the bar too: 7 sent and 1 failed put it at 8, out of a maximum set to
        // the number of recipients.
        ProgressBar->setValue(enviados + falhas);
        // Repeats a pending cancel request on every progress report.
        if (m_cancelar)
            email->cancel();
    });
    connect(email, &TEmail::enviado, this, &TFormEnviarEmail::removerEnviado);
    connect(email, &TEmail::erro, this,
            [this](const QString &mensagem) { MemoLog->appendPlainText(QStringLiteral("Erro: ") + mensagem); });
    connect(email, &TEmail::finished, this, [this] { fimDoEnvio(true); });

    m_cancelar = false;
    // From here until fimDoEnvio clears it, closeEvent refuses to close the form.
    m_enviando = true;
    ActionEnviar->setEnabled(false);
    try {
        email->setAssunto(EditAssunto->text());
        email->setRemetenteEndereco(EditEndereco->text().trimmed());
        email->setRemetenteNome(EditNome->text().trimmed());
        // Also adds the inline images to the job, so the job must already exist at this point.
        email->setHTML(prepararHtml(*email));
        for (int i = 0; i < GridAnexos->rowCount(); ++i)
            email->Anexar(GridAnexos->item(i, 2)->text());
        email->Destinatarios().Clear();
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
            email->Destinatarios().Enderecos.Add(m_dataSet->FieldByName(EMAIL).AsString(),
                                                 m_dataSet->FieldByName(NOME).AsString(),
                                                 m_dataSet->FieldByName(TEXTO).AsString());
        if (m_copiaRemetente)
            email->Destinatarios().CopiaOculta.Add(EditEndereco->text().trimmed(), EditNome->text().trimmed());
        LabelProgresso->setText(QStringLiteral("Iniciando envio de e-mails..."));
        ProgressBar->setMaximum(m_dataSet->RecordCount());
        ProgressBar->setValue(0);
        GroupProgresso->show();
    } catch (...) {
        // The job has not been started, so it can be deleted directly. fimDoEnvio(false) then
        // unlocks the form without looking for a result, and the exception goes on to the caller.
        m_email.reset();
        fimDoEnvio(false);
        throw;
    }
    // Comes last, once handlers, attachments and recipients are in place.
    email->start();
}

// Finds the row by exact comparison with the address given to the job and removes just the first
// match, so two rows with the same address need two signals. With no match the rows stay as they
// are.
void TFormEnviarEmail::removerEnviado(const QString &enderecos)
{
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        if (m_dataSet->FieldByName(EMAIL).AsString() == enderecos) {
            m_dataSet->Delete();
            return;
        }
    }
}

void TFormEnviarEmail::fimDoEnvio(bool comJob)
{
    ActionEnviar->setEnabled(true);
    m_enviando = false;
    GroupProgresso->hide();
    // Preparation failures stop here: the form is unlocked, but there is no job result to report.
    if (!comJob || !m_email)
        return;
    const TEmailResultado resultado = m_email->resultado();
    if (resultado.falhas > 0) {
        // The number shown is the count of rows left in the grid, not resultado.falhas, since
        // those rows are what a retry would send.
        const QString pergunta = QStringLiteral("Falha ao enviar %1 e-mail(s).\r\n\r\nTentar enviá-lo(s) novamente?")
                                     .arg(m_dataSet->RecordCount());
        if (::Confirmar(pergunta)) {
            // Skips just the recipient-count question; the retry still goes through Confirmar and
            // its checks. The flag is set back afterwards for the user's next send.
            m_pedirConfirmacao = false;
            ExecutarNaTela([this] { ActionEnviarExecute(); });
            m_pedirConfirmacao = true;
        }
    } else if (resultado.enviados > 0) {
        // Needs at least one message sent and no failure. If both counts are zero, no message
        // appears and m_enviado stays false, as iniciarEnvio left it.
        m_enviado = true;
        MostrarInformacao(QStringLiteral("Envio de e-mail(s) finalizado."));
    }
}

void TFormEnviarEmail::ActionCancelarEnvioExecute()
{
    // Asking to cancel does not unlock the form: m_enviando stays true until the job emits
    // finished and fimDoEnvio runs.
    m_cancelar = true;
    LabelProgresso->setText(QStringLiteral("Cancelando envio, aguarde..."));
    if (m_email)
        m_email->cancel();
}

void TFormEnviarEmail::ActionSalvarExecute()
{
    lerEditor();
    const QString arquivo =
        QFileDialog::getSaveFileName(this, QStringLiteral("Salvar"), {}, QStringLiteral("Arquivos html (*.html)"));
    if (arquivo.isEmpty())
        return;
    // Adds the extension when it is absent, ignoring case: "carta" becomes "carta.html", while
    // "carta.HTML" is kept.
    const QString nome =
        arquivo.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ? arquivo : arquivo + QStringLiteral(".html");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly) || f.write(MemoHTML->toPlainText().toUtf8()) < 0 || !f.commit())
        throw EValidationError(QStringLiteral("Não foi possível salvar o arquivo!\n") + f.errorString());
}

void TFormEnviarEmail::ActionAnexarExecute()
{
    // Cancelling the dialog returns an empty list, and nothing is attached.
    const QStringList arquivos = QFileDialog::getOpenFileNames(this, QStringLiteral("Anexar Arquivo"));
    for (const QString &a : arquivos)
        Anexar(a);
}

// Replaces the whole body with the file, read as UTF-8. Unlike SetTexto, it adds no signature.
void TFormEnviarEmail::AbrirArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EValidationError(
            QStringLiteral("Erro ao abrir o arquivo. Verifique se ele não está aberto por outro programa."));
    MemoHTML->setPlainText(QString::fromUtf8(f.readAll()));
    PageControlCorpo->setCurrentIndex(AbaEditar);
    // Needed even after the tab change: if Editar was already current, no signal fires and the
    // editor would keep the old text.
    carregarEditor();
}

void TFormEnviarEmail::ActionAbrirArquivoExecute()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir arquivo"), {},
                                                         QStringLiteral("Arquivos Html (*.html *.htm)"));
    if (!arquivo.isEmpty())
        AbrirArquivo(arquivo);
}

void TFormEnviarEmail::ActionAbrirEnderecoWebExecute()
{
    QString endereco;
    // A refused prompt leaves the current body untouched.
    if (!TFormInput::Text(QStringLiteral("Abrir endereço web"),
                          QStringLiteral("Informe o endereço web que deseja abrir"), endereco))
        return;
    // The page is shown as a document: QTextEdit renders HTML and never runs its scripts.
    MemoHTML->setPlainText(TInternetUtils::ObterConteudoURL(endereco.trimmed()));
    // MemoHTML is filled before the switch, as in AbrirArquivo, so the editor loads the new page.
    PageControlCorpo->setCurrentIndex(AbaEditar);
    carregarEditor();
}

void TFormEnviarEmail::ActionCopiarEnderecosExecute()
{
    QString texto;
    const TBookmark posicao = m_dataSet->GetBookmark();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
        const QString email = m_dataSet->FieldByName(EMAIL).AsString();
        // Rows without an address are left out. Each remaining one adds the quoted name, if there
        // is one, then the address in angle brackets and a comma, the last entry included.
        if (email.isEmpty())
            continue;
        const QString nome = m_dataSet->FieldByName(NOME).AsString();
        if (!nome.isEmpty())
            texto += u'"' + nome + QStringLiteral("\" ");
        texto += u'<' + email + QStringLiteral(">,");
    }
    if (m_dataSet->BookmarkValid(posicao))
        m_dataSet->GotoBookmark(posicao);
    QGuiApplication::clipboard()->setText(texto);
    MostrarAlerta(QStringLiteral("Endereços de e-mail copiados para a área de transferência."));
}

void TFormEnviarEmail::closeEvent(QCloseEvent *event)
{
    if (m_enviando) {
        event->ignore();
        MostrarAlerta(QStringLiteral("Aguarde o término do envio de e-mails."));
        return;
    }
    // Ends exec with mrCancel. The base closeEvent is not called, because QDialog's version calls
    // reject, which in this class calls close again.
    done(mrCancel);
    event->accept();
}

// Sends Esc through closeEvent too, so it is refused during a send just like the window's close
// button.
void TFormEnviarEmail::reject()
{
    close();
}

#include "moc_EnviarEmail.cpp"
