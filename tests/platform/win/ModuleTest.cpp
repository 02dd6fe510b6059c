#include "platform/win/Module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// The C library, found through an address inside it, loads by its full path.
TEST(Module, LoadsByFullPathAndFindsSymbols)
{
    Dl_info info{};
    ASSERT_NE(0, dladdr((void*)&strlen, &info));
    ASSERT_NE(nullptr, info.dli_fname);
    std::string path = info.dli_fname;
    ASSERT_NE(std::string::npos, path.find('/'));

    Platform::HMODULE module = Platform::LoadModule(path);
    ASSERT_NE(nullptr, module) << Platform::GetModuleError();
    EXPECT_NE(nullptr, Platform::GetModuleSymbol(module, "strlen"));
    EXPECT_EQ(nullptr, Platform::GetModuleSymbol(module, "NoSuchSymbolAnywhere"));
    EXPECT_FALSE(Platform::GetModuleError().empty());
    EXPECT_TRUE(Platform::FreeModule(module));
}

// A bare name would make the loader search its path; it is refused even when
// such a library exists.
TEST(Module, RefusesBareNamesAndMissingFiles)
{
    Dl_info info{};
    ASSERT_NE(0, dladdr((void*)&strlen, &info));
    std::string name = info.dli_fname;
    name = name.substr(name.rfind('/') + 1);
    EXPECT_EQ(nullptr, Platform::LoadModule(name));
    EXPECT_NE(std::string::npos, Platform::GetModuleError().find(name));

    EXPECT_EQ(nullptr, Platform::LoadModule("/no/such/folder/libNothing.so"));
    EXPECT_FALSE(Platform::GetModuleError().empty());
    EXPECT_EQ(nullptr, Platform::GetModuleSymbol(nullptr, "strlen"));
    EXPECT_FALSE(Platform::FreeModule(nullptr));
}

TEST(Module, SystemMessagesNameTheError)
{
    std::string notFound = Platform::FormatSystemMessage(ENOENT);
    EXPECT_FALSE(notFound.empty());
    EXPECT_NE(notFound, Platform::FormatSystemMessage(EACCES));
}
