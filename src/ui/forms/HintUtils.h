#pragma once

// Balloon hints pointing at a control: a warning, an information or an error next to the editor
// it concerns. The program-wide error filter shows errors that name a control this way. A
// balloon stays (message length × 100 + 500) ms; a new one replaces the one shown. A control
// that cannot take the focus gets a message box instead (a "Título|texto" message becomes the
// message form with that title).
//
//   THintUtils::MostrarErro(ui->editNome, "\"Nome\" é obrigatório.");

#include <QString>

class QLabel;
class QTimer;
class QWidget;

class THintUtils
{
public:
    enum TIconeHint { ihInformacao, ihAviso, ihErro, ihNenhum };

    static void MostrarAviso(QWidget *AControl, const QString &Mensagem);
    static void MostrarInformacao(QWidget *AControl, const QString &Mensagem);
    static void MostrarErro(QWidget *AControl, const QString &Mensagem);
    // Makes a control reachable: every tab page, stacked page or tool box page that holds it
    // becomes the current one, so a balloon can point at a field on a page not shown.
    static void TrazerAoControle(QWidget *AControl);
    // The text the screen labels a control with (its form row's label or a label whose buddy it
    // is, itself or the frame it sits in), without "&" and the closing ":"; empty when none.
    static QString RotuloNaTela(const QWidget *AControl);
    // The general form (the three above give caption and icon); any other icon raises
    // "Suporte a este ícone não implementado." when the balloon cannot be shown.
    static void Mostrar(QWidget *AControl, const QString &Titulo, const QString &Mensagem, TIconeHint Icone);

    // The balloon shown now, null when none (tests, and the error filter's screenshots).
    static QLabel *BalaoAtual();
    static int DuracaoMs(const QString &Mensagem) { return int(Mensagem.size()) * 100 + 500; }
    static QTimer *Timer();
    static void Esconder();
};
