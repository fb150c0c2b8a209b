#pragma once

// "Gerar Programação": the day of a station without breaks generated for a date. A thin window
// over TGeracaoSemBreak: the date, the start button and the memo of progress lines; the search
// runs off the main thread, the window stays responsive and closes only once the run ended.
// ReajustarHorarios is the editor's re-timing of a loaded day through the same engine.
//
//   auto *f = new TFormProgComGerar(TFontesGeracao::DoPrograma());
//   f->exec();

#include "GeracaoSemBreak.h"

#include "ui/forms/OvbExecForm.h"

class QPlainTextEdit;
class QPushButton;
class TEditData;
class TProgCom;

class TFormProgComGerar : public TFormOvbExec
{
    Q_OBJECT

public:
    explicit TFormProgComGerar(TFontesGeracao fontes, QWidget *owner = nullptr);

    TEditData *EditData = nullptr;
    QPushButton *ButtonIniciar = nullptr;
    // Enabled while the search or the day's rotation runs: asks them to stop.
    QPushButton *ButtonCancelar = nullptr;
    QPlainTextEdit *MemoSaida = nullptr;

    TGeracaoSemBreak &Geracao() { return *m_geracao; }
    void IniciarProgramacao();

    // Re-times `prog` writing its progress into `saida` (not saved here).
    static TResultadoGeracao ReajustarHorarios(TProgCom &prog, QPlainTextEdit *saida);

protected:
    void FormClose(bool &liberar) override;

private:
    void terminou(bool sucesso);

    TGeracaoSemBreak *m_geracao = nullptr;
    bool m_cursor = false;
};
