/*
 * Holds the schedule editor's rules that depend on records: it turns song and item-file records
 * into rows, finds where a chosen song goes, assigns files to program items, prepares the conflict
 * rules and searches the day. The functions keep no state between calls and work on the day, row
 * or data set the caller passes in, often changing it in place. Only TProgMusLocalizador remembers
 * something, the text and the hour of the last match, so Iniciar has to succeed before Proxima can
 * find anything.
 */
#include "ProgMusInsercao.h"

#include "DmCadastrosMusica.h"
#include "MusicaRegras.h"
#include "ProgMusFonte.h"

#include "comercial/DmItemPrograma.h"
#include "comercial/ProgMus.h"

#include "core/CustomDM.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

using namespace ProgMusCodigo;

// A field that is missing or null reads as an empty text, so the functions below accept data sets
// that lack some of the columns. Trimming lets codes padded with blanks compare equal.
QString progMusInsTexto(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Missing and null read as 0, so a caller cannot tell them from a stored zero.
std::int64_t progMusInsInteiro(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

namespace ProgMusInsercao {

TProgMusCandidata Candidata(const TDataSet &musica)
{
    TProgMusCandidata c;
    c.codigo = progMusInsTexto(musica, "CODIGO");
    c.interprete = progMusInsTexto(musica, "INTERPRETE");
    c.nome = progMusInsTexto(musica, "NOME");
    c.sexo = progMusInsTexto(musica, "SEXO");
    c.intervalo = int(progMusInsInteiro(musica, "INTERVALO"));
    const QString horas = progMusInsTexto(musica, "HORASEXEC");
    // HORASEXEC is only a code; the hours themselves are in the record it names. With no code, or
    // a code with no record, horasExec stays empty.
    if (!horas.isEmpty()) {
        // The register's own data set: the condition needs its CODIGO field before it opens.
        THorasExecDM registro;
        TQueryDataSet &ds = *registro.cdsHorasExec;
        ds.AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(horas), false);
        ds.Open();
        // Each character is an hour from 0: the text is taken as stored, never trimmed (the
        // blanks of the early hours would shift every hour after them).
        if (!ds.IsEmpty())
            for (const char *campo : MusicaRegras::CamposHoras)
                c.horasExec << ds.FieldByName(QString::fromLatin1(campo)).AsString();
    }
    return c;
}

// Leaves nova.codigo alone: the caller sets the kind of row.
void NovaMusica(const TDataSet &musica, TProgMusNovaLinha &nova)
{
    nova.musicaId = progMusInsTexto(musica, "CODIGO");
    nova.interprete = progMusInsTexto(musica, "INTERPRETE");
    nova.nome = progMusInsTexto(musica, "NOME");
    nova.arquivoTempo = progMusInsInteiro(musica, "TEMPO");
    nova.ritmo = int(progMusInsInteiro(musica, "RITMO"));
    nova.introducao = progMusInsInteiro(musica, "INTRODUCAO");
    nova.arquivoNome = progMusInsTexto(musica, "ARQUIVO");
    nova.sexo = progMusInsTexto(musica, "SEXO");
}

// The program's description takes the performer's place in the row and the item's description the
// song name's. The fields are filled even when the result is false, so check the result before
// using the row.
bool NovoItemPrograma(const TDataSet &arquivo, TProgMusNovaLinha &nova)
{
    nova.itemId = progMusInsTexto(arquivo, "CODIGOITEM");
    nova.interprete = progMusInsTexto(arquivo, "PROGRAMA_DESCRICAO");
    nova.nome = progMusInsTexto(arquivo, "ITEM_DESCRICAO");
    nova.arquivoId = progMusInsTexto(arquivo, "ARQUIVOS_ID");
    nova.arquivoTempo = progMusInsInteiro(arquivo, "TEMPO");
    nova.ritmo = int(progMusInsInteiro(arquivo, "RITMO"));
    nova.arquivoNome = progMusInsTexto(arquivo, "ARQUIVO");
    return !nova.itemId.isEmpty();
}

void ArquivoItem(TProgMusLinha &linha, const TArquivoItemPrograma &arquivo, bool automatico)
{
    linha.arquivoId = arquivo.Id;
    linha.arquivoNome = arquivo.Arquivo;
    linha.arquivoTempo = arquivo.Tempo;
    // A file without a rhythm of its own keeps the one the row already has.
    if (arquivo.Ritmo > 0)
        linha.ritmo = arquivo.Ritmo;
    linha.automatico = automatico;
    linha.alterada = true;
}

// Works in three steps: load the files of the items in the day, let the rotation choose over
// copies of the rows, then write back just the rows that got a file. The copies are in the day's
// order, which is the order the rotation receives them in.
bool PreencherItensDePrograma(TProgMusDia &linhas, TDmItemDeProgramaArquivo &arquivos,
                              TProgMusItensDeProgramas &rodizio)
{
    // Each item once, however many rows use it, so its files are asked for a single time.
    QStringList itens;
    for (const TProgMusLinha &l : linhas)
        if (l.codigo == ItemPrograma && !l.itemId.isEmpty() && !itens.contains(l.itemId))
            itens << l.itemId;
    if (itens.isEmpty())
        return false;
    arquivos.Carregar(itens);
    TQueryDataSet &ds = *arquivos.cdsArquivo;
    ds.First();
    const auto porItem = TProgMusItensDeProgramas::ArquivosPorItem(ds);
    std::vector<TLinhaItemPrograma> escolhas;
    // Remembers which row each copy came from. With program items at rows 2 and 5, indices is {2,
    // 5} and the choice in escolhas[1] goes back to linhas[5].
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].codigo == ItemPrograma && !linhas[i].itemId.isEmpty()) {
            escolhas.push_back({linhas[i].itemId, linhas[i].arquivoId,
                                linhas[i].automatico ? QStringLiteral("1") : QStringLiteral("0")});
            indices.push_back(i);
        }
    // The pointers are taken only after escolhas is complete; another push_back could move its
    // elements and leave them dangling.
    std::vector<TLinhaItemPrograma *> ponteiros;
    for (TLinhaItemPrograma &e : escolhas)
        ponteiros.push_back(&e);
    rodizio.Preencher(ponteiros, porItem);
    bool mudou = false;
    for (std::size_t k = 0; k < escolhas.size(); ++k)
        if (escolhas[k].Escolhido) {
            ArquivoItem(linhas[indices[k]], *escolhas[k].Escolhido, escolhas[k].Automatico == u"1");
            mudou = true;
        }
    return mudou;
}

// Works on a copy of the row's item, so every path that returns false leaves the row as it was. On
// success the row is marked as chosen by hand, even if its earlier file came from the rotation.
bool TrocarArquivoItem(TProgMusLinha &linha, TDmItemDeProgramaArquivo &arquivos, TProgMusItensDeProgramas &rodizio)
{
    if (linha.codigo != ItemPrograma || linha.itemId.isEmpty())
        return false;
    arquivos.Carregar({linha.itemId});
    TQueryDataSet &ds = *arquivos.cdsArquivo;
    ds.First();
    const auto porItem = TProgMusItensDeProgramas::ArquivosPorItem(ds);
    const auto it = porItem.find(linha.itemId);
    if (it == porItem.end())
        return false;
    TLinhaItemPrograma escolha{linha.itemId, linha.arquivoId,
                               linha.automatico ? QStringLiteral("1") : QStringLiteral("0")};
    rodizio.Trocar(escolha, it->second);
    if (!escolha.Escolhido)
        return false;
    ArquivoItem(linha, *escolha.Escolhido, false);
    return true;
}

bool PreencheComMusica(const TProgMusDia &dia, int focado, bool substituir)
{
    return substituir || ProgMusEdicao::PreencheEspaco(dia, focado, Musica);
}

// Must follow the same choice as LugarDaMusica, or the search would show one hour and the song
// land in another. A focus outside the day gives 0, which also keeps the indexing below in range.
int HoraDaBusca(const TProgMusDia &dia, int focado, bool substituir)
{
    if (focado < 0 || focado >= int(dia.size()))
        return 0;
    return PreencheComMusica(dia, focado, substituir) ? dia[std::size_t(focado)].hora
                                                      : ProgMusEdicao::PosicaoInsercao(dia, focado).first;
}

// May insert a row into dia, and then indexes taken before the call can be off by one; use the
// returned index.
int LugarDaMusica(TProgMusDia &dia, int focado, bool substituir)
{
    if (PreencheComMusica(dia, focado, substituir))
        return focado;
    TProgMusNovaLinha espaco;
    espaco.codigo = EspacoMusica;
    return ProgMusEdicao::Aplicar(dia, focado, espaco, false, QDate(), {true, QDate()});
}

// Gathers three inputs: the lists of performers that belong together, the codes of the profiles
// exempt from conflicts, and the plays around the day. The result reflects the data at this
// moment, so later changes to groups or profiles need a new object.
std::unique_ptr<TDmProgMusChoques> CriarChoques(TQueryDataSet &perfis, const QDate &data)
{
    std::vector<QStringList> grupos;
    {
        // The group's code serves only to collect its performers; the rules receive the bare
        // lists, in no particular order.
        QHash<QString, QStringList> porGrupo;
        TQueryDataSet ds;
        ds.SetProvider(TCustomDM::DefaultProvider());
        ds.SetProviderName(QStringLiteral("dspGrupoInterprete"));
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next())
            porGrupo[progMusInsTexto(ds, "GRUPOINTERPRETE_CODIGO")] << progMusInsTexto(ds, "INTERPRETE");
        for (const QStringList &g : std::as_const(porGrupo))
            grupos.push_back(g);
    }
    QSet<QString> ignorar;
    if (!perfis.Active())
        perfis.Open();
    // The walk leaves perfis open and at its end, so a caller that needs a certain profile has to
    // locate it again.
    for (perfis.First(); !perfis.Eof(); perfis.Next())
        if (progMusInsTexto(perfis, "IGNORARCHOQUE") == u"1")
            ignorar.insert(progMusInsTexto(perfis, "CODIGO"));
    auto choques = std::make_unique<TDmProgMusChoques>(ConfigChoquesDosParametros(), grupos, ignorar);
    TProgMusFonteServidor fonte;
    choques->CarregarIntervaloParaTodasMusicas(fonte.Execucoes(data));
    return choques;
}

bool SortearSemChoque(TDataSet &candidatas, const std::function<bool(const TDataSet &)> &chocando,
                      QRandomGenerator &aleatorio)
{
    // Every record once, in a drawn order: the first that meets no conflict is as likely as any
    // other that meets none.
    std::vector<int> ordem(std::size_t(std::max(0, candidatas.RecordCount())));
    // Record numbers start at 1. With three records drawn as 3, 1, 2, where 3 conflicts and 1 does
    // not, the loop stops with record 1 current and never tests 2.
    std::iota(ordem.begin(), ordem.end(), 1);
    std::shuffle(ordem.begin(), ordem.end(), aleatorio);
    for (int registro : ordem) {
        candidatas.SetRecNo(registro);
        if (!chocando(candidatas))
            return true;
    }
    // The last record drawn is still current here, so the caller must not use it as a result.
    return false;
}

int TProgMusLocalizador::Iniciar(const TProgMusDia &dia, int focado, const QString &texto)
{
    // The old search is dropped first, so a failed start leaves none active and Proxima then
    // returns -1.
    m_texto.clear();
    m_ultimaHora = -1;
    if (dia.empty() || texto.trimmed().isEmpty())
        return -1;
    // Without a focus (-1) this is the first row; a focus past the end becomes the last row.
    const TProgMusLinha &l = dia[std::size_t(std::clamp(focado, 0, int(dia.size()) - 1))];
    // The final false lets the focused row itself match; Proxima passes true to move past it.
    const int i = ProgMusEdicao::Localizar(dia, texto, l.hora, l.posicao, false);
    if (i < 0)
        return -1;
    m_texto = texto;
    m_ultimaHora = dia[std::size_t(i)].hora;
    return i;
}

int TProgMusLocalizador::Proxima(const TProgMusDia &dia, int focado)
{
    if (dia.empty() || !Ativo())
        return -1;
    const TProgMusLinha &l = dia[std::size_t(std::clamp(focado, 0, int(dia.size()) - 1))];
    // Back at an earlier hour than the last match: from the start of the focused hour.
    const bool antes = l.hora < m_ultimaHora;
    // With the last match at hour 14 and the focus now at hour 9, the search restarts at position
    // 0 of hour 9, that row included. With the focus at 14 or later it goes on after the focused
    // row. A miss keeps the text and the hour, so the user can move the focus and try again.
    const int i = ProgMusEdicao::Localizar(dia, m_texto, l.hora, antes ? 0 : l.posicao, !antes);
    if (i >= 0)
        m_ultimaHora = dia[std::size_t(i)].hora;
    return i;
}

} // namespace ProgMusInsercao
