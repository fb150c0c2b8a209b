/*
 * Turns the prepared day into XML documents in memory and then writes them to every destination
 * folder. DoExecutar runs the steps in order: MontarBlocos walks the schedule and calls
 * blocoComercial and blocoMusical, both of which end in adicionarBloco, which fills FXMLList;
 * salvarBlocos then writes that list. The documents are complete before the first file is opened,
 * so each destination gets the same bytes. Repeated blocks are counted in m_repetidos while
 * building and join the write failures in the final log line.
 */
#include "KLAudioExportacao.h"

#include "KLAudioXml.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/MapeamentoCaminhos.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

namespace {

// Returns the extension with its dot. A dot only counts after the last slash: "abc.mp3" gives
// ".mp3", while "D:\v1.2\abc" gives an empty string, as does a name with no dot.
QString klExtensao(const QString &arquivo)
{
    const qsizetype barra = std::max(arquivo.lastIndexOf(u'/'), arquivo.lastIndexOf(u'\\'));
    const qsizetype ponto = arquivo.lastIndexOf(u'.');
    return ponto > barra ? arquivo.mid(ponto) : QString();
}

// Frames in milliseconds at the company's rate.
std::int64_t klMilissegundos(std::int64_t frames)
{
    // Multiplying first keeps the fraction of a second: 45 frames at 30 per second give 1500,
    // where dividing first would give 1000. The minimum of 1 prevents a division by zero when no
    // rate is set.
    return frames * 1000 / qMax<std::int64_t>(1, TTimeFormat::FramesPorSegundo());
}

// Writes the element with an empty "nome" inside, so it is present in the document although there
// is no value for it.
void klNomeVazio(TKLXmlDocumento &doc, xmlNodePtr pai, const char *elemento)
{
    doc.CData(doc.Elemento(pai, elemento), "nome", QString());
}

// "artista", "genero" and "compositor" of a song: its ind_tkm, a code "0" and the name.
void klPessoa(TKLXmlDocumento &doc, xmlNodePtr pai, const char *elemento, const QString &nome)
{
    xmlNodePtr e = doc.Elemento(pai, elemento);
    doc.Atributo(e, "ind_tkm", QStringLiteral("0"));
    doc.CData(e, "nro_tkm", QStringLiteral("0"));
    doc.CData(e, "nome", nome);
}

} // namespace

TKLAudioExportacao::TKLAudioExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("KLAudioExportacao"));
    // The qualified name states what the language does anyway: a virtual call inside a constructor
    // does not reach a class derived from this one.
    TKLAudioExportacao::LerParametros();
}

void TKLAudioExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    // The block builders join this folder and the file name directly, so without the trailing
    // separator the two would run together.
    FCaminhoItens = ComDelimitador(FCaminhoItens);
    const TParamManager &m = GetParamManager();
    FIncluirSatOnOff = m.HasParam(QStringLiteral("KL_SAT")) && m.GetParamValue(QStringLiteral("KL_SAT")).toBool();
}

// Expects hours and minutes with at most one colon, since only the first is removed. "0000", used
// for the opening block, passes unchanged and gives "000000M.xml" with kind M.
QString TKLAudioExportacao::NomeBloco(const QString &inicio, QChar tipo)
{
    QString nome = inicio;
    const qsizetype doisPontos = nome.indexOf(u':');
    if (doisPontos >= 0)
        nome.remove(doisPontos, 1);
    return nome + QStringLiteral("00") + tipo + QStringLiteral(".xml");
}

void TKLAudioExportacao::Validar()
{
    TRadioExp::Validar();
    // Catches lists that hold only commas and blanks: " , " is split into two blanks, which join
    // and trim to nothing. salvarBlocos skips blank entries, so such a list would otherwise write
    // no file at all.
    if (PastasDestino.split(u',', Qt::SkipEmptyParts).join(QString()).trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Pastas destino não especificadas!"));
}

// ExtensaoAudio must bring its own dot: with ".MP3", "abc.wav" becomes "abc.MP3". A name without
// an extension gets it appended.
QString TKLAudioExportacao::trocarExtensao(const QString &arquivo) const
{
    if (ExtensaoAudio.isEmpty())
        return arquivo;
    return arquivo.left(arquivo.size() - klExtensao(arquivo).size()) + ExtensaoAudio;
}

// Serializes the document at once, so the caller must have set everything first, including the
// "tempo" of the root. Names are compared without regard to case, as Windows does with file names.
void TKLAudioExportacao::adicionarBloco(const QString &nome, const TKLXmlDocumento &doc)
{
    for (const TBloco &b : FXMLList)
        if (b.Nome.compare(nome, Qt::CaseInsensitive) == 0) {
            // Two blocks of one start and kind would share a file: the later is reported, never
            // written over the earlier.
            EscreverLog(QStringLiteral("ERRO: Bloco repetido não exportado: ") + nome);
            ++m_repetidos;
            return;
        }
    FXMLList.push_back({nome, doc.Bytes()});
}

// Builds one block from a break: the optional "on" command, a "media" for each insertion with a
// file, then the optional "off". A break with nothing to play still gives a block, with a "tempo"
// of 0.
void TKLAudioExportacao::blocoComercial(const TBreakCom &bk)
{
    TKLXmlDocumento doc("bloco");
    xmlNodePtr raiz = doc.Raiz();
    doc.Atributo(raiz, "tp", QStringLiteral("C"));
    doc.Atributo(raiz, "usr", QString());
    xmlNodePtr medias = doc.Elemento(raiz, "medias");
    const auto controle = [&](const QString &parametro) {
        xmlNodePtr c = doc.Elemento(medias, "controle");
        doc.Texto(c, "nro_int_ctr", QStringLiteral("5"));
        doc.Texto(c, "txt_nome_ctr", QStringLiteral("Satélite"));
        doc.Texto(c, "txt_param_ctr", parametro);
        doc.Texto(c, "tempo", QStringLiteral(" "));
    };
    if (FIncluirSatOnOff)
        controle(QStringLiteral("on"));
    std::int64_t total = 0;
    for (const TInsercao *ins : bk.Insercoes()) {
        const QString arquivo = ins->Arquivo.trimmed();
        // Nothing to play: a live insertion, a vignette placeholder.
        if (arquivo.isEmpty())
            continue;
        const bool vinheta =
            ins->Tipo() == tiVinhetaIntra || ins->Tipo() == tiVinhetaAbre || ins->Tipo() == tiVinhetaFecha;
        // Vignettes are in the items folder, whose separator LerParametros has already added; the
        // commercials folder gets its separator here.
        const QString caminho =
            (vinheta ? FCaminhoItens : ComDelimitador(FCaminhoComerciais)) + trocarExtensao(arquivo);
        const QString titulo = ins->Titulo.isEmpty() ? ins->MaterialDescricao : ins->Titulo;
        const std::int64_t tempo = klMilissegundos(ins->Tempo);
        total += tempo;
        xmlNodePtr m = doc.Elemento(medias, "media");
        doc.Atributo(m, "tp", QStringLiteral("C"));
        doc.Atributo(m, "ind_tes", QStringLiteral("0"));
        doc.Atributo(m, "ind_tkm", QStringLiteral("0"));
        doc.Texto(m, "nro_int", QStringLiteral(" "));
        doc.CData(m, "path", caminho);
        doc.Texto(m, "nro_tkm", QStringLiteral(" "));
        // A contract insertion shows the client here and keeps its title in "campanha"; for other
        // types both elements hold the title.
        doc.CData(m, "nome", ins->Tipo() == tiContrato ? ins->ClienteNome : titulo);
        doc.CData(m, "campanha", titulo);
        doc.Texto(m, "tempo", QString::number(tempo));
        doc.Texto(m, "base", QStringLiteral(" "));
        // Taken from the finished path, so it gives the replacement extension when one is set and
        // not that of the original file.
        doc.Texto(m, "formato", klExtensao(caminho));
        doc.Texto(m, "testemunhal", QStringLiteral("0"));
        klNomeVazio(doc, m, "atividade");
        klNomeVazio(doc, m, "cliente");
        klNomeVazio(doc, m, "locutor");
    }
    if (FIncluirSatOnOff)
        controle(QStringLiteral("off"));
    // Written last because the sum is known only after the loop: two insertions of 15 seconds give
    // "30000".
    doc.Atributo(raiz, "tempo", QString::number(total));
    adicionarBloco(NomeBloco(TTimeFormat::HoraMinutoComPontos(bk.Horario()), u'C'), doc);
}

// Collects songs and program items from index primeiro up to the next break of any kind, or the
// end of the day. Items of other types are passed over. When a break follows at once, the block is
// still added, with no media and a "tempo" of 0.
void TKLAudioExportacao::blocoMusical(const QString &inicio, std::size_t primeiro)
{
    TKLXmlDocumento doc("bloco");
    xmlNodePtr raiz = doc.Raiz();
    doc.Atributo(raiz, "tp", QStringLiteral("M"));
    doc.Atributo(raiz, "usr", QString());
    xmlNodePtr medias = doc.Elemento(raiz, "medias");
    std::int64_t segundos = 0;
    const std::vector<TItemMus *> &itens = Prog()->Items();
    for (std::size_t i = primeiro; i < itens.size(); ++i) {
        TObservavel *item = itens[i]->Item;
        if (dynamic_cast<const TCustomBreak *>(item))
            break;
        if (const auto *s = dynamic_cast<const TMusica *>(item)) {
            // Durations are handled in whole seconds here and multiplied by 1000 on output, unlike
            // the commercial block, which converts frames straight to milliseconds.
            const std::int64_t tempo = TTimeFormat::FramesToSeconds(s->FTempo);
            segundos += tempo;
            xmlNodePtr m = doc.Elemento(medias, "media");
            doc.Atributo(m, "tp", QStringLiteral("M"));
            doc.Atributo(m, "ind_vinheta", QStringLiteral("0"));
            doc.Atributo(m, "ind_tkm", QStringLiteral("0"));
            doc.CData(m, "nro_int", QStringLiteral("0"));
            doc.CData(m, "path", ComDelimitador(s->FCaminho) + trocarExtensao(s->FArquivo));
            doc.CData(m, "nro_tkm", QStringLiteral("0"));
            doc.CData(m, "nome", s->FNome);
            doc.Texto(m, "tempo", QString::number(tempo * 1000));
            doc.CData(m, "base", QStringLiteral(" "));
            klPessoa(doc, m, "artista", s->FInterprete.toUpper());
            klPessoa(doc, m, "genero", s->FEstilo);
            klPessoa(doc, m, "compositor", s->FAutor);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item)) {
            // KL Áudio counts every program item as 2 seconds in the block's time.
            segundos += 2;
            xmlNodePtr m = doc.Elemento(medias, "media");
            doc.Atributo(m, "tp", QStringLiteral("V"));
            doc.CData(m, "nro_int", QStringLiteral("0"));
            doc.CData(m, "path", FCaminhoItens + trocarExtensao(p->Arquivo));
            doc.CData(m, "nro_tkm", QStringLiteral("0"));
            doc.CData(m, "nome", p->Descricao);
            // The item keeps its real length even though the block counts 2 seconds: a song of 200
            // seconds and an item of 5 give a block of "202000" with the item at "5000".
            doc.Texto(m, "tempo", QString::number(TTimeFormat::FramesToSeconds(p->Tempo) * 1000));
            doc.CData(m, "base", QStringLiteral(" "));
            doc.CData(m, "formato", QStringLiteral(" "));
        }
    }
    doc.Atributo(raiz, "tempo", QString::number(segundos * 1000));
    adicionarBloco(NomeBloco(inicio, u'M'), doc);
}

// Goes through the schedule once and can be called again, since it resets the list and the repeat
// count first. The block builders read the same schedule, so the items must not change during the
// walk.
void TKLAudioExportacao::MontarBlocos()
{
    FXMLList.clear();
    m_repetidos = 0;
    const std::vector<TItemMus *> &itens = Prog()->Items();
    for (std::size_t i = 0; i < itens.size(); ++i) {
        TObservavel *item = itens[i]->Item;
        // Only songs ahead of the first break start this block. It takes in all that follows up to
        // that break, and from then on the list is no longer empty, so later songs don't open
        // another one.
        if (ExportarMusical && FXMLList.empty() && dynamic_cast<const TMusica *>(item))
            blocoMusical(QStringLiteral("0000"), i);
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item)) {
            if (ExportarComercial)
                blocoComercial(*bk);
            // A commercial break at 14:30 gives "143000C.xml" for its insertions and "143000M.xml"
            // for what follows it; the index i + 1 steps past the break itself, which would end
            // the block at once.
            if (ExportarMusical)
                blocoMusical(TTimeFormat::HoraMinutoComPontos(bk->Horario()), i + 1);
        } else if (const auto *bm = dynamic_cast<const TBreakMus *>(item); bm && ExportarMusical) {
            blocoMusical(TTimeFormat::HoraMinutoComPontos(bm->Horario()), i + 1);
        }
    }
}

// A failure is logged and counted, and the work goes on with the next block or folder, so one
// unreachable destination does not keep the files from the others.
void TKLAudioExportacao::salvarBlocos()
{
    EscreverLog(QStringLiteral("Salvando arquivos..."));
    int falhas = m_repetidos;
    const QString dia = Prog()->Data().toString(QStringLiteral("yyyyMMdd"));
    for (const QString &p : PastasDestino.split(u',', Qt::SkipEmptyParts)) {
        if (p.trimmed().isEmpty())
            continue;
        const QString pasta = ComDelimitador(p.trimmed()) + dia;
        QString local;
        try {
            // The mapped path is used for the disk only; the log lines about folders and files
            // show the path as it was configured.
            local = TMapeamentoCaminhos::CaminhoDoParametro(pasta, ParametroPastasDestino);
        } catch (const EError &e) {
            EscreverLog(QStringLiteral("ERRO: ") + e.message());
            ++falhas;
            continue;
        }
        if (!QDir().mkpath(local)) {
            EscreverLog(QStringLiteral("Não foi possível acessar/criar pasta: ") + pasta);
            ++falhas;
            continue;
        }
        for (const TBloco &bloco : FXMLList) {
            // Lets the window repaint and respond during a long save. Other handlers can run at
            // this point, and none of them may change FXMLList while the loop is reading it.
            QCoreApplication::processEvents();
            if (bloco.XML.isEmpty()) {
                EscreverLog(QStringLiteral("ERRO: Documento vazio: ") + bloco.Nome);
                continue;
            }
            QSaveFile f(QDir(local).filePath(bloco.Nome));
            // QSaveFile writes to a temporary file and puts it in place on commit, so a failed
            // write leaves any earlier block of that name intact. The byte count is compared to
            // catch a partial write.
            if (!f.open(QIODevice::WriteOnly) || f.write(bloco.XML) != bloco.XML.size() || !f.commit()) {
                EscreverLog(QStringLiteral("Não foi possível salvar: ") + ComDelimitador(pasta) + bloco.Nome);
                ++falhas;
            }
        }
    }
    // A run that did not write everything ends with an error line, not the success line.
    if (falhas > 0)
        EscreverLog(QStringLiteral("Erro: %1 pasta(s) ou bloco(s) não foram salvos.").arg(falhas));
    else
        EscreverLog(QStringLiteral("Exportação realizada com sucesso!"));
}

void TKLAudioExportacao::DoExecutar()
{
    // Logged before the base class does its part, so the dialog's findings open the log of the
    // run.
    for (const QString &linha : std::as_const(LogPreparacao))
        EscreverLog(linha);
    TRadioExp::DoExecutar();
    FXMLList.clear();
    MontarBlocos();
    salvarBlocos();
}
