// Icons by resource id: the images of one id taken as one icon's sizes, and
// a class's icon on its top-level windows.

#include "platform/ui/Icon.h"

#include "WndTestSupport.h"
#include "platform/ui/UiLog.h"
#include "platform/ui/WndClass.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr UINT ID_TWO_SIZES = 181;
constexpr UINT ID_BROKEN = 182;
constexpr UINT ID_MISSING = 183;

// A square PNG of one colour, kept for the life of the program as the
// table's data must be.
const QByteArray& Png(int size, QRgb colour)
{
    static std::vector<std::unique_ptr<QByteArray>> kept;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    auto bytes = std::make_unique<QByteArray>();
    QBuffer buffer(bytes.get());
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    kept.push_back(std::move(bytes));
    return *kept.back();
}

// A module with one icon in two sizes (the larger first) and one whose only
// image is not a picture.
HINSTANCE IconModule()
{
    static const HINSTANCE module = []
    {
        static const QByteArray& large = Png(32, qRgba(200, 0, 0, 255));
        static const QByteArray& small = Png(16, qRgba(0, 0, 200, 255));
        static const BYTE broken[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
        static const SIconResource icons[] = {
            {ID_TWO_SIZES, (const BYTE*)large.constData(), (size_t)large.size()},
            {ID_BROKEN, broken, sizeof(broken)},
            {ID_TWO_SIZES, (const BYTE*)small.constData(), (size_t)small.size()},
        };
        static SResourceTable table;
        table.pIcons = icons;
        table.nIcons = 3;
        return RegisterResourceTable(&table, "icons");
    }();
    return module;
}
} // namespace

TEST(IconTest, TheImagesOfAnIdAreOneIconsSizes)
{
    HINSTANCE module = IconModule();
    ASSERT_NE(module, nullptr);
    HICON icon = LoadIcon(module, ID_TWO_SIZES);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetIconSizes(icon), (std::vector<int>{16, 32}));
    EXPECT_EQ(LoadIcon(module, ID_TWO_SIZES), icon) << "loaded once";

    std::vector<std::string> errors;
    UiErrorSink previous = SetUiErrorSink([&](const std::string& s) { errors.push_back(s); });
    EXPECT_EQ(LoadIcon(module, ID_BROKEN), nullptr);
    EXPECT_EQ(LoadIcon(module, ID_MISSING), nullptr);
    SetUiErrorSink(previous);
    EXPECT_EQ(errors.size(), 2u) << "each is logged";
    EXPECT_TRUE(GetIconSizes(nullptr).empty());

    // Without a module the instance handle is searched.
    HINSTANCE saved = AfxGetInstanceHandle();
    AfxSetInstanceHandle(module);
    EXPECT_EQ(LoadIcon(nullptr, ID_TWO_SIZES), icon);
    AfxSetInstanceHandle(saved);
}

TEST(IconTest, AClassIconIsOnItsTopLevelWindowsOnly)
{
    HICON icon = LoadIcon(IconModule(), ID_TWO_SIZES);
    ASSERT_NE(icon, nullptr);
    WNDCLASSINFO info;
    if (!FindWndClass("IconTestClass", info))
    {
        ASSERT_TRUE(
            RegisterWndClass("IconTestClass", 0, LoadStandardCursor(IDC_ARROW), nullptr, icon));
    }
    CWnd top;
    ASSERT_TRUE(
        top.Create("IconTestClass", "top", WS_OVERLAPPED, MakeRect(0, 0, 200, 100), nullptr, 0));
    EXPECT_EQ(top.GetIcon(), icon);
    const QList<QSize> sizes = top.GetWidget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));

    CWnd child;
    ASSERT_TRUE(
        child.Create("IconTestClass", "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 20, 20), &top, 1));
    EXPECT_EQ(child.GetIcon(), nullptr);

    // A window's own icon takes the class's place.
    EXPECT_EQ(top.SetIcon(nullptr), icon);
    EXPECT_TRUE(top.GetWidget()->windowIcon().isNull());
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_OVERLAPPED, MakeRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(plain.GetIcon(), nullptr);
    plain.SetIcon(icon);
    EXPECT_FALSE(plain.GetWidget()->windowIcon().isNull());
}
