#pragma once
// The state of one scroll bar with the rules of SetScrollInfo: the page is
// held within [0, nMax - nMin + 1] and the position within
// [nMin, nMax - max(nPage - 1, 0)]. Windows keep one per bar; the Qt bar only
// shows it, so that the program decides every move as it does on Win32.

#include "platform/win/WinTypes.h"

struct SCROLLINFO
{
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

class CScrollBarState
{
public:
    // A window's own bars start with the range 0..100, as on Win32.
    explicit CScrollBarState(int nMin = 0, int nMax = 100);

    // Takes the fields that fMask names, then clamps page and position.
    // A range whose maximum lies below its minimum is taken as empty at the
    // minimum. Answers the position that results.
    int SetInfo(const SCROLLINFO& rkInfo);
    // Fills the fields that info.fMask names; the track position is the
    // thumb's while it is dragged and the position otherwise. FALSE when the
    // mask names nothing to read.
    BOOL GetInfo(SCROLLINFO& rkInfo) const;

    int GetMin() const { return m_iMin; }
    int GetMax() const { return m_iMax; }
    UINT GetPage() const { return m_uPage; }
    int GetPos() const { return m_iPos; }
    // The largest position: nMax - max(nPage - 1, 0), never below nMin.
    int GetMaxPos() const;
    // Whether the range leaves anything to scroll; a bar that is not needed
    // is hidden (or disabled when the last SetInfo asked SIF_DISABLENOSCROLL).
    bool IsNeeded() const;
    bool GetDisableNoScroll() const { return m_bDisableNoScroll; }

    // Thumb dragging: the track position follows the thumb, the position
    // stays until the program sets it.
    void Track(int nTrackPos);
    void EndTrack() { m_bTracking = false; }
    bool IsTracking() const { return m_bTracking; }
    int GetTrackPos() const { return m_bTracking ? m_iTrackPos : m_iPos; }

private:
    void Clamp();

    int m_iMin;
    int m_iMax;
    UINT m_uPage = 0;
    int m_iPos = 0;
    int m_iTrackPos = 0;
    bool m_bTracking = false;
    bool m_bDisableNoScroll = false;
};
