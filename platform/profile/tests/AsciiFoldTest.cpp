#include "platform/profile/AsciiFold.h"

#include <gtest/gtest.h>

namespace platform {

TEST(AsciiFold, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(AsciiFold::Lower("PassWord_9[X]"), "password_9[x]");
    // 礎 ends in 'A' and 碼 in 'a': their trail bytes must not fold.
    EXPECT_EQ(AsciiFold::Lower("礎X"), std::string("礎x"));
    EXPECT_FALSE(AsciiFold::Equal("礎", "碼"));
    EXPECT_TRUE(AsciiFold::Equal("Login脚本", "LOGIN脚本"));
    EXPECT_FALSE(AsciiFold::Equal("Login", "Logi"));
}

}  // namespace platform
