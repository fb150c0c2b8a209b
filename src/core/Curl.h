#pragma once

// A libcurl easy handle owned by one object, with its error buffer, so every transfer of the
// program (mail, REST, web content) starts from the same defaults: no signals, verified TLS,
// protocols limited to what the caller names. The handle is used by one thread at a time.

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <utility>

class TCurlEasy
{
public:
    TCurlEasy();
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy &) = delete;
    TCurlEasy &operator=(const TCurlEasy &) = delete;

    CURL *handle() const { return m_handle; }
    // The last transfer's error text: curl's detailed buffer when it has one, else the code's text.
    QString errorText(CURLcode code) const;
    void clearError() { m_error[0] = '\0'; }

private:
    CURL *m_handle = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
};

// An owned curl_slist, built from texts.
class TCurlList
{
public:
    TCurlList() = default;
    ~TCurlList();
    TCurlList(const TCurlList &) = delete;
    TCurlList &operator=(const TCurlList &) = delete;

    void append(const QByteArray &item);
    curl_slist *get() const { return m_list; }
    // Hands the list to an owner that frees it (curl_mime_headers with take_ownership).
    curl_slist *release() { return std::exchange(m_list, nullptr); }

private:
    curl_slist *m_list = nullptr;
};
