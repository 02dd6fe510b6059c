/*
 * Covers a point light inside a scene, in a stream and on an HTML page. The world location is
 * derived by the update pass from the light's own location and its parent's matrix, so it is not
 * stored and reads zero until an update has run. The page test relies on each class writing its
 * section after that of its base class.
 */
#include "engine/scene/PointLight.h"

#include "SceneExtTestUtil.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SceneExtTest;

TEST(PointLightTest, WorldLocationAndKind)
{
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->m_kMatrix = Translation(0.0f, 4.0f, 0.0f);
    CPointLight* pkLight = new CPointLight;
    spkRoot->AttachChild(pkLight);
    // Attaching alone computes nothing; the world location changes only once the root is updated.
    EXPECT_EQ(pkLight->m_kWorldLocation, Vector3::ZERO);
    spkRoot->UpdateSubtree(0.0f, true);
    EXPECT_EQ(pkLight->m_kWorldLocation, Vector3(0.0f, 4.0f, 0.0f));

    pkLight->m_kLocation = Vector3(1.0f, 0.0f, 0.0f);
    spkRoot->UpdateSubtree(0.0f, true);
    // The light's own (1, 0, 0) moved by the parent's (0, 4, 0) gives (1, 4, 0).
    EXPECT_EQ(pkLight->m_kWorldLocation, Vector3(1.0f, 4.0f, 0.0f));

    EXPECT_EQ(pkLight->GetLightType(), 2);
    EXPECT_EQ(pkLight->GetLightType(), CLight::LT_POINT);
    EXPECT_TRUE(pkLight->IsDerived(&CLight::ms_kType));
}

TEST(PointLightTest, RoundTripKeepsColourIntensityFlagAndLocation)
{
    CPointLight kLight;
    kLight.m_kRGB = Vector3(0.25f, 0.5f, 1.0f);
    kLight.m_fIntensity = 3.5f;
    kLight.m_bLightFlag = false;
    kLight.m_kLocation = Vector3(7, 8, 9);
    kLight.m_kWorldLocation = Vector3(1, 1, 1);
    // The terms are 24 bytes for the object part without the letters of its type name, 11 for
    // those letters, 69 for the spatial part (64 matrix, 1 flag, 4 count), 17 for the light
    // (colour 12, intensity 4, flag 1) and 12 for the location.
    EXPECT_EQ(kLight.GetDiskUsed(), 24 + 11 + 69 + 17 + 12);
    ExpectStreamRoundTrip(kLight,
                          [](const CPointLight& a, const CPointLight& b)
                          {
                              EXPECT_EQ(b.m_kRGB, a.m_kRGB);
                              EXPECT_EQ(b.m_fIntensity, 3.5f);
                              EXPECT_FALSE(b.m_bLightFlag);
                              EXPECT_EQ(b.m_kLocation, a.m_kLocation);
                              EXPECT_EQ(b.m_kWorldLocation, Vector3::ZERO)
                                  << "not saved: zero until an update";
                          });
}

TEST(PointLightTest, PageHoldsTheObjectSpatialLightAndPointLightSectionsInOrder)
{
    CPointLight kLight;
    CHtmlPage kPage;
    kLight.WriteHTML("", kPage);
    std::vector<std::string> kLines;
    for (const auto& rkLine : kPage.GetLines())
        kLines.push_back(rkLine);

    // Returns the line count when nothing matches. A later search that starts there also fails, so
    // one check on the last heading covers the whole chain of four.
    auto Find = [&](const std::string& kLine, size_t uiFrom)
    {
        for (size_t i = uiFrom; i < kLines.size(); ++i)
        {
            if (kLines[i] == kLine)
                return i;
        }
        return kLines.size();
    };
    size_t uiObject = Find("<H1>CObject</H1>", 0);
    size_t uiSpatial = Find("<H1>CSpatial</H1>", uiObject);
    size_t uiLight = Find("<H1>CLight</H1>", uiSpatial);
    size_t uiPoint = Find("<H1>CPointLight</H1>", uiLight);
    ASSERT_LT(uiPoint, kLines.size());

    size_t uiRGB = Find("<TH>m_kRGB</TH>", uiLight);
    // Keeps the value line inside the light's section and the index below within range.
    ASSERT_LT(uiRGB + 1, uiPoint);
    EXPECT_EQ(kLines[uiRGB + 1], "<TD>(0.000, 0.000, 0.000)</TD>");
    size_t uiIntensity = Find("<TH>m_fIntensity</TH>", uiLight);
    ASSERT_LT(uiIntensity + 1, uiPoint);
    EXPECT_EQ(kLines[uiIntensity + 1], "<TD>1.000000</TD>");
    EXPECT_EQ(Find("<TH>m_bLightFlag</TH>", 0), kLines.size()) << "the flag is not shown";
    EXPECT_LT(Find("<TH>m_kLocation</TH>", uiPoint), kLines.size());
    EXPECT_LT(Find("<TH>m_kWorldLocation</TH>", uiPoint), kLines.size());
}
