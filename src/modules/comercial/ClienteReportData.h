#pragma once

// TDmClienteReport prints the persons of a clients module with their contact people
// ("Resumido com contatos"): a line per person with its trade name, telephone and main branch,
// and under it a line per contact with name, telephone, mobile and position.
//
//   TDmClienteReport r;
//   r.setTitulo(QStringLiteral("Clientes"));
//   r.PorContato(dmCliente);   // previews the module's current rows

#include "report/NevraReport.h"

#include <memory>

class TClienteDM;

class TDmClienteReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString NomeRelatorio = QStringLiteral("Resumido com contatos");

    explicit TDmClienteReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmClienteReport() override;

    static TReportLayout LayoutResumido();
    // Binds the rows of the module's persons (as filtered) and their contacts, read for all of
    // them at once.
    void Vincular(TClienteDM &dm);
    // Vincular, then the preview.
    void PorContato(TClienteDM &dm, QWidget *parent = nullptr);

private:
    std::unique_ptr<TMemoryReportDataSource> m_clientes;
    std::unique_ptr<TMemoryReportDataSource> m_contatos;
};
