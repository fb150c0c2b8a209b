/*
 * Edits the hour templates: a list of models and the rows of the one model loaded at a time. An
 * edit copies the rows out with Itens(), changes the copy through the position and insertion
 * helpers, and hands it to escrever(), which turns the difference into pending dataset changes; an
 * exception on the way therefore leaves the dataset as it was. Salvar() later sends the pending
 * changes or cancels them. CarregarItensModelo() has to run before rows can be edited, and
 * OpenLookups() before DiaSemanaModelo().
 */
#include "ModeloData.h"

#include "core/ParamManager.h"

#include "base/Guid.h"

#include <array>
#include <tuple>

namespace {

// An absent time gives an empty string, so item texts can be built without testing the optional
// first.
QString modeloHorarioTexto(const std::optional<TDateTime> &h)
{
    return h ? h->time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

QString ModeloParametroDoDia(const QDate &data)
{
    // Sunday comes first because Qt numbers Monday 1 to Sunday 7 and the modulo turns 7 into 0.
    // 2026-12-21 is a Monday: 1 % 7 = 1 picks "Segunda" and the name becomes
    // "ModeloMusicalSegunda". The spellings are part of the setting names, so they stay without
    // accents.
    static const std::array<const char *, 7> dias = {"Domingo", "Segunda", "Terca", "Quarta",
                                                     "Quinta",  "Sexta",   "Sabado"};
    return QStringLiteral("ModeloMusical") + QLatin1String(dias[std::size_t(data.dayOfWeek() % 7)]);
}

TDmModelo::TDmModelo(QObject *owner) : TCustomDM(owner)
{
    cdsModelo = &AddDataSet(QStringLiteral("cdsModelo"), QStringLiteral("dspModelo"));
    cdsItenModelo = &AddDataSet(QStringLiteral("cdsItenModelo"), QStringLiteral("dspItenModelo"));
    // The parameter has to exist before CarregarItensModelo() sets it and before the new-record
    // handler below reads it.
    cdsItenModelo->Params().CreateParam(TFieldType::ftString, QStringLiteral("CODMODELO"));
    cdsModelo->OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create()); };
    // Runs on the Append() in escrever(), which sets no CODIGOMODELO itself. Without this handler
    // an inserted row would not be tied to the loaded model.
    cdsItenModelo->OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("CODIGOMODELO"))
            .SetAsString(cdsItenModelo->Params().ParamByName(QStringLiteral("CODMODELO")).Value().toString());
    };
    SetDataSet(cdsModelo);
}

void TDmModelo::OpenLookups()
{
    if (!cdsModelo->Active())
        cdsModelo->Open();
}

// The parameter is set while the dataset is closed so that Open() fetches the rows of the new
// model.
void TDmModelo::CarregarItensModelo(const QString &codigoModelo)
{
    cdsItenModelo->Close();
    cdsItenModelo->Params().ParamByName(QStringLiteral("CODMODELO")).SetValue(TVariant(codigoModelo));
    cdsItenModelo->Open();
    // Every model gets its 24 headers and positions without gaps (a new one has no rows at
    // all); the repairs go with the next save.
    TProgMusDia itens = Itens();
    // The null date is passed because a model belongs to no calendar day. Rows repaired here
    // become pending changes, so TemAlteracoes() can be true right after loading, before the user
    // has touched anything.
    TProgMusPosicoes::VerificarHorasPosicoes(itens, QDate());
    escrever(itens);
}

QString TDmModelo::DiaSemanaModelo(const QDate &data) const
{
    // The lookup below searches the loaded list, so OpenLookups() must have run. The check exists
    // in debug builds only.
    Q_ASSERT_X(cdsModelo->Active(), "ModeloData", "models not open");
    const QString nome = ModeloParametroDoDia(data);
    const QString id =
        GetParamManager().HasParam(nome) ? GetParamManager().GetParamValue(nome).toString().trimmed() : QString();
    if (id.isEmpty())
        return QString();
    // Searching in a clone keeps the current row of cdsModelo where it is. A setting that still
    // names a model no longer in the list fails the Locate and gives an empty result.
    TQueryDataSet clone;
    clone.CloneCursor(*cdsModelo, true);
    return clone.Locate(QStringLiteral("CODIGO"), TVariant(id)) ? id : QString();
}

// Picks the text by the item's code: 'B' at 08:15 gives "Break 08:15:00", 'H' with hour 8 gives
// "Hora 8". Codes without a case, such as 'E' for a plain line, give an empty text.
QString ModeloDescItem(const TItemModeloTexto &i)
{
    const QString h = modeloHorarioTexto(i.horario);
    switch (i.codigo) {
    case '=': return QStringLiteral("Sincronismo Exato %1").arg(h);
    case 'A': return QStringLiteral("Sincronismo Aproximado %1").arg(h);
    case 'B': return QStringLiteral("Break %1").arg(h);
    case 'C': return i.descricao;
    case 'H': return QStringLiteral("Hora ") + QString::number(i.hora);
    case 'I':
        // The missing id is tested before `dado`, so the deleted mark wins over a text that was
        // supplied.
        if (i.itemId.isEmpty())
            return QStringLiteral("<< Item Excluído >>");
        return !i.dado.isEmpty() ? i.dado : QStringLiteral("%1 - %2").arg(i.itemPrograma, i.itemDescricao);
    case 'K': return i.descricao + QStringLiteral(" - ") + h;
    case 'L': return QStringLiteral("Locução: ") + i.descricao;
    case 'M':
        if (i.musicaId.isEmpty())
            return QStringLiteral("<< Música Excluída >>");
        // The two-argument arg() replaces both places in one pass, so a "%2" inside the
        // performer's name is not taken for a placeholder.
        return !i.dado.isEmpty() ? i.dado : QStringLiteral("%1 - %2").arg(i.musicaInterprete, i.musicaNome);
    case 'O': return QStringLiteral("Música - Pedido do Ouvinte");
    case 'U': return QStringLiteral("Música - %1").arg(!i.dado.isEmpty() ? i.dado : i.perfilDescricao);
    default: return QString();
    }
}

namespace {

// A column that is absent and one that is null both read as empty, so callers need not tell them
// apart.
QString modeloDataTexto(const TDataSet &ds, const char *campo)
{
    const TField *f = ds.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Stores an empty text as null, the counterpart of modeloDataTexto(), which reads null back as
// empty. FieldByName() is used here because the column must exist when writing.
void modeloDataDefinir(TDataSet &ds, const char *campo, const QString &valor)
{
    TField &f = ds.FieldByName(QString::fromLatin1(campo));
    if (valor.isEmpty())
        f.Clear();
    else
        f.SetAsString(valor);
}

} // namespace

// Builds the rows from the dataset as it stands, pending changes included, and returns an
// independent copy in position order. With no model open the list is empty. The indexes the
// editing methods take refer to this order.
TProgMusDia TDmModelo::Itens() const
{
    TProgMusDia out;
    if (!cdsItenModelo->Active())
        return out;
    // A row's joined texts, or those its song, profile or item showed before.
    const auto textos = [this](const QString &chave, QString &a, QString &b) {
        if (!a.isEmpty() || !b.isEmpty())
            m_textos[chave] = {a, b};
        else if (const auto it = m_textos.constFind(chave); it != m_textos.cend())
            std::tie(a, b) = *it;
    };
    // The clone has its own cursor, so reading the rows does not move the current record of
    // cdsItenModelo.
    TQueryDataSet clone;
    clone.CloneCursor(*cdsItenModelo, true);
    for (clone.First(); !clone.Eof(); clone.Next()) {
        TProgMusLinha l;
        l.id = modeloDataTexto(clone, "ID");
        l.hora = int(clone.FieldByName(QStringLiteral("HORA")).AsInteger());
        l.posicao = int(clone.FieldByName(QStringLiteral("POSICAO")).AsInteger());
        const QString c = modeloDataTexto(clone, "CODIGO");
        // A row without a code is treated as a plain line, 'E'.
        l.codigo = c.isEmpty() ? 'E' : char(c.at(0).toLatin1());
        l.descricao = modeloDataTexto(clone, "DESCRICAO");
        l.musicaId = modeloDataTexto(clone, "MUSICA_ID");
        l.itemId = modeloDataTexto(clone, "ITEM_ID");
        l.perfil = modeloDataTexto(clone, "PERFIL_ID");
        if (const TField *h = clone.FindField(QStringLiteral("HORARIO")); h && !h->IsNull())
            l.horario = h->AsDateTime();
        if (const TField *t = clone.FindField(QStringLiteral("TEMPO")); t && !t->IsNull())
            l.tempo = t->AsInteger();
        l.interprete = modeloDataTexto(clone, "MUSICA_INTERPRETE");
        l.nome = modeloDataTexto(clone, "MUSICA_NOME");
        l.perfilDescricao = modeloDataTexto(clone, "PERFIL_DESCRICAO");
        QString programa = modeloDataTexto(clone, "ITEM_PROGRAMA"), item = modeloDataTexto(clone, "ITEM_DESCRICAO");
        // The prefix keeps a song, a profile and a program item with the same id apart in
        // m_textos.
        if (!l.musicaId.isEmpty())
            textos(QStringLiteral("M") + l.musicaId, l.interprete, l.nome);
        if (!l.perfil.isEmpty()) {
            QString nada;
            textos(QStringLiteral("U") + l.perfil, l.perfilDescricao, nada);
        }
        if (!l.itemId.isEmpty())
            textos(QStringLiteral("I") + l.itemId, programa, item);
        // `dado` stays empty here, so songs, profiles and items are described from the joined or
        // remembered texts.
        TItemModeloTexto t;
        t.codigo = l.codigo;
        t.hora = l.hora;
        t.descricao = l.descricao;
        t.horario = l.horario;
        t.musicaId = l.musicaId;
        t.musicaInterprete = l.interprete;
        t.musicaNome = l.nome;
        t.itemId = l.itemId;
        t.itemPrograma = programa;
        t.itemDescricao = item;
        t.perfilDescricao = l.perfilDescricao;
        l.descricaoCalc = ModeloDescItem(t);
        if (l.codigo == 'B')
            l.tempoCalc = l.tempo;
        out.push_back(std::move(l));
    }
    // Rows appended by escrever() need not lie in position order in the dataset, so the list is
    // sorted before indexes are taken from it.
    TProgMusPosicoes::Ordenar(out);
    return out;
}

// Reads the parameter set by CarregarItensModelo(), the same value new rows receive as
// CODIGOMODELO.
QString TDmModelo::CodigoModelo() const
{
    return cdsItenModelo->Params().ParamByName(QStringLiteral("CODMODELO")).Value().toString();
}

// Brings the dataset in line with the list: records whose id is absent are deleted, then rows
// marked `alterada` are added or updated. A row changed without that mark is skipped, so whoever
// edits a row must set it.
void TDmModelo::escrever(const TProgMusDia &itens)
{
    QSet<QString> ficam;
    for (const TProgMusLinha &l : itens)
        ficam.insert(l.id);
    // Delete() leaves the cursor on the following record, so Next() is called only when the record
    // stays; calling it after a deletion too would skip one.
    for (cdsItenModelo->First(); !cdsItenModelo->Eof();)
        if (!ficam.contains(cdsItenModelo->FieldByName(QStringLiteral("ID")).AsString()))
            cdsItenModelo->Delete();
        else
            cdsItenModelo->Next();
    for (const TProgMusLinha &l : itens) {
        if (!l.alterada)
            continue;
        // An id the dataset does not know yet is kept for the new record; a row without id gets a
        // fresh one.
        if (l.id.isEmpty() || !cdsItenModelo->Locate(QStringLiteral("ID"), TVariant(l.id))) {
            cdsItenModelo->Append();
            cdsItenModelo->FieldByName(QStringLiteral("ID")).SetAsString(l.id.isEmpty() ? Guid::create() : l.id);
        } else {
            cdsItenModelo->Edit();
        }
        cdsItenModelo->FieldByName(QStringLiteral("HORA")).SetAsInteger(l.hora);
        cdsItenModelo->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(l.posicao);
        cdsItenModelo->FieldByName(QStringLiteral("CODIGO")).SetAsString(QString(QLatin1Char(l.codigo)));
        modeloDataDefinir(*cdsItenModelo, "DESCRICAO", l.descricao);
        modeloDataDefinir(*cdsItenModelo, "MUSICA_ID", l.musicaId);
        modeloDataDefinir(*cdsItenModelo, "ITEM_ID", l.itemId);
        modeloDataDefinir(*cdsItenModelo, "PERFIL_ID", l.perfil);
        if (l.horario)
            cdsItenModelo->FieldByName(QStringLiteral("HORARIO")).SetAsDateTime(*l.horario);
        else
            cdsItenModelo->FieldByName(QStringLiteral("HORARIO")).Clear();
        cdsItenModelo->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(l.tempo);
        cdsItenModelo->Post();
    }
}

// A quantity of zero or less changes nothing and returns the index as it came. Otherwise the
// helper works on the copy, and escrever() is reached only if it raised no error.
int TDmModelo::inserir(int atual, const ModeloItens::TNovoItem &novo, int qtd)
{
    if (qtd <= 0)
        return atual;
    TProgMusDia itens = Itens();
    ModeloItens::Inserir(itens, atual, novo, qtd);
    escrever(itens);
    return atual;
}

int TDmModelo::InserirMusica(int atual, const QString &id, const QString &interprete, const QString &nome)
{
    // Remembered before inserting, because Itens() will find no joined performer and name for the
    // new row.
    m_textos[QStringLiteral("M") + id] = {interprete, nome};
    return inserir(atual, {'M', id, {}, QStringLiteral("%1 - %2").arg(interprete, nome), 0});
}

int TDmModelo::InserirEspacoMusica(int atual, const QString &perfilId, const QString &perfilDescricao, int qtd)
{
    m_textos[QStringLiteral("U") + perfilId] = {perfilDescricao, QString()};
    return inserir(atual, {'U', perfilId, {}, QStringLiteral("Música - ") + perfilDescricao, 0}, qtd);
}

int TDmModelo::InserirBreak(int atual, const QString &horario, std::int64_t tempo)
{
    // The second member of the new item depends on the code: an id for 'M', 'U' and 'I', a time
    // text for 'B', 'A', '=' and 'K', free text for 'C' and 'L'.
    return inserir(atual, {'B', horario, {}, {}, tempo});
}

void TDmModelo::EditarBreak(int indice, const QString &horario, std::int64_t tempo)
{
    TProgMusDia itens = Itens();
    TProgMusLinha &l = itens.at(std::size_t(indice));
    const TProgMusLinha antes = l;
    // 30 December 1899 is day zero of TDateTime, so the value stands for a time of day without a
    // date.
    l.horario = TDateTime::compose(QDate(1899, 12, 30), QTime::fromString(horario, QStringLiteral("HH:mm:ss")));
    l.tempo = tempo;
    l.alterada = true;
    // `l` refers into `itens`, so the check sees the list with the edited break already in it. It
    // runs before escrever(): an error here discards only the copy.
    TProgMusValidacao::AntesGravar(l, false, itens, {}, TProgMusRegras{true, {}});
    escrever(itens);
}

int TDmModelo::InserirComentario(int atual, const QString &texto)
{
    return inserir(atual, {'C', texto, {}, {}, 0});
}

void TDmModelo::EditarComentario(int indice, const QString &texto)
{
    TProgMusDia itens = Itens();
    TProgMusLinha &l = itens.at(std::size_t(indice));
    l.descricao = texto;
    l.alterada = true;
    escrever(itens);
}

int TDmModelo::InserirLocucao(int atual, const QString &texto)
{
    return inserir(atual, {'L', texto, {}, {}, 0});
}

int TDmModelo::InserirPedidoOuvinte(int atual, int qtd)
{
    return inserir(atual, {'O', {}, {}, {}, 0}, qtd);
}

int TDmModelo::InserirLinha(int atual)
{
    return inserir(atual, {'E', {}, {}, {}, 0});
}

int TDmModelo::InserirItemPrograma(int atual, const QString &itemId, const QString &programa, int qtd,
                                   const QString &descricao)
{
    m_textos[QStringLiteral("I") + itemId] = {programa, descricao};
    return inserir(atual, {'I', itemId, {}, QStringLiteral("%1 - %2").arg(programa, descricao), 0}, qtd);
}

int TDmModelo::InserirSincronismoAproximado(int atual, const QString &horario)
{
    return inserir(atual, {'A', horario, {}, {}, 0});
}

int TDmModelo::InserirSincronismoExato(int atual, const QString &horario)
{
    return inserir(atual, {'=', horario, {}, {}, 0});
}

int TDmModelo::InserirComandoEspecifico(int atual, const QString &horario, const QString &comando)
{
    return inserir(atual, {'K', horario, comando, {}, 0});
}

bool TDmModelo::mover(int &indice, bool paraCima)
{
    TProgMusDia itens = Itens();
    if (!TProgMusPosicoes::MoverItem(itens, indice, paraCima))
        return false;
    escrever(itens);
    return true;
}

// Collects ids first because indexes would shift once rows are removed. A header among the indexes
// raises the error before anything is erased, so the selection goes as a whole or not at all.
void TDmModelo::Excluir(const std::vector<int> &indices)
{
    TProgMusDia itens = Itens();
    QSet<QString> sair;
    QSet<int> horas;
    for (int i : indices) {
        const TProgMusLinha &l = itens.at(std::size_t(i));
        if (l.codigo == 'H')
            throw EValidationError(QStringLiteral("Você não pode excluir este item!"));
        sair.insert(l.id);
        horas.insert(l.hora);
    }
    std::erase_if(itens, [&](const TProgMusLinha &l) { return sair.contains(l.id); });
    // The set holds each affected hour once, so three rows deleted from hour 8 lead to one
    // renumbering of it.
    for (int h : std::as_const(horas))
        if (TProgMusPosicoes::Localizar(itens, h, 0) >= 0)
            TProgMusPosicoes::RecalcularPosicaoHora(itens, h, 0);
    escrever(itens);
}

int TDmModelo::Colar(int atual)
{
    TProgMusDia itens = Itens();
    ModeloItens::Colar(itens, atual, m_copiados);
    escrever(itens);
    return atual;
}

int TDmModelo::Salvar()
{
    if (!TemAlteracoes())
        return 0;
    int recusados = 0;
    try {
        // -1 sets no limit on errors, so one refused row does not stop the others from being
        // tried.
        recusados = cdsItenModelo->ApplyUpdates(-1);
    } catch (const EValidationError &) {
        // At least 1 is reported, so the changes are cancelled and the caller learns of the
        // failure even if the change count is 0.
        recusados = std::max(1, cdsItenModelo->ChangeCount());
    }
    if (recusados > 0)
        cdsItenModelo->CancelUpdates();
    return recusados;
}

QMap<char, int> ContarItensModelo(const TProgMusDia &itens, int de, int ate)
{
    QMap<char, int> n;
    // The zero entries also serve as the filter: the loop counts a code only if it is already a
    // key. They let the caller show 0 for a code that does not occur.
    for (char c : {'H', 'U', 'B', 'O', 'C', 'I', 'L'})
        n[c] = 0;
    for (const TProgMusLinha &l : itens)
        if (l.hora >= de && l.hora <= ate && n.contains(l.codigo))
            ++n[l.codigo];
    return n;
}

// "30" gives 30, "31" gives 0 with `excedeu` set, "abc" gives 0 with it cleared. Negative numbers
// pass through, so callers test for n > 0.
int QuantidadeModelo(const QString &texto, bool *excedeu)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (excedeu)
        *excedeu = ok && n > 30;
    return !ok || n > 30 ? 0 : n;
}

int ImportarBreaksModelo(TProgMusDia &itens, const QStringList &horas)
{
    QStringList ordenadas = horas;
    // With fixed-width "HHMM" texts, alphabetical order is time order.
    std::sort(ordenadas.begin(), ordenadas.end());
    int escritos = 0;
    // Backwards, each right after its hour's header: an hour's breaks end up in ascending order.
    for (auto it = ordenadas.crbegin(); it != ordenadas.crend(); ++it) {
        // "0815" gives hour 8 and minute 15.
        const int hora = it->mid(0, 2).toInt(), minuto = it->mid(2, 2).toInt();
        const QTime t(hora, minuto, 0);
        bool existe = false;
        // The list is scanned anew for each text, so rows inserted earlier in this call are
        // compared as well.
        for (const TProgMusLinha &l : itens)
            existe = existe || (l.codigo == 'B' && l.horario && l.horario->time() == t);
        if (existe)
            continue;
        const int cabecalho = TProgMusPosicoes::Localizar(itens, hora, 0);
        if (cabecalho < 0 || itens[std::size_t(cabecalho)].codigo != 'H')
            throw EValidationError(QStringLiteral("Hora %1 não encontrada no modelo").arg(hora));
        // The row after the header; an empty last hour has none and the break is its first item.
        int atual = cabecalho + 1;
        ModeloItens::Inserir(itens, atual, {'B', t.toString(QStringLiteral("HH:mm:ss")), {}, {}, 0});
        ++escritos;
    }
    return escritos;
}
