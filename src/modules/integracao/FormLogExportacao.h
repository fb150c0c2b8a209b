#pragma once

// "Log Exportação": the export log rows of one schedule day ("Data da Programação:", today by
// default), each shown as a card with when it was exported, by whom and the run log. A day older
// than the server keeps is refused before it is asked for. The main windows open it through
// their action of the same name (RegistrarTelaLogExportacao registers it).

#include "ui/forms/BaseForm.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TDmLogExportacao;
class TEditData;

class TFormLogExportacao : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLogExportacao(QWidget *owner = nullptr);

    TEditData *EditData = nullptr;
    QPushButton *BotaoPesquisar = nullptr;
    QScrollArea *Area = nullptr;
    TDmLogExportacao *Dm = nullptr;

    // Opens the rows of the date in the editor ("Data inválida." without one).
    void Pesquisar();
    // The cards shown: one per export, in the order of the rows.
    int CartaoCount() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void montarCartoes();

    QWidget *m_cartoes = nullptr;
    QVBoxLayout *m_layoutCartoes = nullptr;
};

void RegistrarTelaLogExportacao();
