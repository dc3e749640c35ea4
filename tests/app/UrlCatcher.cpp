#include "tests/app/UrlCatcher.h"

#include <QDesktopServices>

namespace qv::test {

UrlCatcher::UrlCatcher(QString scheme) : m_scheme(std::move(scheme))
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlCatcher::open(const QUrl& url)
{
    opened.push_back(url);
}

} // namespace qv::test
