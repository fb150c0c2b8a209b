#pragma once

// The broadcast-log import of Orbenta Automação: every on-air server's table LOG is read whole
// (a server that cannot be reached is traced and skipped), the rows are sent to the server,
// which stores each once (company, machine, LOG_ID), and only when every row was stored are
// the rows read deleted at their source, one transaction per server. Rows logged after the read
// wait for the next run. Runs on the import thread with connections of its own.
//
//   TImportaIrradiacaoThread(std::make_unique<TOrbentaAutomacaoImportaIrradiacao>()).start();

#include "ServidorAutomacao.h"

#include "../ImportaIrradiacao.h"

#include <QDateTime>

// One row of an on-air server's LOG.
struct TLogAutomacao
{
    QString ID;
    QDateTime Horario;
    QString Arquivo;
    QString Acao; // ">" played, "+" added, "~" moved, "-" removed
    QString Canal; // "P" main playlist, "A" auxiliary, "D" quick-fire
};

// An on-air server as the importer sees it: its own connection (made, used and freed on the
// thread of the run) and the rows read from it.
class TServidorIrradiacao : public TServidorAutomacao
{
public:
    std::unique_ptr<TConexaoAutomacao> Conexao;
    std::vector<TLogAutomacao> Registros;
};

class TServidoresIrradiacao : public TServidoresAutomacao
{
public:
    TServidoresIrradiacao() : TServidoresAutomacao(false) { Carregar(); }

protected:
    std::unique_ptr<TServidorAutomacao> Criar() const override { return std::make_unique<TServidorIrradiacao>(); }
};

class TOrbentaAutomacaoImportaIrradiacao : public TImportaIrradiacao
{
public:
    TOrbentaAutomacaoImportaIrradiacao();
    ~TOrbentaAutomacaoImportaIrradiacao() override;

    // Rows one call sends (the server takes at most this many).
    static constexpr int RegistrosPorLote = 5000;

    // The run on the import thread; the connections end with it.
    void Importar() override;

    const QString &EmpresaID() const { return FEmpresaID; }
    TServidoresIrradiacao &Servidores() { return *FServidores; }
    // How many rows the server stored in the run (the ones it already had are not counted).
    int Gravados() const { return m_gravados; }

protected:
    void CarregarRegistros() override;
    void EnviarRegistros() override;
    void MoverArquivosProcessados() override;

private:
    QString FEmpresaID;
    std::unique_ptr<TServidoresIrradiacao> FServidores;
    int m_gravados = 0;
};
