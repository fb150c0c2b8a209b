/*
 * Edit forms for programs, formats, cities and announcers, and list forms for programs, formats
 * and announcers. A list form creates its data module, names itself as the editor and opens the
 * matching edit form on that same module when a row is added or changed. An edit form builds its
 * controls in the constructor and ties them to fields in SetDataModule; where something depends on
 * the record, a parameter or read-only mode, FormShow adjusts it. The weekday boxes and the
 * company grid have no field binding and write to the data set through code here.
 */
#include "ComercialForms.h"
#include "DmItemPrograma.h"
#include "ComercialEdicao.h"

#include "DmFormato.h"
#include "DmLocutor.h"
#include "DmPrograma.h"

#include "core/ParamManager.h"
#include "data/DataSetModel.h"
#include "ui/aparencia/RepositorioDxNevra.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>

#include <functional>

namespace {

// Return in an editable combo picks the item its text names, as a pick in its list does,
// instead of reaching the form's default button.
class TEnterEscolheItem : public QObject
{
public:
    // The combo is also the QObject parent, so the filter is deleted together with the box it
    // watches.
    TEnterEscolheItem(QComboBox *combo, std::function<void(int)> escolher)
        : QObject(combo), m_combo(combo), m_escolher(std::move(escolher))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // While the list is open, Return belongs to the list, so the event goes on untouched.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_combo->view()->isVisible())
            return QObject::eventFilter(watched, event);
        const QString texto = m_combo->currentText().trimmed();
        // MatchFixedString compares the whole text without regard to letter case, so "sp" names an
        // item "SP".
        int index = texto.isEmpty() ? -1 : m_combo->findText(texto, Qt::MatchFixedString);
        if (index < 0 && !texto.isEmpty()) {
            // With items "SC", "SE" and "SP", typing "S" counts three and picks nothing, while
            // "Bah" picks "Bahia" if no other item starts that way.
            const int primeiro = m_combo->findText(texto, Qt::MatchStartsWith);
            // A beginning shared by several items names none of them.
            int outros = 0;
            for (int i = 0; i < m_combo->count(); ++i)
                if (m_combo->itemText(i).startsWith(texto, Qt::CaseInsensitive))
                    ++outros;
            index = outros == 1 ? primeiro : -1;
        }
        if (index >= 0) {
            // setCurrentIndex alone does not emit activated, so the callback is called by hand to
            // store the choice.
            m_combo->setCurrentIndex(index);
            m_escolher(index);
        }
        // The key is swallowed even when the text is empty or names no item; otherwise it could go
        // on to the form's default button.
        return true;
    }

private:
    QComboBox *m_combo;
    std::function<void(int)> m_escolher;
};

QCheckBox *comercialCheck(QWidget *parent, const QString &texto, const char *name)
{
    auto *check = new QCheckBox(texto, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// The company rows of a format: "Disponível" as a check box, the company's name read only.
class TComercialFormatoEmpresaModel : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (disponivel(index)) {
            // The stored "1" is shown as a tick only. The text roles below return nothing, or the
            // cell would print the raw value beside the box.
            if (role == Qt::CheckStateRole)
                return TDataSetModel::data(index, Qt::EditRole).toString() == u"1" ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
        }
        return TDataSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags fl = TDataSetModel::flags(index);
        // Without the editable flag a click toggles the box and no text editor opens over it.
        if (disponivel(index))
            fl = (fl & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        return fl;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (disponivel(index) && role == Qt::CheckStateRole) {
            // The view sends a Qt::CheckState, but the field holds "1" or "0", so the tick is
            // translated and written through the base model's edit role. A partial check counts as
            // unticked.
            const bool marcado = value.toInt() == Qt::Checked;
            const bool ok =
                TDataSetModel::setData(index, marcado ? QStringLiteral("1") : QStringLiteral("0"), Qt::EditRole);
            if (ok)
                emit dataChanged(index, index);
            return ok;
        }
        return TDataSetModel::setData(index, value, role);
    }

private:
    bool disponivel(const QModelIndex &index) const
    {
        // The column is recognised by its header text, not its position, so it can move, but a
        // changed caption would turn it back into a plain text column.
        return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Disponível");
    }
};

} // namespace

TDataSetModel *ComercialModeloDisponibilidade(TDataSet *empresas, QObject *parent)
{
    // The model's class is private to this unit, so callers get it as a TDataSetModel; the parent
    // deletes it.
    return new TComercialFormatoEmpresaModel(empresas, parent);
}

// ---- programs ----

TFormProgramasMan::TFormProgramasMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormProgramasMan"));
    setWindowTitle(QStringLiteral("Programa"));
    EditNome = ComercialLineEdit(cxTabSheetDetalhes, "EditNome");
    EditHoraInicio = new QTimeEdit(cxTabSheetDetalhes);
    EditHoraInicio->setObjectName(QStringLiteral("EditHoraInicio"));
    EditHoraFim = new QTimeEdit(cxTabSheetDetalhes);
    EditHoraFim->setObjectName(QStringLiteral("EditHoraFim"));
    EditAbreviacaoSagax = ComercialLineEdit(cxTabSheetDetalhes, "EditAbreviacaoSagax", 120);
    CheckRotativo = comercialCheck(cxTabSheetDetalhes, QStringLiteral("Rotativo"), "CheckRotativo");
    GroupDiasSemana = new QGroupBox(QStringLiteral("Semana"), cxTabSheetDetalhes);
    GroupDiasSemana->setObjectName(QStringLiteral("GroupDiasSemana"));
    auto *dias = new QGridLayout(GroupDiasSemana);
    const QStringList nomes = {QStringLiteral("Dom"), QStringLiteral("Seg"), QStringLiteral("Ter"),
                               QStringLiteral("Qua"), QStringLiteral("Qui"), QStringLiteral("Sex"),
                               QStringLiteral("Sáb")};
    // Box i stands for character i of DIAS_SEMANA, Sunday being 0, so the order of the names must
    // match the stored order.
    for (int i = 0; i < 7; ++i) {
        CheckDias[std::size_t(i)] = comercialCheck(GroupDiasSemana, nomes[i], "CheckDia");
        CheckDias[std::size_t(i)]->setObjectName(QStringLiteral("CheckDia%1").arg(i));
        dias->addWidget(CheckDias[std::size_t(i)], 0, i);
        // clicked fires on user action only. toggled would also fire when mostrarDias sets the
        // boxes, and would write to the record while it is being shown.
        connect(CheckDias[std::size_t(i)], &QCheckBox::clicked, this, &TFormProgramasMan::gravarDias);
    }
    CheckAtivo = comercialCheck(cxTabSheetDetalhes, QStringLiteral("Ativo"), "CheckAtivo");
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("Hora Início:"), EditHoraInicio);
    LayoutDetalhes->addRow(QStringLiteral("Hora Fim:"), EditHoraFim);
    LayoutDetalhes->addRow(QStringLiteral("Abreviação Sagax:"), EditAbreviacaoSagax);
    LayoutDetalhes->addRow(CheckRotativo);
    LayoutDetalhes->addRow(GroupDiasSemana);
    LayoutDetalhes->addRow(CheckAtivo);
    // Only when the station's playout system is Sagax.
    LayoutDetalhes->setRowVisible(EditAbreviacaoSagax, TItemProgramaPlayout::Atual().sagax);
    resize(480, 340);
}

void TFormProgramasMan::SetDataModule(TCustomDM *value)
{
    // The base class goes first, then the bindings are attached to the form's DataSource. Each
    // call adds a further set of bindings. The weekday boxes have none; mostrarDias and gravarDias
    // do that work.
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("DESCRICAO"));
    new TTimeBinding(EditHoraInicio, DataSource, QStringLiteral("HORA_INICIO"));
    new TTimeBinding(EditHoraFim, DataSource, QStringLiteral("HORA_FIM"));
    for (QTimeEdit *hora : {EditHoraInicio, EditHoraFim})
        hora->setDisplayFormat(QStringLiteral("HH:mm"));
    new TEditBinding(EditAbreviacaoSagax, DataSource, QStringLiteral("SAGAX_ABREVIACAO"));
    new TCheckBinding(CheckRotativo, DataSource, QStringLiteral("ROTATIVO"));
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
}

void TFormProgramasMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    const TParamManager &params = GetParamManager();
    // A missing parameter counts as false: HasParam is asked first, and the value is read only
    // when it exists. CheckRotativo is then hidden.
    const bool semBreaks = params.HasParam(QStringLiteral("ProgramacaoComercialSemBreaks"))
                           && params.GetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks")).toBool();
    CheckRotativo->setVisible(semBreaks);
    mostrarDias();
    for (QCheckBox *dia : CheckDias)
        dia->setEnabled(!SomenteLeitura());
}

void TFormProgramasMan::mostrarDias()
{
    if (!DataSet() || !DataSet()->Active())
        return;
    // A text such as "0111110" ticks Monday to Friday. Where the text is shorter than seven
    // characters or empty, the remaining days are shown unticked.
    const QString dias = DataSet()->FieldByName(QStringLiteral("DIAS_SEMANA")).AsString();
    for (int i = 0; i < 7; ++i)
        CheckDias[std::size_t(i)]->setChecked(i < dias.size() && dias.at(i) == u'1');
}

void TFormProgramasMan::gravarDias()
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The whole text is rebuilt from all seven boxes, so it is written with seven characters even
    // if the stored one was shorter.
    QString dias;
    for (QCheckBox *dia : CheckDias)
        dias += dia->isChecked() ? u'1' : u'0';
    // A field can be written only while the record is in edit or insert; a record being inserted
    // is left in that state.
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    ds->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(dias);
}

TFormProgramasCon::TFormProgramasCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormProgramasCon"));
    setWindowTitle(QStringLiteral("Programas"));
    // The form acts as its own editor: requests to add or change a row are answered by Novo and
    // Editar below.
    Editor = this;
    PesquisarOnShow = true;
    SetDataModule(new TDmPrograma(this));
}

void TFormProgramasCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    // A module of another type reaches the base class but leaves m_dm as it was.
    if (auto *dm = qobject_cast<TDmPrograma *>(value))
        m_dm = dm;
}

bool TFormProgramasCon::Novo(TQueryDataSet &)
{
    // The data set argument is not used, because the edit form works on m_dm; true asks for a new
    // row, false in Editar for the current one.
    return AbrirEdicaoCadastro<TFormProgramasMan>(this, m_dm, true);
}

bool TFormProgramasCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormProgramasMan>(this, m_dm, false);
}

// ---- formats ----

TFormFormatoMan::TFormFormatoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormFormatoMan"));
    setWindowTitle(QStringLiteral("Formato"));
    EditDescricao = ComercialLineEdit(cxTabSheetDetalhes, "EditDescricao");
    EditTempo = ComercialLineEdit(cxTabSheetDetalhes, "EditTempo", 100);
    EditTempo->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    CheckAoVivo = comercialCheck(cxTabSheetDetalhes, QStringLiteral("Ao Vivo"), "CheckAoVivo");
    CheckAtivo = comercialCheck(cxTabSheetDetalhes, QStringLiteral("Ativo"), "CheckAtivo");
    GridEmpresas = new QTableView(cxTabSheetDetalhes);
    GridEmpresas->setObjectName(QStringLiteral("GridEmpresas"));
    GridEmpresas->verticalHeader()->hide();
    GridEmpresas->setMinimumHeight(120);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Tempo:"), EditTempo);
    LayoutDetalhes->addRow(CheckAoVivo);
    LayoutDetalhes->addRow(CheckAtivo);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Disponível em:"), cxTabSheetDetalhes));
    LayoutDetalhes->addRow(GridEmpresas);
    resize(480, 420);
}

TDMFormato *TFormFormatoMan::dm() const
{
    // Null when the module is of another type, so callers test the result.
    return qobject_cast<TDMFormato *>(DataModule());
}

void TFormFormatoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TEditBinding(EditTempo, DataSource, QStringLiteral("TEMPO"));
    new TCheckBinding(CheckAoVivo, DataSource, QStringLiteral("AO_VIVO"));
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
    if (TDMFormato *formato = dm()) {
        // setModel does not take ownership, so the grid is given as the parent that deletes the
        // model.
        m_modeloEmpresas = ComercialModeloDisponibilidade(formato->cdsFormatoEmpresa, GridEmpresas);
        GridEmpresas->setModel(m_modeloEmpresas);
        GridEmpresas->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
}

void TFormFormatoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDMFormato *formato = dm();
    if (!formato)
        return;
    // A new format already has its company row; an existing one fetches its rows now.
    if (formato->cdsFormato->State() != TDataSetState::dsInsert)
        formato->CarregarEmpresas(formato->cdsFormato->FieldByName(QStringLiteral("ID")).AsString());
    // The grid is not bound as the edits are, so read-only mode has to be applied to it here.
    GridEmpresas->setEnabled(!SomenteLeitura());
}

TFormFormatoCon::TFormFormatoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormFormatoCon"));
    setWindowTitle(QStringLiteral("Formatos"));
    Editor = this;
    PesquisarOnShow = true;
    SetDataModule(new TDMFormato(this));
}

void TFormFormatoCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDMFormato *>(value))
        m_dm = dm;
}

bool TFormFormatoCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormFormatoMan>(this, m_dm, true);
}

bool TFormFormatoCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormFormatoMan>(this, m_dm, false);
}

// ---- cities ----

TFormCidadeComercialMan::TFormCidadeComercialMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCidadeComercialMan"));
    setWindowTitle(QStringLiteral("Cadastro de Cidade"));
    EditNome = ComercialLineEdit(cxTabSheetDetalhes, "EditNome");
    ComboUF = new QComboBox(cxTabSheetDetalhes);
    ComboUF->setObjectName(QStringLiteral("ComboUF"));
    GetRepositorioDxNevra().Aplicar(QStringLiteral("cxEditRepositoryComboBoxItemUF"), *ComboUF);
    // Making the box editable creates the line editor that SetDataModule binds and watches; on a
    // box that is not editable, lineEdit() returns null.
    ComboUF->setEditable(true);
    // By default an editable box may add typed text to its list; here the list keeps the
    // repository's items.
    ComboUF->setInsertPolicy(QComboBox::NoInsert);
    EditPais = ComercialLineEdit(cxTabSheetDetalhes, "EditPais", 160);
    EditCodigoIBGE = ComercialLineEdit(cxTabSheetDetalhes, "EditCodigoIBGE", 100);
    EditCodigoSIAFI = ComercialLineEdit(cxTabSheetDetalhes, "EditCodigoSIAFI", 100);
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("UF:"), ComboUF);
    LayoutDetalhes->addRow(QStringLiteral("País:"), EditPais);
    LayoutDetalhes->addRow(QStringLiteral("Código IBGE:"), EditCodigoIBGE);
    LayoutDetalhes->addRow(QStringLiteral("Código SIAFI:"), EditCodigoSIAFI);
    setFixedSize(440, 300);
}

void TFormCidadeComercialMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("CIDADE"));
    new TEditBinding(ComboUF->lineEdit(), DataSource, QStringLiteral("UF"));
    // A state picked from the list is written at once: the edit binding hears typing only.
    const auto escolherUF = [this](int index) {
        TDataSet *ds = DataSet();
        // Nothing is written when there is no open data set, the form is read-only or no item was
        // picked.
        if (!ds || !ds->Active() || SomenteLeitura() || index < 0)
            return;
        // The item's data wins over its caption: an item shown as "São Paulo" with data "SP"
        // stores "SP", and one without data stores its own text.
        const QVariant valor = ComboUF->itemData(index);
        const QString uf = valor.isValid() ? valor.toString() : ComboUF->itemText(index);
        // Picking the value already stored ends here, so the record does not go into edit without
        // a change.
        if (ds->FieldByName(QStringLiteral("UF")).AsString() == uf)
            return;
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            ds->Edit();
        ds->FieldByName(QStringLiteral("UF")).SetAsString(uf);
    };
    // activated comes from a user's pick in the list, not from setCurrentIndex, which is why the
    // Return filter receives the same function.
    connect(ComboUF, &QComboBox::activated, this, escolherUF);
    // The box holds the focus and hands its keys to its line editor: both are watched.
    auto *enter = new TEnterEscolheItem(ComboUF, escolherUF);
    ComboUF->installEventFilter(enter);
    ComboUF->lineEdit()->installEventFilter(enter);
    new TEditBinding(EditPais, DataSource, QStringLiteral("PAIS"));
    new TEditBinding(EditCodigoIBGE, DataSource, QStringLiteral("CODIGO_IBGE"));
    new TEditBinding(EditCodigoSIAFI, DataSource, QStringLiteral("CODIGO_SIAFI"));
}

// ---- announcers ----

TFormLocutorMan::TFormLocutorMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormLocutorMan"));
    setWindowTitle(QStringLiteral("Locutor"));
    EditNome = ComercialLineEdit(cxTabSheetDetalhes, "EditNome");
    ComboSexo = new QComboBox(cxTabSheetDetalhes);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    CheckIgnorarChoque = comercialCheck(cxTabSheetDetalhes, QStringLiteral("Ignorar &Choque"), "CheckIgnorarChoque");
    CheckAtivo = comercialCheck(cxTabSheetDetalhes, QStringLiteral("&Ativo"), "CheckAtivo");
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    LayoutDetalhes->addRow(QStringLiteral("Sexo:"), ComboSexo);
    LayoutDetalhes->addRow(CheckIgnorarChoque);
    LayoutDetalhes->addRow(CheckAtivo);
    resize(420, 260);
}

void TFormLocutorMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("LOCUTOR"));
    // The box is created without items; each entry here pairs the value stored in SEXO with the
    // text shown, so "F" appears as Feminino.
    new TImageComboBinding(ComboSexo, DataSource, QStringLiteral("SEXO"),
                           {{QStringLiteral("M"), QStringLiteral("Masculino"), QString()},
                            {QStringLiteral("F"), QStringLiteral("Feminino"), QString()}});
    new TCheckBinding(CheckIgnorarChoque, DataSource, QStringLiteral("IGNORARCHOQUE"));
    new TCheckBinding(CheckAtivo, DataSource, QStringLiteral("ATIVO"));
}

TFormLocutorCon::TFormLocutorCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormLocutorCon"));
    setWindowTitle(QStringLiteral("Locutores"));
    Editor = this;
    PesquisarOnShow = true;
    // The module is created with this form as owner, and SetDataModule keeps it in m_dm for Novo
    // and Editar.
    SetDataModule(new TDmLocutor(this));
}

void TFormLocutorCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDmLocutor *>(value))
        m_dm = dm;
}

bool TFormLocutorCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormLocutorMan>(this, m_dm, true);
}

bool TFormLocutorCon::Editar(TQueryDataSet &)
{
    // false opens the current announcer; Novo passes true for a new one.
    return AbrirEdicaoCadastro<TFormLocutorMan>(this, m_dm, false);
}
