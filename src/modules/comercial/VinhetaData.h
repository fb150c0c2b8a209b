#pragma once

// The vignettes of the company (short jingles that open a break, close it or separate groups
// of insertions inside it), each valid for a date range, a time range of the day and weekdays,
// and flagged for the places it may take. TDmVinheta keeps the rows ("DSPVinhetas"), picks a
// valid vignette at random for a break and fills a vignette insertion from its row.
//
//   TDmVinheta dm;
//   dm.OpenLookups();
//   const QString codigo = dm.ObterVinheta(u'A', QDate(2026, 12, 14), QStringLiteral("1030"));

#include "core/CustomDM.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TArquivoPlayer;
class TInsercao;

inline const QString TituloNenhumaVinhetaValida = QStringLiteral("** Nenhuma Vinheta Válida **");

// One vignette's validity as its row holds it; times "hhnn", weekdays Sunday first.
struct TVinhetaValidade
{
    bool Abre = false, Intra = false, Fecha = false;
    std::optional<QDate> DataInicio, DataFim;
    QString HoraInicio = QStringLiteral("0000"), HoraFim = QStringLiteral("2359");
    bool Dias[7] = {true, true, true, true, true, true, true};
};

namespace VinhetaRegras {
// Whether the vignette may be used for the kind letter ("A" opening, "F" closing, "I" inner; any
// other letter tests no kind) in a break of that day at `horario` ("hhnn"). The time window
// compares the four-character texts, both ends included.
bool Valida(const TVinhetaValidade &v, QChar tipo, const QDate &data, const QString &horario);
// The save checks after the file name, in order; empty when the row may be saved.
QString MotivoRecusa(const TVinhetaValidade &v, std::int64_t tempo);
} // namespace VinhetaRegras

// Where the vignette rebuild of a day takes its vignettes from.
class IFonteVinhetas
{
public:
    virtual ~IFonteVinhetas() = default;
    // A valid vignette's id chosen at random, or empty.
    virtual QString ObterVinheta(QChar tipo, const QDate &data, const QString &horario) = 0;
    // The vignette named by the insertion's CodigoVinheta gives its title, file and time; an
    // unknown one empties the code and titles the insertion "** Nenhuma Vinheta Válida **".
    virtual void Preencher(TInsercao &insercao) = 0;
};

class TDmVinheta : public TCustomDM, public IFonteVinhetas
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVinheta(QObject *owner = nullptr);
    ~TDmVinheta() override;

    TQueryDataSet *cdsVinhetas = nullptr;

    void OpenLookups() override;
    void CompanyChanged(bool &destroy) override;

    QString ObterVinheta(QChar tipo, const QDate &data, const QString &horario) override;
    void Preencher(TInsercao &insercao) override;

    // The draw among the valid rows: gives an index below n. Tests fix it.
    std::function<int(int n)> Sortear;

    TVinhetaValidade ValidadeAtual() const;
    // Plays the current vignette through the station's audio file object.
    void Reproduzir();

private:
    // The current row's file in the folder "CAMINHO_COM".
    TArquivoPlayer &arquivoAtual();

    std::unique_ptr<TArquivoPlayer> FArquivoAutomacao;
};
