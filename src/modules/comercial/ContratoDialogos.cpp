/*
 * Builds three modal forms on a common dialog base. Each constructor adds its rows to the base's
 * details layout, and each Confirmar override checks the input first, throws an EValidationError
 * carrying the control at fault, and calls the base Confirmar only once the input is good. Work
 * that needs an accepted dialog follows that base call: storing the responsible person's text, or
 * running the schedule report. The copy dialog is filled from the shared company list and read
 * back through EmpresaDestino, while the other two also offer a static Executar that creates and
 * runs them.
 */
#include "ContratoDialogos.h"

#include "ProgComData.h"
#include "ProgComReportData.h"

#include "ui/controles/EditData.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

// ---- copy of a contract ------------------------------------------------------------------

TContratoCopiaForm::TContratoCopiaForm(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TContratoCopiaForm"));
    setWindowTitle(QStringLiteral("Cópia de Contrato"));
    ComboEmpresa = new QComboBox(TabDetalhes);
    ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
    ComboEmpresa->setMinimumWidth(260);
    LayoutDetalhes->addRow(QStringLiteral("Selecione a empresa destino:"), ComboEmpresa);
    TDmEmpresa &empresas = GetDmEmpresa();
    QList<std::pair<QString, QString>> lista;
    TQueryDataSet &ds = *empresas.cdsEmpresas;
    // With the company data set closed the list stays empty, so Confirmar cannot succeed until
    // DefinirEmpresas supplies entries.
    if (ds.Active()) {
        // The data set is shared with the rest of the program and the loop moves its cursor, so
        // the position is marked first and put back afterwards.
        const TBookmark marca = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            lista.append({ds.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(),
                          ds.FieldByName(QStringLiteral("NOME")).AsString()});
        if (ds.BookmarkValid(marca))
            ds.GotoBookmark(marca);
    }
    DefinirEmpresas(lista);
}

void TContratoCopiaForm::DefinirEmpresas(const QList<std::pair<QString, QString>> &empresas)
{
    ComboEmpresa->clear();
    for (const auto &[id, nome] : empresas)
        ComboEmpresa->addItem(nome, id);
    // Qt selects the first item added to an empty combo box. Going back to -1 makes the user
    // choose a destination instead of accepting the first company by accident.
    ComboEmpresa->setCurrentIndex(-1);
}

QString TContratoCopiaForm::EmpresaDestino() const
{
    return ComboEmpresa->currentIndex() < 0 ? QString() : ComboEmpresa->currentData().toString();
}

void TContratoCopiaForm::Confirmar()
{
    // Also refuses an entry whose id is blank, since the ids were trimmed when the list was built.
    if (EmpresaDestino().isEmpty())
        throw EValidationError(QStringLiteral("Selecione a empresa."), ComboEmpresa);
    TFormBaseDialog::Confirmar();
}

// ---- broadcast proof print settings -----------------------------------------------------

TFormComprovanteExibicaoImpressaoConfig::TFormComprovanteExibicaoImpressaoConfig(QWidget *owner)
    : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormComprovanteExibicaoImpressaoConfig"));
    setWindowTitle(QStringLiteral("Configuração da Impressão"));
    EditTitulo = new QLineEdit(TabDetalhes);
    EditTitulo->setObjectName(QStringLiteral("EditTitulo"));
    EditTitulo->setMinimumWidth(320);
    MemoResponsavel = new QPlainTextEdit(TabDetalhes);
    MemoResponsavel->setObjectName(QStringLiteral("MemoResponsavel"));
    MemoResponsavel->setFixedHeight(80);
    LayoutDetalhes->addRow(QStringLiteral("Título do Relatório:"), EditTitulo);
    LayoutDetalhes->addRow(QStringLiteral("Responsável pelo documento:"), MemoResponsavel);
}

void TFormComprovanteExibicaoImpressaoConfig::FormShow()
{
    TFormBaseDialog::FormShow();
    const TParamManager &p = GetParamManager();
    // Fills only the responsible person. The title was already set by Executar before exec, so it
    // must not be touched here.
    if (p.HasParam(QStringLiteral("Comprovante_Responsavel")))
        MemoResponsavel->setPlainText(p.GetParamValue(QStringLiteral("Comprovante_Responsavel")).toString());
}

void TFormComprovanteExibicaoImpressaoConfig::Confirmar()
{
    if (EditTitulo->text().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Título do relatório é obrigatório."), EditTitulo);
    TFormBaseDialog::Confirmar();
    TParamManager &p = GetParamManager();
    // The parameter is written only where it already exists, the same condition under which
    // FormShow reads it.
    if (p.HasParam(QStringLiteral("Comprovante_Responsavel")))
        p.SetParamValue(QStringLiteral("Comprovante_Responsavel"), MemoResponsavel->toPlainText().trimmed());
}

bool TFormComprovanteExibicaoImpressaoConfig::Executar(QString &Titulo)
{
    TFormComprovanteExibicaoImpressaoConfig dialogo(nullptr);
    dialogo.EditTitulo->setText(Titulo);
    // On cancel the caller's Titulo keeps its value.
    if (dialogo.exec() != mrOk)
        return false;
    Titulo = dialogo.EditTitulo->text();
    return true;
}

// ---- schedule print ---------------------------------------------------------------------

TFormProgComImprimir::TFormProgComImprimir(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormProgComImprimir"));
    setWindowTitle(QStringLiteral("Imprimir Programação"));
    EditData = new TEditData(TabDetalhes);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->SetData(QDate::currentDate());
    // The default hours, 00:00 to 23:59, span the whole day at the minute precision the fields
    // show.
    EditHoraInicio = new QTimeEdit(QTime(0, 0), TabDetalhes);
    EditHoraInicio->setObjectName(QStringLiteral("EditHoraInicio"));
    EditHoraInicio->setDisplayFormat(QStringLiteral("HH:mm"));
    EditHoraFim = new QTimeEdit(QTime(23, 59), TabDetalhes);
    EditHoraFim->setObjectName(QStringLiteral("EditHoraFim"));
    EditHoraFim->setDisplayFormat(QStringLiteral("HH:mm"));
    LayoutDetalhes->addRow(QStringLiteral("&Data:"), EditData);
    LayoutDetalhes->addRow(QStringLiteral("Hora &Início:"), EditHoraInicio);
    LayoutDetalhes->addRow(QStringLiteral("Hora &Fim:"), EditHoraFim);
}

void TFormProgComImprimir::Confirmar()
{
    if (EditData->Vazio())
        throw EValidationError(QStringLiteral("Data inválida."), EditData);
    TFormBaseDialog::Confirmar();
    if (ImprimirAoConfirmar)
        Imprimir(EditData->Data(), EditHoraInicio->time(), EditHoraFim->time(), this);
}

void TFormProgComImprimir::Imprimir(const QDate &data, const QTime &inicio, const QTime &fim, QWidget *parent)
{
    TDmProgComReport relatorio;
    TProgComData programacao;
    programacao.CarregarDataSetInsercoesData(data, TDateTime::fromTime(inicio), TDateTime::fromTime(fim));
    // Orders the insertions by day, then time, then position within the same time, before the
    // report reads them.
    programacao.cdsComercial->SetIndexFieldNames(QStringLiteral("DATA;HORARIO;POSICAO"));
    relatorio.setTitulo(TDmProgComReport::NomeRelatorio);
    // The Brazilian locale is fixed so that the weekday comes out in Portuguese, as in
    // "terça-feira", whatever the system language.
    relatorio.setSubTitulo(
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(data, QStringLiteral("dd/MM/yyyy dddd")));
    relatorio.Visualizar(*programacao.cdsComercial, parent);
}

void TFormProgComImprimir::Executar()
{
    TFormProgComImprimir dialogo(nullptr);
    dialogo.exec();
}
