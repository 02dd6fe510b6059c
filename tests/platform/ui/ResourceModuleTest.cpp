/*
 * Registers a small static table as the program's module and checks how lookups by id and kind
 * choose between it and a library loaded at run time. A current library is asked first and the
 * program's table fills in what it lacks. Freeing the library makes the program's table current
 * again. Refused tables and libraries give a null handle and one message each in the error sink,
 * which the tests replace for a while and then put back.
 */
#include "platform/ui/ResourceModule.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/UiLog.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// The test library has a template 102 as well, with another caption, so the caption tells which
// module answered. Template 202 is held by the program alone.
const SDialogTemplate kProgram102 = {.nId = 102, .cx = 143, .cy = 325, .pszCaption = "Program"};
const SDialogTemplate kProgram202 = {.nId = 202, .cx = 10, .cy = 10};
const SDialogTemplate* const kDialogs[] = {&kProgram102, &kProgram202};
// String 3 is in both modules with different texts, and 135 is found only here.
const SStringResource kStrings[] = {{135, "Plennix"}, {3, "Program three"}};
const SResourceTable kProgram = {.ppDialogs = kDialogs,
                                 .nDialogs = 2,
                                 .pStrings = kStrings,
                                 .nStrings = (UINT)std::size(kStrings)};

// Restores the program's handles after each test.
class ResourceModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hSavedInstance = AfxGetInstanceHandle();
        // A static local, so the table is registered once for the whole run and each test works
        // with the same handle.
        static const HINSTANCE hProgram = RegisterResourceTable(&kProgram, "program");
        m_hProgram = hProgram;
        ASSERT_NE(m_hProgram, nullptr);
        AfxSetInstanceHandle(m_hProgram);
        // With the resource handle cleared, AfxGetResourceHandle answers the instance handle set
        // just above.
        AfxSetResourceHandle(nullptr);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        AfxSetInstanceHandle(m_hSavedInstance);
    }

    HINSTANCE m_hProgram = nullptr;
    HINSTANCE m_hSavedInstance = nullptr;
};

TEST_F(ResourceModuleTest, TheProgramsTableAnswersByIdAndKind)
{
    EXPECT_EQ(AfxGetResourceHandle(), m_hProgram);
    EXPECT_EQ(FindDialogTemplate(m_hProgram, 102), &kProgram102);
    EXPECT_EQ(FindDialogTemplate(m_hProgram, 103), nullptr);
    std::string str;
    EXPECT_TRUE(LoadResourceString(m_hProgram, 135, str));
    EXPECT_EQ(str, "Plennix");
    EXPECT_FALSE(LoadResourceString(m_hProgram, 137, str));
    EXPECT_EQ(FindBitmapResource(m_hProgram, 173), nullptr);
    EXPECT_EQ(AfxFindResourceHandle(102, RT_DIALOG), m_hProgram);
    EXPECT_EQ(AfxFindResourceHandle(102, RT_BITMAP), nullptr);
    // Unknown handles answer nothing.
    EXPECT_EQ(FindDialogTemplate(nullptr, 102), nullptr);
    // The address of a local variable stands for a handle that was never registered.
    EXPECT_EQ(FindDialogTemplate(reinterpret_cast<HINSTANCE>(&str), 102), nullptr);

    // Tables of another version, or none, are refused.
    std::vector<std::string> vecErrors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { vecErrors.push_back(s); });
    SResourceTable future;
    future.nVersion = RESOURCE_TABLE_VERSION + 1;
    EXPECT_EQ(RegisterResourceTable(&future, "future"), nullptr);
    EXPECT_EQ(RegisterResourceTable(nullptr, "none"), nullptr);
    // The sink writes to vecErrors by reference, so it has to be replaced before the vector goes
    // out of scope.
    SetUiErrorSink(previous);
    EXPECT_EQ(vecErrors.size(), 2u);
    // The program's table was registered, not loaded from a library, so it cannot be unloaded.
    EXPECT_FALSE(FreeResourceModule(m_hProgram));
}

TEST_F(ResourceModuleTest, ALibraryMadeCurrentIsSearchedFirstAndUnloadsCleanly)
{
    HINSTANCE hLibrary = LoadResourceModule(UI_TEST_RESOURCES_PATH);
    ASSERT_NE(hLibrary, nullptr) << GetResourceModuleError();
    EXPECT_EQ(GetResourceModuleName(hLibrary), UI_TEST_RESOURCES_PATH);

    AfxSetResourceHandle(hLibrary);
    EXPECT_EQ(AfxGetResourceHandle(), hLibrary);
    // Both hold template 102: the current module wins.
    HINSTANCE hFound = AfxFindResourceHandle(102, RT_DIALOG);
    EXPECT_EQ(hFound, hLibrary);
    const SDialogTemplate* pTemplate = FindDialogTemplate(hFound, 102);
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_STREQ(pTemplate->pszCaption, "From the library");
    // What only the program holds comes from the program.
    EXPECT_EQ(AfxFindResourceHandle(202, RT_DIALOG), m_hProgram);
    std::string str;
    EXPECT_TRUE(AfxLoadString(1, str));
    // The program's table has no string 1, so this text can only come from the library.
    EXPECT_EQ(str, "800");
    EXPECT_TRUE(AfxLoadString(3, str));
    EXPECT_EQ(str, "Library");
    EXPECT_TRUE(AfxLoadString(135, str));
    EXPECT_EQ(str, "Plennix");
    CBitmap bitmap;
    // The program has no bitmap 173, so the lookup must reach the library.
    EXPECT_TRUE(bitmap.LoadBitmap(173));
    EXPECT_EQ(bitmap.GetWidth(), 2);

    // Unloading a current module puts the program's back.
    EXPECT_TRUE(FreeResourceModule(hLibrary));
    EXPECT_EQ(AfxGetResourceHandle(), m_hProgram);
    EXPECT_TRUE(AfxLoadString(3, str));
    EXPECT_EQ(str, "Program three");
    // The first call already gave up the handle, so freeing it again is refused.
    EXPECT_FALSE(FreeResourceModule(hLibrary));
}

TEST_F(ResourceModuleTest, LibrariesThatCannotServeAreRefusedWithAReason)
{
    std::vector<std::string> vecErrors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { vecErrors.push_back(s); });
    struct SCase
    {
        std::string strPath;
        const char* pszReason;
    };
    // Each row fails at a later stage: the path is refused, the file cannot be loaded, or it loads
    // but holds no table.
    const SCase kCases[] = {
        {"libHalvesk.so", "not a full path"},
        {"/nonexistent/libQuorrel.so", "cannot load"},
        {UI_TEST_NORESOURCES_PATH, "no resource table"},
    };
    for (const SCase& c : kCases)
    {
        EXPECT_EQ(LoadResourceModule(c.strPath), nullptr) << c.strPath;
        // Only a part of the reason is compared, so the rest of the text may vary.
        EXPECT_NE(GetResourceModuleError().find(c.pszReason), std::string::npos)
            << GetResourceModuleError();
    }
    SetUiErrorSink(previous);
    EXPECT_EQ(vecErrors.size(), 3u);
    // A module that is not known cannot become current.
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(&vecErrors));
    EXPECT_EQ(AfxGetResourceHandle(), m_hProgram);
}
} // namespace
