#pragma once

// Shared pieces of the main-window tests: the settings the session needs (registered once, in
// memory), the event loop run until a condition holds, and answering the message boxes a step
// shows.

#include "core/CoreSettings.h"
#include "core/ParamManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

struct TMemoriaParametros : IParamBackend
{
    std::vector<TParamRow> rows;
    std::vector<TParamRow> Load() override { return rows; }
    void Apply(const TParamRow &row) override
    {
        for (TParamRow &r : rows) {
            if (r.nome == row.nome && r.empresaId == row.empresaId && r.usuarioId == row.usuarioId) {
                r = row;
                return;
            }
        }
        rows.push_back(row);
    }
    bool HasCompanyField() const override { return true; }
    bool HasUserField() const override { return true; }
};

inline void PrepararParametros()
{
    static QTemporaryDir dir;
    TParamManager &params = GetParamManager();
    params.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
    if (!params.HasParam(QStringLiteral("EmpresaID"))) {
        RegisterCoreSettings(params);
        RegisterSessionSettings(params);
        params.SetRemoteBackendFactory([] { return std::make_unique<TMemoriaParametros>(); });
    }
}

inline bool processarAte(const std::function<bool()> &condicao, int timeoutMs = 10'000)
{
    QDeadlineTimer prazo(timeoutMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers every message box shown while it lives, with `resposta`, and keeps their texts.
class TRespostaCaixas
{
public:
    explicit TRespostaCaixas(QMessageBox::StandardButton resposta = QMessageBox::Yes) : m_resposta(resposta)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_vistas.contains(box))
                return;
            m_vistas.append(box);
            textos.append(box->text());
            const QMessageBox::StandardButton botao = sequencia.isEmpty() ? m_resposta : sequencia.takeFirst();
            QAbstractButton *b = box->button(botao);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b)
                b->click();
            else
                box->reject();
        });
        m_timer.start(5);
    }
    void SetResposta(QMessageBox::StandardButton r) { m_resposta = r; }
    QStringList textos;
    // Answers used in order before the default one.
    QList<QMessageBox::StandardButton> sequencia;

private:
    QMessageBox::StandardButton m_resposta;
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_vistas;
};
