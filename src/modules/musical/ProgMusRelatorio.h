#pragma once

// The print of a day's music schedule ("Programação Musical"): its default layout, one data band
// per row in the look of the row's item code, and the rows that print (an hour range, the item
// codes chosen), with each row's CD and file. TFormImpressaoProgramacaoMusical asks for them.
//
//   TDmProgramacaoMusicalReport r;
//   r.PrepararRelatorio(dia.Linhas(), extras, 6, 18, QStringLiteral("HM"));

#include "ProgMusDia.h"

#include "report/NevraReport.h"

#include <QHash>

#include <memory>
#include <utility>
#include <vector>

class TDmProgramacaoMusicalReport : public TDmNevraReport
{
    Q_OBJECT
public:
    static inline const QString NomeRelatorio = QStringLiteral("Programação Musical");
    explicit TDmProgramacaoMusicalReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmProgramacaoMusicalReport() override;

    // The layout: one data band per row, its look taken from the style of the row's item code.
    static TReportLayout LayoutProgramacao();
    // The CD ("code - track") and the file of a row, by the row's id.
    using TExtras = QHash<QString, std::pair<QString, QString>>;
    // Stores the hours and items and binds the rows that print.
    void PrepararRelatorio(const TProgMusDia &linhas, const TExtras &extras, int AHoraInicio, int AHoraFim,
                           const QString &itens);
    int HoraInicio() const { return m_horaInicio; }
    int HoraFim() const { return m_horaFim; }
    const QString &Itens() const { return m_itens; }

private:
    int m_horaInicio = 0;
    int m_horaFim = 23;
    QString m_itens;
    std::unique_ptr<TMemoryReportDataSource> m_linhas;
    std::vector<std::unique_ptr<TMemoryReportDataSource>> m_porCodigo;
};
