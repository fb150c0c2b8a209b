#include "ProgMus.h"

#include "core/CustomDM.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

TItemMus::TItemMus(int hora, int posicao, TObservavel *item, bool ownItem)
    : FOwnItem(ownItem), Hora(hora), Posicao(posicao), Item(item)
{
}

TItemMus::~TItemMus()
{
    if (FOwnItem)
        delete Item;
}

void TItemMus::SubstituirItem(TObservavel *item)
{
    if (FOwnItem)
        delete Item;
    Item = item;
    FOwnItem = false;
}

void TProgMus::LogarItensProgramasSemArquivo(QStringList &log) const
{
    for (const auto &i : Items)
        if (const auto *p = dynamic_cast<const TItemPrograma *>(i->Item); p && p->Arquivo.trimmed().isEmpty())
            log << QStringLiteral("- Sem Arquivo: %1 (%2) %3 %4").arg(i->Hora).arg(i->Posicao).arg(p->Programa, p->Descricao);
}

void TProgMus::LogarMusicasSemArquivo(QStringList &log) const
{
    for (const auto &i : Items)
        if (const auto *m = dynamic_cast<const TMusica *>(i->Item); m && m->FArquivo.trimmed().isEmpty())
            log << QStringLiteral("- Música sem Arquivo: %1 (%2) %3 %4").arg(i->Hora).arg(i->Posicao).arg(m->FInterprete, m->FNome);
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

TDateTime progMusHorario(const TDataSet &ds)
{
    const TField &f = ds.FieldByName(QStringLiteral("HORARIO"));
    return f.IsNull() ? TDateTime() : TDateTime(f.AsDateTime().value() - double(f.AsDateTime().days()));
}

// The day's rows as the exporters read them; the fields come from the server's packet.
class TProgMusExportacaoDM : public TCustomDM
{
public:
    TProgMusExportacaoDM() { cdsMusical = &AddDataSet(QStringLiteral("cdsMusical"), QStringLiteral("dspMusical")); }
    TQueryDataSet *cdsMusical = nullptr;
};

} // namespace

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
    if (!prog.Data().isValid() || prog.Data() == QDate(1899, 12, 30))
        throw EError(QStringLiteral("Programação sem data!"));
    TProgMusExportacaoDM dm;
    TQueryDataSet &ds = *dm.cdsMusical;
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(prog.Data())));
    ds.Open();
    const TParamManager &params = GetParamManager();
    const QString prefixo = params.HasParam(QStringLiteral("PrefixoArquivoLocucao"))
                                ? params.GetParamValue(QStringLiteral("PrefixoArquivoLocucao")).toString()
                                : QString();
    Montar(prog, ds, prefixo);
}
