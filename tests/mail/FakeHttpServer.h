#pragma once

// A local HTTP server on 127.0.0.1 for the tests (cpp-httplib), run on its own thread; the test
// adds its handlers before start().

#include <httplib.h>

#include <QString>

#include <chrono>
#include <thread>

class FakeHttpServer
{
public:
    httplib::Server server;

    void start()
    {
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ~FakeHttpServer()
    {
        server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString url(const char *path = "") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }

private:
    int m_port = 0;
    std::thread m_thread;
};
