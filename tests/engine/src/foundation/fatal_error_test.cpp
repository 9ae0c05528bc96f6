/*
 * Checks how an assert report is worded and what raising one in a child process logs, prints and
 * leaves on disk. The parent makes a temporary folder and passes its path on through an
 * environment variable. The child enters that folder and redirects standard output into a file
 * there before it raises the assert, so enterFolder comes first in each child block. Once the
 * child has ended, the parent reads the folder for the dump and the captured output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/crash_handler.h"
#include "foundation/fatal_error.h"
#include "fatal_test.h"
#include "foundation/log_system.h"
#include "regex_escape.h"
#include "temp_directory.h"

namespace {

// Writes every log line to standard error at once, so a dying child shows them.
class StderrLog : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override {
        // The tags mark where a message begins and ends, so a pattern can tell the logged report
        // from the same text printed directly.
        std::string framed = "<log>" + message + "</log>\n";
        fwrite(framed.data(), 1, framed.size(), stderr);
        fflush(stderr);
    }
};

TEST(FatalErrorText, Layout) {
    EXPECT_EQ(QN::buildAssertText("QN", "Singleton not initialized: class QN::TextureManager", "singleton", 40),
              "Name:\n  QN\n\nDescription:\n  Singleton not initialized: class QN::TextureManager\n\nFile:\n  "
              "singleton\n\nLine:\n  40");
    // An empty description still leaves its indented line, and a negative line number is printed
    // as it is.
    EXPECT_EQ(QN::buildAssertText("QN", "", "qnp_reader", -7),
              "Name:\n  QN\n\nDescription:\n  \n\nFile:\n  qnp_reader\n\nLine:\n  -7");
}

// Death-test children re-run the test from the start: they find the parent's folder
// through the environment.
class FatalErrorDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A child takes the inherited path and leaves mOwned null, so its TearDown returns early
        // and the parent's folder stays.
        if (const char* inherited = getenv("QN_FATAL_TEST_FOLDER")) {
            mFolder = inherited;
            return;
        }
        mOwned = std::make_unique<testfiles::TempDirectory>();
        ASSERT_TRUE(mOwned->made());
        mFolder = mOwned->path();
        setenv("QN_FATAL_TEST_FOLDER", mFolder.c_str(), 1);
    }
    void TearDown() override {
        if (!mOwned) return;
        unsetenv("QN_FATAL_TEST_FOLDER");
        mOwned.reset();
    }
    std::string dumpPath() const { return mFolder + "/QN.dmp"; }
    std::string outPath() const { return mFolder + "/stdout"; }
    // In the child: work in the folder, keep standard output in a file.
    void enterFolder() const {
        int out = open(outPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit status 100 marks a failed setup; _exit ends the child without running exit handlers
        // or flushing stdio buffers.
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(mFolder.c_str()) != 0) _exit(100);
    }
    // A file that cannot be opened reads as an empty string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string mFolder;
    std::unique_ptr<testfiles::TempDirectory> mOwned;  // the parent's; children only use it
};

TEST_F(FatalErrorDeathTest, CancelEndsWith255AndWritesNoDump) {
    const std::string text = QN::buildAssertText("QN", "broken (on purpose) [1]", "texture_manager", 40);
    QN_EXPECT_FATAL(
        {
            enterFolder();
            QN::reportAssert("QN", "broken (on purpose) [1]", "texture_manager", 40);
        },
        regexEscape("[An error was occured]\n" + text + "\n"));
    EXPECT_NE(access(dumpPath().c_str(), F_OK), 0);
    EXPECT_EQ(readFile(outPath()), "");
}

TEST_F(FatalErrorDeathTest, LogsTheReportFirst) {
    const std::string text = QN::buildAssertText("QN", "", "config_manager", 12);
    // Anchored at both ends, the pattern requires the log entry to come before the printed report.
    QN_EXPECT_FATAL(
        {
            enterFolder();
            QN::LogSystem logSystem;
            logSystem.addListener(new StderrLog);
            QN::reportAssert("QN", "", "config_manager", 12);
        },
        "^" + regexEscape("<log>ERROR: Assert occured\n " + text + "</log>\n[An error was occured]\n" + text + "\n") +
            "$");
}

TEST_F(FatalErrorDeathTest, OkWritesTheDumpShowsTheDumpBoxAndEnds) {
    // If reportAssert returned, "continued" would follow the dump text and break the match at the
    // closing $.
    QN_EXPECT_EXIT_ANSWERING(
        "ok",
        {
            enterFolder();
            QN::reportAssert("QN", "", "sprite", 99);
            fprintf(stderr, "continued\n");
        },
        QN::kAssertCrashExitStatus,
        "\\[Dump\\]\nUnhandled exception at 0x[0-9A-F]{8,}\\. Exception code 0x80000003\n$");
    // A minidump file starts with the signature MDMP.
    EXPECT_EQ(readFile(dumpPath()).substr(0, 4), "MDMP");
    EXPECT_EQ(readFile(outPath()), "QN dump created.\n");
}

}  // namespace
