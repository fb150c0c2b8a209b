#include "OuvinteMan.h"

#include "GeografiaData.h"
#include "OuvinteData.h"

#include "core/Abort.h"
#include "core/LookupData.h"
#include "data/CamposDataSet.h"
#include "ui/controles/LookupComboBox.h"

#include "base/Guid.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

TLookupComboBox *manLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(160);
    return combo;
}

// The names the server gives for the listener's places are shown by the boxes of the places.
void retirarEditor(TFormAutoEdit &form, QFormLayout &layout, const char *campo)
{
    if (QWidget *w = form.Editor(QString::fromLatin1(campo)))
        layout.setRowVisible(w, false);
}

QString manChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

TFormOuvinteMan::TFormOuvinteMan(QWidget *owner) : TFormAutoEdit(owner)
{
    setObjectName(QStringLiteral("TFormOuvinteMan"));
    setWindowTitle(QStringLiteral("Ouvinte"));
}

TDmOuvinte *TFormOuvinteMan::dm() const
{
    return qobject_cast<TDmOuvinte *>(DataModule());
}

void TFormOuvinteMan::CriarEditores()
{
    TFormAutoEdit::CriarEditores();
    delete ComboCidade;
    delete ComboBairro;
    delete EditPraca;
    ComboCidade = nullptr;
    ComboBairro = nullptr;
    EditPraca = nullptr;
    TDmOuvinte *m = dm();
    if (!m)
        return;
    ComboCidade = manLookup(cxTabSheetDetalhes, "ComboCidade", *GetLookup().Obter<TCidadeDM>()->cds);
    ComboBairro = manLookup(cxTabSheetDetalhes, "ComboBairro", *m->cdsBairros);
    ComboBairro->SetDataBinding(&CampoDe(*m->cdsOuvintes, "BAIRRO"));
    EditPraca = new QLineEdit(cxTabSheetDetalhes);
    EditPraca->setObjectName(QStringLiteral("EditPraca"));
    EditPraca->setReadOnly(true);
    const auto linha = [this](const QString &texto, QWidget *editor) {
        auto *label = new QLabel(texto, cxTabSheetDetalhes);
        label->setBuddy(editor);
        LayoutDetalhes->addRow(label, editor);
    };
    retirarEditor(*this, *LayoutDetalhes, "BAIRRO_NOME");
    retirarEditor(*this, *LayoutDetalhes, "CIDADE_NOME");
    linha(QStringLiteral("Cidade:"), ComboCidade);
    linha(QStringLiteral("Praça:"), EditPraca);
    linha(QStringLiteral("&Bairro:"), ComboBairro);
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this, [this] { cidadeAlterada(); });
}

void TFormOuvinteMan::IniciarEdicao()
{
    TFormAutoEdit::IniciarEdicao();
    TDmOuvinte *m = dm();
    if (!m || !ComboCidade)
        return;
    const QString bairro = CampoDe(*m->cdsOuvintes, "BAIRRO").AsString();
    const QString cidade = CampoDe(*m->cdsOuvintes, "CODCIDADE").AsString();
    ComboCidade->SetValor(cidade.isEmpty() ? TVariant::null() : TVariant(cidade));
    cidadeAlterada();
    if (!bairro.isEmpty())
        ComboBairro->SetValor(TVariant(bairro));
}

void TFormOuvinteMan::cidadeAlterada()
{
    TDmOuvinte *m = dm();
    const QString cidade = manChave(ComboCidade);
    if (cidade.isEmpty()) {
        m->cdsBairros->Close();
        EditPraca->clear();
        return;
    }
    if (cidade != m->CidadeBairros() || !m->cdsBairros->Active())
        m->AbrirBairrosPorCidade(cidade);
    // The praça of the chosen city, whatever the stored one.
    TQueryDataSet &p = *m->cdsPraca;
    p.Close();
    p.Params().ParamByName(QStringLiteral("PCODCID")).SetValue(TVariant(cidade));
    p.Open();
    EditPraca->setText(p.IsEmpty() ? QString() : CampoDe(p, "PRACA_NOME").AsString());
}

void TFormOuvinteMan::Validar()
{
    TFormAutoEdit::Validar();
    if (TDmOuvinte *m = dm(); m && !m->ValidarIdadeMinimaOuvinte())
        Abort();
}

TFormBairroMan::TFormBairroMan(QWidget *owner) : TFormAutoEdit(owner)
{
    setObjectName(QStringLiteral("TFormBairroMan"));
    setWindowTitle(QStringLiteral("Bairro"));
}

void TFormBairroMan::CriarEditores()
{
    TFormAutoEdit::CriarEditores();
    delete ComboZona;
    ComboZona = nullptr;
    if (!DataSet() || !DataSet()->FindField(QStringLiteral("ZONAID")))
        return;
    retirarEditor(*this, *LayoutDetalhes, "ZONA_NOME");
    ComboZona = manLookup(cxTabSheetDetalhes, "ComboZona", *GetLookup().Obter<TZonaDM>()->cds);
    ComboZona->SetDataBinding(&CampoDe(*DataSet(), "ZONAID"));
    auto *label = new QLabel(QStringLiteral("Zona:"), cxTabSheetDetalhes);
    label->setBuddy(ComboZona);
    LayoutDetalhes->addRow(label, ComboZona);
}

TBairroDM::TBairroDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("BairroDM"));
    cdsBairros = &AddDataSet(QStringLiteral("cdsBairros"), QStringLiteral("dspBairros"));
    TQueryDataSet &b = *cdsBairros;
    using F = TFieldType;
    NovoCampo(b, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(b, "NOME", F::ftString, 20, "Nome").SetRequired(true);
    NovoCampo(b, "CIDADE", F::ftString, 38, "Cidade").SetRequired(true).SetVisible(false);
    NovoCampo(b, "ZONAID", F::ftString, 38, "Zona").SetVisible(false);
    NovoCampo(b, "ZONA_NOME", F::ftString, 30, "Zona").SetReadOnly(true);
    b.SetPKField(QStringLiteral("CODIGO"));
    b.AddErrorMessage(QStringLiteral("UNQ_BAIRROS_NOME_CIDADE"), QStringLiteral("Bairro já cadastrado!"));
    b.OnNewRecord = [this](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "CIDADE").SetAsString(Cidade);
    };
    b.BeforePost = [this](TDataSet &d) {
        if (d.State() == TDataSetState::dsInsert)
            NovoBairroID = CampoDe(d, "CODIGO").AsString();
    };
    SetDataSet(cdsBairros);
}

TFormBairroCon::TFormBairroCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormBairroCon"));
    setWindowTitle(QStringLiteral("Bairros"));
    auto *label = new QLabel(QStringLiteral("&Cidade:"), LayoutControlFiltros);
    ComboCidade = manLookup(LayoutControlFiltros, "ComboCidade", *GetLookup().Obter<TCidadeDM>()->cds);
    label->setBuddy(ComboCidade);
    LayoutFiltros->addWidget(label);
    LayoutFiltros->addWidget(ComboCidade);
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this, [this] {
        executar([this] {
            if (m_dm)
                m_dm->Cidade = CidadeID();
            if (!CidadeID().isEmpty())
                Pesquisar();
            atualizarAcoes();
        });
    });
}

void TFormBairroCon::SetDataModule(TCustomDM *value)
{
    m_dm = qobject_cast<TBairroDM *>(value);
    ORBENTA_ASSERT(m_dm != nullptr);
    TFormBaseConsultaCadastro::SetDataModule(value);
    atualizarAcoes();
}

QString TFormBairroCon::CidadeID() const
{
    return manChave(ComboCidade);
}

void TFormBairroCon::SetCidadeID(const QString &cidade)
{
    ComboCidade->SetValor(cidade.isEmpty() ? TVariant::null() : TVariant(cidade));
}

QString TFormBairroCon::FNovoBairroID() const
{
    return m_dm ? m_dm->NovoBairroID : QString();
}

void TFormBairroCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    // Without a city no neighbourhood is listed.
    const QString cidade = CidadeID();
    m_dm->cdsBairros->AddCondition(QStringLiteral("CIDADE"), qcEqual,
                                   TVariant(cidade.isEmpty() ? QStringLiteral("-") : cidade), false);
}

void TFormBairroCon::AposPesquisar()
{
    TFormBaseConsultaCadastro::AposPesquisar();
    atualizarAcoes();
}

void TFormBairroCon::atualizarAcoes()
{
    if (ActionNovo)
        ActionNovo->setEnabled(!CidadeID().isEmpty());
}
