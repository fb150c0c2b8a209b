#pragma once

// The collection letter ("Carta de Cobrança", layout setting "LayoutCartaCobranca"): one
// letter per client of the titles it is given (the current records of an entries module, a
// page per client), with the title and body of the settings "CartaCobrancaTitulo" and
// "CartaCobrancaTexto" (their defaults when empty), a line per title (contract, due date,
// value), the company's city and the date, and the company's name as signature. For a single
// client the mail export proposes that client's address and trade name.
//
//   TDmCartaCobrancaReport carta;
//   carta.SetTitulos(&financeiro);   // the entries to collect (the selected rows)
//   carta.Visualizar(this);

#include "report/NevraReport.h"

#include <memory>

class TClienteDM;
class TDmFinanceiro;
class QWidget;

class TDmCartaCobrancaReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString DadosTitulos = QStringLiteral("Titulos");
    static inline const QString DadosPessoaEmpresa = QStringLiteral("PessoaEmpresa");
    static inline const QString DadosUsuario = QStringLiteral("UserDataSet");

    explicit TDmCartaCobrancaReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmCartaCobrancaReport() override;

    QString NomeParametroLayout() const override { return QStringLiteral("LayoutCartaCobranca"); }
    void SetTitulos(TDmFinanceiro *value);
    // The company's person record; "Empresa não tem pessoa associada!" stops the print.
    void AntesDeImprimir() override;

    // The values of "UserDataSet": "TEXTO" the body, "TITULO" the title, read from the settings
    // each time; other names give an invalid value.
    static QVariant ValorUsuario(const QString &nome);
    static QString TextoPadrao();
    static QString TituloPadrao() { return QStringLiteral("Comunicado de Débito"); }
    static TReportLayout LayoutCartaCobranca();

private:
    TDmFinanceiro *FFinanceiro = nullptr;
    std::unique_ptr<TClienteDM> m_pessoaEmpresa;
    std::unique_ptr<TMemoryReportDataSource> m_usuario;
    // What the designer lists before there is data (and the letter of no titles prints).
    TMemoryReportDataSource m_semTitulos{{QStringLiteral("CLIENTE"), QStringLiteral("RAZAOSOCIAL"),
                                          QStringLiteral("CONTRATO_NUMERO"), QStringLiteral("VENCIMENTO"),
                                          QStringLiteral("VALOR")}};
    TMemoryReportDataSource m_semPessoa{{QStringLiteral("RAZAOSOCIAL"), QStringLiteral("CIDADE_NOME")}};
};

// "Emitir Carta de Cobrança" of the entries consult: the letter of the given entries, previewed.
void EmitirCartaCobranca(TDmFinanceiro &financeiro, QWidget *parent);

// The preview of a letter (the report's own unless replaced: tests export instead).
using TVisualizacaoCarta = std::function<void(TDmCartaCobrancaReport &carta, QWidget *parent)>;
void SetVisualizacaoCartaCobranca(TVisualizacaoCarta visualizar);

// Fills the entries consult's "Emitir Carta de Cobrança" and the settings dialog's layout button.
void RegistrarCartaCobranca();
