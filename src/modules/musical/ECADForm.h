#pragma once

// "Relatório ECAD": the songs of a period and an hour range, as aired when the station's
// playout system keeps a broadcast log the report reads (ECADLogAutomacao), else as scheduled;
// warnings for days without songs and songs without duration; the execution kind of the
// selected songs; and "ECAD - EXP Compactado", the zipped report file in a chosen folder.
//
//   auto *form = new TFormECADCon(parent);
//   form->show();

#include "ui/consulta/BaseConsultaGrid.h"

#include <functional>

class QComboBox;
class QLabel;
class TECADDataDM;
class TECADExportacao;
class TPeriodoFrame;

class TFormECADCon : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormECADCon(QWidget *parent = nullptr);

    TPeriodoFrame *FramePeriodo = nullptr;
    QComboBox *ComboHoraInicio = nullptr;
    QComboBox *ComboHoraFim = nullptr;
    QLabel *LabelAviso = nullptr;
    QAction *ActionAbrirMusica = nullptr;
    QAction *ActionAbrirProgramacao = nullptr;
    QAction *ActionMecanica = nullptr;
    QAction *ActionAoVivo = nullptr;
    QAction *ActionExportar = nullptr;

    TECADDataDM *DmECAD() const { return m_dm; }

    // The music window's opening of a day's schedule at an hour ("Abrir Programação Musical");
    // the action shows only when the window sets it.
    using TAbrirProgramacao = std::function<void(const QDate &dia, int hora)>;
    static void SetAbrirProgramacao(TAbrirProgramacao abrir);

    // The folder the export asks for; replaced by tests. Empty: cancelled.
    static std::function<QString(QWidget *parent, const QString &titulo)> &PerguntaPasta();

    void FiltroPadrao() override;
    void AntesDePesquisar() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
    QString GetTituloRelatorio() override;
    void AbrirRegistro() override;

    // The execution kind ("M" or "V") of the selected rows.
    void DefinirTipoExecucao(const QString &tipo);
    // Fills the station data of the header: the ECAD code setting, the company's name and CNPJ
    // and the user's e-mail as the server gives them, and the program's version.
    void PrepararExportacao(TECADExportacao &ecad);
    // Writes the report into the folder and returns the archive's path.
    QString Exportar(const QString &pasta);

private:
    void atualizarAcoesECAD();
    TECADDataDM *m_dm = nullptr;
};
