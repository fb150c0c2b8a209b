/*
 * Lets the user choose a day, an hour range and the kinds of items, and prints that part of the
 * music schedule. The constructor restores the last choice of items from the settings and the
 * destructor stores it again, so it is kept whether the dialog printed or was cancelled. Imprimir
 * checks the date, loads the day through m_progMusData, closes the dialog and only then fills the
 * report and hands it to Visualizar. A refused check throws before the dialog closes, so the user
 * can correct the date and try again.
 */
#include "ProgMusImpressaoForm.h"

#include "ProgMusData.h"
#include "ProgMusDialogos.h"
#include "ProgMusRelatorio.h"
#include "TotaisRegras.h"

#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormImpressaoProgramacaoMusical::TFormImpressaoProgramacaoMusical(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormImpressaoProgramacaoMusical"));
    setWindowTitle(QStringLiteral("Imprimir Programação"));
    m_progMusData = new TProgMusData(this);
    auto *layout = new QVBoxLayout(this);
    auto *linha = new QHBoxLayout;
    EditData = new TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->SetData(QDate::currentDate());
    // Imprimir passes the indexes of these two combos on as hours, so entry n has to stay hour n.
    // They start at 0 and 23, the whole day.
    ComboBoxIni = ProgMusComboHoras(this, "ComboBoxIni", 0);
    ComboBoxFim = ProgMusComboHoras(this, "ComboBoxFim", 23);
    linha->addWidget(new QLabel(QStringLiteral("Data:"), this));
    linha->addWidget(EditData);
    linha->addWidget(new QLabel(QStringLiteral("Hora:"), this));
    linha->addWidget(ComboBoxIni);
    linha->addWidget(new QLabel(QStringLiteral("a"), this));
    linha->addWidget(ComboBoxFim);
    layout->addLayout(linha);
    RadioButtonSomenteMusicas = new QRadioButton(QStringLiteral("Somente &Músicas"), this);
    RadioButtonSomenteMusicas->setObjectName(QStringLiteral("RadioButtonSomenteMusicas"));
    RadioButtonPersonalizado = new QRadioButton(QStringLiteral("P&ersonalizado:"), this);
    RadioButtonPersonalizado->setObjectName(QStringLiteral("RadioButtonPersonalizado"));
    layout->addWidget(RadioButtonSomenteMusicas);
    layout->addWidget(RadioButtonPersonalizado);
    auto *grupo = new QGroupBox(QStringLiteral("Selecione os itens que deseja"), this);
    auto *g = new QVBoxLayout(grupo);
    // Each box goes into the group's layout in the order of the calls below. The caption is read
    // as UTF-8 because some captions have accents; the object name is plain ASCII.
    const auto caixa = [&](const char *nome, const char *texto) {
        auto *c = new QCheckBox(QString::fromUtf8(texto), grupo);
        c->setObjectName(QString::fromLatin1(nome));
        g->addWidget(c);
        return c;
    };
    CheckBoxMusicas = caixa("CheckBoxMusicas", "Músicas");
    CheckBoxItensDeProgramas = caixa("CheckBoxItensDeProgramas", "Itens de Programas");
    CheckBoxBreaks = caixa("CheckBoxBreaks", "Breaks");
    CheckBoxComentarios = caixa("CheckBoxComentarios", "Comentários");
    CheckBoxPedidoOuvinte = caixa("CheckBoxPedidoOuvinte", "Pedido de Ouvinte");
    CheckBoxLocucao = caixa("CheckBoxLocucao", "Locução");
    layout->addWidget(grupo);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    BotaoImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BotaoImprimir->setObjectName(QStringLiteral("BotaoImprimir"));
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    botoes->addWidget(BotaoImprimir);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    // Imprimir reports a refused check by throwing, and an exception must not leave a Qt slot,
    // hence ExecutarNaTela around it.
    connect(BotaoImprimir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioButtonPersonalizado, &QRadioButton::toggled, this,
            &TFormImpressaoProgramacaoMusical::atualizarPersonalizado);
    // The qualified call runs the TCustomDmReport version directly, without virtual dispatch. It
    // is set here so that a replacement assigned after construction wins.
    Visualizar = [this](TDmProgramacaoMusicalReport &r) { r.TCustomDmReport::Visualizar(this); };

    bool personalizado = false;
    // Copies the box pointers, so it can only be called once all six boxes exist.
    const auto chaves = chavesItens();
    // The settings are optional. If the first read fails, the dialog falls back to songs only; if
    // a later one fails, the radio choice already read stays and just the boxes go back to
    // checked.
    try {
        TIniFile &ini = GetIni();
        personalizado =
            ini.readBool(QStringLiteral("Imprimir Programacao"), QStringLiteral("RadioButtonPersonalizado"), false);
        for (const auto &[c, chave] : chaves)
            c->setChecked(ini.readBool(QStringLiteral("ItensPersonalizado"), QString::fromLatin1(chave), true));
    } catch (const std::exception &) {
        for (const auto &[c, chave] : chaves)
            c->setChecked(true);
    }
    (personalizado ? RadioButtonPersonalizado : RadioButtonSomenteMusicas)->setChecked(true);
    // Needed although toggled is connected: when songs only is restored, RadioButtonPersonalizado
    // never changes state, no signal comes, and the boxes would stay enabled.
    atualizarPersonalizado();
}

// One list for both reading and writing, so the constructor and the destructor cannot disagree on
// a key. The strings are the names stored in the settings: changing one loses the user's saved
// choice for that box.
std::array<std::pair<QCheckBox *, const char *>, 6> TFormImpressaoProgramacaoMusical::chavesItens() const
{
    return {{{CheckBoxMusicas, "CheckBoxMusicas"},
             {CheckBoxItensDeProgramas, "CheckBoxItensDeProgramas"},
             {CheckBoxBreaks, "CheckBoxBreaks"},
             {CheckBoxComentarios, "CheckBoxComentarios"},
             {CheckBoxPedidoOuvinte, "CheckBoxPedidoOuvinte"},
             {CheckBoxLocucao, "CheckBoxLocucao"}}};
}

// The boxes can still be read here, because Qt deletes child widgets later, in the base
// destructor. The catch matters: an exception that leaves a destructor ends the program.
TFormImpressaoProgramacaoMusical::~TFormImpressaoProgramacaoMusical()
{
    try {
        TIniFile &ini = GetIni();
        ini.writeBool(QStringLiteral("Imprimir Programacao"), QStringLiteral("RadioButtonPersonalizado"),
                      RadioButtonPersonalizado->isChecked());
        const auto chaves = chavesItens();
        for (const auto &[c, chave] : chaves)
            ini.writeBool(QStringLiteral("ItensPersonalizado"), QString::fromLatin1(chave), c->isChecked());
        ini.save();
    } catch (const std::exception &) {
        // The choice is a convenience: not remembered when the file cannot be written.
    }
}

// Changes only whether the boxes can be clicked. Their marks stay, so going to songs only and back
// keeps the custom choice.
void TFormImpressaoProgramacaoMusical::atualizarPersonalizado()
{
    const bool on = RadioButtonPersonalizado->isChecked();
    for (QCheckBox *c : {CheckBoxMusicas, CheckBoxItensDeProgramas, CheckBoxBreaks, CheckBoxComentarios,
                         CheckBoxPedidoOuvinte, CheckBoxLocucao})
        c->setEnabled(on);
}

// The boxes are read even while disabled; the first argument tells ItensImpressao that songs only
// is selected.
QString TFormImpressaoProgramacaoMusical::Itens() const
{
    TotaisRegras::TItensPersonalizados itens;
    itens.musicas = CheckBoxMusicas->isChecked();
    itens.itensDeProgramas = CheckBoxItensDeProgramas->isChecked();
    itens.breaks = CheckBoxBreaks->isChecked();
    itens.comentarios = CheckBoxComentarios->isChecked();
    itens.pedidoOuvinte = CheckBoxPedidoOuvinte->isChecked();
    itens.locucao = CheckBoxLocucao->isChecked();
    return TotaisRegras::ItensImpressao(RadioButtonSomenteMusicas->isChecked(), itens);
}

void TFormImpressaoProgramacaoMusical::Imprimir()
{
    // Takes in text still being typed, so that the check and the query below see the date on the
    // screen and not the one before it.
    EditData->interpretText();
    if (EditData->Vazio())
        throw EValidationError(QStringLiteral("Data inválida."), EditData);
    // The whole day is loaded; the hour range is applied later by PrepararRelatorio. A day that
    // has rows, but none in the chosen hours, therefore passes the check below.
    ExecutarComCursorEspera([this] { m_progMusData->Abrir(EditData->Data()); });
    const TProgMusDia linhas = m_progMusData->Linhas();
    if (linhas.empty())
        throw EValidationError(QStringLiteral("Programação não existe neste período!"), EditData);
    // Closes the dialog before the preview opens. The widgets live until the form is destroyed, so
    // reading the date, the hours and the items afterwards still works.
    accept();
    TDmProgramacaoMusicalReport report;
    report.setTitulo(QLocale().toString(EditData->Data(), QStringLiteral("'Programação Musical - 'dd/MM/yyyy dddd")));
    TDmProgramacaoMusicalReport::TExtras extras;
    TQueryDataSet &ds = *m_progMusData->cdsMusical;
    const TField *id = ds.FindField(QStringLiteral("ID"));
    const TField *cd = ds.FindField(QStringLiteral("MUSICA_CD"));
    const TField *arquivo = ds.FindField(QStringLiteral("ARQUIVO_NOME"));
    // The extras are keyed by the row's ID. Without that field the report goes out with no extras,
    // and a missing code or file field just gives an empty text.
    if (id)
        for (int r = 0; r < ds.RecordCount(); ++r)
            extras.insert(ds.ValueAt(r, *id).toString(), {cd ? ds.ValueAt(r, *cd).toString() : QString(),
                                                          arquivo ? ds.ValueAt(r, *arquivo).toString() : QString()});
    report.PrepararRelatorio(linhas, extras, ComboBoxIni->currentIndex(), ComboBoxFim->currentIndex(), Itens());
    Visualizar(report);
}
