#pragma once

#include <functional>
#include <optional>
#include <string>

typedef struct _GSettings GSettings;

namespace qv {

// One desktop setting held open, so that its changes are heard while the
// application runs. They come through GLib's main context, which Qt's event
// loop runs on the main thread. Where the schema is not installed or lacks
// the key nothing is watched and nothing is read: GSettings would abort.
class GSettingsWatch {
public:
    GSettingsWatch(const char* schema, const char* key, std::function<void()> changed);
    GSettingsWatch(const GSettingsWatch&) = delete;
    GSettingsWatch& operator=(const GSettingsWatch&) = delete;
    ~GSettingsWatch();

    [[nodiscard]] bool installed() const { return m_settings != nullptr; }
    [[nodiscard]] std::optional<std::string> text() const;
    [[nodiscard]] std::optional<bool> flag() const;

private:
    static void onChanged(GSettings* settings, const char* key, void* watch);

    std::string m_key;
    std::function<void()> m_changed;
    GSettings* m_settings = nullptr;
    unsigned long m_handler = 0;
};

} // namespace qv
