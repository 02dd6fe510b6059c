/*
 * Builds the panel that belongs to the mode. The returned pointer owns it; *panel is a second,
 * non-owning pointer to the same object, valid only as long as the caller keeps the first.
 */
#include "app/shell/ui/OperationPanels.h"

#include "app/shell/ui/QROPFormView.h"
#include "app/shell/ui/ZVOPFormView.h"

std::unique_ptr<CFormView> CreateOperationPanel(bool whiteboard, IMainFrame& frame,
                                                CQRZVAppView& view, CKDLocalization& language,
                                                IOperationPanel** panel)
{
    if (whiteboard)
    {
        auto board = std::make_unique<CZVOPFormView>(frame, view, language);
        if (panel)
            *panel = board.get();
        return board;
    }
    auto book = std::make_unique<CQROPFormView>(frame, view, language);
    if (panel)
        *panel = book.get();
    return book;
}
