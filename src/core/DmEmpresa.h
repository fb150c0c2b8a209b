#pragma once

// The companies register and the current company: cdsEmpresas on provider "dspEmpresas" (the
// companies the session's user may access, in name order) and cdsEmpresasDisponiveis, filled on
// the client, with the active companies the user may use in the running module. The current
// company is the parameter manager's CompanyID and the session setting "EmpresaID", which change
// together, and only through the company switch (TAppConfig::TrocarEmpresa).
//
//   GetDmEmpresa().CarregarEmpresa(id);          // "Empresa inválida!" for an unknown id
//   GetDmEmpresa().EmpresaNome();

#include "CustomDM.h"

#include <QPointer>

#include <functional>

class TClientConnection;

class TDmEmpresa : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresa(QObject *owner = nullptr);
    ~TDmEmpresa() override;

    // Handles the connection's table-change events itself (the program's module does, from
    // GetDmEmpresa; the screens' own instances follow the refresher like other modules).
    void SeguirEventos(TClientConnection *connection);

    TQueryDataSet *cdsEmpresas = nullptr;
    TQueryDataSet *cdsEmpresasDisponiveis = nullptr;

    // Whether the user may use a company in the running module (full access or the module's
    // right there); the session sets it after the login. Unset: every active company.
    using PodeUsar = std::function<bool(const QString &empresaId)>;
    void SetPodeUsar(PodeUsar podeUsar) { m_podeUsar = std::move(podeUsar); }

    // Positions cdsEmpresas on the company, sets "EmpresaID", keeps its name for print-outs and
    // fills the companies the user may use.
    void CarregarEmpresa(const QString &Codigo);
    void CarregarEmpresasDoUsuario();
    // The name of the company CompanyID; of any id (empty when there is none).
    QString EmpresaNome();
    QString EmpresaNomePorID(const QString &EmpresaID);
    int EmpresasCount();
    // Reopens cdsEmpresas with the active companies only.
    void FiltrarEmpresasAtivas();
    // The first active company in name order; the last company when none is active, empty for
    // no company at all. The current row stays where it was.
    QString PrimeiraEmpresaAtiva();
    // Puts cdsEmpresas on the current company (CompanyID), for those that read its row (the
    // logo); false without one or when the user has no access to it.
    bool PosicionarEmpresaAtual();
    // The current company's person in the clients register (the current row's without a
    // current company); "Empresa não tem pessoa associada!".
    QString PessoaID();
    // The company's person: an owned clients module (made by the factory the commercial
    // registers install) whose main data set holds that one person. Raises as PessoaID.
    TCustomDM *Pessoa();
    using TFabricaPessoa = std::function<TCustomDM *(QObject *owner)>;
    static void SetFabricaPessoa(TFabricaPessoa fabrica);
    // The company name print-outs put in their page header: the current company's as the
    // program's module now holds it, else the name kept at the last CarregarEmpresa.
    static QString NomeEmpresaImpressao();

    void OpenLookups() override;
    // The server's change event: cdsEmpresas is refreshed at once when it names its provider
    // (whoever changed it) and holds no change of its own, staying on the company it was on; a
    // failed refresh is logged and the rows stay as they were.
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID);

private:
    void abrir();

    PodeUsar m_podeUsar;
    QPointer<TClientConnection> m_connection;
    QPointer<TCustomDM> m_pessoa;
};

// The program's companies module, made on first use (also the shared lookup instance); it
// follows the server's change events of the current connection.
TDmEmpresa &GetDmEmpresa();
// Frees the module (end of the session); the next GetDmEmpresa makes a new one.
void LiberarDmEmpresa();
