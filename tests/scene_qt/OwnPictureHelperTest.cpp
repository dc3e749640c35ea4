// Which picture helper a copy of the application runs: a program of the build
// tree the build's, an installed copy the one in its own prefix and no other,
// even when that one is missing.
#include "tests/support/PictureFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace qv::test {
namespace {

class OwnPictureHelperTest : public ::testing::Test {
protected:
    [[nodiscard]] std::string probe(const std::string& program) const
    {
        const auto finished = runProgramWithin(60, program, {picture}, environmentWithHome(prefix.path()));
        return finished ? finished->output : "the probe did not end";
    }

    TempDir prefix;
    const std::string picture = prefix / "photo.jpg";
};

TEST_F(OwnPictureHelperTest, TheBuildsProgramsRunTheBuildsHelper)
{
    prefix.write("photo.jpg", photoJpeg({64, 48}).toStdString());
    const std::string output = probe(QV_PICTURE_PROBE);
    EXPECT_NE(output.find("helper " QV_PICTURE_HELPER "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("picture 64x48\n"), std::string::npos) << output;
}

TEST_F(OwnPictureHelperTest, AnInstalledCopyRunsOnlyItsOwnHelper)
{
    prefix.write("photo.jpg", photoJpeg({64, 48}).toStdString());
    const std::string installed = prefix / "bin/qv-picture-probe";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::copy_file(QV_PICTURE_PROBE, installed);
    const std::string helper = prefix / "libexec/quorvalent/quorvalent-picture";

    // Without its own helper, it decodes nothing rather than run the build's.
    const std::string without = probe(installed);
    EXPECT_NE(without.find("helper " + helper + "\n"), std::string::npos) << without;
    EXPECT_NE(without.find("refused: could not be decoded (the picture helper " + helper + " is missing)"),
              std::string::npos)
        << without;
    EXPECT_NE(without.find("log Pictures: the picture helper " + helper + " is missing"), std::string::npos)
        << without;

    prefix.write("libexec/quorvalent/quorvalent-picture",
                 "#!/bin/sh\n: > '" + prefix / "ran" + "'\nexec '" QV_PICTURE_HELPER "' \"$@\"\n");
    ::chmod(helper.c_str(), 0755);
    const std::string with = probe(installed);
    EXPECT_NE(with.find("picture 64x48\n"), std::string::npos) << with;
    EXPECT_TRUE(std::filesystem::exists(prefix / "ran")) << "its own helper decoded it";
}

} // namespace
} // namespace qv::test
