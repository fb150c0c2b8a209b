/*
 * Creates libcurl handles and lists with shared defaults and ties their release to the owning
 * object.
 */
#include "core/Curl.h"

#include <mutex>

namespace {

void ensureGlobalInit()
{
    // Handles may first be created on several threads at once; call_once makes the others wait
    // until the global setup is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

TCurlEasy::TCurlEasy()
{
    ensureGlobalInit();
    m_handle = curl_easy_init();
    if (!m_handle)
        throw std::bad_alloc();
    // curl keeps this pointer, so the buffer must live as long as the handle.
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
}

TCurlEasy::~TCurlEasy()
{
    curl_easy_cleanup(m_handle);
}

QString TCurlEasy::errorText(CURLcode code) const
{
    if (m_error[0] != '\0')
        return QString::fromUtf8(m_error).trimmed();
    return QString::fromUtf8(curl_easy_strerror(code));
}

TCurlList::~TCurlList()
{
    curl_slist_free_all(m_list);
}

void TCurlList::append(const QByteArray &item)
{
    // On failure curl returns null and leaves the old list intact, so m_list is replaced only
    // after the test.
    curl_slist *next = curl_slist_append(m_list, item.constData());
    if (!next)
        throw std::bad_alloc();
    m_list = next;
}
