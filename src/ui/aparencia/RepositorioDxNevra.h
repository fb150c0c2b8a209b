#pragma once

// TDmRepositorioDxNevra holds the program's editor presets by name: image combos (a description
// and a stored value per entry, "[ Todos ]" with no value where a filter offers "all"), fixed
// lists, the companies of the user, and the frames mask (a time code in frames, validated and
// rewritten in its canonical form), with the two group-row styles of the account categories.
// One instance lives for the whole process.
//
//   GetRepositorioDxNevra().Aplicar(QStringLiteral("cxEditRepositoryComboBoxItemUF"), *comboUF);
//   field.SetAsString(TDmRepositorioDxNevra::NormalizarFrames(edit->text()));   // "Formato inválido"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

class QComboBox;
class TDataSet;

enum class TTipoItemRepositorio { tirImageCombo, tirListaFixa, tirMascaraFrames };

struct TEntradaRepositorio
{
    QString descricao;
    QVariant valor; // invalid: no value (the "[ Todos ]" entry)
};

struct TItemRepositorio
{
    QString nome;
    TTipoItemRepositorio tipo = TTipoItemRepositorio::tirImageCombo;
    int linhas = 8; // drop-down rows
    bool deleteLimpa = false; // Delete clears the value
    bool maiusculas = false; // typed text goes upper case
    QList<TEntradaRepositorio> entradas;
};

struct TEstiloRepositorio
{
    QColor fundo;
    QColor texto;
    QFont fonte;
};

class TDmRepositorioDxNevra
{
public:
    TDmRepositorioDxNevra();

    QStringList Itens() const;
    // The preset of that name; EError "Item de repositório não encontrado: %s" otherwise.
    const TItemRepositorio &Item(const QString &nome) const;
    // Fills a combo with the entries of a list or image-combo preset (texts, values as item
    // data), its drop-down rows and, for an upper-case list, an upper-case editor.
    void Aplicar(const QString &nome, QComboBox &combo) const;

    // Adds one entry per company of the user (description NOME, value CODIGO), in data-set
    // order, without clearing: the main window calls it once.
    void CarregarEmpresasDoUsuario(TDataSet &empresas);

    // The frames mask: a time code converted to frames and back; a text that is no time code
    // raises EValidationError "Formato inválido".
    static QString NormalizarFrames(const QString &texto);

    TEstiloRepositorio cxStyleCategoriaContaGrupo;
    TEstiloRepositorio cxStyleCategoriaContaGrupoValorNegativo;

private:
    std::map<QString, TItemRepositorio> m_itens;
};

TDmRepositorioDxNevra &GetRepositorioDxNevra();
