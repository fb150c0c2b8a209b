/*
 * Builds a day's musical schedule as a list of typed items. TProgMusDAO::Carregar opens the day's
 * rows, has progMusEscolherArquivos pick files for program items without one, lets Montar turn the
 * rows into objects, and then copies the picked files into those objects. TProgMusItensDeProgramas
 * does the picking: it remembers the ids still to be used and the last one used, so that an item's
 * files take turns.
 */
#include "ProgMus.h"

#include "core/CustomDM.h"
#include "core/Logging.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QRandomGenerator>

TItemMus::TItemMus(int hora, int posicao, TObservavel *item, bool ownItem)
    : FOwnItem(ownItem), Hora(hora), Posicao(posicao), Item(item)
{}

TItemMus::~TItemMus()
{
    if (FOwnItem)
        delete Item;
}

// The new item stays the caller's, as FOwnItem becomes false whatever it was. An owned old item is
// deleted at once, which ends the life of any pointer to it.
void TItemMus::SubstituirItem(TObservavel *item)
{
    if (FOwnItem)
        delete Item;
    Item = item;
    FOwnItem = false;
}

// Items of other types fail the dynamic_cast and are skipped; a file name of blanks counts as
// missing.
void TProgMus::LogarItensProgramasSemArquivo(QStringList &log) const
{
    for (const auto &i : Items)
        if (const auto *p = dynamic_cast<const TItemPrograma *>(i->Item); p && p->Arquivo.trimmed().isEmpty())
            log << QStringLiteral("- Sem Arquivo: %1 (%2) %3 %4")
                       .arg(i->Hora)
                       .arg(i->Posicao)
                       .arg(p->Programa, p->Descricao);
}

void TProgMus::LogarMusicasSemArquivo(QStringList &log) const
{
    for (const auto &i : Items)
        if (const auto *m = dynamic_cast<const TMusica *>(i->Item); m && m->FArquivo.trimmed().isEmpty())
            log << QStringLiteral("- Música sem Arquivo: %1 (%2) %3 %4")
                       .arg(i->Hora)
                       .arg(i->Posicao)
                       .arg(m->FInterprete, m->FNome);
}

namespace {

QString progMusTexto(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome)).AsString();
}

std::int64_t progMusInteiro(const TDataSet &ds, const char *nome)
{
    const TField &f = ds.FieldByName(QString::fromLatin1(nome));
    return f.IsNull() ? 0 : f.AsInteger();
}

// Keeps only the time of day by taking off the whole days: 46000.3125 becomes 0.3125, which is
// 07:30.
TDateTime progMusHorario(const TDataSet &ds)
{
    const TField &f = ds.FieldByName(QStringLiteral("HORARIO"));
    return f.IsNull() ? TDateTime() : TDateTime(f.AsDateTime().value() - double(f.AsDateTime().days()));
}

// The day's rows as the exporters read them; the fields come from the server's packet.
class TProgMusExportacaoDM : public TCustomDM
{
public:
    TProgMusExportacaoDM()
    {
        cdsMusical = &AddDataSet(QStringLiteral("cdsMusical"), QStringLiteral("dspMusical"));
        cdsArquivo = &AddDataSet(QStringLiteral("cdsArquivo"), QStringLiteral("dspItemProgramaArquivo"));
    }
    TQueryDataSet *cdsMusical = nullptr;
    TQueryDataSet *cdsArquivo = nullptr;
};

// Follows a row through the export: Marca leads back to it for saving, Linha receives the file,
// and Hora with Posicao finds the built item afterwards.
struct TProgMusItemDoDia
{
    int Hora = 0, Posicao = 0;
    TBookmark Marca;
    TLinhaItemPrograma Linha;
};

// The program items' files chosen before the export are stored with the day; a refusal of the
// server (a past day, no right) is logged and the export goes on with the choice.
void progMusEscolherArquivos(TProgMusExportacaoDM &dm, std::vector<TProgMusItemDoDia> &itens,
                             std::map<QString, TProgMusItensDeProgramas::TArquivos> &arquivos)
{
    TQueryDataSet &ds = *dm.cdsMusical;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (progMusTexto(ds, "CODIGO").trimmed() == u"I" && !progMusTexto(ds, "ITEM_ID").trimmed().isEmpty()) {
            TProgMusItemDoDia i;
            i.Hora = int(progMusInteiro(ds, "HORA"));
            i.Posicao = int(progMusInteiro(ds, "POSICAO"));
            i.Marca = ds.GetBookmark();
            i.Linha.ItemID = progMusTexto(ds, "ITEM_ID").trimmed();
            i.Linha.ArquivoID = progMusTexto(ds, "ARQUIVO_ID").trimmed();
            itens.push_back(std::move(i));
        }
    if (itens.empty())
        return;
    dm.cdsArquivo->Open();
    // Escolhido will point into this map, which is why the map belongs to the caller and not to
    // this function.
    arquivos = TProgMusItensDeProgramas::ArquivosPorItem(*dm.cdsArquivo);
    // The pointers are taken only once itens is complete, since push_back could move its elements.
    std::vector<TLinhaItemPrograma *> linhas;
    for (TProgMusItemDoDia &i : itens)
        linhas.push_back(&i.Linha);
    TProgMusItensDeProgramas().Preencher(linhas, arquivos);
    bool alterou = false;
    for (TProgMusItemDoDia &i : itens)
        if (i.Linha.Escolhido) {
            ds.GotoBookmark(i.Marca);
            ds.Edit();
            ds.FieldByName(QStringLiteral("ARQUIVO_ID")).SetAsString(i.Linha.ArquivoID);
            ds.FieldByName(QStringLiteral("AUTOMATICO")).SetAsString(i.Linha.Automatico);
            ds.Post();
            alterou = true;
        }
    if (!alterou)
        return;
    try {
        ds.ApplyUpdates(0);
    } catch (const EError &e) {
        // The pending choice leaves the data set, so Montar will not read it there; itens still
        // holds it, and Carregar copies it into the built item.
        ds.CancelUpdates();
        TLog::Instance().LogException(QStringLiteral("Arquivos dos itens de programa da exportação"), e);
    }
}

} // namespace

// Replaces the list with the items of the rows, in the data set's order. CODIGO decides the type,
// and a row with an unknown code adds nothing.
void TProgMusDAO::Montar(TProgMus &prog, TDataSet &ds, const QString &prefixoLocucao)
{
    prog.Items.clear();
    m_horaLocucao = 0;
    m_locucoesHora = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString codigo = progMusTexto(ds, "CODIGO").trimmed();
        const int hora = int(progMusInteiro(ds, "HORA"));
        const int posicao = int(progMusInteiro(ds, "POSICAO"));
        TObservavel *item = nullptr;
        if (codigo == u"M") {
            auto *m = new TMusica;
            m->FID = progMusTexto(ds, "MUSICA_ID").trimmed();
            m->FInterprete = progMusTexto(ds, "MUSICA_INTERPRETE_PROGRAMA_NOME");
            m->FNome = progMusTexto(ds, "MUSICA_NOME_ITEM_DESCRICAO");
            m->FAutor = progMusTexto(ds, "MUSICA_AUTOR");
            m->FIntroducao = progMusInteiro(ds, "INTRODUCAO");
            m->FTempo = progMusInteiro(ds, "ARQUIVO_TEMPO");
            m->FArquivo = progMusTexto(ds, "ARQUIVO_NOME").trimmed();
            m->FCaminho = progMusTexto(ds, "ARQUIVO_CAMINHO").trimmed();
            m->FPedidoMusical = progMusTexto(ds, "LOCUTOR") == u"1";
            m->FEstilo = progMusTexto(ds, "MUSICA_ESTILO");
            item = m;
        } else if (codigo == u"B") {
            item = new TBreakMus(TTimeFormat::DateTimeToFrames(progMusHorario(ds)));
        } else if (codigo == u"I") {
            auto *p = new TItemPrograma;
            p->Programa = progMusTexto(ds, "MUSICA_INTERPRETE_PROGRAMA_NOME");
            p->Descricao = progMusTexto(ds, "MUSICA_NOME_ITEM_DESCRICAO");
            p->Tempo = progMusInteiro(ds, "ARQUIVO_TEMPO");
            p->Arquivo = progMusTexto(ds, "ARQUIVO_NOME").trimmed();
            p->Caminho = progMusTexto(ds, "ARQUIVO_CAMINHO").trimmed();
            item = p;
        } else if (codigo == u"C") {
            auto *c = new TComentario;
            c->Descricao = progMusTexto(ds, "DESCRICAO");
            item = c;
        } else if (codigo == u"A" || codigo == u"=") {
            TSincronismo *s = codigo == u"A" ? static_cast<TSincronismo *>(new TSincronismoAproximado)
                                             : static_cast<TSincronismo *>(new TSincronismoExato);
            s->Horario = TTempo(progMusHorario(ds));
            item = s;
        } else if (codigo == u"L") {
            // Locutions are numbered within their hour, so the rows must come grouped by hour:
            // hours 7, 7, 8 give 1, 2, 1. Hour 0 equals the starting value and still begins at 1,
            // because the counter was zeroed too.
            if (hora != m_horaLocucao) {
                m_horaLocucao = hora;
                m_locucoesHora = 0;
            }
            ++m_locucoesHora;
            auto *l = new TLocucao;
            l->Arquivo = NomeArquivoLocucao(m_horaLocucao, m_locucoesHora, prog.Data(), prefixoLocucao);
            l->Descricao = progMusTexto(ds, "DESCRICAO");
            item = l;
        } else if (codigo == u"K") {
            auto *k = new TComandoEspecifico;
            k->Horario = TTempo(progMusHorario(ds));
            k->Comando = progMusTexto(ds, "DESCRICAO");
            item = k;
        }
        if (item)
            prog.Items.push_back(std::make_unique<TItemMus>(hora, posicao, item));
    }
}

void TProgMusDAO::Carregar(TProgMus &prog)
{
    // 1899-12-30 is day zero of TDateTime, so a date left at zero is refused like an invalid one.
    if (!prog.Data().isValid() || prog.Data() == QDate(1899, 12, 30))
        throw EError(QStringLiteral("Programação sem data!"));
    TProgMusExportacaoDM dm;
    TQueryDataSet &ds = *dm.cdsMusical;
    ds.Params()
        .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDate(prog.Data())));
    ds.Open();
    const TParamManager &params = GetParamManager();
    const QString prefixo = params.HasParam(QStringLiteral("PrefixoArquivoLocucao"))
                                ? params.GetParamValue(QStringLiteral("PrefixoArquivoLocucao")).toString()
                                : QString();
    // Both must live until the last loop, as Linha.Escolhido points into arquivos.
    std::vector<TProgMusItemDoDia> itens;
    std::map<QString, TProgMusItensDeProgramas::TArquivos> arquivos;
    progMusEscolherArquivos(dm, itens, arquivos);
    Montar(prog, ds, prefixo);
    // The joined file columns of a changed row are the server's: the chosen file fills the item.
    for (const TProgMusItemDoDia &i : itens) {
        if (!i.Linha.Escolhido)
            continue;
        for (const auto &entrada : prog.Items)
            if (auto *p = dynamic_cast<TItemPrograma *>(entrada->Item);
                p && entrada->Hora == i.Hora && entrada->Posicao == i.Posicao) {
                p->Arquivo = i.Linha.Escolhido->Arquivo;
                p->Caminho = i.Linha.Escolhido->Caminho;
                p->Tempo = i.Linha.Escolhido->Tempo;
            }
    }
}

// Gives a row its next file. Without forcado, a row that already has a file keeps it; an empty
// file list leaves the row unchanged in either case.
void TProgMusItensDeProgramas::escolher(TLinhaItemPrograma &linha, const TArquivos &arquivos, bool forcado)
{
    if ((!forcado && !linha.ArquivoID.isEmpty()) || arquivos.empty())
        return;
    if (arquivos.size() == 1)
        m_ultimoArquivo = arquivos.front().Id;
    // The list is refilled only when used up, so the files take turns before one repeats. Sorting
    // first makes the result independent of the order the files were read in; a forced change
    // skips the shuffle and follows the ids.
    if (m_sorteados.isEmpty()) {
        for (const TArquivoItemPrograma &a : arquivos)
            if (!m_sorteados.contains(a.Id))
                m_sorteados << a.Id;
        m_sorteados.sort();
        if (!forcado) {
            const auto sorteio = Sorteio ? Sorteio : [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
            // Fisher-Yates shuffle: position n swaps with one drawn from 0 to n, so a Sorteio
            // supplied from outside must answer below its argument.
            for (int n = int(m_sorteados.size()) - 1; n >= 1; --n)
                m_sorteados.swapItemsAt(n, sorteio(n + 1));
        }
    }
    // Avoids the same file twice running where two rounds meet: if A was the last one used and the
    // new list is A, C, B, this takes B, then A, then C.
    const QString id = m_sorteados.first() == m_ultimoArquivo ? m_sorteados.takeLast() : m_sorteados.takeFirst();
    m_ultimoArquivo = id;
    for (const TArquivoItemPrograma &a : arquivos)
        if (a.Id == id) {
            linha.ArquivoID = id;
            linha.Automatico = forcado ? QStringLiteral("0") : QStringLiteral("1");
            linha.Escolhido = &a;
            return;
        }
}

std::map<QString, TProgMusItensDeProgramas::TArquivos> TProgMusItensDeProgramas::ArquivosPorItem(TDataSet &a)
{
    std::map<QString, TArquivos> arquivos;
    // Reads on from the current row without calling First, so the data set must stand at its
    // start, as it does just after Open.
    for (; !a.Eof(); a.Next()) {
        TArquivoItemPrograma f;
        f.Id = progMusTexto(a, "ARQUIVOS_ID").trimmed();
        f.Arquivo = progMusTexto(a, "ARQUIVO").trimmed();
        f.Caminho = progMusTexto(a, "CAMINHO").trimmed();
        f.Tempo = progMusInteiro(a, "TEMPO");
        f.Ritmo = int(progMusInteiro(a, "RITMO"));
        arquivos[progMusTexto(a, "CODIGOITEM").trimmed()].push_back(std::move(f));
    }
    return arquivos;
}

// Works item by item: rows of one item draw from a common list in the order of linhas, and the
// next item starts afresh.
void TProgMusItensDeProgramas::Preencher(const std::vector<TLinhaItemPrograma *> &linhas,
                                         const std::map<QString, TArquivos> &arquivos)
{
    QStringList itens;
    for (const TLinhaItemPrograma *l : linhas)
        if (!l->ItemID.isEmpty() && !itens.contains(l->ItemID))
            itens << l->ItemID;
    itens.sort();
    // Being a const TArquivos like the map's lists, it keeps the conditional below a reference; a
    // copied list would leave Escolhido pointing at a destroyed temporary.
    static const TArquivos nenhum;
    for (const QString &item : std::as_const(itens)) {
        m_ultimoArquivo.clear();
        m_sorteados.clear();
        const auto it = arquivos.find(item);
        for (TLinhaItemPrograma *l : linhas)
            if (l->ItemID == item)
                escolher(*l, it == arquivos.end() ? nenhum : it->second, false);
    }
}

// Replaces the row's file, even one already set. The current file counts as the last used, so
// escolher passes over it at the head of the list: with files A, B, C and A in place, successive
// changes give C, A, B.
void TProgMusItensDeProgramas::Trocar(TLinhaItemPrograma &linha, const TArquivos &arquivos)
{
    m_ultimoArquivo = linha.ArquivoID;
    // Ids left over from another item must not be offered here; repeated changes on the same item
    // go on through its list.
    if (linha.ItemID != m_ultimoItem)
        m_sorteados.clear();
    escolher(linha, arquivos, true);
    m_ultimoItem = linha.ItemID;
}
