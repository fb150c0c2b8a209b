/*
 * Keeps the companies register and derives from it the current company's name, person and list of
 * usable companies. The methods that need rows call abrir first, so callers need not open
 * cdsEmpresas themselves. The current company is looked up by the parameter manager's CompanyID
 * and not taken from the cursor, which refreshes and walks may move. The program's own instance
 * also follows the connection's change events through RefreshDataTable. The print-out name is held
 * outside the module, so it is still there after the module is freed.
 */
#include "DmEmpresa.h"

#include "SeamRegistry.h"

#include "ClientConnection.h"
#include "Logging.h"
#include "ParamManager.h"

#include "base/Exceptions.h"

#include <memory>

namespace {

// Kept in a function so that it is constructed on first use, whatever the order in which other
// units initialise. It may hold null: before the first GetDmEmpresa and after LiberarDmEmpresa.
std::unique_ptr<TDmEmpresa> &empresaInstance()
{
    static std::unique_ptr<TDmEmpresa> dm;
    return dm;
}

QString &nomeImpressao()
{
    static QString nome;
    return nome;
}

bool ativa(const TQueryDataSet &ds)
{
    return ds.FieldByName(QStringLiteral("ATIVA")).AsString() == u"1";
}

} // namespace

TDmEmpresa::TDmEmpresa(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmEmpresa"));
    cdsEmpresas = &AddDataSet(QStringLiteral("cdsEmpresas"), QStringLiteral("dspEmpresas"));
    TQueryDataSet &ds = *cdsEmpresas;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome"));
    ds.AddField(QStringLiteral("LOGO"), TFieldType::ftBlob).SetDisplayLabel(QStringLiteral("Logo"));
    ds.AddField(QStringLiteral("ATIVA"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Ativa"))
        .SetTag(10);
    ds.AddField(QStringLiteral("PESSOA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("PRACA"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Praça"));
    ds.AddField(QStringLiteral("ULTIMO_ACESSO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Último Acesso"));
    ds.AddField(QStringLiteral("PALISTO_STATION_ID"), TFieldType::ftString, 10)
        .SetDisplayLabel(QStringLiteral("Palisto Station ID"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.SetIndexFieldNames(QStringLiteral("NOME"));
    ds.AddErrorMessage(QStringLiteral("UNQ_EMPRESAS_PALISTO_STATION_ID"),
                       QStringLiteral("Palisto Station Id já cadastrado."));
    // A new company starts active; ATIVA is required and holds "1" for active, the value that
    // ativa and FiltrarEmpresasAtivas test for.
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1")); };
    SetDataSet(cdsEmpresas);

    // Filled here from cdsEmpresas; it never reads from or saves to the server.
    cdsEmpresasDisponiveis = new TQueryDataSet(this);
    cdsEmpresasDisponiveis->setObjectName(QStringLiteral("cdsEmpresasDisponiveis"));
    cdsEmpresasDisponiveis->AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38).SetVisible(false);
    cdsEmpresasDisponiveis->AddField(QStringLiteral("NOME"), TFieldType::ftString, 50)
        .SetDisplayLabel(QStringLiteral("Nome"));
    cdsEmpresasDisponiveis->SetIndexFieldNames(QStringLiteral("NOME"));
}

void TDmEmpresa::SeguirEventos(TClientConnection *connection)
{
    // The old connection is left before the new one is stored, otherwise it would go on calling
    // this module. Passing null just stops following.
    if (m_connection)
        m_connection->UnregisterEventHandler(this);
    m_connection = connection;
    if (m_connection)
        m_connection->RegisterEventHandler(
            this, [this](const QString &provider, const QString &sender) { RefreshDataTable(provider, sender); });
}

TDmEmpresa::~TDmEmpresa()
{
    // The registered handler captures this, so it must be gone before the object is. The QPointer
    // reads null when the connection was destroyed first, and nothing is called then.
    if (m_connection)
        m_connection->UnregisterEventHandler(this);
}

void TDmEmpresa::abrir()
{
    if (!cdsEmpresas->Active())
        cdsEmpresas->Open();
}

void TDmEmpresa::OpenLookups()
{
    TCustomDM::OpenLookups();
    abrir();
}

void TDmEmpresa::CarregarEmpresa(const QString &Codigo)
{
    abrir();
    // Checked before anything is written: an empty or unknown code raises with "EmpresaID", the
    // print-out name and the list of usable companies still as they were.
    if (Codigo.isEmpty() || !cdsEmpresas->Locate(QStringLiteral("CODIGO"), TVariant(Codigo)))
        throw EValidationError(QStringLiteral("Empresa inválida!"));
    TParamManager &params = GetParamManager();
    // CODIGO is a fixed-width field of 38 characters; trimming drops any padding, so the setting
    // compares equal to other trimmed ids.
    params.SetParamValue(QStringLiteral("EmpresaID"),
                         cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed());
    nomeImpressao() = cdsEmpresas->FieldByName(QStringLiteral("NOME")).AsString();
    CarregarEmpresasDoUsuario();
}

void TDmEmpresa::CarregarEmpresasDoUsuario()
{
    abrir();
    TQueryDataSet &disp = *cdsEmpresasDisponiveis;
    if (disp.Active())
        disp.Close();
    // The list is rebuilt from nothing on each call, so a company that was deactivated or lost its
    // right does not linger in it.
    disp.CreateDataSet();
    // The loop walks the very data set the screens and CarregarEmpresa have positioned, so its row
    // is remembered and put back afterwards, with the controls disabled meanwhile to keep the walk
    // off the screen.
    const TBookmark mark = cdsEmpresas->GetBookmark();
    cdsEmpresas->DisableControls();
    for (cdsEmpresas->First(); !cdsEmpresas->Eof(); cdsEmpresas->Next()) {
        const QString codigo = cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
        // Inactive companies are dropped before the right is asked for. Without a predicate the
        // active ones all pass; with one, it receives the trimmed code.
        if (!ativa(*cdsEmpresas) || (m_podeUsar && !m_podeUsar(codigo)))
            continue;
        disp.Append();
        disp.FieldByName(QStringLiteral("CODIGO")).SetAsString(codigo);
        disp.FieldByName(QStringLiteral("NOME"))
            .SetAsString(cdsEmpresas->FieldByName(QStringLiteral("NOME")).AsString());
        disp.Post();
    }
    if (cdsEmpresas->BookmarkValid(mark))
        cdsEmpresas->GotoBookmark(mark);
    cdsEmpresas->EnableControls();
    disp.First();
}

QString TDmEmpresa::EmpresaNome()
{
    return EmpresaNomePorID(GetParamManager().CompanyID());
}

QString TDmEmpresa::EmpresaNomePorID(const QString &EmpresaID)
{
    abrir();
    const TVariant nome = cdsEmpresas->Lookup(QStringLiteral("CODIGO"), {TVariant(EmpresaID)}, QStringLiteral("NOME"));
    return nome.isNullOrUnassigned() ? QString() : nome.toString();
}

int TDmEmpresa::EmpresasCount()
{
    abrir();
    // Counts the rows loaded, inactive companies included, unless FiltrarEmpresasAtivas has
    // narrowed the set.
    return cdsEmpresas->RecordCount();
}

void TDmEmpresa::FiltrarEmpresasAtivas()
{
    // The condition is replaced while the set is closed and takes effect with Open. It stays on
    // the data set, so later refreshes and the lookups by id see active companies only. Pending
    // edits should be applied before the call, as the rows are read anew.
    cdsEmpresas->Close();
    cdsEmpresas->ClearConditions();
    cdsEmpresas->AddCondition(QStringLiteral("ATIVA"), qcEqual, TVariant(QStringLiteral("1")));
    cdsEmpresas->Open();
}

QString TDmEmpresa::PrimeiraEmpresaAtiva()
{
    abrir();
    QString codigo;
    const TBookmark mark = cdsEmpresas->GetBookmark();
    cdsEmpresas->DisableControls();
    for (cdsEmpresas->First(); !cdsEmpresas->Eof(); cdsEmpresas->Next()) {
        // Assigned before the test, so that the loop ends with the last code when no company is
        // active. Inactive A then active B gives B; A and B both inactive also gives B; no rows
        // give an empty string.
        codigo = cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
        if (ativa(*cdsEmpresas))
            break;
    }
    if (cdsEmpresas->BookmarkValid(mark))
        cdsEmpresas->GotoBookmark(mark);
    cdsEmpresas->EnableControls();
    return codigo;
}

bool TDmEmpresa::PosicionarEmpresaAtual()
{
    abrir();
    const QString empresa = GetParamManager().CompanyID();
    if (empresa.isEmpty())
        return false;
    // Tested first so that a cursor already on the company is not moved. The trim matters here, as
    // a padded CODIGO would not equal CompanyID.
    if (cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed() == empresa)
        return true;
    return cdsEmpresas->Locate(QStringLiteral("CODIGO"), TVariant(empresa));
}

QString TDmEmpresa::PessoaID()
{
    abrir();
    // Read by the company's key: the current row is anybody's to move (a refresh, a reader that
    // walks the companies), and would then name another company's person.
    const QString empresa = GetParamManager().CompanyID();
    const QString pessoa =
        empresa.isEmpty()
            ? cdsEmpresas->FieldByName(QStringLiteral("PESSOA_ID")).AsString().trimmed()
            : cdsEmpresas->Lookup(QStringLiteral("CODIGO"), {TVariant(empresa)}, QStringLiteral("PESSOA_ID"))
                  .toString()
                  .trimmed();
    // Blanks alone count as no person, because the value was trimmed above.
    if (pessoa.isEmpty())
        throw EValidationError(QStringLiteral("Empresa não tem pessoa associada!"));
    return pessoa;
}

QString TDmEmpresa::NomeEmpresaImpressao()
{
    // The name as the program's module now has it: a rename another client saves reaches the
    // print-outs with the change event, not only at the next company switch.
    const std::unique_ptr<TDmEmpresa> &dm = empresaInstance();
    // The instance is read directly and not through GetDmEmpresa, so that asking for a print-out
    // name neither creates the module nor opens the companies. When the module, its rows, the
    // current company or the looked-up name is lacking, the last name kept is returned.
    const QString empresa = GetParamManager().CompanyID();
    if (dm && dm->cdsEmpresas->Active() && !empresa.isEmpty()) {
        const TVariant nome =
            dm->cdsEmpresas->Lookup(QStringLiteral("CODIGO"), {TVariant(empresa)}, QStringLiteral("NOME"));
        if (!nome.isNullOrUnassigned())
            nomeImpressao() = nome.toString();
    }
    return nomeImpressao();
}

namespace {
// Shared by all instances and empty until SetFabricaPessoa is called; Pessoa raises while it is
// empty.
TDmEmpresa::TFabricaPessoa &empresaFabricaPessoa()
{
    static TDmEmpresa::TFabricaPessoa fabrica;
    return fabrica;
}
} // namespace

// The company's person record is read through the clients' data module, registered with them.
static const TSeamDeclaration seamFabricaPessoa(QStringLiteral("TDmEmpresa::SetFabricaPessoa"),
                                                [] { return bool(empresaFabricaPessoa()); });

void TDmEmpresa::SetFabricaPessoa(TFabricaPessoa fabrica)
{
    empresaFabricaPessoa() = std::move(fabrica);
}

TCustomDM *TDmEmpresa::Pessoa()
{
    // Resolved first, so that a company without a person raises before a clients module is made or
    // an already loaded one is closed.
    const QString pessoa = PessoaID();
    if (!m_pessoa) {
        if (!empresaFabricaPessoa())
            throw EError(QStringLiteral("O cadastro de pessoas não está disponível neste módulo."));
        // Made once and reused, with this module passed as its owner. Should it be destroyed
        // elsewhere, the QPointer reads null and the next call makes another.
        m_pessoa = empresaFabricaPessoa()(this);
    }
    TQueryDataSet *ds = m_pessoa->DataSet();
    ORBENTA_ASSERT(ds && ds->PKField());
    // Read again on each call, even for the same person: the company may have changed since, and
    // so may the person's data. Callers share this one data set, so a new call replaces the rows
    // an earlier caller was reading.
    ds->Close();
    ds->ClearConditions();
    ds->AddCondition(*ds->PKField(), qcEqual, TVariant(pessoa));
    ds->Open();
    ds->LocateRecordByPk(pessoa);
    return m_pessoa;
}

// Provider names are compared without regard to case, so "DSPEMPRESAS" matches "dspEmpresas".
// Events for other providers, or while cdsEmpresas is closed, are ignored. The sender is not
// looked at, so this client's own changes refresh the rows too.
void TDmEmpresa::RefreshDataTable(const QString &ProviderName, const QString &)
{
    // A change of the persons reaches the company's person the next time Pessoa() is asked.
    if (!cdsEmpresas->Active() || ProviderName.compare(cdsEmpresas->ProviderName(), Qt::CaseInsensitive) != 0)
        return;
    // Rows being edited here are not thrown away by someone else's change.
    if (cdsEmpresas->State() != TDataSetState::dsBrowse || cdsEmpresas->ChangeCount() > 0)
        return;
    // The row is kept by its key, not by its number: a company added or renamed before it
    // would otherwise leave the cursor on another one.
    const QString codigo = cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
    // Only EError is held back here; other exceptions pass on to the caller of the event handler.
    try {
        cdsEmpresas->Refresh();
        if (!codigo.isEmpty())
            cdsEmpresas->Locate(QStringLiteral("CODIGO"), TVariant(codigo));
    } catch (const EError &e) {
        // The event is only a hint: the next one, or the next open, brings the rows.
        TLog::Instance().LogException(QStringLiteral("TDmEmpresa: atualização de cdsEmpresas"), e);
    }
}

TDmEmpresa &GetDmEmpresa()
{
    std::unique_ptr<TDmEmpresa> &dm = empresaInstance();
    if (!dm) {
        dm = std::make_unique<TDmEmpresa>();
        // Only this instance is tied to the events, and to the connection current at this moment.
        // After a change of connection, SeguirEventos must be called again or the module freed and
        // made anew.
        dm->SeguirEventos(TClientConnection::Current());
    }
    return *dm;
}

void LiberarDmEmpresa()
{
    // The destructor unregisters the event handler. References obtained from GetDmEmpresa are
    // invalid from here on and must be fetched again.
    empresaInstance().reset();
}

#include "moc_DmEmpresa.cpp"
