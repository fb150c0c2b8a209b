#pragma once

// The small dialogs the schedule editor and the model editor share: the time of a fixed item
// (`TFormHorario`, the hour fixed by the caller), a commercial break's time and estimated length
// (`TFormBreakMusMan`), the choice of a music profile (`TPerfilSelecionarView`, kept by its
// editor) and the hours a song is programmed at on the day (`TFormProgMusHorarios`). Each
// `Executar` shows its dialog modally and is true on OK.
//
//   int h = 10, m = 0, s = 0;
//   if (TFormHorario::Executa(h, m, s)) ...

#include "ProgMusDia.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QKeySequence;
class QLabel;
class QTableWidget;
class QListWidget;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;
class TDMPerfilMusical;

class TFormHorario : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHorario(QWidget *parent = nullptr);
    QSpinBox *EditHora = nullptr;
    QSpinBox *EditMinuto = nullptr;
    QSpinBox *EditSegundo = nullptr;
    // The hour stays as given; minute and second are written back on OK.
    static bool Executa(int &hora, int &minuto, int &segundo);
};

class TFormBreakMusMan : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBreakMusMan(QWidget *parent = nullptr);
    QTimeEdit *EditHorario = nullptr;
    QTimeEdit *EditTempo = nullptr;
    // `tempo` in frames; both are written back on either button (callers read them after OK).
    static bool Executar(TDateTime &horario, std::int64_t &tempo);
};

class TPerfilSelecionarView : public QDialog
{
    Q_OBJECT
public:
    explicit TPerfilSelecionarView(QWidget *parent = nullptr);
    QListWidget *Lista = nullptr;
    // Reads the profiles again and shows the dialog; on OK the focused profile's key and text.
    bool Executar(QString &codigoPerfil, QString &descricaoPerfil);
    void Carregar();

private:
    TDMPerfilMusical *m_perfis = nullptr;
};

class TFormProgMusHorarios : public QDialog
{
    Q_OBJECT
public:
    // The hours of the song of `linha` on the day.
    TFormProgMusHorarios(const TProgMusDia &dia, const TProgMusLinha &linha, QWidget *parent = nullptr);
    QTreeWidget *Lista = nullptr;
    QLabel *LabelQuantidade = nullptr;
    static void Executar(const TProgMusDia &dia, const TProgMusLinha &linha);
};

// The editors' actions: on `dono` with the shortcut active within it; a trigger first runs
// `atualizar` (the enabled rules) and then `executar` when the action is still enabled, its
// failure shown to the user.
QAction *ProgMusCriarAcao(QWidget *dono, const char *caption, const QKeySequence &atalho,
                          const std::function<void()> &atualizar, const std::function<void()> &executar);
// The hour ruler of the editors: white on grey, the selected hour bold black on the lighter grey;
// `cabecalho` adds a first row "Hora".
void ProgMusPrepararRegua(QTableWidget *grade, int largura, int altura, bool cabecalho);
// The music screens' choice of an hour of the day: "00" to "23", `atual` chosen (kept in range).
QComboBox *ProgMusComboHoras(QWidget *parent, const char *nome, int atual = 0);
