#pragma once
// The program's help window: a text browser over the HTML pages of one
// folder, with Contents (the first page shown), Back and Forward. It is a
// window of its own beside its owner, not modal, made on first use and
// reused for every later topic.
//
// Links are followed only to pages inside the folder (or below it): a web
// address, a mail address, a file elsewhere or a page that is not there is
// refused with a note under the page, and nothing is ever handed to
// another program. Pages, pictures and style sheets are read only from
// regular files inside the folder (links resolved, size bounded); anything
// else a page names is shown as nothing.

#include <memory>
#include <string>

class CWnd;
class QTextBrowser;
class QWidget;

class CHelpWindow
{
public:
    ~CHelpWindow();
    CHelpWindow(const CHelpWindow&) = delete;
    CHelpWindow& operator=(const CHelpWindow&) = delete;

    // Shows the page (an HTML file) in the help window over the owner,
    // raised; the page's folder is the one whose pages may be followed.
    // Null, nothing shown, when the page is not a readable file.
    static CHelpWindow* ShowPage(CWnd* pOwner, const std::string& strPage);
    // The help window while it exists; null otherwise.
    static CHelpWindow* Get();
    // Closes and forgets the help window.
    static void CloseAll();

    // The folder and the page shown, as canonical paths.
    const std::string& GetFolder() const;
    std::string GetCurrentPage() const;
    // The title of the page shown (the window's caption follows it).
    std::string GetTitle() const;
    // Why the last link was refused; empty after a link was followed.
    std::string GetNote() const;
    bool IsVisible() const;

    // Follows a link of the page shown, as a click on it does: a path
    // relative to the page, a file: address or an anchor ("#part").
    // FALSE, with the note set, when it was refused.
    bool FollowLink(const std::string& strHref);
    void GoBack();
    void GoForward();
    // Back to the first page shown (Contents).
    void GoHome();

    QWidget* GetWidget() const;
    QTextBrowser* GetBrowser() const;

private:
    CHelpWindow();
    bool Open(CWnd* pOwner, const std::string& strPage);

    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};
