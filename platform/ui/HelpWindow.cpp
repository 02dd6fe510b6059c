#include "platform/ui/HelpWindow.h"

#include "platform/ui/QtBridge.h"
#include "platform/ui/Wnd.h"
#include "platform/win/FileBytes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace
{
constexpr int HELP_WIDTH = 760;
constexpr int HELP_HEIGHT = 580;
constexpr const char* HELP_CAPTION = "Help";
constexpr const char* REFUSED_NOTE = "This link leads outside the help pages and was not opened: ";
constexpr const char* MISSING_NOTE = "This help page is missing: ";
// Far above any help page or picture of ours.
constexpr qint64 HELP_FILE_LIMIT = 16 * 1024 * 1024;

std::unique_ptr<CHelpWindow> s_spHelp;

void ForgetHelpWindow()
{
    s_spHelp.reset();
}

// The canonical path of a local file, empty when it is not one.
QString CanonicalFile(const QString& rkPath)
{
    const QFileInfo kInfo(rkPath);
    if (!kInfo.exists() || !kInfo.isFile() || !kInfo.isReadable())
        return QString();
    return kInfo.canonicalFilePath();
}

bool IsInside(const QString& rkPath, const QString& rkFolder)
{
    return !rkPath.isEmpty() && rkPath.startsWith(rkFolder + "/");
}

// The bytes of a help file: a regular file whose real path (links
// resolved) lies inside the folder, of at most HELP_FILE_LIMIT bytes. A
// FIFO or device is never opened (and, should one take a file's place
// meanwhile, the open does not wait and the check on the descriptor
// refuses it). False when it is refused.
bool ReadHelpFile(const QString& rkPath, const QString& rkFolder, QByteArray& rkBytes)
{
    rkBytes.clear();
    const QString kReal = CanonicalFile(rkPath);
    if (!IsInside(kReal, rkFolder))
        return false;
    // The real path has no link left; one put in its place meanwhile is
    // refused.
    std::vector<unsigned char> kBytes;
    if (ReadRegularFile(QFile::encodeName(kReal).constData(), HELP_FILE_LIMIT, kBytes, nullptr,
                        false) != FILE_READ_OK)
        return false;
    rkBytes = QByteArray(reinterpret_cast<const char*>(kBytes.data()), (qsizetype)kBytes.size());
    return true;
}

// What a refused resource is answered with. Qt reads a resource itself,
// by its bare name, whenever the answer is missing or a picture that does
// not decode; these answers count as loaded and show nothing.
QVariant RefusedResource(int nType)
{
    if (nType != QTextDocument::ImageResource)
        return QByteArray();
    QImage kNothing(1, 1, QImage::Format_ARGB32);
    kNothing.fill(Qt::transparent);
    return kNothing;
}

// A browser that loads pages, pictures and style sheets only from the
// folder, reading them itself.
class CHelpBrowser : public QTextBrowser
{
public:
    explicit CHelpBrowser(QWidget* pParent) : QTextBrowser(pParent) {}
    QString m_strFolder;

    QVariant loadResource(int nType, const QUrl& rkUrl) override
    {
        const QUrl kResolved = source().resolved(rkUrl);
        QByteArray kBytes;
        if (!kResolved.isLocalFile() || !ReadHelpFile(kResolved.toLocalFile(), m_strFolder, kBytes))
            return RefusedResource(nType);
        if (nType != QTextDocument::ImageResource)
            return kBytes;
        // Decoded here, so that a picture that does not decode is refused
        // rather than looked for again by Qt.
        const QImage kImage = QImage::fromData(kBytes);
        return kImage.isNull() ? RefusedResource(nType) : QVariant(kImage);
    }
};
} // namespace

struct CHelpWindow::SImpl
{
    QPointer<QWidget> pWindow;
    CHelpBrowser* pBrowser = nullptr;
    QLabel* pNote = nullptr;
    QPushButton* pBack = nullptr;
    QPushButton* pForward = nullptr;
    std::string strFolder;
    QUrl home;

    void Build(QWidget* pOwner, CHelpWindow* pHelp)
    {
        // Owned by the owner's window, so it stays above it and goes with it.
        pWindow = new QWidget(pOwner, Qt::Window);
        pWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        pWindow->setWindowTitle(HELP_CAPTION);
        pWindow->resize(HELP_WIDTH, HELP_HEIGHT);
        auto* pLayout = new QVBoxLayout(pWindow);
        auto* pButtons = new QHBoxLayout;
        auto* pHome = new QPushButton("Contents", pWindow);
        pBack = new QPushButton("Back", pWindow);
        pForward = new QPushButton("Forward", pWindow);
        pButtons->addWidget(pHome);
        pButtons->addWidget(pBack);
        pButtons->addWidget(pForward);
        pButtons->addStretch(1);
        pLayout->addLayout(pButtons);
        pBrowser = new CHelpBrowser(pWindow);
        // Every link comes to FollowLink; nothing is opened by Qt itself.
        pBrowser->setOpenLinks(false);
        pBrowser->setOpenExternalLinks(false);
        pLayout->addWidget(pBrowser, 1);
        pNote = new QLabel(pWindow);
        pNote->setWordWrap(true);
        pNote->hide();
        pLayout->addWidget(pNote);

        QObject::connect(pHome, &QPushButton::clicked, pWindow, [pHelp] { pHelp->GoHome(); });
        QObject::connect(pBack, &QPushButton::clicked, pWindow, [pHelp] { pHelp->GoBack(); });
        QObject::connect(pForward, &QPushButton::clicked, pWindow, [pHelp] { pHelp->GoForward(); });
        QObject::connect(pBrowser, &QTextBrowser::anchorClicked, pWindow,
                         [pHelp](const QUrl& rkUrl)
                         { pHelp->FollowLink(FromQString(rkUrl.toString())); });
        QObject::connect(pBrowser, &QTextBrowser::backwardAvailable, pBack,
                         &QPushButton::setEnabled);
        QObject::connect(pBrowser, &QTextBrowser::forwardAvailable, pForward,
                         &QPushButton::setEnabled);
        QObject::connect(pBrowser, &QTextBrowser::sourceChanged, pWindow,
                         [this] { OnPageShown(); });
        pBack->setEnabled(false);
        pForward->setEnabled(false);
    }

    void OnPageShown()
    {
        const QString kTitle = pBrowser->documentTitle();
        pWindow->setWindowTitle(kTitle.isEmpty() ? QString(HELP_CAPTION) : kTitle);
    }

    void SetNote(const QString& rkNote)
    {
        pNote->setText(rkNote);
        pNote->setVisible(!rkNote.isEmpty());
    }
};

CHelpWindow::CHelpWindow() : m_pImpl(std::make_unique<SImpl>()) {}

CHelpWindow::~CHelpWindow()
{
    delete m_pImpl->pWindow.data();
}

CHelpWindow* CHelpWindow::ShowPage(CWnd* pOwner, const std::string& strPage)
{
    const QString kPage = CanonicalFile(ToQString(strPage));
    if (kPage.isEmpty())
        return nullptr;
    // A window whose owner is gone, or that belongs to another owner or
    // folder, is made afresh.
    QWidget* pOwnerWidget = pOwner != nullptr ? pOwner->GetWidget() : nullptr;
    if (s_spHelp &&
        (!s_spHelp->m_pImpl->pWindow || s_spHelp->m_pImpl->pWindow->parentWidget() != pOwnerWidget))
        s_spHelp.reset();
    if (!s_spHelp)
    {
        // The window must go while the application still exists.
        qRemovePostRoutine(ForgetHelpWindow);
        qAddPostRoutine(ForgetHelpWindow);
        s_spHelp.reset(new CHelpWindow);
    }
    if (!s_spHelp->Open(pOwner, FromQString(kPage)))
        return nullptr;
    return s_spHelp.get();
}

bool CHelpWindow::Open(CWnd* pOwner, const std::string& strPage)
{
    SImpl& rkImpl = *m_pImpl;
    if (!rkImpl.pWindow)
        rkImpl.Build(pOwner != nullptr ? pOwner->GetWidget() : nullptr, this);
    const QString kPage = ToQString(strPage);
    rkImpl.strFolder = FromQString(QFileInfo(kPage).absolutePath());
    rkImpl.pBrowser->m_strFolder = ToQString(rkImpl.strFolder);
    rkImpl.home = QUrl::fromLocalFile(kPage);
    rkImpl.pBrowser->clearHistory();
    rkImpl.pBrowser->setSource(rkImpl.home);
    rkImpl.SetNote(QString());
    rkImpl.pWindow->show();
    rkImpl.pWindow->raise();
    rkImpl.pWindow->activateWindow();
    return true;
}

CHelpWindow* CHelpWindow::Get()
{
    if (s_spHelp && !s_spHelp->m_pImpl->pWindow)
        s_spHelp.reset();
    return s_spHelp.get();
}

void CHelpWindow::CloseAll()
{
    s_spHelp.reset();
}

const std::string& CHelpWindow::GetFolder() const
{
    return m_pImpl->strFolder;
}

std::string CHelpWindow::GetCurrentPage() const
{
    return FromQString(m_pImpl->pBrowser->source().toLocalFile());
}

std::string CHelpWindow::GetTitle() const
{
    return FromQString(m_pImpl->pBrowser->documentTitle());
}

std::string CHelpWindow::GetNote() const
{
    return FromQString(m_pImpl->pNote->text());
}

bool CHelpWindow::IsVisible() const
{
    return m_pImpl->pWindow && m_pImpl->pWindow->isVisible();
}

bool CHelpWindow::FollowLink(const std::string& strHref)
{
    SImpl& rkImpl = *m_pImpl;
    const QString kHref = ToQString(strHref);
    const QUrl kUrl = rkImpl.pBrowser->source().resolved(QUrl(kHref));
    if (kUrl.isLocalFile())
    {
        const QString kFile = CanonicalFile(kUrl.toLocalFile());
        if (IsInside(kFile, ToQString(rkImpl.strFolder)))
        {
            QUrl kTarget = QUrl::fromLocalFile(kFile);
            kTarget.setFragment(kUrl.fragment());
            rkImpl.pBrowser->setSource(kTarget);
            rkImpl.SetNote(QString());
            return true;
        }
        if (kFile.isEmpty() &&
            IsInside(QDir::cleanPath(kUrl.toLocalFile()), ToQString(rkImpl.strFolder)))
        {
            rkImpl.SetNote(MISSING_NOTE + kHref);
            return false;
        }
    }
    rkImpl.SetNote(REFUSED_NOTE + kHref);
    return false;
}

void CHelpWindow::GoBack()
{
    m_pImpl->pBrowser->backward();
    m_pImpl->SetNote(QString());
}

void CHelpWindow::GoForward()
{
    m_pImpl->pBrowser->forward();
    m_pImpl->SetNote(QString());
}

void CHelpWindow::GoHome()
{
    m_pImpl->pBrowser->setSource(m_pImpl->home);
    m_pImpl->SetNote(QString());
}

QWidget* CHelpWindow::GetWidget() const
{
    return m_pImpl->pWindow;
}

QTextBrowser* CHelpWindow::GetBrowser() const
{
    return m_pImpl->pBrowser;
}
