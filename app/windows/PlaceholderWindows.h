#pragma once

#include "app/model/Services.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <map>
#include <memory>
#include <string>

namespace qv {

// Stands in for the settings, preview and recap windows until they are
// built: each is a plain window that says what it will hold, created once
// and brought back by every later show.
class PlaceholderWindows final : public Windows {
public:
    explicit PlaceholderWindows(QQmlEngine& engine);
    ~PlaceholderWindows() override;

    void showMainWindow() override;
    void showPreview() override;
    void showRecap(const Recap& recap) override;
    void closeRecap() override;

    // The window shown under that name, if any; for tests and screenshots.
    [[nodiscard]] QQuickWindow* window(const std::string& name) const;

private:
    void show(const std::string& name, const QString& title, const QString& heading, const QString& body);

    QQmlEngine& m_engine;
    std::map<std::string, std::unique_ptr<QQuickWindow>> m_windows;
};

} // namespace qv
