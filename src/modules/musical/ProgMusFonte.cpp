/*
 * Supplies schedule generation with its data: one half loads what a run reads up front, the other
 * opens, creates, deletes and saves single days. CarregarEntradaGeracao gathers the clash
 * settings, catalogue, profiles, performer groups and chosen list into one plain structure.
 * TProgMusFonteServidor holds a few days at a time, and `lido` marks a day whose rows came from
 * Abrir; Criar, Excluir and a refused Gravar clear it, so the next Abrir reads again. The read
 * helper takes its provider from a thread-local pointer, which CarregarEntradaGeracao and
 * Execucoes set for their duration and then restore.
 */
#include "ProgMusFonte.h"

#include "MusicalParametros.h"
#include "ModeloData.h"
#include "MusicaRegras.h"
#include "MusicalServidor.h"
#include "ProgMusData.h"

#include "core/Analytics.h"
#include "core/ParamManager.h"
#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

#include <QScopeGuard>

#include <algorithm>
#include <tuple>

namespace {

// The provider of the run's reads: the worker's own, else the default one.
thread_local IDataSetProvider *t_progMusProvedor = nullptr;

// `preparar` runs before Open, so the conditions and parameters it adds are part of the request.
// The caller owns the returned dataset.
std::unique_ptr<TQueryDataSet> progMusFonteLer(const char *provider,
                                               const std::function<void(TQueryDataSet &)> &preparar = {})
{
    auto ds = std::make_unique<TQueryDataSet>();
    ds->SetProvider(t_progMusProvedor ? t_progMusProvedor : TCustomDM::DefaultProvider());
    ds->SetProviderName(QString::fromLatin1(provider));
    if (preparar)
        preparar(*ds);
    ds->Open();
    return ds;
}

// A missing column and a null both read as empty text, so a caller cannot tell them apart;
// progMusFonteInteiro does the same with 0.
QString progMusFonteTexto(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

int progMusFonteInteiro(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? int(f->AsInteger()) : 0;
}

} // namespace

TProgMusConfigChoques ConfigChoquesDosParametros()
{
    TProgMusConfigChoques c;
    c.inicioLista = MusicalParametros::Inteiro("InicioLista", 7);
    c.fimLista = MusicalParametros::Inteiro("FimLista", 18);
    c.intervaloInterpreteLista = MusicalParametros::Inteiro("MUSICAL_INT_INTERP_LISTA", 2);
    c.intervaloMusicaLista = MusicalParametros::Inteiro("MUSICAL_INT_MUSICA_LISTA", 4);
    c.intervaloInterprete = MusicalParametros::Inteiro("MUSICAL_INT_INTERPRETE", 2);
    c.intervaloMusica = MusicalParametros::Inteiro("MUSICAL_INT_MUSICA", 4);
    c.mesmaHoraDiaAnterior = MusicalParametros::Inteiro("CHOQUEHORADIAANT", 1);
    c.choqueVocalFeminino = MusicalParametros::Ligado("EVITAR_CHOQUE_FEMININO");
    // The value 1 gives tcmMusicas; 0 and other numbers give tcmHoras.
    c.tipoIntervalo = MusicalParametros::Inteiro("TIPO_CHOQUE_MUSICAL", 0) == 1 ? tcmMusicas : tcmHoras;
    return c;
}

TProgMusEntradaGeracao CarregarEntradaGeracao(const QString &listaId, const std::function<void()> &pausa,
                                              IDataSetProvider *provedor)
{
    // Keeping the previous pointer instead of resetting to null lets calls nest, and the guard
    // restores it also when a read or `pausa` throws.
    IDataSetProvider *const anterior = t_progMusProvedor;
    t_progMusProvedor = provedor;
    const auto restaurar = qScopeGuard([anterior] { t_progMusProvedor = anterior; });
    TProgMusEntradaGeracao e;
    e.config = ConfigChoquesDosParametros();
    QHash<QString, QStringList> horas;
    {
        auto ds = progMusFonteLer("dspHorasExec");
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList dias;
            for (const char *campo : MusicaRegras::CamposHoras)
                dias << ds->FieldByName(QString::fromLatin1(campo)).AsString(); // position = hour: never trimmed
            horas.insert(progMusFonteTexto(*ds, "CODIGO"), dias);
        }
    }
    // Gathered into a set per song ahead of the catalogue, whose songs look their groups up by
    // code; a repeated pair counts once.
    QHash<QString, QSet<QString>> gruposDaMusica;
    {
        auto ds = progMusFonteLer("dspMusicasGrupo");
        for (ds->First(); !ds->Eof(); ds->Next())
            gruposDaMusica[progMusFonteTexto(*ds, "MUSICA")].insert(progMusFonteTexto(*ds, "GRUPO"));
    }
    // The songs that may be drawn (neither deleted nor unprogrammable; "dspMusicasGeracao"
    // leaves the rest out and sends only what the generator reads), in sixteen pages by the
    // first digit of the song's code (a GUID), so that a
    // large station's catalogue never makes one answer over the client's limit; the last page
    // takes every code from "{F" on and the first every code below "{1".
    static const char *const digitos = "0123456789ABCDEF";
    // Page 0 has no lower bound and page 15 no upper one; page 9 asks for codes from "{9" up to
    // but excluding "{A". The half-open ranges meet without overlapping, so no song falls into two
    // pages.
    for (int pagina = 0; pagina < 16; ++pagina) {
        if (pausa)
            pausa();
        auto ds = progMusFonteLer("dspMusicasGeracao", [pagina](TQueryDataSet &d) {
            const QString de = QStringLiteral("{") + QLatin1Char(digitos[pagina]);
            if (pagina > 0)
                d.AddCondition(QStringLiteral("M.CODIGO >= '%1'").arg(de));
            if (pagina < 15)
                d.AddCondition(QStringLiteral("M.CODIGO < '{%1'").arg(QLatin1Char(digitos[pagina + 1])));
        });
        // The fields are found once per page: by name for every song they cost more than the rest.
        const auto campo = [&](const char *nome) { return ds->FindField(QString::fromLatin1(nome)); };
        // The same null rules as the two helpers above, but on a field already found. The field
        // pointers belong to this page's dataset and must not be kept past the iteration.
        const auto texto = [](const TField *f) { return f && !f->IsNull() ? f->AsString().trimmed() : QString(); };
        const auto inteiro = [](const TField *f) { return f && !f->IsNull() ? int(f->AsInteger()) : 0; };
        const TField *codigo = campo("CODIGO"), *interprete = campo("INTERPRETE"), *nome = campo("NOME"),
                     *sexo = campo("SEXO"), *intervalo = campo("INTERVALO"), *horasExec = campo("HORASEXEC"),
                     *ano = campo("ANO"), *estilo = campo("ESTILO"), *origem = campo("ORIGEM"),
                     *arquivo = campo("ARQUIVO"), *ritmo = campo("RITMO"), *tempo = campo("TEMPO"),
                     *ultima = campo("ULTIMA_EXECUCAO");
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TProgMusMusica m;
            m.codigo = texto(codigo);
            m.interprete = texto(interprete);
            m.nome = texto(nome);
            m.sexo = texto(sexo);
            m.intervalo = inteiro(intervalo);
            // A code with no entry gives an empty list, so a song may come without an hour table.
            m.horasExec = horas.value(texto(horasExec));
            m.ano = texto(ano);
            m.estilo = texto(estilo);
            m.origem = texto(origem);
            m.arquivo = texto(arquivo);
            m.ritmo = inteiro(ritmo);
            m.tempo = inteiro(tempo);
            m.grupos = gruposDaMusica.value(m.codigo);
            if (ultima && !ultima->IsNull())
                m.ultimaExecucao = ultima->AsDateTime();
            e.catalogo.push_back(std::move(m));
        }
    }
    // The order one read gave before the pages: performer, title (then the code, for equal ones).
    std::stable_sort(e.catalogo.begin(), e.catalogo.end(), [](const TProgMusMusica &a, const TProgMusMusica &b) {
        return std::tie(a.interprete, a.nome, a.codigo) < std::tie(b.interprete, b.nome, b.codigo);
    });
    {
        auto ds = progMusFonteLer("dspPerfilMusica");
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TProgMusPerfil p;
            p.codigo = progMusFonteTexto(*ds, "CODIGO");
            p.descricao = progMusFonteTexto(*ds, "DESCRICAO");
            p.grupo = progMusFonteTexto(*ds, "GRUPO");
            p.estilo = progMusFonteTexto(*ds, "ESTILO");
            p.origem = progMusFonteTexto(*ds, "ORIGEM");
            p.anoIni = progMusFonteTexto(*ds, "ANOINI");
            p.anoFim = progMusFonteTexto(*ds, "ANOFIM");
            p.ritmoIni = progMusFonteInteiro(*ds, "RITMOINI");
            p.ritmoFim = progMusFonteInteiro(*ds, "RITMOFIM");
            p.gravadas = progMusFonteTexto(*ds, "GRAVADAS") == u"1";
            p.listaTrabalho = progMusFonteTexto(*ds, "LISTA_TRABALHO") == u"1";
            p.ignorarChoque = progMusFonteTexto(*ds, "IGNORARCHOQUE") == u"1";
            e.perfis.insert(p.codigo, p);
        }
    }
    {
        QHash<QString, QStringList> grupos;
        auto ds = progMusFonteLer("dspGrupoInterprete");
        for (ds->First(); !ds->Eof(); ds->Next())
            grupos[progMusFonteTexto(*ds, "GRUPOINTERPRETE_CODIGO")] << progMusFonteTexto(*ds, "INTERPRETE");
        // The group codes serve to gather the performers and are then dropped. QHash has no fixed
        // order, so the order of `e.grupos` must not be relied on.
        for (const QStringList &g : std::as_const(grupos))
            e.grupos.push_back(g);
    }
    if (!listaId.isEmpty()) {
        auto ds = progMusFonteLer("dspMusicasLista", [&](TQueryDataSet &d) {
            // Doubling the quotes keeps one inside the id part of the SQL literal: a'b is sent as
            // 'a''b'.
            d.AddCondition(
                QStringLiteral("LM.LISTA = '%1'").arg(QString(listaId).replace(u'\'', QStringLiteral("''"))));
        });
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TProgMusItemLista i;
            i.musicaId = progMusFonteTexto(*ds, "MUSICA");
            i.interprete = progMusFonteTexto(*ds, "INTERPRETE");
            i.nome = progMusFonteTexto(*ds, "NOME");
            // A null or 0 count becomes 1, so a listed song counts for at least one execution.
            i.execucoes = std::max(1, progMusFonteInteiro(*ds, "EXECUCOES"));
            if (const TField *f = ds->FindField(QStringLiteral("DATA_INICIO")); f && !f->IsNull())
                i.dataInicio = f->AsDateTime().date();
            if (const TField *f = ds->FindField(QStringLiteral("DATA_FIM")); f && !f->IsNull())
                i.dataFim = f->AsDateTime().date();
            i.excluida = progMusFonteTexto(*ds, "EXCLUIDA") == u"1";
            e.lista.push_back(i);
        }
    }
    return e;
}

TProgMusFonteServidor::TProgMusFonteServidor(IDataSetProvider *provedor, const TMusicalServidor::TCanal &canal)
    : m_provedor(provedor), m_canal(canal), m_modelos(std::make_unique<TDmModelo>())
{
    // The provider is set before OpenLookups, so that the lookups are read through it. A null
    // provider leaves the datasets with the one they already have.
    if (m_provedor)
        for (TClientDataSet *ds : m_modelos->DataSets())
            ds->SetProvider(m_provedor);
    m_modelos->OpenLookups();
}

// Defined here, where TDmModelo is a complete type, as deleting through the unique_ptr requires.
TProgMusFonteServidor::~TProgMusFonteServidor() = default;

// Returns the held day, creating its data module on first use. Asking for the 10th keeps the 8th
// to the 12th and destroys days further off with their data modules, so a reference from an
// earlier call may dangle after a call for another day.
TProgMusFonteServidor::TDiaAberto &TProgMusFonteServidor::dia(const QDate &d)
{
    // Only the days around the one being generated stay open.
    for (auto it = m_dias.begin(); it != m_dias.end();)
        it = std::abs(it->first.daysTo(d)) > 2 ? m_dias.erase(it) : std::next(it);
    TDiaAberto &aberto = m_dias[d];
    if (!aberto.dm) {
        aberto.dm = std::make_unique<TProgMusData>();
        if (m_provedor)
            aberto.dm->UsarProvedor(m_provedor);
    }
    return aberto;
}

// Looks the day up without `dia`, so asking creates no data module and drops no other day. A day
// not yet read, or one passed to Criar or Excluir since, is asked of the service.
bool TProgMusFonteServidor::Existe(const QDate &d)
{
    // A day this run holds as the server has it exists when it has rows.
    if (const auto it = m_dias.find(d); it != m_dias.end() && it->second.lido)
        return it->second.dm->cdsMusical->Active() && it->second.dm->cdsMusical->RecordCount() > 0;
    const TMusicalServidor::TCanal canal = m_canal.message ? m_canal : TMusicalServidor::Canal();
    return CoMusicalService::Create(*canal.message, *canal.channel)
        ->ExisteProgMusical(TDateTime::fromDate(d), GetParamManager().CompanyID());
}

QString TProgMusFonteServidor::ModeloDoDia(const QDate &d)
{
    return m_modelos->DiaSemanaModelo(d);
}

void TProgMusFonteServidor::Criar(const QDate &d, const QString &modelo)
{
    TDiaAberto &aberto = dia(d);
    // Cleared before the call, so that a throw part way still makes the next Abrir read the day
    // again.
    aberto.lido = false;
    aberto.dm->CriarProgramacao(d, modelo);
}

TProgMusDia TProgMusFonteServidor::Abrir(const QDate &d)
{
    TDiaAberto &aberto = dia(d);
    if (!aberto.lido) {
        aberto.dm->Abrir(d);
        // Set after the read returns, so a failed read is tried again next time. While it holds,
        // the rows come from the data module without another read.
        aberto.lido = true;
    }
    return aberto.dm->Linhas();
}

// Reduces the rows to two times per song: the latest ANTERIOR from days before `d` and the
// earliest POSTERIOR from days after it. With one row for 15:00 two days before and one for 07:00
// the day before, the latter is kept, whichever comes first. Rows on `d` itself set neither time.
QHash<QString, TProgMusExecucoes> TProgMusFonteServidor::Execucoes(const QDate &d)
{
    QHash<QString, TProgMusExecucoes> out;
    IDataSetProvider *const anterior = t_progMusProvedor;
    t_progMusProvedor = m_provedor;
    const auto restaurar = qScopeGuard([anterior] { t_progMusProvedor = anterior; });
    auto ds = progMusFonteLer("dspIntervaloMusica", [&](TQueryDataSet &q) {
        q.Params()
            .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
            .SetValue(TVariant(TDateTime::fromDate(d)));
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString musica = progMusFonteTexto(*ds, "MUSICA_ID");
        const QDate linhaDia = ds->FieldByName(QStringLiteral("DIA")).AsDateTime().date();
        // operator[] creates the entry, so a song with rows on `d` alone is still in the result,
        // with both times unset.
        TProgMusExecucoes &e = out[musica];
        if (linhaDia < d) {
            const TDateTime a = ds->FieldByName(QStringLiteral("ANTERIOR")).AsDateTime();
            if (!e.anterior || *e.anterior < a)
                e.anterior = a;
        } else if (linhaDia > d) {
            const TDateTime p = ds->FieldByName(QStringLiteral("POSTERIOR")).AsDateTime();
            if (!e.posterior || p < *e.posterior)
                e.posterior = p;
        }
    }
    return out;
}

void TProgMusFonteServidor::Excluir(const QDate &d)
{
    TDiaAberto &aberto = dia(d);
    aberto.lido = false;
    aberto.dm->ExcluirProgramacao(d, false, 0, 23);
}

void TProgMusFonteServidor::Gravar(const QDate &d, const TProgMusDia &linhas)
{
    TDiaAberto &aberto = dia(d);
    // A positive result means the save was refused: the messages are joined into one exception,
    // and the day is marked for reading again, so that Abrir does not serve rows that were not
    // saved. After a success `lido` keeps its value, so a day already read goes on being served
    // from the data module.
    if (aberto.dm->Gravar(linhas) > 0) {
        aberto.lido = false;
        throw EValidationError(aberto.dm->Erros().join(u'\n'));
    }
    // Reached after a successful save, so a refused day sends no event.
    GetAnalytics().TrackEvent(QStringLiteral("Musical"), QStringLiteral("Programação Gerada"));
}
