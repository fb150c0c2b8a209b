#pragma once

// The program as main runs it: the process-wide set-up in its order (the exception filter, the
// Portuguese locale with Qt's own translations, the grid printing and the report mailer), then
// the start-up of the module (TStartup: settings, rights catalogue, connection file, login,
// module check, main window) and the message loop. A test runs the same path without exec:
//
//   TPrograma programa(app);
//   if (!programa.Iniciar(*modulo)) return programa.CodigoSaida();
//   return app.exec();

#include "Startup.h"

#include <memory>
#include <vector>

class QApplication;
class QTranslator;
class TFiltroExcecoesPrograma;

class TPrograma
{
public:
    explicit TPrograma(QApplication &app);
    ~TPrograma();
    TPrograma(const TPrograma &) = delete;
    TPrograma &operator=(const TPrograma &) = delete;

    // For tests: the keyring and the address file, before Iniciar.
    TStartup &Startup() { return *m_startup; }

    // Up to the module's main window shown; false when the program is to end.
    bool Iniciar(const TModulo &modulo);
    int CodigoSaida() const { return m_startup->CodigoSaida(); }
    // Iniciar, then the message loop; the process's exit code.
    int Executar(const TModulo &modulo);
    // Logs out and frees the session (also done by the destructor).
    void Finalizar();

private:
    void carregarTraducoes();

    QApplication &m_app;
    std::unique_ptr<TFiltroExcecoesPrograma> m_filtro;
    std::vector<std::unique_ptr<QTranslator>> m_traducoes;
    std::unique_ptr<TStartup> m_startup;
};
