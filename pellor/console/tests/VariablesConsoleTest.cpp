// The console's variable commands and its variables file.
#include "pellor/console/tests/ConsoleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace pellor {

namespace {

TEST(VariablesConsole, FileOfTheLoginRoundTripsUserVariablesOnly)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.Open();
    // The name is made of "vars", the login ID "hero" and ".txt".
    EXPECT_EQ(dlg.VariablesFilePath(), fx.folder.File("varshero.txt"));
    // A leading '_' marks an internal variable, which is not written to the file.
    dlg.Variables = {{"hp", "100"}, {"_场景", "广场"}};
    ASSERT_TRUE(dlg.SaveVariablesFile(dlg.VariablesFilePath()));
    // Emptied so that "hp" can only come back from the file.
    dlg.Variables.clear();
    ASSERT_TRUE(dlg.LoadVariablesFile(dlg.VariablesFilePath()));
    EXPECT_EQ(dlg.Variables, (std::unordered_map<std::string, std::string>{{"hp", "100"}}));
}

TEST(VariablesConsole, FailedSaveIsASystemLine)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.Open();
    dlg.Variables = {{"hp", "100"}};
    // The folder "missing" does not exist, so the file cannot be created.
    EXPECT_FALSE(dlg.SaveVariablesFile(fx.folder.File("missing/varshero.txt")));
    EXPECT_TRUE(Contains(fx.OutputText(), "【系统】保存变量文件失败："));
}

TEST(VariablesConsole, AFailedSaveAtCloseReachesStandardErrorAndTheSessionLog)
{
    ConsoleFixture fx("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n保存变量=开\n记录=开\n");
    // A folder where the file should be: the save cannot replace it.
    std::filesystem::create_directory(fx.folder.File("varshero.txt"));
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    dlg.Variables["hp"] = "100";
    ::testing::internal::CaptureStderr();
    // Closing the window triggers the save, because the profile has 保存变量 switched on.
    dlg.DestroyWindow();
    const std::string error = ::testing::internal::GetCapturedStderr();
    // Standard error gets the line as UTF-8, while the session log checked below keeps it in GBK.
    EXPECT_TRUE(Contains(error, TextCodec::GbkToUtf8("【系统】保存变量文件失败："))) << error;
    std::string log;
    // Reads every file in the log folder, so the test need not know the name of the log.
    for (const auto& entry : std::filesystem::directory_iterator(fx.folder.File("log")))
        log += TempFolder::Read(entry.path().string());
    EXPECT_TRUE(Contains(log, "【系统】保存变量文件失败："));
}

TEST(VariablesConsole, SetCommandPrintsAndEchoesWithTheDebugSwitch)
{
    ConsoleFixture fx("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n调试=开\n");
    ConsoleDlg& dlg = fx.Open();
    // Not silent: prints the sentence for the user and, with 调试 on, the "set:" echo as well.
    EXPECT_EQ(dlg.SetVariableCommand("!set a 5", false), 1);
    // "+3" adds to the stored 5, giving 8. Being silent, it leaves only the debug echo.
    EXPECT_EQ(dlg.SetVariableCommand("!sset a+3", true), 1);
    EXPECT_EQ(dlg.Variables.at("a"), "8");
    EXPECT_TRUE(Contains(fx.OutputText(), "你设置环境变量：a 为 5。\nset:a -> 5\nset:a -> 8\n"));
    // Command messages reach the triggers like server text.
    EXPECT_THAT(fx.automation->matched, ::testing::Contains("set:a -> 8"));
}

} // namespace

}  // namespace pellor
