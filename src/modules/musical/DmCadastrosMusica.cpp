/*
 * Defines the data modules behind the music registries: fields, keys, defaults for new records,
 * checks before saving and messages for server constraints. The simple registries share
 * CriarRegistro, while performers, CDs, profiles and performer groups set up their own datasets.
 * The constructors only describe the data; rows arrive when OpenLookups opens a dataset that is
 * still closed. Some modules also answer questions for the scheduling code, such as whether an
 * hour is permitted or which conditions a profile puts on songs. RegistrarLookupsMusical makes the
 * classes known to the shared lookup, from which TGrupoInterpreteDM fetches the common copy of
 * itself.
 */
#include "DmCadastrosMusica.h"

#include "MusicaRegras.h"
#include "MusicalServidor.h"

#include "core/Abort.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "core/SettingDeclaration.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

// Adds a hidden text key. The 38 characters fit a GUID written with braces: 32 digits, 4 hyphens
// and 2 braces. The field is both flagged as part of the key and named as the primary key of the
// dataset.
void musicalChaveGuid(TQueryDataSet &ds, const QString &campo)
{
    ds.AddField(campo, TFieldType::ftString, 38).SetVisible(false).SetInKey(true).SetDisplayLabel(campo);
    ds.SetPKField(campo);
}

// Leaves an open dataset alone, so repeated calls to OpenLookups neither fetch the rows again nor
// disturb the current record.
void musicalAbrir(TQueryDataSet &ds)
{
    if (!ds.Active())
        ds.Open();
}

} // namespace

// Sets up a registry made of a GUID key and one required text field, and makes it the module's
// main dataset. OpenLookups of the base class works on that dataset, so a derived constructor has
// to call this first. The returned reference lets the caller add fields or messages.
TQueryDataSet &TMusicalRegistroDM::CriarRegistro(const QString &nome, const QString &provider, const QString &campo,
                                                 int tamanho, const QString &rotulo)
{
    TQueryDataSet &ds = AddDataSet(nome, provider);
    musicalChaveGuid(ds, QStringLiteral("CODIGO"));
    ds.AddField(campo, TFieldType::ftString, tamanho).SetRequired(true).SetDisplayLabel(rotulo);
    // The key is created on the client as soon as the record starts, so it is known before the
    // record is saved.
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create()); };
    SetDataSet(&ds);
    // Lookups store CODIGO and show the text field of the registry.
    m_lookupItem = {&ds, QStringLiteral("CODIGO"), {campo}, true};
    return ds;
}

void TMusicalRegistroDM::OpenLookups()
{
    musicalAbrir(*DataSet());
}

TDMGrupoMusical::TDMGrupoMusical(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("DMGrupoMusical"));
    cdsGrupoMusical = &CriarRegistro(QStringLiteral("cdsGrupoMusical"), QStringLiteral("dspGrupoMusical"),
                                     QStringLiteral("DESCRICAO"), 50, QStringLiteral("Descrição"));
}

TDmEstilo::TDmEstilo(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("DmEstilo"));
    cdsEstilo = &CriarRegistro(QStringLiteral("cdsEstilo"), QStringLiteral("DSPEstilo"), QStringLiteral("DESCRICAO"),
                               30, QStringLiteral("Descrição"));
    // Links the name of the unique constraint to a readable text, so a duplicate style refused by
    // the server is explained to the user in plain words.
    cdsEstilo->AddErrorMessage(QStringLiteral("UNQ_ESTILOS_DESCRICAO"), QStringLiteral("Estilo já cadastrado!"));
}

TDmOrigem::TDmOrigem(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("DmOrigem"));
    cdsOrigem = &CriarRegistro(QStringLiteral("cdsOrigem"), QStringLiteral("DSPOrigem"), QStringLiteral("DESCRICAO"),
                               30, QStringLiteral("Descrição"));
}

TDmGravadora::TDmGravadora(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("DmGravadora"));
    cdsGravadora = &CriarRegistro(QStringLiteral("cdsGravadora"), QStringLiteral("dspGravadora"),
                                  QStringLiteral("NOME"), 30, QStringLiteral("Nome"));
}

TDMCategCD::TDMCategCD(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("DMCategCD"));
    cdsCateg = &CriarRegistro(QStringLiteral("cdsCateg"), QStringLiteral("dspCateg"), QStringLiteral("DESCRICAO"), 50,
                              QStringLiteral("Descrição"));
}

// Besides the description, a record holds one hidden field for each name in CamposHoras. Each is
// 24 characters long, one position for each hour of a day.
THorasExecDM::THorasExecDM(QObject *owner) : TMusicalRegistroDM(owner)
{
    setObjectName(QStringLiteral("HorasExecDM"));
    cdsHorasExec = &CriarRegistro(QStringLiteral("cdsHorasExec"), QStringLiteral("dspHorasExec"),
                                  QStringLiteral("DESCRICAO"), 30, QStringLiteral("Descrição"));
    for (const char *campo : MusicaRegras::CamposHoras)
        cdsHorasExec->AddField(QString::fromLatin1(campo), TFieldType::ftFixedChar, 24).SetVisible(false);
}

// Adds an index on CODIGO, the field HoraValida searches by.
void THorasExecDM::OpenLookups()
{
    musicalAbrir(*cdsHorasExec);
    cdsHorasExec->SetIndexFieldNames(QStringLiteral("CODIGO"));
}

// Tells whether a song with this hours record may play at the given hour of the given date. A
// search that succeeds moves the current record of cdsHorasExec.
bool THorasExecDM::HoraValida(const QString &codigo, int hora, const QDate &data)
{
    // No restriction is assumed when there is nothing to check against: an empty code, a dataset
    // that isn't open or a code that isn't found all permit the hour. The dataset must therefore
    // be open for a restriction to take effect.
    if (codigo.isEmpty() || !cdsHorasExec->Active()
        || !cdsHorasExec->Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
        return true;
    // The date only selects the weekday's field; the hour is then checked within that field's
    // text.
    return MusicaRegras::HoraPermitida(cdsHorasExec->FieldByName(MusicaRegras::CampoHorasDoDia(data)).AsString(), hora);
}

// Here the performer's name is the key itself, so the lookup stores and shows the same field and
// no GUID is created.
TDmInterprete::TDmInterprete(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmInterprete"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspInterpretesLookup"));
    cds->AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 250)
        .SetInKey(true)
        .SetDisplayLabel(QStringLiteral("Intérprete"));
    cds->SetPKField(QStringLiteral("INTERPRETE"));
    SetDataSet(cds);
    m_lookupItem = {cds, QStringLiteral("INTERPRETE"), {QStringLiteral("INTERPRETE")}, false};
}

void TDmInterprete::OpenLookups()
{
    musicalAbrir(*cds);
    cds->SetIndexFieldNames(QStringLiteral("INTERPRETE"));
}

// Unlike the simple registries, a CD has a GUID in ID as its key and a separate CODIGO of up to 10
// characters for people to read. The references to category, style, origin and label are hidden
// 38-character keys.
TDMCD::TDMCD(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMCD"));
    cdsCD = &AddDataSet(QStringLiteral("cdsCD"), QStringLiteral("dspCd"));
    TQueryDataSet &ds = *cdsCD;
    musicalChaveGuid(ds, QStringLiteral("ID"));
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 10)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Código"));
    ds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Intérprete"));
    ds.AddField(QStringLiteral("TITULO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Título"));
    ds.AddField(QStringLiteral("CATEGORIA"), TFieldType::ftString, 38).SetVisible(false);
    for (const char *campo : {"ESTILO", "ORIGEM", "GRAVADORA"})
        ds.AddField(QString::fromLatin1(campo), TFieldType::ftString, 38).SetVisible(false);
    ds.AddField(QStringLiteral("DATACADASTRO"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Data Cadastro"));
    // The server checks the company of every written CD: without it an edit was refused.
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftString, 38).SetVisible(false);
    ds.AddErrorMessage(QStringLiteral("UNQ_CDS"), QStringLiteral("CD já cadastrado!"));
    // The readable number comes from the server. If the server doesn't supply one, CODIGO stays
    // blank, and since the field is required it must be filled in before the CD can be saved. The
    // other values are set in either case.
    ds.OnNewRecord = [](TDataSet &d) {
        qint32 numero = 0;
        if (TMusicalServidor::ProximoNumeroCD(numero))
            d.FieldByName(QStringLiteral("CODIGO")).SetAsString(MusicaRegras::CodigoCD(numero));
        d.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("DATACADASTRO")).SetAsDateTime(TDateTime::today());
        d.FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(GetParamManager().CompanyID());
    };
    // Asks before the deletion starts, because the songs of the CD go with it. Abort leaves the
    // handler when the user declines, so the deletion isn't carried out.
    ds.BeforeDelete = [](TDataSet &) {
        if (!Confirmar(MensagemExclusao()))
            Abort();
    };
    SetDataSet(cdsCD);
}

// The delete handler calls this without having captured an object, so the method has to remain
// static.
QString TDMCD::MensagemExclusao()
{
    return QStringLiteral("Deseja realmente excluir este CD? Todas as músicas dele também serão excluídas!");
}

void TDMCD::OpenLookups()
{
    musicalAbrir(*cdsCD);
}

// A profile is a set of filters for choosing songs: group, style, origin, ranges of year and
// rhythm, and three flags. This constructor describes the record, and CondicoesCandidatas later
// turns it into query conditions.
TDMPerfilMusical::TDMPerfilMusical(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMPerfilMusical"));
    cdsPerfilMusica = &AddDataSet(QStringLiteral("cdsPerfilMusica"), QStringLiteral("dspPerfilMusica"));
    TQueryDataSet &ds = *cdsPerfilMusica;
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    musicalChaveGuid(ds, QStringLiteral("CODIGO"));
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // Adds a reference as two fields, the hidden key that is stored and the visible description
    // for the grid. The lambda holds ds by reference and is used only inside this constructor.
    const auto descricao = [&ds](const char *chave, const char *campo, const char *rotulo) {
        ds.AddField(QString::fromLatin1(chave), TFieldType::ftString, 38).SetVisible(false);
        ds.AddField(QString::fromLatin1(campo), TFieldType::ftString, 30).SetDisplayLabel(QString::fromUtf8(rotulo));
    };
    descricao("GRUPO", "GRUPO_DESCRICAO", "Grupo");
    descricao("ESTILO", "ESTILO_DESCRICAO", "Estilo");
    descricao("ORIGEM", "ORIGEM_DESCRICAO", "Origem");
    // Years are kept as text of 4 characters and rhythms as small integers, which is why the range
    // check below reads both through their text.
    ds.AddField(QStringLiteral("ANOINI"), TFieldType::ftString, 4).SetDisplayLabel(QStringLiteral("Ano Início"));
    ds.AddField(QStringLiteral("ANOFIM"), TFieldType::ftString, 4).SetDisplayLabel(QStringLiteral("Ano Fim"));
    ds.AddField(QStringLiteral("RITMOINI"), TFieldType::ftSmallint).SetDisplayLabel(QStringLiteral("Ritmo Início"));
    ds.AddField(QStringLiteral("RITMOFIM"), TFieldType::ftSmallint).SetDisplayLabel(QStringLiteral("Ritmo Fim"));
    ds.AddField(QStringLiteral("GRAVADAS"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Músicas Gravadas"));
    ds.AddField(QStringLiteral("LISTA_TRABALHO"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Lista de Trabalho"));
    ds.AddField(QStringLiteral("IGNORARCHOQUE"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ignorar Choques"));
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftString, 38).SetRequired(true).SetVisible(false);
    // The three flags are required, so a new profile starts with them at "0"; otherwise an
    // untouched check box would leave a blank that can't be saved. The profile is tied to the
    // current company here too.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        for (const char *flag : {"GRAVADAS", "IGNORARCHOQUE", "LISTA_TRABALHO"})
            d.FieldByName(QString::fromLatin1(flag)).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(GetParamManager().CompanyID());
    };
    // An inverted range selects no song at all; the server refuses it too.
    ds.BeforePost = [](TDataSet &d) {
        // Text that is empty or not a number becomes 0, which the checks below treat as an open
        // end.
        const auto numero = [&d](const char *campo) {
            return d.FieldByName(QString::fromLatin1(campo)).AsString().trimmed().toInt();
        };
        const int anoIni = numero("ANOINI"), anoFim = numero("ANOFIM");
        // The range is compared only when both ends are given. From 1990 to 1980 is refused, while
        // 1990 with no final year passes. The exception leaves the record unsaved.
        if (anoIni > 0 && anoFim > 0 && anoIni > anoFim)
            throw EValidationError(QStringLiteral("O Ano Início não pode ser maior que o Ano Fim."));
        const int ritmoIni = numero("RITMOINI"), ritmoFim = numero("RITMOFIM");
        if (ritmoIni > 0 && ritmoFim > 0 && ritmoIni > ritmoFim)
            throw EValidationError(QStringLiteral("O Ritmo Início não pode ser maior que o Ritmo Fim."));
    };
    // The view takes pointers to existing fields, so it has to be created after they have been
    // added. The year and rhythm ranges are left out of it.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&ds.FieldByName(QStringLiteral("DESCRICAO")), &ds.FieldByName(QStringLiteral("GRUPO_DESCRICAO")),
                   &ds.FieldByName(QStringLiteral("ESTILO_DESCRICAO")),
                   &ds.FieldByName(QStringLiteral("ORIGEM_DESCRICAO")), &ds.FieldByName(QStringLiteral("GRAVADAS")),
                   &ds.FieldByName(QStringLiteral("LISTA_TRABALHO")), &ds.FieldByName(QStringLiteral("IGNORARCHOQUE"))},
                  false);
    SetDataSet(cdsPerfilMusica);
}

void TDMPerfilMusical::OpenLookups()
{
    musicalAbrir(*cdsPerfilMusica);
}

// A profile belongs to one company, so after a change of company the module asks to be destroyed
// instead of keeping the old rows.
void TDMPerfilMusical::CompanyChanged(bool &Destroy)
{
    Destroy = true;
}

// Turns the current profile record into conditions for the song query. It reads whichever record
// is current, so the caller must position the dataset first. The conditions are meant to hold
// together, and a filter left blank adds none.
TCondicoesPerfil TDMPerfilMusical::CondicoesCandidatas(const QString &listaTrabalhoId) const
{
    const TQueryDataSet &p = *cdsPerfilMusica;
    const auto texto = [&p](const char *campo) { return p.FieldByName(QString::fromLatin1(campo)).AsString(); };
    const auto inteiro = [&p](const char *campo) { return p.FieldByName(QString::fromLatin1(campo)).AsInteger(); };
    TCondicoesPerfil out;
    // The group travels in its own member and not as a condition on a song field.
    out.grupo = texto("GRUPO");
    for (const char *campo : {"ESTILO", "ORIGEM"})
        if (!texto(campo).isEmpty())
            out.condicoes.push_back({QString::fromLatin1(campo), qcEqual, texto(campo)});
    // Zero means no limit at that end. A rhythm from 3 to 5 gives two conditions, RITMO >= 3 and
    // RITMO <= 5, and a rhythm from 3 to 0 gives only the first.
    if (inteiro("RITMOINI") != 0)
        out.condicoes.push_back({QStringLiteral("RITMO"), qcMajorOrEqual, QString::number(inteiro("RITMOINI"))});
    if (inteiro("RITMOFIM") != 0)
        out.condicoes.push_back({QStringLiteral("RITMO"), qcLessOrEqual, QString::number(inteiro("RITMOFIM"))});
    // Year limits are passed on as the text held in the field: ANOINI "1990" becomes ANO >=
    // "1990". An end that is null adds no condition.
    if (!p.FieldByName(QStringLiteral("ANOINI")).IsNull())
        out.condicoes.push_back({QStringLiteral("ANO"), qcMajorOrEqual, texto("ANOINI")});
    if (!p.FieldByName(QStringLiteral("ANOFIM")).IsNull())
        out.condicoes.push_back({QStringLiteral("ANO"), qcLessOrEqual, texto("ANOFIM")});
    // This condition and the one on EXCLUIDA don't depend on the profile, so even a blank profile
    // asks for songs that are available and not deleted.
    out.condicoes.push_back({QStringLiteral("DISPONIVEL"), qcEqual, QStringLiteral("1")});
    // A recorded song is recognised by having a file, so the flag becomes a test that ARQUIVO
    // isn't null.
    if (texto("GRAVADAS") == u"1")
        out.condicoes.push_back({QStringLiteral("ARQUIVO"), qcIsNotNull, QString()});
    // The work list exists only while a schedule is being generated, and its identifier comes from
    // the caller. Without it the method throws; leaving the restriction out would return songs
    // from outside the list.
    if (texto("LISTA_TRABALHO") == u"1") {
        if (listaTrabalhoId.isEmpty())
            throw EValidationError(QStringLiteral(
                "Este perfil requer uma lista de trabalho só disponível durante a geração da programação!"));
        out.listaTrabalho = listaTrabalhoId;
    }
    out.condicoes.push_back({QStringLiteral("EXCLUIDA"), qcEqual, QStringLiteral("0")});
    return out;
}

// A row places one performer in one group, and the name and the group's code form the key
// together. The module serves both as the shared list of groups and, after CarregarGrupo, as the
// editor of a single group.
TGrupoInterpreteDM::TGrupoInterpreteDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("GrupoInterpreteDM"));
    cdsGrupoInterprete = &AddDataSet(QStringLiteral("cdsGrupoInterprete"), QStringLiteral("dspGrupoInterprete"));
    TQueryDataSet &ds = *cdsGrupoInterprete;
    ds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetInKey(true)
        .SetDisplayLabel(QStringLiteral("Intérprete"));
    ds.AddField(QStringLiteral("GRUPOINTERPRETE_CODIGO"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetInKey(true)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Código"));
    // New rows take the code kept by CarregarGrupo, so that method must run before performers are
    // added.
    ds.OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("GRUPOINTERPRETE_CODIGO")).SetAsString(m_grupo);
    };
    // A performer may belong to one group only. The dataset being edited is filtered to its own
    // group, so the name is searched in the shared copy, ignoring case and outer spaces. If that
    // copy is closed, or is this very module, the search is skipped and the server's unique
    // constraint decides.
    ds.BeforePost = [this](TDataSet &d) {
        const QString nome = d.FieldByName(QStringLiteral("INTERPRETE")).AsString().trimmed();
        auto *shared = GetLookup().Obter<TGrupoInterpreteDM>();
        TQueryDataSet &lista = *shared->cdsGrupoInterprete;
        if (shared != this && lista.Active()
            && lista.Locate(QStringLiteral("INTERPRETE"), TVariant(nome), loCaseInsensitive))
            throw EValidationError(
                QStringLiteral("Intérprete \"%1\" já cadastrado neste ou em outro grupo!").arg(nome));
    };
    // Covers duplicates that the search above can't see, such as a name another user has saved
    // since the shared list was read.
    ds.AddErrorMessage(QStringLiteral("UNQ_GRUPOS_INTERPRETE_INTERPRETE"),
                       QStringLiteral("Intérprete já cadastrado neste ou em outro grupo!"));
    SetDataSet(cdsGrupoInterprete);
}

void TGrupoInterpreteDM::OpenLookups()
{
    musicalAbrir(*cdsGrupoInterprete);
}

// Limits the dataset to one group and remembers its code for new rows. It changes the filter only
// and doesn't open the dataset.
void TGrupoInterpreteDM::CarregarGrupo(const QString &codigo)
{
    m_grupo = codigo;
    TQueryDataSet &ds = *cdsGrupoInterprete;
    ds.SetFiltered(false);
    // Quotes are doubled so that the code stays a single text literal within the filter: a'b is
    // written as 'a''b'. The filter is switched off while its text changes and on again
    // afterwards.
    ds.SetFilter(
        QStringLiteral("GRUPOINTERPRETE_CODIGO = '%1'").arg(QString(codigo).replace(u'\'', QStringLiteral("''"))));
    ds.SetFiltered(true);
}

// Returns the performers that share a group with the given one, including that performer. If A, B
// and C form a group, " b " returns A, B and C as they are stored. A name without a group comes
// back alone and trimmed, so the result is never empty.
QStringList TGrupoInterpreteDM::InterpretesDoGrupo(const QString &interprete)
{
    musicalAbrir(*cdsGrupoInterprete);
    TQueryDataSet &ds = *cdsGrupoInterprete;
    if (!ds.Locate(QStringLiteral("INTERPRETE"), TVariant(interprete.trimmed()), loCaseInsensitive))
        return {interprete.trimmed()};
    const QString grupo = ds.FieldByName(QStringLiteral("GRUPOINTERPRETE_CODIGO")).AsString();
    QStringList out;
    // Reads the rows by index. The group's code was copied before the loop, so the comparison
    // doesn't depend on the current record.
    for (int i = 0; i < ds.RecordCount(); ++i)
        if (ds.ValueAt(i, ds.FieldByName(QStringLiteral("GRUPOINTERPRETE_CODIGO"))).toString() == grupo)
            out << ds.ValueAt(i, ds.FieldByName(QStringLiteral("INTERPRETE"))).toString();
    return out;
}

// Registers the data modules with the shared lookup, where other code can ask for them by class.
void RegistrarLookupsMusical()
{
    TLookup &lookup = GetLookup();
    for (const QMetaObject *classe :
         {&TDMGrupoMusical::staticMetaObject, &TDmEstilo::staticMetaObject, &TDmOrigem::staticMetaObject,
          &TDmGravadora::staticMetaObject, &TDMCategCD::staticMetaObject, &THorasExecDM::staticMetaObject,
          &TDmInterprete::staticMetaObject, &TDMCD::staticMetaObject, &TDMPerfilMusical::staticMetaObject,
          &TGrupoInterpreteDM::staticMetaObject}) {
        // The list is fetched again for each class, so it includes those registered earlier in
        // this loop. A class already present is skipped, which lets this function run more than
        // once without duplicates.
        const auto &registradas = lookup.ClassesRegistradas();
        if (std::find(registradas.begin(), registradas.end(), classe) == registradas.end())
            lookup.Registrar(*classe);
    }
}

// Declares the settings the song catalogue and the listener desk need. PlayerRemoto and the three
// listener options also appear in DeclaracoesConfigMusical with the same defaults and scopes, so a
// change to one list has to be made in the other. ECAD_URL_CONSULTA is declared here and not
// there, which is why the configuration dialog tests for it before binding the field.
const QList<TSettingDeclaration> &DeclaracoesCatalogoMusical()
{
    const auto c = [](const char *nome, const QVariant &padrao, TSettingScope escopo = TSettingScope::Company) {
        return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote, escopo, false};
    };
    // ECAD_URL_CONSULTA: the rights society's repertoire search, the first "%s" the title and the
    // second the performer; one for all companies, set in the music configuration's "ECAD" tab.
    static const QList<TSettingDeclaration> lista = {c("PREFIXO_MUSICA", QString()),
                                                     c("ECAD_URL_CONSULTA",
                                                       QStringLiteral("http://www.ecad.org.br/Paginas/"
                                                                      "ConsultarRepertorio.aspx?m=3&t=%s&ct=1&int=%s"
                                                                      "&cint=1&qtd=10"),
                                                       TSettingScope::Installation),
                                                     c("PlayerRemoto", false, TSettingScope::UserCompany),
                                                     c("ATEND_PROMO_MUSICA", QStringLiteral("1")),
                                                     c("OuvintesExibirCaixaMensagem", false),
                                                     c("CADASTRO_MUSICA_OUVINTES", QStringLiteral("0")),
                                                     c("MusicasSeparadasOuvintes", false),
                                                     c("MusicaGravadaPedidoMusical", false)};
    return lista;
}
