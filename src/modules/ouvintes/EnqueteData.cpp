/*
 * Holds the data side of the polls: the comma text that carries answer options, and the data
 * module with the datasets for polls, answers, results and a single poll's question. Opening
 * cdsEnquete fires its AfterOpen handler, which rebuilds cdsEnqueteAtiva from the same rows.
 * Answers are written and read through one shared dataset, cdsEnqueteResposta, which both methods
 * leave closed. Result searches pass their filters as query parameters, with null standing for a
 * filter that was not given.
 */
#include "EnqueteData.h"

#include "OuvinteData.h"

#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDateTime>
#include <QLocale>

namespace {

using F = TFieldType;

// Blanks, control characters and commas would end an unquoted item in Separar, so they force
// quotes. An empty item needs them as well: a list holding one empty option becomes two quote
// characters, while an empty list becomes empty text.
bool precisaAspas(const QString &item)
{
    if (item.isEmpty())
        return true;
    for (const QChar c : item)
        if (c <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}

} // namespace

// The options Sim, Não sei and 5" become Sim,"Não sei","5""" and Separar turns that back into the
// same three.
QString TextoVirgulas::Juntar(const QStringList &itens)
{
    QStringList partes;
    for (const QString &item : itens) {
        if (!precisaAspas(item)) {
            partes << item;
            continue;
        }
        QString q = item;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        partes << u'"' + q + u'"';
    }
    return partes.join(u',');
}

// Walks the text once with the index i, one option per turn of the loop. Sim,"Não sei" Talvez
// gives three options, because the blank before Talvez separates just as a comma does. Empty or
// blank text gives an empty list, and a quote that is never closed takes the rest of the text into
// its option.
QStringList TextoVirgulas::Separar(const QString &texto)
{
    QStringList itens;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    const auto pularBrancos = [&] {
        while (i < n && texto[i] <= u' ')
            ++i;
    };
    pularBrancos();
    while (i < n) {
        QString item;
        if (texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    // Two quotes in a row stand for one quote inside the option; a single one
                    // closes it.
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            // When the loop stands on a comma this reads nothing, so a,,b yields an empty option
            // between a and b.
            while (i < n && texto[i] > u' ' && texto[i] != u',')
                item += texto[i++];
        }
        itens << item;
        pularBrancos();
        if (i < n && texto[i] == u',') {
            ++i;
            pularBrancos();
            // A comma at the end leaves one empty option after it.
            if (i >= n)
                itens << QString();
        }
    }
    return itens;
}

TDmEnquete::TDmEnquete(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmEnquete"));
    cdsEnquete = &AddDataSet(QStringLiteral("cdsEnquete"), QStringLiteral("dspEnquete"));
    TQueryDataSet &e = *cdsEnquete;
    NovoCampo(e, "PESQUISAID", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(e, "DESCRICAO", F::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(e, "DATAINICIO", F::ftTimeStamp, 0, "Data Início").SetRequired(true).SetTag(15);
    NovoCampo(e, "DATAFIM", F::ftTimeStamp, 0, "Data Fim").SetRequired(true).SetTag(15);
    NovoCampo(e, "HABILITADO", F::ftFixedChar, 1, "Ativo").SetRequired(true).SetTag(10);
    NovoCampo(e, "RESPOSTAS", F::ftInteger, 0, "Respostas").SetReadOnly(true);
    NovoCampo(e, "PERGUNTA", F::ftMemo, 0, "Pergunta").SetRequired(true);
    NovoCampo(e, "RESPOSTAPERGUNTA", F::ftMemo, 0, "Respostas").SetVisible(false);
    NovoCampo(e, "EMPRESA", F::ftString, 38, "Empresa").SetVisible(false);
    NovoCampo(e, "OUTRAS_RESPOSTAS", F::ftFixedChar, 1, "Permitir Outras Respostas").SetRequired(true).SetTag(10);
    e.SetPKField(QStringLiteral("PESQUISAID"));
    // The key is created here, so a new poll has its ID before it is saved. It starts active, open
    // to other answers and owned by the current company; the edit form clears EMPRESA to offer it
    // to all companies.
    e.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "PESQUISAID").SetAsString(Guid::create());
        CampoDe(d, "HABILITADO").SetAsString(QStringLiteral("1"));
        CampoDe(d, "OUTRAS_RESPOSTAS").SetAsString(QStringLiteral("1"));
        CampoDe(d, "EMPRESA").SetAsString(GetParamManager().CompanyID());
    };
    e.BeforePost = [](TDataSet &d) {
        ValidarPeriodo(CampoDe(d, "DATAINICIO").AsDateTime(), CampoDe(d, "DATAFIM").AsDateTime());
    };
    // The server lists the company's polls and those of every company.
    e.AfterOpen = [this](TDataSet &) { FiltrarEnquetesAtivas(); };

    cdsEnqueteAtiva = &AddDataSet(QStringLiteral("cdsEnqueteAtiva"), QStringLiteral("dspEnquete"));
    // Only the date part is compared and both ends count, so a poll whose end is midnight of a day
    // is still active throughout that day. An empty EMPRESA matches whichever company is in use.
    // Today's date is asked for again with each record.
    cdsEnqueteAtiva->OnFilterRecord = [](TDataSet &d) {
        const QDate hoje = TDmOuvinte::Hoje()();
        const QString empresa = CampoDe(d, "EMPRESA").AsString();
        return CampoDe(d, "HABILITADO").AsString() == u"1" && CampoDe(d, "DATAINICIO").AsDateTime().date() <= hoje
               && CampoDe(d, "DATAFIM").AsDateTime().date() >= hoje
               && (empresa.isEmpty() || empresa == GetParamManager().CompanyID());
    };

    cdsEnqueteResposta = &AddDataSet(QStringLiteral("cdsEnqueteResposta"), QStringLiteral("dspEnqueteResposta"));
    TQueryDataSet &r = *cdsEnqueteResposta;
    NovoCampo(r, "ID", F::ftFixedChar, 38, "ID");
    NovoCampo(r, "DATA", F::ftTimeStamp, 0, "Data");
    NovoCampo(r, "OUVINTE", F::ftFixedChar, 38, "Ouvinte");
    NovoCampo(r, "PESQUISAID", F::ftFixedChar, 38, "Enquete");
    NovoCampo(r, "RESPOSTA", F::ftString, 100, "Resposta");
    r.SetPKField(QStringLiteral("ID"));

    cdsEnqueteResultado = &AddDataSet(QStringLiteral("cdsEnqueteResultado"), QStringLiteral("dspEnqueteResultado"));
    TQueryDataSet &res = *cdsEnqueteResultado;
    NovoCampo(res, "RESPOSTA", F::ftString, 100, "Resposta").SetRequired(true);
    NovoCampo(res, "QUANTIDADE", F::ftInteger, 0, "Quantidade");
    // AbrirResultado finds its parameters by these names, so a renamed one has to change in both
    // places.
    for (const char *p : {"PSEXO", "PZONA", "PCIDADE", "PEMPRESA", "PPESQUISA"})
        res.Params().CreateParam(F::ftString, QString::fromLatin1(p));
    res.Params().CreateParam(F::ftTimeStamp, QStringLiteral("PDATAHORAINICIO"));
    res.Params().CreateParam(F::ftTimeStamp, QStringLiteral("PDATAHORAFIM"));
    res.Params().CreateParam(F::ftTimeStamp, QStringLiteral("PNASCIMENTOINICIO"));
    res.Params().CreateParam(F::ftTimeStamp, QStringLiteral("PNASCIMENTOFIM"));

    cdsEnquetePergunta = &AddDataSet(QStringLiteral("cdsEnquetePergunta"), QStringLiteral("dspEnquetePergunta"));
    TQueryDataSet &pg = *cdsEnquetePergunta;
    NovoCampo(pg, "PERGUNTA", F::ftMemo, 0, "Pergunta").SetRequired(true);
    NovoCampo(pg, "RESPOSTAPERGUNTA", F::ftMemo, 0, "Respostas");
    NovoCampo(pg, "DESCRICAO", F::ftString, 50, "Descrição").SetRequired(true);
    NovoCampo(pg, "OUTRAS_RESPOSTAS", F::ftFixedChar, 1, "Outras Respostas").SetRequired(true);
    // Filled by the question dialog with the poll's key before it opens this dataset.
    pg.Params().CreateParam(F::ftString, QStringLiteral("ID"));

    m_lookupItem.ListSource = cdsEnquete;
    m_lookupItem.KeyFieldNames = QStringLiteral("PESQUISAID");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
    SetDataSet(cdsEnquete);
}

// Opening the polls also fills the active list through AfterOpen. If they are already open nothing
// is read again, so this does not refresh them.
void TDmEnquete::OpenLookups()
{
    if (!cdsEnquete->Active())
        cdsEnquete->Open();
}

// Works on the rows cdsEnquete holds at the moment, so that dataset has to be open. Turning the
// filter on is what applies the test set in the constructor; the list then ends up sorted by
// description and placed on its first record.
void TDmEnquete::FiltrarEnquetesAtivas()
{
    cdsEnqueteAtiva->CloneCursor(*cdsEnquete, true);
    cdsEnqueteAtiva->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    cdsEnqueteAtiva->SetFiltered(true);
    cdsEnqueteAtiva->Resync();
    cdsEnqueteAtiva->First();
}

void TDmEnquete::IncluirResposta(const QString &ouvinteId, const QString &enqueteId, const QString &resposta)
{
    TQueryDataSet &r = *cdsEnqueteResposta;
    // An answer only adds a row, so the dataset is opened without fetching the existing ones.
    r.OpenEmpty();
    r.Append();
    CampoDe(r, "ID").SetAsString(Guid::create());
    CampoDe(r, "DATA").SetAsDateTime(TDateTime::fromDateTime(QDateTime::currentDateTime()));
    CampoDe(r, "OUVINTE").SetAsString(ouvinteId);
    CampoDe(r, "PESQUISAID").SetAsString(enqueteId);
    // Case follows Brazilian Portuguese rules: "não" is stored as "NÃO", and "Sim" and "sim"
    // become the same answer.
    CampoDe(r, "RESPOSTA").SetAsString(QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(resposta));
    r.Post();
    r.ApplyUpdates(0);
    r.Close();
}

// Returns one key per answer row found and does not remove repeats. The dataset is closed first
// because IncluirResposta uses it too.
QStringList TDmEnquete::EnquetesRespondidas(const QString &ouvinteId)
{
    TQueryDataSet &r = *cdsEnqueteResposta;
    r.Close();
    r.ClearConditions();
    r.AddCondition(QStringLiteral("OUVINTE"), qcEqual, TVariant(ouvinteId), false);
    r.Open();
    QStringList enquetes;
    // PESQUISAID is a fixed-width field here and may arrive padded with blanks, which would spoil
    // a comparison with a poll's key.
    for (r.First(); !r.Eof(); r.Next())
        enquetes << CampoDe(r, "PESQUISAID").AsString().trimmed();
    r.Close();
    // The listener condition is removed so that it does not carry over to the next use of the
    // dataset.
    r.ClearConditions();
    return enquetes;
}

// Note the argument order: each end comes before its start. Both dates of a pair have the same
// type, so the compiler accepts them swapped.
void TDmEnquete::AbrirResultado(const QString &sexo, const QString &pesquisa, const QDate &dataNascimentoFim,
                                const QDate &dataNascimentoInicio, const QString &cidade, const QString &zona,
                                const QDateTime &dataFim, const QDateTime &dataInicio)
{
    TQueryDataSet &r = *cdsEnqueteResultado;
    r.Close();
    r.ClearConditions();
    // Each argument sets its parameter on every call, null included, so a filter left blank now
    // does not keep the value of the previous search.
    const auto texto = [](const QString &v) { return v.isEmpty() ? TVariant::null() : TVariant(v); };
    TParams &p = r.Params();
    p.ParamByName(QStringLiteral("PZONA")).SetValue(texto(zona));
    p.ParamByName(QStringLiteral("PCIDADE")).SetValue(texto(cidade));
    p.ParamByName(QStringLiteral("PPESQUISA")).SetValue(texto(pesquisa));
    p.ParamByName(QStringLiteral("PSEXO")).SetValue(texto(sexo));
    p.ParamByName(QStringLiteral("PDATAHORAINICIO"))
        .SetValue(dataInicio.isValid() ? TVariant(TDateTime::fromDateTime(dataInicio)) : TVariant::null());
    p.ParamByName(QStringLiteral("PDATAHORAFIM"))
        .SetValue(dataFim.isValid() ? TVariant(TDateTime::fromDateTime(dataFim)) : TVariant::null());
    // The birth dates travel as typed values, both days included.
    p.ParamByName(QStringLiteral("PNASCIMENTOINICIO"))
        .SetValue(dataNascimentoInicio.isValid() ? TVariant(TDateTime::fromDate(dataNascimentoInicio))
                                                 : TVariant::null());
    p.ParamByName(QStringLiteral("PNASCIMENTOFIM"))
        .SetValue(dataNascimentoFim.isValid() ? TVariant(TDateTime::fromDate(dataNascimentoFim)) : TVariant::null());
    r.Open();
}
