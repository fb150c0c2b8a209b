#pragma once

// The newsroom's screens: the text edit form "Manutenção de Texto", the texts consult "Textos"
// (period and author filters, the current text beside the grid, "Imprimir" one text per page or
// fitted) and the event edit form "Evento". Links in the texts open only when they are web or
// mail addresses (TFrameBaseRichEdit::AbrirLink).
//
//   auto *con = new TFormJornalismoCon;
//   con->SetDataModule(new TdmJornalismo(con));

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTextEdit;
class TDBRichEditFrame;
class TLookupComboBox;
class TPeriodoFrame;
class TdmJornalismo;

class TFormJornalismoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormJornalismoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TdmJornalismo *DmJornalismo() const;
    void SetDataModule(TCustomDM *value) override;

    QDateEdit *EditData = nullptr;
    QLineEdit *EditHora = nullptr;
    QCheckBox *CheckTodasEmpresas = nullptr;
    QLineEdit *EditAssunto = nullptr;
    TDBRichEditFrame *FrameTexto = nullptr;
    QCheckBox *CheckRevisado = nullptr;
    QDateTimeEdit *EditLidoEm = nullptr;
    QLabel *LabelLidoEm = nullptr;

protected:
    void FormShow() override;
    void Validar() override;
    void PrepararGravacao() override;
};

class TFormJornalismoCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormJornalismoCon(QWidget *parent = nullptr);

    void SetDataModule(TCustomDM *value) override;
    TdmJornalismo *DmJornalismo() const { return m_dm; }

    TPeriodoFrame *Periodo = nullptr;
    TLookupComboBox *ComboAutor = nullptr;
    QTextEdit *MemoTexto = nullptr;
    TDBRichEditFrame *FrameTexto = nullptr;

    // "Imprimir": one text per page as asked, the grid's shown rows in its order, previewed.
    void ImprimirTextos();
    // The question before printing (true: one text per page); tests answer it.
    static std::function<bool(QWidget *parent)> &PerguntaUmPorPagina();
    // What is done with the report (the preview by default); tests look at it instead.
    static std::function<void(class TDmJornalismoReport &report, TdmJornalismo &dm, QWidget *parent)> &Mostrar();

protected:
    void AplicarFiltros() override;
    void FiltroPadrao() override;

private:
    void mostrarTexto();
    TdmJornalismo *m_dm = nullptr;
};

class TFormEventoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEventoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditDia = nullptr;
    QComboBox *ComboMes = nullptr;
    QLineEdit *EditAno = nullptr;
    QLineEdit *EditDescricao = nullptr;
};
