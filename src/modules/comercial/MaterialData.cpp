/*
 * Keeps the commercial materials together with their companies, broadcast times and contracts, and
 * runs the rules that apply when one is created, edited, saved or played. Field changes pull in
 * the format and client data, antesDeGravar validates a record before its post, and depoisDeGravar
 * passes the names on to the audio metadata. Posts stay local until Gravar sends them, except for
 * a live reading, which is sent at once. One audio object, FAudio, is shared by these steps and is
 * pointed at the current record before each use. A separate object answers the notification sent
 * when a material is taken away from a company.
 */
#include "MaterialData.h"

#include "data/CamposDataSet.h"

#include "ComercialDireitos.h"
#include "DmClientes.h"
#include "DmFormato.h"
#include "ItemProgramaArquivoRegras.h"
#include "MaterialArquivo.h"
#include "MidiaComercial.h"
#include "ServicoComercial.h"

#include "core/CampoDuracao.h"
#include "core/Abort.h"
#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/NevraLib.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "audio/ArquivoPlayer.h"
#include "playout/MapeamentoCaminhos.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QLocale>

#include <algorithm>

namespace {

using T = TFieldType;

// The default applies only when the parameter does not exist; one that exists with an empty value
// is returned as it is.
QVariant materialParametro(const char *nome, const QVariant &padrao)
{
    const QString n = QString::fromLatin1(nome);
    return GetParamManager().HasParam(n) ? GetParamManager().GetParamValue(n) : padrao;
}

// Wraps NovoCampo so that a field line also states whether the field is hidden and whether it is
// read-only. Code that fills a read-only field later has to go through definirSomenteLeitura.
TField &materialCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                      bool oculto = false, bool somenteLeitura = false)
{
    TField &f = NovoCampo(ds, nome, tipo, tamanho, rotulo);
    f.SetVisible(!oculto);
    f.SetReadOnly(somenteLeitura);
    return f;
}

} // namespace

// Builds the datasets, their fields and their handlers. The handlers capture this and reach the
// other datasets through the member pointers, so they work only while the module lives.
TDmMaterial::TDmMaterial(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmMaterial"));
    cdsTextos = &AddDataSet(QStringLiteral("cdsTextos"), QStringLiteral("dspTextos"));
    TQueryDataSet &ds = *cdsTextos;
    materialCampo(ds, "CODIGO", T::ftString, 38, "CODIGO", true)
        .SetRequired(true)
        .SetOrigin(QStringLiteral("T.CODIGO"));
    materialCampo(ds, "CLIENTE", T::ftString, 50, "Cliente", false, true);
    materialCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição")
        .SetRequired(true)
        .SetOrigin(QStringLiteral("T.DESCRICAO"));
    materialCampo(ds, "FORMATO_DESCRICAO", T::ftString, 50, "Formato", false, true);
    materialCampo(ds, "TEXTO", T::ftMemo, 0, "Texto", true).SetOrigin(QStringLiteral("T.TEXTO"));
    materialCampo(ds, "GRAVADO", T::ftFixedChar, 1, "Gravado", true).SetTag(10).SetOrigin(QStringLiteral("T.GRAVADO"));
    materialCampo(ds, "DATAHORA", T::ftTimeStamp, 0, "Gravado em").SetOrigin(QStringLiteral("T.DATAHORA"));
    materialCampo(ds, "LOCUTOR", T::ftString, 38, "LOCUTOR", true).SetOrigin(QStringLiteral("T.LOCUTOR"));
    TField &tempoMaterial = materialCampo(ds, "TEMPO", T::ftInteger, 0, "Tempo").SetOrigin(QStringLiteral("T.TEMPO"));
    MarcarDuracao(tempoMaterial);
    materialCampo(ds, "CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em");
    materialCampo(ds, "ATUALIZADO_EM", T::ftTimeStamp, 0, "Atualizado em");
    materialCampo(ds, "REJEITADO", T::ftFixedChar, 1, "Rejeitado")
        .SetRequired(true)
        .SetTag(10)
        .SetOrigin(QStringLiteral("T.REJEITADO"));
    materialCampo(ds, "MOTIVO", T::ftString, 50, "Motivo Rejeição").SetOrigin(QStringLiteral("T.MOTIVO"));
    materialCampo(ds, "OPERADOR", T::ftString, 38, "OPERADOR", true).SetOrigin(QStringLiteral("T.OPERADOR"));
    materialCampo(ds, "OPERADOR_NOME", T::ftString, 20, "Operador", false, true);
    materialCampo(ds, "LOCUTOR_NOME", T::ftString, 50, "Locutor", false, true);
    materialCampo(ds, "RESPONSAVEL", T::ftString, 38, "RESPONSAVEL", true).SetOrigin(QStringLiteral("T.RESPONSAVEL"));
    materialCampo(ds, "RESP_NOME", T::ftString, 20, "Responsável", false, true);
    // The file field is captioned as the installation's playout system names its files.
    materialCampo(ds, "ARQUIVO", T::ftString, 50, "Arquivo")
        .SetOrigin(QStringLiteral("T.ARQUIVO"))
        .SetDisplayLabel(GetIntegracaoFactory().DisplayLabelCampoArquivo());
    materialCampo(ds, "FORMATO_ID", T::ftFixedChar, 38, "Formato", true)
        .SetRequired(true)
        .SetOrigin(QStringLiteral("T.FORMATO_ID"));
    // Not typed by the user: formatoAlterado copies it from the chosen format, and antesDeGravar
    // reads it to decide whether the audio is measured.
    materialCampo(ds, "AO_VIVO", T::ftFixedChar, 1, "Ao Vivo", false, true).SetTag(10);
    materialCampo(ds, "UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio").SetRequired(true).SetTag(10);
    // The format's time, copied by formatoAlterado; antesDeGravar uses it as the upper limit for
    // TEMPO when that limit is switched on.
    materialCampo(ds, "FORMATO_TEMPO", T::ftInteger, 0, "Tempo do Formato", true, true);
    materialCampo(ds, "CLIENTE_ID", T::ftFixedChar, 38, "Cliente", true).SetRequired(true);
    materialCampo(ds, "DATA_INICIO", T::ftTimeStamp, 0, "Data Início");
    ds.AddField(QStringLiteral("SELECIONAR"), T::ftString, 1, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral(" "))
        .SetVisible(false);
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    ds.DefinirCamposNaoPesquisaveis({&CampoDe(ds, "DATA_INICIO")});
    ds.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(ds, "CLIENTE"), &CampoDe(ds, "DESCRICAO"), &CampoDe(ds, "FORMATO_DESCRICAO"),
                   &CampoDe(ds, "ARQUIVO"), &CampoDe(ds, "TEMPO")});
    ds.OnNewRecord = [this](TDataSet &d) { novoMaterial(d); };
    ds.BeforePost = [this](TDataSet &d) { antesDeGravar(d); };
    ds.AfterPost = [this](TDataSet &d) { depoisDeGravar(d); };
    // The playout system may take the material's item out of its own library first.
    ds.BeforeDelete = [this](TDataSet &) { GetIntegracaoFactory().BeforeDeleteMaterial(*this); };
    CampoDe(ds, "FORMATO_ID").OnChange = [this](TField &f) { formatoAlterado(f); };
    CampoDe(ds, "CLIENTE_ID").OnChange = [this](TField &f) { clienteAlterado(f); };

    cdsIrradiacao = &AddDataSet(QStringLiteral("cdsIrradiacao"), QStringLiteral("dspMaterialIrradiacao"));
    TQueryDataSet &ir = *cdsIrradiacao;
    materialCampo(ir, "ID", T::ftFixedChar, 38, "ID", true);
    materialCampo(ir, "DATAHORA", T::ftTimeStamp, 0, "Horário").SetRequired(true);
    materialCampo(ir, "TEXTO_ID", T::ftFixedChar, 38, "TEXTO_ID", true);
    materialCampo(ir, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", true);
    materialCampo(ir, "USUARIO_ID", T::ftFixedChar, 38, "USUARIO_ID", true);
    materialCampo(ir, "USUARIO_NOME", T::ftString, 20, "Usuário", false, true);
    ir.SetPKField(QStringLiteral("ID"));
    // Ties the database's unique constraint to a readable message on the time field, for a
    // broadcast time entered twice.
    ir.AddErrorMessage(QStringLiteral("UNQ_CML_IRRADIADOS_DTHORATXT"),
                       QStringLiteral("Horário de irradiação já cadastrado!"), &CampoDe(ir, "DATAHORA"));
    cdsTextos->AddDetail(ir, &CampoDe(ir, "TEXTO_ID"));
    // The company condition is added at each opening, before OnIrradiacaoBeforeOpen runs, so that
    // hook works on top of a query already limited to the session's company.
    ir.BeforeOpen = [this](TDataSet &) {
        cdsIrradiacao->AddCondition(QStringLiteral("EMPRESA_ID"), qcEqual, TVariant(GetParamManager().CompanyID()),
                                    false);
        if (OnIrradiacaoBeforeOpen)
            OnIrradiacaoBeforeOpen();
    };
    ir.OnNewRecord = [](TDataSet &d) { CampoDe(d, "EMPRESA_ID").SetAsString(GetParamManager().CompanyID()); };
    // In the announcer module a broadcast time can be posted without the right, which lets an
    // announcer register a live reading. In any other module the right is demanded.
    ir.BeforePost = [](TDataSet &) {
        if (ModuloAtual() != MaterialDireitos::ModuloLocutor)
            ComercialExigirDireito(MaterialDireitos::AlterarHorariosIrradiados);
    };
    // Unlike posting, deleting has no exception for the announcer module.
    ir.BeforeDelete = [](TDataSet &) { ComercialExigirDireito(MaterialDireitos::AlterarHorariosIrradiados); };

    cdsMaterialEmpresa = &AddDataSet(QStringLiteral("cdsMaterialEmpresa"), QStringLiteral("dspMaterialEmpresa"));
    // A row is identified by company and material together. The MATERIAL_ID parameter created here
    // is what CarregarEmpresas fills in, and what antesDeGravar compares to see whose rows are
    // loaded.
    TQueryDataSet &me = *cdsMaterialEmpresa;
    me.Params().CreateParam(T::ftString, QStringLiteral("MATERIAL_ID"));
    materialCampo(me, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", true).SetInKey(true);
    materialCampo(me, "DISPONIVEL", T::ftFixedChar, 1, "Disponível").SetTag(10);
    materialCampo(me, "EMPRESA_NOME", T::ftString, 50, "Empresa", false, true);
    materialCampo(me, "MATERIAL_ID", T::ftFixedChar, 38, "MATERIAL_ID", true).SetInKey(true);

    cdsMaterialContratos = &AddDataSet(QStringLiteral("cdsMaterialContratos"), QStringLiteral("dspMaterialContratos"));
    // CarregarContratos gives this parameter the current material's code before it opens the
    // dataset.
    cdsMaterialContratos->Params().CreateParam(T::ftString, QStringLiteral("PMATERIAL_ID"));

    criarTextosManual();
    SetDataSet(cdsTextos);
    // The integration factory chooses the player, so the file lookup and the metadata follow the
    // playout system in use. Remote playing is off unless the PlayerRemoto parameter turns it on.
    FAudio = GetIntegracaoFactory().CriarArquivoPlayer();
    FAudio->SetPlayerRemoto(materialParametro("PlayerRemoto", false).toBool());
}

// Defined here, where DmFormato.h is included, so that deleting FFormatos sees the complete
// TDMFormato.
TDmMaterial::~TDmMaterial() = default;

// Sets up the list of titles and materials for one company and day. Its two parameters are created
// here and filled by CarregarTextosManual, and the status column is worked out locally for each
// row.
void TDmMaterial::criarTextosManual()
{
    cdsTextosManual = &AddDataSet(QStringLiteral("cdsTextosManual"), QStringLiteral("dspTextosManual"));
    TQueryDataSet &tm = *cdsTextosManual;
    tm.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    tm.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA"));
    // Changes only the displayed text; the stored value stays a timestamp. The locale is fixed so
    // that the weekday comes out in Portuguese whatever the station's own settings are.
    const auto dia = [](TField &f) {
        f.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned()
                       ? QString()
                       : QLocale(QLocale::Portuguese, QLocale::Brazil)
                             .toString(v.toDateTime().toDateTime(), QStringLiteral("dd/MM/yyyy ddd"));
        };
    };
    // Shows hours and minutes only. The value still carries a date part, which has to be kept in
    // mind when these fields are compared.
    const auto hora = [](TField &f) {
        f.SetRequired(true);
        f.OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : v.toDateTime().toDateTime().toString(QStringLiteral("hh:mm"));
        };
    };
    materialCampo(tm, "TITULO_MATERIAL_ID", T::ftFixedChar, 38, "TITULO_MATERIAL_ID", true);
    materialCampo(tm, "CODIGO", T::ftFixedChar, 38, "CODIGO", true);
    // Filled by OnCalcFields below.
    tm.AddField(QStringLiteral("SITUACAO"), T::ftString, 12, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Situação"));
    materialCampo(tm, "TITULO", T::ftString, 50, "Título");
    materialCampo(tm, "CLIENTE", T::ftString, 50, "Cliente");
    materialCampo(tm, "DESCRICAO", T::ftString, 50, "Descrição");
    materialCampo(tm, "TEXTO", T::ftMemo, 0, "Texto", true);
    dia(materialCampo(tm, "DATAINICIO", T::ftTimeStamp, 0, "Data Início"));
    dia(materialCampo(tm, "DATAFIM", T::ftTimeStamp, 0, "Data Fim"));
    hora(materialCampo(tm, "HORA_INICIO", T::ftTimeStamp, 0, "Hora Início"));
    hora(materialCampo(tm, "HORA_FIM", T::ftTimeStamp, 0, "Hora Fim"));
    materialCampo(tm, "GRAVADO", T::ftFixedChar, 1, "Gravado", true);
    materialCampo(tm, "DATAHORA", T::ftTimeStamp, 0, "Gravado em");
    materialCampo(tm, "LOCUTOR", T::ftFixedChar, 38, "LOCUTOR", true);
    TField &tempo = materialCampo(tm, "TEMPO", T::ftInteger, 0, "Tempo");
    MarcarDuracao(tempo);
    materialCampo(tm, "CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em");
    materialCampo(tm, "REJEITADO", T::ftFixedChar, 1, "Rejeitado", true);
    materialCampo(tm, "MOTIVO", T::ftString, 50, "Motivo Rejeição");
    materialCampo(tm, "OPERADOR", T::ftFixedChar, 38, "OPERADOR", true);
    materialCampo(tm, "CONTRATO", T::ftString, 20, "Contrato");
    materialCampo(tm, "RESPONSAVEL", T::ftFixedChar, 38, "RESPONSAVEL", true);
    materialCampo(tm, "ARQUIVO", T::ftString, 50, "Material")
        .SetDisplayLabel(GetIntegracaoFactory().DisplayLabelCampoArquivo());
    materialCampo(tm, "ATIVO", T::ftFixedChar, 1, "Ativo", true).SetRequired(true);
    materialCampo(tm, "FORMATO_ID", T::ftFixedChar, 38, "FORMATO_ID", true).SetRequired(true);
    materialCampo(tm, "CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID", true);
    materialCampo(tm, "QUANTIDADE", T::ftInteger, 0, "Quantidade", true).SetRequired(true);
    materialCampo(tm, "ORDEM", T::ftSmallint, 0, "Ordem", true);
    materialCampo(tm, "AO_VIVO", T::ftFixedChar, 1, "Ao Vivo", true);
    materialCampo(tm, "UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio", true);
    materialCampo(tm, "FORMATO_TEMPO", T::ftInteger, 0, "Tempo do Formato", true);
    materialCampo(tm, "TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", true);
    materialCampo(tm, "TITULO_EMPRESA_ID", T::ftFixedChar, 38, "TITULO_EMPRESA_ID", true);
    materialCampo(tm, "RAMO_ID", T::ftFixedChar, 38, "RAMO_ID", true);
    materialCampo(tm, "RAMO_DESCRICAO", T::ftString, 50, "Ramo");
    materialCampo(tm, "LOCUTOR_NOME", T::ftString, 50, "Locutor");
    materialCampo(tm, "PROGRAMA_ID", T::ftFixedChar, 38, "PROGRAMA_ID", true);
    materialCampo(tm, "PROGRAMA", T::ftString, 30, "Programa");
    // The key is the link between title and material, not CODIGO, so the same material can stand
    // in more than one row.
    tm.SetPKField(QStringLiteral("TITULO_MATERIAL_ID"));
    tm.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(tm, "SITUACAO"), &CampoDe(tm, "CLIENTE"), &CampoDe(tm, "TITULO"), &CampoDe(tm, "DESCRICAO"),
                   &CampoDe(tm, "ARQUIVO"), &CampoDe(tm, "TEMPO")});
    // A null date reaches StatusMaterialTexto as TDateTime(0.0). The end date is passed before the
    // start date, an order that is easy to swap by mistake as both have the same type.
    tm.OnCalcFields = [](TDataSet &d) {
        const auto data = [&d](const char *nome) {
            TField &f = CampoDe(d, nome);
            return f.IsNull() ? TDateTime(0.0) : f.AsDateTime();
        };
        CampoDe(d, "SITUACAO")
            .SetAsString(StatusMaterialTexto(CampoDe(d, "ATIVO").AsString(), CampoDe(d, "REJEITADO").AsString(),
                                             CampoDe(d, "GRAVADO").AsString(), data("DATAFIM"), data("DATAINICIO"),
                                             false, CampoDe(d, "AO_VIVO").AsString()));
    };
}

// The parameters are set while the dataset is closed, so the opening that follows uses the new day
// and company. Rows of a day loaded before are dropped.
void TDmMaterial::CarregarTextosManual(TDateTime data)
{
    TQueryDataSet &tm = *cdsTextosManual;
    tm.Close();
    // The server answers for the session's company whatever is sent; it is sent as asked.
    tm.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    tm.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(data));
    tm.Open();
}

// Points the shared player at the folder setting and at the current material's file. The returned
// reference is always FAudio, so the next call redirects it, and a caller must not keep it across
// a change of record or of ARQUIVO.
TArquivoPlayer &TDmMaterial::PrepararAudio()
{
    FAudio->SetPath(materialParametro("CAMINHO_COM", QString()).toString());
    FAudio->SetID(CampoDe(*cdsTextos, "ARQUIVO").AsString());
    return *FAudio;
}

// Creates and opens the formats on first use and keeps them for the life of the module. The key
// field is set here because formatoAlterado searches by primary key.
TDMFormato &TDmMaterial::formatos()
{
    if (!FFormatos) {
        FFormatos = std::make_unique<TDMFormato>();
        FFormatos->OpenLookups();
        FFormatos->cdsFormato->SetPKField(QStringLiteral("ID"));
    }
    return *FFormatos;
}

// Lifts the read-only flag just for this assignment, then puts back the flag it found, so it also
// suits a field that was writable.
void TDmMaterial::definirSomenteLeitura(TField &f, const TVariant &valor)
{
    const bool ro = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetValue(valor);
    f.SetReadOnly(ro);
}

// Copies the format's live flag, time and description into the material, since those fields are
// not editable by hand. It relies on formatos() being positioned on the chosen format by the
// search in the condition.
void TDmMaterial::formatoAlterado(TField &formato)
{
    TDataSet &ds = *formato.DataSet();
    // The identifier is trimmed because a fixed-width field may carry trailing blanks. With no
    // format, or an unknown one, the three copied fields are cleared and TEMPO keeps its value.
    if (formato.IsNull() || !formatos().cdsFormato->LocateRecordByPk(formato.AsString().trimmed())) {
        for (const char *f : {"AO_VIVO", "FORMATO_TEMPO", "FORMATO_DESCRICAO"})
            definirSomenteLeitura(CampoDe(ds, f), TVariant::null());
        return;
    }
    TQueryDataSet &f = *formatos().cdsFormato;
    definirSomenteLeitura(CampoDe(ds, "AO_VIVO"), CampoDe(f, "AO_VIVO").Value());
    definirSomenteLeitura(CampoDe(ds, "FORMATO_TEMPO"), CampoDe(f, "TEMPO").Value());
    definirSomenteLeitura(CampoDe(ds, "FORMATO_DESCRICAO"), CampoDe(f, "DESCRICAO").Value());
    // A recorded material keeps the time it was measured with.
    if (ds.State() == TDataSetState::dsInsert || CampoDe(ds, "GRAVADO").AsString() == u"0")
        CampoDe(ds, "TEMPO").SetValue(CampoDe(f, "TEMPO").Value());
}

void TDmMaterial::clienteAlterado(TField &cliente)
{
    // The trade name from the shared persons' register (the server joins it on reads); the
    // playout system's metadata is written with it.
    TLookup &lookup = GetLookup();
    // When the client module is not registered, the method returns before touching CLIENTE, so the
    // name already there stays.
    const auto &classes = lookup.ClassesRegistradas();
    if (std::find(classes.begin(), classes.end(), &TClienteDM::staticMetaObject) == classes.end())
        return;
    TQueryDataSet &clientes = *lookup.Obter<TClienteDM>()->cdsClientes;
    // Starts as null, so an empty client or a code missing from the register clears the name
    // instead of leaving the former client's.
    TVariant nome = TVariant::null();
    if (!cliente.IsNull()) {
        const TField &codigo = clientes.FieldByName(QStringLiteral("CODIGO"));
        // Rows are read by index, without navigating the register that other users of the lookup
        // share. Both codes are trimmed, as padding would otherwise make equal codes differ.
        for (int row = 0; row < clientes.RecordCount(); ++row)
            if (clientes.ValueAt(row, codigo).toString().trimmed() == cliente.AsString().trimmed()) {
                nome = clientes.ValueAt(row, clientes.FieldByName(QStringLiteral("NOMEFANTASIA")));
                break;
            }
    }
    definirSomenteLeitura(CampoDe(*cliente.DataSet(), "CLIENTE"), nome);
}

// Gives a new material its starting values and its company rows. It makes the material available
// in the session's company, so that the availability check in antesDeGravar can pass without
// further input.
void TDmMaterial::novoMaterial(TDataSet &ds)
{
    CampoDe(ds, "REJEITADO").SetAsString(QStringLiteral("0"));
    CampoDe(ds, "CADASTRADO_EM").SetAsDateTime(TDateTime::now());
    CampoDe(ds, "UTILIZAR_AUDIO").SetAsString(QStringLiteral("0"));
    CampoDe(ds, "TEMPO").SetAsInteger(0);
    // With recording switched off, the material starts as already recorded and gets a suggested
    // file name: prefix "COM" and generator value 123 give "COM123". A blank at the end of the
    // prefix is lost, as NomeSeguro trims it.
    if (!materialParametro("UtilizarGravacao", true).toBool()) {
        CampoDe(ds, "GRAVADO").SetAsString(QStringLiteral("1"));
        CampoDe(ds, "ARQUIVO")
            .SetAsString(MaterialArquivo::NomeSeguro(materialParametro("PREFIXO_ARQUIVOS", QString()).toString())
                         + NomeSugerido());
    } else {
        CampoDe(ds, "GRAVADO").SetAsString(QStringLiteral("0"));
    }
    // The rows have to be loaded first, since the sharing call looks for the session's company
    // among them and raises an error when it is not there.
    CarregarEmpresas(CampoDe(ds, "CODIGO").AsString());
    CompartilharMaterialNaEmpresa(GetParamManager().CompanyID(), true);
}

// The order of the steps matters: the name is checked before the audio is measured, the measured
// time is then validated, and the company rows come last. An exception in any step stops the post.
void TDmMaterial::antesDeGravar(TDataSet &ds)
{
    // A null flag counts as not recorded, so the name checks and the measuring are skipped.
    const QString gravado = CampoDe(ds, "GRAVADO").IsNull() ? QStringLiteral("0") : CampoDe(ds, "GRAVADO").AsString();
    TArquivoPlayer &audio = PrepararAudio();
    TField &tempo = CampoDe(ds, "TEMPO");
    if (gravado == u"1") {
        // A recorded material's file name: what the playout system accepts, and never a path.
        const QString arquivo = CampoDe(ds, "ARQUIVO").AsString();
        GetIntegracaoFactory().ValidarComercial(arquivo);
        // NomeSeguro serves as a test here: a name it would change is refused, not corrected.
        // "a/b" fails, and so do a double blank and a trailing dot; an empty name passes this
        // check.
        if (!arquivo.isEmpty() && MaterialArquivo::NomeSeguro(arquivo) != arquivo)
            throw EValidationError(
                QStringLiteral("%1 inválido: %2")
                    .arg(CampoDe(ds, "ARQUIVO").DisplayLabel(), QStringLiteral("caracteres não permitidos no nome")));
        // A read live material has no audio of its own to measure.
        if (CampoDe(ds, "AO_VIVO").AsString() != u"1")
            audio.ConfigurarTempoAudio(tempo);
    }
    // Comes after the measuring, so it covers a time read from the audio as well as a typed one.
    if (!tempo.IsNull() && tempo.AsInteger() < 0)
        throw EValidationError(QStringLiteral("Tempo inválido!"));
    // Zero is stored as null, meaning no known time, and a null time then skips the limit check
    // below.
    if (!tempo.IsNull() && tempo.AsInteger() == 0)
        tempo.Clear();
    // The limit is off by default and applies to recorded materials only. With a format time of
    // 30, a material of 30 passes and one of 31 is refused; a format without a time sets no limit.
    if (materialParametro("BloquearGravacaoTempoMaior", false).toBool() && gravado == u"1" && !tempo.IsNull()
        && !CampoDe(ds, "FORMATO_TEMPO").IsNull() && tempo.AsInteger() > CampoDe(ds, "FORMATO_TEMPO").AsInteger())
        throw EValidationError(QStringLiteral("Este material está com tempo acima do permitido!"));
    const QString codigo = CampoDe(ds, "CODIGO").AsString();
    // The rows are reloaded only when they are closed or belong to another material. Loading them
    // every time would throw away availability changes that are still pending.
    if (!cdsMaterialEmpresa->Active()
        || cdsMaterialEmpresa->Params().ParamByName(QStringLiteral("MATERIAL_ID")).Value().toString() != codigo)
        CarregarEmpresas(codigo);
    verificarDisponibilidade();
    // A material being inserted is left out, as it cannot be withdrawn from a company that never
    // had it.
    if (ds.State() != TDataSetState::dsInsert && cdsMaterialEmpresa->ChangeCount() > 0) {
        bool retirada = false;
        TDataSetHelper::ForEach(*cdsMaterialEmpresa, [&] {
            TField &d = CampoDe(*cdsMaterialEmpresa, "DISPONIVEL");
            // Only a row changed to "0" counts as a withdrawal; one changed to "1" does not. The
            // result accumulates over the rows, so a later unchanged row does not reset it.
            retirada = retirada || (TFieldHelper::Modificado(d) && d.AsString() == u"0");
        });
        // Sent once, however many companies were withdrawn, and still before the post, so the
        // subscriber's Abort() can stop it.
        if (retirada)
            TNotificationService::Instance().SendMessage(this, MsgMaterialRemovidoDaEmpresa);
    }
}

// Writes the client and description into the audio metadata once the record has been posted. A
// material that is neither recorded nor marked to use audio has no file to update, so it is
// skipped.
void TDmMaterial::depoisDeGravar(TDataSet &ds)
{
    if (CampoDe(ds, "GRAVADO").AsString() != u"1" && CampoDe(ds, "UTILIZAR_AUDIO").AsString() != u"1")
        return;
    TArquivoPlayer &audio = PrepararAudio();
    audio.SetArtistaCliente(CampoDe(ds, "CLIENTE").AsString());
    audio.SetNomeDescricao(CampoDe(ds, "DESCRICAO").AsString());
    audio.AtualizarMetadataAutomacao();
}

// Looks at the rows as they stand locally, including changes not yet sent, so cdsMaterialEmpresa
// must already hold the current material's rows.
void TDmMaterial::verificarDisponibilidade()
{
    bool disponivel = false;
    const QString codigo = CampoDe(*cdsTextos, "CODIGO").AsString();
    // The flag is overwritten on each row, so the loop has to stop at the first match; otherwise a
    // later unavailable company would turn it back to false.
    TDataSetHelper::ForEach(*cdsMaterialEmpresa, [&](bool &parar) {
        disponivel = CampoDe(*cdsMaterialEmpresa, "MATERIAL_ID").AsString().trimmed() == codigo.trimmed()
                     && CampoDe(*cdsMaterialEmpresa, "DISPONIVEL").AsString() == u"1";
        parar = disponivel;
    });
    if (!disponivel)
        throw EValidationError(QStringLiteral("Material deve estar disponível em pelo menos uma empresa."));
}

// Loads the company rows of a material, replacing those loaded before along with their pending
// changes. When the server returns none, one row per company is built locally.
void TDmMaterial::CarregarEmpresas(const QString &materialId)
{
    TQueryDataSet &me = *cdsMaterialEmpresa;
    me.Close();
    me.Params().ParamByName(QStringLiteral("MATERIAL_ID")).SetValue(TVariant(materialId));
    me.Open();
    if (me.RecordCount() > 0)
        return;
    // A material not stored yet: the companies the user works in, none available yet.
    TDmEmpresa &empresas = GetDmEmpresa();
    empresas.OpenLookups();
    TQueryDataSet &e = *empresas.cdsEmpresas;
    // Each row starts as "0", so a material built this way is refused by verificarDisponibilidade
    // until at least one company is switched on.
    TDataSetHelper::ForEach(e, [&] {
        me.Append();
        CampoDe(me, "EMPRESA_ID").SetValue(CampoDe(e, "CODIGO").Value());
        CampoDe(me, "MATERIAL_ID").SetAsString(materialId);
        CampoDe(me, "DISPONIVEL").SetAsString(QStringLiteral("0"));
        definirSomenteLeitura(CampoDe(me, "EMPRESA_NOME"), CampoDe(e, "NOME").Value());
        me.Post();
    });
    // Appending leaves the cursor on the last row; this returns it to the first company.
    me.First();
}

// Changes the local row only; the server receives it with the next Gravar. The rows must be loaded
// beforehand, and the cursor stays on the company that was found.
void TDmMaterial::CompartilharMaterialNaEmpresa(const QString &EmpresaID, bool Disponivel)
{
    TQueryDataSet &me = *cdsMaterialEmpresa;
    if (!me.Locate(QStringLiteral("EMPRESA_ID"), TVariant(EmpresaID), loCaseInsensitive))
        throw EError(QStringLiteral("Empresa %1 não identificada").arg(EmpresaID));
    me.Edit();
    CampoDe(me, "DISPONIVEL").SetAsString(Disponivel ? QStringLiteral("1") : QStringLiteral("0"));
    me.Post();
}

// Answers for the company row under the cursor, not for the whole list. It is false while the
// material is being inserted or the company rows are closed.
bool TDmMaterial::EmpresaModificada()
{
    return cdsTextos->State() != TDataSetState::dsInsert && cdsMaterialEmpresa->Active()
           && TFieldHelper::Modificado(CampoDe(*cdsMaterialEmpresa, "DISPONIVEL"));
}

// Each call asks the generator for its next value, so call it once per material and keep the
// result.
QString TDmMaterial::NomeSugerido()
{
    return QString::number(ProximoValorGerador(QStringLiteral("TEXTOS_GEN")));
}

// Uses the client and description of the current record, so both should be filled in before the
// prefix is requested.
QString TDmMaterial::MontarPrefixoArquivo()
{
    return MaterialArquivo::MontarPrefixo(materialParametro("PREFIXO_ARQUIVOS", QString()).toString(),
                                          CampoDe(*cdsTextos, "CLIENTE").AsString(),
                                          CampoDe(*cdsTextos, "DESCRICAO").AsString());
}

// The recording state, the file name, the measured time and the rejection are not in the list, so
// the copy does not take them from the source.
void TDmMaterial::Duplicar()
{
    TDataSetUtils::ClonarRegistroEspecificandoCampos(
        *cdsTextos, {QStringLiteral("DESCRICAO"), QStringLiteral("FORMATO_ID"), QStringLiteral("AO_VIVO"),
                     QStringLiteral("LOCUTOR"), QStringLiteral("CLIENTE_ID"), QStringLiteral("TEXTO"),
                     QStringLiteral("UTILIZAR_AUDIO")});
}

// A reason made only of blanks is refused. The post runs antesDeGravar, so a rejection can still
// fail on the material's other rules, such as an unacceptable file name or a missing company.
void TDmMaterial::Rejeitar(const QString &Motivo)
{
    if (Motivo.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Informe um motivo para rejeitar o material"));
    // A record already being edited is left in that state, so its pending changes are posted
    // together with the rejection.
    if (cdsTextos->State() == TDataSetState::dsBrowse)
        cdsTextos->Edit();
    CampoDe(*cdsTextos, "REJEITADO").SetAsString(QStringLiteral("1"));
    CampoDe(*cdsTextos, "MOTIVO").SetAsString(Motivo);
    cdsTextos->Post();
}

// Changes the fields without entering edit mode or posting, so the caller must have the record in
// edit and post it afterwards. MOTIVO, ARQUIVO and TEMPO keep their values.
void TDmMaterial::Regravar()
{
    CampoDe(*cdsTextos, "GRAVADO").SetAsString(QStringLiteral("0"));
    CampoDe(*cdsTextos, "REJEITADO").SetAsString(QStringLiteral("0"));
    definirSomenteLeitura(CampoDe(*cdsTextos, "OPERADOR_NOME"), TVariant::null());
    CampoDe(*cdsTextos, "DATAHORA").Clear();
}

// Unlike Regravar, this enters edit mode and posts by itself, and it resets only the recorded
// flag; the recording date and the operator stay.
void TDmMaterial::CancelarGravacao()
{
    cdsTextos->Edit();
    CampoDe(*cdsTextos, "GRAVADO").SetAsString(QStringLiteral("0"));
    cdsTextos->Post();
}

void TDmMaterial::Reproduzir()
{
    ReproduzirArquivo(*FAudio, CampoDe(*cdsTextos, "ARQUIVO").AsString());
}

// Takes the player and the file code as arguments and reads no dataset, so it can play a file that
// does not belong to the current material. It leaves the given player pointed at that file.
void TDmMaterial::ReproduzirArquivo(TArquivoPlayer &audio, const QString &codigo)
{
    // The file the playout system's audio object finds (mapped folders, the usual extensions),
    // played only once it passes the check against the materials' folder as this station sees it.
    audio.SetPath(materialParametro("CAMINHO_COM", QString()).toString());
    audio.SetID(codigo);
    const QString arquivo = audio.FileName();
    // An empty name means that the player found no file, so there is nothing to hand to the folder
    // check.
    if (arquivo.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    const QString pasta = TMapeamentoCaminhos::CaminhoLocal(materialParametro("CAMINHO_COM", QString()).toString());
    // ArquivoReproduzivel is evaluated first and raises when the file is refused, so Reproduzir
    // only ever receives a path that passed.
    MidiaComercial::Reproduzir(MaterialArquivo::ArquivoReproduzivel(pasta, arquivo));
}

// Records that the current live material was read now by the session's user. The company comes
// from the new-record handler, and the post still goes through the rights check of BeforePost.
void TDmMaterial::RegistrarLeituraMaterialAoVivo()
{
    // The detail has to be open before a row can be appended; it is fetched for the current
    // material only when it is closed.
    if (!cdsIrradiacao->Active())
        cdsTextos->FetchDetail(*cdsIrradiacao);
    cdsIrradiacao->Append();
    CampoDe(*cdsIrradiacao, "DATAHORA").SetAsDateTime(TDateTime::now());
    CampoDe(*cdsIrradiacao, "USUARIO_ID").SetAsString(GetParamManager().UserID());
    cdsIrradiacao->Post();
    // Sends just the broadcast rows, so the reading is stored without waiting for Gravar; pending
    // edits of the material are not sent by this call.
    cdsIrradiacao->ApplyUpdates(0);
}

// Loads the recording queue: materials not recorded, not rejected and not live. The old conditions
// are cleared first, as they would otherwise combine with the new ones.
void TDmMaterial::CarregarGravar()
{
    cdsTextos->Close();
    cdsTextos->ClearConditions();
    cdsTextos->AddCondition(QStringLiteral("GRAVADO"), qcEqual, TVariant(QStringLiteral("0")));
    cdsTextos->AddCondition(QStringLiteral("REJEITADO"), qcEqual, TVariant(QStringLiteral("0")));
    cdsTextos->AddCondition(QStringLiteral("AO_VIVO"), qcEqual, TVariant(QStringLiteral("0")));
    cdsTextos->Open();
}

// Goes back 168 hours, which is seven days to the same time: at 10:00 on 2026-12-15 it starts from
// 10:00 on 2026-12-08. Rejection is not filtered, so a recorded material that was rejected is also
// listed.
void TDmMaterial::CarregarGravados()
{
    cdsTextos->Close();
    cdsTextos->ClearConditions();
    cdsTextos->AddCondition(QStringLiteral("GRAVADO"), qcEqual, TVariant(QStringLiteral("1")));
    cdsTextos->AddCondition(QStringLiteral("DATAHORA"), qcMajorOrEqual,
                            TVariant(TDateTime::now().addMs(-168LL * 3600 * 1000)));
    cdsTextos->Open();
}

// Has no time limit, so old rejections stay listed until their flag is reset.
void TDmMaterial::CarregarRejeitados()
{
    cdsTextos->Close();
    cdsTextos->ClearConditions();
    cdsTextos->AddCondition(QStringLiteral("REJEITADO"), qcEqual, TVariant(QStringLiteral("1")));
    cdsTextos->Open();
}

// Loads the contracts of the current material. Call it again after moving to another record, as
// nothing here links the two datasets.
void TDmMaterial::CarregarContratos()
{
    cdsMaterialContratos->DisableControls();
    cdsMaterialContratos->Close();
    cdsMaterialContratos->Params()
        .ParamByName(QStringLiteral("PMATERIAL_ID"))
        .SetValue(CampoDe(*cdsTextos, "CODIGO").Value());
    cdsMaterialContratos->Open();
    cdsMaterialContratos->EnableControls();
}

// Repeats the availability check because a company row can be changed without posting the
// material, in which case antesDeGravar does not run.
int TDmMaterial::Gravar()
{
    if (cdsMaterialEmpresa->Active() && cdsMaterialEmpresa->ChangeCount() > 0)
        verificarDisponibilidade();
    // The company rows and broadcasts travel with their material in the same call.
    return ApplyUpdates(0);
}

// Opens nothing in advance; the formats are opened by formatos() the first time they are needed.
void TDmMaterial::OpenLookups() {}

// Asks the caller to discard the module when the company changes; it does not reload its rows for
// the new one.
void TDmMaterial::CompanyChanged(bool &Destroy)
{
    Destroy = true;
}

// Subscribes itself on construction, so the question is asked only while an instance exists. The
// callback receives the text and returns true to let the removal go on.
TMaterialConfirmacaoRemocaoEmpresa::TMaterialConfirmacaoRemocaoEmpresa(std::function<bool(const QString &)> pergunta,
                                                                       QObject *parent)
    : QObject(parent), m_pergunta(std::move(pergunta))
{
    TNotificationService::Instance().Subscribe(MsgMaterialRemovidoDaEmpresa, this,
                                               &TMaterialConfirmacaoRemocaoEmpresa::Confirmar);
}

// Unsubscribes so that the notification service does not call an object that no longer exists.
TMaterialConfirmacaoRemocaoEmpresa::~TMaterialConfirmacaoRemocaoEmpresa()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

// A missing callback counts as a refusal. Abort() leaves through antesDeGravar, which sent the
// message, so the material is not posted.
void TMaterialConfirmacaoRemocaoEmpresa::Confirmar(QObject *)
{
    if (!m_pergunta || !m_pergunta(Texto))
        Abort();
}
