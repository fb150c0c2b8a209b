#pragma once

// "Log Exportação": the export log rows of one schedule day ("Data da Programação:", today by
// default), each shown as a card with when it was exported, by whom and the run log. It is a
// grid consult with the free-text search hidden: "Pesquisar", Esc and "Imprimir" work as in
// every consult, the cards stand in the grid's place, and the printout is titled with the
// caption and the day. A day older than the server keeps is refused before it is asked for.
// The main windows open it through their action of the same name (RegistrarTelaLogExportacao).

#include "ui/consulta/BaseConsultaGrid.h"

class QScrollArea;
class QVBoxLayout;
class TDmLogExportacao;
class TEditData;

class TFormLogExportacao : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLogExportacao(QWidget *owner = nullptr);

    TEditData *EditData = nullptr;
    QScrollArea *Area = nullptr;
    TDmLogExportacao *Dm = nullptr;

    // The cards shown: one per export, in the order of the rows.
    int CartaoCount() const;

    // "Data inválida." without a date.
    void AntesDePesquisar() override;
    void AplicarFiltros() override {}
    void AbrirDataSet() override;
    void AposAbrir() override;
    void LimparFiltros() override;
    QString GetTituloRelatorio() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void montarCartoes();

    QWidget *m_cartoes = nullptr;
    QVBoxLayout *m_layoutCartoes = nullptr;
};

void RegistrarTelaLogExportacao();
