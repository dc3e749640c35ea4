#pragma once

#include <string>
#include <string_view>

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string operator/(std::string_view relative) const;

    // Writes a file, making its folders.
    void write(std::string_view relative, std::string_view bytes) const;
    [[nodiscard]] std::string read(std::string_view relative) const;
    void makeFolder(std::string_view relative) const;

private:
    std::string m_path;
};

} // namespace qv::test
