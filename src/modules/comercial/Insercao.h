#pragma once

// One airing of a commercial material, a vignette or a filler at a place of a day's commercial
// schedule (TInsercao), and the ordered list breaks, editors and generators keep them in
// (TInsercaoList). The plain values are public fields named as the schedule's columns name
// them; the kind and the background colour go through setters because writing them has
// effects. Times are frames from midnight (TTimeFormat), 64-bit.
//
//   TInsercaoList lista(true);             // owns (frees) its insertions
//   auto *i = new TInsercao;
//   i->TituloID = titulo; i->Tempo = 30 * TTimeFormat::FramesPorSegundo();
//   lista.Add(i);
//   lista.DistribuirPorTituloID();         // spreads each title's insertions over the list

#include "ComercialTypes.h"
#include "LocutorBO.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TInsercao
{
public:
    TInsercao();
    TInsercao(const TInsercao &) = delete;
    TInsercao &operator=(const TInsercao &) = delete;

    bool AoVivo = false;
    QString Arquivo;
    bool CalhauDeTitulo = false;
    QString CalhauTema;
    TRegraChoqueRamo ChoqueRamo = rcrPermitirSeparado;
    QString ClienteNome;
    QString ClienteID;
    QString CodigoVinheta;
    QString ContratoID;
    QDate Data;
    bool Determinado = false;
    bool Fixo = false;
    QString FormatoID;
    std::int64_t Horario = 0;
    QString ID;
    // The insertion of the associated title while a day without breaks is generated; not owned.
    TInsercao *InsercaoAssociada = nullptr;
    QString MaterialDescricao;
    QString MaterialID;
    bool NaoColarVinheta = false;
    QString NumContrato;
    int Posicao = 0;
    TOrdemNoBreak Posicionamento = onbLivre;
    std::int64_t Previsao = 0;
    QString ProgramaID;
    QString ProgramaNome;
    QString Ramo2ID;
    QString Ramo3ID;
    QString RamoDescricao;
    QString RamoID;
    std::int64_t Tempo = 0;
    QString Titulo;
    QString TituloAssociado;
    bool TituloDisponivelParaCalhau = false;
    QString TituloID;
    int TituloPosicao = 0;

    // A number no other insertion of this process has, never stored nor copied: it names the
    // insertion to the clash check's worker, which works on copies.
    std::uint64_t Serial() const { return m_serial; }

    TLocutor &Locutor() { return m_locutor; }
    const TLocutor &Locutor() const { return m_locutor; }

    TTipoInsercao Tipo() const { return m_tipo; }
    // A new vignette kind names the client "Vinheta", "Vinheta Abre Break" or "Vinheta Fecha
    // Break"; setting the kind it already has changes nothing.
    void SetTipo(TTipoInsercao tipo);

    // Colours are 0x00BBGGRR. The assigned colour wins; else live, then opening/closing
    // contract insertions, then vignettes have their colour; everything else is white.
    std::uint32_t CorFundo() const;
    void SetCorFundo(std::uint32_t cor);
    bool CorCustomizada() const { return m_corCustomizada; }
    static constexpr std::uint32_t CorFonte() { return 0; }

    // The client's name, else the title.
    QString AsString() const;
    // A filler material placed without a title.
    bool CalhauDeMaterial() const;
    bool SemMaterial() const;
    // Whether the insertion has the branch as its first, second or third one.
    bool TemRamo(const QString &ramo) const;

    // Copies what makes the airing (title, contract, material, times, place, kind ...), not
    // the stored key nor the client, colour, branches 2 and 3: the copy is a new, unsaved row.
    void Assign(const TInsercao &source);

private:
    std::uint64_t m_serial;
    TLocutor m_locutor;
    TTipoInsercao m_tipo = tiContrato;
    std::uint32_t m_corFundo = 0x00FFFFFF;
    bool m_corCustomizada = false;
};

class TInsercaoList
{
public:
    explicit TInsercaoList(bool ownsObjects);
    ~TInsercaoList();
    TInsercaoList(const TInsercaoList &) = delete;
    TInsercaoList &operator=(const TInsercaoList &) = delete;

    bool OwnsObjects() const { return m_owns; }
    int Add(TInsercao *insercao);
    void Insert(int index, TInsercao *insercao);
    void Delete(int index);
    void Remove(TInsercao *insercao);
    // Takes the insertion out without freeing it; it must be in the list (assertion).
    TInsercao *Extract(TInsercao *insercao);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TInsercao *Items(int index) const;
    TInsercao *operator[](int index) const { return Items(index); }
    void SetItems(int index, TInsercao *insercao);
    int IndexOf(const TInsercao *insercao) const;
    void Move(int curIndex, int newIndex);

    std::vector<TInsercao *>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TInsercao *>::const_iterator end() const { return m_items.end(); }

    // Every insertion's time plus, for each that links an associated insertion, that one's.
    std::int64_t ObterTempoOcupado() const;
    TInsercao *PrimeiraInsercao(TOrdemNoBreak ordem) const;
    TInsercao *UltimaInsercao(TOrdemNoBreak ordem) const;
    // Neither sort is stable: equal keys may change their order.
    void OrdenarInsercoesPorHorario();
    void OrdenarInsercoesPorTituloAssociado();
    // Spreads the insertions of each title (client) evenly over the list, the smallest group
    // first; keys compare without letter case. The client variant also logs its groups.
    void DistribuirPorTituloID();
    void DistribuirPorClienteID(QStringList *log = nullptr);

private:
    void distribuir(bool porCliente, QStringList *log);

    std::vector<TInsercao *> m_items;
    bool m_owns = false;
};
