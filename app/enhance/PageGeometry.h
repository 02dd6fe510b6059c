#pragma once
// Page geometry of book photos: on a reduced copy of the loaded picture it
// finds the page outline, the fold of an open book and the skew; on the full
// picture it masks the page, lifts the fold shadow and de-skews. One source
// file per stage:
//   PageGeometry.cpp           the detection chain and its results
//   PageGeometryThumbnail.cpp  the detection copy and its margin trims
//   PageGeometryEdges.cpp      grey, Sobel edges, edge box, layout code
//   PageGeometryLines.cpp      Hough votes and the candidate lines
//   PageGeometryBorders.cpp    the border choice, corners and skew
//   PageGeometryFold.cpp       the fold search
//   PageGeometryMask.cpp       the mask outside a quadrangle, faded sides
//   PageGeometryShadow.cpp     the fold-shadow lift
//   PageGeometryDeskew.cpp     the de-skew turns

#include "engine/core/PixelBuffer.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// 24-bit pixel rows (blue, green, red) that the geometry code reads or writes
// in place; the caller keeps the memory.
struct SBgrView
{
    BYTE* m_pucPixels = nullptr;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iStride = 0;

    BYTE* Row(int y) const { return m_pucPixels + (ptrdiff_t)y * m_iStride; }
    BYTE* At(int x, int y) const { return Row(y) + 3 * x; }
    bool IsEmpty() const { return !m_pucPixels || m_iWidth <= 0 || m_iHeight <= 0; }
};

// The rows of a locked 24-bit buffer; false (and an empty view) for any other
// format or a buffer without pixels.
bool BgrViewOf(const CPixelBuffer& buffer, const CBlockLock& lock, SBgrView& view);

class CPageGeometry
{
public:
    // Layout codes: which sides of the page the picture cuts off. The group
    // bit says which sides are seen, the low bits number the codes of a
    // group; the rule table in PageGeometry.cpp gives each code its sides.
    enum
    {
        LAYOUT_WHOLE = 0x10,        // 16: all four sides seen
        LAYOUT_INTERIOR = 0x20,     // 32: no side seen, only the page's inside
        LAYOUT_ONE_SIDE = 0x40,     // 65..68: one side seen
        LAYOUT_CORNER = 0x80,       // 129..132: two sides meeting at a corner seen
        LAYOUT_THREE_SIDES = 0x100, // 257..260: one side cut off
        LAYOUT_OPPOSITE = 0x200,    // 513, 514: two opposite sides seen
    };
    // The border lines by index, in the order they are kept.
    enum
    {
        SIDE_TOP,
        SIDE_RIGHT,
        SIDE_BOTTOM,
        SIDE_LEFT
    };
    // The bit form of a side: the set of cut sides of a layout, and the side
    // code AngleToSide answers.
    enum
    {
        SIDE_BIT_LEFT = 1,
        SIDE_BIT_TOP = 2,
        SIDE_BIT_RIGHT = 4,
        SIDE_BIT_BOTTOM = 8,
    };

    CPageGeometry();
    virtual ~CPageGeometry();
    CPageGeometry(const CPageGeometry&) = delete;
    CPageGeometry& operator=(const CPageGeometry&) = delete;

    // Detection copy of a 24-bit picture: up to 10 pixels of near-white margin
    // trimmed per side, scaled to fit 640 x 480 (480 x 640 when upright).
    // False when the source is not a 24-bit picture with pixels.
    bool MakeThumbnail(const CPixelBuffer& source, CPixelBuffer& thumbnail);
    // Runs the whole detection on the detection copy; always 1.
    int Detect(const CPixelBuffer& thumbnail);
    int Detect(const SBgrView& thumbnail);
    // Results in the coordinates of the picture the detection copy was made
    // from: points 0..3 the outline, 4..7 the fold band, 8..9 the fold line.
    void GetDetection(const CPixelBuffer& loaded, POINT points[10], int& outlineFound,
                      int& foldFound, float& skew) const;
    void GetDetection(int loadedWidth, int loadedHeight, POINT points[10], int& outlineFound,
                      int& foldFound, float& skew) const;

    // Margin trims of a picture (left, top, right, bottom), kept for
    // GetDetection; and the size of the detection copy of a W x H picture.
    void ComputeTrims(const SBgrView& source);
    static void ThumbnailSize(int64_t width, int64_t height, int& thumbWidth, int& thumbHeight);

    // Masking, fold shadow and de-skew on full-size 24-bit pictures.
    // False (nothing written) unless both are 24-bit pictures of one size.
    bool MaskOutsideQuad(const CPixelBuffer& source, CPixelBuffer& target, const POINT quad[4]);
    void MaskOutsideQuad(const SBgrView& source, const SBgrView& target, const POINT quad[4]);
    // SIDE_BIT_ of the quadrangle side a whole-degree direction runs along
    // (clockwise corners: the top side runs at 0 degrees); other values back.
    static int AngleToSide(int angle);
    void FadeQuadEdge(const SBgrView& source, const SBgrView& target, POINT p, POINT q);
    void ReduceFoldShadow(CPixelBuffer& image, const POINT foldLine[2], const POINT band[4],
                          int strength);
    void ReduceFoldShadow(const SBgrView& image, const POINT foldLine[2], const POINT band[4],
                          int strength);
    static void BuildShadowCurve(BYTE curve[256], int a, int b);
    bool DeskewByDetectedAngle(CPixelBuffer& image, const POINT quad[4], RECT* box);
    bool DeskewByQuadEdges(CPixelBuffer& image, const POINT quad[4], RECT* box);
    // The angle (degrees) DeskewByQuadEdges turns by, and the box of a
    // quadrangle turned by an angle (radians) about the mean of its corners.
    static float QuadEdgeDeviation(const POINT quad[4]);
    static RECT TurnedQuadBox(const POINT quad[4], float angle);

    // Results of the last detection, in detection-copy coordinates.
    int GetLayoutCode() const { return m_iLayout; }
    float GetSkew() const { return m_fSkew; }
    void SetSkew(float skew) { m_fSkew = skew; }
    int IsOutlineFound() const { return m_iOutlineFound; }
    int IsFoldFound() const { return m_iFoldFound; }
    const POINT* GetOutline() const { return m_aptOutline; }
    const POINT* GetFoldBand() const { return m_aptFoldBand; }
    const POINT* GetFoldLine() const { return m_aptFoldLine; }
    const RECT& GetEdgeBox() const { return m_rcEdgeBox; }
    const int* GetTrims() const { return m_aiTrim; }
    // The Hough votes of the last detection, 180 angles a row of rho, as the
    // candidate search left them (cells far below the peak cleared).
    const uint32_t* GetVotes() const { return m_puiAccumulator.get(); }
    int GetVoteCells() const { return m_puiAccumulator ? m_iAccumulatorCells : 0; }

private:
    struct SLine
    {
        int32_t m_iRho;
        int32_t m_iTheta;
        int32_t m_iVotes;
        int32_t m_iUsed;
    };
    struct SBorder
    {
        int m_iRho;
        int m_iTheta;
    };
    struct SProfile
    {
        int m_iMean; // -1 where no sample fell inside the picture
        int m_iDeviation;
    };
    enum
    {
        MAX_LINES = 10000
    };
    // Pictures narrower or lower than this are not analysed.
    static constexpr int MIN_ANALYSED_SIZE = 16;
    // The edge box and the votes leave out the first three rows and columns
    // and the last three columns, where the reduction leaves false edges.
    static constexpr int EDGE_BORDER = 3;

    // The merged candidate a seen side takes as its border line: the first
    // or last line of the peak's own family (by where it lies), or the
    // outermost line on that side.
    enum
    {
        LINE_MAIN_NEAR,
        LINE_MAIN_FAR,
        LINE_LEFTMOST,
        LINE_RIGHTMOST,
        LINE_TOPMOST,
        LINE_BOTTOMMOST,
        LINE_CHOICES
    };
    struct STake
    {
        int m_iSide; // SIDE_
        int m_iLine; // LINE_
    };
    // What one layout code says: the sides the picture cuts off, and the
    // border lines its seen sides take (all of them or none).
    struct SLayoutRule
    {
        int m_iCode;
        int m_iCut; // SIDE_BIT_ of the cut sides
        int m_iTakeCount;
        STake m_akTake[3];
    };
    static const SLayoutRule ms_akLayoutRules[16];
    // The rule of a code (none for a code not in the table), and the code of
    // a set of cut sides.
    static const SLayoutRule* FindLayoutRule(int code);
    static int LayoutOfCut(int cut);
    static int SideBit(int side);

    void StripHistogram(const SBgrView& source, const RECT& strip,
                        unsigned int histogram[3][256]) const;
    int BrightPercent(const unsigned int histogram[3][256], int64_t pixels) const;
    void ToGrey();
    void SobelEdges();
    void GetNeighbourhood(const BYTE* plane, int x, int y, int out[9]) const;
    void FindEdgeBounds();
    void ClassifyBorderLayout();
    bool IsStripUniform(const RECT& strip) const;
    void AllocAccumulator();
    void HoughVote();
    void FindHoughPeak();
    void CollectCandidateLines();
    void MergeCandidateLines();
    void ChooseBorderLines();
    void ChooseWholePageLines();
    int PreferOuterParallel(int top, int bottom, int maxGap) const;
    void SetOppositeSides(int& first, int& second, int outerAngle);
    // Where a line lies: growing to the right for an upright line, downwards
    // for a level one.
    static int Position(const SLine& line);
    void FindExtremeLines(int& pMin, int& pMax, int& qMin, int& qMax) const;
    bool IntersectCorners();
    bool AreCornersInside() const;
    int ChooseReferenceSide() const;
    void ComputeSkewAngle(int side);
    void FindFoldAndPage();
    // The colour copy's pixel at (u, v) of the frame turned by the angle of
    // cosine c and sine s; none outside the picture.
    const BYTE* TurnedPixel(int u, int v, float c, float s) const;
    // Integer mean and deviation of n values; -1 for none.
    static SProfile ProfileOf(int64_t sum, int64_t sumSq, int64_t n);
    void RowProfile(std::vector<SProfile>& out, int h, int l, int t, int r, int b) const;
    void ColumnProfile(std::vector<SProfile>& out, int h, int l, int t, int r, int b) const;
    bool IsProfileSteady(const std::vector<SProfile>& profile, int index, int limit) const;
    bool FindFoldLine(bool vertical, const RECT& strip, const RECT& box, int& rho,
                      int& theta) const;
    bool FoldBandFromLine(bool vertical, int centre, int rho, int theta, bool fromLine,
                          const RECT& box, const POINT rotated[4]);
    bool Intersect(const SBorder& a, const SBorder& b, POINT& at) const;
    bool IsVertical45(int theta) const { return theta <= 45 || theta >= 135; }
    bool IsHorizontal45(int theta) const { return theta >= 45 && theta <= 135; }
    static int AngleGap(int a, int b) { return a > b ? a - b : b - a; }
    // Float to int by truncation, refusing values no picture coordinate reaches.
    static bool ToInt(double v, int& out)
    {
        if (!(v > -1.0e9 && v < 1.0e9))
            return false;
        out = (int)v;
        return true;
    }

    // Work images of the detection copy: colour (3 bytes a pixel), grey and
    // edges (one byte a pixel).
    std::vector<BYTE> m_kColour;
    std::vector<BYTE> m_kGrey;
    std::vector<BYTE> m_kEdge;
    int m_iWidth = 0;
    int m_iHeight = 0;

    float m_afSin[180];
    float m_afCos[180];

    std::unique_ptr<uint32_t[]> m_puiAccumulator;
    int m_iAccumulatorCells = 0;
    float m_fHalfRange = 0.0f;

    int m_iPeakRho = 0;
    int m_iPeakTheta = 0;
    int m_iPeakCell = 0;

    std::unique_ptr<SLine[]> m_pkLines;
    int m_iLineCount = 0;

    SBorder m_akBorder[4] = {};
    POINT m_aptOutline[4] = {};
    POINT m_aptFoldBand[4] = {};
    POINT m_aptFoldLine[2] = {};
    float m_fSkew = 0.0f;
    RECT m_rcEdgeBox = {};
    int m_iOutlineFound = 0;
    int m_iFoldFound = 0;
    int m_iLayout = LAYOUT_WHOLE;
    int m_aiTrim[4] = {0, 0, 0, 0};
};
