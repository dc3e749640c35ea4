// The XDG autostart entry behind "Open at login": written, read back and
// removed; an entry that the desktop's startup settings switched off reads
// as off; and its Exec line starts the program through a shell even when the
// program's path holds blanks, quotes and a dollar sign.
#include "app/linux/Autostart.h"
#include "core/sys/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qv {
namespace {

// The Exec value as a desktop's launcher hands it to the shell: the string
// escapes of the file undone, then the doubled percent signs.
std::string execCommand(const std::string& entry)
{
    const size_t start = entry.find("\nExec=") + 6;
    const std::string value = entry.substr(start, entry.find('\n', start) - start);
    std::string command;
    for (size_t i = 0; i < value.size(); ++i) {
        if ((value[i] == '\\' || value[i] == '%') && i + 1 < value.size() && value[i + 1] == value[i])
            ++i;
        command += value[i];
    }
    return command;
}

TEST(Autostart, IsWrittenReadBackAndRemoved)
{
    test::TempDir home;
    const std::string path = home / "config/autostart/quorvalent.desktop";
    Autostart autostart(path, "/usr/bin/quorvalent");
    EXPECT_FALSE(autostart.isEnabled());

    autostart.setEnabled(true);
    EXPECT_TRUE(autostart.isEnabled());
    const std::string entry = readWholeFile(path);
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(entry.find("\nExec=\"/usr/bin/quorvalent\"\n"), std::string::npos);

    autostart.setEnabled(false);
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_FALSE(pathExists(path));
    EXPECT_NO_THROW(autostart.setEnabled(false)) << "nothing to remove is no failure";
}

TEST(Autostart, AnEntrySwitchedOffByTheDesktopReadsAsOff)
{
    struct Case {
        const char* entry;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quorvalent\n", true},
        {"[Desktop Entry]\nExec=quorvalent\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=quorvalent\nHidden = true\r\n", false},
        {"[Desktop Entry]\nExec=quorvalent\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=quorvalent\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=quorvalent\n[Desktop Action settings]\nHidden=true\n", true},
        {"", true},
    };
    test::TempDir home;
    const std::string path = home / "quorvalent.desktop";
    Autostart autostart(path, "/usr/bin/quorvalent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        home.write("quorvalent.desktop", c.entry);
        EXPECT_EQ(autostart.isEnabled(), c.enabled);
    }

    // Switching on again writes an entry the session starts.
    autostart.setEnabled(true);
    EXPECT_TRUE(autostart.isEnabled());
}

TEST(Autostart, TheExecLineRunsTheProgramThroughTheShell)
{
    test::TempDir root;
    const std::string folder = "Apps \"$HOME\" `x` 100% \\ it's";
    const std::string program = root / (folder + "/quorvalent");
    const std::string marker = root / "started";
    root.write(folder + "/quorvalent", "#!/bin/sh\necho \"$#\" > '" + marker + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    Autostart autostart(root / "quorvalent.desktop", program);
    autostart.setEnabled(true);
    const std::string command = execCommand(readWholeFile(root / "quorvalent.desktop"));
    const test::Finished done = test::runProgram("/bin/sh", {"-c", command}, test::environmentWithHome(root.path()));
    EXPECT_EQ(test::exitCode(done.status), 0) << command << "\n" << done.output;
    EXPECT_EQ(readWholeFile(marker), "0\n") << "started with no arguments";
}

} // namespace
} // namespace qv
