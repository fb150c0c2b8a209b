/*
 * Plays the device end of a serial line. The constructor opens the pair, makes the slave side raw
 * and starts a thread that serves the master side until destruction. Dispositivo carries the
 * slave's path for whoever opens the port, and Comandos returns a copy of what has arrived so far.
 * Both threads use the recorded commands, so a mutex guards them.
 */
#pragma once

// A PertoChek printer of our own on the master side of a pseudo-terminal pair, for the tests
// of the check printer's driver and of the check form: it records each framed command
// (STX text ETX) and answers it with the next of its answers (an empty answer: silence).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

class TImpressoraFalsa
{
public:
    explicit TImpressoraFalsa(QStringList respostas) : m_respostas(std::move(respostas))
    {
        char nome[256] = {};
        if (openpty(&m_mestre, &m_escravo, nome, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        termios t{};
        tcgetattr(m_escravo, &t);
        // Without raw mode the terminal would echo and translate the bytes of the frames.
        cfmakeraw(&t);
        tcsetattr(m_escravo, TCSANOW, &t);
        Dispositivo = QString::fromLocal8Bit(nome);
        m_thread = std::thread([this] { atender(); });
    }
    ~TImpressoraFalsa()
    {
        // The flag must precede the join. The thread polls for 20 ms at a time, so it soon sees
        // it, and the descriptors are closed once nobody reads them.
        m_parar = true;
        m_thread.join();
        close(m_mestre);
        close(m_escravo);
    }
    QStringList Comandos()
    {
        std::lock_guard trava(m_mutex);
        return m_comandos;
    }
    QString Dispositivo;

private:
    void atender()
    {
        QByteArray buffer;
        while (!m_parar) {
            pollfd p{m_mestre, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char bytes[256];
            const ssize_t n = read(m_mestre, bytes, sizeof bytes);
            if (n <= 0)
                continue;
            // A read may bring part of a frame or several frames, so bytes are kept until an ETX
            // arrives.
            buffer.append(bytes, n);
            qsizetype fim;
            while ((fim = buffer.indexOf('\x03')) >= 0) {
                const qsizetype inicio = buffer.indexOf('\x02');
                const QByteArray comando = buffer.mid(inicio + 1, fim - inicio - 1);
                buffer.remove(0, fim + 1);
                QString resposta;
                {
                    std::lock_guard trava(m_mutex);
                    m_comandos << QString::fromLatin1(comando);
                    // Once the prepared answers run out, "0000" is sent.
                    resposta = m_respostas.isEmpty() ? QStringLiteral("0000") : m_respostas.takeFirst();
                }
                if (!resposta.isEmpty()) {
                    const QByteArray quadro = '\x02' + resposta.toLatin1() + '\x03';
                    [[maybe_unused]] const ssize_t escrito = write(m_mestre, quadro.constData(), size_t(quadro.size()));
                }
            }
        }
    }

    int m_mestre = -1;
    int m_escravo = -1;
    QStringList m_respostas;
    QStringList m_comandos;
    std::mutex m_mutex;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};
