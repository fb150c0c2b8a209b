#pragma once

// The recording module's window ("gravacao"): the boxes (Entrada F2, Saída F3, Rejeitados F4),
// the day's commercial schedule printed (Ctrl+P) and exported to the playout system (F7), the
// scheduled titles and the announcers register of the commercial module, and the pending-export
// strip, which reloads after each company switch. A box kind opens once: asking for it again
// brings its tab forward.
//
//   TFormPrincGravacao janela(std::make_shared<TSessaoPrincipal>());
//   janela.AbrirCaixa(TFormCaixaGravacao::tcEntrada);

#include "CaixaGravacao.h"

#include "ui/main/PrincModulos.h"

class TFormPrincGravacao : public TFormPrincModulo
{
    Q_OBJECT

public:
    explicit TFormPrincGravacao(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);

    QAction *ActionEntrada = nullptr;
    QAction *ActionSaida = nullptr;
    QAction *ActionRejeitados = nullptr;
    QAction *ActionExportar = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionTitulosProgramados = nullptr;
    QAction *ActionLocutores = nullptr;

    TFormCaixaGravacao *AbrirCaixa(int tipo);
    TFormCaixaGravacao *Caixa(int tipo) const;
};

// The recording module's features and settings (module 6), and the commercial screens its
// window reaches.
void RegistrarModulosGravacao();
