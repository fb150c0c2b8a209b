#pragma once

// The attachments of the record an edit form shows: a list of descriptions and file types over
// the attachment data set (a detail of the edited record), and the actions to attach, paste,
// drop, open, rename, save and delete. A file is kept in the record's blob field or, with
// "UsarAnexoS3" on, in the listener web service's storage (the record keeps the object name).
//
//   frame->setCampoDescricao("DESCRICAO"); frame->setCampoExtensao("EXTENSAO");
//   frame->setCampoBlob("ARQUIVO");        frame->setCampoObjetoID("OBJETO_ID");
//   frame->setDataSet(cdsAnexos);
//   frame->Client().Configurar(taContratos, url, chave);
//   ... after the form's save succeeded:  frame->AposSalvar();
//
// Objects of deleted rows leave the storage only after the form saved (AposSalvar); a form that
// cancels calls AposCancelar and the objects stay. Opening a file writes it into a private
// temporary folder, with a plain extension and no execute bit, and asks before opening a type
// that runs programs.

#include "PalistoAnexosS3Client.h"

#include "core/SettingDeclaration.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QImage;
class QMimeData;
class QTableView;
class QTemporaryDir;
class TDataSet;
class TDataSetModel;
class TFormProgressoDX;
class TParamManager;

struct TAnexoInfo
{
    QString Descricao;
    QString CaminhoArquivo;
};

// File-type names and icons of a set of extensions, in sorted order.
class TFileAssociationDetails
{
public:
    void AddExtension(const QString &extensao); // upper-cased, duplicates ignored
    void Clear();
    void GetFileIconsAndDescriptions();
    const QStringList &Extensoes() const { return m_extensoes; }
    const QStringList &Descricoes() const { return m_descricoes; }
    const QList<QIcon> &Icones() const { return m_icones; }

private:
    QStringList m_extensoes;
    QStringList m_descricoes;
    QList<QIcon> m_icones;
};

// Registers "TamanhoMaximoAnexo" and "UsarAnexoS3".
void RegistrarParametrosAnexos(TParamManager &manager);

class TAnexosFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxArquivos = 10;

    // `settings` reads "UsarAnexoS3", "TamanhoMaximoAnexo" and "PalistoAPIKey"; the program's
    // parameter manager when empty.
    explicit TAnexosFrame(QWidget *parent = nullptr, TSettingsSource settings = {},
                          std::unique_ptr<IPalistoAnexosS3Client> client = {});
    ~TAnexosFrame() override;

    void setCampoDescricao(const QString &campo);
    void setCampoExtensao(const QString &campo);
    void setCampoBlob(const QString &campo) { m_campoBlob = campo; }
    void setCampoObjetoID(const QString &campo) { m_campoObjetoID = campo; }
    void setDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_dataSet; }
    IPalistoAnexosS3Client &Client() { return *m_client; }

    // The dialogs, replaceable (tests answer them). Input box: text, or nothing on cancel.
    std::function<std::optional<QString>(const QString &titulo, const QString &rotulo, const QString &valor)>
        PerguntarTexto;
    std::function<bool(const QString &pergunta)> Confirmar;
    std::function<QStringList()> EscolherArquivos;
    std::function<QString(const QString &sugestao)> EscolherDestino;
    std::function<void(const QString &arquivo)> AbrirNoSistema;
    std::function<std::optional<TAnexoInfo>(const QImage &imagem)> PrevisualizarColagem;

    // The files that may be attached; raises the messages of a refused choice.
    static QStringList FiltrarArquivos(const QStringList &arquivos);
    // "Anexar", a drop or pasted files: one file asks for its description, several show progress.
    void Anexar(const QStringList &arquivos);
    void AnexarArquivo(const TAnexoInfo &info);
    void AnexarMostrandoProgresso(const QStringList &arquivos);
    void CancelarAnexacao();
    // Paste: false (not handled) when the clipboard holds text or nothing usable.
    bool Colar(const QMimeData *dados);
    // Brings the frame in sight before a drop or paste is handled: its window to the front and
    // every tab page holding it (up to its window) made the current one.
    void MostrarAba();

    // Writes the current attachment's bytes to `arquivo`.
    void SalvarConteudo(const QString &arquivo);
    // "Abrir": returns the temporary file opened, empty when the user declined.
    QString Abrir();
    void SalvarComo();
    void Renomear();
    void Excluir();
    // Runs the storage deletions of the rows deleted since the last save; raises the first
    // failure after trying every one.
    void AposSalvar();
    void AposCancelar();
    QStringList ExclusoesPendentes() const { return m_exclusoesPendentes; }

    // Extensions that start programs: opening them asks first.
    static bool ExtensaoExecutavel(const QString &extensao);
    // The extension as it may be written to disk: letters and digits, up to 10, else ".bin".
    static QString ExtensaoSegura(const QString &extensao);

    QTableView *Grid() const { return m_grid; }
    const TFileAssociationDetails &Tipos() const { return m_tipos; }
    void AtualizarTipos();
    void AtualizarAcoes();
    QAction *ActionAnexar() const { return m_actAnexar; }
    QAction *ActionAbrir() const { return m_actAbrir; }
    QAction *ActionExcluir() const { return m_actExcluir; }
    QAction *ActionRenomear() const { return m_actRenomear; }
    QAction *ActionSalvarComo() const { return m_actSalvarComo; }

    // The edit form (a TFormBase) holding the frame: its file drops and its Ctrl+V come here.
    // Runs when the frame is made, gets a new parent or is shown.
    void LigarFormulario();

Q_SIGNALS:
    // A file of a multi-file attach was attached (index from 0).
    void arquivoAnexado(int indice);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QVariant setting(const QString &name) const;
    QList<int> LinhasSelecionadas() const;
    // Runs a transfer of the storage on a thread of its own while the progress window (the one
    // already shown, else a new one) shows its bytes and offers "Cancelar"; the window's event
    // loop keeps running. A cancel ends it with EAbort; its failure is raised here.
    void transferir(const QString &mensagem, const std::function<void()> &trabalho);
    void ValidarCampos() const;

    TSettingsSource m_settings;
    std::unique_ptr<IPalistoAnexosS3Client> m_client;
    TDataSet *m_dataSet = nullptr;
    TDataSetModel *m_model = nullptr;
    QString m_campoDescricao, m_campoExtensao, m_campoBlob, m_campoObjetoID;
    bool m_salvarAnexoS3 = false;
    TFileAssociationDetails m_tipos;
    int m_quantidadeASerAnexada = 0;
    int m_indiceArquivoAtual = 0;
    bool m_cancelado = false;
    TFormProgressoDX *m_progresso = nullptr;
    QStringList m_exclusoesPendentes;
    std::unique_ptr<QTemporaryDir> m_pastaTemporaria;
    QTableView *m_grid;
    QPointer<QWidget> m_formularioLigado;
    QAction *m_actAnexar, *m_actColar, *m_actExcluir, *m_actAbrir, *m_actSalvarComo, *m_actRenomear;
};
