#pragma once

// The music models (hour templates) of the company: the list of models ("dspModelo"), the items
// of one model ("dspItenModelo"), the model a date's weekday names in the settings
// ("ModeloMusicalDomingo" ... "ModeloMusicalSabado") and the display text of a model item.
//
//   TDmModelo modelos;
//   modelos.OpenLookups();
//   const QString id = modelos.DiaSemanaModelo(QDate(2026, 12, 21)); // empty: none

#include "ModeloItens.h"

#include "core/CustomDM.h"

#include "base/DateTime.h"

#include <QDate>

#include <QHash>
#include <QMap>

#include <optional>

class TDmModelo : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmModelo(QObject *owner = nullptr);

    TQueryDataSet *cdsModelo = nullptr;
    TQueryDataSet *cdsItenModelo = nullptr;

    void OpenLookups() override;
    void CarregarItensModelo(const QString &codigoModelo);
    // The model id of the date's weekday setting; empty when it names no model of cdsModelo.
    QString DiaSemanaModelo(const QDate &data) const;
    void CompanyChanged(bool &destroy) override { destroy = true; }

    // The model's items as rows (DESC_ITEM in descricaoCalc, a break's length in tempoCalc).
    TProgMusDia Itens() const;
    // The model operations: each inserts in front of the item at `atual` (an index of Itens();
    // on a header, at the end of the hour before) and leaves the change pending in
    // cdsItenModelo; a rule the new item breaks raises EValidationError and changes nothing.
    // They return the index of the last item inserted.
    int InserirMusica(int atual, const QString &id, const QString &interprete, const QString &nome);
    int InserirEspacoMusica(int atual, const QString &perfilId, const QString &perfilDescricao, int qtd);
    int InserirBreak(int atual, const QString &horario, std::int64_t tempo);
    void EditarBreak(int indice, const QString &horario, std::int64_t tempo);
    int InserirComentario(int atual, const QString &texto);
    void EditarComentario(int indice, const QString &texto);
    int InserirLocucao(int atual, const QString &texto);
    int InserirPedidoOuvinte(int atual, int qtd);
    int InserirLinha(int atual);
    int InserirItemPrograma(int atual, const QString &itemId, const QString &programa, int qtd,
                            const QString &descricao);
    int InserirSincronismoAproximado(int atual, const QString &horario);
    int InserirSincronismoExato(int atual, const QString &horario);
    int InserirComandoEspecifico(int atual, const QString &horario, const QString &comando);
    bool MoverItemParaCima(int &indice) { return mover(indice, true); }
    bool MoverItemParaBaixo(int &indice) { return mover(indice, false); }
    // Deletes the items of the indexes; an hour header is refused ("Você não pode excluir este
    // item!") and nothing goes.
    void Excluir(const std::vector<int> &indices);
    void Copiar(const std::vector<int> &indices) { m_copiados = ModeloItens::Copiar(Itens(), indices); }
    bool PodeColar() const { return !m_copiados.empty(); }
    int Colar(int atual);
    // Sends the pending changes; when the server refuses any, all are cancelled and the count
    // of refused rows is returned.
    int Salvar();
    bool TemAlteracoes() const { return cdsItenModelo->Active() && cdsItenModelo->ChangeCount() > 0; }
    QString CodigoModelo() const;
    // Writes the rows into cdsItenModelo as pending changes (rows absent are deleted).
    void EscreverItens(const TProgMusDia &itens) { escrever(itens); }

private:
    int inserir(int atual, const ModeloItens::TNovoItem &novo, int qtd = 1);
    bool mover(int &indice, bool paraCima);
    void escrever(const TProgMusDia &itens);
    std::vector<ModeloItens::TItemCopiado> m_copiados;
    // The joined texts of the songs, profiles and program items the rows name ("M", "U" or "I"
    // and the id), from the rows read and the ones inserted: a row inserted here has no joined
    // columns until the model is read again, and shows them from here meanwhile.
    mutable QHash<QString, std::pair<QString, QString>> m_textos;
};

// The counts of the information dialog over the hours [de, ate] by code ("H", "U", "B", "O",
// "C", "I", "L"; fixed songs and the other codes are not counted).
QMap<char, int> ContarItensModelo(const TProgMusDia &itens, int de, int ate);
// The answer of the count question: a non-number is 0; above 30 `excedeu` is set and it is 0.
int QuantidadeModelo(const QString &texto, bool *excedeu = nullptr);
// The breaks of a commercial break list ("HHMM..." texts) written into the model, each right
// after its hour's header, in ascending time within the hour; a time the model already has as a
// break is skipped; a missing hour raises "Hora %d não encontrada no modelo" (the breaks
// written before stay). Returns how many were written.
int ImportarBreaksModelo(TProgMusDia &itens, const QStringList &horas);

// The setting holding the model of a date's weekday.
QString ModeloParametroDoDia(const QDate &data);

// DESC_ITEM of a model item: the text of its code, `dado` the text the inserting operation
// gives (empty: none).
struct TItemModeloTexto
{
    char codigo = 'E';
    int hora = 0;
    QString descricao, dado;
    std::optional<TDateTime> horario;
    QString musicaId, musicaInterprete, musicaNome;
    QString itemId, itemPrograma, itemDescricao;
    QString perfilDescricao;
};
QString ModeloDescItem(const TItemModeloTexto &item);
