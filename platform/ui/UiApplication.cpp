/*
 * Brings up the Qt application with its text service and an application-wide input filter, and
 * takes them down in an order that keeps Qt alive until the end. The static calls work on
 * whichever application instance exists and do nothing, or answer a failure value, when there is
 * none.
 */
#include "platform/ui/UiApplication.h"

#include "platform/ui/InputState.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/TextDC.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

namespace
{
// Sees every input event of the application, whichever widget takes it, so
// that a release outside the program's windows still counts.
class CInputFilter : public QObject
{
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        switch (pEvent->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            // Qt gives the buttons as they are after the event, so releasing the last one reports
            // none held.
            NoteInput(pMouse->buttons(), pMouse->modifiers());
            break;
        }
        default:
            break;
        }
        // The filter only watches; true here would keep the event from its widget.
        return false;
    }
};
} // namespace

CUiApplication::CUiApplication(int& argc, char** argv)
{
    // With an application already there m_pApp stays empty, so the destructor does not delete the
    // one it was lent.
    if (QCoreApplication::instance() == nullptr)
        m_pApp = std::make_unique<QApplication>(argc, argv);
    InstallTextService();
    m_pInputFilter = std::make_unique<CInputFilter>();
    QCoreApplication::instance()->installEventFilter(m_pInputFilter.get());
}

CUiApplication::~CUiApplication()
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
    {
        pApp->removeEventFilter(m_pInputFilter.get());
        // Windows destroyed inside their own handlers are deleted later;
        // finish that while the application still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m_pInputFilter.reset();
    CDC::SetDrawTextHook(nullptr);
    ReleaseQtCursors();
    ReleaseQtIcons();
    CInputState::Reset();
    // Last, since the cursors and icons released above are Qt objects that need the application.
    m_pApp.reset();
}

int CUiApplication::Run()
{
    return QCoreApplication::instance() ? QCoreApplication::exec() : -1;
}

void CUiApplication::Quit(int nExitCode)
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(nExitCode);
}

void CUiApplication::PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CUiApplication::IsModalActive()
{
    // The cast fails for no instance and for one without widgets, and then the widget queries are
    // not reached.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           (QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr);
}
