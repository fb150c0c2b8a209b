/*
 * Holds a catalogue of named choice lists for combo boxes, plus two styles for group rows. The
 * constructor fills the catalogue, Item looks up an entry by name and Aplicar copies it into a
 * combo. The company list starts empty and is filled from a data set, so CarregarEmpresasDoUsuario
 * has to run before that item is applied: combos filled earlier do not follow the change.
 */
#include "RepositorioDxNevra.h"

#include "base/Exceptions.h"
#include "core/TimeFormat.h"
#include "data/DataSet.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using T = TTipoItemRepositorio;

// The deleteLimpa and maiusculas flags are not parameters; an item that needs them is changed by
// the constructor before it joins the list.
TItemRepositorio item(const char *nome, T tipo, QList<TEntradaRepositorio> entradas, int linhas = 8)
{
    TItemRepositorio i;
    i.nome = QString::fromLatin1(nome);
    i.tipo = tipo;
    i.entradas = std::move(entradas);
    i.linhas = linhas;
    return i;
}

TEntradaRepositorio e(const char16_t *descricao, QVariant valor = {})
{
    return {QString::fromUtf16(descricao), std::move(valor)};
}

QVariant s(const char *texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

TDmRepositorioDxNevra::TDmRepositorioDxNevra()
{
    QList<TItemRepositorio> itens;
    itens << item(
        "cxEditRepositoryImageComboBoxItemSituacaoPremiado", T::tirImageCombo,
        {e(u"[ Todos ]"), e(u"Não entregue", 0), e(u"Entregue", 1), e(u"Vencido", 2), e(u"Cancelado", s("3"))});
    itens << item("cxEditRepositoryMaskItemFrames", T::tirMascaraFrames, {});
    itens << item("cxEditRepositoryImageComboBoxEmpresas", T::tirImageCombo, {}, 20);
    QList<TEntradaRepositorio> ritmo;
    for (int i = 1; i <= 9; ++i)
        ritmo.append({QString::number(i), QString::number(i)});
    TItemRepositorio r = item("cxEditRepositoryComboRitmo", T::tirListaFixa, ritmo, 9);
    r.deleteLimpa = true;
    itens << r;
    // The previous item received its own copy of the list, so adding this row affects only the
    // next one: 9 entries there, 10 here, matching their visible row counts.
    ritmo.prepend(e(u"[ Todos ]"));
    itens << item("cxEditRepositoryComboRitmoTodos", T::tirListaFixa, ritmo, 10);
    QList<TEntradaRepositorio> ufs;
    for (const char *uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                           "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"})
        ufs.append({QString::fromLatin1(uf), s(uf)});
    TItemRepositorio uf = item("cxEditRepositoryComboBoxItemUF", T::tirListaFixa, ufs, 16);
    uf.maiusculas = true;
    uf.deleteLimpa = true;
    itens << uf;
    itens << item("cxEditRepositoryImageComboBoxItemTipoExecucaoECAD", T::tirImageCombo,
                  {e(u"Ao Vivo", s("V")), e(u"Mecânica", s("M"))});
    itens << item("cxEditRepositoryImageComboBoxItemCategConta", T::tirImageCombo,
                  {e(u"Receita", s("R")), e(u"Despesa", s("D")), e(u"Transferência", s("T"))});
    itens << item("cxEditRepositoryImageComboBoxItemFinanceiroMovimentoTodos", T::tirImageCombo,
                  {e(u"[ Todos ]"), e(u"Contas a Pagar", s("D")), e(u"Contas a Receber", s("C"))});
    itens << item("cxEditRepositoryImageComboBoxItemFinanceiroMovimento", T::tirImageCombo,
                  {e(u"Contas a Pagar", s("D")), e(u"Contas a Receber", s("C"))});
    itens << item("cxEditRepositoryImageComboBoxItemTipoComissao", T::tirImageCombo,
                  {e(u"Proporcional à Meta", s("P")), e(u"Por Contrato", s("C")), e(u"Fixa", s("F"))});
    itens << item("cxEditRepositoryImageComboBoxItemCNAB", T::tirImageCombo,
                  {e(u"CNAB-400", s("400")), e(u"CNAB-240", s("240"))});
    // The key is copied from nome before the item is moved into the map. If two items shared a
    // name, emplace would keep the first.
    for (TItemRepositorio &i : itens)
        m_itens.emplace(i.nome, std::move(i));

    // Group rows of account categories: money green, bold Tahoma, black (or red) text.
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setBold(true);
    cxStyleCategoriaContaGrupo = {QColor(0xC0, 0xDC, 0xC0), Qt::black, fonte};
    cxStyleCategoriaContaGrupoValorNegativo = {QColor(0xC0, 0xDC, 0xC0), Qt::red, fonte};
}

QStringList TDmRepositorioDxNevra::Itens() const
{
    QStringList out;
    for (const auto &[nome, i] : m_itens)
        out.append(nome);
    return out;
}

// The reference points into the catalogue itself, so it shows companies loaded later. An unknown
// name raises an exception instead of giving an empty list.
const TItemRepositorio &TDmRepositorioDxNevra::Item(const QString &nome) const
{
    const auto it = m_itens.find(nome);
    if (it == m_itens.end())
        throw EError(QStringLiteral("Item de repositório não encontrado: %1").arg(nome));
    return it->second;
}

void TDmRepositorioDxNevra::Aplicar(const QString &nome, QComboBox &combo) const
{
    const TItemRepositorio &i = Item(nome);
    // Clearing first lets an item be applied again to the same combo without repeating its rows.
    combo.clear();
    for (const TEntradaRepositorio &entrada : i.entradas)
        combo.addItem(entrada.descricao, entrada.valor);
    combo.setMaxVisibleItems(i.linhas);
    combo.setProperty("deleteLimpa", i.deleteLimpa);
    if (i.maiusculas) {
        // A combo box has a line edit only while it is editable, so this must come before
        // lineEdit().
        combo.setEditable(true);
        QLineEdit *edit = combo.lineEdit();
        // textEdited is emitted for typing but not for setText, so the handler does not call
        // itself. setText moves the cursor to the end, hence the restore: typing "s" before "P"
        // gives "SP" with the cursor still at 1.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        });
    }
}

// Rows are appended to whatever the item already holds, with NOME as the caption and CODIGO,
// converted to text, as the value.
void TDmRepositorioDxNevra::CarregarEmpresasDoUsuario(TDataSet &empresas)
{
    TItemRepositorio &i = m_itens.at(QStringLiteral("cxEditRepositoryImageComboBoxEmpresas"));
    TField &nome = empresas.FieldByName(QStringLiteral("NOME"));
    TField &codigo = empresas.FieldByName(QStringLiteral("CODIGO"));
    for (int r = 0; r < empresas.RecordCount(); ++r)
        i.entradas.append({empresas.ValueAt(r, nome).toString(), empresas.ValueAt(r, codigo).toString()});
}

QString TDmRepositorioDxNevra::NormalizarFrames(const QString &texto)
{
    try {
        // Converting to frames and back gives equivalent inputs one spelling. Only a conversion
        // error becomes a validation error; other exceptions pass through unchanged.
        return TTimeFormat::FramesToTimeCode(TTimeFormat::TimeCodeToFrames(texto));
    } catch (const EConvertError &) {
        throw EValidationError(QStringLiteral("Formato inválido"));
    }
}

TDmRepositorioDxNevra &GetRepositorioDxNevra()
{
    // Built on first use and shared by all callers, so companies loaded through it are seen by
    // each of them.
    static TDmRepositorioDxNevra instance;
    return instance;
}
