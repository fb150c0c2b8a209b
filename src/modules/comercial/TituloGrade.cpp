/*
 * Edits a title's insertions as month grids and folds the result back into a flat vector of day
 * slots. TTituloGrade cuts a period into months and builds a month's model on first access; the
 * model groups slots with equal program and window into one row and takes the cell edits. On save
 * each positive cell goes through TTituloDistribuicao, which updates or appends slots and then
 * drops the month's slots it did not touch, so its additions must all come before that deletion.
 * The vector is held by reference: it must outlive the grid and does not change before
 * SalvarGrade.
 */
#include "TituloGrade.h"

#include "base/Exceptions.h"

#include <QLocale>

#include <algorithm>

// The range is not checked: 545 gives "09:05" and 1439 gives "23:59". Callers must filter out the
// negative value that stands for a missing time, as data() does.
QString TextoHorarioMinutos(int minutos)
{
    return QStringLiteral("%1:%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Only the first two parts are read, so "09:05:30" gives 545 and the seconds are not even checked.
// "24:00" and "9" both give -1.
int MinutosDoTextoHorario(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char(':'));
    if (partes.size() < 2)
        return -1;
    bool okH = false, okM = false;
    const int h = partes[0].trimmed().toInt(&okH);
    const int m = partes[1].trimmed().toInt(&okM);
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    return h * 60 + m;
}

// ---- TTituloDistribuicao

TTituloDistribuicao::TTituloDistribuicao(std::vector<TSlotTitulo> &prog, int ano, int mes,
                                         std::function<QString()> novoId)
    : m_prog(prog), m_ano(ano), m_mes(mes), m_novoId(std::move(novoId))
{}

// Finds the slot by its full key (day, program, start, end), not by ID. A zero quantity writes
// nothing, which leaves an existing slot unmarked and so open to the later deletion.
void TTituloDistribuicao::Adicionar(const QString &programaID, const QDate &data, int horaInicio, int horaFim,
                                    int quantidade)
{
    if (quantidade == 0)
        return;
    const auto mesmaChave = [&](const TSlotTitulo &s) {
        return s.Data == data && s.ProgramaID == programaID && s.HoraInicio == horaInicio && s.HoraFim == horaFim;
    };
    // A row already written in this save comes first, so a second cell of the same key adds to it.
    auto it = std::find_if(m_prog.begin(), m_prog.end(),
                           [&](const TSlotTitulo &s) { return mesmaChave(s) && m_modificados.contains(s.ID); });
    if (it == m_prog.end())
        it = std::find_if(m_prog.begin(), m_prog.end(), mesmaChave);
    if (it == m_prog.end()) {
        TSlotTitulo novo;
        novo.ID = m_novoId();
        novo.Data = data;
        novo.ProgramaID = programaID;
        novo.HoraInicio = horaInicio;
        novo.HoraFim = horaFim;
        novo.Quantidade = quantidade;
        // The ID is recorded before novo is moved into the vector, because its string may be empty
        // afterwards. Without this mark the deletion step would remove the slot just created.
        m_modificados.insert(novo.ID);
        m_prog.push_back(std::move(novo));
        return;
    }
    // The first write in a save replaces the stored value, later ones add. With 4 stored and two
    // grid rows of the same key holding 2 and 3, the slot goes to 2 and then to 5.
    it->Quantidade = m_modificados.contains(it->ID) ? it->Quantidade + quantidade : quantidade;
    m_modificados.insert(it->ID);
}

// Must run after the last Adicionar. It also clears stored duplicates of one key: slots of 2 and 3
// load as a single cell of 5, the first slot is written with 5 and the second, unmarked, goes
// here.
void TTituloDistribuicao::ExcluirDistribuicoesNaoModificadas()
{
    m_prog.erase(std::remove_if(m_prog.begin(), m_prog.end(),
                                [&](const TSlotTitulo &s) {
                                    return s.Data.year() == m_ano && s.Data.month() == m_mes
                                           && !m_modificados.contains(s.ID);
                                }),
                 m_prog.end());
}

// ---- TTituloGradeMes

int TTituloGradeMes::TLinha::Total() const
{
    int t = 0;
    for (int q : Dias)
        t += q;
    return t;
}

TTituloGradeMes::TTituloGradeMes(int ano, int mes, QObject *parent)
    : QAbstractTableModel(parent), m_ano(ano), m_mes(mes)
{
    ORBENTA_ASSERT(mes >= 1 && mes <= 12);
}

int TTituloGradeMes::DiasNoMes() const
{
    return QDate(m_ano, m_mes, 1).daysInMonth();
}

QString TTituloGradeMes::LetraDia(int dia) const
{
    if (!DiaVisivel(dia))
        return {};
    // The locale is fixed, so the letter does not follow the system language. Sunday, "dom" in
    // Portuguese, gives "D".
    const QString nome = QLocale(QLocale::Portuguese, QLocale::Brazil)
                             .dayName(QDate(m_ano, m_mes, dia).dayOfWeek(), QLocale::ShortFormat);
    return nome.left(1).toUpper();
}

// Returns the matching row or appends one. The append sends no row signals, so callers must be
// inside a model reset, and it may reallocate m_linhas, so they should keep the index and not a
// reference.
int TTituloGradeMes::localizarLinha(const QString &programaID, int inicio, int fim)
{
    for (std::size_t i = 0; i < m_linhas.size(); ++i) {
        const TLinha &l = m_linhas[i];
        if (l.ProgramaID == programaID && l.HoraInicio == inicio && l.HoraFim == fim)
            return int(i);
    }
    TLinha l;
    l.ProgramaID = programaID;
    l.HoraInicio = inicio;
    l.HoraFim = fim;
    m_linhas.push_back(l);
    return int(m_linhas.size()) - 1;
}

void TTituloGradeMes::CarregarGrade(const std::vector<TSlotTitulo> &prog)
{
    beginResetModel();
    m_linhas.clear();
    for (const TSlotTitulo &s : prog) {
        if (s.Data.year() != m_ano || s.Data.month() != m_mes)
            continue;
        const int i = localizarLinha(s.ProgramaID, s.HoraInicio, s.HoraFim);
        // Slots sharing day, program and window add up in one cell. Day 17 is stored at index 16.
        m_linhas[std::size_t(i)].Dias[std::size_t(s.Data.day() - 1)] += s.Quantidade;
    }
    endResetModel();
    Q_EMIT TotalAlterado(TotalInsercoes());
}

void TTituloGradeMes::Preencher(const QDate &inicio, const QDate &fim, const QString &programaID, int horaInicio,
                                int horaFim, const QString &diasSemana, int quantidade,
                                const std::vector<int> &horariosDeterminados)
{
    beginResetModel();
    for (QDate d = inicio; d.isValid() && d <= fim; d = d.addDays(1)) {
        if (d.year() != m_ano || d.month() != m_mes)
            continue;
        // Qt numbers Monday 1 to Sunday 7, so the remainder puts Sunday at 0 and Saturday at 6.
        // "0111110" therefore selects Monday to Friday.
        const int posicao = d.dayOfWeek() % 7; // Sunday first
        // Past the end of a short text mid() gives an empty string, so the weekdays it does not
        // cover count as not chosen.
        if (diasSemana.mid(posicao, 1) != QLatin1String("1"))
            continue;
        const std::size_t dia = std::size_t(d.day() - 1);
        // Assigns instead of adding, so filling the same period twice does not double the cells.
        // With quantity 0 no window row is created and existing cells stay as they are.
        if (quantidade > 0)
            m_linhas[std::size_t(localizarLinha(programaID, horaInicio, horaFim))].Dias[dia] = quantidade;
        // A fixed time is a row whose start equals its end, so each time gets a row of its own
        // next to the window's row.
        for (int t : horariosDeterminados)
            m_linhas[std::size_t(localizarLinha(programaID, t, t))].Dias[dia] = 1;
    }
    endResetModel();
    Q_EMIT TotalAlterado(TotalInsercoes());
}

void TTituloGradeMes::SalvarGrade(std::vector<TSlotTitulo> &prog, const std::function<QString()> &novoId) const
{
    TTituloDistribuicao dist(prog, m_ano, m_mes, novoId);
    const int dias = DiasNoMes();
    for (const TLinha &l : m_linhas) {
        for (int d = 1; d <= dias; ++d) {
            const int q = l.Dias[std::size_t(d - 1)];
            // Empty cells are skipped before the checks, so a row without insertions may lack
            // program or times. A cell cleared to 0 is not written either, and that is how its
            // stored slot comes to be deleted below.
            if (q <= 0)
                continue;
            if (l.ProgramaID.isEmpty())
                throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(QStringLiteral("Programa")));
            if (l.HoraInicio < 0)
                throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(QStringLiteral("Início")));
            if (l.HoraFim < 0)
                throw EValidationError(QStringLiteral("\"%1\" é obrigatório.").arg(QStringLiteral("Fim")));
            dist.Adicionar(l.ProgramaID, QDate(m_ano, m_mes, d), l.HoraInicio, l.HoraFim, q);
        }
    }
    // Reached only when no row was refused, so an exception above deletes no slot.
    dist.ExcluirDistribuicoesNaoModificadas();
}

int TTituloGradeMes::TotalInsercoes() const
{
    int t = 0;
    for (const TLinha &l : m_linhas)
        t += l.Total();
    return t;
}

int TTituloGradeMes::AdicionarLinha()
{
    // The new row has no insertions, so the total does not change and TotalAlterado is not sent.
    const int i = int(m_linhas.size());
    beginInsertRows({}, i, i);
    m_linhas.push_back(TLinha{});
    endInsertRows();
    return i;
}

void TTituloGradeMes::ExcluirLinha(int i)
{
    if (i < 0 || i >= LinhaCount())
        return;
    beginRemoveRows({}, i, i);
    m_linhas.erase(m_linhas.begin() + i);
    endRemoveRows();
    Q_EMIT TotalAlterado(TotalInsercoes());
}

int TTituloGradeMes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LinhaCount();
}

int TTituloGradeMes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QVariant TTituloGradeMes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= LinhaCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TLinha &l = Linha(index.row());
    const int c = index.column();
    if (c == ColunaPrograma)
        return l.ProgramaID;
    if (c == ColunaInicio)
        return l.HoraInicio < 0 ? QString() : TextoHorarioMinutos(l.HoraInicio);
    if (c == ColunaFim)
        return l.HoraFim < 0 ? QString() : TextoHorarioMinutos(l.HoraFim);
    if (c == ColunaTotal)
        return l.Total();
    // Column 3 is day 1, index 0. The fixed columns were all answered above, so the subtraction
    // cannot go negative here.
    const int q = l.Dias[std::size_t(c - ColunaDia(1))];
    // A zero shows as a blank cell, but an editor still receives the number 0 to start from.
    if (q == 0)
        return role == Qt::EditRole ? QVariant(0) : QVariant();
    return q;
}

bool TTituloGradeMes::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= LinhaCount())
        return false;
    TLinha &l = m_linhas[std::size_t(index.row())];
    const int c = index.column();
    if (c == ColunaTotal)
        return false;
    if (c == ColunaPrograma) {
        l.ProgramaID = value.toString();
        // These defaults hold if the callback answers true without setting the hours. If it is not
        // set or answers false for a non-empty program, the row keeps the window it had.
        int ini = 0, fim = 23 * 60 + 59;
        if (!l.ProgramaID.isEmpty() && HorarioDoPrograma && HorarioDoPrograma(l.ProgramaID, ini, fim)) {
            l.HoraInicio = ini;
            l.HoraFim = fim;
        } else if (l.ProgramaID.isEmpty()) {
            l.HoraInicio = 0;
            l.HoraFim = 23 * 60 + 59;
        }
    } else if (c == ColunaInicio || c == ColunaFim) {
        const QString texto = value.toString();
        // Blank text is accepted and stored as -1, a missing time that SalvarGrade refuses once
        // the row has insertions. Text that is present but unreadable rejects the edit.
        const int m = texto.trimmed().isEmpty() ? -1 : MinutosDoTextoHorario(texto);
        if (m < 0 && !texto.trimmed().isEmpty())
            return false;
        (c == ColunaInicio ? l.HoraInicio : l.HoraFim) = m;
    } else {
        const int dia = c - ColunaDia(1) + 1;
        if (!DiaVisivel(dia))
            return false;
        bool ok = true;
        // A blank day means 0, since toInt would fail on an empty text. Anything outside 0 to 9999
        // leaves the cell unchanged.
        const int q = value.toString().trimmed().isEmpty() ? 0 : value.toInt(&ok);
        if (!ok || q < 0 || q > 9999)
            return false;
        l.Dias[std::size_t(dia - 1)] = q;
    }
    // The whole row is announced because one edit reaches other columns: a program can change both
    // times, and a day changes the row total.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), NumColunas - 1));
    Q_EMIT TotalAlterado(TotalInsercoes());
    return true;
}

QVariant TTituloGradeMes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColunaPrograma: return QStringLiteral("Programa");
    case ColunaInicio: return QStringLiteral("Início");
    case ColunaFim: return QStringLiteral("Fim");
    case ColunaTotal: return QStringLiteral("Total");
    default: break;
    }
    const int dia = section - ColunaDia(1) + 1;
    return DiaVisivel(dia) ? QVariant(QStringLiteral("%1\n%2").arg(dia).arg(LetraDia(dia))) : QVariant();
}

Qt::ItemFlags TTituloGradeMes::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int dia = index.column() - ColunaDia(1) + 1;
    // The total is computed, and days the month lacks have no date, so neither gets the editable
    // flag. In a 30-day month that covers column 33, day 31.
    if (index.column() == ColunaTotal || (index.column() >= ColunaDia(1) && !DiaVisivel(dia)))
        return f;
    return f | Qt::ItemIsEditable;
}

// ---- TTituloGrade

TTituloGrade::TTituloGrade(std::vector<TSlotTitulo> &prog, const QDate &inicio, const QDate &fim,
                           std::function<QString()> novoId)
    : m_prog(prog), m_inicio(inicio.isValid() ? QDate(inicio.year(), inicio.month(), 1) : QDate()),
      m_novoId(std::move(novoId))
{
    // Invalid or reversed dates leave the grid with no months at all, so Mes() must not be called
    // then.
    if (!m_inicio.isValid() || !fim.isValid() || fim < inicio)
        return;
    // Both end months count: 15/11/2023 to 10/02/2024 gives 12 + 2 - 11 + 1 = 4. The start was
    // moved to the first of its month so that PrimeiroDia can add whole months.
    const int meses = (fim.year() - m_inicio.year()) * 12 + fim.month() - m_inicio.month() + 1;
    m_meses.resize(std::size_t(meses));
}

TTituloGrade::~TTituloGrade() = default;

QDate TTituloGrade::PrimeiroDia(int i) const
{
    return m_inicio.addMonths(i);
}

TTituloGradeMes &TTituloGrade::Mes(int i)
{
    // An index outside the period throws from at(). The month is loaded from m_prog just once, so
    // slots changed there afterwards do not show in a month already built.
    auto &m = m_meses.at(std::size_t(i));
    if (!m) {
        const QDate d = PrimeiroDia(i);
        m = std::make_unique<TTituloGradeMes>(d.year(), d.month());
        m->CarregarGrade(m_prog);
    }
    return *m;
}

int TTituloGrade::TotalInsercoes() const
{
    int t = 0;
    for (std::size_t i = 0; i < m_meses.size(); ++i) {
        // A built month may hold edits not saved yet, so its grid is counted instead of the stored
        // slots.
        if (m_meses[i]) {
            t += m_meses[i]->TotalInsercoes();
            continue;
        }
        const QDate d = PrimeiroDia(int(i));
        for (const TSlotTitulo &s : m_prog)
            if (s.Data.year() == d.year() && s.Data.month() == d.month())
                t += s.Quantidade;
    }
    return t;
}

void TTituloGrade::SalvarGrade()
{
    // Each month writes and deletes only slots of its own dates, so months that were never opened
    // keep theirs.
    for (auto &m : m_meses)
        if (m)
            m->SalvarGrade(m_prog, m_novoId);
}

// ---- TGeradorHorarios

void TGeradorHorarios::AdicionarMinuto(int m)
{
    if (m < 0 || m > 59)
        throw EValidationError(QStringLiteral("Valor inválido. Deve ser entre 0 e 59."));
    // With hours 8 to 10 and minute 30 this adds 510, 570 and 630. Times already listed are
    // skipped, so repeating a minute changes nothing.
    for (int h = HoraInicio; h <= HoraFim; ++h) {
        const int t = h * 60 + m;
        if (std::find(m_horarios.begin(), m_horarios.end(), t) == m_horarios.end())
            m_horarios.push_back(t);
    }
}

int TGeradorHorarios::MinutoLivre(const QString &texto)
{
    bool ok = false;
    const int m = texto.trimmed().toInt(&ok);
    if (!ok || m < 0 || m > 59)
        throw EValidationError(QStringLiteral("Valor inválido. Deve ser entre 0 e 59."));
    return m;
}
