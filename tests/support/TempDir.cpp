#include "tests/support/TempDir.h"

#include "core/sys/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qv::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvalent-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::operator/(std::string_view relative) const
{
    return joinPath(m_path, relative);
}

void TempDir::write(std::string_view relative, std::string_view bytes) const
{
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string TempDir::read(std::string_view relative) const
{
    return readWholeFile(*this / relative);
}

void TempDir::makeFolder(std::string_view relative) const
{
    std::filesystem::create_directories(*this / relative);
}

} // namespace qv::test
