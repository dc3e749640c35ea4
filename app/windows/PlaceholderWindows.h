#pragma once

#include <QQmlEngine>
#include <QQuickWindow>

#include <map>
#include <memory>
#include <string>

namespace qv {

// Stands in for the settings window until it is built: a plain window that
// says what it will hold, created once and brought back by every later show.
class PlaceholderWindows final {
public:
    explicit PlaceholderWindows(QQmlEngine& engine);
    PlaceholderWindows(const PlaceholderWindows&) = delete;
    PlaceholderWindows& operator=(const PlaceholderWindows&) = delete;
    ~PlaceholderWindows();

    void showMainWindow();

    // The window shown under that name, if any; for tests and screenshots.
    [[nodiscard]] QQuickWindow* window(const std::string& name) const;

private:
    void show(const std::string& name, const QString& title, const QString& heading, const QString& body);

    QQmlEngine& m_engine;
    std::map<std::string, std::unique_ptr<QQuickWindow>> m_windows;
};

} // namespace qv
