#pragma once

#include <QGuiApplication>

#include <functional>

namespace qv::test {

// The one application object of the window tests, on an X server of the
// tests' own with the software renderer; made on first use.
QGuiApplication& application();

// Runs Qt's loop until the condition holds or the time is up; whether it holds.
bool runUntil(const std::function<bool()>& done, int milliseconds = 5000);

} // namespace qv::test
