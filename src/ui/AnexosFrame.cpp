/*
 * Shows the attachments of a record in a grid and lets the user add, paste, drop, open, save,
 * rename and delete them. The ways in for new files end in AnexarArquivo, which appends one row
 * and puts the content either in the blob field or in remote storage, with the object's id in the
 * row. SalvarConteudo reads it back by the same rule. Remote transfers run on a worker thread
 * while transferir keeps the window alive. Deleting a row only queues its remote object, which
 * goes when AposSalvar is called and is kept when AposCancelar is. The field names must be set
 * before setDataSet.
 */
#include "AnexosFrame.h"

#include "CursorEspera.h"
#include "MessageBoxes.h"
#include "PrevisualizarColagem.h"
#include "ProgressoDX.h"
#include "ShellUtils.h"
#include "forms/BaseForm.h"

#include "core/ParamManager.h"
#include "data/DataSet.h"
#include "data/DataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

// ---------------------------------------------------------------------------------------------

void TFileAssociationDetails::AddExtension(const QString &extensao)
{
    const QString e = extensao.trimmed().toUpper();
    if (e.isEmpty())
        return;
    // The list stays sorted and free of duplicates: the binary search gives either the equal entry
    // or the place to insert. ".pdf " and ".PDF" both end up as one ".PDF".
    const auto it = std::lower_bound(m_extensoes.begin(), m_extensoes.end(), e);
    if (it != m_extensoes.end() && *it == e)
        return;
    m_extensoes.insert(it, e);
}

void TFileAssociationDetails::Clear()
{
    m_extensoes.clear();
    m_descricoes.clear();
    m_icones.clear();
}

// Rebuilds the descriptions and icons in the order of m_extensoes, so one index serves the three
// lists. AddExtension does not touch these two, so this has to run after the last extension is
// added.
void TFileAssociationDetails::GetFileIconsAndDescriptions()
{
    m_descricoes.clear();
    m_icones.clear();
    const QMimeDatabase mimes;
    for (const QString &e : std::as_const(m_extensoes)) {
        // Only the name is matched, so no such file needs to exist: ".PDF" is looked up as
        // "arquivo.pdf".
        const QMimeType type =
            mimes.mimeTypeForFile(QStringLiteral("arquivo") + e.toLower(), QMimeDatabase::MatchExtension);
        // An extension the MIME database does not know gets a generic text, so ".XYZ" becomes
        // "Arquivo XYZ".
        m_descricoes << (type.isDefault() ? QStringLiteral("Arquivo %1").arg(e.mid(1)) : type.comment());
        m_icones << QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
}

// Parameters that are already registered are left as they are, so this may be called more than
// once.
void RegistrarParametrosAnexos(TParamManager &manager)
{
    if (!manager.HasParam(QStringLiteral("TamanhoMaximoAnexo")))
        manager.RegisterParam(QStringLiteral("TamanhoMaximoAnexo"), 3, ssGlobal, psRemote);
    if (!manager.HasParam(QStringLiteral("UsarAnexoS3")))
        manager.RegisterParam(QStringLiteral("UsarAnexoS3"), false, ssGlobal, psRemote);
}

// ---------------------------------------------------------------------------------------------

TAnexosFrame::TAnexosFrame(QWidget *parent, TSettingsSource settings, std::unique_ptr<IPalistoAnexosS3Client> client)
    : QWidget(parent), m_settings(std::move(settings)),
      m_client(client ? std::move(client) : std::make_unique<TPalistoAnexosS3Client>()), m_grid(new QTableView(this))
{
    // Read once, so a change of this parameter reaches only frames created later. The size limit,
    // in contrast, is read for each file.
    m_salvarAnexoS3 = setting(QStringLiteral("UsarAnexoS3")).toBool();

    m_actAnexar = new QAction(QStringLiteral("Anexar"), this);
    m_actAnexar->setToolTip(QStringLiteral("Permite selecionar um arquivo para ser anexado ao cadastro"));
    m_actColar = new QAction(QStringLiteral("Colar"), this);
    m_actColar->setToolTip(QStringLiteral("Colar da área de transferência"));
    m_actColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    m_actExcluir = new QAction(QStringLiteral("Excluir"), this);
    m_actAbrir = new QAction(QStringLiteral("Abrir"), this);
    m_actSalvarComo = new QAction(QStringLiteral("Salvar como..."), this);
    m_actRenomear = new QAction(QStringLiteral("Renomear"), this);
    m_actRenomear->setShortcut(QKeySequence(Qt::Key_F2));

    auto *bar = new QToolBar(this);
    bar->addAction(m_actAnexar);
    bar->addAction(m_actColar);
    bar->addAction(m_actExcluir);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_grid);

    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // With this policy the grid's own actions form its context menu, in the order they are added
    // below.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separador = new QAction(this);
    separador->setSeparator(true);
    m_grid->addActions({m_actAbrir, m_actSalvarComo, m_actRenomear, separador, m_actExcluir});
    m_grid->addAction(m_actColar);
    setAcceptDrops(true);

    // Each action runs under the program's error handling: a refusal is shown, never lost.
    auto guarded = [this](auto fn) {
        // The action is copied into the returned slot, which outlives this constructor. Only
        // EError is turned into a message; other exceptions pass on.
        return [this, fn] {
            try {
                fn();
            } catch (const EError &e) {
                MostrarErro(e.message());
            }
        };
    };
    connect(m_actAnexar, &QAction::triggered, this, guarded([this] {
                if (EscolherArquivos)
                    Anexar(EscolherArquivos());
            }));
    connect(m_actColar, &QAction::triggered, this, guarded([this] { Colar(QApplication::clipboard()->mimeData()); }));
    connect(m_actExcluir, &QAction::triggered, this, guarded([this] { Excluir(); }));
    connect(m_actAbrir, &QAction::triggered, this, guarded([this] { Abrir(); }));
    connect(m_actSalvarComo, &QAction::triggered, this, guarded([this] { SalvarComo(); }));
    connect(m_actRenomear, &QAction::triggered, this, guarded([this] { Renomear(); }));
    connect(m_grid, &QTableView::doubleClicked, this, guarded([this] { Abrir(); }));

    // The questions to the user and the hand-over to the system go through members such as this
    // one, set here to the real dialogs. A replacement must keep the same meaning: no value says
    // the user cancelled, while an empty text is an answer.
    PerguntarTexto = [this](const QString &titulo, const QString &rotulo,
                            const QString &valor) -> std::optional<QString> {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, titulo, rotulo, QLineEdit::Normal, valor, &ok);
        return ok ? std::optional<QString>(texto) : std::nullopt;
    };
    // The leading :: picks the free function, because the bare name means this member inside the
    // class.
    Confirmar = [](const QString &pergunta) { return ::Confirmar(pergunta); };
    EscolherArquivos = [this] { return QFileDialog::getOpenFileNames(this, QStringLiteral("Selecione o Arquivo")); };
    EscolherDestino = [this](const QString &sugestao) {
        return QFileDialog::getSaveFileName(this, QString(), sugestao);
    };
    AbrirNoSistema = [](const QString &arquivo) { TShellUtils::Executar(arquivo); };
    PrevisualizarColagem = [](const QImage &imagem) { return TFormPrevisualizarColagem::Executar(imagem); };
    LigarFormulario();
}

// Hooks the frame into the file drops and the paste of the form it sits in. The form may not be
// the window yet during construction, so this is tried again on a change of parent and on show;
// m_formularioLigado keeps the same form from being hooked twice.
void TAnexosFrame::LigarFormulario()
{
    auto *form = qobject_cast<TFormBase *>(window());
    if (!form || form == m_formularioLigado)
        return;
    m_formularioLigado = form;
    // The form keeps these callbacks and may outlive the frame, so they check a guarded pointer
    // before using it.
    QPointer<TAnexosFrame> self(this);
    form->SetOnDropFiles([self](const QStringList &arquivos) {
        if (!self)
            return;
        try {
            self->MostrarAba();
            self->Anexar(arquivos);
        } catch (const EError &e) {
            MostrarErro(e.message());
        }
    });
    form->OnPaste = [self] {
        if (!self)
            return false;
        try {
            return self->Colar(QApplication::clipboard()->mimeData());
        } catch (const EError &e) {
            MostrarErro(e.message());
            // The paste was meant for this frame and its error has been shown, so it counts as
            // handled; false would tell the form that nothing was done with it.
            return true;
        }
    };
}

void TAnexosFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        LigarFormulario();
    QWidget::changeEvent(event);
}

void TAnexosFrame::showEvent(QShowEvent *event)
{
    // ParentChange reaches only the widget whose own parent changed. When a container further up
    // was moved into the form, showing the frame is the moment to find it.
    LigarFormulario();
    QWidget::showEvent(event);
}

TAnexosFrame::~TAnexosFrame() = default;

QVariant TAnexosFrame::setting(const QString &name) const
{
    if (m_settings)
        return m_settings(name);
    return GetParamManager().GetParamValue(name);
}

void TAnexosFrame::setCampoDescricao(const QString &campo)
{
    m_campoDescricao = campo;
}

void TAnexosFrame::setCampoExtensao(const QString &campo)
{
    m_campoExtensao = campo;
}

// The four field names have to be known before a data set is attached, since later code looks the
// fields up without checking the names again.
void TAnexosFrame::ValidarCampos() const
{
    ORBENTA_ASSERT_MSG(!m_campoDescricao.isEmpty() && !m_campoExtensao.isEmpty() && !m_campoBlob.isEmpty()
                           && !m_campoObjetoID.isEmpty(),
                       QStringLiteral("FrameAnexos: campos não informados"));
}

void TAnexosFrame::setDataSet(TDataSet *dataSet)
{
    ValidarCampos();
    m_dataSet = dataSet;
    // The old model goes first, also when the new data set is null, so the grid does not go on
    // showing the former rows.
    delete m_model;
    m_model = nullptr;
    if (!dataSet)
        return;
    m_model = new TDataSetModel(dataSet, this);
    m_model->setFields({&dataSet->FieldByName(m_campoDescricao), &dataSet->FieldByName(m_campoExtensao)});
    m_grid->setModel(m_model);
    // Rows loaded or changed elsewhere: the types are rebuilt once the data set is back at rest.
    connect(
        dataSet, &TDataSet::dataSetChanged, this,
        [this] {
            if (m_dataSet && m_dataSet->State() == TDataSetState::dsBrowse)
                AtualizarTipos();
        },
        Qt::QueuedConnection);
    // setModel gives the view a new selection model, so this connection must be made after it and
    // again for each new model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TAnexosFrame::AtualizarAcoes);
    AtualizarTipos();
    AtualizarAcoes();
}

// Drops folders and names without an extension and goes on with the rest: two folders and one PDF
// give just the PDF. It raises an error only when nothing is left or when the remaining files
// exceed MaxArquivos; the entries left out do not count towards that limit.
QStringList TAnexosFrame::FiltrarArquivos(const QStringList &arquivos)
{
    QStringList validos;
    for (const QString &a : arquivos) {
        const QFileInfo info(a.trimmed());
        if (info.isDir() || info.suffix().trimmed().isEmpty())
            continue;
        validos << info.filePath();
    }
    if (validos.isEmpty())
        throw EValidationError(QStringLiteral("Não é possível anexar diretórios ou arquivos sem extensão."));
    if (validos.size() > MaxArquivos)
        throw EValidationError(
            QStringLiteral("Não é possível anexar mais de %1 arquivos ao mesmo tempo.").arg(MaxArquivos));
    return validos;
}

// A single file asks for a description, with its file name suggested. Several files take their
// names as descriptions without asking and run under one progress window. The choice depends on
// the files left after filtering, not on how many were given.
void TAnexosFrame::Anexar(const QStringList &arquivos)
{
    if (arquivos.isEmpty())
        return; // the dialog was cancelled
    const QStringList validos = FiltrarArquivos(arquivos);
    if (validos.size() == 1) {
        const std::optional<QString> descricao = PerguntarTexto(
            QStringLiteral("Anexar Arquivo"), QStringLiteral("Descrição:"), QFileInfo(validos.first()).fileName());
        if (!descricao)
            return;
        ExecutarComCursorEspera([&] { AnexarArquivo({*descricao, validos.first()}); });
        return;
    }
    AnexarMostrandoProgresso(validos);
}

// Appends one row for the file, or none at all: the checks come before Append, and a failure after
// it cancels the row. A path that no longer exists is skipped without a message.
void TAnexosFrame::AnexarArquivo(const TAnexoInfo &info)
{
    ORBENTA_ASSERT(m_dataSet);
    const QFileInfo arquivo(info.CaminhoArquivo);
    if (!arquivo.exists())
        return;
    const int maxMb = setting(QStringLiteral("TamanhoMaximoAnexo")).toInt();
    // The product is computed in 64 bits, since 2048 MB would already overflow an int. With a
    // limit of 3, a file of exactly 3145728 bytes still passes.
    if (arquivo.size() > qint64(maxMb) * 1048576)
        throw EValidationError(QStringLiteral("Não é permitido anexar arquivos com mais de %1 MB").arg(maxMb));

    m_dataSet->Append();
    try {
        m_dataSet->FieldByName(m_campoDescricao).SetAsString(info.Descricao);
        // Just the last suffix counts, stored in upper case with its dot: "dados.tar.gz" gives
        // ".GZ".
        m_dataSet->FieldByName(m_campoExtensao).SetAsString(QLatin1Char('.') + arquivo.suffix().toUpper());
        // An empty id is what tells SalvarConteudo to read the blob, so the field must stay empty
        // unless the file went to remote storage.
        m_dataSet->FieldByName(m_campoObjetoID).Clear();
        if (m_salvarAnexoS3) {
            if (setting(QStringLiteral("PalistoAPIKey")).toString().trimmed().isEmpty())
                throw EValidationError(
                    QStringLiteral("Anexo não está disponível nesta empresa, entre em contato com o suporte."));
            QString objeto;
            // transferir returns only after its worker has ended, so the lambda may hold
            // references to locals and objeto is ready to be stored in the row.
            transferir(QStringLiteral("Enviando %1...").arg(arquivo.fileName()),
                       [&] { objeto = m_client->Salvar(info.CaminhoArquivo, QString()); });
            m_dataSet->FieldByName(m_campoObjetoID).SetAsString(objeto);
        } else {
            QFile f(info.CaminhoArquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw EValidationError(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
            m_dataSet->FieldByName(m_campoBlob).SetValue(TVariant(f.readAll()));
        }
        m_dataSet->Post();
    } catch (...) {
        // Leaves the insert state before the error goes on, so the data set is not left with a
        // half-filled row.
        m_dataSet->Cancel();
        throw;
    }
    AtualizarTipos();
}

// Attaches the files one after another under one window. Cancelling stops the loop before the next
// file, and an error ends the batch; rows posted before that stay.
void TAnexosFrame::AnexarMostrandoProgresso(const QStringList &arquivos)
{
    m_cancelado = false;
    m_quantidadeASerAnexada = int(arquivos.size());
    TFormProgressoDX::ExecutarComProgresso(
        [&](TFormProgressoDX &progresso) {
            // While this pointer is set, transferir reuses this window instead of opening its own.
            m_progresso = &progresso;
            progresso.setPodeCancelar(true);
            progresso.OnCancelar = [this] { CancelarAnexacao(); };
            progresso.ConfigurarProgresso(QStringLiteral("Anexando arquivos..."), m_quantidadeASerAnexada, 0);
            // Clears the pointer on the way out, also when a file raises an error, since the
            // window does not live beyond this callback.
            struct Fim
            {
                TFormProgressoDX *&p;
                ~Fim() { p = nullptr; }
            } fim{m_progresso};
            // The index is a member because transferir and CancelarAnexacao need it to put the bar
            // of the batch back at the right file.
            for (m_indiceArquivoAtual = 0; m_indiceArquivoAtual < m_quantidadeASerAnexada && !m_cancelado;
                 ++m_indiceArquivoAtual) {
                progresso.AtualizarProgresso(m_indiceArquivoAtual);
                const QString &arquivo = arquivos.at(m_indiceArquivoAtual);
                AnexarArquivo({QFileInfo(arquivo).fileName(), arquivo});
                Q_EMIT arquivoAnexado(m_indiceArquivoAtual);
            }
        },
        window());
}

// Runs the given work on a thread of its own while a local event loop keeps the window painting
// and the cancel button alive. The work must not touch widgets or the data set. It returns once
// the thread has ended, and an error from the work is raised again in the caller's thread.
void TAnexosFrame::transferir(const QString &mensagem, const std::function<void()> &trabalho)
{
    // The worker writes the progress and reads the cancel flag while the window's thread does the
    // opposite, hence the atomics.
    std::atomic<bool> cancelado{false};
    std::atomic<qint64> feito{0}, total{0};
    m_client->SetProgresso([&](qint64 f, qint64 t) {
        feito = f;
        total = t;
        return !cancelado.load();
    });
    // The callback refers to locals of this call, so it is taken off the client however the
    // function ends.
    const auto semProgresso = qScopeGuard([this] { m_client->SetProgresso({}); });
    std::exception_ptr erro;
    const auto executar = [&](TFormProgressoDX &p) {
        // The window may belong to a batch, so its handler, cancel state and message are kept and
        // put back after this transfer.
        const std::function<void()> cancelarAntes = p.OnCancelar;
        const bool podiaCancelar = p.PodeCancelar();
        const QString mensagemAntes = p.Mensagem();
        p.setPodeCancelar(true);
        p.OnCancelar = [&] {
            cancelado = true;
            // Cancelling one transfer also cancels the batch around it, so the next file is not
            // started.
            if (cancelarAntes)
                cancelarAntes();
        };
        p.ConfigurarProgresso(mensagem, 100, 0);
        QEventLoop loop;
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, &loop, [&] {
            const qint64 t = total.load();
            // Until the client reports a total there is nothing to divide by and the bar stays at
            // 0. With 512 of 2048 bytes done it shows 25.
            if (t > 0)
                p.AtualizarProgresso(int(std::clamp<qint64>(feito.load() * 100 / t, 0, 100)));
        });
        // The bar is refreshed ten times a second from the loop's own thread, so the worker never
        // calls the window.
        passo.start(100);
        std::thread trabalhador([&] {
            try {
                trabalho();
            } catch (...) {
                erro = std::current_exception();
            }
            // Queued, so that quit runs in the loop's thread. If the work ends before exec starts,
            // the event waits and still ends the loop, whereas a direct call would be lost.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The join comes before anything else is restored: after it the worker no longer uses the
        // locals, and erro can be read without a lock.
        trabalhador.join();
        p.OnCancelar = cancelarAntes;
        p.setPodeCancelar(podiaCancelar);
        if (m_progresso)
            p.ConfigurarProgresso(mensagemAntes, m_quantidadeASerAnexada, m_indiceArquivoAtual);
    };
    if (m_progresso)
        executar(*m_progresso);
    else
        TFormProgressoDX::ExecutarComProgresso(executar, window());
    // Raised only here, after the window has its former state back, so the caller can handle it
    // like an error of a direct call.
    if (erro)
        std::rethrow_exception(erro);
}

void TAnexosFrame::CancelarAnexacao()
{
    // The flag is only looked at between files; a transfer under way stops through the flag of its
    // own in transferir.
    m_cancelado = true;
    if (m_progresso)
        m_progresso->ConfigurarProgresso(QStringLiteral("Cancelando envio"), m_quantidadeASerAnexada,
                                         m_indiceArquivoAtual);
}

// Tells whether the clipboard content was taken. False leaves the paste to others; true also
// covers a preview the user cancelled, since the paste was dealt with. An image is tried before
// file links.
bool TAnexosFrame::Colar(const QMimeData *dados)
{
    // Copied files often carry their paths as text too, so text alone is passed on, but text that
    // comes with links is not.
    if (!dados || (dados->hasText() && !dados->hasUrls()))
        return false; // text goes to the focused control
    if (dados->hasImage()) {
        const QImage imagem = qvariant_cast<QImage>(dados->imageData());
        if (imagem.isNull() || !PrevisualizarColagem)
            return false;
        MostrarAba();
        const std::optional<TAnexoInfo> info = PrevisualizarColagem(imagem);
        if (!info)
            return true;
        // The image's file is deleted after attaching, even if that failed, so
        // PrevisualizarColagem must hand over a path that may be removed.
        struct Remover
        {
            QString path;
            ~Remover() { QFile::remove(path); }
        } remover{info->CaminhoArquivo};
        ExecutarComCursorEspera([&] { AnexarArquivo(*info); });
        return true;
    }
    if (dados->hasUrls()) {
        QStringList arquivos;
        for (const QUrl &url : dados->urls())
            if (url.isLocalFile())
                arquivos << url.toLocalFile();
        if (arquivos.isEmpty())
            return false;
        MostrarAba();
        Anexar(arquivos);
        return true;
    }
    return false;
}

// Climbs up to the window and selects the page at each level, so the frame becomes visible even
// inside nested tabs.
void TAnexosFrame::MostrarAba()
{
    // A QTabWidget keeps its pages in an inner QStackedWidget: the page is the child of that.
    for (QWidget *filho = this; !filho->isWindow() && filho->parentWidget(); filho = filho->parentWidget()) {
        auto *pilha = qobject_cast<QStackedWidget *>(filho->parentWidget());
        if (auto *abas = pilha ? qobject_cast<QTabWidget *>(pilha->parentWidget()) : nullptr)
            abas->setCurrentWidget(filho);
    }
    window()->raise();
    window()->activateWindow();
}

void TAnexosFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // Any link is accepted here and dropEvent picks out the local files. If there are none, Anexar
    // gets an empty list and does nothing.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAnexosFrame::dropEvent(QDropEvent *event)
{
    try {
        MostrarAba();
        QStringList arquivos;
        for (const QUrl &url : event->mimeData()->urls())
            if (url.isLocalFile())
                arquivos << url.toLocalFile();
        event->acceptProposedAction();
        Anexar(arquivos);
    } catch (const EError &e) {
        // Caught here because an exception must not travel through Qt's event delivery.
        MostrarErro(e.message());
    }
}

// Writes the content of the current row to the given path. An object id in the row decides for the
// remote copy, whatever the present storage setting is, so rows of both kinds can live side by
// side.
void TAnexosFrame::SalvarConteudo(const QString &arquivo)
{
    ORBENTA_ASSERT(m_dataSet);
    const QString objeto = m_dataSet->FieldByName(m_campoObjetoID).AsString();
    if (!objeto.isEmpty()) {
        transferir(QStringLiteral("Baixando anexo..."), [&] { m_client->Baixar(objeto, arquivo); });
        return;
    }
    const QByteArray bytes = m_dataSet->FieldByName(m_campoBlob).Value().toBytes();
    // QSaveFile puts the data in place only at commit, so a write that fails halfway leaves an
    // existing file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EValidationError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(f.errorString()));
}

bool TAnexosFrame::ExtensaoExecutavel(const QString &extensao)
{
    static const QStringList tipos{
        QStringLiteral(".EXE"), QStringLiteral(".COM"),      QStringLiteral(".BAT"),     QStringLiteral(".CMD"),
        QStringLiteral(".MSI"), QStringLiteral(".SCR"),      QStringLiteral(".PIF"),     QStringLiteral(".VBS"),
        QStringLiteral(".VBE"), QStringLiteral(".JS"),       QStringLiteral(".JSE"),     QStringLiteral(".WSF"),
        QStringLiteral(".WSH"), QStringLiteral(".HTA"),      QStringLiteral(".PS1"),     QStringLiteral(".LNK"),
        QStringLiteral(".JAR"), QStringLiteral(".SH"),       QStringLiteral(".BASH"),    QStringLiteral(".RUN"),
        QStringLiteral(".BIN"), QStringLiteral(".APPIMAGE"), QStringLiteral(".DESKTOP"), QStringLiteral(".PY"),
        QStringLiteral(".PL"),  QStringLiteral(".RB"),       QStringLiteral(".DEB"),     QStringLiteral(".RPM"),
        QStringLiteral(".REG"), QStringLiteral(".CPL"),      QStringLiteral(".DLL"),     QStringLiteral(".SO"),
    };
    // Brought to the form used in the list, so "exe", ".exe" and " .EXE " all match ".EXE".
    QString e = extensao.trimmed().toUpper();
    if (!e.startsWith(u'.'))
        e.prepend(u'.');
    return tipos.contains(e);
}

// Turns the stored extension into one fit for a file name: ".PDF" gives ".pdf". Anything empty,
// longer than 10 characters or with other signs than ASCII letters and digits gives ".bin", so a
// value like "a/b" cannot change the folder of the path.
QString TAnexosFrame::ExtensaoSegura(const QString &extensao)
{
    QString e = extensao.trimmed();
    if (e.startsWith(u'.'))
        e.remove(0, 1);
    const bool ok = !e.isEmpty() && e.size() <= 10 && std::all_of(e.cbegin(), e.cend(), [](QChar c) {
        // isLetterOrNumber also accepts letters such as "ç", so the range is tested as well.
        return c.unicode() < 128 && c.isLetterOrNumber();
    });
    return ok ? QLatin1Char('.') + e.toLower() : QStringLiteral(".bin");
}

// Writes the current attachment to a temporary file and hands it to the system. Returns its path,
// or an empty string when the user declines.
QString TAnexosFrame::Abrir()
{
    ORBENTA_ASSERT(m_dataSet);
    const QString extensao = ExtensaoSegura(m_dataSet->FieldByName(m_campoExtensao).AsString());
    // The cleaned extension is tested, as it is the one the file will get. The fallback ".bin" is
    // in the list too, so an unusable extension also asks first.
    if (ExtensaoExecutavel(extensao)
        && !Confirmar(
            QStringLiteral("O anexo \"%1\" é de um tipo que pode executar programas.\nDeseja realmente abri-lo?")
                .arg(m_dataSet->FieldByName(m_campoDescricao).AsString())))
        return {};
    QString caminho;
    ExecutarComCursorEspera([&] {
        // A folder only this user can read; the files stay there for the viewer that opens them.
        if (!m_pastaTemporaria) {
            m_pastaTemporaria =
                std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("orbenta-anexos-XXXXXX")));
            m_pastaTemporaria->setAutoRemove(false);
        }
        if (!m_pastaTemporaria->isValid())
            throw EValidationError(
                QStringLiteral("Não foi possível criar a pasta temporária: %1").arg(m_pastaTemporaria->errorString()));
        // The X's become a unique part and the extension stays at the end, where the system looks
        // for the program to open it with. Opening the same attachment twice gives two files.
        QTemporaryFile nome(QDir(m_pastaTemporaria->path()).filePath(QStringLiteral("AnexoXXXXXX") + extensao));
        nome.setAutoRemove(false);
        if (!nome.open())
            throw EValidationError(
                QStringLiteral("Não foi possível criar o arquivo temporário: %1").arg(nome.errorString()));
        caminho = nome.fileName();
        // Only the reserved name is needed from here on; SalvarConteudo writes to that path
        // itself.
        nome.close();
        SalvarConteudo(caminho);
        // Set after the content is written, because writing may put a new file in place of the
        // reserved one.
        QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
    });
    AbrirNoSistema(caminho);
    return caminho;
}

void TAnexosFrame::SalvarComo()
{
    ORBENTA_ASSERT(m_dataSet);
    const QString descricao = QFileInfo(m_dataSet->FieldByName(m_campoDescricao).AsString()).completeBaseName();
    QString destino = EscolherDestino(descricao);
    if (destino.isEmpty())
        return;
    const QFileInfo info(destino);
    // The extension always comes from the row, replacing one typed in the dialog: "nota.txt" for a
    // ".PDF" attachment is saved as "nota.pdf".
    destino =
        QDir(info.path())
            .filePath(info.completeBaseName() + ExtensaoSegura(m_dataSet->FieldByName(m_campoExtensao).AsString()));
    ExecutarComCursorEspera([&] { SalvarConteudo(destino); });
}

// Changes the description alone. The extension field and the content stay, so the attachment still
// opens as the same type.
void TAnexosFrame::Renomear()
{
    ORBENTA_ASSERT(m_dataSet);
    if (m_dataSet->IsEmpty())
        return;
    const std::optional<QString> descricao =
        PerguntarTexto(QStringLiteral("Renomear Anexo"), QStringLiteral("Descrição:"),
                       m_dataSet->FieldByName(m_campoDescricao).AsString());
    if (!descricao)
        return;
    ExecutarComCursorEspera([&] {
        m_dataSet->Edit();
        try {
            m_dataSet->FieldByName(m_campoDescricao).SetAsString(*descricao);
            m_dataSet->Post();
        } catch (...) {
            m_dataSet->Cancel();
            throw;
        }
    });
}

// Gives zero-based row numbers in ascending order. With nothing selected the current record stands
// in, and RecNo counts from 1, hence the minus one.
QList<int> TAnexosFrame::LinhasSelecionadas() const
{
    QList<int> linhas;
    if (m_grid->selectionModel())
        for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
            linhas << i.row();
    if (linhas.isEmpty() && m_dataSet && !m_dataSet->IsEmpty())
        linhas << m_dataSet->RecNo() - 1;
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

void TAnexosFrame::Excluir()
{
    ORBENTA_ASSERT(m_dataSet);
    if (m_dataSet->IsEmpty() || !Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    ExecutarComCursorEspera([&] {
        // Taken once before the first delete, since deleting rows changes the selection.
        const QList<int> linhas = LinhasSelecionadas();
        // From the last row up, so the rows still to delete keep their numbers.
        for (auto it = linhas.crbegin(); it != linhas.crend(); ++it) {
            // Back to counting from 1: for the rows 1 and 3 the records deleted are 4 and then 2.
            m_dataSet->SetRecNo(*it + 1);
            // Read before Delete, which leaves the data set on another row.
            const QString objeto = m_dataSet->FieldByName(m_campoObjetoID).AsString();
            m_dataSet->Delete();
            if (!objeto.isEmpty())
                m_exclusoesPendentes << objeto;
        }
    });
    AtualizarTipos();
    AtualizarAcoes();
}

// To be called after the deletions were saved. A failed object does not stop the others; the first
// error is raised at the end with its message.
void TAnexosFrame::AposSalvar()
{
    // The list is emptied before the first call, so each id is tried once and a later save does
    // not repeat it.
    const QStringList objetos = std::exchange(m_exclusoesPendentes, {});
    std::optional<EExpectedError> primeira;
    for (const QString &objeto : objetos) {
        try {
            m_client->Excluir(objeto);
        } catch (const EError &e) {
            if (!primeira)
                primeira.emplace(e.message());
        }
    }
    if (primeira)
        throw *primeira;
}

// The deleted rows come back with the cancel, so their objects must stay in storage.
void TAnexosFrame::AposCancelar()
{
    m_exclusoesPendentes.clear();
}

void TAnexosFrame::AtualizarTipos()
{
    m_tipos.Clear();
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // Walking the rows moves the cursor of the data set the grid shows, so the controls are held
    // still and the bookmark brings the user's row back afterwards.
    m_dataSet->DisableControls();
    const TBookmark marca = m_dataSet->GetBookmark();
    for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
        m_tipos.AddExtension(m_dataSet->FieldByName(m_campoExtensao).AsString());
    if (m_dataSet->BookmarkValid(marca))
        m_dataSet->GotoBookmark(marca);
    m_dataSet->EnableControls();
    m_tipos.GetFileIconsAndDescriptions();
}

void TAnexosFrame::AtualizarAcoes()
{
    // LinhasSelecionadas falls back to the current record, so the actions stay available without a
    // selection as long as there are rows.
    const int selecionadas = m_dataSet && !m_dataSet->IsEmpty() ? int(LinhasSelecionadas().size()) : 0;
    const bool abrir = selecionadas == 1;
    m_actAbrir->setEnabled(abrir);
    m_actSalvarComo->setEnabled(abrir);
    m_actRenomear->setEnabled(abrir);
    m_actExcluir->setEnabled(m_dataSet && !m_dataSet->IsEmpty() && abrir);
}

#include "moc_AnexosFrame.cpp"
