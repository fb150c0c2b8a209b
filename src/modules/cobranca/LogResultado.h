#pragma once

// "Log de Resultado": a modal window with the lines of a run's log (the return processing's)
// in a read-only memo and "Fechar".
//
//   TFormLogResultado::LogResultado(QStringLiteral("Processamento de Retorno"), linhas, this);

#include "ui/forms/BaseForm.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TFormLogResultado : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLogResultado(QWidget *owner = nullptr);

    QPlainTextEdit *MemoResultado = nullptr;
    QPushButton *ButtonFechar = nullptr;

    // Creates the window with the caption and the lines, shows it modally and frees it.
    static void LogResultado(const QString &Caption, const QStringList &Log, QWidget *parent = nullptr);
    // Where LogResultado shows the window (tests read it instead); by default exec().
    static void SetExibir(std::function<void(TFormLogResultado &)> exibir);
};
