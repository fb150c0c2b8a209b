#pragma once

// The store of the commercial schedule: turns the stored rows of a day into a TProgCom (the
// day's breaks from the weekday's break list, the insertions in their breaks) and writes a
// changed TProgCom back, never a read-only break. A row whose time is in no listed break makes
// a break of its own flagged Excluido. For placing many days at once it loads a period in one
// request and serves the days from it (the period cache).
//
//   TProgComData store;
//   TProgCom dia(data, TProgComAmbiente::DoPrograma());
//   store.Carregar(dia);
//   ... edit ...
//   store.Salvar(dia);     // one apply call

#include "ListaBreakData.h"
#include "ProgComAmbiente.h"

#include "core/CustomDM.h"

#include <QDate>

#include <vector>

class IFonteVinhetas;
class TDmLocutor;
class TDmVinheta;
class TInsercao;
class TProgCom;

class TProgComData : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TProgComData(QObject *owner = nullptr);
    TProgComData(const TProgComAmbiente &ambiente, QObject *owner);
    ~TProgComData() override;

    TQueryDataSet *cdsComercial = nullptr;
    TDmListaBreak &DmListaBreak() { return *m_dmListaBreak; }

    // A negative or invalid date raises "Data inválida!".
    void Carregar(TProgCom &prog);
    // A period from the first to the last schedule's date in one request; the cache stays on.
    void Carregar(const std::vector<TProgCom *> &progs);
    void Salvar(TProgCom &prog);
    void Salvar(const std::vector<TProgCom *> &progs);

    void CarregarDataSetInsercoesData(const QDate &data, TDateTime horarioInicio, TDateTime horarioFim);
    void CarregarDataSetInsercoesPeriodo(const QDate &inicio, const QDate &fim, TDateTime horarioInicio,
                                         TDateTime horarioFim);

    bool CacheHabilitado() const { return m_cacheHabilitado; }
    // Where vignette insertions take their title, file and time from. Without one set, the
    // store takes its own copy of the vignette register the first time a vignette needs it
    // (the shared one when the program registered it).
    void SetFonteVinhetas(IFonteVinhetas *fonte) { m_fonteVinhetas = fonte; }
    // Announcer rows the last load could not take (a sex other than "M", "F" or empty), each
    // logged with its reason; their insertions keep the announcer's code and name.
    const QStringList &LocutoresRecusados() const { return m_locutoresRecusados; }

private:
    void montar();
    void abrirLocutores();
    void preencherLocutor(TInsercao &ins, const QString &codigo);
    TInsercao *insercaoDaLinha();
    void gravarInsercao(TInsercao &ins, const QDate &diaDoBreak, int posicao, bool semBreaks);
    IFonteVinhetas &fonteVinhetas();
    // A vignette insertion without a code gets one for its kind, date and time; then the
    // register fills it.
    void completarVinheta(TInsercao &ins);

    TProgComAmbiente m_ambiente;
    QDate m_cacheInicio;
    QDate m_cacheFim;
    bool m_cacheHabilitado = false;
    QDate m_data;
    TDmListaBreak *m_dmListaBreak = nullptr;
    TDmLocutor *m_locutores = nullptr;
    TDmVinheta *m_dmVinheta = nullptr;
    IFonteVinhetas *m_fonteVinhetas = nullptr;
    QStringList m_locutoresRecusados;
};
