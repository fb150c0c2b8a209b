#pragma once

// The layout editor of a report: the tree of its pages, bands and objects at the left, the
// properties of the chosen one below it, and at the right a live preview of the report over its
// own data, prepared again a moment after every change. Layouts stay data: the editor changes
// the fields of TReportLayout and nothing else. "Salvar" stores the layout as the user's layout
// of the report (the right to do so is checked by the report's store); "Abrir..." loads a
// layout file and stores it at once; "Salvar como..." writes a file and leaves the stored layout
// alone; "Restaurar Layout Padrão" asks, then goes back to the layout compiled into the program.
//
//   TReportLayoutEditor editor(report);
//   editor.Selecionar(0, 1, 0);                    // page 1, its second band, first object
//   editor.DefinirPropriedade("text", "Total: [Soma]");

#include "CustomReport.h"

#include <QWidget>

#include <functional>

class QFormLayout;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TReportPreview;

class TReportLayoutEditor : public QWidget
{
    Q_OBJECT
public:
    // What the tree and the property panel stand on: a page, a band of it or an object of that.
    struct TSelecao
    {
        int page = -1;
        int band = -1;
        int object = -1;
        bool operator==(const TSelecao &) const = default;
    };

    explicit TReportLayoutEditor(TCustomDmReport &report, QWidget *parent = nullptr);
    ~TReportLayoutEditor() override;

    const TReportLayout &Layout() const { return m_layout; }
    bool Modificado() const { return m_modificado; }
    TSelecao Selecao() const { return m_selecao; }
    void Selecionar(int page, int band = -1, int object = -1);

    // The properties of the selection by name ("name", "height", "text", "font.bold", "x" ...),
    // as the panel shows and edits them. False for a name the selection does not have or a
    // value it refuses (a negative height ...).
    QStringList Propriedades() const;
    QVariant Propriedade(const QString &nome) const;
    bool DefinirPropriedade(const QString &nome, const QVariant &valor);

    // Structure: a band is added to the selected page (after the selected band), an object to
    // the selected band; names are made unique.
    void AdicionarBanda(TBandType tipo);
    void AdicionarObjeto(TObjectKind tipo);
    void ExcluirSelecao();

    // Prepares the preview now (the editor does it by itself shortly after each change). The
    // message of a layout the data cannot fill is kept in ErroPreview and shown above it.
    void AtualizarPreview();
    QString ErroPreview() const { return m_erroPreview; }
    TReportPreview *Preview() const { return m_preview; }
    QTreeWidget *Arvore() const { return m_arvore; }
    QWidget *PainelPropriedades() const { return m_painel; }

    // False (with the message shown) when the layout is not valid or may not be stored.
    bool Salvar();
    bool AbrirArquivo(const QString &arquivo);
    bool SalvarComo(const QString &arquivo);
    void RestaurarPadrao();

    // The dialogs, replaceable (tests answer them).
    std::function<bool(const QString &pergunta)> Confirmar;
    std::function<void(const QString &mensagem)> Informar;
    std::function<QString(bool salvar)> EscolherArquivo;

    // Opens the editor as a modal window over the report.
    static void Executar(TCustomDmReport &report, QWidget *parent = nullptr);

signals:
    void layoutAlterado();

private:
    void montarArvore();
    void montarPainel();
    void alterado(bool estrutura);
    QString nomeUnico(const QString &base) const;
    TReportPage *pagina();
    TReportBand *banda();
    TReportObject *objeto();
    const TReportPage *pagina() const { return const_cast<TReportLayoutEditor *>(this)->pagina(); }
    const TReportBand *banda() const { return const_cast<TReportLayoutEditor *>(this)->banda(); }
    const TReportObject *objeto() const { return const_cast<TReportLayoutEditor *>(this)->objeto(); }

    TCustomDmReport &m_report;
    TReportLayout m_layout;
    TSelecao m_selecao;
    bool m_modificado = false;
    bool m_montando = false;
    QString m_erroPreview;
    QTreeWidget *m_arvore;
    QWidget *m_painel;
    QFormLayout *m_form;
    QLabel *m_erro;
    TReportPreview *m_preview;
    QTimer *m_timer;
};
