#pragma once

// A small note pad that floats above every window, opened from the tools menu and the
// announcer's window. One instance per process keeps its text while the program runs; nothing
// is stored. The font grows and shrinks by 2 points, between 2 and 72.
//
//   TFormAnotaFlutua::Mostrar();

#include "core/ModuleManager.h"

#include <QWidget>

class QAction;
class QPlainTextEdit;

class TFormAnotaFlutua : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TamanhoMinimo = 2;
    static constexpr int TamanhoMaximo = 72;
    static constexpr int TamanhoInicial = 8;

    Q_INVOKABLE explicit TFormAnotaFlutua(QWidget *parent = nullptr);

    // Creates the process-wide window on first use and shows it (not modally).
    static TFormAnotaFlutua *Mostrar();
    static TFormAnotaFlutua *Instancia();

    void AumentarFonte();
    void DiminuirFonte();
    int TamanhoFonte() const;

    QPlainTextEdit *MemoAnotacoes = nullptr;
    QAction *ActionAumentarFonte = nullptr;
    QAction *ActionDiminuirFonte = nullptr;

private:
    void definirTamanho(int pontos);
};

class TAnotaFlutuaModule : public TVisualModule
{
    Q_OBJECT

public:
    static inline const QString IdModulo = QStringLiteral("{7A916637-882C-4AAF-BF27-F2C5C8DA6741}");
    explicit TAnotaFlutuaModule(QObject *parent = nullptr);
};

// Registers the note module with the module manager and its opening with the main windows
// (once; later calls do nothing).
void RegistrarAnotaFlutua();
