#pragma once

// Listeners' messages to the announcer. The program keeps one `TDmMensagemOuvinte`
// (GetDmMensagemOuvinte) that the call desk writes through and every messages frame reads:
// "dspMensagens", the oldest first, with the listener's name, phone and place (LOCAL: "city -
// neighbourhood", followed by " (zone)" when the neighbourhood has one).
//
// `TFrameMensagemOuvinteCon` shows the messages as cards (name, place, time, message) with
// "Excluir" and "Atualizar Automaticamente" (a refresh every minute while the server link is
// up); `TFormMensagensOuvintes` ("Mensagens dos Ouvintes") is a screen holding one.
//
//   GetDmMensagemOuvinte().Inserir("Parabéns à Ana!", ouvinteId);
//   auto *frame = new TFrameMensagemOuvinteCon(parent);

#include "core/CustomDM.h"
#include "ui/forms/BaseForm.h"

#include <QFont>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;
class QVBoxLayout;

class TDmMensagemOuvinte : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmMensagemOuvinte(QObject *owner = nullptr);

    TQueryDataSet *cdsMensagens = nullptr;

    // Stores a message of the listener now, applied at once.
    void Inserir(const QString &mensagem, const QString &ouvinteId);
    // Deletes the current message, applied at once.
    void Excluir();

    // "Campinas - Centro", "Campinas - Centro (Sul)".
    static QString FormatarLocal(const QString &cidade, const QString &bairro, const QString &zona);
};

// The program's one messages module, made on first use.
TDmMensagemOuvinte &GetDmMensagemOuvinte();
// Frees it (the end of a session, tests).
void LiberarDmMensagemOuvinte();

class TFrameMensagemOuvinteCon : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameMensagemOuvinteCon(QWidget *parent = nullptr);
    ~TFrameMensagemOuvinteCon() override;

    void SetFonte(const QFont &fonte);
    QFont Fonte() const { return m_fonte; }
    void AtualizarMensagens();
    void PararAtualizacao();
    void RetomarAtualizacao();

    QToolBar *ToolBar = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionAtualizarAutomaticamente = nullptr;
    QTimer *Timer = nullptr;
    QScrollArea *Cartoes = nullptr;
    // The cards shown, in the data set's order; the current one is marked.
    QList<QWidget *> CartoesMensagem() const { return m_cartoes; }
    // Makes the card of the row `indice` the current one.
    void SelecionarCartao(int indice);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RequisicoesAtivadas(QObject *);
    void RequisicoesDesativadas(QObject *);
    void montarCartoes();
    void atualizarAcoes();
    void ajustarLarguras();

    QWidget *m_conteudo = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_cartoes;
    QFont m_fonte;
    int m_atual = -1;
};

class TFormMensagensOuvintes : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMensagensOuvintes(QWidget *parent = nullptr);

    TFrameMensagemOuvinteCon *Frame = nullptr;
};
