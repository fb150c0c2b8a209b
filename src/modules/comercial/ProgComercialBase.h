#pragma once

// TFormProgComercialBase is the common base of the two editors of a day's commercial schedule
// (with breaks and without). It owns what both share: the day shown (`SetData` loads it once),
// the rule of one background clash check at a time, the autosave every minute while the server
// link is up, and the close query that never throws away changes silently.
//
//   class TFormProgComercial : public TFormProgComercialBase {
//       TBaseThread *CriarThreadChoques() override { return new TChoquesThread(this, snapshot()); }
//       void CarregarProgramacao() override { m_store->Carregar(*m_prog); ... }
//       void GravarProgramacao() override { m_store->Salvar(*m_prog); }
//   };
//   editor->SetData(QDate(2026, 12, 18));       // loads the day; the same date again does nothing
//
// A clash check requested while one runs is remembered and runs once more when the running one
// ends (requests coalesce; none is lost). A descendant's destructor calls EncerrarEdicao first,
// while its schedule still exists: the last save and the detaching of a running check.

#include "ui/forms/BaseForm.h"
#include "ui/main/FormTabSheet.h"

#include <QDate>
#include <QPointer>

#include <functional>

class QTimer;
class TBaseThread;

class TFormProgComercialBase : public TFormBase, public IFormCloseQuery
{
    Q_OBJECT
    Q_PROPERTY(QDate Data READ Data WRITE SetData)

public:
    static constexpr int IntervaloSalvarMs = 60000;
    static inline const QString TextoFecharSemSalvar = QStringLiteral(
        "A conexão com o servidor foi perdida e as alterações desta programação ainda não foram salvas.\r\n"
        "Fechar assim mesmo e perder as alterações?");

    explicit TFormProgComercialBase(QWidget *owner = nullptr);
    ~TFormProgComercialBase() override;

    // The day shown (invalid before the first SetData).
    QDate Data() const { return m_data; }
    // Opens the day: caption "dd/mm/yyyy dddd", then CarregarProgramacao under the hourglass.
    // The date already shown does nothing.
    void SetData(const QDate &dia);

    // Starts a clash check unless one runs; then one more runs when the running one ends.
    void IniciarThreadChoques();
    // The running check, or null.
    TBaseThread *ThreadChoque() const { return m_threadChoque; }
    bool ChoquePendente() const { return m_choquePendente; }

    // Writes the day, only while the autosave timer is enabled (the server link is up).
    void SalvarProgramacao();
    // Changes made since the last load or save (the close query asks about them).
    bool Alterado() const { return m_alterado; }
    void MarcarAlterado() { m_alterado = true; }

    // The remote-request messages: a check is requested and the autosave enabled, or disabled.
    virtual void AtivarRequisicoes();
    virtual void DesativarRequisicoes();

    // Saves while the link is up (a failing save keeps the editor open); without the link,
    // unsaved changes are only given up after the user agrees.
    bool FormCloseQuery() override;
    // The question of the close query (the program's message box; tests replace it).
    std::function<bool(const QString &)> ConfirmarFechamento;

    QTimer *TimerSalvarProgramacao = nullptr;

Q_SIGNALS:
    // A clash check ended (after its results were delivered).
    void ChoquesVerificados();

protected:
    // The editor's own worker, not started; the base starts it and frees it when it ends.
    virtual TBaseThread *CriarThreadChoques() = 0;
    // Loads Data() into the editor's schedule and refills the screen.
    virtual void CarregarProgramacao() = 0;
    // The store's save of the schedule.
    virtual void GravarProgramacao() = 0;

    // The last save (only while the timer runs), the timer off, a running check told to stop
    // and detached so it delivers nothing. Descendants' destructors call it first.
    void EncerrarEdicao();
    // Loads again (after another screen changed the day), keeping the date.
    void RecarregarProgramacao();

    void FormShow() override;

private:
    void threadTerminou(TBaseThread *thread);
    void requisicoesAtivadas(QObject *sender);
    void requisicoesDesativadas(QObject *sender);

    QDate m_data;
    QPointer<TBaseThread> m_threadChoque;
    bool m_choquePendente = false;
    bool m_alterado = false;
    bool m_encerrado = false;
};
