#pragma once
// The mode's operation panel, for the frame that puts it into the right pane
// of its splitter: CQROPFormView (template 102) in book mode, CZVOPFormView
// (template 103) in whiteboard mode.
//
// The panel sends its messages to the frame through IMainFrame::OnPanelMessage,
// calls the view directly for the control points of Next, registers with the
// language table for its texts and makes itself the view's progress target.
// The frame then:
//   1. creates the window as a child pane: CFormView::Create(parent, rect, id)
//      (the panel's own Create(parent, id, rect) does the same). FALSE, with
//      the reason logged and told to the user, when the template or one of
//      the panel's pictures is missing;
//   2. sends WM_INITIALUPDATE to it after creation and after every
//      successful open (its IOperationPanel::OnInitialUpdate);
//   3. drives it through IOperationPanel.
// The frame, the view and the language table must outlive the panel.

#include "platform/ui/FormView.h"

#include <memory>

class CKDLocalization;
class CQRZVAppView;
class IMainFrame;
class IOperationPanel;

// The window, not yet created; panel (when not null) receives the same
// object as the frame's logic sees it.
std::unique_ptr<CFormView> CreateOperationPanel(bool whiteboard, IMainFrame& frame,
                                                CQRZVAppView& view, CKDLocalization& language,
                                                IOperationPanel** panel);
