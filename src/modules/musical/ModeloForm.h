#pragma once

// "Modelo: <name>": the items of one music model hour by hour, with the hour ruler, the model
// operations of TDmModelo (songs, slots with the count question, breaks by hand or from a
// commercial break list, comments, announcements, listener rows, blank lines, synchronisms),
// move, copy and paste, delete of the selected rows (headers refused) and the counts dialog.
// Changes are sent every 30 s, when a day is about to be created from a model
// (MsgProgramacaoMusicalCriada) and when the editor goes, only while remote requests are on.
//
//   auto *f = new TFormModeloMan(sheet);
//   f->SetCodigoModelo(id);
//   f->SetNomeModelo(nome);

#include "ProgMusDia.h"

#include "ui/forms/BaseDialog.h"

#include <QDialog>
#include <QMap>

class QAction;
class QMenu;
class QLabel;
class QListWidget;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;
class TDmItemDeProgramaItem;
class TDmModelo;
class TPerfilSelecionarView;
class TProgMusGradeModelo;

class TFormModeloMan : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormModeloMan(QWidget *owner = nullptr);
    ~TFormModeloMan() override;

    QString CodigoModelo() const { return m_codigo; }
    void SetCodigoModelo(const QString &codigo);
    QString NomeModelo() const { return m_nome; }
    void SetNomeModelo(const QString &nome);
    TDmModelo &ModeloDM() const { return *FModeloDM; }
    int Focado() const;
    void Focar(int indice);
    // The model's items as shown.
    int Linhas() const;
    void Salvar();

    QTableView *tvItens = nullptr;
    QTableWidget *GridHoras = nullptr;
    QToolBar *ToolBar = nullptr;
    QTimer *TimerSalvar = nullptr;
    QAction *ActionMusicaFixa = nullptr, *ActionEspacoMusica = nullptr, *ActionBreakManual = nullptr,
            *ActionBreaksAutomatico = nullptr;
    QAction *ActionComentario = nullptr, *ActionLocucao = nullptr, *ActionOuvinte = nullptr, *ActionLinha = nullptr;
    QAction *ActionSincronismoAproximado = nullptr, *ActionSincronismoExato = nullptr;
    QAction *ActionMoverCima = nullptr, *ActionMoverBaixo = nullptr, *ActionEditar = nullptr, *ActionExcluir = nullptr;
    QAction *ActionCopiar = nullptr, *ActionColar = nullptr, *ActionBuscaHora = nullptr, *ActionInformacoes = nullptr;
    QAction *ActionPrograma = nullptr, *ActionImprimir = nullptr;
    QMenu *MenuInserir = nullptr;

    // The breaks of a commercial break list into the model.
    void ImportarBreaks(const QString &listaId);
    // A specific command of the playout adapter: asks the time, then inserts it.
    void InserirComandoEspecifico(const QString &comando);

private:
    void recarregar(int focar);
    void atualizarAcoes();
    void salvarSePossivel(QObject * = nullptr);
    int horaInsercao() const;
    int quantidade();
    std::vector<int> selecionados() const;
    void irParaHora(int hora);

    TDmModelo *FModeloDM = nullptr;
    TProgMusGradeModelo *m_grade = nullptr;
    TPerfilSelecionarView *FPerfilSelecionarView = nullptr;
    TDmItemDeProgramaItem *FItemDeProgramaItem = nullptr;
    QString m_codigo, m_nome;
};

// "Informações Modelo": the counts of the items of the hours chosen.
class TFormInfoModelo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormInfoModelo(const TProgMusDia *itens, QWidget *parent = nullptr);
    QSpinBox *EditHoraInicio = nullptr;
    QSpinBox *EditHoraFim = nullptr;
    QMap<char, QLabel *> Contagens;
    void Contar();
    static void Executar(const TProgMusDia &itens);

private:
    const TProgMusDia *m_itens;
};

// "Listas de Breaks": the company's commercial break lists; OK without one clicked is refused.
class TFormListaBreakSelecao : public TFormBaseDialog
{
    Q_OBJECT
public:
    explicit TFormListaBreakSelecao(QWidget *owner = nullptr);
    QListWidget *Lista = nullptr;
    QString ListaID() const { return FListaID; }

protected:
    void Confirmar() override;

private:
    QString FListaID;
};

// The breaks ("HHMM") of a commercial break list, read from the server.
QStringList BreaksDaLista(const QString &listaId);
