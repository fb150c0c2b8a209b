/*
 * Holds a company's work lists and the songs of one loaded list, with the rules for both.
 * CarregarMusicas picks the list and drops any day filter, so Filtrar has to come after it. The
 * grid's record filter and Itens both turn rows into TProgMusItemLista and hand them to
 * ProgMusListaFiltrar, so they agree on which songs are in force. The list code kept in m_lista
 * also goes into each new song row.
 */
#include "ListaTrabalhoDM.h"

#include "MusicaDM.h"

#include "core/Abort.h"
#include "core/ParamManager.h"
#include "ui/MessageBoxes.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

// Reads the current row only and does not move the cursor. A text field that is missing or null
// becomes an empty string, a null EXECUCOES counts as 1, and a null date stays an invalid QDate.
TProgMusItemLista listaTrabalhoItem(const TDataSet &ds)
{
    const auto texto = [&](const char *c) {
        const TField *f = ds.FindField(QString::fromLatin1(c));
        return f && !f->IsNull() ? f->AsString().trimmed() : QString();
    };
    TProgMusItemLista i;
    i.musicaId = texto("MUSICA");
    i.interprete = texto("INTERPRETE");
    i.nome = texto("NOME");
    const TField &execucoes = ds.FieldByName(QStringLiteral("EXECUCOES"));
    i.execucoes = execucoes.IsNull() ? 1 : int(execucoes.AsInteger());
    if (const TField &f = ds.FieldByName(QStringLiteral("DATA_INICIO")); !f.IsNull())
        i.dataInicio = f.AsDateTime().date();
    if (const TField &f = ds.FieldByName(QStringLiteral("DATA_FIM")); !f.IsNull())
        i.dataFim = f.AsDateTime().date();
    // Just the text "1" marks a deleted song; null, empty or "0" all leave the flag false.
    i.excluida = texto("EXCLUIDA") == u"1";
    return i;
}

} // namespace

TListaTrabalhoDM::TListaTrabalhoDM(QObject *owner) : TCustomDM(owner)
{
    cdsListas = &AddDataSet(QStringLiteral("cdsListas"), QStringLiteral("dspListas"));
    // Persistent fields: a new list opened empty, before any search, has them too.
    cdsListas->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    cdsListas->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 30)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    cdsListas->AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftString, 38).SetRequired(true).SetVisible(false);
    cdsListas->SetPKField(QStringLiteral("CODIGO"));
    cdsMusicasLista = &AddDataSet(QStringLiteral("cdsMusicasLista"), QStringLiteral("dspMusicasLista"));
    SetDataSet(cdsListas);
    // The code is made here and not on the server, so a new list can be referred to by its songs
    // from the start.
    cdsListas->OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(GetParamManager().CompanyID());
    };
    // LISTA comes from the last CarregarMusicas call; with no list loaded it would be empty.
    cdsMusicasLista->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("LISTA_TRABALHO_ITEM_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("LISTA")).SetAsString(m_lista);
        d.FieldByName(QStringLiteral("EXECUCOES")).SetAsInteger(1);
    };
    // Null, 0 and negative counts are refused when the row is posted, whichever screen the value
    // came from.
    cdsMusicasLista->BeforePost = [](TDataSet &d) {
        const TField &e = d.FieldByName(QStringLiteral("EXECUCOES"));
        if (e.IsNull() || e.AsInteger() < 1)
            throw EValidationError(QStringLiteral("Quantidade de execuções precisa ser maior que zero."));
    };
    // This data set gets no persistent fields above, so GRAVADORA is looked up after each opening.
    // The handler changes the text shown, not the stored value.
    cdsMusicasLista->AfterOpen = [](TDataSet &d) {
        if (TField *g = d.FindField(QStringLiteral("GRAVADORA")))
            g->OnGetValueText = [](const TVariant &v) {
                const QString nome = v.isNullOrUnassigned() ? QString() : v.toString().trimmed();
                return nome.isEmpty() ? QStringLiteral("<< Sem Gravadora >>") : nome;
            };
    };
    // A list's songs go with it on the server: the user says so first.
    cdsListas->BeforeDelete = [this](TDataSet &d) {
        const QString lista = d.FieldByName(QStringLiteral("CODIGO")).AsString();
        if (lista.isEmpty())
            return;
        // Loading drops the day filter, so the count covers the whole list, songs out of their
        // period included. It also replaces whatever list was loaded before.
        CarregarMusicas(lista);
        if (cdsMusicasLista->RecordCount() > 0
            && !Confirmar(QStringLiteral("Você está excluindo uma lista com músicas associadas. Confirma?")))
            Abort();
    };
    // Without a valid day each row passes. With one, the row is tested as a list of a single item:
    // it stays if the shared rule gives it back.
    cdsMusicasLista->OnFilterRecord = [this](TDataSet &d) {
        if (!m_filtro.isValid())
            return true;
        return !ProgMusListaFiltrar({listaTrabalhoItem(d)}, m_filtro).empty();
    };
}

void TListaTrabalhoDM::OpenLookups()
{
    if (!cdsListas->Active())
        cdsListas->Open();
}

void TListaTrabalhoDM::CarregarMusicas(const QString &listaId)
{
    // The code is stored before the data set opens because OnNewRecord reads it.
    m_lista = listaId;
    m_filtro = {};
    cdsMusicasLista->Close();
    cdsMusicasLista->SetFiltered(false);
    cdsMusicasLista->ClearConditions();
    // The code goes into the condition as quoted text, so a quote inside it is doubled: a'b is
    // sent as 'a''b'.
    cdsMusicasLista->AddCondition(
        QStringLiteral("LM.LISTA = '%1'").arg(QString(listaId).replace(u'\'', QStringLiteral("''"))));
    cdsMusicasLista->Open();
}

void TListaTrabalhoDM::Filtrar(const QDate &dataProgramacao)
{
    // The filter is switched off and on again so that the rows are tested anew when a filter for
    // another day was already active. An invalid date lets all songs through.
    m_filtro = dataProgramacao;
    cdsMusicasLista->SetFiltered(false);
    cdsMusicasLista->SetFiltered(true);
}

void TListaTrabalhoDM::VerificarMusicaDuplicada(const QString &musicaId) const
{
    Q_ASSERT_X(!musicaId.isEmpty(), "ListaTrabalhoDM", "song id empty");
    // The search runs on a clone, so the current row of the grid and an edit in progress are not
    // disturbed.
    TQueryDataSet clone;
    clone.CloneCursor(*cdsMusicasLista, true);
    if (clone.Locate(QStringLiteral("MUSICA"), TVariant(musicaId)))
        throw EValidationError(QStringLiteral("Esta música já foi inserida na lista!"));
}

// The list's performer, title, label and style are joined from the song on the server; a new
// row shows them at once from the song chosen.
void TListaTrabalhoDM::AtualizarDadosDaMusica(const TMusicaDM &musica)
{
    const TDataSet &m = *musica.cdsMusica;
    // The target's read-only flag is lifted for the assignment and then put back as it was. A
    // field missing on either side is skipped. The song row must already be in insert or edit
    // state when this runs.
    const auto copiar = [&](const char *para, const char *de) {
        const TField *f = m.FindField(QString::fromLatin1(de));
        TField *alvo = cdsMusicasLista->FindField(QString::fromLatin1(para));
        if (f && alvo) {
            const bool somenteLeitura = alvo->ReadOnly();
            alvo->SetReadOnly(false);
            alvo->SetValue(f->Value());
            alvo->SetReadOnly(somenteLeitura);
        }
    };
    copiar("INTERPRETE", "INTERPRETE");
    copiar("NOME", "NOME");
    // The label and the style take the description from the song, not its key, because the list's
    // columns hold the text to show.
    copiar("GRAVADORA", "GRAVADORA_DESCRICAO");
    copiar("ESTILO", "ESTILO_DESCRICAO");
    copiar("EXCLUIDA", "EXCLUIDA");
}

std::vector<TProgMusItemLista> TListaTrabalhoDM::Itens() const
{
    std::vector<TProgMusItemLista> out;
    TQueryDataSet clone;
    clone.CloneCursor(*cdsMusicasLista, true);
    for (clone.First(); !clone.Eof(); clone.Next())
        out.push_back(listaTrabalhoItem(clone));
    // The day filter is applied to the collected items here, so the result does not depend on
    // whether the clone carries the filter.
    return m_filtro.isValid() ? ProgMusListaFiltrar(out, m_filtro) : out;
}
