/*
 * Reads a text script of menus and accelerator tables and registers what it describes.
 * CScriptReader cuts the text into tokens, and CScriptParser walks them by recursive descent with
 * one current token, filling a SResourceScript. The first error stops the parse and is reported
 * with its line. LoadResourceScript registers nothing until the whole script has parsed, so a
 * faulty script leaves no part of itself behind.
 */
#include "platform/ui/ResourceScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace
{
// Popups inside popups: deeper than this is a fault, not a menu.
constexpr int MAX_MENU_DEPTH = 8;
// The largest value a WORD holds, so a command id that passes this limit fits ACCEL's cmd uncut.
constexpr unsigned long MAX_ID = 0xFFFF;

std::string Upper(std::string str)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may have for bytes above 127.
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char c) { return (char)std::toupper(c); });
    return str;
}

// The kind keeps a quoted text apart from a bare word, so "END" in quotes is a label and does not
// close a menu.
struct SToken
{
    enum EKind
    {
        END_OF_TEXT,
        WORD,
        TEXT
    };
    EKind eKind = END_OF_TEXT;
    std::string strValue;
    int nLine = 0;
};

// Splits the script into bare words and quoted texts.
class CScriptReader
{
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the reader.
    explicit CScriptReader(const std::string& strText) : m_strText(strText) {}

    // False means a malformed quoted text. The end of the script is a success that yields
    // END_OF_TEXT, and further calls yield it again.
    bool Next(SToken& rkToken)
    {
        SkipBlanks();
        rkToken = SToken();
        rkToken.nLine = m_nLine;
        if (m_nAt >= m_strText.size())
            return true;
        if (m_strText[m_nAt] == '"')
            return ReadText(rkToken);
        rkToken.eKind = SToken::WORD;
        // A quote or "#" ends a word even without a blank before it, so ITEM"Open" gives the word
        // ITEM and the text Open. SkipBlanks has stopped on a character that is none of these, so
        // a word has at least one character.
        while (m_nAt < m_strText.size() && !IsBlank(m_strText[m_nAt]) && m_strText[m_nAt] != '"' &&
               m_strText[m_nAt] != '#')
            rkToken.strValue += m_strText[m_nAt++];
        return true;
    }

    const std::string& Error() const { return m_strError; }
    int Line() const { return m_nLine; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanks()
    {
        while (m_nAt < m_strText.size())
        {
            const char c = m_strText[m_nAt];
            if (c == '\n')
                ++m_nLine;
            if (c == '#')
            {
                // Stops on the line break without consuming it, so that the outer loop counts the
                // line.
                while (m_nAt < m_strText.size() && m_strText[m_nAt] != '\n')
                    ++m_nAt;
                continue;
            }
            if (!IsBlank(c))
                return;
            ++m_nAt;
        }
    }

    bool ReadText(SToken& rkToken)
    {
        rkToken.eKind = SToken::TEXT;
        ++m_nAt;
        while (m_nAt < m_strText.size())
        {
            const char c = m_strText[m_nAt++];
            if (c == '"')
                return true;
            // The line count is left alone here, so the error names the line on which the text
            // began.
            if (c == '\n')
                break;
            if (c != '\\')
            {
                rkToken.strValue += c;
                continue;
            }
            // A backslash as the very last character yields a zero, which ends in the unknown
            // escape error instead of a read past the end.
            const char e = m_nAt < m_strText.size() ? m_strText[m_nAt++] : '\0';
            switch (e)
            {
            case 't':
                rkToken.strValue += '\t';
                break;
            case '"':
            case '\\':
                rkToken.strValue += e;
                break;
            default:
                m_strError = "unknown escape in a text";
                return false;
            }
        }
        m_strError = "a text is not closed on its line";
        return false;
    }

    const std::string& m_strText;
    size_t m_nAt = 0;
    int m_nLine = 1;
    std::string m_strError;
};

// Code points of a UTF-8 text; false for a malformed one.
bool DecodeUtf8(const std::string& str, std::vector<char32_t>& vecOut)
{
    for (size_t i = 0; i < str.size();)
    {
        const unsigned char c = (unsigned char)str[i];
        int nMore = 0;
        char32_t nChar = 0;
        if (c < 0x80)
            nChar = c;
        else if ((c & 0xE0) == 0xC0)
        {
            nChar = c & 0x1F;
            nMore = 1;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            nChar = c & 0x0F;
            nMore = 2;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            nChar = c & 0x07;
            nMore = 3;
        }
        else
            return false;
        // Checked before the loop, so a sequence cut off by the end of the text is refused without
        // reading beyond it.
        if (i + 1 + (size_t)nMore > str.size())
            return false;
        for (int k = 1; k <= nMore; ++k)
        {
            const unsigned char nNext = (unsigned char)str[i + (size_t)k];
            if ((nNext & 0xC0) != 0x80)
                return false;
            nChar = (nChar << 6) | (nNext & 0x3F);
        }
        vecOut.push_back(nChar);
        i += 1 + (size_t)nMore;
    }
    return true;
}

// Turns a key name in upper or lower case into its virtual key. Letters and digits are their own
// codes, F1 to F24 are counted from VK_F1, and the rest come from the table. When false is
// returned, nKey is unchanged.
bool VirtualKeyByName(const std::string& strName, WORD& nKey)
{
    const std::string strUpper = Upper(strName);
    if (strUpper.size() == 1 && std::isalnum((unsigned char)strUpper[0]))
    {
        nKey = (WORD)(unsigned char)strUpper[0];
        return true;
    }
    // A lone "F" was already taken as the letter above. "F5" gives VK_F1 + 4, and "F25" is
    // refused.
    if (strUpper.size() >= 2 && strUpper[0] == 'F' &&
        std::all_of(strUpper.begin() + 1, strUpper.end(),
                    [](unsigned char c) { return std::isdigit(c); }))
    {
        const int n = std::atoi(strUpper.c_str() + 1);
        if (n >= 1 && n <= 24)
        {
            nKey = (WORD)(VK_F1 + n - 1);
            return true;
        }
        return false;
    }
    static const std::pair<const char*, int> kNames[] = {
        {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},       {"ENTER", VK_RETURN},  {"ESCAPE", VK_ESCAPE},
        {"SPACE", VK_SPACE},    {"PAGEUP", VK_PRIOR},  {"PAGEDOWN", VK_NEXT}, {"END", VK_END},
        {"HOME", VK_HOME},      {"LEFT", VK_LEFT},     {"UP", VK_UP},         {"RIGHT", VK_RIGHT},
        {"DOWN", VK_DOWN},      {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE},
    };
    for (const auto& [pszName, nVirtKey] : kNames)
    {
        if (strUpper == pszName)
        {
            nKey = (WORD)nVirtKey;
            return true;
        }
    }
    return false;
}

// On entry to a parsing method, the token it must examine, or for a keyword method the keyword
// itself, is in m_token. On success the method has moved on to the first token it did not use. On
// failure m_strError is set and false passes straight up through the callers.
class CScriptParser
{
public:
    CScriptParser(const std::string& strText, SResourceScript& rkScript)
        : m_reader(strText), m_script(rkScript)
    {
    }

    bool Parse()
    {
        // Loads the first token; the loop below and the methods it calls rely on one being
        // present.
        if (!Advance())
            return false;
        while (m_token.eKind != SToken::END_OF_TEXT)
        {
            const std::string strKeyword = Upper(m_token.strValue);
            if (m_token.eKind == SToken::WORD && strKeyword == "MENU")
            {
                if (!ParseMenu())
                    return false;
            }
            else if (m_token.eKind == SToken::WORD && strKeyword == "ACCELERATORS")
            {
                if (!ParseAccelerators())
                    return false;
            }
            else
                return Fail("expected MENU or ACCELERATORS");
        }
        return true;
    }

    std::string Error() const { return m_strError; }

private:
    bool Advance()
    {
        if (!m_reader.Next(m_token))
        {
            m_strError = "line " + std::to_string(m_reader.Line()) + ": " + m_reader.Error();
            return false;
        }
        return true;
    }

    bool Fail(const std::string& strWhat) { return FailAt(m_token.nLine, strWhat); }

    // For errors found after the parser has moved on, when m_token may already be on a later line
    // than the faulty one.
    bool FailAt(int nLine, const std::string& strWhat)
    {
        m_strError = "line " + std::to_string(nLine) + ": " + strWhat;
        return false;
    }

    bool IsWord(const char* pszUpper) const
    {
        return m_token.eKind == SToken::WORD && Upper(m_token.strValue) == pszUpper;
    }

    // The current token as an id; moves on.
    bool TakeId(const char* pszWhat, UINT& nId)
    {
        // A reference into m_token, which Advance overwrites, so the number is worked out before
        // moving on.
        const std::string& str = m_token.strValue;
        // Five digits at most keep strtoul from overflowing. "65536" passes this test and fails
        // the range below; "00012" is accepted as 12.
        if (m_token.eKind != SToken::WORD || str.empty() || str.size() > 5 ||
            !std::all_of(str.begin(), str.end(), [](unsigned char c) { return std::isdigit(c); }))
            return Fail(std::string("expected ") + pszWhat);
        const unsigned long n = std::strtoul(str.c_str(), nullptr, 10);
        if (n < 1 || n > MAX_ID)
            return Fail(std::string(pszWhat) + " out of 1..65535");
        nId = (UINT)n;
        return Advance();
    }

    bool TakeText(std::string& strText)
    {
        if (m_token.eKind != SToken::TEXT)
            return Fail("expected a text in double quotes");
        strText = m_token.strValue;
        return Advance();
    }

    // Optional state words after an item.
    bool TakeStates(UINT nAllowed, UINT& nFlags)
    {
        // A word that is not a state ends the list without an error and stays current, because it
        // is normally the next ITEM, POPUP or END.
        while (m_token.eKind == SToken::WORD)
        {
            UINT nState = 0;
            if (IsWord("GRAYED"))
                nState = MF_GRAYED;
            else if (IsWord("DISABLED"))
                nState = MF_DISABLED;
            else if (IsWord("CHECKED"))
                nState = MF_CHECKED;
            else
                return true;
            // Lets the caller narrow the states: ParseItems accepts CHECKED on an item but not on
            // a popup.
            if (!(nAllowed & nState))
                return Fail("state " + m_token.strValue + " not allowed here");
            nFlags |= nState;
            if (!Advance())
                return false;
        }
        return true;
    }

    bool ParseMenu()
    {
        UINT nId = 0;
        if (!Advance())
            return false;
        // TakeId moves past the id, so its line is kept for the duplicate error.
        const int nLine = m_token.nLine;
        if (!TakeId("a menu id", nId))
            return false;
        if (m_script.mapMenus.count(nId))
            return FailAt(nLine, "menu " + std::to_string(nId) + " given twice");
        std::vector<SMenuItemTemplate> vecItems;
        if (!ParseItems(vecItems, 1))
            return false;
        // Stored only once the closing END has been read, so a menu that breaks off does not enter
        // the map.
        m_script.mapMenus[nId] = std::move(vecItems);
        return true;
    }

    // Items up to and including their END.
    bool ParseItems(std::vector<SMenuItemTemplate>& vecItems, int nDepth)
    {
        // The menu's own items are depth 1 and each popup adds one, so seven popups may be nested
        // and the eighth is refused. This also bounds the recursion.
        if (nDepth > MAX_MENU_DEPTH)
            return Fail("popups nested too deep");
        for (;;)
        {
            if (m_token.eKind == SToken::END_OF_TEXT)
                return Fail("END missing");
            // Consumes this level's END only. For a popup, control returns to the enclosing call,
            // which carries on with the items after it.
            if (IsWord("END"))
                return Advance();
            // Made anew on each pass, so text, flags and children do not carry over from the item
            // before.
            SMenuItemTemplate kItem;
            if (IsWord("SEPARATOR"))
            {
                kItem.nFlags = MF_SEPARATOR;
                if (!Advance())
                    return false;
            }
            else if (IsWord("ITEM"))
            {
                // The order of the calls is the grammar: text, id, then states. Each one runs only
                // if the one before succeeded, so the first error is the one reported.
                if (!Advance() || !TakeText(kItem.strText) || !TakeId("a command id", kItem.nID) ||
                    !TakeStates(MF_GRAYED | MF_DISABLED | MF_CHECKED, kItem.nFlags))
                    return false;
            }
            else if (IsWord("POPUP"))
            {
                kItem.nFlags = MF_POPUP;
                // A popup takes no id. Its states come before its items, as in POPUP "File" GRAYED
                // ITEM "Open" 100 END.
                if (!Advance() || !TakeText(kItem.strText) ||
                    !TakeStates(MF_GRAYED | MF_DISABLED, kItem.nFlags) ||
                    !ParseItems(kItem.vecItems, nDepth + 1))
                    return false;
            }
            else
                return Fail("expected ITEM, SEPARATOR, POPUP or END");
            vecItems.push_back(std::move(kItem));
        }
    }

    // Reads a table id and then CHAR or KEY entries up to END. A CHAR entry matches a typed
    // character and may be followed by ALT; a KEY entry names a virtual key with its modifiers in
    // front.
    bool ParseAccelerators()
    {
        UINT nId = 0;
        if (!Advance())
            return false;
        const int nLine = m_token.nLine;
        if (!TakeId("a table id", nId))
            return false;
        if (m_script.mapAccelerators.count(nId))
            return FailAt(nLine, "accelerator table " + std::to_string(nId) + " given twice");
        std::vector<ACCEL> vecEntries;
        for (;;)
        {
            if (m_token.eKind == SToken::END_OF_TEXT)
                return Fail("END missing");
            if (IsWord("END"))
            {
                if (!Advance())
                    return false;
                break;
            }
            ACCEL kEntry;
            UINT nCommand = 0;
            if (IsWord("CHAR"))
            {
                std::string strChar;
                std::vector<char32_t> vecChars;
                if (!Advance())
                    return false;
                // Kept because TakeText moves on before the character is checked.
                const int nCharLine = m_token.nLine;
                if (!TakeText(strChar))
                    return false;
                // Counts code points, not bytes, so an accented letter of two bytes passes.
                // Characters above 0xFFFF are refused because ACCEL's key is a WORD.
                if (!DecodeUtf8(strChar, vecChars) || vecChars.size() != 1 || vecChars[0] > 0xFFFF)
                    return FailAt(nCharLine, "CHAR takes one character");
                kEntry.key = (WORD)vecChars[0];
                if (!TakeId("a command id", nCommand))
                    return false;
                // Comes after the id, as in CHAR "a" 100 ALT. Other modifiers are not accepted
                // here.
                if (IsWord("ALT"))
                {
                    kEntry.fVirt |= FALT;
                    if (!Advance())
                        return false;
                }
            }
            else if (IsWord("KEY"))
            {
                if (!Advance() || !TakeKey(kEntry) || !TakeId("a command id", nCommand))
                    return false;
            }
            else
                return Fail("expected CHAR, KEY or END");
            kEntry.cmd = (WORD)nCommand;
            vecEntries.push_back(kEntry);
        }
        m_script.mapAccelerators[nId] = std::move(vecEntries);
        return true;
    }

    // Mod+Mod+Key.
    bool TakeKey(ACCEL& rkEntry)
    {
        if (m_token.eKind != SToken::WORD)
            return Fail("expected a key");
        rkEntry.fVirt = FVIRTKEY;
        std::string strRest = m_token.strValue;
        for (;;)
        {
            const size_t nPlus = strRest.find('+');
            // A "+" at the end is the key's own name: not one of ours.
            if (nPlus == std::string::npos)
                break;
            const std::string strModifier = Upper(strRest.substr(0, nPlus));
            BYTE nBit = 0;
            if (strModifier == "CTRL" || strModifier == "CONTROL")
                nBit = FCONTROL;
            else if (strModifier == "SHIFT")
                nBit = FSHIFT;
            else if (strModifier == "ALT")
                nBit = FALT;
            else
                return Fail("unknown modifier in " + m_token.strValue);
            // Tests the bit and not the spelling, so Ctrl+Control+A is also refused.
            if (rkEntry.fVirt & nBit)
                return Fail("modifier given twice in " + m_token.strValue);
            rkEntry.fVirt |= nBit;
            strRest = strRest.substr(nPlus + 1);
        }
        WORD nKey = 0;
        if (!VirtualKeyByName(strRest, nKey))
            return Fail("unknown key in " + m_token.strValue);
        rkEntry.key = nKey;
        return Advance();
    }

    // Refers to the text given to the constructor, and m_script to the caller's object, so both
    // must outlive the parser.
    CScriptReader m_reader;
    SResourceScript& m_script;
    SToken m_token;
    std::string m_strError;
};
} // namespace

bool ParseResourceScript(const std::string& strText, SResourceScript& rkScript,
                         std::string& strError)
{
    // Parsed into a local object, so rkScript receives either the complete result or, on failure,
    // an empty script, with nothing left from an earlier use.
    SResourceScript kParsed;
    CScriptParser kParser(strText, kParsed);
    if (!kParser.Parse())
    {
        strError = kParser.Error();
        rkScript = SResourceScript();
        return false;
    }
    strError.clear();
    rkScript = std::move(kParsed);
    return true;
}

bool LoadResourceScript(const std::string& strText, std::string* pError)
{
    SResourceScript kScript;
    std::string strError;
    if (!ParseResourceScript(strText, kScript, strError))
    {
        // The caller may pass null when only the result matters. On success the text is cleared,
        // so an old message does not linger.
        if (pError != nullptr)
            *pError = strError;
        return false;
    }
    // Bound by reference so that the item lists can be moved out; kScript is discarded afterwards.
    for (auto& [nId, vecItems] : kScript.mapMenus)
        RegisterMenuTemplate(nId, std::move(vecItems));
    for (auto& [nId, vecEntries] : kScript.mapAccelerators)
        RegisterAcceleratorTable(nId, std::move(vecEntries));
    if (pError != nullptr)
        pError->clear();
    return true;
}
