#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace qv::test {

// Takes the addresses of one scheme that the application hands to the
// desktop to open (QDesktopServices), for as long as it lives.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    explicit UrlCatcher(QString scheme);
    ~UrlCatcher() override;

    std::vector<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QString m_scheme;
};

} // namespace qv::test
