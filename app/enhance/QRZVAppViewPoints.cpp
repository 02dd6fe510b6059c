// The view's control points: defaults, placement from detection, quarter
// turns, the overlay meshes and their edit tools.

#include "app/enhance/QRZVAppView.h"

#include "app/enhance/PageGeometry.h"
#include "app/enhance/Quadrangle.h"
#include "engine/core/Image.h"
#include "engine/core/Node.h"
#include "engine/core/TriMesh.h"

#include <algorithm>
#include <cstring>

namespace
{

// COLORREF keeps red in the lowest byte, then green, then blue, so 0x0000FF is red and 0x00FFFF,
// red plus green, is yellow.
constexpr COLORREF RED = 0x0000FF;
constexpr COLORREF GREEN = 0x00FF00;
constexpr COLORREF YELLOW = 0x00FFFF;
constexpr COLORREF BLACK = 0x000000;

// Vertex index pairs for the four sides of a quadrangle, without diagonals; BAND_EDGES is the same
// ring moved up by four, for the second quadrangle in an eight-vertex mesh.
const std::vector<std::pair<int, int>> OUTLINE_EDGES = {{0, 1}, {0, 3}, {2, 1}, {2, 3}};
const std::vector<std::pair<int, int>> BAND_EDGES = {{4, 5}, {4, 7}, {6, 5}, {6, 7}};

// Gives null for a null node, a childless node or a first child that is not a CTriMesh, so callers
// need just one check on the result.
CTriMesh* MeshOf(CNode* node)
{
    if (!node || node->GetQuantity() < 1)
        return nullptr;
    CSpatial* child = node->GetChild(0).Get();
    return KdDynamicCast<CTriMesh>(child);
}

} // namespace

// ---------------------------------------------------------------------------
// Meshes and tools

SmartPointer<CNode> CQRZVAppView::MakeMeshNode(int vertices)
{
    SmartPointer<CNode> node = new CNode;
    CTriMesh* mesh = new CTriMesh;
    if (!mesh->SetVertexQuantity(vertices) || !node->AttachChild(mesh))
    {
        // On this path no node holds the mesh, so a temporary smart pointer takes the raw pointer
        // and frees it when the block ends.
        SmartPointer<CTriMesh> drop = mesh;
        return nullptr;
    }
    node->UpdateSubtree(0.0f, true);
    return node;
}

// The range is checked before any write, so a refused call leaves the mesh as it was. The offset
// applies to the mesh alone: first 4 with count 4 puts points[0..3] into vertices 4..7.
bool CQRZVAppView::SetMeshPoints(CNode* node, const POINT* points, int first, int count)
{
    CTriMesh* mesh = MeshOf(node);
    if (!mesh || first < 0 || first + count > mesh->GetVertexQuantity())
        return false;
    Vector3Array& xyz = mesh->XYZBuffer();
    for (int i = 0; i < count; ++i)
    {
        xyz[first + i].x = (float)points[i].x;
        xyz[first + i].y = (float)points[i].y;
        xyz[first + i].z = 0.0f;
    }
    node->UpdateSubtree(0.0f, true);
    return true;
}

// On failure the output array is untouched, so callers can pass a member and keep its old value.
// The cast drops the fraction: a vertex at 12.9 is read as 12.
bool CQRZVAppView::ReadMeshPoints(CNode* node, POINT* points, int first, int count)
{
    CTriMesh* mesh = MeshOf(node);
    if (!mesh || first < 0 || first + count > mesh->GetVertexQuantity())
        return false;
    const Vector3Array& xyz = mesh->XYZBuffer();
    for (int i = 0; i < count; ++i)
    {
        points[i].x = (LONG)xyz[first + i].x;
        points[i].y = (LONG)xyz[first + i].y;
    }
    return true;
}

SQuadToolSettings CQRZVAppView::BoardToolSettings()
{
    SQuadToolSettings s{{{2, 1, RED}, {0, 1, GREEN}, {2, 1, BLACK}}, {}, {OUTLINE_EDGES}};
    for (int v = 0; v < 4; ++v)
        s.m_kPoints.push_back({v, RED});
    return s;
}

SQuadToolSettings CQRZVAppView::OpenBookToolSettings()
{
    SQuadToolSettings s{
        {{2, 1, BLACK}, {0, 1, GREEN}, {2, 1, RED}}, {}, {OUTLINE_EDGES, BAND_EDGES}};
    // Vertices 0 to 3 are the outline and 4 to 7 the fold band, so the colour tells the two
    // quadrangles of this one mesh apart.
    for (int v = 0; v < 8; ++v)
        s.m_kPoints.push_back({v, v < 4 ? YELLOW : RED});
    return s;
}

SQuadToolSettings CQRZVAppView::ClosedBookToolSettings()
{
    SQuadToolSettings s{{{2, 1, BLACK}, {0, 1, GREEN}, {2, 1, RED}}, {}, {OUTLINE_EDGES}};
    for (int v = 0; v < 4; ++v)
        s.m_kPoints.push_back({v, YELLOW});
    return s;
}

SQuadToolSettings CQRZVAppView::FoldToolSettings()
{
    SQuadToolSettings s{{{2, 1, BLACK}, {0, 1, GREEN}, {2, 1, RED}}, {}, {OUTLINE_EDGES}};
    for (int v = 0; v < 4; ++v)
        s.m_kPoints.push_back({v, RED});
    return s;
}

CViewTool* CQRZVAppView::ToolOfStyle(int style) const
{
    switch (style)
    {
    case BOOK_STYLE_OPEN:
        return m_pQuadTool;
    case BOOK_STYLE_CLOSED:
        return m_pClosedBookTool;
    case BOOK_STYLE_FOLD_ONLY:
        return m_pFoldTool;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Whiteboard

void CQRZVAppView::SetDefaultBoardQuad()
{
    if (!m_pOriginalImage)
        return;
    const int w = m_pOriginalImage->m_kPixels.m_iWidth, h = m_pOriginalImage->m_kPixels.m_iHeight;
    // The inset is a twentieth of the shorter side on both axes: a 2000 by 1000 picture gives c =
    // 50 and corners (50,50), (1950,50), (1950,950), (50,950).
    const int c = std::min(w, h) / 20;
    m_ptQuad[0] = {c, c};
    m_ptQuad[1] = {w - c, c};
    m_ptQuad[2] = {w - c, h - c};
    m_ptQuad[3] = {c, h - c};
}

// The mesh starts on the picture's own corners, not on m_ptQuad; ApplyBoardQuad moves it there. A
// null node from MakeMeshNode makes SetMeshPoints return false, which becomes the result here.
bool CQRZVAppView::CreateBoardQuadMesh()
{
    if (!m_pOriginalImage)
        return false;
    const int w = m_pOriginalImage->m_kPixels.m_iWidth, h = m_pOriginalImage->m_kPixels.m_iHeight;
    m_pQuadMesh = MakeMeshNode(4);
    const POINT corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return SetMeshPoints(m_pQuadMesh, corners, 0, 4);
}

// Needs CreateBoardQuadMesh first, because the tool is made over that mesh. DestroyTools runs
// before the checks, so it also happens when the result is false.
bool CQRZVAppView::CreateBoardQuadTool()
{
    DestroyTools();
    if (!m_kHosts.m_pDisplay || !m_pQuadMesh)
        return false;
    m_pQuadTool = m_kHosts.m_pDisplay->CreateQuadEditTool(BoardToolSettings(), MeshOf(m_pQuadMesh));
    return m_pQuadTool != nullptr;
}

// Copies m_ptQuad into the mesh, the reverse of ReadBoardQuad, so edits held only in the mesh are
// overwritten. The tool is taken off the display while the vertices move and set again afterwards.
void CQRZVAppView::ApplyBoardQuad()
{
    if (m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_bRestoreSavedPoints)
        memcpy(m_ptQuad, m_ptSavedPoints, sizeof(m_ptQuad));
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (display)
        display->SetPrimaryTool(nullptr);
    SetMeshPoints(m_pQuadMesh, m_ptQuad, 0, 4);
    if (display)
    {
        display->SetPrimaryTool(m_pQuadTool);
        display->ActivatePrimaryTool();
        display->Redraw(nullptr);
    }
}

// Unlike ApplyBoardQuad, this leaves the vertices alone, so the tool comes back over the corners
// as they stand in the mesh.
void CQRZVAppView::ShowBoardQuadTool()
{
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->SetPrimaryTool(m_pQuadTool);
        display->Redraw(nullptr);
    }
}

// Saves the member, not the mesh: corners edited on screen are included only if ReadBoardQuad ran
// first.
void CQRZVAppView::SaveBoardPoints()
{
    memcpy(m_ptSavedPoints, m_ptQuad, sizeof(m_ptQuad));
}

void CQRZVAppView::ReadBoardQuad()
{
    ReadMeshPoints(m_pQuadMesh, m_ptQuad, 0, 4);
}

bool CQRZVAppView::MaskBoardRegion()
{
    ReadBoardQuad();
    if (!m_pOriginalImage)
        return false;
    const CPixelBuffer& from = m_pOriginalImage->m_kPixels;
    // The mask writes every pixel of a result of the loaded picture's shape;
    // any other result is replaced only once a new one is made.
    if (m_pResultImage && m_pResultImage->m_kPixels.m_iWidth == from.m_iWidth &&
        m_pResultImage->m_kPixels.m_iHeight == from.m_iHeight &&
        m_pResultImage->m_kPixels.m_iFormat == from.m_iFormat &&
        m_pGeometry->MaskOutsideQuad(from, m_pResultImage->m_kPixels, m_ptQuad))
    {
        // The match above covers size and format only, so the resolution is copied to keep a
        // reused result in step with its source.
        m_pResultImage->m_kPixels.m_iDpiX = from.m_iDpiX;
        m_pResultImage->m_kPixels.m_iDpiY = from.m_iDpiY;
        return true;
    }
    // The unique_ptr frees the new image if the copy or the mask fails; release then hands it to
    // m_pResultImage, a raw pointer that is deleted by hand.
    std::unique_ptr<KD::CImage> masked(new KD::CImage);
    if (!m_pOriginalImage->CopyTo(masked.get()) ||
        !m_pGeometry->MaskOutsideQuad(from, masked->m_kPixels, m_ptQuad))
        return false;
    delete m_pResultImage;
    m_pResultImage = masked.release();
    return true;
}

// ---------------------------------------------------------------------------
// Turning points with the picture

void CQRZVAppView::TurnPoints(POINT* points, int count, bool clockwise, bool reorder) const
{
    // The loaded picture has already been turned: its size is W' x H'.
    const int w = m_pOriginalImage ? m_pOriginalImage->m_kPixels.m_iWidth : 0;
    const int h = m_pOriginalImage ? m_pOriginalImage->m_kPixels.m_iHeight : 0;
    // Eight slots limit count to 8. The separate array is needed because the reordering below
    // reads neighbours that an in-place write would already have replaced.
    POINT turned[8];
    // Take a 400 by 300 picture, now 300 by 400. Clockwise, the old bottom-left (0,300) lands on
    // (300 - 300, 0) = (0,0); counter-clockwise, the old top-right (400,0) lands on (0, 400 - 400)
    // = (0,0).
    for (int i = 0; i < count; ++i)
        turned[i] =
            clockwise ? POINT{w - points[i].y, points[i].x} : POINT{points[i].y, h - points[i].x};
    // With four corners, new index 0 comes from old 3 clockwise and from old 1 counter-clockwise,
    // which keeps the top-left corner first. Without reordering, each point keeps its index.
    for (int i = 0; i < count; ++i)
    {
        // Clockwise: the old bottom-left becomes the new top-left.
        const int from = !reorder ? i : clockwise ? (i + count - 1) % count : (i + 1) % count;
        points[i] = turned[from];
    }
}

void CQRZVAppView::RotateBoardPoints()
{
    const bool clockwise = m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_nRotateDirection == 1;
    TurnPoints(m_ptQuad, 4, clockwise, true);
    // The saved corners must turn as well, or a later restore in ApplyBoardQuad would bring back
    // positions from the unturned picture.
    TurnPoints(m_ptSavedPoints, 4, clockwise, true);
    SetMeshPoints(m_pQuadMesh, m_ptQuad, 0, 4);
}

void CQRZVAppView::RotateBookPoints()
{
    // A missing frame, or a direction other than 1, counts as counter-clockwise.
    const bool clockwise = m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_nRotateDirection == 1;
    TurnPoints(m_ptQuad, 4, clockwise, true);
    TurnPoints(m_ptFoldBand, 4, clockwise, true);
    TurnPoints(m_ptFoldLine, 2, clockwise, false);
    TurnPoints(m_ptSavedPoints, 4, clockwise, true);
    // Outline and band turn as separate groups of four; a single call with eight points would
    // shift a corner of one quadrangle into the other.
    TurnPoints(m_ptSavedPoints + 4, 4, clockwise, true);
    POINT points[8];
    memcpy(points, m_ptQuad, sizeof(m_ptQuad));
    memcpy(points + 4, m_ptFoldBand, sizeof(m_ptFoldBand));
    SetBookMeshPoints(points);
}

// ---------------------------------------------------------------------------
// Book

void CQRZVAppView::DetectBook()
{
    if (!m_pThumbnailImage || !m_pOriginalImage)
        return;
    m_pGeometry->Detect(m_pThumbnailImage->m_kPixels);
    int outline = 0, fold = 0;
    float skew = 0.0f;
    // InitBookPoints relies on the layout filled in here: outline at 0 to 3, band at 4 to 7, fold
    // line at 8 and 9.
    m_pGeometry->GetDetection(m_pOriginalImage->m_kPixels, m_ptDetected, outline, fold, skew);
    m_bQuadDetected = outline ? 1 : 0;
    m_bFoldDetected = fold ? 1 : 0;
    m_fDetectedSkew = skew;
    // Finding both or neither gives the open style; only an outline gives closed, only a fold
    // gives fold only.
    if (m_bQuadDetected == m_bFoldDetected)
        m_nBookStyle = BOOK_STYLE_OPEN;
    else
        m_nBookStyle = m_bQuadDetected ? BOOK_STYLE_CLOSED : BOOK_STYLE_FOLD_ONLY;
}

// Fold and outline fall back to defaults independently, so a detected outline can go with a
// default band. Defaults use the m_iPictureWidth by m_iPictureHeight frame; OrientBookPoints
// applies the rotation.
void CQRZVAppView::InitBookPoints()
{
    const int w = m_iPictureWidth, h = m_iPictureHeight;
    if (m_bFoldDetected)
    {
        memcpy(m_ptFoldBand, m_ptDetected + 4, sizeof(m_ptFoldBand));
        memcpy(m_ptFoldLine, m_ptDetected + 8, sizeof(m_ptFoldLine));
    }
    else if (w < h)
    {
        // A band across the middle of an upright picture.
        const int d = w >> 7, c = (h >> 1) - (h >> 4);
        // For 1280 by 1600, d = 10 and c = 800 - 100 = 700: the band spans y 700 to 900, an eighth
        // of the height, around the fold line at y = 800.
        m_ptFoldBand[0] = {d, c};
        m_ptFoldBand[1] = {w - d, c};
        m_ptFoldBand[2] = {w - d, h - c};
        m_ptFoldBand[3] = {d, h - c};
        m_ptFoldLine[0] = {d, h / 2};
        m_ptFoldLine[1] = {w - d, h / 2};
    }
    else
    {
        // Square pictures come here too. For 1600 by 1280, d = 800 - 80 = 720 and c = 10: the band
        // spans x 720 to 880 around the fold line at x = 800.
        const int d = (w >> 1) - (h >> 4), c = h >> 7;
        m_ptFoldBand[0] = {d, c};
        m_ptFoldBand[1] = {w - d, c};
        m_ptFoldBand[2] = {w - d, h - c};
        m_ptFoldBand[3] = {d, h - c};
        m_ptFoldLine[0] = {w / 2, c};
        m_ptFoldLine[1] = {w / 2, h - c};
    }
    if (m_bQuadDetected)
        memcpy(m_ptQuad, m_ptDetected, sizeof(m_ptQuad));
    else
    {
        // Each side is inset by a thirty-second of its own dimension: 1600 by 1280 gives e = 50
        // and f = 40.
        const int e = w >> 5, f = h >> 5;
        m_ptQuad[0] = {e, f};
        m_ptQuad[1] = {w - e, f};
        m_ptQuad[2] = {w - e, h - f};
        m_ptQuad[3] = {e, h - f};
    }
}

// Turns the members in place, so a second call on the same points would turn them again. The
// meshes and the saved points are not touched.
void CQRZVAppView::OrientBookPoints()
{
    if (!m_kHosts.m_pFrame)
        return;
    // Counter-clockwise counts are negative; only the count modulo 4 matters.
    const int turns = ((m_kHosts.m_pFrame->m_nRotation % 4) + 4) % 4;
    // A count of -1 becomes 3, one counter-clockwise turn, and 5 becomes 1, one clockwise turn; 0
    // leaves the points alone.
    if (turns == 1 || turns == 3)
    {
        const bool clockwise = turns == 1;
        TurnPoints(m_ptQuad, 4, clockwise, true);
        TurnPoints(m_ptFoldBand, 4, clockwise, true);
        TurnPoints(m_ptFoldLine, 2, clockwise, false);
    }
    else if (turns == 2)
    {
        // A half turn keeps width and height, so either size source fits. In a 1000 by 800 picture
        // the old bottom-right (950,760) becomes (50,40) and moves to index 0.
        const int w = m_pOriginalImage ? m_pOriginalImage->m_kPixels.m_iWidth : m_iPictureWidth;
        const int h = m_pOriginalImage ? m_pOriginalImage->m_kPixels.m_iHeight : m_iPictureHeight;
        auto half = [w, h](POINT* p, int count, bool reorder)
        {
            POINT turned[4];
            for (int i = 0; i < count; ++i)
                turned[i] = {w - p[i].x, h - p[i].y};
            for (int i = 0; i < count; ++i)
                p[i] = turned[reorder ? (i + 2) % count : i];
        };
        half(m_ptQuad, 4, true);
        half(m_ptFoldBand, 4, true);
        half(m_ptFoldLine, 2, false);
    }
}

// The fold line is not saved, so a restore brings back only the outline and the band.
void CQRZVAppView::SaveBookPoints()
{
    memcpy(m_ptSavedPoints, m_ptQuad, sizeof(m_ptQuad));
    memcpy(m_ptSavedPoints + 4, m_ptFoldBand, sizeof(m_ptFoldBand));
}

// Reads only the mesh of the given style: closed leaves m_ptFoldBand as it was, and fold only
// leaves m_ptQuad as it was.
void CQRZVAppView::ReadBookPoints(int style)
{
    switch (style)
    {
    case BOOK_STYLE_OPEN:
        ReadMeshPoints(m_pQuadMesh, m_ptQuad, 0, 4);
        ReadMeshPoints(m_pQuadMesh, m_ptFoldBand, 4, 4);
        break;
    case BOOK_STYLE_CLOSED:
        ReadMeshPoints(m_pClosedBookMesh, m_ptQuad, 0, 4);
        break;
    case BOOK_STYLE_FOLD_ONLY:
        ReadMeshPoints(m_pFoldMesh, m_ptFoldBand, 0, 4);
        break;
    default:
        break;
    }
}

void CQRZVAppView::SetBookMeshPoints(const POINT points[8])
{
    SetMeshPoints(m_pQuadMesh, points, 0, 8);
    SetMeshPoints(m_pClosedBookMesh, points, 0, 4);
    SetMeshPoints(m_pFoldMesh, points + 4, 0, 4);
}

// The outline and band members must be filled beforehand, since the new meshes take their first
// positions from them.
bool CQRZVAppView::CreateBookMeshes()
{
    m_pQuadMesh = MakeMeshNode(8);
    m_pClosedBookMesh = MakeMeshNode(4);
    m_pFoldMesh = MakeMeshNode(4);
    if (!m_pQuadMesh || !m_pClosedBookMesh || !m_pFoldMesh)
        return false;
    POINT points[8];
    memcpy(points, m_ptQuad, sizeof(m_ptQuad));
    memcpy(points + 4, m_ptFoldBand, sizeof(m_ptFoldBand));
    SetBookMeshPoints(points);
    return true;
}

// Needs all three meshes, one for each tool. If one tool cannot be made the result is false, but
// the others stay in their members.
bool CQRZVAppView::CreateBookTools()
{
    DestroyTools();
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (!display || !m_pQuadMesh || !m_pClosedBookMesh || !m_pFoldMesh)
        return false;
    m_pQuadTool = display->CreateQuadEditTool(OpenBookToolSettings(), MeshOf(m_pQuadMesh));
    m_pClosedBookTool =
        display->CreateQuadEditTool(ClosedBookToolSettings(), MeshOf(m_pClosedBookMesh));
    m_pFoldTool = display->CreateQuadEditTool(FoldToolSettings(), MeshOf(m_pFoldMesh));
    return m_pQuadTool && m_pClosedBookTool && m_pFoldTool;
}

void CQRZVAppView::ApplyBookPoints(int style)
{
    if (!IsBookStyle(style))
        return;
    if (m_kHosts.m_pFrame && m_kHosts.m_pFrame->m_bRestoreSavedPoints)
    {
        memcpy(m_ptQuad, m_ptSavedPoints, sizeof(m_ptQuad));
        memcpy(m_ptFoldBand, m_ptSavedPoints + 4, sizeof(m_ptFoldBand));
    }
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    if (display)
        display->SetPrimaryTool(nullptr);
    POINT points[8];
    memcpy(points, m_ptQuad, sizeof(m_ptQuad));
    memcpy(points + 4, m_ptFoldBand, sizeof(m_ptFoldBand));
    // All three meshes are written, not just the one for this style, so they agree when the style
    // changes later.
    SetBookMeshPoints(points);
    if (display)
    {
        display->SetPrimaryTool(ToolOfStyle(style));
        display->ActivatePrimaryTool();
        display->Redraw(nullptr);
    }
}

void CQRZVAppView::ShowBookTool(int style)
{
    if (!IsBookStyle(style))
        return;
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->SetPrimaryTool(ToolOfStyle(style));
        display->Redraw(nullptr);
    }
}

// Carries edits from mesh to mesh without updating m_ptQuad or m_ptFoldBand. The open mesh holds
// both quadrangles, so the closed and fold-only styles write their four points back into it, and
// leaving the open style refreshes both smaller meshes.
void CQRZVAppView::ChangeBookStyle(int oldStyle, int newStyle)
{
    if (!IsBookStyle(newStyle))
        return;
    POINT p[4];
    switch (oldStyle)
    {
    case BOOK_STYLE_OPEN:
        if (ReadMeshPoints(m_pQuadMesh, p, 0, 4))
            SetMeshPoints(m_pClosedBookMesh, p, 0, 4);
        if (ReadMeshPoints(m_pQuadMesh, p, 4, 4))
            SetMeshPoints(m_pFoldMesh, p, 0, 4);
        break;
    case BOOK_STYLE_CLOSED:
        if (ReadMeshPoints(m_pClosedBookMesh, p, 0, 4))
            SetMeshPoints(m_pQuadMesh, p, 0, 4);
        break;
    case BOOK_STYLE_FOLD_ONLY:
        if (ReadMeshPoints(m_pFoldMesh, p, 0, 4))
            SetMeshPoints(m_pQuadMesh, p, 4, 4);
        break;
    default:
        break;
    }
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->SetPrimaryTool(ToolOfStyle(newStyle));
        display->Redraw(nullptr);
    }
}
