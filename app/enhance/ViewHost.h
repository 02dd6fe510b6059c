#pragma once
// The windows and services the main view talks to, as small interfaces, so
// that the view's logic runs without widgets: the display window, message
// boxes, the operation panel's progress controls, the event pump, the
// print-area tool and the document. The UI layer implements them.

#include "platform/win/MessageBoxCodes.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace KD
{
class CImage;
}
class CTriMesh;
class CViewTool;
struct SPrintAreaParams;

// Pen, point markers and edge markers of one control-point edit tool.
struct SToolPen
{
    int m_iStyle;
    int m_iWidth;
    COLORREF m_crColor;
};
struct SPointMarker
{
    int m_iVertex;
    COLORREF m_crColor;
};
struct SQuadToolSettings
{
    SToolPen m_akPens[3];
    std::vector<SPointMarker> m_kPoints;
    // Each marker is a list of vertex pairs joined by an edge.
    std::vector<std::vector<std::pair<int, int>>> m_kEdges;
};

// The calls the view makes on the display window (CDisplayWnd).
class IDisplayTarget
{
public:
    virtual ~IDisplayTarget() = default;

    virtual void ResetHistory() = 0;
    // Makes a 24-bit copy of the picture the canvas; FALSE when the display
    // cannot keep one, the canvas then showing what it showed.
    virtual BOOL SetImage(KD::CImage* image, BOOL visible) = 0;
    virtual BOOL SetCanvasSize(int width, int height, int anchor) = 0;
    virtual void SetLayerHidden(BOOL hidden, BOOL redraw) = 0;
    virtual float GetZoom() const = 0;
    virtual void SetZoom(const float* zoom) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual float ZoomToFit(const float* minZoom, const float* maxZoom) = 0;
    virtual int GetZoomedWidth() const = 0;
    virtual int GetZoomedHeight() const = 0;
    virtual void ShowScrollBars(BOOL show) = 0;
    // Places the window over the view's client rectangle.
    virtual void MoveWindow(const RECT& rect) = 0;
    virtual void Redraw(const RECT* rect) = 0;

    // Tools: the view's edit tools are made by the display layer from their
    // settings, attached to a mesh; the view hands them back to be destroyed.
    virtual CViewTool* CreateQuadEditTool(const SQuadToolSettings& settings, CTriMesh* mesh) = 0;
    virtual void DestroyTool(CViewTool* tool) = 0;
    virtual CViewTool* SetPrimaryTool(CViewTool* tool) = 0;
    virtual void ActivatePrimaryTool() = 0;
    virtual void ActivateSecondaryTool() = 0;
    // Puts the display window's own hand tool into the secondary slot.
    virtual void UseHandTool() = 0;
};

// Message boxes by text key; the UI looks the texts up. Arguments fill the
// text's "%s" in order; arguments left over when the text has no "%s" left
// are appended to it as they stand (the save question ends in the path).
// Returns the button pressed (IDOK ...).

class IMessageService
{
public:
    virtual ~IMessageService() = default;
    virtual int ShowMessage(const std::string& textKey, const std::vector<std::string>& args,
                            const std::string& captionKey, UINT iconAndButtons) = 0;
};

// The operation panel's progress bar and percentage text, addressed by their
// control ids, and the wait cursor.
class IProgressTarget
{
public:
    virtual ~IProgressTarget() = default;
    virtual void SetProgressRange(int control, int lower, int upper) = 0;
    virtual void SetProgressPos(int control, int position) = 0;
    virtual void SetProgressText(int control, const std::string& text) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Delivers the events that are waiting. While holdPictureCommands is set,
// close, exit, open, drop, rotation and every command that replaces pictures
// stay queued and are delivered after the pipeline has returned. Answers
// false when a quit request was taken from the queue.
class IEventPump
{
public:
    virtual ~IEventPump() = default;
    virtual bool PumpPending(bool holdPictureCommands) = 0;
    virtual void PostQuit() = 0;
};

// The view's print-area tool as the view reads it and the frame switches it.
class IPrintAreaTool
{
public:
    virtual ~IPrintAreaTool() = default;
    virtual void ClearAreas() = 0;
    virtual std::vector<RECT> GetAreas() const = 0;
    // The tool itself, for the display window's primary slot.
    virtual CViewTool* GetTool() = 0;
    // Takes over the parameters and pens; only while in a slot.
    virtual void SetParams(const SPrintAreaParams& params) = 0;
    // Each answers the previous mode (0 off, 1 adding areas).
    virtual int Enable() = 0;
    virtual int Disable() = 0;
};

// What the view asks of the document and the application for dropped files.
class IDocumentHost
{
public:
    virtual ~IDocumentHost() = default;
    virtual std::string GetPathName() const = 0;
    // The save question of a modified picture; false when the user cancelled
    // or saving failed.
    virtual bool SaveModified() = 0;
    virtual void OpenDocumentFile(const std::string& path) = 0;
    virtual void ReopenDocument(const std::string& path) = 0;
    // Remembers the folder for File Open and runs File Open there.
    virtual void OpenFileDialogAt(const std::string& folder) = 0;
    virtual void BringToForeground() = 0;
    // True while the document reopens a file it has just saved.
    virtual bool IsReopeningSaved() const = 0;
    virtual void ClearReopenFlag() = 0;
};
