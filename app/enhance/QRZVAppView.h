#pragma once
// The main view: the pictures of the open document, their control points and
// overlay meshes, loading and saving, the start picture, zoom, quarter turns,
// the print-area copy and the two enhancement pipelines. The windows it
// talks to are reached through the interfaces of ViewHost.h and
// MainFrameInterface.h, so that the view runs without widgets.

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/PanelControls.h"
#include "app/enhance/PanelMessages.h"
#include "app/enhance/ViewHost.h"
#include "app/shell/ToolMessages.h"
#include "engine/core/SmartPointer.h"
#include "localization/UIBase.h"
#include "platform/win/FileStatus.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KD
{
class CImage;
}
class CKDLocalization;
class CNode;
class CPageGeometry;
class CViewTool;

// Resources of the start pictures.
constexpr int IDR_START_BOOK = 202;
constexpr int IDR_START_BOARD = 203;

class CQRZVAppView : public CUIBase
{
public:
    enum
    {
        IMAGE_ORIGINAL = 1,
        IMAGE_RESULT = 2,
        IMAGE_WORKING = 3,
    };
    enum
    {
        LOAD_ERR_NONE = 0,
        LOAD_ERR_FORMAT = 1,
        LOAD_ERR_TOO_LARGE = 2,
        LOAD_ERR_CONVERT = 3,
        // The display could not keep the picture (the document tells this
        // with the view's memory notice).
        LOAD_ERR_MEMORY = 4,
    };
    static constexpr int64_t MAX_PIXELS = 17500000;
    // Memory at or below this (rounded down to whole kilobytes) brings up the
    // low-memory notice before a load.
    static constexpr uint64_t LOW_MEMORY_BYTES = 51199999;

    struct SHosts
    {
        IMainFrame* m_pFrame = nullptr;
        IDisplayTarget* m_pDisplay = nullptr;
        IMessageService* m_pMessages = nullptr;
        IProgressTarget* m_pProgress = nullptr;
        IEventPump* m_pPump = nullptr;
        IPrintAreaTool* m_pPrintArea = nullptr;
        IDocumentHost* m_pDocument = nullptr;
        CKDLocalization* m_pLocalization = nullptr;
    };

    // Seams for what the machine answers: free space of a folder, available
    // memory, and the encoder that writes a picture file.
    using FreeSpaceQuery = std::function<bool(const std::string& folder, uint64_t& bytes)>;
    using MemoryQuery = std::function<uint64_t()>;
    using PictureWriter =
        std::function<bool(KD::CImage* picture, const std::string& path, int quality)>;

    CQRZVAppView(bool whiteboardMode, const SHosts& hosts);
    ~CQRZVAppView() override;
    CQRZVAppView(const CQRZVAppView&) = delete;
    CQRZVAppView& operator=(const CQRZVAppView&) = delete;

    void OnChangeLanguage() override;
    bool IsWhiteboardMode() const { return m_bWhiteboard; }
    // The mode's title in the current language (the memory notice names it).
    std::string ModeTitle() const;

    // ---- Pictures, loading and saving
    bool LoadImage(const std::string& path);
    bool SaveImage(const std::string& path);
    // 0 enough (strictly more free bytes than needed), 1 not enough, -1 the
    // query failed.
    int CheckDiskSpace(const std::string& folder, uint64_t bytesNeeded) const;
    bool HasEnoughMemory() const;
    // False, with the memory notice and nothing changed, when the display
    // cannot keep the start picture.
    bool ShowStartPicture();
    // Fills the image from raw start-picture bytes; false (image untouched)
    // for a short or malformed block.
    static bool ReadRawPicture(KD::CImage* image, const BYTE* data, size_t size);
    // The chosen picture becomes the display's canvas. False when there is
    // none, or when the display cannot keep it: the user then gets the memory
    // notice, and the display shows nothing, as what it showed is no longer
    // the picture.
    bool ShowImage(int which);
    // The picture becomes the working one, shown, when the display can keep
    // it; otherwise the user gets the memory notice and the working picture
    // and the display stay as they were.
    bool ReplaceWorkingPicture(std::unique_ptr<KD::CImage> picture);
    bool ResetResult();
    bool CommitProcessed();
    // The picture the working one is rebuilt from after a visit: the loaded
    // picture while nothing was ever committed, the committed one when the
    // last visit ran a pipeline and ended with Cancel, else the processed
    // one.
    const KD::CImage* GetLastStatePicture() const;
    // Copies the pixels and the resolution; false when either is missing
    // or the copy fails.
    bool CopyPicture(const KD::CImage* from, KD::CImage* to) const;
    void FreeImages();
    void PumpMessages();
    void SetJpegQuality(int quality) { m_iJpegQuality = quality; }

    // What the panel handlers do to the pictures (the frame calls these).
    bool OpenPanelPictures();
    bool ResetPointsPictures();
    bool NextPictures();
    bool ResetOptionsPictures();
    bool PreviousPictures();
    bool OkPictures();
    bool CancelPictures();
    // A quarter turn of every picture and of the control points, with the
    // frame's rotation count and direction.
    bool Rotate(bool clockwise);

    // ---- Zoom and size
    void ZoomStep(int in);
    void ZoomActualSize();
    void ZoomToFit();
    void UpdateZoomCommands();
    void OnSize(int width, int height);

    // ---- Window messages
    void OnDropFiles(const std::vector<std::string>& paths);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The print area in picture pixels; builds m_pPrintAreaImage.
    bool SetPrintArea(const RECT& area);

    // ---- Whiteboard points
    void SetDefaultBoardQuad();
    bool CreateBoardQuadMesh();
    bool CreateBoardQuadTool();
    void ApplyBoardQuad();
    void ShowBoardQuadTool();
    void SaveBoardPoints();
    void ReadBoardQuad();
    bool MaskBoardRegion();
    void RotateBoardPoints();

    // ---- Book points
    void DetectBook();
    void InitBookPoints();
    void OrientBookPoints();
    void RotateBookPoints();
    void SaveBookPoints();
    void ReadBookPoints(int style);
    void SetBookMeshPoints(const POINT points[8]);
    bool CreateBookMeshes();
    bool CreateBookTools();
    void ApplyBookPoints(int style);
    void ShowBookTool(int style);
    void ChangeBookStyle(int oldStyle, int newStyle);
    int GetBookStyle() const { return m_nBookStyle; }

    // ---- Pipelines. True when every step succeeded; on a failure the memory
    // notice is shown and the result is the loaded picture.
    bool ProcessBook(bool shadowReduction, int strength, bool deskew, bool crop, bool autoResize,
                     int style);
    bool ProcessBoard(int brightness, int background, int detail, bool thickerStrokes);
    // The whiteboard kernel chain over rows given bottom row first; 1 when
    // run, 0 for sizes the kernels cannot address.
    int FilterBoardImage(BYTE** rows, int width, int height, int mode, int flags,
                         const BYTE* strokeCurve, int backgroundThreshold, int detailThreshold,
                         int byteOrder);
    bool IsPipelineRunning() const { return m_bPipelineRunning; }

    // The operation panel's progress controls: the panel is made after the
    // view and hands itself in (null: none).
    void SetProgressTarget(IProgressTarget* progress) { m_kHosts.m_pProgress = progress; }
    IProgressTarget* GetProgressTarget() const { return m_kHosts.m_pProgress; }

    // Seams.
    void SetFreeSpaceQuery(FreeSpaceQuery query) { m_kFreeSpace = std::move(query); }
    void SetMemoryQuery(MemoryQuery query) { m_kMemory = std::move(query); }
    void SetPictureWriter(PictureWriter writer) { m_kWriter = std::move(writer); }

    // Pictures (owned; created with new, deleted by FreeImages).
    KD::CImage* m_pOriginalImage = nullptr;
    KD::CImage* m_pResultImage = nullptr;
    KD::CImage* m_pWorkingImage = nullptr;
    KD::CImage* m_pThumbnailImage = nullptr;
    KD::CImage* m_pProcessedImage = nullptr;
    KD::CImage* m_pCommittedImage = nullptr;
    KD::CImage* m_pPrintAreaImage = nullptr;
    std::unique_ptr<CPageGeometry> m_pGeometry;

    int m_nLoadError = LOAD_ERR_NONE;
    int m_bModified = 0;
    int m_bDiskFull = 0;
    // The last free-space check of a save: 1 too little space, -1 the query
    // failed (both also set m_bDiskFull), 0 otherwise.
    int m_nDiskCheck = 0;
    int m_bImageLoaded = 0;
    std::string m_kPath;
    CFileStatus m_kFileStatus;
    int m_bPrintAreaSet = 0;
    RECT m_rcPrintArea = {0, 0, 0, 0};
    float m_afPrintCorners[8] = {};
    int m_bDropBusy = 0;
    int m_iPictureWidth = 0;
    int m_iPictureHeight = 0;
    RECT m_rcClient = {0, 0, 0, 0};

    // Control points, in pixels of the loaded picture.
    POINT m_ptQuad[4] = {};
    POINT m_ptFoldBand[4] = {};
    POINT m_ptFoldLine[2] = {};
    POINT m_ptSavedPoints[8] = {};
    POINT m_ptDetected[10] = {};
    int m_bQuadDetected = 0;
    int m_bFoldDetected = 0;
    float m_fDetectedSkew = 0.0f;
    int m_nBookStyle = BOOK_STYLE_OPEN;

    // Overlays: a node holding one triangle mesh each.
    SmartPointer<CNode> m_pQuadMesh;
    SmartPointer<CNode> m_pClosedBookMesh;
    SmartPointer<CNode> m_pFoldMesh;
    CViewTool* m_pQuadTool = nullptr;
    CViewTool* m_pClosedBookTool = nullptr;
    CViewTool* m_pFoldTool = nullptr;

    // The settings each edit tool is made with.
    static SQuadToolSettings BoardToolSettings();
    static SQuadToolSettings OpenBookToolSettings();
    static SQuadToolSettings ClosedBookToolSettings();
    static SQuadToolSettings FoldToolSettings();

    // Helpers over a mesh node: vertices as points (x, y; z stays 0).
    static bool SetMeshPoints(CNode* node, const POINT* points, int first, int count);
    static bool ReadMeshPoints(CNode* node, POINT* points, int first, int count);

private:
    static SmartPointer<CNode> MakeMeshNode(int vertices);
    void DestroyTools();
    CViewTool* ToolOfStyle(int style) const;
    // The display takes the picture as its canvas; false, with the display
    // as it was, when it cannot keep it (true without a display).
    bool DisplayTakes(KD::CImage* picture);
    // ShowImage without the notice; on a refusal the display shows what it
    // showed, or nothing when told to hide it.
    bool ShowPicture(KD::CImage* picture, bool hideWhenRefused);
    // After a new document's picture became the canvas: its size, the zoom
    // and the history's base.
    void ShowLoadedPicture(KD::CImage* picture, bool loaded);
    bool ApplyColours(KD::CImage* picture, bool always = false);
    void UpdateStatus(KD::CImage* picture);
    void MemoryNotice();
    void Progress(int bar, int text, int position, int percent);
    bool FailPipeline();
    // The tail both pipelines share: snapshot, colours, the result in place
    // of the old one, shown. False (FailPipeline done) when a step failed.
    bool ShowPipelineResult(std::unique_ptr<KD::CImage> work);
    void EndPipeline();
    void TurnPoints(POINT* points, int count, bool clockwise, bool reorder) const;

    bool m_bWhiteboard;
    SHosts m_kHosts;
    int m_iJpegQuality = 90;
    bool m_bPipelineRunning = false;
    std::vector<std::function<void()>> m_kHeld;
    FreeSpaceQuery m_kFreeSpace;
    MemoryQuery m_kMemory;
    PictureWriter m_kWriter;
};
