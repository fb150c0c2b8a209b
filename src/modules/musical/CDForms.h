#pragma once

// The CD screens: the CD's edit form (its data, the look-up of the disc in the drive in the CD
// database while a new CD is registered, and the CD's songs with their own actions and print),
// the CDs consult with its style, origin and category filters, and the CD number labels.
//
//   auto *form = new TFormCDEdit(nullptr);
//   form->SetDataModule(cdDM);
//   form->Novo(true);

#include "CDDB.h"

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/BaseForm.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolBar;
class TCDMonitor;
class TDMCD;
class TFrameLookupV2;
class TGridView;
class TLookupComboBox;
class TMusicaDM;

class TFormCDEdit : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCDEdit(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormCDEdit() override;

    // The drive the form watches and reads; replaced by tests.
    using TFabricaDrive = std::function<std::shared_ptr<ICDDrive>()>;
    static TFabricaDrive &FabricaDrive();
    // The look-up of the disc shown to the user; true when confirmed. Replaced by tests.
    using TConsultaFreeDB = std::function<bool(TCDDBEntry &, ICDDrive &)>;
    static TConsultaFreeDB &ConsultaFreeDB();

    QLineEdit *EditCodigo = nullptr;
    QLineEdit *EditInterprete = nullptr;
    QLineEdit *EditTitulo = nullptr;
    QPushButton *ButtonFreeDB = nullptr;
    TFrameLookupV2 *FrameEstilo = nullptr;
    TFrameLookupV2 *FrameOrigem = nullptr;
    TFrameLookupV2 *FrameCategoria = nullptr;
    TFrameLookupV2 *FrameGravadora = nullptr;
    QWidget *TabMusicas = nullptr;
    TGridView *GridMusicas = nullptr;
    QToolBar *BarraMusicas = nullptr;
    QAction *ActionNova = nullptr;
    QAction *ActionEditar = nullptr;
    QAction *ActionExcluir = nullptr;
    QAction *ActionIncluirNoCD = nullptr;
    QAction *ActionRemoverDoCD = nullptr;
    QAction *ActionConsultarFreeDB = nullptr;
    QAction *ActionImprimir = nullptr;

    void SetDataModule(TCustomDM *value) override;
    TDMCD *CD() const;
    TMusicaDM *Musicas() const { return m_musicas; }
    TCDMonitor *Monitor() const { return m_monitor; }

    // Loads the CD's songs once (until a song is included).
    void CarregarMusicas();
    // Writes a confirmed look-up into the CD and appends one song a track.
    void PreencherDaConsulta(const TCDDBEntry &entry);
    void ConsultarFreeDB();
    void NovaMusica();
    void EditarMusica();
    void ExcluirMusica();
    void IncluirNoCD();
    void RemoverDoCD();
    void Imprimir();
    void AtualizarAcoes();

protected:
    void FormShow() override;
    bool AplicarAtualizacoes() override;

private:
    QString cdId() const;
    bool editarMusicaAtual();

    TMusicaDM *m_musicas = nullptr;
    TCDMonitor *m_monitor = nullptr;
    bool m_musicasCarregadas = false;
};

class TFormCDCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCDCon(QWidget *parent = nullptr);

    TLookupComboBox *ComboEstilo = nullptr;
    TLookupComboBox *ComboOrigem = nullptr;
    TLookupComboBox *ComboCategoria = nullptr;
    TDMCD *DmCD() const { return m_dm; }

    void AplicarFiltros() override;
    void LimparFiltros() override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDMCD *m_dm = nullptr;
};

// "Impressão de numeração para CDs": one label per number of a range, with the formatted number
// and an internal text; the last text, format and minimum size are kept in the form's own
// settings file (section "EtiquetaCD").
class TFormEtiquetaCD : public TFormBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEtiquetaCD(QWidget *owner = nullptr);
    ~TFormEtiquetaCD() override;

    QSpinBox *SpinEditInicial = nullptr;
    QSpinBox *SpinEditFinal = nullptr;
    QLineEdit *EditFormato = nullptr;
    QLineEdit *EditTexto = nullptr;
    QLineEdit *SpinEditTamanho = nullptr;
    QLabel *LabelExemploNumero = nullptr;
    QLabel *LabelExemploTexto = nullptr;
    QPushButton *ButtonImprimir = nullptr;

    // The label texts ("Numero") of the range, first to last.
    QStringList Etiquetas() const;
    int Tamanho() const;
    void Imprimir();

protected:
    void FormClose(bool &liberar) override;

private:
    void atualizarExemplo();
    void salvarConfiguracao();
};
