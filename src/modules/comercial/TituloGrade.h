#pragma once

// A title's distribution as the title screen edits it: per contract month a grid with one row
// per program and time window and one cell per day holding that day's insertions. Times are
// whole minutes of the day (0 .. 1439), so rows compare exactly; a window whose start equals
// its end is a fixed time. The months are built only when first asked for (a five-year contract
// has 60 of them), and saving writes back only the months that were built.
//
//   TTituloGrade grade(prog, inicioContrato, fimContrato, novoId);
//   grade.Mes(0).setData(grade.Mes(0).index(0, TTituloGradeMes::ColunaDia(17)), 2);
//   grade.SalvarGrade();        // one slot row per (day, program, window)

#include <QAbstractTableModel>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// One stored programming slot of a title (a row of TITULO_PROGRAMACAO).
struct TSlotTitulo
{
    QString ID;
    QDate Data;
    QString ProgramaID;
    int HoraInicio = 0; // minutes of the day
    int HoraFim = 0;
    int Quantidade = 0;
};

// Turns grid cells into slot rows of one month and deletes the month's rows the save did not write.
class TTituloDistribuicao
{
public:
    TTituloDistribuicao(std::vector<TSlotTitulo> &prog, int ano, int mes, std::function<QString()> novoId);

    void Adicionar(const QString &programaID, const QDate &data, int horaInicio, int horaFim, int quantidade);
    void ExcluirDistribuicoesNaoModificadas();

private:
    std::vector<TSlotTitulo> &m_prog;
    int m_ano;
    int m_mes;
    std::function<QString()> m_novoId;
    QSet<QString> m_modificados;
};

class TTituloGradeMes : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum { ColunaPrograma = 0, ColunaInicio = 1, ColunaFim = 2, ColunaTotal = 34, NumColunas = 35 };
    static constexpr int ColunaDia(int dia) { return 2 + dia; }

    struct TLinha
    {
        QString ProgramaID;
        int HoraInicio = 0;
        int HoraFim = 23 * 60 + 59;
        std::array<int, 31> Dias{};
        int Total() const;
    };

    TTituloGradeMes(int ano, int mes, QObject *parent = nullptr);

    int Ano() const { return m_ano; }
    int Mes() const { return m_mes; }
    int DiasNoMes() const;
    // Whether the day column is shown (days 29 to 31 the month lacks are hidden).
    bool DiaVisivel(int dia) const { return dia >= 1 && dia <= DiasNoMes(); }
    // The day's weekday letter ("S", "T", "Q" ...), upper case.
    QString LetraDia(int dia) const;

    // The program's own hours, for a row whose program changes (empty: 00:00 .. 23:59).
    std::function<bool(const QString &programaID, int &inicio, int &fim)> HorarioDoPrograma;

    void CarregarGrade(const std::vector<TSlotTitulo> &prog);
    // Fills the month's days of the range whose weekday is "1" in `diasSemana` (Sunday first):
    // `quantidade` > 0 replaces the window row's cell, each fixed time gets 1.
    void Preencher(const QDate &inicio, const QDate &fim, const QString &programaID, int horaInicio, int horaFim,
                   const QString &diasSemana, int quantidade, const std::vector<int> &horariosDeterminados);
    // A row with insertions lacking its program or a time raises "\"%s\" é obrigatório.".
    void SalvarGrade(std::vector<TSlotTitulo> &prog, const std::function<QString()> &novoId) const;
    int TotalInsercoes() const;

    int LinhaCount() const { return int(m_linhas.size()); }
    const TLinha &Linha(int i) const { return m_linhas.at(std::size_t(i)); }
    int AdicionarLinha(); // a new row: 00:00 .. 23:59
    void ExcluirLinha(int i);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void TotalAlterado(int total);

private:
    int localizarLinha(const QString &programaID, int inicio, int fim);

    int m_ano;
    int m_mes;
    std::vector<TLinha> m_linhas;
};

// The months of a contract period, built when first asked for.
class TTituloGrade
{
public:
    TTituloGrade(std::vector<TSlotTitulo> &prog, const QDate &inicio, const QDate &fim,
                 std::function<QString()> novoId);
    ~TTituloGrade();

    int MesesCount() const { return int(m_meses.size()); }
    QDate PrimeiroDia(int i) const;
    bool MesConstruido(int i) const { return m_meses.at(std::size_t(i)) != nullptr; }
    TTituloGradeMes &Mes(int i);
    // All months: the built ones' grids, the others' stored prog.
    int TotalInsercoes() const;
    // Writes every built month back into the prog; stops at the first month refused.
    void SalvarGrade();

private:
    std::vector<TSlotTitulo> &m_prog;
    QDate m_inicio;
    std::function<QString()> m_novoId;
    std::vector<std::unique_ptr<TTituloGradeMes>> m_meses;
};

// Lists of times at chosen minutes of a range of hours, without duplicates, in the order made.
class TGeradorHorarios
{
public:
    int HoraInicio = 0;
    int HoraFim = 23;

    // Every hour from start to end (none when the end is before the start) at minute `m`.
    void AdicionarMinuto(int m);
    // The free minute's text: a whole number from 0 to 59, else "Valor inválido. Deve ser entre
    // 0 e 59.".
    static int MinutoLivre(const QString &texto);
    const std::vector<int> &Horarios() const { return m_horarios; }
    void Limpar() { m_horarios.clear(); }

private:
    std::vector<int> m_horarios;
};

// "hh:nn" of minutes of the day, and back (-1 when the text is no time).
QString TextoHorarioMinutos(int minutos);
int MinutosDoTextoHorario(const QString &texto);
