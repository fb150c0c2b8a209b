#pragma once

// The Sagax media system's records: the content record of each song, commercial material or
// program-item file (its code in Sagax, producer, type, class, dates and flags, its state and
// media path, which Sagax sets), the producers, content types and classes, the production
// managers, the contents not aired since a date and the contents an export looks its items up
// in. The content's rules run on the client (the linked flags, the checks before a post) and
// the server repeats the link checks.
//
//   TSagaxDM dm;
//   dm.cdsConteudo->GetRecordsByField(dm.cdsConteudo->FieldByName("MUSICA_ID"), musica);
//   dm.ReproduzirConteudo();          // plays it through the Sagax streaming service

#include "core/CustomDM.h"

#include "base/DateTime.h"

#include <functional>

class TDmLogClient;
class TLoggedComponent;
class TProgramacao;

namespace SagaxIds {
inline const QString Etere = QStringLiteral("{E1771AA6-94E8-44B1-B2A5-1BBD0940D0D3}");
inline const QString Playbox = QStringLiteral("{D411F425-9AAB-402E-886F-D423072625E3}");
} // namespace SagaxIds

class TSagaxDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSagaxDM(QObject *owner = nullptr);

    TQueryDataSet *cdsSagaxProdutora = nullptr;
    TQueryDataSet *cdsSagaxTipo = nullptr;
    TQueryDataSet *cdsSagaxClasse = nullptr;
    TQueryDataSet *cdsSagaxProdutores = nullptr; // the production managers
    TQueryDataSet *cdsConteudo = nullptr;
    TQueryDataSet *cdsConteudoNaoUtilizado = nullptr;
    TQueryDataSet *cdsSagaxExportacao = nullptr;

    void OpenLookups() override;

    // The item editor this module serves: its content follows the item's main data set as a
    // detail (materials' texts by MATERIAL_ID, songs by MUSICA_ID, program-item files by
    // ARQUIVO_ID) and is stored with it, as is the server log. An item being edited has its
    // content fetched; one being inserted gets a new content at once. At most one is set.
    enum class TItem { Nenhum, Material, Musica, ItemPrograma };
    void SetMaterial(TCustomDM *material) { vincular(TItem::Material, material); }
    void SetMusica(TCustomDM *musica) { vincular(TItem::Musica, musica); }
    void SetItemPrograma(TCustomDM *itemPrograma) { vincular(TItem::ItemPrograma, itemPrograma); }
    TItem Item() const { return m_item; }
    TQueryDataSet *DataSetItem() const { return m_dataSetItem; }
    TDmLogClient *DmLog() const { return m_dmLog; }

    // Logs "Cancelado e substituído o conteúdo "<code>"." under the item's id (kept 365 days),
    // deletes the current content and inserts a new one; only for a material or a song.
    void CancelarESubstituir();

    // The Sagax producer of the current user (empty: none); the program reads the user's record,
    // tests replace it.
    std::function<QString()> ProdutoraDoUsuario;
    // Today, for the dates of a new content and the checks; tests replace it.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

    // Reopens the contents of the day's export; logs "Não há conteúdo Sagax disponível" when none.
    void CarregarConteudoParaExportacao(const QDate &dataExportacao);
    // Plays the current content through the Sagax streaming service (SAGAX_STREAMING_WS).
    void ReproduzirConteudo();

    // Deletes, and applies at once, the content whose `campo` is `chave` (none: nothing). A
    // refusal of the server raises its message, so the item is not deleted either.
    void ExcluirConteudoDe(const QString &campo, const QString &chave);

    // The check before the song's or material's own post: its duration may not change once the
    // content is produced (state other than "Novo").
    void ValidarTempoItem(bool tempoModificado) const;
    // Before a material's post: the content takes the material's client, and the moment of the
    // change when its description changed.
    void AtualizarConteudoDoMaterial(const QString &clienteId, bool descricaoModificada);

private:
    void novoConteudo(TDataSet &ds);
    void antesDePostar(TDataSet &ds);
    void vincular(TItem item, TCustomDM *dm);
    void antesDePostarItem(TDataSet &item);
    bool m_ligando = false;
    TItem m_item = TItem::Nenhum;
    TQueryDataSet *m_dataSetItem = nullptr;
    TDmLogClient *m_dmLog = nullptr;
};

// Whether an adapter id is one of the two Sagax adapters (the administration window asks it of
// the chosen adapter through its own TSagaxUtils::SistemaAutomacaoUsaSagax).
namespace TSagaxUtils {
bool UsaSagax(const QString &adapterId);
} // namespace TSagaxUtils

// The check before an export: every needed content that is on tape ("LTO") is logged, and the
// export stops when the block setting is on.
class TSagaxExportacaoValidador
{
public:
    TSagaxDM *Sagax = nullptr;
    bool BloquearExportacaoLTO = true;
    std::function<void(const QString &)> OnLog;
    std::function<void(const QString &)> Diagnostico;

    void Executar(const TProgramacao &programacao);
    bool InterromperExportacao() const { return m_emLTO && BloquearExportacaoLTO; }

private:
    bool m_emLTO = false;
};
