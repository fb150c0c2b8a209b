/*
 * Edits the station's folder mapping, a table of pairs that gives for a Windows folder the folder
 * used on this workstation. The constructor copies the current mapping into the grid, the two
 * buttons change only the grid, and Confirmar checks the rows and hands the result to
 * TMapeamentoCaminhos, so the mapping stays as it was until then. CriarBotaoPastasEstacao gives
 * other screens a button that opens the dialog.
 */
#include "MapeamentoCaminhosForm.h"

#include "playout/MapeamentoCaminhos.h"

#include "base/Exceptions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString mapeamentoFormCelula(const QTableWidget *t, int linha, int coluna)
{
    // A cell that never received an item gives null, read here as empty text.
    const QTableWidgetItem *item = t->item(linha, coluna);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TFormMapeamentoCaminhos::TFormMapeamentoCaminhos(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormMapeamentoCaminhos"));
    setWindowTitle(QStringLiteral("Pastas desta estação"));
    Tabela = new QTableWidget(0, 2, TabDetalhes);
    Tabela->setObjectName(QStringLiteral("Tabela"));
    Tabela->setHorizontalHeaderLabels({QStringLiteral("Pasta no Windows"), QStringLiteral("Pasta nesta estação")});
    Tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Tabela->verticalHeader()->hide();
    ButtonAdicionar = new QPushButton(QStringLiteral("Adicionar"), TabDetalhes);
    ButtonAdicionar->setObjectName(QStringLiteral("ButtonAdicionar"));
    ButtonRemover = new QPushButton(QStringLiteral("Remover"), TabDetalhes);
    ButtonRemover->setObjectName(QStringLiteral("ButtonRemover"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ButtonAdicionar);
    botoes->addWidget(ButtonRemover);
    LayoutDetalhes->addRow(Tabela);
    LayoutDetalhes->addRow(botoes);
    connect(ButtonAdicionar, &QPushButton::clicked, this, [this] { Adicionar(); });
    connect(ButtonRemover, &QPushButton::clicked, this, [this] { Remover(); });

    for (const TMapeamento &m : TMapeamentoCaminhos::Tabela()) {
        const int linha = Tabela->rowCount();
        Tabela->insertRow(linha);
        Tabela->setItem(linha, 0, new QTableWidgetItem(m.Prefixo));
        Tabela->setItem(linha, 1, new QTableWidgetItem(m.Pasta));
    }
    resize(620, 320);
}

void TFormMapeamentoCaminhos::Adicionar()
{
    const int linha = Tabela->rowCount();
    Tabela->insertRow(linha);
    // item() below returns null for a cell without an item, so the new row gets both before
    // editing starts on the first.
    Tabela->setItem(linha, 0, new QTableWidgetItem);
    Tabela->setItem(linha, 1, new QTableWidgetItem);
    Tabela->setCurrentCell(linha, 0);
    Tabela->editItem(Tabela->item(linha, 0));
}

void TFormMapeamentoCaminhos::Remover()
{
    // currentRow() is -1 when no cell is current.
    if (Tabela->currentRow() >= 0)
        Tabela->removeRow(Tabela->currentRow());
}

void TFormMapeamentoCaminhos::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // Rows are gathered here and handed over only after the last one passes, so an invalid row
    // leaves the mapping as it was.
    QList<TMapeamento> tabela;
    for (int i = 0; i < Tabela->rowCount(); ++i) {
        const TMapeamento m{mapeamentoFormCelula(Tabela, i, 0), mapeamentoFormCelula(Tabela, i, 1)};
        // Blank rows are skipped but still counted by i, so the message names the row as seen: a
        // blank first row and a half-filled second give "linha 2".
        if (m.Prefixo.isEmpty() && m.Pasta.isEmpty())
            continue;
        // The separators of the stored text may not appear inside a folder.
        if (m.Prefixo.isEmpty() || m.Pasta.isEmpty() || m.Prefixo.contains(QLatin1Char(';'))
            || m.Pasta.contains(QLatin1Char(';')) || m.Prefixo.contains(QLatin1Char('=')))
            throw EValidationError(QStringLiteral("Informe as duas pastas da linha %1.").arg(i + 1), Tabela);
        tabela.append(m);
    }
    TMapeamentoCaminhos::Definir(tabela);
}

QPushButton *CriarBotaoPastasEstacao(QWidget *pai)
{
    auto *botao = new QPushButton(QStringLiteral("Pastas desta estação..."), pai);
    botao->setObjectName(QStringLiteral("ButtonPastasEstacao"));
    botao->setToolTip(QStringLiteral("Onde esta estação encontra as pastas do Windows informadas nesta configuração"));
    QObject::connect(botao, &QPushButton::clicked, pai, [pai] {
        // exec() blocks until the dialog closes, so it can live on the stack.
        TFormMapeamentoCaminhos dialogo(pai);
        dialogo.exec();
    });
    return botao;
}
