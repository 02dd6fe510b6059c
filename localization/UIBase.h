#pragma once
// A window that shows texts from the language table. It registers with the
// table and re-reads every text by key when told that the language changed.

class CUIBase
{
public:
    virtual ~CUIBase() = default;
    virtual void OnChangeLanguage() = 0;
};
